/*
 * Wraps a host system for tests and checks that its models keep the evaluation protocol. A
 * ModelSystem sets up a case, optionally waits for a test's changes, and then builds; failures
 * along that way are kept as an error text, which callers must look at before they read rows or
 * values. The protocol check evaluates everything once with group 0 and then repeats the work
 * group by group, comparing entries and values with that first run. The table check runs this over
 * many settings and, through one global observer, collects which site rows the builds reached. The
 * model registry and the library loader are shared by the whole process.
 */
#include "support/Harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "frame/Sites.h"
#include "orvexp/Host.h"

#ifdef _WIN32
#include <process.h>
#define QV_PROCESS_ID _getpid
#else
#include <unistd.h>
#define QV_PROCESS_ID getpid
#endif

namespace qvtest {

std::string ProcessTag() { return std::to_string(static_cast<long>(QV_PROCESS_ID())); }

namespace {

// The map is built on first use, so a registration made during static initialisation finds it
// ready whatever the order of the source files.
std::map<std::string, qvhost::ModelFactory>& Registry() {
  static std::map<std::string, qvhost::ModelFactory> registry;
  return registry;
}

// A test's own model object, handed to the host by the one factory below.
QV_ModelType* g_ownModel = nullptr;
const char* const kOwnModel = "TESTOWNMODEL";
// Hands over the pending model once: the pointer is cleared, so another call returns null until a
// constructor sets it again. The added reference is for the receiver.
QV_ModelType* OwnModelFactory() {
  QV_ModelType* model = g_ownModel;
  g_ownModel = nullptr;
  if (model != nullptr) model->AddRef();
  return model;
}

// Seventeen significant digits tell any two different doubles apart, so an exact comparison that
// fails shows two different texts. The longest such text fits easily in 40 characters.
std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string List(const std::vector<int>& entries) {
  std::string text = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? ", " : "") + std::to_string(entries[i]);
  return text + "}";
}

::testing::AssertionResult Problems(const std::string& what, const std::vector<std::string>& problems) {
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << what << ":";
  // At most 20 problems are printed: 23 problems give 20 lines and "... and 3 more".
  const std::size_t shown = std::min<std::size_t>(problems.size(), 20);
  for (std::size_t k = 0; k < shown; ++k) failure << "\n  " << problems[k];
  if (problems.size() > shown) failure << "\n  ... and " << problems.size() - shown << " more";
  return failure;
}

// What one single-group call must do: return -1 and write exactly `entries`,
// with the values the group-0 call wrote there.
void CheckGroupCall(const qvhost::GuardedCall& call, const std::vector<int>& entries, const std::vector<double>& all,
                    const std::string& what, std::vector<std::string>* problems) {
  if (call.result != -1) problems->push_back(what + " returned " + std::to_string(call.result) + ", not -1");
  if (call.guardWrites > 0) problems->push_back(what + " wrote outside the host's array");
  std::vector<int> written = call.WrittenEntries();
  // Vectors compare element by element, so the order of the entries counts as well as their
  // numbers. On a mismatch the values are not compared, since some of the expected entries may not
  // have been written.
  if (written != entries) {
    problems->push_back(what + " wrote entries " + List(written) + ", not " + List(entries));
    return;
  }
  for (int e : entries) {
    double one = call.values[static_cast<std::size_t>(e)];
    double whole = all[static_cast<std::size_t>(e)];
    // Equality is exact, with no tolerance, because a group call must reproduce the group-0 value.
    // Written as a negation, the test also reports a NaN on either side.
    if (!(one == whole))
      problems->push_back(what + " wrote " + Number(one) + " at entry " + std::to_string(e) + " where group 0 wrote " +
                          Number(whole));
  }
}

// The rows of every site table the top model registered while a table of
// settings was built, and which of them were reached.
struct Reach {
  const QV_ModelType* top = nullptr;
  // Keyed by the table's address. A table enters the map when its first site is reported, and the
  // set drops repeats of the same ordinal.
  std::map<const qv::SiteList*, std::set<int>> reached;
};
Reach* g_reach = nullptr;

void ObserveSite(const QV_ModelType& model, const qv::SiteList& list, int ordinal) {
  // Models are told apart by address, so sites of submodels are ignored, and so are all sites
  // while `top` is null.
  if (g_reach != nullptr && &model == g_reach->top) g_reach->reached[&list].insert(ordinal);
}

}  // namespace

