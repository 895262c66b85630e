// What a case that cannot be set up is told: the cause, in the case's own
// terms, and what to do. Each case is set up as qvhost sets it up (the
// component check, then the case from the directory of the real file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"
#include "support/ReadmeCases.h"
#include "support/ScratchTree.h"

#if !QV_WINDOWS
#include <sys/stat.h>
#endif

namespace casemessages {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string SetUpMessage(const json& document, const std::string& directory = "", const std::string& model = "") {
  qvhost::System system(qvtest::Library());
  try {
    qvhost::CheckComponentNames(document);
    qvhost::SetUpCase(system, document, model, directory);
  } catch (const qvhost::HostError& error) {
    return error.what();
  }
  return "";
}

json Example(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

struct Row {
  const char* what;
  json document;
  std::string says;  // the whole message; "" where the case is set up
};

void ExpectMessages(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SetUpMessage(row.document), row.says);
  }
}

json With(json document, const json& patch) {
  document.merge_patch(patch);
  return document;
}

// A key of the case in other letters is named as such; one near no key, and
// a path whose first step is no object of the model, get the names there
// are. A name near one keeps its nearest names where the rest of its path
// fits them.
TEST(CaseMessages, KeysAndPathsNameWhatThereIs) {
  const json vapour = Example("props_vapor_air.json");
  const std::string keys =
      "(a case's keys are model, components, component_options, component_lists, structures, choose, globals, set, "
      "bounds, fix, guess)";
  ExpectMessages({
      {"Fix", With(vapour, {{"Fix", {{"T", 25.0}}}}),
       "case: unknown key \"Fix\": the case's keys are written in lower case; did you mean fix?"},
      {"FIX", With(vapour, {{"FIX", json::object()}}),
       "case: unknown key \"FIX\": the case's keys are written in lower case; did you mean fix?"},
      {"Guess", With(vapour, {{"Guess", json::object()}}),
       "case: unknown key \"Guess\": the case's keys are written in lower case; did you mean guess?"},
      {"SET", With(vapour, {{"SET", json::object()}}),
       "case: unknown key \"SET\": the case's keys are written in lower case; did you mean set?"},
      {"xyz", With(vapour, {{"xyz", 1}}), "case: unknown key \"xyz\" " + keys},
      {"fixed", With(vapour, {{"fixed", json::object()}}), "case: unknown key \"fixed\"; did you mean fix?"},
      // Held within component_options, but a third of it: another thing.
      {"options", With(vapour, {{"options", json::object()}}),
       "case: unknown key \"options\": a model's settings go under \"set\", its fixed values under \"fix\" " + keys},
      {"an unknown first step", With(vapour, {{"fix", {{"FOO.BAR", 1.0}}}}),
       "case: fix.FOO: no such variable (the model holds the objects GLOBALPROPMODE, Y, SFLOWC)"},
      {"a near first step", With(vapour, {{"fix", {{"YY.NITROGEN", 1.0}}}}),
       "case: fix.YY: no such variable; did you mean Y?"},
      // Y.BAR would be refused in its turn.
      {"a near first step the rest of the path does not fit", With(vapour, {{"fix", {{"YY.BAR", 1.0}}}}),
       "case: fix.YY: no such variable (the model holds the objects GLOBALPROPMODE, Y, SFLOWC)"},
      {"a step below an object", With(vapour, {{"fix", {{"Y.NOPE", 1.0}}}}),
       "case: fix.Y.NOPE: no such variable (Y has the elements NITROGEN, OXYGEN, CARBON-DIOXIDE)"},
  });
}

