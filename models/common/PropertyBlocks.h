// The property calls of a phase, on each path, written once for every model
// that computes phase properties: rigorous (gpp, with the component list),
// polymer (the segment-based gpp routines, which take the polymer attributes
// after the composition) and local (QVPropMod: a fit that returns the
// identifier of a parameter set, and evaluations from that set). A model
// passes the rows of its site table and its variables; the argument order of
// every procedure lives here only.
#pragma once

#include "models/common/Arguments.h"
#include "models/common/Equations.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace props {

// A phase as its property calls see it: temperature, pressure and the
// composition over the model's component list, which is also the list the
// procedures that take one are built with.
struct Phase {
  QV_COMPONENTLISTNAME* list;
  QV_VarParam& T;
  QV_VarParam& P;
  MoleFractions& x;
  // The list's members where the caller has read them already (a flash
  // reads them once per pass); null: read from the list.
  const JTValue* members = nullptr;

  Over<MoleFractions> X() const { return Each(x, members != nullptr ? *members : list->fv()); }
};

// The usual path tests: "Rigorous" selects the rigorous routines, any other
// PROPMODE the local model; on the rigorous path "No" selects the plain
// routines and any other POLYMERPROP the polymer ones.
inline bool IsRigorous(const QV_STRINGPARAMETER& propmode) { return "Rigorous" == propmode; }
inline bool IsPlain(const QV_STRINGPARAMETER& polymerprop) { return "No" == polymerprop; }

struct PairSites {
  Site enthalpy;
  Site density;
};

// ---- rigorous and polymer ----------------------------------------------------

// T, P, X -> H and T, P, X -> RHO.
template <class Enthalpy, class Density>
void RigorousPair(Walker& w, const PairSites& s, const Phase& ph, QV_VarParam& h, QV_VarParam& rho) {
  Call<Enthalpy>(w, s.enthalpy, ph.list, ph.T, ph.P, ph.X(), h);
  Call<Density>(w, s.density, ph.list, ph.T, ph.P, ph.X(), rho);
}

// T, P, X, ZMOMC, SFLOWC, SMOMC -> H and the same -> RHO.
template <class Enthalpy, class Density>
void PolymerPair(Walker& w, const PairSites& s, const Phase& ph, const PolymerInputs& polymer, QV_VarParam& h,
                 QV_VarParam& rho) {
  Call<Enthalpy>(w, s.enthalpy, ph.list, ph.T, ph.P, ph.X(), polymer, h);
  Call<Density>(w, s.density, ph.list, ph.T, ph.P, ph.X(), polymer, rho);
}

inline void RigorousVapour(Walker& w, const PairSites& s, const Phase& ph, QV_VarParam& h, QV_VarParam& rho) {
  RigorousPair<QVProc_PENTH_MOL_VAP, QVProc_PDENS_MOL_VAP>(w, s, ph, h, rho);
}
inline void PolymerVapour(Walker& w, const PairSites& s, const Phase& ph, const PolymerInputs& polymer, QV_VarParam& h,
                          QV_VarParam& rho) {
  PolymerPair<QVProc_PENTH_MOL_VAPP, QVProc_PDENS_MOL_VAPP>(w, s, ph, polymer, h, rho);
}
inline void RigorousLiquid(Walker& w, const PairSites& s, const Phase& ph, QV_VarParam& h, QV_VarParam& rho) {
  RigorousPair<QVProc_PENTH_MOL_LIQ, QVProc_PDENS_MOL_LIQ>(w, s, ph, h, rho);
}
inline void PolymerLiquid(Walker& w, const PairSites& s, const Phase& ph, const PolymerInputs& polymer, QV_VarParam& h,
                          QV_VarParam& rho) {
  PolymerPair<QVProc_PENTH_MOL_LIQP, QVProc_PDENS_MOL_LIQP>(w, s, ph, polymer, h, rho);
}

// Free water from T and P alone; the list only brackets the calls.
inline void RigorousWater(Walker& w, const PairSites& s, QV_COMPONENTLISTNAME* list, QV_VarParam& T, QV_VarParam& P,
                          QV_VarParam& h, QV_VarParam& rho) {
  Call<QVProc_PENTH_MOL_WAT>(w, s.enthalpy, list, T, P, h);
  Call<QVProc_PDENS_MOL_WAT>(w, s.density, list, T, P, rho);
}

// X -> MW: the molar weight always comes from the rigorous routine.
inline void RigorousMolarWeight(Walker& w, const Site& site, const Phase& ph, QV_VarParam& mw) {
  Call<QVProc_PMOLWEIGHT>(w, site, ph.list, ph.X(), mw);
}

// ---- local -------------------------------------------------------------------

// The fits: T, P, X -> the identifier of the fitted set.
inline void VapourFit(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid) {
  Call<QVProc_PVAPOR_PAR>(w, site, ph.list, ph.T, ph.P, ph.X(), dsid);
}
inline void LiquidFit(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid) {
  Call<QVProc_PLIQUID_PAR>(w, site, ph.list, ph.T, ph.P, ph.X(), dsid);
}

// A vapour from its set: T, P, X, DSID -> H and T, P, DSID -> RHO.
inline void LocalVapour(Walker& w, const PairSites& s, const Phase& ph, QV_VarParam& dsid, QV_VarParam& h,
                        QV_VarParam& rho) {
  Call<QVProc_PENTH_MOL_VAPL>(w, s.enthalpy, nullptr, ph.T, ph.P, ph.X(), dsid, h);
  Call<QVProc_PDENS_MOL_VAPL>(w, s.density, nullptr, ph.T, ph.P, dsid, rho);
}

