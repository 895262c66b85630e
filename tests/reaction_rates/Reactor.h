// A reactor for the rate laws, as a case gives it: the container with its
// reaction model and one configuration model, over a configuration whose
// first listed reaction R1 the test writes. The rate model is the one the
// reaction's class brings into the library's tree, below the reaction
// model's dispatcher of R1; its concentrations are those of the reaction
// model's converter of type 1 (Vapor, Molarity), which the tests start at
// the values they work with.
#pragma once

#include <string>
#include <vector>

#include "../reaction_config/Fixture.h"
#include "../reaction_model/Tree.h"
#include "models/reactions/model/ReactionModel.h"
#include "support/Harness.h"

namespace ratetest {

using rxncfgtest::json;

// The rate model of R1 by its class, and a path below the reaction model.
constexpr const char* kPowerLaw = "IRXNMODEL.RXNDIST.R1.POWERLAW.1";
constexpr const char* kLhhw = "IRXNMODEL.RXNDIST.R1.LHHW.1";
constexpr const char* kGlhhw = "IRXNMODEL.RXNDIST.R1.GLHHW.1";
inline std::string M(const std::string& path) { return "IRXNMODEL." + path; }
// The concentration of a component in the rate law's converter.
inline std::string Conc(const char* component) { return std::string("IRXNMODEL.DRVFORCE.1.CONC.") + component; }

// One reaction R1 of class `kind` in class 1, concentration type 1 (Vapor,
// Molarity), components A, B, C; `reaction` gives its parameters.
json OneReaction(const char* kind, const json& reaction, const json& extra = json::object());

// The power law's worked reaction: ACTIVECOMPS {A, B}, exponents 1 and 2,
// PRE_EXP 2, ACT_ENERGY 0.01 GJ/kmol, TEMP_EXP 0.5; `extra` adds or replaces.
json WorkedReaction(const json& extra = json::object());

// The vapour whose molarities are RHO·Z, its converter started at them
// (exactly, for binary fractions): fixed and guessed sections to merge.
json Vapour(const std::vector<std::string>& components, double rho, const std::vector<double>& z);

// The reactor's state: T 100 C, P 1 bar, HOLDUP 1, the vapour's
// concentrations A 2, B 3, C 1 (RHO 8), molar weights 10, 20, 30; `extra`
// merged over it.
json State(const json& extra = json::object());

// A case of the reactor over the configuration `configuration`.
inline json Case(const json& configuration, const json& extra = json::object()) {
  const json state = State(extra);
  return rxncfgtest::ReactorCase(state["components"], configuration, state);
}

// The configuration's RXNPARAM(R1), to write what a case cannot.
inline QV_KORRXNPARAMUNION& Parameters() { return treetest::Parameters("R1"); }
// The reaction model of a built reactor.
using treetest::ReactionModel;

// The rows of the models at and below `path` (a rate model and the
// equilibrium-constant model it holds), in row order, and their names.
std::vector<int> RowsOf(qvtest::ModelSystem& s, const std::string& path);
std::vector<std::string> NamesOf(qvtest::ModelSystem& s, const std::string& path);
// The first of those rows named `name`, or -1.
int RowOf(qvtest::ModelSystem& s, const std::string& path, const std::string& name);

// A statement of an enclosing level, and the messages a piece of code
// brought: as the reaction model's tests have them.
using treetest::MessagesOf;
using treetest::Write;

}  // namespace ratetest
