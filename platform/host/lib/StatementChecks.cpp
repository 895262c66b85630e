// Each kind's check of its truth against the state it names (Statements.h):
// the run's record where the statement tells how the solve went, the
// system's values where it names them, and, for advice, the case with its
// patch solved afresh, as a user follows it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FlashStart.h"
#include "qvhost/Case.h"
#include "qvhost/Compositions.h"
#include "qvhost/DataRange.h"
#include "qvhost/ReactionWarnings.h"
#include "qvhost/RunCase.h"
#include "qvhost/SolveCase.h"
#include "qvhost/Statements.h"

namespace qvhost {

namespace {

bool Among(const std::string& text, const std::vector<std::string>& said) {
  return std::find(said.begin(), said.end(), text) != said.end();
}

std::string Unless(bool holds, const std::string& wrong) { return holds ? "" : wrong; }

// Whether the case fixes `name` at the top of its model (any case of it).
bool Fixes(const nlohmann::json& document, const char* name) {
  return document.is_object() && document.contains("fix") && flashstart::FixedValue(document, name) != nullptr;
}

// The advice's patch applied to the case and solved afresh: what it gave
// against what the statement says it gave.
std::string TriedAfresh(const Statement& s, StatementState& state) {
  if (s.tried == Tried::kNotTried) return "advice given untried";
  if (s.tried == Tried::kStructural) return "";
  std::string gave;
  const Tried tried = TryPatch(state.library, state.document, state.directory, s.patch, &gave);
  if (tried == s.tried) return "";
  return "the case with " + s.patch.dump() + ", solved afresh, " +
         (tried == Tried::kConverged ? std::string("converges") : "stops (" + gave + ")");
}

}  // namespace

std::string CheckCaseValue(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, ValueWarnings(*state.system)), "the case's values no longer say so");
}

std::string CheckReactionBalance(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, ReactionBalanceWarnings(*state.system)), "the reactions' coefficients say otherwise");
}

std::string CheckModelSays(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, state.system->ModelWarnings()), "no model says so");
}

std::string CheckStartRetried(const Statement&, StatementState& state) {
  return Unless(state.solve.start.retried, "the solve was not started again");
}

std::string CheckNoProcedureStart(const Statement&, StatementState& state) {
  return Unless(!state.solve.start.used && !state.solve.start.note.empty(),
                "the procedure form's answer started the solve");
}

std::string CheckRestarted(const Statement&, StatementState& state) {
  return Unless(!state.solve.restartedFrom.empty(), "the solve was not started again");
}

std::string CheckLowerRoot(const Statement&, StatementState& state) {
  return Unless(state.solve.start.lowered && state.result.converged, "no lower root was taken");
}

std::string CheckAnotherSplit(const Statement&, StatementState& state) {
  return Unless(!state.solve.restartedFrom.empty() && state.result.converged,
                "the procedure form's split was not taken");
}

std::string CheckOneLiquid(const Statement&, StatementState& state) {
  return Unless(state.result.converged && state.solve.verification.alike.empty(),
                "the answer holds two alike liquids still");
}

std::string CheckNoFurtherLiquid(const Statement&, StatementState& state) {
  const std::vector<Instability>& found = state.solve.verification.found;
  return Unless(
      std::any_of(found.begin(), found.end(), [](const Instability& i) { return !i.wrong && i.distance < 0; }),
      "the stability test finds no phase the model has no place for");
}

std::string CheckSmoothOff(const Statement&, StatementState& state) {
  return Unless(flashstart::Basis(*state.system) == "SmoothEquation" && state.result.converged,
                "no converged SmoothEquation answer");
}

std::string CheckFarFixed(const Statement& s, StatementState& state) {
  return Unless(s.text == FarFixedValues(*state.system), "the fixed values say otherwise");
}

std::string CheckSolvedPastData(const Statement&, StatementState& state) {
  System& system = *state.system;
  const std::vector<DataReach> reach = UnknownsDataReach(system);
  const std::vector<double> x = system.Values();
  for (std::size_t j = 0; j < reach.size() && j < x.size(); ++j)
    if (x[j] < reach[j].lowest || x[j] > reach[j].highest) return "";
  return "every solved value lies within the routines' data";
}

