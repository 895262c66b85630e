// The type catalogue against its tables: for every type the resolved answer of
// each attribute, whether the type answers it with a static of its own or with
// the one of its base chain, and what an object initialised from them holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "types/Types.h"

namespace {

// The host root answers the attribute.
constexpr const char* kRoot = nullptr;
// NaN marks a number left to the root because ordinary numbers are taken: 0 and -1 both occur as
// defaults in the table. It is unequal even to itself, so the checks below must ask std::isnan and
// cannot compare with ==.
const double kNone = std::numeric_limits<double>::quiet_NaN();

// What a type's default operations answer, reached through the root's virtual
// table as the host reaches them.
struct Answers {
  // The answers are kept as pointers so that tests can compare which static answered as well as
  // what it holds. They are read after the object that gave them is gone, so they must point at
  // storage that outlives it.
  const QV_Value* quantity;
  const QV_Value* unit;
  const QV_Value* value;
  const QV_Value* lower;
  const QV_Value* upper;
  const QV_Value* scale;
  // The position comes back as plain numbers, which carry no address, so it is compared by value
  // and takes no part in the ownership checks.
  int row;
  int col;
};

// Makes a throwaway object of T and collects its default answers. The same template serves a type,
// its base and the root, which is what makes their pointers comparable.
template <class T>
Answers Unregistered() {
  // The false flag leaves the object uninitialised, so the answers come from the type itself and
  // not from values stored in the object.
  T object(false);
  // Calling through the root's reference forces virtual dispatch. Called on the object directly, a
  // function of T that merely hides the root's would be found too, and a missing override would go
  // unnoticed.
  const QV_VarParam& v = object;
  return {v.QV_DefaultPHYSICALQUANTITY(),
          v.QV_DefaultBASEUOMNAME(),
          v.QV_DefaultVALUE(),
          v.QV_DefaultLOWER(),
          v.QV_DefaultUPPER(),
          v.QV_DefaultSCALE(),
          v.QV_PQRow(),
          v.QV_PQCol()};
}

// What an object holds after construction with and without the flag.
struct Initialised {
  // The two flags belong to two different objects, while the numbers and texts below are all read
  // from the one made with the flag.
  bool registered;
  bool unregistered;
  double value, lower, upper, scale;
  std::string quantity, unit;
};

// Shows the second half of the path: Unregistered asks what the type answers, and this asks what
// construction stored from those answers.
template <class T>
Initialised Construct() {
  T object(true);
  T plain(false);
  // A null quantity or unit is turned into an empty string, because a std::string must not be
  // built from a null pointer. The texts are copied into the result, so they stay valid after both
  // objects are destroyed.
  return {object.IsInitialized(),
          plain.IsInitialized(),
          object.Real(),
          object.QV_LOWERValue(),
          object.QV_UPPERValue(),
          object.Scale(),
          object.PhysicalQuantity() ? object.PhysicalQuantity() : "",
          object.BaseUnit() ? object.BaseUnit() : ""};
}

// One expected type per row. A type cannot be stored in a table, so each row carries pointers to
// the templates instantiated for it, and a single loop can then walk unrelated classes in the same
// way.
struct VariableRow {
  const char* name;
  Answers (*answers)();
  // The base's answers are the yardstick for ownership. For QV_DENS_MOL_LIQ they come from
  // QV_DENS_MOL, not from the root, so an answer inherited from the middle of a chain is told
  // apart from one the type sets itself.
  Answers (*baseAnswers)();
  Initialised (*construct)();
  // Worked out at compile time but checked at run time, so that a mismatch is reported under the
  // type's name. An indirect base satisfies it as well, so the row has to name the nearest base
  // for the ownership comparison to mean anything.
  bool derives;
  const char* quantity;
  const char* unit;
  // Zero is a real expected position, as for QV_MOLWEIGHT, which is why a negative number marks
  // the root's answer.
  int row, col;  // -1: the root's
  double value, lower, upper, scale;
  // The letters are q, u, p, v, l, h and s in the order listed; h is the upper bound because u
  // already means the unit. A type that only narrows its lower bound, such as QV_PRESSURE_BS, has
  // just "l".
  const char* own;  // attributes the type sets itself: quantity, unit, position, value, lower, upper, scale
};

// Expands to the first five fields of a row: the name, the answers of T and of B, the construction
// of T, and whether T derives from B. Initialisation goes by position, so this order must match
// the order of the fields in VariableRow. For QV_PRESS_DROP and QV_PRESS_DIFF it gives the text
// "QV_PRESS_DROP", then the three function pointers, then true.
#define ROW(T, B) #T, &Unregistered < T>, &Unregistered < B>, &Construct < T>, std::is_base_of < B, T> ::value

// Resolved values; kRoot, kNone and -1 leave the answer to the host root.
const VariableRow kVariableRows[] = {
    {ROW(QV_DENS_MASS, QV_REALVARIABLE), "MassDensity", "kg/m3", 3, 1, 1000, 1e-30, 5e5, kNone, "qupvlh"},
    {ROW(QV_DENS_MOL, QV_REALVARIABLE), "MolarDensity", "kmol/m3", 37, 1, 20, 1e-30, 5000, kNone, "qupvlh"},
    {ROW(QV_ENERGY_ACT, QV_REALVARIABLE), "MolarEnthalpy", "GJ/kmol", 39, 11, 1, -1e9, 1e9, kNone, "qupvlh"},
    {ROW(QV_ENTH_MASS, QV_REALVARIABLE), "MassEnthalpy", "MJ/kg", 40, 10, 0.5, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_ENTH_MOL, QV_REALVARIABLE), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.05, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_ENTR_MOL, QV_REALVARIABLE), "MolarEntropy", "kJ/kmol/K", 15, 7, 0, -10000, 10000, kNone, "qupvlh"},
    {ROW(QV_FLOW_MASS, QV_REALVARIABLE), "MassFlow", "kg/hr", 10, 3, 1000, 0, 1e10, kNone, "qupvlh"},
    {ROW(QV_FLOW_MOL, QV_REALVARIABLE), "MoleFlow", "kmol/hr", 11, 3, 10, 0, 1e10, kNone, "qupvlh"},
    {ROW(QV_GIBBS_MOL, QV_REALVARIABLE), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.05, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_MOLWEIGHT, QV_REALVARIABLE), "MolarWeight", "kg/kmol", 0, 0, 75, 1e-5, 1e10, kNone, "qupvlh"},
    {ROW(QV_PRESSURE, QV_REALVARIABLE), "Pressure", "bar", 20, 5, 1, 1e-30, 5e6, kNone, "qupvlh"},
    {ROW(QV_REACTION, QV_REALVARIABLE), "MolarReactionRate", "kmol/hr/m3", 123, 3, 10, -1e20, 1e20, kNone, "qupvlh"},
    {ROW(QV_TEMPERATURE, QV_REALVARIABLE), "Temperature", "C", 22, 4, 25, -246, 5000, kNone, "qupvlh"},
    {ROW(QV_TEMP_DIFF, QV_REALVARIABLE), "TemperatureDifference", "C", 31, 4, 10, -10000, 10000, kNone, "qupvlh"},
    {ROW(QV_VOL_MASS, QV_REALVARIABLE), "MassSpecificVolume", "m3/kg", 115, 1, 0.1, 2e-8, 1e30, kNone, "qupvlh"},
    {ROW(QV_VOL_MOL, QV_REALVARIABLE), "MolarVolume", "m3/kmol", 43, 1, 0.05, 0.0002, 1e30, kNone, "qupvlh"},
    {ROW(QV_ACT_COEFF, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 0, 30, kNone, "vlh"},
    {ROW(QV_CAT_FRACTION, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 0, 0, 1, kNone, "vlh"},
    {ROW(QV_COMPONENTATTRIBUTE, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1e35, kNone, kNone, kNone, "v"},
    {ROW(QV_CONTROL_SIGNAL, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, -1e9, 1e9, kNone, "vlh"},
    {ROW(QV_FRACTION, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 0.5, 0, 1, kNone, "vlh"},
    {ROW(QV_FUGACITY, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 0.1, 0, 10, kNone, "vlh"},
    {ROW(QV_K_VALUE, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 1e-14, 1e30, kNone, "vlh"},
    {ROW(QV_NOTYPE, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, -1e30, 1e30, kNone, "vlh"},
    {ROW(QV_PHASEFACTOR, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 0, 0, 1, kNone, "vlh"},
    {ROW(QV_POSITIVE, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 1e-9, 1e9, kNone, "vlh"},
    {ROW(QV_SEG_MASS, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 10, 0, 1e8, kNone, "vlh"},
    {ROW(QV_SMOM_MASS, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 10, 0, 1e8, kNone, "vlh"},
    {ROW(QV_ZMOM_MASS, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 0.01, 0, 1e5, kNone, "vlh"},
    {ROW(QV_ACT_COEFF_LIQ, QV_ACT_COEFF), kRoot, kRoot, -1, -1, 1, 0, 30, kNone, "vlh"},
    {ROW(QV_DENS_MASS_LIQ, QV_DENS_MASS), "MassDensity", "kg/m3", 3, 1, 1000, 1e-30, 5e5, kNone, ""},
    {ROW(QV_DENS_MASS_SOL, QV_DENS_MASS), "MassDensity", "kg/m3", 3, 1, 2000, 250, 5e5, kNone, "vl"},
    {ROW(QV_DENS_MOL_LIQ, QV_DENS_MOL), "MolarDensity", "kmol/m3", 37, 1, 20, 0.001, 5000, kNone, "l"},
    {ROW(QV_DENS_MOL_VAP, QV_DENS_MOL), "MolarDensity", "kmol/m3", 37, 1, 0.01, 1e-30, 250, kNone, "vh"},
    {ROW(QV_ENTH_MOL_LIQ, QV_ENTH_MOL), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.025, -1000, 1000, kNone, "vlh"},
    {ROW(QV_ENTH_MOL_VAP, QV_ENTH_MOL), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.06, -1000, 1000, kNone, "vlh"},
    {ROW(QV_ENTR_MOL_LIQ, QV_ENTR_MOL), "MolarEntropy", "kJ/kmol/K", 15, 7, 0, -10000, 10000, kNone, ""},
    {ROW(QV_ENTR_MOL_VAP, QV_ENTR_MOL), "MolarEntropy", "kJ/kmol/K", 15, 7, 0, -10000, 10000, kNone, ""},
    {ROW(QV_FUGA_LIQ, QV_FUGACITY), kRoot, kRoot, -1, -1, 0.5, 0, 5, kNone, "vlh"},
    {ROW(QV_FUGA_VAP, QV_FUGACITY), kRoot, kRoot, -1, -1, 0.5, 0, 10, kNone, "vlh"},
    {ROW(QV_GIBBS_MOL_VAP, QV_GIBBS_MOL), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.05, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_LIQFRACTION, QV_FRACTION), "MoleFraction", "kmol/kmol", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_MASSFRACTION, QV_FRACTION), "MassFraction", "kg/kg", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_MOLEFRACTION, QV_FRACTION), "MoleFraction", "kmol/kmol", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_POS_LARGE, QV_POSITIVE), kRoot, kRoot, -1, -1, 1, 0, 1e30, kNone, "lh"},
    {ROW(QV_POS_SMALL, QV_POSITIVE), kRoot, kRoot, -1, -1, 1, 0, 500, kNone, "lh"},
    {ROW(QV_VAPFRACTION, QV_FRACTION), "MoleFraction", "kmol/kmol", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_VOL_MOL_LIQ, QV_VOL_MOL), "MolarVolume", "m3/kmol", 43, 1, 0.05, 0.0002, 1000, kNone, "vlh"},
    {ROW(QV_ANGLE, QV_REALVARIABLE), "Angle", "rad", 32, 1, 0, -7, 7, kNone, "qupvlh"},
    {ROW(QV_AREA, QV_REALVARIABLE), "Area", "m2", 1, 1, 1, 0, 1e6, kNone, "qupvlh"},
    {ROW(QV_CONC_MASS, QV_REALVARIABLE), "MassDensity", "kg/m3", 3, 1, 10, 0, 5e5, kNone, "qupvlh"},
    {ROW(QV_CONC_MOLE, QV_REALVARIABLE), "MolarDensity", "kmol/m3", 37, 1, 0.5, 0, 5000, kNone, "qupvlh"},
    {ROW(QV_CONDUCTIVITY, QV_REALVARIABLE), "ThermalConductivity", "W/m/K", 23, 1, 1, 0.001, 500, kNone, "qupvlh"},
    {ROW(QV_CP_MASS, QV_REALVARIABLE), "MassHeatCapacity", "kJ/kg/K", 49, 6, 1, 0.1, 10, kNone, "qupvlh"},
    {ROW(QV_CP_MOL, QV_REALVARIABLE), "MolarHeatCapacity", "kJ/kmol/K", 0, 0, 100, 1, 10000, kNone, "qupvlh"},
    {ROW(QV_CURRENT, QV_REALVARIABLE), "ElectricalCurrent", "A", 0, 0, 10, 0, 1e12, kNone, "qupvlh"},
    {ROW(QV_CV_MOL, QV_REALVARIABLE), "MolarHeatCapacity", "kJ/kmol/K", 0, 0, 100, 1, 10000, kNone, "qupvlh"},
    {ROW(QV_DELTA_P, QV_REALVARIABLE), "PressureDiffSmall", "N/m2", 75, 1, 100, 1, 1e5, kNone, "qupvlh"},
    {ROW(QV_DIFFUSIVITY, QV_REALVARIABLE), "Diffusivity", "cm2/s", 4, 3, 0.001, 0, 1, kNone, "qupvlh"},
    {ROW(QV_ENTHFLOW, QV_REALVARIABLE), "HeatFlow", "GJ/hr", 13, 5, 1, -1e5, 1e5, kNone, "qupvlh"},
    {ROW(QV_ENTHFLOW_SMALL, QV_REALVARIABLE), "HeatFlowSmall", "W", 13, 1, 1, -1e10, 1e10, kNone, "qupvlh"},
    {ROW(QV_FLOW_MASS_SPECIFIC, QV_REALVARIABLE), "MassSpecificFlow", "kg/hr/m2", 0, 0, 1, -10000, 10000, kNone,
     "qupvlh"},
    {ROW(QV_FLOW_VOL, QV_REALVARIABLE), "VolumetricFlow", "m3/hr", 12, 7, 1, 0, 1e12, kNone, "qupvlh"},
    {ROW(QV_FLOW_VOL_RPM, QV_REALVARIABLE), "VolFlowPerRPM", "m3/hr/rpm", 100, 7, 1, 0, 1e12, kNone, "qupvlh"},
    {ROW(QV_FLUX_MASS, QV_REALVARIABLE), "MassFlux", "kg/s/m2", 70, 1, 1, -1e6, 1e6, kNone, "qupvlh"},
    {ROW(QV_FLUX_MOL, QV_REALVARIABLE), "MolarFlux", "kmol/s/m2", 121, 1, 1, -10000, 10000, kNone, "qupvlh"},
    {ROW(QV_FLUX_VOL, QV_REALVARIABLE), "VolumetricFlux", "m3/s/m2", 61, 1, 1, -10000, 10000, kNone, "qupvlh"},
    {ROW(QV_GIBBS_MOL_SOL, QV_REALVARIABLE), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.05, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_GIBB_MOL_SOL, QV_REALVARIABLE), "MolarGibbs", "kJ/kmol", 0, 0, 0, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_HEAD, QV_REALVARIABLE), "Head", "kJ/kg", 33, 8, 50, -1e6, 1e6, kNone, "qupvlh"},
    {ROW(QV_HEAT_FLUX, QV_REALVARIABLE), "HeatFlux", "kW/m2", 120, 6, 1, -1e5, 1e5, kNone, "qupvlh"},
    {ROW(QV_HEAT_FLUX_LIN, QV_REALVARIABLE), "HeatFluxLinear", "W/m", 80, 1, 1, -1e8, 1e8, kNone, "qupvlh"},
    {ROW(QV_HEAT_REACT, QV_REALVARIABLE), "HeatOfReaction", "GJ/m3/hr", 122, 6, 1, -100, 100, kNone, "qupvlh"},
    {ROW(QV_HEAT_TRANS_COEFF, QV_REALVARIABLE), "HeatTransferCoeff", "kW/m2/K", 16, 7, 1, 0, 1000, kNone, "qupvlh"},
    {ROW(QV_HOLDUP_HEAT, QV_REALVARIABLE), "Energy", "GJ", 5, 7, 1, -1e10, 1e10, kNone, "qupvlh"},
    {ROW(QV_HOLDUP_MASS, QV_REALVARIABLE), "Mass", "kg", 18, 1, 2.5, 0, 1e10, kNone, "qupvlh"},
    {ROW(QV_HOLDUP_MOL, QV_REALVARIABLE), "Moles", "kmol", 51, 1, 2.5, 0, 1e10, kNone, "qupvlh"},
    {ROW(QV_HOOKES_CONST, QV_REALVARIABLE), "HookesConstant", "N/m", 0, 0, 1e5, 1, 1e10, kNone, "qupvlh"},
    {ROW(QV_HT_COEF_AREA, QV_REALVARIABLE), "HTCoeffArea", "kW/K", 0, 0, 10, 1e-20, 1e6, kNone, "qupvlh"},
    {ROW(QV_LENGTH, QV_REALVARIABLE), "Length", "m", 17, 1, 1, 0, 5e6, kNone, "qupvlh"},
    {ROW(QV_LENGTH_DELTA, QV_REALVARIABLE), "LengthShort", "mm", 0, 0, 10, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_LENGTH_SHORT, QV_REALVARIABLE), "LengthShort", "mm", 0, 0, 10, 0, 1000, kNone, "qupvlh"},
    {ROW(QV_MASS, QV_REALVARIABLE), "Mass", "kg", 18, 1, 10, 0, 1e10, kNone, "qupvlh"},
    {ROW(QV_MOLALITY, QV_REALVARIABLE), "MolesPerMass", "mol/kg", 0, 0, 1, 0, 1e30, kNone, "qupvlh"},
    {ROW(QV_MOLE_MASS, QV_REALVARIABLE), "MolesPerMass", "mol/kg", 0, 0, 1e-4, 0, 10000, kNone, "qupvlh"},
    {ROW(QV_MOMENTUM, QV_REALVARIABLE), "Momentum", "tonne m/s", 0, 0, 1, -5000, 5000, kNone, "qupvlh"},
    {ROW(QV_MOMENT_INERTIA, QV_REALVARIABLE), "MomentOfInertia", "kg m2", 112, 1, 100, 0.001, 10000, kNone, "qupvlh"},
    {ROW(QV_PACKINGFACTOR, QV_REALVARIABLE), "PackingFactor", "1/m", 76, 1, 25, 0, 1000, kNone, "qupvlh"},
    {ROW(QV_PERCENT, QV_REALVARIABLE), "Percent", "%", 0, 0, 50, 0, 100, kNone, "qupvlh"},
    {ROW(QV_POWER, QV_REALVARIABLE), "Power", "kW", 19, 3, 10, -1e8, 1e8, kNone, "qupvlh"},
    {ROW(QV_PRESS_DIFF, QV_REALVARIABLE), "PressureDifference", "bar", 75, 5, 0.01, -5e6, 5e6, kNone, "qupvlh"},
    {ROW(QV_PRESS_DROP_COEFF, QV_REALVARIABLE), "PressureDropCoeff", "m1.5 kg0.5/hr/bar0.5", 0, 0, 1, 0, 1e30, kNone,
     "qupvlh"},
    {ROW(QV_PRESS_DROP_COEFF2, QV_REALVARIABLE), "PressureDropCoeff2", "bar hr2/kg/m3", 0, 0, 1, 0, 1e30, kNone,
     "qupvlh"},
    {ROW(QV_REACTION_MASS, QV_REALVARIABLE), "MassReactionRate", "kg/hr/m3", 0, 0, 1000, -1e20, 1e20, kNone, "qupvlh"},
    {ROW(QV_ROTATION, QV_REALVARIABLE), "AngularVelocity", "rad/s", 0, 0, 500, 0, 10000, kNone, "qupvlh"},
    {ROW(QV_SPEC_SURFACE_MASS, QV_REALVARIABLE), "SpecificSurfaceMass", "m2/kg", 0, 0, 100, 0, 1e12, kNone, "qupvlh"},
    {ROW(QV_SPEC_SURFACE_VOL, QV_REALVARIABLE), "SpecificSurfaceVol", "m2/m3", 0, 0, 1e5, 0, 1e15, kNone, "qupvlh"},
    {ROW(QV_SURF_TENS, QV_REALVARIABLE), "SurfaceTension", "N/m", 21, 1, 0.05, 0, 1, kNone, "qupvlh"},
    {ROW(QV_TEMPERATURE_ABS, QV_REALVARIABLE), "AbsoluteTemperature", "K", 22, 1, 300, 27, 5273, kNone, "qupvlh"},
    {ROW(QV_TIMEMIN, QV_REALVARIABLE), "TimeMin", "min", 24, 5, 1, 0, 1e6, kNone, "qupvlh"},
    {ROW(QV_TIMESEC, QV_REALVARIABLE), "TimeSec", "s", 24, 1, 1, 0, 1e8, kNone, "qupvlh"},
    {ROW(QV_TIME_, QV_REALVARIABLE), "Time", "hr", 24, 2, 1e-4, 0, 10000, kNone, "qupvlh"},
    {ROW(QV_VELOCITY, QV_REALVARIABLE), "Velocity", "m/s", 25, 1, 1, 0, 1e5, kNone, "qupvlh"},
    {ROW(QV_VEL_ANGULAR, QV_REALVARIABLE), "AngularVelocityRPM", "rpm", 0, 0, 5000, 0, 1e5, kNone, "qupvlh"},
    {ROW(QV_VISCOSITY, QV_REALVARIABLE), "Viscosity", "cP", 26, 2, 1, 1e-30, 1e5, kNone, "qupvlh"},
    {ROW(QV_VOLTAGE, QV_REALVARIABLE), "ElectricalVoltage", "V", 0, 0, 100, 0, 1e9, kNone, "qupvlh"},
    {ROW(QV_VOLUME, QV_REALVARIABLE), "Volume", "m3", 27, 1, 10, 0, 1e10, kNone, "qupvlh"},
    {ROW(QV_COEFFICIENT, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, -50, 50, kNone, "vlh"},
    {ROW(QV_CONSTANT, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 0, 1e12, kNone, "vlh"},
    {ROW(QV_FRICFACTOR, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 0.05, 1e-5, 2000, kNone, "vlh"},
    {ROW(QV_GTE_ONE, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 1, 1e30, kNone, "vlh"},
    {ROW(QV_NEGATIVE, QV_REALVARIABLE), kRoot, kRoot, -1, -1, -1, -1e9, -1e-9, kNone, "vlh"},
    {ROW(QV_PH, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 7, -5, 20, kNone, "vlh"},
    {ROW(QV_POLATTRATES, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1000, -1e15, 1e15, 1000, "vlhs"},
    {ROW(QV_POLATTRIBUTES, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 0, 1e15, kNone, "vlh"},
    {ROW(QV_RATIO_, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 1, 0, 1000, kNone, "vlh"},
    {ROW(QV_TMOM_MASS, QV_REALVARIABLE), kRoot, kRoot, -1, -1, 10, 0, 1e8, kNone, "vlh"},
    {ROW(QV_ANGLE_RAD, QV_ANGLE), "Angle", "rad", 32, 1, 0, -7, 7, kNone, ""},
    {ROW(QV_COND_LIQ, QV_CONDUCTIVITY), "ThermalConductivity", "W/m/K", 23, 1, 0.2, 0.01, 10, kNone, "vlh"},
    {ROW(QV_COND_VAP, QV_CONDUCTIVITY), "ThermalConductivity", "W/m/K", 23, 1, 0.1, 0.001, 1, kNone, "vh"},
    {ROW(QV_CP_MASS_LIQ, QV_CP_MASS), "MassHeatCapacity", "kJ/kg/K", 49, 6, 1, 0.1, 10, kNone, "vlh"},
    {ROW(QV_CP_MASS_VAP, QV_CP_MASS), "MassHeatCapacity", "kJ/kg/K", 49, 6, 1, 0.1, 10, kNone, "vlh"},
    {ROW(QV_CP_MOL_LIQ, QV_CP_MOL), "MolarHeatCapacity", "kJ/kmol/K", 0, 0, 100, 1, 10000, kNone, "vlh"},
    {ROW(QV_CP_MOL_VAP, QV_CP_MOL), "MolarHeatCapacity", "kJ/kmol/K", 0, 0, 100, 1, 10000, kNone, "vlh"},
    {ROW(QV_CV_MOL_LIQ, QV_CV_MOL), "MolarHeatCapacity", "kJ/kmol/K", 0, 0, 100, 1, 10000, kNone, "vlh"},
    {ROW(QV_CV_MOL_VAP, QV_CV_MOL), "MolarHeatCapacity", "kJ/kmol/K", 0, 0, 100, 1, 10000, kNone, "vlh"},
    {ROW(QV_DENS_MASS_VAP, QV_DENS_MASS), "MassDensity", "kg/m3", 3, 1, 1, 1e-30, 1000, kNone, "vh"},
    {ROW(QV_DENS_MOL_SOL, QV_DENS_MOL), "MolarDensity", "kmol/m3", 37, 1, 20, 0.1, 5000, kNone, "l"},
    {ROW(QV_DIFFUS_LIQ, QV_DIFFUSIVITY), "Diffusivity", "cm2/s", 4, 3, 1.5e-5, 0, 0.01, kNone, "vh"},
    {ROW(QV_DIFFUS_VAP, QV_DIFFUSIVITY), "Diffusivity", "cm2/s", 4, 3, 0.1, 0, 1, kNone, "v"},
    {ROW(QV_ENTH_MASS_LIQ, QV_ENTH_MASS), "MassEnthalpy", "MJ/kg", 40, 10, 0.5, -1000, 1000, kNone, "vlh"},
    {ROW(QV_ENTH_MASS_VAP, QV_ENTH_MASS), "MassEnthalpy", "MJ/kg", 40, 10, 0.5, -1000, 1000, kNone, "vlh"},
    {ROW(QV_ENTH_MOL_SOL, QV_ENTH_MOL), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.025, -10, 10, kNone, "vlh"},
    {ROW(QV_ENTR_MOL_SOL, QV_ENTR_MOL), "MolarEntropy", "kJ/kmol/K", 15, 7, 0, -10000, 10000, kNone, ""},
    {ROW(QV_FLOW_MASS_, QV_FLOW_MASS), "MassFlow", "kg/hr", 10, 3, 1000, -1e10, 1e10, kNone, "l"},
    {ROW(QV_FLOW_MASS_LIQ, QV_FLOW_MASS), "MassFlow", "kg/hr", 10, 3, 1000, 0, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MASS_REV, QV_FLOW_MASS), "MassFlow", "kg/hr", 10, 3, 1000, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MASS_VAP, QV_FLOW_MASS), "MassFlow", "kg/hr", 10, 3, 1000, 0, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MASS_LIQ_REV, QV_FLOW_MASS_REV), "MassFlow", "kg/hr", 10, 3, 1000, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MASS_VAP_REV, QV_FLOW_MASS_REV), "MassFlow", "kg/hr", 10, 3, 1000, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MOL_, QV_FLOW_MOL), "MoleFlow", "kmol/hr", 11, 3, 10, -1e30, 1e30, kNone, "lh"},
    {ROW(QV_FLOW_MOL_LIQ, QV_FLOW_MOL), "MoleFlow", "kmol/hr", 11, 3, 10, 0, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MOL_REV, QV_FLOW_MOL), "MoleFlow", "kmol/hr", 11, 3, 10, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MOL_VAP, QV_FLOW_MOL), "MoleFlow", "kmol/hr", 11, 3, 10, 0, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MOL_LIQ_REV, QV_FLOW_MOL_REV), "MoleFlow", "kmol/hr", 11, 3, 10, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_MOL_VAP_REV, QV_FLOW_MOL_REV), "MoleFlow", "kmol/hr", 11, 3, 10, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_FLOW_VOL_LIQ, QV_FLOW_VOL), "VolumetricFlow", "m3/hr", 12, 7, 1, 0, 1e12, kNone, "vlh"},
    {ROW(QV_FLOW_VOL_REV, QV_FLOW_VOL), "VolumetricFlow", "m3/hr", 12, 7, 1, -1e12, 1e12, kNone, "vlh"},
    {ROW(QV_FLOW_VOL_VAP, QV_FLOW_VOL), "VolumetricFlow", "m3/hr", 12, 7, 1, 0, 1e12, kNone, "vlh"},
    {ROW(QV_FRACTIONPOSNEG, QV_FRACTION), kRoot, kRoot, -1, -1, 0.5, -1, 1, kNone, "l"},
    {ROW(QV_LIQMASSFRACTION, QV_FRACTION), "MassFraction", "kg/kg", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_SOLFRACTION, QV_FRACTION), "MoleFraction", "kmol/kmol", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_SOLMASSFRACTION, QV_FRACTION), "MassFraction", "kg/kg", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_VAPFRACTION_WIDE, QV_FRACTION), "MoleFraction", "kmol/kmol", 0, 0, 0.5, -1, 1001, kNone, "qupvlh"},
    {ROW(QV_VAPMASSFRACTION, QV_FRACTION), "MassFraction", "kg/kg", 0, 0, 0.5, 0, 1, kNone, "qup"},
    {ROW(QV_FUGA_SOL, QV_FUGACITY), kRoot, kRoot, -1, -1, 0.1, 0, 2, kNone, "vlh"},
    {ROW(QV_GIBBS_MOL_LIQ, QV_GIBBS_MOL), "MolarEnthalpy", "GJ/kmol", 39, 11, 0.05, -1000, 1000, kNone, "qupvlh"},
    {ROW(QV_HOLDUP_HEAT_LIQ, QV_HOLDUP_HEAT), "Energy", "GJ", 5, 7, -1, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_HOLDUP_HEAT_VAP, QV_HOLDUP_HEAT), "Energy", "GJ", 5, 7, 1, -1e10, 1e10, kNone, "vlh"},
    {ROW(QV_HOLDUP_MASS_LIQ, QV_HOLDUP_MASS), "Mass", "kg", 18, 1, 2.5, 0, 1e10, kNone, "vlh"},
    {ROW(QV_HOLDUP_MASS_VAP, QV_HOLDUP_MASS), "Mass", "kg", 18, 1, 2.5, 0, 1e10, kNone, "vlh"},
    {ROW(QV_HOLDUP_MOL_LIQ, QV_HOLDUP_MOL), "Moles", "kmol", 51, 1, 2.5, 0, 1e10, kNone, "vlh"},
    {ROW(QV_HOLDUP_MOL_VAP, QV_HOLDUP_MOL), "Moles", "kmol", 51, 1, 2.5, 0, 1e10, kNone, "vlh"},
    {ROW(QV_MASSFRACTION_WIDE, QV_MASSFRACTION), "MassFraction", "kg/kg", 0, 0, 0.5, 0, 1e30, kNone, "h"},
    {ROW(QV_MOLEFRACTION_WIDE, QV_MOLEFRACTION), "MoleFraction", "kmol/kmol", 0, 0, 0.5, 0, 1e30, kNone, "h"},
    {ROW(QV_NEG_LARGE, QV_NEGATIVE), kRoot, kRoot, -1, -1, -1, -1e30, 0, kNone, "lh"},
    {ROW(QV_NEG_SMALL, QV_NEGATIVE), kRoot, kRoot, -1, -1, -1, -500, 0, kNone, "lh"},
    {ROW(QV_NOTYPE_SMALL, QV_NOTYPE), kRoot, kRoot, -1, -1, 1, -500, 500, kNone, "lh"},
    {ROW(QV_MOLE_PERCENT, QV_PERCENT), "MolePercent", "%", 0, 0, 50, 0, 100, kNone, "qp"},
    {ROW(QV_PERCENTU, QV_PERCENT), "Percent", "%", 0, 0, 1, -1e9, 1e9, kNone, "vlh"},
    {ROW(QV_VOL_PERCENT, QV_PERCENT), "VolumePercent", "%", 0, 0, 50, 0, 100, kNone, "qp"},
    {ROW(QV_WT_PERCENT, QV_PERCENT), "WeightPercent", "%", 0, 0, 50, 0, 100, kNone, "qp"},
    {ROW(QV_POWER_ELECTRIC, QV_POWER), "ElectricPower", "kW", 47, 2, 10, -1e8, 1e8, kNone, "qupvlh"},
    {ROW(QV_PRESSURE_BS, QV_PRESSURE), "Pressure", "bar", 20, 5, 1, 1e-10, 5e6, kNone, "l"},
    {ROW(QV_PRESS_DROP, QV_PRESS_DIFF), "PressureDifference", "bar", 75, 5, 0.01, 0, 5e6, kNone, "l"},
    {ROW(QV_PRESS_RISE, QV_PRESS_DIFF), "PressureDifference", "bar", 75, 5, 0.01, 0, 500, kNone, "lh"},
    {ROW(QV_REFTEMP, QV_TEMPERATURE_ABS), "AbsoluteTemperature", "K", 22, 1, 1e6, 27, 1e6, kNone, "vh"},
    {ROW(QV_TEMP_DROP, QV_TEMP_DIFF), "TemperatureDifference", "C", 31, 4, 10, 0, 1000, kNone, "lh"},
    {ROW(QV_TEMP_RISE, QV_TEMP_DIFF), "TemperatureDifference", "C", 31, 4, 10, 0, 1000, kNone, "lh"},
    {ROW(QV_VELOCITY_REV, QV_VELOCITY), "Velocity", "m/s", 25, 1, 1, -1e5, 1e5, kNone, "vlh"},
    {ROW(QV_VISC_LIQ, QV_VISCOSITY), "Viscosity", "cP", 26, 2, 1, 1e-30, 1e5, kNone, "v"},
    {ROW(QV_VISC_VAP, QV_VISCOSITY), "Viscosity", "cP", 26, 2, 0.01, 1e-30, 1e5, kNone, "v"},
    {ROW(QV_VOL_ACT, QV_VOL_MOL), "MolarVolume", "m3/kmol", 43, 1, 0, -1e6, 1e6, kNone, "vlh"},
    {ROW(QV_VOL_MOL_VAP, QV_VOL_MOL), "MolarVolume", "m3/kmol", 43, 1, 100, 0.004, 1e30, kNone, "vlh"},
};

