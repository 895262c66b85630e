#include "models/reactions/config/Configuration.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "identity/ModelExports.h"
#include "models/reactions/config/Lookups.h"

using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::Range;

namespace {

// Names compare as the case's names do, without regard to case. Keyed by
// the names' own texts, not std::string, whose out-of-line code allocates
// with the process's operators.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
struct FoldedHash {
  std::size_t operator()(const char* name) const {
    std::size_t hash = 2166136261u;
    for (; *name != '\0'; ++name) hash = (hash ^ static_cast<unsigned char>(Folded(*name))) * 16777619u;
    return hash;
  }
};
struct FoldedEqual {
  bool operator()(const char* a, const char* b) const {
    for (; *a != '\0' && Folded(*a) == Folded(*b); ++a, ++b) {
    }
    return Folded(*a) == Folded(*b);
  }
};

// A case addresses a reaction's elements by paths whose indices are joined
// by "," and whose steps by ".": a reaction named with either could not be
// reached, so it is refused where it is declared.
void RefuseUnaddressableNames(const QV_KORRXNBASECFG& cf) {
  qv::rxn::EachText(cf.RXNSET.fv(), [&](const char* r) {
    if (const char* at = std::strpbrk(r, ".,"))
      qv::ReportFault(
          "%s: reaction name \"%s\" in RXNSET contains \"%c\", which separates the steps or indices of "
          "a case's paths: rename the reaction without \".\" or \",\"",
          qv::rxn::Label(cf).text, r, *at);
  });
}

// A concentration type names a phase first, of the values the reactions'
// PHASE takes: another text would fail only in the reaction model, as an
// element its arrays lack. (The basis is refused by its converter, which
// names the nine.)
void RefuseUnknownConcentrationPhases(QV_KORRXNBASECFG& cf) {
  const QV_RXNPHASEDEF phase(false);
  const QV_Value& valid = *phase.QV_DefaultVALID();
  qv::rxn::EachInteger(cf.CONCTYPESET.fv(), [&](int d) {
    const QV_STRINGPARAMETER* given = qv::rxn::Target(cf.ACTIVECONCTYPE, d, 1);
    if (given == nullptr || *given->fv() == '\0') return;  // not given yet
    if (!valid.Contains(given->fv()))
      qv::ReportFault(
          "%s: ACTIVECONCTYPE(%d, 1) is \"%s\", which is not one of the phases %s: give the phase "
          "there and the basis in ACTIVECONCTYPE(%d, 2)",
          qv::rxn::Label(cf).text, d, given->fv(), valid.ToText(), d);
  });
}

}  // namespace

// ---- QV_KORRXNBASECFG -------------------------------------------------------------

QV_KORRXNBASECFG::QV_KORRXNBASECFG(bool reg)
    : NoEquations(false),
      ACTIVEPHASE(true),
      RXNSET(true),
      CLSSET(true),
      RXNLISTSET(true),
      CONCTYPESET(true),
      NRXN(true),
      NCLS(true),
      NCONCTYPE(true),
      QV_RXNLIST_SET1(true),
      QV_ACTIVECLS_SET1(true),
      QV_RXNCLS_SET2(true),
      QV_ACTIVECONCTYPE_SET1(true),
      QV_ACTIVECONCTYPE_SET2(true),
      RXNACTDEF(true),
      defaultComponents_(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNBASECFG, QV_KORRXNATTRDEF, "Structure KORRXNBASECFG")

void QV_KORRXNBASECFG::Construct() {
  QV_KORRXNATTRDEF::Construct();
  qv::Own(this, {{ACTIVEPHASE, "ACTIVEPHASE", "list of active phases"},
                 {RXNSET, "RXNSET", "set for reaction names"},
                 {CLSSET, "CLSSET", "set for active classes "},
                 {RXNLISTSET, "RXNLISTSET", "set for reaction list"},
                 {CONCTYPESET, "CONCTYPESET", "set for conctype"},
                 {NRXN, "NRXN", "Total number of reaction"},
                 {NCLS, "NCLS", "Total number of active kinetic classes"},
                 {NCONCTYPE, "NCONCTYPE", "Total number of Conc"},
                 {CSTOICH, "CSTOICH"},
                 {QV_RXNLIST_SET1, "QV_RXNLIST_SET1"},
                 {RXNLIST, "RXNLIST"},
                 {QV_ACTIVECLS_SET1, "QV_ACTIVECLS_SET1"},
                 {ACTIVECLS, "ACTIVECLS"},
                 {QV_RXNCLS_SET2, "QV_RXNCLS_SET2"},
                 {RXNCLS, "RXNCLS"},
                 {QV_ACTIVECONCTYPE_SET1, "QV_ACTIVECONCTYPE_SET1"},
                 {QV_ACTIVECONCTYPE_SET2, "QV_ACTIVECONCTYPE_SET2"},
                 {ACTIVECONCTYPE, "ACTIVECONCTYPE"},
                 {CLSCONCTYPE, "CLSCONCTYPE"},
                 {RXNCONCTYPE, "RXNCONCTYPE"},
                 {RXNACTDEF, "RXNACTDEF", "Reaction activity classes"},
                 {RXNACT, "RXNACT", "default Reaction activity value"},
                 {ACTIVEACT, "ACTIVEACT", "Active Activity classes for each reaction"}});
}

