// Every kind of case that frees a temperature or a pressure, from the
// defaults and from starts within 10 K of its answer, over feeds drawn by a
// fixed sequence: bubble and dew points (T or P free, both paths), the
// flashes' PV, PH and TV equation forms, and reactions whose rate (or, in
// equilibrium, composition) the case fixes. Each run reaches the model's own
// answer (the two-phase flash's point, the procedure form's answer, the
// temperature the rate was taken at) or stops naming its cause; none
// converges elsewhere. The counts are printed as the README gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qvhost/SolveCase.h"
#include "support/FlashCases.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

// Uniform numbers in [0, 1) from the engine's own bits: the standard's
// distributions differ between libraries.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : state_(seed) {}
  double Next() {
    // xorshift32: the same sequence on every platform.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 4294967296.0;
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() * static_cast<double>(n)) % n; }

 private:
  std::uint32_t state_;
};

const std::vector<std::string> kComponents = {"WATER",   "METHANOL", "ETHANOL",   "ACETONE",       "BENZENE",
                                              "TOLUENE", "N-HEXANE", "N-HEPTANE", "ETHYL-ACETATE", "1-BUTANOL"};

struct Drawn {
  std::vector<std::string> names;
  std::vector<double> z;
  json Composition() const {
    json c = json::object();
    for (std::size_t i = 0; i < names.size(); ++i) c[names[i]] = z[i];
    return c;
  }
  std::string Label() const {
    std::string label;
    char text[48];
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::snprintf(text, sizeof text, "%s%s %.4f", i ? "/" : "", names[i].c_str(), z[i]);
      label += text;
    }
    return label;
  }
};

// Two or three of the components (water first where `water`), fractions
// rounded to 1e-4.
Drawn DrawFeed(Draws& draws, bool water) {
  Drawn f;
  const std::size_t n = 2 + draws.Below(2);
  if (water) f.names.push_back("WATER");
  while (f.names.size() < n) {
    const std::string& c = kComponents[draws.Below(kComponents.size())];
    bool seen = false;
    for (const std::string& other : f.names) seen = seen || other == c;
    if (!seen) f.names.push_back(c);
  }
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += f.z.emplace_back(draws.Next() + 0.05);
  double rest = 1;
  for (std::size_t i = 0; i + 1 < n; ++i) rest -= f.z[i] = std::round(f.z[i] / sum * 1e4) / 1e4;
  f.z.back() = std::round(rest * 1e4) / 1e4;
  return f;
}

// How runs ended, by group: the answer, another, or a stop; a stop that
// names no cause is listed.
struct Tallies {
  struct Group {
    int right = 0, wrong = 0, said = 0, silent = 0;
    std::vector<std::string> named;
  };
  std::map<std::string, Group> groups;
  void Right(const std::string& g) { ++groups[g].right; }
  void Wrong(const std::string& g, const std::string& run) {
    ++groups[g].wrong;
    groups[g].named.push_back("converged elsewhere: " + run);
  }
  void Stop(const std::string& g, bool said, const std::string& run) {
    if (said) {
      ++groups[g].said;
    } else {
      ++groups[g].silent;
      groups[g].named.push_back("stopped: " + run);
    }
  }
  // No run converges elsewhere and every stop names its cause; at least
  // `least` of each group reach the answer, less one run (the margin against
  // a math library's last bits).
  void Expect(double least) const {
    std::printf("  %-46s %5s %5s %5s %5s\n", "", "right", "wrong", "said", "other");
    for (const auto& [name, g] : groups) {
      std::printf("  %-46s %5d %5d %5d %5d\n", name.c_str(), g.right, g.wrong, g.said, g.silent);
      std::string named;
      for (const std::string& n : g.named) named += "\n    " + n;
      const int runs = g.right + g.wrong + g.said + g.silent;
      EXPECT_EQ(g.wrong + g.silent, 0) << name << named;
      EXPECT_GE(g.right, static_cast<int>(std::ceil(least * runs - 1e-9)) - 1) << name << named;
    }
  }
};

