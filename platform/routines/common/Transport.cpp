#include "Transport.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "Table.h"

namespace qvr {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kAtm = 101325.0;
constexpr double kLnCap = 690.0;  // exp() stays finite inside +-kLnCap

// Correlation constants of data/components.tsv that Components.h does not
// carry, read by column name, one entry per entry of Components().
struct Data {
  bool ok = false;  // viscosity and conductivity constants present
  double mul[5] = {0, 0, 0, 0, 0};
  double muv[4] = {0, 0, 0, 0};
  double kl[5] = {0, 0, 0, 0, 0};
  double kv[4] = {0, 0, 0, 0};
  // Surface tension sigma = a tau^(b + c Tr + d Tr^2 + e Tr^3), tau = 1 - Tr,
  // Tr = T / tc: the DIPPR 106 form. With the exponent a polynomial in the
  // reduced temperature the tabulated constants give the handbook values
  // (water 72.8 against 72.0 mN/m, ethanol 22.0 against 22.0 at 25 C); with
  // a polynomial in tau, as the data's description has it, ethanol would
  // come out at 18.4. Components without constants get the Brock-Bird
  // estimate from Tc, Pc and the normal boiling point, in the same form.
  double sigma[5] = {0, 0, 0, 0, 0};
  double sigmaTc = 0;
  double tb = 0;  // normal boiling point, K
};

bool ReadAll(const Table& t, int row, const char* const* columns, int count, double* out) {
  for (int k = 0; k < count; ++k) {
    int col = t.Column(columns[k]);
    if (col < 0 || !t.Cell(row, col).numeric) return false;
    out[k] = t.Cell(row, col).value;
  }
  return true;
}

double BoilingPoint(const Component& c) {
  // ln Psat is increasing in T everywhere (continued linearly in 1/T
  // outside its range): bisection on a wide bracket, then Newton.
  const double target = std::log(kAtm);
  double lo = 1.0, hi = 1.0e4;
  for (int it = 0; it < 200 && hi - lo > 1e-12 * hi; ++it) {
    double mid = 0.5 * (lo + hi);
    (LnPsat(c, mid).v < target ? lo : hi) = mid;
  }
  double T = 0.5 * (lo + hi);
  for (int it = 0; it < 3; ++it) {
    VD p = LnPsat(c, T);
    if (!(p.d > 0.0)) break;
    double next = T - (p.v - target) / p.d;
    if (!(next > lo * 0.999 && next < hi * 1.001)) break;
    T = next;
  }
  return T;
}

Data Read(const Component& c) {
  Data d;
  const Table& t = kComponentTable;
  int nameCol = t.Column("name");
  int row = -1;
  for (int r = 0; nameCol >= 0 && r < t.rows; ++r)
    if (NormalizeName(t.Cell(r, nameCol).text) == c.key) row = r;
  d.tb = BoilingPoint(c);
  if (row >= 0) {
    const char* mul[] = {"mul_c1", "mul_c2", "mul_c3", "mul_c4", "mul_c5"};
    const char* muv[] = {"muv_c1", "muv_c2", "muv_c3", "muv_c4"};
    const char* kl[] = {"kl_c1", "kl_c2", "kl_c3", "kl_c4", "kl_c5"};
    const char* kv[] = {"kv_c1", "kv_c2", "kv_c3", "kv_c4"};
    d.ok = ReadAll(t, row, mul, 5, d.mul) && ReadAll(t, row, muv, 4, d.muv) && ReadAll(t, row, kl, 5, d.kl) &&
           ReadAll(t, row, kv, 4, d.kv);
    const char* sg[] = {"sigma_tc", "sigma_a", "sigma_b", "sigma_c", "sigma_d", "sigma_e"};
    double s[6];
    if (ReadAll(t, row, sg, 6, s) && s[0] > 0 && s[1] > 0) {
      d.sigmaTc = s[0];
      for (int k = 0; k < 5; ++k) d.sigma[k] = s[k + 1];
      return d;
    }
  }
  // Brock and Bird: sigma = Pc^(2/3) Tc^(1/3) Q (1 - Tr)^(11/9) mN/m, Pc in
  // bar, Q = 0.1196 [1 + Tbr ln(Pc / 1.01325) / (1 - Tbr)] - 0.279.
  const double pcBar = c.pc / 1.0e5, tbr = d.tb / c.tc;
  if (c.tc > 0 && pcBar > 0 && tbr > 0 && tbr < 1) {
    double q = 0.1196 * (1.0 + tbr * std::log(pcBar / 1.01325) / (1.0 - tbr)) - 0.279;
    d.sigmaTc = c.tc;
    d.sigma[0] = std::pow(pcBar, 2.0 / 3.0) * std::cbrt(c.tc) * q * 1.0e-3;
    d.sigma[1] = 11.0 / 9.0;
  }
  return d;
}

const Data& DataOf(const Component& c) {
  static const std::vector<Data> all = [] {
    std::vector<Data> v;
    for (const Component& comp : Components()) v.push_back(Read(comp));
    return v;
  }();
  static const Data none;
  const std::vector<Component>& comps = Components();
  for (std::size_t i = 0; i < comps.size(); ++i)
    if (&comps[i] == &c || comps[i].key == c.key) return all[i];
  return none;
}

// A value held above `floor`: floor + w softplus((v - floor) / w). Equal to
// v (to rounding) once v is a few hundred w above the floor.
VD SoftFloor(VD v, double floor, double w) {
  double z = (v.v - floor) / w;
  return {floor + w * Softplus(z), v.d * Sigmoid(z)};
}

VD CapLn(VD r) {
  if (r.v > kLnCap) return {kLnCap, 0.0};
  if (r.v < -kLnCap) return {-kLnCap, 0.0};
  return r;
}

// DIPPR 101 form: ln y = C1 + C2/T + C3 ln T + C4 T^C5.
VD Dippr101(const double* k, double T) {
  double t5 = std::pow(T, k[4]);
  return {k[0] + k[1] / T + k[2] * std::log(T) + k[3] * t5, -k[1] / (T * T) + k[2] / T + k[3] * k[4] * t5 / T};
}

// DIPPR 102: y = C1 T^C2 / (1 + C3/T + C4/T^2).
VD Dippr102(const double* k, double T) {
  double num = k[0] * std::pow(T, k[1]);
  double den = 1.0 + k[2] / T + k[3] / (T * T);
  double dden = -k[2] / (T * T) - 2.0 * k[3] / (T * T * T);
  return {num / den, num * k[1] / T / den - num * dden / (den * den)};
}

// DIPPR 100: y = C1 + C2 T + C3 T^2 + C4 T^3 + C5 T^4.
VD Dippr100(const double* k, double T) {
  return {k[0] + T * (k[1] + T * (k[2] + T * (k[3] + T * k[4]))),
          k[1] + T * (2 * k[2] + T * (3 * k[3] + T * 4 * k[4]))};
}

// Vapour correlations hold from the triple point to this temperature; a
// power law in T, with the slope at the end, continues them on either side.
constexpr double kVapourTmax = 1500.0;

VD VapourCorrelation(const double* k, const Component& c, double T) {
  double lo = c.psatTmin, hi = kVapourTmax > c.psatTmin ? kVapourTmax : c.psatTmin;
  if (T >= lo && T <= hi) return Dippr102(k, T);
  double tb = T < lo ? lo : hi;
  VD b = Dippr102(k, tb);
  if (!(b.v > 0.0)) return {kNaN, kNaN};
  double p = tb * b.d / b.v;
  double v = b.v * std::exp(CapLn({p * std::log(T / tb), 0.0}).v);
  return {v, v * p / T};
}

// Outer binary parameter of the Wilke and Mason-Saxena rules, with its
// temperature derivative through the viscosities.
struct Phi {
  double v, d;
};
Phi WilkePhi(VD mi, VD mj, double Mi, double Mj) {
  double r = mi.v / mj.v, dr = r * (mi.d / mi.v - mj.d / mj.v);
  double sr = std::sqrt(r), q = std::pow(Mj / Mi, 0.25), den = std::sqrt(8.0 * (1.0 + Mi / Mj));
  double a = 1.0 + sr * q;
  return {a * a / den, 2.0 * a * q * dr / (2.0 * sr) / den};
}

// sum_i y_i v_i / sum_j y_j phi_ij over the non-negative mole fractions,
// phi from the viscosities.
Prop WilkeMix(const Mixture& m, double T, const double* y, VD (*value)(const Component&, double)) {
  const int n = m.Size();
  const std::size_t nn = static_cast<std::size_t>(n);
  Prop p;
  p.dx.assign(nn, 0.0);
  std::vector<VD> mu(nn), v(nn);
  std::vector<double> ys(nn);
  double total = 0;
  for (int i = 0; i < n; ++i) {
    mu[i] = VapourViscosity(m.Comp(i), T);
    v[i] = value(m.Comp(i), T);
    ys[i] = y[i] > 0.0 ? y[i] : 0.0;
    total += ys[i];
  }
  if (!(total > 0.0)) {
    p.v = kNaN;
    return p;
  }
  std::vector<double> D(nn, 0.0), Dd(nn, 0.0), phi(nn * nn), phid(nn * nn);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      Phi f = WilkePhi(mu[i], mu[j], m.Comp(i).mw, m.Comp(j).mw);
      phi[i * nn + j] = f.v;
      phid[i * nn + j] = f.d;
      D[i] += ys[j] * f.v;
      Dd[i] += ys[j] * f.d;
    }
  for (int i = 0; i < n; ++i) {
    if (!(ys[i] > 0.0)) continue;
    p.v += ys[i] * v[i].v / D[i];
    p.dT += ys[i] * (v[i].d / D[i] - v[i].v * Dd[i] / (D[i] * D[i]));
  }
  for (int k = 0; k < n; ++k) {
    if (y[k] < 0.0) continue;  // held at 0 there
    double s = D[k] > 0.0 ? v[k].v / D[k] : 0.0;
    for (int i = 0; i < n; ++i)
      if (ys[i] > 0.0) s -= ys[i] * v[i].v * phi[i * nn + k] / (D[i] * D[i]);
    p.dx[k] = s;
  }
  return p;
}

