// What a case's size costs in time: reading a case of N and 4N object
// members, reading and setting up (until refused) a case of N and 4N unknown
// keys, and finding N and 4N component lists and structures by name,
// interleaved (Interleave.h). The tests count the same work
// (CaseSize.ReadingAllocatesLinearly, CaseSize.UnknownKeysCostLittleBesideTheirDocument,
// CaseSize.LookUpsCompareAFewNamesEach); the times here are for a run of
// their own, x_size near 4 when linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Interleave.h"
#include "orvexp/Host.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/System.h"
#include "stemvale/Stemvale.h"

namespace {

// `n` members of an object, each itself an object: "k0": {"a": 1}, ...
std::string CaseOfMembers(int n) {
  std::string text = R"({"model": "SIGNALSELECTOR", "fix": {)";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": {\"a\": 1}";
  return text + "}}";
}

struct BenchFile {
  BenchFile(const std::string& name, const std::string& text) : path(std::string(QV_BINARY_DIR) + "/bin/" + name) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~BenchFile() { std::remove(path.c_str()); }
  std::string path;
};

// N against 4N, interleaved; x_size is the ratio of the best batches.
void Sizes(benchmark::State& state, const std::function<void()>& a, const std::function<void()>& b) {
  qvbench::Interleaved(state, a, b, "x_size");
}

void BM_CaseReading(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BenchFile small("case-size-bench-small.json", CaseOfMembers(n));
  const BenchFile large("case-size-bench-large.json", CaseOfMembers(4 * n));
  Sizes(
      state, [&] { benchmark::DoNotOptimize(qvhost::ReadCase(small.path)); },
      [&] { benchmark::DoNotOptimize(qvhost::ReadCase(large.path)); });
}
BENCHMARK(BM_CaseReading)->Arg(2500);

// `n` keys to fix that the model has not: "k0": 0, ...
std::string CaseOfUnknownKeys(int n) {
  std::string text = R"({"model": "SIGNALSELECTOR", "fix": {)";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": 0";
  return text + "}}";
}

qvhost::Loader& SelectorLibrary() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  return loader;
}

// Read and set up until the first unknown key is refused.
void SetUpRefused(const std::string& path) {
  qvhost::System system(SelectorLibrary());
  try {
    qvhost::SetUpCase(system, qvhost::ReadCase(path));
  } catch (const qvhost::HostError&) {
  }
}

void BM_CaseUnknownKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BenchFile small("case-size-bench-unknown-small.json", CaseOfUnknownKeys(n));
  const BenchFile large("case-size-bench-unknown-large.json", CaseOfUnknownKeys(4 * n));
  Sizes(
      state, [&] { SetUpRefused(small.path); }, [&] { SetUpRefused(large.path); });
}
BENCHMARK(BM_CaseUnknownKeys)->Arg(25000);

// Lists and structures added in a scope of their own, then all found by
// their names in other letter case.
struct Named {
  explicit Named(int n) {
    QV_Host& host = QV_Host::Instance();
    was = host.CurrentScope();
    scope = host.OpenScope();
    for (int i = 0; i < n; ++i) {
      const std::string name = "name" + std::to_string(i);
      host.AddList(name.c_str());
      host.AddStructure(name.c_str(), new QV_GENERICSTRUCTURE(true));
      upper.push_back("NAME" + std::to_string(i));
    }
    host.ActivateScope(was);
  }
  ~Named() {
    QV_Host& host = QV_Host::Instance();
    host.CloseScope(scope);
    host.ActivateScope(was);
  }
  void FindAll() const {
    QV_Host& host = QV_Host::Instance();
    host.ActivateScope(scope);
    for (const std::string& name : upper) {
      benchmark::DoNotOptimize(host.FindList(name.c_str()));
      benchmark::DoNotOptimize(host.FindStructure(name.c_str()));
    }
    host.ActivateScope(was);
  }
  int was = 0, scope = 0;
  std::vector<std::string> upper;
};

void BM_NameLookUps(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Named small(n), large(4 * n);
  Sizes(
      state, [&] { small.FindAll(); }, [&] { large.FindAll(); });
}
BENCHMARK(BM_NameLookUps)->Arg(500);

}  // namespace
