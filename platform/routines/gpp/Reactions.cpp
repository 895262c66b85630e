// Routines of the reaction-equilibrium procedures: the components' ideal-gas
// Gibbs energies, an equilibrium constant from them, liquid activity
// coefficients, and liquid and vapour fugacity coefficients (ideal vapour,
// so the vapour's are 1 and the liquid's are gamma Psat / P).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Routine.h"
#include "Table.h"
#include "orvexp/PropertyContext.h"

namespace {

using qvr::Call;

constexpr double kJPerMolToGJPerKmol = 1e-6;
constexpr double kLnMax = 250.0;

// The standard Gibbs energy of formation of the ideal gas at 298.15 K,
// J/mol, as the data give it; false for a component the data give none.
bool GibbsOfFormation(const qvr::Component& c, double& gf) {
  const qvr::Table& t = qvr::kComponentTable;
  const int name = t.Column("name"), column = t.Column("gf_gas");
  if (name < 0 || column < 0) return false;
  for (int row = 0; row < t.rows; ++row)
    if (c.name == t.Cell(row, name).text) {
      const qvr::TableCell& cell = t.Cell(row, column);
      gf = cell.value;
      return cell.numeric;
    }
  return false;
}

// The Gibbs energy of the ideal gas at T and 1 bar relative to the elements
// at 298.15 K, J/mol, with its temperature derivative: from the formation
// properties at T0 = 298.15 K and the heat capacity integrated from T0,
//   G(T) = gf T/T0 + hf (1 - T/T0) + int Cp dT - T int Cp/T dT,
// so that a reaction's sum nu_i G_i is its standard Gibbs energy. The
// derivative is -S(T), S(T) = (hf - gf)/T0 + int Cp/T dT. False, with the
// reason reported, for a component without formation data: its constant
// would be wrong, not merely rough.
bool GibbsIdealGas(const qvr::Component& c, double T, qvr::VD& g) {
  double gf = 0.0;
  if (!GibbsOfFormation(c, gf)) {
    const std::string why = c.name + " has no Gibbs energy of formation in the component data";
    QV_PropertyReport(why.c_str());
    return false;
  }
  const double t0 = qvr::kTref;
  const double sensibleH = qvr::EnthalpyIdealGas(c, T).v - c.hf;
  const double sensibleS = qvr::EntropyIdealGas(c, T).v - (c.hasS0 ? c.s0 : 0.0);
  const double s = (c.hf - gf) / t0 + sensibleS;
  g = qvr::VD{gf * T / t0 + c.hf * (1.0 - T / t0) + sensibleH - T * sensibleS, -s};
  return true;
}

bool Temperature(Call& call, double& T) {
  T = qvr::Kelvin(call.Real(0));
  return T > 0 && std::isfinite(T);
}

}  // namespace

// T, composition -> the ideal-gas molar Gibbs energy of every component, GJ/kmol,
// at 1 bar, relative to the elements at 298.15 K. The composition only sizes
// the call: standard-state values.
QVR_ROUTINE(JT55IF_gpizgx_idlgas, "ra", "a", qvr::kPlain) {
  double T;
  const int n = call.Size(1);
  if (!Temperature(call, T) || call.OutSize(0) != n) return false;
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  double* G = call.OutArray(0);
  for (int i = 0; i < n; ++i) {
    qvr::VD g;
    if (!GibbsIdealGas(m.Comp(i), T, g)) return false;
    G[i] = g.v * kJPerMolToGJPerKmol;
    call.D(i, 0, g.d * kJPerMolToGJPerKmol);
  }
  return true;
}

