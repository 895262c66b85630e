// The stability check of a solved flash or liquid split: the routines'
// tangent-plane test (Stability.h, over their Mixture) against the
// potentials of a present phase, for each absent phase and each present or
// incipient liquid, judged by the places the model has for them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AnswerValues.h"
#include "Components.h"
#include "FlashAnswer.h"
#include "FreeWater.h"
#include "Mixture.h"
#include "Stability.h"
#include "qvcompat/Tools.h"
#include "qvhost/SolveCase.h"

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

void CompleteAbsentPhases(System& system, const std::vector<std::string>& started) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f) || f.Saturation()) return;
  // The locks the model's fit sets, read where it sets them: in an
  // evaluation at the start point, whose values (a split the fit found,
  // say) the flash is read at again.
  // With the liquid-liquid check off no fit sets them: the locks are
  // unknowns whose equations hold them at 0 (their start below).
  const bool fitted = f.fitted;
  bool locks = false;
  for (const AnswerPhase& ph : f.phases) locks = locks || (fitted && !ph.lockPath.empty());
  try {
    if (locks) {
      if (!system.Precalled()) system.Precall();
      system.Residuals();
    }
  } catch (const HostError&) {
    locks = false;
  }
  if (locks && !ReadFlashAnswer(system, &f)) return;
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  std::vector<double> x = system.Values();
  std::vector<double> over(f.phases.size(), 1.0);
  for (std::size_t p = 0; locks && p < f.phases.size(); ++p)
    if (f.phases[p].lock > 0) over[p] = 1 + f.phases[p].lock;
  std::set<std::string> mine(started.begin(), started.end());
  auto put = [&](const std::string& name, double value) {
    if (!mine.count(name)) return;
    for (int j = 0; j < system.Unknowns(); ++j)
      if (system.UnknownName(j) == name) x[static_cast<std::size_t>(j)] = value;
  };
  // Unfitted, liquid 1's lock starts at the 0 its equation gives, so that
  // an incipient liquid starts where it forms; liquid 2 keeps its default
  // lock of 1 and starts at half liquid 1's trial, consistent with it: two
  // equal absent liquids make columns alike, and the local path stopped
  // singular on them.
  for (int j = 0; j < system.Unknowns(); ++j)
    if (!fitted && !f.phases[1].lockPath.empty() && system.UnknownName(j) == f.phases[1].lockPath.substr(f.at.size()))
      x[static_cast<std::size_t>(j)] = 0.0;
  if (!fitted && f.phases.size() > 2 && f.phases[2].lock > 0) over[2] = 1 + f.phases[2].lock;
  for (std::size_t p = 0; p < f.phases.size(); ++p) {
    const AnswerPhase& ph = f.phases[p];
    if (ph.fraction > kPresent || ph.xPath.empty()) continue;
    std::vector<double> w(n, 0.0);
    if (ph.vapour) {
      w = f.VapourW();
    } else if (ph.freeWater) {
      const std::size_t k = static_cast<std::size_t>(mixture.Water());
      if (std::isfinite(f.d[k])) w[k] = std::exp(f.d[k]);
    } else {
      std::vector<double> lng(n);
      mixture.LnGamma(f.t, ph.x.data(), lng.data(), nullptr, nullptr);
      for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(f.d[i])) w[i] = std::exp(f.d[i] - lng[i]);
    }
    // A locked liquid's K-values are (1 + lock) times its own: its
    // incipient composition is the trial's over that, and its factor clear
    // of 0. Left at the trial's, the liquid started where both its fraction
    // and its factor are 0, and the solve took a dozen steps to leave.
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      sum += w[i] / over[p];
      put(ph.xPath.substr(f.at.size()) + "." + f.names[i], w[i] / over[p]);
    }
    put(ph.factorPath.substr(f.at.size()), std::max(0.0, 1 - sum));
  }
  system.SetValues(x);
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

