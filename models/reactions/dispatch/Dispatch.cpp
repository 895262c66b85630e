#include "models/reactions/dispatch/Dispatch.h"

#include "identity/ModelExports.h"

using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::Range;
using qv::rxn::Target;
using qv::rxn::Truth;

namespace {

// Gives element i of `models` for each i of `members` the configuration
// `name` (statements 7 to 10 of the dispatcher, 2 of the holder).
template <class Array>
void PassConfiguration(const qv::Assigner& a, Array& models, const JTValue& members, const char* name, int ordinal) {
  if (name == nullptr) return;
  qv::rxn::EachElement(models, members, [&](auto& model) { a(model.IRXNCFG, name, ordinal); });
}

}  // namespace

// ---- QV_KORRXNDISTUNION ------------------------------------------------------------

QV_KORRXNDISTUNION::QV_KORRXNDISTUNION(bool reg)
    : NoEquations(false),
      IRXN(true),
      RXNCLASS(true),
      ICLS(true),
      ISUBCLS(true),
      IRXNCONCTYPE(true),
      QV_POWERLAW_SET1(true),
      QV_LHHW_SET1(true),
      QV_GLHHW_SET1(true),
      QV_EQUIL_SET1(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNDISTUNION, QV_GENERICMODEL, "Model KORRXNDISTUNION")

void QV_KORRXNDISTUNION::Construct() {
  QV_GENERICMODEL::Construct();
  const char* internal = "KOR internal parameter; do not modify.";
  qv::Own(this, {{CATEFF, "CATEFF"},
                 {CLSDIST, "CLSDIST"},
                 {DRVFORCE, "DRVFORCE"},
                 {DRVFORCETERM, "DRVFORCETERM"},
                 {DRVFORCETERMREV, "DRVFORCETERMREV"},
                 {HOLDUP, "HOLDUP"},
                 {ICFG, "ICFG"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {K, "K"},
                 {KEQ, "KEQ"},
                 {KREV, "KREV"},
                 {LNKEQ, "LNKEQ"},
                 {MW, "MW"},
                 {P, "P"},
                 {RATE, "RATE"},
                 {RHO, "RHO"},
                 {T, "T"},
                 {Z, "Z"},
                 {IRXNCFG, "IRXNCFG"},
                 {IRXN, "IRXN", internal},
                 {RXNCLASS, "RXNCLASS"},
                 {ICLS, "ICLS", internal},
                 {ISUBCLS, "ISUBCLS", internal},
                 {IRXNCONCTYPE, "IRXNCONCTYPE", internal},
                 {QV_POWERLAW_SET1, "QV_POWERLAW_SET1"},
                 {POWERLAW, "POWERLAW"},
                 {QV_LHHW_SET1, "QV_LHHW_SET1"},
                 {LHHW, "LHHW"},
                 {QV_GLHHW_SET1, "QV_GLHHW_SET1"},
                 {GLHHW, "GLHHW"},
                 {QV_EQUIL_SET1, "QV_EQUIL_SET1"},
                 {EQUIL, "EQUIL"}});
}

void QV_KORRXNDISTUNION::SetDims() {
  POWERLAW.SetDim(QV_POWERLAW_SET1);
  LHHW.SetDim(QV_LHHW_SET1);
  GLHHW.SetDim(QV_GLHHW_SET1);
  EQUIL.SetDim(QV_EQUIL_SET1);
  QV_GENERICMODEL::SetDims();
}

// The class of the reaction decides which one of the four sets holds 1. The
// class is copied between the two initialisations of the sets, and the rate
// model is given the configuration after the second one: only then does the
// array of the copied class hold its element (statements 7 to 10 before it
// would look up an element the set does not hold yet).
long QV_KORRXNDISTUNION::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    struct Kind {
      const char* name;
      QV_INTEGERSET& set;
    };
    const Kind kinds[] = {
        {"PowerLaw", QV_POWERLAW_SET1}, {"LHHW", QV_LHHW_SET1}, {"GLHHW", QV_GLHHW_SET1}, {"Equil", QV_EQUIL_SET1}};
    const auto sets = [&](int pass) {
      int ordinal = 1;
      for (const Kind& k : kinds) a.InitialiseSet(*this, k.set, Range(Truth(k.name == RXNCLASS)), ordinal++, pass);
    };
    sets(0);
    const char* reaction = IRXN.fv();
    if (reaction != nullptr && *reaction != '\0') {
      // A reaction outside RXNSET is a fault; an RXNPARAM not sized yet waits.
      if (IRXNCFG.Dereference() != nullptr)
        if (QV_KORRXNPARAMUNION* prx =
                qv::rxn::ReactionParameters(*IRXNCFG, reaction, Asker{*this, "IRXN"}, Asking::Assigning))
          a(RXNCLASS, prx->RXNCLASS.fv(), 5);
    } else {
      a(RXNCLASS, "", 6);
    }
    sets(1);
    const char* name = qv::rxn::StructureName(IRXNCFG);
    PassConfiguration(a, POWERLAW, QV_POWERLAW_SET1.fv(), name, 7);
    PassConfiguration(a, LHHW, QV_LHHW_SET1.fv(), name, 8);
    PassConfiguration(a, GLHHW, QV_GLHHW_SET1.fv(), name, 9);
    PassConfiguration(a, EQUIL, QV_EQUIL_SET1.fv(), name, 10);
  });
}

