// An independent check of a flash answer, from the data files: NRTL over
// the list written out here, vapour pressures by the data's correlation
// (continued linearly in 1/T outside its range, as the routines document),
// an ideal vapour. A state is at equilibrium when the phases present have
// equal fugacities, and stable when no trial phase lies below the tangent
// plane of the present phases' chemical potentials: the vapour, when
// absent, would not form (sum of exp(mu_i) / P at most 1), and no trial
// liquid has a negative tangent-plane distance.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Data.h"

namespace rt {

class Nrtl {
 public:
  explicit Nrtl(const std::vector<std::string>& names) : n_(names.size()), a_(n_ * n_, 0.0), al_(n_ * n_, 0.0) {
    for (const std::string& name : names) rows_.push_back(Component(name));
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/routines/data/nrtl.tsv");
    std::string line;
    while (std::getline(in, line)) {
      std::stringstream ss(line);
      std::string c1, c2, a12, a21, alpha;
      std::getline(ss, c1, '\t');
      std::getline(ss, c2, '\t');
      std::getline(ss, a12, '\t');
      std::getline(ss, a21, '\t');
      std::getline(ss, alpha, '\t');
      for (std::size_t i = 0; i < n_; ++i)
        for (std::size_t j = 0; j < n_; ++j)
          if (names[i] == c1 && names[j] == c2) {
            a_[i * n_ + j] = std::stod(a12);
            a_[j * n_ + i] = std::stod(a21);
            al_[i * n_ + j] = al_[j * n_ + i] = std::stod(alpha);
          }
    }
  }
  std::size_t Size() const { return n_; }

  std::vector<double> LnGamma(double t, std::vector<double> x) const {
    double s = 0;
    for (double& v : x) s += v = std::max(v, 0.0);
    for (double& v : x) v /= s;
    std::vector<double> tau(n_ * n_), g(n_ * n_), lg(n_, 0.0);
    for (std::size_t k = 0; k < n_ * n_; ++k) {
      tau[k] = a_[k] / (1.98721 * t);
      g[k] = std::exp(-al_[k] * tau[k]);
    }
    std::vector<double> den(n_, 0.0), num(n_, 0.0);
    for (std::size_t j = 0; j < n_; ++j)
      for (std::size_t k = 0; k < n_; ++k) {
        den[j] += x[k] * g[k * n_ + j];
        num[j] += x[k] * tau[k * n_ + j] * g[k * n_ + j];
      }
    for (std::size_t i = 0; i < n_; ++i) {
      lg[i] = num[i] / den[i];
      for (std::size_t j = 0; j < n_; ++j) lg[i] += x[j] * g[i * n_ + j] / den[j] * (tau[i * n_ + j] - num[j] / den[j]);
    }
    return lg;
  }

  // ln Psat (Pa), continued linearly in 1/T with the slope at the range's end.
  double LnPsat(std::size_t i, double t) const {
    const Row& r = rows_[i];
    const double lo = r.Num("psat_tmin"), hi = r.Num("psat_tmax");
    auto raw = [&r](double tt) { return std::log(Psat(r, tt)); };
    if (t >= lo && t <= hi) return raw(t);
    const double tb = t < lo ? lo : hi;
    const double slope = -r.Num("psat_c2") / (tb * tb) + r.Num("psat_c3") / tb +
                         r.Num("psat_c4") * r.Num("psat_c5") * std::pow(tb, r.Num("psat_c5") - 1);  // d lnP / dT
    return raw(tb) - tb * tb * slope * (1.0 / t - 1.0 / tb);
  }