QV_COMPONENTLISTNAME& QV_KORRXNBASECFG::Components() {
  QV_COMPONENTLISTNAME* given = FindComponentList();
  return given != nullptr ? *given : defaultComponents_;
}

void QV_KORRXNBASECFG::SetDims() {
  CSTOICH.SetDim(ACTIVEPHASE, *Components());
  RXNLIST.SetDim(QV_RXNLIST_SET1);
  ACTIVECLS.SetDim(QV_ACTIVECLS_SET1);
  RXNCLS.SetDim(RXNSET, QV_RXNCLS_SET2);
  ACTIVECONCTYPE.SetDim(QV_ACTIVECONCTYPE_SET1, QV_ACTIVECONCTYPE_SET2);
  CLSCONCTYPE.SetDim(CLSSET);
  RXNCONCTYPE.SetDim(RXNSET);
  RXNACT.SetDim(RXNACTDEF);
  ACTIVEACT.SetDim(RXNSET);
  QV_KORRXNATTRDEF::SetDims();
}

long QV_KORRXNBASECFG::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_KORRXNATTRDEF>(*this, level, second, [&](const qv::Assigner& a) {
    auto sets = [&](int pass) {
      a.InitialiseSet(*this, QV_RXNLIST_SET1, Range(NRXN.fv()), 1, pass);
      a.InitialiseSet(*this, QV_ACTIVECLS_SET1, Range(NCLS.fv()), 2, pass);
      a.InitialiseSet(*this, QV_RXNCLS_SET2, Range(2), 3, pass);
      a.InitialiseSet(*this, QV_ACTIVECONCTYPE_SET1, Range(NCONCTYPE.fv()), 4, pass);
      a.InitialiseSet(*this, QV_ACTIVECONCTYPE_SET2, Range(2), 5, pass);
    };
    auto statements = [&] {
      a(CLSSET, Range(NCLS.fv()), 6);
      a(CONCTYPESET, Range(NCONCTYPE.fv()), 7);
      a(NRXN, RXNSET.Size(), 8);
      a(RXNLISTSET, Range(NRXN.fv()), 9);
      qv::rxn::ValueEach(a, 10, 1, RXNACT, RXNACTDEF.fv());
      qv::rxn::FixEach(a, 11, RXNACT, RXNACTDEF.fv());
    };
    qv::rxn::AroundInternalSets(sets, statements);
    RefuseUnaddressableNames(*this);
    RefuseUnknownConcentrationPhases(*this);
  });
}

QV_EXPORT_STRUCTURE(KORRXNBASECFG)

// ---- QV_KORRXNCFG -----------------------------------------------------------------

namespace {

bool IsKineticClass(const char* name) {
  static const char* const kClasses[] = {"PowerLaw", "LHHW", "GLHHW", "Equil"};
  for (const char* c : kClasses)
    if (std::strcmp(name, c) == 0) return true;
  return false;
}

}  // namespace

QV_KORRXNCFG::QV_KORRXNCFG(bool reg) : NoEquations(false), ID(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNCFG, QV_KORRXNBASECFG, "Structure KORRXNCFG")

void QV_KORRXNCFG::Construct() {
  QV_KORRXNBASECFG::Construct();
  qv::Own(this, {{ID, "ID"}, {CLSPARAM, "CLSPARAM"}, {RXNPARAM, "RXNPARAM"}});
}

void QV_KORRXNCFG::SetDims() {
  CLSPARAM.SetDim(CLSSET);
  RXNPARAM.SetDim(RXNSET);
  QV_KORRXNBASECFG::SetDims();
}

