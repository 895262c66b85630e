/*
 * Turns mole fractions into the concentrations that rate laws use, and ties those conversions to
 * the phases of a reactor. A converter picks one basis from CBASIS and PHASE, checks what that
 * basis needs, has activity or fugacity coefficients computed where it calls for them, and then
 * states one equation per component. A second model walks the concentration types of the
 * configuration, finds each type's converter through Converter, and sets its density, composition
 * and molar weight equal to those of the type's phase.
 */
#include "models/reactions/configmodels/Concentration.h"

#include <cstdio>

#include "frame/JtPrint.h"
#include "identity/ModelExports.h"
#include "models/common/Arguments.h"
#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/reactions/base/Assignments.h"
#include "models/reactions/config/Lookups.h"
#include "procedures/reaction/ReactionProcedures.h"

using qv::formula::V;
using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::EachText;
using qv::rxn::Element;
using qv::rxn::Label;

// ---- QV_MF2CONC -------------------------------------------------------------------

namespace {
namespace concentration {

// Sites are numbered from 1 in the order of the rows in kRows, so a new one goes in at the same
// place in both. A basis that needs coefficients has two: the procedure call, then the equation
// that reads its result.
enum class At {
  MoleFraction = 1,
  MassFraction,
  Molarity,
  Molality,
  PartialPressure,
  MassConcentration,
  MoleGammaCall,
  MoleGamma,
  MolalGammaCall,
  MolalGamma,
  VapourFugacityCall,
  VapourFugacity,
  LiquidFugacityCall,
  LiquidFugacity
};
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::MoleFraction, qv::kUnnamed),
    qv::EquationRow(At::MassFraction, qv::kUnnamed),
    qv::EquationRow(At::Molarity, qv::kUnnamed),
    qv::EquationRow(At::Molality, qv::kUnnamed),
    qv::EquationRow(At::PartialPressure, qv::kUnnamed),
    qv::EquationRow(At::MassConcentration, qv::kUnnamed),
    qv::CallRow(At::MoleGammaCall, qv::kUnnamed, 121853304),
    qv::EquationRow(At::MoleGamma, qv::kUnnamed),
    qv::CallRow(At::MolalGammaCall, qv::kUnnamed, 121854608),
    qv::EquationRow(At::MolalGamma, qv::kUnnamed),
    qv::CallRow(At::VapourFugacityCall, qv::kUnnamed, 121856536),
    qv::EquationRow(At::VapourFugacity, qv::kUnnamed),
    qv::CallRow(At::LiquidFugacityCall, qv::kUnnamed, 121858096),
    qv::EquationRow(At::LiquidFugacity, qv::kUnnamed),
};
constexpr qv::Sites<At> kSites{kRows};

enum class Basis {
  None,
  MoleFraction,
  MassFraction,
  Molarity,
  Molality,
  PartialPressure,
  MassConcentration,
  MoleGamma,
  MolalGamma,
  VapourFugacity,
  LiquidFugacity
};

// The basis CBASIS and PHASE select, tested in this order; the two
// water-based bases only with water among the components. Fugacity in
// either liquid of a two-liquid phase takes the liquid form, as the
// equilibrium rate model does for every phase but the vapour.
Basis Selected(const QV_MF2CONC& m, bool water) {
  const QV_STRINGPARAMETER& b = m.CBASIS;
  if ("Mole fraction" == b) return Basis::MoleFraction;
  if ("Mass fraction" == b) return Basis::MassFraction;
  if ("Molarity" == b) return Basis::Molarity;
  // Without water, "Molality" fails here and matches none of the later tests, so it ends as None
  // at the Fugacity line; Describe can then rely on water being non-null for a water-based basis.
  if ("Molality" == b && water) return Basis::Molality;
  if ("Partial pressure" == b) return Basis::PartialPressure;
  if ("Mass concentration" == b) return Basis::MassConcentration;
  if ("Mole gamma" == b) return Basis::MoleGamma;
  if ("Molal gamma" == b && water) return Basis::MolalGamma;
  if ("Fugacity" != b) return Basis::None;
  if ("Vapor" == m.PHASE) return Basis::VapourFugacity;
  if ("Liquid" == m.PHASE || "Liquid1" == m.PHASE || "Liquid2" == m.PHASE) return Basis::LiquidFugacity;
  return Basis::None;
}

