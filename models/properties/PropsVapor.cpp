#include "models/properties/PropsVapor.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/PropertyBlocks.h"
#include "qvcompat/Platform.h"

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

constexpr CallSite kRigEntropy{1, "Rig_entr_mol_vap", 121, 0, 0};
constexpr CallSite kLocEntropyFit{2, "Loc_entr_par", 122, 5, 1};
constexpr CallSite kLocEntropy{3, "Loc_entr_mol_vap", 123, 0, 0};

bool SameId(const char* id, const char* own) { return id != nullptr && qvcompat::StrICmp(id, own) == 0; }

}  // namespace

// ---- QV_PROPS_VAPOR ------------------------------------------------------------

QV_PROPS_VAPOR::QV_PROPS_VAPOR(bool reg)
    : Described(false), PROPMODE(true), T(true), P(true), H(true), RHO(true), MW(true), DSID(true), POLYMERPROP(true),
      SEGMENTS(true), ZMOMC(true), SMOMC(true) {
  if (reg) Construct();
}

QV_PROPS_VAPOR::~QV_PROPS_VAPOR() = default;

const char* QV_PROPS_VAPOR::QV_ContainerId() { return "Model PROPS_VAPOR"; }

void QV_PROPS_VAPOR::Construct() {
  using qv::props::Own;
  QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(GLOBALPROPMODE, this, "GLOBALPROPMODE");
  Own(this, PROPMODE, "PROPMODE", "Property calculation method");
  Own(this, T, "T");
  Own(this, P, "P");
  Own(this, Y, "Y");
  Own(this, H, "H");
  Own(this, RHO, "RHO");
  Own(this, MW, "MW");
  Own(this, DSID, "DSID");
  Own(this, POLYMERPROP, "POLYMERPROP");
  Own(this, SEGMENTS, "SEGMENTS");
  Own(this, ZMOMC, "ZMOMC");
  Own(this, SFLOWC, "SFLOWC");
  Own(this, SMOMC, "SMOMC");
}

void QV_PROPS_VAPOR::SetDims() {
  Y.SetDim(*ComponentList());
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

const char* QV_PROPS_VAPOR::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_PROPS_VAPOR::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICMODEL::ContainerDerivesFrom(id);
}

long QV_PROPS_VAPOR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::props::SinglePhaseStatements(qv::Assigner(level, second), GLOBALPROPMODE, PROPMODE, Y, ComponentList(),
                                   POLYMERPROP, SEGMENTS);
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

QV_PROPS_VAP_ENTR::~QV_PROPS_VAP_ENTR() = default;

const char* QV_PROPS_VAP_ENTR::QV_ContainerId() { return "Model PROPS_VAP_ENTR"; }

void QV_PROPS_VAP_ENTR::Construct() {
  using qv::props::Own;
  QV_PROPS_VAPOR::Construct();
  Own(this, S, "S");
  Own(this, DSID_ENTR, "DSID_ENTR");
}

void QV_PROPS_VAP_ENTR::SetDims() { QV_PROPS_VAPOR::SetDims(); }

const char* QV_PROPS_VAP_ENTR::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_PROPS_VAP_ENTR::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_PROPS_VAPOR::ContainerDerivesFrom(id);
}

long QV_PROPS_VAP_ENTR::ExecuteAssignments(int level, int second) {
  return QV_PROPS_VAPOR::ExecuteAssignments(level - 1, second);
}

// The entropy follows PROPMODE alone: the polymer case takes the plain
// rigorous routine.
void QV_PROPS_VAP_ENTR::Describe(qv::Walker& w) {
  using namespace qv::props;
  const Phase vapour{&ComponentList(), T, P, Y};
  w.Group(1, [&] {
    if (IsRigorous(PROPMODE)) {
      RigorousVapourEntropy(w, kRigEntropy, vapour, S);
    } else {
      VapourEntropyFit(w, kLocEntropyFit, vapour, DSID_ENTR);
      LocalVapourEntropy(w, kLocEntropy, vapour, DSID_ENTR, S);
    }
  });
}

QV_EXPORT_MODEL(PROPS_VAP_ENTR)
