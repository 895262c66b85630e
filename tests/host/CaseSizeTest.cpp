// What a case costs follows its size: reading a case and the host's
// look-ups of lists and structures stay linear on tens of thousands of
// members, and what a case may create is counted before anything is made,
// each refusal naming its cause as the case gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "qvhost/Case.h"
#include "qvhost/System.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

// Seconds since `start`.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Work that grows linearly: four times the size takes well under eight
// times as long (the square of the size would take sixteen). `work(n)`
// returns the seconds of the part timed. The best of `tries` counts, the
// sizes taken in turn (a pause of the machine slows both alike), after a
// run at the larger size (the memory it takes is had from the system then).
void ExpectLinear(const std::string& what, int n, const std::function<double(int)>& work, int tries = 3) {
  work(4 * n);
  double small = work(n), large = work(4 * n);
  for (int i = 1; i < tries; ++i) {
    small = std::min(small, work(n));
    large = std::min(large, work(4 * n));
  }
  EXPECT_LT(large, 8 * small) << what << ": " << n << " in " << small << " s, " << 4 * n << " in " << large << " s";
}

// A case file of this test's own, beside the program.
struct CaseFile {
  explicit CaseFile(const std::string& text)
      : path(std::string(QV_BINARY_DIR) + "/bin/case-size-test-" + qvtest::ProcessTag() + ".json") {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~CaseFile() { std::remove(path.c_str()); }
  std::string path;
};

// `n` members of an object, each itself an object: "k0": {"a": 1}, ...
std::string ObjectMembers(int n) {
  std::string text = R"({"model": "SIGNALSELECTOR", "fix": {)";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": {\"a\": 1}";
  return text + "}}";
}

TEST(CaseSize, ReadingAndLookUpsGrowLinearly) {
  ExpectLinear("a case of object members", 2500, [](int n) {
    CaseFile file(ObjectMembers(n));
    const auto start = std::chrono::steady_clock::now();
    const json document = qvhost::ReadCase(file.path);
    const double seconds = Since(start);
    EXPECT_EQ(document["fix"].size(), static_cast<std::size_t>(n));
    return seconds;
  });
  // The host's lists and structures, added in a scope of their own, then
  // each found by its name in other letter case, ten times over (a longer
  // time to take). Only the finding is timed:
  // the adding touches each new object, whose cost is the memory's.
  QV_Host& host = QV_Host::Instance();
  auto found = [&](int n, const std::function<void(const std::string&)>& add,
                   const std::function<bool(const std::string&)>& find) {
    std::vector<std::string> names, upper;
    for (int i = 0; i < n; ++i) {
      names.push_back("name" + std::to_string(i));
      upper.push_back("NAME" + std::to_string(i));
    }
    const int was = host.CurrentScope();
    const int scope = host.OpenScope();
    for (const std::string& name : names) add(name);
    const auto start = std::chrono::steady_clock::now();
    int missing = 0;
    for (int pass = 0; pass < 10; ++pass)
      for (const std::string& name : upper) missing += find(name) ? 0 : 1;
    const double seconds = Since(start);
    EXPECT_EQ(missing, 0);
    host.CloseScope(scope);
    host.ActivateScope(was);
    return seconds;
  };
  ExpectLinear(
      "component lists", 500,
      [&](int n) {
        return found(
            n, [&](const std::string& name) { host.AddList(name.c_str()); },
            [&](const std::string& name) { return host.FindList(name.c_str()) != nullptr; });
      },
      5);
  ExpectLinear(
      "structures", 500,
      [&](int n) {
        // Made before they are added, so that the host's entries lie together.
        std::vector<QV_ModelType*> made;
        for (int i = 0; i < n; ++i) made.push_back(new QV_GENERICSTRUCTURE(true));
        std::size_t next = 0;
        return found(
            n, [&](const std::string& name) { host.AddStructure(name.c_str(), made[next++]); },
            [&](const std::string& name) { return host.FindStructure(name.c_str()) != nullptr; });
      },
      5);
}

// A case given as text, set up; the error, or "" when it was set up.
std::string SetUpError(const json& document) {
  qvhost::System system(qvtest::Library());
  try {
    qvhost::CheckComponentNames(document);
    qvhost::SetUpCase(system, document);
  } catch (const qvhost::HostError& error) {
    return error.what();
  }
  return "";
}

// `n` names: "prefix0", "prefix1", ...
json Numbered(const std::string& prefix, int n) {
  json names = json::array();
  for (int i = 0; i < n; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

json Flash() {
  return {{"model", "PROPS_FLASH2"}, {"components", {"BENZENE", "TOLUENE"}}, {"fix", {{"T", 90.0}, {"P", 1.0}}}};
}

// The reaction example's configuration with `change` in its settings.
json Reactions(const json& change) {
  json document = qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/reaction-gas-reactor.json");
  document["structures"] = qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/shared/methanol-reactions.json");
  document["structures"]["IRXNCFG"]["set"].update(change);
  return document;
}

// Sizes given as any number count as the case gave them, and what a case
// creates (components, lists, structures) counts too: a case past the limit
// is refused before the work, naming the setting or the count. An unknown
// name is named as unknown before its size is looked at.
TEST(CaseSize, EachRefusalNamesItsCause) {
  const json selector = {{"model", "SIGNALSELECTOR"}};
  auto with = [](json document, const json& change) {
    document.merge_patch(change);
    return document;
  };
  json lists = json::object();
  for (int i = 0; i < 5000; ++i) lists["L" + std::to_string(i)] = {"BENZENE"};
  json structures = json::object();
  for (int i = 0; i < 5000; ++i) structures["S" + std::to_string(i)] = {{"class", "KORRXNCFG"}};
  struct Row {
    const char* what;
    json document;
    std::string says;
  };
  const Row rows[] = {
      {"a whole-valued float", with(selector, {{"set", {{"NSIGNAL", 5000.0}}}}),
       "case: set.NSIGNAL: asks for 5000.0: the sizes of a case"},
      {"a float with a fraction", with(selector, {{"set", {{"NSIGNAL", 2.5}}}}),
       "case: set.NSIGNAL: a value of the wrong kind: an integer expected"},
      {"an unsigned 64-bit size", with(selector, {{"set", {{"NSIGNAL", 18446744073709551615ULL}}}}),
       "case: set.NSIGNAL: asks for 18446744073709551615: the sizes of a case (the largest integer and the longest "
       "list of each setting, its components, component lists and their members, and its structures) total "
       "18446744073709551615, past the limit of 1000 a case may create"},
      {"a float past every integer", with(selector, {{"set", {{"NSIGNAL", 1e300}}}}),
       "case: set.NSIGNAL: asks for 1e+300: the sizes of a case"},
      {"an unknown global", with(selector, {{"globals", {{"NOSUCH", 5000}}}}),
       "case: globals.NOSUCH: no such global parameter"},
      {"an unknown setting", with(selector, {{"set", {{"NOSUCH", 5000.0}}}}), "case: set.NOSUCH: no such property"},
      {"a float size in a reaction configuration", Reactions({{"NCONCTYPE", 99999.0}}),
       "case: structures.IRXNCFG.set.NCONCTYPE: asks for 99999.0: the sizes of a case"},
      {"unknown component names", with(Flash(), {{"components", Numbered("NOSUCH", 20000)}}),
       "case: components: unknown component NOSUCH0; the routines know"},
      {"a component twice", with(Flash(), {{"components", {"BENZENE", "TOLUENE", "benzene"}}}),
       "case: components: benzene is given twice"},
      {"component lists", with(Flash(), {{"component_lists", lists}}),
       "case: component_lists: holds 10000 component lists and their members: the sizes of a case"},
      {"structures", with(Flash(), {{"structures", structures}}),
       "case: structures: holds 5000 structures: the sizes of a case"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string error = SetUpError(row.document);
    EXPECT_EQ(error.rfind(row.says, 0), 0u) << error.substr(0, 300);
  }
  // Components are counted where their names are not checked (a host of
  // other routines): past the limit, nothing is made.
  qvhost::System system(qvtest::Library());
  try {
    qvhost::SetUpCase(system, with(Flash(), {{"components", Numbered("C", 2000)}}));
    ADD_FAILURE() << "2000 components set up";
  } catch (const qvhost::HostError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("case: components: holds 2000 components", 0), 0u) << error.what();
  }
  EXPECT_EQ(QV_Host::Instance().FindList(qvhost::kDefaultListName), nullptr);
}

// A whole-valued float is the integer it equals; a list counts its members.
TEST(CaseSize, WholeFloatsAreTheirIntegers) {
  auto equations = [](const json& size) {
    qvhost::System system(qvtest::Library());
    qvhost::SetUpCase(system, {{"model", "SIGNALSELECTOR"}, {"set", {{"NSIGNAL", size}}}});
    system.Build();
    return system.Equations();
  };
  EXPECT_EQ(equations(3.0), equations(3));
  EXPECT_EQ(equations(1000.0), equations(1000));
  const std::string error = SetUpError({{"model", "SIGNALSELECTOR"}, {"set", {{"NSIGNAL", 1001.0}}}});
  EXPECT_EQ(error.rfind("case: set.NSIGNAL: asks for 1001.0: ", 0), 0u) << error;
}

// A fixed composition that does not sum to 1 is warned of on the export
// side of the feed connector too, whose variables carry no quantity.
TEST(CaseSize, WarnsOfAnExportedCompositionThatDoesNotSumToOne) {
  auto warnings = [](double oxygen) {
    qvhost::System system(qvtest::Library());
    qvhost::SetUpCase(system, {{"model", "FENNIXFEED"},
                               {"components", {"Nitrogen", "Oxygen"}},
                               {"fix",
                                {{"EXPORT",
                                  {{"F", 0.5},
                                   {"T", 273.15},
                                   {"P", 101325.0},
                                   {"H", -2.5e6},
                                   {"V", 22.4},
                                   {"Z", {{"Nitrogen", 0.4}, {"Oxygen", oxygen}}}}}}}});
    system.Build();
    return qvhost::CompositionWarnings(system);
  };
  EXPECT_EQ(warnings(0.2), std::vector<std::string>{"the fixed composition EXPORT.Z sums to 0.6, not 1"});
  EXPECT_EQ(warnings(0.6), std::vector<std::string>{});
}

}  // namespace
