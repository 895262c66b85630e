#include "models/flash/kit/Flash.h"

#include <array>
#include <cstring>
#include <utility>

#include "models/common/Messages.h"
#include "models/flash/kit/TwoPhase.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace flash {

using formula::V;
using props::Call;
using props::Each;

namespace {
namespace kit_flash {

// The known FLASHBASIS values, in the order they are tested.
struct Basis {
  const char* text;
  Form form;
};
constexpr Basis kBases[] = {{"Equation", Form::Equation}, {"SmoothEquation", Form::Smooth}, {"ProcedurePH", Form::PH},
                            {"ProcedurePV", Form::PV},    {"ProcedureTV", Form::TV},        {"Procedure", Form::PT}};

// The values as a message lists them: "a", "b" and "c". Built once in a
// buffer of the library's own: no std::string, whose out-of-line code
// allocates with the process's operators.
const char* KnownBases() {
  struct Text {
    char chars[160] = {};
    void Add(const char* part) { std::strncat(chars, part, sizeof chars - std::strlen(chars) - 1); }
  };
  static const Text known = [] {
    Text t;
    const std::size_t n = sizeof kBases / sizeof kBases[0];
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) t.Add(i + 1 < n ? ", " : " and ");
      t.Add("\"");
      t.Add(kBases[i].text);
      t.Add("\"");
    }
    return t;
  }();
  return known.chars;
}

}  // namespace kit_flash
}  // namespace

Form FormOf(const QV_STRINGPARAMETER& flashbasis) {
  using namespace kit_flash;
  for (const Basis& b : kBases)
    if (b.text == flashbasis) return b.form;
  return Form::None;
}

// ---- the explicit equations -----------------------------------------------------

void PhaseFractions(Walker& w, const Site& site, const Flash& f) {
  if (!f.second)
    props::PhaseFractions(w, site, f.vapour.fraction, f.liquid.fraction);
  else
    w.Eq(site, 1.0 - ((V(f.vapour.fraction) + V(f.liquid.fraction)) + V(f.second->fraction)));
}

void RequiredVapourFraction(Walker& w, const Site& site, const Flash& f) {
  // With two liquids the product of their factors differs from 0 only when
  // both liquids are absent.
  if (f.second)
    w.Eq(site,
         V(f.VFR) - ((V(f.vapour.fraction) - V(f.vapour.factor)) + V(f.liquid.factor) * V(f.second->factor) * 1000.0));
  else
    w.Eq(site, V(f.VFR) - ((V(f.vapour.fraction) - V(f.vapour.factor)) + V(f.liquid.factor)));
}

namespace {
namespace kit_flash {

// TOTAL = Σ F·Q over the phases, Q chosen by `quantity`.
template <class Q>
void Balance(Walker& w, const Site& site, const Flash& f, QV_VarParam& total, Q quantity) {
  const props::Share vapour{f.vapour.fraction, quantity(f.vapour)};
  const props::Share liquid{f.liquid.fraction, quantity(f.liquid)};
  if (!f.second)
    props::Mixture(w, site, total, vapour, liquid);
  else
    props::Mixture(w, site, total, vapour, liquid, {f.second->fraction, quantity(*f.second)});
}

}  // namespace kit_flash
}  // namespace

void EnthalpyBalance(Walker& w, const Site& site, const Flash& f) {
  using namespace kit_flash;
  Balance(w, site, f, f.H, [](const Phase& p) -> QV_VarParam& { return p.h; });
}

void EntropyBalance(Walker& w, const Site& site, const Flash& f) {
  using namespace kit_flash;
  Balance(w, site, f, *f.S, [](const Phase& p) -> QV_VarParam& { return *p.s; });
}

void ComponentBalances(Walker& w, const Site& site, const Flash& f) {
  // The arrays' elements for the list's members, kept by the arrays over
  // the list: an equation per member would otherwise look up each element
  // by its member's text at every pass. The phase fractions, in every
  // balance, are read once for the run.
  using formula::Hold;
  const JTValue& components = f.Components();
  const auto z = f.Z.Elements(components);
  const auto y = f.vapour.x.Elements(components);
  const auto x = f.liquid.x.Elements(components);
  const auto vf = Hold(f.vapour.fraction);
  const auto lf = Hold(f.liquid.fraction);
  if (!f.second) {
    w.Eqs(site, z.Count(), [&](int k) { return props::MixtureOf(z[k], vf, y[k], lf, x[k]); });
    return;
  }
  const auto x2 = f.second->x.Elements(components);
  const auto lf2 = Hold(f.second->fraction);
  w.Eqs(site, z.Count(), [&](int k) { return props::MixtureOf(z[k], vf, y[k], lf, x[k], lf2, x2[k]); });
}

