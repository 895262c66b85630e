/*
 * Passes one of several input signals to an output by way of a copy per signal: the chosen copy
 * equals its input, the others are zero, and the output is the sum of the copies. NSIGNAL drives
 * the sizes: ExecuteAssignments builds both index sets from it, and SetDims lays the two arrays
 * over those sets. Describe writes the equations and reads SELSIG to choose the branch of each
 * copy.
 */
#include "ports/SignalSelector.h"

#include <cmath>

#include "identity/ModelExports.h"
#include "ports/Elements.h"

namespace {
namespace signal_selector {

using qv::EquationRow;
using qv::kUnnamed;

// Per signal the two branches of its conditional equation on SELSIG, then
// the output.
enum class At { Selected = 1, NotSelected, Output };
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::Selected, kUnnamed),
    EquationRow(At::NotSelected, kUnnamed),
    EquationRow(At::Output, kUnnamed),
};
constexpr qv::Sites<At> kSites{kRows};

// Σ SIG(i) over `signals`.
auto Copies(QV_SIGNALSELECTOR& m, const QV_IntSetValue& signals) {
  // The output equation and Sigma124007536 both take their sum from here, so the two cannot drift
  // apart.
  return qv::formula::Sum(signals, [&m](int i) { return qv::formula::V(m.SIG(i)); });
}

}  // namespace signal_selector
}  // namespace

QV_SIGNALSELECTOR::QV_SIGNALSELECTOR(bool reg) : Described(false), NSIGNAL(true), SELSIG(true), OUTPUT_(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_SIGNALSELECTOR, QV_GENERICMODEL, "Model SIGNALSELECTOR")

void QV_SIGNALSELECTOR::Construct() {
  QV_GENERICMODEL::Construct();
  qv::Own(this, {{NSIGNAL, "NSIGNAL", "Number of input signals"},
                 {SELSIG, "SELSIG", "Signal selected"},
                 {QV_INPUT__SET1, "QV_INPUT__SET1"},
                 {INPUT_, "INPUT_", "Input signals"},
                 {OUTPUT_, "OUTPUT_", "Output signal"},
                 {QV_SIG_SET1, "QV_SIG_SET1"},
                 {SIG, "SIG"}});
}

void QV_SIGNALSELECTOR::SetDims() {
  INPUT_.SetDim(QV_INPUT__SET1);
  SIG.SetDim(QV_SIG_SET1);
  QV_GENERICMODEL::SetDims();
}

long QV_SIGNALSELECTOR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  // Pass 1 repeats only the two set statements, now with the NSIGNAL that statement 3 left behind
  // in pass 0.
  for (int pass = 0; pass < 2; ++pass) {
    assign.InitialiseSet(*this, QV_INPUT__SET1, QV_IntSetValue(1, NSIGNAL.fv()), 1, pass);
    assign.InitialiseSet(*this, QV_SIG_SET1, QV_IntSetValue(1, NSIGNAL.fv()), 2, pass);
    if (pass != 0) break;
    assign(NSIGNAL, 2, 3);
    assign.Spec(SELSIG, QV_SPEC_FIXED, 4);
    assign(SELSIG, 1.0, 5);
    assign(SELSIG.LOWER(), 1, 6);
    // The bound reads NSIGNAL, so this has to come after statement 3.
    assign(SELSIG.UPPER(), NSIGNAL.fv(), 7);
    // The inputs' set follows NSIGNAL only from the second pass on: when
    // statement 3 has just raised it, the new inputs get their statements on
    // the next call.
    {
      QV_IntegerSetIter i(QV_IntSetValue(1, NSIGNAL.fv()));
      while (i.Next())
        if (QV_CONTROL_SIGNAL* input = qv::HeldElement(INPUT_, i.fv())) assign.Spec(*input, QV_SPEC_FIXED, 8);
    }
    {
      QV_IntegerSetIter i(QV_IntSetValue(1, NSIGNAL.fv()));
      while (i.Next())
        if (QV_CONTROL_SIGNAL* input = qv::HeldElement(INPUT_, i.fv())) assign(*input, 0, 9);
    }
  }
  return result;
}

double QV_SIGNALSELECTOR::Sigma124007536() {
  const QV_IntSetValue signals(1, NSIGNAL.fv());
  return signal_selector::Copies(*this, signals).Value();
}

// Group 4: per signal the conditional equation on SELSIG; group 5: OUTPUT_ =
// the sum of the copies.
void QV_SIGNALSELECTOR::Describe(qv::Walker& w) {
  using qv::formula::V;
  using signal_selector::At;
  using signal_selector::Copies;
  using signal_selector::kSites;
  const int n = NSIGNAL.fv();
  w.Group(4, [&] {
    for (int i = 1; i <= n; ++i) {
      QV_NOTYPE& sig = SIG(i);
      QV_CONTROL_SIGNAL& input = INPUT_(i);
      // SELSIG is a real number, so it is matched by distance. Because 0.4 is below one half, at
      // most one signal can match: 2.3 selects signal 2, while 2.5 lies 0.5 from both 2 and 3 and
      // selects none, which makes every copy and the output zero.
      const bool selected = std::fabs(static_cast<double>(i) - SELSIG.Real()) < 0.4;
      // Each branch holds one equation for SIG(i), so the model has n + 1 equations whatever
      // SELSIG is.
      w.Conditional(
          selected, [&] { w.Eq(kSites[At::Selected], V(sig) - V(input)); },
          [&] { w.Eq(kSites[At::NotSelected], V(sig)); });
    }
  });
  const QV_IntSetValue signals(1, n);
  w.Group(5, [&] { w.Eq(kSites[At::Output], V(OUTPUT_) - Copies(*this, signals)); });
}

QV_EXPORT_MODEL(SIGNALSELECTOR)
