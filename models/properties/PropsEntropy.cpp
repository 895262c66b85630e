#include "models/properties/PropsEntropy.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"

namespace {

using qv::CallSite;
using qv::props::EntropySites;
using qv::props::Site;

// The sites of one phase of a case: the rigorous call at ordinal `rig`, the
// local fit at `fit` and its evaluation at fit + 1 (the fit in mode 5 with
// the equation flag). Call numbers are 300 plus the ordinal. A rigorous site
// and its local pair never meet in one walk, so they share no number.
constexpr EntropySites At(int rig, const char* rigName, int fit, const char* fitName, const char* localName) {
  return {{rig, rigName, 300 + rig, 0, 0}, {fit, fitName, 300 + fit, 5, 1}, {fit + 1, localName, 301 + fit, 0, 0}};
}

constexpr EntropySites kVapourOnly = At(1, "Rig_entr_mol_vap", 2, "Local_Property_Params", "Local_Entropy");
constexpr EntropySites kLiquidOnly = At(4, "Rig_entr_mol_liq", 5, "Local_Property_Params", "Local_Entropy");
// "Vapor-Liquid": rigorous 7, 8; local 9 to 12.
constexpr EntropySites kVlVapour = At(7, "Rig_entr_mol_vap", 9, "Local_Property_Params_v", "Local_Entropy_v");
constexpr EntropySites kVlLiquid = At(8, "Rig_entr_mol_liq", 11, "Local_Property_Params_l", "Local_Entropy_l");
// "Vapor-Liquid-FreeWater": rigorous 13 to 15; local 16 to 21.
constexpr EntropySites kFwVapour = At(13, "Rig_entr_mol_vap", 16, "Local_Property_Params_v", "Local_Entropy_v");
constexpr EntropySites kFwLiquid = At(14, "Rig_entr_mol_liq1", 18, "Local_Property_Params_l1", "Local_Entropy_l1");
constexpr EntropySites kFwWater = At(15, "Rig_entr_mol_liq2", 20, "Local_Property_Params_l2", "Local_Entropy_l2");
// "Vapor-Liquid-Liquid": rigorous 22 to 24; local 25 to 30.
constexpr EntropySites kLlVapour = At(22, "Rig_entr_mol_vap", 25, "Local_Property_Params_v", "Local_Entropy_v");
constexpr EntropySites kLlLiquid1 = At(23, "Rig_entr_mol_liq1", 27, "Local_Property_Params_l1", "Local_Entropy_l1");
constexpr EntropySites kLlLiquid2 = At(24, "Rig_entr_mol_liq2", 29, "Local_Property_Params_l2", "Local_Entropy_l2");
constexpr Site kVlMixture{31, "Molar_Entropy"};
constexpr Site kFwMixture{32, "Molar_Entropy"};
constexpr Site kLlMixture{33, "Molar_Entropy"};

}  // namespace

QV_PROPS_ENTR::QV_PROPS_ENTR(bool reg)
    : Described(false), VALIDPHASES(true), PROPMODE(true), T(true), P(true), VF(true), LF(true), LF1(true),
      LF2(true), SV(true), SL(true), SL1(true), SL2(true), S(true), DSIDV(true), DSIDL1(true), DSIDL2(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_ENTR, QV_GENERICMODEL, "Model PROPS_ENTR")

void QV_PROPS_ENTR::Construct() {
  QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(GLOBALPROPMODE, this, "GLOBALPROPMODE");
  qv::Own(this, {{VALIDPHASES, "VALIDPHASES"}, {PROPMODE, "PROPMODE", "Physical property calculation method"}, {T, "T"},
                 {P, "P"}, {Y, "Y"}, {X, "X"}, {X1, "X1"}, {X2, "X2"}, {VF, "VF"}, {LF, "LF"}, {LF1, "LF1"},
                 {LF2, "LF2"}, {SV, "SV"}, {SL, "SL"}, {SL1, "SL1"}, {SL2, "SL2"}, {S, "S"}, {DSIDV, "DSIDV"},
                 {DSIDL1, "DSIDL1"}, {DSIDL2, "DSIDL2"}});
}

void QV_PROPS_ENTR::SetDims() {
  qv::props::SizeOver(*ComponentList(), Y, X, X1, X2);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_ENTR::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  AssignGlobal(a, GLOBALPROPMODE, 1);
  Copy(a, PROPMODE, *GLOBALPROPMODE, 2);
  const JTValue& components = ComponentList().v();
  int ordinal = 3;
  for (MoleFractions* x : {&Y, &X, &X1, &X2}) Uniform(a, *x, components, ordinal++);
  return result;
}

void QV_PROPS_ENTR::Describe(qv::Walker& w) {
  using namespace qv::props;
  QV_COMPONENTLISTNAME* list = &ComponentList();
  const Phase vapour{list, T, P, Y}, liquid{list, T, P, X}, liquid1{list, T, P, X1}, liquid2{list, T, P, X2};
  w.Group(5, [&] {
    const bool rigorous = IsRigorous(PROPMODE);
    if ("Vapor-Only" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, kVapourOnly, vapour, DSIDV, S);
    } else if ("Liquid-Only" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, kLiquidOnly, liquid, DSIDL1, S);
    } else if ("Vapor-Liquid" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, kVlVapour, vapour, DSIDV, SV);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, kVlLiquid, liquid, DSIDL1, SL);
      Mixture(w, kVlMixture, S, {{VF, SV}, {LF, SL}});
    } else if ("Vapor-Liquid-FreeWater" == VALIDPHASES) {
      // The free water is pure water at T and P: no composition enters.
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, kFwVapour, vapour, DSIDV, SV);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, kFwLiquid, liquid1, DSIDL1, SL1);
      PhaseEntropy(w, rigorous, PhaseKind::Water, kFwWater, liquid2, DSIDL2, SL2);
      Mixture(w, kFwMixture, S, {{VF, SV}, {LF1, SL1}, {LF2, SL2}});
    } else if ("Vapor-Liquid-Liquid" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, kLlVapour, vapour, DSIDV, SV);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, kLlLiquid1, liquid1, DSIDL1, SL1);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, kLlLiquid2, liquid2, DSIDL2, SL2);
      Mixture(w, kLlMixture, S, {{VF, SV}, {LF1, SL1}, {LF2, SL2}});
    } else if (w.pass() == qv::Walker::Pass::Count) {
      // No equation then computes S: say so once per structure.
      ReportUnmatchedOption(*this, QV_ContainerId(), "VALIDPHASES", VALIDPHASES.v(),
                            "\"Vapor-Only\", \"Liquid-Only\", \"Vapor-Liquid\", \"Vapor-Liquid-FreeWater\" and "
                            "\"Vapor-Liquid-Liquid\"",
                            "the model has no equations");
    }
  });
}

QV_EXPORT_MODEL(PROPS_ENTR)
