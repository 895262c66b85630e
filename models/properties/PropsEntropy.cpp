#include "models/properties/PropsEntropy.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"
#include "qvcompat/Platform.h"

namespace {

using qv::CallSite;
using qv::props::EntropySites;
using qv::props::Site;

// Per phase of each case: the rigorous call, the local fit and the local
// evaluation (ordinal, name, call number, mode, equation flag). A rigorous
// site and its local pair never meet in one walk, so they share no number.
constexpr EntropySites kVapourOnly{{1, "Rig_entr_mol_vap", 301, 0, 0},
                                   {2, "Local_Property_Params", 302, 5, 1},
                                   {3, "Local_Entropy", 303, 0, 0}};
constexpr EntropySites kLiquidOnly{{4, "Rig_entr_mol_liq", 304, 0, 0},
                                   {5, "Local_Property_Params", 305, 5, 1},
                                   {6, "Local_Entropy", 306, 0, 0}};
// "Vapor-Liquid": rigorous 7, 8; local 9 to 12.
constexpr EntropySites kVlVapour{{7, "Rig_entr_mol_vap", 307, 0, 0},
                                 {9, "Local_Property_Params_v", 309, 5, 1},
                                 {10, "Local_Entropy_v", 310, 0, 0}};
constexpr EntropySites kVlLiquid{{8, "Rig_entr_mol_liq", 308, 0, 0},
                                 {11, "Local_Property_Params_l", 311, 5, 1},
                                 {12, "Local_Entropy_l", 312, 0, 0}};
// "Vapor-Liquid-FreeWater": rigorous 13 to 15; local 16 to 21.
constexpr EntropySites kFwVapour{{13, "Rig_entr_mol_vap", 313, 0, 0},
                                 {16, "Local_Property_Params_v", 316, 5, 1},
                                 {17, "Local_Entropy_v", 317, 0, 0}};
constexpr EntropySites kFwLiquid{{14, "Rig_entr_mol_liq1", 314, 0, 0},
                                 {18, "Local_Property_Params_l1", 318, 5, 1},
                                 {19, "Local_Entropy_l1", 319, 0, 0}};
constexpr EntropySites kFwWater{{15, "Rig_entr_mol_liq2", 315, 0, 0},
                                {20, "Local_Property_Params_l2", 320, 5, 1},
                                {21, "Local_Entropy_l2", 321, 0, 0}};
// "Vapor-Liquid-Liquid": rigorous 22 to 24; local 25 to 30.
constexpr EntropySites kLlVapour{{22, "Rig_entr_mol_vap", 322, 0, 0},
                                 {25, "Local_Property_Params_v", 325, 5, 1},
                                 {26, "Local_Entropy_v", 326, 0, 0}};
constexpr EntropySites kLlLiquid1{{23, "Rig_entr_mol_liq1", 323, 0, 0},
                                  {27, "Local_Property_Params_l1", 327, 5, 1},
                                  {28, "Local_Entropy_l1", 328, 0, 0}};
constexpr EntropySites kLlLiquid2{{24, "Rig_entr_mol_liq2", 324, 0, 0},
                                  {29, "Local_Property_Params_l2", 329, 5, 1},
                                  {30, "Local_Entropy_l2", 330, 0, 0}};
constexpr Site kVlMixture{31, "Molar_Entropy"};
constexpr Site kFwMixture{32, "Molar_Entropy"};
constexpr Site kLlMixture{33, "Molar_Entropy"};

bool SameId(const char* id, const char* own) { return id != nullptr && qvcompat::StrICmp(id, own) == 0; }

}  // namespace

QV_PROPS_ENTR::QV_PROPS_ENTR(bool reg)
    : Described(false), VALIDPHASES(true), PROPMODE(true), T(true), P(true), VF(true), LF(true), LF1(true),
      LF2(true), SV(true), SL(true), SL1(true), SL2(true), S(true), DSIDV(true), DSIDL1(true), DSIDL2(true) {
  if (reg) Construct();
}

QV_PROPS_ENTR::~QV_PROPS_ENTR() = default;

const char* QV_PROPS_ENTR::QV_ContainerId() { return "Model PROPS_ENTR"; }

void QV_PROPS_ENTR::Construct() {
  using qv::props::Own;
  QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(GLOBALPROPMODE, this, "GLOBALPROPMODE");
  Own(this, VALIDPHASES, "VALIDPHASES");
  Own(this, PROPMODE, "PROPMODE", "Physical property calculation method");
  Own(this, T, "T");
  Own(this, P, "P");
  Own(this, Y, "Y");
  Own(this, X, "X");
  Own(this, X1, "X1");
  Own(this, X2, "X2");
  Own(this, VF, "VF");
  Own(this, LF, "LF");
  Own(this, LF1, "LF1");
  Own(this, LF2, "LF2");
  Own(this, SV, "SV");
  Own(this, SL, "SL");
  Own(this, SL1, "SL1");
  Own(this, SL2, "SL2");
  Own(this, S, "S");
  Own(this, DSIDV, "DSIDV");
  Own(this, DSIDL1, "DSIDL1");
  Own(this, DSIDL2, "DSIDL2");
}

void QV_PROPS_ENTR::SetDims() {
  Y.SetDim(*ComponentList());
  X.SetDim(*ComponentList());
  X1.SetDim(*ComponentList());
  X2.SetDim(*ComponentList());
  QV_GENERICMODEL::SetDims();
}

const char* QV_PROPS_ENTR::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_PROPS_ENTR::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICMODEL::ContainerDerivesFrom(id);
}

long QV_PROPS_ENTR::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  const JTValue& components = ComponentList().v();
  AssignGlobal(a, GLOBALPROPMODE, 1);
  Copy(a, PROPMODE, *GLOBALPROPMODE, 2);
  Uniform(a, Y, components, 3);
  Uniform(a, X, components, 4);
  Uniform(a, X1, components, 5);
  Uniform(a, X2, components, 6);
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