// A run through the host: converged, its value of `free`, or its stop.
struct Reached {
  bool converged = false;
  double value = std::nan("");
  std::string why;
};
Reached SolveThrough(const json& c, const std::string& free) {
  qvtest::ModelSystem s(qvtest::kCaseModel, c);
  Reached run;
  if (!s.Ok()) {
    run.why = s.Error();
    return run;
  }
  const qvhost::NewtonResult r = s.Solve();
  run.converged = r.converged;
  run.value = s.Value(free);
  run.why = std::string(qvhost::StopName(r.stop)) + ": " + r.message;
  return run;
}

const double kOffsets[] = {-10, -5, -2, -0.5, 0.5, 2, 5, 10};
// A pressure's starts as far off as those temperatures' are, on a
// saturation curve (some 4% a kelvin).
const double kFactors[] = {0.67, 0.82, 0.92, 0.98, 1.02, 1.08, 1.22, 1.5};

// ---- bubble and dew points -------------------------------------------------------

// Over random feeds at 0.5 to 10 bar, each point by the two-phase flash at
// VF 0 or 1: PROPS_BUB2 and PROPS_DEW2 on both paths, with P fixed (T from
// the defaults and from 0.5 to 10 K off) and with T fixed at that point (P
// from the defaults and as far off). The local path within its fits'
// closeness, 0.05 K or 1% of P.
TEST(FreeStateSweep, BubbleAndDewPoints) {
  Draws draws(86);
  Tallies counts;
  const double pressures[] = {0.5, 1.0, 3.0, 10.0};
  int points = 0;
  for (int k = 0; k < 48; ++k) {
    const Drawn feed = DrawFeed(draws, false);
    const double p = pressures[draws.Below(4)];
    const bool dew = draws.Next() < 0.5, rigorous = k % 2 == 0;
    const json point = {{"model", "PROPS_FLASH2"},
                        {"components", feed.names},
                        {"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", "ProcedurePV"}}},
                        {"fix", {{"P", p}, {"VF", dew ? 1.0 : 0.0}, {"Z", feed.Composition()}}}};
    const Reached answer = SolveThrough(point, "T");
    // The flash has no stable point here (one liquid of two that form).
    if (!answer.converged) continue;
    ++points;
    const double t = answer.value;
    const std::string model = dew ? "PROPS_DEW2" : "PROPS_BUB2";
    json c = {{"model", model}, {"components", feed.names}, {"set", json::object()}, {"fix", json::object()}};
    if (rigorous) c["set"]["PROPMODE"] = "Rigorous";
    c["fix"][dew ? "Y" : "X"] = feed.Composition();
    const std::string path = model + (rigorous ? " rigorous" : " local");
    char label[200];
    std::snprintf(label, sizeof label, "%s %s at %g bar, %.3f C", path.c_str(), feed.Label().c_str(), p, t);
    for (int free = 0; free < 2; ++free) {
      json fixed = c;
      fixed["fix"][free == 0 ? "P" : "T"] = free == 0 ? p : t;
      const std::string name = free == 0 ? "T" : "P";
      const double expected = free == 0 ? t : p;
      const double closeness = free == 0 ? (rigorous ? 1e-4 : 0.05) : (rigorous ? 1e-6 : 1e-2) * p;
      for (int s = -1; s < 8; ++s) {
        json started = fixed;
        if (s >= 0) started["guess"][name] = free == 0 ? t + kOffsets[s] : p * kFactors[s];
        const std::string group = path + (free == 0 ? ", P fixed" : ", T fixed") + (s < 0 ? ", defaults" : ", guess");
        const Reached run = SolveThrough(started, name);
        const std::string said = std::string(label) + (s < 0 ? "" : " from " + started["guess"].dump()) + ": ";
        if (!run.converged)
          counts.Stop(group, false, said + run.why);
        else if (std::fabs(run.value - expected) > closeness)
          counts.Wrong(group, said + name + " " + std::to_string(run.value));
        else
          counts.Right(group);
      }
    }
  }
  EXPECT_GE(points, 40);
  std::printf("  %d points\n", points);
  counts.Expect(0.99);
}

// ---- the flashes' forms with T or P free -------------------------------------------