#undef ROW

// An empty string contains no letter, so for QV_ENTR_MOL_LIQ every attribute asked about is
// expected to be the very static of QV_ENTR_MOL.
bool Sets(const VariableRow& row, char attribute) { return std::strchr(row.own, attribute) != nullptr; }

// An attribute the type sets is answered by a static of its own; any other by
// the nearest base's static, down to the root's.
void ExpectOwnership(const QV_Value* answer, const QV_Value* baseAnswer, bool own) {
  // Addresses are compared, not contents, since a type may set an attribute to the number its base
  // already has. QV_ENTH_MASS_LIQ repeats the 0.5, -1000 and 1000 of QV_ENTH_MASS, yet must answer
  // them from statics of its own.
  if (own) {
    EXPECT_NE(answer, baseAnswer);
  } else {
    // QV_DENS_MOL_VAP does not set its lower bound, so its 1e-30 must be the same object that
    // QV_DENS_MOL returns. An equal number in a second static would fail here.
    EXPECT_EQ(answer, baseAnswer);
  }
}

// Checks a quantity or a unit. The root's answer is passed in because a row that leaves the
// attribute to the root has no text to compare, just the identity of the answer.
void ExpectText(const QV_Value* answer, const QV_Value* rootAnswer, const char* expected) {
  // This is a test for a null pointer, not a comparison of texts: kRoot is null, and a text
  // written in the table is not.
  if (expected == kRoot) {
    // Comparing the pointers also works if the root answers with null, because nothing is
    // dereferenced on this path.
    EXPECT_EQ(answer, rootAnswer);
    return;
  }
  // In a helper a failed ASSERT returns from the helper alone, so the row's other attributes and
  // the remaining rows are still checked. It has to precede the dereferences below.
  ASSERT_NE(answer, nullptr);
  // The kind of value is checked separately, so that an answer of another kind cannot pass on what
  // its text accessor happens to return.
  EXPECT_EQ(answer->ValueType(), QV_VT_TEXT);
  EXPECT_STREQ(answer->String(), expected);
}