void FactorSum(Walker& w, const Site& site, const Flash& f, const Phase& liquid) {
  props::FactorSums(w, site, f.Components(), f.vapour.factor, f.vapour.x, liquid.factor, liquid.x);
}

void KEquilibrium(Walker& w, const Site& site, const JTValue& members, MoleFractions& y, KValues& k, MoleFractions& x) {
  QV_StringSetIter i(members);
  while (i.Next()) {
    const char* c = i.fv();
    w.Eq(site, V(y(c)) - V(k(c)) * V(x(c)));
  }
}

void MurphreeEquilibrium(Walker& w, const Site& site, const Flash& f) {
  Murphree(w, site, f.Components(), f.vapour.x, f.YIN, ElementOf(f.EFF), nullptr, ElementOf(f.K), f.liquid.x);
}

// ---- blocks of every formulation -------------------------------------------------

void ExistenceCall(Walker& w, const Site& site, const Flash& f, const Phase& phase) {
  Call<QVProc_PPHASEFAC>(w, site, nullptr, phase.fraction, phase.factor, f.ZFACTOR);
}

void SmoothExistence(Walker& w, const Site& site, const Flash& f, const Phase& phase) {
  props::SmoothExistence(w, site, phase.factor, phase.fraction, f.TOL);
}

void LocalEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, const char* c, bool murphree) {
  QV_VarParam& y = f.vapour.x(c);
  QV_VarParam& x = liquid.x(c);
  QV_VarParam& eff = liquid.EFF ? (*liquid.EFF)(c) : f.EFF(c);
  if (murphree) {
    if (liquid.lock)
      Call<QVProc_PYKX_MURPHREEL>(w, site, f.list, y, x, eff, *liquid.lock, f.YIN(c), f.T, f.P, c, f.DSID,
                                  liquid.number, f.RESID(c));
    else
      Call<QVProc_PYKX_MURPHREEL>(w, site, f.list, y, x, eff, 0.0, f.YIN(c), f.T, f.P, c, f.DSID, liquid.number,
                                  f.RESID(c));
  } else {
    if (liquid.lock)
      Call<QVProc_PYKXL>(w, site, f.list, y, x, eff, *liquid.lock, f.T, f.P, c, f.DSID, liquid.number, f.RESID(c));
    else
      Call<QVProc_PYKXL>(w, site, f.list, y, x, eff, 0.0, f.T, f.P, c, f.DSID, liquid.number, f.RESID(c));
  }
}

// ---- checks ---------------------------------------------------------------------

bool MembersAreComponents(Walker& w, const Flash& f, const QV_STRINGSET& set, const char* setName,
                          const QV_Containable& model, const char* containerId) {
  return MembersAreComponents(w, f, set.fv(), setName, model, containerId);
}

bool MembersAreComponents(Walker& w, const Flash& f, const JTValue& set, const char* setName,
                          const QV_Containable& model, const char* containerId) {
  const JTValue& components = f.Components();
  QV_StringSetIter i(set);
  while (i.Next()) {
    if (components.Contains(i.fv())) continue;
    w.Fail(kFaultResult, "%s: %s member \"%s\" is not a component of its component list",
           props::Label(model, containerId).text, setName, i.fv());
    return false;
  }
  return true;
}

void ReportNoFlashCall(Walker& w, const Flash& f, const QV_Containable& model, const char* containerId) {
  using namespace kit_flash;
  w.At(Walker::When::Counting, [&] {
    props::ReportUnmatchedOption(model, containerId, "FLASHBASIS", f.options.flashbasis.fv(), KnownBases(),
                                 "the model has no flash equations");
  });
}

// ---- the two-phase formulation --------------------------------------------------