// PROPS_FLASH2, PROPS_FLASH2W and PROPS_FLASH3 (the latter two with water)
// in their Equation and SmoothEquation forms, at P and VF, P and H, and T
// and VF, each against its own procedure form's answer (ProcedurePV at a
// vapour fraction of 0.1 to 0.9; its H; its T), from the defaults and from
// T (P) as far off as above. The SmoothEquation form within its smoothing,
// 0.05 K or 1e-3 of P; where it cannot hold the answer its stop says so
// (one liquid as two, free water's X2.WATER above 1).
TEST(FreeStateSweep, FlashesWithTOrPFree) {
  Draws draws(88);
  Tallies counts;
  const char* models[] = {"PROPS_FLASH2", "PROPS_FLASH2W", "PROPS_FLASH3"};
  const char* forms[] = {"PV", "PH", "TV"};
  const double pressures[] = {0.5, 1.0, 3.0, 10.0};
  int states = 0;
  for (int k = 0; k < 36; ++k) {
    const std::string model = models[k % 3];
    const std::string form = forms[(k / 3) % 3];
    const std::string basis = (k / 9) % 2 ? "SmoothEquation" : "Equation";
    const Drawn feed = DrawFeed(draws, model != "PROPS_FLASH2");
    const double p = pressures[draws.Below(4)];
    const double vf = std::round((0.1 + 0.8 * draws.Next()) * 1e3) / 1e3;
    const json z = feed.Composition();
    json procedure = {{"model", model},
                      {"components", feed.names},
                      {"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", "ProcedurePV"}}},
                      {"fix", {{"P", p}, {"VF", vf}, {"Z", z}}}};
    qvtest::ModelSystem state(qvtest::kCaseModel, procedure);
    ASSERT_TRUE(state.Ok()) << state.Error();
    if (!state.Solve().converged) continue;
    ++states;
    const double t = state.Value("T"), h = state.Value("H");
    json c = {{"model", model}, {"components", feed.names}, {"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", basis}}}};
    if (form == "PV") c["fix"] = {{"P", p}, {"VF", vf}, {"Z", z}};
    if (form == "PH") c["fix"] = {{"P", p}, {"H", h}, {"Z", z}};
    if (form == "TV") c["fix"] = {{"T", t}, {"VF", vf}, {"Z", z}};
    const std::string name = form == "TV" ? "P" : "T";
    const double expected = form == "TV" ? p : t;
    const bool smooth = basis == "SmoothEquation";
    const double closeness = form == "TV" ? (smooth ? 1e-3 : 1e-6) * p : (smooth ? 0.05 : 1e-4);
    const std::string group = model + " " + form + " " + basis;
    char label[240];
    std::snprintf(label, sizeof label, "%s %s at %g bar, VF %g, %.3f C", group.c_str(), feed.Label().c_str(), p, vf, t);
    for (int s = -1; s < 8; ++s) {
      json started = c;
      if (s >= 0) started["guess"][name] = name == "T" ? t + kOffsets[s] : p * kFactors[s];
      const Reached run = SolveThrough(started, name);
      const std::string said = std::string(label) + (s < 0 ? "" : " from " + started["guess"].dump()) + ": ";
      const std::string g = group + (s < 0 ? ", defaults" : ", guess");
      if (!run.converged)
        counts.Stop(g, smooth && run.why.find("SmoothEquation") != std::string::npos, said + run.why);
      else if (std::fabs(run.value - expected) > closeness)
        counts.Wrong(g, said + name + " " + std::to_string(run.value));
      else
        counts.Right(g);
    }
  }
  EXPECT_GE(states, 30);
  std::printf("  %d states\n", states);
  counts.Expect(0.0);
}

// ---- reactions ---------------------------------------------------------------------

std::vector<double> DrawFractions(Draws& draws) {
  std::vector<double> z(5);
  double sum = 0;
  for (double& v : z) sum += v = draws.Next() + 0.05;
  for (double& v : z) v /= sum;
  return z;
}

