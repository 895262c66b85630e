// The reaction model over a gas reactor: a reversible power-law shift and a
// catalytic LHHW methanol synthesis, solved by Newton's method through the
// whole tree (converters, equilibrium constant, rate models, the model's own
// molar weight and generation rates) and held against the same rates
// computed here by hand; the model's two rows entry by entry.
#include <algorithm>
#include <cmath>

#include "Tree.h"

namespace treetest {
namespace {

using qvtest::ModelSystem;

const std::vector<std::string> kSpecies = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "METHANOL"};
const double kZ[] = {0.2, 0.2, 0.1, 0.45, 0.05};
const double kMws[] = {28.01, 18.015, 44.01, 2.016, 32.042};
constexpr double kT = 250.0, kRho = 2.0, kHoldup = 0.8, kVoid = 0.4, kCatalyst = 1200.0, kR = 8.31433;

json GasReactor() {
  json cstoich = json::object();
  const char* names[] = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "METHANOL"};
  const json coef[] = {{{"WGS", -1.0}, {"MEOH", -1.0}},
                       {{"WGS", -1.0}},
                       {{"WGS", 1.0}},
                       {{"WGS", 1.0}, {"MEOH", -2.0}},
                       {{"MEOH", 1.0}}};
  for (int i = 0; i < 5; ++i) {
    json reactions = json::array();
    for (const auto& c : coef[i].items()) reactions.push_back(c.key());
    cstoich[std::string("Vapor,") + names[i]] = {{"ACTIVERXN", reactions}, {"COEF", coef[i]}};
  }
  return {{"RXNSET", {"WGS", "MEOH"}},
          {"NCLS", 2},
          {"NCONCTYPE", 1},
          {"RXNLIST", {{"1", "WGS"}, {"2", "MEOH"}}},
          {"ACTIVECLS", {{"1", "PowerLaw"}, {"2", "LHHW"}}},
          {"RXNCLS", {{"WGS,1", 1}, {"WGS,2", 1}, {"MEOH,1", 2}, {"MEOH,2", 1}}},
          {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
          {"CLSCONCTYPE", {{"1", 1}, {"2", 1}}},
          {"RXNCONCTYPE", {{"WGS", 1}, {"MEOH", 1}}},
          {"RXNPARAM",
           {{"WGS",
             {{"REVERSIBLE", "Yes"},
              {"ACTIVECOMPS", {"CARBON-MONOXIDE", "WATER"}},
              {"REACTANTS", {"CARBON-MONOXIDE", "WATER"}},
              {"PRODUCTS", {"CARBON-DIOXIDE", "HYDROGEN"}},
              {"PRE_EXP", 2.0e3},
              {"ACT_ENERGY", 0.08},
              {"KEQCOEF", {{"1,1", -4.33}, {"1,2", 4577.8}}}}},
            {"MEOH",
             {{"RBASIS", "Cat-Wt"},
              {"ACTIVECOMPS", {"CARBON-MONOXIDE", "HYDROGEN"}},
              {"EXPONENT", {{"CARBON-MONOXIDE", 1.0}, {"HYDROGEN", 2.0}}},
              {"REACTANTS", {"CARBON-MONOXIDE", "HYDROGEN"}},
              {"PRODUCTS", {"METHANOL"}},
              {"PRE_EXP", 5.0e-4},
              {"ACT_ENERGY", 0.05},
              {"LHHW",
               {{"1",
                 {{"NADSTERM", 2},
                  {"ADS_POWER", 1.0},
                  {"KADSCOEF", {{"2,1", -2.0}, {"2,2", 1500.0}}},
                  {"ADSPARAM", {{"2", {{"ACTIVECOMPS", {"METHANOL"}}, {"EXPONENT", {{"METHANOL", 1.0}}}}}}}}}}}}}}},
          {"CSTOICH", cstoich}};
}

json GasState() {
  json z = json::object(), zc = json::object(), mws = json::object(), conc = json::object();
  double mw = 0.0;
  for (int i = 0; i < 5; ++i) {
    z["Vapor," + kSpecies[i]] = kZ[i];
    zc[kSpecies[i]] = kZ[i];
    mws[kSpecies[i]] = kMws[i];
    conc[kSpecies[i]] = kZ[i] * kRho;
    mw += kZ[i] * kMws[i];
  }
  // Start values near the solution: the converter's inputs and
  // concentrations, the total activities, a nonzero adsorption factor and
  // equilibrium temperature.
  const json lhhw = {{"LHHW", {{"1", {{"KADS", {{"1", 1.0}, {"2", 1.0}}}, {"ADSEXPRESS", 1.0}, {"DFC", 1.0}}}}}};
  const json keq = {{"POWERLAW", {{"1", {{"EQUILCALC", {{"1", {{"TEQ", kT}}}}}}}}}};
  return {
      {"guess",
       {{"IRXNMODEL",
         {{"DRVFORCE", {{"1", {{"CONC", conc}, {"Z", zc}, {"RHO", kRho}, {"MW", mw}}}}},
          {"MW", {{"Vapor", mw}}},
          {"RXNDIST", {{"MEOH", lhhw}, {"WGS", keq}}}}},
        {"IRXNCFGMODEL", {{"1", {{"TOTALACT", {{"WGS", 1.0}, {"MEOH", 1.0}}}}}}}}},
      {"fix",
       {{"IRXNMODEL", {{"T", kT}, {"P", 50.0}, {"Z", z}, {"RHO", {{"Vapor", kRho}}}, {"HOLDUP", {{"Vapor", kHoldup}}}}},
        {"IRXNCFGMODEL", {{"1", {{"MWS", mws}, {"BEDVOIDAGE", kVoid}, {"CATDENSITY", kCatalyst}}}}}}}};
}

// The rates by hand: concentrations Z·RHO, K by Arrhenius, the shift's KEQ
// from its correlation and KREV = K/KEQ, the automatic reverse exponents
// (CO2 and H2 to the first power, CO and H2O to none), the methanol rate
// over its adsorption factor 1 + KADS·C_MeOH and the catalyst bed.
struct HandRates {
  double wgs, meoh, mw;
};
HandRates ByHand() {
  double c[5];
  for (int i = 0; i < 5; ++i) c[i] = kZ[i] * kRho;
  const double tk = kT + 273.15;
  const double kw = 2.0e3 * std::exp(-0.08e6 / (kR * tk));
  const double keq = std::exp(-4.33 + 4577.8 / tk);
  const double wgs = 3600.0 * (kw * c[0] * c[1] - (kw / keq) * c[2] * c[3]);
  const double km = 5.0e-4 * std::exp(-0.05e6 / (kR * tk));
  const double adsorption = 1.0 + std::exp(-2.0 + 1500.0 / tk) * c[4];
  const double meoh = (1.0 - kVoid) * kCatalyst * 3600.0 * km * c[0] * c[3] * c[3] / (kHoldup * adsorption);
  double mw = 0.0;
  for (int i = 0; i < 5; ++i) mw += kZ[i] * kMws[i];
  return {wgs, meoh, mw};
}

TEST(Reactor, GenerationRatesByHand) {
  UseConfiguration(GasReactor());
  ModelSystem s(kTree, Case(kSpecies, GasState()));
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
  EXPECT_TRUE(qvtest::ProtocolHolds(s));
  const HandRates hand = ByHand();
  EXPECT_NEAR(s.Value("IRXNMODEL.RATE.WGS"), hand.wgs, 1e-8 * std::fabs(hand.wgs));
  EXPECT_NEAR(s.Value("IRXNMODEL.RATE.MEOH"), hand.meoh, 1e-8 * std::fabs(hand.meoh));
  EXPECT_NEAR(s.Value("IRXNMODEL.MW.Vapor"), hand.mw, 1e-12 * hand.mw);
  const double generated[] = {-hand.wgs - hand.meoh, -hand.wgs, hand.wgs, hand.wgs - 2.0 * hand.meoh, hand.meoh};
  // Against the rates that make them up: hydrogen's is a difference of the
  // two, and the solve's last digits of each need not cancel as the hand's.
  const double terms = std::fabs(hand.wgs) + 2.0 * std::fabs(hand.meoh);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(s.Value("IRXNMODEL.COMPRATE.Vapor," + kSpecies[i]), kHoldup * generated[i], 1e-8 * kHoldup * terms)
        << kSpecies[i];
}

// The molar weight and generation rows: MW, each Z of the sum, then MWS and
// Z per weighed component (a component in both sums has two entries); the
// generation rate's COMPRATE, HOLDUP, then TOTALACT, RATE and COEF per
// reaction.
TEST(Reactor, ModelRowsEntryByEntry) {
  UseConfiguration(GasReactor());
  ModelSystem s(kTree, Case(kSpecies, GasState()));
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
  QV_KORRXNMODEL& m = ReactionModel(s);
  const double mw = s.Value("IRXNMODEL.MW.Vapor");
  std::vector<qvtest::Expected> weight = {{"IRXNMODEL.MW.Vapor", 1.0}};
  for (int i = 0; i < 5; ++i) weight.push_back({"-", mw});
  for (int i = 0; i < 5; ++i) {
    weight.push_back({"-", -kZ[i]});
    weight.push_back({"-", -kMws[i]});
  }
  // The model's own rows: group 6 and 7 (the configuration model's group 2
  // comes first and is also unnamed).
  const std::vector<int> groups = s.Groups();
  const int first = static_cast<int>(std::find(groups.begin(), groups.end(), 6) - groups.begin());
  EXPECT_TRUE(qvtest::RowHolds(s, first, weight, 1e-12));

  // Hydrogen (the fourth component): COEF -2 in methanol synthesis, 1 in
  // the shift, in the order of its ACTIVERXN.
  const int row = static_cast<int>(std::find(groups.begin(), groups.end(), 7) - groups.begin()) + 3;
  const double wgs = s.Value("IRXNMODEL.RATE.WGS"), meoh = s.Value("IRXNMODEL.RATE.MEOH");
  QV_StringSetIter phase((*m.IRXNCFG).ACTIVEPHASE.fv()), hydrogen(m.ComponentList().fv());
  ASSERT_TRUE(phase.Next());
  while (hydrogen.Next() && std::string(hydrogen.fv()) != "HYDROGEN") {
  }
  const double sum = m.Sigma122103184(hydrogen, phase);
  EXPECT_NEAR(sum, wgs - 2.0 * meoh, 1e-12 * std::fabs(wgs));
  EXPECT_TRUE(qvtest::RowHolds(s, row,
                               {{"IRXNMODEL.COMPRATE.Vapor,HYDROGEN", 1.0},
                                {"-", -sum},
                                {"IRXNCFGMODEL.1.TOTALACT.MEOH", -(meoh * -2.0 * kHoldup)},
                                {"IRXNMODEL.RATE.MEOH", -(1.0 * -2.0 * kHoldup)},
                                {"-", -(meoh * kHoldup)},
                                {"IRXNCFGMODEL.1.TOTALACT.WGS", -(wgs * 1.0 * kHoldup)},
                                {"IRXNMODEL.RATE.WGS", -(1.0 * 1.0 * kHoldup)},
                                {"-", -(wgs * kHoldup)}},
                               1e-12));
}

}  // namespace
}  // namespace treetest