// The counterpart of ExpectText for numbers, with NaN in the role that the null pointer plays
// there.
void ExpectReal(const QV_Value* answer, const QV_Value* rootAnswer, double expected) {
  // A comparison with kNone by == would be false for every input, the marker included, and the
  // root's rows would then be compared as numbers and fail.
  if (std::isnan(expected)) {
    EXPECT_EQ(answer, rootAnswer);
    return;
  }
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->ValueType(), QV_VT_REAL);
  // Equality is exact on purpose. With an absolute tolerance of, say, 1e-9, a lower bound of 0
  // would pass for the expected 1e-30.
  EXPECT_EQ(answer->Real(), expected);
}

// Asks three things of each row: whether the type derives from the stated base, whether each
// attribute resolves to the expected answer, and whether that answer is its own or inherited. The
// resolved answers are measured against the root and the ownership against the row's base.
TEST(VariableTypes, AnswerTheirTables) {
  // Asked once before the loop and used for every row. This relies on the root giving the same
  // pointers each time it is asked.
  const Answers root = Unregistered<QV_REALVARIABLE>();
  for (const VariableRow& row : kVariableRows) {
    // The helpers report their own source position on failure, which is the same for all rows. The
    // trace adds the type's name, so the failing row can be found.
    SCOPED_TRACE(row.name);
    const Answers a = row.answers();
    const Answers base = row.baseAnswers();
    EXPECT_TRUE(row.derives);

    // For QV_ACT_COEFF both texts are kRoot, so the pointers must equal the root's. For
    // QV_PRESSURE the texts themselves are compared, "Pressure" and "bar".
    ExpectText(a.quantity, root.quantity, row.quantity);
    ExpectText(a.unit, root.unit, row.unit);
    // Row and column are resolved separately. QV_FRACTION has -1 for both and must match whatever
    // the root answers, while QV_MOLEFRACTION must answer 0 and 0.
    EXPECT_EQ(a.row, row.row < 0 ? root.row : row.row);
    EXPECT_EQ(a.col, row.col < 0 ? root.col : row.col);
    // An attribute is judged independently of its neighbours: QV_COMPONENTATTRIBUTE must answer
    // 1e35 as its value while both bounds stay the root's.
    ExpectReal(a.value, root.value, row.value);
    ExpectReal(a.lower, root.lower, row.lower);
    ExpectReal(a.upper, root.upper, row.upper);
    // QV_POLATTRATES is the one row that expects a scale of its own, 1000; for the others this
    // compares the pointer with the root's.
    ExpectReal(a.scale, root.scale, row.scale);

    // Along a longer chain the comparison goes one step at a time. QV_MASSFRACTION_WIDE sets just
    // its upper bound, so its quantity must be the static of QV_MASSFRACTION, and so must its
    // lower bound, which QV_MASSFRACTION in turn shares with QV_FRACTION.
    ExpectOwnership(a.quantity, base.quantity, Sets(row, 'q'));
    ExpectOwnership(a.unit, base.unit, Sets(row, 'u'));
    ExpectOwnership(a.value, base.value, Sets(row, 'v'));
    ExpectOwnership(a.lower, base.lower, Sets(row, 'l'));
    ExpectOwnership(a.upper, base.upper, Sets(row, 'h'));
    ExpectOwnership(a.scale, base.scale, Sets(row, 's'));
  }
}