// Each of the examples' reaction classes with T free: the reversible
// power-law shift, the LHHW and GLHHW syntheses with their rate fixed at
// the rate a temperature of 120 to 350 C gives, and the liquid's
// equilibrium with its composition fixed (its temperature from its
// correlation, ln KEQ = -10.3 + 10900 / (T - 10 C) in K). From a start 0.5
// to 10 K off the answer each reaches it; from T's default of 25 C, the
// answer, another temperature that gives the fixed rate (the reversible
// shift's rate rises and falls with T), or a stop that leads with that
// start.
TEST(FreeStateSweep, ReactionsWithTFree) {
  Draws draws(90);
  Tallies counts;
  const char* reactions[] = {"WGS", "MEOH", "CO2H", "LIQMEOH"};
  for (int k = 0; k < 16; ++k) {
    const std::string on = reactions[k % 4];
    double t = 120 + 230 * draws.Next();
    const std::vector<double> vapour = DrawFractions(draws);
    std::vector<double> liquid = DrawFractions(draws);
    if (on == "LIQMEOH") {
      // Methanol as the equilibrium at t has it, beside CO and H2 of 0.1
      // to 0.3; water and CO2 the rest.
      const double keq = std::exp(-10.3 + 10900.0 / (t - 10.0 + 273.15));
      liquid[0] = 0.1 + 0.2 * draws.Next(), liquid[3] = 0.1 + 0.2 * draws.Next();
      liquid[4] = std::min(keq * liquid[0] * liquid[3] * liquid[3], 0.5);
      const double rest = 1 - liquid[0] - liquid[3] - liquid[4];
      liquid[1] = 0.5 * rest, liquid[2] = 0.5 * rest;
    }
    json c = flashtest::MethanolReactor(on, vapour, liquid);
    if (on == "LIQMEOH") {
      // The temperature the correlation gives there, T - 10 C in K.
      const double lnK = std::log(liquid[4]) - std::log(liquid[0]) - 2 * std::log(liquid[3]);
      t = 10900.0 / (lnK + 10.3) - 273.15 + 10.0;
      c["fix"]["IRXNMODEL"].erase("T");
      c["fix"]["IRXNMODEL"]["RATE"] = {{on, 1.0}};
    } else {
      c["fix"]["IRXNMODEL"]["T"] = t;
      const Reached at = SolveThrough(c, "IRXNMODEL.RATE." + on);
      ASSERT_TRUE(at.converged) << at.why;
      c["fix"]["IRXNMODEL"].erase("T");
      c["fix"]["IRXNMODEL"]["RATE"] = {{on, at.value}};
    }
    char label[80];
    std::snprintf(label, sizeof label, "%s at %.3f C", on.c_str(), t);
    for (int s = -1; s < 8; ++s) {
      json started = c;
      if (s >= 0) started["guess"]["IRXNMODEL"]["T"] = t + kOffsets[s];
      const Reached run = SolveThrough(started, "IRXNMODEL.T");
      const std::string said = std::string(label) + (s < 0 ? "" : " from " + started["guess"].dump()) + ": ";
      const std::string g = on + (s < 0 ? ", defaults" : ", guess");
      if (!run.converged) {
        counts.Stop(g,
                    s < 0 && run.why.find("the solve began at IRXNMODEL.T at its type's default") != std::string::npos,
                    said + run.why);
      } else if (std::fabs(run.value - t) > 1e-3) {
        // Another temperature of the same rate is an answer of the case too.
        if (on == "LIQMEOH") {
          counts.Wrong(g, said + "T " + std::to_string(run.value));
          continue;
        }
        json there = c;
        there["fix"]["IRXNMODEL"].erase("RATE");
        there["fix"]["IRXNMODEL"]["T"] = run.value;
        const Reached rate = SolveThrough(there, "IRXNMODEL.RATE." + on);
        const double fixed = c["fix"]["IRXNMODEL"]["RATE"][on];
        if (s < 0 && rate.converged && std::fabs(rate.value - fixed) <= 1e-6 * std::fabs(fixed))
          counts.Right(g);
        else
          counts.Wrong(g, said + "T " + std::to_string(run.value));
      } else {
        counts.Right(g);
      }
    }
  }
  counts.Expect(0.0);
}

}  // namespace
