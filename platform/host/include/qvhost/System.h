// The host's side of the model protocol: a flowsheet built from one model
// that the library's factory creates, with every model of the tree below it,
// driven in the host's order (assignments and sizing, columns, counts, rows,
// pattern) and evaluated with every call checked against the model's range.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "orvexp/Host.h"
#include "orvexp/orvexp.h"
#include "qvhost/Loader.h"
#include "qvhost/Sink.h"

namespace qvhost {

// A failure of the host's own work: a case that does not fit the model, a
// protocol fault of a model. One message, meant for one line.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ModelFactory = QV_ModelType* (*)();

// One model of the system with the part of the arrays that is its own.
struct ModelSlot {
  QV_ModelType* model = nullptr;
  std::string path;  // dotted, "" for the top model
  int firstRow = 0;
  int equations = 0;
  int firstNonZero = 0;
  int nonZeros = 0;
  int errorsSeen = 0;  // protocol errors of the record already reported
};

// What one evaluation call left in a value array filled beforehand with a
// marker: its result, the array's entries, which of them it wrote, and how
// many writes landed in the guard entries around the array.
struct GuardedCall {
  int result = 0;
  std::vector<double> values;
  std::vector<char> written;
  int guardWrites = 0;
  std::vector<int> WrittenEntries() const;
};

// Visits the objects of a model tree in a fixed order: registered
// properties in registration order, array elements in index order, the
// object a virtual holder links; references to objects outside the tree
// (globals, externals, structures) are not followed. `keys` is the path.
// `reference` sees every reference property itself (a virtual holder before
// its object).
struct TreeVisitor {
  std::function<void(QV_ModelType&, const std::vector<std::string>& keys)> enterModel;
  std::function<void(QV_ModelType&, const std::vector<std::string>& keys)> leaveModel;
  std::function<void(QV_VarParam&, const std::vector<std::string>& keys)> variable;
  std::function<void(QV_Containable&, const std::vector<std::string>& keys)> reference;
};
void WalkTree(QV_ModelType& top, const TreeVisitor& visitor);

// "A, B, C and 4 more": up to `shown` names of a list, enough to act on.
std::string NameSome(const std::vector<std::string>& names, std::size_t shown);

// Whether the library's class `name` is a structure (its _JacData block says
// so): given under a case's "structures", never run as a case's model.
bool IsStructureClass(Loader& library, const std::string& name);

// The index text of an array element ("Water" of "Z(Water)").
std::string ElementKey(const QV_Containable& element);

// The property at a dotted path below `at` (an array's segment is an index;
// its elements are made first). References to objects are followed. Null
// when there is none.
QV_Containable* FindIn(QV_Containable& at, const std::string& path);
// One segment of such a path: the property or element `key` of `at`.
QV_Containable* FindChild(QV_Containable& at, const std::string& key);

class System {
 public:
  // The library must stay open for the life of the system. Initialises it
  // with this system's message sink and options handler, and gives the
  // system a scope of the host's registries (globals, structures, lists,
  // messages) of its own. Several systems may live at once: each of the
  // calls below makes its system the one the library and the host serve,
  // and when a system goes, the most recent one left takes them back.
  explicit System(Loader& library);
  ~System();
  // Makes this system the one the library's messages and the host's
  // registries belong to (done by every operation below; for code that calls
  // the models directly).
  void Activate();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // A factory outside the library (test models), found before the library's.
  void AddFactory(const std::string& name, ModelFactory factory);
  // The factory of a class: the system's own, else the library's
  // "<name>Factory"; null when there is none.
  ModelFactory FactoryOf(const std::string& name) const;
  // The library's exported structure classes, or its other classes.
  std::vector<std::string> Exported(bool structures);

  // A global structure of class `className` made by its factory and kept by
  // the host under `name`, for every reference of that name. HostError when
  // the class is unknown or no structure, or the name is taken.
  QV_ModelType& CreateStructure(const std::string& name, const std::string& className);
  // The names of the structures a reference made because the host had none
  // of its name: empty stand-ins.
  std::vector<std::string> StandIns() const;

