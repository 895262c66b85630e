/*
 * Splits a rate law with adsorption between two models. QV_GLHHWCLSDIST works out the adsorption
 * expression for one subclass of a kinetic class, using the shared Adsorption equations.
 * QV_GLHHWRXNRATE writes a power-law rate for a single reaction and brings in that expression
 * through ClassAdsorption, which finds the subclass's model by way of CLSDIST. The class model
 * depends on its assignments: they set the term set that sizes its arrays and the concentration
 * type its equations read.
 */
#include "models/reactions/rates/Glhhw.h"

#include "identity/ModelExports.h"

using qv::rxn::Asker;
using qv::rxn::Asking;

// ---- QV_GLHHWCLSDIST ---------------------------------------------------------------

namespace {
namespace glhhw {

enum class At { LnKads = 1, Kads, Expression };
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::LnKads, "LnKadsTerm"),
    qv::EquationRow(At::Kads, "KadsTerm"),
    qv::EquationRow(At::Expression, "AdsExpressTerm"),
};
constexpr qv::Sites<At> kSites{kRows};

// The subclass's parameters: null, quietly while the model is not placed
// under a class holder or the configuration is not sized (`asking`
// Assigning), else with a fault.
QV_GLHHWCLSPARAM* Subclass(QV_GLHHWCLSDIST& m, Asking asking) {
  // Both links are tested before the return below dereferences them. Assignments can run while the
  // model is still unplaced, so only an evaluation reports the gap.
  if (m.IRXNCFG.Dereference() == nullptr || m.ICLS.ExternalLink() == nullptr) {
    if (asking == Asking::Evaluating)
      qv::ReportFault("%s: no class holder above gives it ICLS", qv::rxn::Label(m).text);
    return nullptr;
  }
  return qv::rxn::SubclassParameters(*m.IRXNCFG, (*m.ICLS).fv(), m.ISUBCLS.fv(), Asker{m, "ICLS"}, asking);
}

// f(g) for each concentration type g, in set order, whose phase and basis
// are the subclass's.
template <class F>
void EachMatchingType(QV_KORRXNCFG& cf, QV_GLHHWCLSPARAM& s, F&& f) {
  qv::rxn::EachInteger(cf.CONCTYPESET.fv(), [&](int g) {
    // Index 1 of ACTIVECONCTYPE gives the phase and index 2 the basis. A type lacking either one
    // is passed over without stopping the search.
    QV_STRINGPARAMETER* phase = qv::rxn::Target(cf.ACTIVECONCTYPE, g, 1);
    QV_STRINGPARAMETER* basis = qv::rxn::Target(cf.ACTIVECONCTYPE, g, 2);
    if (phase != nullptr && basis != nullptr && phase->fv() == s.PHASE && basis->fv() == s.CBASIS) f(g);
  });
}

qv::rxn::AdsorptionModel ModelSide(QV_GLHHWCLSDIST& m) {
  // The result holds references into the model and its linked variables, not values, so it must
  // not outlive the model.
  return qv::rxn::AdsorptionModel{m.ADSTERMSET, m.LNKADS, m.KADS, m.ADSEXPRESS, *m.T, *m.C_TO_K};
}

}  // namespace glhhw
}  // namespace

QV_GLHHWCLSDIST::QV_GLHHWCLSDIST(bool reg)
    : Described(false), ISUBCLS(true), ICLSCONCTYPE(true), ADSTERMSET(true), ADSEXPRESS(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_GLHHWCLSDIST, QV_GENERICMODEL, "Model GLHHWCLSDIST")

void QV_GLHHWCLSDIST::Construct() {
  QV_GENERICMODEL::Construct();
  qv::rxn::OwnAdsorptionModel(*this);
  qv::Own(this, {{ISUBCLS, "ISUBCLS", "KOR internal parameter; do not modify."},
                 {ICLSCONCTYPE, "ICLSCONCTYPE", "KOR internal parameter; do not modify."},
                 {ADSTERMSET, "ADSTERMSET", "Set for adsorption terms"},
                 {LNKADS, "LNKADS"},
                 {KADS, "KADS"},
                 {ADSEXPRESS, "ADSEXPRESS"}});
}

