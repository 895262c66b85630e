// The stability check of a solved flash or liquid split (qvhost/Verify.h):
// the routines' tangent-plane test (Stability.h, over their Mixture)
// against the potentials of a present phase, for each absent phase and
// each present or incipient liquid, judged by the places the model has for
// them.
#include "qvhost/Verify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FlashAnswer.h"
#include "FreeWater.h"
#include "Mixture.h"
#include "Stability.h"

namespace qvhost {

namespace {

// Present liquids closer than this are one liquid.
constexpr double kAlike = 1e-4;

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

}  // namespace

std::string Instability::Describe() const {
  char text[80];
  std::snprintf(text, sizeof text, " would form: tangent-plane distance %.4g", distance);
  std::string out = phase + text;
  if (!composition.empty()) {
    out += ", the stability test's phase";
    for (const auto& c : composition) {
      std::snprintf(text, sizeof text, " %s %.4g", c.first.c_str(), c.second);
      out += text;
    }
  }
  if (!place.empty()) out += ", which could stand in " + place + " (the answer fills it with a duplicate)";
  return out;
}

bool Verification::Stable() const {
  for (const Instability& i : found)
    if (i.wrong) return false;
  return true;
}

namespace {

// Records a phase that would form: its name, tangent-plane distance and
// composition, and whether the model has room for it.
void Found(Verification& out, const FlashAnswer& f, const std::string& phase, double tm, const std::vector<double>& w,
           bool wrong) {
  Instability i;
  i.phase = phase;
  i.distance = tm;
  i.wrong = wrong;
  for (std::size_t k = 0; k < f.names.size(); ++k) i.composition.emplace_back(f.names[k], w[k]);
  out.found.push_back(i);
}

// An absent vapour: ideal, so its stationary point is W_i = exp(d_i) Psat_i / P.
// A liquid split states no vapour: its answer is the liquids at T and P.
void CheckVapour(const FlashAnswer& f, double tolerance, Verification& out) {
  const AnswerPhase* vapour = f.phases[0].vapour ? &f.phases[0] : nullptr;
  const bool incipientVapour = f.Saturation() && vapour != nullptr && vapour->fraction == 0.0;
  if (vapour != nullptr && vapour->fraction <= f.present && !incipientVapour) {
    std::vector<double> w = f.VapourW();
    double sum = 0;
    for (double v : w) sum += v;
    if (1 - sum < -tolerance) {
      for (double& v : w) v /= sum;
      Found(out, f, "a vapour", 1 - sum, w, true);
    }
  }
}

// Free water where it is absent: pure water below the reference.
void CheckFreeWater(const FlashAnswer& f, const qvr::Mixture& mixture, const AnswerPhase* freeWater, double tolerance,
                    Verification& out) {
  if (freeWater != nullptr && freeWater->fraction <= f.present) {
    const double dw = f.d[static_cast<std::size_t>(mixture.Water())];
    if (std::isfinite(dw) && 1 - std::exp(dw) < -tolerance)
      Found(out, f, "free water", 1 - std::exp(dw), freeWater->x, true);
  }
}

// The distinct present liquids: two equal liquids are one, and a liquid
// equal to the free water is the free water. The first two alike go to
// `out.alike`, the one to keep first.
std::vector<const AnswerPhase*> DistinctLiquids(const FlashAnswer& f, const AnswerPhase* freeWater, Verification& out) {
  std::vector<const AnswerPhase*> liquids;
  const bool waterPresent = freeWater != nullptr && freeWater->fraction > f.present;
  for (const AnswerPhase& ph : f.phases) {
    if (ph.vapour || ph.freeWater || ph.fraction <= f.present) continue;
    const AnswerPhase* same = waterPresent && MaxDifference(freeWater->x, ph.x) < kAlike ? freeWater : nullptr;
    for (const AnswerPhase* other : liquids)
      if (same == nullptr && MaxDifference(other->x, ph.x) < kAlike) same = other;
    if (same == nullptr) {
      liquids.push_back(&ph);
    } else if (out.alike.empty()) {
      out.alike = {same->name, ph.name};
    }
  }
  return liquids;
}

// The trial liquids below the reference, nearest the plane last: the
// stationary points and the pure liquids, each once. The trial rich in
// water, where the model decants (`waterAt` below n), counts only where it
// ends apart from pure water: alike to it, it is the free water's kind, a
// little below the plane that pure water lies on for the traces it holds,
// and pure water itself is the free water's test. Where neither free water
// nor liquid 1 is present and pure water does not form, liquid 1 is the
// place of such a trial lying deeper than pure water: a dew point whose
// free water was incipient passed while its aqueous liquid (water 0.9992)
// lay 8e-4 below the plane, 0.026 K under the procedure form's.
std::vector<qvr::LiquidTrial> TrialLiquids(const FlashAnswer& f, const qvr::Mixture& mixture,
                                           const AnswerPhase* freeWater, std::size_t waterAt, bool liquidOneFree,
                                           double tolerance) {
  const std::size_t n = f.names.size();
  const double pureWater = waterAt < n ? 1 - std::exp(f.d[waterAt]) : 0.0;
  const bool aqueousInLiquidOne =
      waterAt < n && liquidOneFree && freeWater->fraction <= f.present && pureWater >= -tolerance;
  std::vector<bool> from(n, true);
  if (waterAt < n) from[waterAt] = false;
  std::vector<qvr::LiquidTrial> trials = qvr::LiquidTrialsFrom(mixture, f.t, f.d, from, tolerance);
  std::vector<qvr::LiquidTrial> more = qvr::PureLiquidTrials(f.d, tolerance);
  if (waterAt < n) {
    std::vector<bool> water(n, false);
    water[waterAt] = true;
    for (qvr::LiquidTrial& aqueous : qvr::LiquidTrialsFrom(mixture, f.t, f.d, water, tolerance))
      more.push_back(std::move(aqueous));
  }
  for (qvr::LiquidTrial& trial : more) {
    bool same = waterAt < n && MaxDifference(trial.x, freeWater->x) < qvr::kFreeWaterAlike &&
                !(aqueousInLiquidOne && trial.tm < pureWater - tolerance);
    for (const qvr::LiquidTrial& other : trials) same = same || MaxDifference(other.x, trial.x) < 1e-4;
    if (!same) trials.push_back(std::move(trial));
  }
  std::stable_sort(trials.begin(), trials.end(),
                   [](const qvr::LiquidTrial& a, const qvr::LiquidTrial& b) { return a.tm < b.tm; });
  return trials;
}

// The present liquids that hold a place beside `trial`: a liquid that
// splits into the trial and a liquid alike to the free water is the free
// water's kind in the place of another, whose name goes to `place` (the
// trial belongs there, and the rest of the liquid in the free water's). A
// vapour over a liquid 1 of nearly pure water, with the alkanes above
// their vapour pressures, was reported stable for want of a place. An
// aqueous liquid whose split keeps a few percent of an alcohol is no free
// water: the model cannot hold both of its liquids.
std::vector<const AnswerPhase*> HeldBeside(const FlashAnswer& f, const qvr::Mixture& mixture,
                                           const std::vector<const AnswerPhase*>& liquids, const AnswerPhase* freeWater,
                                           const qvr::LiquidTrial& trial, std::string* place) {
  std::vector<const AnswerPhase*> held;
  for (const AnswerPhase* liquid : liquids) {
    qvr::LiquidSplit split;
    const bool water =
        freeWater != nullptr && qvr::SplitLiquid(mixture, f.t, liquid->x, trial.x, split) &&
        std::min(MaxDifference(split.a, freeWater->x), MaxDifference(split.b, freeWater->x)) < qvr::kFreeWaterAlike;
    if (water)
      *place = liquid->name;
    else
      held.push_back(liquid);
  }
  return held;
}

// The trials none of the present liquids is, in order: each a liquid that
// would form, the first the model has room for ending the search.
void CheckLiquids(const FlashAnswer& f, const qvr::Mixture& mixture, const std::vector<const AnswerPhase*>& liquids,
                  const std::vector<qvr::LiquidTrial>& trials, const AnswerPhase* freeWater, std::size_t waterAt,
                  Verification& out) {
  const std::size_t n = f.names.size();
  bool warned = false;
  for (const qvr::LiquidTrial& trial : trials) {
    bool known = false;
    for (const AnswerPhase* liquid : liquids) known = known || MaxDifference(liquid->x, trial.x) < 1e-3;
    if (known) continue;
    const bool aqueous = waterAt < n && std::max_element(trial.x.begin(), trial.x.end()) - trial.x.begin() ==
                                            static_cast<std::ptrdiff_t>(waterAt);
    std::string place;
    const std::vector<const AnswerPhase*> held = HeldBeside(f, mixture, liquids, freeWater, trial, &place);
    const bool room = static_cast<int>(held.size()) < f.slots;
    // At fixed T and P no more phases coexist than the feed has components:
    // where the model holds as many liquids as that, beside a vapour, the
    // stable state fits it whichever liquids it holds now. Two liquids of a
    // binary a percent apart, both present, were taken for a full model.
    const bool fits = room || static_cast<int>(n) <= f.slots;
    std::string phase = held.empty() ? "a liquid"
                        : room       ? "a second liquid"
                        : aqueous    ? "an aqueous liquid"
                                     : "a split of " + held[0]->name;
    // The most negative tells, of what the model can hold and of what it
    // cannot: an aqueous liquid it has no place for, deepest, hid the
    // organic liquid it has one for.
    if (!fits && warned) continue;
    Found(out, f, phase, trial.tm, trial.x, fits);
    out.found.back().place = place.empty() && !out.alike.empty() ? out.alike[1] : place;
    if (fits) break;
    warned = true;
  }
}

}  // namespace

Verification VerifyPhases(System& system) {
  Verification out;
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return out;
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();

  // How far below the plane a phase must be to count: the answer's
  // convergence, or the smooth form's smoothing. A local path's answer is
  // held to the same: its fits are made afresh at the answer, where they
  // equal the rigorous properties, so that it is a root of the rigorous
  // equations too. A looser bound there let a vapour stand alone where an
  // organic liquid lay 0.0064 below the plane.
  const double tolerance = f.smooth ? 1e-4 : 100 * qvr::kTrialTolerance;
  out.checked = true;
  CheckVapour(f, tolerance, out);
  const AnswerPhase* freeWater = f.FreeWater();
  CheckFreeWater(f, mixture, freeWater, tolerance, out);
  // Liquids: the distinct present ones, then the trials below the
  // reference that are none of them. Where the model decants, an aqueous
  // liquid that holds more than a trace of the others is no free water.
  // Left out, such a liquid 0.028 below the plane of an organic liquid 1
  // beside free water went unseen, and a bubble point lay 2 K above the one
  // the model's own T-P flash gives.
  const std::vector<const AnswerPhase*> liquids = DistinctLiquids(f, freeWater, out);
  const std::size_t waterAt = freeWater != nullptr ? static_cast<std::size_t>(mixture.Water()) : n;
  const std::vector<qvr::LiquidTrial> trials = TrialLiquids(f, mixture, freeWater, waterAt, liquids.empty(), tolerance);
  CheckLiquids(f, mixture, liquids, trials, freeWater, waterAt, out);
  // What makes the answer wrong first: the stops and restarts name it.
  std::stable_partition(out.found.begin(), out.found.end(), [](const Instability& i) { return i.wrong; });
  return out;
}

}  // namespace qvhost
