// Small models of the host tests, created through factories registered with
// the harness (HOSTPAIR, HOSTTREE, HOSTROOT, HOSTBAD).
//
// HOSTPAIR: parameter A (3); variables X (0.5), Y (1), Z.
//   group 1 "SUM":     X + Y - A = 0
//   group 2, conditional on X:  X > 1: Z - X^2 = 0 ("QV_Eqn2")
//                               else:  Z - (2X - 1) = 0 ("QV_Eqn3")
// HOSTTREE: integer parameter N (2) sizing the array V(1..N); a port P with
//   variable F (lower bound 0) and its own equation; the global parameter
//   HOSTGAIN (2) through a reference.
//   port, group 1 "PORTF": F^2 - 9 = 0
//   model, group 3, every i: V(i) - i * HOSTGAIN * P.F = 0 ("QV_Eqn1")
// HOSTROOT: parameter C (0.2); variable P (1, lower bound 1e-30: kept
//   positive, as a pressure is).
//   group 1 "ROOT": P^(1/4) - C = 0, whose Newton step from P = 1 passes 0
//   and whose step from near 0 is a tiny share of P.
// HOSTBAD: group 1 X + Y - 3 = 0 ("ONE"), group 2 X - Y - 1 = 0 ("TWO"), with
//   a fault chosen by qvtest::g_hostBadFault.
#pragma once

namespace qvtest {

enum class HostBadFault {
  None,
  NegativeCount,    // SetUpEquations returns -3
  WritePastRows,    // Residuals writes one entry after its rows
  FailWithMessage,  // Residuals prints a message and returns -2
  PatternShort,     // JacPattern lists one non-zero fewer than counted
  WrongDerivative,  // d ONE / d Y given as 2
  IgnoresGroup,     // Residuals of one group writes every group
  NeverSettles,     // every ExecuteAssignments moves X on by 1
};

extern HostBadFault g_hostBadFault;

}  // namespace qvtest
