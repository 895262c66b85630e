// The stability check of a solved flash or liquid split
// (qvhost::VerifyPhases) at points set by hand: the trivial root of two
// equal liquids where the feed splits, a supersaturated vapour beside free
// water, two near liquids of a binary whose stable split is another, a
// two-phase flash whose one liquid splits (a warning: the model holds no
// second liquid), free-water flashes whose liquid 1 holds the free water
// while an organic liquid would form, two equal liquids of a feed that does
// not split, and the stable states themselves; then whole solves of such
// roots through the host's SolveCase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

struct Point {
  const char* label;
  json c;
  json values;        // the point: variables set as calculated values
  std::string phase;  // the phase found, "" for none
  bool wrong;
  std::string place = "";               // the place it could take, held by a duplicate
  std::vector<std::string> alike = {};  // two present phases that are one
};

void Set(qvtest::ModelSystem& s, const json& values, const std::string& at = "") {
  for (const auto& item : values.items()) {
    if (item.value().is_object()) {
      Set(s, item.value(), at + item.key() + ".");
      continue;
    }
    ASSERT_TRUE(s.Var(at + item.key()).SetCurrentValue(item.value().get<double>())) << at + item.key();
  }
}

// The procedure form's answer and the case's from its own start: both
// converge, the case's stable after a restart.
void ExpectRestartedToTheStableState(qvtest::ModelSystem& routine, qvtest::ModelSystem& s) {
  ASSERT_TRUE(routine.Ok() && s.Ok()) << routine.Error() << s.Error();
  ASSERT_TRUE(routine.Solve().converged);
  const qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_TRUE(s.LastSolve().verification.Stable());
  EXPECT_FALSE(s.LastSolve().restartedFrom.empty());
}

