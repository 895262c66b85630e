// Ideal-gas Gibbs energies computed from the component table by the
// Gibbs-Helmholtz equation, independently of the routine libraries: for the
// routines' tests and the equilibrium-constant model's.
#pragma once

#include <cmath>
#include <string>

#include "Data.h"

namespace rt {

constexpr double kR = 8.314462618;  // J/mol/K, the data's gas constant
constexpr double kT0 = 298.15;

// The ideal-gas enthalpy, J/mol: the enthalpy of formation at 298.15 K and
// the table's Cp/R polynomial integrated from there.
inline double Enthalpy(const rt::Row& c, double t) {
  double h = 0.0;
  for (int k = 0; k <= 4; ++k)
    h += c.Num("cpig_a" + std::to_string(k)) * (std::pow(t, k + 1) - std::pow(kT0, k + 1)) / (k + 1);
  return c.Num("hf_gas") + kR * h;
}

// G(T) from d(G/T)/dT = -H/T² and G(298.15 K) = gf, by Simpson's rule: J/mol,
// the elements at 298.15 K as the reference.
inline double GibbsHelmholtz(const rt::Row& c, double t) {
  const int n = 2000;
  const double h = (t - kT0) / n;
  auto f = [&c](double tt) { return Enthalpy(c, tt) / (tt * tt); };
  double s = f(kT0) + f(t);
  for (int k = 1; k < n; ++k) s += (k % 2 ? 4.0 : 2.0) * f(kT0 + k * h);
  return t * (c.Num("gf_gas") / kT0 - s * h / 3.0);
}

}  // namespace rt
