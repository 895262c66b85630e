/*
 * Builds the equations for a stream's molar entropy S, with the set of equations chosen by
 * VALIDPHASES and the calculation path by PROPMODE. A compile-time table gives each call and
 * mixture equation its own site, and Describe hands those sites to the walker case by case. In a
 * multi-phase case the phase entropies are described first and the mixture then joins them into S,
 * while a single-phase case yields S directly. Construct registers the members, SetDims sizes the
 * compositions over the component list, and ExecuteAssignments supplies the numbered default
 * statements.
 */
#include "models/properties/PropsEntropy.h"

#include "identity/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"

namespace {
namespace entropy {

using qv::CallRow;
using qv::EquationRow;

// The model's list of equations: per case of VALIDPHASES, each phase's
// rigorous call, then the local fit (mode 5, with the equation flag) and its
// evaluation; the mixtures last. A rigorous site and its local pair never
// meet in one walk.
enum class At {
  // Numbering starts at 1 and runs to 33 for LlMixture, in the same order as kRows. The project's
  // own call numbers are 300 plus this value: FwVapourRig is 13 and its row carries 313. An
  // enumerator inserted in the middle shifts the later values and breaks that match, though the
  // numbers in kRows are literals and stay unique.
  VapourRig = 1,
  VapourFit,
  VapourLocal,
  LiquidRig,
  LiquidFit,
  LiquidLocal,
  VlVapourRig,
  VlLiquidRig,
  VlVapourFit,
  VlVapourLocal,
  VlLiquidFit,
  VlLiquidLocal,
  FwVapourRig,
  FwLiquidRig,
  FwWaterRig,
  FwVapourFit,
  FwVapourLocal,
  FwLiquidFit,
  FwLiquidLocal,
  FwWaterFit,
  FwWaterLocal,
  LlVapourRig,
  LlLiquid1Rig,
  LlLiquid2Rig,
  LlVapourFit,
  LlVapourLocal,
  LlLiquid1Fit,
  LlLiquid1Local,
  LlLiquid2Fit,
  LlLiquid2Local,
  // Each multi-phase case has a mixture site of its own, although all three rows share the name
  // Molar_Entropy.
  VlMixture,
  FwMixture,
  LlMixture
};
// The liquids' local-parameter and local entropy calls carry the call numbers
// the host's declarations give them; the others the project's own, from 301 on,
// which no declaration uses. The host needs them unique within the model.
constexpr qv::SiteRow kRows[] = {
    CallRow(At::VapourRig, "Rig_entr_mol_vap", 301),
    CallRow(At::VapourFit, "Local_Property_Params", 302).Mode(5).Fit(),
    CallRow(At::VapourLocal, "Local_Entropy", 303),
    CallRow(At::LiquidRig, "Rig_entr_mol_liq", 304),
    CallRow(At::LiquidFit, "Local_Property_Params", 123264976).Mode(5).Fit(),
    CallRow(At::LiquidLocal, "Local_Entropy", 123265664),
    CallRow(At::VlVapourRig, "Rig_entr_mol_vap", 307),
    CallRow(At::VlLiquidRig, "Rig_entr_mol_liq", 308),
    CallRow(At::VlVapourFit, "Local_Property_Params_v", 309).Mode(5).Fit(),
    CallRow(At::VlVapourLocal, "Local_Entropy_v", 310),
    CallRow(At::VlLiquidFit, "Local_Property_Params_l", 123269680).Mode(5).Fit(),
    CallRow(At::VlLiquidLocal, "Local_Entropy_l", 123270344),
    CallRow(At::FwVapourRig, "Rig_entr_mol_vap", 313),
    CallRow(At::FwLiquidRig, "Rig_entr_mol_liq1", 314),
    CallRow(At::FwWaterRig, "Rig_entr_mol_liq2", 315),
    CallRow(At::FwVapourFit, "Local_Property_Params_v", 316).Mode(5).Fit(),
    CallRow(At::FwVapourLocal, "Local_Entropy_v", 317),
    CallRow(At::FwLiquidFit, "Local_Property_Params_l1", 123275608).Mode(5).Fit(),
    CallRow(At::FwLiquidLocal, "Local_Entropy_l1", 123276280),
    CallRow(At::FwWaterFit, "Local_Property_Params_l2", 123276872).Mode(5).Fit(),
    CallRow(At::FwWaterLocal, "Local_Entropy_l2", 123277496),
    CallRow(At::LlVapourRig, "Rig_entr_mol_vap", 322),
    CallRow(At::LlLiquid1Rig, "Rig_entr_mol_liq1", 323),
    CallRow(At::LlLiquid2Rig, "Rig_entr_mol_liq2", 324),
    CallRow(At::LlVapourFit, "Local_Property_Params_v", 325).Mode(5).Fit(),
    CallRow(At::LlVapourLocal, "Local_Entropy_v", 326),
    CallRow(At::LlLiquid1Fit, "Local_Property_Params_l1", 123283056).Mode(5).Fit(),
    CallRow(At::LlLiquid1Local, "Local_Entropy_l1", 123283728),
    CallRow(At::LlLiquid2Fit, "Local_Property_Params_l2", 123284408).Mode(5).Fit(),
    CallRow(At::LlLiquid2Local, "Local_Entropy_l2", 123285096),
    EquationRow(At::VlMixture, "Molar_Entropy"),
    EquationRow(At::FwMixture, "Molar_Entropy"),
    EquationRow(At::LlMixture, "Molar_Entropy"),
};
// Built at compile time and indexed by At, so Describe names a site by its role and not by its
// position.
constexpr qv::Sites<At> kSites{kRows};

// One phase's three rows.
qv::props::EntropySites Rows(At rigorous, At fit, At local) { return {kSites[rigorous], kSites[fit], kSites[local]}; }

}  // namespace entropy
}  // namespace

