// Argument lists of the flash and split local-parameter fits, with the
// property inputs at placeholder values the fits overwrite.
#pragma once

#include "Harness.h"

namespace rt {

inline std::vector<double> Ones(std::size_t n, double v) { return std::vector<double>(n, v); }

// T, P, X, Y, LF, K, HL, HV, RHOML, RHOV, MWL, MWV, damping -> DSID.
inline std::vector<Arg> Flash2Par(double t, double p, const std::vector<double>& x, const std::vector<double>& y) {
  return {R(t), R(p), A(x), A(y), R(0.5), A(Ones(x.size(), 1.0)), R(0), R(0), R(800), R(0.05), R(50), R(50), I(1)};
}

// T, P, X1, Y, LF1, LF2, K1, K2W, HL1, HL2, HV, RHOML1, RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWV -> DSID.
inline std::vector<Arg> Flash2WPar(double t, double p, const std::vector<double>& x1, const std::vector<double>& y) {
  return {R(t),    R(p),  A(x1), A(y),    R(0.4), R(0.3), A(Ones(x1.size(), 1.0)), R(1), R(0), R(0), R(0), R(800),
          R(1000), R(10), R(50), R(0.05), R(50),  R(50)};
}

// T, P, X1, LF1, LF2, KLW, HL1, HL2, RHOML1, RHOML2, RHOL1, RHOL2, MWL1 -> DSID.
inline std::vector<Arg> LwePar(double t, double p, const std::vector<double>& x1) {
  return {R(t), R(p), A(x1), R(0.5), R(0.5), R(1), R(0), R(0), R(800), R(1000), R(10), R(50), R(50)};
}

// T, P, X1, X2, LF1, LF2, K, HL1, HL2, RHOML1, RHOML2, RHOL1, RHOL2, MWL1, MWL2, LIQIDMETHOD, KEYCOMPSA
// -> DSID, LOCK1, LOCK2.
inline std::vector<Arg> LlePar(double t, double p, const std::vector<double>& x1, const std::vector<double>& x2) {
  return {R(t),  R(p),  A(x1), A(x2), R(0.5),       R(0.5),   A(Ones(x1.size(), 1.0)), R(0), R(0), R(800), R(1000),
          R(10), R(50), R(50), R(20), S("Density"), SA({"0"})};
}

// T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1, HL2, HV, RHOML1, RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV,
// damping, LIQIDMETHOD, KEYCOMPSA -> DSID, LOCK1, LOCK2.
inline std::vector<Arg> Flash3Par(double t, double p, const std::vector<double>& x1, const std::vector<double>& x2,
                                  const std::vector<double>& y) {
  return {R(t),
          R(p),
          A(x1),
          A(x2),
          A(y),
          R(0.4),
          R(0.3),
          A(Ones(x1.size(), 1.0)),
          A(Ones(x1.size(), 1.0)),
          R(0),
          R(0),
          R(0),
          R(800),
          R(1000),
          R(10),
          R(50),
          R(0.05),
          R(50),
          R(20),
          R(30),
          I(0),
          S("Key components"),
          SA({"0", "WATER"})};
}

}  // namespace rt