struct LocalLiquidSites {
  Site enthalpy;
  Site massDensity;
  Site molarWeight;
  Site relation;
};

// Liquid `liquid` (1 or 2) of a set: T, X, DSID, liquid -> H; T, DSID,
// liquid -> RHOM; X, DSID -> MW; then RHOM / MW = RHO.
inline void LocalLiquid(Walker& w, const LocalLiquidSites& s, const Phase& ph, QV_VarParam& dsid, int liquid,
                        QV_VarParam& h, QV_VarParam& rhom, QV_VarParam& mw, QV_VarParam& rho) {
  Call<QVProc_PENTH_MOL_LIQL>(w, s.enthalpy, nullptr, ph.T, ph.X(), dsid, liquid, h);
  Call<QVProc_PDENS_MASS_LIQL>(w, s.massDensity, nullptr, ph.T, dsid, liquid, rhom);
  Call<QVProc_PMOLWEIGHTL>(w, s.molarWeight, nullptr, ph.X(), dsid, mw);
  MassDensityRelation(w, s.relation, rhom, mw, rho);
}

struct LocalWaterSites {
  Site enthalpy;
  Site massDensity;
  Site relation;
};

// Free water of a set: T, DSID -> H; T, DSID -> RHOM; then RHOM / MWW = RHO.
inline void LocalWater(Walker& w, const LocalWaterSites& s, QV_VarParam& T, QV_VarParam& dsid, QV_VarParam& h,
                       QV_VarParam& rhom, QV_VarParam& mww, QV_VarParam& rho) {
  Call<QVProc_PENTH_MOL_WATL>(w, s.enthalpy, nullptr, T, dsid, h);
  Call<QVProc_PDENS_MASS_WATL>(w, s.massDensity, nullptr, T, dsid, rhom);
  MassDensityRelation(w, s.relation, rhom, mww, rho);
}

// ---- entropy -----------------------------------------------------------------

inline void RigorousVapourEntropy(Walker& w, const Site& site, const Phase& ph, QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_VAP>(w, site, ph.list, ph.T, ph.P, ph.X(), s);
}
inline void RigorousLiquidEntropy(Walker& w, const Site& site, const Phase& ph, QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_LIQ>(w, site, ph.list, ph.T, ph.P, ph.X(), s);
}
inline void PolymerLiquidEntropy(Walker& w, const Site& site, const Phase& ph, const PolymerInputs& polymer,
                                 QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_LIQP>(w, site, ph.list, ph.T, ph.P, ph.X(), polymer, s);
}
// Free water is pure water at the phase's T and P: the composition does not
// enter.
inline void RigorousWaterEntropy(Walker& w, const Site& site, const Phase& ph, QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_WAT>(w, site, ph.list, ph.T, ph.P, s);
}

// The entropy fits (T, P and the composition, free water T and P alone) and
// the evaluations from their sets: the vapour takes T, P, Y, the liquid T, X
// (no pressure, no liquid number), free water T.
inline void VapourEntropyFit(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid) {
  Call<QVProc_PVAP_ENTR_PAR>(w, site, ph.list, ph.T, ph.P, ph.X(), dsid);
}
inline void LocalVapourEntropy(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid, QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_VAPL>(w, site, nullptr, ph.T, ph.P, ph.X(), dsid, s);
}
inline void LiquidEntropyFit(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid) {
  Call<QVProc_PLIQ_ENTR_PAR>(w, site, ph.list, ph.T, ph.P, ph.X(), dsid);
}
inline void LocalLiquidEntropy(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid, QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_LIQL>(w, site, nullptr, ph.T, ph.X(), dsid, s);
}
inline void WaterEntropyFit(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid) {
  Call<QVProc_PWAT_ENTR_PAR>(w, site, ph.list, ph.T, ph.P, dsid);
}
inline void LocalWaterEntropy(Walker& w, const Site& site, const Phase& ph, QV_VarParam& dsid, QV_VarParam& s) {
  Call<QVProc_PENTR_MOL_WATL>(w, site, nullptr, ph.T, dsid, s);
}

enum class PhaseKind { Vapour, Liquid, Water };

struct EntropySites {
  Site rigorous;
  Site fit;
  Site local;
};

// One phase's molar entropy on either path: the rigorous routine, or the
// entropy fit into DSID and the evaluation from that set.
inline void PhaseEntropy(Walker& w, bool rigorous, PhaseKind kind, const EntropySites& s, const Phase& ph,
                         QV_VarParam& dsid, QV_VarParam& entropy) {
  struct Routines {
    void (*rigorous)(Walker&, const Site&, const Phase&, QV_VarParam&);
    void (*fit)(Walker&, const Site&, const Phase&, QV_VarParam&);
    void (*local)(Walker&, const Site&, const Phase&, QV_VarParam&, QV_VarParam&);
  };
  // In the order of PhaseKind.
  static constexpr Routines kRoutines[] = {
      {RigorousVapourEntropy, VapourEntropyFit, LocalVapourEntropy},
      {RigorousLiquidEntropy, LiquidEntropyFit, LocalLiquidEntropy},
      {RigorousWaterEntropy, WaterEntropyFit, LocalWaterEntropy},
  };
  const Routines& r = kRoutines[static_cast<int>(kind)];
  if (rigorous) {
    r.rigorous(w, s.rigorous, ph, entropy);
  } else {
    r.fit(w, s.fit, ph, dsid);
    r.local(w, s.local, ph, dsid, entropy);
  }
}

}  // namespace props
}  // namespace qv
