// What a converged answer's own state says beyond it: temperatures and
// pressures the solve found past the routines' data, warned as fixed ones
// are. Cases inside the data stay silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvhost/DataRange.h"
#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::ModelSystem;

std::string Plain(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

const char* const kPastTemperature =
    "solved temperatures outside the routines' data for these components (-223.15 to 726.85 C), where their "
    "properties are extrapolated: T ";

TEST(DataRange, SolvedTemperaturesAndPressuresPastTheDataWarn) {
  const json z3 = {{"BENZENE", 0.3}, {"TOLUENE", 0.5}, {"N-HEXANE", 0.2}};
  const json c3 = {"BENZENE", "TOLUENE", "N-HEXANE"};
  const json z2 = {{"BENZENE", 0.5}, {"TOLUENE", 0.5}};
  const json c2 = {"BENZENE", "TOLUENE"};
  auto ph = [&](const char* basis, double h) {
    return json{{"model", "PROPS_FLASH2"},
                {"components", c3},
                {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
                {"fix", {{"H", h}, {"P", 2.0}, {"Z", z3}}}};
  };
  auto bubble = [&](double p) {
    return json{{"model", "PROPS_BUB2"}, {"components", c2}, {"fix", {{"P", p}, {"X", z2}}}};
  };
  const std::string pastPressure =
      " pressures above the routines' data for these components (their vapour pressures reach 48.95 bar, the "
      "highest critical pressure), where their properties are extrapolated: P ";
  struct Row {
    const char* label;
    json c;
    const char* solved;  // the value named: "T", "P" or none
    std::string fixed;   // FarFixedValues
  };
  const Row rows[] = {
      {"P-H, routine", ph("ProcedurePH", 0.4), "T", ""},
      {"P-H, equations", ph("Equation", 0.4), "T", ""},
      {"bubble point at 1500 bar", bubble(1500.0), "T", "fixed" + pastPressure + "1500 bar"},
      {"bubble pressure at 500 C",
       {{"model", "PROPS_FLASH2"},
        {"components", c2},
        {"set", {{"FLASHBASIS", "ProcedureTV"}}},
        {"fix", {{"T", 500.0}, {"VF", 0.0}, {"Z", z2}}}},
       "P",
       ""},
      {"P-H inside the data", ph("ProcedurePH", 0.05), nullptr, ""},
      {"bubble point at 10 bar", bubble(10.0), nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModelSystem s(qvtest::kCaseModel, row.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_EQ(qvhost::FarFixedValues(s.Host()), row.fixed);
    std::vector<std::string> expected;
    if (row.solved != nullptr && std::string(row.solved) == "T")
      expected.push_back(kPastTemperature + Plain(s.Value("T")) + " C");
    else if (row.solved != nullptr)
      expected.push_back("solved" + pastPressure + Plain(s.Value("P")) + " bar");
    EXPECT_EQ(qvhost::AnswerWarnings(s.Host()), expected);
    if (row.solved != nullptr && std::string(row.solved) == "T") {
      EXPECT_GT(s.Value("T"), 726.85);
    }
  }
}

}  // namespace
