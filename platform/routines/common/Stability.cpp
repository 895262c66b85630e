#include "Stability.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qvr {

std::vector<double> LiquidPotentials(const Mixture& m, double T, const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<double> g(n), d(n);
  m.LnGamma(T, x.data(), g.data(), nullptr, nullptr);
  for (std::size_t i = 0; i < n; ++i)
    d[i] = x[i] > 0 ? std::log(x[i]) + g[i] : -std::numeric_limits<double>::infinity();
  return d;
}

namespace {

// Successive substitution from trial w (normalised) against potentials d,
// at most `steps` steps; `settled` gets whether the last step moved w by
// less than 1e-11.
LiquidTrial Substitute(const Mixture& m, double T, const std::vector<double>& d, std::vector<double> w, int steps,
                       bool* settled) {
  const std::size_t n = d.size();
  std::vector<double> gw(n), W(n);
  double sumW = 0;
  *settled = false;
  for (int it = 0; it < steps && !*settled; ++it) {
    m.LnGamma(T, w.data(), gw.data(), nullptr, nullptr);
    sumW = 0;
    for (std::size_t i = 0; i < n; ++i)
      sumW += W[i] = std::isfinite(d[i]) ? std::exp(std::min(d[i] - gw[i], 700.0)) : 0.0;
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double v = W[i] / sumW;
      change = std::max(change, std::fabs(v - w[i]));
      w[i] = v;
    }
    *settled = change < 1e-11;
  }
  return LiquidTrial{1.0 - sumW, w};
}

// The stationary point reached from a trial rich in component k.
LiquidTrial FromComponent(const Mixture& m, double T, const std::vector<double>& d, std::size_t k) {
  const std::size_t n = d.size();
  std::vector<double> w(n);
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) s += w[i] = std::isfinite(d[i]) ? (i == k ? 1.0 : 1e-6) : 0.0;
  for (double& v : w) v /= s;
  bool settled = false;
  return Substitute(m, T, d, std::move(w), 500, &settled);
}

}  // namespace

std::vector<LiquidTrial> LiquidTrials(const Mixture& m, double T, const std::vector<double>& d, double tolerance) {
  return LiquidTrialsFrom(m, T, d, std::vector<bool>(d.size(), true), tolerance);
}

std::vector<LiquidTrial> LiquidTrialsFrom(const Mixture& m, double T, const std::vector<double>& d,
                                          const std::vector<bool>& from, double tolerance) {
  std::vector<LiquidTrial> found;
  for (std::size_t k = 0; k < d.size(); ++k) {
    if (!std::isfinite(d[k]) || !from[k]) continue;
    LiquidTrial t = FromComponent(m, T, d, k);
    if (!(t.tm < -tolerance)) continue;
    bool same = false;
    for (const LiquidTrial& f : found) {
      double dist = 0;
      for (std::size_t i = 0; i < d.size(); ++i) dist = std::max(dist, std::fabs(f.x[i] - t.x[i]));
      same = same || dist < 1e-4;
    }
    if (!same) found.push_back(std::move(t));
  }
  std::sort(found.begin(), found.end(), [](const LiquidTrial& a, const LiquidTrial& b) { return a.tm < b.tm; });
  return found;
}

bool SettledTrial(const Mixture& m, double T, const std::vector<double>& d, LiquidTrial& trial, int steps) {
  if (trial.x.size() != d.size()) return false;
  bool settled = false;
  LiquidTrial last = Substitute(m, T, d, trial.x, steps, &settled);
  if (settled) trial = std::move(last);
  return settled;
}

std::vector<LiquidTrial> PureLiquidTrials(const std::vector<double>& d, double tolerance) {
  std::vector<LiquidTrial> found;
  for (std::size_t k = 0; k < d.size(); ++k) {
    if (!std::isfinite(d[k])) continue;
    const double tm = 1.0 - std::exp(std::min(d[k], 700.0));
    if (!(tm < -tolerance)) continue;
    std::vector<double> x(d.size(), 0.0);
    x[k] = 1.0;
    found.push_back(LiquidTrial{tm, std::move(x)});
  }
  std::sort(found.begin(), found.end(), [](const LiquidTrial& a, const LiquidTrial& b) { return a.tm < b.tm; });
  return found;
}

bool NearestLiquid(const Mixture& m, double T, double P, const std::vector<double>& y, std::vector<double>& x) {
  const std::size_t n = y.size();
  double sum = 0;
  for (double v : y) sum += std::isfinite(v) && v > 0 ? v : 0.0;
  if (!(sum > 0) || !(P > 0)) return false;
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i)
    d[i] = std::isfinite(y[i]) && y[i] > 0 ? std::log(y[i] / sum * P) - LnPsat(m.Comp(static_cast<int>(i)), T).v
                                           : -std::numeric_limits<double>::infinity();
  const std::vector<LiquidTrial> all = LiquidTrials(m, T, d, -std::numeric_limits<double>::infinity());
  if (all.empty()) return false;
  x = all[0].x;
  return true;
}

