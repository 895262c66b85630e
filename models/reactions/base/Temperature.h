// The temperature terms the equilibrium constants, rate constants and
// adsorption constants share.
#pragma once

#include "frame/Formula.h"

namespace qv {
namespace rxn {

// T_K = T + C_TO_K.
inline auto Kelvin(QV_VarParam& t, QV_VarParam& cToK) { return formula::V(t) + formula::V(cToK); }

// ((c1 + c2/T_K) + c3·ln T_K) + c4·T_K, T_K = T + C_TO_K.
inline auto Correlated(QV_VarParam& c1, QV_VarParam& c2, QV_VarParam& c3, QV_VarParam& c4, QV_VarParam& t,
                       QV_VarParam& cToK) {
  using namespace formula;
  const auto tk = Kelvin(t, cToK);
  return ((V(c1) + V(c2) / tk) + V(c3) * Log(tk)) + V(c4) * tk;
}

}  // namespace rxn
}  // namespace qv