// Fuller's diffusion volume of a molecule: special values for the small
// molecules, else the sum of atomic volumes with the aromatic-ring term.
double DiffusionVolume(const Component& c) {
  const std::string f = NormalizeName(c.formula.c_str());
  struct Special {
    const char* formula;
    double volume;
  };
  static const Special specials[] = {{"H2", 6.12},  {"N2", 18.5},  {"O2", 16.3}, {"CO", 18.0},
                                     {"CO2", 26.7}, {"H2O", 13.1}, {"NH3", 20.7}};
  for (const Special& s : specials)
    if (f == s.formula) return s.volume;
  Atoms a;
  if (!ParseFormula(c.formula.c_str(), a)) return kNaN;
  double v = 15.9 * a.c + 2.31 * a.h + 6.11 * a.o + 4.54 * a.n;
  if (c.key == "BENZENE" || c.key == "TOLUENE") v -= 18.3;
  return v;
}

// Wilke and Chang's association factor of the solvent.
double Association(const Component& c) {
  if (c.key == "WATER") return 2.6;
  if (c.key == "METHANOL") return 1.9;
  if (c.key == "ETHANOL") return 1.5;
  return 1.0;
}

}  // namespace

double Softplus(double z) { return z > 0 ? z + std::log1p(std::exp(-z)) : std::log1p(std::exp(z)); }

