// One case's solve as a run of stages (SolveCase.h), shared by the files
// that hold them: the start and the first solve (CaseRunStart.cpp), the
// roots that are not the stable state (CaseRunRoots.cpp), the trials of the
// case's variants a statement names (CaseRunTrials.cpp), and the run itself
// with what it judges an answer by (SolveCase.cpp).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "FlashAnswer.h"
#include "FlashStart.h"
#include "qvhost/Numbers.h"
#include "qvhost/SolveCase.h"

namespace qvhost {
namespace caserun {

using namespace flashstart;

// What an answer is judged by (SolveCase.cpp).
std::string TwoLiquidsModel(Loader& library, const nlohmann::json& document, const std::string& directory,
                            const NewtonOptions& options, System& system);
std::string LooseSpecification(System& system);
std::string OnTheLine(System& system);
bool SmoothVfr(System& system);
std::string SmoothPointOff(System& system, System& procedure);
bool StateDiffers(System& system, Procedure& procedure);
double GibbsMargin(System& system);

// Whether the model's equations state equilibrium: no Murphree form and
// every efficiency (EFF, EFF1, EFF2, per component or not) at 1. Off it an
// answer is no minimum of the Gibbs energy, nor meant to be.
bool AtEquilibrium(System& system);
bool EnthalpyFixed(System& system);
bool TemperatureFixed(System& system);
double Potential(System& answer, double tC, double pBar);
double Potential(System& answer, System& at);
std::string Compared(System& system, double theirs, double mine);
bool ProcedureNearer(System& system, Procedure& procedure, double* mine, double* theirs);
bool LowerAtItsState(Loader& library, const nlohmann::json& document, const std::string& model,
                     const std::string& directory, const NewtonOptions& options, System& system, double* mine,
                     double* theirs);
bool GivesEveryComposition(System& system, const std::set<std::string>& guessed);
double Deepest(const Verification& v);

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

  // A variant of the case, solved as qvhost solves a case: what a
  // statement that names another form, setting or fixed variable says it
  // gives, derived so.
  struct Trial {
    std::unique_ptr<System> system;
    CaseSolve solve;
    std::string error;  // why it was not solved
  };

  // The start and the first solve (CaseRunStart.cpp).
  bool SolveProcedureOnce();
  NewtonResult Solve();
  bool AgainFromProcedure(std::vector<std::string>& restarted, NewtonResult& again, Verification& checked);
  void SetStartValues();
  bool StartPhases(const std::set<std::string>& guessed);
  void StartSaturationPoint(const std::set<std::string>& guessed);
  bool SolveSaturationProcedureOnce();
  void RetrySaturationFromProcedure();
  void RetryWithoutCaseStart();
  bool FirstSolveFailed();
  std::string WhatStarted() const;
  void SayDefaultStarts();

  // Roots that are not the stable state (CaseRunRoots.cpp).
  bool UnstableAgainstALowerRoot();
  bool TookLowerRoot(bool entropyOrGibbs, double reachedPotential, double procedurePotential);
  bool UnstableAgainstAnotherSplit();
  bool MadeOne();
  std::string AsOneLiquid(const std::vector<std::string>& alike, const std::string& one);
  void StopAlike(const std::string& one, const std::string& stopped);
  void RestartUnstable();

  // The stable answer settled, and the trials of the case's variants (CaseRunTrials.cpp).
  void Settle();
  std::string SmoothOffStable();
  Tighter TighterSmoothing(double tolerance);
  std::string Energies();
  Trial TryCase(const nlohmann::json& variant) const;
  static std::string Gave(const Trial& t);
  bool ReachesStable(const Trial& t, double reach) const;
  std::string Reached(const Trial& t, double reach, const std::string& stable) const;
  nlohmann::json WithSetting(const char* key, const nlohmann::json& value) const;
  std::string EquationTried();
  std::string VfrTried(double vfr);
  // The variant tried, as the advice whose `words` name it.
  void Advised(StatementKind kind, const std::string& words, const nlohmann::json& variant, const Trial& t);

  // The stages in order (SolveCase.cpp).
  void Run();
};

}  // namespace caserun
}  // namespace qvhost
