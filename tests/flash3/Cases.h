// Cases of the three-phase flash models for the tests: water, toluene and
// benzene near their split into a water-rich and an organic liquid, the
// option settings, and what a setting leaves out of every equation fixed, as
// a case file gives them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Harness.h"

namespace flash3test {

using nlohmann::json;

inline const std::vector<std::string>& Components() {
  static const std::vector<std::string> kComponents = {"WATER", "TOLUENE", "BENZENE"};
  return kComponents;
}

inline json Each(const std::vector<double>& values) {
  json o = json::object();
  for (std::size_t i = 0; i < Components().size(); ++i) o[Components()[i]] = values[i];
  return o;
}

// Option settings: "Rigorous" or "Local", FLASHBASIS, POLYMERPROP, EFFTYPE,
// PROPDAMPING, LLSTABILITYCHECK and the global sets.
struct Options {
  bool rigorous = true;
  std::string basis = "Equation";
  bool polymer = false;
  bool murphree = false;
  bool damping = false;
  bool stability = false;
  std::vector<std::string> noncondensibles, nonvolatiles, keys;

  bool Equations() const { return basis == "Equation" || basis == "SmoothEquation"; }
  std::string Label() const {
    std::string l = basis + (rigorous ? " rigorous" : " local") + (polymer ? " polymer" : "") +
                    (murphree ? " Murphree" : "") + (damping ? " damped" : "") + (stability ? " checked" : "");
    for (const std::string& k : keys) l += " key " + k;
    for (const std::string& k : noncondensibles) l += " NC " + k;
    for (const std::string& k : nonvolatiles) l += " NV " + k;
    return l;
  }
};

// A case of `model` under `s` at 80 °C and 1 bar, near two liquids and a
// vapour, with T and P (or what the flash call takes in their place) given
// and the variables no equation of the setting uses fixed (until the host
// leaves them out of the unknowns by itself).
inline json FlashCase(const std::string& model, const Options& s) {
  json set = {{"FLASHBASIS", s.basis}, {"PROPDAMPING", s.damping ? "On" : "Off"},
              {"LLSTABILITYCHECK", s.stability ? "On" : "Off"}};
  if (model != "PROPS_FLASH3_EXT") set["POLYMERPROP"] = s.polymer ? "Yes" : "No";
  if (s.rigorous || s.polymer) set["PROPMODE"] = "Rigorous";
  if (s.murphree) set["EFFTYPE"] = "Murphree";
  if (!s.keys.empty()) set["KEYCOMPS"] = s.keys;
  json c = {{"model", model}, {"components", Components()}, {"component_options", {{"SEGMENTS", json::array()}}},
            {"set", set}};
  if (!s.noncondensibles.empty() || !s.nonvolatiles.empty())
    c["globals"] = {{"NONCONDENSIBLES", s.noncondensibles}, {"NONVOLATILES", s.nonvolatiles}};
  json fix = {{"Z", Each({0.5, 0.3, 0.2})}, {"YIN", Each({0.4, 0.3, 0.3})}};
  if (s.basis == "ProcedurePH") {
    fix.update({{"P", 1.0}, {"H", -0.1}});
  } else if (s.basis == "ProcedurePV") {
    fix.update({{"P", 1.0}, {"VF", 0.3}});
  } else if (s.basis == "ProcedureTV") {
    fix.update({{"T", 75.0}, {"VF", 0.3}});
  } else {
    fix.update({{"T", 75.0}, {"P", 1.0}});
  }
  const bool fit = s.Equations() && (!s.rigorous || (s.stability && !s.polymer));
  if (!fit) fix["DSID"] = 1;
  if (!s.Equations()) fix.update({{"LOCK1", 0.0}, {"LOCK2", 0.0}});
  if (!s.polymer && model != "PROPS_FLASH3_EXT") fix.update({{"ZMOMC", 0.01}, {"SMOMC", 10.0}});
  if (s.basis == "SmoothEquation") fix["ZFACTOR"] = 1.0;
  if (model == "PROPS_FLASH3_ENTR" && (s.rigorous || !s.Equations()))
    fix.update({{"DSID_ENTR_VAP", 1}, {"DSID_ENTR_LIQ1", 1}, {"DSID_ENTR_LIQ2", 1}});
  c["fix"] = fix;
  c["guess"] = {{"VF", 0.3},
                {"LF1", 0.35},
                {"LF2", 0.35},
                {"X1", Each({0.02, 0.58, 0.40})},
                {"X2", Each({0.998, 0.0008, 0.0012})},
                {"Y", Each({0.45, 0.20, 0.35})},
                {"K1", Each({20.0, 0.35, 0.9})},
                {"K2", Each({0.45, 250.0, 300.0})},
                {"VFACTOR", 0.01},
                {"L1FACTOR", 0.02},
                {"L2FACTOR", 0.03}};
  for (const char* state : {"T", "P", "VF", "H"}) {
    if (fix.contains(state))
      c["guess"].erase(state);
    else
      c["guess"][state] = json{{"T", 75.0}, {"P", 1.0}, {"VF", 0.3}, {"H", -0.1}}[state];
  }
  return c;
}

// Derivatives with the tolerance of forward differences: the flash calls,
// molar weights, fits and polymer K-values are differenced forward.
inline qvtest::ProtocolOptions Differenced() {
  qvtest::ProtocolOptions options;
  options.jacobian = qvtest::Tolerance(5e-4);
  return options;
}

}  // namespace flash3test