double Sigmoid(double z) {
  if (z >= 0) return 1.0 / (1.0 + std::exp(-z));
  double e = std::exp(z);
  return e / (1.0 + e);
}

VD LiquidViscosity(const Component& c, double T) {
  // Outside the vapour-pressure range (triple point to critical point) ln mu
  // continues linearly in 1/T with the slope at the range's end.
  const Data& d = DataOf(c);
  if (!d.ok) return {kNaN, kNaN};
  VD r;
  if (T < c.psatTmin || T > c.psatTmax) {
    double tb = T < c.psatTmin ? c.psatTmin : c.psatTmax;
    VD b = Dippr101(d.mul, tb);
    double slope = -tb * tb * b.d;
    r = {b.v + slope * (1.0 / T - 1.0 / tb), -slope / (T * T)};
  } else {
    r = Dippr101(d.mul, T);
  }
  r = CapLn(r);
  double v = std::exp(r.v);
  return {v, v * r.d};
}

VD VapourViscosity(const Component& c, double T) {
  const Data& d = DataOf(c);
  if (!d.ok) return {kNaN, kNaN};
  return VapourCorrelation(d.muv, c, T);
}

VD VapourConductivity(const Component& c, double T) {
  const Data& d = DataOf(c);
  if (!d.ok) return {kNaN, kNaN};
  return VapourCorrelation(d.kv, c, T);
}

