/*
 * Keeps fitted parameter sets in one process-wide store and fills them with values and temperature
 * slopes from the mixture and pure-component correlations. A caller gets its set from AcquireSet,
 * runs FitBase, then the other fits it needs. Those read the T0 or P0 that FitBase stored, and
 * FitBase wipes earlier parts, so it has to run first. FindSet later reaches the same set by
 * identifier.
 */
#include "LocalSets.h"

#include <climits>
#include <cmath>
#include <map>

namespace qvr {

namespace {

struct Store {
  // Map nodes do not move on insertion, so pointers and references handed out stay valid as
  // further sets are added.
  std::map<int, LocalSet> sets;
  std::map<const void*, int> owners;
  int next = 1;
};

Store& TheStore() {
  static Store store;
  return store;
}

bool AsId(double value, int& id) {
  // The range test precedes the cast because converting an out-of-range double to int is
  // undefined: 3.0 passes, while 2.5, 0 and NaN are refused.
  if (!std::isfinite(value) || value != std::floor(value) || value < 1.0 || value > static_cast<double>(INT_MAX))
    return false;
  id = static_cast<int>(value);
  return true;
}

}  // namespace

int LocalSet::Find(const char* name) const {
  int global = FindComponent(name);
  for (int i = 0; global >= 0 && i < Size(); ++i)
    if (comp[static_cast<std::size_t>(i)] == global) return i;
  return -1;
}

double LocalSet::LnK(double lnK0, double b, double T, double P) const {
  return lnK0 + b * (1.0 / T - 1.0 / T0) - std::log(P / P0);
}

LocalSet* FindSet(double value) {
  int id;
  if (!AsId(value, id)) return nullptr;
  auto it = TheStore().sets.find(id);
  return it == TheStore().sets.end() ? nullptr : &it->second;
}

LocalSet& AcquireSet(double preset, const void* owner) {
  Store& s = TheStore();
  int id;
  // A valid identifier is not enough: one naming another owner's set falls through to the lookup
  // by owner.
  if (AsId(preset, id)) {
    auto it = s.sets.find(id);
    if (it != s.sets.end() && it->second.owner == owner) return it->second;
  }
  // Until the model's identifier variable has taken the value returned,
  // every call presets a stale value: keep refitting the caller's own set
  // rather than making a new one each time.
  auto own = s.owners.find(owner);
  if (own != s.owners.end()) return s.sets[own->second];
  LocalSet& set = s.sets[s.next];
  set.id = s.next++;
  set.owner = owner;
  s.owners[owner] = set.id;
  return set;
}

void ReleaseSets(const void* owner) {
  Store& s = TheStore();
  auto own = s.owners.find(owner);
  if (own == s.owners.end()) return;
  // The set stays readable by its identifier; it belongs to no one.
  s.sets[own->second].owner = nullptr;
  s.owners.erase(own);
}

bool FitBase(LocalSet& set, const Mixture& m, double T, double P) {
  // The negated comparisons also refuse NaN, and returning here, before the reset, leaves the
  // previous fit intact.
  if (!(T > 0.0) || !(P > 0.0) || WaterIndex() < 0) return false;
  const int id = set.id;
  const void* owner = set.owner;
  set = LocalSet();  // a refit starts from nothing: parts not refitted are gone
  set.id = id;
  set.owner = owner;
  set.T0 = T;
  set.P0 = P;
  const double lp = std::log(P / kPref);
  for (int i = 0; i < m.Size(); ++i) {
    const Component& c = m.Comp(i);
    set.comp.push_back(m.Index(i));
    VD hv = VapourEnthalpy(c, T), sv = EntropyIdealGas(c, T), hl = LiquidEnthalpy(c, T), sl = LiquidEntropy(c, T);
    set.hV.push_back(hv.v);
    set.cpV.push_back(hv.d);
    // Shifts the entropy from 1 bar to P: at 2 bar this subtracts 8.314 x 0.693, about 5.76
    // J/mol/K.
    set.sV.push_back(sv.v - kR * lp);
    set.csV.push_back(T * sv.d);
    set.hL.push_back(hl.v);
    set.cpL.push_back(hl.d);
    set.sL.push_back(sl.v);
    set.csL.push_back(T * sl.d);
    set.mw.push_back(c.mw);
  }
  // Water comes from the component table, not the list, so a list without water still gets these
  // coefficients.
  const Component& w = Components()[static_cast<std::size_t>(WaterIndex())];
  VD hw = LiquidEnthalpy(w, T), sw = LiquidEntropy(w, T), rw = LiquidDensity(w, T);
  set.hW = hw.v;
  set.cpW = hw.d;
  set.sW = sw.v;
  set.csW = T * sw.d;
  set.rhoW = rw.v;
  set.betaW = rw.d / rw.v;
  return true;
}

bool FitLiquid(LocalSet& set, int liquid, const Mixture& m, const double* x) {
  Prop p = m.LiquidMassDensity(set.T0, x);
  // A refused density writes nothing, and the positive check also protects the division for beta.
  if (!std::isfinite(p.v) || !(p.v > 0.0) || !std::isfinite(p.dT)) return false;
  set.hasRho[liquid] = true;
  set.rho[liquid] = p.v;
  set.beta[liquid] = p.dT / p.v;
  return true;
}

bool FitK(LocalSet& set, int liquid, const Mixture& m, const double* x) {
  const std::size_t n = static_cast<std::size_t>(m.Size());
  std::vector<double> lnK(n), dT(n);
  m.LnK(set.T0, set.P0, x, lnK.data(), dT.data(), nullptr);
  set.lnK[liquid] = lnK;
  set.bK[liquid].resize(n);
  // Since d(1/T) = -dT / T^2, a slope of 0.02 per K at 300 K gives B = -1800 K.
  for (std::size_t i = 0; i < n; ++i) set.bK[liquid][i] = -set.T0 * set.T0 * dT[i];
  set.hasK[liquid] = true;
  return true;
}

bool FitK2W(LocalSet& set) {
  VD lp = LnPsat(Components()[static_cast<std::size_t>(WaterIndex())], set.T0);
  set.lnK2W = lp.v - std::log(set.P0);
  set.bK2W = -set.T0 * set.T0 * lp.d;
  set.hasK2W = true;
  return true;
}

bool FitKLW(LocalSet& set, const Mixture& m, const double* x1) {
  const int w = m.Water();
  if (w < 0) return false;
  const std::size_t n = static_cast<std::size_t>(m.Size());
  std::vector<double> lng(n), dT(n);
  m.LnGamma(set.T0, x1, lng.data(), dT.data(), nullptr);
  // Nothing is subtracted for the water phase, which amounts to ln gamma = 0 there, as for pure
  // water.
  set.lnKLW = lng[static_cast<std::size_t>(w)];
  set.bKLW = -set.T0 * set.T0 * dT[static_cast<std::size_t>(w)];
  set.hasKLW = true;
  return true;
}

bool FitKLL(LocalSet& set, const Mixture& m, const double* x1, const double* x2) {
  const std::size_t n = static_cast<std::size_t>(m.Size());
  std::vector<double> g1(n), d1(n), g2(n), d2(n);
  m.LnGamma(set.T0, x1, g1.data(), d1.data(), nullptr);
  m.LnGamma(set.T0, x2, g2.data(), d2.data(), nullptr);
  set.lnKLL.resize(n);
  set.bKLL.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Equal activities x1 g1 = x2 g2 make the ratio x2/x1 = g1/g2; logs of 1.2 and 0.5 give 0.7, a
    // ratio near 2.
    set.lnKLL[i] = g1[i] - g2[i];
    set.bKLL[i] = -set.T0 * set.T0 * (d1[i] - d2[i]);
  }
  set.hasKLL = true;
  return true;
}

}  // namespace qvr