// The base is constructed with false because Construct() itself begins with the base's
// Construct(). GLOBALPROPMODE and the four composition arrays are absent from the list and are
// default-constructed.
QV_PROPS_ENTR::QV_PROPS_ENTR(bool reg)
    : Described(false),
      VALIDPHASES(true),
      PROPMODE(true),
      T(true),
      P(true),
      VF(true),
      LF(true),
      LF1(true),
      LF2(true),
      SV(true),
      SL(true),
      SL1(true),
      SL2(true),
      S(true),
      DSIDV(true),
      DSIDL1(true),
      DSIDL2(true) {
  // Called from a constructor, this runs this class's Construct() even when the object is part of
  // a derived one. With reg false, nothing is registered here.
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_ENTR, QV_GENERICMODEL, "Model PROPS_ENTR")

void QV_PROPS_ENTR::Construct() {
  QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(GLOBALPROPMODE, this, "GLOBALPROPMODE");
  // The entries follow the declaration order in the header. GLOBALPROPMODE is left out because it
  // is a reference to a global and is registered separately above.
  qv::Own(this, {{VALIDPHASES, "VALIDPHASES"},
                 {PROPMODE, "PROPMODE", "Physical property calculation method"},
                 {T, "T"},
                 {P, "P"},
                 {Y, "Y"},
                 {X, "X"},
                 {X1, "X1"},
                 {X2, "X2"},
                 {VF, "VF"},
                 {LF, "LF"},
                 {LF1, "LF1"},
                 {LF2, "LF2"},
                 {SV, "SV"},
                 {SL, "SL"},
                 {SL1, "SL1"},
                 {SL2, "SL2"},
                 {S, "S"},
                 {DSIDV, "DSIDV"},
                 {DSIDL1, "DSIDL1"},
                 {DSIDL2, "DSIDL2"}});
}

// All four compositions are sized whatever VALIDPHASES says, so a change of case needs no other
// dimensions.
void QV_PROPS_ENTR::SetDims() {
  qv::props::SizeOver(*ComponentList(), Y, X, X1, X2);
  QV_GENERICMODEL::SetDims();
}

// Statements 1 to 6 belong to this class. None of them sets VALIDPHASES, T, P or the phase
// fractions, so their values must come from elsewhere.
long QV_PROPS_ENTR::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  // The inherited statements are addressed one level below this class's own, and their result is
  // what the method returns.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  AssignGlobal(a, GLOBALPROPMODE, 1);
  // Describe tests this member and not the global, so a value set on the model itself decides the
  // path.
  Copy(a, PROPMODE, *GLOBALPROPMODE, 2);
  const JTValue& components = ComponentList().fv();
  int ordinal = 3;
  // The array order fixes the statement numbers: Y is 3, X is 4, X1 is 5 and X2 is 6. Reordering
  // the list would renumber them.
  for (MoleFractions* x : {&Y, &X, &X1, &X2}) Uniform(a, *x, components, ordinal++);
  return result;
}

