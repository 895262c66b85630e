// Local property models: parameter sets fitted at one point (T0, P0 and the
// phase compositions) so that their values and first derivatives there
// equal the rigorous properties of gpp, kept under an integer identifier.
//
//   enthalpy       h_i(T) = h_i(T0) + cp_i (T - T0)           per component
//   entropy        s_i(T) = s_i(T0) + c_i ln(T / T0)           c_i = T0 ds_i/dT
//                  (vapour also - R ln(P / P0)), mixed ideally
//   liquid density rho(T) = rho(T0) exp(beta (T - T0))         per liquid, at its composition
//   K-values       ln K(T, P) = ln K(T0, P0) + B (1/T - 1/T0) - ln(P / P0)
//   distribution   ln K(T) = ln K(T0) + B (1/T - 1/T0)         liquid-water, liquid-liquid
//
// A set belongs to the procedure object whose argument block fitted it, so
// that two models never share (and refit) one set.
#pragma once

#include <vector>

#include "Mixture.h"

namespace qvr {

struct LocalSet {
  int id = 0;
  const void* owner = nullptr;
  double T0 = 0, P0 = 0;  // K, Pa
  std::vector<int> comp;  // component indices of the fitted list
  // Per component, at T0 (entropies also at P0): J/mol, J/mol/K.
  std::vector<double> hV, cpV, sV, csV;
  std::vector<double> hL, cpL, sL, csL;
  std::vector<double> mw;
  // Free water.
  double hW = 0, cpW = 0, sW = 0, csW = 0, rhoW = 0, betaW = 0;
  // Liquids 1 and 2: mass density at their fitted compositions.
  bool hasRho[2] = {false, false};
  double rho[2] = {0, 0}, beta[2] = {0, 0};
  // Vapour-liquid K-values of liquids 1 and 2.
  bool hasK[2] = {false, false};
  std::vector<double> lnK[2], bK[2];
  // Water between vapour and free water; water between the liquids; the
  // liquid-liquid K-values (liquid 2 over liquid 1).
  bool hasK2W = false, hasKLW = false, hasKLL = false;
  double lnK2W = 0, bK2W = 0, lnKLW = 0, bKLW = 0;
  std::vector<double> lnKLL, bKLL;

  int Size() const { return static_cast<int>(comp.size()); }
  // Position of a component given by name, -1 when not fitted.
  int Find(const char* name) const;
  // ln K at (T, P) from a fitted ln K0 and B, with d/dT.
  double LnK(double lnK0, double b, double T, double P) const;
};

// The set named by an identifier; null when the value is not an integer or
// names no set.
LocalSet* FindSet(double id);

// The set a fit refits: the one named by `preset` when `owner` fitted it;
// else the set `owner` already has; else a new one with a new identifier.
LocalSet& AcquireSet(double preset, const void* owner);
// An owner goes: its set belongs to no one from now on (it stays readable by
// its identifier, as every set does for the life of the library), and a new
// owner at the same address gets a set of its own.
void ReleaseSets(const void* owner);

// Fits of the parts of a set. The base (every pure-component coefficient and
// free water) comes first and fixes T0, P0 and the component list.
bool FitBase(LocalSet& set, const Mixture& m, double T, double P);
bool FitLiquid(LocalSet& set, int liquid, const Mixture& m, const double* x);
bool FitK(LocalSet& set, int liquid, const Mixture& m, const double* x);
bool FitK2W(LocalSet& set);
bool FitKLW(LocalSet& set, const Mixture& m, const double* x1);
bool FitKLL(LocalSet& set, const Mixture& m, const double* x1, const double* x2);

}  // namespace qvr
