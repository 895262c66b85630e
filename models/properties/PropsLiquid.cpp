#include "models/properties/PropsLiquid.h"

#include <type_traits>

#include "identity/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/PropertyBlocks.h"

namespace {
namespace liquid {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;

// The two liquid models' lists of equations. They name their common sites
// alike; the entropy sites are those of QV_PROPS_LIQ_ENTR only.
enum class Liq {
  RigEnthalpy = 1,
  RigDensity,
  PolyEnthalpy,
  PolyDensity,
  RigMolarWeight,
  RigRelation,
  LocFit,
  LocEnthalpy,
  LocMassDensity,
  LocMolarWeight,
  LocRelation
};
// The local-parameter and local liquid entropy calls carry the call numbers the
// host's declarations give them; the others the project's own, from 201 on,
// which no declaration uses. The host needs them unique within the model.
constexpr qv::SiteRow kLiquidRows[] = {
    CallRow(Liq::RigEnthalpy, "Rig_enth_mol_liq", 201),
    CallRow(Liq::RigDensity, "Rig_dens_mol_liq", 202),
    CallRow(Liq::PolyEnthalpy, kUnnamed, 203),
    CallRow(Liq::PolyDensity, kUnnamed, 204),
    CallRow(Liq::RigMolarWeight, "Rig_molweight", 205),
    EquationRow(Liq::RigRelation, "Rig_dens_mass_liq"),
    CallRow(Liq::LocFit, "Loc_Params", 122127832).Mode(5).Fit(),
    CallRow(Liq::LocEnthalpy, "Loc_enth_mol_liq", 208),
    CallRow(Liq::LocMassDensity, "Loc_dens_mass_liq", 209),
    CallRow(Liq::LocMolarWeight, "Loc_molweight", 210),
    EquationRow(Liq::LocRelation, "Loc_dens_mol_liq"),
};
constexpr qv::Sites<Liq> kLiquid{kLiquidRows};

enum class LiqS {
  RigEnthalpy = 1,
  RigDensity,
  RigEntropy,
  PolyEnthalpy,
  PolyDensity,
  PolyEntropy,
  RigMolarWeight,
  RigRelation,
  LocFit,
  LocEntropyFit,
  LocEnthalpy,
  LocMassDensity,
  LocMolarWeight,
  LocRelation,
  LocEntropy
};
constexpr qv::SiteRow kLiquidEntropyRows[] = {
    CallRow(LiqS::RigEnthalpy, "Rig_enth_mol_liq", 221),
    CallRow(LiqS::RigDensity, "Rig_dens_mol_liq", 222),
    CallRow(LiqS::RigEntropy, "Rig_entr_mol_liq", 223),
    CallRow(LiqS::PolyEnthalpy, kUnnamed, 224),
    CallRow(LiqS::PolyDensity, kUnnamed, 225),
    CallRow(LiqS::PolyEntropy, kUnnamed, 226),
    CallRow(LiqS::RigMolarWeight, "Rig_molweight", 227),
    EquationRow(LiqS::RigRelation, "Rig_dens_mass_liq"),
    CallRow(LiqS::LocFit, "Loc_Params", 122149064).Mode(5).Fit(),
    CallRow(LiqS::LocEntropyFit, "Loc_entr_par", 122149768).Mode(5).Fit(),
    CallRow(LiqS::LocEnthalpy, "Loc_enth_mol_liq", 231),
    CallRow(LiqS::LocMassDensity, "Loc_dens_mass_liq", 232),
    CallRow(LiqS::LocMolarWeight, "Loc_molweight", 233),
    EquationRow(LiqS::LocRelation, "Loc_dens_mol_liq"),
    CallRow(LiqS::LocEntropy, "Loc_entr_mol_liq", 122152736),
};
constexpr qv::Sites<LiqS> kLiquidEntropy{kLiquidEntropyRows};

// Whether a liquid model gives the entropy too.
template <class M>
constexpr bool kWithEntropy = std::is_same<M, QV_PROPS_LIQ_ENTR>::value;

// The registrations of both liquid models, after the base's: the entropy
// after MW, its set's identifier after DSID.
template <class M>
void OwnLiquid(M& m) {
  using namespace qv::props;
  OwnPhase(m, m.X, "X");
  if constexpr (kWithEntropy<M>) qv::Own(&m, {{m.S, "S"}});
  qv::Own(&m, {{m.RHOM, "RHOM"}, {m.DSID, "DSID"}});
  if constexpr (kWithEntropy<M>) qv::Own(&m, {{m.DSID_ENTR, "DSID_ENTR"}});
  OwnPolymer(m);
}

// Group 3 of both liquid models, over the model's own table. The rigorous
// path gives H and RHO (and S) from the routines and RHOM from the
// mass-density relation; the local path gives RHOM from its set and RHO from
// the relation.
template <class Tag, class M>
void DescribeLiquid(qv::Walker& w, const qv::Sites<Tag>& s, M& m) {
  using namespace qv::props;
  const Phase liquid{&m.ComponentList(), m.T, m.P, m.X};
  w.Group(3, [&] {
    if (IsRigorous(m.PROPMODE)) {
      if (IsPlain(m.POLYMERPROP)) {
        RigorousLiquid(w, {s[Tag::RigEnthalpy], s[Tag::RigDensity]}, liquid, m.H, m.RHO);
        if constexpr (kWithEntropy<M>) RigorousLiquidEntropy(w, s[Tag::RigEntropy], liquid, m.S);
      } else {
        const PolymerInputs polymer{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC};
        PolymerLiquid(w, {s[Tag::PolyEnthalpy], s[Tag::PolyDensity]}, liquid, polymer, m.H, m.RHO);
        if constexpr (kWithEntropy<M>) PolymerLiquidEntropy(w, s[Tag::PolyEntropy], liquid, polymer, m.S);
      }
      RigorousMolarWeight(w, s[Tag::RigMolarWeight], liquid, m.MW);
      MassDensityRelation(w, s[Tag::RigRelation], m.RHOM, m.MW, m.RHO);
    } else {
      LiquidFit(w, s[Tag::LocFit], liquid, m.DSID);
      if constexpr (kWithEntropy<M>) LiquidEntropyFit(w, s[Tag::LocEntropyFit], liquid, m.DSID_ENTR);
      LocalLiquid(w, {s[Tag::LocEnthalpy], s[Tag::LocMassDensity], s[Tag::LocMolarWeight], s[Tag::LocRelation]}, liquid,
                  m.DSID, 1, m.H, m.RHOM, m.MW, m.RHO);
      if constexpr (kWithEntropy<M>) LocalLiquidEntropy(w, s[Tag::LocEntropy], liquid, m.DSID_ENTR, m.S);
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

}  // namespace liquid
}  // namespace

// ---- QV_PROPS_LIQUID ---------------------------------------------------------------

QV_PROPS_LIQUID::QV_PROPS_LIQUID(bool reg)
    : Described(false), QV_PHASE_MEMBERS_INIT, RHOM(true), DSID(true), QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LIQUID, QV_GENERICMODEL, "Model PROPS_LIQUID")

void QV_PROPS_LIQUID::Construct() {
  using namespace liquid;
  QV_GENERICMODEL::Construct();
  OwnLiquid(*this);
}

void QV_PROPS_LIQUID::SetDims() { liquid::SizeLiquid(*this); }

long QV_PROPS_LIQUID::ExecuteAssignments(int level, int second) {
  return liquid::LiquidAssignments(*this, level, second);
}

void QV_PROPS_LIQUID::Describe(qv::Walker& w) { liquid::DescribeLiquid(w, liquid::kLiquid, *this); }

QV_EXPORT_MODEL(PROPS_LIQUID)

// ---- QV_PROPS_LIQ_ENTR -------------------------------------------------------------

QV_PROPS_LIQ_ENTR::QV_PROPS_LIQ_ENTR(bool reg)
    : Described(false),
      QV_PHASE_MEMBERS_INIT,
      S(true),
      RHOM(true),
      DSID(true),
      DSID_ENTR(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LIQ_ENTR, QV_GENERICMODEL, "Model PROPS_LIQ_ENTR")

void QV_PROPS_LIQ_ENTR::Construct() {
  using namespace liquid;
  QV_GENERICMODEL::Construct();
  OwnLiquid(*this);
}

void QV_PROPS_LIQ_ENTR::SetDims() { liquid::SizeLiquid(*this); }

long QV_PROPS_LIQ_ENTR::ExecuteAssignments(int level, int second) {
  return liquid::LiquidAssignments(*this, level, second);
}

void QV_PROPS_LIQ_ENTR::Describe(qv::Walker& w) { liquid::DescribeLiquid(w, liquid::kLiquidEntropy, *this); }

QV_EXPORT_MODEL(PROPS_LIQ_ENTR)
