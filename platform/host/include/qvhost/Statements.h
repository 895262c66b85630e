// What qvhost says, as values: every kind of statement it makes (a warning
// beside an answer, a cause put before a stop, advice, a name offered for
// one mistyped), declared once in the list below with its level and the
// state it names. Each kind has one check of its truth against that state,
// Check<Kind>, which the catalogue's table refers to: a kind added without
// its check does not link.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qvhost {

class Loader;
class System;
struct CaseSolve;
struct NewtonResult;

enum class StatementLevel {
  kWarning,  // beside the case or its answer
  kCause,    // put before a stop, or the stop itself
  kAdvice,   // what to change in the case, as a patch to it
  kName,     // a name offered for one the case mistyped
};

// X(kind, level, the state it names)
#define QVHOST_STATEMENT_KINDS(X)                                                                                  \
  X(CaseValue, kWarning, "a value the set-up case holds, against its type and the routines' data")                 \
  X(ReactionBalance, kWarning, "a reaction's coefficients and the molar weights the case gives")                   \
  X(ModelSays, kWarning, "what a model says of its own set-up")                                                    \
  X(StartRetried, kWarning, "the case's start values, which led the solve to no answer")                           \
  X(NoProcedureStart, kWarning, "the procedure form's solve that would have started the equation form")            \
  X(Restarted, kWarning, "a root that is not the stable state, solved again from the routine's state")             \
  X(LowerRoot, kWarning, "a root of the case's start where the procedure form splits the feed otherwise, lower")   \
  X(AnotherSplit, kWarning, "a root where a phase would form that the procedure form does not split so")           \
  X(OneLiquid, kWarning, "two alike liquids of the answer, made one")                                              \
  X(NoFurtherLiquid, kWarning, "a phase the stability test finds at the answer that the model holds no place for") \
  X(SmoothOff, kWarning, "the SmoothEquation form's answer against the procedure form's")                          \
  X(FarFixed, kWarning, "fixed values against their types' sizes and the routines' data")                          \
  X(SolvedPastData, kWarning, "solved temperatures and pressures against the routines' data")                      \
  X(LiquidsBoil, kWarning, "a liquid split's answer against its feed's bubble point")                              \
  X(ZeroRate, kWarning, "the reactions' rates and constants at the answer")                                        \
  X(StartPastData, kCause, "the case's start values against the routines' data")                                   \
  X(CompositionSum, kCause, "the sums of the compositions the case fixes")                                         \
  X(ReactionCause, kCause, "the equilibrium and irreversible reactions' state and rates")                          \
  X(WaterNotWater, kCause, "the WATERID global against the case's components")                                     \
  X(OutOfReach, kCause, "a fixed H against what the model reaches, T within its bounds and the data")              \
  X(Stop, kCause, "how the solve stopped")                                                                         \
  X(BoundAdvice, kAdvice, "the bounds that hold the answer out, widened in the case's \"bounds\"")                 \
  X(RateAdvice, kAdvice, "an equilibrium's RATE fixed in place of the state variable it frees")                    \
  X(FormAdvice, kAdvice, "the case in the Equation form, where a smooth form's limit holds it")                    \
  X(VfrAdvice, kAdvice, "VFR fixed in place of a VF at 0 or 1 that the smooth form cannot meet")                   \
  X(Refused, kCause, "the case as it is set up, built and counted")                                                \
  X(FreeFixed, kAdvice, "a fixed variable an over-specified system may free, as a matching on its pattern shows")  \
  X(NearName, kName, "a name of the case that nothing bears, and the names near it")

enum class StatementKind {
#define QVHOST_STATEMENT_ENUM(kind, level, state) k##kind,
  QVHOST_STATEMENT_KINDS(QVHOST_STATEMENT_ENUM)
#undef QVHOST_STATEMENT_ENUM
};

// What trying a statement's advice gave: the case with its patch, solved
// afresh as qvhost solves a case.
enum class Tried {
  kNotTried,
  kConverged,
  kStopped,
  kStructural,  // not solved; a matching shows the system structurally nonsingular
};
const char* TriedName(Tried tried);

// One statement qvhost makes.
struct Statement {
  StatementKind kind = StatementKind::kStop;
  std::string subject;  // what it names: a path, a reaction, a global; empty for the case as a whole
  std::string text;     // as printed; of a name offered, the name
  // Advice, and a name offered: the change to the case, a JSON merge
  // patch (RFC 7396); null for the other kinds.
  nlohmann::json patch;
  Tried tried = Tried::kNotTried;
  std::string gave;  // what the trial gave: its stop's first clause
};

// The state a statement is checked against: the case, and the run that
// made it as the run left it.
struct StatementState {
  Loader& library;
  const nlohmann::json& document;
  const std::string& directory;
  System* system;  // null where the case was refused before it had one
  const CaseSolve& solve;
  const NewtonResult& result;  // the solve's result, its message led by the causes
};

using StatementCheck = std::string (*)(const Statement&, StatementState&);

struct StatementKindInfo {
  StatementKind kind;
  const char* name;
  StatementLevel level;
  const char* names;  // the state it names
  StatementCheck check;
};

// Every kind, in the list's order.
const std::vector<StatementKindInfo>& StatementCatalogue();
const StatementKindInfo& KindInfo(StatementKind kind);

// What is false in `statement` against the state it names; empty where its
// kind's check finds it true. Advice is tried here as a user follows it:
// the case with its patch, solved afresh.
std::string CheckStatement(const Statement& statement, StatementState& state);

}  // namespace qvhost
