/*
 * Sizes the arrays of the reaction models, gives them starting values, and states one equation per
 * reaction: its total activity is the product of the activities of its active classes. Apart from
 * the component list, the index sets of the reaction arrays come from the configuration, so its
 * reference has to resolve before those arrays get their dimensions. For the activity equation,
 * pointers found on one walk are kept in rows and reused, which spares later walks the lookups by
 * name. The container model sizes whichever array of configuration models it is linked to.
 */
#include "models/reactions/configmodels/ConfigurationModels.h"

#include "identity/ModelExports.h"
#include "models/common/Members.h"
#include "models/reactions/config/Lookups.h"

using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::EachText;
using qv::rxn::Element;
using qv::rxn::Target;

namespace {
namespace configuration_models {

// The configuration a model's reference reaches, or null, quietly: sizing
// and assignments leave such a model as it is (its equations report the
// unresolved reference).
QV_KORRXNBASECFG* Resolved(QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNBASECFG>& reference) {
  // Dereference is tried first, because *reference is used only once it is known to resolve.
  return reference.Dereference() != nullptr ? &*reference : nullptr;
}

}  // namespace configuration_models
}  // namespace

// ---- QV_KORRXNBASECFGMODEL --------------------------------------------------------

QV_KORRXNBASECFGMODEL::QV_KORRXNBASECFGMODEL(bool reg) : NoEquations(false), BEDVOIDAGE(true), CATDENSITY(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNBASECFGMODEL, QV_GENERICMODEL, "Model KORRXNBASECFGMODEL")

void QV_KORRXNBASECFGMODEL::Construct() {
  QV_GENERICMODEL::Construct();
  IRXNCFG.AddProperty(this, "IRXNCFG", nullptr, 0, false);
  qv::Own(this, {{MWS, "MWS"}, {BEDVOIDAGE, "BEDVOIDAGE"}, {CATDENSITY, "CATDENSITY"}});
}

void QV_KORRXNBASECFGMODEL::SetDims() {
  // Molar weights are indexed by component name; the mass and molal bases of QV_MF2CONC look them
  // up here by that name.
  MWS.SetDim(*ComponentList());
  QV_GENERICMODEL::SetDims();
}

long QV_KORRXNBASECFGMODEL::ExecuteAssignments(int level, int second) {
  return QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
}

QV_EXPORT_MODEL(KORRXNBASECFGMODEL)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORRXNBASECFGMODEL)

// ---- QV_KORRXNCFGMODEL ------------------------------------------------------------

namespace {
namespace configuration_models {

enum class At { TotalActivity = 1 };
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::TotalActivity, qv::kUnnamed),
};
constexpr qv::Sites<At> kSites{kRows};

// Π RXNACT(a) over a reaction's active classes: each factor's derivative is
// the product of the others, formed afresh, so that an activity of 0 leaves
// the others exact.
auto ActivityProduct(QV_KORRXNCFGMODEL& m, const JTValue& active) {
  // With activities 0, 2 and 3 the derivative for the first is 2 * 3 = 6; dividing the whole
  // product by that activity would be 0 / 0. The lambda holds m by reference, so the result must
  // not outlive the model.
  return qv::formula::Product(active, [&m](const char* a) { return qv::formula::V(m.RXNACT(a)); });
}

// ActivityProduct over the activities a row keeps.
auto KeptActivityProduct(const qv::rxn::ActivityRow& row) {
  const int n = row.activities.Count();
  // The address of the first entry is taken only when there is one; with n 0 the pointer stays
  // null and no factor is read through it.
  QV_VarParam* const* activities = n > 0 ? &row.activities[0] : nullptr;
  return qv::rxn::KeptProduct(n, [activities](int k) { return qv::formula::V(*activities[k]); });
}

// Keeps in `row` what the equation of a reaction found; nothing kept when
// there is no memory for it.
void KeepActivities(qv::rxn::ActivityRow& row, QV_KORRXNCFGMODEL& m, QV_REALVARIABLE& total, const JTValue& classes) {
  const int n = classes.SetSize();
  if (!row.activities.Make(n)) return;
  // Addresses are kept, not numbers, so later evaluations see the current activities. RXNACT is
  // indexed with no check, which is why Describe calls this only after looking up each class.
  for (int k = 0; k < n; ++k) row.activities[k] = &m.RXNACT(classes.String(k));
  row.total = &total;
  // Set last: a row whose memory could not be had stays not found, and Describe looks its elements
  // up again next time.
  row.found = true;
}

}  // namespace configuration_models
}  // namespace

QV_KORRXNCFGMODEL::QV_KORRXNCFGMODEL(bool reg) : Described(false) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNCFGMODEL, QV_KORRXNBASECFGMODEL, "Model KORRXNCFGMODEL")

void QV_KORRXNCFGMODEL::Construct() {
  QV_KORRXNBASECFGMODEL::Construct();
  qv::Own(this, {{RXNACT, "RXNACT"}, {TOTALACT, "TOTALACT"}, {RXNSTATUS, "RXNSTATUS"}});
}

