#include "models/properties/PropsLiquid.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/PropertyBlocks.h"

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

// A liquid model's entropy and the identifier of its entropy set; null for
// QV_PROPS_LIQUID.
struct Entropy {
  QV_VarParam* S;
  QV_VarParam* DSID_ENTR;
};
Entropy EntropyOf(QV_PROPS_LIQUID&) { return {nullptr, nullptr}; }
Entropy EntropyOf(QV_PROPS_LIQ_ENTR& m) { return {&m.S, &m.DSID_ENTR}; }

// The registrations of both liquid models, after the base's: the entropy
// after MW, its set's identifier after DSID.
template <class M>
void OwnLiquid(M& m) {
  using namespace qv::props;
  const Entropy e = EntropyOf(m);
  OwnPhase(m, m.X, "X");
  if (e.S) qv::Own(&m, {{*e.S, "S"}});
  qv::Own(&m, {{m.RHOM, "RHOM"}, {m.DSID, "DSID"}});
  if (e.DSID_ENTR) qv::Own(&m, {{*e.DSID_ENTR, "DSID_ENTR"}});
  OwnPolymer(m);
}

// Group 3 of both liquid models. The rigorous path gives H and RHO (and S)
// from the routines and RHOM from the mass-density relation; the local path
// gives RHOM from its set and RHO from the relation.
template <class M>
void DescribeLiquid(qv::Walker& w, const LiquidSites& s, M& m) {
  using namespace qv::props;
  const Entropy e = EntropyOf(m);
  const Phase liquid{&m.ComponentList(), m.T, m.P, m.X};
  w.Group(3, [&] {
    if (IsRigorous(m.PROPMODE)) {
      if (IsPlain(m.POLYMERPROP)) {
        RigorousLiquid(w, {s.rigEnthalpy, s.rigDensity}, liquid, m.H, m.RHO);
        if (e.S) RigorousLiquidEntropy(w, s.rigEntropy, liquid, *e.S);
      } else {
        const PolymerInputs polymer{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC};
        PolymerLiquid(w, {s.polyEnthalpy, s.polyDensity}, liquid, polymer, m.H, m.RHO);
        if (e.S) PolymerLiquidEntropy(w, s.polyEntropy, liquid, polymer, *e.S);
      }
      RigorousMolarWeight(w, s.rigMolarWeight, liquid, m.MW);
      MassDensityRelation(w, s.rigRelation, m.RHOM, m.MW, m.RHO);
    } else {
      LiquidFit(w, s.locFit, liquid, m.DSID);
      if (e.S) LiquidEntropyFit(w, s.locEntropyFit, liquid, *e.DSID_ENTR);
      LocalLiquid(w, {s.locEnthalpy, s.locMassDensity, s.locMolarWeight, s.locRelation}, liquid, m.DSID, 1, m.H,
                  m.RHOM, m.MW, m.RHO);
      if (e.S) LocalLiquidEntropy(w, s.locEntropy, liquid, *e.DSID_ENTR, *e.S);
    }
  });
}

// The two classes' operations are those of one liquid model.
template <class M>
long LiquidAssignments(M& m, int level, int second) {
  long result = m.QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::props::SinglePhaseStatements(qv::Assigner(level, second), m, m.X);
  return result;
}

template <class M>
void SizeLiquid(M& m) {
  qv::props::SizePhase(m, m.X);
  m.QV_GENERICMODEL::SetDims();
}

}  // namespace

// ---- QV_PROPS_LIQUID ---------------------------------------------------------------

QV_PROPS_LIQUID::QV_PROPS_LIQUID(bool reg)
    : Described(false), QV_PHASE_MEMBERS_INIT, RHOM(true), DSID(true), QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LIQUID, QV_GENERICMODEL, "Model PROPS_LIQUID")

void QV_PROPS_LIQUID::Construct() {
  QV_GENERICMODEL::Construct();
  OwnLiquid(*this);
}

void QV_PROPS_LIQUID::SetDims() { SizeLiquid(*this); }

long QV_PROPS_LIQUID::ExecuteAssignments(int level, int second) { return LiquidAssignments(*this, level, second); }

void QV_PROPS_LIQUID::Describe(qv::Walker& w) { DescribeLiquid(w, kLiquid, *this); }

QV_EXPORT_MODEL(PROPS_LIQUID)

// ---- QV_PROPS_LIQ_ENTR -------------------------------------------------------------

QV_PROPS_LIQ_ENTR::QV_PROPS_LIQ_ENTR(bool reg)
    : Described(false), QV_PHASE_MEMBERS_INIT, S(true), RHOM(true), DSID(true), DSID_ENTR(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LIQ_ENTR, QV_GENERICMODEL, "Model PROPS_LIQ_ENTR")

void QV_PROPS_LIQ_ENTR::Construct() {
  QV_GENERICMODEL::Construct();
  OwnLiquid(*this);
}

void QV_PROPS_LIQ_ENTR::SetDims() { SizeLiquid(*this); }

long QV_PROPS_LIQ_ENTR::ExecuteAssignments(int level, int second) { return LiquidAssignments(*this, level, second); }

void QV_PROPS_LIQ_ENTR::Describe(qv::Walker& w) { DescribeLiquid(w, kLiquidEntropy, *this); }

QV_EXPORT_MODEL(PROPS_LIQ_ENTR)