namespace {

// G/RT per mole of feed of the phases `f` read, at t (K) and p (Pa).
double GibbsOf(const FlashAnswer& f, double t, double p) {
  if (f.Saturation() || !(t > 0) || !(p > 0)) return std::nan("");
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  std::vector<double> lng(n);
  double g = 0;
  for (const AnswerPhase& ph : f.phases) {
    if (!(ph.fraction > 0)) continue;
    if (!ph.vapour) mixture.LnGamma(t, ph.x.data(), lng.data(), nullptr, nullptr);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(ph.x[i] > 0)) continue;
      const double mu = ph.vapour ? std::log(ph.x[i] * p) - qvr::LnPsat(mixture.Comp(static_cast<int>(i)), t).v
                                  : std::log(ph.x[i]) + lng[i];
      sum += ph.x[i] * mu;
    }
    g += ph.fraction * sum;
  }
  return g;
}

}  // namespace

double GibbsEnergy(System& system, double tC, double pBar) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return std::nan("");
  return GibbsOf(f, std::isnan(tC) ? f.t : tC + 273.15, std::isnan(pBar) ? f.p : pBar * 1e5);
}

double Entropy(System& system) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return std::nan("");
  const double g = GibbsOf(f, f.t, f.p);
  if (std::isnan(g)) return std::nan("");
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  // S = (H - G) / T with the routines' H (the liquids' ideal mixing of the
  // pure liquids' enthalpies, the vapour the ideal gas's) and G as the
  // K-values state it: the pure liquids' entropy, the vapour's heat of
  // vaporisation over T, less R times G/RT against the pure liquids.
  double s = 0;
  for (const AnswerPhase& ph : f.phases) {
    if (!(ph.fraction > 0)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(ph.x[i] > 0)) continue;
      const qvr::Component& c = mixture.Comp(static_cast<int>(i));
      double si = qvr::LiquidEntropy(c, f.t).v / qvr::kR;
      if (ph.vapour) si += qvr::Hvap(c, f.t).v / (qvr::kR * f.t);
      s += ph.fraction * ph.x[i] * si;
    }
  }
  return s - g;
}

std::string CompositionSums(System& system) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return "";
  // The equations hold each phase's sum plus its factor alike across the
  // phases, and the feed's sum to what the case gives: a fixed Z summing to
  // 1 makes every present phase's 1 less its factor, plus the phases' share
  // of the factors (the smooth form's FLASHSMOOTHTOL/4 each). Beyond that
  // and the answer's convergence a sum is off.
  const double kSlack = 1e-5;
  auto factorOf = [](const AnswerPhase& ph) { return std::isfinite(ph.factor) ? std::fabs(ph.factor) : 0.0; };
  double shared = 0;
  for (const AnswerPhase& ph : f.phases) shared += std::fabs(ph.fraction) * factorOf(ph);
  std::vector<std::pair<std::string, double>> off;
  for (const AnswerPhase& ph : f.phases) {
    if (ph.fraction <= f.present || ph.xPath.empty()) continue;
    const double sum = ph.rawSum;
    if (std::isfinite(sum) && std::fabs(sum - 1) > kSlack + shared + factorOf(ph))
      off.emplace_back(ph.xPath.substr(f.at.size()), sum);
  }
  const bool hasZ = f.hasZ;
  const double zSum = hasZ ? f.zRawSum : 1.0;
  if (std::isfinite(zSum) && std::fabs(zSum - 1) > kSlack) off.emplace_back("Z", zSum);
  if (off.empty()) return "";
  std::string text;
  char number[40];
  for (std::size_t i = 0; i < off.size(); ++i) {
    std::snprintf(number, sizeof number, "%.6g", off[i].second);
    text += (i == 0                ? ""
             : i + 1 == off.size() ? " and "
                                   : ", ") +
            off[i].first + (i == 0 ? " sums to " : " to ") + number;
  }
  text += " at the answer";
  // What holds the sums: a fixed feed. Compositions of the phases fixed in
  // its place state nothing of them.
  std::vector<std::string> fixed;
  for (const AnswerPhase& ph : f.phases)
    if (ph.fixed) fixed.push_back(ph.xPath.substr(f.at.size()));
  std::string listed;
  for (std::size_t i = 0; i < fixed.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == fixed.size() ? " and " : ", ") + fixed[i];
  const bool zFixed = hasZ && f.zFixed;
  if (hasZ && !zFixed)
    text += "; the case leaves Z free" + (fixed.empty() ? std::string() : " and fixes " + listed) +
            ", and no equation then holds a composition's sum to 1: fix Z, summing to 1" +
            (fixed.empty() ? std::string() : ", in place of " + listed);
  else if (!fixed.empty())
    text += "; the case fixes " + listed + (hasZ ? " besides Z" : "") + ": free " + listed +
            (hasZ ? ", or fix each to sum to 1" : ", or fix it to sum to 1");
  else
    text += ": fix Z, summing to 1";
  return text;
}

