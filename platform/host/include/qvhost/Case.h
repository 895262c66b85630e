// Case files: a model by name, its components and component lists, global
// parameters, parameter and option settings, the bounds it gives variables,
// fixed variables and start values, as one JSON object:
//
//   {"model": "PROPS_VAPOR",
//    "components": ["Nitrogen", "Oxygen"],
//    "component_options": {"SEGMENTS": []},
//    "component_lists": {"L1": ["Nitrogen"]},
//    "structures": {"IRXNCFG": {"class": "KORRXNCFG", "set": {...}, "fix": {...}}},
//    "choose": {"IRXNMODEL": "KORRXNMODEL"},
//    "globals": {"GLOBALPROPMODE": "Rigorous"},
//    "set": {"PROPMODE": "Rigorous", "PROD.COMPONENTS": "L1"},
//    "bounds": {"T": [-50, 300], "RHO": [null, 50]},
//    "fix": {"T": 25.0, "P": 1.0, "Y": {"Nitrogen": 0.79, "Oxygen": 0.21}},
//    "guess": {"RHO": 0.04}}
//
// Paths are dotted through sub-objects and ports; an array is an object keyed
// by its indices. A variable's "bounds" are [lower, upper] in place of its
// type's, null keeping that side. Every error names its place
// ("case: fix.PROD.Z.Water: no such variable").
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// The name the host gives the list of the case's "components".
extern const char* const kDefaultListName;

// Reads and parses a case file. HostError when it cannot (naming a
// directory as such, and a syntax error by line and column).
nlohmann::json ReadCase(const std::string& path);

// The directory a case's structures file is taken below: that of the file
// `casePath` names, every link followed (that of the path as given where it
// cannot be resolved).
std::string CaseDirectoryOf(const std::string& casePath);

// The case's components are ones the routine libraries know (their data,
// names compared as the routines compare them). HostError naming the first
// unknown one otherwise.
void CheckComponentNames(const nlohmann::json& document);

// Sets the system up from a case: components and lists into the host; the
// global structures of "structures" created, settled and given their "set"
// and "fix" values; the model created (`model` when given, else the case's
// "model"); the holders of "choose" linked; the globals; then "set", settled
// before the rest, since its settings decide sizes and bounds; then
// "bounds", before the values that must lie within them, "fix" and
// "guess". Values are applied in passes with a settle between, so that a
// path that only exists once a setting has taken effect is reached in a later
// pass. A "structures" file name is taken relative to `caseDirectory`.
// HostError on the first error of the case.
void SetUpCase(System& system, const nlohmann::json& document, const std::string& model = "",
               const std::string& caseDirectory = "");

// Where `failure` quotes a text of the case's settings (under "globals",
// "set" or a structure's "set", inline or in its file beside the case)
// that names one of its components by another name ("H2", or the formula
// "CH3OH" written as its groups, where the components give HYDROGEN and
// METHANOL), or a global left at its default that does (WATERID "Water"
// where they give H2O): that text, its place and what to write, since the
// models compare names, not species. Where such a text names a species the
// routines know and the components leave out: that it is none of them, and
// the name to add it under. Empty where there is none.
std::string SpeciesNamedOtherwise(System& system, const nlohmann::json& document, const std::string& failure,
                                  const std::string& caseDirectory = "");

// The holders of the set-up model that "choose" gave no class for, where
// the library has classes that fit them, and the "choose" entry that fills
// the first: the likelier cause of a build that fails. Empty where there
// are none.
std::string UnchosenHolders(System& system);

// Why the library's class `name`, a part of another model, is no model a
// case runs: what it reaches of the model that holds it, the models that
// hold it, and what to run in its place.
std::string PartOfAnotherModel(System& system, const std::string& name);

// Warnings about the set-up system: a pressure the case fixes on a port's
// export side (in Pa) below 1000 Pa, as a value in bar would be.
std::vector<std::string> ExportUnitWarnings(System& system);
// The warnings of the values a set-up system holds: the structures a
// reference made because the case gave none of that name, then
// CompositionWarnings, StreamDefaultWarnings (qvhost/Compositions.h) and
// ExportUnitWarnings.
std::vector<std::string> ValueWarnings(System& system);
// Every variable of the model tree, nested as the tree (sub-models and ports
// as objects, arrays as objects keyed by their indices), in walk order; of a
// built system, the free variables no equation uses only where the case gave
// their values.
nlohmann::ordered_json VariablesJson(System& system);

// The unit of every variable whose type gives one ("C", "bar", "GJ/kmol"),
// nested as VariablesJson; variables without a unit are left out.
nlohmann::ordered_json UnitsJson(System& system);

}  // namespace qvhost
