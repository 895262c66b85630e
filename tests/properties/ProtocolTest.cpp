// The shared protocol harness over every property model and a table of
// rigorous option settings: counts, pattern, residuals and Jacobian agree,
// single groups behave, and the Jacobian matches central differences. (The
// local paths are checked in the models' own tests, which take the fitted
// set identifiers first and leave them out of the differences; so is the
// rigorous stability check, whose fit writes its inputs back whenever it
// refits, as it does while it is handed an identifier it did not return.)
#include "support/Harness.h"

namespace {

using nlohmann::json;

qvtest::ProtocolOptions Options() {
  qvtest::ProtocolOptions options;
  // Procedures without derivatives of their own give forward differences.
  options.jacobian.tolerance = 1e-4;
  return options;
}

json With(json c, const json& more) {
  for (const auto& item : more.items()) c[item.key()].update(item.value());
  return c;
}

TEST(Protocol, SinglePhaseModels) {
  const json vapour = {{"components", {"NITROGEN", "OXYGEN", "METHANE"}},
                       {"component_options", {{"SEGMENTS", {"S1", "S2"}}}},
                       {"guess", {{"T", 60.0}, {"P", 3.0}, {"Y", {{"NITROGEN", 0.6}, {"OXYGEN", 0.3}, {"METHANE", 0.1}}}}}};
  const json liquid = {{"components", {"N-HEXANE", "TOLUENE"}},
                       {"component_options", {{"SEGMENTS", {"S1"}}}},
                       {"guess", {{"T", 40.0}, {"P", 2.0}, {"X", {{"N-HEXANE", 0.7}, {"TOLUENE", 0.3}}}}}};
  const json rigorous = {{"set", {{"PROPMODE", "Rigorous"}}}};
  const json polymer = {{"set", {{"POLYMERPROP", "Yes"}}}};
  for (const char* model : {"PROPS_VAPOR", "PROPS_VAP_ENTR"})
    qvtest::ExpectProtocol(model, {With(vapour, rigorous), With(vapour, polymer)}, Options());
  for (const char* model : {"PROPS_LIQUID", "PROPS_LIQ_ENTR"})
    qvtest::ExpectProtocol(model, {With(liquid, rigorous), With(liquid, polymer)}, Options());
}

TEST(Protocol, StreamEntropy) {
  const json stream = {{"components", {"WATER", "METHANOL"}},
                       {"guess",
                        {{"T", 70.0},
                         {"P", 1.2},
                         {"VF", 0.4},
                         {"LF", 0.6},
                         {"LF1", 0.35},
                         {"LF2", 0.25},
                         {"Y", {{"WATER", 0.4}, {"METHANOL", 0.6}}},
                         {"X", {{"WATER", 0.8}, {"METHANOL", 0.2}}},
                         {"X1", {{"WATER", 0.7}, {"METHANOL", 0.3}}},
                         {"X2", {{"WATER", 0.9}, {"METHANOL", 0.1}}}}}};
  std::vector<json> cases;
  for (const char* phases :
       {"Vapor-Only", "Liquid-Only", "Vapor-Liquid", "Vapor-Liquid-FreeWater", "Vapor-Liquid-Liquid", "None"})
    cases.push_back(With(stream, {{"set", {{"PROPMODE", "Rigorous"}, {"VALIDPHASES", phases}}}}));
  qvtest::ExpectProtocol("PROPS_ENTR", cases, Options());
}

TEST(Protocol, LiquidSplits) {
  const json split = {{"components", {"WATER", "TOLUENE", "BENZENE"}},
                      {"guess",
                       {{"T", 30.0},
                        {"P", 1.0},
                        {"LF1", 0.6},
                        {"LF2", 0.4},
                        {"L1FACTOR", 0.05},
                        {"L2FACTOR", 0.02},
                        {"Z", {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}}},
                        {"X1", {{"WATER", 0.1}, {"TOLUENE", 0.6}, {"BENZENE", 0.3}}},
                        {"X2", {{"WATER", 0.8}, {"TOLUENE", 0.15}, {"BENZENE", 0.05}}}}}};
  std::vector<json> lwe, lle;
  for (const char* basis : {"Equation", "SmoothEquation"}) {
    lwe.push_back(With(split, {{"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", basis}}}}));
    lwe.push_back(With(split, {{"set", {{"POLYMERPROP", "Yes"}, {"FLASHBASIS", basis}}}}));
    for (const char* kll : {"Mole", "Mass", "StdVol"})
      lle.push_back(With(split, {{"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", basis}, {"KLLBASIS", kll}}}}));
  }
  lle.push_back(With(split, {{"set", {{"POLYMERPROP", "Yes"}}}}));
  lle.push_back(With(split, {{"set", {{"PROPMODE", "Rigorous"}, {"KLLSPEC", "KLL correlation"}}},
                             {"fix",
                              {{"KLL_A", {{"WATER", 1.0}, {"TOLUENE", -2.0}, {"BENZENE", -1.0}}},
                               {"KLL_B", {{"WATER", 100.0}, {"TOLUENE", -80.0}, {"BENZENE", -60.0}}},
                               {"KLL_C", {{"WATER", 0.1}, {"TOLUENE", 0.05}, {"BENZENE", 0.02}}},
                               {"KLL_D", {{"WATER", 0.001}, {"TOLUENE", -0.002}, {"BENZENE", 0.0}}}}}}));
  qvtest::ExpectProtocol("PROPS_LWE", lwe, Options());
  qvtest::ExpectProtocol("PROPS_LLE", lle, Options());
}

}  // namespace