void QV_GLHHWCLSDIST::SetDims() {
  // ADSTERMSET is assigned as 1..NADSTERM, so these arrays follow the number of terms: with
  // NADSTERM = 3 they hold elements 1, 2 and 3.
  LNKADS.SetDim(ADSTERMSET);
  KADS.SetDim(ADSTERMSET);
  QV_GENERICMODEL::SetDims();
}

long QV_GLHHWCLSDIST::ExecuteAssignments(int level, int second) {
  using namespace glhhw;
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    qv::props::AssignGlobals(a, 1, C_TO_K);
    // A null subclass is normal here. AssignTerms then does nothing and the matching step is
    // skipped, leaving only the global constant assigned.
    QV_GLHHWCLSPARAM* s = Subclass(*this, Asking::Assigning);
    qv::rxn::AssignTerms(a, ADSTERMSET, s, 2);
    // The assignment runs for each match in set order under the same ordinal: if types 1 and 3
    // both match, it is made with 1 and then with 3.
    if (s != nullptr) EachMatchingType(*IRXNCFG, *s, [&](int g) { a(ICLSCONCTYPE, g, 3); });
  });
}

void QV_GLHHWCLSDIST::Describe(qv::Walker& w) {
  using namespace glhhw;
  QV_GLHHWCLSPARAM* s = Subclass(*this, Asking::Evaluating);
  if (s == nullptr) return;
  // Without a matching concentration type ICLSCONCTYPE names none of the
  // subclass's concentrations: say which subclass, not just the index.
  bool matched = false;
  // The search is repeated here instead of trusting the stored ICLSCONCTYPE, which by itself does
  // not show whether a type matched.
  EachMatchingType(*IRXNCFG, *s, [&](int) { matched = true; });
  if (!matched)
    return w.Fail(qv::kFaultResult, "%s: subclass %d of class %d (%s, %s) matches no concentration type",
                  qv::rxn::Label(*this).text, ISUBCLS.fv(), (*ICLS).fv(), s->PHASE.fv(), s->CBASIS.fv());
  QV_BASE_S* conc = qv::rxn::Concentrations(DRVFORCE, ICLSCONCTYPE.fv(), Asker{*this});
  if (conc == nullptr) return;
  // The sites go in the order of AdsorptionSites: logarithm, constant, expression. AdsorptionOf
  // supplies the configured parameters and ModelSide the variables to solve for.
  qv::rxn::Adsorption(w, {kSites[At::LnKads], kSites[At::Kads], kSites[At::Expression]}, qv::rxn::AdsorptionOf(*s),
                      ModelSide(*this), *conc, Asker{*this});
}

// The term index is unused because a component's concentration is the same in each adsorption
// term.
double QV_GLHHWCLSDIST::Max121874136(QV_IntegerSetIter&, QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMax(qv::rxn::Concentrations(DRVFORCE, ICLSCONCTYPE.fv(), Asker{*this}), j.fv(), n, v);
}

double QV_GLHHWCLSDIST::Prod121873904(QV_IntegerSetIter& term, int n) {
  using namespace glhhw;
  QV_GLHHWCLSPARAM* s = Subclass(*this, Asking::Evaluating);
  if (s == nullptr) return std::numeric_limits<double>::quiet_NaN();
  // Here n is the position of the factor to leave out of the term's product, with -1 for the full
  // product.
  return qv::rxn::TermProduct(qv::rxn::AdsorptionOf(*s),
                              qv::rxn::Concentrations(DRVFORCE, ICLSCONCTYPE.fv(), Asker{*this}), term.fv(), n);
}

double QV_GLHHWCLSDIST::Sigma121873496() {
  using namespace glhhw;
  QV_GLHHWCLSPARAM* s = Subclass(*this, Asking::Evaluating);
  if (s == nullptr) return std::numeric_limits<double>::quiet_NaN();
  // This is the sum before ADS_POWER is applied, so it equals ADSEXPRESS only where the power
  // leaves it unchanged, as a power of 1 does.
  return qv::rxn::TermSum(qv::rxn::AdsorptionOf(*s), ModelSide(*this),
                          qv::rxn::Concentrations(DRVFORCE, ICLSCONCTYPE.fv(), Asker{*this}));
}

