// The concentration models in a reactor's tree, the reaction model's own
// converters: every basis with its wiring to the phase it names, solved by
// Newton and held against the concentrations computed here from the phase
// state; the water-based row entry by entry;
// the bases that have no equations; the divisors that reach 0 and the
// lookups that miss, each ending the operation with a message.
#include <algorithm>
#include <cmath>

#include "../reaction_rates/Reactor.h"

namespace keqtest {
namespace {

using qvtest::ModelSystem;
using qvtest::Setting;
using rxncfgtest::json;

// The eleven bases (and one empty one) over a vapour, a liquid and the first
// of two liquids.
const std::vector<std::pair<std::string, std::string>> kTypes = {
    {"Vapor", "Mole fraction"}, {"Vapor", "Mass fraction"},    {"Vapor", "Molarity"},
    {"Liquid", "Molality"},     {"Vapor", "Partial pressure"}, {"Liquid", "Mass concentration"},
    {"Liquid", "Mole gamma"},   {"Liquid", "Molal gamma"},     {"Vapor", "Fugacity"},
    {"Liquid", "Fugacity"},     {"Liquid1", "Fugacity"},       {"Vapor", ""}};

const std::vector<std::string> kComponents = {"WATER", "METHANOL", "ETHANOL"};
const double kMws[] = {20.0, 32.042, 46.069};  // water's 20, for the worked molality
const double kVapour[] = {0.25, 0.25, 0.5};
const double kLiquid[] = {0.5, 0.01, 0.49};
constexpr double kT = 60.0, kP = 2.0, kRhoV = 0.07, kRhoL = 30.0;
// The phases' molar weights, which the reaction model computes: Σ Z·MWS.
const double kMwV = 0.25 * 20.0 + 0.25 * 32.042 + 0.5 * 46.069, kMwL = 0.5 * 20.0 + 0.01 * 32.042 + 0.49 * 46.069;

// A configuration of power-law reactions, one per phase of `types`, with
// the concentration types `types` (each [phase, basis]); each reaction on
// the first type of its phase.
json WithTypes(const std::vector<std::pair<std::string, std::string>>& types) {
  json c = {{"NCLS", 1},
            {"NCONCTYPE", static_cast<int>(types.size())},
            {"ACTIVECLS", {{"1", "PowerLaw"}}},
            {"CLSCONCTYPE", {{"1", 1}}}};
  std::vector<std::string> phases;
  for (std::size_t d = 0; d < types.size(); ++d) {
    const std::string key = std::to_string(d + 1);
    c["ACTIVECONCTYPE"][key + ",1"] = types[d].first;
    c["ACTIVECONCTYPE"][key + ",2"] = types[d].second;
    if (std::find(phases.begin(), phases.end(), types[d].first) != phases.end()) continue;
    phases.push_back(types[d].first);
    const std::string r = "R" + std::to_string(phases.size());
    c["RXNSET"].push_back(r);
    c["RXNLIST"][std::to_string(phases.size())] = r;
    c["RXNCLS"][r + ",1"] = 1;
    c["RXNCLS"][r + ",2"] = 1;
    c["RXNCONCTYPE"][r] = static_cast<int>(d + 1);
    c["RXNPARAM"][r] = {{"PHASE", types[d].first}};
  }
  return c;
}

// Each converter starts from its phase's state (the wiring's solution).
json Start(const std::vector<std::pair<std::string, std::string>>& types, const json& state) {
  json guess;
  for (std::size_t d = 0; d < types.size(); ++d) {
    const std::string& phase = types[d].first;
    json& c = guess["DRVFORCE"][std::to_string(d + 1)];
    c["RHO"] = state["fix"]["IRXNMODEL"]["RHO"][phase];
    c["MW"] = phase == "Vapor" ? kMwV : kMwL;
    for (const auto& z : state["fix"]["IRXNMODEL"]["Z"].items())
      if (z.key().rfind(phase + ",", 0) == 0) c["Z"][z.key().substr(phase.size() + 1)] = z.value();
  }
  return {{"IRXNMODEL", guess}};
}

// A reactor of the phases the types name, with the configuration of the
// types: the phases' state, the molar weights, and the converters' start.
json Case(const std::vector<std::string>& components,
          const std::vector<std::pair<std::string, std::string>>& types = kTypes, json configuration = nullptr) {
  json state = {{"fix", {{"IRXNMODEL", {{"T", kT}, {"P", kP}}}}}};
  json& fix = state["fix"]["IRXNMODEL"];
  for (const auto& type : types) {
    const std::string& phase = type.first;
    const bool vapour = phase == "Vapor";
    fix["RHO"][phase] = vapour ? kRhoV : kRhoL;
    fix["HOLDUP"][phase] = 1.0;
    for (std::size_t j = 0; j < kComponents.size(); ++j)
      if (std::find(components.begin(), components.end(), kComponents[j]) != components.end()) {
        fix["Z"][phase + "," + kComponents[j]] = vapour ? kVapour[j] : kLiquid[j];
        state["fix"]["IRXNCFGMODEL"]["1"]["MWS"][kComponents[j]] = kMws[j];
      }
  }
  state["guess"] = Start(types, state);
  return rxncfgtest::ReactorCase(components, configuration.is_null() ? WithTypes(types) : configuration, state);
}

// The names of the rows below the paths, together.
std::vector<std::string> NamesBelow(ModelSystem& s, std::initializer_list<const char*> paths) {
  std::vector<std::string> names;
  for (const char* path : paths)
    for (const std::string& n : ratetest::NamesOf(s, path)) names.push_back(n);
  return names;
}

std::string Conc(int type, const std::string& j) { return "IRXNMODEL.DRVFORCE." + std::to_string(type) + ".CONC." + j; }

// Every basis, with water among the components and without; solved, each
// concentration is the one the phase state gives.
TEST(Concentrations, EveryBasisFromItsPhase) {
  qvtest::ProtocolOptions options;
  options.solve = true;
  qvtest::ExpectTable(
      qvtest::kCaseModel,
      {Setting("with water", Case(kComponents), nullptr,
               [](ModelSystem& s) {
                 for (std::size_t k = 0; k < kComponents.size(); ++k) {
                   const std::string& j = kComponents[k];
                   SCOPED_TRACE(j);
                   const double zv = kVapour[k], zl = kLiquid[k];
                   EXPECT_NEAR(s.Value(Conc(1, j)), zv, 1e-12);
                   EXPECT_NEAR(s.Value(Conc(2, j)), zv * kMws[k] / kMwV, 1e-12);
                   EXPECT_NEAR(s.Value(Conc(3, j)), kRhoV * zv, 1e-12);
                   // Molality, mol per kg of water: with Z(j) 0.01 and 0.5 of water at 20 kg/kmol, 1.
                   EXPECT_NEAR(s.Value(Conc(4, j)), 1000.0 * zl / (0.5 * 20.0), 1e-9);
                   // Partial pressure, N/m2: 2 bar and 0.25 give 50000.
                   EXPECT_NEAR(s.Value(Conc(5, j)), 1e5 * kP * zv, 1e-7);
                   EXPECT_NEAR(s.Value(Conc(6, j)), kMws[k] * kRhoL * zl, 1e-9);
                   const double gamma = s.Value("IRXNMODEL.DRVFORCE.7.GAMMA." + j);
                   EXPECT_NEAR(s.Value(Conc(7, j)), gamma * zl, 1e-12);
                   EXPECT_NEAR(s.Value("IRXNMODEL.DRVFORCE.8.GAMMA." + j), gamma, 1e-12);
                   EXPECT_NEAR(s.Value(Conc(8, j)), gamma * 1000.0 * zl / (0.5 * 20.0), 1e-9);
                   // The ideal vapour's fugacity is its partial pressure over 1.01325 bar.
                   EXPECT_NEAR(s.Value(Conc(9, j)), zv * kP / 1.01325, 1e-12);
                   const double phi = s.Value("IRXNMODEL.DRVFORCE.10.FUGA_COEFF_LIQ." + j);
                   EXPECT_NEAR(s.Value(Conc(10, j)), phi * zl * kP / 1.01325, 1e-12);
                   EXPECT_NEAR(s.Value(Conc(11, j)), s.Value(Conc(10, j)), 1e-12);
                 }
                 // The liquid is not ideal: water's activity coefficient is not 1.
                 EXPECT_GT(std::fabs(s.Value("IRXNMODEL.DRVFORCE.7.GAMMA.WATER") - 1.0), 1e-3);
                 // With water in the loop, Z(WATER) is listed twice, each
                 // occurrence with its own derivative: D = MWS(w) Z(w), A = 1000 Z(j).
                 const double d = 20.0 * 0.5, a = 1000.0 * 0.5;
                 EXPECT_TRUE(qvtest::RowHolds(s, ratetest::RowOf(s, "IRXNMODEL.DRVFORCE.4", "QV_Eqn4"),
                                              {{"IRXNMODEL.DRVFORCE.4.CONC.WATER", 1.0},
                                               {"IRXNMODEL.DRVFORCE.4.Z.WATER", -1000.0 / d},
                                               {"-", -0.5 / d},
                                               {"IRXNMODEL.DRVFORCE.4.Z.WATER", 20.0 * a / (d * d)},
                                               {"-", 0.5 * a / (d * d)}},
                                              1e-12));
                 // The procedure's rows come first, named by the template.
                 const std::vector<std::string> names = ratetest::NamesOf(s, "IRXNMODEL.DRVFORCE");
                 EXPECT_EQ(std::count(names.begin(), names.end(), "QV_Eqn7[1_1]"), 1);
                 EXPECT_EQ(ratetest::RowOf(s, "IRXNMODEL.DRVFORCE", "QV_Eqn7[1_3]") + 1,
                           ratetest::RowOf(s, "IRXNMODEL.DRVFORCE", "QV_Eqn8"));
                 // The wiring: three phases' state into twelve converters (and
                 // the mass fractions' three rows of that name).
                 const std::vector<std::string> wiring = NamesBelow(s, {"IRXNMODEL.DRVFORCE", "IRXNMODEL.IDRVFORCE"});
                 EXPECT_EQ(std::count(wiring.begin(), wiring.end(), "QV_Eqn2"),
                           static_cast<long>(kTypes.size() * kComponents.size()) + 3);
               }),
       // Without water the water-based bases have no equations, nor has the empty basis.
       Setting("without water", Case({"METHANOL", "ETHANOL"}), nullptr,
               [](ModelSystem& s) {
                 const std::vector<std::string> names =
                     NamesBelow(s, {"IRXNMODEL.DRVFORCE", "IRXNMODEL.IDRVFORCE", "IRXNCFGMODEL"});
                 EXPECT_EQ(std::count(names.begin(), names.end(), "QV_Eqn4"), 0);
                 EXPECT_EQ(std::count(names.begin(), names.end(), "QV_Eqn10"), 0);
                 EXPECT_EQ(std::count(names.begin(), names.end(), "QV_Eqn9[1_1]"), 0);
                 // ... and a message says why, naming the basis and the water component.
                 EXPECT_TRUE(
                     s.HasMessage("the concentration basis \"Molality\" is per kilogram of water, and the "
                                  "water component WATERID (\"Water\") is not in the component list"))
                     << ::testing::PrintToString(s.Messages());
                 // Mole fraction's two, the wiring's one per type, the configuration model's one per reaction.
                 EXPECT_EQ(std::count(names.begin(), names.end(), "QV_Eqn1"), 2 + static_cast<long>(kTypes.size()) + 3);
               })},
      options);
}

// A divisor that reaches 0 within its bounds ends the evaluation with a
// message that names it, and no infinity reaches the solver; a type whose
// phase the reactor does not have, or a configuration model that is not
// there, fails the operation naming it.
TEST(Concentrations, FailuresNameTheirCause) {
  const std::vector<std::pair<std::string, std::string>> two = {{"Liquid", "Molality"}, {"Vapor", "Fugacity"}};
  json noWater = Case(kComponents, two);
  noWater["fix"]["IRXNMODEL"]["Z"]["Liquid,WATER"] = 0.0;
  noWater["guess"]["IRXNMODEL"]["DRVFORCE"]["1"]["Z"]["WATER"] = 0.0;
  ModelSystem dry(qvtest::kCaseModel, noWater);
  ASSERT_TRUE(dry.Ok()) << dry.Error();
  EXPECT_THROW(dry.Residuals(), qvhost::HostError);
  EXPECT_TRUE(dry.HasMessage("\"Molality\" divides by Z(water) * MWS(water), which is 0"));

  json noReference = Case(kComponents, two);
  noReference["set"]["IRXNMODEL"]["DRVFORCE"] = {{"2", {{"P_REF", 0.0}}}};
  ModelSystem zero(qvtest::kCaseModel, noReference);
  ASSERT_TRUE(zero.Ok()) << zero.Error();
  EXPECT_THROW(zero.Jacobian(), qvhost::HostError);
  EXPECT_TRUE(zero.HasMessage("divides by P_REF, which is 0"));

  // The wiring: a concentration type in a phase no reaction is in.
  json types = WithTypes({{"Vapor", "Molarity"}});
  types["ACTIVECONCTYPE"]["1,1"] = "Liquid";
  ModelSystem stray(qvtest::kCaseModel, Case(kComponents, {{"Vapor", "Molarity"}}, types));
  EXPECT_FALSE(stray.Ok());
  EXPECT_NE(stray.Error().find("Liquid"), std::string::npos) << stray.Error();

  // A basis that needs molar weights, and no configuration model at ICFG.
  json elsewhere = Case(kComponents, {{"Vapor", "Mass fraction"}});
  elsewhere["fix"].erase("IRXNCFGMODEL");
  elsewhere["set"]["IRXNMODEL"]["ICFG"] = 2;
  ModelSystem lost(qvtest::kCaseModel, elsewhere);
  EXPECT_FALSE(lost.Ok());
  EXPECT_NE(lost.Error().find("ICFG is 2"), std::string::npos) << lost.Error();
}

}  // namespace
}  // namespace keqtest