void QV_PROPS_ENTR::Describe(qv::Walker& w) {
  using namespace entropy;
  using namespace qv::props;
  QV_COMPONENTLISTNAME* list = &ComponentList();
  // The phases share one T and P and differ only in composition. X serves the cases with a single
  // liquid, X1 and X2 those with two.
  const Phase vapour{list, T, P, Y}, liquid{list, T, P, X}, liquid1{list, T, P, X1}, liquid2{list, T, P, X2};
  w.Group(5, [&] {
    const bool rigorous = IsRigorous(PROPMODE);
    // A single phase writes its entropy straight into S: SV, SL and the fractions take no part,
    // and no mixture row is walked.
    if ("Vapor-Only" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, Rows(At::VapourRig, At::VapourFit, At::VapourLocal), vapour, DSIDV,
                   S);
    } else if ("Liquid-Only" == VALIDPHASES) {
      // The only liquid uses DSIDL1, the same identifier as the first of two liquids; there is no
      // separate one for X.
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, Rows(At::LiquidRig, At::LiquidFit, At::LiquidLocal), liquid, DSIDL1,
                   S);
    } else if ("Vapor-Liquid" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, Rows(At::VlVapourRig, At::VlVapourFit, At::VlVapourLocal), vapour,
                   DSIDV, SV);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, Rows(At::VlLiquidRig, At::VlLiquidFit, At::VlLiquidLocal), liquid,
                   DSIDL1, SL);
      // Each pair is a phase's fraction with its entropy. This case walks three sites when
      // rigorous (two calls and the mixture) and five when local (a fit and an evaluation per
      // phase, then the mixture).
      Mixture(w, kSites[At::VlMixture], S, {VF, SV}, {LF, SL});
    } else if ("Vapor-Liquid-FreeWater" == VALIDPHASES) {
      // The free water is pure water at T and P: no composition enters.
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, Rows(At::FwVapourRig, At::FwVapourFit, At::FwVapourLocal), vapour,
                   DSIDV, SV);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, Rows(At::FwLiquidRig, At::FwLiquidFit, At::FwLiquidLocal), liquid1,
                   DSIDL1, SL1);
      // PhaseKind::Water sets this phase apart from the second liquid of the Vapor-Liquid-Liquid
      // case, which shares DSIDL2 and SL2 but is described as an ordinary liquid.
      PhaseEntropy(w, rigorous, PhaseKind::Water, Rows(At::FwWaterRig, At::FwWaterFit, At::FwWaterLocal), liquid2,
                   DSIDL2, SL2);
      Mixture(w, kSites[At::FwMixture], S, {VF, SV}, {LF1, SL1}, {LF2, SL2});
    } else if ("Vapor-Liquid-Liquid" == VALIDPHASES) {
      PhaseEntropy(w, rigorous, PhaseKind::Vapour, Rows(At::LlVapourRig, At::LlVapourFit, At::LlVapourLocal), vapour,
                   DSIDV, SV);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, Rows(At::LlLiquid1Rig, At::LlLiquid1Fit, At::LlLiquid1Local),
                   liquid1, DSIDL1, SL1);
      PhaseEntropy(w, rigorous, PhaseKind::Liquid, Rows(At::LlLiquid2Rig, At::LlLiquid2Fit, At::LlLiquid2Local),
                   liquid2, DSIDL2, SL2);
      // The three-phase cases use LF1 and LF2 with SL1 and SL2; LF and SL get no equation here.
      Mixture(w, kSites[At::LlMixture], S, {VF, SV}, {LF1, SL1}, {LF2, SL2});
    } else {
      // No equation then computes S: say so once per structure.
      w.At(qv::Walker::When::Counting, [&] {
        // The accepted names are spelled out by hand, so a new branch above must also be added to
        // this text.
        ReportUnmatchedOption(*this, QV_ContainerId(), "VALIDPHASES", VALIDPHASES.fv(),
                              "\"Vapor-Only\", \"Liquid-Only\", \"Vapor-Liquid\", \"Vapor-Liquid-FreeWater\" and "
                              "\"Vapor-Liquid-Liquid\"",
                              "the model has no equations");
      });
    }
  });
}

QV_EXPORT_MODEL(PROPS_ENTR)