QV_EXPORT_MODEL(GLHHWCLSDIST)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_GLHHWCLSDIST)

// ---- QV_GLHHWRXNRATE ---------------------------------------------------------------

QV_VarParam* qv::rxn::ClassAdsorption(QV_ExternalBase& clsdist, int icls, int isubcls, const Asker& asker) {
  // The path is CLSDIST, the holder at icls, its GLHHW array, the model at isubcls. Each step is
  // tested before the next and has its own message, so a fault shows how far the lookup got.
  QV_Containable* linked = clsdist.ExternalLink();
  auto* holders = linked != nullptr ? dynamic_cast<QV_BASE_I*>(linked) : nullptr;
  if (holders == nullptr) {
    ReportFault("%s: CLSDIST reaches no array of kinetic-class holders", Label(asker.object).text);
    return nullptr;
  }
  QV_Type* holder = holders->Find(icls);
  if (holder == nullptr) {
    ReportFault("%s: class %d is not an index of CLSDIST", Label(asker.object).text, icls);
    return nullptr;
  }
  // A holder without a GLHHW array and an array without this subclass both end as a null model, so
  // one message serves both.
  auto* models = dynamic_cast<QV_BASE_I*>(holder->FindProperty("GLHHW"));
  QV_Type* model = models != nullptr ? models->Find(isubcls) : nullptr;
  // The type must be confirmed first, because the static_cast at the end does no checking of its
  // own.
  if (model == nullptr || !model->ContainerDerivesFrom(QV_GLHHWCLSDIST::QV_ContainerId())) {
    ReportFault("%s: CLSDIST(%d) holds no adsorption model of subclass %d (a GLHHW class has one per subclass)",
                Label(asker.object).text, icls, isubcls);
    return nullptr;
  }
  // The pointer refers to a member of the class model, which keeps ownership, so reactions of the
  // same subclass share one expression instead of each computing it.
  return &static_cast<QV_GLHHWCLSDIST*>(model)->ADSEXPRESS;
}

QV_GLHHWRXNRATE::QV_GLHHWRXNRATE(bool reg) : Described(false), QV_EQUILCALC_SET1(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_GLHHWRXNRATE, QV_GENERICMODEL, "Model GLHHWRXNRATE")

void QV_GLHHWRXNRATE::Construct() {
  QV_GENERICMODEL::Construct();
  qv::rxn::OwnPowerLaw(*this);
}

void QV_GLHHWRXNRATE::SetDims() {
  // EQUILCALC is indexed by a set the model itself owns, so the set's contents decide how many of
  // these nested models exist.
  EQUILCALC.SetDim(QV_EQUILCALC_SET1);
  QV_GENERICMODEL::SetDims();
}

long QV_GLHHWRXNRATE::ExecuteAssignments(int level, int second) {
  return qv::rxn::PowerLawAssignments(*this, level, second);
}

// The power-law form with the class's adsorption expression on the rate.
void QV_GLHHWRXNRATE::Describe(qv::Walker& w) {
  QV_VarParam* a = qv::rxn::ClassAdsorption(CLSDIST, (*ICLS).fv(), (*ISUBCLS).fv(), Asker{*this});
  // When the lookup fails, ClassAdsorption has already reported why, and no rate equation is
  // written, rather than one without the adsorption term.
  if (a != nullptr) qv::rxn::PowerLawForm(w, *this, a);
}

double QV_GLHHWRXNRATE::Max121986800(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_GLHHWRXNRATE::Max121989704(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_GLHHWRXNRATE::Prod121986568(int n) { return qv::rxn::ForwardProduct(*this, n); }
double QV_GLHHWRXNRATE::Prod121989472(int n) { return qv::rxn::ReverseProduct(*this, n); }

QV_EXPORT_MODEL(GLHHWRXNRATE)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_GLHHWRXNRATE)
