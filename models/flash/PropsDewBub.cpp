/*
 * Writes the equations of a vapour and a liquid in equilibrium at a saturation point, for a dew
 * point and a bubble point model. Both classes forward registration, sizing, initial assignments
 * and equations to shared templates, which reach the members by name, so the two must declare the
 * same ones. They differ in their call numbers and in which composition is given and which is
 * closed to 1. The K-values tie the groups together: the property calls supply them and the
 * equilibrium equations use them. On the local path a fit first yields DSID, and the later
 * property calls evaluate from that set.
 */
#include "models/flash/PropsDewBub.h"

#include "identity/ModelExports.h"
#include "models/common/Composition.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace {
namespace dew_bub {

using qv::CallRow;
using qv::EquationRow;

// The values count from 1 in the order of the rows in QV_SATURATION_ROWS, so LocFit is 11 and is
// also the eleventh row. Add or move an entry at the same place in both lists to keep them
// matched.
enum class At {
  Equilibrium = 1,
  Closure,
  RigEnthalpyVap,
  RigDensityVap,
  RigDensityLiq,
  RigRelation,
  RigEnthalpyLiq,
  RigKValues,
  RigWeightLiq,
  RigWeightVap,
  LocFit,
  LocEnthalpyVap,
  LocDensityVap,
  LocEnthalpyLiq,
  LocMassDensityLiq,
  LocRelation,
  LocWeightLiq,
  LocWeightVap,
  LocKValues
};

// Both models' list of equations; CALL picks a model's call number from the
// pair (dew point, bubble point).
#define QV_SATURATION_ROWS(CALL)                                                            \
  {                                                                                         \
    EquationRow(At::Equilibrium, "Equilibrium1"), EquationRow(At::Closure, "Equilibrium2"), \
        CallRow(At::RigEnthalpyVap, "Rig_enth_mol_vap", CALL(123328736, 123303024)),        \
        CallRow(At::RigDensityVap, "Rig_dens_mol_vap", CALL(123329432, 123303720)),         \
        CallRow(At::RigDensityLiq, "Rig_dens_mol_liq", CALL(123330104, 123304392)),         \
        EquationRow(At::RigRelation, "Rig_mole_dens_liq"),                                  \
        CallRow(At::RigEnthalpyLiq, "Rig_enth_mol_liq1", CALL(123331192, 123305480)),       \
        CallRow(At::RigKValues, "Rig_kvalues", CALL(123331936, 123306232)),                 \
        CallRow(At::RigWeightLiq, "Rig_molweight1", CALL(123332448, 123306744)),            \
        CallRow(At::RigWeightVap, "Rig_molweight2", CALL(123332944, 123307240)),            \
        CallRow(At::LocFit, "Local_flash2_par", CALL(123334480, 123308776)).Mode(10).Fit(), \
        CallRow(At::LocEnthalpyVap, "Local_enth_mol_vap", CALL(123335264, 123309552)),      \
        CallRow(At::LocDensityVap, "Local_dens_mol_vap", CALL(123335936, 123310224)),       \
        CallRow(At::LocEnthalpyLiq, "Local_enth_mol_liq1", CALL(123336608, 123310896)),     \
        CallRow(At::LocMassDensityLiq, "Local_dens_mass_liq1", CALL(123337200, 123311488)), \
        EquationRow(At::LocRelation, "Loc_mole_dens_liq"),                                  \
        CallRow(At::LocWeightLiq, "Local_molewt_liq1", CALL(123338208, 123312528)),         \
        CallRow(At::LocWeightVap, "Local_molewt_vap", CALL(123338792, 123313088)),          \
        CallRow(At::LocKValues, "Local_kvalues1", CALL(123339440, 123313736)),              \
  }
// Passed by name as CALL and expanded once per pair: CALL(123328736, 123303024) becomes 123328736
// here and 123303024 with the next macro.
#define QV_DEW_POINT(dew, bubble) dew
#define QV_BUBBLE_POINT(dew, bubble) bubble
constexpr qv::SiteRow kDewRows[] = QV_SATURATION_ROWS(QV_DEW_POINT);
constexpr qv::SiteRow kBubbleRows[] = QV_SATURATION_ROWS(QV_BUBBLE_POINT);
constexpr qv::Sites<At> kDewSites{kDewRows};
constexpr qv::Sites<At> kBubbleSites{kBubbleRows};

template <class M>
void RegisterMembers(M& m) {
  // The qualified name reaches the base's version. A plain m.Construct() would be the model's own,
  // which calls this function again without end.
  m.QV_GENERICMODEL::Construct();
  qv::RegisterGlobal(m.GLOBALPROPMODE, &m, "GLOBALPROPMODE");
  qv::Own(&m, {{m.PROPMODE, "PROPMODE", "Physical property calculation method"},
               {m.T, "T"},
               {m.P, "P"},
               {m.X, "X"},
               {m.Y, "Y"},
               {m.HALF, "HALF"},
               {m.HL, "HL"},
               {m.HV, "HV"},
               {m.RHOL, "RHOL"},
               {m.RHOV, "RHOV"},
               {m.MWL, "MWL"},
               {m.MWV, "MWV"},
               {m.K, "K"},
               {m.RHOML, "RHOML"},
               {m.DSID, "DSID"}});
}

template <class M>
void SizeMembers(M& m) {
  // X, Y and K share the component list as their index set, since the equilibrium equation pairs
  // them component by component.
  qv::props::SizeOver(*m.ComponentList(), m.X, m.Y, m.K);
  m.QV_GENERICMODEL::SetDims();
}

template <class M>
long Statements(M& m, int level, int second) {
  using namespace qv::props;
  // The base runs one level lower than this model's own assignments: level 1 here is level 0
  // there. The value returned is the base's alone. The last argument of each assignment below
  // numbers it within this model, from 1 to 6.
  long result = m.QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  const JTValue& components = m.ComponentList().fv();
  AssignGlobal(a, m.GLOBALPROPMODE, 1);
  // Copies the value held by the global, so the global's own assignment has to come first.
  Copy(a, m.PROPMODE, *m.GLOBALPROPMODE, 2);
  Uniform(a, m.X, components, 3);
  Uniform(a, m.Y, components, 4);
  // The local fit is told a liquid fraction of one half.
  a(m.HALF, 0.5, 5);
  // HALF is an input to the local fit and no equation below determines it, so it is fixed as well
  // as given a value; left free, it would be an unknown without an equation.
  a.Spec(m.HALF, QV_SPEC_FIXED, 6);
  return result;
}

// Y(i) = K(i)·X(i) for each component, `summed` closing to 1, and the
// properties of both phases. The phase `given` (the dew point's vapour, the
// bubble point's liquid) must sum to 1 where the case fixes it whole.
template <class M>
void Saturation(qv::Walker& w, M& m, const qv::Sites<At>& s, qv::props::MoleFractions& summed,
                qv::props::MoleFractions& given) {
  using namespace qv::props;
  using qv::formula::V;
  QV_COMPONENTLISTNAME* list = &m.ComponentList();
  const JTValue& components = list->fv();
  // A failed check leaves before the first group, so the model then gets none of the equations
  // below.
  if (!FixedCompositionSumsToOne(w, components, given, m, m.QV_ContainerId())) return;
  const Phase vapour{list, m.T, m.P, m.Y}, liquid{list, m.T, m.P, m.X};
  w.Group(3, [&] { qv::flash::KEquilibrium(w, s[At::Equilibrium], components, m.Y, m.K, m.X); });
  // With Y given as 0.6 and 0.4 and K of 2 and 0.5, a dew point has X of 0.3 and 0.8; they sum to
  // 1.1, which leaves a residual of 0.1 until temperature or pressure shifts K.
  w.Group(4, [&] { w.Eq(s[At::Closure], SumOf(components, summed) - 1.0); });
  w.Group(5, [&] {
    if (IsRigorous(m.PROPMODE)) {
      RigorousVapour(w, {s[At::RigEnthalpyVap], s[At::RigDensityVap]}, vapour, m.HV, m.RHOV);
      Call<QVProc_PDENS_MOL_LIQ>(w, s[At::RigDensityLiq], list, m.T, m.P, liquid.X(), m.RHOL);
      // Here the density routine supplies RHOL, so this relation serves to give RHOML: RHOL of 10
      // and MWL of 50 go with 500. On the local path it works the other way and gives RHOL.
      MassDensityRelation(w, s[At::RigRelation], m.RHOML, m.MWL, m.RHOL);
      Call<QVProc_PENTH_MOL_LIQ>(w, s[At::RigEnthalpyLiq], list, m.T, m.P, liquid.X(), m.HL);
      // K depends on both compositions, while group 3 ties those compositions together through K,
      // so the two have to be solved together.
      Call<QVProc_PKVALUES>(w, s[At::RigKValues], list, m.T, m.P, liquid.X(), vapour.X(), Each(m.K, components));
      RigorousMolarWeight(w, s[At::RigWeightLiq], liquid, m.MWL);
      RigorousMolarWeight(w, s[At::RigWeightVap], vapour, m.MWV);
    } else {
      // No damping: a saturation point is not iterated from stage to stage.
      Call<QVProc_PFLASH2_PAR>(w, s[At::LocFit], list, m.T, m.P, liquid.X(), vapour.X(), m.HALF, Each(m.K, components),
                               m.HL, m.HV, m.RHOML, m.RHOV, m.MWL, m.MWV, 0, m.DSID);
      // From here on the calls read the DSID that the fit returns, and take a null list because
      // they evaluate from that set.
      LocalVapour(w, {s[At::LocEnthalpyVap], s[At::LocDensityVap]}, vapour, m.DSID, m.HV, m.RHOV);
      // The 1 picks the first liquid of the set, the only one this model has; the density and
      // K-value calls below must name the same one.
      Call<QVProc_PENTH_MOL_LIQL>(w, s[At::LocEnthalpyLiq], nullptr, m.T, liquid.X(), m.DSID, 1, m.HL);
      Call<QVProc_PDENS_MASS_LIQL>(w, s[At::LocMassDensityLiq], nullptr, m.T, m.DSID, 1, m.RHOML);
      MassDensityRelation(w, s[At::LocRelation], m.RHOML, m.MWL, m.RHOL);
      Call<QVProc_PMOLWEIGHTL>(w, s[At::LocWeightLiq], nullptr, liquid.X(), m.DSID, m.MWL);
      // The same routine serves both phases; only the composition passed tells vapour from liquid.
      Call<QVProc_PMOLWEIGHTL>(w, s[At::LocWeightVap], nullptr, vapour.X(), m.DSID, m.MWV);
      // Unlike the rigorous call, this takes no composition: X and Y affect K only through the set
      // they were fitted to.
      Call<QVProc_PKVALUESL>(w, s[At::LocKValues], nullptr, m.T, m.P, m.DSID, 1, Each(m.K, components));
    }
  });
}

}  // namespace dew_bub
}  // namespace