// Every object of a type answers with the same statics, built once.
TEST(VariableTypes, DefaultsAreBuiltOnce) {
  for (const VariableRow& row : kVariableRows) {
    SCOPED_TRACE(row.name);
    // The two calls use separate objects. Their pointers are compared below without looking at the
    // contents, since two copies with equal contents would hide that a default had been built
    // twice.
    const Answers first = row.answers();
    const Answers second = row.answers();
    EXPECT_EQ(first.quantity, second.quantity);
    EXPECT_EQ(first.unit, second.unit);
    EXPECT_EQ(first.value, second.value);
    EXPECT_EQ(first.lower, second.lower);
    EXPECT_EQ(first.upper, second.upper);
    EXPECT_EQ(first.scale, second.scale);
  }
}

// With the flag the host initialises the object once, from the most derived
// answers; without it nothing is initialised.
TEST(VariableTypes, InitialiseFromTheMostDerivedDefaults) {
  // The root is constructed in the same way as the types, so the fallback is what an object really
  // holds when the root answers. That need not be readable from the default itself, which may be
  // null.
  const Initialised root = Construct<QV_REALVARIABLE>();
  for (const VariableRow& row : kVariableRows) {
    SCOPED_TRACE(row.name);
    const Initialised object = row.construct();
    // The flagged object must report itself initialised before the values below mean anything; the
    // object made without the flag is asked for nothing else.
    EXPECT_TRUE(object.registered);
    EXPECT_FALSE(object.unregistered);
    // The expected number is picked per attribute. For QV_REFTEMP it is the 1e6 from its own row
    // and not the 300 of its base, which shows that construction used the most derived answer.
    EXPECT_EQ(object.value, std::isnan(row.value) ? root.value : row.value);
    EXPECT_EQ(object.lower, std::isnan(row.lower) ? root.lower : row.lower);
    EXPECT_EQ(object.upper, std::isnan(row.upper) ? root.upper : row.upper);
    EXPECT_EQ(object.scale, std::isnan(row.scale) ? root.scale : row.scale);
    // Texts are compared by content here, as the object's text was copied. A null text from the
    // root became an empty string in Construct on both sides, so it compares equal.
    EXPECT_EQ(object.quantity, row.quantity != kRoot ? row.quantity : root.quantity);
    EXPECT_EQ(object.unit, row.unit != kRoot ? row.unit : root.unit);
  }
}