void QV_KORRXNCFGMODEL::SetDims() {
  using namespace configuration_models;
  if (QV_KORRXNBASECFG* cf = Resolved(IRXNCFG)) {
    // Activities go by class, and the total and status by reaction. An unresolved configuration
    // leaves these three as they are, and the base class still sizes its own.
    RXNACT.SetDim(cf->RXNACTDEF);
    TOTALACT.SetDim(cf->RXNSET);
    RXNSTATUS.SetDim(cf->RXNSET);
  }
  QV_KORRXNBASECFGMODEL::SetDims();
}

long QV_KORRXNCFGMODEL::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_KORRXNBASECFGMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    QV_KORRXNBASECFG* cf = qv::rxn::ConfigurationOf(IRXNCFG, Asker{*this});
    if (cf == nullptr) return;
    const JTValue& classes = cf->RXNACTDEF.fv();
    qv::rxn::FixEach(a, 1, RXNACT, classes);
    // The configuration's default activities, twice (the second copy stands).
    for (int ordinal = 2; ordinal <= 3; ++ordinal)
      EachText(classes, [&](const char* c) {
        // Both sides are looked up by class name, and a class absent from either is passed over,
        // so it does not hold up the rest.
        QV_REALVARIABLE* own = Target(RXNACT, c);
        QV_REALVARIABLE* given = Target(cf->RXNACT, c);
        if (own != nullptr && given != nullptr) a(*own, given->Real(), ordinal);
      });
  });
}

double QV_KORRXNCFGMODEL::Prod121832144(QV_StringSetIter& r, int n) {
  using namespace configuration_models;
  // The product with factor n left out, which is its derivative for that factor: activities 2, 3
  // and 5 without the 3 give 10. IRXNCFG is used unchecked, so it must resolve.
  return ActivityProduct(*this, (*IRXNCFG).ACTIVEACT(r.fv()).fv()).Without(n);
}

// Every element an equation names is looked up before the equation is
// stated, so that a missing one ends the operation with its name.
void QV_KORRXNCFGMODEL::Describe(qv::Walker& w) {
  using namespace configuration_models;
  using qv::formula::V;
  QV_KORRXNBASECFG* cf = qv::rxn::ConfigurationOf(IRXNCFG, Asker{*this});
  if (cf == nullptr) return;
  w.Group(2, [&] {
    const JTValue& reactions = cf->RXNSET.fv();
    activityLinks.Begin(w, reactions.SetSize(), cf);
    int row = 0;
    EachText(reactions, [&](const char* r) {
      // row moves on before any return below, so each reaction keeps its place among the rows,
      // whether or not its elements were found.
      qv::rxn::ActivityRow* kept = activityLinks.At(row++);
      if (kept != nullptr && kept->found)
        return w.Eq(kSites[At::TotalActivity], V(*kept->total) - KeptActivityProduct(*kept));
      QV_REALVARIABLE* total = Element(TOTALACT, Asking::Evaluating, r);
      QV_STRINGSET* active = Element(cf->ACTIVEACT, Asking::Evaluating, r);
      if (total == nullptr || active == nullptr) return;
      const JTValue& classes = active->fv();
      for (int k = 0; k < classes.SetSize(); ++k) {
        const char* c = classes.String(k);
        // An activity class outside RXNACTDEF has no activity to multiply.
        if (!cf->RXNACTDEF.Contains(c))
          return w.Fail(qv::kFaultResult,
                        "%s: activity class \"%s\" of reaction %s (ACTIVEACT) is not in RXNACTDEF of %s",
                        qv::rxn::Label(*this).text, c, r, qv::rxn::Label(*cf).text);
        // Membership in RXNACTDEF does not prove the element is there: SetDims leaves RXNACT as it
        // was when the configuration does not resolve.
        if (Element(RXNACT, Asking::Evaluating, c) == nullptr) return;
      }
      if (kept != nullptr) KeepActivities(*kept, *this, *total, classes);
      w.Eq(kSites[At::TotalActivity], V(*total) - ActivityProduct(*this, classes));
    });
  });
}

QV_EXPORT_MODEL(KORRXNCFGMODEL)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORRXNCFGMODEL)

// ---- QV_KORRXNBASEMODEL -----------------------------------------------------------

QV_KORRXNBASEMODEL::QV_KORRXNBASEMODEL(bool reg) : NoEquations(false), ICFG(true), T(true), P(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNBASEMODEL, QV_GENERICMODEL, "Model KORRXNBASEMODEL")

