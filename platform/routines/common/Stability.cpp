#include "Stability.h"

#include <algorithm>
#include <cmath>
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

// The stationary point reached from a trial rich in component k.
LiquidTrial FromComponent(const Mixture& m, double T, const std::vector<double>& d, std::size_t k) {
  const std::size_t n = d.size();
  std::vector<double> gw(n), w(n), W(n);
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) s += w[i] = std::isfinite(d[i]) ? (i == k ? 1.0 : 1e-6) : 0.0;
  for (double& v : w) v /= s;
  double sumW = 0;
  for (int it = 0; it < 500; ++it) {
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
    if (change < 1e-11) break;
  }
  return LiquidTrial{1.0 - sumW, w};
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

LiquidTrial LeastTrial(const Mixture& m, double T, const std::vector<double>& x, bool others) {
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

}  // namespace qvr
