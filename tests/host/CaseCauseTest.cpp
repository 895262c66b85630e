// Messages that lead with the cause: a newcomer's slip named in the case's
// own terms, with what to write in its place. Each case is set up in
// process, as qvhost sets it up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/Case.h"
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

// A part of the reaction container run with the container's "choose" or
// "set" names the model that holds it; a structure given as the whole
// "structures" object, or with the case's own sections, and a case's
// section or setting given in another, name where they belong.
TEST(CaseCause, WhatStandsInTheWrongPlaceSaysWhere) {
  const json reaction = qvtest::ReadmeReactionCase();
  const json flash = ExampleCase("flash2-hydrocarbons-tp.json");
  json structure = reaction;
  structure["structures"] = reaction["structures"]["IRXNCFG"];
  json bounded = reaction;
  bounded["structures"]["IRXNCFG"]["bounds"] = {{"NCLS", {0, 1}}};
  json bare = reaction;
  bare["model"] = "KORRXNCFGMODEL";
  bare.erase("choose");
  const std::string part = ", a part of another model: KORRXNCONTAINER as ";
  ExpectCauses({
      {"KORRXNCFGMODEL with choose", Patched(reaction, {{"model", "KORRXNCFGMODEL"}}),
       "case: choose.IRXNCFGMODEL: no such holder in KORRXNCFGMODEL" + part +
           "IRXNCFGMODEL holds it; run KORRXNCONTAINER in its place"},
      {"KORRXNBASEMODEL with choose", Patched(reaction, {{"model", "KORRXNBASEMODEL"}}),
       "case: choose.IRXNCFGMODEL: no such holder in KORRXNBASEMODEL" + part +
           "IRXNMODEL holds it; run KORRXNCONTAINER in its place"},
      {"KORRXNCFGMODEL with set", bare,
       "case: set.IMAXCFGS: no such property (the model has COMPONENTS, IRXNCFG, MWS, RXNACT, TOTALACT, RXNSTATUS); "
       "KORRXNCFGMODEL is a part of another model: KORRXNCONTAINER as IRXNCFGMODEL holds it; run KORRXNCONTAINER "
       "in its place"},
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