// A part of another model named as the case's model is named a part, with
// the models of the library that hold it and what to run instead.
TEST(CaseMessages, APartNamedAsTheModelNamesItsHolders) {
  const std::string flash2 =
      "case: model: PROPS_FLASH2_EXT is a part of another model, not one a case runs by itself (it reaches EFFTYPE, "
      "HL, HV, LF, MWV, P and 5 more of the model that holds it): no model of the library holds it; run "
      "PROPS_FLASH2 in its place, a model that owns what it reaches";
  ExpectMessages({
      {"a flash of an enclosing model's stream",
       With(Example("flash2-hydrocarbons-tp.json"), {{"model", "PROPS_FLASH2_EXT"}}), flash2},
      {"in other letters", With(Example("flash2-hydrocarbons-tp.json"), {{"model", "props_flash2_ext"}}), flash2},
      {"the reaction model a holder takes",
       {{"model", "KORRXNMODEL"}, {"components", {"WATER"}}, {"choose", {{"IRXNCFGMODEL", "KORRXNCFGMODEL"}}}},
       "case: model: KORRXNMODEL is a part of another model, not one a case runs by itself (it reaches "
       "IRXNCFGMODEL of the model that holds it): KORRXNCONTAINER as IRXNMODEL holds it; run KORRXNCONTAINER with "
       "\"choose\": {\"IRXNMODEL\": \"KORRXNMODEL\"}"},
      {"a rate held by another part",
       {{"model", "POWERLAWRXNRATE"}, {"components", {"WATER"}}},
       "case: model: POWERLAWRXNRATE is a part of another model, not one a case runs by itself (it reaches CATEFF, "
       "CLSDIST, DRVFORCE, DRVFORCETERM, DRVFORCETERMREV, HOLDUP and 16 more of the model that holds it): "
       "KORRXNDISTUNION as POWERLAW holds it; run KORRXNCONTAINER, which holds it further in"},
  });
  // Parts that reach nothing (a class a holder declares, and its bases) name
  // the holder and the class to choose there: a base the library derives a
  // class from holds none of the reactions.
  qvhost::System system(qvtest::Library());
  EXPECT_EQ(qvhost::PartOfAnotherModel(system, "KORRXNCFGMODEL"),
            "KORRXNCFGMODEL is a part of another model, not one a case runs by itself: KORRXNCONTAINER as "
            "IRXNCFGMODEL holds it; run KORRXNCONTAINER with \"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}");
  EXPECT_EQ(qvhost::PartOfAnotherModel(system, "korrxnbasemodel"),
            "KORRXNBASEMODEL is a part of another model, not one a case runs by itself: KORRXNCONTAINER as IRXNMODEL "
            "holds it; run KORRXNCONTAINER with \"choose\": {\"IRXNMODEL\": \"KORRXNMODEL\"}, KORRXNMODEL being the "
            "library's class derived from it");
  EXPECT_NE(qvhost::PartOfAnotherModel(system, "KORRXNBASECFGMODEL")
                .find("run KORRXNCONTAINER with \"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}"),
            std::string::npos);
  // A model the caller names (a test's stage around the flash) is taken as
  // given: what fails is what the set-up meets.
  const std::string given = SetUpMessage(Example("flash2-hydrocarbons-tp.json"), "", "PROPS_FLASH2_EXT");
  EXPECT_EQ(given.find("is a part of another model"), std::string::npos) << given;
}

// One species under two of the names the routines know it by (its name in
// other spellings, its formula, its CAS number) would be two components with
// fractions of their own: refused, naming both, in the case's components
// and in every component list. The same name twice keeps its message.
TEST(CaseMessages, OneSpeciesUnderTwoNamesIsRefused) {
  const json flash = Example("flash2-hydrocarbons-tp.json");
  auto components = [&](const json& names) { return With(flash, {{"components", names}}); };
  ExpectMessages({
      {"by formula", components({"BENZENE", "C6H6", "TOLUENE", "N-HEXANE"}),
       "case: components: BENZENE and C6H6 name one species (BENZENE): give it once"},
      {"hyphen and underscore", components({"BENZENE", "N-HEXANE", "TOLUENE", "N_HEXANE"}),
       "case: components: N-HEXANE and N_HEXANE name one species (N-HEXANE): give it once"},
      {"by CAS number", components({"71-43-2", "TOLUENE", "BENZENE"}),
       "case: components: 71-43-2 and BENZENE name one species (BENZENE): give it once"},
      {"in other letters", components({"BENZENE", "benzene"}), "case: components: benzene is given twice"},
      {"in a component list", With(flash, {{"component_lists", {{"L1", {"N-HEXANE", "n hexane"}}}}}),
       "case: component_lists.L1: N-HEXANE and n hexane name one species (N-HEXANE): give it once"},
      {"a list of distinct species", With(flash, {{"component_lists", {{"L1", {"N-HEXANE", "benzene"}}}}}), ""},
  });
}

