// The procedure form that starts a flash's equation form (FlashStart.h).
#include "FlashStart.h"

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "FlashAnswer.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/PhaseStarts.h"

namespace qvhost {
namespace flashstart {

bool SameName(const std::string& a, const char* b) { return qvcompat::StrICmp(a.c_str(), b) == 0; }

// Only objects are descended into: an array, number, text or null is one leaf under its own path,
// so a T inside an object Flash gives FLASH.T, and an empty object gives nothing.
void Paths(const nlohmann::json& node, const std::string& at, std::set<std::string>* out) {
  if (node.is_object()) {
    for (const auto& item : node.items()) Paths(item.value(), at.empty() ? item.key() : at + "." + item.key(), out);
    return;
  }
  std::string upper = at;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  out->insert(upper);
}

// Upper-cases only `name`; a path held in lower case would never match, so the set must come from
// Paths or be built the same way.
bool Given(const std::set<std::string>& paths, const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return paths.count(upper) > 0;
}

std::string Basis(System& system) { return ReadFlashState(system).basis; }

bool EquationForm(System& system) {
  const std::string text = Basis(system);
  return text == "Equation" || text == "SmoothEquation";
}

// P is compared relative to `b`, so the order of the arguments matters: against 100000 Pa the
// bound is 10 Pa. Any name but T and P gets the absolute bound of a fraction.
bool Apart(const char* name, double a, double b) {
  const double apart = std::fabs(a - b);
  const std::string n = name;
  return n == "T" ? apart > 1e-2 : n == "P" ? apart > 1e-4 * std::fabs(b) : apart > 1e-4;
}

std::string ProcedureForm(System& system, const nlohmann::json& document) {
  if (!EquationForm(system)) return "";
  std::set<std::string> fixed;
  if (document.is_object() && document.contains("fix")) Paths(document["fix"], "", &fixed);
  // H is asked first, so a case that fixes both H and VF gets ProcedurePH. Only undotted names
  // count: an H inside another object is stored under a longer path.
  if (fixed.count("H")) return "ProcedurePH";
  // P alone decides between these two; without it the case is taken to fix T.
  if (fixed.count("VF") || fixed.count("VFR")) return fixed.count("P") ? "ProcedurePV" : "ProcedureTV";
  return "Procedure";
}

void EraseKey(nlohmann::json& object, const char* name) {
  if (!object.is_object()) return;
  // Goes on after a match, since keys that differ only in case can stand side by side; erase hands
  // back the next iterator, the old one being invalid.
  for (auto it = object.begin(); it != object.end();) it = SameName(it.key(), name) ? object.erase(it) : std::next(it);
}

// Looks only at the top level of fix and returns the first match. The pointer is into `document`
// and holds only while that stays alive and unchanged.
const nlohmann::json* FixedValue(const nlohmann::json& document, const char* name) {
  if (!document.is_object() || !document.contains("fix") || !document["fix"].is_object()) return nullptr;
  for (const auto& item : document["fix"].items())
    if (SameName(item.key(), name)) return &item.value();
  return nullptr;
}

bool SplitModel(System& system) { return ReadFlashState(system).Split(); }

nlohmann::json SaturationProcedureCase(System& system, const nlohmann::json& document, std::string* model,
                                       std::string* from) {
  FlashAnswer f;
  const FlashState state = ReadFlashState(system);
  // Saturation() is false where the model is null, so it must be asked before state.model is used.
  if (!state.Saturation() || state.model->procedureModel == nullptr || !document.is_object() ||
      !ReadFlashAnswer(system, &f) || !f.Saturation())
    return {};
  // A positive fraction of the first phase marks a dew point, fixed by that phase's composition;
  // otherwise it is a bubble point and the second phase's is taken.
  const bool dew = f.phases[0].fraction > 0;
  const AnswerPhase& fixed = f.phases[dew ? 0 : 1];
  const bool pFixed = state.p.real && state.p.fixed, tFixed = state.t.real && state.t.fixed;
  if (!fixed.fixed || pFixed == tFixed) return {};
  // Built anew, not copied: only the three sections below come over, so the point's own fix and
  // guess do not reach the flash.
  nlohmann::json flash = nlohmann::json::object();
  for (const char* key : {"components", "globals", "set"})
    if (document.contains(key)) flash[key] = document[key];
  if (!flash["set"].is_object()) flash["set"] = nlohmann::json::object();
  EraseKey(flash["set"], "FLASHBASIS");
  flash["set"]["FLASHBASIS"] = FormText(state.model->procedure & (pFixed ? kProcedurePVForm : kProcedureTVForm));
  nlohmann::json z = nlohmann::json::object();
  // The fixed phase's composition becomes the feed, because at VF 1 or 0 the whole feed is that
  // phase.
  for (std::size_t i = 0; i < f.names.size(); ++i) z[f.names[i]] = fixed.x[i];
  flash["fix"] = {{pFixed ? "P" : "T", pFixed ? state.p.value : state.t.value}, {"VF", dew ? 1.0 : 0.0}, {"Z", z}};
  *model = state.model->procedureModel;
  flash["model"] = *model;
  *from = std::string("the two-phase flash at VF ") + (dew ? "1" : "0");
  return flash;
}

Procedure SolveProcedure(Loader& library, const nlohmann::json& document, const std::string& model,
                         const std::string& directory, const std::string& form, const NewtonOptions& options) {
  Procedure out;
  nlohmann::json byRoutine = document;
  if (!byRoutine["set"].is_object()) byRoutine["set"] = nlohmann::json::object();
  // Removes every spelling first, or a key such as flashbasis would stay beside the one set next.
  EraseKey(byRoutine["set"], "FLASHBASIS");
  byRoutine["set"]["FLASHBASIS"] = form;
  // The procedure forms have no VFR: the state it requires is the one at
  // that vapour fraction.
  const nlohmann::json* vfr = FixedValue(document, "VFR");
  // A VF the case fixes itself wins. `vfr` points into `document`, not into the copy, so it
  // outlives the erasing below.
  if (vfr != nullptr && FixedValue(document, "VF") == nullptr) {
    EraseKey(byRoutine["fix"], "VFR");
    byRoutine["fix"]["VF"] = *vfr;
    // Past the dew (bubble) point a VFR states a vapour (liquid) beyond
    // it, which has no VF of its own: the procedure form starts at the
    // point itself.
    if (vfr->is_number() && (vfr->get<double>() > 1.0 || vfr->get<double>() < 0.0)) {
      const bool dew = vfr->get<double>() > 1.0;
      // VFR 1.2 thus becomes VF 1 and -0.1 becomes VF 0; exactly 0 or 1 passes through as given,
      // without a note.
      byRoutine["fix"]["VF"] = dew ? 1.0 : 0.0;
      out.note = "VFR " + vfr->dump() +
                 (dew ? " lies beyond 1: started from the dew point (VF 1)"
                      : " lies below 0: started from the bubble point (VF 0)");
    }
    // A guess of the VF it now fixes would be refused.
    if (byRoutine.contains("guess")) EraseKey(byRoutine["guess"], "VF");
  }
  // An exception from set-up, building or solving becomes the `error` text, so the caller tests
  // result.converged; `system` may then be null or only partly set up.
  try {
    out.system.reset(new System(library));
    SetUpCase(*out.system, byRoutine, model, directory);
    out.system->Build();
    // The split's start goes in between Build and SolveNewton, so that the solve begins from it.
    if (SplitModel(*out.system)) {
      std::set<std::string> guessed;
      if (byRoutine.contains("guess")) Paths(byRoutine["guess"], "", &guessed);
      std::vector<std::string> started;
      StartSplit(*out.system, guessed, &started);
    }
    out.result = SolveNewton(*out.system, options);
    if (!out.result.converged) out.error = std::string(StopName(out.result.stop)) + ": " + out.result.message;
  } catch (const std::exception& e) {
    out.error = e.what();
    out.result.converged = false;
  }
  return out;
}

// Needs a procedure whose `system` is not null and an empty `put`, since the result only tells
// whether `put` holds a name at the end. It does not consult result.converged; that is left to the
// caller.
bool PutProcedureAnswer(System& system, Procedure& procedure, const std::set<std::string>* skip,
                        std::vector<std::string>* put) {
  // Begins with the values held now, so an unknown passed over below keeps its own.
  std::vector<double> x = system.Values();
  // Only what the procedure solved: its other free variables (the locks)
  // hold defaults that mean something else to the equations.
  std::set<std::string> solved;
  for (int j = 0; j < procedure.system->Unknowns(); ++j) solved.insert(procedure.system->UnknownName(j));
  std::set<int> identifiers;
  for (int column : system.IdentifierColumns()) identifiers.insert(column);
  for (int j = 0; j < system.Unknowns(); ++j) {
    const std::string name = system.UnknownName(j);
    if (identifiers.count(j) || (skip != nullptr && Given(*skip, name))) continue;
    const FlashValue value = ReadFlashValue(*procedure.system, name);
    // The vapour fraction a VFR case's procedure form was given is its
    // answer's too.
    const bool given = SameName(name, "VF") && value.fixed;
    if (!solved.count(name) && !given) continue;
    if (!value.real || !std::isfinite(value.value)) continue;
    x[static_cast<std::size_t>(j)] = value.value;
    put->push_back(name);
  }
  if (put->empty()) return false;
  system.SetValues(x);
  return true;
}

}  // namespace flashstart
}  // namespace qvhost