// A second registration under the same name replaces the first.
void RegisterModel(const std::string& name, qvhost::ModelFactory factory) { Registry()[name] = factory; }

qvhost::Loader& Library() {
  static qvhost::Loader loader;
  // Opening is tried again on each call until it succeeds; after that the same loader is returned.
  // Callers must test IsOpen(), as a failed attempt is not reported here.
  if (!loader.IsOpen()) {
    loader.Open(qvhost::Loader::DefaultLibraryPath());
    QV_Host::Instance().SetRoutineDirectory(qvhost::Loader::ProgramDirectory());
  }
  return loader;
}

// ---- ModelSystem ------------------------------------------------------------------

ModelSystem::ModelSystem(const std::string& model, const json& setup, When build) {
  // The case and the model name are kept for Solve only when the name is not one a test
  // registered; otherwise `described_` stays as it was initialised.
  if (Registry().count(model) == 0) described_ = setup, model_ = model;
  SetUp(model, setup, build);
}

ModelSystem::ModelSystem(QV_ModelType& model, const json& setup, When build) {
  // The factory takes no arguments, so the model reaches it through this global, which must be set
  // before SetUp creates the model.
  g_ownModel = &model;
  SetUp(kOwnModel, setup, When::Later);
  // Clears the pointer in case SetUp failed before the factory ran; otherwise the next system
  // could be handed this model.
  g_ownModel = nullptr;
  // The model is built without taking fitted identifiers.
  if (build == When::Now) Build(false);
}

void ModelSystem::SetUp(const std::string& model, const json& setup, When build) {
  qvhost::Loader& library = Library();
  if (!library.IsOpen()) {
    error_ = std::string("cannot load the model library: ") + library.Error();
    return;
  }
  try {
    system_.reset(new qvhost::System(library));
    // Factories go in before the case is set up, because the set-up creates the model by its name.
    for (const auto& entry : Registry()) system_->AddFactory(entry.first, entry.second);
    system_->AddFactory(kOwnModel, &OwnModelFactory);
    qvhost::SetUpCase(*system_, setup, model);
  } catch (const std::exception& e) {
    // The half-made system stays in `system_`, but the error text makes a later Build do nothing.
    error_ = e.what();
    return;
  }
  if (build == When::Now) Build();
}

// The system is destroyed here, before the other members, whose own destruction follows the
// destructor's body.
ModelSystem::~ModelSystem() { system_.reset(); }

void ModelSystem::Build(bool takeFits) {
  // After a failed set-up this returns at once and leaves the first error text in place.
  // Exceptions from the build end up in `error_` too, so a test sees them through Ok() and
  // Error().
  if (!error_.empty()) return;
  try {
    system_->Build();
    if (takeFits) system_->TakeFittedIdentifiers();
  } catch (const std::exception& e) {
    error_ = e.what();
  }
}

QV_Containable* ModelSystem::Find(const std::string& path) {
  // Returns null as long as there is no created model, so lookups made after a failed set-up do
  // not reach the host.
  if (!system_ || !system_->Created()) return nullptr;
  return system_->Find(path);
}

QV_VarParam& ModelSystem::Var(const std::string& path) {
  auto* v = dynamic_cast<QV_VarParam*>(Find(path));
  // Throws where Value records a test failure: a reference has no null to return. A path to
  // something that is not a variable or parameter is treated like a missing one.
  if (v == nullptr) throw qvhost::HostError("no variable or parameter " + path);
  return *v;
}

double ModelSystem::Value(const std::string& path) {
  auto* value = dynamic_cast<QV_VarParam*>(Find(path));
  if (value == nullptr) {
    ADD_FAILURE() << "no variable or parameter " << path;
    // NaN keeps the test running and makes later comparisons with this value fail too.
    return std::numeric_limits<double>::quiet_NaN();
  }
  return value->Real();
}

void ModelSystem::Enclosing(const std::string& path, const char* text) {
  QV_Value value(text, 0u, 9, 1);
  Var(path).Assign(&value);
  // The case text no longer describes the system once a value is changed from outside, so Solve
  // must not be given it.
  described_ = nullptr;
}

void ModelSystem::Free(const std::string& path) {
  JTValue free;
  free.SetSpec(QV_SPEC_FREE);
  // The specification goes in as a user's assignment, and a result other than 0 is reported with
  // the path. As in Enclosing, the stored case is dropped afterwards.
  EXPECT_EQ(Var(path).SPEC().AssignUser(free), 0) << path;
  described_ = nullptr;
}

