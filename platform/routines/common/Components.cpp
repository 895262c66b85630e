#include "Components.h"

#include <cctype>
#include <cmath>
#include <map>

#include "Table.h"

namespace qvr {

int Table::Column(const char* name) const {
  for (int c = 0; c < columns; ++c) {
    const char* a = names[c];
    const char* b = name;
    while (*a && *a == *b) ++a, ++b;
    if (*a == 0 && *b == 0) return c;
  }
  return -1;
}

namespace {

// Reads the component table by column name, so that the column order of the
// data file does not matter. A component missing a constant that every
// property needs is left out (and so is unknown to the routines).
struct Reader {
  Reader(const Table& table, int r) : t(table), row(r) {}
  const Table& t;
  int row;
  bool ok = true;

  const TableCell* Cell(const char* column) const {
    int c = t.Column(column);
    return c < 0 ? nullptr : &t.Cell(row, c);
  }
  double Num(const char* column) {
    const TableCell* cell = Cell(column);
    if (!cell || !cell->numeric) {
      ok = false;
      return 0.0;
    }
    return cell->value;
  }
  bool Optional(const char* column, double& value) const {
    const TableCell* cell = Cell(column);
    if (!cell || !cell->numeric) return false;
    value = cell->value;
    return true;
  }
  std::string Text(const char* column) const {
    const TableCell* cell = Cell(column);
    return cell ? cell->text : "";
  }
};

std::vector<Component> Parse() {
  std::vector<Component> out;
  const Table& t = kComponentTable;
  for (int row = 0; row < t.rows; ++row) {
    Reader r(t, row);
    Component c;
    c.name = r.Text("name");
    c.key = NormalizeName(c.name.c_str());
    c.cas = r.Text("cas");
    c.formula = r.Text("formula");
    c.mw = r.Num("mw");
    c.tc = r.Num("tc");
    c.pc = r.Num("pc");
    c.vc = r.Num("vc");
    c.omega = r.Num("omega");
    const char* psat[] = {"psat_c1", "psat_c2", "psat_c3", "psat_c4", "psat_c5"};
    for (int i = 0; i < 5; ++i) c.psat[i] = r.Num(psat[i]);
    c.psatTmin = r.Num("psat_tmin");
    c.psatTmax = r.Num("psat_tmax");
    c.hvapTc = r.Num("hvap_tc");
    const char* hvap[] = {"hvap_c1", "hvap_c2", "hvap_c3", "hvap_c4"};
    for (int i = 0; i < 4; ++i) c.hvap[i] = r.Num(hvap[i]);
    std::string form = r.Text("rhol_form");
    c.rholDippr105 = form == "DIPPR105";
    if (!c.rholDippr105 && form != "PPDS") r.ok = false;
    if (c.rholDippr105) {
      // a / b^(1 + (1 - T/c)^d): four constants, no separate critical temperature.
      const char* cols[] = {"rhol_a", "rhol_b", "rhol_c", "rhol_d"};
      for (int i = 0; i < 4; ++i) c.rhol[i] = r.Num(cols[i]);
      c.rholTc = c.rhol[2];
    } else {
      const char* cols[] = {"rhol_a", "rhol_b", "rhol_c", "rhol_d", "rhol_e"};
      for (int i = 0; i < 5; ++i) c.rhol[i] = r.Num(cols[i]);
      c.rholTc = r.Num("rhol_tc");
    }
    const char* cp[] = {"cpig_a0", "cpig_a1", "cpig_a2", "cpig_a3", "cpig_a4"};
    for (int i = 0; i < 5; ++i) c.cp[i] = r.Num(cp[i]);
    c.cpTmin = r.Num("cpig_tmin");
    c.cpTmax = r.Num("cpig_tmax");
    c.hf = r.Num("hf_gas");
    c.hasS0 = r.Optional("s0_gas", c.s0);
    if (!(c.mw > 0 && c.hvapTc > 0 && c.rholTc > 0 && c.psatTmin > 0 && c.psatTmax >= c.psatTmin && c.cpTmin > 0 &&
          c.cpTmax >= c.cpTmin))
      r.ok = false;
    if (r.ok) out.push_back(c);
  }
  return out;
}

std::map<std::string, int> BuildIndex(const std::vector<Component>& comps) {
  // Names first; formulas and CAS numbers only where they name one component
  // and do not shadow a name.
  std::map<std::string, int> index;
  for (int i = 0; i < static_cast<int>(comps.size()); ++i) index[comps[i].key] = i;
  std::map<std::string, int> aliases;
  std::map<std::string, int> seen;
  for (int i = 0; i < static_cast<int>(comps.size()); ++i) {
    for (const std::string& alias : {NormalizeName(comps[i].formula.c_str()), NormalizeName(comps[i].cas.c_str())}) {
      if (alias.empty()) continue;
      if (++seen[alias] == 1)
        aliases[alias] = i;
      else
        aliases.erase(alias);
    }
  }
  for (const auto& a : aliases)
    if (seen[a.first] == 1 && index.find(a.first) == index.end()) index[a.first] = a.second;
  return index;
}

const std::map<std::string, int>& Index() {
  static const std::map<std::string, int> index = BuildIndex(Components());
  return index;
}

// Cp/R polynomial and its antiderivatives (sensible enthalpy and entropy).
double CpR(const Component& c, double T) {
  return c.cp[0] + T * (c.cp[1] + T * (c.cp[2] + T * (c.cp[3] + T * c.cp[4])));
}
double HPoly(const Component& c, double T) {
  return kR * T * (c.cp[0] + T * (c.cp[1] / 2 + T * (c.cp[2] / 3 + T * (c.cp[3] / 4 + T * c.cp[4] / 5))));
}
double SPoly(const Component& c, double T) {
  return kR * (c.cp[0] * std::log(T) + T * (c.cp[1] + T * (c.cp[2] / 2 + T * (c.cp[3] / 3 + T * c.cp[4] / 4))));
}

// Outside [cpTmin, cpTmax] Cp is held at the bound's value, so enthalpy
// continues linearly and entropy logarithmically from the bound.
double HAnti(const Component& c, double T) {
  if (T < c.cpTmin) return HPoly(c, c.cpTmin) + kR * CpR(c, c.cpTmin) * (T - c.cpTmin);
  if (T > c.cpTmax) return HPoly(c, c.cpTmax) + kR * CpR(c, c.cpTmax) * (T - c.cpTmax);
  return HPoly(c, T);
}
double SAnti(const Component& c, double T) {
  if (T < c.cpTmin) return SPoly(c, c.cpTmin) + kR * CpR(c, c.cpTmin) * std::log(T / c.cpTmin);
  if (T > c.cpTmax) return SPoly(c, c.cpTmax) + kR * CpR(c, c.cpTmax) * std::log(T / c.cpTmax);
  return SPoly(c, T);
}

VD LnPsatRaw(const Component& c, double T) {
  const double* p = c.psat;
  double tc5 = std::pow(T, p[4]);
  return {p[0] + p[1] / T + p[2] * std::log(T) + p[3] * tc5, -p[1] / (T * T) + p[2] / T + p[3] * p[4] * tc5 / T};
}

// PPDS: a + b tau^0.35 + c tau^(2/3) + d tau + e tau^(4/3), tau = 1 - T/Tc.
VD Ppds(const Component& c, double tau) {
  const double* k = c.rhol;
  double t35 = std::pow(tau, 0.35), t23 = std::cbrt(tau * tau), t43 = tau * std::cbrt(tau);
  double v = k[0] + k[1] * t35 + k[2] * t23 + k[3] * tau + k[4] * t43;
  double dtau = 0.35 * k[1] * t35 / tau + (2.0 / 3.0) * k[2] * t23 / tau + k[3] + (4.0 / 3.0) * k[4] * t43 / tau;
  return {v, -dtau / c.rholTc};
}

// DIPPR 105 in mol/m3, returned in kg/m3.
VD Dippr105(const Component& c, double tau) {
  double a = c.rhol[0], b = c.rhol[1], tcr = c.rhol[2], d = c.rhol[3];
  double td = std::pow(tau, d);
  double rho = a * std::exp(-(1.0 + td) * std::log(b)) * c.mw / 1000.0;
  double dln = std::log(b) * d * td / tau / tcr;
  return {rho, rho * dln};
}

}  // namespace

const std::vector<Component>& Components() {
  static const std::vector<Component> comps = Parse();
  return comps;
}

std::string NormalizeName(const char* name) {
  std::string out;
  if (!name) return out;
  for (const char* p = name; *p; ++p) {
    unsigned char ch = static_cast<unsigned char>(*p);
    if (std::isalnum(ch)) out += static_cast<char>(std::toupper(ch));
  }
  return out;
}

int FindComponent(const char* name) {
  std::string key = NormalizeName(name);
  if (key.empty()) return -1;
  auto it = Index().find(key);
  return it == Index().end() ? -1 : it->second;
}

int WaterIndex() {
  static const int w = FindComponent("WATER");
  return w;
}

VD LnPsat(const Component& c, double T) {
  // Outside the fitted range (below the triple point, above the critical
  // point) ln P continues linearly in 1/T with the slope at the range's end.
  VD r;
  if (T < c.psatTmin || T > c.psatTmax) {
    double tb = T < c.psatTmin ? c.psatTmin : c.psatTmax;
    VD b = LnPsatRaw(c, tb);
    double m = -tb * tb * b.d;  // d lnP / d(1/T)
    r = {b.v + m * (1.0 / T - 1.0 / tb), -m / (T * T)};
  } else {
    r = LnPsatRaw(c, T);
  }
  // Far outside any sensible range keep exp() finite.
  if (r.v > 690.0) r = {690.0, 0.0};
  if (r.v < -690.0) r = {-690.0, 0.0};
  return r;
}

VD Hvap(const Component& c, double T) {
  // DIPPR 106; zero at and above the critical temperature, where the liquid
  // and the vapour are one phase.
  double tr = T / c.hvapTc;
  double tau = 1.0 - tr;
  if (!(tau > 0.0)) return {0.0, 0.0};
  double e = c.hvap[1] + tr * (c.hvap[2] + tr * c.hvap[3]);
  double de = (c.hvap[2] + 2.0 * tr * c.hvap[3]) / c.hvapTc;
  double lt = std::log(tau);
  double v = c.hvap[0] * std::exp(e * lt);
  return {v, v * (de * lt - e / (c.hvapTc * tau))};
}

VD LiquidDensity(const Component& c, double T) {
  // Near and above the critical temperature the correlations lose meaning
  // (and real powers of a negative tau); from T0 = 0.95 Tc on the density
  // relaxes exponentially from its value and slope at T0 towards the
  // critical density, so that it stays positive, smooth and finite.
  const double tau0 = 0.05;
  auto eval = [&](double tau) { return c.rholDippr105 ? Dippr105(c, tau) : Ppds(c, tau); };
  double tau = 1.0 - T / c.rholTc;
  if (tau >= tau0) return eval(tau);
  double rhoc = c.rholDippr105 ? c.rhol[0] / c.rhol[1] * c.mw / 1000.0 : c.rhol[0];
  double t0 = c.rholTc * (1.0 - tau0);
  VD r0 = eval(tau0);
  double excess = r0.v - rhoc;
  if (!(excess > 0.0) || !(r0.d < 0.0)) return {r0.v, 0.0};
  double k = r0.d / excess;
  double v = rhoc + excess * std::exp(k * (T - t0));
  return {v, k * (v - rhoc)};
}

double CpIdealGas(const Component& c, double T) {
  double t = T < c.cpTmin ? c.cpTmin : (T > c.cpTmax ? c.cpTmax : T);
  return kR * CpR(c, t);
}

VD EnthalpyIdealGas(const Component& c, double T) { return {c.hf + HAnti(c, T) - HAnti(c, kTref), CpIdealGas(c, T)}; }

VD EntropyIdealGas(const Component& c, double T) {
  // A component without a tabulated absolute entropy takes 0 at 298.15 K and
  // 1 bar: entropy differences of its own stay right, absolute values do not.
  double s0 = c.hasS0 ? c.s0 : 0.0;
  return {s0 + SAnti(c, T) - SAnti(c, kTref), CpIdealGas(c, T) / T};
}

VD VapourEnthalpy(const Component& c, double T) { return EnthalpyIdealGas(c, T); }

VD LiquidEnthalpy(const Component& c, double T) {
  VD h = EnthalpyIdealGas(c, T), dh = Hvap(c, T);
  return {h.v - dh.v, h.d - dh.d};
}

VD LiquidEntropy(const Component& c, double T) {
  // The saturated liquid: the ideal gas at the vapour pressure less the
  // entropy of vaporization. Its Gibbs energy then equals the vapour's at
  // the vapour pressure, consistent with the K-values.
  VD s = EntropyIdealGas(c, T), lp = LnPsat(c, T), dh = Hvap(c, T);
  double v = s.v - kR * (lp.v - std::log(kPref)) - dh.v / T;
  double d = s.d - kR * lp.d - (dh.d * T - dh.v) / (T * T);
  return {v, d};
}

VD LiquidMolarVolume(const Component& c, double T) {
  VD rho = LiquidDensity(c, T);
  return {c.mw / rho.v, -c.mw * rho.d / (rho.v * rho.v)};
}

}  // namespace qvr