namespace {

// Start values put by unknown's name into `x`: those the case gives, and
// values not finite, left out; each put named in `started`.
struct StartValues {
  StartValues(System& system, const std::set<std::string>& caseGiven, std::vector<std::string>* out)
      : x(system.Values()), given(caseGiven), started(out) {
    // The unknowns by name, looked up once.
    for (int j = 0; j < system.Unknowns(); ++j) column.emplace(system.UnknownName(j), static_cast<std::size_t>(j));
  }
  void Put(const std::string& name, double value) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (given.count(upper) || !std::isfinite(value)) return;
    const auto found = column.find(name);
    if (found == column.end()) return;
    x[found->second] = value;
    started->push_back(name);
  }
  void PutAll(const char* array, const std::vector<std::string>& names, const std::vector<double>& v) {
    for (std::size_t i = 0; i < names.size(); ++i) Put(std::string(array) + "." + names[i], v[i]);
  }
  std::vector<double> x;
  std::map<std::string, std::size_t> column;
  const std::set<std::string>& given;
  std::vector<std::string>* started;
};

// The two liquids a split starts from: their compositions, liquid 2's
// fraction and its factor (liquid 1's is 0).
struct LiquidsStart {
  std::vector<double> x1, x2;
  double lf2 = 0, factor2 = 0;
};

// Liquid 2 is free water: the organic liquid whose water is at unit
// activity, the others all in it, where that leaves water to decant.
// False where the components hold no water.
bool FreeWaterStart(const qvr::Mixture& mixture, const SplitFeed& feed, LiquidsStart* s, StartValues& values) {
  const std::vector<double>& z = feed.z;
  std::vector<double> g1(z.size());
  const int w = mixture.Water();
  if (w < 0) return false;
  const std::size_t k = static_cast<std::size_t>(w);
  std::vector<double> organic;
  if (OrganicBesideFreeWater(mixture, feed.t, z, &organic)) {
    s->x1 = organic;
    s->lf2 = 1 - (1 - z[k]) / (1 - organic[k]);
  }
  mixture.LnGamma(feed.t, s->x1.data(), g1.data(), nullptr, nullptr);
  s->x2[k] = std::exp(g1[k]) * s->x1[k];
  if (s->lf2 == 0) s->factor2 = std::max(0.0, 1 - s->x2[k]);
  s->x2[k] = std::min(s->x2[k], 1.0);
  values.Put("KLW", std::exp(g1[k]));
  return true;
}

// Two liquids alike: the routines' split of the feed from the trial below
// its tangent plane, or, where it does not split, the feed as liquid 1 and
// liquid 2 the nearest other stationary point, absent.
void TwoLiquidsStart(const qvr::Mixture& mixture, const SplitFeed& feed, LiquidsStart* s, StartValues& values) {
  const std::vector<double>& z = feed.z;
  const std::size_t n = z.size();
  qvr::LiquidSplit split;
  if (SplitOfFeed(mixture, feed.t, z, &split)) {
    s->x1 = split.a, s->x2 = split.b, s->lf2 = split.shareB;
  } else {
    // Where the feed is the only stationary point, liquid 2 is the
    // feed's own, absent.
    const qvr::LiquidTrial other = qvr::LeastTrial(mixture, feed.t, z, true);
    const bool apart = std::isfinite(other.tm);
    for (std::size_t i = 0; i < n; ++i) s->x2[i] = apart ? other.x[i] * (1 - other.tm) : z[i];
    s->factor2 = apart ? std::max(0.0, other.tm) : 0.0;
  }
  std::vector<double> g1(n), g2(n);
  mixture.LnGamma(feed.t, s->x1.data(), g1.data(), nullptr, nullptr);
  mixture.LnGamma(feed.t, s->x2.data(), g2.data(), nullptr, nullptr);
  std::vector<double> k(n);
  for (std::size_t i = 0; i < n; ++i) k[i] = std::exp(g1[i] - g2[i]);
  values.PutAll("K", feed.names, k);
  values.Put("LOCK1", 0.0);
  values.Put("LOCK2", 0.0);
}

}  // namespace

