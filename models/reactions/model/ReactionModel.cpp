#include "models/reactions/model/ReactionModel.h"

#include <limits>

#include "identity/ModelExports.h"

using qv::formula::Sum;
using qv::formula::V;
using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::Element;
using qv::rxn::Target;

namespace {

enum class At { MolarWeight = 1, Generation };
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::MolarWeight, qv::kUnnamed),
    qv::EquationRow(At::Generation, qv::kUnnamed),
};
constexpr qv::Sites<At> kSites{kRows};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Σ_i Z(p, i) over `list`.
auto Fractions(QV_KORRXNMODEL& m, const char* p, const JTValue& list) {
  return Sum(list, [&m, p](const char* i) { return V(m.Z(p, i)); });
}

// Σ_c MWS(c)·Z(p, c) over `weighed`, the components of the configuration
// model's list that are in the model's.
auto Weights(QV_KORRXNMODEL& m, QV_KORRXNBASECFGMODEL& cfg, const char* p, const JTValue& weighed) {
  return Sum(weighed, [&m, &cfg, p](const char* c) { return V(cfg.MWS(c)) * V(m.Z(p, c)); });
}

// Σ_r (TOTALACT(r)·RATE(r))·COEF(r) over the reactions of CSTOICH(p, i).
auto Generated(QV_KORRXNMODEL& m, QV_KORRXNCFGMODEL& cfg, QV_CSTOICHPARAM& stoichiometry) {
  return Sum(stoichiometry.ACTIVERXN.fv(), [&m, &cfg, &stoichiometry](const char* r) {
    return (V(cfg.TOTALACT(r)) * V(m.RATE(r))) * V(stoichiometry.COEF(r));
  });
}

// Whether every element the molar weight of phase p names is there; a
// fault names the first that is not.
bool HasWeightTerms(QV_KORRXNMODEL& m, QV_KORRXNBASECFGMODEL& cfg, const char* p, const JTValue& list,
                    const JTValue& weighed) {
  if (Element(m.MW, Asking::Evaluating, p) == nullptr) return false;
  for (int k = 0; k < list.SetSize(); ++k)
    if (Element(m.Z, Asking::Evaluating, p, list.String(k)) == nullptr) return false;
  for (int k = 0; k < weighed.SetSize(); ++k)
    if (Element(cfg.MWS, Asking::Evaluating, weighed.String(k)) == nullptr) return false;
  return true;
}

// CSTOICH(p, i) when every element its generation rate names is there;
// else null after a fault that names the first missing.
QV_CSTOICHPARAM* GenerationTerms(QV_KORRXNMODEL& m, QV_KORRXNBASECFG& cf, QV_KORRXNCFGMODEL& cfg, const char* p,
                                 const char* i) {
  QV_CSTOICHPARAM* stoichiometry = qv::rxn::Stoichiometry(cf, p, i, Asker{m});
  if (stoichiometry == nullptr || Element(m.COMPRATE, Asking::Evaluating, p, i) == nullptr ||
      Element(m.HOLDUP, Asking::Evaluating, p) == nullptr)
    return nullptr;
  const JTValue& reactions = stoichiometry->ACTIVERXN.fv();
  for (int k = 0; k < reactions.SetSize(); ++k) {
    const char* r = reactions.String(k);
    if (Element(cfg.TOTALACT, Asking::Evaluating, r) == nullptr || Element(m.RATE, Asking::Evaluating, r) == nullptr ||
        Element(stoichiometry->COEF, Asking::Evaluating, r) == nullptr)
      return nullptr;
  }
  return stoichiometry;
}

// Keeps in `row` what GenerationTerms found for CSTOICH(p, i); nothing
// kept when there is no memory for it.
void KeepGeneration(qv::rxn::GenerationRow& row, QV_KORRXNMODEL& m, QV_KORRXNCFGMODEL& cfg,
                    QV_CSTOICHPARAM& stoichiometry, const char* p, const char* i) {
  const JTValue& reactions = stoichiometry.ACTIVERXN.fv();
  const int n = reactions.SetSize();
  if (!row.terms.Make(n)) return;
  for (int k = 0; k < n; ++k) {
    const char* r = reactions.String(k);
    row.terms[k] = qv::rxn::GenerationTerm{&cfg.TOTALACT(r), &m.RATE(r), &stoichiometry.COEF(r)};
  }
  row.compRate = &m.COMPRATE(p, i);
  row.holdup = &m.HOLDUP(p);
  row.found = true;
}

// Generated over the terms a row keeps.
auto KeptGenerated(const qv::rxn::GenerationRow& row) {
  const int n = row.terms.Count();
  const qv::rxn::GenerationTerm* terms = n > 0 ? &row.terms[0] : nullptr;
  return qv::rxn::KeptSum(
      n, [terms](int k) { return (V(*terms[k].activity) * V(*terms[k].rate)) * V(*terms[k].coefficient); });
}

