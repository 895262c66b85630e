// What a converged answer's own state says beyond it: temperatures and
// pressures the solve found past the routines' data, warned as fixed ones
// are; and a liquid-only model (PROPS_LLE, PROPS_LWE) whose liquids would
// boil, warned with the feed's bubble point, checked against the same
// components' T-P flash on either side of it. Cases inside the data and
// below the bubble point stay silent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvhost/DataRange.h"
#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::ModelSystem;

// The converged answer's warnings, the boiling warning's flash solved with
// the case's components.
std::vector<std::string> AnswerWarnings(ModelSystem& s, const json& c) {
  return qvhost::AnswerWarnings(qvtest::Library(), c, "", qvhost::NewtonOptions(), s.Host());
}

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
    EXPECT_EQ(AnswerWarnings(s, row.c), expected);
    if (row.solved != nullptr && std::string(row.solved) == "T") {
      EXPECT_GT(s.Value("T"), 726.85);
    }
  }
}

// The two liquid splits above their bubble points warn and keep
// their liquids; the bubble point named is where the T-P flash of the model
// that holds the vapour (liquids alike) starts to form it: none 0.05 K
// below, some 0.05 K above. The same feeds below it are silent.
TEST(DataRange, LiquidSplitsAboveTheirBubblePointsSaySo) {
  struct Row {
    const char* label;
    json c;
    const char* flash;  // the model that holds the vapour, and its settings
    json set;
    double below;  // a T below the bubble point: silent
  };
  const Row rows[] = {
      {"PROPS_LLE",
       {{"model", "PROPS_LLE"},
        {"components", {"WATER", "1-BUTANOL"}},
        {"fix", {{"T", 140.0}, {"P", 1.5}, {"Z", {{"WATER", 0.75}, {"1-BUTANOL", 0.25}}}}}},
       "PROPS_FLASH3",
       {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}},
       95.0},
      {"PROPS_LWE",
       {{"model", "PROPS_LWE"},
        {"components", {"WATER", "TOLUENE", "N-HEXANE"}},
        {"fix", {{"T", 130.0}, {"P", 1.2}, {"Z", {{"WATER", 0.5}, {"TOLUENE", 0.3}, {"N-HEXANE", 0.2}}}}}},
       "PROPS_FLASH2W",
       {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}},
       70.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModelSystem s(qvtest::kCaseModel, row.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    // Its liquids, both present.
    EXPECT_GT(s.Value("LF1"), 0.1);
    EXPECT_GT(s.Value("LF2"), 0.1);
    const std::vector<std::string> warnings = AnswerWarnings(s, row.c);
    ASSERT_EQ(warnings.size(), 1u);
    const std::string& w = warnings[0];
    EXPECT_EQ(w.rfind("a vapour would form: tangent-plane distance -", 0), 0u) << w;
    const std::string p = Plain(row.c["fix"]["P"].get<double>());
    const std::string from = "the feed boils at " + p + " bar from ";
    ASSERT_NE(w.find(from), std::string::npos) << w;
    const double bubble = std::atof(w.c_str() + w.find(from) + from.size());
    EXPECT_NE(w.find(" C (its bubble point), below T " + Plain(row.c["fix"]["T"].get<double>()) + " C; " +
                     std::string(row.label) + " holds no vapour and gives the liquids as if none formed: " + row.flash +
                     " holds "),
              std::string::npos)
        << w;
    for (const double offset : {-0.05, 0.05}) {
      json tp = row.c;
      tp["model"] = row.flash;
      tp["set"] = row.set;
      tp["fix"]["T"] = bubble + offset;
      ModelSystem flash(qvtest::kCaseModel, tp);
      ASSERT_TRUE(flash.Ok()) << flash.Error();
      const qvhost::NewtonResult f = flash.Solve();
      ASSERT_TRUE(f.converged) << offset << " " << f.stop << ": " << f.message;
      if (offset < 0) {
        EXPECT_EQ(flash.Value("VF"), 0.0) << "at " << tp["fix"]["T"];
      } else {
        EXPECT_GT(flash.Value("VF"), 1e-3) << "at " << tp["fix"]["T"];
      }
    }
    json cool = row.c;
    cool["fix"]["T"] = row.below;
    ModelSystem below(qvtest::kCaseModel, cool);
    ASSERT_TRUE(below.Ok()) << below.Error();
    ASSERT_TRUE(below.Solve().converged);
    EXPECT_EQ(AnswerWarnings(below, cool), std::vector<std::string>());
  }
}

