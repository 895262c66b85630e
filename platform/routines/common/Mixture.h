// Mixture properties over a list of components, in SI units (K, Pa, J/mol,
// m3/kmol), each with its derivatives with respect to temperature,
// pressure and every mole fraction. Mole fractions are taken as given (not
// normalized): enthalpies, entropies and molar weights are sums over them;
// densities and activity coefficients depend only on their ratios.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Buffer.h"
#include "Components.h"

namespace qvr {

// A value with its derivatives: d/dT, d/dP and d/dx_j.
struct Prop {
  double v = 0;
  double dT = 0;
  double dP = 0;
  Buffer dx;
};

class Mixture {
 public:
  // Components by index into Components(); the NRTL pairs of data/nrtl.tsv
  // among them, ideal for the others.
  explicit Mixture(std::vector<int> indices);

  int Size() const { return static_cast<int>(idx_.size()); }
  const Component& Comp(int i) const { return *comps_[static_cast<std::size_t>(i)]; }
  int Index(int i) const { return idx_[static_cast<std::size_t>(i)]; }
  const int* Indices() const { return idx_.data(); }
  // Position of water in the list, -1 without it.
  int Water() const { return water_; }
  // Position of a component given by name, -1 when not in the list.
  int Find(const char* name) const;

  // NRTL: ln gamma_i for mole fractions x (negative ones count as 0) at T.
  // dT[i] = d ln gamma_i / dT and dx[i * n + j] = d ln gamma_i / d x_j when
  // not null.
  void LnGamma(double T, const double* x, double* lng, double* dT, double* dx) const;

  // K-values vapour over liquid: gamma_i(x) Psat_i(T) / P, as ln K with
  // d lnK/dT; d lnK/dP is -1/P; d lnK_i/dx_j is d ln gamma_i/dx_j (dx optional).
  void LnK(double T, double P, const double* x, double* lnK, double* dT, double* dx) const;

  Prop VapourEnthalpy(double T, const double* y) const;
  Prop VapourEntropy(double T, double P, const double* y) const;
  Prop LiquidEnthalpy(double T, const double* x) const;
  Prop LiquidEntropy(double T, const double* x) const;
  Prop LiquidMolarDensity(double T, const double* x) const;  // kmol/m3
  Prop LiquidMassDensity(double T, const double* x) const;   // kg/m3
  Prop MolarWeight(const double* x) const;                   // kg/kmol

 private:
  // What the list alone determines, built once per list and shared.
  struct Pairs {
    std::vector<double> a;      // NRTL energies, cal/mol, a[i * n + j] for tau_ij
    std::vector<double> alpha;  // non-randomness
    bool ideal = true;
    int water = -1;
    unsigned long long serial = 0;  // one for each list's pairs ever made
  };
  static std::shared_ptr<const Pairs> PairsOf(const std::vector<int>& indices);

  std::vector<int> idx_;
  std::vector<const Component*> comps_;
  std::shared_ptr<const Pairs> pairs_;
  int water_ = -1;
};

// Free water alone, and no component: made once.
const Mixture& WaterMixture();
const Mixture& EmptyMixture();

Prop VapourMolarDensity(double T, double P);  // kmol/m3, ideal gas

// x ln x, continued linearly below 1e-30 so that zero and slightly negative
// mole fractions stay finite; and its derivative.
double XLogX(double x);
double XLogXPrime(double x);

}  // namespace qvr