QV_EXPORT_MODEL(KORRXNDISTUNION)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_S, QV_KORRXNDISTUNION)

// ---- QV_KORCLSDISTUNION ------------------------------------------------------------

QV_KORCLSDISTUNION::QV_KORCLSDISTUNION(bool reg)
    : NoEquations(false), ICLS(true), ICLSCONCTYPE(true), QV_GLHHW_SET1(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORCLSDISTUNION, QV_GENERICMODEL, "Model KORCLSDISTUNION")

void QV_KORCLSDISTUNION::Construct() {
  QV_GENERICMODEL::Construct();
  const char* internal = "KOR internal parameter; do not modify.";
  qv::Own(this, {{CATEFF, "CATEFF"},
                 {DRVFORCE, "DRVFORCE"},
                 {HOLDUP, "HOLDUP"},
                 {ICFG, "ICFG"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {MW, "MW"},
                 {P, "P"},
                 {RHO, "RHO"},
                 {T, "T"},
                 {Z, "Z"},
                 {IRXNCFG, "IRXNCFG"},
                 {ICLS, "ICLS", internal},
                 {ICLSCONCTYPE, "ICLSCONCTYPE", internal},
                 {QV_GLHHW_SET1, "QV_GLHHW_SET1"},
                 {GLHHW, "GLHHW"}});
}

void QV_KORCLSDISTUNION::SetDims() {
  GLHHW.SetDim(QV_GLHHW_SET1);
  QV_GENERICMODEL::SetDims();
}

// One adsorption model per subclass of a GLHHW class, none for another
// class. A subclass count below 1 gives none: the set is 1..NSUBCLS.
long QV_KORCLSDISTUNION::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    int subclasses = 0;
    // Class 0 is no class: the reaction model has not placed the holder yet.
    if (ICLS.fv() != 0 && IRXNCFG.Dereference() != nullptr)
      if (QV_KORCLSPARAMUNION* cls =
              qv::rxn::ClassParameters(*IRXNCFG, ICLS.fv(), Asker{*this, "ICLS"}, Asking::Assigning))
        subclasses = Truth("GLHHW" == cls->RXNCLASS) * cls->NSUBCLS.fv();
    for (int pass = 0; pass < 2; ++pass) a.InitialiseSet(*this, QV_GLHHW_SET1, Range(subclasses), 1, pass);
    PassConfiguration(a, GLHHW, QV_GLHHW_SET1.fv(), qv::rxn::StructureName(IRXNCFG), 2);
    qv::rxn::EachInteger(QV_GLHHW_SET1.fv(), [&](int s) {
      if (QV_GLHHWCLSDIST* model = Target(GLHHW, s)) a(model->ISUBCLS, s, 3);
    });
  });
}

QV_EXPORT_MODEL(KORCLSDISTUNION)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORCLSDISTUNION)
