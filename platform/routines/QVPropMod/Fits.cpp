// Local-parameter fits of the single-phase models: each fits a local set at
// the call's T and P (and composition) and returns its identifier in the
// output slot, which the procedure presets with the identifier the model's
// variable holds (see AcquireSet). A pre-call refits; a post-call does
// nothing. Their derivatives are 0: the identifier does not move with the
// inputs.
#include "LocalSets.h"
#include "Routine.h"

namespace {

using qvr::Call;

// Fits the base of the caller's set over the call's component list (of
// `n` components); null on failure.
qvr::LocalSet* FitBase(Call& call, int n, int outArg, std::vector<int>& idx) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!(T > 0.0) || !(P > 0.0)) return nullptr;
  if (n >= 0 && !qvr::ListMixture(n, idx)) return nullptr;
  qvr::LocalSet& set = qvr::AcquireSet(call.Out(outArg), call.Owner());
  if (!qvr::FitBase(set, qvr::Mixture(idx), T, P)) return nullptr;
  call.Out(outArg) = set.id;
  return &set;
}

}  // namespace

// Vapour set (enthalpy, density): T, P, Y.
QVR_ROUTINE(JT55IF_gplvpr, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, call.Size(2), 0, idx) != nullptr;
}

// Vapour entropy set: T, P, Y.
QVR_ROUTINE(JT55IF_gplvsp, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, call.Size(2), 0, idx) != nullptr;
}

// Liquid set (enthalpy, density of liquid 1 at X, molar weight): T, P, X.
QVR_ROUTINE(JT55IF_gpllpr, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  qvr::LocalSet* set = FitBase(call, call.Size(2), 0, idx);
  return set && qvr::FitLiquid(*set, 0, qvr::Mixture(idx), call.Array(2));
}

// Liquid entropy set: T, P, X.
QVR_ROUTINE(JT55IF_gpllsp, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, call.Size(2), 0, idx) != nullptr;
}

// Free-water entropy set: T, P; the list only brackets the call, the set
// holds free water alone.
QVR_ROUTINE(JT55IF_gplwsp, "rr", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, -1, 0, idx) != nullptr;
}