// ---- option types -------------------------------------------------------------

struct OptionAnswers {
  // Gathers for an option type both what the type answers and what a constructed object holds, so
  // one call per row feeds the whole test.
  const QV_Value* value;
  const QV_Value* valid;
  // The valid set as a second object answers it. Both objects are alive when they are asked, so
  // equal pointers mean that the two share one set.
  const QV_Value* validAgain;
  bool registered;
  bool unregistered;
  std::string initialValue;
  // For the set held by the object just the size is kept; the members are compared on the type's
  // own answer.
  int initialValidSize;
};

// Unlike the variable types, which use separate templates for answers and construction, this does
// both with one pair of objects.
template <class T>
OptionAnswers Option() {
  T object(true);
  T other(false);
  // As in Unregistered, the root references make the calls virtual, so the overrides of T are what
  // gets tested.
  const QV_VarParam& v = object;
  const QV_VarParam& w = other;
  // A null text is replaced by an empty string before it is stored as a std::string, and the set's
  // size is read while the object still exists.
  return {v.QV_DefaultVALUE(),
          v.QV_DefaultVALID(),
          w.QV_DefaultVALID(),
          object.IsInitialized(),
          other.IsInitialized(),
          object.String() ? object.String() : "",
          object.QV_VALIDValue().SetSize()};
}