const QV_SetValue& QV_KORRXNCFG::UnionFn117651568() {
  activePhases_.SetEmptySet(true);
  qv::rxn::EachText(RXNSET.fv(), [&](const char* r) {
    if (QV_KORRXNPARAMUNION* p = qv::rxn::Target(RXNPARAM, r)) activePhases_ += p->PHASE.fv();
  });
  return activePhases_;
}

// Statements 2 to 4: each class's kind into its parameters, each listed
// reaction's class and subclass into its own. An entry not given yet (an
// empty name) is skipped; one that names what the configuration does not
// hold is a fault.
void QV_KORRXNCFG::ClassStatements(const qv::Assigner& a) {
  qv::rxn::EachInteger(CLSSET.fv(), [&](int c) {
    QV_KORCLSPARAMUNION* parameters = qv::rxn::Target(CLSPARAM, c);
    QV_STRINGPARAMETER* kind = qv::rxn::Target(ACTIVECLS, c);
    if (parameters == nullptr || kind == nullptr) return;
    a(parameters->RXNCLASS, kind->fv(), 2);
    // The copy is not checked against RXNCLASS's valid values: a misspelt
    // class would leave its reactions without a rate model, unsaid.
    if (*kind->fv() != '\0' && !IsKineticClass(kind->fv()))
      qv::ReportFault("%s: ACTIVECLS(%d) is \"%s\", which is none of \"PowerLaw\", \"LHHW\", \"GLHHW\" and \"Equil\"",
                      qv::rxn::Label(*this).text, c, kind->fv());
  });
  qv::rxn::EachInteger(RXNLISTSET.fv(), [&](int i) {
    QV_STRINGPARAMETER* listed = qv::rxn::Target(RXNLIST, i);
    if (listed == nullptr || *listed->fv() == '\0') return;
    char what[96];
    std::snprintf(what, sizeof what, "RXNLIST(%d)", i);
    const char* r = listed->fv();
    QV_KORRXNPARAMUNION* parameters = qv::rxn::ReactionParameters(*this, r, Asker{*this, what}, Asking::Assigning);
    if (parameters == nullptr) return;
    QV_INTEGERPARAMETER* cls = qv::rxn::Target(RXNCLS, r, 1);
    QV_INTEGERPARAMETER* subclass = qv::rxn::Target(RXNCLS, r, 2);
    if (cls == nullptr || subclass == nullptr) return;
    std::snprintf(what, sizeof what, "RXNCLS(%s, 1)", r);
    if (!CLSSET.Contains(cls->fv())) {
      qv::ReportFault("%s: %s is %d, which is not in CLSSET (1 to NCLS = %d)", qv::rxn::Label(*this).text, what,
                      cls->fv(), NCLS.fv());
      return;
    }
    if (QV_STRINGPARAMETER* kind = qv::rxn::Target(ACTIVECLS, cls->fv())) a(parameters->RXNCLASS, kind->fv(), 3);
    a(parameters->ISUBCLS, subclass->fv(), 4);
  });
}

// Each reaction of RXNSET once in RXNLIST: one left out gets no class, no
// rate model and no rate equation, and the system would come out with a
// free variable and no word of why. Asked by the reaction model once the
// case is read: while it is read, entries not given yet are empty.
bool QV_KORRXNBASECFG::ListsEachReactionOnce() {
  const long faults = qv::FaultCount();
  const JTValue& list = RXNLISTSET.fv();
  auto listed = [&](int k) -> const char* {
    QV_STRINGPARAMETER* entry = qv::rxn::Target(RXNLIST, list.Integer(k));
    return entry != nullptr ? entry->fv() : nullptr;
  };
  // Each name's first entry, by its folded form: a case of n reactions is
  // checked in about n, not n * n.
  std::unordered_map<const char*, int, FoldedHash, FoldedEqual> first;
  for (int k = 0; k < list.SetSize(); ++k) {
    const char* r = listed(k);
    if (r == nullptr) return true;  // not sized: nothing listed to check
    const auto entry = first.emplace(r, k);
    if (!entry.second && *r != '\0')
      qv::ReportFault(
          "%s: RXNLIST(%d) names reaction \"%s\" again (RXNLIST(%d) names it): list each reaction of "
          "RXNSET once in RXNLIST",
          qv::rxn::Label(*this).text, list.Integer(k), r, list.Integer(entry.first->second));
  }
  qv::rxn::EachText(RXNSET.fv(), [&](const char* r) {
    if (first.count(r) != 0) return;
    qv::ReportFault(
        "%s: reaction \"%s\" of RXNSET is not in RXNLIST, so it has no class and no rate: list each "
        "reaction of RXNSET once in RXNLIST (NRXN = %d entries)",
        qv::rxn::Label(*this).text, r, NRXN.fv());
  });
  return qv::FaultCount() == faults;
}