 private:
  std::size_t n_;
  std::vector<Row> rows_;
  std::vector<double> a_, al_;
};

// A phase of a flash answer: its fraction of the feed and its composition.
struct Phase {
  double beta;
  std::vector<double> x;
  bool vapour;
  bool pureWater = false;  // free water of a decanting flash
};

// What is wrong with a state at T (K), P (Pa): an empty string when the
// phases present (fraction above presentBelow) have equal fugacities and
// nothing would form. A decanting flash has one liquid of variable
// composition beside pure water, and its own split is not asked: its trials
// leave out the one rich in water (`skipTrial`) and any that end rich in
// water, which free water stands for.
inline std::string EquilibriumFaults(const Nrtl& m, double t, double p, const std::vector<double>& z,
                                     const std::vector<Phase>& phases, int skipTrial = -1, double tol = 1e-6) {
  const std::size_t n = m.Size();
  std::ostringstream why;
  std::vector<double> lps(n);
  for (std::size_t i = 0; i < n; ++i) lps[i] = m.LnPsat(i, t);
  // Material balance.
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0;
    for (const Phase& ph : phases) s += ph.beta * ph.x[i];
    if (std::fabs(s - z[i]) > 1e-7 * (1 + z[i])) why << "balance of " << i << ": " << s << " for " << z[i] << "; ";
  }
  // ln f_i / 1 Pa of each present phase, for the components it holds.
  std::vector<double> mu(n, NAN);
  std::vector<std::vector<double>> lnf;
  for (const Phase& ph : phases) {
    std::vector<double> f(n, NAN);
    if (ph.beta > 1e-9) {
      if (ph.vapour) {
        for (std::size_t i = 0; i < n; ++i)
          if (ph.x[i] > 0) f[i] = std::log(ph.x[i] * p);
      } else if (ph.pureWater) {
        for (std::size_t i = 0; i < n; ++i)
          if (ph.x[i] > 0.5) f[i] = lps[i];
      } else {
        const std::vector<double> lg = m.LnGamma(t, ph.x);
        for (std::size_t i = 0; i < n; ++i)
          if (ph.x[i] > 0) f[i] = std::log(ph.x[i]) + lg[i] + lps[i];
      }
    }
    lnf.push_back(f);
  }
  // Equal fugacities where two present phases both hold a component in
  // measurable amount.
  for (std::size_t a = 0; a < phases.size(); ++a)
    for (std::size_t b = a + 1; b < phases.size(); ++b)
      for (std::size_t i = 0; i < n; ++i) {
        if (!(phases[a].x[i] > 1e-12 && phases[b].x[i] > 1e-12)) continue;
        if (std::isnan(lnf[a][i]) || std::isnan(lnf[b][i])) continue;
        if (std::fabs(lnf[a][i] - lnf[b][i]) > 1e-5)
          why << "fugacities of " << i << " in phases " << a << ", " << b << ": " << lnf[a][i] << " " << lnf[b][i]
              << "; ";
      }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < phases.size(); ++a)
      if (!std::isnan(lnf[a][i]) && (std::isnan(mu[i]) || phases[a].x[i] > 1e-12)) mu[i] = lnf[a][i];
  // Components in no present phase (a zero feed) take no part.
  // The vapour, absent: its trial sum.
  bool vapourPresent = false;
  for (const Phase& ph : phases) vapourPresent = vapourPresent || (ph.vapour && ph.beta > 1e-9);
  if (!vapourPresent) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isnan(mu[i])) s += std::exp(mu[i]) / p;
    if (s > 1 + tol) why << "vapour would form: sum y = " << s << "; ";
  }
  bool freeWater = false;
  for (const Phase& ph : phases) freeWater = freeWater || (ph.pureWater && ph.beta > 1e-9);
  for (const Phase& ph : phases)
    if (ph.pureWater && !freeWater) {
      // Free water absent: water's activity must not reach 1.
      for (std::size_t i = 0; i < n; ++i)
        if (ph.x[i] > 0.5 && !std::isnan(mu[i]) && mu[i] - lps[i] > tol)
          why << "free water would form: activity " << std::exp(mu[i] - lps[i]) << "; ";
    }
  // Trial liquids rich in each component: tm = 1 - sum W at the stationary
  // points of W_i = exp(mu_i - lnPsat_i - ln gamma_i(w)).
  for (std::size_t k = 0; k < n; ++k) {
    if (std::isnan(mu[k]) || static_cast<int>(k) == skipTrial) continue;
    std::vector<double> w(n, 0.0), W(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) w[i] = std::isnan(mu[i]) ? 0.0 : (i == k ? 1.0 : 1e-5);
    double sum = 0;
    for (int it = 0; it < 3000; ++it) {
      const std::vector<double> lg = m.LnGamma(t, w);
      sum = 0;
      for (std::size_t i = 0; i < n; ++i) sum += W[i] = std::isnan(mu[i]) ? 0.0 : std::exp(mu[i] - lps[i] - lg[i]);
      double change = 0;
      for (std::size_t i = 0; i < n; ++i) {
        change = std::max(change, std::fabs(W[i] / sum - w[i]));
        w[i] = W[i] / sum;
      }
      if (change < 1e-12) break;
    }
    if (skipTrial >= 0 && w[static_cast<std::size_t>(skipTrial)] > 0.5) continue;
    if (1 - sum < -tol) {
      why << "a liquid rich in " << k << " would form: tm " << 1 - sum << " at";
      for (double v : w) why << " " << v;
      why << "; ";
    }
  }
  return why.str();
}

}  // namespace rt