std::string CheckLiquidsBoil(const Statement&, StatementState& state) {
  return Unless(state.result.converged && flashstart::SplitModel(*state.system), "no liquid split's answer");
}

std::string CheckZeroRate(const Statement& s, StatementState& state) {
  return Unless(state.result.converged && Among(s.text, ZeroRateWarnings(*state.system)),
                "the reactions at the answer say otherwise");
}

std::string CheckStartPastData(const Statement& s, StatementState& state) {
  return Unless(!state.result.converged && s.text == StartsPastData(*state.system, state.document),
                "the start values lie within the data");
}

std::string CheckCompositionSum(const Statement& s, StatementState& state) {
  for (const std::string& w : CompositionWarnings(*state.system))
    if (s.text.rfind(w, 0) == 0) return "";
  return "every fixed composition sums to 1";
}

std::string CheckReactionCause(const Statement& s, StatementState& state) {
  for (const std::string& cause : ReactionStopCauses(*state.system))
    if (s.text.rfind(cause, 0) == 0) return Unless(!state.result.converged, "the solve converged");
  return "the reactions say otherwise";
}

std::string CheckWaterNotWater(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, state.system->ModelWarnings()) && s.text.find("WATERID") != std::string::npos,
                "no model says its WATERID is not water");
}

std::string CheckOutOfReach(const Statement&, StatementState& state) {
  auto* t = dynamic_cast<QV_VarParam*>(state.system->Find("T"));
  return Unless(!state.result.converged && Fixes(state.document, "H") && t != nullptr && !t->IsFixed(),
                "the case does not fix H with T free");
}

std::string CheckStop(const Statement& s, StatementState& state) {
  const std::string& message = state.result.message;
  const bool ends =
      message.size() >= s.text.size() && message.compare(message.size() - s.text.size(), s.text.size(), s.text) == 0;
  return Unless(!state.result.converged && s.subject == StopName(state.result.stop) && ends,
                "the solve did not stop so");
}

std::string CheckBoundAdvice(const Statement& s, StatementState& state) {
  if (!s.patch.contains("bounds") || !s.patch["bounds"].is_object() || s.patch["bounds"].empty())
    return "no bounds in its patch";
  return TriedAfresh(s, state);
}

std::string CheckRateAdvice(const Statement& s, StatementState& state) { return TriedAfresh(s, state); }

std::string CheckFormAdvice(const Statement& s, StatementState& state) { return TriedAfresh(s, state); }

std::string CheckVfrAdvice(const Statement& s, StatementState& state) { return TriedAfresh(s, state); }

// Freed, the system is over-specified no more (a matching showed it
// structurally nonsingular; no solve tried it).
std::string CheckFreeFixed(const Statement& s, StatementState& state) {
  if (s.tried != Tried::kStructural) return TriedAfresh(s, state);
  nlohmann::json patched = state.document;
  patched.merge_patch(s.patch);
  RunOfCase trial;
  if (!SetUpRun(state.library, patched, state.directory, trial)) return "freed, the case is refused: " + trial.refused;
  const std::string square = trial.system->SquareProblem();
  return Unless(square.empty(), "freed, " + square);
}

std::string CheckRefused(const Statement& s, StatementState& state) {
  const RunOfCase again = RunCase(state.library, state.document, state.directory);
  return Unless(!again.solved && again.refused == s.text,
                "set up afresh, the case is " + (again.solved ? std::string("solved") : "refused: " + again.refused));
}

// The name taken where it is offered: the case with it, set up afresh, is
// refused no more at the place the refusal named.
std::string CheckNearName(const Statement& s, StatementState& state) {
  nlohmann::json patched = state.document;
  patched.merge_patch(s.patch);
  RunOfCase trial;
  if (SetUpRun(state.library, patched, state.directory, trial)) return "";
  return Unless(trial.refused.rfind(s.subject + ":", 0) != 0, "with " + s.text + ", set up afresh: " + trial.refused);
}

}  // namespace qvhost