namespace {
namespace kit_flash {

using R = TwoPhaseRole;

// The flash call of a procedure form: the plain class, or the polymer class,
// which takes the polymer inputs after the overall composition.
template <class Plain, class Polymer, class... Out>
void FlashCall(Walker& w, const Site& site, const Flash& f, QV_VarParam& first, QV_VarParam& second, Out&&... out) {
  const auto z = Each(f.Z, f.Components());
  if (f.Polymer())
    Call<Polymer>(w, site, f.list, first, second, z, *f.polymer, out...);
  else
    Call<Plain>(w, site, f.list, first, second, z, out...);
}

// The roles whose code is one procedure call at its site. In an evaluation
// the walker finds and evaluates the call's object itself (Walker::OneCall),
// and the role's code, which gathers the call's arguments, does not run;
// the counting pass refuses such a role that makes another number of calls.
constexpr bool IsOneCall(R role) {
  switch (role) {
    case R::FactorLiq:
    case R::FactorVap:
    case R::RigEnthalpyVap:
    case R::RigDensityVap:
    case R::RigWeightLiq:
    case R::RigWeightVap:
    case R::RigEntropyVap:
    case R::RigEnthalpyLiq:
    case R::RigDensityLiq:
    case R::RigEntropyLiq:
    case R::RigEquilibrium:
    case R::RigMurphree:
    case R::PolEnthalpyLiq:
    case R::PolDensityLiq:
    case R::PolEntropyLiq:
    case R::PolKValues:
    case R::LocFit:
    case R::LocFitDamped:
    case R::LocEnthalpyVap:
    case R::LocDensityVap:
    case R::LocEnthalpyLiq:
    case R::LocMassDensityLiq:
    case R::LocWeightLiq:
    case R::LocWeightVap:
    case R::LocKValues:
    case R::ProcFactorLiq:
    case R::ProcFactorVap:
    case R::FlashPH:
    case R::FlashPHPol:
    case R::FlashPV:
    case R::FlashPVPol:
    case R::FlashTV:
    case R::FlashTVPol:
    case R::FlashPT:
    case R::FlashPTPol:
    case R::ProcDensityLiq:
    case R::ProcKValues:
    case R::ProcEntropyLiq:
    case R::ProcDensityLiqPol:
    case R::ProcKValuesPol:
    case R::ProcEntropyLiqPol:
    case R::ProcDensityVap:
    case R::ProcWeightLiq:
    case R::ProcWeightVap:
    case R::ProcEntropyVap:
      return true;
    default:
      return false;
  }
}
// What a role computes.
template <R role>
QV_HOT_INLINE void Compute(Walker& w, const Flash& f, const Site& site) {
  const Phase& V = f.vapour;
  const Phase& L = f.liquid;
  // The list's members are read by the rows that use them: most rows walked
  // in a pass do not.
  switch (role) {
    case R::PhaseFractions:
      return PhaseFractions(w, site, f);
    case R::RequiredVF:
      return RequiredVapourFraction(w, site, f);
    case R::EntropyBalance:
      return EntropyBalance(w, site, f);
    case R::Enthalpy:
    case R::EnthalpyPV:
    case R::EnthalpyTV:
    case R::EnthalpyPT:
      return EnthalpyBalance(w, site, f);
    case R::Components:
      return ComponentBalances(w, site, f);
    case R::FactorSum:
      return FactorSum(w, site, f, L);
    case R::FactorLiq:
    case R::ProcFactorLiq:
      return ExistenceCall(w, site, f, L);
    case R::FactorVap:
    case R::ProcFactorVap:
      return ExistenceCall(w, site, f, V);
    case R::UnitFactor:
    case R::ProcUnit:
      return props::UnitFactor(w, site, f.ZFACTOR);
    case R::SmoothLiq:
      return SmoothExistence(w, site, f, L);
    case R::SmoothVap:
      return SmoothExistence(w, site, f, V);

    case R::RigEnthalpyVap:
      return Call<QVProc_PENTH_MOL_VAP>(w, site, f.list, f.T, f.P, f.Vapour().X(), V.h);
    case R::RigDensityVap:
    case R::ProcDensityVap:
      return Call<QVProc_PDENS_MOL_VAP>(w, site, f.list, f.T, f.P, f.Vapour().X(), V.rho);
    case R::RigRelation:
    case R::ProcRelation:
      return props::MassDensityRelation(w, site, *L.rhom, L.mw, L.rho);
    case R::RigWeightLiq:
    case R::ProcWeightLiq:
      return props::RigorousMolarWeight(w, site, f.Liquid(), L.mw);
    case R::RigWeightVap:
    case R::ProcWeightVap:
      return props::RigorousMolarWeight(w, site, f.Vapour(), V.mw);
    case R::RigEntropyVap:
    case R::ProcEntropyVap:
      return props::RigorousVapourEntropy(w, site, f.Vapour(), *V.s);
    case R::RigEnthalpyLiq:
      return Call<QVProc_PENTH_MOL_LIQ>(w, site, f.list, f.T, f.P, f.Liquid().X(), L.h);
    case R::RigDensityLiq:
    case R::ProcDensityLiq:
      return Call<QVProc_PDENS_MOL_LIQ>(w, site, f.list, f.T, f.P, f.Liquid().X(), L.rho);
    case R::RigEntropyLiq:
    case R::ProcEntropyLiq:
      return props::RigorousLiquidEntropy(w, site, f.Liquid(), *L.s);
    // The routine's residual term of each component, fixed at 0 (RESID).
    case R::RigEquilibrium:
      return Call<QVProc_PYKX>(w, site, f.list, f.Vapour().X(), f.Liquid().X(), Each(f.EFF, f.Components()), 0.0, f.T,
                               f.P, Each(f.RESID, f.Components()));
    case R::RigMurphree:
      return Call<QVProc_PYKX_MURPHREE>(w, site, f.list, f.Vapour().X(), f.Liquid().X(), Each(f.EFF, f.Components()),
                                        0.0, Each(f.YIN, f.Components()), f.T, f.P, Each(f.RESID, f.Components()));

    case R::PolEnthalpyLiq:
      return Call<QVProc_PENTH_MOL_LIQP>(w, site, f.list, f.T, f.P, f.Liquid().X(), *f.polymer, L.h);
    case R::PolDensityLiq:
    case R::ProcDensityLiqPol:
      return Call<QVProc_PDENS_MOL_LIQP>(w, site, f.list, f.T, f.P, f.Liquid().X(), *f.polymer, L.rho);
    case R::PolEntropyLiq:
    case R::ProcEntropyLiqPol:
      return props::PolymerLiquidEntropy(w, site, f.Liquid(), *f.polymer, *L.s);
    case R::PolKValues:
    case R::ProcKValuesPol:
      return Call<QVProc_PKVALUESP_MOL>(w, site, f.list, f.T, f.P, f.Liquid().X(), *f.polymer, f.Vapour().X(),
                                        Each(f.K, f.Components()));
    case R::PolEquilibrium: {
      // Y = K·X over the components that are neither non-volatile nor
      // non-condensible.
      QV_StrSetValue volatiles(f.Components());
      volatiles -= f.nonvolatiles->fv();
      volatiles -= f.noncondensibles->fv();
      return KEquilibrium(w, site, volatiles, V.x, f.K, L.x);
    }
    case R::PolNonCondensible: {
      QV_StringSetIter i(f.noncondensibles->fv());
      while (i.Next()) props::Zero(w, site, L.x(i.fv()));
      return;
    }
    case R::PolNonVolatile: {
      QV_StringSetIter i(f.nonvolatiles->fv());
      while (i.Next()) props::Zero(w, site, V.x(i.fv()));
      return;
    }
    case R::PolMurphree:
      return MurphreeEquilibrium(w, site, f);

    case R::LocFit:
    case R::LocFitDamped:
      return Call<QVProc_PFLASH2_PAR>(w, site, f.list, f.T, f.P, f.Liquid().X(), f.Vapour().X(), L.fraction,
                                      Each(f.K, f.Components()), L.h, V.h, *L.rhom, V.rho, L.mw, V.mw, f.Damping(),
                                      f.DSID);
    case R::LocEquilibrium:
    case R::LocMurphree: {
      // One call per component, each the routine's residual term of liquid 1.
      QV_StringSetIter i(f.Components());
      while (i.Next()) LocalEquilibrium(w, site, f, L, i.fv(), role == R::LocMurphree);
      return;
    }
    case R::LocEnthalpyVap:
      return Call<QVProc_PENTH_MOL_VAPL>(w, site, nullptr, f.T, f.P, f.Vapour().X(), f.DSID, V.h);
    case R::LocDensityVap:
      return Call<QVProc_PDENS_MOL_VAPL>(w, site, nullptr, f.T, f.P, f.DSID, V.rho);
    case R::LocEnthalpyLiq:
      return Call<QVProc_PENTH_MOL_LIQL>(w, site, nullptr, f.T, f.Liquid().X(), f.DSID, 1, L.h);
    case R::LocMassDensityLiq:
      return Call<QVProc_PDENS_MASS_LIQL>(w, site, nullptr, f.T, f.DSID, 1, *L.rhom);
    case R::LocWeightLiq:
      return Call<QVProc_PMOLWEIGHTL>(w, site, nullptr, f.Liquid().X(), f.DSID, L.mw);
    case R::LocRelation:
      return props::MassDensityRelation(w, site, *L.rhom, L.mw, L.rho);
    case R::LocWeightVap:
      return Call<QVProc_PMOLWEIGHTL>(w, site, nullptr, f.Vapour().X(), f.DSID, V.mw);
    case R::LocKValues:
      return Call<QVProc_PKVALUESL>(w, site, nullptr, f.T, f.P, f.DSID, 1, Each(f.K, f.Components()));
    case R::LocEntropyFitLiq:
      return props::LiquidEntropyFit(w, site, f.Liquid(), *f.dsidLiqEntropy);
    case R::LocEntropyFitVap:
      return props::VapourEntropyFit(w, site, f.Vapour(), *f.dsidVapEntropy);
    case R::LocEntropyVap:
      return props::LocalVapourEntropy(w, site, f.Vapour(), *f.dsidVapEntropy, *V.s);
    case R::LocEntropyLiq:
      return props::LocalLiquidEntropy(w, site, f.Liquid(), *f.dsidLiqEntropy, *L.s);

    case R::FlashPH:
    case R::FlashPHPol:
      return FlashCall<QVProc_PFLASHPH, QVProc_PFLASHPHP>(w, site, f, f.P, f.H, f.T, V.fraction, f.Vapour().X(),
                                                          f.Liquid().X(), V.h, L.h);
    case R::FlashPV:
    case R::FlashPVPol:
      return FlashCall<QVProc_PFLASHPV, QVProc_PFLASHPVP>(w, site, f, f.P, V.fraction, f.T, f.Vapour().X(),
                                                          f.Liquid().X(), V.h, L.h);
    case R::FlashTV:
    case R::FlashTVPol:
      return FlashCall<QVProc_PFLASHTV, QVProc_PFLASHTVP>(w, site, f, f.T, V.fraction, f.P, f.Vapour().X(),
                                                          f.Liquid().X(), V.h, L.h);
    case R::FlashPT:
    case R::FlashPTPol:
      return FlashCall<QVProc_PFLASH, QVProc_PFLASHP_MOL>(w, site, f, f.T, f.P, f.Vapour().X(), f.Liquid().X(),
                                                          V.fraction, V.h, L.h);
    case R::ProcKValues:
      return Call<QVProc_PKVALUES>(w, site, f.list, f.T, f.P, f.Liquid().X(), f.Vapour().X(),
                                   Each(f.K, f.Components()));
    case R::kCount:
      return;
  }
}

// A function per role, so that a row costs an indirect call into the code
// of its own role only, rather than the frame the whole switch needs. In an
// evaluation a one-call role's function runs only for a lost object: the
// walk evaluates the call before (DescribeTwoPhase), in one place for every
// such role, rather than in code of each role's own.
template <R role>
void PerformTwoPhase(Walker& w, const Flash& f, const Site& site) {
  Compute<role>(w, f, site);
}
// By role, read at every row: its function, and whether its row is one call.
struct Performer {
  void (*perform)(Walker&, const Flash&, const Site&);
  bool oneCall;
};
template <std::size_t... I>
constexpr std::array<Performer, sizeof...(I)> Performers(std::index_sequence<I...>) {
  return {{Performer{&PerformTwoPhase<static_cast<R>(I)>, IsOneCall(static_cast<R>(I))}...}};
}
constexpr std::array<Performer, static_cast<std::size_t>(R::kCount)> kPerformers =
    Performers(std::make_index_sequence<static_cast<std::size_t>(R::kCount)>());

}  // namespace kit_flash
}  // namespace

void DescribeTwoPhase(Walker& w, const Flash& f, const RoleList<TwoPhaseRole>& list, int firstGroup,
                      const QV_Containable& model, const char* containerId) {
  using namespace kit_flash;
  if (!TableIsSound(w, list.problem, model, containerId)) return;
  const Now now = NowOf(f);
  WalkTable(
      w, list, now, firstGroup,
      [&] { return FlashIsReady(w, f, now, model, containerId) && FeedSumsToOne(w, f, model, containerId); },
      [&](R role, const Site& site) {
        const Performer& p = kPerformers[static_cast<std::size_t>(role)];
        PerformRow(w, p.oneCall, site, [&] { p.perform(w, f, site); });
      });
}

}  // namespace flash
}  // namespace qv
