// Flash routines of gpp: two-phase (vapour, liquid) and three-phase (vapour,
// liquid 1, liquid 2) at given T and P, P and H, P and vapour fraction, T and
// vapour fraction, each with a polymer form whose segment attributes add
// nothing (see Properties.cpp). A preset output T or P, where the procedure
// hands one over, is the starting guess of the search; the result does not
// depend on it. No derivatives: the procedures difference these routines.
// A flash that finds no solution fails the call.
#include <cmath>
#include <vector>

#include "Flash.h"
#include "Routine.h"
#include "orvexp/PropertyContext.h"
#include "qvcompat/Platform.h"

namespace {

using qvr::Call;
using qvr::FlashState;
using qvr::Liquid2;

enum class Spec { TP, PH, PV, TV };

bool Run(Call& call, Spec spec, Liquid2 liquid2, FlashState& s) {
  const int n = call.Size(2);
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  qvr::Flash f(m, call.Array(2), liquid2);
  if (!f.Valid()) return false;
  const double a = call.Real(0), b = call.Real(1);
  bool ok = false;
  switch (spec) {
    case Spec::TP:
      ok = f.TP(qvr::Kelvin(a), b * qvr::kBarToPa, s);
      break;
    case Spec::PH:
      ok = f.PH(a * qvr::kBarToPa, b / qvr::kJmolToGJkmol, qvr::Kelvin(call.Out(0)), s);
      break;
    case Spec::PV:
      ok = f.PV(a * qvr::kBarToPa, b, qvr::Kelvin(call.Out(0)), s);
      break;
    case Spec::TV:
      ok = f.TV(qvr::Kelvin(a), b, call.Out(0) * qvr::kBarToPa, s);
      break;
  }
  if (!ok && !f.Failure().empty()) QV_PropertyReport(f.Failure().c_str());
  return ok;
}

void Put(Call& call, int out, const std::vector<double>& v) {
  double* o = call.OutArray(out);
  for (std::size_t i = 0; i < v.size(); ++i) o[i] = v[i];
}

bool SizesAgree(Call& call, const int* arrays, int count) {
  for (int k = 0; k < count; ++k)
    if (call.OutSize(arrays[k]) != call.Size(2)) return false;
  return true;
}

// Outputs: TP: Y, X, VF, HV, HL; PH: T, VF, Y, X, HV, HL; PV: T, Y, X, HV, HL;
// TV: P, Y, X, HV, HL.
bool TwoPhase(Call& call, Spec spec) {
  const int first = spec == Spec::TP ? 0 : (spec == Spec::PH ? 2 : 1);
  const int arrays[] = {first, first + 1};
  if (!SizesAgree(call, arrays, 2)) return false;
  FlashState s;
  if (!Run(call, spec, Liquid2::None, s)) return false;
  const double g = qvr::kJmolToGJkmol;
  Put(call, first, s.y);
  Put(call, first + 1, s.x1);
  call.Out(first + 2 + (spec == Spec::TP ? 1 : 0)) = s.hV * g;
  call.Out(first + 3 + (spec == Spec::TP ? 1 : 0)) = s.hL1 * g;
  switch (spec) {
    case Spec::TP:
      call.Out(2) = s.bV;
      break;
    case Spec::PH:
      call.Out(0) = s.T - qvr::kCToK;
      call.Out(1) = s.bV;
      break;
    case Spec::PV:
      call.Out(0) = s.T - qvr::kCToK;
      break;
    case Spec::TV:
      call.Out(0) = s.P / qvr::kBarToPa;
      break;
  }
  return true;
}

// Outputs: TP: Y, X1, X2, VF, LF2, HV, HL1, HL2; PH: T, VF, then as TP from
// Y without VF; PV: T, then Y, X1, X2, LF2, HV, HL1, HL2; TV: P, then the same.
bool ThreePhase(Call& call, Spec spec, bool polymer) {
  Liquid2 mode = Liquid2::Full;
  if (!polymer && qvcompat::StrICmp(call.String(3).c_str(), "DECANT") == 0) mode = Liquid2::Decant;
  const int first = spec == Spec::TP ? 0 : (spec == Spec::PH ? 2 : 1);
  const int arrays[] = {first, first + 1, first + 2};
  if (!SizesAgree(call, arrays, 3)) return false;
  FlashState s;
  if (!Run(call, spec, mode, s)) return false;
  const double g = qvr::kJmolToGJkmol;
  Put(call, first, s.y);
  Put(call, first + 1, s.x1);
  Put(call, first + 2, s.x2);
  int k = first + 3;
  if (spec == Spec::TP) call.Out(k++) = s.bV;
  call.Out(k++) = s.b2;
  call.Out(k++) = s.hV * g;
  call.Out(k++) = s.hL1 * g;
  call.Out(k++) = s.hL2 * g;
  switch (spec) {
    case Spec::TP:
      break;
    case Spec::PH:
      call.Out(0) = s.T - qvr::kCToK;
      call.Out(1) = s.bV;
      break;
    case Spec::PV:
      call.Out(0) = s.T - qvr::kCToK;
      break;
    case Spec::TV:
      call.Out(0) = s.P / qvr::kBarToPa;
      break;
  }
  return true;
}

}  // namespace

// Two-phase. Inputs: the two specifications, Z (plain); then ZMOMC, SFLOWC,
// SMOMC (polymer).
QVR_ROUTINE(JT55IF_gpi2fe, "rra", "aarrr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::TP); }
QVR_ROUTINE(JT55IF_gpipfl2, "rrarar", "aarrr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::TP); }
QVR_ROUTINE(JT55IF_gpi2ph, "rra", "rraarr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::PH); }
QVR_ROUTINE(JT55IF_gpip2ph, "rrarar", "rraarr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::PH); }
QVR_ROUTINE(JT55IF_gpi2pv, "rra", "raarr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::PV); }
QVR_ROUTINE(JT55IF_gpip2pv, "rrarar", "raarr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::PV); }
QVR_ROUTINE(JT55IF_gpi2tv, "rra", "raarr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::TV); }
QVR_ROUTINE(JT55IF_gpip2tv, "rrarar", "raarr", qvr::kNoDerivatives) { return TwoPhase(call, Spec::TV); }

// Three-phase. Plain inputs: the two specifications, Z, RIGOR ("DECANT":
// liquid 2 is free water; anything else, "FULL": a second liquid found by a
// stability test, the denser one being liquid 2). Polymer inputs: ZMOMC,
// SFLOWC, SMOMC in place of RIGOR; they flash as "FULL".
QVR_ROUTINE(JT55IF_gpi3fh, "rras", "aaarrrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::TP, false); }
QVR_ROUTINE(JT55IF_gpipfl3, "rrarar", "aaarrrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::TP, true); }
QVR_ROUTINE(JT55IF_gpi3ph, "rras", "rraaarrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::PH, false); }
QVR_ROUTINE(JT55IF_gpip3ph, "rrarar", "rraaarrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::PH, true); }
QVR_ROUTINE(JT55IF_gpi3pv, "rras", "raaarrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::PV, false); }
QVR_ROUTINE(JT55IF_gpip3pv, "rrarar", "raaarrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::PV, true); }
QVR_ROUTINE(JT55IF_gpi3tv, "rras", "raaarrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::TV, false); }
QVR_ROUTINE(JT55IF_gpip3tv, "rrarar", "raaarrrr", qvr::kNoDerivatives) { return ThreePhase(call, Spec::TV, true); }
