// Flashes at given temperature and enthalpy, and the true-component
// routines, of gpp.
//
// T-H flash: at a fixed temperature the enthalpy of the property model
// depends on the pressure only through the phase split (ideal vapour, liquid
// enthalpy without a pressure term), so the pressure is fixed by H only
// between the bubble point (all liquid) and the dew point (all vapour) at T.
// The routine finds the vapour fraction whose T-VF flash has the given
// enthalpy and returns that flash; an enthalpy outside the two-phase band
// fails the call, since any pressure beyond the band would do. The preset
// output pressure is the starting guess of the pressure search.
//
// True components: none of the components of the data dissociates, so the
// true composition is the apparent one, one true component per apparent
// component (output vectors must have the list's length).
#include <cmath>
#include <initializer_list>
#include <vector>

#include "Flash.h"
#include "Routine.h"
#include "qvcompat/Platform.h"

namespace {

using qvr::Call;
using qvr::FlashState;
using qvr::Liquid2;

// Root of f on [0, 1] with f(0) <= 0 <= f(1), by bisection safeguarding
// the regula falsi of the Illinois variant, to the last digits of the
// bracket.
template <class F>
bool SolveFraction(F&& f, double f0, double f1, double& root) {
  double a = 0.0, b = 1.0, fa = f0, fb = f1;
  if (fa == 0.0) {
    root = a;
    return true;
  }
  if (fb == 0.0) {
    root = b;
    return true;
  }
  int side = 0;
  for (int it = 0; it < 200; ++it) {
    double c = (a * fb - b * fa) / (fb - fa);
    if (!(c > a && c < b)) c = 0.5 * (a + b);
    if (b - a < 1e-15) {
      root = c;
      return true;
    }
    double fc;
    if (!f(c, fc)) return false;
    if (fc == 0.0) {
      root = c;
      return true;
    }
    if ((fc < 0) == (fa < 0)) {
      a = c;
      fa = fc;
      if (side == -1) fb *= 0.5;
      side = -1;
    } else {
      b = c;
      fb = fc;
      if (side == 1) fa *= 0.5;
      side = 1;
    }
    // Every few rounds a plain bisection keeps the bracket shrinking.
    if (it % 4 == 3) {
      double m = 0.5 * (a + b), fm;
      if (!f(m, fm)) return false;
      if ((fm < 0) == (fa < 0)) {
        a = m;
        fa = fm;
      } else {
        b = m;
        fb = fm;
      }
    }
  }
  return false;
}

// The flash at T (K) and H (J/mol): see above.
bool FlashTH(qvr::Flash& f, double T, double H, double pGuess, FlashState& out) {
  FlashState s;
  double p = pGuess;
  auto h = [&](double vf, double& r) {
    if (!f.TV(T, vf, p, s)) return false;
    p = s.P;  // the next fraction starts from this pressure
    r = s.H() - H;
    return true;
  };
  double h0, h1;
  if (!h(0.0, h0)) return false;
  const double pBubble = s.P;
  if (!h(1.0, h1)) return false;
  if (!(h0 <= 0.0 && h1 >= 0.0)) return false;
  p = pBubble;
  double vf;
  if (!SolveFraction(h, h0, h1, vf)) return false;
  if (!f.TV(T, vf, p, out)) return false;
  return std::fabs(out.H() - H) <= 1e-7 * (1.0 + std::fabs(H));
}

void Put(Call& call, int out, const std::vector<double>& v) {
  double* o = call.OutArray(out);
  for (std::size_t i = 0; i < v.size(); ++i) o[i] = v[i];
}

bool SizesAgree(Call& call, std::initializer_list<int> outputs, int n) {
  for (int k : outputs)
    if (call.OutSize(k) != n) return false;
  return true;
}

// Inputs T, H, Z (and RIGOR); outputs P, VF, Y, X (or X1, X2, LF2), HV, HL
// (or HL1, HL2).
bool TH(Call& call, bool three) {
  const int n = call.Size(2);
  if (three ? !SizesAgree(call, {2, 3, 4}, n) : !SizesAgree(call, {2, 3}, n)) return false;
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  Liquid2 mode = Liquid2::None;
  if (three) mode = qvcompat::StrICmp(call.String(3).c_str(), "DECANT") == 0 ? Liquid2::Decant : Liquid2::Full;
  qvr::Flash f(m, call.Array(2), mode);
  if (!f.Valid()) return false;
  const double T = qvr::Kelvin(call.Real(0));
  const double H = call.Real(1) / qvr::kJmolToGJkmol;
  double pGuess = call.Out(0) * qvr::kBarToPa;
  if (!(pGuess > 0.0) || !std::isfinite(pGuess)) pGuess = 1.0e5;
  FlashState s;
  if (!(T > 0.0) || !FlashTH(f, T, H, pGuess, s)) return false;
  const double g = qvr::kJmolToGJkmol;
  call.Out(0) = s.P / qvr::kBarToPa;
  call.Out(1) = s.bV;
  Put(call, 2, s.y);
  Put(call, 3, s.x1);
  if (!three) {
    call.Out(4) = s.hV * g;
    call.Out(5) = s.hL1 * g;
    return true;
  }
  Put(call, 4, s.x2);
  call.Out(5) = s.b2;
  call.Out(6) = s.hV * g;
  call.Out(7) = s.hL1 * g;
  call.Out(8) = s.hL2 * g;
  return true;
}

// The list's mixture for the apparent composition of input 2.
const qvr::Mixture* Apparent(Call& call) {
  const double T = qvr::Kelvin(call.Real(0));
  return T > 0.0 && call.Real(1) > 0.0 ? qvr::ListMixture(call.Size(2)) : nullptr;
}

double MolarWeight(const qvr::Mixture& m, const double* x) {
  double mw = 0.0;
  for (int i = 0; i < m.Size(); ++i) mw += x[i] * m.Comp(i).mw;
  return mw;
}

}  // namespace

