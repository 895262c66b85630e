// Pure-component constants (data/components.tsv) and the correlations built
// on them. Everything here is SI: temperature in K, pressure in Pa, molar
// quantities per mol; the routines convert at their boundary.
#pragma once

#include <string>
#include <vector>

namespace qvr {

constexpr double kR = 8.314462618;       // J/mol/K
constexpr double kTref = 298.15;         // K, reference of the formation data
constexpr double kPref = 1.0e5;          // Pa, 1 bar: standard-state pressure
constexpr double kCalPerMolK = 1.98721;  // gas constant of the NRTL energies, cal/mol/K

// A value and its derivative with respect to temperature.
struct VD {
  double v;
  double d;
};

struct Component {
  std::string name;  // as in the table, e.g. "ACETIC-ACID"
  std::string key;   // NormalizeName(name)
  std::string cas;
  std::string formula;
  double mw = 0;  // kg/kmol
  double tc = 0, pc = 0, vc = 0, omega = 0;
  double psat[5] = {0, 0, 0, 0, 0};
  double psatTmin = 0, psatTmax = 0;
  double hvapTc = 0;
  double hvap[4] = {0, 0, 0, 0};
  bool rholDippr105 = false;  // else PPDS
  double rholTc = 0;
  double rhol[5] = {0, 0, 0, 0, 0};
  double cp[5] = {0, 0, 0, 0, 0};  // Cp/R polynomial
  double cpTmin = 0, cpTmax = 0;
  double hf = 0;  // J/mol, ideal gas at 298.15 K
  double s0 = 0;  // J/mol/K, ideal gas at 298.15 K and 1 bar
  bool hasS0 = false;
};

// The 17 components, parsed once from the embedded table.
const std::vector<Component>& Components();

// Upper case, letters and digits only: "n-Hexane", "N HEXANE" and "N-HEXANE"
// all give "NHEXANE".
std::string NormalizeName(const char* name);

// Index into Components() by name (without regard to case, blanks, hyphens
// or underscores), or by formula or CAS number; -1 when unknown.
int FindComponent(const char* name);
// Water's index: a list holds water where one of its names resolves to it,
// whatever the list calls it (WATER, H2O, 7732-18-5).
int WaterIndex();

// Correlations with their temperature derivatives. Outside a correlation's
// range each continues smoothly (see Components.cpp) and stays finite.
VD LnPsat(const Component& c, double T);            // ln(Pa)
VD Hvap(const Component& c, double T);              // J/mol
VD LiquidDensity(const Component& c, double T);     // kg/m3, saturated liquid
double CpIdealGas(const Component& c, double T);    // J/mol/K
VD EnthalpyIdealGas(const Component& c, double T);  // J/mol: formation enthalpy + sensible heat
VD EntropyIdealGas(const Component& c, double T);   // J/mol/K at 1 bar

// The pure phases the mixtures are built from.
VD VapourEnthalpy(const Component& c, double T);     // = ideal gas
VD LiquidEnthalpy(const Component& c, double T);     // vapour less heat of vaporization
VD LiquidEntropy(const Component& c, double T);      // saturated liquid at T
VD LiquidMolarVolume(const Component& c, double T);  // m3/kmol

}  // namespace qvr