// Why CBASIS and PHASE select no basis, naming what to change. A basis
// outside the nine is refused; an empty one, a water-based one without
// water and a fugacity in another phase have no equations, which is said.
void ReportNoBasis(const QV_MF2CONC& m, bool water, const char* waterId) {
  const QV_STRINGPARAMETER& b = m.CBASIS;
  const auto label = Label(m);
  if (*b.fv() == '\0') return;  // a type not described: its wiring says so where it is used
  char text[512];
  if (!water && ("Molality" == b || "Molal gamma" == b)) {
    std::snprintf(text, sizeof text,
                  "%s: the concentration basis \"%s\" is per kilogram of water, and the water component WATERID "
                  "(\"%s\") is not in the component list, so it has no equations: add water, or choose another basis",
                  label.text, b.fv(), waterId != nullptr ? waterId : "");
  } else if ("Fugacity" == b) {
    std::snprintf(text, sizeof text,
                  "%s: the basis \"Fugacity\" has no equations in the phase \"%s\": it needs \"Vapor\", "
                  "\"Liquid\", \"Liquid1\" or \"Liquid2\"",
                  label.text, m.PHASE.fv());
  } else {
    qv::ReportFault(
        "%s: the concentration basis \"%s\" is none of the nine: \"Mole fraction\", \"Mass fraction\", "
        "\"Molarity\", \"Molality\", \"Partial pressure\", \"Mass concentration\", \"Mole gamma\", "
        "\"Molal gamma\" or \"Fugacity\"",
        label.text, b.fv());
    return;
  }
  // The finished text goes in as an argument, not as the format, so a percent sign in a label or
  // phase name is printed as it is. Text beyond 511 characters has been cut by snprintf.
  JtPrint(0, "%s", text);
}

// The bases whose equations read MWS: two use each component's weight, two only that of water.
// Describe fetches cfg for these alone and leaves it null for the rest, so a basis whose equation
// comes to use MWS must be added here.
bool NeedsMolarWeights(Basis b) {
  return b == Basis::MassFraction || b == Basis::Molality || b == Basis::MassConcentration || b == Basis::MolalGamma;
}
bool PerKilogramOfWater(Basis b) { return b == Basis::Molality || b == Basis::MolalGamma; }

// A divisor that is 0 at this point ends the evaluation with a message that
// says which, rather than an infinity the solver cannot use.
bool Nonzero(qv::Walker& w, double divisor, const QV_MF2CONC& m, const char* what) {
  // ok turns false only inside the evaluating step. In the counting pass the result stays true, so
  // the equations are still counted when the divisor has no value yet.
  bool ok = true;
  w.At(qv::Walker::When::Evaluating, [&] {
    if (divisor != 0.0) return;
    ok = false;
    w.Fail(qv::kFaultResult, "%s: the concentration basis \"%s\" divides by %s, which is 0", Label(m).text,
           m.CBASIS.fv(), what);
  });
  return ok;
}

}  // namespace concentration
}  // namespace

QV_MF2CONC::QV_MF2CONC(bool reg) : Described(false), P_REF(true), PHASE(true), CBASIS(true), RHO(true), MW(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_MF2CONC, QV_GENERICMODEL, "Model MF2CONC")

void QV_MF2CONC::Construct() {
  QV_GENERICMODEL::Construct();
  qv::props::RegisterGlobals(this,
                             {{BAR_TO_N_M2, "BAR_TO_N_M2"}, {KMOLE_TO_MOLE, "KMOLE_TO_MOLE"}, {WATERID, "WATERID"}});
  qv::Own(this, {{ICFG, "ICFG"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {P, "P"},
                 {T, "T"},
                 {P_REF, "P_REF"},
                 {PHASE, "PHASE", "Phase of Conc"},
                 {CBASIS, "CBASIS", "Concentration basis used in Conc"},
                 {Z, "Z"},
                 {CONC, "CONC"},
                 {RHO, "RHO"},
                 {MW, "MW"},
                 {FUGA_COEFF_VAP, "FUGA_COEFF_VAP"},
                 {FUGA_COEFF_LIQ, "FUGA_COEFF_LIQ"},
                 {GAMMA, "GAMMA"}});
}

void QV_MF2CONC::SetDims() {
  QV_STRINGSET& components = *ComponentList();
  qv::props::SizeOver(components, Z, CONC, FUGA_COEFF_VAP, FUGA_COEFF_LIQ, GAMMA);
  QV_GENERICMODEL::SetDims();
}

long QV_MF2CONC::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    qv::props::AssignGlobals(a, 1, BAR_TO_N_M2, KMOLE_TO_MOLE, WATERID);
    // The fugacity equations divide P by this value, so the two must share a unit: P at 2.0265 bar
    // gives a factor of 2.
    a(P_REF, 1.01325, 4);  // 1 atm in bar
  });
}

