// What the SmoothEquation forms cannot reach (SmoothLimits.h).
#include "SmoothLimits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FlashAnswer.h"
#include "qvhost/Numbers.h"

namespace qvhost {

std::string SmoothFreeWaterLimit(System& system, const std::function<std::string()>& otherForm) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f) || !f.smooth) return "";
  if (f.kind != FlashKind::kFreeWater && f.kind != FlashKind::kFreeWaterSplit) return "";
  const AnswerPhase* water = f.FreeWater();
  const int k = f.Mixture().Water();
  if (water == nullptr || k < 0 || !(water->fraction > f.present)) return "";
  const std::string path = water->xPath + "." + f.names[static_cast<std::size_t>(k)];
  const FlashValue x = ReadFlashValue(system, path);
  if (!x.real || !(x.value >= 1.0)) return "";
  const std::string name = path.substr(f.at.size());
  const std::string other = otherForm ? otherForm() : "";
  return name + " is held at its upper bound 1 with free water present (" + water->fractionPath.substr(f.at.size()) +
         " " + Short(water->fraction) + "): the SmoothEquation free-water form's smoothed equations need " + name +
         " above 1 at this state, which its bound does not allow" + (other.empty() ? "" : "; " + other);
}

bool SmoothVfAtBound(System& system) {
  const FlashState state = ReadFlashState(system);
  return state.basis == "SmoothEquation" && state.statesVfr && !state.vfr.fixed &&
         (state.vf.FixedAt(0.0) || state.vf.FixedAt(1.0));
}

std::string SmoothVfLimit(System& system, const std::function<std::string(double vfr)>& tried) {
  if (!SmoothVfAtBound(system)) return "";
  const bool dew = ReadFlashState(system).vf.FixedAt(1.0);
  const double vfr = dew ? 1.0 : 0.0;
  const std::string trial = tried ? tried(vfr) : "";
  const std::string fixed =
      dew ? "VF fixed at 1 leaves the liquids' fractions at 0" : "VF fixed at 0 leaves the vapour's fraction at 0";
  const std::string point = dew ? "1 in place of VF for the dew point" : "0 in place of VF for the bubble point";
  return fixed +
         ", which no state of the SmoothEquation form meets: its smoothed phase existence holds each phase's "
         "fraction times its factor at FLASHSMOOTHTOL/4, above 0; fix VFR " +
         point + (trial.empty() ? "" : " (tried: " + trial + ")");
}

std::string WithSmoothLimit(const std::string& message, const std::string& limit) {
  if (limit.empty()) return message;
  std::size_t account = message.find("; held at bounds");
  if (account == std::string::npos) account = message.find("; largest scaled residuals");
  if (account == std::string::npos) return message + (message.empty() ? "" : ": ") + limit;
  return message.substr(0, account) + ": " + limit;
}

std::string FlashStateWords(System& system) {
  const FlashState state = ReadFlashState(system);
  std::string words;
  auto add = [&words](const std::string& name, const FlashValue& v, const char* unit) {
    if (!v.real) return;
    words += (words.empty() ? "" : ", ") + name + " " + Short(v.value) + unit;
  };
  if (!state.t.fixed) add("T", state.t, " C");
  if (!state.p.fixed) add("P", state.p, " bar");
  add("VF", state.vf, "");
  add("LF", state.lf, "");
  add("LF1", state.lf1, "");
  add("LF2", state.lf2, "");
  return words;
}

