// One case run as `qvhost run` runs it, and everything it says as values
// (Statements.h): the program prints what this returns, and the tests check
// the same. In two steps, for the program writes the case's head (or checks
// the Jacobian) between them.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/Loader.h"
#include "qvhost/SolveCase.h"
#include "qvhost/Solver.h"
#include "qvhost/Statements.h"
#include "qvhost/System.h"

namespace qvhost {

struct RunOfCase {
  // What the run is doing, for a message where memory runs out.
  const char* doing = "setting up the case";
  // Why the case was not set up or solved: the program's one-line error.
  std::string refused;
  std::unique_ptr<System> system;
  // Of the set-up case, before it is solved.
  std::vector<Statement> caseWarnings;
  bool solved = false;
  CaseSolve solve;
  // The solve's, its message led by the causes.
  NewtonResult result;
  // The solve's warnings and the answer's.
  std::vector<Statement> solveWarnings;
  // The causes, in the order they lead the stop, then the stop itself.
  std::vector<Statement> causes;
  std::vector<Statement> advice;

  std::vector<Statement> All() const;
};

// The case read (`document`, its files relative to `directory`) set up and
// built, with its warnings; false with `refused` where it cannot be.
// Memory running out is not caught.
bool SetUpRun(Loader& library, const nlohmann::json& document, const std::string& directory, RunOfCase& run);

// The set-up case solved, with what is said of its answer or its stop;
// false with `refused` where it cannot be (a system that is not square).
bool SolveRun(Loader& library, const nlohmann::json& document, const std::string& directory, RunOfCase& run);

// Both.
RunOfCase RunCase(Loader& library, const nlohmann::json& document, const std::string& directory = "");

// The case with `patch` (a merge patch) solved afresh, as a user who
// follows advice solves it: whether it converged, and where it did not,
// its stop's first clause or its refusal in `gave`.
Tried TryPatch(Loader& library, const nlohmann::json& document, const std::string& directory,
               const nlohmann::json& patch, std::string* gave);

// Each name `refusal` (a refusal of the case `document`) offers for the
// case's mistake, with the patch that puts it where the refusal names it.
std::vector<Statement> NameAdvice(const nlohmann::json& document, const std::string& refusal);

// Each statement of a run checked against the state it names (CheckStatement).
std::vector<std::string> CheckRun(Loader& library, const nlohmann::json& document, const std::string& directory,
                                  RunOfCase& run);

}  // namespace qvhost