// X, Y, K and GLOBALPROPMODE are not named here, so they get their default initialisation. Members
// are initialised in the order the class declares them, whatever the order of this list.
#define QV_SATURATION_INIT                                                                                    \
  Described(false), PROPMODE(true), T(true), P(true), HALF(true), HL(true), HV(true), RHOL(true), RHOV(true), \
      MWL(true), MWV(true), RHOML(true), DSID(true)

// With reg false nothing is registered until Construct is called separately.
QV_PROPS_DEW2::QV_PROPS_DEW2(bool reg) : QV_SATURATION_INIT {
  if (reg) Construct();
}
QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_DEW2, QV_GENERICMODEL, "Model PROPS_DEW2")
void QV_PROPS_DEW2::Construct() { dew_bub::RegisterMembers(*this); }
void QV_PROPS_DEW2::SetDims() { dew_bub::SizeMembers(*this); }
long QV_PROPS_DEW2::ExecuteAssignments(int level, int second) { return dew_bub::Statements(*this, level, second); }
// The sum that this model's closure equation holds at 1, taken at the current values.
double QV_PROPS_DEW2::Sigma123327864() { return qv::props::SumOf(ComponentList().fv(), X).Value(); }
void QV_PROPS_DEW2::Describe(qv::Walker& w) { dew_bub::Saturation(w, *this, dew_bub::kDewSites, X, Y); }
QV_EXPORT_MODEL(PROPS_DEW2)

QV_PROPS_BUB2::QV_PROPS_BUB2(bool reg) : QV_SATURATION_INIT {
  if (reg) Construct();
}
QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_BUB2, QV_GENERICMODEL, "Model PROPS_BUB2")
void QV_PROPS_BUB2::Construct() { dew_bub::RegisterMembers(*this); }
void QV_PROPS_BUB2::SetDims() { dew_bub::SizeMembers(*this); }
long QV_PROPS_BUB2::ExecuteAssignments(int level, int second) { return dew_bub::Statements(*this, level, second); }
double QV_PROPS_BUB2::Sigma123302152() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
// Y is closed and X given, the reverse of the dew point. Both arguments have one type, so swapping
// them would compile and pose the other problem under this model's call numbers.
void QV_PROPS_BUB2::Describe(qv::Walker& w) { dew_bub::Saturation(w, *this, dew_bub::kBubbleSites, Y, X); }
QV_EXPORT_MODEL(PROPS_BUB2)