  // Creates the top model through "<name>Factory". HostError "unknown model
  // NAME" when there is no such export (naming the near ones), and when
  // the class is a structure.
  void Create(const std::string& name);
  bool Created() const { return top_ != nullptr; }
  // Whether class `name` reaches properties of an enclosing model (an
  // external reference of its own): a part of another model, which a case
  // cannot run alone.
  bool IsPartClass(const std::string& name);
  // Those of `classes` that are parts: a class that reaches an enclosing
  // model's properties, or one that derives from the class a holder of
  // another of them declares (what "choose" links into a model).
  std::vector<std::string> PartClasses(const std::vector<std::string>& classes);
  QV_ModelType& Top();
  const std::string& ModelName() const { return name_; }

  // Links the holder at `path` (a virtual holder) to a new object of class
  // `className`, which the holder then owns. A holder of one model takes a
  // model of its declared class or one derived from it; a holder of an
  // integer-indexed array takes the class of the elements, which must derive
  // from the default array's element class, and gets an array of the host
  // whose elements that class's factory makes. HostError naming what does
  // not fit.
  void Choose(const std::string& path, const std::string& className);
  // Whether Choose linked `holder`; one it did not holds its declared
  // class's default (nothing else links a holder).
  bool Chosen(const QV_Containable* holder) const { return chosen_.count(holder) != 0; }
  // The library's models that Choose would link into `holder` (its default
  // class aside).
  std::vector<std::string> ClassesFitting(QV_VirtualBase& holder);
  // After Build: a model of the tree that holds its holder's default class
  // because the case chose none, and has no equations, named with the
  // "choose" entry that fills it; empty when there is none.
  std::string UnchosenEmptyModel();

  // ExecuteAssignments(0, 0) and SetDims on every global structure and every
  // model of the tree, sub-objects before their owner, structures first, in
  // rounds until a round changes no value and makes no object (the host's
  // change stamp comes back to where it was): index sets, the arrays sized
  // from them and what one object copies from another settle.
  // Only the last round's messages are kept: earlier ones speak of an order,
  // not of the case. HostError when an assignment of the last round fails
  // (of a model, of a structure CreateStructure made or of a stand-in: a
  // structure put in place otherwise answers to whoever made it),
  // when an assignment makes a set past QV_LARGEST_SET members, or when the
  // rounds do not settle (naming a value that still changes).
  void Settle();
  static constexpr int kSettleRounds = 12;

  // A settling decides from the host's change stamp (QV_Host::ChangeStamp)
  // whether a round changed anything. With a check set, every round also
  // writes the trees out as text and compares them, and the check records
  // where the two disagree: a change the stamp missed is a fault of the
  // mutator that made it.
  struct SettleCheck {
    int settlings = 0;
    int rounds = 0;
    // The first path that changed in a round that left the stamp alone.
    std::vector<std::string> unseen;
    // Rounds that moved the stamp but left the text as it was.
    int idleMoves = 0;
  };
  void CheckSettling(SettleCheck* check) { check_ = check; }

  // The property at a dotted path (an array's segment is an index). Null
  // when there is none; references to objects are followed.
  QV_Containable* Find(const std::string& path);
  // A global parameter by name: the host's, else the one a model of the tree
  // references (linked, and so created, now). Null when neither exists.
  QV_VarParamProp* FindGlobal(const std::string& name);
  // The globals the models refer to, by name, sorted, each once.
  std::vector<std::string> GlobalNames();

  // Columns for the free variables, counts, rows, the pattern, and the checks
  // that they agree. HostError naming the model on a protocol fault.
  void Build();
  bool Built() const { return built_; }