// Has no column for a base, because every option type is compared directly with
// QV_STRINGPARAMETER.
struct OptionRow {
  const char* name;
  OptionAnswers (*answers)();
  bool derives;
  const char* value;  // kRoot: the root's
  // The order matters, since members are compared by index. They stand in ascending order
  // whichever one is the default: QV_VALIDPHASETYPE lists "Liquid-Only" first but defaults to
  // "Vapor-Liquid".
  std::vector<const char*> members;
};

// Fills the first three fields of OptionRow by position: name, answers and derives. The base is
// fixed, so the type is the one argument.
#define OPT(T) #T, &Option < T>, std::is_base_of < QV_STRINGPARAMETER, T> ::value

// A null value goes together with an empty member list in QV_COMPONENTS and QV_SUBSTREAMNAMESTYPE.
// An empty list expects a set of size 0, not a missing set.
const OptionRow kOptionRows[] = {
    {OPT(QV_CBASEVAL),
     "Molarity",
     {"Mass concentration", "Mass fraction", "Molality", "Molarity", "Mole fraction", "Partial pressure"}},
    {OPT(QV_CBASISDEF),
     "Molarity",
     {"Fugacity", "Mass concentration", "Mass fraction", "Molal gamma", "Molality", "Molarity", "Mole fraction",
      "Mole gamma", "Partial pressure"}},
    {OPT(QV_COMPONENTS), kRoot, {}},
    {OPT(QV_EFFICTYPE), "Vaporization", {"Murphree", "Vaporization"}},
    {OPT(QV_EXPORTFLASHTYPE),
     "Pressure & enthalpy",
     {"Do not flash stream", "Pressure & enthalpy", "Pressure & vapor fraction", "Temperature & enthalpy",
      "Temperature & pressure", "Temperature & vapor fraction"}},
    {OPT(QV_EXPORTPARAM), "Ignore", {"Ignore", "MoleFractionPort", "UnknownPort"}},
    {OPT(QV_FLASHMODE),
     "Equation",
     {"Equation", "Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV", "SmoothEquation"}},
    {OPT(QV_KEQMETHODDEF), "Correlation", {"Correlation", "Rigorous"}},
    {OPT(QV_KLLBASISTYPE), "Mole", {"Mass", "Mole", "StdVol"}},
    {OPT(QV_KLLSPECTYPE), "Property method", {"KLL correlation", "Property method", "Property method, rigorous"}},
    {OPT(QV_KMETHODDEF), "Standard", {"Reference", "Standard"}},
    {OPT(QV_KORRXNPHASE), "Vapor", {"Liquid", "Vapor"}},
    {OPT(QV_KORRXNSTATUS), "On", {"Off", "On"}},
    {OPT(QV_KORRXNTYPE), "Homogeneous", {"Heterogeneous", "Homogeneous"}},
    {OPT(QV_LIQIDMETHODPARAM), "Density", {"Density", "Key components"}},
    {OPT(QV_LMTDFLOWDIRTYPE), "Countercurrent", {"Cocurrent", "Countercurrent"}},
    {OPT(QV_ONOFF), "Off", {"Off", "On"}},
    {OPT(QV_PROPERTYMODE), "Rigorous", {"Rigorous"}},
    {OPT(QV_RBASISDEF), "Reac-Vol", {"Cat-Wt", "Reac-Vol"}},
    {OPT(QV_REVPARAMCALCTYPE), "Automatic", {"Automatic", "User-Specified"}},
    {OPT(QV_RXNCLASSDEF), "PowerLaw", {"Equil", "GLHHW", "LHHW", "PowerLaw"}},
    {OPT(QV_RXNPHASEDEF), "Vapor", {"Liquid", "Liquid1", "Liquid2", "Vapor"}},
    {OPT(QV_RXNSTATUSDEF), "On", {"Off", "On"}},
    {OPT(QV_SUBSTREAMNAMESTYPE), kRoot, {}},
    {OPT(QV_SUBSTREAMTYPES), "MIXED", {"CISOLID", "MIXED", "NC"}},
    {OPT(QV_VALIDPHASETYPE), "Vapor-Liquid", {"Liquid-Only", "Vapor-Liquid", "Vapor-Liquid-Liquid", "Vapor-Only"}},
    {OPT(QV_YESNO), "Yes", {"No", "Yes"}},
    {OPT(QV_YESNOHIDE), "Yes", {"Hide", "No", "Yes"}},
};

