/*
 * Writes the equations of an LHHW rate for one reaction and prepares the sets and starting values
 * they run over. The assignments fill ADSTERMSET, which dimensions LNKADS and KADS, and give the
 * driving-force constants their defaults. Describe resolves the reaction and its LHHW parameters,
 * then writes the adsorption expression, the rate constant, both driving forces and last the rate,
 * which reads what the others define. If either lookup fails, Describe returns before any of these
 * equations. The Max, Prod and Sigma members evaluate single pieces of the same formulas and
 * answer NaN when the reaction or its parameters cannot be found.
 */
#include "models/reactions/rates/Lhhw.h"

#include "identity/ModelExports.h"

using qv::formula::V;
using qv::rxn::Asker;
using qv::rxn::Asking;

namespace {
namespace lhhw {

enum class At {
  LnKads = 1,
  Kads,
  Expression,
  Standard,
  Reference,
  OtherMethod,
  ForwardConstant,
  Forward,
  ReverseConstant,
  ReverseAsForward,
  UnitReverseConstant,
  Reverse,
  Backward,
  NoReverseConstant,
  NoBackward,
  NoReverse,
  Off,
  ReactorVolume,
  CatalystWeight
};
// Rows with the same name are alternatives for one variable: one pass writes a single RateConstant
// equation and at most one ReactionRate equation.
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::LnKads, "LnKadsTerm"),
    qv::EquationRow(At::Kads, "KadsTerm"),
    qv::EquationRow(At::Expression, "AdsExpressTerm"),
    qv::EquationRow(At::Standard, "RateConstant"),
    qv::EquationRow(At::Reference, "RateConstant"),
    qv::EquationRow(At::OtherMethod, "RateConstant"),
    qv::EquationRow(At::ForwardConstant, "DFConst"),
    qv::EquationRow(At::Forward, "DFTerm"),
    qv::EquationRow(At::ReverseConstant, "DFConstRev"),
    qv::EquationRow(At::ReverseAsForward, "RateConstantRev"),
    qv::EquationRow(At::UnitReverseConstant, qv::kUnnamed),
    qv::EquationRow(At::Reverse, qv::kUnnamed),
    qv::EquationRow(At::Backward, "DFTermrev"),
    qv::EquationRow(At::NoReverseConstant, qv::kUnnamed),
    qv::EquationRow(At::NoBackward, qv::kUnnamed),
    qv::EquationRow(At::NoReverse, qv::kUnnamed),
    qv::EquationRow(At::Off, "ReactionRate"),
    qv::EquationRow(At::ReactorVolume, "ReactionRate"),
    qv::EquationRow(At::CatalystWeight, "ReactionRate"),
};
constexpr qv::Sites<At> kSites{kRows};

// PRX.LHHW(1): there only for a reaction of class LHHW.
QV_LHHWRXNPARAM* LhhwParameters(QV_KORRXNPARAMUNION& prx, const char* reaction, const Asker& asker, Asking asking) {
  // The class is tested only when evaluating. During assignments the request goes straight to
  // Element, so a reaction of another class raises no fault here.
  if (asking == Asking::Evaluating && "LHHW" != prx.RXNCLASS) {
    qv::ReportFault("%s: reaction %s is of class \"%s\" and has no LHHW parameters", qv::rxn::Label(asker.object).text,
                    reaction, prx.RXNCLASS.fv());
    return nullptr;
  }
  return qv::rxn::Element(prx.LHHW, asking, 1);
}

// Dereferences T and C_TO_K, so call it only once the reaction has been resolved, as Describe does
// through Linked and Sigma121948960 through Resolve.
qv::rxn::AdsorptionModel ModelSide(QV_LHHWRXNRATE& m) {
  return qv::rxn::AdsorptionModel{m.ADSTERMSET, m.LNKADS, m.KADS, m.ADSEXPRESS, *m.T, *m.C_TO_K};
}

// DFC (or DFCREV) − exp(correlation of its four coefficients).
void DrivingConstant(qv::Walker& w, const qv::Site& site, QV_VarParam& constant, QV_VarParam& a, QV_VarParam& b,
                     QV_VarParam& c, QV_VarParam& d, QV_LHHWRXNRATE& m) {
  w.Eq(site, V(constant) - qv::formula::Exp(qv::rxn::Correlated(a, b, c, d, *m.T, *m.C_TO_K)));
}

}  // namespace lhhw
}  // namespace