  int Equations() const { return equations_; }
  // The unknowns, as equation-oriented tools count degrees of freedom: the
  // free variables some equation uses, each with a column, which the solver
  // and the Jacobian check take. The other free variables (Unused()) have no
  // column and keep their values.
  int Unknowns() const { return static_cast<int>(unknowns_.size()); }
  const std::vector<std::string>& Unused() const { return unusedNames_; }
  // The fixed variables that some equation uses, in walk order.
  const std::vector<std::string>& FixedInEquations() const { return fixedInEquations_; }
  // For a row that uses no unknown and only elements of one fixed array:
  // ", which uses only the fixed X.A, X.B: fix Y in place of X", where an
  // array of unknowns has the same elements and unit; else "".
  std::string OnlyFixedNote(int row) const;
  // Empty for a square system; else what is wrong, naming the free variables
  // (under-specified) or the fixed ones in equations (over-specified). The
  // free ones are named the top model's own first and single values before
  // arrays' elements: what a user fixes is usually a state (T, P), which a
  // list over every reaction or component hid.
  std::string SquareProblem() const;
  // Of an over-specified system, the fixed variables its equations use,
  // split by whether freeing that one (with as many others as it is
  // over-specified by) can leave its Jacobian structurally nonsingular, as
  // a matching on its pattern shows; both empty otherwise.
  struct FixedChoice {
    std::vector<std::string> freeable, rest;
  };
  FixedChoice FixedToFree() const;
  int NonZeroCount() const { return nonZeros_; }
  const std::vector<ModelSlot>& Slots() const { return slots_; }
  const std::vector<int>& Rows() const { return rows_; }
  const std::vector<int>& Cols() const { return cols_; }
  QV_VarParam& Unknown(int column) const { return *unknowns_.at(static_cast<std::size_t>(column)); }
  std::string UnknownName(int column) const;
  // The names of a row ("QV_Eqn1", or both branches of a conditional
  // equation joined by "|"), and the slot that holds it (-1 outside).
  std::string EquationName(int row) const;
  int SlotOfRow(int row) const;
  // Text naming a slot's model in messages.
  std::string SlotName(std::size_t slot) const;

  // One call of Residuals (offset: the slot's first row) or Jacobian
  // (position: its first non-zero) on a value array of the system's size
  // with guard entries, nothing else checked.
  GuardedCall CallResiduals(std::size_t slot, int group);
  GuardedCall CallJacobian(std::size_t slot, int group);

  // All residuals (group 0, every model) or all Jacobian values in pattern
  // order. Each call must return its end and write its own range and
  // nothing else; otherwise HostError with the model and the library's
  // result.
  std::vector<double> Residuals();
  std::vector<double> JacobianValues();

  // The free variables' current values, by column, and writing them back
  // (calculated values, which fixed variables refuse).
  std::vector<double> Values() const;
  void SetValues(const std::vector<double>& values);
  // Start values that follow from the case's own (BlockStart.h), by column,
  // 0 where none: the solve takes each for its unknown's size while the
  // unknown still holds it, not its type's default.
  void SetDerivedStarts(std::vector<double> starts) { derivedStarts_ = std::move(starts); }
  const std::vector<double>& DerivedStarts() const { return derivedStarts_; }

  // Pre-call notifications go out before the first evaluation, post-call
  // ones after the solve (or when the system goes); the first evaluation
  // after a post-call (a second solve) has its pre-calls again, and so does
  // the first after a pre-call that failed: a fit that failed there may have
  // left its set without the parts it fits. After the pre-calls the
  // identifier variables take their fits' values (TakeFittedIdentifiers).
  void Precall();
  void Postcall();
  bool Precalled() const { return precalled_; }

  // The outputs of the local-parameter equations (equation flag 1) take the
  // values their fits return: an identifier still holding its default names
  // no set of this model, and the evaluations reading it would fail or work
  // from another model's set. Fits stand before the evaluations that read
  // them, so their residuals are there even when a later call fails.
  void TakeFittedIdentifiers();
  // Rows of procedure calls whose routine gives no derivatives: their
  // Jacobian entries are the procedure's forward differences.
  std::vector<int> ForwardDifferenceRows() const;
  // The columns of those identifier variables: names of parameter sets, not
  // numbers to differentiate.
  std::vector<int> IdentifierColumns() const;
  // Holds (or releases) the routines of the local-parameter calls: while
  // held their sets stay as fitted.
  void HoldFits(bool hold);

