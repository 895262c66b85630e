// A liquid split (PROPS_LLE, PROPS_LWE) has no place for a vapour: where its
// liquids would boil at the answer's T and P, it says so, with the feed's
// bubble temperature at that P. Both by the routines' own liquids (Mixture,
// Stability) and vapour pressures, the vapour an ideal gas as their flashes
// take it: a vapour forms over liquids of potentials d_i = ln x_i gamma_i
// where sum_i exp(d_i) Psat_i / P passes 1.
#include "LiquidBoiling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Components.h"
#include "FlashAnswer.h"
#include "FlashStart.h"
#include "Mixture.h"
#include "Stability.h"
#include "qvhost/Models.h"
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

namespace {

// The warning's lead for a solved liquid split whose liquids would boil, up
// to the model that holds the vapour, which `flash` gets; empty where they
// do not boil.
std::string BoilingLead(System& system, FlashAnswer* answer, const ModelRow** flash) {
  FlashAnswer& s = *answer;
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
  const ModelRow* row = SystemModel(system);
  // The model of a vapour beside the liquids it holds: beside free water,
  // or beside two liquids where they would split.
  *flash = ModelHolding(kVapourPhase | kLiquidPhase | (decant ? kFreeWaterPhase : kSecondLiquidPhase));
  if (row == nullptr || *flash == nullptr) return "";
  const std::string model = row->name;
  char distance[40];
  std::snprintf(distance, sizeof distance, "%.4g", 1 - sum);
  return "a vapour would form: tangent-plane distance " + std::string(distance) + "; the feed boils at " +
         Short(s.p / 1e5) + from + "; " + model + " holds no vapour and gives the liquids as if none formed" +
         (split ? ", and its liquids would split" : "");
}

// A flash model's own flash of the answer's feed at its T and P: its
// procedure form with the case's components, lists, globals and PROPMODE
// and no other of its settings or values (the flash has its own), a model
// that checks its liquids' stability with that check on.
flashstart::Procedure FlashAtAnswer(Loader& library, const nlohmann::json& document, const std::string& directory,
                                    const NewtonOptions& options, const ModelRow& model, const FlashAnswer& a) {
  nlohmann::json there = nlohmann::json::object();
  for (const char* key : {"components", "component_options", "component_lists", "globals"})
    if (document.contains(key)) there[key] = document[key];
  there["set"] = nlohmann::json::object();
  if (model.liquidCheck) there["set"]["LLSTABILITYCHECK"] = "On";
  if (document.contains("set") && document["set"].is_object())
    for (const auto& item : document["set"].items())
      if (flashstart::SameName(item.key(), "PROPMODE")) there["set"]["PROPMODE"] = item.value();
  there["fix"] = {{"T", a.t - 273.15}, {"P", a.p / 1e5}, {"Z", nlohmann::json::object()}};
  for (std::size_t i = 0; i < a.names.size(); ++i) there["fix"]["Z"][a.names[i]] = a.z[i];
  return flashstart::SolveProcedure(library, there, model.name, directory, FormText(model.procedure), options);
}

// What a flash's answer holds, in the words of its model: the three-phase
// flash's liquids are alike, the free-water flash's are liquid 1 and free
// water.
std::string Holds(const FlashAnswer& f) {
  const bool vapour = f.phases[0].fraction > kPresent;
  std::vector<std::string> liquids;
  for (std::size_t p = 1; p < f.phases.size(); ++p)
    if (f.phases[p].fraction > kPresent) liquids.push_back(f.phases[p].name);
  if (liquids.empty()) return "the feed as vapour";
  const bool alike = f.kind == FlashKind::kTwoLiquids;
  if (liquids.size() == 2) {
    if (alike) return vapour ? "two liquids beside the vapour" : "two liquids and no vapour";
    return vapour ? "liquid 1 and free water beside the vapour" : "liquid 1 beside free water and no vapour";
  }
  const std::string one = alike ? "one liquid" : liquids[0];
  return vapour ? one + " beside the vapour" : "the feed as " + one + " and no vapour";
}

// "VF 0.237, LF1 0.473, LF2 0.29", as the model names its fractions.
std::string Fractions(const FlashAnswer& f) {
  char text[120];
  std::snprintf(text, sizeof text, "VF %.4g, LF1 %.4g, LF2 %.4g", f.phases[0].fraction, f.phases[1].fraction,
                f.phases[2].fraction);
  return text;
}

// The model's flash, solved and of the kind it holds; null otherwise.
const FlashAnswer* Solved(const flashstart::Procedure& flash, const ModelRow& model, FlashAnswer* f) {
  const FlashKind kind = model.Holds(kSecondLiquidPhase) ? FlashKind::kTwoLiquids : FlashKind::kFreeWater;
  if (!flash.result.converged || !ReadFlashAnswer(*flash.system, f) || f->kind != kind) return nullptr;
  return f;
}

}  // namespace

std::string LiquidsAboveBubblePoint(Loader& library, const nlohmann::json& document, const std::string& directory,
                                    const NewtonOptions& options, System& system) {
  FlashAnswer s;
  const ModelRow* model = nullptr;
  const std::string lead = BoilingLead(system, &s, &model);
  if (lead.empty() || !document.is_object()) return lead;
  const flashstart::Procedure flash = FlashAtAnswer(library, document, directory, options, *model, s);
  FlashAnswer f;
  const std::string name = model->name;
  if (Solved(flash, *model, &f) == nullptr) {
    const std::string why = flash.error.empty() ? "" : " (" + flash.error + ")";
    return lead + ": " + name + ", which holds a vapour beside " +
           (model->Holds(kSecondLiquidPhase) ? "two liquids" : "free water") + ", did not converge at this T and P" +
           why;
  }
  // Where the model that holds a vapour holds none, the liquids are the
  // feed's state after all.
  if (!(f.phases[0].fraction > kPresent)) return "";
  return lead + ": " + name + " holds " + Holds(f) + " at this T and P (" + Fractions(f) + ")";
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
  const ModelRow& three = *ModelHolding(kVapourPhase | kLiquidPhase | kSecondLiquidPhase);
  const std::string name = three.name;
  const std::string some = name + " holds two liquids";
  FlashAnswer a;
  if (!ReadFlashAnswer(system, &a) || a.z.empty() || !a.phases[0].vapour || !document.is_object()) return some;
  const flashstart::Procedure flash = FlashAtAnswer(library, document, directory, options, three, a);
  FlashAnswer f;
  if (Solved(flash, three, &f) == nullptr) return some;
  bool liquids = false;
  for (std::size_t p = 1; p < f.phases.size(); ++p) liquids = liquids || f.phases[p].fraction > kPresent;
  const bool vapour = f.phases[0].fraction > kPresent;
  std::string said = name + " holds " + Holds(f) + " at this T and P (" + Fractions(f);
  // Where the answer or that flash holds no vapour, where one starts to
  // form over the feed's liquids.
  const bool answerBoils = a.phases[0].fraction > a.present;
  const double boils = FeedBoils(a.Mixture(), a.z, a.t, a.p, false);
  if ((!vapour || !answerBoils) && liquids && std::isfinite(boils)) said += "; " + ThreePhaseBubblePoint(a, boils);
  return said + ")";
}

}  // namespace qvhost
