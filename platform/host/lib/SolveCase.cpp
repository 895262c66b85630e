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

namespace {

using namespace flashstart;

// Where a split of a model's one liquid would form: the model that holds
// two liquids beside what this one holds (with a vapour, or beside free
// water), as the warning's advice. Empty for a model that holds two.
std::string TwoLiquidsModel(Loader& library, const nlohmann::json& document, const std::string& directory,
                            const NewtonOptions& options, System& system) {
  std::string model = system.ModelName();
  for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto is = [&model](const char* prefix) { return model.rfind(prefix, 0) == 0; };
  if (is("PROPS_FLASH3")) return "";
  if (is("PROPS_FLASH2")) return ": " + ThreePhaseFlashHolds(library, document, directory, options, system);
  if (is("PROPS_LWE")) return ": PROPS_LLE holds two liquids";
  return "";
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

// One case's solve, stage by stage: the start, Newton's method, a retry
// without the case's own start, a lower root, another split, and a root
// that is not the stable state solved again. A stage that can end the run
// is named for the outcome that ends it and returns true there.
struct CaseRun {
  CaseRun(Loader& lib, System& sys, const nlohmann::json& doc, const std::string& modelName,
          const std::string& directory, const NewtonOptions& newton)
      : library(lib), system(sys), document(doc), model(modelName), caseDirectory(directory), options(newton) {}

  Loader& library;
  System& system;
  const nlohmann::json& document;
  const std::string& model;
  const std::string& caseDirectory;
  const NewtonOptions& options;
  CaseSolve out;
  // The start as the case set it up, before any solve moved it.
  const std::vector<double> entry = system.Values();
  Procedure procedure;
  const std::string form = document.is_object() ? ProcedureForm(system, document) : "";
  const bool split = document.is_object() && SplitModel(system);
  const bool saturation = document.is_object() && ReadFlashState(system).Saturation();
  // What a bubble or dew point's procedure form is called where it starts
  // one, and whether its answer is the stable state.
  std::string saturationFrom;
  bool saturationStable = false;
  // The case's own values started the solve.
  bool startedByCase = false;
  // The temperatures and pressures the start took as they stood: no
  // equation gives them from the case's values alone.
  std::vector<std::string> takenAtStart;
  // How deep this run lies among trials of the case's variants (0: the
  // case itself); a statement's trial nests at most two deep.
  int depth = 0;
  // What the smooth form's limits tried, once a run: the case in the
  // Equation form, and with VFR in place of VF.
  std::unique_ptr<std::string> equationTried, vfrTried;

  static bool Usable(const Procedure& p) { return p.result.converged || p.result.stop == Stop::kUndetermined; }

  // The procedure form's answer is a start: where its residuals pass but a
  // factor of a phase at a fixed fraction of 0 or 1 is left loose (its
  // only equation holds anywhere off its bound), the equation form fixes
  // that factor. Where the case's start values lead its procedure form
  // nowhere, the procedure form goes again without them. Solved once.
  bool SolveProcedureOnce() {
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
  NewtonResult Solve() {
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
  bool AgainFromProcedure(std::vector<std::string>& restarted, NewtonResult& again, Verification& checked) {
    if (!PutProcedureAnswer(system, procedure, nullptr, &restarted)) return false;
    CompleteAbsentPhases(system, restarted);
    again = Solve();
    checked = again.converged ? VerifyPhases(system) : Verification();
    return true;
  }

  // The start values: the case's own, the phases' (StartPhases), and then
  // what follows from them and the fixed variables (BlockStart.h).
  void SetStartValues() {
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
  bool StartPhases(const std::set<std::string>& guessed) {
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
  void StartSaturationPoint(const std::set<std::string>& guessed) {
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
  bool SolveSaturationProcedureOnce() {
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
  void RetrySaturationFromProcedure() {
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
  void RetryWithoutCaseStart() {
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
  bool FirstSolveFailed() {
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

  // A case's own start may reach a root where no phase the model can hold
  // would form, and which still is not the stable state: the procedure
  // form's answer, a split of the same feed, has a lower Gibbs energy at
  // the answer's T and P (a higher entropy where P and H are fixed). The
  // nearer one wins: the solve goes again from it (LowerRoot).
  // Where P and H are fixed and the entropy does not tell, the answer is
  // held to the stable state at its own T and P. True where the answer is
  // found unstable, which ends the run.
  bool UnstableAgainstALowerRoot() {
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
  bool TookLowerRoot(bool entropyOrGibbs, double reachedPotential, double procedurePotential) {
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
  bool UnstableAgainstAnotherSplit() {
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

  // A stable answer, as it is reported: two alike liquids made one (or the
  // run stopped, saying so); the smooth form's answer said to lie off the
  // procedure form's where its smoothing moves it further than it should.
  // A trial of the case's variants says nothing of its own answer.
  void Settle() {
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
  std::string SmoothOffStable() {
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
      return "the SmoothEquation form's answer lies off the stable state (" + procedureForm +
             " answer, checked stable)" + lies + off.named +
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

  // The case again in this form at FLASHSMOOTHTOL `tolerance`, from this
  // answer, held to the stable state alike: how near that comes, as
  // tried.
  struct Tighter {
    double tolerance = 0;
    bool tried = false, converged = false;
    std::string stop;
    double within = std::nan("");      // its phase amounts from the procedure form's
    double fromAnswer = std::nan("");  // and from this answer's
    std::string Words(const std::string& theirs) const {
      if (!tried) return "the case could not be set up at FLASHSMOOTHTOL " + Short(tolerance);
      const std::string at = "at FLASHSMOOTHTOL " + Short(tolerance) + ", solved again from this answer, ";
      if (!converged) return at + "the solve stopped (\"" + stop + "\")";
      return at + "its phase amounts lie within " + Short(within) + " of " + theirs;
    }
  };
  Tighter TighterSmoothing(double tolerance) {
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
  std::string Energies() {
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

  // A variant of the case, solved as qvhost solves a case: what a
  // statement that names another form, setting or specification says it
  // gives, derived so.
  struct Trial {
    std::unique_ptr<System> system;
    CaseSolve solve;
    std::string error;  // why it was not solved
  };
  Trial TryCase(const nlohmann::json& variant) const {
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
  static std::string Gave(const Trial& t) {
    if (!t.error.empty()) return "cannot be solved (" + t.error + ")";
    if (t.solve.result.converged) return "converges: " + FlashStateWords(*t.system);
    return "stops (\"" + std::string(StopName(t.solve.result.stop)) + "\": " + t.solve.result.message + ")";
  }

  // Whether a trial reached the stable state: the procedure form's
  // answer's phase amounts, within `reach`.
  bool ReachesStable(const Trial& t, double reach) const {
    return t.error.empty() && t.solve.result.converged && PhaseAmountsApart(*t.system, *procedure.system) <= reach;
  }

  // Where a trial ended against the procedure form's answer (`stable`,
  // as the statement names it) and this answer.
  std::string Reached(const Trial& t, double reach, const std::string& stable) const {
    if (!t.error.empty()) return "cannot be solved (" + t.error + ")";
    if (!t.solve.result.converged) return "stops (\"" + std::string(StopName(t.solve.result.stop)) + "\")";
    const double theirs = PhaseAmountsApart(*t.system, *procedure.system);
    if (theirs <= reach) return "gives " + stable + " (its phase amounts within " + Short(theirs) + " of it)";
    const double mine = PhaseAmountsApart(*t.system, system);
    if (mine <= reach) return "gives this answer's state (its phase amounts within " + Short(mine) + " of it)";
    return "gives another state (its phase amounts " + Short(theirs) + " off " + stable + ")";
  }

  // The case as written with `key` under "set" given `value`.
  nlohmann::json WithSetting(const char* key, const nlohmann::json& value) const {
    nlohmann::json variant = document;
    if (!variant.is_object()) return variant;
    if (!variant["set"].is_object()) variant["set"] = nlohmann::json::object();
    EraseKey(variant["set"], key);
    variant["set"][key] = value;
    return variant;
  }

  // What the case gives in the Equation form, as a limit of the smooth
  // form says it; empty where it is not tried (within a trial's trial).
  std::string EquationTried() {
    if (!equationTried) {
      const Trial t = depth < 2 ? TryCase(WithSetting("FLASHBASIS", "Equation")) : Trial();
      equationTried.reset(new std::string(
          depth < 2 ? "the Equation form (the case with FLASHBASIS \"Equation\", tried) " + Gave(t) : ""));
    }
    return *equationTried;
  }

  // What the case gives with VFR `vfr` in place of its VF, as the smooth
  // form's limit advises it.
  std::string VfrTried(double vfr) {
    if (!vfrTried) {
      std::string words;
      if (depth < 2 && FixedValue(document, "VF") != nullptr) {
        nlohmann::json variant = document;
        EraseKey(variant["fix"], "VF");
        EraseKey(variant["fix"], "VFR");
        variant["fix"]["VFR"] = vfr;
        if (variant.contains("guess")) EraseKey(variant["guess"], "VFR");
        words = "with it the case " + Gave(TryCase(variant));
      }
      vfrTried.reset(new std::string(words));
    }
    return *vfrTried;
  }

  // Two alike liquids of a stable answer: the answer as that liquid alone,
  // as a flash gives a feed that does not split. True where a solve from
  // one liquid converged to a stable answer, which is then reported.
  // The smooth form's phase existence has no such root (two equal liquids
  // keep half each): there the run stops, saying so, as it does where no
  // solve from one liquid converges.
  bool MadeOne() {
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
  std::string AsOneLiquid(const std::vector<std::string>& alike, const std::string& one) {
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
  void StopAlike(const std::string& one, const std::string& stopped) {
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

  // What started the solve, as a warning names it: the case's start
  // values, the start its form took (the procedure form's answer, the
  // routines' split of the feed), both, or the defaults. A retry or a
  // lower root started every unknown from the procedure form's answer.
  std::string WhatStarted() const {
    const ProcedureStart& start = out.start;
    std::string from;
    if (start.used || start.retried || start.lowered)
      from = start.from.rfind("Procedure", 0) == 0 ? "the " + start.from + " form's answer"
                                                   : "the start from " + start.from;
    std::set<std::string> guessed;
    if (document.is_object() && document.contains("guess") && !start.retried && !start.lowered)
      Paths(document["guess"], "", &guessed);
    if (guessed.empty()) return from.empty() ? "the defaults" : from;
    return from.empty() ? "the case's start values" : "the case's start values and " + from;
  }

  // A root that is not the stable state: again from the routine's state,
  // the procedure form's answer where the model has one (a bubble or dew
  // point's: the two-phase flash there), else the phase the stability
  // test found (a liquid split's split of the feed, a bubble or dew
  // point's incipient liquid).
  void RestartUnstable() {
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

  // A stop of a case whose free temperature or pressure the start took at
  // its type's default, the case giving it no start value, leads with that:
  // from T's default of 25 C 2 of 16 reactions whose rate the case fixes
  // stopped, where from starts 0.5 to 10 K off their answers 128 of 128
  // solved.
  void SayDefaultStarts() {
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

  // The stages in order, a stage's outcome that ends the run ending it.
  void Run() {
    SetStartValues();
    if (FirstSolveFailed() || UnstableAgainstALowerRoot() || UnstableAgainstAnotherSplit()) return;
    for (const Instability& i : out.verification.found)
      if (!i.wrong)
        out.Warn(StatementKind::kNoFurtherLiquid,
                 i.Describe() + "; the model holds no further liquid" +
                     TwoLiquidsModel(library, document, caseDirectory, options, system));
    if (out.verification.Stable()) return Settle();
    RestartUnstable();
  }
};

}  // namespace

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