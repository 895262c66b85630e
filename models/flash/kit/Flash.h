// The flash kit: the equations every flash model states, written once for a
// vapour and one or two liquids. A flash model binds its members to a Flash
// (the phases, the stream, the equilibrium arrays and the options), lists its
// sites in its own table, and hands both to the kit; the kit knows the
// formulas, the procedure argument orders and the branch structure, the model
// only its names, call numbers, groups and order.
//
// Phase order is fixed: balances run vapour, liquid 1, liquid 2; phase
// existence runs liquid 1, liquid 2, vapour.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>

#include "containers/Containers.h"
#include "frame/Protocol.h"
#include "models/common/Arguments.h"
#include "models/common/Equations.h"
#include "models/common/PropertyBlocks.h"
#include "types/Types.h"

namespace qv {
namespace flash {

using props::MoleFractions;
using Efficiencies = QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL>;
using Terms = QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>;
using KValues = QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE>;
using KeyNames = QV_ARRAY_S<QV_STRINGPARAMETER, QV_STRINGPARAMETER>;

// The enclosing model's properties a flash refers to, by name, without
// descriptions.
struct Reference {
  Reference(QV_ExternalBase& h, const char* n) : holder(h), name(n) {}
  QV_ExternalBase& holder;
  const char* name;
};
inline void RegisterReferences(QV_Containable* owner, std::initializer_list<Reference> references) {
  for (const Reference& r : references) r.holder.AddProperty(owner, r.name, nullptr, 0, false);
}

// FLASHBASIS, tested in this order: "Equation", "SmoothEquation", then the
// procedure chain "ProcedurePH", "ProcedurePV", "ProcedureTV", "Procedure";
// any other text is None, the procedure branch without a flash call.
enum class Form { Equation, Smooth, PH, PV, TV, PT, None };
Form FormOf(const QV_STRINGPARAMETER& flashbasis);
constexpr bool IsEquationForm(Form f) { return f == Form::Equation || f == Form::Smooth; }

// A global set the kit reads on some paths only (the polymer rows): found
// when it is read, not at every pass.
class GlobalSet {
 public:
  explicit GlobalSet(QV_Global<QV_STRINGSET>& holder) : holder_(&holder) {}
  GlobalSet(std::nullptr_t) : holder_(nullptr) {}  // NOLINT: a flash without the polymer path has none
  QV_STRINGSET& operator*() const { return **holder_; }
  QV_STRINGSET* operator->() const { return &**holder_; }

 private:
  QV_Global<QV_STRINGSET>* holder_;
};

// One phase: its fraction and phase factor, composition, molar enthalpy,
// molar density, mass density (liquids), molar weight and, in the entropy
// models, molar entropy. A liquid of a three-phase flash also has its own
// K-values and efficiencies against the vapour, its lock, the number by
// which the routines know it, and the identifier of its local entropy set.
struct Phase {
  QV_VarParam& fraction;
  QV_VarParam& factor;
  MoleFractions& x;
  QV_VarParam& h;
  QV_VarParam& rho;
  QV_VarParam* rhom;
  QV_VarParam& mw;
  QV_VarParam* s;
  KValues* K = nullptr;
  Efficiencies* EFF = nullptr;
  QV_VarParam* lock = nullptr;
  int number = 1;
  QV_VarParam* entropySet = nullptr;
};

// Liquid 2, where a flash has one. It always holds a phase (a two-phase
// flash repeats its liquid) and says whether it counts: a Flash is built at
// every pass, and a disengaged optional in it had the whole Flash cleared
// first.
struct SecondLiquid {
  Phase phase;
  bool present;