std::vector<std::string> ModelSystem::EquationNames() {
  std::vector<std::string> names;
  for (int row = 0; row < system_->Equations(); ++row) names.push_back(system_->EquationName(row));
  return names;
}

std::vector<int> ModelSystem::Groups() {
  std::vector<int> groups(static_cast<std::size_t>(system_->Equations()), 0);
  for (const qvhost::ModelSlot& slot : system_->Slots())
    for (const QV_EquationRow& e : slot.model->Record().equations) groups[static_cast<std::size_t>(e.row)] = e.group;
  return groups;
}

int ModelSystem::Flag(int row) {
  for (const qvhost::ModelSlot& slot : system_->Slots())
    for (const QV_EquationRow& e : slot.model->Record().equations)
      if (e.row == row) {
        auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
        // Gives -1 for a row whose equation is not a procedure's, and -2 below when no record has
        // the row.
        return p == nullptr ? -1 : p->Flag();
      }
  return -2;
}

// The first row with the name wins, and -1 means there is none.
int ModelSystem::Row(const std::string& name) {
  const std::vector<std::string> names = EquationNames();
  for (std::size_t r = 0; r < names.size(); ++r)
    if (names[r] == name) return static_cast<int>(r);
  return -1;
}

std::vector<std::string> ModelSystem::Columns(int row) {
  std::vector<std::string> names;
  const std::vector<int>& rows = system_->Rows();
  const std::vector<int>& cols = system_->Cols();
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (rows[k] == row) names.push_back(cols[k] < 0 ? "-" : system_->UnknownName(cols[k]));
  return names;
}

// A row of -1, as Row returns for an unknown name, turns into a huge index, and at() then throws
// instead of reading out of range.
double ModelSystem::Residual(int row) { return system_->Residuals().at(static_cast<std::size_t>(row)); }

std::vector<double> ModelSystem::JacobianRow(int row) {
  // The whole Jacobian is evaluated on each call, and the row's values are then picked out in the
  // order of the non-zeros.
  std::vector<double> values = system_->JacobianValues(), out;
  const std::vector<int>& rows = system_->Rows();
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (rows[k] == row) out.push_back(values[k]);
  return out;
}

int ModelSystem::Column(const QV_VarParam& variable) {
  for (int c = 0; c < system_->Unknowns(); ++c)
    if (&system_->Unknown(c) == &variable) return c;
  return -1;
}

std::vector<int> ModelSystem::RowColumns(int row) {
  std::vector<int> c;
  // Unlike JacobianEntries, this keeps the negative columns, so the result is as long as the row's
  // list of non-zeros.
  for (std::size_t k = 0; k < system_->Rows().size(); ++k)
    if (system_->Rows()[k] == row) c.push_back(system_->Cols()[k]);
  return c;
}

std::vector<double> ModelSystem::Residuals() { return system_->Residuals(); }
std::vector<double> ModelSystem::Jacobian() { return system_->JacobianValues(); }

// The host offers its evaluations with the pre-call notifications before the
// first one; a test of a procedure's own call policy needs the model's
// operation alone, on arrays of the host's sizes.
int ModelSystem::Residuals(std::vector<double>& values, int group) {
  QV_ModelType& top = system_->Top();
  // At least one element is allocated, so data() points to real storage even for a system without
  // equations.
  values.assign(static_cast<std::size_t>(std::max(1, system_->Equations())), 0.0);
  // The capacity in the record must match the array passed next. The Jacobian overload sets the
  // same field to the number of non-zeros, so each sets it anew before its call.
  top.Record().valueCapacity = system_->Equations();
  return top.Residuals(values.data(), group, system_->Slots().front().firstRow);
}

int ModelSystem::Jacobian(std::vector<double>& values, int group) {
  QV_ModelType& top = system_->Top();
  values.assign(static_cast<std::size_t>(std::max(1, system_->NonZeroCount())), 0.0);
  top.Record().valueCapacity = system_->NonZeroCount();
  // The last argument is where the top model's non-zeros begin in the system's numbering, just as
  // the residual call passes its first row.
  return top.Jacobian(values.data(), group, system_->Slots().front().firstNonZero);
}

