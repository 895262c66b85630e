// The flash of a vapour and two liquids. A three-phase flash model lists its
// sites once, in its own order, each row with the role the kit plays there;
// one walker goes down that list and states, at each row, what the role
// means under the options in force. Names, call numbers, groups and order are
// the model's; formulas, argument orders and branch tests are the kit's, so
// the flash, its external-reference form and its entropy form state the same
// equations from three tables.
//
// The blocks the walker uses (existence of each phase, the three-phase flash
// call, the local equilibrium of each liquid) are open to other flashes with
// a second liquid, the free-water flashes among them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "models/flash/kit/Flash.h"

namespace qv {
namespace flash {

// What the kit does at a row. Rows of a branch are walked only when the
// options select it: Head rows under "Equation" and "SmoothEquation",
// Rig... and Pol... under "Rigorous" (Pol... on the polymer path), Loc...
// on the local path, Proc... and Flash... under the procedure forms.
enum class Role : std::uint8_t {
  // groups of their own, always
  PhaseFractions, RequiredVF, EntropyBalance,
  // head of the equation forms: balances, factor sums, existence
  Enthalpy, Components, FactorSum1, FactorSum2, Factor1, Factor2, FactorV, UnitFactor, Smooth1, Smooth2, SmoothV,
  // rigorous: the stability fit (damping off, on) or zero locks
  StabilityFit, StabilityFitDamped, NoLock1, NoLock2,
  RigEquilibrium1, RigEquilibrium2, RigMurphree1, RigMurphree2,
  RigEnthalpyVap, RigEntropyVap, RigDensityVap, RigRelation1, RigRelation2, RigWeight1, RigWeight2, RigWeightVap,
  RigEnthalpy1, RigEntropy1, RigDensity1, RigEnthalpy2, RigEntropy2, RigDensity2, RigK1, RigK2,
  PolEnthalpy1, PolEntropy1, PolDensity1, PolEnthalpy2, PolEntropy2, PolDensity2, PolK1, PolK2,
  PolVaporization1, PolVaporization2, PolNonCondensible1, PolNonCondensible2, PolNonVolatile, PolMurphree1,
  PolMurphree2,
  // the liquid-liquid distribution of a non-volatile component, walked right
  // after the NONVOLATILES rows (a row of its own at the end of the list)
  PolDistribution,
  // local: the fit; the equilibrium of both liquids per component, walked at
  // the liquid-1 row; entropy fits; properties from the sets
  LocFit, LocFitDamped, LocEquilibrium1, LocEquilibrium2, LocMurphree1, LocMurphree2,
  LocEntropyFit1, LocEntropyFit2, LocEntropyFitVap,
  LocEnthalpyVap, LocEntropyVap, LocDensityVap, LocEnthalpy1, LocEntropy1, LocMassDensity1, LocWeight1,
  LocRelation1, LocEnthalpy2, LocEntropy2, LocMassDensity2, LocWeight2, LocRelation2, LocWeightVap, LocK1, LocK2,
  // procedure forms: existence, the flash call by FLASHBASIS (with the
  // enthalpy balance but for PH), the properties
  ProcFactor1, ProcFactor2, ProcFactorV, ProcUnit,
  FlashPH, FlashPHPol, EnthalpyPV, FlashPV, FlashPVPol, EnthalpyTV, FlashTV, FlashTVPol, EnthalpyPT, FlashPT,
  FlashPTPol,
  ProcDensity1, ProcK1, ProcEntropy1, ProcDensity2, ProcK2, ProcEntropy2,
  ProcDensity1Pol, ProcK1Pol, ProcEntropy1Pol, ProcDensity2Pol, ProcK2Pol, ProcEntropy2Pol,
  ProcDensityVap, ProcRelation1, ProcRelation2, ProcEntropyVap, ProcWeight1, ProcWeight2, ProcWeightVap,
};

// A site without a name of its own is named after its ordinal; the row says
// which ordinal that is, so that a row left out or moved before it stops the
// build instead of renaming it.
struct Unnamed {
  int ordinal;
};

// One row of a three-phase flash's list: its role and its site (name, call
// number, mode, flag).
struct Row {
  Role role;
  SiteRow site;
};
constexpr Row EqRow(Role role, const char* name) { return Row{role, SiteRow{0, name, false, 0, 0, 0}}; }
constexpr Row EqRow(Role role, Unnamed u) { return Row{role, SiteRow{u.ordinal, nullptr, false, 0, 0, 0}}; }
constexpr Row CallAt(Role role, const char* name, int callNumber, int mode = 0, int flag = 0) {
  return Row{role, SiteRow{0, name, true, callNumber, mode, flag}};
}
constexpr Row CallAt(Role role, Unnamed u, int callNumber, int mode = 0, int flag = 0) {
  return Row{role, SiteRow{u.ordinal, nullptr, true, callNumber, mode, flag}};
}

// Reached only while a table is checked at compile time: it stops the build.
void FlashTableRoleRepeats();

// The rows of a list numbered by their position, with their roles beside
// them; a role stands once.
template <std::size_t N>
struct RowTable {
  SiteRow rows[N];
  Role roles[N];
  constexpr RowTable(const Row (&list)[N]) : rows{}, roles{} {  // NOLINT: a table is made from its rows
    for (std::size_t i = 0; i < N; ++i) {
      rows[i] = list[i].site;
      if (rows[i].ordinal != 0 && rows[i].ordinal != static_cast<int>(i + 1)) SiteTableRowsAreNotInOrder();
      rows[i].ordinal = static_cast<int>(i + 1);
      roles[i] = list[i].role;
      for (std::size_t j = 0; j < i; ++j)
        if (roles[j] == roles[i]) FlashTableRoleRepeats();
    }
  }
};

// A model's list as the walker takes it.
struct ThreePhaseList {
  const SiteList& sites;
  const Role* roles;
  // The site of a role, NoSite() where the list has none.
  Site Of(Role role) const;
};

// The whole flash: the leading rows of the list (Phase_fractions,
// Required_VF and, with entropies, the entropy balance) each in a group of
// its own from firstGroup on, every other row in the group after them.
// `model` and `containerId` name the model in messages.
void DescribeThreePhase(Walker& w, const Flash& f, const ThreePhaseList& list, int firstGroup,
                        const QV_Containable& model, const char* containerId);

// ---- blocks for flashes with a second liquid ------------------------------------

// A phase's existence: its phase-factor call (fraction, factor -> ZFACTOR) or
// its smooth form.
void ExistenceCall(Walker& w, const Site& site, const Flash& f, const Phase& phase);
void SmoothExistence(Walker& w, const Site& site, const Flash& f, const Phase& phase);

// The three-phase flash call of a procedure form: plain (with RIGOR) or
// polymer; outputs the lead variable(s) of the form, Y, X1, X2, VF (the
// flash at T and P), LF2, HV, HL1, HL2. Nothing for Form::None.
void ThreePhaseFlashCall(Walker& w, const Site& site, const Flash& f, Form form, bool polymer);

// The routines' equilibrium of one liquid with the vapour: over the whole list
// (rigorous), or for one component from the local set (its lock, or 0 when
// the liquid has none, and its liquid number).
void RigorousEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, bool murphree);
void LocalEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, const char* component,
                      bool murphree);

// The key-component set {"0"} joined with KEYCOMPS.
QV_StrSetValue KeySet(const Flash& f);

}  // namespace flash
}  // namespace qv
