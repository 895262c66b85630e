// A reactor for one rate law, as the tests build it: the reaction-model
// interface (state and results), the configuration model, one concentration
// converter per concentration type whose concentrations CONC the test
// gives, one holder per kinetic class with the adsorption models of a
// GLHHW class, and the rate model of the configuration's first listed
// reaction as LAW. The rate and adsorption models find everything by name,
// as they do under the library's reaction model.
#pragma once

#include <string>

#include "../reaction_config/Fixture.h"
#include "../reaction_model/Tree.h"
#include "models/reactions/rates/Glhhw.h"
#include "models/reactions/rates/Lhhw.h"
#include "models/reactions/rates/PowerLaw.h"
#include "support/Harness.h"

namespace ratetest {

using rxncfgtest::json;

// A converter that only holds concentrations (the test fixes them).
class Converter : public qv::rxn::NoEquations<Converter, QV_GENERICMODEL> {
 public:
  explicit Converter(bool reg = true) : NoEquations(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    qv::Own(this, {{CONC, "CONC"}});
  }
  void SetDims() override {
    CONC.SetDim(*ComponentList());
    QV_GENERICMODEL::SetDims();
  }
  QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE> CONC;
};

// A kinetic class: its number, and for a GLHHW class one adsorption model
// per subclass.
class ClassHolder : public qv::rxn::NoEquations<ClassHolder, QV_GENERICMODEL> {
 public:
  explicit ClassHolder(bool reg = true) : NoEquations(false), ICLS(true), SUBCLASSES(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    IRXNCFG.AddProperty(this, "IRXNCFG", nullptr, 0, false);
    qv::Own(this, {{ICLS, "ICLS"}, {SUBCLASSES, "SUBCLASSES"}, {GLHHW, "GLHHW"}});
  }
  void SetDims() override {
    GLHHW.SetDim(SUBCLASSES);
    QV_GENERICMODEL::SetDims();
  }
  long ExecuteAssignments(int level, int second) override;

  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> IRXNCFG;
  QV_INTEGERPARAMETER ICLS;
  QV_INTEGERSET SUBCLASSES;
  QV_ARRAY_I<QV_GLHHWCLSDIST, QV_GLHHWCLSDIST> GLHHW;
};

// The reaction model's wiring for the first listed reaction, and the
// classes; ICFG 1 with one configuration model.
template <class R>
void Wire(R& reactor, const qv::Assigner& a);

template <class Law>
class Reactor : public qv::rxn::NoEquations<Reactor<Law>, QV_KORRXNBASEMODEL> {
  using Base = QV_KORRXNBASEMODEL;

 public:
  Reactor()
      : qv::rxn::NoEquations<Reactor<Law>, QV_KORRXNBASEMODEL>(false),
        CONFIGURATIONS(true),
        IRXN(true),
        ICLS(true),
        ISUBCLS(true),
        IRXNCONCTYPE(true) {
    Base::Construct();
    qv::Own(this, {{CONFIGURATIONS, "CONFIGURATIONS"},
                   {IRXNCFGMODEL, "IRXNCFGMODEL"},
                   {DRVFORCE, "DRVFORCE"},
                   {CLSDIST, "CLSDIST"},
                   {IRXN, "IRXN"},
                   {ICLS, "ICLS"},
                   {ISUBCLS, "ISUBCLS"},
                   {IRXNCONCTYPE, "IRXNCONCTYPE"},
                   {LAW, "LAW"}});
  }
  void SetDims() override {
    IRXNCFGMODEL.SetDim(CONFIGURATIONS);
    if (this->IRXNCFG.Dereference() != nullptr) {
      DRVFORCE.SetDim((*this->IRXNCFG).CONCTYPESET);
      CLSDIST.SetDim((*this->IRXNCFG).CLSSET);
    }
    Base::SetDims();
  }
  long ExecuteAssignments(int level, int second) override {
    const long base = Base::ExecuteAssignments(level - 1, second);
    Wire(*this, qv::Assigner(level, second));
    return base;
  }

  QV_INTEGERSET CONFIGURATIONS;
  QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL> IRXNCFGMODEL;
  QV_ARRAY_I<Converter, Converter> DRVFORCE;
  QV_ARRAY_I<ClassHolder, ClassHolder> CLSDIST;
  QV_STRINGPARAMETER IRXN;
  QV_INTEGERPARAMETER ICLS;
  QV_INTEGERPARAMETER ISUBCLS;
  QV_INTEGERPARAMETER IRXNCONCTYPE;
  Law LAW;
};

template <class R>
void Wire(R& m, const qv::Assigner& a) {
  using qv::rxn::Target;
  a(m.ICFG, 1, 1);
  a(m.CONFIGURATIONS, qv::rxn::Range(1), 2);
  if (m.IRXNCFG.Dereference() == nullptr) return;
  QV_KORRXNBASECFG& cf = *m.IRXNCFG;
  qv::rxn::EachInteger(cf.CLSSET.fv(), [&](int c) {
    if (ClassHolder* holder = Target(m.CLSDIST, c)) a(holder->ICLS, c, 3);
  });
  QV_STRINGPARAMETER* first = Target(cf.RXNLIST, 1);
  if (first == nullptr) return;
  const char* r = first->fv();
  a(m.IRXN, r, 4);
  if (QV_INTEGERPARAMETER* cls = Target(cf.RXNCLS, r, 1)) a(m.ICLS, cls->fv(), 5);
  if (QV_INTEGERPARAMETER* sub = Target(cf.RXNCLS, r, 2)) a(m.ISUBCLS, sub->fv(), 6);
  if (QV_INTEGERPARAMETER* type = Target(cf.RXNCONCTYPE, r)) a(m.IRXNCONCTYPE, type->fv(), 7);
}

// The configuration the systems built from now on get, and the factories
// of the reactors: "RX_POWERLAW", "RX_LHHW", "RX_GLHHW". Each settles its
// tree before the host takes it.
void UseConfiguration(const json& values);

// The name of a reactor model with its own configuration `values`: the rate
// law of the class of ACTIVECLS(1) ("PowerLaw", "LHHW" or "GLHHW").
std::string ReactorWith(const json& values);

// One reaction R1 of class `kind` in class 1, concentration type 1 (Vapor,
// Molarity), components A, B, C; `reaction` gives its parameters.
json OneReaction(const char* kind, const json& reaction, const json& extra = json::object());

// The power law's worked reaction: ACTIVECOMPS {A, B}, exponents 1 and 2,
// PRE_EXP 2, ACT_ENERGY 0.01 GJ/kmol, TEMP_EXP 0.5; `extra` adds or replaces.
json WorkedReaction(const json& extra = json::object());

// The reactor's state: T 100 C, concentrations A 2, B 3, C 1 (fixed), and
// `extra` merged in (sections replace sections).
json State(const json& extra = json::object());

// A case of the reactor whose configuration is `configuration`.
inline json Case(const json& configuration, const json& extra = json::object()) {
  json c = State(extra);
  c["model"] = ReactorWith(configuration);
  return c;
}

// The configuration's RXNPARAM(R1), to write what a case cannot.
inline QV_KORRXNPARAMUNION& Parameters() {
  auto* cf = dynamic_cast<QV_KORRXNCFG*>(QV_Host::Instance().FindStructure("IRXNCFG"));
  return cf->RXNPARAM("R1");
}

// A statement of an enclosing level, and the messages a piece of code
// brought: as the reaction model's tests have them.
using treetest::MessagesOf;
using treetest::Write;

}  // namespace ratetest
