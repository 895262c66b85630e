// Transport and interfacial properties: the pure-component correlations of
// data/components.tsv (liquid and vapour viscosity and thermal conductivity,
// surface tension) and standard mixing rules and estimates built on them
// (Wilke, Wassiljewa-Mason-Saxena, Vredeveld, Macleod-Sugden, Wilke-Chang,
// Fuller). SI units as in Components.h: K, Pa, J/mol, except where a
// function says otherwise. Every value stays finite and positive over any
// temperature: outside a correlation's range it continues smoothly (see
// Transport.cpp).
#pragma once

#include <vector>

#include "Components.h"
#include "Mixture.h"

namespace qvr {

// A value with its first and second temperature derivatives.
struct VD2 {
  double v;
  double d;
  double d2;
};

// Pure components, T in K.
VD LiquidViscosity(const Component& c, double T);     // Pa s
VD VapourViscosity(const Component& c, double T);     // Pa s
VD LiquidConductivity(const Component& c, double T);  // W/m/K
VD VapourConductivity(const Component& c, double T);  // W/m/K
// Fourth root of the surface tension, (N/m)^(1/4); smooth through the
// critical temperature, beyond which it falls towards 0.
VD SurfaceTensionRoot(const Component& c, double T);
VD SurfaceTension(const Component& c, double T);  // N/m

double NormalBoilingPoint(const Component& c);  // K, where Psat is 1 atm
// Second temperature derivatives the caloric properties need.
VD2 HvapCurvature(const Component& c, double T);           // J/mol
VD2 LiquidDensityCurvature(const Component& c, double T);  // kg/m3
double CpIdealGasSlope(const Component& c, double T);      // J/mol/K2

// log(1 + e^z) and the logistic function, its derivative, without overflow.
double Softplus(double z);
double Sigmoid(double z);

// Atoms of a formula such as "C2H6O"; false for anything else.
struct Atoms {
  int c = 0, h = 0, o = 0, n = 0;
};
bool ParseFormula(const char* formula, Atoms& atoms);
// Molar weight of a formula, kg/kmol; 0 when it cannot be read.
double FormulaWeight(const char* formula);

// Mixtures: values with derivatives with respect to T, P and each mole
// fraction. A property that cannot be formed (no positive amount) comes
// back with a value that is not finite, which fails the call.
Prop LiquidViscosityMix(const Mixture& m, double T, const double* x);     // Pa s
Prop VapourViscosityMix(const Mixture& m, double T, const double* y);     // Pa s
Prop LiquidConductivityMix(const Mixture& m, double T, const double* x);  // W/m/K
Prop VapourConductivityMix(const Mixture& m, double T, const double* y);  // W/m/K
Prop SurfaceTensionMix(const Mixture& m, double T, const double* x);      // N/m
// Against a vapour of composition y at pressure P (no derivatives).
double SurfaceTensionMix(const Mixture& m, double T, double P, const double* x, const double* y);
// Diffusion coefficient of each component in the mixture, cm2/s.
std::vector<Prop> LiquidDiffusivities(const Mixture& m, double T, const double* x);
std::vector<Prop> VapourDiffusivities(const Mixture& m, double T, double P, const double* y);

}  // namespace qvr
