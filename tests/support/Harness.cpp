#include "support/Harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>

#include "orvexp/Host.h"
#include "orvexp/ModelRecord.h"

namespace qvtest {

namespace {

std::map<std::string, qvhost::ModelFactory>& Registry() {
  static std::map<std::string, qvhost::ModelFactory> registry;
  return registry;
}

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

// What one single-group call must do: return -1 and write exactly `entries`,
// with the values the group-0 call wrote there.
void CheckGroupCall(const qvhost::GuardedCall& call, const std::vector<int>& entries, const std::vector<double>& all,
                    const std::string& what, std::vector<std::string>* problems) {
  if (call.result != -1) problems->push_back(what + " returned " + std::to_string(call.result) + ", not -1");
  if (call.guardWrites > 0) problems->push_back(what + " wrote outside the host's array");
  std::vector<int> written = call.WrittenEntries();
  if (written != entries) {
    problems->push_back(what + " wrote entries " + List(written) + ", not " + List(entries));
    return;
  }
  for (int e : entries) {
    double one = call.values[static_cast<std::size_t>(e)];
    double whole = all[static_cast<std::size_t>(e)];
    if (!(one == whole))
      problems->push_back(what + " wrote " + Number(one) + " at entry " + std::to_string(e) + " where group 0 wrote " +
                          Number(whole));
  }
}

}  // namespace

void RegisterModel(const std::string& name, qvhost::ModelFactory factory) { Registry()[name] = factory; }

qvhost::Loader& Library() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) {
    loader.Open(qvhost::Loader::DefaultLibraryPath());
    QV_Host::Instance().SetRoutineDirectory(qvhost::Loader::ProgramDirectory());
  }
  return loader;
}

ModelSystem::ModelSystem(const std::string& model, const nlohmann::json& setup) {
  qvhost::Loader& library = Library();
  if (!library.IsOpen()) {
    error_ = std::string("cannot load the model library: ") + library.Error();
    return;
  }
  try {
    system_.reset(new qvhost::System(library));
    for (const auto& entry : Registry()) system_->AddFactory(entry.first, entry.second);
    qvhost::SetUpCase(*system_, setup, model);
    system_->Build();
  } catch (const std::exception& error) {
    error_ = error.what();
  }
}

ModelSystem::~ModelSystem() { system_.reset(); }

QV_Containable* ModelSystem::Find(const std::string& path) {
  if (!system_ || !system_->Created()) return nullptr;
  return system_->Find(path);
}

double ModelSystem::Value(const std::string& path) {
  auto* value = dynamic_cast<QV_VarParam*>(Find(path));
  if (value == nullptr) {
    ADD_FAILURE() << "no variable or parameter " << path;
    return std::numeric_limits<double>::quiet_NaN();
  }
  return value->Real();
}

std::vector<std::string> ModelSystem::EquationNames() {
  std::vector<std::string> names;
  for (int row = 0; row < system_->Equations(); ++row) names.push_back(system_->EquationName(row));
  return names;
}

std::vector<double> ModelSystem::Residuals() { return system_->Residuals(); }
std::vector<double> ModelSystem::Jacobian() { return system_->JacobianValues(); }

std::vector<ModelSystem::Entry> ModelSystem::JacobianEntries() {
  std::vector<double> values = system_->JacobianValues();
  std::vector<Entry> entries;
  for (std::size_t k = 0; k < values.size(); ++k)
    if (system_->Cols()[k] >= 0)
      entries.push_back({system_->Rows()[k], system_->UnknownName(system_->Cols()[k]), values[k]});
  return entries;
}

qvhost::NewtonResult ModelSystem::Solve(const qvhost::NewtonOptions& options) {
  return qvhost::SolveNewton(*system_, options);
}

qvhost::JacobianCheck ModelSystem::CheckJacobian(const qvhost::JacobianCheckOptions& options) {
  return qvhost::CheckJacobian(*system_, options);
}

::testing::AssertionResult ProtocolHolds(const std::string& model, const nlohmann::json& setup,
                                         const ProtocolOptions& options) {
  ModelSystem s(model, setup);
  if (!s.ok()) return ::testing::AssertionFailure() << "building " << model << ": " << s.error();
  qvhost::System& system = s.system();
  std::vector<std::string> problems;
  try {
    // Group 0: the host checks each call's end and range.
    const std::vector<double> residuals = system.Residuals();
    const std::vector<double> jacobian = system.JacobianValues();

    for (std::size_t i = 0; i < system.Slots().size(); ++i) {
      const qvhost::ModelSlot& slot = system.Slots()[i];
      const QV_ModelRecord& record = slot.model->Record();
      const std::string name = system.SlotName(i);
      const int errorsBefore = record.errorCount;
      if (static_cast<int>(record.equations.size()) != slot.equations)
        problems.push_back(name + ": " + std::to_string(record.equations.size()) + " rows named, " +
                           std::to_string(slot.equations) + " counted");
      if (static_cast<int>(record.nzGroup.size()) != slot.nonZeros)
        problems.push_back(name + ": " + std::to_string(record.nzGroup.size()) + " non-zeros listed, " +
                           std::to_string(slot.nonZeros) + " counted");

      std::map<int, std::vector<int>> rowsOf, nonZerosOf;
      for (const QV_EquationRow& equation : record.equations) rowsOf[equation.group].push_back(equation.row);
      for (std::size_t k = 0; k < record.nzGroup.size(); ++k)
        nonZerosOf[record.nzGroup[k]].push_back(slot.firstNonZero + static_cast<int>(k));
      int absent = 1;
      for (int group : record.groups) {
        absent = std::max(absent, group + 1);
        if (group == 0) continue;
        const std::string g = name + " group " + std::to_string(group);
        CheckGroupCall(system.CallResiduals(i, group), rowsOf[group], residuals, "Residuals of " + g, &problems);
        CheckGroupCall(system.CallJacobian(i, group), nonZerosOf[group], jacobian, "Jacobian of " + g, &problems);
      }

      // A group the model does not have: its counts, and nothing written.
      const std::string g = name + " group " + std::to_string(absent) + " (not its own)";
      qvhost::GuardedCall r = system.CallResiduals(i, absent);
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

    if (options.checkJacobian) {
      qvhost::JacobianCheck check = s.CheckJacobian(options.jacobian);
      for (const qvhost::JacobianRowCheck& row : check.rows)
        if (!row.passed)
          problems.push_back("row " + std::to_string(row.row) + " \"" + row.name + "\": d/d " +
                             system.UnknownName(row.worstColumn) + " is " + Number(row.analytic) +
                             ", central differences give " + Number(row.difference) + " (error " +
                             Number(row.worstError) + ")");
    }
  } catch (const std::exception& error) {
    problems.push_back(error.what());
  }
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << model << ":";
  const std::size_t shown = std::min<std::size_t>(problems.size(), 20);
  for (std::size_t k = 0; k < shown; ++k) failure << "\n  " << problems[k];
  if (problems.size() > shown) failure << "\n  ... and " << problems.size() - shown << " more";
  return failure;
}

void ExpectProtocol(const std::string& model, const std::vector<nlohmann::json>& cases,
                    const ProtocolOptions& options) {
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(model + " case " + std::to_string(k) + ": " + cases[k].dump());
    EXPECT_TRUE(ProtocolHolds(model, cases[k], options));
  }
}

}  // namespace qvtest
