// Reaction cases as the host reads them: the README's case (a configuration
// under "structures", the container's holders chosen) settled over several
// rounds and solved to the rates worked by hand; the refusals of the case
// format, each naming its place; stand-in structures reported; a reaction
// named like a reactor variable; the warnings of a converged answer that
// defaults or units made, and what qvhost says when such settings stop it;
// the liquid on a fugacity basis, which needs its bounds widened; the
// warnings of coefficients and molar weights that do not balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/routines/common/Components.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/CaseWarnings.h"
#include "qvhost/Loader.h"
#include "qvhost/ReactionWarnings.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"
#include "support/ReactionChain.h"
#include "support/ReadmeCases.h"

namespace {

using nlohmann::json;
using qvtest::ModelSystem;

// The README's shift and methanol case (its indented block that places the
// container and holds the reaction WGS).
json ReadmeCase() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/README.md");
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line.rfind("    {\"model\": \"KORRXNCONTAINER\"", 0) == 0) inside = true;
    if (inside && line.rfind("    ", 0) != 0) {
      if (block.find("\"WGS\"") != std::string::npos) break;
      inside = false;
      block.clear();
    }
    if (inside) block += line.substr(4) + "\n";
  }
  return json::parse(block);
}

// The README's rates by hand: concentrations Z RHO, Arrhenius constants
// (R = 8.31433 kJ/kmol/K), the shift's KEQ from its correlation and the
// automatic reverse exponents, the methanol rate over its adsorption factor
// and the catalyst bed; per hour.
struct Rates {
  double shift, methanol;
};
Rates ByHand() {
  const double c[] = {0.4, 0.4, 0.2, 0.9, 0.1}, tk = 523.15, r = 8.31433;
  const double kw = 2e3 * std::exp(-0.08e6 / (r * tk)), keq = std::exp(-4.33 + 4577.8 / tk);
  const double km = 5e-4 * std::exp(-0.05e6 / (r * tk)), adsorption = 1 + std::exp(-2.0 + 1500 / tk) * c[4];
  return {3600 * (kw * c[0] * c[1] - kw / keq * c[2] * c[3]),
          (1 - 0.4) * 1200 * 3600 * km * c[0] * c[3] * c[3] / (0.8 * adsorption)};
}

// Every text of `value` equal to `from` (keys too) becomes `to`.
json Renamed(const json& value, const std::string& from, const std::string& to) {
  if (value.is_string()) return value.get<std::string>() == from ? json(to) : value;
  if (value.is_array()) {
    json out = json::array();
    for (const json& v : value) out.push_back(Renamed(v, from, to));
    return out;
  }
  if (!value.is_object()) return value;
  json out = json::object();
  for (const auto& item : value.items()) {
    std::string key = item.key();
    std::size_t at = 0;
    while ((at = key.find(from, at)) != std::string::npos) {
      const bool starts = at == 0 || key[at - 1] == ',' || key[at - 1] == '.';
      const std::size_t end = at + from.size();
      if (starts && (end == key.size() || key[end] == ',' || key[end] == '.')) {
        key.replace(at, from.size(), to);
        at += to.size();
      } else {
        at = end;
      }
    }
    out[key] = Renamed(item.value(), from, to);
  }
  return out;
}

// The configuration needs rounds past the old two: the LHHW blocks follow
// the class the configuration copies into the reaction. Only the last
// round speaks, and it has nothing to say; the solve gives the hand rates.
TEST(ReactionCase, TheReadmeCaseSettlesAndGivesTheRatesByHand) {
  ModelSystem s(qvtest::kCaseModel, ReadmeCase());
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(s.Messages(), std::vector<std::string>());
  EXPECT_EQ(qvhost::CaseWarnings(s.Host()), std::vector<std::string>());
  EXPECT_EQ(s.Equations(), s.Host().Unknowns());
  ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
  const Rates r = ByHand();
  EXPECT_NEAR(s.Value("IRXNMODEL.RATE.WGS"), r.shift, 1e-12 * r.shift);
  EXPECT_NEAR(s.Value("IRXNMODEL.RATE.MEOH"), r.methanol, 1e-8 * r.methanol);
  EXPECT_NEAR(s.Value("IRXNMODEL.COMPRATE.Vapor,METHANOL"), 0.8 * r.methanol, 1e-8 * r.methanol);
}

