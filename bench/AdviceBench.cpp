// What a stop's tried advice costs: a case that stops with bounds to widen
// is solved once more from its start with them in place before the advice
// is given (SolveNewton). Each case runs whole in-process, as qvhost solves
// it (set up, built, solved with its procedure start and checks), against
// the same case with the advice followed, which converges; the two sides
// run interleaved (Interleave.h), and "x_followed" is the stop's time over
// the converged run's.
//
// The cases: the subcooled flash at -150 C, whose absent vapour's molar
// weight lies below its type's bound (one trial, converged); the README's
// flash with every X at most 0.3, whose final stop's advice alone does not
// converge, and whose case's own bounds are then tried widened, then
// narrowed to those the answer lies past (three trials at that stop, one
// at its procedure form's).
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Interleave.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/SolveCase.h"
#include "qvhost/System.h"

namespace {

using nlohmann::json;

qvhost::Loader& Library() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  return loader;
}

json Flash(double t, const json& bounds) {
  json c = {{"model", "PROPS_FLASH2"},
            {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
            {"set", {{"PROPMODE", "Rigorous"}}},
            {"fix", {{"T", t}, {"P", 1.0}, {"Z", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}}};
  if (!bounds.empty()) c["bounds"] = bounds;
  return c;
}

// The case solved as qvhost solves it; whether it converged.
bool Run(const json& document) {
  auto system = std::make_unique<qvhost::System>(Library());
  qvhost::SetUpCase(*system, document);
  system->Build();
  return qvhost::SolveCase(Library(), *system, document).result.converged;
}

void Compare(benchmark::State& state, const json& stops, const json& followed) {
  try {
    if (Run(stops)) throw std::runtime_error("the stopping case converged");
    if (!Run(followed)) throw std::runtime_error("the case with its advice followed did not converge");
    qvbench::Interleaved(
        state, [&] { Run(followed); }, [&] { Run(stops); }, "x_followed");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_TriedAdviceSubcooledFlash(benchmark::State& state) {
  Compare(state, Flash(-150.0, json::object()), Flash(-150.0, {{"MWV", {1e-30, nullptr}}}));
}
BENCHMARK(BM_TriedAdviceSubcooledFlash)->Unit(benchmark::kMillisecond);

void BM_TriedAdviceCasesOwnBounds(benchmark::State& state) {
  Compare(state, Flash(90.0, {{"X", {0.0, 0.3}}}),
          Flash(90.0, {{"X", {0.0, 0.3}}, {"X.BENZENE", {nullptr, 1}}, {"X.TOLUENE", {nullptr, 1}}}));
}
BENCHMARK(BM_TriedAdviceCasesOwnBounds)->Unit(benchmark::kMillisecond);

}  // namespace
