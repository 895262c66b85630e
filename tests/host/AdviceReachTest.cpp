// What a stop offers lies where the case can go: an H range the model
// reaches within the routines' data, not at a type's 5000 C; the fixed
// variables an over-specified case may free, only those whose freeing a
// matching shows structurally possible; and no bound advised past the
// data, where a unit slipped, with the likely unit named in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/host/lib/PhysicalLimits.h"
#include "platform/routines/common/Components.h"
#include "qvhost/Case.h"
#include "qvhost/SolverParts.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"
#include "support/ReadmeCases.h"

namespace {

namespace reach {

using nlohmann::json;
using qvtest::ModelSystem;

json Example(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

// The temperatures (C) every correlation of the components' data spans.
void DataRange(const json& c, double* lowest, double* highest) {
  *lowest = 1e300;
  *highest = -1e300;
  for (const auto& name : c["components"]) {
    const int k = qvr::FindComponent(name.get<std::string>().c_str());
    ASSERT_GE(k, 0) << name;
    const qvr::Component& comp = qvr::Components()[static_cast<std::size_t>(k)];
    *lowest = std::min({*lowest, comp.psatTmin - 273.15, comp.cpTmin - 273.15});
    *highest = std::max({*highest, comp.psatTmax - 273.15, comp.cpTmax - 273.15});
  }
}

// The flash's H at T, from its procedure form.
double EnthalpyAt(json c, double t) {
  c["fix"].erase("H");
  c["fix"]["T"] = t;
  c.erase("guess");
  c["set"]["FLASHBASIS"] = "Procedure";
  ModelSystem s(qvtest::kCaseModel, c);
  if (!s.Ok() || !s.Solve().converged) return NAN;
  return s.Value("H");
}

json RunJson(const json& c, qvtest::ProgramRun* run) {
  *run = qvtest::RunQvhost(c, "advice-reach");
  return json::parse(run->out, nullptr, false);
}

// A flash whose fixed H no temperature within the data reaches: the stop
// names the H the model gives at the data's edges, each solved there, and
// an H between them converges within the data. Among them the README's P-H
// flash with H at 5 GJ/kmol (0.0123 meant), and benzene and toluene at
// 2 GJ/kmol, once told H runs to 1.19793, which converged at 4,949 C.
TEST(AdviceReach, AnHOutOfReachIsNamedWithTheRangeWithinTheData) {
  json readme = Example("flash2-hydrocarbons-ph.json");
  readme["fix"]["H"] = 5.0;
  json cold = readme;
  cold["fix"]["H"] = -5.0;
  const json aromatics = {{"model", "PROPS_FLASH2"},
                          {"components", {"BENZENE", "TOLUENE"}},
                          {"fix", {{"P", 1.0}, {"H", 2.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}};
  struct Row {
    const char* what;
    json c;
    const char* side;
  };
  const Row rows[] = {{"the README's H = 5", readme, "above"},
                      {"H far below", cold, "below"},
                      {"benzene and toluene at 2 GJ/kmol", aromatics, "above"}};
  const std::regex said(
      "the fixed H [-0-9.e+]+ GJ/kmol is (above|below) what the model reaches within the routines' data for these "
      "components \\(from T ([-0-9.e+]+) C to ([-0-9.e+]+) C, H runs from ([-0-9.e+]+) to ([-0-9.e+]+) GJ/kmol\\); "
      "give an H within that range");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qvtest::ProgramRun run;
    RunJson(row.c, &run);
    EXPECT_EQ(run.status, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m, said)) << run.err;
    EXPECT_EQ(m[1].str(), row.side);
    double lowest = 0.0, highest = 0.0;
    DataRange(row.c, &lowest, &highest);
    const double low = std::atof(m[2].str().c_str()), high = std::atof(m[3].str().c_str());
    EXPECT_NEAR(low, std::max(lowest, -246.0), 1e-9);
    EXPECT_NEAR(high, highest, 1e-9);
    const double hLow = std::atof(m[4].str().c_str()), hHigh = std::atof(m[5].str().c_str());
    // As printed, to six digits.
    EXPECT_NEAR(EnthalpyAt(row.c, low), hLow, 5e-6 * std::fabs(hLow));
    EXPECT_NEAR(EnthalpyAt(row.c, high), hHigh, 5e-6 * std::fabs(hHigh));
    // Followed near the top of the range, the case converges within the
    // data (the README's at 725.6 C).
    json followed = row.c;
    followed["fix"]["H"] = hLow + 0.99 * (hHigh - hLow);
    const json answer = RunJson(followed, &run);
    ASSERT_TRUE(answer.is_object()) << run.err;
    ASSERT_TRUE(answer["converged"].get<bool>()) << run.err;
    const double t = answer["variables"]["T"].get<double>();
    EXPECT_GT(t, low);
    EXPECT_LT(t, high);
  }
}

// Erases the variable at `path` (dotted, a key holding dots itself, as
// "IRXNCFGMODEL.1") from the nested `values`; its value, NaN where absent.
double Erase(json& values, const std::string& path) {
  if (!values.is_object()) return NAN;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const std::string& key = it.key();
    if (path == key && it.value().is_number()) {
      const double x = it.value().get<double>();
      values.erase(it);
      return x;
    }
    if (path.size() > key.size() && path.compare(0, key.size(), key) == 0 && path[key.size()] == '.')
      return Erase(it.value(), path.substr(key.size() + 1));
  }
  return NAN;
}

// Whether the pattern of a built system has a perfect matching.
bool StructurallyRegular(const qvhost::System& system) {
  if (system.Equations() != system.Unknowns()) return false;
  std::vector<std::vector<int>> columnsOfRow(static_cast<std::size_t>(system.Equations()));
  for (std::size_t k = 0; k < system.Rows().size(); ++k)
    if (system.Cols()[k] >= 0) columnsOfRow[static_cast<std::size_t>(system.Rows()[k])].push_back(system.Cols()[k]);
  const std::vector<int> match = qvhost::MatchColumns(columnsOfRow, system.Unknowns());
  return std::none_of(match.begin(), match.end(), [](int row) { return row < 0; });
}

// The names in "(...)" after `lead` in `text`.
std::vector<std::string> NamesAfter(const std::string& text, const std::string& lead) {
  std::vector<std::string> names;
  const std::size_t at = text.find(lead);
  if (at == std::string::npos) return names;
  const std::size_t open = at + lead.size(), close = text.find(')', open);
  const std::string list = text.substr(open, close - open);
  for (std::size_t from = 0; from <= list.size();) {
    std::size_t comma = list.find(", ", from);
    if (comma == std::string::npos) comma = list.size();
    names.push_back(list.substr(from, comma - from));
    from = comma + 2;
  }
  return names;
}

// An over-specified case offers to free only the fixed variables whose
// freeing leaves its pattern a perfect matching, and says the rest leave
// it singular: each named one, freed as the case would (its value its
// start), builds square and structurally regular; each of the rest does
// not. The README's equilibrium with its T fixed too once offered the
// molar weights, the density and the holdup as well; the flash's T and P
// take part through its K-value routine, which lists only free inputs.
TEST(AdviceReach, AnOverSpecifiedCaseOffersOnlyWhatCanSolve) {
  json equilibrium = qvtest::ReadmeReactionOfClass("Equil");
  ASSERT_TRUE(equilibrium.is_object());
  equilibrium.erase("guess");
  equilibrium["fix"]["IRXNMODEL"]["T"] = 200.0;
  json flash = Example("flash2-hydrocarbons-tp.json");
  flash["fix"]["VF"] = 0.5;
  flash["guess"].erase("VF");
  struct Row {
    const char* what;
    json c;
    std::vector<std::string> offered, singular;
  };
  const Row rows[] = {
      {"the equilibrium with T fixed",
       equilibrium,
       {"IRXNMODEL.T", "IRXNMODEL.Z.Vapor,CARBON-MONOXIDE", "IRXNMODEL.Z.Vapor,HYDROGEN", "IRXNMODEL.Z.Vapor,METHANOL"},
       {"IRXNCFGMODEL.1.MWS.CARBON-MONOXIDE", "IRXNCFGMODEL.1.MWS.HYDROGEN", "IRXNCFGMODEL.1.MWS.METHANOL",
        "IRXNMODEL.RHO.Vapor", "IRXNMODEL.HOLDUP.Vapor", "IRXNMODEL.RATE.MEOH"}},
      {"the T-P flash with VF fixed", flash, {"T", "P", "Z.BENZENE", "Z.TOLUENE", "Z.N-HEXANE", "VF"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qvhost::System system(qvtest::Library());
    qvhost::SetUpCase(system, row.c);
    system.Build();
    const std::string text = system.SquareProblem();
    EXPECT_EQ(NamesAfter(text, "free 1 of the fixed variables its equations use ("), row.offered) << text;
    EXPECT_NE(text.find("each of which, freed, leaves its Jacobian structurally nonsingular (shown by a matching on "
                        "its pattern, not tried)"),
              std::string::npos)
        << text;
    EXPECT_EQ(NamesAfter(text, "freeing any other ("), row.singular) << text;
    for (const bool offered : {true, false})
      for (const std::string& name : offered ? row.offered : row.singular) {
        SCOPED_TRACE(name);
        json freed = row.c;
        const double x = Erase(freed["fix"], name);
        ASSERT_TRUE(std::isfinite(x));
        freed["guess"][name] = x;
        qvhost::System again(qvtest::Library());
        qvhost::SetUpCase(again, freed);
        again.Build();
        EXPECT_EQ(StructurallyRegular(again), offered);
      }
  }
  // Of those the equilibrium offers, T, freed, converges to its equilibrium.
  json t = equilibrium;
  t["fix"]["IRXNMODEL"].erase("T");
  t["guess"]["IRXNMODEL"]["T"] = 200.0;
  ModelSystem solved(qvtest::kCaseModel, t);
  ASSERT_TRUE(solved.Ok()) << solved.Error();
  ASSERT_TRUE(solved.Solve().converged);
  EXPECT_NEAR(solved.Value("IRXNMODEL.T"), 228.7815, 1e-3);
}

// A unit slipped, the answer lies past the data, and no bound reaches it
// there: the stop advises none and names the likely unit, which, put
// right, solves within the data. FENNIXFEED's EXPORT.T 27 (C where K is
// meant) was advised {"FEED.T": [-273.15, null]}, converging at
// -246.15 C; PROPS_VAPOR's P 101325 (Pa where bar is meant) was advised
// {"RHO": [null, 8000]}, converging to a vapour of 4,087 kmol/m3, denser
// than any liquid of air's.
TEST(AdviceReach, AUnitSlipIsNamedInPlaceOfABoundPastTheData) {
  json feed = Example("fennix-feed.json");
  feed["fix"]["EXPORT"]["T"] = 27.0;
  json vapour = {{"model", "PROPS_VAPOR"},
                 {"components", {"NITROGEN", "OXYGEN"}},
                 {"fix", {{"T", 25.0}, {"P", 101325.0}, {"Y", {{"NITROGEN", 0.79}, {"OXYGEN", 0.21}}}}}};
  json feedRight = feed, vapourRight = vapour;
  feedRight["fix"]["EXPORT"]["T"] = 300.15;
  vapourRight["fix"]["P"] = 1.01325;
  struct Row {
    const char* what;
    json slipped, right;
    const char* likely;  // as the README quotes it
    const char* name;    // the unknown the slip took past the data
    double atLeast, atMost;
  };
  const Row rows[] = {
      {"a connector's K in C", feed, feedRight,
       "look for a value in another unit among what the case fixes, likely a temperature in C where K is meant "
       "(273.15 K higher, at 27 C, FEED.T would lie within the data)",
       "FEED.T", -223.15, 726.85},
      {"a pressure in Pa", vapour, vapourRight,
       "the solve would take RHO above the routines' data for these components (up to 41.4041 kmol/m3, their densest "
       "liquid), where no bound is advised: look for a value in another unit among what the case fixes (T 25 C, P "
       "101325 bar), likely P 101325 bar in Pa (1.01325 bar)",
       "RHO", 0.0, 41.4041},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem slipped(qvtest::kCaseModel, row.slipped);
    ASSERT_TRUE(slipped.Ok()) << slipped.Error();
    const qvhost::NewtonResult stopped = slipped.Solve();
    ASSERT_FALSE(stopped.converged);
    EXPECT_TRUE(stopped.advice.empty()) << stopped.message;
    EXPECT_EQ(stopped.message.find("\"bounds\": {"), std::string::npos) << stopped.message;
    EXPECT_NE(stopped.message.find(std::string("the solve would take ") + row.name), std::string::npos)
        << stopped.message;
    EXPECT_NE(stopped.message.find(row.likely), std::string::npos) << stopped.message;
    ModelSystem right(qvtest::kCaseModel, row.right);
    ASSERT_TRUE(right.Ok()) << right.Error();
    ASSERT_TRUE(right.Solve().converged);
    EXPECT_GE(right.Value(row.name), row.atLeast);
    EXPECT_LE(right.Value(row.name), row.atMost);
  }
  EXPECT_NEAR(ModelSystem(qvtest::kCaseModel, feedRight).Value("EXPORT.T"), 300.15, 0.0);
}

// A limit named is the quantity's own, never its type's bound: a K-value's
// type bounds it at 1e-14, and what it cannot pass is 0 (it is always
// positive), once said "its type's 0"; a driving force's, never negative.
TEST(AdviceReach, ALimitIsNeverATypesBound) {
  ModelSystem flash(qvtest::kCaseModel, Example("flash3-water-toluene-boiling.json"));
  ASSERT_TRUE(flash.Ok()) << flash.Error();
  const QV_VarParam& k = flash.Var("K1.WATER");
  ASSERT_EQ(k.QV_DefaultLOWER()->Real(), 1e-14);
  const qvhost::PhysicalLimit limit = qvhost::LimitOf(k, true);
  EXPECT_TRUE(limit.known);
  EXPECT_EQ(limit.value, 0.0);
  EXPECT_TRUE(limit.open);
  EXPECT_EQ(limit.what, "0: it is always positive");
}

}  // namespace reach

}  // namespace