// A structures file that is no regular file says what it is, as the case
// file does, with the path searched: through a link to the case, beside
// the file the link names.
TEST(CaseMessages, AStructuresFileThatIsNoFileSaysWhatItIs) {
  const qvtest::ScratchTree s("qv-case-messages-");
  json gas = Example("reaction-gas-reactor.json");
  auto caseNaming = [&](const std::string& name, const std::string& structures) {
    json c = gas;
    c["structures"] = structures;
    s.Write("real/" + name, c.dump());
  };
  caseNaming("dangling.json", "dangling");
  caseNaming("folder.json", "folder");
  caseNaming("missing.json", "absent.json");
  fs::create_directories(s.root / "real/folder");
  if (!s.Link("real/dangling", "nothere.json") || !s.Link("other/missing.json", "../real/missing.json"))
    GTEST_SKIP() << "no symbolic links here";
  struct FileRow {
    const char* what;
    std::string casePath;
    std::string says;
  };
  const std::string head = "case: structures (";
  std::vector<FileRow> rows = {
      {"a link to nothing", "real/dangling.json",
       head + "dangling): is not a file beside the case: " + s.Path("real/dangling") +
           " is a link to nothere.json, which does not exist"},
      {"a directory", "real/folder.json",
       head + "folder): is not a file beside the case: " + s.Path("real/folder") +
           " is a directory, not a regular file"},
      {"no file, through a link to the case", "other/missing.json",
       head + "absent.json): is not a file beside the case: cannot read " + s.Path("real/absent.json") + ": " +
           qvcompat::ErrorText(ENOENT)},
  };
#if !QV_WINDOWS
  // Where the system's own reasons (and devices and FIFOs) are POSIX ones.
  caseNaming("loop.json", "loop");
  ASSERT_TRUE(s.Link("real/loop", "loop"));
  rows.push_back({"a loop of links", "real/loop.json",
                  head + "loop): is not a file beside the case: cannot read " + s.Path("real/loop") + ": " +
                      qvcompat::ErrorText(ELOOP)});
  caseNaming("device.json", "device");
  ASSERT_TRUE(s.Link("real/device", "/dev/null"));
  rows.push_back(
      {"a device", "real/device.json",
       head + "device): is not a file beside the case: " + s.Path("real/device") + " is a device, not a regular file"});
  caseNaming("fifo.json", "fifo");
  ASSERT_EQ(::mkfifo(s.Path("real/fifo").c_str(), 0600), 0);
  rows.push_back(
      {"a FIFO", "real/fifo.json",
       head + "fifo): is not a file beside the case: " + s.Path("real/fifo") + " is a FIFO, not a regular file"});
#endif
  for (const FileRow& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = s.Path(row.casePath);
    EXPECT_EQ(SetUpMessage(qvhost::ReadCase(path), qvhost::CaseDirectoryOf(path)), row.says);
  }
}

// A dew point given X where it takes Y (and a bubble point the mirror):
// the equation left with only fixed variables names them, and the array of
// unknowns to fix in their place.
TEST(CaseMessages, AFixedArrayInPlaceOfAnotherNamesBoth) {
  auto swapped = [](const std::string& name, const char* given, const char* taken) {
    json document = Example(name);
    document["fix"][taken] = document["fix"][given];
    document["fix"].erase(given);
    document["guess"].erase(taken);
    qvhost::System system(qvtest::Library());
    qvhost::SetUpCase(system, document);
    system.Build();
    return qvhost::SolveNewton(system).message;
  };
  EXPECT_EQ(swapped("dew2-hydrocarbons.json", "Y", "X"),
            "the Jacobian is structurally singular: no unknown appears in Equilibrium2 (row 3), which uses only the "
            "fixed X.BENZENE, X.TOLUENE, X.N-HEXANE: fix Y in place of X; no equation is left to determine T");
  EXPECT_NE(swapped("bub2-hydrocarbons.json", "X", "Y").find("fix X in place of Y"), std::string::npos);
}