std::vector<ModelSystem::Entry> ModelSystem::JacobianEntries() {
  std::vector<double> values = system_->JacobianValues();
  std::vector<Entry> entries;
  for (std::size_t k = 0; k < values.size(); ++k)
    if (system_->Cols()[k] >= 0)
      entries.push_back({system_->Rows()[k], system_->UnknownName(system_->Cols()[k]), values[k]});
  return entries;
}

std::vector<std::vector<double>> ModelSystem::Dense() { return Dense(system_->JacobianValues()); }

std::vector<std::vector<double>> ModelSystem::Dense(const std::vector<double>& values) {
  std::vector<std::vector<double>> d(static_cast<std::size_t>(system_->Equations()),
                                     std::vector<double>(static_cast<std::size_t>(system_->Unknowns()), 0.0));
  const std::size_t n = std::min(values.size(), system_->Cols().size());
  for (std::size_t k = 0; k < n; ++k) {
    const int c = system_->Cols()[k];
    // Values are added, not assigned: two non-zeros of 2 and 3 at the same row and column give 5.
    // Negative columns have no place in the matrix and are skipped.
    if (c >= 0) d[static_cast<std::size_t>(system_->Rows()[k])][static_cast<std::size_t>(c)] += values[k];
  }
  return d;
}

std::vector<std::string> ModelSystem::Messages() { return system_->Messages(); }

bool ModelSystem::HasMessage(const std::string& part) {
  for (const std::string& m : Messages())
    if (m.find(part) != std::string::npos) return true;
  return false;
}

qvhost::NewtonResult ModelSystem::Solve(const qvhost::NewtonOptions& options) {
  // The full outcome stays in `last_` and is overwritten by the next solve; the caller gets only
  // the Newton part. After Enclosing or Free the case passed here is null.
  last_ = qvhost::SolveCase(Library(), *system_, described_, model_, "", options);
  return last_.result;
}

qvhost::JacobianCheck ModelSystem::CheckJacobian(const qvhost::JacobianCheckOptions& options) {
  return qvhost::CheckJacobian(*system_, options);
}

// ---- checks ------------------------------------------------------------------------

qvhost::JacobianCheckOptions Tolerance(double tolerance, double floor, double step) {
  qvhost::JacobianCheckOptions options;
  options.tolerance = tolerance;
  options.floor = floor;
  options.step = step;
  return options;
}

bool Newton(ModelSystem& s, double tolerance, int maxIterations) {
  qvhost::NewtonOptions options;
  options.residualTolerance = tolerance;
  options.maxIterations = maxIterations;
  try {
    qvhost::NewtonResult r = s.Solve(options);
    // A stop without convergence is recorded as a failure as well as returned, so a test may
    // ignore the result and still fail.
    if (!r.converged) ADD_FAILURE() << "Newton stopped (" << r.stop << "): " << r.message;
    return r.converged;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return false;
  }
}

::testing::AssertionResult DerivativesMatch(ModelSystem& s, const qvhost::JacobianCheckOptions& options) {
  std::vector<std::string> problems;
  try {
    qvhost::JacobianCheck check = s.CheckJacobian(options);
    // A failed row gives one line, for its worst column only; other wrong columns of that row show
    // up once that one is right.
    for (const qvhost::JacobianRowCheck& row : check.rows)
      if (!row.passed)
        problems.push_back("row " + std::to_string(row.row) + " \"" + row.name + "\": d/d " +
                           s.Host().UnknownName(row.worstColumn) + " is " + Number(row.analytic) +
                           ", central differences give " + Number(row.difference) + " (error " +
                           Number(row.worstError) + ")");
  } catch (const std::exception& e) {
    // An exception during the differencing becomes a problem like the others, so the assertion
    // names the model instead of ending the test.
    problems.push_back(e.what());
  }
  return Problems("the Jacobian of " + s.Host().ModelName(), problems);
}