// A single-phase property or a liquid split evaluates no vapour pressure
// against the pressure, in its polymer form as in its plain one: above
// every critical pressure both forms are silent and give the same answer.
// (The bubble point at 1500 bar above shows a routine that does warn.)
TEST(DataRange, PolymerFormsOfThePropertiesWarnAsThePlainOnesDo) {
  const json air = {{"NITROGEN", 0.79}, {"OXYGEN", 0.21}};
  const json liquid = {{"N-HEXANE", 0.3}, {"N-HEPTANE", 0.5}, {"TOLUENE", 0.2}};
  const json split = {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}};
  const json polymer = {{"DSID", 1}, {"ZMOMC", 0.01}, {"SMOMC", 10.0}};
  struct Row {
    const char* model;
    json components, fix;
    std::vector<const char*> answers;
  };
  const Row rows[] = {
      {"PROPS_VAPOR", {"NITROGEN", "OXYGEN"}, {{"T", 120.0}, {"P", 60.0}, {"Y", air}}, {"H", "RHO", "MW"}},
      {"PROPS_VAP_ENTR", {"NITROGEN", "OXYGEN"}, {{"T", 120.0}, {"P", 60.0}, {"Y", air}, {"DSID_ENTR", 1}}, {"S"}},
      {"PROPS_LIQUID", {"N-HEXANE", "N-HEPTANE", "TOLUENE"}, {{"T", 40.0}, {"P", 60.0}, {"X", liquid}}, {"H", "RHO"}},
      {"PROPS_LIQ_ENTR",
       {"N-HEXANE", "N-HEPTANE", "TOLUENE"},
       {{"T", 40.0}, {"P", 60.0}, {"X", liquid}, {"DSID_ENTR", 1}},
       {"S"}},
      {"PROPS_LLE", {"WATER", "TOLUENE", "BENZENE"}, {{"T", 25.0}, {"P", 300.0}, {"Z", split}}, {"LF1", "HL1"}},
      {"PROPS_LWE", {"WATER", "TOLUENE", "BENZENE"}, {{"T", 25.0}, {"P", 300.0}, {"Z", split}}, {"LF1", "HL1"}},
  };
  for (const Row& row : rows) {
    std::vector<double> plain;
    for (const char* form : {"No", "Yes"}) {
      SCOPED_TRACE(std::string(row.model) + ", POLYMERPROP " + form);
      json fix = row.fix;
      fix.update(polymer);
      const json c = {{"model", row.model},
                      {"components", row.components},
                      {"set", {{"PROPMODE", "Rigorous"}, {"POLYMERPROP", form}}},
                      {"fix", fix}};
      ModelSystem s(qvtest::kCaseModel, c);
      ASSERT_TRUE(s.Ok()) << s.Error();
      const qvhost::NewtonResult r = s.Solve();
      ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
      EXPECT_EQ(qvhost::FarFixedValues(s.Host()), "");
      EXPECT_EQ(AnswerWarnings(s, c), std::vector<std::string>());
      for (std::size_t k = 0; k < row.answers.size(); ++k) {
        if (plain.size() < row.answers.size())
          plain.push_back(s.Value(row.answers[k]));
        else
          EXPECT_NEAR(s.Value(row.answers[k]), plain[k], 1e-9 * (1.0 + std::fabs(plain[k]))) << row.answers[k];
      }
    }
  }
}

// A start far outside the data is named before what Newton met there: a
// bubble point guessed at 4,000 C stops with a singular Jacobian, and the
// guess leads its causes; a guess within the data says nothing.
TEST(DataRange, AStartPastTheDataIsNamed) {
  json bubble = {{"model", "PROPS_BUB2"},
                 {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
                 {"set", {{"PROPMODE", "Rigorous"}}},
                 {"fix", {{"P", 1.0}, {"X", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}},
                 {"guess", {{"T", 4000.0}, {"Y", {{"BENZENE", 0.5}, {"TOLUENE", 0.2}, {"N-HEXANE", 0.3}}}}}};
  ModelSystem far(qvtest::kCaseModel, bubble);
  ASSERT_TRUE(far.Ok()) << far.Error();
  EXPECT_FALSE(far.Solve().converged);
  EXPECT_EQ(qvhost::StartsPastData(far.Host(), bubble),
            "start values outside the routines' data for these components (-223.15 to 726.85 C): guess.T 4000 C: "
            "start within the data");
  bubble["guess"]["T"] = 85.0;
  ModelSystem near(qvtest::kCaseModel, bubble);
  ASSERT_TRUE(near.Ok()) << near.Error();
  EXPECT_EQ(qvhost::StartsPastData(near.Host(), bubble), "");
}

// No bound is advised past the routines' data. The README's flash with H
// fixed at 5 GJ/kmol (0.0123 meant) stops with T at its type's upper bound
// 5000 C, far past the data's 726.85 C; once advised {"T": [null, 50000]},
// it "converged" at 19,771 C. Now the stop names the data's range and the
// fixed values whose unit may have slipped, and advises no bound of T.
TEST(DataRange, NoBoundIsAdvisedPastTheData) {
  const json flash = {
      {"model", "PROPS_FLASH2"},
      {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
      {"set", {{"PROPMODE", "Rigorous"}}},
      {"fix", {{"H", 5.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}}};
  ModelSystem hot(qvtest::kCaseModel, flash);
  ASSERT_TRUE(hot.Ok()) << hot.Error();
  const qvhost::NewtonResult stopped = hot.Solve();
  ASSERT_FALSE(stopped.converged);
  EXPECT_NE(stopped.message.find("held at bounds: T at its upper bound 5.000e+03"), std::string::npos)
      << stopped.message;
  EXPECT_NE(stopped.message.find("the solve would take T above the routines' data for these components (-223.15 to "
                                 "726.85 C), where no bound is advised: look for a value in another unit among what "
                                 "the case fixes (P 1 bar, H 5 GJ/kmol)"),
            std::string::npos)
      << stopped.message;
  for (const qvhost::AdvisedBound& a : stopped.advice) EXPECT_NE(a.name, "T") << stopped.message;
  EXPECT_EQ(stopped.message.find("\"T\": ["), std::string::npos) << stopped.message;
}

}  // namespace
