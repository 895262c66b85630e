// The data-range warnings name only values at which a routine evaluates a
// property past the data: a pressure above every critical pressure warns
// where vapour pressures meet it (a flash), not in a vapour's properties
// (an ideal gas), a split of two liquids (no pressure term: its liquids are
// those at 1 bar) or a reactor whose concentrations alone read it; a rate
// law's reference temperature, which no routine takes, never warns, while
// a vapour's temperature past the data still does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvhost/DataRange.h"
#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::ModelSystem;

// The methanol synthesis in the vapour on a molarity basis (CO, H2 and
// methanol, whose highest critical pressure is 80.97 bar) at T and P, its
// rate constant written about the reference temperature TREF.
json GasReactionAt(double t, double p, double tref) {
  return json::parse(R"({"model": "KORRXNCONTAINER", "components": ["CARBON-MONOXIDE", "HYDROGEN", "METHANOL"],
    "structures": {"IRXNCFG": {"class": "KORRXNCFG",
      "set": {"RXNSET": ["MEOH"], "NCLS": 1, "NCONCTYPE": 1,
              "RXNLIST": {"1": "MEOH"}, "ACTIVECLS": {"1": "PowerLaw"}, "RXNCLS": {"MEOH,1": 1, "MEOH,2": 1},
              "ACTIVECONCTYPE": {"1,1": "Vapor", "1,2": "Molarity"},
              "CLSCONCTYPE": {"1": 1}, "RXNCONCTYPE": {"MEOH": 1},
              "RXNPARAM": {"MEOH": {"KMETHOD": "Reference", "ACTIVECOMPS": ["CARBON-MONOXIDE", "HYDROGEN"],
                                    "REACTANTS": ["CARBON-MONOXIDE", "HYDROGEN"], "PRODUCTS": ["METHANOL"]}},
              "CSTOICH": {"Vapor,CARBON-MONOXIDE": {"ACTIVERXN": ["MEOH"]},
                          "Vapor,HYDROGEN": {"ACTIVERXN": ["MEOH"]},
                          "Vapor,METHANOL": {"ACTIVERXN": ["MEOH"]}}},
      "fix": {"RXNPARAM": {"MEOH": {"PRE_EXP": 0.5, "ACT_ENERGY": 0.05, "TREF": )" +
                     std::to_string(tref) + R"(,
                                    "EXPONENT": {"CARBON-MONOXIDE": 1.0, "HYDROGEN": 2.0}}},
              "CSTOICH": {"Vapor,CARBON-MONOXIDE": {"COEF": {"MEOH": -1.0}},
                          "Vapor,HYDROGEN": {"COEF": {"MEOH": -2.0}},
                          "Vapor,METHANOL": {"COEF": {"MEOH": 1.0}}}}}},
    "choose": {"IRXNMODEL": "KORRXNMODEL", "IRXNCFGMODEL": "KORRXNCFGMODEL"},
    "set": {"IMAXCFGS": 1, "IRXNMODEL.ICFG": 1},
    "fix": {"IRXNMODEL": {"T": )" +
                     std::to_string(t) + R"(, "P": )" + std::to_string(p) +
                     R"(, "RHO": {"Vapor": 2.0}, "HOLDUP": {"Vapor": 1.0},
                          "Z": {"Vapor,CARBON-MONOXIDE": 0.3, "Vapor,HYDROGEN": 0.6, "Vapor,METHANOL": 0.1}},
            "IRXNCFGMODEL.1": {"MWS": {"CARBON-MONOXIDE": 28.01, "HYDROGEN": 2.016, "METHANOL": 32.042}}}})");
}

json Vapour(const json& components, const json& y, double t, double p) {
  return {{"model", "PROPS_VAPOR"}, {"components", components}, {"fix", {{"T", t}, {"P", p}, {"Y", y}}}};
}

json TwoLiquidsAt(double p) {
  return {{"model", "PROPS_LLE"},
          {"components", {"WATER", "TOLUENE", "BENZENE"}},
          {"fix", {{"T", 25.0}, {"P", p}, {"Z", {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}}}}},
          {"guess",
           {{"LF1", 0.6},
            {"LF2", 0.4},
            {"X1", {{"WATER", 0.003}, {"TOLUENE", 0.664}, {"BENZENE", 0.333}}},
            {"X2", {{"WATER", 0.9995}, {"TOLUENE", 0.0001}, {"BENZENE", 0.0004}}},
            {"K", {{"WATER", 300.0}, {"TOLUENE", 0.00015}, {"BENZENE", 0.0012}}}}}};
}

TEST(DataRangeWhereEvaluated, PastTheDataWarnsOnlyWhereARoutineEvaluatesThere) {
  const json air = {{"NITROGEN", 0.79}, {"OXYGEN", 0.21}};
  struct Row {
    const char* label;
    json c;
    std::string fixed;  // FarFixedValues
  };
  const Row rows[] = {
      {"air at 60 bar", Vapour({"NITROGEN", "OXYGEN"}, air, 25.0, 60.0), ""},
      {"hydrogen at 14 bar", Vapour({"HYDROGEN"}, {{"HYDROGEN", 1.0}}, 25.0, 14.0), ""},
      {"two liquids at 300 bar", TwoLiquidsAt(300.0), ""},
      {"a gas reaction at 100 bar, TREF 900 C", GasReactionAt(250.0, 100.0, 900.0), ""},
      {"air at 800 C and 60 bar", Vapour({"NITROGEN", "OXYGEN"}, air, 800.0, 60.0),
       "fixed temperatures outside the routines' data for these components (-223.15 to 726.85 C), where their "
       "properties are extrapolated: T 800 C"},
      {"a flash at 60 bar",
       {{"model", "PROPS_FLASH2"},
        {"components", {"BENZENE", "TOLUENE"}},
        {"fix", {{"T", 25.0}, {"P", 60.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}},
       "fixed pressures above the routines' data for these components (their vapour pressures reach 48.95 bar, the "
       "highest critical pressure), where their properties are extrapolated: P 60 bar"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModelSystem s(qvtest::kCaseModel, row.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_EQ(qvhost::FarFixedValues(s.Host()), row.fixed);
    EXPECT_EQ(qvhost::SolvedPastData(s.Host()), "");
  }
  // No pressure term: the liquids at 300 bar are those at 1 bar.
  ModelSystem high(qvtest::kCaseModel, TwoLiquidsAt(300.0)), low(qvtest::kCaseModel, TwoLiquidsAt(1.0));
  ASSERT_TRUE(high.Solve().converged);
  ASSERT_TRUE(low.Solve().converged);
  for (const char* x : {"X1.WATER", "X1.TOLUENE", "X2.BENZENE", "LF1"}) EXPECT_EQ(high.Value(x), low.Value(x)) << x;
}

}  // namespace