// T, stoichiometric coefficients -> K = exp(-sum nu_i G_i / (R T)), from the
// ideal-gas Gibbs energies at 1 bar (the table holds no ionic species).
QVR_ROUTINE(JT55IF_gpikeq_elec, "ra", "r", qvr::kPlain) {
  double T;
  const int n = call.Size(1);
  if (!Temperature(call, T)) return false;
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  const double* nu = call.Array(1);
  double dG = 0.0, dGdT = 0.0;
  std::vector<double> g(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    qvr::VD gi{0.0, 0.0};
    // A component that takes no part needs no formation data.
    if (nu[i] != 0.0 && !GibbsIdealGas(m.Comp(i), T, gi)) return false;
    g[static_cast<std::size_t>(i)] = gi.v;
    dG += nu[i] * gi.v;
    dGdT += nu[i] * gi.d;
  }
  const double lnK = -dG / (qvr::kR * T);
  const bool clamped = lnK > kLnMax || lnK < -kLnMax;
  const double K = std::exp(std::max(-kLnMax, std::min(kLnMax, lnK)));
  call.Out(0) = K;
  if (!clamped) {
    call.D(0, 0, K * (-dGdT / (qvr::kR * T) + dG / (qvr::kR * T * T)));
    for (int i = 0; i < n; ++i) call.D(0, call.Element(1) + i, -K * g[static_cast<std::size_t>(i)] / (qvr::kR * T));
  }
  return true;
}

// T, P, X -> liquid activity coefficients (NRTL over the list).
QVR_ROUTINE(JT55IF_gpilax, "rra", "a", qvr::kPlain) {
  double T;
  const int n = call.Size(2);
  if (!Temperature(call, T) || !(call.Real(1) > 0) || call.OutSize(0) != n) return false;
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> lng(nn), dT(nn), dx(nn * nn);
  m.LnGamma(T, call.Array(2), lng.data(), dT.data(), dx.data());
  double* gamma = call.OutArray(0);
  for (int i = 0; i < n; ++i) {
    const double gi = std::exp(std::max(-kLnMax, std::min(kLnMax, lng[static_cast<std::size_t>(i)])));
    gamma[i] = gi;
    call.D(i, 0, gi * dT[static_cast<std::size_t>(i)]);
    for (int j = 0; j < n; ++j) call.D(i, call.Element(2) + j, gi * dx[static_cast<std::size_t>(i) * nn + j]);
  }
  return true;
}

// T, P, X -> liquid fugacity coefficients gamma_i Psat_i / P.
QVR_ROUTINE(JT55IF_gpidlfu, "rra", "a", qvr::kPlain) {
  double T;
  const double P = call.Real(1);
  const int n = call.Size(2);
  if (!Temperature(call, T) || !(P > 0) || call.OutSize(0) != n) return false;
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> lnK(nn), dT(nn), dx(nn * nn);
  m.LnK(T, P * qvr::kBarToPa, call.Array(2), lnK.data(), dT.data(), dx.data());
  double* phi = call.OutArray(0);
  for (int i = 0; i < n; ++i) {
    const double l = lnK[static_cast<std::size_t>(i)];
    const bool clamped = l > kLnMax || l < -kLnMax;
    const double f = std::exp(std::max(-kLnMax, std::min(kLnMax, l)));
    phi[i] = f;
    if (clamped) continue;
    call.D(i, 0, f * dT[static_cast<std::size_t>(i)]);
    call.D(i, 1, -f / P);
    for (int j = 0; j < n; ++j) call.D(i, call.Element(2) + j, f * dx[static_cast<std::size_t>(i) * nn + j]);
  }
  return true;
}

// T, P, Y -> vapour fugacity coefficients: 1 for the ideal-gas vapour.
QVR_ROUTINE(JT55IF_gpidvfu, "rra", "a", qvr::kPlain) {
  double T;
  const int n = call.Size(2);
  if (!Temperature(call, T) || !(call.Real(1) > 0) || call.OutSize(0) != n || qvr::ListMixture(n) == nullptr)
    return false;
  double* phi = call.OutArray(0);
  for (int i = 0; i < n; ++i) phi[i] = 1.0;
  return true;
}
