// The GLHHW rate model with its class adsorption model in a reactor's tree: the adsorption
// factor A on the rate, the adsorption model's rows, and the lookups that
// name what a GLHHW reaction lacks; the kit's failures in one table.
#include <cmath>

#include "Reactor.h"

namespace ratetest {
namespace {

using qvtest::ModelSystem;

// Class 1 is GLHHW: one subclass, one term over C with exponent 1,
// KADSCOEF(1, 1) 0.5, ADS_POWER 1.
json Glhhw(const json& reaction, const json& subclass = json::object()) {
  json s = {{"KADSCOEF", {{"1,1", 0.5}}},
            {"ADS_POWER", 1.0},
            {"ADSPARAM", {{"1", {{"ACTIVECOMPS", {"C"}}, {"EXPONENT", {{"C", 1.0}}}}}}}};
  s.update(subclass);
  return OneReaction("GLHHW", reaction, {{"CLSPARAM", {{"1", {{"GLHHW", {{"1", s}}}}}}}});
}

const double kKads = std::exp(0.5);
const double kA = 1.0 * kKads;  // Σ = KADS·C_C, C_C 1

TEST(Glhhw, AdsorptionFactorOnTheRate) {
  for (const char* basis : {"Reac-Vol", "Cat-Wt"}) {
    SCOPED_TRACE(basis);
    ModelSystem s(
        qvtest::kCaseModel,
        Case(Glhhw(WorkedReaction({{"RBASIS", basis}})),
             {{"fix",
               {{"IRXNMODEL", {{"HOLDUP", {{"Vapor", 0.5}}}}},
                {"IRXNCFGMODEL", {{"1", {{"BEDVOIDAGE", 0.4}, {"CATDENSITY", 1200.0}}}}}}},
              {"guess",
               {{M("CLSDIST.1.GLHHW.1"), {{"ADSEXPRESS", kA}, {"KADS", {{"1", kKads}}}, {"LNKADS", {{"1", 0.5}}}}}}}}));
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_TRUE(qvtest::ProtocolHolds(s));
    for (const char* row : {"LnKadsTerm", "KadsTerm", "AdsExpressTerm"})
      EXPECT_NEAR(s.Residual(s.Row(row)), 0.0, 1e-12);
    const std::string a = M("CLSDIST.1.GLHHW.1.ADSEXPRESS");
    const double rate = s.Value(M("RATE.R1"));
    const std::vector<std::string> columns = s.Columns(s.Row("ReactionRate"));
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(columns[1], a);
    const std::vector<double> entries = s.JacobianRow(s.Row("ReactionRate"));
    if (std::string(basis) == "Reac-Vol") {
      EXPECT_EQ(columns.size(), 7u);
      EXPECT_EQ(entries[0], kA);
      EXPECT_EQ(entries[1], rate);
    } else {
      EXPECT_EQ(columns.size(), 11u);
      EXPECT_EQ(entries[0], kA * 0.5);
      EXPECT_EQ(entries[1], rate * 0.5);
      EXPECT_EQ(entries[2], rate * kA);
    }
    EXPECT_TRUE(qvtest::RowHolds(s, "AdsExpressTerm",
                                 {{a, 1.0},
                                  {M("CLSDIST.1.GLHHW.1.KADS.1"), -1.0},
                                  {Conc("C"), -kKads},
                                  {"-", 0.0},
                                  {"-", -(std::log(kA) * kA)}}));
  }
}

// What a reaction's setup lacks fails the build with a message naming it.
TEST(RateLaw, MissingPiecesAreNamed) {
  struct Row {
    const char* label;
    json configuration;
    const char* message;
  };
  const Row rows[] = {
      {"a subclass the class does not have",
       [] {
         json c = Glhhw(WorkedReaction());
         c["RXNCLS"]["R1,2"] = 2;
         return c;
       }(),
       "CLSDIST(1) holds no adsorption model of subclass 2"},
      {"a subclass no concentration type matches", Glhhw(WorkedReaction(), {{"CBASIS", "Mole fraction"}}),
       "subclass 1 of class 1 (Vapor, Mole fraction) matches no concentration type"},
      {"a concentration type DRVFORCE lacks", OneReaction("PowerLaw", WorkedReaction(), {{"RXNCONCTYPE", {{"R1", 2}}}}),
       "concentration type 2 is not an index of DRVFORCE"},
      {"a component outside the list",
       OneReaction("PowerLaw", WorkedReaction({{"ACTIVECOMPS", {"A", "X"}}, {"EXPONENT", {{"A", 1.0}, {"X", 1.0}}}})),
       "ACTIVECOMPS of reaction \"R1\" names component \"X\", which is not in the component list"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    ModelSystem s(qvtest::kCaseModel, Case(r.configuration));
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.HasMessage(r.message)) << s.Error();
  }
}

}  // namespace
}  // namespace ratetest