namespace {

// LeastTrial's last answers. A Jacobian's forward-difference steps test the
// same liquid at the same T again at every step that moves another input
// (of a three-phase fit's inputs only T and the liquid's reach the test),
// and a point's residuals test what its Jacobian tested: the answer is a
// function of the list, T and x alone, so it is given again when all three
// are the same to the bit. A few entries, so that the base point outlives
// the steps between its calls.
// Plain arrays, so that no destructor runs as a thread ends (a DLL's
// thread-exit destructors are refused: see Routine.cpp); a list or liquid
// wider than they hold is searched every time.
constexpr std::size_t kMemoWidth = 32;
// No initialisers: a thread's copies are zeroed as static storage is.
struct TrialMemo {
  std::size_t n;  // members of the list, and of x and of the answer
  int list[kMemoWidth];
  double T;
  double x[kMemoWidth];
  bool others;
  double tm;
  double least[kMemoWidth];
};
constexpr std::size_t kTrialMemos = 4;

bool SameBits(const double* a, const double* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

bool Matches(const TrialMemo& e, const Mixture& m, double T, const std::vector<double>& x, bool others) {
  const std::size_t n = static_cast<std::size_t>(m.Size());
  return e.others == others && e.n == n && x.size() == n && SameBits(&e.T, &T, 1) &&
         std::equal(e.list, e.list + n, m.Indices()) && SameBits(e.x, x.data(), n);
}

LiquidTrial SearchLeastTrial(const Mixture& m, double T, const std::vector<double>& x, bool others);

}  // namespace

LiquidTrial LeastTrial(const Mixture& m, double T, const std::vector<double>& x, bool others) {
  // The most recent first; one list per thread, as a routine's calls are.
  thread_local TrialMemo memos[kTrialMemos];
  thread_local std::size_t kept = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    if (!Matches(memos[i], m, T, x, others)) continue;
    std::rotate(memos, memos + i, memos + i + 1);
    const TrialMemo& e = memos[0];
    return LiquidTrial{e.tm, std::vector<double>(e.least, e.least + e.n)};
  }
  LiquidTrial least = SearchLeastTrial(m, T, x, others);
  const std::size_t n = static_cast<std::size_t>(m.Size());
  if (n > kMemoWidth || x.size() != n || least.x.size() != n) return least;
  if (kept < kTrialMemos) ++kept;
  std::rotate(memos, memos + kept - 1, memos + kept);
  TrialMemo& e = memos[0];
  e.n = n;
  std::copy(m.Indices(), m.Indices() + n, e.list);
  e.T = T;
  std::copy(x.begin(), x.end(), e.x);
  e.others = others;
  e.tm = least.tm;
  std::copy(least.x.begin(), least.x.end(), e.least);
  return least;
}

namespace {

LiquidTrial SearchLeastTrial(const Mixture& m, double T, const std::vector<double>& x, bool others) {
  const std::vector<double> d = LiquidPotentials(m, T, x);
  LiquidTrial least{others ? std::numeric_limits<double>::infinity() : 0.0, x};
  for (std::size_t k = 0; k < d.size(); ++k) {
    if (!std::isfinite(d[k])) continue;
    LiquidTrial t = FromComponent(m, T, d, k);
    if (others) {
      double dist = 0;
      for (std::size_t i = 0; i < x.size(); ++i) dist = std::max(dist, std::fabs(t.x[i] - x[i]));
      if (dist < 1e-4) continue;
    }
    if (std::isfinite(t.tm) && t.tm < least.tm) least = std::move(t);
  }
  return least;
}

}  // namespace

namespace {

// The share s in (0, 1) of liquid b where sum z_i (K_i - 1) / (1 + s (K_i -
// 1)), which falls with s, is 0: Newton kept in its bracket, from s. False
// when the root lies outside.
bool ShareOf(const std::vector<double>& z, const std::vector<double>& k, double& s) {
  auto g = [&](double v, double* slope) {
    double sum = 0, d = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
      if (!(z[i] > 0)) continue;
      const double c = k[i] - 1.0, t = 1.0 + v * c;
      sum += z[i] * c / t;
      d -= z[i] * c * c / (t * t);
    }
    if (slope) *slope = d;
    return sum;
  };
  if (!(g(0.0, nullptr) > 0) || !(g(1.0, nullptr) < 0)) return false;
  double lo = 0, hi = 1;
  if (!(s > lo && s < hi)) s = 0.5;
  for (int it = 0; it < 200; ++it) {
    double slope = 0;
    const double v = g(s, &slope);
    if (v == 0) break;
    (v > 0 ? lo : hi) = s;
    double next = s - v / slope;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const bool done = std::fabs(next - s) <= 1e-15;
    s = next;
    if (done) break;
  }
  return s > 0 && s < 1;
}

}  // namespace

bool SplitLiquid(const Mixture& m, double T, const std::vector<double>& z, const std::vector<double>& trial,
                 LiquidSplit& out) {
  const std::size_t n = z.size();
  if (trial.size() != n) return false;
  std::vector<double> a = z, b = trial, ga(n), gb(n), k(n);
  double s = 0.5, change = 1;
  for (int it = 0; it < 2000 && change > 1e-12; ++it) {
    m.LnGamma(T, a.data(), ga.data(), nullptr, nullptr);
    m.LnGamma(T, b.data(), gb.data(), nullptr, nullptr);
    for (std::size_t i = 0; i < n; ++i) k[i] = std::exp(std::max(-700.0, std::min(700.0, ga[i] - gb[i])));
    if (!ShareOf(z, k, s)) return false;
    double sa = 0, sb = 0;
    std::vector<double> na(n, 0.0), nb(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      if (!(z[i] > 0)) continue;
      sa += na[i] = z[i] / (1.0 + s * (k[i] - 1.0));
      sb += nb[i] = k[i] * na[i];
    }
    change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      na[i] /= sa;
      nb[i] /= sb;
      change = std::max(change, std::max(std::fabs(na[i] - a[i]), std::fabs(nb[i] - b[i])));
    }
    a.swap(na);
    b.swap(nb);
    if (!std::isfinite(change)) return false;
  }
  double apart = 0;
  for (std::size_t i = 0; i < n; ++i) apart = std::max(apart, std::fabs(a[i] - b[i]));
  if (change > 1e-9 || apart < 1e-6) return false;
  out = LiquidSplit{std::move(a), std::move(b), s};
  return true;
}

}  // namespace qvr
