// Every property model over a table of its option settings, rigorous, polymer
// and local paths alike: counts, names, groups, pattern, residuals and
// Jacobian agree, single groups behave, the Jacobian matches central
// differences (the local paths' fits held), and every row of each model's
// site table is reached by some setting.
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::Setting;

// The PROPS_VAPOR to PROPS_LLE tables below are all run with these options, so the tolerance also
// holds for the rigorous settings, not just for the fitted ones.
qvtest::ProtocolOptions Options() {
  qvtest::ProtocolOptions options;
  // Procedures without derivatives of their own give forward differences.
  options.jacobian.tolerance = 1e-4;
  return options;
}

// Merges more into c section by section and returns the result. c is a copy, so one base state
// serves many settings. A section c lacks, such as "set", starts as null, and update turns it into
// an object. The merge is one level deep: a key given again inside a section replaces the old
// value whole, so a new "Y" under "guess" would drop the earlier fractions. Each section in more
// must be an object, or update throws.
json With(json c, const json& more) {
  for (const auto& item : more.items()) c[item.key()].update(item.value());
  return c;
}

// The three paths of a single-phase model: rigorous, polymer (rigorous by
// the assignments) and local (the default).
std::vector<Setting> Paths(const json& state) {
  // The local setting is the bare state with no "set" section, so it relies on PROPMODE's default
  // being Local.
  return {{"rigorous", With(state, {{"set", {{"PROPMODE", "Rigorous"}}}})},
          {"polymer", With(state, {{"set", {{"POLYMERPROP", "Yes"}}}})},
          {"local", state}};
}

TEST(Protocol, SinglePhaseModels) {
  // Everything is a guess and nothing is fixed, so these states are points to evaluate at, not
  // solved cases. Two segments here and one in the liquid give the segment arrays different
  // lengths.
  const json vapour = {
      {"components", {"NITROGEN", "OXYGEN", "METHANE"}},
      {"component_options", {{"SEGMENTS", {"S1", "S2"}}}},
      {"guess", {{"T", 60.0}, {"P", 3.0}, {"Y", {{"NITROGEN", 0.6}, {"OXYGEN", 0.3}, {"METHANE", 0.1}}}}}};
  const json liquid = {{"components", {"N-HEXANE", "TOLUENE"}},
                       {"component_options", {{"SEGMENTS", {"S1"}}}},
                       {"guess", {{"T", 40.0}, {"P", 2.0}, {"X", {{"N-HEXANE", 0.7}, {"TOLUENE", 0.3}}}}}};
  for (const char* model : {"PROPS_VAPOR", "PROPS_VAP_ENTR"}) qvtest::ExpectTable(model, Paths(vapour), Options());
  for (const char* model : {"PROPS_LIQUID", "PROPS_LIQ_ENTR"}) qvtest::ExpectTable(model, Paths(liquid), Options());
}

TEST(Protocol, StreamEntropy) {
  // The phase fractions agree with each other: VF 0.4 and LF 0.6 make 1, and LF1 0.35 and LF2 0.25
  // make the same 0.6. All phases get values here because this one state serves every VALIDPHASES
  // setting, whichever phases that setting keeps.
  const json stream = {{"components", {"WATER", "METHANOL"}},
                       {"guess",
                        {{"T", 80.0},
                         {"P", 1.5},
                         {"VF", 0.4},
                         {"LF", 0.6},
                         {"LF1", 0.35},
                         {"LF2", 0.25},
                         {"Y", {{"WATER", 0.4}, {"METHANOL", 0.6}}},
                         {"X", {{"WATER", 0.8}, {"METHANOL", 0.2}}},
                         {"X1", {{"WATER", 0.7}, {"METHANOL", 0.3}}},
                         {"X2", {{"WATER", 0.9}, {"METHANOL", 0.1}}}}}};
  std::vector<Setting> settings;
  for (const char* phases :
       {"Vapor-Only", "Liquid-Only", "Vapor-Liquid", "Vapor-Liquid-FreeWater", "Vapor-Liquid-Liquid", "None"}) {
    settings.push_back({std::string("rigorous ") + phases,
                        With(stream, {{"set", {{"PROPMODE", "Rigorous"}, {"VALIDPHASES", phases}}}})});
    settings.push_back({std::string("local ") + phases, With(stream, {{"set", {{"VALIDPHASES", phases}}}})});
  }
  // One call takes all twelve settings, six phase choices on two paths, because the site table's
  // rows are counted as reached over the whole list. Splitting the call could leave rows unreached
  // in each part.
  qvtest::ExpectTable("PROPS_ENTR", settings, Options());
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
  // Coefficients for the KLLSPEC settings only. They go in as fixed values and under all three
  // KLLSPEC choices, so those settings differ in KLLSPEC and path alone.
  const json correlation = {{"KLL_A", {{"WATER", 1.0}, {"TOLUENE", -2.0}, {"BENZENE", -1.0}}},
                            {"KLL_B", {{"WATER", 100.0}, {"TOLUENE", -80.0}, {"BENZENE", -60.0}}},
                            {"KLL_C", {{"WATER", 0.1}, {"TOLUENE", 0.05}, {"BENZENE", 0.02}}},
                            {"KLL_D", {{"WATER", 0.001}, {"TOLUENE", -0.002}, {"BENZENE", 0.0}}}};
  std::vector<Setting> lwe, lle;
  for (const char* basis : {"Equation", "SmoothEquation"}) {
    for (const json& path : {json{{"PROPMODE", "Rigorous"}}, json{{"POLYMERPROP", "Yes"}}, json::object()}) {
      // path is a const reference, so the basis is added to a copy. The dumped set is the label,
      // which keeps the six settings apart; the default path gives {"FLASHBASIS":"Equation"}.
      json set = path;
      set["FLASHBASIS"] = basis;
      lwe.push_back({set.dump(), With(split, {{"set", set}})});
    }
    // Inside the basis loop, so each of the three KLLBASIS values meets both flash bases. These
    // six are all rigorous; the local path of PROPS_LLE is reached only through the KLLSPEC loop
    // below.
    for (const char* kll : {"Mole", "Mass", "StdVol"})
      lle.push_back({std::string(basis) + " " + kll,
                     With(split, {{"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", basis}, {"KLLBASIS", kll}}}})});
  }
  lle.push_back({"polymer", With(split, {{"set", {{"POLYMERPROP", "Yes"}}}})});
  lle.push_back({"rigorous with the stability check",
                 With(split, {{"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}}}})});
  for (const char* kll : {"Property method", "Property method, rigorous", "KLL correlation"}) {
    lle.push_back({std::string("rigorous ") + kll,
                   With(split, {{"set", {{"PROPMODE", "Rigorous"}, {"KLLSPEC", kll}}}, {"fix", correlation}})});
    lle.push_back({std::string("local ") + kll, With(split, {{"set", {{"KLLSPEC", kll}}}, {"fix", correlation}})});
  }
  qvtest::ExpectTable("PROPS_LWE", lwe, Options());
  qvtest::ExpectTable("PROPS_LLE", lle, Options());
}

}  // namespace
