// Cases of the two-phase flash models for the tests: a mixture, the option
// settings, values near a solution, and what the options leave out of every
// equation fixed, as a case file gives them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Harness.h"

namespace flash2test {

using nlohmann::json;

// Benzene, toluene and n-hexane at 95 °C and 1 bar, about half vaporised.
inline const std::vector<std::string>& Components() {
  static const std::vector<std::string> kComponents = {"BENZENE", "TOLUENE", "N-HEXANE"};
  return kComponents;
}

// Over the components, in their order.
inline json Each(const std::vector<double>& values) {
  json o = json::object();
  for (std::size_t i = 0; i < Components().size(); ++i) o[Components()[i]] = values[i];
  return o;
}

// Option settings: "Rigorous" or "Local" (the global's default), the
// FLASHBASIS, POLYMERPROP, EFFTYPE, PROPDAMPING and the global sets.
struct Options {
  bool rigorous = true;
  std::string basis = "Equation";
  bool polymer = false;
  bool murphree = false;
  bool damping = false;
  std::vector<std::string> noncondensibles, nonvolatiles;
};

// A case of `model` under `s`, at a point near the flash's solution, with
// the variables no equation of the setting uses fixed (until the host leaves
// them out of the unknowns by itself) and T, P, Z given.
inline json FlashCase(const std::string& model, const Options& s) {
  json set = {{"FLASHBASIS", s.basis}, {"POLYMERPROP", s.polymer ? "Yes" : "No"},
              {"PROPDAMPING", s.damping ? "On" : "Off"}};
  if (s.rigorous || s.polymer) set["PROPMODE"] = "Rigorous";
  if (s.murphree) set["EFFTYPE"] = "Murphree";
  json c = {{"model", model}, {"components", Components()}, {"component_options", {{"SEGMENTS", json::array()}}},
            {"set", set}};
  if (!s.noncondensibles.empty() || !s.nonvolatiles.empty())
    c["globals"] = {{"NONCONDENSIBLES", s.noncondensibles}, {"NONVOLATILES", s.nonvolatiles}};
  const bool equations = s.basis == "Equation" || s.basis == "SmoothEquation";
  // The state the formulation is given: T and P, or what its flash call
  // takes in their place.
  json fix = {{"Z", Each({0.4, 0.4, 0.2})}, {"YIN", Each({0.4, 0.3, 0.3})}};
  if (s.basis == "ProcedurePH") {
    fix.update({{"P", 1.0}, {"H", 0.05}});
  } else if (s.basis == "ProcedurePV") {
    fix.update({{"P", 1.0}, {"VF", 0.45}});
  } else if (s.basis == "ProcedureTV") {
    fix.update({{"T", 95.0}, {"VF", 0.45}});
  } else {
    fix.update({{"T", 95.0}, {"P", 1.0}});
  }
  // What the setting leaves out of every equation.
  if (s.rigorous && !s.polymer && equations) fix["K"] = Each({1, 1, 1});
  if (s.rigorous || !equations) fix["DSID"] = 1;
  if (!s.polymer) fix.update({{"ZMOMC", 0.01}, {"SMOMC", 10.0}});
  if (s.basis == "SmoothEquation") fix["ZFACTOR"] = 1.0;
  c["fix"] = fix;
  c["guess"] = {{"LF", 0.55}, {"X", Each({0.35, 0.55, 0.10})}, {"Y", Each({0.45, 0.23, 0.32})},
                {"VFACTOR", 0.01}, {"LFACTOR", 0.02}};
  if (!fix.contains("K")) c["guess"]["K"] = Each({1.3, 0.5, 2.8});
  for (const char* state : {"T", "P", "VF"})
    if (!fix.contains(state)) c["guess"][state] = json{{"T", 95.0}, {"P", 1.0}, {"VF", 0.45}}[state];
  return c;
}

// The protocol checks with the tolerance of forward differences: the
// procedures without derivatives of their own (molar weights, flash calls,
// polymer K-values) are differenced forward.
inline qvtest::ProtocolOptions Differenced() {
  qvtest::ProtocolOptions options;
  options.jacobian = qvtest::Tolerance(5e-4);
  return options;
}

}  // namespace flash2test
