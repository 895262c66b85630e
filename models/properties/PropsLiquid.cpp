#include "models/properties/PropsLiquid.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/PropertyBlocks.h"
#include "qvcompat/Platform.h"

namespace {

using qv::CallSite;
using qv::props::Site;

// Where each equation of a liquid model stands in its list: ordinal, name
// (null: "QV_Eqn<ordinal>"), call number, mode, equation flag. The entropy
// sites are those of QV_PROPS_LIQ_ENTR only.
struct LiquidSites {
  CallSite rigEnthalpy, rigDensity, rigEntropy;
  CallSite polyEnthalpy, polyDensity, polyEntropy;
  CallSite rigMolarWeight;
  Site rigRelation;
  CallSite locFit, locEntropyFit, locEnthalpy, locMassDensity, locMolarWeight;
  Site locRelation;
  CallSite locEntropy;
};

constexpr LiquidSites kLiquid{
    {1, "Rig_enth_mol_liq", 201, 0, 0},   {2, "Rig_dens_mol_liq", 202, 0, 0},   {0, nullptr, 0, 0, 0},
    {3, nullptr, 203, 0, 0},              {4, nullptr, 204, 0, 0},              {0, nullptr, 0, 0, 0},
    {5, "Rig_molweight", 205, 0, 0},      {6, "Rig_dens_mass_liq"},
    {7, "Loc_Params", 207, 5, 1},         {0, nullptr, 0, 0, 0},                {8, "Loc_enth_mol_liq", 208, 0, 0},
    {9, "Loc_dens_mass_liq", 209, 0, 0},  {10, "Loc_molweight", 210, 0, 0},     {11, "Loc_dens_mol_liq"},
    {0, nullptr, 0, 0, 0}};

constexpr LiquidSites kLiquidEntropy{
    {1, "Rig_enth_mol_liq", 221, 0, 0},   {2, "Rig_dens_mol_liq", 222, 0, 0},   {3, "Rig_entr_mol_liq", 223, 0, 0},
    {4, nullptr, 224, 0, 0},              {5, nullptr, 225, 0, 0},              {6, nullptr, 226, 0, 0},
    {7, "Rig_molweight", 227, 0, 0},      {8, "Rig_dens_mass_liq"},
    {9, "Loc_Params", 229, 5, 1},         {10, "Loc_entr_par", 230, 5, 1},      {11, "Loc_enth_mol_liq", 231, 0, 0},
    {12, "Loc_dens_mass_liq", 232, 0, 0}, {13, "Loc_molweight", 233, 0, 0},     {14, "Loc_dens_mol_liq"},
    {15, "Loc_entr_mol_liq", 235, 0, 0}};

// A liquid model's variables; S and DSID_ENTR are null without entropy.
struct LiquidVars {
  qv::props::Phase liquid;
  const QV_STRINGPARAMETER& propmode;
  const QV_STRINGPARAMETER& polymerprop;
  qv::props::PolymerInputs polymer;
  QV_VarParam& H;
  QV_VarParam& RHO;
  QV_VarParam& MW;
  QV_VarParam& RHOM;
  QV_VarParam& DSID;
  QV_VarParam* S;
  QV_VarParam* DSID_ENTR;
};

// Group 3 of both liquid models. The rigorous path gives H and RHO (and S)
// from the routines and RHOM from the mass-density relation; the local path
// gives RHOM from its set and RHO from the relation.
void DescribeLiquid(qv::Walker& w, const LiquidSites& s, const LiquidVars& v) {
  using namespace qv::props;
  w.Group(3, [&] {
    if (IsRigorous(v.propmode)) {
      if (IsPlain(v.polymerprop)) {
        RigorousLiquid(w, {s.rigEnthalpy, s.rigDensity}, v.liquid, v.H, v.RHO);
        if (v.S) RigorousLiquidEntropy(w, s.rigEntropy, v.liquid, *v.S);
      } else {
        PolymerLiquid(w, {s.polyEnthalpy, s.polyDensity}, v.liquid, v.polymer, v.H, v.RHO);
        if (v.S) PolymerLiquidEntropy(w, s.polyEntropy, v.liquid, v.polymer, *v.S);
      }
      RigorousMolarWeight(w, s.rigMolarWeight, v.liquid, v.MW);
      MassDensityRelation(w, s.rigRelation, v.RHOM, v.MW, v.RHO);
    } else {
      LiquidFit(w, s.locFit, v.liquid, v.DSID);
      if (v.S) LiquidEntropyFit(w, s.locEntropyFit, v.liquid, *v.DSID_ENTR);
      LocalLiquid(w, {s.locEnthalpy, s.locMassDensity, s.locMolarWeight, s.locRelation}, v.liquid, v.DSID, 1, v.H,
                  v.RHOM, v.MW, v.RHO);
      if (v.S) LocalLiquidEntropy(w, s.locEntropy, v.liquid, *v.DSID_ENTR, *v.S);
    }
  });
}

bool SameId(const char* id, const char* own) { return id != nullptr && qvcompat::StrICmp(id, own) == 0; }

}  // namespace

