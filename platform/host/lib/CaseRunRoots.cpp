// A case's run (CaseRun.h): an answer that is not the stable state, solved
// again from a lower root, another split, the routine's state or one
// liquid, or stopped saying so.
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
#include "SmoothLimits.h"
#include "qvhost/BlockStart.h"
#include "qvhost/Case.h"
#include "qvhost/DataRange.h"
#include "qvhost/Numbers.h"
#include "qvhost/SolveCase.h"

namespace qvhost {
namespace caserun {

// A case's own start may reach a root where no phase the model can hold
// would form, and which still is not the stable state: the procedure
// form's answer, a split of the same feed, has a lower Gibbs energy at
// the answer's T and P (a higher entropy where P and H are fixed). The
// nearer one wins: the solve goes again from it (LowerRoot).
// Where P and H are fixed and the entropy does not tell, the answer is
// held to the stable state at its own T and P. True where the answer is
// found unstable, which ends the run.
bool CaseRun::UnstableAgainstALowerRoot() {
  const bool reachedStable =
      startedByCase && out.result.converged && out.verification.Stable() && out.verification.alike.empty();
  if (!reachedStable) return false;
  double reachedPotential = 0.0, procedurePotential = 0.0;
  bool entropyOrGibbs = false;
  if (AtEquilibrium(system)) {
    const bool procedureSolved = SolveProcedureOnce();
    entropyOrGibbs = procedureSolved && StateDiffers(system, procedure) &&
                     ProcedureNearer(system, procedure, &reachedPotential, &procedurePotential);
  }
  bool lowerThere = false;
  if (!entropyOrGibbs && EnthalpyFixed(system) && AtEquilibrium(system)) {
    const bool procedureSolved = SolveProcedureOnce();
    if (procedureSolved && StateDiffers(system, procedure))
      lowerThere = LowerAtItsState(library, document, model, caseDirectory, options, system, &reachedPotential,
                                   &procedurePotential);
  }
  if (!entropyOrGibbs && !lowerThere) return false;
  return !TookLowerRoot(entropyOrGibbs, reachedPotential, procedurePotential);
}

// The solve again from the procedure form's nearer answer: true where
// it is stable and lies lower, and taken. Else the answer stays as it
// was, reported unstable.
bool CaseRun::TookLowerRoot(bool entropyOrGibbs, double reachedPotential, double procedurePotential) {
  const std::vector<double> reached = system.Values();
  const FlashState state = ReadFlashState(system);
  const double tC = state.t.value, pBar = state.p.value;
  char there[160];
  std::snprintf(there, sizeof there, "a lower Gibbs energy (G/RT %.8g against %.8g at the answer's T and P)",
                procedurePotential, reachedPotential);
  const std::string compared = entropyOrGibbs ? Compared(system, procedurePotential, reachedPotential) : there;
  std::vector<std::string> restarted;
  NewtonResult again;
  Verification checked;
  const bool solvedAgain = AgainFromProcedure(restarted, again, checked);
  const std::string text =
      entropyOrGibbs
          ? "the case's start values led to a root where the " + form + " form splits the feed otherwise, at " +
                compared
          : "the case's start values led to a root that is not the stable state at its own T and P, where the "
            "Procedure form splits the feed otherwise, at " +
                compared + "; the " + form + " form splits it so too";
  // Taken where it lies lower, or (held to the state at its own T and P)
  // where it reached the procedure form's state.
  const bool lower =
      solvedAgain && (entropyOrGibbs ? Potential(system, tC, pBar) < reachedPotential - GibbsMargin(system)
                                     : again.converged && !StateDiffers(system, procedure));
  if (again.converged && checked.Stable() && checked.alike.empty() && lower) {
    out.Warn(StatementKind::kLowerRoot, text + ": solved again from its answer");
    out.result = again;
    out.verification = checked;
    out.restartedFrom = form;
    out.start.lowered = true;
    out.start.note = text;
    out.start.started = restarted;
    out.start.iterations = procedure.result.iterations;
    return true;
  }
  system.SetValues(reached);
  out.result.converged = false;
  out.result.stop = Stop::kUnstable;
  const std::string outcome = !solvedAgain ? "its answer starts none of the unknowns: not solved again"
                              : again.converged
                                  ? std::string("solved again from its answer, the solve ") +
                                        (entropyOrGibbs ? "reached no lower root" : "reached another state than its")
                                  : "solved again from its answer, the solve stopped (\"" +
                                        std::string(StopName(again.stop)) + "\": " + again.message + ")";
  out.result.message = "the answer is not the stable state: " + text + "; " + outcome;
  return false;
}

// A phase the model holds no place for would form: where the procedure
// form splits the feed otherwise, that split is the model's answer (an
// aqueous liquid 1 beside an organic liquid that would form, where the
// procedure form puts the organic liquid in liquid 1 and the water in
// its own place), and the solve goes again from it.
// Where the case fixes T and P, or P and H, the split nearer the stable
// state is the one of lower Gibbs energy, or higher entropy: a
// free-water flash whose liquid 1 could be the aqueous or the organic
// liquid has a root of each, and the one with the phase nearer the
// tangent plane may lie higher. The answer kept a mixed liquid beside free
// water where the vapour over the aqueous liquid lay lower. True where
// the answer is found unstable, which ends the run.
bool CaseRun::UnstableAgainstAnotherSplit() {
  const FlashState state = ReadFlashState(system);
  const bool fixedState = out.result.converged && state.t.real && AtEquilibrium(system) &&
                          (TemperatureFixed(system) || EnthalpyFixed(system));
  const double tC = fixedState ? state.t.value : 0.0;
  const double pBar = fixedState ? state.p.value : 0.0;
  const double mine = fixedState ? Potential(system, tC, pBar) : std::nan("");
  const bool measured = std::isfinite(mine);
  auto nearer = [&](System& other) { return Potential(other, tC, pBar) < mine - GibbsMargin(system); };
  if (!out.result.converged || !out.verification.Stable() || out.verification.found.empty() || form.empty())
    return false;
  const bool procedureSolved = SolveProcedureOnce();
  if (!procedureSolved || !StateDiffers(system, procedure) || (measured && !nearer(*procedure.system))) return false;
  const std::vector<double> reached = system.Values();
  std::vector<std::string> restarted;
  NewtonResult again;
  Verification checked;
  if (!AgainFromProcedure(restarted, again, checked)) return false;
  // Taken where it lies lower, or without that measure (a vapour
  // fraction fixed, an efficiency off 1) where what would form lies
  // nearer the tangent plane.
  if (again.converged && checked.Stable() &&
      (measured ? nearer(system) : Deepest(checked) > Deepest(out.verification))) {
    out.Warn(StatementKind::kAnotherSplit, "the solve reached a root where " +
                                               out.verification.found.front().Describe() + ", which the " + form +
                                               " form does not split so: solved again from its answer");
    out.result = again;
    out.verification = checked;
    out.restartedFrom = form;
    return false;
  }
  system.SetValues(reached);
  // Not solved from the procedure form's answer, which is stable and
  // lower (or nearer the tangent plane): the root reached is the wrong
  // one.
  const Verification theirs = again.converged ? Verification() : VerifyPhases(*procedure.system);
  if (again.converged || !theirs.checked || !theirs.Stable() ||
      !(measured || Deepest(theirs) > Deepest(out.verification)))
    return false;
  out.result.converged = false;
  out.result.stop = Stop::kUnstable;
  out.result.message = "the answer is not the stable state: " + out.verification.found.front().Describe() +
                       ", where the " + form +
                       " form splits the feed otherwise; solved again from its answer, "
                       "the solve stopped (\"" +
                       StopName(again.stop) + "\": " + again.message + ")";
  return true;
}

// Two alike liquids of a stable answer: the answer as that liquid alone,
// as a flash gives a feed that does not split. True where a solve from
// one liquid converged to a stable answer, which is then reported.
// The smooth form's phase existence has no such root (two equal liquids
// keep half each): there the run stops, saying so, as it does where no
// solve from one liquid converges.
bool CaseRun::MadeOne() {
  const std::vector<std::string> alike = out.verification.alike;
  const std::string one = alike[0] + " and " + alike[1] + " are one liquid";
  const std::vector<double> reached = system.Values();
  const std::string from = RestartFromStability(system, out.verification);
  std::string stopped;
  if (!from.empty()) {
    const NewtonResult again = Solve();
    const Verification single = again.converged ? VerifyPhases(system) : Verification();
    if (again.converged && single.Stable() && single.alike.empty()) {
      out.result = again;
      out.verification = single;
      out.restartedFrom = from;
      out.Warn(StatementKind::kOneLiquid, AsOneLiquid(alike, one));
      return true;
    }
    if (!again.converged) stopped = "\"" + std::string(StopName(again.stop)) + "\": " + again.message;
    system.SetValues(reached);
  }
  if (out.result.converged) {
    StopAlike(one, stopped);
  } else {
    out.result.message += "; " + one + " there: the feed does not split";
    out.verification = Verification();
  }
  return false;
}

// What the solve from one liquid gave, as the answer holds it: the
// duplicate absent, or (from its start apart) both present as liquids of
// their own, where the liquid it started forms beside the other.
std::string CaseRun::AsOneLiquid(const std::vector<std::string>& alike, const std::string& one) {
  FlashAnswer f;
  const AnswerPhase* kept = ReadFlashAnswer(system, &f) ? f.Named(alike[0]) : nullptr;
  const AnswerPhase* duplicate = kept != nullptr ? f.Named(alike[1]) : nullptr;
  if (duplicate == nullptr || !(duplicate->fraction > f.present))
    return one + ": reported as " + alike[0] + ", with " + alike[1] + " absent";
  if (!(kept->fraction > f.present)) return one + ": reported as " + alike[1] + ", with " + alike[0] + " absent";
  return "the solve reached " + alike[0] + " and " + alike[1] + " as one liquid; solved again from " + alike[0] +
         " alone, " + alike[1] + " forms apart from it: " + duplicate->fractionPath.substr(f.at.size()) + " " +
         Short(duplicate->fraction) + " beside " + kept->fractionPath.substr(f.at.size()) + " " +
         Short(kept->fraction) + ", two liquids of their own";
}

// A converged answer of two alike liquids no solve made one: the run
// stops, saying why; `stopped`, how the solve from one liquid stopped,
// where it did.
void CaseRun::StopAlike(const std::string& one, const std::string& stopped) {
  out.result.converged = false;
  out.result.stop = Stop::kAlike;
  out.result.message = one + ": the feed does not split";
  if (Basis(system) != "SmoothEquation") return;
  // Where the tangent plane has another stationary point, the smooth form
  // has an answer with one absent there, which the solve did not reach.
  out.result.message +=
      "; the SmoothEquation form holds one liquid as two (each liquid's fraction times its "
      "factor stays at FLASHSMOOTHTOL/4)";
  out.result.message +=
      SmoothLiquidApart(system)
          ? ", and its answer with one absent, at the tangent plane's other stationary point, "
            "was not reached from there" +
                (stopped.empty() ? std::string()
                                 : " (solved again from one liquid, the solve stopped: " + stopped + ")")
          : ", with no answer where either is absent (the tangent plane has no other stationary "
            "point to hold one at)";
  out.result.message += ": the Equation form gives it as one liquid";
  // The three-phase flash's liquid-liquid fit keeps liquid 2 apart.
  const FlashState state = ReadFlashState(system);
  if (state.liquidCheck && state.liquidCheckText != "On")
    out.result.message += ", and so does this form with LLSTABILITYCHECK On";
}

// A root that is not the stable state: again from the routine's state,
// the procedure form's answer where the model has one (a bubble or dew
// point's: the two-phase flash there), else the phase the stability
// test found (a liquid split's split of the feed, a bubble or dew
// point's incipient liquid).
void CaseRun::RestartUnstable() {
  const Instability first = out.verification.found.front();
  const std::string reached =
      out.result.converged ? "reached a root that is not the stable state" : "stopped on two alike liquids";
  std::vector<std::string> restarted;
  bool procedureAnswerPut = false;
  if (!split && !form.empty()) {
    const bool procedureSolved = SolveProcedureOnce();
    procedureAnswerPut = procedureSolved && PutProcedureAnswer(system, procedure, nullptr, &restarted);
  }
  if (split) {
    out.restartedFrom = RestartFromStability(system, out.verification);
  } else if (procedureAnswerPut) {
    CompleteAbsentPhases(system, restarted);
    out.restartedFrom = form;
  } else if (saturation && SolveSaturationProcedureOnce() &&
             PutProcedureAnswer(system, procedure, nullptr, &restarted)) {
    // Its procedure form's point: from the stability test's phase at the
    // root's temperature, with the root's K-values, a dew point of water
    // and n-hexane reached a root that was not the stable state again.
    out.restartedFrom = saturationFrom;
  } else if (saturation) {
    // The phase, with the K-values the routines give between it and the
    // point's fixed phase there: left at the root's, from the n-hexane
    // liquid's dew point of n-hexane and water the solve ran to -246 C.
    FlashAnswer f;
    std::vector<double> incipient;
    if (ReadFlashAnswer(system, &f))
      for (const std::string& name : f.names)
        for (const auto& c : first.composition)
          if (SameName(name, c.first.c_str())) incipient.push_back(c.second);
    std::vector<std::string> started;
    StartSaturation(system, std::set<std::string>(), &started, &incipient);
    out.restartedFrom = "the stability test's phase";
  }
  const std::string wrong = first.Describe();
  if (!out.restartedFrom.empty()) {
    out.Warn(StatementKind::kRestarted, "the solve " + reached + " (" + wrong + "): " + WhatStarted() +
                                            " led there; solved again from " + out.restartedFrom);
    out.result = Solve();
    if (out.result.converged) {
      out.verification = VerifyPhases(system);
      if (out.verification.Stable()) return Settle();
    }
  }
  if (out.result.converged) {
    out.result.converged = false;
    out.result.stop = Stop::kUnstable;
    out.result.message = "the answer is not the stable state: " + out.verification.found.front().Describe();
  } else if (!out.restartedFrom.empty()) {
    out.result.message = "the answer was not the stable state (" + wrong + ") and solving again from " +
                         out.restartedFrom + " failed: " + out.result.message;
  } else {
    out.verification = Verification();
  }
}

}  // namespace caserun
}  // namespace qvhost
