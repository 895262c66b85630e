// What a rate law reaches by name or through a reference: its reaction's
// parameters and the reaction model's elements of it, the unit constants and
// inputs, the configuration model and its status of the reaction, the
// holdup and catalyst efficiency of the reaction's phase, and the
// concentrations and exponents of its driving forces.
//
// A rate model keeps them (Links) from one pass to the next: looked up
// afresh in every pass they cost more than the rate law's arithmetic, and
// the objects the lookups read (holders, sets, index tables, the texts of
// names) lie scattered over the tree, so that a reactor of many reactions
// read more memory per evaluation than the processor's caches hold and slowed
// down faster than its reactions grew. So are the tests of the options that
// choose an equation (KMETHOD, REVERSIBLE, STATUS, RBASIS, the configuration
// model's RXNSTATUS): each costs as much memory as a lookup. Values are read
// in every pass.
//
// What is kept stands from the counting pass to the next one: the names,
// sets, references and options it was read from decide the equations and
// their non-zeros, so the host sets the structure up again after any change
// of them. The configuration is followed in every pass and what was kept is
// forgotten when it is another one (the host replaced it, and released the
// old one); the unit constants, globals the host may replace alike, are not
// kept.
// Only what was found is kept: a lookup that failed runs, and reports its
// fault, again in the next pass.
#pragma once

#include "frame/Protocol.h"
#include "models/reactions/base/Kept.h"
#include "models/reactions/configmodels/ConfigurationModels.h"

namespace qv {
namespace rxn {

class Links;

// What a rate law reads of its reaction in one operation (what every pass
// reads first, so that a kept one is read from as few cache lines as may be).
struct RateReaction {
  QV_KORRXNCFG* cf = nullptr;
  QV_KORRXNPARAMUNION* prx = nullptr;
  // Element IRXN of the reaction model's arrays.
  QV_VarParam* k = nullptr;
  QV_VarParam* krev = nullptr;
  QV_VarParam* dft = nullptr;
  QV_VarParam* dftr = nullptr;
  QV_VarParam* rate = nullptr;
  // Where the lookups below the reaction are kept; null: looked up each time.
  Links* links = nullptr;
  QV_VarParam* keq = nullptr;
  QV_External<QV_STRINGPARAMETER>* irxn = nullptr;
  QV_BASE_S* conc = nullptr;  // CONC of DRVFORCE(IRXNCONCTYPE)
  // IRXN, read when a lookup or a message needs it.
  const char* Name() const { return irxn != nullptr ? (**irxn).fv() : nullptr; }
};

// What the rate equation reads of the reaction model and its configuration
// model.
struct RateInputs {
  QV_VarParam* hrToS = nullptr;  // a global: followed in every pass
  QV_ExternalBase* irxncfgmodel = nullptr;
  int icfg = 0;
  QV_ARRAY_S<QV_FRACTION, QV_FRACTION>* holdup = nullptr;
  QV_ARRAY_S<QV_FRACTION, QV_FRACTION>* cateff = nullptr;
};

// One factor of a driving-force product: a concentration and its exponent.
struct Factor {
  QV_VarParam* concentration;
  QV_VarParam* exponent;
};

// The factors of one driving force, in the order of its components.
class Factors {
 public:
  bool Found() const { return found_; }
  const Factor* Items() const { return items_.Count() > 0 ? &items_[0] : nullptr; }
  int Count() const { return items_.Count(); }
  // Keeps the factors of `components` (each with a concentration in `conc`
  // and an exponent, as HasFactors checks); nothing kept when there is no
  // memory for them.
  void Keep(QV_BASE_S& conc, QV_ARRAY_S<QV_REALVARIABLE, QV_REALVARIABLE>& exponents, const JTValue& components);
  void Clear() {
    items_.Clear();
    found_ = false;
  }

 private:
  KeptArray<Factor> items_;
  bool found_ = false;
};

// The option tests a rate law keeps.
enum class Option {
  Standard,          // KMETHOD is "Standard"
  Reference,         // KMETHOD is "Reference"
  Reversible,        // REVERSIBLE is "Yes"
  Off,               // STATUS is "Off"
  On,                // STATUS is "On"
  ConfigurationOff,  // the configuration model's RXNSTATUS(IRXN) is "Off"
  ReactorVolume,     // RBASIS is "Reac-Vol"
  CatalystWeight     // RBASIS is "Cat-Wt"
};

class Links {
 public:
  Links() = default;
  // A copy finds its own: the objects it reaches are not the original's.
  Links(const Links&) {}
  Links& operator=(const Links&) {
    Forget();
    return *this;
  }

  // At the start of every operation: forgets what is kept in the counting
  // pass.
  void Begin(Walker& w);
  void Forget();

  // What every pass reads first.
  bool found = false;                          // the reaction, the inputs and T
  unsigned optionsKnown = 0, optionsHeld = 0;  // one bit per Option
  RateReaction reaction;
  QV_VarParam* t = nullptr;
  QV_KORRXNCFGMODEL* cfg = nullptr;
  QV_KORRXNSTATUS* status = nullptr;
  Factors forward;
  RateInputs inputs;
  QV_FRACTION* holdup = nullptr;
  QV_FRACTION* cateff = nullptr;
  Factors reverse;
};

// The object `kept` holds, else what `lookup` finds, kept when found (where
// `links` keep anything).
template <class T, class Lookup>
T* Kept(Links* links, T* Links::*kept, Lookup&& lookup) {
  if (links == nullptr) return lookup();
  T*& slot = links->*kept;
  if (slot == nullptr) slot = lookup();
  return slot;
}

// Whether `option` holds: as kept, else as `test` reads it (kept where
// `links` keep anything).
template <class Test>
bool Holds(Links* links, Option option, Test&& test) {
  if (links == nullptr) return test();
  const unsigned bit = 1u << static_cast<unsigned>(option);
  if ((links->optionsKnown & bit) == 0) {
    links->optionsKnown |= bit;
    if (test()) links->optionsHeld |= bit;
  }
  return (links->optionsHeld & bit) != 0;
}

}  // namespace rxn
}  // namespace qv
