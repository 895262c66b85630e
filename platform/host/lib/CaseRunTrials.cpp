// A case's run (CaseRun.h): a stable answer settled, and the trials of the
// case's variants (another form, a setting, VFR for VF) that the
// statements naming them are derived from.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CaseRun.h"
#include "FlashAnswer.h"
#include "FlashStart.h"
#include "LiquidBoiling.h"
#include "NameAdvice.h"
#include "SmoothLimits.h"
#include "qvhost/BlockStart.h"
#include "qvhost/Case.h"
#include "qvhost/DataRange.h"
#include "qvhost/Numbers.h"
#include "qvhost/SolveCase.h"

namespace qvhost {
namespace caserun {

// A stable answer, as it is reported: two alike liquids made one (or the
// run stopped, saying so); the smooth form's answer said to lie off the
// procedure form's where its smoothing moves it further than it should.
// A trial of the case's variants says nothing of its own answer.
void CaseRun::Settle() {
  if (!out.verification.alike.empty() && !MadeOne()) return;
  if (form.empty() || Basis(system) != "SmoothEquation" || depth > 0) return;
  // Off equilibrium (a Murphree stage, an efficiency off 1) the answer is
  // no stable state, nor meant to be.
  const bool vfr = SmoothVfr(system);
  if (!vfr && !AtEquilibrium(system)) return;
  const bool procedureSolved = SolveProcedureOnce();
  if (!procedureSolved) return;
  const std::string off = vfr ? SmoothPointOff(system, *procedure.system) : SmoothOffStable();
  if (!off.empty()) out.Warn(StatementKind::kSmoothOff, off);
}

// The smooth form's answer against the stable state at the same state:
// the procedure form's answer, where it is stable (checked only where
// the two differ: a check costs the smooth example a few percent). The
// smoothing is blamed only where the same case at a hundredth of
// FLASHSMOOTHTOL, solved again from this answer, comes at least three
// times nearer the stable state (what the smoothing leaves shrinks with
// the root of FLASHSMOOTHTOL, tenfold: VF 0.011 to 0.0011 at a
// three-phase bubble point), and the case in the Equation form, from its
// own start, reaches it. Where the tighter smoothing stays at this
// answer, the root is the start's, not the smoothing's: near a
// temperature where the stable split changes, the procedure form's
// split and the one a start leads to lie within 1e-5 RT of each other,
// which this form does not tell apart (GibbsMargin).
std::string CaseRun::SmoothOffStable() {
  const SmoothOff off = SmoothStateOff(system, *procedure.system, form);
  if (off.named.empty()) return "";
  const Verification checked = VerifyPhases(*procedure.system);
  if (!checked.checked || !checked.Stable() || !checked.alike.empty()) return "";
  const Tighter tighter = TighterSmoothing(off.tolerance / 100);
  const Trial exact = TryCase(WithSetting("FLASHBASIS", "Equation"));
  const std::string procedureForm = "the " + form + " form's";
  const std::string lies = " by more than its smoothing, the root of FLASHSMOOTHTOL (" + Short(off.reach) + "): ";
  const bool nearer = tighter.converged && tighter.within <= off.most / 3;
  if (nearer && ReachesStable(exact, off.reach))
    return "the SmoothEquation form's answer lies off the stable state (" + procedureForm + " answer, checked stable)" +
           lies + off.named +
           "; its smoothed phase existence (each phase's fraction times its factor held at FLASHSMOOTHTOL/4) "
           "leaves that much where a phase is on the point of forming beside the others; " +
           tighter.Words("the stable state's") + "; the Equation form, tried from the case's own start, " +
           Reached(exact, off.reach, "the stable state");
  const std::string equation =
      "; the Equation form, tried from the case's own start, " + Reached(exact, off.reach, procedureForm + " state");
  // The smoothing is not the cause where the tighter one stays at this
  // answer; where it comes nearer and the Equation form misses the stable
  // state, or it stops, the trials say what they gave and no cause is
  // named.
  const bool stays = tighter.converged && !nearer && tighter.fromAnswer <= off.reach;
  if (!stays)
    return "the SmoothEquation form's answer lies off " + procedureForm + " answer (checked stable)" + lies +
           off.named + "; " + tighter.Words(procedureForm) + equation;
  return "the SmoothEquation form's answer splits the feed otherwise than " + procedureForm +
         " answer (both checked stable): " + off.named + Energies() +
         "; not by its smoothing: " + tighter.Words(procedureForm) + equation + "; this solve started from " +
         WhatStarted();
}

CaseRun::Tighter CaseRun::TighterSmoothing(double tolerance) {
  Tighter out;
  out.tolerance = tolerance;
  if (!document.is_object()) return out;
  nlohmann::json tighter = WithSetting("FLASHSMOOTHTOL", tolerance);
  tighter.erase("guess");
  try {
    System trial(library);
    SetUpCase(trial, tighter, model, caseDirectory);
    trial.Build();
    std::vector<double> x = trial.Values();
    for (int j = 0; j < trial.Unknowns(); ++j) {
      const FlashValue v = ReadFlashValue(system, trial.UnknownName(j));
      if (v.real && std::isfinite(v.value)) x[static_cast<std::size_t>(j)] = v.value;
    }
    trial.SetValues(x);
    const NewtonResult r = SolveNewton(trial, options);
    out.tried = true;
    out.converged = r.converged;
    out.stop = StopName(r.stop);
    if (r.converged) {
      out.within = SmoothStateOff(trial, *procedure.system, form).most;
      out.fromAnswer = PhaseAmountsApart(trial, system);
    }
  } catch (const std::exception&) {
    out.tried = false;
  }
  return out;
}

// The two answers' potentials as the stable state ranks them, where the
// case fixes the state (T and P, or P and H).
std::string CaseRun::Energies() {
  if (!AtEquilibrium(system) || !(TemperatureFixed(system) || EnthalpyFixed(system))) return "";
  const double mine = Potential(system, system), theirs = Potential(*procedure.system, system);
  if (!std::isfinite(mine) || !std::isfinite(theirs)) return "";
  char text[160];
  if (EnthalpyFixed(system))
    std::snprintf(text, sizeof text, "; S/R %.8g here against %.8g there at the case's P and H", -mine, -theirs);
  else
    std::snprintf(text, sizeof text, "; G/RT %.8g here against %.8g there at the answer's T and P", mine, theirs);
  return text;
}

CaseRun::Trial CaseRun::TryCase(const nlohmann::json& variant) const {
  Trial t;
  if (depth >= 2 || !variant.is_object()) {
    t.error = "not tried";
    return t;
  }
  try {
    t.system.reset(new System(library));
    SetUpCase(*t.system, variant, model, caseDirectory);
    t.system->Build();
    t.error = t.system->SquareProblem();
    if (!t.error.empty()) return t;
    CaseRun run(library, *t.system, variant, model, caseDirectory, options);
    run.depth = depth + 1;
    run.Run();
    t.solve = std::move(run.out);
  } catch (const std::exception& e) {
    t.error = e.what();
  }
  return t;
}

// What a trial gave, as a statement says it: the state it converged to,
// or its stop.
std::string CaseRun::Gave(const Trial& t) {
  if (!t.error.empty()) return "cannot be solved (" + t.error + ")";
  if (t.solve.result.converged) return "converges: " + FlashStateWords(*t.system);
  return "stops (\"" + std::string(StopName(t.solve.result.stop)) + "\": " + t.solve.result.message + ")";
}

// Whether a trial reached the stable state: the procedure form's
// answer's phase amounts, within `reach`.
bool CaseRun::ReachesStable(const Trial& t, double reach) const {
  return t.error.empty() && t.solve.result.converged && PhaseAmountsApart(*t.system, *procedure.system) <= reach;
}

// Where a trial ended against the procedure form's answer (`stable`,
// as the statement names it) and this answer.
std::string CaseRun::Reached(const Trial& t, double reach, const std::string& stable) const {
  if (!t.error.empty()) return "cannot be solved (" + t.error + ")";
  if (!t.solve.result.converged) return "stops (\"" + std::string(StopName(t.solve.result.stop)) + "\")";
  const double theirs = PhaseAmountsApart(*t.system, *procedure.system);
  if (theirs <= reach) return "gives " + stable + " (its phase amounts within " + Short(theirs) + " of it)";
  const double mine = PhaseAmountsApart(*t.system, system);
  if (mine <= reach) return "gives this answer's state (its phase amounts within " + Short(mine) + " of it)";
  return "gives another state (its phase amounts " + Short(theirs) + " off " + stable + ")";
}

// The case as written with `key` under "set" given `value`.
nlohmann::json CaseRun::WithSetting(const char* key, const nlohmann::json& value) const {
  nlohmann::json variant = document;
  if (!variant.is_object()) return variant;
  if (!variant["set"].is_object()) variant["set"] = nlohmann::json::object();
  EraseKey(variant["set"], key);
  variant["set"][key] = value;
  return variant;
}

// What the case gives in the Equation form, as a limit of the smooth
// form says it; empty where it is not tried (within a trial's trial).
std::string CaseRun::EquationTried() {
  if (!equationTried) {
    const nlohmann::json variant = WithSetting("FLASHBASIS", "Equation");
    const Trial t = depth < 2 ? TryCase(variant) : Trial();
    equationTried.reset(new std::string(
        depth < 2 ? "the Equation form (the case with FLASHBASIS \"Equation\", tried) " + Gave(t) : ""));
    if (depth < 2) Advised(StatementKind::kFormAdvice, *equationTried, variant, t);
  }
  return *equationTried;
}

void CaseRun::Advised(StatementKind kind, const std::string& words, const nlohmann::json& variant, const Trial& t) {
  Statement s;
  s.kind = kind;
  s.text = words;
  s.patch = MergePatchBetween(document, variant);
  const bool converged = t.error.empty() && t.solve.result.converged;
  s.tried = converged ? Tried::kConverged : Tried::kStopped;
  if (!converged) s.gave = t.error.empty() ? std::string("\"") + StopName(t.solve.result.stop) + "\"" : t.error;
  out.advice.push_back(std::move(s));
}

// What the case gives with VFR `vfr` in place of its VF, as the smooth
// form's limit advises it.
std::string CaseRun::VfrTried(double vfr) {
  if (!vfrTried) {
    std::string words;
    if (depth < 2 && FixedValue(document, "VF") != nullptr) {
      nlohmann::json variant = document;
      EraseKey(variant["fix"], "VF");
      EraseKey(variant["fix"], "VFR");
      variant["fix"]["VFR"] = vfr;
      if (variant.contains("guess")) EraseKey(variant["guess"], "VFR");
      const Trial t = TryCase(variant);
      words = "with it the case " + Gave(t);
      Advised(StatementKind::kVfrAdvice, words, variant, t);
    }
    vfrTried.reset(new std::string(words));
  }
  return *vfrTried;
}

}  // namespace caserun
}  // namespace qvhost