// The components of the configuration model's list that are also in the
// model's, in the configuration model's order.
JTValue Weighed(QV_KORRXNBASECFGMODEL& cfg, const JTValue& list) {
  JTValue weighed = cfg.ComponentList().fv();
  weighed *= list;
  return weighed;
}

}  // namespace

QV_KORRXNMODEL::QV_KORRXNMODEL(bool reg) : Described(false), IDRVFORCE(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNMODEL, QV_KORRXNBASEMODEL, "Model KORRXNMODEL")

void QV_KORRXNMODEL::Construct() {
  QV_KORRXNBASEMODEL::Construct();
  qv::Own(this, {{IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {DRVFORCE, "DRVFORCE"},
                 {IDRVFORCE, "IDRVFORCE"},
                 {CLSDIST, "CLSDIST"},
                 {RXNDIST, "RXNDIST"}});
}

void QV_KORRXNMODEL::SetDims() {
  if (IRXNCFG.Dereference() != nullptr) {
    QV_KORRXNBASECFG& cf = *IRXNCFG;
    DRVFORCE.SetDim(cf.CONCTYPESET);
    CLSDIST.SetDim(cf.CLSSET);
    RXNDIST.SetDim(cf.RXNSET);
  }
  QV_KORRXNBASEMODEL::SetDims();
}

// The wiring: each converter its phase and basis, each holder and
// dispatcher the configuration, each holder its class, each listed
// reaction's dispatcher its reaction, class, subclass and concentration type.
long QV_KORRXNMODEL::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_KORRXNBASEMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    if (IRXNCFG.Dereference() == nullptr) return;
    QV_KORRXNBASECFG& cf = *IRXNCFG;
    const char* name = qv::rxn::StructureName(IRXNCFG);
    qv::rxn::EachInteger(cf.CONCTYPESET.fv(), [&](int d) {
      QV_MF2CONC* converter = Target(DRVFORCE, d);
      if (converter == nullptr) return;
      if (QV_STRINGPARAMETER* basis = Target(cf.ACTIVECONCTYPE, d, 2)) a(converter->CBASIS, basis->fv(), 1);
      if (QV_STRINGPARAMETER* phase = Target(cf.ACTIVECONCTYPE, d, 1)) a(converter->PHASE, phase->fv(), 2);
    });
    a(IDRVFORCE.IRXNCFG, name, 3);
    qv::rxn::EachElement(CLSDIST, cf.CLSSET.fv(), [&](QV_KORCLSDISTUNION& holder) { a(holder.IRXNCFG, name, 4); });
    qv::rxn::EachElement(RXNDIST, cf.RXNSET.fv(),
                         [&](QV_KORRXNDISTUNION& dispatcher) { a(dispatcher.IRXNCFG, name, 5); });
    qv::rxn::EachInteger(cf.CLSSET.fv(), [&](int c) {
      QV_KORCLSDISTUNION* holder = Target(CLSDIST, c);
      if (holder == nullptr) return;
      a(holder->ICLS, c, 6);
      if (QV_INTEGERPARAMETER* type = Target(cf.CLSCONCTYPE, c)) a(holder->ICLSCONCTYPE, type->fv(), 7);
    });
    qv::rxn::EachInteger(cf.RXNLISTSET.fv(), [&](int n) {
      QV_STRINGPARAMETER* listed = Target(cf.RXNLIST, n);
      if (listed == nullptr) return;
      // An entry left empty names no reaction; a name outside RXNSET is a fault.
      const char* r = listed->fv();
      if (r == nullptr || *r == '\0') return;
      if (!cf.RXNSET.Contains(r))
        return qv::ReportFault("%s: RXNLIST(%d) names reaction \"%s\", which is not in RXNSET of %s",
                               qv::rxn::Label(*this).text, n, r, qv::rxn::Label(cf).text);
      QV_KORRXNDISTUNION* dispatcher = Target(RXNDIST, r);
      if (dispatcher == nullptr) return;
      a(dispatcher->IRXN, r, 8);
      if (QV_INTEGERPARAMETER* cls = Target(cf.RXNCLS, r, 1)) a(dispatcher->ICLS, cls->fv(), 9);
      if (QV_INTEGERPARAMETER* subclass = Target(cf.RXNCLS, r, 2)) a(dispatcher->ISUBCLS, subclass->fv(), 10);
      if (QV_INTEGERPARAMETER* type = Target(cf.RXNCONCTYPE, r)) a(dispatcher->IRXNCONCTYPE, type->fv(), 11);
    });
  });
}