void QV_MF2CONC::Describe(qv::Walker& w) {
  using namespace concentration;
  using qv::props::Each;
  QV_COMPONENTLISTNAME* list = &ComponentList();
  const JTValue& components = list->fv();
  // The water component under the list's own spelling of it.
  const char* waterId = (*WATERID).fv();
  // A WATERID that is null or not in the list gives -1 and a null water, which is how Selected
  // learns that the water-based bases are out.
  const int at = waterId != nullptr ? components.IndexOf(waterId) : -1;
  const char* water = at >= 0 ? components.String(at) : nullptr;
  const Basis basis = Selected(*this, water != nullptr);
  if (basis == Basis::None) {
    // The message belongs to the counting pass, so repeated evaluations do not repeat it. The
    // return below stands outside it and holds in each pass, so the model states no equations in
    // any of them.
    w.At(qv::Walker::When::Counting, [&] { ReportNoBasis(*this, water != nullptr, waterId); });
    return;
  }

  QV_KORRXNBASECFGMODEL* cfg = nullptr;
  if (NeedsMolarWeights(basis)) {
    cfg = qv::rxn::ConfigurationModel<QV_KORRXNBASECFGMODEL>(IRXNCFGMODEL, (*ICFG).fv(), Asker{*this});
    if (cfg == nullptr) return;
    // Every molar weight an equation names, looked up before any is stated.
    bool complete = true;
    // Element comes before complete in the &&, so the lookup runs for all components even after
    // one has failed. With the operands swapped, the search would end at the first missing weight.
    EachText(components,
             [&](const char* j) { complete = Element(cfg->MWS, Asking::Evaluating, j) != nullptr && complete; });
    if (!complete) return;
  }
  QV_PRESSURE& p = *P;
  QV_TEMPERATURE& t = *T;
  w.Group(1, [&] {
    // The divisor is the same for all components, so it is tested once, before the loop. The &&
    // also guards the reads: only a water-based basis reaches Z(water) and cfg, and for those both
    // pointers were found non-null above.
    if (PerKilogramOfWater(basis) &&
        !Nonzero(w, Z(water).Real() * cfg->MWS(water).Real(), *this, "Z(water) * MWS(water)"))
      return;
    if ((basis == Basis::VapourFugacity || basis == Basis::LiquidFugacity) && !Nonzero(w, P_REF.Real(), *this, "P_REF"))
      return;
    // The activity and fugacity bases first have their coefficients computed.
    if (basis == Basis::MoleGamma || basis == Basis::MolalGamma)
      qv::props::Call<QVProc_PACT_COEFF_LIQ>(w,
                                             kSites[basis == Basis::MoleGamma ? At::MoleGammaCall : At::MolalGammaCall],
                                             list, t, p, Each(Z, components), Each(GAMMA, components));
    else if (basis == Basis::VapourFugacity)
      qv::props::Call<QVProc_PFUGA_VAP>(w, kSites[At::VapourFugacityCall], list, t, p, Each(Z, components),
                                        Each(FUGA_COEFF_VAP, components));
    else if (basis == Basis::LiquidFugacity)
      qv::props::Call<QVProc_PFUGA_LIQ>(w, kSites[At::LiquidFugacityCall], list, t, p, Each(Z, components),
                                        Each(FUGA_COEFF_LIQ, components));
    // Each equation is written in the order of its non-zeros; the products
    // and quotients only commute the operands of the definitions.
    EachText(components, [&](const char* j) {
      const auto conc = V(CONC(j));
      const auto z = V(Z(j));
      switch (basis) {
        case Basis::MoleFraction:
          // What is stated is a residual, the concentration less its definition, which is 0 when
          // the equation holds.
          return w.Eq(kSites[At::MoleFraction], conc - z);
        case Basis::MassFraction:
          // A component with z 0.5 and weight 16 in a mixture of mean weight 32 has a mass
          // fraction of 0.5 * 16 / 32 = 0.25.
          return w.Eq(kSites[At::MassFraction], conc - (z * V(cfg->MWS(j))) / V(MW));
        case Basis::Molarity:
          return w.Eq(kSites[At::Molarity], conc - z * V(RHO));
        case Basis::Molality:
          // Moles of the component per kilogram of water. With 1000 mol in a kmol, z 0.018,
          // Z(water) 0.5 and a water weight of 18, this is 18 / 9 = 2.
          return w.Eq(kSites[At::Molality], conc - (z * V(*KMOLE_TO_MOLE)) / (V(Z(water)) * V(cfg->MWS(water))));
        case Basis::PartialPressure:
          return w.Eq(kSites[At::PartialPressure], conc - (z * V(p)) * V(*BAR_TO_N_M2));
        case Basis::MassConcentration:
          return w.Eq(kSites[At::MassConcentration], conc - (z * V(RHO)) * V(cfg->MWS(j)));
        case Basis::MoleGamma:
          return w.Eq(kSites[At::MoleGamma], conc - z * V(GAMMA(j)));
        case Basis::MolalGamma:
          // The molality above times the activity coefficient: with the same numbers and GAMMA(j)
          // 1.5 the result is 2 * 1.5 = 3.
          return w.Eq(kSites[At::MolalGamma],
                      conc - (V(GAMMA(j)) * (z * V(*KMOLE_TO_MOLE))) / (V(Z(water)) * V(cfg->MWS(water))));
        case Basis::VapourFugacity:
          // A coefficient of 0.9, P 10 and z 0.5 give 4.5, and dividing by P_REF 1.01325 gives
          // about 4.44, a ratio with no unit. The liquid form multiplies the same kinds of factors
          // in another order, and that order is the order of its non-zeros.
          return w.Eq(kSites[At::VapourFugacity], conc - ((V(FUGA_COEFF_VAP(j)) * V(p)) * z) / V(P_REF));
        case Basis::LiquidFugacity:
          return w.Eq(kSites[At::LiquidFugacity], conc - ((V(FUGA_COEFF_LIQ(j)) * z) * V(p)) / V(P_REF));
        // Not reached, since Describe has returned for None before the loop; it is here so that
        // the switch names each value of Basis.
        case Basis::None:
          return;
      }
    });
  });
}

