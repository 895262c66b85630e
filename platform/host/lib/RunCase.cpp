// One case run as qvhost run runs it (RunCase.h): set up, built, solved,
// and what is said of it gathered as statements, in the order the program
// prints them.
#include "qvhost/RunCase.h"

#include "NameAdvice.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/BoilingWarning.h"
#include "qvhost/Case.h"
#include "qvhost/CaseWarnings.h"
#include "qvhost/Compositions.h"
#include "qvhost/DataRange.h"
#include "qvhost/Names.h"
#include "qvhost/Numbers.h"
#include "qvhost/ReactionWarnings.h"
#include "qvhost/SolverParts.h"

namespace qvhost {

namespace {

// Why a case's model has no equations: the first setting of "set" or
// "globals" without which it has some, tried one by one on a system of its
// own; else its defaults.
std::string NoEquations(Loader& loader, System& system, const nlohmann::json& document, const std::string& directory) {
  const std::string head = "the model " + system.ModelName() + " has no equations under these options";
  // A part runs inside the model that holds it, not alone.
  std::vector<std::string> exported, classes;
  std::string error;
  if (ExportedModels(loader.Path(), &exported, &error))
    for (const std::string& name : exported)
      if (!IsStructureClass(loader, name)) classes.push_back(name);
  const std::vector<std::string> parts = system.PartClasses(classes);
  if (std::find(parts.begin(), parts.end(), system.ModelName()) != parts.end()) {
    System other(loader);
    return "case: model: " + PartOfAnotherModel(other, system.ModelName());
  }
  for (const char* section : {"set", "globals"}) {
    auto settings = document.find(section);
    if (settings == document.end() || !settings->is_object()) continue;
    for (const auto& item : settings->items()) {
      if (item.value().is_object()) continue;
      nlohmann::json without = document;
      without[section].erase(item.key());
      int equations = 0;
      try {
        System trial(loader);
        SetUpCase(trial, without, "", directory);
        trial.Build();
        equations = trial.Equations();
      } catch (const std::exception&) {
        continue;
      }
      if (equations > 0)
        return head + ": " + section + "." + item.key() + " " + item.value().dump() + " leaves it none (without it, " +
               std::to_string(equations) + "); give another value";
    }
  }
  // Nothing the case set explains it: the model's own text options decide.
  // Those the case set first.
  std::vector<std::string> texts, defaults;
  auto set = document.find("set");
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (keys.size() != 1 || value.Kind() != QV_VT_TEXT || dynamic_cast<QV_Variable*>(&value) != nullptr) return;
    const std::string shown = keys[0] + " " + nlohmann::json(value.String() ? value.String() : "").dump();
    bool given = false;
    if (set != document.end() && set->is_object())
      for (const auto& item : set->items())
        given = given || qvcompat::StrICmp(item.key().c_str(), keys[0].c_str()) == 0;
    (given ? texts : defaults).push_back(given ? "set." + shown : shown);
  };
  WalkTree(system.Top(), visitor);
  texts.insert(texts.end(), defaults.begin(), defaults.end());
  // What the model said of them: the values an option takes.
  std::string said;
  for (const std::string& line : system.Messages()) said += "; " + line;
  if (texts.empty()) return head + "; give it options under \"set\" that select equations" + said;
  return head + " (" + NameSome(texts, 6) + "); give them values under \"set\" that select equations" + said;
}

// Why a solve with H fixed failed, where the cause is an H the model cannot
// reach: the H the case's model gives at T's bounds (each solved on a system
// of its own), the fixed H beyond one of them. Empty when H is not fixed, T
// is not free, or the H given lies within what is known.
std::string OutOfReach(Loader& loader, System& system, const nlohmann::json& document, const std::string& directory) {
  auto fix = document.find("fix");
  if (fix == document.end() || !fix->is_object()) return "";
  std::string hKey;
  for (const auto& item : fix->items())
    if (qvcompat::StrICmp(item.key().c_str(), "H") == 0 && item.value().is_number()) hKey = item.key();
  auto* t = dynamic_cast<QV_VarParam*>(system.Find("T"));
  auto* hVariable = dynamic_cast<QV_VarParam*>(system.Find("H"));
  if (hKey.empty() || t == nullptr || t->IsFixed() || hVariable == nullptr) return "";
  const double h = (*fix)[hKey].get<double>();
  const std::string unit = hVariable->BaseUnit() != nullptr ? std::string(" ") + hVariable->BaseUnit() : "";
  // H of the case with T fixed, solved on a system of its own.
  auto solvedH = [&](const nlohmann::json& trial, double* out) {
    try {
      System at(loader);
      SetUpCase(at, trial, "", directory);
      at.Build();
      if (!at.SquareProblem().empty()) return false;
      const CaseSolve solved = SolveCase(loader, at, trial, "", directory);
      auto* value = dynamic_cast<QV_VarParam*>(at.Find("H"));
      if (!solved.result.converged || value == nullptr || !std::isfinite(value->Real())) return false;
      *out = value->Real();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  auto hAt = [&](double temperature, double* out) {
    nlohmann::json trial = document;
    trial["fix"].erase(hKey);
    for (const char* section : {"fix", "guess"})
      if (trial.contains(section) && trial[section].is_object())
        for (auto it = trial[section].begin(); it != trial[section].end();)
          it = qvcompat::StrICmp(it.key().c_str(), "T") == 0 ? trial[section].erase(it) : std::next(it);
    trial["fix"]["T"] = temperature;
    if (solvedH(trial, out)) return true;
    // The procedure form solves a flash at T and P where an equation form
    // may stop short (far below the data, say).
    if (system.Find("FLASHBASIS") == nullptr) return false;
    if (!trial["set"].is_object()) trial["set"] = nlohmann::json::object();
    for (auto it = trial["set"].begin(); it != trial["set"].end();)
      it = qvcompat::StrICmp(it.key().c_str(), "FLASHBASIS") == 0 ? trial["set"].erase(it) : std::next(it);
    trial["set"]["FLASHBASIS"] = "Procedure";
    return solvedH(trial, out);
  };
  // T within its bounds and the routines' data: an H the model reaches
  // only past the data (at a type's 5000 C) is no H to advise.
  const TemperatureReach reach = ReachOfT(system, *t);
  const double lower = reach.lowest, upper = reach.highest;
  double hLower = 0.0, hUpper = 0.0;
  const bool knownLower = hAt(lower, &hLower), knownUpper = hAt(upper, &hUpper);
  const bool above = knownUpper && h > hUpper, below = knownLower && h < hLower;
  if (!above && !below) return "";
  std::string range;
  if (knownLower && knownUpper)
    range = "from T " + reach.lowSaid + " to " + reach.highSaid + ", H runs from " + Short(hLower) + " to " +
            Short(hUpper) + unit;
  else if (above)
    range = "at T " + reach.highSaid + ", H is " + Short(hUpper) + unit;
  else
    range = "at T " + reach.lowSaid + ", H is " + Short(hLower) + unit;
  return "the fixed H " + Short(h) + unit + " is " + (above ? "above" : "below") + " what the model reaches" +
         reach.within + " (" + range + "); give an H within that range";
}

Statement Said(StatementKind kind, std::string text, std::string subject = "") {
  Statement s;
  s.kind = kind;
  s.text = std::move(text);
  s.subject = std::move(subject);
  return s;
}

void AddAll(std::vector<Statement>& to, StatementKind kind, std::vector<std::string> texts) {
  for (std::string& text : texts) to.push_back(Said(kind, std::move(text)));
}

// Where the case gives `path` under `section`: the key as the case spells
// it, dotted ("IRXNMODEL.T") or nested ({"IRXNMODEL": {"T": ...}}), any
// case, as a merge patch must name it; `path` itself where the case gives
// none.
nlohmann::json PatchAt(const nlohmann::json& document, const char* section, const std::string& path,
                       const nlohmann::json& value) {
  const nlohmann::json* at = document.is_object() && document.contains(section) ? &document[section] : nullptr;
  // Follow the nested spelling as far as the case writes it.
  std::vector<std::string> keys;
  std::string rest = path;
  nlohmann::json patch = nlohmann::json::object();
  nlohmann::json* into = &patch;
  while (at != nullptr && at->is_object()) {
    std::string found;
    for (const auto& item : at->items()) {
      const std::string& key = item.key();
      const bool whole = qvcompat::StrICmp(key.c_str(), rest.c_str()) == 0;
      const bool lead = rest.size() > key.size() && rest[key.size()] == '.' &&
                        qvcompat::StrICmp(key.c_str(), rest.substr(0, key.size()).c_str()) == 0;
      if (whole || (lead && item.value().is_object())) found = key;
      if (whole) break;
    }
    if (found.empty()) break;
    if (found.size() == rest.size()) {
      rest = found;
      break;
    }
    into = &(*into)[found];
    at = &(*at)[found];
    rest = rest.substr(found.size() + 1);
  }
  (*into)[rest] = value;
  return patch;
}

// `more` put into `patch`, its nulls kept: they take the keys out when
// the patch is applied.
void Put(nlohmann::json& patch, const nlohmann::json& more) {
  for (const auto& item : more.items()) {
    nlohmann::json& at = patch[item.key()];
    if (item.value().is_object() && (at.is_object() || at.is_null()) && !item.value().empty())
      Put(at, item.value());
    else
      at = item.value();
  }
}

// The fixed value of `path` in the system; NaN where it is none.
double FixedValue(System& system, const std::string& path) {
  auto* v = dynamic_cast<QV_VarParam*>(system.Find(path.c_str()));
  return v != nullptr && v->Kind() == QV_VT_REAL ? v->Real() : std::nan("");
}

std::string FirstClauseOf(const NewtonResult& r) {
  const std::string first = r.message.substr(0, r.message.find("; "));
  return std::string("\"") + StopName(r.stop) + "\"" + (first.empty() ? "" : ": " + first);
}

// An equilibrium whose state the case fixes is told to fix its RATE and
// free the state variable (ReactionStopCauses): followed as written, the
// freed variable starts at its type's default, where the solve may find
// nothing, so the advice keeps it where the case fixed it, as its start,
// and fixes the RATE where the stop left it. Tried afresh.
void RateAdvice(Loader& library, const nlohmann::json& document, const std::string& directory, RunOfCase& run,
                const ReactionStopCause& swap, Statement& cause) {
  // Only where freeing it is all the advice asks (not "once its KEQCOEF
  // are fixed", whose values only the user has).
  if (swap.rate.empty()) return;
  const std::string& rate = swap.rate;
  const std::string& state = swap.freed;
  const double rateValue = FixedValue(*run.system, rate), start = FixedValue(*run.system, state);
  if (!std::isfinite(rateValue) || !std::isfinite(start)) return;
  Statement advice = Said(StatementKind::kRateAdvice, "", rate);
  nlohmann::json patch = nlohmann::json::object();
  patch["fix"] = PatchAt(document, "fix", rate, std::stod(Short(rateValue)));
  Put(patch["fix"], PatchAt(document, "fix", state, nullptr));
  patch["guess"] = PatchAt(document, "guess", state, std::stod(Short(start)));
  advice.patch = patch;
  advice.tried = TryPatch(library, document, directory, patch, &advice.gave);
  advice.text = "as " + patch.dump() + " (tried afresh: with it the case " +
                (advice.tried == Tried::kConverged ? std::string("converges") : "stops too, " + advice.gave) + ")";
  cause.text += ", " + advice.text;
  run.advice.push_back(std::move(advice));
}

}  // namespace

namespace {

// The fixed variables an over-specified refusal offers to free, each as
// its patch: those a matching on the pattern shows can free it, where it is
// over-specified by one (no solve tries them).
void FreeFixed(const nlohmann::json& document, RunOfCase& run) {
  if (run.system == nullptr || run.system->Equations() != run.system->Unknowns() + 1) return;
  for (const std::string& name : run.system->FixedToFree().freeable) {
    Statement s = Said(StatementKind::kFreeFixed, "free " + name, name);
    s.patch = {{"fix", PatchAt(document, "fix", name, nullptr)}};
    s.tried = Tried::kStructural;
    run.advice.push_back(std::move(s));
  }
}

// A refusal, and the names or fixed variables it offers, as statements.
bool Refused(const nlohmann::json& document, RunOfCase& run) {
  run.causes.push_back(Said(StatementKind::kRefused, run.refused));
  for (Statement& name : NameAdvice(document, run.refused)) run.advice.push_back(std::move(name));
  FreeFixed(document, run);
  return false;
}

}  // namespace

Tried TryPatch(Loader& library, const nlohmann::json& document, const std::string& directory,
               const nlohmann::json& patch, std::string* gave) {
  nlohmann::json patched = document;
  patched.merge_patch(patch);
  // The host's messages of the trial are not the case's.
  struct Drop {
    const int from = QV_Host::Instance().MessageCount();
    ~Drop() { QV_Host::Instance().DropMessagesFrom(from); }
  } drop;
  RunOfCase trial;
  if (!SetUpRun(library, patched, directory, trial) || !SolveRun(library, patched, directory, trial)) {
    *gave = "refused: " + trial.refused;
    return Tried::kStopped;
  }
  if (trial.result.converged) return Tried::kConverged;
  *gave = FirstClauseOf(trial.result);
  return Tried::kStopped;
}

std::vector<Statement> RunOfCase::All() const {
  std::vector<Statement> all = caseWarnings;
  all.insert(all.end(), solveWarnings.begin(), solveWarnings.end());
  all.insert(all.end(), causes.begin(), causes.end());
  all.insert(all.end(), advice.begin(), advice.end());
  return all;
}

bool SetUpRun(Loader& library, const nlohmann::json& document, const std::string& directory, RunOfCase& run) {
  try {
    CheckComponentNames(document);
    run.doing = "setting up the case";
    run.system.reset(new System(library));
    System& system = *run.system;
    SetUpCase(system, document, "", directory);
    run.doing = "building the system of equations";
    try {
      system.Build();
    } catch (const HostError& error) {
      // A holder left to its default class, or a component named otherwise
      // than the models name it, fails the models' set-up.
      const std::string species = SpeciesNamedOtherwise(system, document, error.what(), directory);
      const std::string unchosen = species.empty() ? UnchosenHolders(system) : "";
      if (species.empty() && unchosen.empty()) throw;
      run.refused = "case: " + (species.empty() ? unchosen : species) + "; what failed then: " + error.what();
      return Refused(document, run);
    }
    // A placed model the case chose no class for has none of its equations,
    // and its variables would show defaults as answers.
    run.refused = system.UnchosenEmptyModel();
    if (!run.refused.empty()) return Refused(document, run);
    // Nothing to solve is no success: some option left the model empty.
    if (system.Equations() == 0) {
      run.refused = NoEquations(library, system, document, directory);
      return Refused(document, run);
    }
    // As CaseWarnings gathers them.
    AddAll(run.caseWarnings, StatementKind::kCaseValue, ValueWarnings(system));
    AddAll(run.caseWarnings, StatementKind::kReactionBalance, ReactionBalanceWarnings(system));
    AddAll(run.caseWarnings, StatementKind::kModelSays, system.ModelWarnings());
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    run.refused = error.what();
    return Refused(document, run);
  }
}

bool SolveRun(Loader& library, const nlohmann::json& document, const std::string& directory, RunOfCase& run) {
  System& system = *run.system;
  run.doing = "solving";
  try {
    // A flash's equation form starts from its procedure form; the answer
    // is checked for phases that would form.
    run.solve = SolveCase(library, system, document, "", directory);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    run.refused = error.what();
    return Refused(document, run);
  }
  run.solved = true;
  run.result = run.solve.result;
  for (std::size_t k = 0; k < run.solve.warnings.size(); ++k)
    run.solveWarnings.push_back(Said(run.solve.warningKinds[k], run.solve.warnings[k]));
  if (run.result.converged) {
    // What a converged answer does not show by itself: the fixed values
    // far beyond their types' sizes, the values past the routines' data, a
    // liquid split's liquids where the feed boils (with what the model that
    // holds the vapour holds there) and the reactions whose rates are 0.
    const std::string far = FarFixedValues(system);
    if (!far.empty()) run.solveWarnings.push_back(Said(StatementKind::kFarFixed, far));
    const std::string past = SolvedPastData(system);
    if (!past.empty()) run.solveWarnings.push_back(Said(StatementKind::kSolvedPastData, past));
    const std::string boils = LiquidsAboveBubblePoint(library, document, directory, NewtonOptions(), system);
    if (!boils.empty()) run.solveWarnings.push_back(Said(StatementKind::kLiquidsBoil, boils));
    AddAll(run.solveWarnings, StatementKind::kZeroRate, ZeroRateWarnings(system));
    return true;
  }
  // The case's own faults that explain a stop come before what the solve
  // made of it.
  const std::string starts = StartsPastData(system, document);
  if (!starts.empty()) run.causes.push_back(Said(StatementKind::kStartPastData, starts));
  for (const std::string& warning : CompositionWarnings(system))
    run.causes.push_back(Said(StatementKind::kCompositionSum, warning + ": give fractions that sum to 1"));
  for (const ReactionStopCause& cause : ReactionStopCauseValues(system)) {
    run.causes.push_back(Said(StatementKind::kReactionCause, cause.text));
    RateAdvice(library, document, directory, run, cause, run.causes.back());
  }
  // A WATERID that names no water makes any stop of a free-water model
  // mean little; the model's warning says why.
  for (const std::string& warning : system.ModelWarnings())
    if (warning.find("WATERID") != std::string::npos)
      run.causes.push_back(Said(StatementKind::kWaterNotWater, warning, "WATERID"));
  const std::string reach = OutOfReach(library, system, document, directory);
  if (!reach.empty()) run.causes.push_back(Said(StatementKind::kOutOfReach, reach, "H"));
  std::string message;
  for (const Statement& cause : run.causes) message += cause.text + "; ";
  run.causes.push_back(Said(StatementKind::kStop, run.result.message, StopName(run.result.stop)));
  run.result.message = message + run.result.message;
  // The variants the solve tried whose words the stop gives.
  for (const Statement& tried : run.solve.advice)
    if (run.result.message.find(tried.text) != std::string::npos) run.advice.push_back(tried);
  if (!run.result.advice.empty()) {
    Statement advice = Said(StatementKind::kBoundAdvice, run.result.adviceSentence);
    advice.patch = {{"bounds", nlohmann::json::parse(BoundsEntry(run.result.advice))}};
    advice.tried = run.result.adviceTried == AdviceTried::kConverged ? Tried::kConverged
                   : run.result.adviceTried == AdviceTried::kStopped ? Tried::kStopped
                                                                     : Tried::kNotTried;
    run.advice.push_back(std::move(advice));
  }
  return true;
}

RunOfCase RunCase(Loader& library, const nlohmann::json& document, const std::string& directory) {
  RunOfCase run;
  if (SetUpRun(library, document, directory, run)) SolveRun(library, document, directory, run);
  return run;
}

std::vector<std::string> CheckRun(Loader& library, const nlohmann::json& document, const std::string& directory,
                                  RunOfCase& run) {
  std::vector<std::string> wrong;
  StatementState state{library, document, directory, run.system.get(), run.solve, run.result};
  for (const Statement& s : run.All()) {
    const std::string why = CheckStatement(s, state);
    if (!why.empty()) wrong.push_back(std::string(KindInfo(s.kind).name) + ": " + why + "\n  said: " + s.text);
  }
  return wrong;
}

}  // namespace qvhost