::testing::AssertionResult ProtocolHolds(ModelSystem& s, const ProtocolOptions& options) {
  if (!s.Ok()) return ::testing::AssertionFailure() << "building the model: " << s.Error();
  qvhost::System& system = s.Host();
  std::vector<std::string> problems;
  try {
    // Group 0: the host checks each call's end and range.
    const std::vector<double> residuals = system.Residuals();
    const std::vector<double> jacobian = system.JacobianValues();

    for (std::size_t i = 0; i < system.Slots().size(); ++i) {
      const qvhost::ModelSlot& slot = system.Slots()[i];
      const QV_ModelRecord& record = slot.model->Record();
      const std::string name = system.SlotName(i);
      // Only errors recorded from here on count against this slot; the comparison after the group
      // calls reads the same counter through the reference.
      const int errorsBefore = record.errorCount;
      if (static_cast<int>(record.equations.size()) != slot.equations)
        problems.push_back(name + ": " + std::to_string(record.equations.size()) + " rows named, " +
                           std::to_string(slot.equations) + " counted");
      if (static_cast<int>(record.nzGroup.size()) != slot.nonZeros)
        problems.push_back(name + ": " + std::to_string(record.nzGroup.size()) + " non-zeros listed, " +
                           std::to_string(slot.nonZeros) + " counted");

      // Both maps hold system-wide numbers. If a slot's first non-zero is 10 and its groups are 1,
      // 1, 2, then group 1 owns entries 10 and 11, and group 2 owns 12.
      std::map<int, std::vector<int>> rowsOf, nonZerosOf;
      for (const QV_EquationRow& equation : record.equations) rowsOf[equation.group].push_back(equation.row);
      for (std::size_t k = 0; k < record.nzGroup.size(); ++k)
        nonZerosOf[record.nzGroup[k]].push_back(slot.firstNonZero + static_cast<int>(k));
      // Ends one above the highest group: groups 0, 1, 2 give 3. It starts at 1, so a model with
      // no groups or only group 0 is asked for group 1 and never for 0, which means everything.
      int absent = 1;
      for (int group : record.groups) {
        absent = std::max(absent, group + 1);
        if (group == 0) continue;
        const std::string g = name + " group " + std::to_string(group);
        // A listed group without rows or non-zeros gets an empty list from the map, and its call
        // must then write nothing and still return -1.
        CheckGroupCall(system.CallResiduals(i, group), rowsOf[group], residuals, "Residuals of " + g, &problems);
        CheckGroupCall(system.CallJacobian(i, group), nonZerosOf[group], jacobian, "Jacobian of " + g, &problems);
      }

      // A group the model does not have: its counts, and nothing written.
      const std::string g = name + " group " + std::to_string(absent) + " (not its own)";
      qvhost::GuardedCall r = system.CallResiduals(i, absent);
      // For a foreign group the call returns the slot's end, not -1: with first row 3 and 4
      // equations the result must be 7. The Jacobian follows the same rule with non-zeros.
      if (r.result != slot.firstRow + slot.equations || !r.WrittenEntries().empty() || r.guardWrites > 0)
        problems.push_back("Residuals of " + g + " returned " + std::to_string(r.result) + " and wrote " +
                           List(r.WrittenEntries()));
      qvhost::GuardedCall j = system.CallJacobian(i, absent);
      if (j.result != slot.firstNonZero + slot.nonZeros || !j.WrittenEntries().empty() || j.guardWrites > 0)
        problems.push_back("Jacobian of " + g + " returned " + std::to_string(j.result) + " and wrote " +
                           List(j.WrittenEntries()));
      if (record.errorCount != errorsBefore)
        problems.push_back(name + ": the host recorded a protocol error: " +
                           (record.errors.empty() ? std::string("(not kept)") : record.errors.back()));
    }
  } catch (const std::exception& error) {
    problems.push_back(error.what());
  }
  if (options.checkJacobian) {
    ::testing::AssertionResult derivatives = DerivativesMatch(s, options.jacobian);
    if (!derivatives) problems.push_back(derivatives.message());
  }
  // Solving moves the variables, so it comes last, and it is skipped once anything has failed.
  if (options.solve && problems.empty()) {
    try {
      qvhost::NewtonResult r = s.Solve(options.newton);
      if (!r.converged)
        problems.push_back("Newton stopped (" + std::string(qvhost::StopName(r.stop)) + "): " + r.message);
    } catch (const std::exception& error) {
      problems.push_back(error.what());
    }
  }
  // What the library said, for the failure's reader.
  if (!problems.empty())
    for (const std::string& line : s.Messages()) problems.push_back("message: " + line);
  return Problems(system.ModelName(), problems);
}

::testing::AssertionResult ProtocolHolds(const std::string& model, const json& setup, const ProtocolOptions& options) {
  ModelSystem s(model, setup);
  // Tests the set-up here so that the message can name the model, which the overload for a built
  // system does not do.
  if (!s.Ok()) return ::testing::AssertionFailure() << "building " << model << ": " << s.Error();
  return ProtocolHolds(s, options);
}