  static SecondLiquid Of(const Phase& liquid2) { return SecondLiquid{liquid2, true}; }
  static SecondLiquid None(const Phase& any) { return SecondLiquid{any, false}; }
  explicit operator bool() const { return present; }
  const Phase& operator*() const { return phase; }
  const Phase* operator->() const { return &phase; }
  Phase& operator*() { return phase; }
  Phase* operator->() { return &phase; }
};

// The options a flash tests, read afresh by every pass. EFFTYPE may be an
// enclosing model's.
struct Options {
  QV_STRINGPARAMETER& flashbasis;
  QV_STRINGPARAMETER& propmode;
  QV_STRINGPARAMETER& effType;
  QV_STRINGPARAMETER& propdamping;
  QV_STRINGPARAMETER* polymerprop;  // null: the model has no polymer path
};

// A flash: the stream, its phases, the equilibrium arrays against the vapour,
// the local-set identifiers and the options.
struct Flash {
  QV_COMPONENTLISTNAME* list;
  QV_VarParam& T;
  QV_VarParam& P;
  QV_VarParam& H;
  QV_VarParam& VFR;
  QV_VarParam& ZFACTOR;
  QV_VarParam& TOL;  // FLASHSMOOTHTOL
  MoleFractions& Z;
  Phase vapour;
  Phase liquid;         // liquid 1
  SecondLiquid second;  // liquid 2 of a three-phase flash
  KValues& K;
  Efficiencies& EFF;
  MoleFractions& YIN;
  Terms& RESID;
  QV_VarParam& DSID;
  std::optional<props::PolymerInputs> polymer;  // none: the model has no polymer path
  GlobalSet noncondensibles;
  GlobalSet nonvolatiles;
  Options options;
  QV_VarParam* S = nullptr;  // mixture entropy (entropy models)
  QV_VarParam* dsidVapEntropy = nullptr;
  QV_VarParam* dsidLiqEntropy = nullptr;
  // Three phases: the flash routines' RIGOR, and the liquid-liquid
  // stability check with what identifies the liquids.
  QV_VarParam* rigor = nullptr;
  QV_STRINGPARAMETER* stabilityCheck = nullptr;
  QV_STRINGSET* keycomps = nullptr;
  KeyNames* keycompsa = nullptr;
  QV_VarParam* liqidmethod = nullptr;
  // The list's members, read once per pass (a Flash lives for one): the
  // list brings them in line with the host's at every reading.
  mutable const JTValue* members = nullptr;

