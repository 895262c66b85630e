// The one harness every model test uses. A model is created by its factory
// (or is a test's own object, a site model) and set up from a small case
// (components, set, fix, guess, as in the case files), and the host's own
// system (qvhost::System) builds it in the host's order; the checks run on
// that system:
//
// - counts, names, groups, pattern, residuals and Jacobian agree, and every
//   single group writes what group 0 writes for it (ProtocolHolds);
// - the Jacobian against central differences of the residuals, through the
//   host's own check: column sums per row, local paths included (their fits
//   held, their identifiers left out);
// - entry by entry where a test states a row's expected entries
//   (RowHolds): a wrong split between two occurrences of one variable has
//   the right column sum and shows only there;
// - Newton's method where asked;
// - a model over a table of option settings, reporting every row of its
//   site table that no setting reaches (ExpectTable).
//
//   qvtest::ExpectProtocol("SIGNALSELECTOR", {
//       R"({})"_json,
//       R"({"set": {"NSIGNAL": 4}, "fix": {"SELSIG": 2.3}})"_json,
//   });
//
//   qvtest::ModelSystem s("FENNIXPRODUCT", R"({"components": ["A", "B"], ...})"_json);
//   ASSERT_TRUE(s.Ok()) << s.Error();
//   EXPECT_TRUE(qvtest::RowHolds(s, "Equilibrium3", {{"L1FACTOR", 1.0}, {"L1FACTOR", -0.5}, ...}));
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/SolveCase.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvtest {

using nlohmann::json;

// A factory for a model that is not in the library (a test's own model); the
// systems built afterwards find it by `name` before the library's exports.
void RegisterModel(const std::string& name, qvhost::ModelFactory factory);

// This process's id, for the names of files a test writes: a program may
// run twice at once (its entries, and its OtherLibm entry), in one folder.
std::string ProcessTag();

// The model library beside the test program, opened once.
qvhost::Loader& Library();

// The model a case names itself.
constexpr const char* kCaseModel = "";

// When a system is built: at once, or by Build() after the test has set
// what a case file cannot say.
enum class When { Now, Later };

// One system: a model set up from the case and built by the host, the
// outputs of its local-parameter equations then given their fits' values
// (as a host does before it iterates). A failure of any step leaves ok()
// false with the host's message.
class ModelSystem {
 public:
  // `model` is the factory's name, or kCaseModel for the one the case names
  // ("model").
  explicit ModelSystem(const std::string& model, const json& setup = json::object(), When build = When::Now);
  // The test's own model object as the top model (a site model, which the
  // host never deletes), built as it stands: its fits' outputs keep their
  // values until the test evaluates.
  explicit ModelSystem(QV_ModelType& model, const json& setup = json::object(), When build = When::Now);
  ~ModelSystem();
  ModelSystem(const ModelSystem&) = delete;
  ModelSystem& operator=(const ModelSystem&) = delete;

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  qvhost::System& Host() { return *system_; }
  QV_ModelType& Model() { return system_->Top(); }
  const QV_ModelRecord& Record() { return system_->Top().Record(); }

  // Builds a system made with When::Later. `takeFits`: give the fits'
  // outputs their values (it evaluates the residuals once when there are).
  void Build(bool takeFits = true);

  // The property at a dotted path ("PROD.Z.Water"), or null.
  QV_Containable* Find(const std::string& path);
  // The variable or parameter at a path; a missing one fails the test and
  // answers NaN (Value) or throws the host's error (Var).
  QV_VarParam& Var(const std::string& path);
  double Value(const std::string& path);
  // A statement of an enclosing model (a level above the model's own): it
  // wins over the model's statements and, unlike the user's input, is not
  // held to the valid set.
  void Enclosing(const std::string& path, const char* text);
  // The user's specification that frees a variable the assignments fix.
  void Free(const std::string& path);

  // The equation names, row by row ("A", or "B1|B2" for a conditional one).
  std::vector<std::string> EquationNames();
  std::vector<std::string> Names() { return EquationNames(); }
  // Per row: its group; its procedure equation's flag (-1 for an explicit
  // equation); the first row of a name (-1: none).
  std::vector<int> Groups();
  int Flag(int row);
  int Row(const std::string& name);
  // The columns a row lists, in pattern order (a fixed entry, column -1,
  // as "-"), and its residual and Jacobian entries.
  std::vector<std::string> Columns(int row);
  double Residual(int row);
  std::vector<double> JacobianRow(int row);
  // The column of a variable, or -1.
  int Column(const QV_VarParam& variable);

  // The system's sizes: rows, non-zeros (counted, and as the pattern listed
  // them) and solver columns.
  int Equations() { return system_->Equations(); }
  int NonZeros() { return system_->NonZeroCount(); }
  int Listed() { return static_cast<int>(system_->Rows().size()); }
  int Unknowns() { return system_->Unknowns(); }
  // The columns of a row, in pattern order (-1 for a fixed entry).
  std::vector<int> RowColumns(int row);

  // Group-0 evaluation of the whole system (every call checked by the host).
  std::vector<double> Residuals();
  std::vector<double> Jacobian();
  // One evaluation of the top model alone, as its protocol operation (no
  // pre-call notifications first, nothing checked): its result, and into
  // `values` what it wrote (the whole system's array).
  int Residuals(std::vector<double>& values, int group = 0);
  int Jacobian(std::vector<double>& values, int group = 0);
  // The Jacobian as (row, column name, value) in pattern order, the
  // non-zeros of fixed variables and parameters left out.
  struct Entry {
    int row;
    std::string column;
    double value;
  };
  std::vector<Entry> JacobianEntries();
  // The Jacobian as a dense rows × unknowns matrix, the entries of one place
  // added.
  std::vector<std::vector<double>> Dense();
  std::vector<std::vector<double>> Dense(const std::vector<double>& jacobian);

  std::vector<std::string> Messages();
  bool HasMessage(const std::string& part);

  // As qvhost run solves: a flash's equation form started from its
  // procedure form (not for a test's own model, nor after statements a case
  // cannot make), the answer checked for phases that would form.
  qvhost::NewtonResult Solve(const qvhost::NewtonOptions& options = qvhost::NewtonOptions());
  // What the last Solve did besides Newton's method.
  const qvhost::CaseSolve& LastSolve() const { return last_; }
  qvhost::JacobianCheck CheckJacobian(const qvhost::JacobianCheckOptions& options = qvhost::JacobianCheckOptions());

 private:
  void SetUp(const std::string& model, const json& setup, When build);

  std::unique_ptr<qvhost::System> system_;
  std::string error_;
  // The case as set up, null when a case does not describe the system.
  json described_;
  std::string model_;
  qvhost::CaseSolve last_;
};

struct ProtocolOptions {
  // Central differences against the analytic Jacobian (the host's check).
  bool checkJacobian = true;
  qvhost::JacobianCheckOptions jacobian;
  // Newton's method from the case's values, which must converge.
  bool solve = false;
  qvhost::NewtonOptions newton;
};

// Every protocol check on a built system:
// - SetUpEquations' counts, JacPattern's rows and non-zeros, and the entries
//   Residuals and Jacobian write agree, and no call writes outside its
//   model's range (the host's guarded evaluation);
// - every group a model has, asked alone, returns -1 and writes exactly what
//   group 0 writes for that group, and nothing else; a group the model does
//   not have returns its counts and writes nothing;
// - the analytic Jacobian matches central differences of the residuals;
// - Newton's method converges, where asked.
::testing::AssertionResult ProtocolHolds(ModelSystem& s, const ProtocolOptions& options = ProtocolOptions());
::testing::AssertionResult ProtocolHolds(const std::string& model, const json& setup,
                                         const ProtocolOptions& options = ProtocolOptions());

// ProtocolHolds for every case of a table, each failure traced to its case,
// and the rows of the model's site tables that no case reaches (ExpectTable).
void ExpectProtocol(const std::string& model, const std::vector<json>& cases,
                    const ProtocolOptions& options = ProtocolOptions());

// The host's derivative check with a tolerance on the relative error, an
// absolute floor and a relative step.
qvhost::JacobianCheckOptions Tolerance(double tolerance, double floor = 1e-3, double step = 1e-6);

// Newton's method (the host's) from the variables' current values: true
// when it converges.
bool Newton(ModelSystem& s, double tolerance = 1e-10, int maxIterations = 50);

// The analytic Jacobian against central differences (the host's check),
// each failing row named.
::testing::AssertionResult DerivativesMatch(
    ModelSystem& s, const qvhost::JacobianCheckOptions& options = qvhost::JacobianCheckOptions());

// A row's expected entries, occurrence by occurrence in pattern order: the
// column's name ("-" for a fixed entry) and the value.
struct Expected {
  std::string column;
  double value;
};
// The row named `name` (its first one), entry by entry, within `tolerance`
// of each value.
::testing::AssertionResult RowHolds(ModelSystem& s, const std::string& name, const std::vector<Expected>& entries,
                                    double tolerance = 1e-12);
::testing::AssertionResult RowHolds(ModelSystem& s, int row, const std::vector<Expected>& entries,
                                    double tolerance = 1e-12);

// One option setting of a model's table: the case, what the test sets before
// the build (statements a case cannot make), and its own checks on the built
// system.
struct Setting {
  Setting(std::string label, json setup, std::function<void(ModelSystem&)> before = nullptr,
          std::function<void(ModelSystem&)> check = nullptr)
      : label(std::move(label)), setup(std::move(setup)), before(std::move(before)), check(std::move(check)) {}
  std::string label;
  json setup;
  std::function<void(ModelSystem&)> before;
  std::function<void(ModelSystem&)> check;
};

// The model over its table of settings: each built, ProtocolHolds and the
// setting's own checks; then every row of the model's site tables that no
// setting reached is reported.
void ExpectTable(const std::string& model, const std::vector<Setting>& settings,
                 const ProtocolOptions& options = ProtocolOptions());

}  // namespace qvtest
