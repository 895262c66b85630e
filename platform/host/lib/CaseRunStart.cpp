// A case's run (CaseRun.h): its start values, the procedure form that
// starts an equation form, Newton's method, and the retries where the
// case's own start led nowhere.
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

// The procedure form's answer is a start: where its residuals pass but a
// factor of a phase at a fixed fraction of 0 or 1 is left loose (its
// only equation holds anywhere off its bound), the equation form fixes
// that factor. Where the case's start values lead its procedure form
// nowhere, the procedure form goes again without them. Solved once.
bool CaseRun::SolveProcedureOnce() {
  if (procedure.system == nullptr && procedure.error.empty()) {
    procedure = SolveProcedure(library, document, model, caseDirectory, form, options);
    if (!Usable(procedure) && document.contains("guess")) {
      nlohmann::json bare = document;
      bare.erase("guess");
      Procedure again = SolveProcedure(library, bare, model, caseDirectory, form, options);
      if (Usable(again)) procedure = std::move(again);
    }
  }
  return Usable(procedure);
}

// Newton's method, and an answer on a line of answers, or whose
// compositions do not sum to 1, refused.
NewtonResult CaseRun::Solve() {
  NewtonResult result = SolveNewton(system, options);
  // A stop on a SmoothEquation form's limit says so: a VF it cannot meet
  // before the free water's bound, which the solve may reach on the way.
  if (!result.converged) {
    const std::string vf = SmoothVfLimit(system, [this](double vfr) { return VfrTried(vfr); });
    result.message = WithSmoothLimit(
        result.message, !vf.empty() ? vf : SmoothFreeWaterLimit(system, [this] { return EquationTried(); }));
  }
  const std::string line = result.converged ? OnTheLine(system) : "";
  const std::string sums = result.converged && line.empty() ? CompositionSums(system) : "";
  if (!line.empty()) {
    result.converged = false;
    result.stop = Stop::kUndetermined;
    result.message = line;
  } else if (!sums.empty()) {
    result.converged = false;
    result.stop = Stop::kComposition;
    result.message = sums;
  }
  return result;
}

// Again from the procedure form's answer: the solve, and its check where
// it converged; false where that answer starts none of the unknowns.
bool CaseRun::AgainFromProcedure(std::vector<std::string>& restarted, NewtonResult& again, Verification& checked) {
  if (!PutProcedureAnswer(system, procedure, nullptr, &restarted)) return false;
  CompleteAbsentPhases(system, restarted);
  again = Solve();
  checked = again.converged ? VerifyPhases(system) : Verification();
  return true;
}

// The start values: the case's own, the phases' (StartPhases), and then
// what follows from them and the fixed variables (BlockStart.h).
void CaseRun::SetStartValues() {
  if (!document.is_object()) return;
  std::set<std::string> guessed;
  if (document.contains("guess")) Paths(document["guess"], "", &guessed);
  // A flash's, a liquid split's or a saturation point's phases start as
  // the routines give them, their own equations and all.
  if (StartPhases(guessed)) return;
  std::set<std::string> kept;
  for (int j = 0; j < system.Unknowns(); ++j)
    if (Given(guessed, system.UnknownName(j))) kept.insert(system.UnknownName(j));
  StartFollowingUnknowns(system, kept, &takenAtStart);
}

// The phases' start values: the case's own compositions, a liquid split's
// split of the feed, a bubble or dew point's incipient phase at its
// start, or the procedure form's answer for what the case did not start.
// False where the model has none of these phases to start.
bool CaseRun::StartPhases(const std::set<std::string>& guessed) {
  if (saturation) {
    StartSaturationPoint(guessed);
    return true;
  }
  if (form.empty() && !split) return false;
  out.start.from = form;
  // A case that starts every phase's composition has given its start:
  // the rest follows from them in a step, and values of another state
  // would only disagree with them.
  if (GivesEveryComposition(system, guessed)) {
    startedByCase = true;
    out.start.note = "the case gives every phase's composition a start value";
  } else if (split) {
    // A liquid split's procedure form is its own equations: both start
    // from the routines' split of the feed, where two alike liquids
    // would leave the split loose.
    const std::string from = StartSplit(system, guessed, &out.start.started);
    out.start.used = !from.empty();
    if (out.start.used) out.start.from = from;
  } else {
    const bool procedureSolved = SolveProcedureOnce();
    if (!procedureSolved) {
      out.start.note = "the procedure form did not converge (" + procedure.error + "); started from the defaults";
      // Often the cause itself: an enthalpy no state at that pressure has.
      out.Warn(StatementKind::kNoProcedureStart,
               "the equation form did not start from the " + form + " form: " + out.start.note);
    } else {
      out.start.iterations = procedure.result.iterations;
      out.start.used = PutProcedureAnswer(system, procedure, &guessed, &out.start.started);
      if (out.start.used) CompleteAbsentPhases(system, out.start.started);
      if (!out.start.used) out.start.note = "the procedure form has none of the unknowns without start values";
      if (out.start.used && !procedure.note.empty()) out.start.note = procedure.note;
    }
  }
  startedByCase = startedByCase || !guessed.empty();
  out.start.given = !guessed.empty();
  return true;
}

