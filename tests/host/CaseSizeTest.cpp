// What a case costs follows its size: reading a case and the host's
// look-ups of lists and structures stay linear on tens of thousands of
// members, and what a case may create is counted before anything is made,
// each refusal naming its cause as the case gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(_WIN32)
#include <malloc.h>
#endif
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "qvhost/Case.h"
#include "qvhost/Compositions.h"
#include "qvhost/System.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"
#include "support/ReactionChain.h"
#include "support/ReadmeCases.h"

namespace {

using nlohmann::json;

// Allocations made by this program's code since it started: the work of
// building a document, which a reader that copied or rebuilt what it had
// read would multiply. Not counted under AddressSanitizer, whose own
// operators check what they are given.
#if defined(__SANITIZE_ADDRESS__)
#define QV_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef QV_COUNTS_ALLOCATIONS
#define QV_COUNTS_ALLOCATIONS 1
#endif

#if QV_COUNTS_ALLOCATIONS
// Counted only while a test asks: the other tests of this program allocate
// uncounted (the counting took a tenth of the flash sweeps' time).
std::atomic<bool> g_counting{false};
std::atomic<unsigned long long> g_allocations{0};
// The bytes of the blocks alive, and their most since the last reset, where
// the C library tells a block's size.
#if defined(__GLIBC__) || defined(_WIN32)
#define QV_COUNTS_BYTES 1
std::atomic<long long> g_live{0}, g_peak{0};
std::size_t BlockSize(void* block) {
#if defined(_WIN32)
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}
void Track(long long bytes) {
  const long long live = g_live += bytes;
  long long peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}
// The most bytes alive during `work`, above those alive before it.
long long PeakGrowth(const std::function<void()>& work) {
  g_live = 0;
  g_peak = 0;
  g_counting = true;
  work();
  g_counting = false;
  return g_peak.load();
}
#endif
// The blocks allocated during `work`.
unsigned long long Allocations(const std::function<void()>& work) {
  const unsigned long long before = g_allocations.load();
  g_counting = true;
  work();
  g_counting = false;
  return g_allocations.load() - before;
}
#endif
#ifndef QV_COUNTS_BYTES
#define QV_COUNTS_BYTES 0
#endif

// Work that grows linearly: four times the size does under 4.5 times the
// work (the square of the size would do sixteen). `work(n)` returns the work
// counted for size n; counts do not depend on the machine or its load.
void ExpectLinear(const std::string& what, int n, const std::function<unsigned long long(int)>& work) {
  const unsigned long long small = work(n), large = work(4 * n);
  EXPECT_GE(small, static_cast<unsigned long long>(n)) << what;
  EXPECT_LT(static_cast<double>(large), 4.5 * static_cast<double>(small))
      << what << ": " << small << " for " << n << ", " << large << " for " << 4 * n;
}

#if QV_COUNTS_ALLOCATIONS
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

#endif

TEST(CaseSize, ReadingAllocatesLinearly) {
#if QV_COUNTS_ALLOCATIONS
  ExpectLinear("a case of object members", 2500, [](int n) {
    CaseFile file(ObjectMembers(n));
    json document;
    const unsigned long long made = Allocations([&] { document = qvhost::ReadCase(file.path); });
    EXPECT_EQ(document["fix"].size(), static_cast<std::size_t>(n));
    return made;
  });
#else
  GTEST_SKIP() << "allocations are the sanitizer's to count";
#endif
}

// The host's lists and structures, added in a scope of their own, then each
// found by its name in other letter case: the names the look-ups compare
// (a hash that stopped spreading the names would compare each with those
// added before it).
TEST(CaseSize, LookUpsCompareAFewNamesEach) {
  QV_Host& host = QV_Host::Instance();
  auto compared = [&](int n, const std::function<void(const std::string&)>& add,
                      const std::function<bool(const std::string&)>& find) {
    const int was = host.CurrentScope();
    const int scope = host.OpenScope();
    for (int i = 0; i < n; ++i) add("name" + std::to_string(i));
    const unsigned long long before = QV_Host::NameComparisons();
    int missing = 0;
    for (int i = 0; i < n; ++i) missing += find("NAME" + std::to_string(i)) ? 0 : 1;
    const unsigned long long comparisons = QV_Host::NameComparisons() - before;
    EXPECT_EQ(missing, 0);
    host.CloseScope(scope);
    host.ActivateScope(was);
    return comparisons;
  };
  ExpectLinear("component lists", 500, [&](int n) {
    return compared(
        n, [&](const std::string& name) { host.AddList(name.c_str()); },
        [&](const std::string& name) { return host.FindList(name.c_str()) != nullptr; });
  });
  ExpectLinear("structures", 500, [&](int n) {
    std::vector<QV_ModelType*> made;
    for (int i = 0; i < n; ++i) made.push_back(new QV_GENERICSTRUCTURE(true));
    std::size_t next = 0;
    return compared(
        n, [&](const std::string& name) { host.AddStructure(name.c_str(), made[next++]); },
        [&](const std::string& name) { return host.FindStructure(name.c_str()) != nullptr; });
  });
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
  for (int i = 0; i < 50000; ++i) lists["L" + std::to_string(i)] = {"BENZENE"};
  json structures = json::object();
  for (int i = 0; i < 50000; ++i) structures["S" + std::to_string(i)] = {{"class", "KORRXNCFG"}};
  struct Row {
    const char* what;
    json document;
    std::string says;
  };
  const Row rows[] = {
      {"a whole-valued float", with(selector, {{"set", {{"NSIGNAL", 50000.0}}}}),
       "case: set.NSIGNAL: asks for 50000.0: the sizes of a case"},
      {"a float with a fraction", with(selector, {{"set", {{"NSIGNAL", 2.5}}}}),
       "case: set.NSIGNAL: a value of the wrong kind: an integer expected"},
      {"an unsigned 64-bit size", with(selector, {{"set", {{"NSIGNAL", 18446744073709551615ULL}}}}),
       "case: set.NSIGNAL: asks for 18446744073709551615: the sizes of a case (the largest integer and the longest "
       "list of each setting, its components, component lists and their members, and its structures) total "
       "18446744073709551615, past the limit of 10000 a case may create"},
      {"a float past every integer", with(selector, {{"set", {{"NSIGNAL", 1e300}}}}),
       "case: set.NSIGNAL: asks for 1e+300: the sizes of a case"},
      {"an unknown global", with(selector, {{"globals", {{"NOSUCH", 5000}}}}),
       "case: globals.NOSUCH: no such global parameter"},
      {"an unknown setting", with(selector, {{"set", {{"NOSUCH", 5000.0}}}}), "case: set.NOSUCH: no such property"},
      {"a float size in a reaction configuration", Reactions({{"NCLS", 99999.0}}),
       "case: structures.IRXNCFG.set.NCLS: asks for 99999.0: the sizes of a case"},
      {"unknown component names", with(Flash(), {{"components", Numbered("NOSUCH", 20000)}}),
       "case: components: unknown component NOSUCH0; the routines know"},
      {"a component twice", with(Flash(), {{"components", {"BENZENE", "TOLUENE", "benzene"}}}),
       "case: components: benzene is given twice"},
      {"component lists", with(Flash(), {{"component_lists", lists}}),
       "case: component_lists: holds 100000 component lists and their members: the sizes of a case"},
      {"structures", with(Flash(), {{"structures", structures}}),
       "case: structures: holds 50000 structures: the sizes of a case"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string error = qvtest::SetUpError(row.document);
    EXPECT_EQ(error.rfind(row.says, 0), 0u) << error.substr(0, 300);
  }
  // Components are counted where their names are not checked (a host of
  // other routines): past the limit, nothing is made.
  qvhost::System system(qvtest::Library());
  try {
    qvhost::SetUpCase(system, with(Flash(), {{"components", Numbered("C", 20000)}}));
    ADD_FAILURE() << "20000 components set up";
  } catch (const qvhost::HostError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("case: components: holds 20000 components", 0), 0u) << error.what();
  }
  EXPECT_EQ(QV_Host::Instance().FindList(qvhost::kDefaultListName), nullptr);
}

// A chain of `n` reactions as the reaction benchmark writes it.
json ReactionChain(int n) { return qvtest::ReactionChainCase(n); }

// `reactions` of the chain, each an LHHW reaction whose adsorption
// expression has `terms` terms.
json AdsorbingChain(int reactions, int terms) {
  json document = ReactionChain(reactions);
  json& set = document["structures"]["IRXNCFG"]["set"];
  set["ACTIVECLS"]["1"] = "LHHW";
  for (auto& reaction : set["RXNPARAM"].items()) reaction.value()["LHHW"] = {{"1", {{"NADSTERM", terms}}}};
  return document;
}

// Sizes that multiply (configuration models over reactions, adsorption
// terms in each reaction) are counted as products before anything is made,
// and a case past the limit is refused naming the setting that contributes
// most, not the one that crossed the line: refused this way, the cases that
// took from 20 s and 1.3 GB to past 3 GB cost nothing.
TEST(CaseSize, ProductsOfSizesAreRefusedNamingTheLargest) {
  auto configurations = [](int reactions, int models) {
    json document = ReactionChain(reactions);
    document["set"]["IMAXCFGS"] = models;
    return document;
  };
  auto subclasses = [](int n) {
    json document = ReactionChain(10);
    document["structures"]["IRXNCFG"]["set"]["ACTIVECLS"]["1"] = "GLHHW";
    document["structures"]["IRXNCFG"]["set"]["CLSPARAM"]["1"]["NSUBCLS"] = n;
    return document;
  };
  struct Row {
    const char* what;
    json document;
    std::string says;
  };
  const Row rows[] = {
      {"640 reactions, IMAXCFGS 1000", configurations(640, 1000),
       "case: set.IMAXCFGS: IMAXCFGS of 1000 configuration models over 640 reactions (2582000 elements) contributes "
       "most of the 2607970 elements (unknowns, equations and Jacobian entries, at most) the case would create, past "
       "the limit of 200000"},
      {"2560 reactions, IMAXCFGS 4000", configurations(2560, 4000),
       "case: set.IMAXCFGS: IMAXCFGS of 4000 configuration models over 2560 reactions"},
      {"IMAXCFGS as a whole float", configurations(640, 1000.0), "case: set.IMAXCFGS: IMAXCFGS of 1000 "},
      {"160 reactions, NADSTERM 400", AdsorbingChain(160, 400),
       "case: structures.IRXNCFG.set.RXNPARAM.R1.LHHW.1.NADSTERM: NADSTERM of 64000 adsorption terms in 160 "
       "expressions (400 the most)"},
      {"10 reactions, NADSTERM 2000", AdsorbingChain(10, 2000),
       "case: structures.IRXNCFG.set.RXNPARAM.R1.LHHW.1.NADSTERM: NADSTERM of 20000 adsorption terms"},
      {"10 reactions, NADSTERM 9900", AdsorbingChain(10, 9900),
       "case: structures.IRXNCFG.set.RXNPARAM.R1.LHHW.1.NADSTERM: NADSTERM of 99000 adsorption terms"},
      {"GLHHW subclasses of one class", subclasses(9000),
       "case: structures.IRXNCFG.set.CLSPARAM.1.NSUBCLS: NSUBCLS of 9000 subclasses"},
      {"a chain of 5000 reactions", ReactionChain(5000),
       "case: structures.IRXNCFG.set.RXNSET: RXNSET of 5000 reactions (200000 elements) contributes most"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qvhost::System system(qvtest::Library());
    std::string error;
    try {
      qvhost::SetUpCase(system, row.document);
    } catch (const qvhost::HostError& e) {
      error = e.what();
    }
    EXPECT_EQ(error.rfind(row.says, 0), 0u) << error.substr(0, 400);
    // Refused before the configuration was made.
    EXPECT_EQ(QV_Host::Instance().FindStructure("IRXNCFG"), nullptr);
  }
  // Another model's IMAXCFGS is named as unknown, not counted.
  const std::string unknown = qvtest::SetUpError({{"model", "SIGNALSELECTOR"}, {"set", {{"IMAXCFGS", 1000000}}}});
  EXPECT_EQ(unknown.rfind("case: set.IMAXCFGS: no such property", 0), 0u) << unknown;
  // One expression of many terms counts the pairs of its terms as well.
  const std::string many = qvtest::SetUpError(AdsorbingChain(1, 440));
  EXPECT_EQ(many.rfind("case: structures.IRXNCFG.set.RXNPARAM.R1.LHHW.1.NADSTERM: NADSTERM of 440 ", 0), 0u) << many;
}

// A chain near the largest the limits allow is still set up, and the next
// is refused naming RXNSET. The sizes' own limit names the largest size, not
// the setting that crossed it, with the total of every setting the pass gave
// (the total just past the limit, 10001, told nothing).
TEST(CaseSize, TheLargestChainStaysAcceptedAndTheNextNamesRxnset) {
  EXPECT_EQ(qvtest::SetUpError(ReactionChain(4500)), "");
  const std::string error = qvtest::SetUpError(ReactionChain(4540));
  EXPECT_EQ(error.rfind("case: structures.IRXNCFG.set.RXNSET: RXNSET of 4540 reactions (181600 elements)", 0), 0u)
      << error;
  json sizes = ReactionChain(10);
  sizes["structures"]["IRXNCFG"]["set"]["NCLS"] = 7000;
  sizes["structures"]["IRXNCFG"]["set"]["NRXN"] = 3000;
  const std::string total = qvtest::SetUpError(sizes);
  EXPECT_EQ(total.rfind("case: structures.IRXNCFG.set.NCLS: asks for 7000: the sizes of a case", 0), 0u) << total;
  EXPECT_NE(total.find(" total 10022, past the limit of 10000"), std::string::npos) << total;
}

// Concentration types multiply the components (each type converts every
// component's fraction, on a basis that may take each coefficient from
// every fraction): counted before anything is made, refused naming
// NCONCTYPE. The cases that took 12 to 18 s and 1 GB are refused at once.
TEST(CaseSize, ConcentrationTypesCountWithTheirComponents) {
  auto types = [](int reactions, int n, int components) {
    json document = ReactionChain(reactions);
    json names = document["components"];
    for (const char* more :
         {"ACETIC-ACID", "ETHYL-ACETATE", "NITROGEN", "OXYGEN", "HYDROGEN", "CARBON-MONOXIDE", "CARBON-DIOXIDE"})
      if (static_cast<int>(names.size()) < components) names.push_back(more);
    document["components"] = names;
    document["structures"]["IRXNCFG"]["set"]["NCONCTYPE"] = n;
    return document;
  };
  struct Row {
    const char* what;
    json document;
    std::string says;
  };
  const Row rows[] = {
      {"9900 types of 17 components, one reaction", types(1, 9900, 17),
       "case: structures.IRXNCFG.set.NCONCTYPE: NCONCTYPE of 9900 concentration types over 17 components (8514000 "
       "elements) contributes most of the 8514094 elements"},
      {"9000 types of 17 components, 10 reactions", types(10, 9000, 17),
       "case: structures.IRXNCFG.set.NCONCTYPE: NCONCTYPE of 9000 concentration types over 17 components"},
      // 10 + 16 per component + twice their square: 370 a type of 10.
      {"one type past the limit", types(1, 541, 10),
       "case: structures.IRXNCFG.set.NCONCTYPE: NCONCTYPE of 541 concentration types over 10 components (200170 "
       "elements) contributes most of the 200236 elements"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string error = qvtest::SetUpError(row.document);
    EXPECT_EQ(error.rfind(row.says, 0), 0u) << error.substr(0, 400);
    EXPECT_EQ(QV_Host::Instance().FindStructure("IRXNCFG"), nullptr);
  }
}

// A setting that sizes arrays, below its least value, is refused naming the
// setting and that value (NSIGNAL -5 solved for no signal at all, and with
// SELSIG fixed was refused for SELSIG's bounds [1, -5]).
TEST(CaseSize, SizesBelowTheirLeastValueAreRefused) {
  const json selector = {{"model", "SIGNALSELECTOR"}};
  auto with = [](json document, const json& change) {
    document.merge_patch(change);
    return document;
  };
  json noConfiguration = ReactionChain(1);
  noConfiguration["set"]["IMAXCFGS"] = 0;
  const struct {
    const char* what;
    json document;
    std::string says;
  } rows[] = {
      {"no signals", with(selector, {{"set", {{"NSIGNAL", 0}}}}),
       "case: set.NSIGNAL: asks for 0: NSIGNAL sizes arrays and takes at least 1"},
      {"a negative count", with(selector, {{"set", {{"NSIGNAL", -3}}}}),
       "case: set.NSIGNAL: asks for -3: NSIGNAL sizes arrays and takes at least 1"},
      {"with SELSIG fixed", with(selector, {{"set", {{"NSIGNAL", -5}}}, {"fix", {{"SELSIG", 1.0}}}}),
       "case: set.NSIGNAL: asks for -5: NSIGNAL sizes arrays and takes at least 1"},
      {"a negative float", with(selector, {{"set", {{"nsignal", -5.0}}}}),
       "case: set.nsignal: asks for -5.0: nsignal sizes arrays and takes at least 1"},
      {"no configuration model", noConfiguration,
       "case: set.IMAXCFGS: asks for 0: IMAXCFGS sizes arrays and takes at least 1"},
      {"a negative count in a structure", Reactions({{"NCONCTYPE", -1}}),
       "case: structures.IRXNCFG.set.NCONCTYPE: asks for -1: NCONCTYPE sizes arrays and takes at least 0"},
      {"one signal", with(selector, {{"set", {{"NSIGNAL", 1}}}}), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(qvtest::SetUpError(row.document), row.says);
  }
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
  const std::string error = qvtest::SetUpError({{"model", "SIGNALSELECTOR"}, {"set", {{"NSIGNAL", 10001.0}}}});
  EXPECT_EQ(error.rfind("case: set.NSIGNAL: asks for 10001.0: ", 0), 0u) << error;
}

// A case of many unknown keys (the flash example with keys under guess.X) is
// refused naming the first, and what its set-up holds at once stays within
// twice the file's size (a few bytes a value): the values are read where the
// document holds them, not copied out one by one (which took 45 times the
// file). The document itself is a few times the file.
TEST(CaseSize, UnknownKeysCostLittleBesideTheirDocument) {
#if QV_COUNTS_BYTES
  const int n = 40000;
  json document = qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/flash2-hydrocarbons-pv.json");
  std::string keys;
  for (int i = 0; i < n; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "\"key%07d\": 0, ", i);
    keys += key;
  }
  std::string text = document.dump();
  const std::size_t at = text.find("\"X\":{");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 5, keys);
  CaseFile file(text);
  json read;
  const long long reading = PeakGrowth([&] { read = qvhost::ReadCase(file.path); });
  std::string error;
  const long long setUp = PeakGrowth([&] { error = qvtest::SetUpError(read); });
  EXPECT_EQ(error, "case: guess.X.key0000000: no such variable (X has the elements BENZENE, TOLUENE, N-HEXANE)");
  const long long size = static_cast<long long>(text.size());
  EXPECT_LT(setUp, 2 * size) << "set-up for " << n << " keys in " << size << " bytes";
  EXPECT_LT(reading, 16 * size) << "reading " << n << " keys in " << size << " bytes";
#else
  GTEST_SKIP() << "block sizes are not known here";
#endif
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

#if QV_COUNTS_ALLOCATIONS
// This program's global allocation operators count, and take their blocks
// from malloc as the library's own do.
void* operator new(std::size_t size) {
  const bool counting = g_counting.load(std::memory_order_relaxed);
  if (counting) ++g_allocations;
  if (void* block = std::malloc(size != 0 ? size : 1)) {
#if QV_COUNTS_BYTES
    if (counting) Track(static_cast<long long>(BlockSize(block)));
#endif
    return block;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
#if QV_COUNTS_BYTES
  if (block != nullptr && g_counting.load(std::memory_order_relaxed)) Track(-static_cast<long long>(BlockSize(block)));
#endif
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
#endif