  const JTValue& Components() const {
    if (members == nullptr) members = &list->fv();
    return *members;
  }
  props::Phase Vapour() const { return props::Phase{list, T, P, vapour.x, &Components()}; }
  props::Phase Liquid() const { return props::Phase{list, T, P, liquid.x, &Components()}; }
  props::Phase Of(const Phase& p) const { return props::Phase{list, T, P, p.x, &Components()}; }
  bool Polymer() const { return options.polymerprop != nullptr && !props::IsPlain(*options.polymerprop); }
  // The liquid-liquid stability fit on the rigorous path: asked for, and
  // never on the polymer path.
  bool StabilityCheck() const { return stabilityCheck != nullptr && "On" == *stabilityCheck && !Polymer(); }
  bool Murphree() const { return !("Vaporization" == options.effType); }
  int Damping() const { return "Off" == options.propdamping ? 0 : 1; }
};

// ---- the explicit equations -----------------------------------------------------

// The balances take liquid 2 where the flash has one.
// 1 = VF + LF (+ LF2).
void PhaseFractions(Walker& w, const Site& site, const Flash& f);
// VFR = VF - VFACTOR + LFACTOR; with two liquids
// VFR = VF - VFACTOR + 1000·L1FACTOR·L2FACTOR.
void RequiredVapourFraction(Walker& w, const Site& site, const Flash& f);
// H = VF·HV + LF·HL (+ LF2·HL2).
void EnthalpyBalance(Walker& w, const Site& site, const Flash& f);
// S = VF·SV + LF·SL (+ LF2·SL2).
void EntropyBalance(Walker& w, const Site& site, const Flash& f);
// Z(i) = VF·Y(i) + LF·X(i) (+ LF2·X2(i)) for each component.
void ComponentBalances(Walker& w, const Site& site, const Flash& f);
// VFACTOR + ΣY = FACTOR + ΣX of one liquid.
void FactorSum(Walker& w, const Site& site, const Flash& f, const Phase& liquid);
// Y(i) = K(i)·X(i) for each member of `members`.
void KEquilibrium(Walker& w, const Site& site, const JTValue& members, MoleFractions& y, KValues& k, MoleFractions& x);
// Y(i) = YIN(i) + EFF(i)·(K(i)·X(i) - YIN(i)) for each component.
void MurphreeEquilibrium(Walker& w, const Site& site, const Flash& f);

// The explicit equilibrium of a liquid with the vapour, for each member i of
// `members`: the vaporization form Y(i) = EFF(i)·(LOCK + 1)·K(i)·X(i) and the
// Murphree form Y(i) = YIN(i) + EFF(i)·((LOCK + 1)·K(i)·X(i) - YIN(i)); without
// a lock the factor (LOCK + 1) is left out. `eff` and `k` give the element of a
// component (an array's, or the one scalar of a free-water liquid).
template <class Eff, class K>
void Vaporization(Walker& w, const Site& site, const JTValue& members, MoleFractions& y, Eff&& eff, QV_VarParam* lock,
                  K&& k, MoleFractions& x) {
  using formula::V;
  for (int m = 0, n = members.SetSize(); m < n; ++m) {
    const char* c = members.String(m);  // in place: see ComponentBalances
    if (lock != nullptr)
      w.Eq(site, V(y(c)) - V(eff(c)) * (V(*lock) + 1.0) * V(k(c)) * V(x(c)));
    else
      w.Eq(site, V(y(c)) - V(eff(c)) * V(k(c)) * V(x(c)));
  }
}
template <class Eff, class K>
void Murphree(Walker& w, const Site& site, const JTValue& members, MoleFractions& y, MoleFractions& yin, Eff&& eff,
              QV_VarParam* lock, K&& k, MoleFractions& x) {
  using formula::V;
  for (int m = 0, n = members.SetSize(); m < n; ++m) {
    const char* c = members.String(m);  // in place: see ComponentBalances
    if (lock != nullptr)
      w.Eq(site, V(y(c)) - (V(yin(c)) + V(eff(c)) * ((V(*lock) + 1.0) * V(k(c)) * V(x(c)) - V(yin(c)))));
    else
      w.Eq(site, V(y(c)) - (V(yin(c)) + V(eff(c)) * (V(k(c)) * V(x(c)) - V(yin(c)))));
  }
}

// An array as the element accessor the equilibrium forms take.
template <class A>
auto ElementOf(A& array) {
  return [&array](const char* c) -> QV_VarParam& { return array(c); };
}

// ---- blocks of every formulation ------------------------------------------------

// A phase's existence: its phase-factor call (fraction, factor -> ZFACTOR) or
// its smooth form.
void ExistenceCall(Walker& w, const Site& site, const Flash& f, const Phase& phase);
void SmoothExistence(Walker& w, const Site& site, const Flash& f, const Phase& phase);

// The routines' equilibrium of one liquid with the vapour for one component
// from the local set: its lock (0 where the liquid has none), its
// efficiency (the flash's where the liquid has none of its own) and its
// liquid number.
void LocalEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, const char* component,
                      bool murphree);

// ---- checks ---------------------------------------------------------------------

// Every member of `set` (the global named `setName`) is a member of the
// component list; otherwise the operation fails with a message naming the
// member. The rows over NONCONDENSIBLES and NONVOLATILES index X and Y by
// their members.
bool MembersAreComponents(Walker& w, const Flash& f, const QV_STRINGSET& set, const char* setName,
                          const QV_Containable& model, const char* containerId);
bool MembersAreComponents(Walker& w, const Flash& f, const JTValue& set, const char* setName,
                          const QV_Containable& model, const char* containerId);

// A FLASHBASIS that names no flash call: nothing then ties the phases to the
// feed. Said once per structure.
void ReportNoFlashCall(Walker& w, const Flash& f, const QV_Containable& model, const char* containerId);

}  // namespace flash
}  // namespace qv
