#include "CatalogModels.h"

#include <cmath>
#include <limits>
#include <string>

#include "Flash.h"
#include "Transport.h"
#include "orvexp/PropertyContext.h"

namespace qvr {
namespace catalog {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Prop Empty(const Mixture& m) {
  Prop p;
  p.dx.assign(static_cast<std::size_t>(m.Size()), 0.0);
  return p;
}

Prop Invalid(const Mixture& m) {
  Prop p = Empty(m);
  p.v = kNaN;
  return p;
}

// sum_i x_i f_i(T) over the given mole fractions, as the enthalpies of
// Mixture are formed.
template <class F>
Prop Sum(const Mixture& m, const double* x, F f) {
  Prop p = Empty(m);
  for (int i = 0; i < m.Size(); ++i) {
    VD v = f(m.Comp(i));
    p.v += x[i] * v.v;
    p.dT += x[i] * v.d;
    p.dx[static_cast<std::size_t>(i)] = v.v;
  }
  return p;
}

// ---------------------------------------------------------------- caloric

// The liquid of gpp is the ideal gas less the heat of vaporization, so its
// heat capacity is Cp(ideal gas) - dHvap/dT. That slope grows without bound
// at the critical point, where the liquid's enthalpy joins the gas's. From
// T0 = 0.95 Tc on, the excess E = -dHvap/dT continues with its value and
// slope at T0 and dies away, (E0 + E0' u) exp(-(u/s)^2) with u = T - T0,
// the width s chosen so that the excess carries the heat of vaporization
// left at T0; far above Tc the liquid's heat capacity is the gas's.
VD LiquidCp(const Component& c, double T) {
  const double cp = CpIdealGas(c, T), dcp = CpIdealGasSlope(c, T);
  const double t0 = 0.95 * c.hvapTc;
  if (T <= t0) {
    VD2 h = HvapCurvature(c, T);
    return {cp - h.d, dcp - h.d2};
  }
  const VD2 h = HvapCurvature(c, t0);
  const double e0 = -h.d, e1 = -h.d2;
  // (sqrt(pi)/2) e0 s + (e1/2) s^2 = Hvap(T0)
  const double a = 0.5 * e1, b = 0.886226925452758 * e0;  // sqrt(pi)/2
  double s = 0.05 * c.hvapTc;
  if (a != 0.0 && b * b + 4.0 * a * h.v > 0.0) {
    const double root = (-b + std::sqrt(b * b + 4.0 * a * h.v)) / (2.0 * a);
    if (root > 0.0) s = root;
  } else if (b > 0.0) {
    s = h.v / b;
  }
  const double u = T - t0, g = std::exp(-(u / s) * (u / s));
  const double lin = e0 + e1 * u;
  return {cp + lin * g, dcp + g * (e1 - 2.0 * u / (s * s) * lin)};
}

// Cv = Cp - T v alpha^2 / kappa. The liquid's expansion comes from its
// density correlation; its isothermal compressibility, which the data do
// not hold, from the Thomson-Brobst-Hankinson (COSTALD) compressed-liquid
// correlation at saturation: kappa = C / B,
//   B / Pc = -1 + a tau^(1/3) + b tau^(2/3) + d tau + e tau^(4/3),
//   e = exp(f + g omega + h omega^2), C = j + k omega,
// with the reduced temperature held smoothly below 0.9, where B stays
// positive.
VD LiquidCv(const Component& c, double T) {
  VD cp = LiquidCp(c, T);
  VD2 r = LiquidDensityCurvature(c, T);
  const double w = c.omega;
  const double sw = 0.02, cap = 0.9;
  const double z = (cap - T / c.tc) / sw;
  const double tre = cap - sw * Softplus(z), dtre = Sigmoid(z) / c.tc;
  const double tau = 1.0 - tre, dtau = -dtre;
  const double t13 = std::cbrt(tau), t23 = t13 * t13, t43 = tau * t13;
  const double ee = std::exp(4.79594 + 0.250047 * w + 1.14188 * w * w);
  const double b = -1.0 - 9.070217 * t13 + 62.45326 * t23 - 135.1102 * tau + ee * t43;
  const double db =
      (-9.070217 / 3.0 * t13 / tau + 62.45326 * 2.0 / 3.0 * t23 / tau - 135.1102 + ee * 4.0 / 3.0 * t13) * dtau;
  const double B = c.pc * b, dB = c.pc * db;
  const double C = 0.0861488 + 0.0344483 * w;
  const double k = c.mw / 1000.0 / C;  // kg/mol over C
  const double r3 = r.v * r.v * r.v;
  const double dc = T * k * r.d * r.d * B / r3;
  const double ddc = k * (r.d * r.d * B / r3 + T * (2.0 * r.d * r.d2 * B / r3 + r.d * r.d * dB / r3 -
                                                    3.0 * r.d * r.d * r.d * B / (r3 * r.v)));
  return {cp.v - dc, cp.d - ddc};
}

VD VapourCp(const Component& c, double T) { return {CpIdealGas(c, T), CpIdealGasSlope(c, T)}; }
VD VapourCv(const Component& c, double T) { return {CpIdealGas(c, T) - kR, CpIdealGasSlope(c, T)}; }

Prop CpLiquid(const Mixture& m, double T, double, const double* x) {
  return Sum(m, x, [T](const Component& c) { return LiquidCp(c, T); });
}
Prop CpVapour(const Mixture& m, double T, double, const double* x) {
  return Sum(m, x, [T](const Component& c) { return VapourCp(c, T); });
}
Prop CvLiquid(const Mixture& m, double T, double, const double* x) {
  return Sum(m, x, [T](const Component& c) { return LiquidCv(c, T); });
}
Prop CvVapour(const Mixture& m, double T, double, const double* x) {
  return Sum(m, x, [T](const Component& c) { return VapourCv(c, T); });
}

// G = H - T S from the phase's own enthalpy and entropy.
Prop Gibbs(const Prop& h, const Prop& s, double T) {
  Prop g = h;
  g.v = h.v - T * s.v;
  g.dT = h.dT - s.v - T * s.dT;
  g.dP = h.dP - T * s.dP;
  for (std::size_t j = 0; j < g.dx.size(); ++j) g.dx[j] = h.dx[j] - T * s.dx[j];
  return g;
}
Prop GibbsLiquid(const Mixture& m, double T, double, const double* x) {
  return Gibbs(m.LiquidEnthalpy(T, x), m.LiquidEntropy(T, x), T);
}
Prop GibbsVapour(const Mixture& m, double T, double P, const double* x) {
  return Gibbs(m.VapourEnthalpy(T, x), m.VapourEntropy(T, P, x), T);
}

Prop EnthalpyLiquid(const Mixture& m, double T, double, const double* x) { return m.LiquidEnthalpy(T, x); }
Prop EntropyLiquid(const Mixture& m, double T, double, const double* x) { return m.LiquidEntropy(T, x); }
Prop EnthalpyVapour(const Mixture& m, double T, double, const double* x) { return m.VapourEnthalpy(T, x); }
Prop EntropyVapour(const Mixture& m, double T, double P, const double* x) { return m.VapourEntropy(T, P, x); }
Prop DensityLiquidMol(const Mixture& m, double T, double, const double* x) { return m.LiquidMolarDensity(T, x); }
Prop DensityLiquidMass(const Mixture& m, double T, double, const double* x) { return m.LiquidMassDensity(T, x); }
Prop DensityVapourMol(const Mixture& m, double T, double P, const double*) {
  Prop p = VapourMolarDensity(T, P);
  p.dx.assign(static_cast<std::size_t>(m.Size()), 0.0);
  return p;
}

// Ideal gas: rho = P M / (R T), M the mean molar weight of the normalised
// composition.
Prop DensityVapourMass(const Mixture& m, double T, double P, const double* y) {
  Prop p = Empty(m);
  double S = 0, SM = 0;
  for (int i = 0; i < m.Size(); ++i) {
    S += y[i];
    SM += y[i] * m.Comp(i).mw;
  }
  if (!(S > 0.0)) return Invalid(m);
  const double c = 1.0 / (kR * T) / 1000.0;  // kmol/m3 per Pa
  const double M = SM / S;
  p.v = P * c * M;
  p.dT = -p.v / T;
  p.dP = c * M;
  for (int j = 0; j < m.Size(); ++j) p.dx[static_cast<std::size_t>(j)] = P * c * (m.Comp(j).mw - M) / S;
  return p;
}

// The equilibrium state at T and P (vapour, liquid and a second liquid
// where one forms) by the flash of gpp: its enthalpy and entropy, for the
// amount sum(x). Values only.
bool Equilibrium(const Mixture& m, double T, double P, const double* x, double& h, double& s) {
  double S = 0;
  for (int i = 0; i < m.Size(); ++i) S += x[i];
  if (!(S > 0.0)) return false;
  Flash f(m, x, Liquid2::Full);
  FlashState st;
  if (!f.Valid() || !f.TP(T, P, st)) return false;
  h = st.H() * S;
  s = 0.0;
  if (st.bV > 0.0) s += st.bV * m.VapourEntropy(T, P, st.y.data()).v;
  if (st.b1 > 0.0) s += st.b1 * m.LiquidEntropy(T, st.x1.data()).v;
  if (st.b2 > 0.0) s += st.b2 * m.LiquidEntropy(T, st.x2.data()).v;
  s *= S;
  return true;
}
Prop EnthalpyEquilibrium(const Mixture& m, double T, double P, const double* x) {
  Prop p = Empty(m);
  double s;
  if (!Equilibrium(m, T, P, x, p.v, s)) return Invalid(m);
  return p;
}
Prop EntropyEquilibrium(const Mixture& m, double T, double P, const double* x) {
  Prop p = Empty(m);
  double h;
  if (!Equilibrium(m, T, P, x, h, p.v)) return Invalid(m);
  return p;
}

// ---------------------------------------------------------------- transport

Prop ViscLiquid(const Mixture& m, double T, double, const double* x) { return LiquidViscosityMix(m, T, x); }
Prop ViscVapour(const Mixture& m, double T, double, const double* x) { return VapourViscosityMix(m, T, x); }
Prop CondLiquid(const Mixture& m, double T, double, const double* x) { return LiquidConductivityMix(m, T, x); }
Prop CondVapour(const Mixture& m, double T, double, const double* x) { return VapourConductivityMix(m, T, x); }
Prop SurfTension(const Mixture& m, double T, double, const double* x) { return SurfaceTensionMix(m, T, x); }
std::vector<Prop> DiffLiquid(const Mixture& m, double T, double, const double* x) {
  return LiquidDiffusivities(m, T, x);
}
std::vector<Prop> DiffVapour(const Mixture& m, double T, double P, const double* x) {
  return VapourDiffusivities(m, T, P, x);
}

// ---------------------------------------------------------------- solids

// The data hold no solid phase. Each component's solid is taken as its
// liquid less a heat of fusion: it melts at the lower end of the
// vapour-pressure range (the triple point) with a constant entropy of
// fusion of 22 J/mol/K (water's; organic crystals lie between about 10 and
// 60), and has the liquid's heat capacity there. Its density is the
// liquid's at the melting point times 1.10, water's that of ice, 916.7
// kg/m3, and does not change with temperature or pressure. A solid phase is a
// mechanical mixture of the pure solids: no entropy of mixing, and the
// fugacity of each its own.
constexpr double kFusionEntropy = 22.0;

double MeltingPoint(const Component& c) { return c.psatTmin; }

double SolidMolarVolume(const Component& c) {  // m3/kmol
  if (c.key == "WATER") return c.mw / 916.7;
  return LiquidMolarVolume(c, MeltingPoint(c)).v / 1.10;
}

Prop DensitySolidMol(const Mixture& m, double, double, const double* x) {
  Prop p = Empty(m);
  double S = 0, V = 0;
  for (int i = 0; i < m.Size(); ++i) {
    S += x[i];
    V += x[i] * SolidMolarVolume(m.Comp(i));
  }
  p.v = V > 0.0 ? S / V : kNaN;
  return p;
}

Prop DensitySolidMass(const Mixture& m, double, double, const double* x) {
  Prop p = Empty(m);
  double M = 0, V = 0;
  for (int i = 0; i < m.Size(); ++i) {
    M += x[i] * m.Comp(i).mw;
    V += x[i] * SolidMolarVolume(m.Comp(i));
  }
  p.v = V > 0.0 ? M / V : kNaN;
  return p;
}

Prop EnthalpySolid(const Mixture& m, double T, double, const double* x) {
  return Sum(m, x, [T](const Component& c) {
    VD h = qvr::LiquidEnthalpy(c, T);
    return VD{h.v - MeltingPoint(c) * kFusionEntropy, h.d};
  });
}

Prop EntropySolid(const Mixture& m, double T, double, const double* x) {
  return Sum(m, x, [T](const Component& c) {
    VD s = qvr::LiquidEntropy(c, T);
    return VD{s.v - kFusionEntropy, s.d};
  });
}

Prop GibbsSolid(const Mixture& m, double T, double P, const double* x) {
  return Gibbs(EnthalpySolid(m, T, P, x), EntropySolid(m, T, P, x), T);
}

// ln of a fugacity coefficient, held inside +-250 so that it stays finite.
double CoefficientFromLn(double ln) { return std::exp(ln > 250.0 ? 250.0 : (ln < -250.0 ? -250.0 : ln)); }

// Pure solid i: f = Psat_i exp(-dS_fus (Tm - T) / (R T)), the liquid's
// fugacity taken as its vapour pressure; the coefficient is f / P.
std::vector<Prop> FugacitySolid(const Mixture& m, double T, double P, const double*) {
  std::vector<Prop> out(static_cast<std::size_t>(m.Size()), Empty(m));
  for (int i = 0; i < m.Size(); ++i) {
    const Component& c = m.Comp(i);
    double ln = LnPsat(c, T).v - std::log(P) - kFusionEntropy * (MeltingPoint(c) - T) / (kR * T);
    out[static_cast<std::size_t>(i)].v = CoefficientFromLn(ln);
  }
  return out;
}

// ---------------------------------------------------------------- fluids

// Liquid: gamma_i Psat_i / P (the vapour an ideal gas, no Poynting term),
// so that its ratio to the vapour's coefficient, 1, is gpp's K-value.
std::vector<Prop> FugacityLiquid(const Mixture& m, double T, double P, const double* x) {
  const std::size_t n = static_cast<std::size_t>(m.Size());
  std::vector<Prop> out(n, Empty(m));
  std::vector<double> lnK(n);
  m.LnK(T, P, x, lnK.data(), nullptr, nullptr);
  for (std::size_t i = 0; i < n; ++i) out[i].v = CoefficientFromLn(lnK[i]);
  return out;
}

std::vector<Prop> FugacityVapour(const Mixture& m, double, double, const double*) {
  std::vector<Prop> out(static_cast<std::size_t>(m.Size()), Empty(m));
  for (Prop& p : out) p.v = 1.0;
  return out;
}

std::vector<Prop> VapourPressures(const Mixture& m, double T, double, const double*) {
  std::vector<Prop> out(static_cast<std::size_t>(m.Size()), Empty(m));
  for (int i = 0; i < m.Size(); ++i) out[static_cast<std::size_t>(i)].v = std::exp(LnPsat(m.Comp(i), T).v);
  return out;
}

std::vector<Prop> MolarWeights(const Mixture& m, double, double, const double*) {
  std::vector<Prop> out(static_cast<std::size_t>(m.Size()), Empty(m));
  for (int i = 0; i < m.Size(); ++i) out[static_cast<std::size_t>(i)].v = m.Comp(i).mw;
  return out;
}

// ---------------------------------------------------------------- pH

// No speciation data: the liquid is taken as water holding weak acids that
// dissociate once, acetic acid (pKa 4.756) and dissolved carbon dioxide as
// carbonic acid (pKa1 6.35), both at their 25 C constants; every other
// component is neutral. Concentrations are molalities on the water present,
// activity coefficients 1, and water's ion product follows
// log10 Kw = -4470.99/T + 6.0875 - 0.01706 T. The charge balance
//   [H+] = sum Ka m / (Ka + [H+]) + Kw / [H+]
// has one root, found by bisection in ln [H+]. Without water the pH is not
// defined and the call fails.
Prop PH(const Mixture& m, double T, double, const double* x) {
  Prop p = Empty(m);
  const int w = m.Water();
  if (w < 0 || !(x[w] > 0.0)) return Invalid(m);
  const double kgWater = x[w] * m.Comp(w).mw / 1000.0;
  struct Acid {
    const char* name;
    double pKa;
  };
  static const Acid acids[] = {{"ACETIC-ACID", 4.756}, {"CARBON-DIOXIDE", 6.35}};
  double ka[2] = {0, 0}, mol[2] = {0, 0}, total = 0;
  for (int k = 0; k < 2; ++k) {
    int i = m.Find(acids[k].name);
    ka[k] = std::pow(10.0, -acids[k].pKa);
    mol[k] = i >= 0 && x[i] > 0.0 ? x[i] / kgWater : 0.0;
    total += mol[k];
  }
  const double kw = std::pow(10.0, -4470.99 / T + 6.0875 - 0.01706 * T);
  auto f = [&](double h) {
    double r = h - kw / h;
    for (int k = 0; k < 2; ++k) r -= ka[k] * mol[k] / (ka[k] + h);
    return r;
  };
  double lo = std::log(std::sqrt(kw)), hi = std::log(std::sqrt(kw) + total);
  if (total > 0.0) {
    for (int it = 0; it < 300 && hi - lo > 1e-15 * std::fabs(hi); ++it) {
      double mid = 0.5 * (lo + hi);
      (f(std::exp(mid)) < 0.0 ? lo : hi) = mid;
    }
  }
  p.v = -0.5 * (lo + hi) / std::log(10.0);
  return p;
}

// ---------------------------------------------------------------- tables

const ScalarProperty kScalars[] = {
    {"CP_MOL_LIQ", &CpLiquid, 1.0, true},
    {"CP_MOL_VAP", &CpVapour, 1.0, true},
    {"CV_MOL_LIQ", &CvLiquid, 1.0, true},
    {"CV_MOL_VAP", &CvVapour, 1.0, true},
    {"ENTH_MOL", &EnthalpyEquilibrium, 1.0e-6, false},  // J/mol to GJ/kmol
    {"ENTR_MOL", &EntropyEquilibrium, 1.0, false},
    {"GIBBS_MOL_LIQ", &GibbsLiquid, 1.0e-6, true},
    {"GIBBS_MOL_VAP", &GibbsVapour, 1.0e-6, true},
    {"COND_LIQ", &CondLiquid, 1.0, true},
    {"COND_VAP", &CondVapour, 1.0, true},
    {"VISC_LIQ", &ViscLiquid, 1.0e3, true},  // Pa s to cP
    {"VISC_VAP", &ViscVapour, 1.0e3, true},
    {"SURF_TENS", &SurfTension, 1.0, true},
    {"DENS_MASS_LIQ", &DensityLiquidMass, 1.0, true},
    {"DENS_MASS_VAP", &DensityVapourMass, 1.0, true},
    {"PH", &PH, 1.0, false},
    {"DENS_MASS_SOL", &DensitySolidMass, 1.0, false},
    {"DENS_MOL_SOL", &DensitySolidMol, 1.0, false},
    {"ENTH_MOL_SOL", &EnthalpySolid, 1.0e-6, false},
    {"ENTR_MOL_SOL", &EntropySolid, 1.0, false},
    {"GIBB_MOL_SOL", &GibbsSolid, 1.0e-6, false},
    {"GIBBS_MOL_SOL", &GibbsSolid, 1.0e-6, false},
    // The single-phase properties of the thermodynamic procedures.
    {"DENS_MOL_VAP", &DensityVapourMol, 1.0, true},
    {"ENTH_MOL_VAP", &EnthalpyVapour, 1.0e-6, true},
    {"ENTR_MOL_VAP", &EntropyVapour, 1.0, true},
    {"DENS_MOL_LIQ", &DensityLiquidMol, 1.0, true},
    {"ENTH_MOL_LIQ", &EnthalpyLiquid, 1.0e-6, true},
    {"ENTR_MOL_LIQ", &EntropyLiquid, 1.0, true},
};

const VectorProperty kVectors[] = {
    {"DIFFUS_LIQ", &DiffLiquid, 1.0, true},         {"DIFFUS_VAP", &DiffVapour, 1.0, true},
    {"FUGA_SOL", &FugacitySolid, 1.0, false},       {"FUGA_MOL_LIQP", &FugacityLiquid, 1.0, false},
    {"FUGA_MOL_VAPP", &FugacityVapour, 1.0, false}, {"VAP_PRESSURES", &VapourPressures, 1.0e-5, false},  // Pa to bar
    {"MOLWEIGHTS", &MolarWeights, 1.0, false},
};

template <class Row, std::size_t N>
const Row* Find(const Row (&rows)[N], const char* name) {
  const std::string key = NormalizeName(name);
  if (key.empty()) return nullptr;
  for (const Row& r : rows)
    if (NormalizeName(r.name) == key) return &r;
  return nullptr;
}

// A root of an increasing function on [lo, hi], by the Illinois variant of
// regula falsi with bisection steps when it stalls; false unless bracketed.
template <class F>
bool SolveIncreasing(F f, double lo, double hi, double& root) {
  double flo = f(lo), fhi = f(hi);
  if (!(flo <= 0.0) || !(fhi >= 0.0)) return false;
  int side = 0;
  for (int it = 0; it < 300; ++it) {
    if (flo == 0.0) {
      root = lo;
      return true;
    }
    if (fhi == 0.0) {
      root = hi;
      return true;
    }
    if (hi - lo <= 1e-15 * hi) break;
    double x = (it % 4 == 3) ? 0.5 * (lo + hi) : hi - fhi * (hi - lo) / (fhi - flo);
    if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
    double fx = f(x);
    if (!std::isfinite(fx)) return false;
    if (fx < 0.0) {
      lo = x;
      flo = fx;
      if (side == -1) fhi *= 0.5;
      side = -1;
    } else {
      hi = x;
      fhi = fx;
      if (side == 1) flo *= 0.5;
      side = 1;
    }
  }
  root = std::fabs(flo) < std::fabs(fhi) ? lo : hi;
  return true;
}

// Non-negative, normalised mole fractions; false without a positive one.
bool Normalised(const Mixture& m, const double* x, std::vector<double>& out) {
  out.assign(static_cast<std::size_t>(m.Size()), 0.0);
  double S = 0;
  for (int i = 0; i < m.Size(); ++i) {
    out[static_cast<std::size_t>(i)] = x[i] > 0.0 ? x[i] : 0.0;
    S += out[static_cast<std::size_t>(i)];
  }
  if (!(S > 0.0)) return false;
  for (double& v : out) v /= S;
  return true;
}

constexpr double kTmin = 20.0, kTmax = 6000.0;  // K, where the boundaries are looked for

}  // namespace

const ScalarProperty* FindScalar(const char* name) { return Find(kScalars, name); }
const VectorProperty* FindVector(const char* name) { return Find(kVectors, name); }

double BubblePressure(const Mixture& m, double T, const double* x) {
  std::vector<double> xs;
  if (!Normalised(m, x, xs)) return kNaN;
  const std::size_t n = xs.size();
  std::vector<double> lng(n);
  m.LnGamma(T, xs.data(), lng.data(), nullptr, nullptr);
  double p = 0;
  for (std::size_t i = 0; i < n; ++i) p += xs[i] * std::exp(lng[i] + LnPsat(m.Comp(static_cast<int>(i)), T).v);
  return p;
}

bool DewPressure(const Mixture& m, double T, const double* y, double& P) {
  // The incipient liquid by successive substitution, x_i proportional to
  // y_i / (gamma_i(x) Psat_i), from the ideal solution's; damped after the
  // first 50 steps.
  std::vector<double> ys;
  if (!Normalised(m, y, ys)) return false;
  const std::size_t n = ys.size();
  std::vector<double> ps(n), x(n), next(n), lng(n);
  for (std::size_t i = 0; i < n; ++i) ps[i] = std::exp(LnPsat(m.Comp(static_cast<int>(i)), T).v);
  double S = 0;
  for (std::size_t i = 0; i < n; ++i) S += (x[i] = ys[i] / ps[i]);
  if (!(S > 0.0) || !std::isfinite(S)) return false;
  for (double& v : x) v /= S;
  for (int it = 0; it < 2000; ++it) {
    m.LnGamma(T, x.data(), lng.data(), nullptr, nullptr);
    S = 0;
    for (std::size_t i = 0; i < n; ++i) S += (next[i] = ys[i] / (std::exp(lng[i]) * ps[i]));
    if (!(S > 0.0) || !std::isfinite(S)) return false;
    double change = 0;
    const double damp = it < 50 ? 1.0 : 0.5;
    for (std::size_t i = 0; i < n; ++i) {
      double v = next[i] / S;
      change = std::fmax(change, std::fabs(v - x[i]));
      x[i] += damp * (v - x[i]);
    }
    if (change < 1e-14) {
      P = 1.0 / S;
      return true;
    }
  }
  return false;
}

bool BubbleTemperature(const Mixture& m, double P, const double* x, double& T) {
  if (!(P > 0.0)) return false;
  const double lp = std::log(P);
  return SolveIncreasing([&](double t) { return std::log(BubblePressure(m, t, x)) - lp; }, kTmin, kTmax, T);
}

bool DewTemperature(const Mixture& m, double P, const double* y, double& T) {
  // The ideal solution's dew point (monotone, always bracketed) starts a
  // widening search for a bracket of the non-ideal one, whose incipient
  // liquid is only looked for near it.
  std::vector<double> ys;
  if (!(P > 0.0) || !Normalised(m, y, ys)) return false;
  const double lp = std::log(P);
  double t0;
  auto ideal = [&](double t) {
    double s = 0;
    for (int i = 0; i < m.Size(); ++i) s += ys[static_cast<std::size_t>(i)] / std::exp(LnPsat(m.Comp(i), t).v);
    return -std::log(s) - lp;
  };
  if (!SolveIncreasing(ideal, kTmin, kTmax, t0)) return false;
  auto f = [&](double t) {
    double pd;
    return DewPressure(m, t, y, pd) ? std::log(pd) - lp : kNaN;
  };
  double lo = t0, hi = t0, flo = f(t0), fhi = flo;
  if (!std::isfinite(flo)) return false;
  for (double step = 0.01 * t0; (flo > 0.0 || fhi < 0.0); step *= 2.0) {
    if (flo > 0.0) {
      lo = std::fmax(kTmin, lo - step);
      flo = f(lo);
    }
    if (fhi < 0.0) {
      hi = std::fmin(kTmax, hi + step);
      fhi = f(hi);
    }
    if (!std::isfinite(flo) || !std::isfinite(fhi)) return false;
    if ((flo > 0.0 && lo <= kTmin) || (fhi < 0.0 && hi >= kTmax)) return false;
  }
  return SolveIncreasing(f, lo, hi, T);
}

double LogChainLength(double zmom, double smom) {
  if (!(zmom > 0.0) || !(smom > 0.0)) return kNaN;
  return std::log(smom / zmom);
}

bool SegmentWeights(std::vector<double>& weights) {
  weights.clear();
  const int n = QV_PropertyOptionSize("SEGMENTS");
  for (int k = 0; k < n; ++k) {
    const char* name = QV_PropertyOptionMember("SEGMENTS", k);
    if (!name) return false;
    std::string text(name);
    double mw = 0.0;
    for (const std::string& candidate : {text, text.substr(0, text.find('-'))}) {
      int c = FindComponent(candidate.c_str());
      mw = c >= 0 ? Components()[static_cast<std::size_t>(c)].mw : FormulaWeight(candidate.c_str());
      if (mw > 0.0) break;
    }
    if (!(mw > 0.0)) return false;
    weights.push_back(mw);
  }
  return true;
}

}  // namespace catalog
}  // namespace qvr
