// Rigorous K-values of gpp: vapour-liquid (gamma Psat / P), water against the
// organic liquid and against free water, water between the two liquids and
// liquid-liquid, each with its polymer form (segment attributes add nothing:
// see Properties.cpp). Derivatives for every input element.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Routine.h"

namespace {

using qvr::Call;
using qvr::Mixture;

constexpr double kLnMax = 250.0;

// exp of a clamped logarithm; the derivative factor is 0 where clamped.
double Exp(double ln, double& factor) {
  if (ln > kLnMax || ln < -kLnMax) {
    factor = 0.0;
    return std::exp(std::max(-kLnMax, std::min(kLnMax, ln)));
  }
  double v = std::exp(ln);
  factor = v;
  return v;
}

bool Conditions(Call& call, double& T, double& P) {
  T = qvr::Kelvin(call.Real(0));
  P = call.Real(1) * qvr::kBarToPa;
  return T > 0 && P > 0 && std::isfinite(T) && std::isfinite(P);
}

// Vapour-liquid: T, P, X (argument `x`), ..., Y (argument `y`) -> K.
bool KValues(Call& call, int x, int y) {
  double T, P;
  const int n = call.Size(x);
  if (!Conditions(call, T, P) || call.Size(y) != n || call.OutSize(0) != n) return false;
  const Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const Mixture& m = *list;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> lnK(nn), dT(nn), dx(nn * nn);
  m.LnK(T, P, call.Array(x), lnK.data(), dT.data(), dx.data());
  double* K = call.OutArray(0);
  for (int i = 0; i < n; ++i) {
    double f;
    K[i] = Exp(lnK[static_cast<std::size_t>(i)], f);
    call.D(i, 0, f * dT[static_cast<std::size_t>(i)]);
    call.D(i, 1, -f / call.Real(1));
    for (int j = 0; j < n; ++j) call.D(i, call.Element(x) + j, f * dx[static_cast<std::size_t>(i) * nn + j]);
  }
  return true;
}

// Water: K1W against the organic liquid X1, K2W against free water.
bool WaterKValues(Call& call, int x, int y) {
  double T, P;
  const int n = call.Size(x);
  if (!Conditions(call, T, P) || call.Size(y) != n) return false;
  const Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const Mixture& m = *list;
  const int w = m.Water();
  if (w < 0) return false;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> lnK(nn), dT(nn), dx(nn * nn);
  m.LnK(T, P, call.Array(x), lnK.data(), dT.data(), dx.data());
  const qvr::VD ps = qvr::LnPsat(m.Comp(w), T);
  double f1, f2;
  call.Out(0) = Exp(lnK[static_cast<std::size_t>(w)], f1);
  call.Out(1) = Exp(ps.v - std::log(P), f2);
  call.D(0, 0, f1 * dT[static_cast<std::size_t>(w)]);
  call.D(0, 1, -f1 / call.Real(1));
  for (int j = 0; j < n; ++j) call.D(0, call.Element(x) + j, f1 * dx[static_cast<std::size_t>(w) * nn + j]);
  call.D(1, 0, f2 * ps.d);
  call.D(1, 1, -f2 / call.Real(1));
  return true;
}

// Water between liquid 2 (free water) and liquid 1: x2/x1 of water at
// equilibrium with pure water is gamma of water in X1.
bool WaterDistribution(Call& call, int x) {
  double T, P;
  const int n = call.Size(x);
  if (!Conditions(call, T, P)) return false;
  const Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const Mixture& m = *list;
  const int w = m.Water();
  if (w < 0) return false;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> lng(nn), dT(nn), dx(nn * nn);
  m.LnGamma(T, call.Array(x), lng.data(), dT.data(), dx.data());
  double f;
  call.Out(0) = Exp(lng[static_cast<std::size_t>(w)], f);
  call.D(0, 0, f * dT[static_cast<std::size_t>(w)]);
  for (int j = 0; j < n; ++j) call.D(0, call.Element(x) + j, f * dx[static_cast<std::size_t>(w) * nn + j]);
  return true;
}

// Liquid-liquid: K_i = x2_i / x1_i = gamma_i(X1) / gamma_i(X2).
bool LiquidLiquid(Call& call, int x1, int x2) {
  double T, P;
  const int n = call.Size(x1);
  if (!Conditions(call, T, P) || call.Size(x2) != n || call.OutSize(0) != n) return false;
  const Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const Mixture& m = *list;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> g1(nn), t1(nn), d1(nn * nn), g2(nn), t2(nn), d2(nn * nn);
  m.LnGamma(T, call.Array(x1), g1.data(), t1.data(), d1.data());
  m.LnGamma(T, call.Array(x2), g2.data(), t2.data(), d2.data());
  double* K = call.OutArray(0);
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    double f;
    K[i] = Exp(g1[k] - g2[k], f);
    call.D(i, 0, f * (t1[k] - t2[k]));
    for (int j = 0; j < n; ++j) {
      call.D(i, call.Element(x1) + j, f * d1[k * nn + j]);
      call.D(i, call.Element(x2) + j, -f * d2[k * nn + j]);
    }
  }
  return true;
}

}  // namespace

// T, P, X, Y -> K.
QVR_ROUTINE(JT55IF_gpid0kx, "rraa", "a", qvr::kPlain) { return KValues(call, 2, 3); }
// T, P, X, ZMOMC, SFLOWC, SMOMC, Y -> K.
QVR_ROUTINE(JT55IF_gpipkvl, "rrarara", "a", qvr::kPlain) { return KValues(call, 2, 6); }
// T, P, X1, Y -> K1W, K2W.
QVR_ROUTINE(JT55IF_gpikvw, "rraa", "rr", qvr::kPlain) { return WaterKValues(call, 2, 3); }
// T, P, X1, ZMOMC, SFLOWC, SMOMC, Y -> K1W, K2W.
QVR_ROUTINE(JT55IF_gpipkvw, "rrarara", "rr", qvr::kPlain) { return WaterKValues(call, 2, 6); }
// T, P, X1 -> KLW.
QVR_ROUTINE(JT55IF_gpiklw, "rra", "r", qvr::kPlain) { return WaterDistribution(call, 2); }
// T, P, X1, ZMOMC, SFLOWC, SMOMC -> KLW.
QVR_ROUTINE(JT55IF_gpipklw, "rrarar", "r", qvr::kPlain) { return WaterDistribution(call, 2); }
// T, P, X1, X2 -> K.
QVR_ROUTINE(JT55IF_gpidkll, "rraa", "a", qvr::kPlain) { return LiquidLiquid(call, 2, 3); }
// T, P, X1, ZMOMC, SFLOWC, SMOMC, X2 -> K.
QVR_ROUTINE(JT55IF_gpipkll, "rrarara", "a", qvr::kPlain) { return LiquidLiquid(call, 2, 6); }
