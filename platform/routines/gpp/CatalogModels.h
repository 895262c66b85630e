// The physics behind the catalogue routines of gpp, over a Mixture in SI
// units (K, Pa, J/mol, J/mol/K, kg/m3, kmol/m3), each property with its
// derivatives where a routine hands them on. The routines (CatalogRoutines.cpp)
// convert at their boundary; the by-name routines find the same properties
// here by name.
#pragma once

#include <vector>

#include "Mixture.h"

namespace qvr {
namespace catalog {

// A property of a phase at T and P over the mole fractions x. `scale`
// converts the SI value to the routine's unit. `derivatives` is false where
// the evaluation gives values only (the procedure differences it).
struct ScalarProperty {
  const char* name;  // the declaration's name, as in "CP_MOL_LIQ"
  Prop (*eval)(const Mixture& m, double T, double P, const double* x);
  double scale;
  bool derivatives;
};

// One value per component of the list.
struct VectorProperty {
  const char* name;
  std::vector<Prop> (*eval)(const Mixture& m, double T, double P, const double* x);
  double scale;
  bool derivatives;
};

// By name, without regard to case, blanks, hyphens or underscores; null
// when unknown.
const ScalarProperty* FindScalar(const char* name);
const VectorProperty* FindVector(const char* name);

// Phase boundaries of a single liquid (NRTL where the pairs have
// parameters, ideal otherwise) against an ideal-gas vapour. Mole fractions
// are taken non-negative and normalised. Pressures in Pa, temperatures in K.
double BubblePressure(const Mixture& m, double T, const double* x);  // NaN without a positive amount
bool DewPressure(const Mixture& m, double T, const double* y, double& P);
bool BubbleTemperature(const Mixture& m, double P, const double* x, double& T);
bool DewTemperature(const Mixture& m, double P, const double* y, double& T);

// ln(SMOM / ZMOM): the number-average chain length in segments; NaN unless
// both are positive.
double LogChainLength(double zmom, double smom);

// Molar weights of the list's "SEGMENTS" (kg/kmol): a segment named like a
// component takes the component's, else its name read as a formula, else
// the part before its first hyphen read so. False when one is unknown.
bool SegmentWeights(std::vector<double>& weights);

}  // namespace catalog
}  // namespace qvr
