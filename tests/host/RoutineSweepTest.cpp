// Each flash's procedure form (the routine's answer) against its equation
// form (the model's own equations solved by Newton) on the same case: the
// rigorous example flashes and feeds moved about them, water with benzene
// in place of toluene, and free water from a little to nearly all of the
// feed. The equation form starts from the procedure's answer, which must
// be a root of its equations, an absent phase's composition completed as
// the host completes it: it converges in a few steps and stays there.
#include <algorithm>
#include <cmath>
#include <string>

#include "support/FlashCases.h"

namespace {

using flashtest::Names;
using flashtest::Solved;
using nlohmann::json;

// The procedure form of a case's state: T and P, P and H, P and VF, T and VF.
std::string Basis(const json& c) {
  const json& f = c.at("fix");
  if (f.contains("H")) return "ProcedurePH";
  if (f.contains("VF")) return f.contains("P") ? "ProcedurePV" : "ProcedureTV";
  return "Procedure";
}

// A phase's fraction in a solved case: a two-phase flash states only VF.
double Fraction(Solved& s, const std::string& name) {
  const double fraction = s(name);
  return std::isnan(fraction) ? 1.0 - s("VF") : fraction;
}

// The values the flash determines, as a case's start values.
const Names kScalars = {"T", "P", "VF", "LF", "LF1", "LF2"};
const Names kPhases = {"X", "Y", "X1", "X2"};
const Names kFractions = {"LF", "VF", "LF1", "LF2"};

json StartAt(json c, Solved& from) {
  json& g = c["guess"];
  for (const std::string& v : kScalars)
    if (g.contains(v)) g[v] = from(v);
  for (std::size_t p = 0; p < kPhases.size(); ++p) {
    const std::string& phase = kPhases[p];
    if (!g.contains(phase)) continue;
    // An absent phase's composition is a convention, which the two forms
    // state differently: the host completes it as the equation form states
    // it (from its own solve of the procedure form).
    if (Fraction(from, kFractions[p]) <= 1e-9) {
      g.erase(phase);
      continue;
    }
    for (const std::string& k : from.components) g[phase][k] = from(phase + "." + k);
  }
  return c;
}

struct Sweep {
  const char* example;
  // The first component's share of the feed, the others scaled to the rest
  // (negative: the example's own feed).
  std::vector<double> first;
  // A component of the example replaced by another, or "".
  std::string from = "", to = "";
  double vf = -1;  // the fixed vapour fraction, or the example's
};

// The example with one component renamed throughout.
json Renamed(const json& c, const std::string& from, const std::string& to) {
  std::string text = c.dump();
  for (std::size_t at = text.find('"' + from + '"'); at != std::string::npos; at = text.find('"' + from + '"', at))
    text.replace(at + 1, from.size(), to);
  return json::parse(text);
}

TEST(RoutineSweep, ProcedureFormsAgreeWithTheEquationForms) {
  const Sweep sweeps[] = {
      {"flash2-hydrocarbons-tp", {-1, 0.2, 0.5}},
      {"flash2-hydrocarbons-pv", {-1, 0.3}},
      {"flash2-hydrocarbons-tv", {-1, 0.3}},
      {"flash2-methanol-water", {-1, 0.3, 0.6}},
      {"flash3-water-toluene-boiling", {-1, 0.3, 0.7}},
      {"flash3-water-butanol-methanol-split", {-1, 0.65, 0.75}},
      {"flash3-water-toluene-boiling", {0.5}, "TOLUENE", "BENZENE", 0.2},
      {"flash3-water-toluene-boiling", {0.5}, "TOLUENE", "BENZENE", 0.5},
      {"flash2w-water-alkanes-tp", {-1, 0.05, 0.9, 0.99}},
  };
  int cases = 0, disagree = 0, most = 0;
  std::string unsolved;
  for (const Sweep& s : sweeps) {
    json base = flashtest::Example(s.example);
    if (!s.from.empty()) base = Renamed(base, s.from, s.to);
    if (s.vf >= 0) base["fix"]["VF"] = s.vf;
    for (double first : s.first) {
      SCOPED_TRACE(std::string(s.example) + " " + std::to_string(first));
      json c = base;
      if (first >= 0) {
        json& z = c["fix"]["Z"];
        const Names names = c["components"].get<Names>();
        double rest = 0;
        for (std::size_t i = 1; i < names.size(); ++i) rest += z[names[i]].get<double>();
        z[names[0]] = first;
        for (std::size_t i = 1; i < names.size(); ++i) z[names[i]] = z[names[i]].get<double>() * (1 - first) / rest;
      }
      Solved procedure(flashtest::ByRoutine(c, Basis(c)));
      if (!procedure.system.Ok() || !procedure.result.converged) {
        unsolved +=
            "\n    " + std::string(s.example) + (s.from.empty() ? "" : " with " + s.to) + " " + std::to_string(first);
        continue;
      }
      Solved equations(StartAt(c, procedure));
      ++cases;
      EXPECT_TRUE(equations.result.converged);
      most = std::max(most, equations.result.iterations);
      // Two steps at most natively and under each of the other-libm seeds 0
      // to 15: the bound of 5 leaves three. Near the plait point
      // (butanol-methanol split, water 0.65) an absent liquid started at 0
      // fraction and 0 factor took 9 to 34, as the last bits fell.
      EXPECT_LE(equations.result.iterations, 5);
      double worst = 0;
      std::string where;
      auto compare = [&](const std::string& path) {
        const double d = std::fabs(equations(path) - procedure(path));
        if (!(d <= worst)) worst = d, where = path;
      };
      for (const std::string& v : kScalars)
        if (c["guess"].contains(v)) compare(v);
      // The compositions of the phases present: an absent phase's is a
      // convention, which the two forms state differently (the procedures
      // normalise it; the equation forms scale a locked liquid's by ½).
      for (std::size_t p = 0; p < kPhases.size(); ++p) {
        if (!c["guess"].contains(kPhases[p])) continue;
        if (Fraction(procedure, kFractions[p]) > 1e-9)
          for (const std::string& k : procedure.components) compare(kPhases[p] + "." + k);
      }
      EXPECT_LT(worst, 1e-7) << where;
      if (!(worst < 1e-7) || !equations.result.converged) ++disagree;
    }
  }
  std::printf("procedure against equation forms: %d of %d cases disagree; at most %d iterations\n", disagree, cases,
              most);
  // A case whose procedure form does not converge is not compared: a sweep
  // that compared none would pass. All 22 procedure forms converge natively
  // and under each of the other-libm seeds 0 to 15: the floor leaves two.
  EXPECT_GE(cases, 20) << "procedure forms that did not converge:" << unsolved;
}

}  // namespace