TEST(VerifyPhases, FindsThePhaseThatWouldFormAndOnlyThat) {
  const json butanol = {{"model", "PROPS_FLASH3"},
                        {"components", {"WATER", "1-BUTANOL"}},
                        {"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}}},
                        {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.8}, {"1-BUTANOL", 0.2}}}}}};
  const json toluene = {{"model", "PROPS_FLASH2W"},
                        {"components", {"WATER", "TOLUENE"}},
                        {"set", {{"PROPMODE", "Rigorous"}}},
                        {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}}}};
  json twoPhase = toluene;
  twoPhase["model"] = "PROPS_FLASH2";
  const json feed = {{"WATER", 0.8}, {"1-BUTANOL", 0.2}};
  json lle = butanol;
  lle["model"] = "PROPS_LLE";
  lle["set"].erase("LLSTABILITYCHECK");
  json butanolFreeWater = butanol;
  butanolFreeWater["model"] = "PROPS_FLASH2W";
  butanolFreeWater["set"].erase("LLSTABILITYCHECK");
  butanolFreeWater["fix"]["Z"] = {{"WATER", 0.95}, {"1-BUTANOL", 0.05}};
  const json waterAlkanes = {
      {"model", "PROPS_FLASH2W"},
      {"components", {"WATER", "N-HEXANE", "N-HEPTANE"}},
      {"fix", {{"T", 17.1}, {"P", 0.1}, {"Z", {{"WATER", 0.3}, {"N-HEXANE", 0.28}, {"N-HEPTANE", 0.42}}}}}};
  const std::vector<Point> points = {
      {"two equal liquids where the feed splits",
       butanol,
       {{"VF", 0.0}, {"LF1", 0.5}, {"LF2", 0.5}, {"X1", feed}, {"X2", feed}, {"Y", feed}},
       "a second liquid",
       true,
       "liquid 2",
       {"liquid 1", "liquid 2"}},
      {"the split itself",
       butanol,
       {{"VF", 0.0},
        {"LF1", 0.3877},
        {"LF2", 0.6123},
        {"X1", {{"WATER", 0.512}, {"1-BUTANOL", 0.488}}},
        {"X2", {{"WATER", 0.9813}, {"1-BUTANOL", 0.0187}}},
        {"Y", feed}},
       "",
       false},
      // A root the smooth form reached at 123.8 C, under the mixture's
      // critical solution point: two liquids a percent apart; the water-rich
      // liquid of the stable state has no place in it, but the model holds
      // that state (a binary has two phases at most).
      {"two near liquids of a binary, whose split is another",
       json{{"model", "PROPS_FLASH3"},
            {"components", {"WATER", "1-BUTANOL"}},
            {"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}, {"FLASHBASIS", "SmoothEquation"}}},
            {"fix",
             {{"T", 123.84117238894261},
              {"P", 3.832545139056804},
              {"Z", {{"WATER", 0.70086}, {"1-BUTANOL", 0.29914}}}}}},
       {{"VF", 9.915e-07},
        {"LF1", 0.7129735},
        {"LF2", 0.2870255},
        {"X1", {{"WATER", 0.6980646}, {"1-BUTANOL", 0.3019358}}},
        {"X2", {{"WATER", 0.7078185}, {"1-BUTANOL", 0.2921814}}},
        {"Y", {{"WATER", 0.5610702}, {"1-BUTANOL", 0.1867924}}}},
       "a split of liquid 1",
       true},
      {"all the toluene in a vapour over free water",
       toluene,
       {{"VF", 0.516},
        {"LF1", 0.0},
        {"LF2", 0.484},
        {"Y", {{"WATER", 0.031}, {"TOLUENE", 0.969}}},
        {"X1", {{"WATER", 0.9}, {"TOLUENE", 0.1}}}},
       "a liquid",
       true},
      {"one liquid of water and toluene, which splits",
       twoPhase,
       {{"VF", 0.0}, {"LF", 1.0}, {"X", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}, {"Y", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}},
       "a split of the liquid",
       false},
      // Liquid 1 holds (nearly) pure water beside absent free water, and
      // the vapour the alkanes or aromatics above their vapour pressures:
      // roots an equation form reached from users' starts.
      {"liquid 1 of water under a vapour of alkanes",
       waterAlkanes,
       {{"VF", 0.8696070468200047},
        {"LF1", 0.13039295317999539},
        {"LF2", 0.0},
        {"Y", {{"WATER", 0.1950388514283461}, {"N-HEXANE", 0.3219844606559593}, {"N-HEPTANE", 0.4829766879156946}}},
        {"X1", {{"WATER", 0.9999991350317455}, {"N-HEXANE", 3.378022984979155e-07}, {"N-HEPTANE", 5.27165955857e-07}}},
        {"X2", {{"WATER", 0.999999135144505}, {"N-HEXANE", 0.0}, {"N-HEPTANE", 0.0}}}},
       "a liquid",
       true,
       "liquid 1"},
      {"liquid 1 of water under a vapour of n-hexane",
       json{{"model", "PROPS_FLASH2W"},
            {"components", {"WATER", "N-HEXANE"}},
            {"fix", {{"T", 23.0}, {"P", 2.3}, {"Z", {{"WATER", 0.71}, {"N-HEXANE", 0.29}}}}}},
       {{"VF", 0.2935721432455984},
        {"LF1", 0.7064278567544016},
        {"LF2", 0.0},
        {"Y", {{"WATER", 0.012222885857252449}, {"N-HEXANE", 0.9877771141427475}}},
        {"X1", {{"WATER", 0.9999771306411446}, {"N-HEXANE", 2.286935885532857e-05}}},
        {"X2", {{"WATER", 0.9999771895559503}, {"N-HEXANE", 0.0}}}},
       "a liquid",
       true,
       "liquid 1"},
      {"an aqueous liquid 1 with aromatics under a vapour at 20 bar",
       json{{"model", "PROPS_FLASH2W"},
            {"components", {"WATER", "BENZENE", "TOLUENE"}},
            {"fix", {{"T", 117.0}, {"P", 20.0}, {"Z", {{"WATER", 0.4}, {"BENZENE", 0.3}, {"TOLUENE", 0.3}}}}}},
       {{"VF", 0.6513792959482868},
        {"LF1", 0.34862070405171325},
        {"LF2", 0.0},
        {"Y", {{"WATER", 0.08884364264063936}, {"BENZENE", 0.45520268760001925}, {"TOLUENE", 0.4559536697593413}}},
        {"X1", {{"WATER", 0.9813791511261158}, {"BENZENE", 0.010012009604609564}, {"TOLUENE", 0.00860883926927464}}},
        {"X2", {{"WATER", 0.9862152959058599}, {"BENZENE", 0.0}, {"TOLUENE", 0.0}}}},
       "a liquid",
       true,
       "liquid 1"},
      // Water with 5% butanol splits into a butanol-rich liquid and water
      // holding 2% of it: no free water, so the model has no place for the
      // second.
      {"an aqueous liquid 1 whose split keeps butanol",
       butanolFreeWater,
       {{"VF", 0.0},
        {"LF1", 1.0},
        {"LF2", 0.0},
        {"X1", {{"WATER", 0.95}, {"1-BUTANOL", 0.05}}},
        {"Y", {{"WATER", 0.95}, {"1-BUTANOL", 0.05}}}},
       "a split of liquid 1",
       false},
      {"a liquid split's two equal liquids of a feed that splits",
       lle,
       {{"LF1", 0.5}, {"LF2", 0.5}, {"X1", feed}, {"X2", feed}},
       "a second liquid",
       true,
       "liquid 2",
       {"liquid 1", "liquid 2"}},
      {"a liquid split's two liquids",
       lle,
       {{"LF1", 0.386320035571912},
        {"LF2", 0.6136799644280879},
        {"X1", {{"WATER", 0.5119999808013839}, {"1-BUTANOL", 0.4880000191986162}}},
        {"X2", {{"WATER", 0.9813000001804009}, {"1-BUTANOL", 0.018699999819599144}}}},
       "",
       false},
      {"a liquid split's two equal liquids of a feed that does not split",
       json{{"model", "PROPS_LLE"},
            {"components", {"BENZENE", "TOLUENE"}},
            {"set", {{"PROPMODE", "Rigorous"}}},
            {"fix", {{"T", 25.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}},
       {{"LF1", 0.5},
        {"LF2", 0.5},
        {"X1", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}},
        {"X2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}},
       "",
       false,
       "",
       {"liquid 1", "liquid 2"}},
      {"a liquid and free water",
       json{{"model", "PROPS_LWE"},
            {"components", {"WATER", "TOLUENE", "BENZENE"}},
            {"set", {{"PROPMODE", "Rigorous"}}},
            {"fix", {{"T", 25.0}, {"P", 1.0}, {"Z", {{"WATER", 0.3}, {"TOLUENE", 0.5}, {"BENZENE", 0.2}}}}}},
       {{"LF1", 0.7017436043911005},
        {"LF2", 0.2982563956088995},
        {"X1", {{"WATER", 0.002484674431821711}, {"TOLUENE", 0.7125109468344173}, {"BENZENE", 0.285004378733761}}},
        {"X2", {{"WATER", 1.0}, {"TOLUENE", 0.0}, {"BENZENE", 0.0}}}},
       "",
       false},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.label);
    qvtest::ModelSystem s(qvtest::kCaseModel, p.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    Set(s, p.values);
    const qvhost::Verification v = qvhost::VerifyPhases(s.Host());
    ASSERT_TRUE(v.checked);
    EXPECT_EQ(v.alike, p.alike);
    if (p.phase.empty()) {
      EXPECT_TRUE(v.found.empty()) << v.found.front().Describe();
      continue;
    }
    ASSERT_FALSE(v.found.empty());
    EXPECT_EQ(v.found.front().phase, p.phase);
    EXPECT_LT(v.found.front().distance, -1e-3);
    EXPECT_EQ(v.found.front().wrong, p.wrong);
    EXPECT_EQ(v.found.front().place, p.place);
    EXPECT_EQ(v.Stable(), !p.wrong);
  }
}

// Free-water flashes from users' starts that led to roots whose liquid 1
// holds the free water (the first at the root itself, the second from
// Raoult's law with the vapour's and liquid's compositions swapped) end
// where their procedure form does.
TEST(VerifyPhases, ARootWithTheFreeWaterInLiquidOneIsSolvedAgain) {
  struct Start {
    const char* label;
    json c;  // the case without its start
    json guess;
  };
  auto flash = [](const json& components, double t, double p, const json& z) {
    return json{{"model", "PROPS_FLASH2W"}, {"components", components}, {"fix", {{"T", t}, {"P", p}, {"Z", z}}}};
  };
  auto rigorous = [](json c) {
    c["set"] = {{"PROPMODE", "Rigorous"}};
    return c;
  };
  const std::vector<Start> starts = {
      {"water, n-hexane and n-heptane at 17.1 C and 0.1 bar",
       flash({"WATER", "N-HEXANE", "N-HEPTANE"}, 17.1, 0.1, {{"WATER", 0.3}, {"N-HEXANE", 0.28}, {"N-HEPTANE", 0.42}}),
       {{"VF", 0.87},
        {"LF1", 0.13},
        {"LF2", 0.0},
        {"Y", {{"WATER", 0.195}, {"N-HEXANE", 0.322}, {"N-HEPTANE", 0.483}}},
        {"X1", {{"WATER", 0.999999}, {"N-HEXANE", 5e-7}, {"N-HEPTANE", 5e-7}}},
        {"X2", {{"WATER", 1.0}, {"N-HEXANE", 0.0}, {"N-HEPTANE", 0.0}}}}},
      {"water and n-hexane at 23 C and 2.3 bar, rigorous",
       rigorous(flash({"WATER", "N-HEXANE"}, 23.0, 2.3, {{"WATER", 0.71}, {"N-HEXANE", 0.29}})),
       {{"VF", 0.5},
        {"LF1", 0.5},
        {"X1", {{"WATER", 0.2835853874797745}, {"N-HEXANE", 0.7164146125202254}}},
        {"Y", {{"WATER", 0.7232937218660915}, {"N-HEXANE", 0.2767062781339084}}}}},
      {"water, benzene and toluene at 117 C and 20 bar",
       flash({"WATER", "BENZENE", "TOLUENE"}, 117.0, 20.0, {{"WATER", 0.4}, {"BENZENE", 0.3}, {"TOLUENE", 0.3}}),
       {{"VF", 0.5},
        {"LF1", 0.5},
        {"LF2", 0.0},
        {"X1", {{"WATER", 0.99}, {"BENZENE", 0.005}, {"TOLUENE", 0.005}}},
        {"Y", {{"WATER", 0.1}, {"BENZENE", 0.45}, {"TOLUENE", 0.45}}},
        {"X2", {{"WATER", 1.0}, {"BENZENE", 0.0}, {"TOLUENE", 0.0}}}}},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.label);
    json procedure = start.c, user = start.c;
    procedure["set"]["FLASHBASIS"] = "Procedure";
    user["guess"] = start.guess;
    qvtest::ModelSystem routine(qvtest::kCaseModel, procedure);
    qvtest::ModelSystem s(qvtest::kCaseModel, user);
    ASSERT_NO_FATAL_FAILURE(ExpectRestartedToTheStableState(routine, s));
    // The compositions of the phases present: an absent one's is the
    // routine's normalised, the equations' unnormalised.
    std::vector<std::string> names = {"VF", "LF1", "LF2"};
    for (const std::string& c : start.c["components"].get<std::vector<std::string>>()) {
      if (routine.Value("LF1") > 1e-9) names.push_back("X1." + c);
      if (routine.Value("VF") > 1e-9) names.push_back("Y." + c);
    }
    for (const std::string& name : names) EXPECT_NEAR(s.Value(name), routine.Value(name), 1e-7) << name;
  }
}

// A liquid split of a feed that does not split is one liquid; of a feed
// that splits, the split: both started from the routines' split of the
// feed, with no warning.
TEST(VerifyPhases, LiquidSplitsReportOneLiquidOrTheSplit) {
  const json aromatics = {{"model", "PROPS_LLE"},
                          {"components", {"BENZENE", "TOLUENE"}},
                          {"set", {{"PROPMODE", "Rigorous"}}},
                          {"fix", {{"T", 25.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}};
  qvtest::ModelSystem one(qvtest::kCaseModel, aromatics);
  ASSERT_TRUE(one.Ok()) << one.Error();
  const qvhost::NewtonResult r = one.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_EQ(one.LastSolve().start.from, "one liquid");
  EXPECT_NEAR(one.Value("LF1"), 1.0, 1e-9);
  EXPECT_NEAR(one.Value("LF2"), 0.0, 1e-9);
  EXPECT_NEAR(one.Value("X1.BENZENE"), 0.5, 1e-9);
  EXPECT_TRUE(one.LastSolve().verification.alike.empty());
  EXPECT_TRUE(one.LastSolve().warnings.empty());

  // The smooth form's phase existence has no root with one of two equal
  // liquids absent: the run stops, saying that the feed does not split.
  json smooth = aromatics;
  smooth["set"]["FLASHBASIS"] = "SmoothEquation";
  qvtest::ModelSystem halves(qvtest::kCaseModel, smooth);
  ASSERT_TRUE(halves.Ok()) << halves.Error();
  const qvhost::NewtonResult stopped = halves.Solve();
  EXPECT_FALSE(stopped.converged);
  EXPECT_EQ(stopped.stop, qvhost::Stop::kAlike);
  EXPECT_NE(stopped.message.find("liquid 1 and liquid 2 are one liquid: the feed does not split"), std::string::npos)
      << stopped.message;
  EXPECT_NE(stopped.message.find("the Equation form gives it as one liquid"), std::string::npos) << stopped.message;
  EXPECT_EQ(halves.LastSolve().verification.alike, (std::vector<std::string>{"liquid 1", "liquid 2"}));

  json butanol = aromatics;
  butanol["components"] = {"WATER", "1-BUTANOL"};
  butanol["fix"] = {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.8}, {"1-BUTANOL", 0.2}}}};
  qvtest::ModelSystem two(qvtest::kCaseModel, butanol);
  ASSERT_TRUE(two.Ok()) << two.Error();
  const qvhost::NewtonResult split = two.Solve();
  ASSERT_TRUE(split.converged) << split.stop << ": " << split.message;
  EXPECT_EQ(two.LastSolve().start.from, "the stability test's split");
  const double w1 = two.Value("X1.WATER"), w2 = two.Value("X2.WATER");
  EXPECT_NEAR(std::min(w1, w2), 0.512, 1e-3);
  EXPECT_NEAR(std::max(w1, w2), 0.9813, 1e-3);
  EXPECT_NEAR(two.Value("LF1") + two.Value("LF2"), 1.0, 1e-9);

  // From the defaults' equal liquids, where the solve stops singular (the
  // split loose): the split of a feed that splits, one liquid of another.
  json hexane = aromatics;
  hexane["components"] = {"WATER", "N-HEXANE"};
  hexane["fix"]["Z"] = {{"WATER", 0.5}, {"N-HEXANE", 0.5}};
  json lean = aromatics;
  lean["fix"]["Z"] = {{"BENZENE", 0.1}, {"TOLUENE", 0.9}};
  for (const json& c : {hexane, lean}) {
    qvtest::ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult solved = s.Solve();
    ASSERT_TRUE(solved.converged) << solved.stop << ": " << solved.message;
    const bool splits = c["components"][0] == "WATER";
    EXPECT_EQ(s.LastSolve().start.from, splits ? "the stability test's split" : "one liquid");
    if (splits)  // water and n-hexane hardly mix
      EXPECT_NEAR(std::fabs(s.Value("X1.WATER") - s.Value("X2.WATER")), 1.0, 1e-3);
    else
      EXPECT_NEAR(s.Value("LF2"), 0.0, 1e-9);
  }
}

}  // namespace

