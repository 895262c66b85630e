// Solving a case's system as a user means it: a flash's equation form
// started from its procedure form's answer, as equation-oriented tools start
// a flash from a sequential one (a bubble or dew point from its incipient
// phase at the case's start, or from the two-phase flash at its point; a
// case with another free temperature or pressure from what its equations
// give from the case's starts, BlockStart.h), and
// a converged flash checked for phases
// that would form or split (tangent-plane distances of the routines' own
// stability test), solved again from the routine's state when it is not the
// stable one, and reported as not converged when that fails too.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qvhost/AnswerEnergy.h"
#include "qvhost/Compositions.h"
#include "qvhost/Loader.h"
#include "qvhost/PhaseStarts.h"
#include "qvhost/Solver.h"
#include "qvhost/Statements.h"
#include "qvhost/System.h"
#include "qvhost/Verify.h"

namespace qvhost {

// The procedure-form solve that started an equation form.
struct ProcedureStart {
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

struct CaseSolve {
  NewtonResult result;
  ProcedureStart start;
  Verification verification;
  // Solved again from the routine's state after a root that is not the
  // stable state: from what ("ProcedurePH", "the stability test's phase").
  std::string restartedFrom;
  std::vector<std::string> warnings;
  // The variants of the case that the stop's or the warnings' words name
  // as tried (another form, VFR for VF), each as its patch to the case
  // and what it gave.
  std::vector<Statement> advice;
  // The kind of each warning, in the same order.
  std::vector<StatementKind> warningKinds;
  void Warn(StatementKind kind, std::string text) {
    warnings.push_back(std::move(text));
    warningKinds.push_back(kind);
  }
};

// Newton's method on a built system set up from `document` (the case;
// `model` as SetUpCase takes it), with the flash start and the check above.
// A null document skips the start (a system no case describes).
CaseSolve SolveCase(Loader& library, System& system, const nlohmann::json& document, const std::string& model = "",
                    const std::string& caseDirectory = "", const NewtonOptions& options = NewtonOptions());

// "start" and "verified" as the result reports them.
nlohmann::ordered_json ProcedureStartJson(const ProcedureStart& start);
nlohmann::ordered_json VerificationJson(const CaseSolve& solve);

}  // namespace qvhost