std::string StartSplit(System& system, const std::set<std::string>& given, std::vector<std::string>* started) {
  SplitFeed feed;
  if (!ReadSplitFeed(system, &feed)) return "";
  const qvr::Mixture mixture(feed.indices);
  StartValues values(system, given, started);
  LiquidsStart s;
  s.x1 = feed.z;
  s.x2.assign(feed.names.size(), 0.0);
  if (feed.decant) {
    if (!FreeWaterStart(mixture, feed, &s, values)) return "";
  } else {
    TwoLiquidsStart(mixture, feed, &s, values);
  }
  values.PutAll("X1", feed.names, s.x1);
  values.PutAll("X2", feed.names, s.x2);
  values.Put("LF1", 1 - s.lf2);
  values.Put("LF2", s.lf2);
  values.Put("L1FACTOR", 0.0);
  values.Put("L2FACTOR", s.factor2);
  if (started->empty()) return "";
  system.SetValues(values.x);
  return s.lf2 > 0 ? "the stability test's split" : "one liquid";
}

std::string StartAgain(System& system, const Verification& verification) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return "";
  std::vector<double> x = system.Values();
  bool any = false;
  auto put = [&](const std::string& path, double value) {
    for (int j = 0; j < system.Unknowns(); ++j)
      if (system.UnknownName(j) == path) {
        x[static_cast<std::size_t>(j)] = value;
        any = true;
      }
  };
  std::string from;
  const Instability* wrong = nullptr;
  for (const Instability& i : verification.found)
    if (i.wrong && wrong == nullptr) wrong = &i;
  if (wrong != nullptr) {
    // Two liquids the model states alike: its procedure form is the same
    // equations, which end where these did. The routines' split of the
    // feed from the trial liquid starts them apart.
    if (!f.Split() || f.slots != 2 || wrong->phase == "free water") return "";
    std::vector<double> trial;
    for (const auto& c : wrong->composition) trial.push_back(c.second);
    qvr::LiquidSplit split;
    if (f.z.empty() || !qvr::SplitLiquid(f.Mixture(), f.t, f.z, trial, split)) return "";
    const AnswerPhase& one = f.phases[0];
    const AnswerPhase& two = f.phases[1];
    for (std::size_t i = 0; i < f.names.size(); ++i) {
      put(one.xPath + "." + f.names[i], split.a[i]);
      put(two.xPath + "." + f.names[i], split.b[i]);
    }
    put(one.fractionPath, 1 - split.shareB);
    put(two.fractionPath, split.shareB);
    put(one.factorPath, 0.0);
    put(two.factorPath, 0.0);
    from = "the stability test's split";
  } else if (verification.alike.size() == 2) {
    // One liquid: the duplicate absent, its composition (the kept one's)
    // the incipient liquid's, on the plane.
    const AnswerPhase* kept = f.Named(verification.alike[0]);
    const AnswerPhase* duplicate = f.Named(verification.alike[1]);
    if (kept == nullptr || duplicate == nullptr || kept->fractionPath.empty() || duplicate->fractionPath.empty())
      return "";
    put(kept->fractionPath, kept->fraction + duplicate->fraction);
    put(duplicate->fractionPath, 0.0);
    from = "one liquid";
  }
  if (!any) return "";
  system.SetValues(x);
  return from;
}

}  // namespace qvhost
