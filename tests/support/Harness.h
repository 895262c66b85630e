// The protocol harness every model test uses: a model created by its
// factory and set up from a small case (components, set, fix, guess, as in
// the case files), built by the host library in the host's order, with
// checks that counts, pattern, residuals and Jacobian agree and that the
// Jacobian matches central differences of the residuals.
//
//   qvtest::ExpectProtocol("SIGNALSELECTOR", {
//       R"({})"_json,
//       R"({"set": {"NSIGNAL": 4}, "fix": {"SELSIG": 2.3}})"_json,
//   });
//
//   qvtest::ModelSystem s("FENNIXPRODUCT", R"({"components": ["A", "B"], ...})"_json);
//   ASSERT_TRUE(s.ok()) << s.error();
//   qvhost::NewtonResult r = s.Solve();
//   EXPECT_NEAR(s.Value("EXPORT.T"), 298.15, 1e-9);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvtest {

// A factory for a model that is not in the library (a test's own model); the
// systems built afterwards find it by `name` before the library's exports.
void RegisterModel(const std::string& name, qvhost::ModelFactory factory);

// The model library beside the test program, opened once.
qvhost::Loader& Library();

// One system: `model` created by its factory, set up from the case and built.
// A failure of any step leaves ok() false with the host's message.
class ModelSystem {
 public:
  explicit ModelSystem(const std::string& model, const nlohmann::json& setup = nlohmann::json::object());
  ~ModelSystem();
  ModelSystem(const ModelSystem&) = delete;
  ModelSystem& operator=(const ModelSystem&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  qvhost::System& system() { return *system_; }

  // The property at a dotted path ("PROD.Z.Water"), or null.
  QV_Containable* Find(const std::string& path);
  // The variable or parameter at a path; a missing one fails the test and
  // answers NaN.
  double Value(const std::string& path);
  // The equation names, row by row ("A", or "B1|B2" for a conditional one).
  std::vector<std::string> EquationNames();

  // Group-0 evaluation of the whole system (every call checked by the host).
  std::vector<double> Residuals();
  std::vector<double> Jacobian();
  // The Jacobian as (row, column name, value) in pattern order, the
  // non-zeros of fixed variables and parameters left out.
  struct Entry {
    int row;
    std::string column;
    double value;
  };
  std::vector<Entry> JacobianEntries();

  qvhost::NewtonResult Solve(const qvhost::NewtonOptions& options = qvhost::NewtonOptions());
  qvhost::JacobianCheck CheckJacobian(const qvhost::JacobianCheckOptions& options = qvhost::JacobianCheckOptions());

 private:
  std::unique_ptr<qvhost::System> system_;
  std::string error_;
};

struct ProtocolOptions {
  // Central differences against the analytic Jacobian.
  bool checkJacobian = true;
  qvhost::JacobianCheckOptions jacobian;
};

// Every protocol check on one case:
// - SetUpEquations' counts, JacPattern's rows and non-zeros, and the entries
//   Residuals and Jacobian write agree, and no call writes outside its
//   model's range (the host's guarded evaluation);
// - every group a model has, asked alone, returns -1 and writes exactly what
//   group 0 writes for that group, and nothing else; a group the model does
//   not have returns its counts and writes nothing;
// - the analytic Jacobian matches central differences of the residuals.
::testing::AssertionResult ProtocolHolds(const std::string& model, const nlohmann::json& setup,
                                         const ProtocolOptions& options = ProtocolOptions());

// ProtocolHolds for every case of a table, each failure traced to its case.
void ExpectProtocol(const std::string& model, const std::vector<nlohmann::json>& cases,
                    const ProtocolOptions& options = ProtocolOptions());

}  // namespace qvtest
