// Start values of a flash's phases (qvhost/PhaseStarts.h): the absent
// phases of a procedure form's answer as the equation form states them, a
// liquid split's liquids from its feed, a bubble or dew point's incipient
// phase, and the routine's state where an answer is not the model's.
#include "qvhost/PhaseStarts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FlashAnswer.h"
#include "FreeWater.h"
#include "Mixture.h"
#include "Stability.h"

namespace qvhost {

namespace {

// The answer read where the model's fit sets the locks: in an evaluation at
// the start point, whose values (a split the fit found, say) the flash is
// read at again. With the liquid-liquid check off no fit sets them: the
// locks are unknowns whose equations hold them at 0. `locks` gets whether
// the fit set them; false where the answer cannot be read.
bool ReadWithLocks(System& system, FlashAnswer* f, bool* locks) {
  if (!ReadFlashAnswer(system, f) || f->Saturation()) return false;
  *locks = false;
  for (const AnswerPhase& ph : f->phases) *locks = *locks || (f->fitted && !ph.lockPath.empty());
  try {
    if (*locks) {
      if (!system.Precalled()) system.Precall();
      system.Residuals();
    }
  } catch (const HostError&) {
    *locks = false;
  }
  return !*locks || ReadFlashAnswer(system, f);
}

// What each phase's K-values are over its own, 1 + its lock where a lock
// holds it apart (the fit's locks, or unfitted liquid 2's default of 1).
std::vector<double> LockScales(const FlashAnswer& f, bool locks) {
  std::vector<double> over(f.phases.size(), 1.0);
  for (std::size_t p = 0; locks && p < f.phases.size(); ++p)
    if (f.phases[p].lock > 0) over[p] = 1 + f.phases[p].lock;
  if (!f.fitted && f.phases.size() > 2 && f.phases[2].lock > 0) over[2] = 1 + f.phases[2].lock;
  return over;
}

// An absent phase's stationary point against the answer's reference, W
// unnormalised: the vapour's, free water's (water alone) or a liquid's at
// its reported composition's activities.
std::vector<double> IncipientW(const FlashAnswer& f, const qvr::Mixture& mixture, const AnswerPhase& ph) {
  const std::size_t n = f.names.size();
  if (ph.vapour) return f.VapourW();
  std::vector<double> w(n, 0.0);
  if (ph.freeWater) {
    const std::size_t k = static_cast<std::size_t>(mixture.Water());
    if (std::isfinite(f.d[k])) w[k] = std::exp(f.d[k]);
    return w;
  }
  std::vector<double> lng(n);
  mixture.LnGamma(f.t, ph.x.data(), lng.data(), nullptr, nullptr);
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(f.d[i])) w[i] = std::exp(f.d[i] - lng[i]);
  return w;
}

double MaxApart(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// The stationary point nearest the plane, against the answer's reference,
// of those the trials rich in each component reach (water's too, as the
// stability check tries it) that lies more than `apart` from `kept`, each
// trial settled first: a trial stopped short near a plait point (water and
// ethyl acetate at 88 C) was taken for a point apart from the liquid,
// where the tangent plane had none. `w` gets its W, unnormalised.
bool NearestPointApart(const FlashAnswer& f, const qvr::Mixture& mixture, const std::vector<double>& kept, double apart,
                       std::vector<double>* w) {
  const std::size_t n = f.names.size();
  if (f.d.size() != n || kept.size() != n) return false;
  std::vector<qvr::LiquidTrial> points = qvr::LiquidTrials(mixture, f.t, f.d, -std::numeric_limits<double>::infinity());
  for (qvr::LiquidTrial& point : points) {
    if (!std::isfinite(point.tm) || point.x.size() != n || !qvr::SettledTrial(mixture, f.t, f.d, point, 10000) ||
        !(MaxApart(point.x, kept) > apart))
      continue;
    std::vector<double> lng(n);
    mixture.LnGamma(f.t, point.x.data(), lng.data(), nullptr, nullptr);
    w->assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      if (std::isfinite(f.d[i])) (*w)[i] = std::exp(f.d[i] - lng[i]);
    return true;
  }
  return false;
}

// The SmoothEquation form holds an absent liquid at a stationary point of
// the tangent plane other than the present liquid's own, its factor the
// distance there: at the present liquid's own point that factor is 0, and
// the smoothing (fraction times factor at FLASHSMOOTHTOL/4) keeps both
// liquids present at half each. A free-water model's liquid 1 is held so
// apart from the free water's kind (pure water within kFreeWaterAlike):
// water and n-heptane at 152 C and 8.7 bar stopped with both at pure
// water, where the n-heptane liquid's point lay 0.082 above the plane.
// `w` gets that point's W, unnormalised, against the answer's reference;
// false where the form has no such answer (no other stationary point), or
// where the model holds neither two liquids beside a vapour nor free
// water, or a three-phase answer's reference is no present liquid.
bool OtherStationaryPoint(const FlashAnswer& f, const qvr::Mixture& mixture, std::vector<double>* w) {
  if (!f.smooth) return false;
  if (f.kind == FlashKind::kFreeWater || f.kind == FlashKind::kFreeWaterSplit) {
    const int water = mixture.Water();
    if (water < 0) return false;
    std::vector<double> pure(f.names.size(), 0.0);
    pure[static_cast<std::size_t>(water)] = 1.0;
    return NearestPointApart(f, mixture, pure, qvr::kFreeWaterAlike, w);
  }
  if (f.kind != FlashKind::kTwoLiquids || f.Ref().vapour) return false;
  return NearestPointApart(f, mixture, f.Ref().x, 1e-4, w);
}

}  // namespace

void CompleteAbsentPhases(System& system, const std::vector<std::string>& started) {
  FlashAnswer f;
  bool locks = false;
  if (!ReadWithLocks(system, &f, &locks)) return;
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  std::vector<double> x = system.Values();
  std::vector<double> over = LockScales(f, locks);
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
    if (!f.fitted && !f.phases[1].lockPath.empty() && system.UnknownName(j) == f.phases[1].lockPath.substr(f.at.size()))
      x[static_cast<std::size_t>(j)] = 0.0;
  std::vector<double> other;
  const bool apart = OtherStationaryPoint(f, mixture, &other);
  for (std::size_t p = 0; p < f.phases.size(); ++p) {
    const AnswerPhase& ph = f.phases[p];
    if (ph.fraction > kPresent || ph.xPath.empty()) continue;
    std::vector<double> w = IncipientW(f, mixture, ph);
    // An absent liquid of the smooth form apart from the present one, its
    // lock at the 0 its equation gives there.
    if (apart && !ph.vapour && !ph.lockPath.empty()) {
      w = other;
      over[p] = 1.0;
      if (!f.fitted)
        for (int j = 0; j < system.Unknowns(); ++j)
          if (system.UnknownName(j) == ph.lockPath.substr(f.at.size())) x[static_cast<std::size_t>(j)] = 0.0;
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

// Start values put by unknown's name into `x`: those the case gives, and
// values not finite, left out; each put named in `started`.
struct ValuesByName {
  ValuesByName(System& system, const std::set<std::string>& caseGiven, std::vector<std::string>* out)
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
struct SplitValues {
  std::vector<double> x1, x2;
  double lf2 = 0, factor2 = 0;
};

// Liquid 2 is free water: the organic liquid whose water is at unit
// activity, the others all in it, where that leaves water to decant.
// False where the components hold no water.
bool BesideFreeWater(const qvr::Mixture& mixture, const SplitFeed& feed, SplitValues* s, ValuesByName& values) {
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
void AsTwoLiquids(const qvr::Mixture& mixture, const SplitFeed& feed, SplitValues* s, ValuesByName& values) {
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
  ValuesByName values(system, given, started);
  SplitValues s;
  s.x1 = feed.z;
  s.x2.assign(feed.names.size(), 0.0);
  if (feed.decant) {
    if (!BesideFreeWater(mixture, feed, &s, values)) return "";
  } else {
    AsTwoLiquids(mixture, feed, &s, values);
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

std::string StartSaturation(System& system, const std::set<std::string>& given, std::vector<std::string>* started,
                            const std::vector<double>* incipient) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f) || !f.Saturation()) return "";
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  const AnswerPhase& vapour = f.phases[0];
  const AnswerPhase& liquid = f.phases[1];
  const bool dew = vapour.fraction > 0;
  std::vector<double> x = liquid.x, y = vapour.x;
  if (dew && incipient != nullptr && incipient->size() == n)
    x = *incipient;
  else if (dew && !qvr::NearestLiquid(mixture, f.t, f.p, y, x))
    return "";
  std::vector<double> lnK(n);
  mixture.LnK(f.t, f.p, x.data(), lnK.data(), nullptr, nullptr);
  std::vector<double> k(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    k[i] = std::exp(lnK[i]);
    sum += k[i] * x[i];
  }
  if (!dew) {
    if (!(sum > 0) || !std::isfinite(sum)) return "";
    for (std::size_t i = 0; i < n; ++i) y[i] = k[i] * x[i] / sum;
  }
  ValuesByName values(system, given, started);
  values.PutAll("K", f.names, k);
  values.PutAll(dew ? "X" : "Y", f.names, dew ? x : y);
  if (started->empty()) return "";
  system.SetValues(values.x);
  return "the routines' incipient phase";
}

bool SmoothLiquidApart(System& system) {
  FlashAnswer f;
  std::vector<double> w;
  return ReadFlashAnswer(system, &f) && OtherStationaryPoint(f, f.Mixture(), &w);
}

std::string RestartFromStability(System& system, const Verification& verification) {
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
    // The smooth form's duplicate, absent, at the other stationary point.
    std::vector<double> w;
    if (OtherStationaryPoint(f, f.Mixture(), &w)) {
      double sum = 0;
      for (std::size_t i = 0; i < w.size(); ++i) {
        sum += w[i];
        put(duplicate->xPath + "." + f.names[i], w[i]);
      }
      put(duplicate->factorPath, std::max(0.0, 1 - sum));
      if (!f.fitted) put(duplicate->lockPath, 0.0);
    }
    from = "one liquid";
  }
  if (!any) return "";
  system.SetValues(x);
  return from;
}

}  // namespace qvhost