  // The library's message lines and the host's own messages, in that order.
  std::vector<std::string> Messages() const;
  // The library's messages that are no faults (severity 0 or more), each
  // whole and once: what a model says of a case it still solves (a
  // constant on another basis, a water component that is not water).
  std::vector<std::string> ModelWarnings() const;
  CollectingSink& Sink() { return sink_; }

 private:
  void Check(std::size_t slot, const GuardedCall& call, bool jacobian, const char* operation);
  [[noreturn]] void ThrowWrongEnd(std::size_t slot, const char* operation, long result, int end) const;
  // Every slot over its own range of one array; Diagnose names the model
  // that wrote outside its range.
  std::vector<double> Evaluate(bool jacobian);
  [[noreturn]] void Diagnose(bool jacobian, const char* operation);
  // The library's lines and the host's messages since the last call began.
  void MarkCall();
  std::vector<std::string> MessagesOfCall() const;
  // "<operation> of <model> failed (result r): <messages of the call>"; a
  // call that left no message of its own is named by what its result means
  // ("a routine it calls reported a failure").
  std::string Failed(const char* operation, std::size_t slot, long result) const;
  void TakeRecordErrors(std::size_t slot, const char* operation);
  std::vector<QV_ProcedureType*> Procedures() const;
  // One round of Settle's assignments over the objects in their order,
  // each with whether its failure is reported: the failures.
  std::vector<std::string> AssignRound(const std::vector<std::pair<QV_ModelType*, bool>>& order);
  // The stages of Build, in its order.
  struct Columns;
  Columns CollectColumns(QV_ModelType& top);
  void CountEquations();
  void MakePattern(long long columns);
  void CheckPattern(std::size_t slot, int end, const int* rows, const int* cols, long long columns) const;
  std::vector<char> UsedColumns(long long columns) const;
  void NumberUnknowns(QV_ModelType& top, const Columns& columns);
  // The class a holder takes (a class derived from it), and whether it
  // holds an array of them.
  std::string HeldClass(QV_VirtualBase& holder, bool* array);
  Loader& library_;
  int scope_ = 0;
  CollectingSink sink_;
  TableOptionsHandler handler_;
  std::map<std::string, ModelFactory> factories_;
  std::string name_;
  QV_ModelType* top_ = nullptr;
  bool built_ = false;
  bool precalled_ = false;
  bool postcalled_ = false;
  int linesAtCall_ = 0;
  int messagesAtCall_ = 0;
  int hostMessagesAtCall_ = 0;
  std::vector<ModelSlot> slots_;
  std::vector<QV_VarParam*> unknowns_;
  std::vector<std::string> unknownNames_;
  // By column: the unknown is the top model's own (not a port's or a
  // sub-model's).
  std::vector<bool> ownUnknown_;
  // The unknown is an array's element (a reaction's, a component's).
  std::vector<bool> elementUnknown_;
  std::vector<std::string> unusedNames_;
  std::vector<double> derivedStarts_;
  std::vector<std::string> fixedInEquations_;
  // The fixed variables, and per entry of the pattern on one its row and
  // the variable's index.
  std::vector<QV_VarParam*> fixedVariables_;
  std::vector<std::string> fixedNames_;
  std::vector<std::pair<int, int>> fixedUses_;
  int equations_ = 0;
  int nonZeros_ = 0;
  std::vector<int> rows_;
  std::vector<int> cols_;
  std::vector<QV_EquationType*> equationTable_;
  std::vector<const QV_ModelType*> ownStructures_;
  std::set<const QV_Containable*> chosen_;
  SettleCheck* check_ = nullptr;
  // The buffers of the settling's two surveys, kept from one settling to the
  // next: a large tree's text is grown once, not at every settling.
  std::string surveyText_[2];
  std::vector<std::size_t> surveyEnds_[2];
};

}  // namespace qvhost