void QV_KORRXNMODEL::Describe(qv::Walker& w) {
  QV_KORRXNBASECFG* cf = qv::rxn::ConfigurationOf(IRXNCFG, Asker{*this});
  if (cf == nullptr) return;
  w.At(qv::Walker::When::Counting, [&] { cf->ListsEachReactionOnce(); });
  const JTValue& phases = cf->ACTIVEPHASE.fv();
  const JTValue& list = ComponentList().fv();
  // ICFG is checked once, so that its fault is said once for both groups.
  if (qv::rxn::ConfigurationModelAt(IRXNCFGMODEL, ICFG.fv(), Asker{*this}) == nullptr) return;
  // MW(p)·Σ_i Z(p, i) − Σ_c MWS(c)·Z(p, c): a component outside the
  // configuration model's list counts in the fractions, not in the weight.
  w.Group(6, [&] {
    auto* cfg = qv::rxn::ConfigurationModel<QV_KORRXNBASECFGMODEL>(IRXNCFGMODEL, ICFG.fv(), Asker{*this});
    if (cfg == nullptr) return;
    const JTValue weighed = Weighed(*cfg, list);
    qv::rxn::EachText(phases, [&](const char* p) {
      if (HasWeightTerms(*this, *cfg, p, list, weighed))
        w.Eq(kSites[At::MolarWeight], V(MW(p)) * Fractions(*this, p, list) - Weights(*this, *cfg, p, weighed));
    });
  });
  // COMPRATE(p, i) − HOLDUP(p)·Σ_r (TOTALACT(r)·RATE(r))·COEF(r).
  // The rows' lookups are kept (GenerationLinks), in the order of the walk.
  w.Group(7, [&] {
    auto* cfg = qv::rxn::ConfigurationModel<QV_KORRXNCFGMODEL>(IRXNCFGMODEL, ICFG.fv(), Asker{*this});
    if (cfg == nullptr) return;
    generationLinks.Begin(w, list.SetSize() * phases.SetSize(), cf, cfg);
    int row = 0;
    qv::rxn::EachText(list, [&](const char* i) {
      qv::rxn::EachText(phases, [&](const char* p) {
        qv::rxn::GenerationRow* kept = generationLinks.At(row++);
        if (kept != nullptr && kept->found)
          return w.Eq(kSites[At::Generation], V(*kept->compRate) - V(*kept->holdup) * KeptGenerated(*kept));
        if (QV_CSTOICHPARAM* stoichiometry = GenerationTerms(*this, *cf, *cfg, p, i)) {
          if (kept != nullptr) KeepGeneration(*kept, *this, *cfg, *stoichiometry, p, i);
          w.Eq(kSites[At::Generation], V(COMPRATE(p, i)) - V(HOLDUP(p)) * Generated(*this, *cfg, *stoichiometry));
        }
      });
    });
  });
}

double QV_KORRXNMODEL::Sigma122100200(QV_StringSetIter& phase) {
  const JTValue& list = ComponentList().fv();
  for (int k = 0; k < list.SetSize(); ++k)
    if (Element(Z, Asking::Evaluating, phase.fv(), list.String(k)) == nullptr) return kNaN;
  return Fractions(*this, phase.fv(), list).Value();
}

double QV_KORRXNMODEL::Sigma122100792(QV_StringSetIter& phase) {
  auto* cfg = qv::rxn::ConfigurationModel<QV_KORRXNBASECFGMODEL>(IRXNCFGMODEL, ICFG.fv(), Asker{*this});
  if (cfg == nullptr) return kNaN;
  const JTValue& list = ComponentList().fv();
  const JTValue weighed = Weighed(*cfg, list);
  if (!HasWeightTerms(*this, *cfg, phase.fv(), list, weighed)) return kNaN;
  return Weights(*this, *cfg, phase.fv(), weighed).Value();
}

double QV_KORRXNMODEL::Sigma122103184(QV_StringSetIter& component, QV_StringSetIter& phase) {
  QV_KORRXNBASECFG* cf = qv::rxn::ConfigurationOf(IRXNCFG, Asker{*this});
  auto* cfg = qv::rxn::ConfigurationModel<QV_KORRXNCFGMODEL>(IRXNCFGMODEL, ICFG.fv(), Asker{*this});
  if (cf == nullptr || cfg == nullptr) return kNaN;
  QV_CSTOICHPARAM* stoichiometry = GenerationTerms(*this, *cf, *cfg, phase.fv(), component.fv());
  if (stoichiometry == nullptr) return kNaN;
  return Generated(*this, *cfg, *stoichiometry).Value();
}

QV_EXPORT_MODEL(KORRXNMODEL)