// Every name a message suggests is one the same place takes: the case that
// follows it is set up, where following the name once suggested was refused
// again (MW, an array of phases, for the configuration's MWS; a part near
// a model's name; a class the holder does not take); a component's formula
// names its component; and the model's words after the host's lead suggest
// nothing the host refuses.
TEST(CaseMessages, ANameSuggestedIsOneThePlaceTakes) {
  json reactor = Example("reaction-gas-reactor.json");
  reactor["structures"] = Example("shared/methanol-reactions.json");
  const std::string kMws = "fix.IRXNCFGMODEL.1.MWS";
  const json mws = reactor["fix"]["IRXNCFGMODEL.1"]["MWS"];
  auto moved = [&](const std::string& into) {
    json c = reactor;
    c["fix"]["IRXNCFGMODEL.1"].erase("MWS");
    c["fix"]["IRXNMODEL"][into] = mws;
    return c;
  };
  auto reaction = [&](const char* field, const json& list) {
    json c = reactor;
    c["structures"]["IRXNCFG"]["set"]["RXNPARAM"]["MEOH"][field] = list;
    return c;
  };
  auto chosen = [&](const char* holder, const char* cls) { return With(reactor, {{"choose", {{holder, cls}}}}); };
  const std::string model = "ExecuteAssignments of IRXNCFG failed (result -2): IRXNCFG: ";
  const std::string list =
      "which is not in the component list (CARBON-MONOXIDE, WATER, CARBON-DIOXIDE, HYDROGEN and "
      "METHANOL): name one of its components or take it out of ";
  const std::string write = ", a component of the case under that name: write ";
  const std::string one = " (the models know a component by the one name the case gives it); what failed then: ";
  struct Suggestion {
    const char* what;
    json mistake;
    std::string says;
    json followed;  // the case as the message has it written
    json refused;   // a name near the mistake the place refuses, or null
  };
  const Suggestion rows[] = {
      {"a configuration's variable under the reaction model", moved("MWS"),
       "case: fix.IRXNMODEL.MWS: no such variable (MWS is not IRXNMODEL's: give it as " + kMws + ")", reactor,
       moved("MW")},
      {"a near name that takes the value", With(reactor, {{"fix", {{"IRXNMODEL", {{"HOLDUPS", {{"Vapor", 0.8}}}}}}}}),
       "case: fix.IRXNMODEL.HOLDUPS: no such variable; did you mean HOLDUP?", reactor, nullptr},
      {"a formula written as its groups", reaction("PRODUCTS", {"CH3OH"}),
       "case: structures.IRXNCFG.set.RXNPARAM.MEOH.PRODUCTS: \"CH3OH\" names METHANOL" + write + "METHANOL" + one +
           model + "PRODUCTS of reaction \"MEOH\" names component \"CH3OH\", " + list + "PRODUCTS",
       reactor, With(reactor, {{"components", {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "CH3OH"}}})},
      {"a formula beside the name", reaction("ACTIVECOMPS", {"CARBON-MONOXIDE", "H2"}),
       "case: structures.IRXNCFG.set.RXNPARAM.MEOH.ACTIVECOMPS: \"H2\" names HYDROGEN" + write + "HYDROGEN" + one +
           model + "ACTIVECOMPS of reaction \"MEOH\" names component \"H2\", " + list + "ACTIVECOMPS",
       reactor,
       With(reactor, {{"components", {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "METHANOL", "H2"}}})},
      {"a species the components leave out", reaction("REACTANTS", {"CARBON-MONOXIDE", "METHANE"}),
       "case: structures.IRXNCFG.set.RXNPARAM.MEOH.REACTANTS: \"METHANE\" is not one of the case's components: add "
       "it to \"components\", or leave it out; what failed then: " +
           model + "REACTANTS of reaction \"MEOH\" names component \"METHANE\", " + list + "REACTANTS",
       With(reaction("REACTANTS", {"CARBON-MONOXIDE", "METHANE"}),
            {{"components", {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "METHANOL", "METHANE"}}}),
       nullptr},
      {"a model near a part", With(reactor, {{"model", "KORRXNMODL"}}),
       "case: model: unknown model KORRXNMODL (qvhost list names the models)", reactor,
       With(reactor, {{"model", "KORRXNMODEL"}})},
      {"a model near a model", With(reactor, {{"model", "KORRXNCONTAINR"}}),
       "case: model: unknown model KORRXNCONTAINR; did you mean KORRXNCONTAINER? (qvhost list names the models)",
       reactor, nullptr},
      {"a class near one the holder refuses", chosen("IRXNMODEL", "KORRXNCFGMODL"),
       "case: choose.IRXNMODEL: unknown class KORRXNCFGMODL (KORRXNMODEL fits)", reactor,
       chosen("IRXNMODEL", "KORRXNCFGMODEL")},
  };
  for (const Suggestion& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SetUpMessage(row.mistake), row.says);
    EXPECT_EQ(SetUpMessage(row.followed), "");
    if (!row.refused.is_null()) {
      EXPECT_NE(SetUpMessage(row.refused), "");
    }
  }
  // The file the structures come from, beside the case, is read for the
  // cause as the inline ones are.
  const qvtest::ScratchTree s("qv-case-suggests-");
  json file = reactor["structures"];
  file["IRXNCFG"]["set"]["RXNPARAM"]["MEOH"]["ACTIVECOMPS"] = {"CARBON-MONOXIDE", "H2"};
  s.Write("reactions.json", file.dump());
  const std::string says = SetUpMessage(With(reactor, {{"structures", "reactions.json"}}), s.root.string());
  EXPECT_EQ(says.rfind("case: structures.IRXNCFG.set.RXNPARAM.MEOH.ACTIVECOMPS: \"H2\" names HYDROGEN" + write, 0), 0u)
      << says;
}