QV_EXPORT_MODEL(MF2CONC)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_MF2CONC)

// ---- QV_CALCCONC ------------------------------------------------------------------

namespace {
namespace concentration {

enum class WireAt { Density = 1, Composition, MolarWeight };
constexpr qv::SiteRow kWireRows[] = {
    qv::EquationRow(WireAt::Density, qv::kUnnamed),
    qv::EquationRow(WireAt::Composition, qv::kUnnamed),
    qv::EquationRow(WireAt::MolarWeight, qv::kUnnamed),
};
constexpr qv::Sites<WireAt> kWireSites{kWireRows};

}  // namespace concentration
}  // namespace

QV_CALCCONC::QV_CALCCONC(bool reg) : Described(false) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_CALCCONC, QV_GENERICMODEL, "Model CALCCONC")

void QV_CALCCONC::Construct() {
  QV_GENERICMODEL::Construct();
  qv::Own(this, {{DRVFORCE, "DRVFORCE"},
                 {ICFG, "ICFG"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {MW, "MW"},
                 {P, "P"},
                 {RHO, "RHO"},
                 {Z, "Z"},
                 {IRXNCFG, "IRXNCFG"}});
}

void QV_CALCCONC::SetDims() { QV_GENERICMODEL::SetDims(); }

long QV_CALCCONC::ExecuteAssignments(int level, int second) {
  return QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
}

// For each concentration type, its converter's density, composition and
// molar weight equal those of the phase the type names. Every element is
// looked up before the type's equations are stated.
void QV_CALCCONC::Describe(qv::Walker& w) {
  using namespace concentration;
  const Asker asker{*this};
  QV_KORRXNCFG* cf = qv::rxn::ConfigurationOf(IRXNCFG, asker);
  if (cf == nullptr) return;
  const JTValue& components = ComponentList().fv();
  auto& rho = *RHO;
  auto& z = *Z;
  auto& mw = *MW;
  w.Group(1, [&] {
    qv::rxn::EachInteger(cf->CONCTYPESET.fv(), [&](int d) {
      // A return here ends only this type's turn, so after a failure each later type has to test
      // for the stop itself.
      if (w.Stopped()) return;
      // In ACTIVECONCTYPE the second index picks the phase at 1 and the basis at 2.
      QV_STRINGPARAMETER* type = Element(cf->ACTIVECONCTYPE, Asking::Evaluating, d, 1);
      QV_MF2CONC* c = qv::rxn::Converter(DRVFORCE, d, asker);
      if (type == nullptr || c == nullptr) return;
      const char* ph = type->fv();
      if (*ph == '\0') {
        w.At(qv::Walker::When::Counting, [&] {
          qv::ReportFault(
              "%s: concentration type %d (NCONCTYPE is %d) has no phase, ACTIVECONCTYPE(%d, 1): describe "
              "every type in the configuration, or lower NCONCTYPE",
              Label(*cf).text, d, cf->NCONCTYPE.fv(), d);
        });
        return;
      }
      // A type with its phase and no basis has no conversion equations: a
      // reaction on it would be left without its concentrations.
      QV_STRINGPARAMETER* basis = Element(cf->ACTIVECONCTYPE, Asking::Evaluating, d, 2);
      // The reaction's name is copied: the text EachText hands over lasts
      // only for its call.
      char user[128] = "";
      // An empty basis is a fault only if a reaction takes the type. With none, user stays empty
      // and the type's wiring equations are still stated.
      if (basis != nullptr && *basis->fv() == '\0')
        qv::rxn::EachText(cf->RXNSET.fv(), [&](const char* r) {
          QV_INTEGERPARAMETER* t = qv::rxn::Target(cf->RXNCONCTYPE, r);
          // The test on user[0] keeps the first reaction found. A name over 127 characters is cut,
          // which shortens only the message.
          if (user[0] == '\0' && t != nullptr && t->fv() == d) std::snprintf(user, sizeof user, "%s", r);
        });
      if (user[0] != '\0') {
        w.At(qv::Walker::When::Counting, [&] {
          qv::ReportFault(
              "%s: concentration type %d (phase \"%s\"), which reaction \"%s\" takes, has no basis, "
              "ACTIVECONCTYPE(%d, 2): give it one of \"Mole fraction\", \"Mass fraction\", \"Molarity\", "
              "\"Molality\", \"Partial pressure\", \"Mass concentration\", \"Mole gamma\", \"Molal gamma\" or "
              "\"Fugacity\"",
              Label(*cf).text, d, ph, user, d);
        });
        return;
      }
      QV_DENS_MOL* phaseRho = Element(rho, Asking::Evaluating, ph);
      QV_MOLWEIGHT* phaseMw = Element(mw, Asking::Evaluating, ph);
      bool complete = phaseRho != nullptr && phaseMw != nullptr;
      EachText(components, [&](const char* j) {
        // complete stands last, so one missing element does not end the search over the other
        // components.
        complete = Element(z, Asking::Evaluating, ph, j) != nullptr &&
                   Element(c->Z, Asking::Evaluating, j) != nullptr && complete;
      });
      // Leaving here gives the type all of its equations or none. With 3 components that is 5: one
      // density, three compositions and one molar weight.
      if (!complete) return;
      w.Eq(kWireSites[WireAt::Density], V(c->RHO) - V(*phaseRho));
      EachText(components, [&](const char* j) { w.Eq(kWireSites[WireAt::Composition], V(c->Z(j)) - V(z(ph, j))); });
      w.Eq(kWireSites[WireAt::MolarWeight], V(c->MW) - V(*phaseMw));
    });
  });
}

QV_EXPORT_MODEL(CALCCONC)

namespace qv {
namespace rxn {

// Goes through the array's base class and Find rather than indexing DRVFORCE by its declared type,
// so an absent index or an element of another class comes back as null with a fault.
// QV_CALCCONC::Describe then skips that type.
QV_MF2CONC* Converter(QV_ExternalBase& drvforce, int type, const Asker& asker) {
  QV_Containable* linked = drvforce.ExternalLink();
  // A linked single model is not an array, so it ends in the first fault; the cast is tried only
  // on arrays.
  auto* types = linked != nullptr && linked->IsAnArray() ? dynamic_cast<QV_BASE_I*>(linked) : nullptr;
  if (types == nullptr) {
    ReportFault("%s: DRVFORCE reaches no array of concentration models", Label(asker.object).text);
    return nullptr;
  }
  QV_Type* element = types->Find(type);
  if (element == nullptr) {
    ReportFault("%s: concentration type %d is not an index of DRVFORCE", Label(asker.object).text, type);
    return nullptr;
  }
  // The container identity is asked first and the C++ cast second; a class derived from QV_MF2CONC
  // can pass both, and an element that fails either leaves converter null.
  auto* converter =
      element->ContainerDerivesFrom(QV_MF2CONC::QV_ContainerId()) ? dynamic_cast<QV_MF2CONC*>(element) : nullptr;
  if (converter == nullptr)
    ReportFault("%s: DRVFORCE(%d) is a %s, where a %s is needed", Label(asker.object).text, type,
                element->QV_DefaultDESCRIPTION(), QV_MF2CONC::QV_ContainerId());
  return converter;
}

}  // namespace rxn
}  // namespace qv