// Two phases: T, H, Z -> P, VF, Y, X, HV, HL.
QVR_ROUTINE(JT55IF_gpi2th, "rra", "rraarr", qvr::kNoDerivatives) { return TH(call, false); }

// Three phases: T, H, Z, RIGOR ("DECANT": free water; else a second liquid
// from the stability test) -> P, VF, Y, X1, X2, LF2, HV, HL1, HL2.
QVR_ROUTINE(JT55IF_gpi3th, "rras", "rraaarrrr", qvr::kNoDerivatives) { return TH(call, true); }

// T, P, apparent Z -> true mole fractions (= Z), true moles per apparent
// mole (1), molar weight of the true mixture (sum of x MW, kg/kmol).
QVR_ROUTINE(JT55IF_gpitru, "rra", "arr", qvr::kNoDerivatives) {
  const int n = call.Size(2);
  const qvr::Mixture* list = Apparent(call);
  if (list == nullptr || call.OutSize(0) != n) return false;
  const qvr::Mixture& m = *list;
  const double* z = call.Array(2);
  for (int i = 0; i < n; ++i) call.OutArray(0)[i] = z[i];
  call.Out(1) = 1.0;
  call.Out(2) = MolarWeight(m, z);
  return true;
}

// T, P, apparent Z -> true mole fractions, the true components' activity
// coefficients in the liquid at T (NRTL), their d ln(gamma)/dT (1/K), true
// moles per apparent mole (1), molar weight of the true mixture.
QVR_ROUTINE(JT55IF_gpitr2, "rra", "aaarr", qvr::kNoDerivatives) {
  const int n = call.Size(2);
  const qvr::Mixture* list = Apparent(call);
  if (list == nullptr || !SizesAgree(call, {0, 1, 2}, n)) return false;
  const qvr::Mixture& m = *list;
  const double* z = call.Array(2);
  std::vector<double> lng(static_cast<std::size_t>(n)), dT(static_cast<std::size_t>(n));
  m.LnGamma(qvr::Kelvin(call.Real(0)), z, lng.data(), dT.data(), nullptr);
  for (int i = 0; i < n; ++i) {
    call.OutArray(0)[i] = z[i];
    call.OutArray(1)[i] = std::exp(lng[static_cast<std::size_t>(i)]);
    call.OutArray(2)[i] = dT[static_cast<std::size_t>(i)];
  }
  call.Out(3) = 1.0;
  call.Out(4) = MolarWeight(m, z);
  return true;
}

// T, P, apparent Z -> the vapour-liquid-solid split of the true components
// at T and P: Y, X, XS (no salt precipitates: zeros), VF, LF, SF (0).
QVR_ROUTINE(JT55IF_gpitrvls, "rra", "aaarrr", qvr::kNoDerivatives) {
  const int n = call.Size(2);
  const qvr::Mixture* list = Apparent(call);
  if (list == nullptr || !SizesAgree(call, {0, 1, 2}, n)) return false;
  const qvr::Mixture& m = *list;
  qvr::Flash f(m, call.Array(2), Liquid2::None);
  FlashState s;
  if (!f.Valid() || !f.TP(qvr::Kelvin(call.Real(0)), call.Real(1) * qvr::kBarToPa, s)) return false;
  Put(call, 0, s.y);
  Put(call, 1, s.x1);
  for (int i = 0; i < n; ++i) call.OutArray(2)[i] = 0.0;
  call.Out(3) = s.bV;
  call.Out(4) = 1.0 - s.bV;
  call.Out(5) = 0.0;
  return true;
}
