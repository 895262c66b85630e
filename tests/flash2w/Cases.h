// Cases of the free-water flash models for the tests: water, benzene and
// toluene at 78 °C and 1 bar, where a vapour, an aromatic liquid and free
// water stand side by side; the option settings; and what the options leave
// out of every equation fixed, as a case file gives it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Harness.h"

namespace flash2wtest {

using nlohmann::json;

inline const std::vector<std::string>& Components() {
  static const std::vector<std::string> kComponents = {"WATER", "BENZENE", "TOLUENE"};
  return kComponents;
}

// Over the components, in their order.
inline json Each(const std::vector<double>& values) {
  json o = json::object();
  for (std::size_t i = 0; i < Components().size(); ++i) o[Components()[i]] = values[i];
  return o;
}

// Option settings: "Rigorous" or "Local" (the global's default), the
// FLASHBASIS, POLYMERPROP, EFFTYPE and the global sets.
struct Options {
  bool rigorous = true;
  std::string basis = "Equation";
  bool polymer = false;
  bool murphree = false;
  std::vector<std::string> noncondensibles, nonvolatiles;
};

inline std::string Label(const Options& o) {
  return o.basis + (o.rigorous ? " rigorous" : " local") + (o.polymer ? " polymer" : "") +
         (o.murphree ? " Murphree" : "");
}

inline bool EquationForm(const Options& o) { return o.basis == "Equation" || o.basis == "SmoothEquation"; }

// The case's settings, state and start values: near the three-phase
// solution, T and P given (or what the flash call takes in their place), and
// fixed what no equation of the setting uses (until the host leaves such
// variables out of the unknowns by itself).
inline json FlashCase(const std::string& model, const Options& s) {
  json set = {{"FLASHBASIS", s.basis}, {"POLYMERPROP", s.polymer ? "Yes" : "No"}};
  if (s.rigorous || s.polymer) set["PROPMODE"] = "Rigorous";
  if (s.murphree) set["EFFTYPE"] = "Murphree";
  json c = {{"model", model}, {"components", Components()}, {"set", set}};
  if (!s.noncondensibles.empty() || !s.nonvolatiles.empty())
    c["globals"] = {{"NONCONDENSIBLES", s.noncondensibles}, {"NONVOLATILES", s.nonvolatiles}};
  json fix = {{"Z", Each({0.5, 0.25, 0.25})}, {"YIN", Each({0.5, 0.25, 0.25})}};
  if (s.basis == "ProcedurePH") {
    fix.update({{"P", 1.0}, {"H", -0.1}});
  } else if (s.basis == "ProcedurePV") {
    fix.update({{"P", 1.0}, {"VF", 0.58}});
  } else if (s.basis == "ProcedureTV") {
    fix.update({{"T", 78.0}, {"VF", 0.58}});
  } else {
    fix.update({{"T", 78.0}, {"P", 1.0}});
  }
  if (s.rigorous || !EquationForm(s)) fix["DSID"] = 1;
  if (!s.polymer) fix.update({{"ZMOMC", 0.01}, {"SMOMC", 10.0}});
  if (s.basis == "SmoothEquation") fix["ZFACTOR"] = 1.0;
  c["fix"] = fix;
  c["guess"] = {{"VF", 0.58},
                {"LF1", 0.17},
                {"LF2", 0.25},
                {"Y", Each({0.44, 0.33, 0.23})},
                {"X1", Each({0.0045, 0.34, 0.6555})},
                {"X2", Each({1.0, 0.0, 0.0})},
                {"K1", Each({97.0, 0.95, 0.36})},
                {"K1W", 97.0},
                {"K2W", 0.44},
                {"VFACTOR", 0.01},
                {"L1FACTOR", 0.01},
                {"L2FACTOR", 0.01}};
  for (const char* state : {"T", "P"})
    if (!fix.contains(state)) c["guess"][state] = json{{"T", 78.0}, {"P", 1.0}}[state];
  if (fix.contains("VF")) c["guess"].erase("VF");
  return c;
}

// The protocol checks with the tolerance of forward differences: molar
// weights, flash calls, the water K-values and the polymer calls are
// differenced forward.
inline qvtest::ProtocolOptions Differenced() {
  qvtest::ProtocolOptions options;
  options.jacobian = qvtest::Tolerance(5e-4);
  return options;
}

}  // namespace flash2wtest
