// Local-model evaluations: a property from the set named by the identifier
// (DSID) with its derivatives. The derivative with respect to the identifier
// is 0; an identifier that names no set fails the call, as does a set that
// lacks the part asked for or a composition of another length than the set's.
#include <cmath>

#include "LocalSets.h"
#include "Routine.h"

namespace {

using qvr::Call;
using qvr::kR;
using qvr::LocalSet;

LocalSet* SetOf(Call& call, int arg, int components = -1) {
  LocalSet* set = qvr::FindSet(call.Real(arg));
  if (set && components >= 0 && components != set->Size()) return nullptr;
  return set;
}

// The liquid number (1 or 2) as 0 or 1, -1 when out of range.
int Liquid(Call& call, int arg) {
  int k = call.Integer(arg);
  return (k == 1 || k == 2) ? k - 1 : -1;
}

bool Positive(double v) { return v > 0.0 && std::isfinite(v); }

// Sum of x_i (h_i + cp_i (T - T0)), GJ/kmol.
bool Enthalpy(Call& call, const LocalSet& s, double T, int comp, const std::vector<double>& h,
              const std::vector<double>& cp) {
  const double* x = call.Array(comp);
  const double f = qvr::kJmolToGJkmol;
  double v = 0, dT = 0;
  for (int i = 0; i < s.Size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    v += x[i] * (h[k] + cp[k] * (T - s.T0));
    dT += x[i] * cp[k];
    call.D(0, call.Element(comp) + i, (h[k] + cp[k] * (T - s.T0)) * f);
  }
  call.Out(0) = v * f;
  call.D(0, 0, dT * f);
  return true;
}

// Sum of x_i (s_i + c_i ln(T/T0)) - R sum x ln x, kJ/kmol/K; the vapour
// adds - R ln(P/P0) per mole.
bool Entropy(Call& call, const LocalSet& s, double T, double P, int comp, const std::vector<double>& s0,
             const std::vector<double>& cs, int pArg) {
  const double* x = call.Array(comp);
  const double lp = pArg >= 0 ? std::log(P / s.P0) : 0.0;
  double v = 0, dT = 0, dP = 0;
  for (int i = 0; i < s.Size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    double si = s0[k] + cs[k] * std::log(T / s.T0) - kR * lp;
    v += x[i] * si - kR * qvr::XLogX(x[i]);
    dT += x[i] * cs[k] / T;
    if (pArg >= 0) dP += -kR * x[i] / P;
    call.D(0, call.Element(comp) + i, si - kR * qvr::XLogXPrime(x[i]));
  }
  call.Out(0) = v;
  call.D(0, 0, dT);
  if (pArg >= 0) call.D(0, pArg, dP * qvr::kBarToPa);
  return true;
}

}  // namespace

// Vapour molar density: T, P, DSID. The vapour is an ideal gas at any point.
QVR_ROUTINE(JT55IF_gppvmx, "rrr", "r", qvr::kPlain) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!SetOf(call, 2) || !Positive(T)) return false;
  qvr::Prop p = qvr::VapourMolarDensity(T, P);
  call.Out(0) = p.v;
  call.D(0, 0, p.dT);
  call.D(0, 1, p.dP * qvr::kBarToPa);
  return true;
}

// Vapour molar enthalpy: T, P, Y, DSID.
QVR_ROUTINE(JT55IF_gppvex, "rrar", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 3, call.Size(2));
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !Positive(T)) return false;
  return Enthalpy(call, *s, T, 2, s->hV, s->cpV);
}

// Vapour molar entropy: T, P, Y, DSID.
QVR_ROUTINE(JT55IF_gppvsx, "rrar", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 3, call.Size(2));
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!s || !Positive(T) || !Positive(P)) return false;
  return Entropy(call, *s, T, P, 2, s->sV, s->csV, 1);
}

// Liquid mass density: T, DSID, liquid number.
QVR_ROUTINE(JT55IF_gppldx, "rri", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1);
  const double T = qvr::Kelvin(call.Real(0));
  const int k = Liquid(call, 2);
  if (!s || k < 0 || !s->hasRho[k] || !Positive(T)) return false;
  const double v = s->rho[k] * std::exp(s->beta[k] * (T - s->T0));
  call.Out(0) = v;
  call.D(0, 0, s->beta[k] * v);
  return true;
}

// Liquid molar enthalpy: T, X, DSID, liquid number. The liquids are ideal
// solutions, so both take the same pure-component enthalpies.
QVR_ROUTINE(JT55IF_gpplex, "rari", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 2, call.Size(1));
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || Liquid(call, 3) < 0 || !Positive(T)) return false;
  return Enthalpy(call, *s, T, 1, s->hL, s->cpL);
}

// Liquid molar entropy: T, X, DSID.
QVR_ROUTINE(JT55IF_gpplsx, "rar", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 2, call.Size(1));
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !Positive(T)) return false;
  return Entropy(call, *s, T, 0.0, 1, s->sL, s->csL, -1);
}

// Free water: mass density, molar enthalpy, molar entropy from T, DSID.
QVR_ROUTINE(JT55IF_gppwdx, "rr", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1);
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !Positive(T)) return false;
  const double v = s->rhoW * std::exp(s->betaW * (T - s->T0));
  call.Out(0) = v;
  call.D(0, 0, s->betaW * v);
  return true;
}

QVR_ROUTINE(JT55IF_gppwex, "rr", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1);
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !Positive(T)) return false;
  call.Out(0) = (s->hW + s->cpW * (T - s->T0)) * qvr::kJmolToGJkmol;
  call.D(0, 0, s->cpW * qvr::kJmolToGJkmol);
  return true;
}

QVR_ROUTINE(JT55IF_gppwsx, "rr", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1);
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !Positive(T)) return false;
  call.Out(0) = s->sW + s->csW * std::log(T / s->T0);
  call.D(0, 0, s->csW / T);
  return true;
}

// Molar weight of a composition: X, DSID.
QVR_ROUTINE(JT55IF_gpp0wx, "ar", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1, call.Size(0));
  if (!s) return false;
  const double* x = call.Array(0);
  double v = 0;
  for (int i = 0; i < s->Size(); ++i) {
    v += x[i] * s->mw[static_cast<std::size_t>(i)];
    call.D(0, i, s->mw[static_cast<std::size_t>(i)]);
  }
  call.Out(0) = v;
  return true;
}
