// One case's solve as a user means it (SolveCase.h): a flash's equation
// form started from its procedure form's answer (FlashStart.h), every
// converged answer checked for phases that would form (Verify.h), and a
// root that is not the stable state solved again.
#include <algorithm>
#include <cctype>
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
#include "qvhost/Models.h"
#include "qvhost/Numbers.h"
#include "qvhost/SolveCase.h"

namespace qvhost {
namespace caserun {

// Where a split of a model's one liquid would form: the model that holds
// two liquids beside what this one holds (with a vapour, or beside free
// water), as the warning's advice. Empty for a model that holds two.
std::string TwoLiquidsModel(Loader& library, const nlohmann::json& document, const std::string& directory,
                            const NewtonOptions& options, System& system) {
  const ModelRow* row = SystemModel(system);
  if (row == nullptr || !row->Flash() || row->Holds(kSecondLiquidPhase)) return "";
  if (row->Holds(kVapourPhase)) return ": " + ThreePhaseFlashHolds(library, document, directory, options, system);
  return ": " + std::string(ModelHolding(kLiquidPhase | kSecondLiquidPhase)->name) + " holds two liquids";
}

// What to fix instead where an equation form's fixed phase fraction sits
// at a bound: all vapour (VF 1) holds at every temperature above the dew
// point, the absent liquids' factors taking up the slack, and all liquid at
// every one below the bubble point. The required vapour fraction states the
// saturation point itself.
std::string LooseSpecification(System& system) {
  const FlashState state = ReadFlashState(system);
  if (!state.statesVfr) return "";
  if (state.vf.FixedAt(1.0))
    return "; VF fixed at 1 holds at every temperature above the dew point: fix VFR 1 in place of "
           "VF for the dew point";
  if (state.vf.FixedAt(0.0))
    return "; VF fixed at 0 holds at every temperature below the bubble point: fix VFR 0 in "
           "place of VF for the bubble point";
  for (const char* lf : {"LF", "LF1", "LF2"})
    if (state.Named(lf)->FixedAt(0.0) || state.Named(lf)->FixedAt(1.0))
      return std::string("; ") + lf +
             " fixed at a bound holds over a range of states: fix VFR 1 for the dew point, "
             "VFR 0 for the bubble point";
  return "";
}

// An equation-form answer with VF fixed at 0 whose vapour's factor is off 0
// lies below the bubble point, on the line of all-liquid answers (every
// pressure above it, or temperature below it, solves the equations); with
// VF at 1 and every liquid's factor off 0 it lies above the dew point. Far
// along that line the phases' equations flatten and the rank check can
// take the point for determined. Empty where the answer is no such point.
std::string OnTheLine(System& system) {
  const FlashState state = ReadFlashState(system);
  const FlashValue& vf = state.vf;
  if (!EquationForm(system) || !vf.real || !vf.fixed) return "";
  const double kOff = 1e-7;  // the point's own factor ends within rounding of 0
  if (vf.value == 0.0) {
    if (!state.vFactor.real || !(state.vFactor.value > kOff)) return "";
    char text[120];
    std::snprintf(text, sizeof text, "the answer lies below the bubble point (VFACTOR %.4g)", state.vFactor.value);
    return std::string(text) + ", one of a line of all-liquid answers";
  }
  if (vf.value != 1.0) return "";
  bool any = false;
  for (const FlashValue* factor : {&state.lFactor, &state.l1Factor, &state.l2Factor}) {
    if (!factor->real) continue;
    if (!(factor->value > kOff)) return "";
    any = true;
  }
  return any ? "the answer lies above the dew point (every liquid's factor off 0), one of a line of all-vapour answers"
             : "";
}

// Whether the case is the SmoothEquation form's dew or bubble point by VFR.
bool SmoothVfr(System& system) {
  const FlashState state = ReadFlashState(system);
  return state.basis == "SmoothEquation" && state.vfr.real && state.vfr.fixed;
}

// Where the SmoothEquation form's answer to a fixed VFR lies off the
// procedure form's point: its smoothed phase existence keeps each phase's
// fraction times its factor at FLASHSMOOTHTOL/4, so VFR is met with some
// of the incipient phase present. Empty where it lies on the point.
std::string SmoothPointOff(System& system, System& procedure) {
  if (!SmoothVfr(system)) return "";
  const FlashState state = ReadFlashState(system), theirState = ReadFlashState(procedure);
  const double vfr = state.vfr.value;
  const std::string point = vfr == 1.0 ? "dew point" : vfr == 0.0 ? "bubble point" : "point";
  const FlashValue& vf = state.vf;
  // Where T or P lies on the point, the phases may not.
  const bool fractionOff = vf.real && theirState.vf.real && std::fabs(vf.value - theirState.vf.value) > 1e-3;
  for (const char* name : {"T", "P"}) {
    const FlashValue& mine = *state.Named(name);
    const FlashValue& theirs = *theirState.Named(name);
    if (!mine.real || !theirs.real || mine.fixed) continue;
    const double a = mine.value, b = theirs.value;
    if (!fractionOff && !Apart(name, a, b)) return "";
    char text[320];
    std::snprintf(text, sizeof text,
                  "the SmoothEquation form's %s lies at %s %.6g where the procedure form's is at %.6g, with VF %.4g: "
                  "its smoothed phase existence meets VFR %g with some of the forming phase present; a smaller "
                  "FLASHSMOOTHTOL, or the Equation form, comes nearer",
                  point.c_str(), name, a, b, vf.real ? vf.value : vfr, vfr);
    return text;
  }
  return "";
}

// Whether the answer's state differs from the procedure form's: a phase
// fraction, or T or P where the case leaves them free (a P-VF answer can
// split alike at another temperature).
bool StateDiffers(System& system, Procedure& procedure) {
  const FlashState state = ReadFlashState(system), theirState = ReadFlashState(*procedure.system);
  for (const char* name : {"VF", "LF", "LF1", "LF2", "T", "P"}) {
    const FlashValue& mine = *state.Named(name);
    const FlashValue& theirs = *theirState.Named(name);
    if (mine.real && theirs.real && Apart(name, mine.value, theirs.value)) return true;
  }
  return false;
}

// How much lower a Gibbs energy (or higher an entropy) must be to tell two
// answers apart: their convergence, or the smooth form's smoothing (each
// phase's fraction times its factor held at FLASHSMOOTHTOL/4), which moves
// its answers off the procedure form's by a few 1e-5: the margin of the
// stability check's smooth tolerance. At 1e-5, right smooth answers whose
// procedure form lay 1.1e-5 to 3.2e-5 higher in entropy were stopped.
double GibbsMargin(System& system) { return Basis(system) == "SmoothEquation" ? 1e-4 : 1e-8; }

// Whether the model's equations state equilibrium: no Murphree form and
// every efficiency (EFF, EFF1, EFF2, per component or not) at 1. Off it an
// answer is no minimum of the Gibbs energy, nor meant to be.
bool AtEquilibrium(System& system) {
  auto* type = dynamic_cast<QV_VarParam*>(system.Find("EFFTYPE"));
  if (type != nullptr && type->Kind() == QV_VT_TEXT && type->String() != nullptr &&
      std::string(type->String()) == "Murphree")
    return false;
  bool all = true;
  TreeVisitor visitor;
  visitor.variable = [&all](QV_VarParam& v, const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      if (key.rfind("EFF", 0) == 0 && key != "EFFTYPE" && v.Kind() == QV_VT_REAL && v.Real() != 1.0) all = false;
  };
  WalkTree(system.Top(), visitor);
  return all;
}

// Whether the case fixes P and H: its answers then have one enthalpy, and
// the stable state is the one of highest entropy, whatever its
// temperature. Gibbs energies at one T and P say nothing of two answers at
// different temperatures.
bool EnthalpyFixed(System& system) {
  const FlashState state = ReadFlashState(system);
  return state.h.real && state.p.real && state.h.fixed && state.p.fixed;
}

// Whether the case fixes T and P.
bool TemperatureFixed(System& system) {
  const FlashState state = ReadFlashState(system);
  return state.t.real && state.p.real && state.t.fixed && state.p.fixed;
}

// What the stable state makes least, of an answer of the case: -S/R where
// it fixes P and H, else G/RT at `tC` and `pBar` (at one T and P, the lower
// is nearer the stable state).
double Potential(System& answer, double tC, double pBar) {
  return EnthalpyFixed(answer) ? -Entropy(answer) : GibbsEnergy(answer, tC, pBar);
}

// The same at the T and P of `at`'s answer.
double Potential(System& answer, System& at) {
  const FlashState state = ReadFlashState(at);
  if (!state.t.real || !state.p.real) return std::nan("");
  return Potential(answer, state.t.value, state.p.value);
}

// The comparison as the warnings state it.
std::string Compared(System& system, double theirs, double mine) {
  char text[160];
  if (EnthalpyFixed(system))
    std::snprintf(text, sizeof text, "a higher entropy (S/R %.8g against %.8g at the case's P and H)", -theirs, -mine);
  else
    std::snprintf(text, sizeof text, "a lower Gibbs energy (G/RT %.8g against %.8g at the answer's T and P)", theirs,
                  mine);
  return text;
}

// Whether the procedure form's answer, solved and of another state than
// the answer's, is stable and nearer the stable state: a higher
// entropy where the case fixes P and H, else a lower Gibbs energy at the
// answer's T and P. `mine` and `theirs` get the two Potentials. An answer
// the procedure form reached with a loose factor (an absent phase's, at a
// fraction fixed at its bound) is a state all the same: the user's start
// that reached free water beside a vapour, where the procedure form has an
// aqueous liquid, was kept for want of it.
bool ProcedureNearer(System& system, Procedure& procedure, double* mine, double* theirs) {
  *mine = Potential(system, system);
  *theirs = Potential(*procedure.system, system);
  if (!(*theirs < *mine - GibbsMargin(system))) return false;
  const Verification verified = VerifyPhases(*procedure.system);
  return verified.checked && verified.Stable();
}

// Where the case fixes P and H: whether the procedure form at the answer's
// own T and P splits the feed otherwise, stable and at a lower Gibbs energy
// there (`mine` and `theirs` get the two). The stable state at P and H is
// the stable state at its own T and P too, while the entropy compares two
// temperatures only as far as the routines' enthalpy agrees with their
// Gibbs energy: free water beside a vapour, 1.6 K below the aqueous liquid
// the procedure form gives, had the higher entropy, where at its own T the
// feed is all aqueous liquid.
bool LowerAtItsState(Loader& library, const nlohmann::json& document, const std::string& model,
                     const std::string& directory, const NewtonOptions& options, System& system, double* mine,
                     double* theirs) {
  const FlashState state = ReadFlashState(system);
  if (!state.t.real || !state.p.real || !document.is_object() || !document.contains("fix")) return false;
  const double tC = state.t.value, pBar = state.p.value;
  nlohmann::json atState = document;
  EraseKey(atState["fix"], "H");
  EraseKey(atState["fix"], "T");
  atState["fix"]["T"] = tC;
  atState.erase("guess");
  Procedure there = SolveProcedure(library, atState, model, directory, "Procedure", options);
  if (!there.result.converged) return false;
  *mine = GibbsEnergy(system, tC, pBar);
  *theirs = GibbsEnergy(*there.system, tC, pBar);
  if (!(*theirs < *mine - GibbsMargin(system))) return false;
  const Verification verified = VerifyPhases(*there.system);
  return verified.checked && verified.Stable();
}

// Whether the case starts every phase's composition the model holds.
bool GivesEveryComposition(System& system, const std::set<std::string>& guessed) {
  const FlashState state = ReadFlashState(system);
  bool compositions = true;
  const std::pair<const char*, bool> phases[] = {
      {"Y", state.statesY}, {"X", state.statesX}, {"X1", state.statesX1}, {"X2", state.statesX2}};
  for (const auto& [phase, stated] : phases) {
    if (!stated) continue;
    bool any = false;
    for (const std::string& path : guessed) any = any || path.rfind(std::string(phase) + ".", 0) == 0;
    compositions = compositions && any;
  }
  return compositions;
}

// The most negative tangent-plane distance of what would form, 0 for none.
double Deepest(const Verification& v) {
  double d = 0.0;
  for (const Instability& i : v.found) d = std::min(d, i.distance);
  return d;
}

// The stages in order, a stage's outcome that ends the run ending it.
void CaseRun::Run() {
  SetStartValues();
  if (FirstSolveFailed() || UnstableAgainstALowerRoot() || UnstableAgainstAnotherSplit()) return;
  for (const Instability& i : out.verification.found)
    if (!i.wrong)
      out.Warn(StatementKind::kNoFurtherLiquid, i.Describe() + "; the model holds no further liquid" +
                                                    TwoLiquidsModel(library, document, caseDirectory, options, system));
  if (out.verification.Stable()) return Settle();
  RestartUnstable();
}

}  // namespace caserun

using caserun::CaseRun;

CaseSolve SolveCase(Loader& library, System& system, const nlohmann::json& document, const std::string& model,
                    const std::string& caseDirectory, const NewtonOptions& options) {
  CaseRun run(library, system, document, model, caseDirectory, options);
  run.Run();
  // A stop after the procedure form stopped on bounds its tried advice
  // widens leads with that advice, whatever stopped the equation form
  // since: the answer it reached off the stable state is the bounds'
  // doing too.
  if (!run.out.result.converged && !run.form.empty())
    LeadWithTriedAdvice(run.out.result, run.procedure.result, "the " + run.form + " form");
  run.SayDefaultStarts();
  return std::move(run.out);
}

nlohmann::ordered_json ProcedureStartJson(const ProcedureStart& start) {
  nlohmann::ordered_json j;
  j["from"] = start.used || start.retried || start.lowered ? start.from : start.given ? "case" : "defaults";
  if (start.from.rfind("Procedure", 0) == 0) j["procedure"] = start.from;
  j["iterations"] = start.iterations;
  j["started"] = start.started;
  if (!start.note.empty()) j["note"] = start.note;
  return j;
}

nlohmann::ordered_json VerificationJson(const CaseSolve& solve) {
  nlohmann::ordered_json j;
  j["checked"] = solve.verification.checked;
  j["stable"] = solve.verification.Stable();
  nlohmann::ordered_json found = nlohmann::ordered_json::array();
  for (const Instability& i : solve.verification.found) {
    nlohmann::ordered_json f;
    f["phase"] = i.phase;
    f["tangent_plane_distance"] = i.distance;
    nlohmann::ordered_json composition;
    for (const auto& c : i.composition) composition[c.first] = c.second;
    f["composition"] = composition;
    f["wrong"] = i.wrong;
    if (!i.place.empty()) f["place"] = i.place;
    found.push_back(f);
  }
  j["found"] = found;
  if (!solve.verification.alike.empty()) j["alike"] = solve.verification.alike;
  if (!solve.restartedFrom.empty()) j["restarted_from"] = solve.restartedFrom;
  return j;
}

}  // namespace qvhost