namespace {

// A component list's names as a message gives them ("A, B and C", "A, B, C,
// D, E, F, G, H and 3 more"), in a buffer of the library's own: no
// std::string, whose out-of-line code allocates with the process's
// operators.
struct ListedNames {
  char chars[400] = {};
  explicit ListedNames(const JTValue& set) {
    const int n = set.SetSize(), shown = 8;
    if (n == 0) Add("it holds none");
    for (int k = 0; k < n && k < shown; ++k) {
      if (k > 0) Add(k + 1 == n ? " and " : ", ");
      Add(set.String(k));
    }
    if (n > shown) {
      char more[32];
      std::snprintf(more, sizeof more, " and %d more", n - shown);
      Add(more);
    }
  }
  void Add(const char* part) { std::strncat(chars, part, sizeof chars - std::strlen(chars) - 1); }
};

}  // namespace

// Every component a reaction names must be one of the list's: a reaction's
// field names the component, the reaction and the field, and the names the
// list holds. Only those: whether a name could join the list (a species
// the host knows, not one it holds under another name) is the host's to
// say.
void QV_KORRXNCFG::ComponentsKnown() {
  QV_COMPONENTLISTNAME& components = Components();
  qv::rxn::EachText(RXNSET.fv(), [&](const char* r) {
    QV_KORRXNPARAMUNION* p = qv::rxn::Target(RXNPARAM, r);
    if (p == nullptr) return;
    const struct {
      const char* name;
      const QV_STRINGSET& set;
    } fields[] = {{"ACTIVECOMPS", p->ACTIVECOMPS}, {"REACTANTS", p->REACTANTS}, {"PRODUCTS", p->PRODUCTS}};
    for (const auto& field : fields)
      qv::rxn::EachText(field.set.fv(), [&](const char* j) {
        if (!components.Contains(j))
          qv::ReportFault(
              "%s: %s of reaction \"%s\" names component \"%s\", which is not in the component list (%s): "
              "name one of its components or take it out of %s",
              qv::rxn::Label(*this).text, field.name, r, j, ListedNames(components.fv()).chars, field.name);
      });
  });
}

// Statements 6 to 9: for each reaction whose reverse data are derived, each
// reverse component's exponent is its forward exponent plus its
// stoichiometric coefficient, either part absent where the component is not
// a participant or not an active component.
void QV_KORRXNCFG::ReverseExponents(const qv::Assigner& a) {
  qv::rxn::EachText(RXNSET.fv(), [&](const char* r) {
    QV_KORRXNPARAMUNION* p = qv::rxn::Target(RXNPARAM, r);
    if (p == nullptr || !p->DerivesReverse() || "Equil" == p->RXNCLASS) return;
    QV_SetValue participants(p->REACTANTS.fv());
    participants += p->PRODUCTS.fv();
    qv::rxn::EachText(p->ACTIVECOMPSREV.fv(), [&](const char* j) {
      if (!Components().Contains(j)) return;  // ComponentsKnown says so
      QV_REALVARIABLE* reverse = qv::rxn::Target(p->EXPONENTREV, j);
      if (reverse == nullptr) return;
      const bool participates = qv::rxn::IsInSet(j, participants) != 0;
      const bool active = qv::rxn::IsInSet(j, p->ACTIVECOMPS.fv()) != 0;
      QV_REALVARIABLE* forward = active ? qv::rxn::Target(p->EXPONENT, j) : nullptr;
      QV_REALVARIABLE* coefficient =
          participates ? qv::rxn::Coefficient(*this, p->PHASE.fv(), j, r, Asker{*this}, Asking::Assigning) : nullptr;
      if ((active && forward == nullptr) || (participates && coefficient == nullptr)) return;
      if (participates && active)
        a(*reverse, coefficient->Real() + forward->Real(), 6);
      else if (participates)
        a(*reverse, coefficient->Real(), 7);
      else if (active)
        a(*reverse, forward->Real(), 8);
      else
        a(*reverse, 0.0, 9);
    });
  });
}

long QV_KORRXNCFG::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_KORRXNBASECFG>(*this, level, second, [&](const qv::Assigner& a) {
    a(ID, "KOR", 1);
    ClassStatements(a);
    a(ACTIVEPHASE, UnionFn117651568(), 5);
    ComponentsKnown();
    ReverseExponents(a);
  });
}

QV_EXPORT_STRUCTURE(KORRXNCFG)
