// Messages that lead with the cause: a newcomer's slip named in the case's
// own terms, with what to write in its place. Each case is set up in
// process, as qvhost sets it up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "qvhost/ReactionWarnings.h"
#include "qvhost/System.h"
#include "support/Harness.h"
#include "support/ReadmeCases.h"
#include "support/ScratchTree.h"

namespace casecause {
namespace {

using nlohmann::json;

json ExampleCase(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

json Patched(json document, const json& patch) {
  document.merge_patch(patch);
  return document;
}

struct CauseRow {
  const char* what;
  json document;
  std::string says;  // the whole message
};

void ExpectCauses(const std::vector<CauseRow>& rows) {
  for (const CauseRow& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(qvtest::SetUpError(row.document), row.says);
  }
}

// A part of the reaction container named as the case's model, whose case
// fails, leads with the model that holds it and what to run, then what
// failed; a structure given as the whole "structures" object, or with the case's own sections, and a case's section or
// setting given in another, name where they belong.
TEST(CaseCause, WhatStandsInTheWrongPlaceSaysWhere) {
  const json reaction = qvtest::ReadmeReactionCase();
  const json flash = ExampleCase("flash2-hydrocarbons-tp.json");
  json structure = reaction;
  structure["structures"] = reaction["structures"]["IRXNCFG"];
  json bounded = reaction;
  bounded["structures"]["IRXNCFG"]["bounds"] = {{"NCLS", {0, 1}}};
  // Its components and structures alone, and a value it lacks.
  json bare = reaction;
  for (const char* key : {"choose", "set", "fix"}) bare.erase(key);
  const std::string holder = " is a part of another model, not one a case runs by itself: KORRXNCONTAINER as ";
  const std::string reactionModel = "case: model: KORRXNBASEMODEL" + holder +
                                    "IRXNMODEL holds it; run KORRXNCONTAINER with \"choose\": {\"IRXNMODEL\": "
                                    "\"KORRXNMODEL\"}, KORRXNMODEL being the library's class derived from it";
  const std::string cfgModel = "case: model: KORRXNCFGMODEL" + holder +
                               "IRXNCFGMODEL holds it; run KORRXNCONTAINER with \"choose\": {\"IRXNCFGMODEL\": "
                               "\"KORRXNCFGMODEL\"}";
  const std::string baseCfgModel = "case: model: KORRXNBASECFGMODEL" + holder +
                                   "IRXNCFGMODEL holds it; run KORRXNCONTAINER with \"choose\": {\"IRXNCFGMODEL\": "
                                   "\"KORRXNCFGMODEL\"}, KORRXNCFGMODEL being the library's class derived from it";
  const std::string noHolder = "; what failed then: choose.IRXNCFGMODEL: no such holder in ";
  ExpectCauses({
      {"KORRXNBASEMODEL with the container's entries", Patched(reaction, {{"model", "KORRXNBASEMODEL"}}),
       reactionModel + noHolder + "KORRXNBASEMODEL"},
      {"KORRXNCFGMODEL with the container's entries", Patched(reaction, {{"model", "KORRXNCFGMODEL"}}),
       cfgModel + noHolder + "KORRXNCFGMODEL"},
      {"KORRXNBASECFGMODEL with the container's entries", Patched(reaction, {{"model", "KORRXNBASECFGMODEL"}}),
       baseCfgModel + noHolder + "KORRXNBASECFGMODEL"},
      {"KORRXNBASECFGMODEL fixing what it lacks",
       Patched(bare, {{"model", "KORRXNBASECFGMODEL"}, {"fix", {{"T", 250.0}}}}),
       baseCfgModel + "; what failed then: fix.T: no such variable (the model has IRXNCFG, MWS, BEDVOIDAGE, "
                      "CATDENSITY)"},
      {"one structure as the structures", structure,
       "case: structures: holds one structure (of class KORRXNCFG) where structures keyed by their names are "
       "wanted: give it under the name the models look for, as {\"IRXNCFG\": {\"class\": \"KORRXNCFG\", ...}}"},
      {"a structure's bounds", bounded,
       "case: structures.IRXNCFG: unknown key \"bounds\": a structure takes \"class\", \"set\" and \"fix\"; "
       "\"bounds\" is a key of the case's top level, for the model's paths"},
      {"bounds under fix", Patched(flash, {{"fix", {{"bounds", {{"T", {0, 100}}}}}}}),
       "case: fix.bounds: no such variable (\"bounds\" is a key of the case's top level: give it there, not under "
       "fix)"},
      {"bounds under guess", Patched(flash, {{"guess", {{"bounds", {{"T", {0, 100}}}}}}}),
       "case: guess.bounds: no such variable (\"bounds\" is a key of the case's top level: give it there, not under "
       "guess)"},
      {"an option under fix", Patched(flash, {{"fix", {{"PROPMODE", "Rigorous"}}}}),
       "case: fix.PROPMODE: is a setting, not a variable: give it under set"},
  });
}

// A key the case gave that no path took, a default that sets a bound, and a
// formula written in groups lead the message, before what failed for them.
TEST(CaseCause, TheCaseEntryBehindAFailureLeads) {
  const json reaction = qvtest::ReadmeReactionCase();
  json oneIndex = reaction;
  oneIndex["structures"]["IRXNCFG"]["set"]["RXNCLS"] = {{"MEOH", 1}};
  json nested = reaction;
  nested["structures"]["IRXNCFG"]["set"]["RXNCLS"] = {{"MEOH", {{"1", 1}, {"2", 1}}}};
  const std::string rxncls =
      "case: structures.IRXNCFG.set.RXNCLS.MEOH: no such property (RXNCLS has the elements MEOH,1, MEOH,2); what "
      "failed then: ExecuteAssignments of IRXNCFG failed (result -2): IRXNCFG: RXNCLS(MEOH, 1) is 0, which is not in "
      "CLSSET (1 to NCLS = 1)";
  json selector = ExampleCase("signal-selector.json");
  selector.erase("set");
  json formula = reaction;
  formula["components"][2] = "CH3OH";
  const json leftOut = {
      {"model", "PROPS_FLASH2"},
      {"components", {"BENZENE", "TOLUENE"}},
      {"fix", {{"T", 90.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.4}, {"WATER", 0.1}}}}}};
  ExpectCauses({
      {"a composition naming a component the case left out", leftOut,
       "case: fix.Z.WATER: no such variable (Z has the elements BENZENE, TOLUENE): WATER is not one of the case's "
       "components: add it to \"components\", or leave it out"},
      {"RXNCLS by one index", oneIndex, rxncls},
      {"RXNCLS nested", nested, rxncls},
      {"NSIGNAL left at its default", selector,
       "case: fix.SELSIG: 2.3 lies outside the bounds [1, 2]: NSIGNAL, left at its default 2, sets that bound; give "
       "it under \"set\""},
      {"a formula in groups", formula,
       "case: components: unknown component CH3OH; the routines know a formula as its molecular formula, and CH3OH "
       "is that of METHANOL (CH4O): give the name or that formula"},
  });
  EXPECT_NO_THROW(qvhost::CheckComponentNames({{"components", {"CH4O", "C2H6O"}}}));
}

// A build that fails for a holder left to its default class names the
// "choose" entry that fills it; a pressure typed in bar on the export side
// (in Pa) is warned.
TEST(CaseCause, WhatTheCaseLeftOutIsNamed) {
  json reaction = qvtest::ReadmeReactionCase();
  reaction["choose"].erase("IRXNCFGMODEL");
  qvhost::System system(qvtest::Library());
  qvhost::SetUpCase(system, reaction);
  EXPECT_THROW(system.Build(), qvhost::HostError);
  EXPECT_EQ(qvhost::UnchosenHolders(system),
            "\"choose\" names no class for IRXNCFGMODEL (KORRXNCFGMODEL fits), whose default stands in: choose one, "
            "as \"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}");

  for (const double p : {1.01325, 101325.0}) {
    SCOPED_TRACE(p);
    json feed = ExampleCase("fennix-feed.json");
    feed["fix"]["EXPORT"]["P"] = p;
    qvhost::System fennix(qvtest::Library());
    qvhost::SetUpCase(fennix, feed);
    const std::vector<std::string> warnings = qvhost::ExportUnitWarnings(fennix);
    if (p < 1000.0)
      EXPECT_EQ(warnings, std::vector<std::string>{"the fixed EXPORT.P is 1.01325 Pa: the export side is in Pa, so a "
                                                   "pressure of 1.01325 bar is 101325 Pa"});
    else
      EXPECT_TRUE(warnings.empty());
  }
}

// A failure whose cause the case states leads with that cause: a component
// named by its formula where the components name it otherwise, a holder's
// class given under "set", and a reaction's name or class the model refuses
// while a path of the case waits on the settle that failed (the path is made
// by now, and is no cause).
TEST(CaseCause, AFailureLeadsWithTheCaseEntryThatCausedIt) {
  const json reaction = qvtest::ReadmeReactionCase();
  json formula = reaction;
  formula["structures"]["IRXNCFG"]["set"]["RXNPARAM"]["MEOH"]["ACTIVECOMPS"] = {"CARBON-MONOXIDE", "H2"};
  json renamed = json::parse(std::regex_replace(reaction.dump(), std::regex("MEOH"), "MEOH.1"));
  json liquid = ExampleCase("reaction-concentrations.json");
  liquid["structures"]["IRXNCFG"]["set"]["ACTIVECLS"] = {{"1", "Bogus"}};
  const std::string choose =
      "\"KORRXNCFGMODEL\" is a class, and a holder's class is chosen under \"choose\", not \"set\": give "
      "\"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}";
  ExpectCauses({
      {"ACTIVECOMPS by a formula", formula,
       "case: structures.IRXNCFG.set.RXNPARAM.MEOH.ACTIVECOMPS: \"H2\" names HYDROGEN, a component of the case under "
       "that name: write HYDROGEN (the models know a component by the one name the case gives it); what failed "
       "then: ExecuteAssignments of IRXNCFG failed (result -2): IRXNCFG: ACTIVECOMPS of reaction \"MEOH\" names "
       "component \"H2\", which is not in the component list (CARBON-MONOXIDE, HYDROGEN and METHANOL): name one of "
       "its components or take it out of ACTIVECOMPS"},
      {"a class under set", Patched(reaction, {{"set", {{"IRXNCFGMODEL", "korrxncfgmodel"}}}}),
       "case: set.IRXNCFGMODEL: \"korrxncfgmodel\" is a class, and a holder's class is chosen under \"choose\", not "
       "\"set\": give \"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}"},
      {"an element's class under set", Patched(reaction, {{"set", {{"IRXNCFGMODEL", {{"1", "KORRXNCFGMODEL"}}}}}}),
       "case: set.IRXNCFGMODEL.1: " + choose},
      {"a reaction named with a dot", renamed,
       "ExecuteAssignments of IRXNCFG failed (result -2): IRXNCFG: reaction name \"MEOH.1\" in RXNSET contains "
       "\".\", which separates the steps or indices of a case's paths: rename the reaction without \".\" or \",\""},
      {"a class none of the four", liquid,
       "ExecuteAssignments of IRXNCFG failed (result -2): IRXNCFG: ACTIVECLS(1) is \"Bogus\", which is none of "
       "\"PowerLaw\", \"LHHW\", \"GLHHW\" and \"Equil\""},
      // A text that names no component keeps the model's own words.
      {"a text no species", Patched(reaction, {{"set", {{"IRXNCFGMODEL", "NOSUCHCLASS"}}}}),
       "case: set.IRXNCFGMODEL: holds several values: give them as an object"},
  });
  // Water under its formula: the free-water model looks for it under the
  // default name of WATERID, and the build says which name to give.
  json water = ExampleCase("flash2w-water-alkanes-tp.json");
  water = json::parse(std::regex_replace(water.dump(), std::regex("\"WATER\""), "\"H2O\""));
  qvhost::System system(qvtest::Library());
  qvhost::SetUpCase(system, water);
  std::string failure;
  try {
    system.Build();
  } catch (const qvhost::HostError& error) {
    failure = error.what();
  }
  ASSERT_NE(failure.find("WATERID \"Water\" is not a component"), std::string::npos) << failure;
  EXPECT_EQ(qvhost::SpeciesNamedOtherwise(system, water, failure),
            "globals.WATERID: its default \"Water\" names the component the case calls H2O, and the models know a "
            "component by the one name the case gives it: call it Water in \"components\"");
  EXPECT_EQ(qvhost::SpeciesNamedOtherwise(system, water, "a failure that quotes no such name"), "");
}

// An over-specified case is told to free only what it fixed itself: the
// variables the model fixes (a flash's efficiencies and residuals) are no
// case's to free.
TEST(CaseCause, AnOverSpecifiedCaseNamesOnlyWhatItFixed) {
  json flash = ExampleCase("flash2-hydrocarbons-tp.json");
  flash["fix"]["VF"] = 0.5;
  flash["guess"].erase("VF");
  qvhost::System system(qvtest::Library());
  qvhost::SetUpCase(system, flash);
  system.Build();
  EXPECT_EQ(system.SquareProblem(),
            "the system is not square: 20 equations, 19 unknowns; it is over-specified: free 1 of the fixed variables "
            "its equations use (T, P, Z.BENZENE, Z.TOLUENE, Z.N-HEXANE, VF), each of which, freed, leaves its "
            "Jacobian structurally nonsingular (shown by a matching on its pattern, not tried)");
}

// A reaction no CSTOICH lists changes nothing, as one whose coefficients
// were all left at 0 does: both are warned once solved.
TEST(CaseCause, AReactionWithoutCoefficientsIsWarnedEitherWay) {
  const json reaction = qvtest::ReadmeReactionCase();
  json unlisted = reaction;
  unlisted["structures"]["IRXNCFG"]["set"].erase("CSTOICH");
  unlisted["structures"]["IRXNCFG"]["fix"].erase("CSTOICH");
  json unset = reaction;
  unset["structures"]["IRXNCFG"]["fix"].erase("CSTOICH");
  const struct {
    const char* what;
    json document;
    std::vector<std::string> warnings;
  } rows[] = {
      {"no CSTOICH",
       unlisted,
       {"reaction MEOH: no CSTOICH(phase, component) lists it in ACTIVERXN, so it has no coefficient COEF(MEOH) and "
        "changes no species' rate (COMPRATE): list it under the configuration's \"set\" and fix its coefficients "
        "under its \"fix\""}},
      {"every COEF left at 0",
       unset,
       {"reaction MEOH: every coefficient CSTOICH(phase, component).COEF(MEOH) was left at its default 0, so it "
        "changes no species' rate (COMPRATE): fix them under the configuration's \"fix\""}},
      {"the README's case", reaction, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    qvtest::ModelSystem s(qvtest::kCaseModel, row.document);
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(s.Solve().converged);
    EXPECT_EQ(qvhost::ZeroRateWarnings(s.Host()), row.warnings);
  }
}

// A case file mistyped is answered with the file whose name it gives but for
// its extension or letter case, before the names near it.
TEST(CaseCause, AMistypedCaseFileNamesTheFileItMeant) {
  const qvtest::ScratchTree tree("qv-case-cause-");
  tree.Write("flash.json", "{}");
  tree.Write("flush.json", "{}");
  struct Given {
    const char* name;
    const char* near;
  };
  const Given rows[] = {
      {"flash", "; did you mean flash.json?"},
      {"flash.jsn", "; did you mean flash.json?"},
      {"flash.txt", "; did you mean flash.json?"},
      {"Flash.json", "; did you mean flash.json? (file names are compared in their letter case)"},
      {"flsh.json", "; did you mean flash.json or flush.json?"},
  };
  // Where the file system folds letter case (Windows), Flash.json is
  // flash.json and opens.
  const bool folds = std::filesystem::exists(tree.Path("FLASH.JSON"));
  for (const Given& row : rows) {
    SCOPED_TRACE(row.name);
    if (folds && std::string(row.name) == "Flash.json") continue;
    std::string error;
    try {
      qvhost::ReadCase(tree.Path(row.name));
    } catch (const qvhost::HostError& e) {
      error = e.what();
    }
    const std::string near = row.near;
    ASSERT_GE(error.size(), near.size()) << error;
    EXPECT_EQ(error.substr(error.size() - near.size()), near) << error;
  }
}

}  // namespace
}  // namespace casecause