VD LiquidConductivity(const Component& c, double T) {
  // The polynomial holds over the vapour-pressure range; beyond it continues
  // linearly, and the result is held smoothly above 1 mW/m/K so that it
  // stays positive far outside.
  const Data& d = DataOf(c);
  if (!d.ok) return {kNaN, kNaN};
  VD r;
  if (T < c.psatTmin || T > c.psatTmax) {
    double tb = T < c.psatTmin ? c.psatTmin : c.psatTmax;
    VD b = Dippr100(d.kl, tb);
    r = {b.v + b.d * (T - tb), b.d};
  } else {
    r = Dippr100(d.kl, T);
  }
  return SoftFloor(r, 1.0e-3, 1.0e-3);
}

VD SurfaceTensionRoot(const Component& c, double T) {
  // tau = 1 - T/Tc enters as softplus: equal to tau below 0.98 Tc, falling
  // smoothly towards 0 above Tc, so that the value and its slope stay
  // finite through the critical point.
  const Data& d = DataOf(c);
  if (!(d.sigmaTc > 0.0) || !(d.sigma[0] > 0.0)) return {kNaN, kNaN};
  const double w = 0.002;
  const double tau = 1.0 - T / d.sigmaTc;
  const double ts = w * Softplus(tau / w);
  const double dts = -Sigmoid(tau / w) / d.sigmaTc;
  if (!(ts > 1e-250)) return {0.0, 0.0};
  const double tr = 1.0 - ts;
  const double* k = d.sigma;
  const double e = k[1] + tr * (k[2] + tr * (k[3] + tr * k[4]));
  const double de = -(k[2] + tr * (2.0 * k[3] + tr * 3.0 * k[4]));  // d/d ts
  const double lts = std::log(ts);
  const double lq = 0.25 * (std::log(k[0]) + e * lts);
  if (lq < -kLnCap) return {0.0, 0.0};
  const double q = std::exp(lq);
  return {q, q * 0.25 * (de * lts + e / ts) * dts};
}

VD SurfaceTension(const Component& c, double T) {
  VD q = SurfaceTensionRoot(c, T);
  double q3 = q.v * q.v * q.v;
  return {q3 * q.v, 4.0 * q3 * q.d};
}

double NormalBoilingPoint(const Component& c) { return DataOf(c).tb; }

VD2 HvapCurvature(const Component& c, double T) {
  const double tc = c.hvapTc, tr = T / tc, tau = 1.0 - tr;
  if (!(tau > 0.0)) return {0.0, 0.0, 0.0};
  const double* k = c.hvap;
  const double e = k[1] + tr * (k[2] + tr * k[3]);
  const double de = (k[2] + 2.0 * tr * k[3]) / tc;
  const double dde = 2.0 * k[3] / (tc * tc);
  const double lt = std::log(tau);
  const double l1 = de * lt - e / (tc * tau);
  const double l2 = dde * lt - 2.0 * de / (tc * tau) - e / (tc * tc * tau * tau);
  const double v = k[0] * std::exp(e * lt);
  return {v, v * l1, v * (l1 * l1 + l2)};
}