namespace {

using nlohmann::json;

// Free-water flashes whose users' own starts (every phase's composition
// given) once ended on another root, reported converged and stable: a
// vapour alone where an organic liquid lay 0.0064 below the tangent plane
// (the local path's looser bound let it pass); free water where an aqueous
// liquid holding acetone is the stable state; and VF 0 beside an organic
// liquid the model cannot hold, where the procedure form's state, at a
// lower Gibbs energy, has a vapour. Each ends at its procedure form's
// answer.
TEST(VerifyPhases, UsersStartsEndAtTheStableState) {
  struct Start {
    const char* label;
    json c;      // the Equation form with the user's start
    json fixed;  // the procedure form's: T and P
  };
  const json toluene = {"WATER", "TOLUENE"};
  const json acetone = {"WATER", "ACETONE", "BENZENE", "TOLUENE"};
  const json acetate = {"WATER", "ETHYL-ACETATE", "ETHANOL", "N-HEPTANE"};
  const json acetoneZ = {{"WATER", 0.65}, {"ACETONE", 0.1661}, {"BENZENE", 0.0575}, {"TOLUENE", 0.1264}};
  const json acetateZ = {{"WATER", 0.65 / 1.0001},
                         {"ETHYL-ACETATE", 0.0953 / 1.0001},
                         {"ETHANOL", 0.1511 / 1.0001},
                         {"N-HEPTANE", 0.1037 / 1.0001}};
  auto pure = [](const json& components) {
    json x;
    for (const auto& c : components) x[c.get<std::string>()] = c == "WATER" ? 1.0 : 0.0;
    return x;
  };
  const std::vector<Start> starts = {
      {"water and toluene at 30 bar by P-H, local",
       {{"model", "PROPS_FLASH2W"},
        {"components", toluene},
        {"set", {{"FLASHBASIS", "Equation"}}},
        {"fix", {{"P", 30.0}, {"H", -0.0766409350703965}, {"Z", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}}},
        {"guess",
         {{"T", 247.69},
          {"VF", 1.0},
          {"LF1", 0.0},
          {"LF2", 0.0},
          {"Y", {{"WATER", 0.0}, {"TOLUENE", 1.0}}},
          {"X1", {{"WATER", 0.702}, {"TOLUENE", 0.298}}},
          {"X2", pure(toluene)}}}},
       {{"P", 30.0}, {"H", -0.0766409350703965}}},
      {"water, acetone and aromatics at 0.5 bar by P-H, rigorous",
       {{"model", "PROPS_FLASH2W"},
        {"components", acetone},
        {"set", {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}}},
        {"fix", {{"P", 0.5}, {"H", -0.20035208337513538}, {"Z", acetoneZ}}},
        {"guess", {{"VF", 1.0}, {"LF1", 0.0}, {"LF2", 0.0}, {"Y", acetoneZ}, {"X1", acetoneZ}, {"X2", pure(acetone)}}}},
       {{"P", 0.5}, {"H", -0.20035208337513538}}},
      {"water, ethyl acetate, ethanol and n-heptane at 25 bar, rigorous",
       {{"model", "PROPS_FLASH2W"},
        {"components", acetate},
        {"set", {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}}},
        {"fix", {{"T", 168.903}, {"P", 25.0}, {"Z", acetateZ}}},
        {"guess", {{"VF", 0.0}, {"LF1", 0.5}, {"LF2", 0.5}, {"Y", acetateZ}, {"X1", acetateZ}, {"X2", acetateZ}}}},
       {{"T", 168.903}, {"P", 25.0}}},
      // Free water beside a vapour, 1.6 K below the aqueous liquid of the
      // procedure form: its entropy the higher, yet at its own T the feed
      // is all aqueous liquid.
      {"a trace of toluene in water at 30 bar by P-H, local",
       {{"model", "PROPS_FLASH2W"},
        {"components", toluene},
        {"set", {{"FLASHBASIS", "Equation"}}},
        {"fix", {{"P", 30.0}, {"H", -0.2675913829340625}, {"Z", {{"WATER", 0.999}, {"TOLUENE", 0.001}}}}},
        {"guess",
         {{"VF", 1.0},
          {"LF1", 0.0},
          {"LF2", 0.0},
          {"Y", {{"WATER", 0.90909}, {"TOLUENE", 0.09091}}},
          {"X1", {{"WATER", 0.999556}, {"TOLUENE", 0.000444}}},
          {"X2", pure(toluene)},
          {"T", 230.4}}}},
       {{"P", 30.0}, {"H", -0.2675913829340625}}},
      // Free water beside a vapour where the procedure form, started from
      // the same values, ends with a loose factor: its state all the same.
      {"a trace of benzene in water at 7 bar, rigorous",
       {{"model", "PROPS_FLASH2W"},
        {"components", {"WATER", "BENZENE"}},
        {"set", {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}}},
        {"fix", {{"T", 137.7568}, {"P", 7.0}, {"Z", {{"WATER", 0.995}, {"BENZENE", 0.005}}}}},
        {"guess",
         {{"VF", 0.0},
          {"LF1", 0.5},
          {"LF2", 0.5},
          {"Y", {{"WATER", 0.99337}, {"BENZENE", 0.00663}}},
          {"X1", {{"WATER", 0.66667}, {"BENZENE", 0.33333}}},
          {"X2", {{"WATER", 1.0}, {"BENZENE", 0.0}}}}}},
       {{"T", 137.7568}, {"P", 7.0}}},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.label);
    json procedure = start.c;
    procedure.erase("guess");
    procedure["set"]["FLASHBASIS"] = start.fixed.contains("H") ? "ProcedurePH" : "Procedure";
    qvtest::ModelSystem routine(qvtest::kCaseModel, procedure);
    qvtest::ModelSystem s(qvtest::kCaseModel, start.c);
    ASSERT_NO_FATAL_FAILURE(ExpectRestartedToTheStableState(routine, s));
    EXPECT_NEAR(s.Value("T"), routine.Value("T"), 1e-6);
    for (const char* name : {"VF", "LF1", "LF2"}) EXPECT_NEAR(s.Value(name), routine.Value(name), 1e-7) << name;
  }
}

