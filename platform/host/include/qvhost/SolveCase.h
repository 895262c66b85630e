// Solving a case's system as a user means it: a flash's equation form
// started from its procedure form's answer, as equation-oriented tools start
// a flash from a sequential one, and a converged flash checked for phases
// that would form or split (tangent-plane distances of the routines' own
// stability test), solved again from the routine's state when it is not the
// stable one, and reported as not converged when that fails too.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvhost {

// The procedure-form solve that started an equation form.
struct FlashStart {
  std::string from;   // "ProcedurePH" ...; empty when the case is no flash equation form
  bool used = false;  // its answer started the equation form
  int iterations = 0;
  std::vector<std::string> started;  // the unknowns it gave start values
  std::string note;                  // why it was not used
  bool given = false;                // the case gave start values of its own
  // The case's own start led to no answer, and its answer started a
  // second solve.
  bool retried = false;
  // The case's own start led to a root of higher Gibbs energy than its
  // answer, which started a second solve.
  bool lowered = false;
};

// A phase that would lower the Gibbs energy at an answer.
struct Instability {
  std::string phase;                                        // "vapour", "liquid 2", "a second liquid" ...
  double distance = 0.0;                                    // tangent-plane distance of the stability test's phase
  std::vector<std::pair<std::string, double>> composition;  // that phase's
  // The model has room for that phase: the answer is not the stable state.
  // Otherwise (a split of the one liquid of a two-phase model) a warning.
  bool wrong = true;
  // The model's place that phase could take, where the answer holds a
  // duplicate (liquid 1 alike to the free water, or the second of two alike
  // liquids); empty when the place was free or there is none.
  std::string place;
  std::string Describe() const;
};

struct Verification {
  bool checked = false;  // the model's phases were recognised and tested
  std::vector<Instability> found;
  // Two present phases that are one liquid: the one to keep, then its
  // duplicate ("liquid 1", "liquid 2"); empty when there are none.
  std::vector<std::string> alike;
  bool Stable() const;
};

// The phases of a solved flash, bubble or dew point or liquid split tested
// by the routines' tangent-plane test against a present phase: an absent
// vapour (not of a liquid split, which states none), liquid or free water,
// and the split of a present or incipient liquid. Unchecked for a model
// whose phases are not recognised or whose components the routines' data
// lack.
Verification VerifyPhases(System& system);

// G/RT per mole of feed of a solved flash's or liquid split's phases at
// `tC` (Celsius) and `pBar` (its own T and P where they are NaN), the pure
// liquids the standard state, as the routines' stability test sees them;
// NaN where its phases are not recognised. Two answers' phases are splits
// of one feed: at one T and P the lower energy is nearer the stable state.
double GibbsEnergy(System& system, double tC, double pBar);

// S/R per mole of feed of a solved flash's or liquid split's phases at
// its own T and P, consistent with GibbsEnergy and the routines' enthalpy
// (S = (H - G) / T); NaN where its phases are not recognised. Two answers
// at one P and H are splits of one feed with the same enthalpy: the higher
// entropy is nearer the stable state, whatever their temperatures.
double Entropy(System& system);

// Where a solved flash's or liquid split's feed (Z), or the composition of
// a phase present at the answer, does not sum to 1 beyond what its phase
// factors and convergence leave: which do, their sums and what to fix or
// free (the equations hold the sums only through a fixed feed). Empty
// where they sum to 1 or the phases are not recognised.
std::string CompositionSums(System& system);

// A flash's equation form started from a procedure form's answer: its
// absent phases (the `started` unknowns among theirs) given the
// compositions and phase factors its equations state for them (the
// stationary point's unnormalised W and 1 - sum W), where the procedure
// reports normalised incipient compositions.
void CompleteAbsentPhases(System& system, const std::vector<std::string>& started);

// Start values for solving again where the answer is not the model's state
// and the model has no procedure form of another calculation: a liquid
// split's two liquids from the stability test's phase (the routines' split
// of the feed), or two alike liquids as one (the duplicate's fraction moved
// to the one kept). Says what it started from; empty when it set nothing.
std::string StartAgain(System& system, const Verification& verification);

// Start values of a liquid split (PROPS_LLE, PROPS_LWE) from its feed, as
// the routines' stability test splits it: two liquids the feed splits
// into, or the organic liquid beside free water; where it does not split,
// the feed as liquid 1 and liquid 2 absent at its stationary point. The
// unknowns of `given` (upper-case paths) keep the case's start; `started`
// gets those set. Says what it started from; empty when it set nothing.
std::string StartSplit(System& system, const std::set<std::string>& given, std::vector<std::string>* started);

struct CaseSolve {
  NewtonResult result;
  FlashStart start;
  Verification verification;
  // Solved again from the routine's state after a root that is not the
  // stable state: from what ("ProcedurePH", "the stability test's phase").
  std::string restartedFrom;
  std::vector<std::string> warnings;
};

// Newton's method on a built system set up from `document` (the case;
// `model` as SetUpCase takes it), with the flash start and the check above.
// A null document skips the start (a system no case describes).
CaseSolve SolveCase(Loader& library, System& system, const nlohmann::json& document, const std::string& model = "",
                    const std::string& caseDirectory = "", const NewtonOptions& options = NewtonOptions());

// "start" and "verified" as the result reports them.
nlohmann::ordered_json StartJson(const FlashStart& start);
nlohmann::ordered_json VerificationJson(const CaseSolve& solve);

}  // namespace qvhost