VD2 LiquidDensityCurvature(const Component& c, double T) {
  // The forms of LiquidDensity (Components.cpp), differentiated twice.
  const double tau0 = 0.05;
  auto eval = [&](double tau) -> VD2 {
    const double tc = c.rholTc;
    if (c.rholDippr105) {
      double a = c.rhol[0], b = c.rhol[1], tcr = c.rhol[2], dd = c.rhol[3];
      double td = std::pow(tau, dd);
      double rho = a * std::exp(-(1.0 + td) * std::log(b)) * c.mw / 1000.0;
      double l1 = std::log(b) * dd * td / tau / tcr;
      double l2 = -std::log(b) * dd * (dd - 1.0) * td / (tau * tau) / (tcr * tcr);
      return {rho, rho * l1, rho * (l1 * l1 + l2)};
    }
    const double* k = c.rhol;
    double t35 = std::pow(tau, 0.35), t23 = std::cbrt(tau * tau), t43 = tau * std::cbrt(tau);
    double v = k[0] + k[1] * t35 + k[2] * t23 + k[3] * tau + k[4] * t43;
    double d1 = 0.35 * k[1] * t35 / tau + (2.0 / 3.0) * k[2] * t23 / tau + k[3] + (4.0 / 3.0) * k[4] * t43 / tau;
    double d2 = -0.35 * 0.65 * k[1] * t35 / (tau * tau) - (2.0 / 9.0) * k[2] * t23 / (tau * tau) +
                (4.0 / 9.0) * k[4] * t43 / (tau * tau);
    return {v, -d1 / tc, d2 / (tc * tc)};
  };
  double tau = 1.0 - T / c.rholTc;
  if (tau >= tau0) return eval(tau);
  double rhoc = c.rholDippr105 ? c.rhol[0] / c.rhol[1] * c.mw / 1000.0 : c.rhol[0];
  double t0 = c.rholTc * (1.0 - tau0);
  VD2 r0 = eval(tau0);
  double excess = r0.v - rhoc;
  if (!(excess > 0.0) || !(r0.d < 0.0)) return {r0.v, 0.0, 0.0};
  double k = r0.d / excess;
  double v = rhoc + excess * std::exp(k * (T - t0));
  return {v, k * (v - rhoc), k * k * (v - rhoc)};
}

double CpIdealGasSlope(const Component& c, double T) {
  // CpIdealGas is held at its bounds' values outside its range.
  if (T < c.cpTmin || T > c.cpTmax) return 0.0;
  return kR * (c.cp[1] + T * (2.0 * c.cp[2] + T * (3.0 * c.cp[3] + T * 4.0 * c.cp[4])));
}

bool ParseFormula(const char* formula, Atoms& atoms) {
  atoms = Atoms();
  if (!formula || !*formula) return false;
  const char* p = formula;
  while (*p) {
    if (!std::isupper(static_cast<unsigned char>(*p))) return false;
    char e = *p++;
    int count = 0;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      count = count * 10 + (*p++ - '0');
      digits = true;
      if (count > 100000) return false;
    }
    if (!digits) count = 1;
    switch (e) {
      case 'C':
        atoms.c += count;
        break;
      case 'H':
        atoms.h += count;
        break;
      case 'O':
        atoms.o += count;
        break;
      case 'N':
        atoms.n += count;
        break;
      default:
        return false;
    }
  }
  return true;
}

double FormulaWeight(const char* formula) {
  Atoms a;
  if (!ParseFormula(formula, a)) return 0.0;
  return 12.011 * a.c + 1.008 * a.h + 15.999 * a.o + 14.007 * a.n;
}

Prop LiquidViscosityMix(const Mixture& m, double T, const double* x) {
  // ln mu = sum x_i ln mu_i / sum x_i (Arrhenius, no interaction term).
  const int n = m.Size();
  Prop p;
  p.dx.assign(static_cast<std::size_t>(n), 0.0);
  double S = 0, L = 0, Ld = 0;
  std::vector<double> lmu(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    VD mu = LiquidViscosity(m.Comp(i), T);
    lmu[i] = std::log(mu.v);
    S += x[i];
    L += x[i] * lmu[i];
    Ld += x[i] * mu.d / mu.v;
  }
  if (!(S > 0.0)) {
    p.v = kNaN;
    return p;
  }
  double lm = L / S;
  p.v = std::exp(lm);
  p.dT = p.v * Ld / S;
  for (int j = 0; j < n; ++j) p.dx[j] = p.v * (lmu[j] - lm) / S;
  return p;
}