// Each key of the README reaction's configuration, misspelt in its "set"
// or "fix", leads the message with the name meant, before what the models
// make of the rest: a misspelt RXNSET leaves every array over the reactions
// empty, and its elements given in the case wait for it. The first through
// qvhost as a user runs it, the rest set up as qvhost sets them up.
TEST(CaseMessages, AMisspeltKeyOfAStructureIsAnsweredFirst) {
  const json readme = qvtest::ReadmeReactionCase();
  ASSERT_EQ(SetUpMessage(readme), "");
  json rxnsets = readme;
  json& set = rxnsets["structures"]["IRXNCFG"]["set"];
  set["RXNSETS"] = set["RXNSET"];
  set.erase("RXNSET");
  const qvtest::ProgramRun run = qvtest::RunQvhost(rxnsets, "misspelt-rxnset");
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err, "qvhost: case: structures.IRXNCFG.set.RXNSETS: no such property; did you mean RXNSET?\n");

  // The keys that name properties, not elements (a reaction, a component,
  // an index), each with its path below the section.
  const json& components = readme["components"];
  auto element = [&](const std::string& key) {
    return key == "MEOH" || key.find(',') != std::string::npos ||
           key.find_first_not_of("0123456789") == std::string::npos ||
           std::find(components.begin(), components.end(), key) != components.end();
  };
  std::vector<std::vector<std::string>> paths;
  std::function<void(const json&, std::vector<std::string>)> walk = [&](const json& at, std::vector<std::string> path) {
    if (!at.is_object()) return;
    for (const auto& item : at.items()) {
      path.push_back(item.key());
      if (!element(item.key())) paths.push_back(path);
      walk(item.value(), path);
      path.pop_back();
    }
  };
  for (const char* section : {"set", "fix"}) {
    paths.clear();
    walk(readme["structures"]["IRXNCFG"][section], {});
    ASSERT_FALSE(paths.empty()) << section;
    for (const std::vector<std::string>& path : paths) {
      const std::string& key = path.back();
      const std::string wrong = key.back() == 'S' ? key.substr(0, key.size() - 1) : key + "S";
      json c = readme;
      json* at = &c["structures"]["IRXNCFG"][section];
      std::string place = std::string("structures.IRXNCFG.") + section;
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        at = &(*at)[path[i]];
        place += "." + path[i];
      }
      (*at)[wrong] = (*at)[key];
      at->erase(key);
      place += "." + wrong;
      SCOPED_TRACE(place);
      const std::string said = SetUpMessage(c);
      const std::string lead = "case: " + place +
                               (std::string(section) == "set" ? ": no such property" : ": no such variable") +
                               "; did you mean ";
      ASSERT_EQ(said.rfind(lead, 0), 0u) << said;
      // The names offered: "A?", "A or B?", "A, B or C?".
      std::string offered = said.substr(lead.size(), said.find('?', lead.size()) - lead.size());
      for (const char* joint : {" or ", ", "})
        for (std::size_t j; (j = offered.find(joint)) != std::string::npos;)
          offered.replace(j, std::string(joint).size(), "|");
      EXPECT_NE(("|" + offered + "|").find("|" + key + "|"), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace casemessages