// A bubble or dew point's start: where the case starts its state (T,
// or P where it fixes T), the incipient phase the routines give there;
// else the point of its procedure form, the two-phase flash at VF 0 or
// 1 (from T's default of 25 C, the incipient phase there led 6% of dew
// points nowhere), or, where that has none, the incipient phase at the
// defaults.
void CaseRun::StartSaturationPoint(const std::set<std::string>& guessed) {
  out.start.given = !guessed.empty();
  const FlashState state = ReadFlashState(system);
  const bool startsState = Given(guessed, state.t.fixed ? "P" : "T");
  if (!startsState && SolveSaturationProcedureOnce() &&
      PutProcedureAnswer(system, procedure, &guessed, &out.start.started)) {
    out.start.used = true;
    out.start.from = saturationFrom;
    out.start.iterations = procedure.result.iterations;
    return;
  }
  out.start.started.clear();
  const std::string from = StartSaturation(system, guessed, &out.start.started);
  out.start.used = !from.empty();
  if (out.start.used) out.start.from = from;
}

// A bubble or dew point's procedure form (SaturationProcedureCase),
// solved once; usable where its answer is the stable state. The
// two-phase flash holds one liquid: at the dew point of n-hexane and
// water 0.713/0.287 at 1 bar it gave the n-hexane liquid's, 10 K below
// the point where water condenses.
bool CaseRun::SolveSaturationProcedureOnce() {
  if (procedure.system == nullptr && procedure.error.empty()) {
    std::string flash;
    const nlohmann::json point = SaturationProcedureCase(system, document, &flash, &saturationFrom);
    if (point.is_null()) {
      procedure.error = "the point fixes neither T nor P";
      return false;
    }
    procedure = SolveProcedure(library, point, flash, caseDirectory, point["set"]["FLASHBASIS"], options);
    saturationStable = Usable(procedure) && VerifyPhases(*procedure.system).Stable();
  }
  return saturationStable;
}

// A bubble or dew point that its start at the case's own state led
// nowhere: again from its procedure form's point, as the same case
// without that start begins. A start past the routines' data (a guess
// in K where C is meant) is left to the stop, which names it.
void CaseRun::RetrySaturationFromProcedure() {
  if (!saturation || out.result.converged || !out.start.given || out.start.from == saturationFrom ||
      out.result.stop == Stop::kEvaluation || out.result.stop == Stop::kComposition ||
      !StartsPastData(system, document).empty())
    return;
  std::vector<std::string> all;
  if (!SolveSaturationProcedureOnce() || !PutProcedureAnswer(system, procedure, nullptr, &all)) return;
  out.Warn(StatementKind::kStartRetried, "the case's start values led to no answer (stop \"" +
                                             std::string(StopName(out.result.stop)) + "\": " + out.result.message +
                                             "); solved again from " + saturationFrom);
  out.start.retried = true;
  out.start.from = saturationFrom;
  out.start.started = all;
  out.start.iterations = procedure.result.iterations;
  out.result = Solve();
}