QV_LHHWRXNRATE::QV_LHHWRXNRATE(bool reg)
    : Described(false), DFC(true), DFCREV(true), ADSTERMSET(true), ADSEXPRESS(true), QV_EQUILCALC_SET1(true) {
  // Construct registers the members, so it runs in the constructor's body, when they all exist.
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_LHHWRXNRATE, QV_GENERICMODEL, "Model LHHWRXNRATE")

void QV_LHHWRXNRATE::Construct() {
  QV_GENERICMODEL::Construct();
  qv::rxn::OwnRateLaw(*this);
  qv::Own(this, {{DFC, "DFC", "Driving force constant for forward reaction"},
                 {DFCREV, "DFCREV", "Driving force constant for reverse reaction"},
                 {ADSTERMSET, "ADSTERMSET", "Set of LHHW adsorption terms"},
                 {LNKADS, "LNKADS"},
                 {KADS, "KADS"},
                 {ADSEXPRESS, "ADSEXPRESS"},
                 {QV_EQUILCALC_SET1, "QV_EQUILCALC_SET1"},
                 {EQUILCALC, "EQUILCALC"}});
}

void QV_LHHWRXNRATE::SetDims() {
  // Both arrays run over the same set, so a term number in ADSTERMSET has an element in each.
  LNKADS.SetDim(ADSTERMSET);
  KADS.SetDim(ADSTERMSET);
  EQUILCALC.SetDim(QV_EQUILCALC_SET1);
  QV_GENERICMODEL::SetDims();
}

long QV_LHHWRXNRATE::ExecuteAssignments(int level, int second) {
  using namespace lhhw;
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    qv::rxn::AssignUnits(a, *this);
    // This may be null. Then derived stays false and no adsorption terms are assigned, but DFC and
    // DFCREV still receive their defaults.
    QV_KORRXNPARAMUNION* prx = qv::rxn::AssignedReaction(*this);
    // Only derived reverse data need an equilibrium constant.
    const bool derived = prx != nullptr && prx->DerivesReverse();
    qv::rxn::AroundInternalSets(
        [&](int pass) { qv::rxn::EquilibriumSet(a, *this, derived, pass, 0); },
        [&] {
          // The forward default 1 leaves the product unscaled; the reverse default 0 is also the
          // value an irreversible reaction's equation gives DFCREV.
          a(DFC, 1.0, 5);
          a(DFCREV, 0.0, 6);
          if (prx != nullptr)
            qv::rxn::AssignTerms(a, ADSTERMSET, LhhwParameters(*prx, (*IRXN).fv(), Asker{*this}, Asking::Assigning), 7);
          qv::rxn::PointAtConfiguration(a, EQUILCALC, qv::rxn::Range(qv::rxn::Truth(derived)), IRXNCFG, 8);
        });
  });
}

