// A liquid split (PROPS_LLE, PROPS_LWE) has no place for a vapour: where its
// liquids would boil at the answer's T and P, it says so, with the feed's
// bubble temperature at that P. Both by the routines' own liquids (Mixture,
// Stability) and vapour pressures, the vapour an ideal gas as their flashes
// take it: a vapour forms over liquids of potentials d_i = ln x_i gamma_i
// where sum_i exp(d_i) Psat_i / P passes 1.
#include "LiquidBoiling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Components.h"
#include "FlashAnswer.h"
#include "FlashStart.h"
#include "Mixture.h"
#include "Stability.h"
#include "qvhost/Numbers.h"
#include "qvhost/Verify.h"

namespace qvhost {

namespace {

// How far past 1 the vapour's sum must be to count: the stability check's
// bound on an answer's convergence.
constexpr double kBoils = 100 * qvr::kTrialTolerance;

// The potentials of the feed's liquids at t, split as the model splits
// them: beside free water, the organic liquid whose water is at unit
// activity where that leaves water to decant (pure water alone where the
// feed is); else the feed's split into two liquids by the stability test,
// or the feed as one liquid.
std::vector<double> FeedPotentials(const qvr::Mixture& m, double t, const std::vector<double>& z, bool decant) {
  if (decant && m.Water() >= 0) {
    const std::size_t k = static_cast<std::size_t>(m.Water());
    if (z[k] >= 1) {
      std::vector<double> d(z.size(), -HUGE_VAL);
      d[k] = 0.0;
      return d;
    }
    std::vector<double> organic;
    return qvr::LiquidPotentials(m, t, OrganicBesideFreeWater(m, t, z, &organic) ? organic : z);
  }
  qvr::LiquidSplit split;
  if (!decant && SplitOfFeed(m, t, z, &split)) return qvr::LiquidPotentials(m, t, split.a);
  return qvr::LiquidPotentials(m, t, z);
}

// sum_i exp(d_i) Psat_i(t) / p: past 1 where a vapour forms over liquids
// of potentials d.
double VapourSum(const qvr::Mixture& m, double t, double p, const std::vector<double>& d) {
  double sum = 0;
  for (std::size_t i = 0; i < d.size(); ++i)
    if (std::isfinite(d[i])) sum += std::exp(d[i] + qvr::LnPsat(m.Comp(static_cast<int>(i)), t).v - std::log(p));
  return sum;
}

}  // namespace

double FeedBoils(const qvr::Mixture& mixture, const std::vector<double>& z, double t, double p, bool decant) {
  return std::log(VapourSum(mixture, t, p, FeedPotentials(mixture, t, z, decant)));
}

void DataTemperatures(const qvr::Mixture& mixture, double* lowest, double* highest) {
  *lowest = HUGE_VAL, *highest = -HUGE_VAL;
  for (int i = 0; i < mixture.Size(); ++i) {
    const qvr::Component& c = mixture.Comp(i);
    *lowest = std::min({*lowest, c.psatTmin, c.cpTmin});
    *highest = std::max({*highest, c.psatTmax, c.cpTmax});
  }
}

double FeedBubblePoint(const qvr::Mixture& m, const std::vector<double>& z, double p, bool decant, double t,
                       double boils, int* past) {
  double lowest = 0, highest = 0;
  DataTemperatures(m, &lowest, &highest);
  lowest = std::max(lowest, 1.0);
  return BubbleCrossing([&](double at) { return FeedBoils(m, z, at, p, decant); }, t, boils, lowest, highest, past);
}

std::string LiquidsAboveBubblePoint(System& system) {
  FlashAnswer s;
  if (!ReadFlashAnswer(system, &s) || !s.Split() || s.z.empty()) return "";
  const qvr::Mixture m = s.Mixture();
  // Over the answer's largest liquid (the organic one beside free water);
  // where the stability test finds that the answer's liquids would split,
  // over the feed's split into two liquids: liquids that are not the
  // feed's state say nothing of where it boils.
  const bool split = !VerifyPhases(system).found.empty();
  const bool decant = s.kind == FlashKind::kFreeWaterSplit && !split;
  double sum = 0;
  if (split) {
    sum = std::exp(FeedBoils(m, s.z, s.t, s.p, false));
  } else {
    for (double w : s.VapourW()) sum += w;
  }
  if (!(sum > 1 + kBoils)) return "";
  int past = 0;
  const double bubble = FeedBubblePoint(m, s.z, s.p, decant, s.t, std::log(sum), &past);
  std::string from;
  if (past < 0) {
    double lowest = 0, highest = 0;
    DataTemperatures(m, &lowest, &highest);
    from = " bar at every T of the routines' data from their lowest, " + Short(lowest - 273.15) + " C, up to T " +
           Short(s.t - 273.15) + " C: its bubble point lies below them";
  } else if (std::isfinite(bubble)) {
    from = " bar from " + Short(bubble - 273.15) + " C (its bubble point), below T " + Short(s.t - 273.15) + " C";
  } else {
    // The liquids boil at T all the same.
    from = " bar at T " + Short(s.t - 273.15) + " C (its bubble point was not found)";
  }
  std::string model = system.ModelName();
  for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char distance[40];
  std::snprintf(distance, sizeof distance, "%.4g", 1 - sum);
  return "a vapour would form: tangent-plane distance " + std::string(distance) + "; the feed boils at " +
         Short(s.p / 1e5) + from + "; " + model + " holds no vapour and gives the liquids as if none formed" +
         (split ? ", and its liquids would split" : "") + ": " +
         (decant ? "PROPS_FLASH2W holds it beside free water" : "PROPS_FLASH3 holds it beside two liquids");
}

namespace {

// The feed's bubble point at the answer's P, split into two liquids, as a
// clause: "its bubble point at 3 bar: 106.218 C".
std::string ThreePhaseBubblePoint(const FlashAnswer& a, double boils) {
  int past = 0;
  const double bubble = FeedBubblePoint(a.Mixture(), a.z, a.p, false, a.t, boils, &past);
  char text[160];
  if (std::isfinite(bubble))
    std::snprintf(text, sizeof text, "its bubble point at %.6g bar: %.6g C", a.p / 1e5, bubble - 273.15);
  else if (past > 0)
    std::snprintf(text, sizeof text, "no bubble point at %.6g bar within the routines' data", a.p / 1e5);
  else
    std::snprintf(text, sizeof text, "its bubble point at %.6g bar not found", a.p / 1e5);
  return text;
}

}  // namespace

std::string ThreePhaseFlashHolds(Loader& library, const nlohmann::json& document, const std::string& directory,
                                 const NewtonOptions& options, System& system) {
  const std::string some = "PROPS_FLASH3 holds two liquids";
  FlashAnswer a;
  if (!ReadFlashAnswer(system, &a) || a.z.empty() || !a.phases[0].vapour || !document.is_object()) return some;
  // The three-phase flash of the same feed at the answer's T and P, with
  // no other of the case's settings or values: it has its own.
  nlohmann::json there = nlohmann::json::object();
  for (const char* key : {"components", "component_options", "component_lists", "globals"})
    if (document.contains(key)) there[key] = document[key];
  there["set"] = {{"LLSTABILITYCHECK", "On"}};
  if (document.contains("set") && document["set"].is_object())
    for (const auto& item : document["set"].items())
      if (flashstart::SameName(item.key(), "PROPMODE")) there["set"]["PROPMODE"] = item.value();
  there["fix"] = {{"T", a.t - 273.15}, {"P", a.p / 1e5}, {"Z", nlohmann::json::object()}};
  for (std::size_t i = 0; i < a.names.size(); ++i) there["fix"]["Z"][a.names[i]] = a.z[i];
  const flashstart::Procedure flash =
      flashstart::SolveProcedure(library, there, "PROPS_FLASH3", directory, "Procedure", options);
  FlashAnswer f;
  if (!flash.result.converged || !ReadFlashAnswer(*flash.system, &f) || f.kind != FlashKind::kTwoLiquids) return some;
  const double vf = f.phases[0].fraction;
  int liquids = 0;
  for (std::size_t p = 1; p < f.phases.size(); ++p) liquids += f.phases[p].fraction > kPresent ? 1 : 0;
  const bool vapour = vf > kPresent;
  std::string holds = liquids == 0 ? "the feed as vapour"
                      : vapour
                          ? (liquids == 2 ? "two liquids" : "one liquid") + std::string(" beside the vapour")
                          : (liquids == 2 ? "two liquids" : "the feed as one liquid") + std::string(" and no vapour");
  char fractions[120];
  std::snprintf(fractions, sizeof fractions, "VF %.4g, LF1 %.4g, LF2 %.4g", vf, f.phases[1].fraction,
                f.phases[2].fraction);
  std::string said = "PROPS_FLASH3 holds " + holds + " at this T and P (" + fractions;
  // Where the answer or that flash holds no vapour, where one starts to
  // form over the feed's liquids.
  const bool answerBoils = a.phases[0].fraction > a.present;
  const double boils = FeedBoils(a.Mixture(), a.z, a.t, a.p, false);
  if ((!vapour || !answerBoils) && liquids > 0 && std::isfinite(boils)) said += "; " + ThreePhaseBubblePoint(a, boils);
  return said + ")";
}

}  // namespace qvhost