// A converged answer whose feed or present phase does not sum to 1 is no
// answer: X fixed and Z free leave every sum loose (Z and the vapour ended
// at 1.137). The run stops, naming the sums and what to fix.
TEST(VerifyPhases, AnAnswerWhoseCompositionsDoNotSumToOneStops) {
  const json c = {{"model", "PROPS_FLASH2"},
                  {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
                  {"set", {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}}},
                  {"fix", {{"T", 90.0}, {"P", 1.0}, {"X", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}}};
  qvtest::ModelSystem s(qvtest::kCaseModel, c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const qvhost::NewtonResult r = s.Solve();
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.stop, qvhost::Stop::kComposition);
  EXPECT_EQ(r.message.rfind("Y sums to 1.13744 and Z to 1.13744 at the answer; the case leaves Z free and fixes X", 0),
            0u)
      << r.message;
  EXPECT_NE(r.message.find("fix Z, summing to 1, in place of X"), std::string::npos) << r.message;
  EXPECT_FALSE(s.LastSolve().verification.checked);

  // The same state with Z fixed as it sums to 1 converges, its sums
  // unremarked.
  json fixedZ = c;
  fixedZ["fix"].erase("X");
  fixedZ["fix"]["Z"] = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  qvtest::ModelSystem z(qvtest::kCaseModel, fixedZ);
  const qvhost::NewtonResult fine = z.Solve();
  EXPECT_TRUE(fine.converged) << fine.stop << ": " << fine.message;
  EXPECT_TRUE(qvhost::CompositionSums(z.Host()).empty());
}

}  // namespace