// ---- QV_PROPS_LIQUID ---------------------------------------------------------------

QV_PROPS_LIQUID::QV_PROPS_LIQUID(bool reg)
    : Described(false), PROPMODE(true), T(true), P(true), H(true), RHO(true), MW(true), RHOM(true), DSID(true),
      POLYMERPROP(true), SEGMENTS(true), ZMOMC(true), SMOMC(true) {
  if (reg) Construct();
}

QV_PROPS_LIQUID::~QV_PROPS_LIQUID() = default;

const char* QV_PROPS_LIQUID::QV_ContainerId() { return "Model PROPS_LIQUID"; }

void QV_PROPS_LIQUID::Construct() {
  using qv::props::Own;
  QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(GLOBALPROPMODE, this, "GLOBALPROPMODE");
  Own(this, PROPMODE, "PROPMODE", "Property calculation method");
  Own(this, T, "T");
  Own(this, P, "P");
  Own(this, X, "X");
  Own(this, H, "H");
  Own(this, RHO, "RHO");
  Own(this, MW, "MW");
  Own(this, RHOM, "RHOM");
  Own(this, DSID, "DSID");
  Own(this, POLYMERPROP, "POLYMERPROP");
  Own(this, SEGMENTS, "SEGMENTS");
  Own(this, ZMOMC, "ZMOMC");
  Own(this, SFLOWC, "SFLOWC");
  Own(this, SMOMC, "SMOMC");
}

void QV_PROPS_LIQUID::SetDims() {
  X.SetDim(*ComponentList());
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

const char* QV_PROPS_LIQUID::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_PROPS_LIQUID::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICMODEL::ContainerDerivesFrom(id);
}

long QV_PROPS_LIQUID::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::props::SinglePhaseStatements(qv::Assigner(level, second), GLOBALPROPMODE, PROPMODE, X, ComponentList(),
                                   POLYMERPROP, SEGMENTS);
  return result;
}

void QV_PROPS_LIQUID::Describe(qv::Walker& w) {
  DescribeLiquid(w, kLiquid,
                 {{&ComponentList(), T, P, X}, PROPMODE, POLYMERPROP, {ZMOMC, SFLOWC, SEGMENTS, SMOMC}, H, RHO, MW,
                  RHOM, DSID, nullptr, nullptr});
}

QV_EXPORT_MODEL(PROPS_LIQUID)

// ---- QV_PROPS_LIQ_ENTR -------------------------------------------------------------

QV_PROPS_LIQ_ENTR::QV_PROPS_LIQ_ENTR(bool reg)
    : Described(false), PROPMODE(true), T(true), P(true), H(true), RHO(true), MW(true), S(true), RHOM(true),
      DSID(true), DSID_ENTR(true), POLYMERPROP(true), SEGMENTS(true), ZMOMC(true), SMOMC(true) {
  if (reg) Construct();
}

QV_PROPS_LIQ_ENTR::~QV_PROPS_LIQ_ENTR() = default;

const char* QV_PROPS_LIQ_ENTR::QV_ContainerId() { return "Model PROPS_LIQ_ENTR"; }

void QV_PROPS_LIQ_ENTR::Construct() {
  using qv::props::Own;
  QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(GLOBALPROPMODE, this, "GLOBALPROPMODE");
  Own(this, PROPMODE, "PROPMODE", "Property calculation method");
  Own(this, T, "T");
  Own(this, P, "P");
  Own(this, X, "X");
  Own(this, H, "H");
  Own(this, RHO, "RHO");
  Own(this, MW, "MW");
  Own(this, S, "S");
  Own(this, RHOM, "RHOM");
  Own(this, DSID, "DSID");
  Own(this, DSID_ENTR, "DSID_ENTR");
  Own(this, POLYMERPROP, "POLYMERPROP");
  Own(this, SEGMENTS, "SEGMENTS");
  Own(this, ZMOMC, "ZMOMC");
  Own(this, SFLOWC, "SFLOWC");
  Own(this, SMOMC, "SMOMC");
}

void QV_PROPS_LIQ_ENTR::SetDims() {
  X.SetDim(*ComponentList());
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

const char* QV_PROPS_LIQ_ENTR::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_PROPS_LIQ_ENTR::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICMODEL::ContainerDerivesFrom(id);
}

long QV_PROPS_LIQ_ENTR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::props::SinglePhaseStatements(qv::Assigner(level, second), GLOBALPROPMODE, PROPMODE, X, ComponentList(),
                                   POLYMERPROP, SEGMENTS);
  return result;
}

void QV_PROPS_LIQ_ENTR::Describe(qv::Walker& w) {
  DescribeLiquid(w, kLiquidEntropy,
                 {{&ComponentList(), T, P, X}, PROPMODE, POLYMERPROP, {ZMOMC, SFLOWC, SEGMENTS, SMOMC}, H, RHO, MW,
                  RHOM, DSID, &S, &DSID_ENTR});
}

QV_EXPORT_MODEL(PROPS_LIQ_ENTR)
