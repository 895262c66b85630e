/*
 * Writes the vapour property equations from T, P and Y, with a derived model that adds the
 * entropy. Construct registers the members, SetDims binds the arrays to their sets,
 * ExecuteAssignments runs the base's statements before the class's own, and Describe walks the
 * equation groups. Describe also picks the branch, from PROPMODE and, for enthalpy and density,
 * POLYMERPROP. The site tables give each equation its name and call number, and the two classes
 * share one numbering.
 */
#include "models/properties/PropsVapor.h"

#include "identity/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/PropertyBlocks.h"

namespace {
namespace vapor {

using qv::CallRow;

// Each class's list of equations, in order: its own sites only.
enum class Vap { RigEnthalpy = 1, RigDensity, PolyEnthalpy, PolyDensity, LocFit, LocEnthalpy, LocDensity, MolarWeight };
// The call numbers here are the project's own, from 101 on: the host needs them
// unique, and no other source gives them.
constexpr qv::SiteRow kVapourRows[] = {
    CallRow(Vap::RigEnthalpy, "Rig_enth_mol_vap", 101),
    CallRow(Vap::RigDensity, "Rig_dens_mol_vap", 102),
    CallRow(Vap::PolyEnthalpy, qv::kUnnamed, 103),
    CallRow(Vap::PolyDensity, qv::kUnnamed, 104),
    CallRow(Vap::LocFit, "Loc_vapor_par", 105).Mode(5).Fit(),
    CallRow(Vap::LocEnthalpy, "Loc_enth_mol_vap", 106),
    CallRow(Vap::LocDensity, "Loc_dens_mol_vap", 107),
    CallRow(Vap::MolarWeight, "Rig_molweight", 108),
};
constexpr qv::Sites<Vap> kVapour{kVapourRows};

enum class Ent { Rigorous = 1, Fit, Local };
constexpr qv::SiteRow kEntropyRows[] = {
    CallRow(Ent::Rigorous, "Rig_entr_mol_vap", 121),
    CallRow(Ent::Fit, "Loc_entr_par", 122).Mode(5).Fit(),
    CallRow(Ent::Local, "Loc_entr_mol_vap", 123),
};
// The link to kVapour follows the class derivation. Ordinals restart at 1 for this class, but call
// numbers may not repeat across the two tables, hence 121 on here against 101 to 108 there.
constexpr qv::Sites<Ent> kEntropy{kEntropyRows, &kVapour};

}  // namespace vapor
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
  // Each class takes one level off for its base: an entropy object called at level 3 reaches this
  // method at 2, so the statements below use 2 and the generic model gets 1.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::props::SinglePhaseStatements(qv::Assigner(level, second), *this, Y);
  return result;
}

void QV_PROPS_VAPOR::Describe(qv::Walker& w) {
  using namespace vapor;
  using namespace qv::props;
  const Phase vapour{&ComponentList(), T, P, Y};
  w.Group(3, [&] {
    // POLYMERPROP matters only in rigorous mode; in local mode the fitted set serves whatever its
    // value.
    if (IsRigorous(PROPMODE)) {
      if (IsPlain(POLYMERPROP))
        RigorousVapour(w, {kVapour[Vap::RigEnthalpy], kVapour[Vap::RigDensity]}, vapour, H, RHO);
      else
        PolymerVapour(w, {kVapour[Vap::PolyEnthalpy], kVapour[Vap::PolyDensity]}, vapour,
                      {ZMOMC, SFLOWC, SEGMENTS, SMOMC}, H, RHO);
    } else {
      // The fit and the two local equations take the same DSID, which ties the parameters to their
      // use.
      VapourFit(w, kVapour[Vap::LocFit], vapour, DSID);
      LocalVapour(w, {kVapour[Vap::LocEnthalpy], kVapour[Vap::LocDensity]}, vapour, DSID, H, RHO);
    }
  });
  // Outside the branch, so MW has its equation in local mode too.
  w.Group(4, [&] { RigorousMolarWeight(w, kVapour[Vap::MolarWeight], vapour, MW); });
}

QV_EXPORT_MODEL(PROPS_VAPOR)

// ---- QV_PROPS_VAP_ENTR -----------------------------------------------------------

QV_PROPS_VAP_ENTR::QV_PROPS_VAP_ENTR(bool reg) : Described(false), S(true), DSID_ENTR(true) {
  // The base is built with false so that it does not construct itself; registration then runs
  // once, from here, and Construct climbs to the base.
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
  using namespace vapor;
  using namespace qv::props;
  const Phase vapour{&ComponentList(), T, P, Y};
  const EntropySites sites{kEntropy[Ent::Rigorous], kEntropy[Ent::Fit], kEntropy[Ent::Local]};
  // All three sites are handed over and the flag selects among them.
  w.Group(1, [&] { PhaseEntropy(w, IsRigorous(PROPMODE), PhaseKind::Vapour, sites, vapour, DSID_ENTR, S); });
}

QV_EXPORT_MODEL(PROPS_VAP_ENTR)