// Start values of the case's own that led nowhere: again from the
// procedure form's answer alone, as the same case without them starts.
void CaseRun::RetryWithoutCaseStart() {
  std::vector<std::string> all;
  // An answer whose sums are off is the case's doing, not its start's.
  if (out.result.converged || !startedByCase || out.result.stop == Stop::kEvaluation ||
      out.result.stop == Stop::kComposition)
    return;
  const bool procedureSolved = SolveProcedureOnce();
  if (!procedureSolved || !PutProcedureAnswer(system, procedure, nullptr, &all)) return;
  CompleteAbsentPhases(system, all);
  out.Warn(StatementKind::kStartRetried, "the case's start values led to no answer (stop \"" +
                                             std::string(StopName(out.result.stop)) + "\": " + out.result.message +
                                             "); solved again from the " + form + " form's answer");
  out.start.retried = true;
  out.start.started = all;
  out.start.iterations = procedure.result.iterations;
  out.result = Solve();
  // The unknowns the procedure form does not solve (a liquid's lock)
  // kept where the failed solve left them: a lock left at 0 started
  // liquid 2 as liquid 1, and the solve stopped on the two alike. Where
  // it stops, once more with those where the case started them.
  if (!out.result.converged) {
    const std::vector<double> stopped = system.Values();
    std::vector<std::string> again;
    system.SetValues(entry);
    if (PutProcedureAnswer(system, procedure, nullptr, &again)) {
      CompleteAbsentPhases(system, again);
      const NewtonResult fresh = Solve();
      if (fresh.converged) out.result = fresh;
    }
    if (!out.result.converged) system.SetValues(stopped);
  }
}

// The first solve, its retry, and its check. True where it failed, which
// ends the run: a solve that stopped on two alike liquids, whose split
// the equations leave loose, goes on as a converged one does; any other
// stop is reported as it is.
bool CaseRun::FirstSolveFailed() {
  out.result = Solve();
  RetryWithoutCaseStart();
  RetrySaturationFromProcedure();
  // The procedure forms state the point by VF itself; the smooth form's
  // VF at 0 or 1 has its own limit, said above.
  if (out.result.stop == Stop::kUndetermined && EquationForm(system) && !SmoothVfAtBound(system))
    out.result.message += LooseSpecification(system);
  // A start that failed on the case's own bounds: the stop leads with the
  // procedure form's tried advice, not only the warning before it.
  if (!out.result.converged) LeadWithTriedAdvice(out.result, procedure.result, "the " + form + " form");
  out.verification = VerifyPhases(system);
  if (!out.result.converged && out.verification.alike.empty()) {
    out.verification = Verification();
    return true;
  }
  return false;
}

// What started the solve, as a warning names it: the case's start
// values, the start its form took (the procedure form's answer, the
// routines' split of the feed), both, or the defaults. A retry or a
// lower root started every unknown from the procedure form's answer.
std::string CaseRun::WhatStarted() const {
  const ProcedureStart& start = out.start;
  std::string from;
  if (start.used || start.retried || start.lowered)
    from =
        start.from.rfind("Procedure", 0) == 0 ? "the " + start.from + " form's answer" : "the start from " + start.from;
  std::set<std::string> guessed;
  if (document.is_object() && document.contains("guess") && !start.retried && !start.lowered)
    Paths(document["guess"], "", &guessed);
  if (guessed.empty()) return from.empty() ? "the defaults" : from;
  return from.empty() ? "the case's start values" : "the case's start values and " + from;
}

// A stop of a case whose free temperature or pressure the start took at
// its type's default, the case giving it no start value, leads with that:
// from T's default of 25 C 2 of 16 reactions whose rate the case fixes
// stopped, where from starts 0.5 to 10 K off their answers 128 of 128
// solved.
void CaseRun::SayDefaultStarts() {
  if (out.result.converged || takenAtStart.empty()) return;
  std::string said;
  for (int j = 0; j < system.Unknowns(); ++j) {
    QV_VarParam& v = system.Unknown(j);
    const std::string name = system.UnknownName(j);
    const QV_Value* typical = v.QV_DefaultVALUE();
    if (typical == nullptr || std::find(takenAtStart.begin(), takenAtStart.end(), name) == takenAtStart.end() ||
        entry[static_cast<std::size_t>(j)] != typical->Real())
      continue;
    const char* unit = v.BaseUnit();
    said += (said.empty() ? "" : ", ") + name + " at its type's default " + Short(typical->Real()) +
            (unit != nullptr ? std::string(" ") + unit : std::string());
  }
  if (!said.empty())
    out.result.message = "the solve began at " + said +
                         ", which the case gives no start value (\"guess\"): give it one near the answer; " +
                         out.result.message;
}

}  // namespace caserun
}  // namespace qvhost