#undef OPT

// Checks each option type's valid set first and its default second. A row may leave the default to
// the root, but the set must be the type's own in every row.
TEST(OptionTypes, AnswerTheirTables) {
  QV_STRINGPARAMETER root(false);
  // May be null as far as this test is concerned, so it is compared as a pointer and guarded
  // before its text is read.
  const QV_Value* rootValue = root.QV_DefaultVALUE();
  for (const OptionRow& row : kOptionRows) {
    SCOPED_TRACE(row.name);
    const OptionAnswers a = row.answers();
    EXPECT_TRUE(row.derives);
    EXPECT_TRUE(a.registered);
    EXPECT_FALSE(a.unregistered);

    // In the test body itself a failed ASSERT ends the whole test, so later rows are not reached.
    // The lines below dereference the set and depend on it.
    ASSERT_NE(a.valid, nullptr);
    // Both objects of the type must answer with one shared set; equal members in two sets would
    // not do.
    EXPECT_EQ(a.valid, a.validAgain);
    // Holds even where no members are expected: the empty set of QV_COMPONENTS must still be a
    // different object from whatever the root answers.
    EXPECT_NE(a.valid, root.QV_DefaultVALID());
    EXPECT_TRUE(a.valid->IsStringSet());
    // The sizes must agree before the loop, because it takes its limit from the table and would
    // otherwise ask the set for members beyond its end.
    ASSERT_EQ(a.valid->SetSize(), static_cast<int>(row.members.size()));
    for (std::size_t i = 0; i < row.members.size(); ++i) {
      EXPECT_STREQ(a.valid->String(static_cast<int>(i)), row.members[i]);
    }
    // The set held by the initialised object must have as many members as the type's answer, which
    // shows that construction took it over.
    EXPECT_EQ(a.initialValidSize, static_cast<int>(row.members.size()));

    if (row.value == kRoot) {
      // With the default left to the root, the type must return the root's pointer, and the object
      // must hold the text behind it, or an empty string if there is none.
      EXPECT_EQ(a.value, rootValue);
      EXPECT_EQ(a.initialValue, rootValue && rootValue->String() ? rootValue->String() : "");
    } else {
      ASSERT_NE(a.value, nullptr);
      // The static must be the type's own. QV_ONOFF and QV_RXNSTATUSDEF share the members "Off"
      // and "On" but expect different defaults, "Off" and "On", so none of this can come from the
      // root.
      EXPECT_NE(a.value, rootValue);
      EXPECT_EQ(a.value->ValueType(), QV_VT_TEXT);
      EXPECT_STREQ(a.value->String(), row.value);
      // The first text is the type's answer and this one is what the constructed object stored
      // from it, so a default that is right but not applied fails here.
      EXPECT_EQ(a.initialValue, row.value);
    }
  }
}