void QV_LHHWRXNRATE::Describe(qv::Walker& w) {
  using namespace lhhw;
  const Asker asker{*this};
  qv::rxn::RateReaction* linked = qv::rxn::Linked(w, *this);
  if (linked == nullptr) return;
  const qv::rxn::RateReaction& r = *linked;
  // Links has no slot for these parameters, so the class test and this lookup run in every call of
  // Describe.
  QV_LHHWRXNPARAM* lp = LhhwParameters(*r.prx, r.Name(), asker, Asking::Evaluating);
  if (lp == nullptr) return;
  QV_KORRXNPARAMUNION& p = *r.prx;
  // ADSEXPRESS, written here, multiplies RATE on the left of the rate equation in group 8, so the
  // law's denominator never appears as a division.
  qv::rxn::Adsorption(w, {kSites[At::LnKads], kSites[At::Kads], kSites[At::Expression]}, qv::rxn::AdsorptionOf(*lp),
                      ModelSide(*this), *r.conc, asker);
  w.Group(4, [&] {
    qv::rxn::RateConstant(w, {kSites[At::Standard], kSites[At::Reference], kSites[At::OtherMethod]}, r, *T, *C_TO_K, *R,
                          asker);
  });
  w.Group(5, [&] { DrivingConstant(w, kSites[At::ForwardConstant], DFC, lp->AF, lp->BF, lp->CF, lp->DF, *this); });
  w.Group(6, [&] {
    // The factors are kept in r.links without a null test, so Linked must have set that pointer.
    // PowerLawGroups, by contrast, accepts a reaction without links.
    qv::rxn::DrivingForce(w, kSites[At::Forward], *r.dft, &DFC, r, p.EXPONENT, p.ACTIVECOMPS, &r.links->forward, asker);
  });
  w.Group(7, [&] {
    // Each of the three branches is laid out to give one equation apiece to DFCREV, KREV and DFTR.
    // Keep that balance when adding a case, or a variable is left without an equation or gets two.
    if ("Yes" != p.REVERSIBLE) {
      w.Eq(kSites[At::NoReverseConstant], V(DFCREV));
      w.Eq(kSites[At::NoBackward], V(*r.dftr));
      w.Eq(kSites[At::NoReverse], V(*r.krev));
      return;
    }
    // User-specified reverse data: KREV is K, DFCREV its own correlation;
    // otherwise KREV follows from the equilibrium constant.
    if ("User-Specified" == p.REVPARAMCALC) {
      DrivingConstant(w, kSites[At::ReverseConstant], DFCREV, lp->AR, lp->BR, lp->CR, lp->DR, *this);
      // With KREV equal to K the net term becomes K·(DFT − DFTR). For K = 2, DFT = 3 and DFTR = 1
      // it is 4.
      w.Eq(kSites[At::ReverseAsForward], V(*r.krev) - V(*r.k));
    } else {
      // At DFCREV = 1 the reverse product is unscaled, and the equilibrium constant alone sets the
      // reverse side through KREV.
      w.Eq(kSites[At::UnitReverseConstant], V(DFCREV) - 1.0);
      qv::rxn::ReverseByEquilibrium(w, kSites[At::Reverse], r, asker);
    }
    qv::rxn::DrivingForce(w, kSites[At::Backward], *r.dftr, &DFCREV, r, p.EXPONENTREV, p.ACTIVECOMPSREV,
                          &r.links->reverse, asker);
  });
  w.Group(8, [&] {
    qv::rxn::ReactionRate(w, {kSites[At::Off], kSites[At::ReactorVolume], kSites[At::CatalystWeight]}, r,
                          r.links->inputs, &ADSEXPRESS, asker);
  });
}

// The term is ignored because a component's concentration does not depend on it. The three Max
// members therefore make the same call.
double QV_LHHWRXNRATE::Max121949600(QV_IntegerSetIter&, QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_LHHWRXNRATE::Max121958560(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_LHHWRXNRATE::Max121963696(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_LHHWRXNRATE::Prod121958328(int n) { return qv::rxn::ForwardProduct(*this, n); }
double QV_LHHWRXNRATE::Prod121963464(int n) { return qv::rxn::ReverseProduct(*this, n); }

double QV_LHHWRXNRATE::Prod121949368(QV_IntegerSetIter& term, int n) {
  using namespace lhhw;
  qv::rxn::RateReaction r;
  // NaN carries through later arithmetic, whereas a 0 or 1 returned here would pass for a real
  // product.
  if (!qv::rxn::Resolve(*this, r)) return std::numeric_limits<double>::quiet_NaN();
  QV_LHHWRXNPARAM* lp = LhhwParameters(*r.prx, r.Name(), Asker{*this}, Asking::Evaluating);
  if (lp == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return qv::rxn::TermProduct(qv::rxn::AdsorptionOf(*lp), r.conc, term.fv(), n);
}

double QV_LHHWRXNRATE::Sigma121948960() {
  using namespace lhhw;
  qv::rxn::RateReaction r;
  if (!qv::rxn::Resolve(*this, r)) return std::numeric_limits<double>::quiet_NaN();
  QV_LHHWRXNPARAM* lp = LhhwParameters(*r.prx, r.Name(), Asker{*this}, Asking::Evaluating);
  if (lp == nullptr) return std::numeric_limits<double>::quiet_NaN();
  // Unlike the product above, the sum also takes the model's side, which holds the term set and
  // the adsorption constants.
  return qv::rxn::TermSum(qv::rxn::AdsorptionOf(*lp), ModelSide(*this), r.conc);
}

QV_EXPORT_MODEL(LHHWRXNRATE)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_LHHWRXNRATE)
