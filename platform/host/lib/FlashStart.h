// The procedure form that starts a flash's equation form: which form the
// case's fixed variables ask for, its system set up from the case, built
// and solved, and its answer put into the equation form's unknowns; and
// what of the case's document and the model's settings that takes.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvhost {
namespace flashstart {

bool SameName(const std::string& a, const char* b);

// The case's values under a section, as dotted paths in upper case.
void Paths(const nlohmann::json& node, const std::string& at, std::set<std::string>* out);
// Whether `name` is among `paths` (upper case).
bool Given(const std::set<std::string>& paths, const std::string& name);

// The model's FLASHBASIS, empty where it has none.
std::string Basis(System& system);
// Whether the model's FLASHBASIS is an equation form.
bool EquationForm(System& system);
// Whether two values of T, P or a phase fraction differ beyond what the
// answers' own closeness leaves: 0.01 K, 1e-4 of P, 1e-4 of a fraction.
bool Apart(const char* name, double a, double b);

// The procedure form of an equation form's state, as its fixed variables
// ask: T and P, P and H, P and VF, T and VF; a required vapour fraction
// (VFR, a dew point at 1, a bubble point at 0) as that VF. Empty when the
// model's FLASHBASIS is not an equation form.
std::string ProcedureForm(System& system, const nlohmann::json& document);
// Removes `name` (any case of the key) from an object.
void EraseKey(nlohmann::json& object, const char* name);
// The value a case fixes for `name` (any case of the key), or null.
const nlohmann::json* FixedValue(const nlohmann::json& document, const char* name);
// Whether the table knows the model as a liquid split: two liquids, no
// vapour.
bool SplitModel(System& system);

// A bubble or dew point's procedure form: its procedure model in the table
// of models (the two-phase flash) of the phase it fixes, at VF 0 (a bubble
// point) or 1 (a dew point), at the pressure (ProcedurePV) or temperature
// (ProcedureTV) it fixes, on its components, settings and globals. Its
// answer holds every unknown of the point under the same name. Null where
// the model is no such point or fixes neither T nor P; `model` gets the
// flash's name, `from` what the start says of it.
nlohmann::json SaturationProcedureCase(System& system, const nlohmann::json& document, std::string* model,
                                       std::string* from);

// The procedure form's system, built and solved.
struct Procedure {
  std::unique_ptr<System> system;
  NewtonResult result;
  std::string error;
  // Where the case's VFR lies beyond 0 or 1, which VF it started from.
  std::string note;
};

// The case solved in procedure form `form` ("ProcedurePV" ...): a VFR
// fixed as that VF, a liquid split started from its feed's split.
Procedure SolveProcedure(Loader& library, const nlohmann::json& document, const std::string& model,
                         const std::string& directory, const std::string& form, const NewtonOptions& options);

// Puts into the unknowns of `system` the values the procedure's answer has
// for them, those of `skip` left out; `put` gets their names. False when
// there is none.
bool PutProcedureAnswer(System& system, Procedure& procedure, const std::set<std::string>* skip,
                        std::vector<std::string>* put);

}  // namespace flashstart
}  // namespace qvhost