// ---- parameter types ------------------------------------------------------------

TEST(ParameterTypes, RealParametersAnswerTheirValues) {
  // Stays uninitialised, as it is asked just for its defaults. It supplies the expected answers
  // for the attributes that the two types below leave alone.
  QV_REALPARAMETER root(false);
  struct {
    const char* name;
    // Held by a pointer to the common root, so the calls below go through its interface for either
    // type. The objects are made with the flag and therefore already hold their values when the
    // loop starts.
    QV_REALPARAMETER* object;
    double value, lower, upper;
    const char* description;  // kRoot: the root's
  } rows[] = {
      {"QV_FLASHSMOOTHTOL", new QV_FLASHSMOOTHTOL(true), 1e-6, 0, 0.1, kRoot},
      {"QV_TIMESCALERPARAMETER", new QV_TIMESCALERPARAMETER(true), 3600, 1e-9, 1e9, "Seconds per model time unit"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QV_REALPARAMETER& p = *row.object;
    EXPECT_TRUE(p.IsInitialized());
    // The type's answers come first and the object's stored values after them, both against the
    // same numbers. For QV_TIMESCALERPARAMETER that is 3600 between 1e-9 and 1e9, once as defaults
    // and once as held.
    EXPECT_EQ(p.QV_DefaultVALUE()->Real(), row.value);
    EXPECT_EQ(p.QV_DefaultLOWER()->Real(), row.lower);
    EXPECT_EQ(p.QV_DefaultUPPER()->Real(), row.upper);
    EXPECT_EQ(p.Real(), row.value);
    EXPECT_EQ(p.QV_LOWERValue(), row.lower);
    EXPECT_EQ(p.QV_UPPERValue(), row.upper);
    // The table has no quantity or unit because neither type is expected to set one; the same
    // pointer as the root's shows that the answer is inherited.
    EXPECT_EQ(p.QV_DefaultPHYSICALQUANTITY(), root.QV_DefaultPHYSICALQUANTITY());
    EXPECT_EQ(p.QV_DefaultBASEUOMNAME(), root.QV_DefaultBASEUOMNAME());
    // Descriptions are plain texts and not QV_Value objects, so they are compared by content.
    // EXPECT_STREQ also accepts two null pointers as equal, which covers a root without a
    // description.
    if (row.description == kRoot) {
      EXPECT_STREQ(p.QV_DefaultDESCRIPTION(), root.QV_DefaultDESCRIPTION());
    } else {
      EXPECT_STREQ(p.QV_DefaultDESCRIPTION(), row.description);
    }
    // Has to come last in the loop, because p is a reference to this object and every check above
    // reads through it.
    row.object->Destroy();
  }
}

// Covers the single integer type without a table: the default is its own zero, shared by all
// objects asked here, and the bounds stay those of the root.
TEST(ParameterTypes, IntegerParameterDefaultsToTheIntegerZero) {
  QV_INTEGERPARAMETER root(false);
  QV_INTEGERPARAMETER0 p(true);
  // A second object made without the flag serves two purposes: it shows that nothing is
  // initialised then, and it gives another source for the same default pointer.
  QV_INTEGERPARAMETER0 plain(false);
  EXPECT_TRUE(p.IsInitialized());
  EXPECT_FALSE(plain.IsInitialized());
  ASSERT_NE(p.QV_DefaultVALUE(), nullptr);
  // The initialised and the uninitialised object must answer with the same static, so the flag has
  // no influence on what the type answers.
  EXPECT_EQ(p.QV_DefaultVALUE(), plain.QV_DefaultVALUE());
  // The kind is checked besides the number, because a default of the real value 0 would be zero as
  // well but is not what an integer parameter should answer.
  EXPECT_EQ(p.QV_DefaultVALUE()->ValueType(), QV_VT_INTEGER);
  EXPECT_EQ(p.QV_DefaultVALUE()->Integer(), 0);
  EXPECT_EQ(p.Integer(), 0);
  // Pointers are compared, so a bound that the type set itself would fail even with the number of
  // the root's.
  EXPECT_EQ(p.QV_DefaultLOWER(), root.QV_DefaultLOWER());
  EXPECT_EQ(p.QV_DefaultUPPER(), root.QV_DefaultUPPER());
}

// Types answer their root's identifier, and operator* gives the object itself.
TEST(TypeClasses, ShareTheirRootsIdentifierAndDereferenceToThemselves) {
  // The identifiers are static and need no object. They are compared by text, and
  // QV_FLOW_MOL_LIQ_REV, which is three steps below the root, shows that a longer chain does not
  // change the answer.
  EXPECT_STREQ(QV_TEMPERATURE::QV_ContainerId(), QV_REALVARIABLE::QV_ContainerId());
  EXPECT_STREQ(QV_FLOW_MOL_LIQ_REV::QV_ContainerId(), QV_REALVARIABLE::QV_ContainerId());
  EXPECT_STREQ(QV_YESNO::QV_ContainerId(), QV_STRINGPARAMETER::QV_ContainerId());
  EXPECT_STREQ(QV_TIMESCALERPARAMETER::QV_ContainerId(), QV_REALPARAMETER::QV_ContainerId());
  EXPECT_STREQ(QV_INTEGERPARAMETER0::QV_ContainerId(), QV_INTEGERPARAMETER::QV_ContainerId());
  // The flag is false because the identity of the object is all that matters here; no stored value
  // is read.
  QV_MOLEFRACTION x(false);
  // Comparing addresses shows that operator* returns a reference to the same object. A returned
  // copy would not do, since code that assigns through it would change something else.
  EXPECT_EQ(&*x, &x);
  QV_YESNO y(false);
  EXPECT_EQ(&*y, &y);
}

}  // namespace
