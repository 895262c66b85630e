/*
 * Turns option settings and a stream into the JSON case that a model system is built from, and
 * predicts the row names and groups such a case should produce. The checks take their case by
 * value, alter it (a setting erased, a start value replaced) and build a system from the copy, so
 * a caller can use one case for several checks. Cases can also be rewritten for another basis,
 * another flash model or a stage that holds the flash under FLASH.
 */
#include "support/FlashCases.h"

#include <algorithm>
#include <cmath>

namespace flashtest {

// The shorter of the two lists decides: names without a value, or values without a name, are
// dropped silently.
json Each(const Names& components, const std::vector<double>& values) {
  json o = json::object();
  for (std::size_t i = 0; i < components.size() && i < values.size(); ++i) o[components[i]] = values[i];
  return o;
}

std::string Options::Label() const {
  std::string l = basis + (rigorous ? " rigorous" : " local") + (polymer ? " polymer" : "") +
                  (murphree ? " Murphree" : "") + (damping ? " damped" : "") + (stability ? " checked" : "");
  for (const std::string& k : keys) l += " key " + k;
  for (const std::string& k : noncondensibles) l += " NC " + k;
  for (const std::string& k : nonvolatiles) l += " NV " + k;
  return l;
}

json FlashCase(const std::string& model, const Stream& stream, const Options& o) {
  json set = {{"FLASHBASIS", o.basis}};
  // The polymer path needs PROPMODE "Rigorous", so it is given even when `rigorous` is false. When
  // both are false the setting is left out and the model keeps its default.
  if (o.rigorous || o.polymer) set["PROPMODE"] = "Rigorous";
  if (o.polymer) set["POLYMERPROP"] = "Yes";
  if (o.murphree) set["EFFTYPE"] = "Murphree";
  if (o.damping) set["PROPDAMPING"] = "On";
  if (o.stability) set["LLSTABILITYCHECK"] = "On";
  if (!o.keys.empty()) set["KEYCOMPS"] = o.keys;
  json c = {{"model", model}, {"components", stream.components}, {"set", set}};
  // Both sets are written as soon as one has members, so the other may be given as an empty list.
  if (!o.noncondensibles.empty() || !o.nonvolatiles.empty())
    c["globals"] = {{"NONCONDENSIBLES", o.noncondensibles}, {"NONVOLATILES", o.nonvolatiles}};
  json fix = {{"Z", Each(stream.components, stream.z)}};
  if (o.murphree) fix["YIN"] = Each(stream.components, stream.yin);
  const json state = {{"T", stream.t}, {"P", stream.p}, {"VF", stream.vf}, {"H", stream.h}};
  // A basis not named here, the two equation forms included, falls through to T and P.
  const Names given = o.basis == "ProcedurePH"   ? Names{"P", "H"}
                      : o.basis == "ProcedurePV" ? Names{"P", "VF"}
                      : o.basis == "ProcedureTV" ? Names{"T", "VF"}
                                                 : Names{"T", "P"};
  // The state is laid over the stream's own start values, so it wins where both have a key. With
  // "ProcedurePH", P and H go to `fix` while T and VF go to `guess`.
  json guess = stream.guess;
  for (auto& v : state.items()) {
    if (std::find(given.begin(), given.end(), v.key()) != given.end())
      fix[v.key()] = v.value();
    else
      guess[v.key()] = v.value();
  }
  c["fix"] = fix;
  c["guess"] = guess;
  return c;
}

qvtest::ProtocolOptions Differenced() {
  qvtest::ProtocolOptions options;
  options.jacobian = qvtest::Tolerance(5e-4);
  return options;
}

// ---- the rows a setting makes ---------------------------------------------------

Names Repeat(const std::string& name, int k) { return Names(static_cast<std::size_t>(k), name); }

// Component numbers start at 1: base "K", k 2 and output 3 give K[3_1] and K[3_2].
Names Elements(const std::string& base, int k, int output) {
  Names names;
  for (int i = 1; i <= k; ++i) names.push_back(base + "[" + std::to_string(output) + "_" + std::to_string(i) + "]");
  return names;
}

Names Concat(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Names Calls(std::initializer_list<const char*> names) {
  Names all;
  for (const char* c : names) all.push_back(std::string(c) + "[1]");
  return all;
}

Names FlashCall(const std::string& name, int lead, int phases, int n, int trail) {
  Names names;
  // One output number runs through all three loops, and a composition takes one number however
  // many components it has. With lead 2, one phase, n 2 and trail 1 the names are F[1], F[2],
  // F[3_1], F[3_2], F[4] for a call named F.
  int k = 1;
  for (; k <= lead; ++k) names.push_back(name + "[" + std::to_string(k) + "]");
  for (int c = 0; c < phases; ++c, ++k) {
    const Names e = Elements(name, n, k);
    names.insert(names.end(), e.begin(), e.end());
  }
  for (int t = 0; t < trail; ++t, ++k) names.push_back(name + "[" + std::to_string(k) + "]");
  return names;
}

// With first 1, leading 2 and rows 4 the groups are 1, 2, 3, 3: from the third row on the number
// stays at first + leading.
std::vector<int> Leading(int first, int leading, int rows) {
  std::vector<int> groups;
  for (int r = 0; r < rows; ++r) groups.push_back(first + (r < leading ? r : leading));
  return groups;
}

qvtest::Setting Named(const std::string& label, const json& setup, const Names& names, int count, int first,
                      int leading) {
  // The expectations are captured by value because the check runs later, from ExpectTable, when
  // the arguments of this call may be gone.
  return qvtest::Setting(label, setup, nullptr, [names, count, first, leading](qvtest::ModelSystem& s) {
    if (!names.empty()) {
      EXPECT_EQ(s.EquationNames(), names);
    }
    if (count >= 0) {
      EXPECT_EQ(s.Equations(), count);
    }
    const std::vector<int> groups = s.Groups();
    // The expected list takes its length from the actual one, so this checks the pattern of groups
    // only; the number of rows is checked by `count` or `names`.
    EXPECT_EQ(groups, Leading(first, leading, static_cast<int>(groups.size())));
  });
}

// ---- checks every flash passes ---------------------------------------------------

void ExpectNoDerivativeAtTheKink(const std::string& model, json c, const json& kink) {
  c["set"]["FLASHSMOOTHTOL"] = 0.0;
  // update() replaces start values that the case already has, so the kink's values take
  // precedence.
  c["guess"].update(kink);
  qvtest::ModelSystem s(model, c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  for (double r : s.Residuals()) EXPECT_TRUE(std::isfinite(r));
  EXPECT_LT(s.Host().CallJacobian(0, 0).result, 0);
  EXPECT_TRUE(s.HasMessage("FLASHSMOOTHTOL is 0"));
}

void ExpectAnyPolymerpropButNoIsThePolymerPath(const std::string& model, json c) {
  c["set"].erase("POLYMERPROP");
  c["set"].erase("PROPMODE");
  // The build is held back so that the enclosing statement is in place before the settings are
  // worked out. Both settings are erased first, which leaves the case itself with no say in
  // PROPMODE.
  qvtest::ModelSystem s(model, c, qvtest::When::Later);
  s.Enclosing("POLYMERPROP", "Segments");
  s.Host().Settle();
  EXPECT_STREQ(dynamic_cast<QV_STRINGPARAMETER&>(s.Var("PROPMODE")).v(), "Rigorous") << model;
}

void ExpectUnknownFlashBasisSaidOnce(const std::string& model, json c) {
  c["set"].erase("FLASHBASIS");
  qvtest::ModelSystem s(model, c, qvtest::When::Later);
  s.Enclosing("FLASHBASIS", "Flash");
  s.Build();  // not square: nothing ties the phases to the feed
  int said = 0;
  // Each comparison adds 0 or 1, so `said` counts the messages that contain the text; a repeated
  // message would make it 2.
  for (const std::string& m : s.Messages()) said += m.find("FLASHBASIS \"Flash\" is none of") != std::string::npos;
  EXPECT_EQ(said, 1) << model;
}

// ---- example cases solved ---------------------------------------------------------

Solved::Solved(const json& c)
    : components(c.at("components").get<Names>()), system(c.at("model").get<std::string>(), c) {
  EXPECT_TRUE(system.Ok()) << system.Error();
  // A system that failed to build is not solved, and `result` keeps its initial value.
  if (!system.Ok()) return;
  result = system.Solve();
  EXPECT_TRUE(result.converged) << result.stop << ": " << result.message;
}

json ByRoutine(json c, const std::string& basis) {
  c["set"]["FLASHBASIS"] = basis;
  return c;
}

json VapourLiquidFlash(const json& c, const std::string& basis, const json& guess) {
  json fix = {{"Z", c.at("fix").at("Z")}};
  // Only the states the case fixes are carried over. The contains() test must come first, since
  // reading a missing key of a const json with [] is undefined.
  for (const char* state : {"T", "P", "VF", "H"})
    if (c.at("fix").contains(state)) fix[state] = c["fix"][state];
  return {{"model", "PROPS_FLASH2"},
          {"components", c.at("components")},
          {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
          {"fix", fix},
          {"guess", guess}};
}

void ExpectSameFlash(Solved& a, Solved& b, const Names& scalars, const Names& phases, double tolerance) {
  for (const std::string& v : scalars) EXPECT_NEAR(a(v), b(v), tolerance) << v;
  for (const std::string& phase : phases)
    for (const std::string& c : a.components)
      EXPECT_NEAR(a(phase + "." + c), b(phase + "." + c), tolerance) << phase << "." << c;
}

// ---- a stage that lends its stream to its flash -------------------------------------

json StageCase(const json& flashCase, const Names& lent) {
  json stage = {{"components", flashCase.at("components")}};
  for (const char* section : {"component_options", "globals"})
    if (flashCase.contains(section)) stage[section] = flashCase[section];
  for (const char* section : {"set", "fix", "guess"}) {
    // The three sections exist in the result even when the flash case lacks them, so callers can
    // write to or erase from them directly.
    stage[section] = json::object();
    if (!flashCase.contains(section)) continue;
    for (auto& item : flashCase[section].items()) {
      const bool atStage = std::find(lent.begin(), lent.end(), item.key()) != lent.end();
      // A lent "T" stays "T" at the stage, while "Z", which the stages do not lend, becomes
      // "FLASH.Z".
      stage[section][atStage ? item.key() : "FLASH." + item.key()] = item.value();
    }
  }
  return stage;
}

void ExpectUniformFeed(const std::string& stage, json stageCase, const Names& components) {
  // Without this the composition copied from the flash case would hide the default. For two
  // components the expected value is 0.5 each.
  stageCase["fix"].erase("FLASH.Z");
  qvtest::ModelSystem s(stage, stageCase);
  ASSERT_TRUE(s.Ok()) << s.Error();
  for (const std::string& c : components)
    EXPECT_DOUBLE_EQ(s.Value("FLASH.Z." + c), 1.0 / static_cast<double>(components.size())) << c;
}

}  // namespace flashtest