namespace {

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// A phase of one answer and its counterpart in the other (null: none).
struct Paired {
  const AnswerPhase* mine = nullptr;
  const AnswerPhase* theirs = nullptr;
};

// Liquids of two answers closer than this, both present, are one liquid
// in two places: the smooth form's liquids lie within its smoothing of the
// exact ones'.
constexpr double kSameLiquid = 0.05;

// The phases of two answers of one model paired: the vapours, and the
// liquids (free water among them, pure water) by composition, nearest
// first, the present ones with each other before any other. A liquid may
// sit in either place: the smooth form's liquid 1 held the aqueous liquid
// where the procedure form's held the organic one, and its free water what
// the procedure form's liquid 1 held, water with a trace of n-heptane,
// while its liquid 1, absent, lay at pure water. A phase left without a
// counterpart pairs with none.
std::vector<Paired> PairPhases(const FlashAnswer& mine, const FlashAnswer& theirs) {
  std::vector<Paired> pairs(1);
  std::vector<const AnswerPhase*> a, b;
  for (const AnswerPhase& ph : mine.phases) ph.vapour ? void(pairs[0].mine = &ph) : a.push_back(&ph);
  for (const AnswerPhase& ph : theirs.phases) ph.vapour ? void(pairs[0].theirs = &ph) : b.push_back(&ph);
  for (const bool presentOnly : {true, false}) {
    while (true) {
      std::size_t bestA = 0, bestB = 0;
      double best = presentOnly ? kSameLiquid : HUGE_VAL;
      for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
          if (presentOnly && !(a[i]->fraction > mine.present && b[j]->fraction > theirs.present)) continue;
          const double d = MaxDifference(a[i]->x, b[j]->x);
          if (d < best) best = d, bestA = i, bestB = j;
        }
      if (!(best < (presentOnly ? kSameLiquid : HUGE_VAL))) break;
      pairs.push_back({a[bestA], b[bestB]});
      a.erase(a.begin() + static_cast<std::ptrdiff_t>(bestA));
      b.erase(b.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
  }
  for (const AnswerPhase* ph : a) pairs.push_back({ph, nullptr});
  for (const AnswerPhase* ph : b) pairs.push_back({nullptr, ph});
  return pairs;
}

// The phases of an exact answer present or on the plane, an absent one's
// tangent-plane distance at its composition within rounding of 0 (the
// procedure forms leave their factors at 0): a liquid so only where it
// lies apart from every liquid counted, present or not (the equation forms
// hold an absent liquid at another liquid's own composition, and at a dew
// point the procedure form holds both absent liquids at the incipient
// one's).
int Coexisting(const FlashAnswer& f) {
  const qvr::Mixture mixture = f.Mixture();
  const std::size_t n = f.names.size();
  int count = 0;
  std::vector<const std::vector<double>*> liquids;
  for (const AnswerPhase& ph : f.phases)
    if (ph.fraction > f.present) {
      ++count;
      if (!ph.vapour) liquids.push_back(&ph.x);
    }
  for (const AnswerPhase& ph : f.phases) {
    if (ph.fraction > f.present) continue;
    double sum = 0;
    if (ph.vapour) {
      for (double w : f.VapourW()) sum += w;
    } else if (ph.freeWater) {
      const double d = f.d[static_cast<std::size_t>(mixture.Water())];
      sum = std::isfinite(d) ? std::exp(d) : 0.0;
    } else {
      bool apart = ph.x.size() == n;
      for (const std::vector<double>* x : liquids)
        if (MaxDifference(ph.x, *x) < 1e-4) apart = false;
      if (!apart) continue;
      std::vector<double> lng(n);
      mixture.LnGamma(f.t, ph.x.data(), lng.data(), nullptr, nullptr);
      for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(f.d[i])) sum += std::exp(f.d[i] - lng[i]);
    }
    if (!(std::fabs(1 - sum) < 1e-8)) continue;
    ++count;
    if (!ph.vapour) liquids.push_back(&ph.x);
  }
  return count;
}

}  // namespace

SmoothOff SmoothStateOff(System& system, System& stable, const std::string& form) {
  SmoothOff out;
  FlashAnswer mine, theirs;
  if (!ReadFlashAnswer(system, &mine) || !mine.smooth || mine.Saturation() || !ReadFlashAnswer(stable, &theirs) ||
      theirs.kind != mine.kind || theirs.names != mine.names)
    return out;
  const FlashValue tol = ReadFlashValue(system, mine.at + "FLASHSMOOTHTOL");
  if (!tol.real || !(tol.value > 0)) return out;
  out.tolerance = tol.value;
  out.reach = std::sqrt(tol.value);
  // At fixed T and P, more phases than components coexist at one T only
  // (a binary's three-phase point), where their amounts are a line of
  // answers alike stable, either answer at any point of it: the procedure
  // form's at its bubble end, the smooth form's anywhere.
  const FlashState state = ReadFlashState(system);
  int present = 0;
  for (const AnswerPhase& ph : mine.phases) present += ph.fraction > mine.present;
  const int components = static_cast<int>(mine.names.size());
  if (state.t.fixed && state.p.fixed && std::max(present, Coexisting(theirs)) > components) return out;
  for (const Paired& p : PairPhases(mine, theirs)) {
    if (p.mine == nullptr || p.theirs == nullptr) continue;
    const double a = std::max(0.0, p.mine->fraction), b = std::max(0.0, p.theirs->fraction);
    out.most = std::max(out.most, std::fabs(a - b));
    if (!(std::fabs(a - b) > out.reach)) continue;
    out.named += out.named.empty() ? "" : "; ";
    const std::string fraction = p.mine->fractionPath.substr(mine.at.size());
    const std::string theirsAt = p.theirs->fractionPath.substr(theirs.at.size());
    if (!(b > theirs.present))
      out.named += fraction + " " + Short(a) + " (" + p.mine->name + ") where the " + form + " form's has none";
    else
      out.named += fraction + " " + Short(a) + " where the " + form + " form's has " + Short(b) +
                   (theirsAt != fraction ? " (as " + theirsAt + ")" : "");
  }
  return out;
}

double PhaseAmountsApart(System& a, System& b) {
  FlashAnswer mine, theirs;
  if (!ReadFlashAnswer(a, &mine) || !ReadFlashAnswer(b, &theirs) || theirs.kind != mine.kind ||
      theirs.names != mine.names)
    return std::nan("");
  double most = 0;
  for (const Paired& p : PairPhases(mine, theirs))
    if (p.mine != nullptr && p.theirs != nullptr)
      most = std::max(most, std::fabs(std::max(0.0, p.mine->fraction) - std::max(0.0, p.theirs->fraction)));
  return most;
}

}  // namespace qvhost