Prop VapourViscosityMix(const Mixture& m, double T, const double* y) { return WilkeMix(m, T, y, &VapourViscosity); }

Prop VapourConductivityMix(const Mixture& m, double T, const double* y) {
  // Wassiljewa's equation with Mason and Saxena's parameters, which are
  // Wilke's.
  return WilkeMix(m, T, y, &VapourConductivity);
}

Prop LiquidConductivityMix(const Mixture& m, double T, const double* x) {
  // Vredeveld's power law on mass fractions: k = (sum w_i k_i^-2)^(-1/2).
  const int n = m.Size();
  Prop p;
  p.dx.assign(static_cast<std::size_t>(n), 0.0);
  double XM = 0;
  for (int i = 0; i < n; ++i) XM += x[i] * m.Comp(i).mw;
  if (!(XM > 0.0)) {
    p.v = kNaN;
    return p;
  }
  std::vector<VD> k(static_cast<std::size_t>(n));
  double S = 0, Sd = 0;
  for (int i = 0; i < n; ++i) {
    k[i] = LiquidConductivity(m.Comp(i), T);
    double w = x[i] * m.Comp(i).mw / XM;
    S += w / (k[i].v * k[i].v);
    Sd += -2.0 * w * k[i].d / (k[i].v * k[i].v * k[i].v);
  }
  if (!(S > 0.0)) {
    p.v = kNaN;
    return p;
  }
  p.v = 1.0 / std::sqrt(S);
  const double f = -0.5 * p.v / S;  // dk/dS
  p.dT = f * Sd;
  for (int j = 0; j < n; ++j) p.dx[j] = f * m.Comp(j).mw * (1.0 / (k[j].v * k[j].v) - S) / XM;
  return p;
}

Prop SurfaceTensionMix(const Mixture& m, double T, const double* x) {
  // Macleod and Sugden with each parachor fitted to its pure liquid at T
  // (vapour density left out): sigma^(1/4) = sum phi_i sigma_i^(1/4), phi
  // the volume fractions of the ideal liquid.
  const int n = m.Size();
  Prop p;
  p.dx.assign(static_cast<std::size_t>(n), 0.0);
  std::vector<VD> v(static_cast<std::size_t>(n)), q(static_cast<std::size_t>(n));
  double V = 0, Vd = 0, Q = 0, Qd = 0;
  for (int i = 0; i < n; ++i) {
    v[i] = LiquidMolarVolume(m.Comp(i), T);
    q[i] = SurfaceTensionRoot(m.Comp(i), T);
    V += x[i] * v[i].v;
    Vd += x[i] * v[i].d;
    Q += x[i] * v[i].v * q[i].v;
    Qd += x[i] * (v[i].d * q[i].v + v[i].v * q[i].d);
  }
  if (!(V > 0.0)) {
    p.v = kNaN;
    return p;
  }
  const double s = Q / V, s3 = s * s * s;
  p.v = s3 * s;
  p.dT = 4.0 * s3 * (Qd / V - Q * Vd / (V * V));
  for (int j = 0; j < n; ++j) p.dx[j] = 4.0 * s3 * v[j].v * (q[j].v - s) / V;
  return p;
}

double SurfaceTensionMix(const Mixture& m, double T, double P, const double* x, const double* y) {
  // Macleod and Sugden: sigma^(1/4) = sum [P_i] (x_i rhoL - y_i rhoV), with
  // the parachors of SurfaceTensionMix above and the ideal liquid and
  // ideal-gas molar densities; 0 where the vapour term outweighs.
  const int n = m.Size();
  double X = 0, V = 0, sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    double v = LiquidMolarVolume(m.Comp(i), T).v;
    double par = SurfaceTensionRoot(m.Comp(i), T).v * v;
    X += x[i];
    V += x[i] * v;
    sx += x[i] * par;
    sy += y[i] * par;
  }
  if (!(V > 0.0)) return kNaN;
  const double rhoL = X / V, rhoV = VapourMolarDensity(T, P).v;
  const double s = rhoL * sx - rhoV * sy;
  return s > 0.0 ? s * s * s * s : 0.0;
}

