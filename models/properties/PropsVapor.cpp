#include "models/properties/PropsVapor.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/PropertyBlocks.h"

namespace {

using qv::CallSite;

// The call sites of each class, in its own list of equations: ordinal, name
// (null: "QV_Eqn<ordinal>"), call number, mode, equation flag.
constexpr CallSite kRigEnthalpy{1, "Rig_enth_mol_vap", 101, 0, 0};
constexpr CallSite kRigDensity{2, "Rig_dens_mol_vap", 102, 0, 0};
constexpr CallSite kPolyEnthalpy{3, nullptr, 103, 0, 0};
constexpr CallSite kPolyDensity{4, nullptr, 104, 0, 0};
constexpr CallSite kLocFit{5, "Loc_vapor_par", 105, 5, 1};
constexpr CallSite kLocEnthalpy{6, "Loc_enth_mol_vap", 106, 0, 0};
constexpr CallSite kLocDensity{7, "Loc_dens_mol_vap", 107, 0, 0};
constexpr CallSite kMolarWeight{8, "Rig_molweight", 108, 0, 0};

constexpr qv::props::EntropySites kEntropy{{1, "Rig_entr_mol_vap", 121, 0, 0},
                                           {2, "Loc_entr_par", 122, 5, 1},
                                           {3, "Loc_entr_mol_vap", 123, 0, 0}};

}  // namespace

// ---- QV_PROPS_VAPOR ------------------------------------------------------------

QV_PROPS_VAPOR::QV_PROPS_VAPOR(bool reg)
    : Described(false), QV_PHASE_MEMBERS_INIT, DSID(true), QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_VAPOR, QV_GENERICMODEL, "Model PROPS_VAPOR")

void QV_PROPS_VAPOR::Construct() {
  using namespace qv::props;
  QV_GENERICMODEL::Construct();
  OwnPhase(*this, Y, "Y");
  qv::Own(this, {{DSID, "DSID"}});
  OwnPolymer(*this);
}

void QV_PROPS_VAPOR::SetDims() {
  qv::props::SizePhase(*this, Y);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_VAPOR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::props::SinglePhaseStatements(qv::Assigner(level, second), *this, Y);
  return result;
}

void QV_PROPS_VAPOR::Describe(qv::Walker& w) {
  using namespace qv::props;
  const Phase vapour{&ComponentList(), T, P, Y};
  w.Group(3, [&] {
    if (IsRigorous(PROPMODE)) {
      if (IsPlain(POLYMERPROP))
        RigorousVapour(w, {kRigEnthalpy, kRigDensity}, vapour, H, RHO);
      else
        PolymerVapour(w, {kPolyEnthalpy, kPolyDensity}, vapour, {ZMOMC, SFLOWC, SEGMENTS, SMOMC}, H, RHO);
    } else {
      VapourFit(w, kLocFit, vapour, DSID);
      LocalVapour(w, {kLocEnthalpy, kLocDensity}, vapour, DSID, H, RHO);
    }
  });
  w.Group(4, [&] { RigorousMolarWeight(w, kMolarWeight, vapour, MW); });
}

QV_EXPORT_MODEL(PROPS_VAPOR)

// ---- QV_PROPS_VAP_ENTR -----------------------------------------------------------

QV_PROPS_VAP_ENTR::QV_PROPS_VAP_ENTR(bool reg) : Described(false), S(true), DSID_ENTR(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_VAP_ENTR, QV_PROPS_VAPOR, "Model PROPS_VAP_ENTR")

void QV_PROPS_VAP_ENTR::Construct() {
  QV_PROPS_VAPOR::Construct();
  qv::Own(this, {{S, "S"}, {DSID_ENTR, "DSID_ENTR"}});
}

void QV_PROPS_VAP_ENTR::SetDims() { QV_PROPS_VAPOR::SetDims(); }

long QV_PROPS_VAP_ENTR::ExecuteAssignments(int level, int second) {
  return QV_PROPS_VAPOR::ExecuteAssignments(level - 1, second);
}

// The entropy follows PROPMODE alone: the polymer case takes the plain
// rigorous routine.
void QV_PROPS_VAP_ENTR::Describe(qv::Walker& w) {
  using namespace qv::props;
  const Phase vapour{&ComponentList(), T, P, Y};
  w.Group(1, [&] { PhaseEntropy(w, IsRigorous(PROPMODE), PhaseKind::Vapour, kEntropy, vapour, DSID_ENTR, S); });
}

QV_EXPORT_MODEL(PROPS_VAP_ENTR)