void QV_KORRXNBASEMODEL::Construct() {
  QV_GENERICMODEL::Construct();
  IRXNCFG.AddProperty(this, "IRXNCFG", nullptr, 0, false);
  qv::Own(this, {{ICFG, "ICFG", "KOR internal parameter; do not modify."},
                 {T, "T", "Temperature"},
                 {P, "P", "Pressure"},
                 {Z, "Z", "Mole fraction"},
                 {RHO, "RHO", "Mixed molar density"},
                 {MW, "MW", "Total molar weight"},
                 {HOLDUP, "HOLDUP", "Holdup for each phase"},
                 {CATEFF, "CATEFF", "Catalyst efficiency for each phase"},
                 {K, "K", "Rate constant"},
                 {KREV, "KREV", "Reverse reaction rate constant"},
                 {KEQ, "KEQ", "Equilibrium constant"},
                 {LNKEQ, "LNKEQ", "Natural log of equilibrium constant"},
                 {DRVFORCETERM, "DRVFORCETERM"},
                 {DRVFORCETERMREV, "DRVFORCETERMREV"},
                 {RATE, "RATE", "Reaction rate"},
                 {COMPRATE, "COMPRATE", "Species net generation rate"}});
}

void QV_KORRXNBASEMODEL::SetDims() {
  using namespace configuration_models;
  if (QV_KORRXNBASECFG* cf = Resolved(IRXNCFG)) {
    QV_STRINGSET& components = *ComponentList();
    Z.SetDim(cf->ACTIVEPHASE, components);
    qv::props::SizeOver(cf->ACTIVEPHASE, RHO, MW, HOLDUP, CATEFF);
    qv::props::SizeOver(cf->RXNSET, K, KREV, KEQ, LNKEQ, DRVFORCETERM, DRVFORCETERMREV, RATE);
    COMPRATE.SetDim(cf->ACTIVEPHASE, components);
  }
  QV_GENERICMODEL::SetDims();
}

long QV_KORRXNBASEMODEL::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    QV_KORRXNBASECFG* cf = qv::rxn::ConfigurationOf(IRXNCFG, Asker{*this});
    if (cf == nullptr) return;
    const JTValue& phases = cf->ACTIVEPHASE.fv();
    const JTValue& reactions = cf->RXNSET.fv();
    const JTValue& components = ComponentList().fv();
    // Each phase starts with equal fractions that add up to 1, 0.25 each for 4 components. The
    // test on n keeps an empty list from a division by zero.
    if (const int n = components.SetSize(); n > 0)
      EachText(phases, [&](const char* p) {
        EachText(components, [&](const char* j) {
          if (QV_MOLEFRACTION* z = Target(Z, p, j)) a(*z, 1.0 / n, 1);
        });
      });
    qv::rxn::ValueEach(a, 2, 0, HOLDUP, phases);
    // CATEFF is the one array fixed here; it is fixed first and then given the value 1.
    qv::rxn::FixEach(a, 3, CATEFF, phases);
    qv::rxn::ValueEach(a, 4, 1, CATEFF, phases);
    // The reverse constant and its driving force both start at 0, so a product of the two is 0
    // until other values are set.
    qv::rxn::ValueEach(a, 5, 0, KREV, reactions);
    qv::rxn::ValueEach(a, 6, 0, DRVFORCETERMREV, reactions);
  });
}

QV_EXPORT_MODEL(KORRXNBASEMODEL)

// ---- QV_KORRXNCONTAINER -----------------------------------------------------------

QV_KORRXNCONTAINER::QV_KORRXNCONTAINER(bool reg) : NoEquations(false), QV_IRXNCFGMODEL_SET1(true), IMAXCFGS(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNCONTAINER, QV_GENERICMODEL, "Model KORRXNCONTAINER")

void QV_KORRXNCONTAINER::Construct() {
  QV_GENERICMODEL::Construct();
  qv::Own(this, {{QV_IRXNCFGMODEL_SET1, "QV_IRXNCFGMODEL_SET1"}});
  IRXNCFGMODEL.AddProperty(this, "IRXNCFGMODEL", nullptr, 0, false);
  IRXNMODEL.AddProperty(this, "IRXNMODEL", nullptr, 0, false);
  qv::Own(this, {{IMAXCFGS, "IMAXCFGS"}});
}

// Whatever array is linked is sized through its base: it may hold base
// models (the default), configuration models, or be one the host made.
void QV_KORRXNCONTAINER::SetDims() {
  // No link, or a link to something that is not an array, is passed over without a report, and the
  // base class still does its sizing.
  QV_Type* linked = IRXNCFGMODEL.VirtualLink();
  if (auto* models = linked != nullptr && linked->IsAnArray() ? dynamic_cast<QV_BASE_I*>(linked) : nullptr)
    models->SetDim(QV_IRXNCFGMODEL_SET1);
  QV_GENERICMODEL::SetDims();
}

long QV_KORRXNCONTAINER::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    // SetDims sizes the linked array with this set, so IMAXCFGS governs how many models it holds.
    // The two passes build the set from the same range and differ only in the last argument.
    for (int pass = 0; pass < 2; ++pass)
      a.InitialiseSet(*this, QV_IRXNCFGMODEL_SET1, qv::rxn::Range(IMAXCFGS.fv()), 1, pass);
  });
}

QV_EXPORT_MODEL(KORRXNCONTAINER)