std::vector<Prop> LiquidDiffusivities(const Mixture& m, double T, const double* x) {
  // Wilke and Chang: D_i = 7.4e-8 (phi M)^(1/2) T / (mu V_i^0.6) cm2/s, the
  // solvent being the whole mixture: (phi M) its mole-fraction average, mu
  // its viscosity in cP; V_i the molar volume at the normal boiling point by
  // Tyn and Calus, 0.285 Vc^1.048 (cm3/mol).
  const int n = m.Size();
  const std::size_t nn = static_cast<std::size_t>(n);
  Prop mu = LiquidViscosityMix(m, T, x);
  double S = 0, F = 0;
  for (int j = 0; j < n; ++j) {
    S += x[j];
    F += x[j] * Association(m.Comp(j)) * m.Comp(j).mw;
  }
  std::vector<Prop> out(nn);
  const bool ok = S > 0.0 && F > 0.0 && mu.v > 0.0;
  const double fm = ok ? F / S : kNaN;
  const double muCP = mu.v * 1.0e3;
  for (int i = 0; i < n; ++i) {
    Prop& p = out[i];
    p.dx.assign(nn, 0.0);
    const double vb = 0.285 * std::pow(m.Comp(i).vc * 1.0e6, 1.048);
    p.v = ok ? 7.4e-8 * std::sqrt(fm) * T / (muCP * std::pow(vb, 0.6)) : kNaN;
    if (!ok) continue;
    p.dT = p.v * (1.0 / T - mu.dT / mu.v);
    for (int j = 0; j < n; ++j) {
      double dlnf = (Association(m.Comp(j)) * m.Comp(j).mw - fm) / (S * fm);
      p.dx[j] = p.v * (0.5 * dlnf - mu.dx[j] / mu.v);
    }
  }
  return out;
}

std::vector<Prop> VapourDiffusivities(const Mixture& m, double T, double P, const double* y) {
  // Fuller: D_ij = 0.00143 T^1.75 / (P M_ij^(1/2) (V_i^(1/3) + V_j^(1/3))^2)
  // cm2/s, P in bar, M_ij = 2 / (1/M_i + 1/M_j). Component i in the mixture
  // by Blanc's law over every component, i's own term being its
  // self-diffusivity: 1/D_i = sum_j y_j / D_ij / sum_j y_j (non-negative
  // mole fractions), so that a pure gas gives its self-diffusivity.
  const int n = m.Size();
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<Prop> out(nn);
  std::vector<double> ys(nn), root(nn);
  double Y = 0;
  for (int i = 0; i < n; ++i) {
    ys[i] = y[i] > 0.0 ? y[i] : 0.0;
    Y += ys[i];
    root[i] = std::cbrt(DiffusionVolume(m.Comp(i)));
  }
  const double pBar = P / 1.0e5;
  const double scale = 0.00143 * std::pow(T, 1.75) / pBar;
  for (int i = 0; i < n; ++i) {
    Prop& p = out[i];
    p.dx.assign(nn, 0.0);
    if (!(Y > 0.0) || !(pBar > 0.0)) {
      p.v = kNaN;
      continue;
    }
    std::vector<double> inv(nn);  // 1 / D_ij
    double S = 0;
    for (int j = 0; j < n; ++j) {
      double mij = 2.0 / (1.0 / m.Comp(i).mw + 1.0 / m.Comp(j).mw);
      double s = root[i] + root[j];
      inv[j] = std::sqrt(mij) * s * s / scale;
      S += ys[j] * inv[j];
    }
    S /= Y;
    p.v = 1.0 / S;
    p.dT = 1.75 * p.v / T;
    p.dP = -p.v / P;
    for (int k = 0; k < n; ++k)
      if (y[k] >= 0.0) p.dx[k] = -p.v * p.v * (inv[k] - S) / Y;
  }
  return out;
}

}  // namespace qvr