void ExpectProtocol(const std::string& model, const std::vector<json>& cases, const ProtocolOptions& options) {
  std::vector<Setting> settings;
  // Cases are labelled by position, starting at "case 0", and carry no checks of their own.
  for (std::size_t k = 0; k < cases.size(); ++k) settings.emplace_back("case " + std::to_string(k), cases[k]);
  ExpectTable(model, settings, options);
}

::testing::AssertionResult RowHolds(ModelSystem& s, int row, const std::vector<Expected>& entries, double tolerance) {
  if (!s.Ok()) return ::testing::AssertionFailure() << "building the model: " << s.Error();
  if (row < 0) return ::testing::AssertionFailure() << "no such row";
  const std::vector<std::string> columns = s.Columns(row);
  const std::vector<double> values = s.JacobianRow(row);
  std::vector<std::string> problems;
  if (columns.size() != entries.size())
    problems.push_back(std::to_string(columns.size()) + " entries, not " + std::to_string(entries.size()));
  // A wrong number of entries is noted, but the common part is still compared by position, so the
  // expected entries must be in the order the model lists its non-zeros. The tolerance is
  // absolute, and the negated test makes a NaN fail.
  for (std::size_t k = 0; k < std::min(columns.size(), entries.size()); ++k) {
    const Expected& e = entries[k];
    if (columns[k] != e.column)
      problems.push_back("entry " + std::to_string(k) + " is of " + columns[k] + ", not " + e.column);
    else if (!(std::fabs(values[k] - e.value) <= tolerance))
      problems.push_back("entry " + std::to_string(k) + " (" + e.column + ") is " + Number(values[k]) + ", not " +
                         Number(e.value));
  }
  return Problems("row " + std::to_string(row) + " \"" + s.Host().EquationName(row) + "\"", problems);
}

::testing::AssertionResult RowHolds(ModelSystem& s, const std::string& name, const std::vector<Expected>& entries,
                                    double tolerance) {
  if (!s.Ok()) return ::testing::AssertionFailure() << "building the model: " << s.Error();
  // If several rows share the name, the first one is checked.
  const int row = s.Row(name);
  if (row < 0) return ::testing::AssertionFailure() << "no row \"" << name << "\"";
  return RowHolds(s, row, entries, tolerance);
}

void ExpectTable(const std::string& model, const std::vector<Setting>& settings, const ProtocolOptions& options) {
  Reach reach;
  // The observer is a plain function, so it finds its results through the global set next.
  // ExpectTable must not be nested, because the inner call would clear both on its way out.
  qv::ObserveSites(&ObserveSite);
  g_reach = &reach;
  for (const Setting& setting : settings) {
    SCOPED_TRACE(model + " " + setting.label + ": " + setting.setup.dump());
    // Building is put off so that `before` can change the model and `top` can be set before any
    // site is reported.
    ModelSystem s(model, setting.setup, When::Later);
    if (!s.Ok()) {
      ADD_FAILURE() << s.Error();
      continue;
    }
    if (setting.before) setting.before(s);
    reach.top = &s.Model();
    s.Build();
    // Cleared right after the build: later activity is not counted, and no pointer stays behind to
    // a model that is destroyed at the end of this turn.
    reach.top = nullptr;
    EXPECT_TRUE(ProtocolHolds(s, options));
    // The setting's own check runs even when the protocol failed, but not on a system whose build
    // failed.
    if (setting.check && s.Ok()) setting.check(s);
  }
  // `reach` is local, so the global and the observer must be withdrawn before the function
  // returns.
  g_reach = nullptr;
  qv::ObserveSites(nullptr);
  // Every table met, with the rows no setting reached.
  std::vector<std::string> missed;
  for (const auto& table : reach.reached)
    for (int ordinal = 1; ordinal <= table.first->Count(); ++ordinal)
      if (!table.second.count(ordinal)) {
        // Ordinals start at 1, and a row without a name is shown as "unnamed".
        const char* name = table.first->Row(ordinal)->name;
        missed.push_back("site " + std::to_string(ordinal) + " (" + (name ? name : "unnamed") + ")");
      }
  std::string text;
  for (const std::string& m : missed) text += "\n  " + m;
  EXPECT_TRUE(missed.empty()) << model << ": no setting of the table reaches" << text;
}

}  // namespace qvtest