// The README's GLHHW case: its subclass's PHASE and CBASIS choose the
// concentrations of the adsorption terms (water's mole fraction 0.1 as
// given, its molarity 0.2 at the defaults "Vapor" and "Molarity"), and a
// pair no concentration type holds fails, naming the subclass. The rate is
// the power-law rate over the expression, worked by hand.
TEST(ReactionCase, TheReadmeGlhhwSubclassTakesItsPhaseAndBasis) {
  const json readme = qvtest::ReadmeReactionOfClass("GLHHW");
  ASSERT_TRUE(readme.is_object());
  const json::json_pointer subclass("/structures/IRXNCFG/set/CLSPARAM/1/GLHHW/1");
  ASSERT_TRUE(readme.contains(subclass));
  const double tk = 523.15, k = 1000 * std::exp(-0.06e6 / (8.31433 * tk)), kWater = std::exp(-3.0 + 1800 / tk);
  struct Row {
    const char* what;
    std::function<void(json&)> change;
    double water;  // the water concentration the terms take; 0: the run fails
  };
  const Row rows[] = {
      {"as the README gives it", [](json&) {}, 0.1},
      {"left at the defaults",
       [&](json& c) {
         c[subclass].erase("PHASE");
         c[subclass].erase("CBASIS");
       },
       0.2},
      {"a basis of no concentration type", [&](json& c) { c[subclass]["CBASIS"] = "Partial pressure"; }, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json c = readme;
    row.change(c);
    ModelSystem s(qvtest::kCaseModel, c);
    if (row.water == 0.0) {
      const std::string says = "subclass 1 of class 1 (Vapor, Partial pressure) matches no concentration type";
      EXPECT_NE((s.Ok() ? std::string() : s.Error()).find(says), std::string::npos) << s.Error();
      continue;
    }
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
    const double expression = std::pow(1 + kWater * row.water, 2);
    EXPECT_NEAR(s.Value("IRXNMODEL.CLSDIST.1.GLHHW.1.ADSEXPRESS"), expression, 1e-12 * expression);
    const double rate = 3600 * k * 0.4 * std::pow(1.2, 1.5) / expression;
    EXPECT_NEAR(s.Value("IRXNMODEL.RATE.CO2H"), rate, 1e-10 * rate);
  }
}

// A chain of equilibrium reactions alike, each with its rate left to no
// equation: the first few are told in full and the rest named, so that the
// stop of a chain of thousands stays a line to read.
TEST(ReactionCase, StopCausesOfAChainTellAFewAndNameTheRest) {
  ModelSystem s(qvtest::kCaseModel, qvtest::RateLawChainCase(40, "Equil", false));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const std::vector<std::string> causes = qvhost::ReactionStopCauses(s.Host());
  ASSERT_FALSE(causes.empty());
  EXPECT_LE(causes.size(), 7u);
  EXPECT_EQ(causes.front().rfind("reaction R1: its equilibrium constant KEQ is 1", 0), 0u) << causes.front();
  EXPECT_NE(causes.back().find("more equilibrium reactions (R4, R5"), std::string::npos) << causes.back();
}

// A rate fixed below 0 is a stop's cause only where the reaction cannot run
// backwards: an irreversible one. A reversible reaction may, and a rate at 0
// or above asks nothing impossible.
TEST(ReactionCase, ANegativeFixedRateIsACauseOnlyOfAnIrreversibleReaction) {
  json methanol = qvtest::ReadmeReactionCase();
  methanol["fix"]["IRXNMODEL"]["Z"].erase("Vapor,CARBON-MONOXIDE");
  json shift = ReadmeCase();
  shift["fix"]["IRXNMODEL"]["Z"].erase("Vapor,CARBON-MONOXIDE");
  const std::string cause =
      "reaction MEOH is irreversible (REVERSIBLE \"No\"): its rate never lies below 0, and IRXNMODEL.RATE.MEOH is "
      "fixed at -0.01: fix it at 0 or above, or make the reaction reversible (REVERSIBLE \"Yes\") to run it "
      "backwards";
  struct Row {
    const char* what;
    json c;
    const char* reaction;
    double rate;
    std::vector<std::string> causes;
  };
  const Row rows[] = {
      {"irreversible, below 0", methanol, "MEOH", -0.01, {cause}},
      {"irreversible, at 0", methanol, "MEOH", 0.0, {}},
      {"reversible, below 0", shift, "WGS", -0.01, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json c = row.c;
    c["fix"]["IRXNMODEL"]["RATE"] = {{row.reaction, row.rate}};
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(qvhost::ReactionStopCauses(s.Host()), row.causes);
  }
}

// A reactor's state left free among lists over every reaction: the state
// leads the names to fix, not the lists' first forty elements.
TEST(ReactionCase, AnUnderSpecifiedChainNamesTheReactorsStateFirst) {
  nlohmann::json chain = qvtest::ReactionChainCase(60);
  chain["fix"]["IRXNMODEL"].erase("T");
  ModelSystem s(qvtest::kCaseModel, chain);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const std::string text = s.Host().SquareProblem();
  EXPECT_NE(text.find("under-specified: fix 1 of its"), std::string::npos) << text;
  EXPECT_NE(text.find("free variables (IRXNMODEL.T, "), std::string::npos) << text;
}

// Reactions are elements of arrays keyed by their names: one named T, P or
// Z binds nothing of the reactor's, and the case solves as before.
TEST(ReactionCase, AReactionNamedLikeAReactorVariable) {
  for (const char* name : {"T", "P", "Z"}) {
    SCOPED_TRACE(name);
    ModelSystem s(qvtest::kCaseModel, Renamed(ReadmeCase(), "WGS", name));
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
    EXPECT_NEAR(s.Value(std::string("IRXNMODEL.RATE.") + name), ByHand().shift, 1e-12 * ByHand().shift);
    EXPECT_EQ(s.Value("IRXNMODEL.T"), 250.0);
  }
}

// Without "structures" every reference makes an empty configuration, and
// the warnings say so.
TEST(ReactionCase, AStandInConfigurationIsReported) {
  ModelSystem s(qvtest::kCaseModel, {{"model", "KORRXNCONTAINER"}, {"components", {"WATER", "METHANOL"}}});
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(qvhost::CaseWarnings(s.Host()),
            std::vector<std::string>(
                {"no structure IRXNCFG was given: an empty KORRXNBASECFG stands in (give it under \"structures\")"}));
}

// Each refusal names its place in the case.
TEST(ReactionCase, RefusalsNameTheirPlace) {
  struct Fault {
    const char* what;
    std::string path;  // a JSON pointer into the README case
    json value;        // null: remove it
    const char* error;
  };
  const Fault faults[] = {
      {"unknown class", "/structures/IRXNCFG/class", "NOSUCH",
       "case: structures.IRXNCFG: unknown structure class NOSUCH"},
      {"a model as a structure", "/structures/IRXNCFG/class", "KORRXNCONTAINER",
       "case: structures.IRXNCFG: KORRXNCONTAINER is a model, not a structure"},
      {"unknown key", "/structures/IRXNCFG/values", json::object(), "case: structures.IRXNCFG: unknown key \"values\""},
      {"a path the configuration never has", "/structures/IRXNCFG/set/RXNPARAM/WGS/NOSUCH", "x",
       "case: structures.IRXNCFG.set.RXNPARAM.WGS.NOSUCH: no such property"},
      {"a class outside NCLS", "/structures/IRXNCFG/set/RXNCLS/MEOH,1", 3, "ExecuteAssignments of IRXNCFG failed"},
      {"a model of another interface", "/choose/IRXNMODEL", "KORRXNCFGMODEL",
       "case: choose.IRXNMODEL: KORRXNCFGMODEL is not a Model KORRXNBASEMODEL"},
      {"elements of another class", "/choose/IRXNCFGMODEL", "KORRXNMODEL",
       "case: choose.IRXNCFGMODEL: KORRXNMODEL is not a Model KORRXNBASECFGMODEL, which the array's elements must be"},
      {"no holder", "/choose/IMAXCFGS", "KORRXNMODEL",
       "case: choose.IMAXCFGS: is not a holder whose content can be chosen"},
      {"no such path", "/choose/NOSUCH", "KORRXNMODEL", "case: choose.NOSUCH: no such holder"},
      {"a file outside", "/structures", "../configuration.json",
       "case: structures (../configuration.json): may not leave the case's directory"},
      {"an absolute file", "/structures", "/etc/hosts",
       "case: structures (/etc/hosts): needs a file name relative to the case's directory"},
      {"no file", "/structures", "nosuch.json", "case: structures (nosuch.json): is not a file beside the case"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    json c = ReadmeCase();
    c[json::json_pointer(f.path)] = f.value;
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_FALSE(s.Ok());
    EXPECT_NE(s.Error().find(f.error), std::string::npos) << s.Error();
  }
}

// Reaction cases a new user gets wrong: each message names the cause and
// what to change, and says it once.
TEST(ReactionCase, MessagesNameTheCause) {
  struct Mistake {
    const char* what;
    std::function<json(json)> change;
    std::vector<const char*> words;  // in the setup's error
  };
  auto cfg = [](json& c) -> json& { return c["structures"]["IRXNCFG"]["set"]; };
  const std::vector<Mistake> mistakes = {
      {"a reaction left out of RXNLIST, another listed twice",
       [&](json c) {
         cfg(c)["RXNLIST"] = {{"1", "MEOH"}, {"2", "MEOH"}};
         c["guess"]["IRXNMODEL"]["RXNDIST"].erase("WGS.POWERLAW.1.EQUILCALC.1");
         return c;
       },
       {"RXNLIST(2) names reaction \"MEOH\" again (RXNLIST(1) names it)",
        "reaction \"WGS\" of RXNSET is not in RXNLIST, so it has no class and no rate"}},
      {"a basis outside the nine",
       [&](json c) {
         cfg(c)["ACTIVECONCTYPE"]["1,2"] = "Molar";
         return c;
       },
       {"the concentration basis \"Molar\" is none of the nine"}},
      {"a reaction name with a dot",
       [](json c) { return Renamed(c, "WGS", "W.G"); },
       {"reaction name \"W.G\" in RXNSET contains \".\"", "rename the reaction"}},
      {"a reaction name with a comma",
       [](json c) { return Renamed(c, "WGS", "W,G"); },
       {"reaction name \"W,G\" in RXNSET contains \",\""}},
      {"NCONCTYPE past the described types",
       [&](json c) {
         cfg(c)["NCONCTYPE"] = 2;
         return c;
       },
       {"concentration type 2 (NCONCTYPE is 2) has no phase", "lower NCONCTYPE"}},
      {"a reactant outside the component list",
       [&](json c) {
         cfg(c)["RXNPARAM"]["WGS"]["REACTANTS"].push_back("METHANE");
         return c;
       },
       {"REACTANTS of reaction \"WGS\" names component \"METHANE\", which is not in the component list"}},
      {"ICFG outside the configuration models, said once",
       [](json c) {
         c["set"]["IRXNMODEL.ICFG"] = 2;
         return c;
       },
       {"ICFG is 2, which is not an index of IRXNCFGMODEL"}},
      {"the configuration under another name",
       [](json c) {
         c["structures"]["MYCFG"] = c["structures"]["IRXNCFG"];
         c["structures"].erase("IRXNCFG");
         return c;
       },
       {"structures.MYCFG: a reference looks for this kind of structure as IRXNCFG, not MYCFG (rename it IRXNCFG)"}},
  };
  for (const Mistake& m : mistakes) {
    SCOPED_TRACE(m.what);
    ModelSystem s(qvtest::kCaseModel, m.change(ReadmeCase()));
    ASSERT_FALSE(s.Ok());
    for (const char* words : m.words) {
      const std::string& error = s.Error();
      const std::size_t at = error.find(words);
      EXPECT_NE(at, std::string::npos) << error;
      if (at != std::string::npos) {
        EXPECT_EQ(error.find(words, at + 1), std::string::npos) << "said twice: " << error;
      }
    }
  }
}

}  // namespace

namespace {

// The README case changed as a user might, solved as qvhost run solves it:
// a converged answer that the defaults or the units made warns of it,
// naming the reaction and what to give; the user's own values, even where
// they give what the defaults would, draw nothing.
TEST(ReactionCase, ConvergedAnswersWarnOfWhatDefaultsAndUnitsMade) {
  auto param = [](json& c, const char* section, const char* reaction) -> json& {
    return c["structures"]["IRXNCFG"][section]["RXNPARAM"][reaction];
  };
  struct Row {
    const char* what;
    std::function<void(json&)> change;
    std::vector<std::string> warnings;
  };
  const std::vector<Row> rows = {
      {"an activation energy in kJ/mol",
       [&](json& c) { param(c, "fix", "MEOH")["ACT_ENERGY"] = 70.0; },
       {"reaction MEOH: its rate constant K is 0 and its RATE 0, as exp(-ACT_ENERGY/(R T)) underflows at "
        "ACT_ENERGY 70 GJ/kmol (activation energies are in GJ/kmol: 70 kJ/mol is 0.07): check "
        "IRXNCFG.RXNPARAM.MEOH.ACT_ENERGY"}},
      {"an activation energy in kJ/mol, the rate constant left 0 too",
       [&](json& c) {
         param(c, "fix", "MEOH")["ACT_ENERGY"] = 70.0;
         param(c, "fix", "MEOH").erase("PRE_EXP");
       },
       {"reaction MEOH: PRE_EXP was left at its default 0, so its rate constant and its RATE are 0: fix "
        "IRXNCFG.RXNPARAM.MEOH.PRE_EXP"}},
      {"a reversible reaction without its equilibrium data",
       [&](json& c) { param(c, "fix", "WGS").erase("KEQCOEF"); },
       {"reaction WGS: its equilibrium constant KEQ is 1, from the correlation with every coefficient KEQCOEF left "
        "at its default 0: fix IRXNCFG.RXNPARAM.WGS.KEQCOEF, or set KEQMETHOD \"Rigorous\""}},
      {"KEQ 1 given as such",
       [&](json& c) {
         param(c, "fix", "WGS")["KEQCOEF"] = {{"1,1", 0.0}, {"1,2", 0.0}};
       },
       {}},
      {"KEQ from Gibbs energies",
       [&](json& c) {
         param(c, "fix", "WGS").erase("KEQCOEF");
         param(c, "set", "WGS")["KEQMETHOD"] = "Rigorous";
       },
       {}},
      {"no component drives the rate",
       [&](json& c) { param(c, "set", "WGS").erase("ACTIVECOMPS"); },
       {"reaction WGS: no EXPONENT was given, as ACTIVECOMPS names no component, so its rate is of zero order (K "
        "alone): set IRXNCFG.RXNPARAM.WGS.ACTIVECOMPS and fix their EXPONENT"}},
      {"zero order given as such",
       [&](json& c) {
         param(c, "fix", "WGS")["EXPONENT"] = {{"CARBON-MONOXIDE", 0.0}, {"WATER", 0.0}};
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json c = ReadmeCase();
    row.change(c);
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(s.Solve().converged);
    EXPECT_EQ(qvhost::ZeroRateWarnings(s.Host()), row.warnings);
  }
}

// The reaction examples, solved, warn of nothing of their rates (their
// structures file read in place of its name).
TEST(ReactionCase, TheExamplesDrawNoRateWarning) {
  const std::string examples = std::string(QV_SOURCE_DIR) + "/examples/";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("reaction-", 0) == 0 && entry.path().extension() == ".json") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_GE(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    json c = qvhost::ReadCase(examples + name);
    if (c["structures"].is_string()) c["structures"] = qvhost::ReadCase(examples + c["structures"].get<std::string>());
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(s.Solve().converged);
    EXPECT_EQ(qvhost::ZeroRateWarnings(s.Host()), std::vector<std::string>());
    EXPECT_EQ(qvhost::ReactionStopCauses(s.Host()), std::vector<std::string>());
  }
}

// A reaction example with its structures file read in place of its name.
json ReactionExample(const std::string& name) {
  const std::string examples = std::string(QV_SOURCE_DIR) + "/examples/";
  json c = qvhost::ReadCase(examples + name);
  if (c["structures"].is_string()) c["structures"] = qvhost::ReadCase(examples + c["structures"].get<std::string>());
  return c;
}

// qvhost run on a case written beside the program.
qvtest::ProgramRun RunReactionCase(const json& c) { return qvtest::RunQvhost(c, "reaction-test"); }

// Settings that leave a reaction case without meaning stop qvhost with a
// message that names the setting and what to do, before what the solve
// made of it: the equilibrium example with its whole state fixed, with its
// equilibrium constant left at the correlation's 1, both at once (freeing T
// helps only once KEQCOEF is fixed), and the gas reactor with a negative
// PRE_EXP.
TEST(ReactionCase, MeaninglessSettingsStopNamingTheSetting) {
  auto stateFixed = [](json& c) {
    c["fix"]["IRXNMODEL"]["T"] = 250.0;
    c["guess"]["IRXNMODEL"].erase("T");
    c["fix"]["IRXNMODEL"].erase("RATE");
  };
  auto keqLeft = [](json& c) { c["structures"]["IRXNCFG"]["fix"]["RXNPARAM"]["LIQMEOH"].erase("KEQCOEF"); };
  const std::string equilibrium =
      "reaction LIQMEOH is held at equilibrium (RXNCLASS \"Equil\"): its equation ties the state of its phase, not "
      "its rate, and with that state fixed no equation is left for IRXNMODEL.RATE.LIQMEOH: fix "
      "IRXNMODEL.RATE.LIQMEOH and free ";
  const std::string keqOne =
      "reaction LIQMEOH: its equilibrium constant KEQ is 1, from the correlation with every coefficient KEQCOEF left "
      "at its default 0, so its equilibrium does not depend on the temperature: fix "
      "IRXNCFG.RXNPARAM.LIQMEOH.KEQCOEF, or set KEQMETHOD \"Rigorous\"";
  struct Row {
    const char* what;
    const char* example;
    std::function<void(json&)> change;
    std::string error;  // what qvhost's last line says first
    const char* after;  // and the stop it comes before (null: none)
  };
  const std::vector<Row> rows = {
      {"the equilibrium's whole state fixed", "reaction-liquid-equilibrium.json", stateFixed,
       "qvhost: not converged: " + equilibrium +
           "IRXNMODEL.T, which the equilibrium then gives, as {\"fix\":{\"IRXNMODEL\":{\"RATE.LIQMEOH\":10.0,"
           "\"T\":null}},\"guess\":{\"IRXNMODEL\":{\"T\":250.0}}} (tried afresh: with it the case converges); ",
       "the Jacobian is structurally singular"},
      {"KEQ left at 1", "reaction-liquid-equilibrium.json", keqLeft, "qvhost: not converged: " + keqOne + "; ",
       nullptr},
      {"KEQ left at 1 and the state fixed", "reaction-liquid-equilibrium.json",
       [&](json& c) {
         stateFixed(c);
         keqLeft(c);
       },
       "qvhost: not converged: " + keqOne + "; " + equilibrium +
           "IRXNMODEL.T once its KEQCOEF are fixed (above), which the equilibrium then gives; ",
       "the Jacobian is structurally singular"},
      {"a negative PRE_EXP", "reaction-gas-reactor.json",
       [](json& c) { c["structures"]["IRXNCFG"]["fix"]["RXNPARAM"]["MEOH"]["PRE_EXP"] = -5e-4; },
       "qvhost: SetUpEquations of KORRXNCONTAINER.IRXNMODEL.RXNDIST.MEOH.LHHW.1 failed (result -2): "
       "IRXNMODEL.RXNDIST(MEOH).LHHW(1): reaction MEOH has PRE_EXP -0.0005, below 0, which would make its rate "
       "constant K negative, and K cannot fall below 0: fix IRXNCFG.RXNPARAM.MEOH.PRE_EXP at 0 or above",
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json c = ReactionExample(row.example);
    row.change(c);
    const qvtest::ProgramRun run = RunReactionCase(c);
    EXPECT_NE(run.status, 0);
    const std::size_t last = run.err.rfind("qvhost: ");
    ASSERT_NE(last, std::string::npos) << run.err;
    const std::string error = run.err.substr(last);
    EXPECT_EQ(error.substr(0, row.error.size()), row.error) << error;
    if (row.after != nullptr) {
      EXPECT_EQ(error.find(row.after), row.error.size()) << error;
    }
  }
}

// A stop's causes are said only where they hold: an equilibrium reaction
// switched off, or one whose rate is fixed and temperature free, draws none.
TEST(ReactionCase, StopCausesOnlyWhereTheyHold) {
  struct Row {
    const char* what;
    const char* example;
    std::function<void(json&)> change;
  };
  const std::vector<Row> rows = {
      {"an equilibrium reaction switched off keeps its KEQ of 1", "reaction-gas-reactor.json",
       [](json& c) { c["structures"]["IRXNCFG"]["fix"]["RXNPARAM"]["LIQMEOH"].erase("KEQCOEF"); }},
      {"its rate fixed, its temperature free", "reaction-liquid-equilibrium.json", [](json&) {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json c = ReactionExample(row.example);
    row.change(c);
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(qvhost::ReactionStopCauses(s.Host()), std::vector<std::string>());
  }
}

}  // namespace

namespace {

// The README's methanol synthesis in the liquid, its concentrations on the
// basis `basis`, at T (C) and P (bar).
json InTheLiquid(const char* basis, double t, double p) {
  json c = Renamed(qvtest::ReadmeReactionCase(), "Vapor", "Liquid");
  json& set = c["structures"]["IRXNCFG"]["set"];
  set["ACTIVECONCTYPE"]["1,2"] = basis;
  set["RXNPARAM"]["MEOH"]["PHASE"] = "Liquid";
  c["fix"]["IRXNMODEL"]["T"] = t;
  c["fix"]["IRXNMODEL"]["P"] = p;
  return c;
}

// The liquid's fugacity coefficients of CO and H2 lie far above their
// type's upper bound 5 (the routines' gamma Psat / P of gases): the stop
// names them and says how to widen them; widened by the case, the solve
// gives the rate worked by hand from the routines' activity coefficients
// (the same case on Mole gamma) and vapour pressures.
TEST(ReactionCase, TheLiquidOnAFugacityBasisSolvesWithItsBoundsWidened) {
  const std::string phi = "IRXNMODEL.DRVFORCE.1.FUGA_COEFF_LIQ";
  {
    ModelSystem held(qvtest::kCaseModel, InTheLiquid("Fugacity", 60.0, 1.0));
    ASSERT_TRUE(held.Ok()) << held.Error();
    const qvhost::NewtonResult r = held.Solve();
    ASSERT_FALSE(r.converged);
    for (const std::string& words :
         {"the answer lies past " + phi + ".CARBON-MONOXIDE's upper bound 5.000e+00, " + phi +
          ".HYDROGEN's upper bound 5.000e+00: a case widens a variable's bounds under \"bounds\" ([lower, "
          "upper], null keeping a bound), as \"bounds\": {\"" +
          phi + ".CARBON-MONOXIDE\": [null, "})
      EXPECT_NE(r.message.find(words), std::string::npos) << r.message;
    // Held at 0 where its answer is 0, the reverse rate constant is named
    // held, not past its bound.
    EXPECT_NE(r.message.find("IRXNMODEL.KREV.MEOH at its lower bound"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("KREV.MEOH's"), std::string::npos) << r.message;
  }
  const char* const components[] = {"CARBON-MONOXIDE", "HYDROGEN", "METHANOL"};
  const double z[] = {0.3, 0.6, 0.1};
  for (const auto& state : {std::make_pair(60.0, 1.0), std::make_pair(250.0, 50.0)}) {
    const double t = state.first, p = state.second, tk = t + 273.15;
    SCOPED_TRACE(std::to_string(t) + " C, " + std::to_string(p) + " bar");
    ModelSystem gamma(qvtest::kCaseModel, InTheLiquid("Mole gamma", t, p));
    ASSERT_TRUE(gamma.Ok()) << gamma.Error();
    ASSERT_TRUE(gamma.Solve().converged);
    json c = InTheLiquid("Fugacity", t, p);
    c["bounds"] = {{phi, {nullptr, 1e6}}};
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(s.Var(phi + ".HYDROGEN").QV_UPPERValue(), 1e6);
    EXPECT_EQ(s.Var(phi + ".HYDROGEN").QV_LOWERValue(), 0.0);  // null keeps the type's
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    double conc[3];
    for (int k = 0; k < 3; ++k) {
      const std::string j = components[k];
      const qvr::Component& data = qvr::Components()[static_cast<std::size_t>(qvr::FindComponent(j.c_str()))];
      const double expected =
          gamma.Value("IRXNMODEL.DRVFORCE.1.GAMMA." + j) * std::exp(qvr::LnPsat(data, tk).v) / (p * 1e5);
      EXPECT_NEAR(s.Value(phi + "." + j), expected, 1e-10 * expected) << j;
      conc[k] = expected * z[k] * p / 1.01325;  // fugacity over 1 atm
    }
    EXPECT_GT(s.Value(phi + ".CARBON-MONOXIDE"), 5.0);
    const double rate = 3600.0 * 0.5 * std::exp(-0.05e6 / (8.31433 * tk)) * conc[0] * conc[1] * conc[1];
    EXPECT_NEAR(s.Value("IRXNMODEL.RATE.MEOH"), rate, 1e-9 * rate);
  }
}

// One power-law reaction R in the liquid over `coefficients` (component,
// COEF), its REACTANTS and PRODUCTS as given, every molar weight MWS that
// of the property data.
json OneLiquidReaction(const std::vector<std::pair<std::string, double>>& coefficients,
                       const std::vector<std::string>& reactants, const std::vector<std::string>& products) {
  json components = json::array(), cstoich = json::object(), fixed = json::object(), z = json::object(),
       mws = json::object();
  for (const auto& k : coefficients) {
    const qvr::Component& data = qvr::Components()[static_cast<std::size_t>(qvr::FindComponent(k.first.c_str()))];
    components.push_back(k.first);
    cstoich["Liquid," + k.first] = {{"ACTIVERXN", {"R"}}};
    fixed["Liquid," + k.first] = {{"COEF", {{"R", k.second}}}};
    z["Liquid," + k.first] = 1.0 / static_cast<double>(coefficients.size());
    mws[k.first] = data.mw;
  }
  return {
      {"model", "KORRXNCONTAINER"},
      {"components", components},
      {"structures",
       {{"IRXNCFG",
         {{"class", "KORRXNCFG"},
          {"set",
           {{"RXNSET", {"R"}},
            {"NCLS", 1},
            {"NCONCTYPE", 1},
            {"RXNLIST", {{"1", "R"}}},
            {"ACTIVECLS", {{"1", "PowerLaw"}}},
            {"RXNCLS", {{"R,1", 1}, {"R,2", 1}}},
            {"ACTIVECONCTYPE", {{"1,1", "Liquid"}, {"1,2", "Molarity"}}},
            {"CLSCONCTYPE", {{"1", 1}}},
            {"RXNCONCTYPE", {{"R", 1}}},
            {"RXNPARAM",
             {{"R",
               {{"PHASE", "Liquid"}, {"ACTIVECOMPS", reactants}, {"REACTANTS", reactants}, {"PRODUCTS", products}}}}},
            {"CSTOICH", cstoich}}},
          {"fix", {{"RXNPARAM", {{"R", {{"PRE_EXP", 0.5}}}}}, {"CSTOICH", fixed}}}}}}},
      {"choose", {{"IRXNMODEL", "KORRXNMODEL"}, {"IRXNCFGMODEL", "KORRXNCFGMODEL"}}},
      {"set", {{"IMAXCFGS", 1}, {"IRXNMODEL.ICFG", 1}}},
      {"fix",
       {{"IRXNMODEL", {{"T", 60.0}, {"P", 1.0}, {"RHO", {{"Liquid", 10.0}}}, {"HOLDUP", {{"Liquid", 1.0}}}, {"Z", z}}},
        {"IRXNCFGMODEL.1", {{"MWS", mws}}}}}};
}

// Where the case gives the molar weights: a reaction that loses mass,
// coefficients whose signs contradict REACTANTS and PRODUCTS, and a molar
// weight in kg/mol each warn, naming the reaction or component and the
// amount; the README's case draws none. The balance is judged by the
// property data's molecular weights, which see hydrogen left out of a large
// reaction and forgive the case's rounded ones; a component on both sides
// takes either sign.
TEST(ReactionCase, UnbalancedReactionsWarn) {
  auto coef = [](json& c, const char* component) -> json& {
    return c["structures"]["IRXNCFG"]["fix"]["CSTOICH"][std::string("Vapor,") + component]["COEF"]["MEOH"];
  };
  struct Row {
    const char* what;
    std::function<void(json&)> change;
    std::vector<std::string> warnings;
  };
  const std::vector<Row> rows = {
      {"the README's case", [](json&) {}, {}},
      {"CO's coefficient -2",
       [&](json& c) { coef(c, "CARBON-MONOXIDE") = -2.0; },
       {"reaction MEOH: its coefficients do not balance mass: the sum of COEF times the molecular weights of the "
        "property data is -28.01 kg per kmol of reaction, not 0 (it loses 28.01 kg per kmol): check its "
        "CSTOICH(phase, component).COEF(MEOH)"}},
      // 20 CO + 40 H2 -> 20 methanol turns over 641 kg/kmol: one H2 short
      // is 0.3% of it.
      {"a hydrogen short in a reaction twenty times as large",
       [&](json& c) {
         coef(c, "CARBON-MONOXIDE") = -20.0;
         coef(c, "HYDROGEN") = -39.0;
         coef(c, "METHANOL") = 20.0;
       },
       {"reaction MEOH: its coefficients do not balance mass: the sum of COEF times the molecular weights of the "
        "property data is 2.016 kg per kmol of reaction, not 0 (it makes 2.016 kg per kmol): check its "
        "CSTOICH(phase, component).COEF(MEOH)"}},
      {"the signs turned",
       [&](json& c) {
         coef(c, "CARBON-MONOXIDE") = 1.0;
         coef(c, "HYDROGEN") = 2.0;
         coef(c, "METHANOL") = -1.0;
       },
       {"reaction MEOH: the sign of its COEF contradicts its REACTANTS and PRODUCTS for CARBON-MONOXIDE (+1, a "
        "reactant), HYDROGEN (+2, a reactant), METHANOL (-1, a product): a reactant's coefficient is negative, a "
        "product's positive; check its CSTOICH(phase, component).COEF(MEOH)"}},
      {"a molar weight in kg/mol",
       [](json& c) { c["fix"]["IRXNCFGMODEL.1"]["MWS"]["CARBON-MONOXIDE"] = 0.028; },
       {"component CARBON-MONOXIDE: its molar weight IRXNCFGMODEL.1.MWS.CARBON-MONOXIDE is 0.028, far from the 28.01 "
        "kg/kmol of the property data, as if given in kg/mol (molar weights are in kg/kmol): fix "
        "IRXNCFGMODEL.1.MWS.CARBON-MONOXIDE at 28.01"}},
      {"molar weights rounded as typed",
       [](json& c) {
         c["fix"]["IRXNCFGMODEL.1"]["MWS"] = {{"CARBON-MONOXIDE", 28.0}, {"HYDROGEN", 2.0}, {"METHANOL", 32.04}};
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json c = qvtest::ReadmeReactionCase();
    row.change(c);
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(qvhost::CaseWarnings(s.Host()), row.warnings);
  }
  const std::string ea = "ETHYL-ACETATE", w = "WATER", et = "ETHANOL", aa = "ACETIC-ACID", co = "CARBON-MONOXIDE",
                    co2 = "CARBON-DIOXIDE", h2 = "HYDROGEN";
  struct Sides {
    const char* what;
    json c;
    std::vector<std::string> warnings;
  };
  const Sides sides[] = {
      {"acetic acid, on both sides, made",
       OneLiquidReaction({{ea, -1.0}, {w, -1.0}, {et, 1.0}, {aa, 1.0}}, {ea, w, aa}, {et, aa}),
       {}},
      {"water, on both sides, spent",
       OneLiquidReaction({{co, -1.0}, {w, -1.0}, {co2, 1.0}, {h2, 1.0}}, {co, w}, {co2, h2, w}),
       {}},
      {"water, on both sides, beside CO's sign turned",
       OneLiquidReaction({{co, 1.0}, {w, -1.0}, {co2, 1.0}, {h2, 1.0}}, {co, w}, {co2, h2, w}),
       {"reaction R: the sign of its COEF contradicts its REACTANTS and PRODUCTS for CARBON-MONOXIDE (+1, a "
        "reactant): a reactant's coefficient is negative, a product's positive; check its CSTOICH(phase, "
        "component).COEF(R)",
        "reaction R: its coefficients do not balance mass: the sum of COEF times the molecular weights of the "
        "property data is 56.02 kg per kmol of reaction, not 0 (it makes 56.02 kg per kmol): check its "
        "CSTOICH(phase, component).COEF(R)"}},
  };
  for (const Sides& row : sides) {
    SCOPED_TRACE(row.what);
    ModelSystem s(qvtest::kCaseModel, row.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(qvhost::CaseWarnings(s.Host()), row.warnings);
  }
}

// An equilibrium whose whole state is fixed leaves its RATE to no
// equation. Its stop offers what solves: fix RATE and free T, which the
// equilibrium gives (the README's, at 10,000 / (20 + ln KEQ) K with KEQ =
// 0.1 / (0.3 * 0.6^2)), and with KEQ left at 1, free T only once KEQCOEF is
// fixed. It offers no participant's fraction: freed in T's place, one stops
// even from its answer.
TEST(ReactionCase, TheEquilibriumsAdviceSolves) {
  const json readme = qvtest::ReadmeReactionOfClass("Equil");
  ASSERT_FALSE(readme.is_null());
  json stateFixed = readme;
  stateFixed["fix"]["IRXNMODEL"]["T"] = 228.7815;
  stateFixed["fix"]["IRXNMODEL"].erase("RATE");
  stateFixed.erase("guess");
  json keqLeft = stateFixed;
  keqLeft["structures"]["IRXNCFG"]["fix"]["RXNPARAM"]["MEOH"].erase("KEQCOEF");
  const std::string fixRate = "fix IRXNMODEL.RATE.MEOH and free IRXNMODEL.T";
  struct Row {
    const char* what;
    json c;
    std::string advice;
  };
  const std::vector<Row> rows = {
      {"the state fixed", stateFixed, fixRate + ", which the equilibrium then gives"},
      {"KEQ left at 1", keqLeft, fixRate + " once its KEQCOEF are fixed (above), which the equilibrium then gives"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem s(qvtest::kCaseModel, row.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const std::vector<std::string> causes = qvhost::ReactionStopCauses(s.Host());
    ASSERT_FALSE(causes.empty());
    const std::string& cause = causes.back();
    EXPECT_NE(cause.find(row.advice), std::string::npos) << cause;
    EXPECT_EQ(cause.find("IRXNMODEL.Z."), std::string::npos) << cause;
  }
  // Followed, either advice is the README's case.
  ModelSystem followed(qvtest::kCaseModel, readme);
  ASSERT_TRUE(followed.Ok()) << followed.Error();
  ASSERT_TRUE(followed.Solve().converged);
  const double kelvin = 10000.0 / (20.0 + std::log(0.1 / (0.3 * 0.6 * 0.6)));
  EXPECT_NEAR(followed.Value("IRXNMODEL.T"), kelvin - 273.15, 1e-6);
}

}  // namespace
