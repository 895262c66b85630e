// The case file as the host finds and reads it: a key given twice in any
// letter case is refused in every section, and a case's structures file is
// taken from beside the file the case's path names, every link followed,
// never from outside that file's directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/System.h"
#include "support/Harness.h"
#include "support/ScratchTree.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A case set up as the host sets it up; the error, or "" when it was set up.
std::string CaseFileError(const json& document, const std::string& directory = "") {
  qvhost::System system(qvtest::Library());
  try {
    qvhost::CheckComponentNames(document);
    qvhost::SetUpCase(system, document, "", directory);
  } catch (const qvhost::HostError& error) {
    return error.what();
  }
  return "";
}

json ExampleCase(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

// A name matched as the host matches names counts once, whichever section
// gives it twice; the later key is named beside the one before it.
TEST(CaseFile, AKeyTwiceInOtherLetterCaseIsRefused) {
  const json flash = ExampleCase("flash2-hydrocarbons-pv.json");
  struct Row {
    const char* what;
    json change;
    const char* says;
  };
  const Row rows[] = {
      {"a global",
       {{"globals", {{"GLOBALFLASHBASIS", "Procedure"}, {"globalflashbasis", "Equation"}}}},
       "case: globals.globalflashbasis: is given twice (under \"GLOBALFLASHBASIS\" and under \"globalflashbasis\")"},
      {"a setting",
       {{"set", {{"PROPMODE", "Rigorous"}, {"propmode", "Local"}}}},
       "case: set.propmode: is given twice (under \"PROPMODE\" and under \"propmode\")"},
      {"a fixed value",
       {{"fix", {{"P", 1.0}, {"p", 2.0}}}},
       "case: fix.p: is given twice (under \"P\" and under \"p\")"},
      {"a start, by path and by object",
       {{"guess", {{"X.benzene", 0.3}}}},
       "case: guess.X.benzene: is given twice (under \"X\" and under \"X.benzene\")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json document = flash;
    document.merge_patch(row.change);
    EXPECT_EQ(CaseFileError(document), row.says);
  }
  // Each alone is taken.
  json once = flash;
  once["globals"] = {{"globalflashbasis", "Equation"}};
  EXPECT_EQ(CaseFileError(once), "");
}

// The reaction example lives in real/ with its structures file below it; a
// link to it from another folder finds that file, and the folder the link
// sits in gives none. A structures file that resolves outside the real
// case's folder is refused, through a link or not, even where a file of its
// name sits beside the link.
TEST(CaseFile, AStructuresFileIsTakenFromBesideTheRealCase) {
  const qvtest::ScratchTree s("qv-case-file-");
  json gas = ExampleCase("reaction-gas-reactor.json");
  const std::string reactions = ExampleCase("shared/methanol-reactions.json").dump();
  s.Write("real/case.json", gas.dump());
  s.Write("real/shared/methanol-reactions.json", reactions);
  json outside = gas;
  outside["structures"] = "out.json";
  s.Write("real/escape.json", outside.dump());
  s.Write("elsewhere/out.json", reactions);
  s.Write("other/out.json", reactions);
  if (!s.Link("other/case.json", "../real/case.json") || !s.Link("other/escape.json", "../real/escape.json") ||
      !s.Link("real/out.json", "../elsewhere/out.json"))
    GTEST_SKIP() << "no symbolic links here";

  struct Row {
    const char* what;
    std::string path;
    std::string says;  // "" where the case is set up
  };
  const Row rows[] = {
      {"the case itself", s.Path("real/case.json"), ""},
      {"the case through a link", s.Path("other/case.json"), ""},
      {"a structures file leading out", s.Path("real/escape.json"),
       "case: structures (out.json): out.json leads outside the case's directory"},
      {"a structures file leading out, through a link", s.Path("other/escape.json"),
       "case: structures (out.json): out.json leads outside the case's directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string directory = qvhost::CaseDirectoryOf(row.path);
    EXPECT_TRUE(fs::equivalent(directory, s.root / "real")) << directory;
    EXPECT_EQ(CaseFileError(qvhost::ReadCase(row.path), directory), row.says);
  }
  // The folder the link sits in holds no structures file of the case's; the
  // message names the path searched.
  EXPECT_EQ(CaseFileError(qvhost::ReadCase(s.Path("other/case.json")), s.Path("other")),
            "case: structures (shared/methanol-reactions.json): is not a file beside the case: cannot read " +
                (s.root / "other/shared/methanol-reactions.json").lexically_normal().string() + ": " +
                qvcompat::ErrorText(ENOENT));
  // A path that names no file keeps the directory it gives.
  EXPECT_EQ(qvhost::CaseDirectoryOf("nosuch/case.json"), "nosuch");
  EXPECT_EQ(qvhost::CaseDirectoryOf("case-nowhere.json"), "");
}

// What the reader and the structures section refuse before any work: a
// structures file name longer than the system allows (32 MiB of "a/" took
// half a minute and 2.8 GB, then "File name too long"), quoted short; a
// structures file that holds a whole case, told apart; an empty RXNSET,
// named; and more objects and lists than any case holds (32 MiB of nested
// lists took 1.1 GB). A case file mistyped in letter case is named; one
// whose name is far is not ("GOOD.JSON" is not near "loop.json").
TEST(CaseFile, WhatIsRefusedBeforeAnyWorkSaysWhy) {
  const qvtest::ScratchTree s("qv-case-refused-");
  json gas = ExampleCase("reaction-gas-reactor.json");
  s.Write("real/whole.json", gas.dump());
  json usingWhole = gas;
  usingWhole["structures"] = "whole.json";
  json longName = gas;
  std::string name;
  for (int i = 0; i < 3000; ++i) name += "a/";
  longName["structures"] = name + "s.json";
  json longPart = gas;
  longPart["structures"] = std::string(300, 'b') + ".json";
  json noReaction = gas;
  noReaction["structures"] = ExampleCase("shared/methanol-reactions.json");
  noReaction["structures"]["IRXNCFG"]["set"]["RXNSET"] = json::array();
  const std::string directory = s.Path("real");
  EXPECT_EQ(CaseFileError(usingWhole, directory),
            "case: structures (whole.json): looks like a whole case file (it gives \"model\"), not an object of "
            "structures: give a file that holds only the structures, each a name with its \"class\", as the case's "
            "\"structures\" object does");
  EXPECT_EQ(CaseFileError(longName, directory),
            "case: structures (a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/...): the file name is 6006 characters long, "
            "past the 4096 a path may have: give the name of a file beside the case");
  EXPECT_EQ(CaseFileError(longPart, directory),
            "case: structures (bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...): the file name is 305 characters long, "
            "with a part past the 255 characters a file or directory name may have: give the name of a file beside "
            "the case");
  EXPECT_EQ(CaseFileError(noReaction, directory),
            "case: structures.IRXNCFG.set.RXNSET: names no reaction: a reaction configuration needs one at least (the "
            "reactor's phases are those of its reactions)");

  std::string lists = "{\"model\": \"PROPS_FLASH2\", \"fix\": {\"T\": [";
  for (int i = 0; i < 500001; ++i) lists += i ? ",[[]]" : "[[]]";
  s.Write("real/lists.json", lists + "]}}");
  auto readError = [&](const std::string& file) {
    try {
      qvhost::ReadCase(s.Path(file));
    } catch (const qvhost::HostError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(readError("real/lists.json"), "case: " + s.Path("real/lists.json") +
                                              ": line 1, column 2500032: the file holds more than 1000000 objects "
                                              "and lists, more than any case needs");
  s.Write("real/loop.json", "{}");
  const std::string missing = readError("real/GOOD.JSON");
  EXPECT_EQ(missing.find("did you mean"), std::string::npos) << missing;
  // Where the file system folds letter case (Windows), LOOP.JSON is
  // loop.json.
  if (std::filesystem::exists(s.Path("real/LOOP.JSON"))) return;
  EXPECT_NE(
      readError("real/LOOP.JSON").find("; did you mean loop.json? (file names are compared in their letter case)"),
      std::string::npos);
}

}  // namespace
