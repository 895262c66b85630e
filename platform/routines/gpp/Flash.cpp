#include "Flash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "FreeWater.h"
#include "Routine.h"
#include "Stability.h"
#include "orvexp/PropertyContext.h"

namespace qvr {

namespace {

constexpr double kLnKMax = 250.0;    // K kept within e^+-250
constexpr double kSubstTol = 1e-13;  // successive substitution, on mole fractions
constexpr int kMaxSubst = 5000;
constexpr double kTMin = 20.0, kTMax = 3000.0;  // K, range of the T searches
constexpr double kPMin = 1.0, kPMax = 1.0e9;    // Pa, range of the P search

// The temperatures the components' data reach (K): the widest range of
// any of their correlations, as the host judges an answer by.
struct DataSpan {
  double low = HUGE_VAL, high = -HUGE_VAL;
};

DataSpan SpanOfData(const Mixture& m) {
  DataSpan span;
  for (int i = 0; i < m.Size(); ++i) {
    const Component& c = m.Comp(i);
    span.low = std::min({span.low, c.psatTmin, c.cpTmin});
    span.high = std::max({span.high, c.psatTmax, c.cpTmax});
  }
  return span;
}

double ClampLn(double v) { return std::max(-kLnKMax, std::min(kLnKMax, v)); }

double Coarse(double x, double grid) { return std::round(x / grid) * grid; }

// A composition as the messages give it: "WATER 0.72, ACETONE 0.27".
std::string Named(const Mixture& m, const std::vector<double>& x) {
  std::string s;
  char part[96];
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(x[i] > 0)) continue;
    std::snprintf(part, sizeof part, "%s%s %.4g", s.empty() ? "" : ", ", m.Comp(static_cast<int>(i)).name.c_str(),
                  x[i]);
    s += part;
  }
  return s;
}

// A trial this far below the plane makes a decanting state unstable (the
// host's check holds answers to the same).
constexpr double kDecantTolerance = 1e-6;

// The phase-fraction problem for fixed K-values (see Flash.h).
class Splitter {
 public:
  Splitter(const std::vector<double>& z, const std::vector<double>& kv, const std::vector<double>* k2)
      : z_(z), kv_(kv), k2_(k2) {}

  double T(int i, double bV, double b2) const {
    return 1.0 + bV * (kv_[i] - 1.0) + (k2_ ? b2 * ((*k2_)[i] - 1.0) : 0.0);
  }

  // F, or +inf outside its domain (some t_i <= 0 with z_i > 0).
  double F(double bV, double b2) const {
    double f = 0;
    for (std::size_t i = 0; i < z_.size(); ++i) {
      if (!(z_[i] > 0)) continue;
      double t = T(static_cast<int>(i), bV, b2);
      if (!(t > 0)) return std::numeric_limits<double>::infinity();
      f -= z_[i] * std::log(t);
    }
    return f;
  }

  // Minimises F on p + s d, s in [0, L]; false when no point of it is in F's domain.
  bool Line(double pV, double p2, double dV, double d2, double L, double& s) const {
    const std::size_t n = z_.size();
    std::vector<double> c(n, 0.0), t0(n, 1.0);
    double lo = 0, hi = L;
    bool loOpen = false, hiOpen = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(z_[i] > 0)) continue;
      c[i] = dV * (kv_[i] - 1.0) + (k2_ ? d2 * ((*k2_)[i] - 1.0) : 0.0);
      t0[i] = T(static_cast<int>(i), pV, p2);
      if (c[i] > 0) {
        double b = -t0[i] / c[i];
        if (b >= lo) lo = b, loOpen = true;
      } else if (c[i] < 0) {
        double b = t0[i] / -c[i];
        if (b <= hi) hi = b, hiOpen = true;
      } else if (!(t0[i] > 0)) {
        return false;
      }
    }
    if (lo > hi || (lo == hi && (loOpen || hiOpen))) return false;
    auto g = [&](double x) {
      double v = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (z_[i] > 0 && c[i] != 0) v -= z_[i] * c[i] / (t0[i] + x * c[i]);
      return v;
    };
    auto gp = [&](double x) {
      double v = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (z_[i] > 0 && c[i] != 0) {
          double t = t0[i] + x * c[i];
          v += z_[i] * c[i] * c[i] / (t * t);
        }
      return v;
    };
    if (!loOpen && g(lo) >= 0) {
      s = lo;
      return true;
    }
    if (!hiOpen && g(hi) <= 0) {
      s = hi;
      return true;
    }
    // g rises from below 0 to above 0 on (lo, hi): Newton kept in the bracket.
    double x = 0.5 * (lo + hi);
    for (int it = 0; it < 400; ++it) {
      double gx = g(x);
      if (gx == 0) break;
      if (gx < 0)
        lo = x;
      else
        hi = x;
      double xn = x - gx / gp(x);
      if (!(xn > lo && xn < hi)) xn = 0.5 * (lo + hi);
      if (std::fabs(xn - x) <= 4e-16 * std::max(1.0, std::fabs(x)) || hi - lo <= 4e-16 * std::max(1.0, std::fabs(x))) {
        x = xn;
        break;
      }
      x = xn;
    }
    s = x;
    return true;
  }

  // Free: minimum over the triangle; fixV: bV = vf and b2 free in [0, 1 - vf].
  bool Solve(bool fixV, double vf, double& bV, double& b2) const {
    b2 = 0;
    if (!k2_) {
      if (fixV) {
        bV = vf;
        return true;
      }
      return Line(0, 0, 1, 0, 1, bV);
    }
    if (fixV) {
      bV = vf;
      return Line(vf, 0, 0, 1, 1 - vf, b2);
    }
    // The minimum of a convex function over the triangle: an interior
    // stationary point when one exists, else the best point of its edges.
    double best = std::numeric_limits<double>::infinity();
    struct Edge {
      double pV, p2, dV, d2;
    } edges[] = {{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, -1, 1}};
    for (const Edge& e : edges) {
      double s;
      if (!Line(e.pV, e.p2, e.dV, e.d2, 1.0, s)) continue;
      double v = e.pV + s * e.dV, w = e.p2 + s * e.d2, f = F(v, w);
      if (f < best) best = f, bV = v, b2 = w;
    }
    double iv = 1.0 / 3.0, i2 = 1.0 / 3.0;
    if (Interior(iv, i2) && F(iv, i2) <= best) {
      bV = iv, b2 = i2, best = F(iv, i2);
    } else if (std::isfinite(best) && FallsInward(bV, b2)) {
      // From the centroid the steps can press against an edge short of a
      // minimum that lies just inside another (a vapour of a few tenths of
      // a percent beside two liquids): the best edge point falls away into
      // the triangle, so the minimum is inside, near it.
      iv = bV + kInward * (1.0 / 3.0 - bV);
      i2 = b2 + kInward * (1.0 / 3.0 - b2);
      if (Interior(iv, i2) && F(iv, i2) < best) bV = iv, b2 = i2, best = F(iv, i2);
    }
    return std::isfinite(best);
  }

 private:
  // How far towards the centroid the second start lies from the best edge
  // point.
  static constexpr double kInward = 1e-3;

  // Whether F falls from (pV, p2) towards the centroid.
  bool FallsInward(double pV, double p2) const {
    double gV = 0, g2 = 0;
    for (std::size_t i = 0; i < z_.size(); ++i) {
      if (!(z_[i] > 0)) continue;
      const double t = T(static_cast<int>(i), pV, p2);
      if (!(t > 0)) return false;
      gV -= z_[i] * (kv_[i] - 1.0) / t;
      g2 -= z_[i] * ((*k2_)[i] - 1.0) / t;
    }
    return gV * (1.0 / 3.0 - pV) + g2 * (1.0 / 3.0 - p2) < 0;
  }

  // Damped Newton from (pV, p2), kept strictly inside the triangle; true
  // only at a stationary point (a minimum on an edge is not one).
  bool Interior(double& pV, double& p2) const {
    double f = F(pV, p2);
    if (!std::isfinite(f)) return false;
    for (int it = 0; it < 100; ++it) {
      double gV = 0, g2 = 0, hVV = 0, hV2 = 0, h22 = 0, scale = 0;
      for (std::size_t i = 0; i < z_.size(); ++i) {
        if (!(z_[i] > 0)) continue;
        double t = T(static_cast<int>(i), pV, p2), a = kv_[i] - 1.0, b = (*k2_)[i] - 1.0;
        gV -= z_[i] * a / t;
        g2 -= z_[i] * b / t;
        scale += z_[i] * (std::fabs(a) + std::fabs(b)) / t;
        hVV += z_[i] * a * a / (t * t);
        hV2 += z_[i] * a * b / (t * t);
        h22 += z_[i] * b * b / (t * t);
      }
      const double gmax = std::max(std::fabs(gV), std::fabs(g2));
      if (gmax <= 1e-14 * scale) return Inside(pV, p2);
      double det = hVV * h22 - hV2 * hV2;
      double dV, d2;
      if (det > 1e-14 * (hVV * h22) && det > 0) {
        dV = -(h22 * gV - hV2 * g2) / det;
        d2 = -(hVV * g2 - hV2 * gV) / det;
      } else {
        dV = -gV;
        d2 = -g2;
      }
      double gd = gV * dV + g2 * d2;
      if (!(gd < 0)) {
        dV = -gV, d2 = -g2, gd = -(gV * gV + g2 * g2);
      }
      // At most half way to the triangle's edge.
      double amax = 1.0;
      if (dV < 0) amax = std::min(amax, 0.5 * pV / -dV);
      if (d2 < 0) amax = std::min(amax, 0.5 * p2 / -d2);
      if (dV + d2 > 0) amax = std::min(amax, 0.5 * (1 - pV - p2) / (dV + d2));
      double a = amax, fn;
      while (true) {
        fn = F(pV + a * dV, p2 + a * d2);
        if (fn <= f + 1e-4 * a * gd + 4e-16 * (1.0 + std::fabs(f))) break;
        a *= 0.5;
        if (a < 1e-30) return gmax <= 1e-9 * scale && Inside(pV, p2);
      }
      // Steps that vanish: converged as far as rounding allows, or pressed
      // against an edge where the gradient stays large.
      if (a * std::max(std::fabs(dV), std::fabs(d2)) < 1e-17) return gmax <= 1e-9 * scale && Inside(pV, p2);
      pV += a * dV;
      p2 += a * d2;
      f = fn;
    }
    return false;
  }
  static bool Inside(double pV, double p2) { return pV > 0 && p2 > 0 && pV + p2 < 1; }

  const std::vector<double>& z_;
  const std::vector<double>& kv_;
  const std::vector<double>* k2_;
};

// Brent's method on a bracket [a, b] with f(a) f(b) <= 0.
bool Brent(const std::function<bool(double, double&)>& f, double a, double b, double fa, double fb, double& root) {
  const double eps = std::numeric_limits<double>::epsilon();
  double c = a, fc = fa, d = b - a, e = d;
  for (int it = 0; it < 300; ++it) {
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    double tol = 2.0 * eps * std::fabs(b) + 1e-300, xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol || fb == 0) {
      root = b;
      return true;
    }
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double s = fb / fa, p, q;
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        double qq = fa / fc, r = fb / fc;
        p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
        q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      if (2.0 * p < std::min(3.0 * xm * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (xm > 0 ? tol : -tol);
    if (!f(b, fb)) return false;
  }
  return false;
}

// Brackets the root of an increasing f from x0, stepping outward by
// doubling steps within [lo, hi], then finds it with Brent's method.
bool FindRoot(const std::function<bool(double, double&)>& f, double x0, double step, double lo, double hi,
              double& root) {
  x0 = std::max(lo, std::min(hi, x0));
  double f0;
  if (!f(x0, f0)) return false;
  if (f0 == 0) {
    root = x0;
    return true;
  }
  const double dir = f0 < 0 ? 1.0 : -1.0;
  double a = x0, fa = f0;
  for (int it = 0; it < 200; ++it) {
    double b = std::max(lo, std::min(hi, a + dir * step)), fb;
    if (b == a) return false;
    if (!f(b, fb)) return false;
    if ((fa <= 0 && fb >= 0) || (fa >= 0 && fb <= 0)) return Brent(f, a, b, fa, fb, root);
    a = b;
    fa = fb;
    step *= 2.0;
  }
  return false;
}

// FindRoot from the guess, then once more from the root rounded to a coarse
// grid (a kelvin, a hundredth in ln P): the last digits of a root depend on
// the bracket, and so on where the search began; started again from the
// rounded root they are the same whatever guess the caller handed over.
bool FindRootFrom(const std::function<bool(double, double&)>& f, double guess, double step, double lo, double hi,
                  double grid, double& root) {
  double first;
  return FindRoot(f, guess, step, lo, hi, first) && FindRoot(f, Coarse(first, grid), step, lo, hi, root);
}

}  // namespace

struct Flash::Work {
  std::vector<double> x1n, x2n;   // normalised liquid compositions the K-values are taken at
  std::vector<double> y, x1, x2;  // as the last split gave them
  double bV = 0, b2 = 0, gV = 0;
  bool three = false;
};

Flash::Flash(const Mixture& m, const double* z, Liquid2 liquid2) : m_(m), liquid2_(liquid2), n_(m.Size()) {
  double s = 0;
  for (int i = 0; i < n_; ++i) {
    double v = z[i] > 0 ? z[i] : 0.0;
    z_.push_back(v);
    s += v;
  }
  if (!(s > 0) || !std::isfinite(s)) return;
  for (double& v : z_) v /= s;
  if (liquid2_ == Liquid2::Decant && m_.Water() < 0) liquid2_ = Liquid2::None;
  valid_ = true;
}

bool Flash::Equilibrate(double T, double P, bool fixV, double vf, bool three, Work& w) {
  // With plain jumps first: where they converge (most states, within a few
  // hundred rounds) their answers stand as they were; where they do not,
  // again from the same start with each jump checked.
  const Work start = w;
  if (Substitute(T, P, fixV, vf, three, false, w)) return true;
  w = start;
  return Substitute(T, P, fixV, vf, three, true, w);
}

bool Flash::Substitute(double T, double P, bool fixV, double vf, bool three, bool checked, Work& w) {
  const std::size_t n = static_cast<std::size_t>(n_);
  std::vector<double> lnK(n), kv(n), k2(n), g1(n), g2(n);
  w.three = three;
  const int water = m_.Water();
  const bool both = three && liquid2_ == Liquid2::Full;
  // Successive substitution converges linearly, slowly where two phases
  // become alike (near a plait or critical point): every few rounds the
  // logarithms of the compositions are extrapolated along the dominant
  // eigenvalue of the iteration, estimated from the last two changes.
  const std::size_t m = both ? 2 * n : n;
  std::vector<double> u(m), du(m), duPrev(m);
  auto logs = [&](std::vector<double>& out) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = w.x1n[i] > 0 ? std::log(w.x1n[i]) : 0.0;
      if (both) out[n + i] = w.x2n[i] > 0 ? std::log(w.x2n[i]) : 0.0;
    }
  };
  logs(u);
  int sinceJump = 0;
  // Checked, a jump is kept only where the round after it changes the
  // compositions less than twice as much as the round before it did (the
  // changes can grow slowly while a split develops); else the substitution
  // goes on from where it jumped, and later jumps go a quarter as far.
  // Where the estimate is poor (two eigenvalues near 1), unchecked jumps
  // threw the iteration about without end (water, n-heptane and acetone at
  // 90 C and 3 bar).
  double cap = 200.0, jumpedAt = -1.0;
  std::vector<double> beforeJump1, beforeJump2;
  for (int it = 0; it < kMaxSubst; ++it) {
    m_.LnK(T, P, w.x1n.data(), lnK.data(), nullptr, nullptr);
    for (std::size_t i = 0; i < n; ++i) kv[i] = std::exp(ClampLn(lnK[i]));
    if (three) {
      m_.LnGamma(T, w.x1n.data(), g1.data(), nullptr, nullptr);
      if (liquid2_ == Liquid2::Decant) {
        // Free water is pure: x2 = K2 x1 with K2 = gamma of water in liquid 1.
        std::fill(k2.begin(), k2.end(), 0.0);
        k2[static_cast<std::size_t>(water)] = std::exp(ClampLn(g1[static_cast<std::size_t>(water)]));
      } else {
        m_.LnGamma(T, w.x2n.data(), g2.data(), nullptr, nullptr);
        for (std::size_t i = 0; i < n; ++i) k2[i] = std::exp(ClampLn(g1[i] - g2[i]));
      }
    }
    Splitter sp(z_, kv, three ? &k2 : nullptr);
    if (!sp.Solve(fixV, vf, w.bV, w.b2)) return false;
    w.y.assign(n, 0.0);
    w.x1.assign(n, 0.0);
    w.x2.assign(n, 0.0);
    double s1 = 0, s2 = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(z_[i] > 0)) continue;
      w.x1[i] = z_[i] / sp.T(static_cast<int>(i), w.bV, w.b2);
      w.y[i] = kv[i] * w.x1[i];
      if (three) w.x2[i] = k2[i] * w.x1[i];
      s1 += w.x1[i];
      s2 += w.x2[i];
      sy += w.y[i];
    }
    // The equilibrium residual of the vapour fraction, against the liquid
    // present (liquid 2 when liquid 1 has vanished); with the vapour alone,
    // against whichever liquid is nearest to forming.
    const double b1 = 1.0 - w.bV - w.b2;
    if (!three || b1 > 1e-14)
      w.gV = sy - s1;
    else
      w.gV = w.b2 > 0 ? sy - s2 : sy - std::max(s1, s2);
    double change = 0;
    if (s1 > 0)
      for (std::size_t i = 0; i < n; ++i) {
        double v = w.x1[i] / s1;
        change = std::max(change, std::fabs(v - w.x1n[i]));
        w.x1n[i] = v;
      }
    if (three && liquid2_ == Liquid2::Full && s2 > 0)
      for (std::size_t i = 0; i < n; ++i) {
        double v = w.x2[i] / s2;
        change = std::max(change, std::fabs(v - w.x2n[i]));
        w.x2n[i] = v;
      }
    if (jumpedAt >= 0) {
      const bool worse = !(change < 2.0 * jumpedAt);
      jumpedAt = -1.0;
      if (worse) {
        w.x1n = beforeJump1;
        w.x2n = beforeJump2;
        logs(u);
        std::fill(du.begin(), du.end(), 0.0);
        sinceJump = 0;
        cap *= 0.25;
        continue;
      }
    }
    if (!std::isfinite(change)) return false;
    if (change < kSubstTol) return true;
    if (both && !fixV && change < 1e-6 && Newton(T, P, w)) return true;
    duPrev.swap(du);
    std::vector<double> un(m);
    logs(un);
    for (std::size_t k = 0; k < m; ++k) du[k] = un[k] - u[k];
    u.swap(un);
    if (++sinceJump >= 5) {
      double dd = 0, dp = 0;
      for (std::size_t k = 0; k < m; ++k) dd += du[k] * du[k], dp += du[k] * duPrev[k];
      const double lambda = dp != 0 ? dd / dp : 0.0;
      if (lambda > 0.2 && lambda < 0.9999) {
        // Extrapolated by lambda / (1 - lambda) changes, at most cap of them.
        const double f = std::min(lambda / (1.0 - lambda), cap);
        if (checked) {
          beforeJump1 = w.x1n;
          beforeJump2 = w.x2n;
          jumpedAt = change;
        }
        auto jump = [&](std::vector<double>& x, std::size_t off) {
          double sum = 0;
          for (std::size_t i = 0; i < n; ++i) {
            if (x[i] > 0) x[i] = std::exp(std::max(-700.0, std::min(0.0, u[off + i] + f * du[off + i])));
            sum += x[i];
          }
          if (sum > 0)
            for (double& v : x) v /= sum;
        };
        jump(w.x1n, 0);
        if (both) jump(w.x2n, n);
        logs(u);
        sinceJump = 0;
      }
    }
  }
  return false;
}

bool Flash::Newton(double T, double P, Work& w) const {
  // Newton on the Gibbs energy in the mole numbers of the vapour (when
  // present) and liquid 2, liquid 1 taking the rest: the equilibrium
  // equations of the two liquids (and the vapour) with their exact
  // Jacobian, from the point the substitution has reached. Only where every
  // phase taken along is clearly present; false leaves w as it was.
  const std::size_t n = static_cast<std::size_t>(n_);
  const double b1 = 1.0 - w.bV - w.b2;
  if (!(w.b2 > 1e-10) || !(b1 > 1e-10)) return false;
  const bool vapour = w.bV > 1e-10;
  if (!vapour && w.bV != 0.0) return false;
  std::vector<std::size_t> act;
  for (std::size_t i = 0; i < n; ++i)
    if (z_[i] > 0) act.push_back(i);
  const std::size_t na = act.size(), np = vapour ? 2 : 1, nu = np * na;
  double sy = 0;
  for (double v : w.y) sy += v;
  if (vapour && !(sy > 0)) return false;
  // u: liquid 2's mole numbers, then the vapour's.
  std::vector<double> u(nu);
  for (std::size_t a = 0; a < na; ++a) {
    u[a] = w.b2 * w.x2n[act[a]];
    if (vapour) u[na + a] = w.bV * w.y[act[a]] / sy;
  }
  std::vector<double> lps(n);
  for (std::size_t i = 0; i < n; ++i) lps[i] = LnPsat(m_.Comp(static_cast<int>(i)), T).v;
  const double lp = std::log(P);
  std::vector<double> full(n), lg(n), dx(n * n);
  // Potentials and their Hessian (over the active components) of a phase
  // with mole numbers m (kind 0 liquid, 1 vapour); false where an amount is
  // not positive.
  auto phase = [&](const std::vector<double>& m, int kind, std::vector<double>& mu, std::vector<double>* H) {
    double N = 0;
    for (double v : m) {
      if (!(v > 0)) return false;
      N += v;
    }
    std::fill(full.begin(), full.end(), 0.0);
    for (std::size_t a = 0; a < na; ++a) full[act[a]] = m[a] / N;
    if (kind == 0) m_.LnGamma(T, full.data(), lg.data(), nullptr, H ? dx.data() : nullptr);
    mu.resize(na);
    for (std::size_t a = 0; a < na; ++a) mu[a] = std::log(m[a] / N) + (kind == 0 ? lg[act[a]] + lps[act[a]] : lp);
    if (H) {
      H->assign(na * na, 0.0);
      for (std::size_t a = 0; a < na; ++a)
        for (std::size_t b = 0; b < na; ++b)
          (*H)[a * na + b] = (a == b ? 1.0 / m[a] : 0.0) - 1.0 / N + (kind == 0 ? dx[act[a] * n + act[b]] / N : 0.0);
    }
    return true;
  };
  auto split = [&](const std::vector<double>& v, std::vector<double>& l1, std::vector<double>& l2,
                   std::vector<double>& vv) {
    l1.resize(na);
    l2.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(na));
    vv.assign(na, 0.0);
    if (vapour) vv.assign(v.begin() + static_cast<std::ptrdiff_t>(na), v.end());
    for (std::size_t a = 0; a < na; ++a) l1[a] = z_[act[a]] - l2[a] - vv[a];
  };
  auto gibbs = [&](const std::vector<double>& v, double& G) {
    std::vector<double> l1, l2, vv, mu;
    split(v, l1, l2, vv);
    G = 0;
    if (!phase(l1, 0, mu, nullptr)) return false;
    for (std::size_t a = 0; a < na; ++a) G += l1[a] * mu[a];
    if (!phase(l2, 0, mu, nullptr)) return false;
    for (std::size_t a = 0; a < na; ++a) G += l2[a] * mu[a];
    if (vapour) {
      if (!phase(vv, 1, mu, nullptr)) return false;
      for (std::size_t a = 0; a < na; ++a) G += vv[a] * mu[a];
    }
    return std::isfinite(G);
  };
  double G;
  if (!gibbs(u, G)) return false;
  bool converged = false;
  for (int it = 0; it < 50 && !converged; ++it) {
    std::vector<double> l1, l2, vv, mu1, mu2, muV, H1, H2, HV;
    split(u, l1, l2, vv);
    if (!phase(l1, 0, mu1, &H1) || !phase(l2, 0, mu2, &H2)) return false;
    if (vapour && !phase(vv, 1, muV, &HV)) return false;
    std::vector<double> g(nu), J(nu * nu, 0.0);
    double gmax = 0;
    for (std::size_t p = 0; p < np; ++p)
      for (std::size_t a = 0; a < na; ++a) {
        g[p * na + a] = (p == 0 ? mu2[a] : muV[a]) - mu1[a];
        gmax = std::max(gmax, std::fabs(g[p * na + a]));
        for (std::size_t q = 0; q < np; ++q)
          for (std::size_t b = 0; b < na; ++b)
            J[(p * na + a) * nu + q * na + b] =
                H1[a * na + b] + (p == q ? (p == 0 ? H2[a * na + b] : HV[a * na + b]) : 0.0);
      }
    if (gmax < 1e-12) converged = true;
    // J d = -g by elimination with partial pivoting.
    std::vector<double> d(nu);
    for (std::size_t k = 0; k < nu; ++k) d[k] = -g[k];
    for (std::size_t c = 0; c < nu; ++c) {
      std::size_t piv = c;
      for (std::size_t r = c + 1; r < nu; ++r)
        if (std::fabs(J[r * nu + c]) > std::fabs(J[piv * nu + c])) piv = r;
      if (!(std::fabs(J[piv * nu + c]) > 0)) return false;
      if (piv != c) {
        for (std::size_t k = 0; k < nu; ++k) std::swap(J[c * nu + k], J[piv * nu + k]);
        std::swap(d[c], d[piv]);
      }
      for (std::size_t r = c + 1; r < nu; ++r) {
        const double f = J[r * nu + c] / J[c * nu + c];
        if (f == 0) continue;
        for (std::size_t k = c; k < nu; ++k) J[r * nu + k] -= f * J[c * nu + k];
        d[r] -= f * d[c];
      }
    }
    for (std::size_t c = nu; c-- > 0;) {
      for (std::size_t k = c + 1; k < nu; ++k) d[c] -= J[c * nu + k] * d[k];
      d[c] /= J[c * nu + c];
    }
    double gd = 0;
    for (std::size_t k = 0; k < nu; ++k) gd += g[k] * d[k];
    if (!(gd < 0)) {
      if (converged) break;
      return false;
    }
    // At most 0.9 of the way to any amount's reaching 0.
    double amax = 1.0;
    for (std::size_t k = 0; k < nu; ++k)
      if (d[k] < 0) amax = std::min(amax, 0.9 * u[k] / -d[k]);
    for (std::size_t a = 0; a < na; ++a) {
      const double dl1 = -d[a] - (vapour ? d[na + a] : 0.0);
      if (dl1 < 0) amax = std::min(amax, 0.9 * l1[a] / -dl1);
    }
    double step = amax, Gn = G;
    std::vector<double> un(nu);
    for (int h = 0;; ++h) {
      for (std::size_t k = 0; k < nu; ++k) un[k] = u[k] + step * d[k];
      if (gibbs(un, Gn) && Gn <= G + 1e-4 * step * gd + 1e-15 * std::fabs(G)) break;
      step *= 0.5;
      if (h > 40) return false;
    }
    u.swap(un);
    G = Gn;
  }
  if (!converged) return false;
  std::vector<double> l1, l2, vv, mu1;
  split(u, l1, l2, vv);
  if (!vapour) {
    // The vapour stays absent: the liquid does not boil.
    if (!phase(l1, 0, mu1, nullptr)) return false;
    double sum = 0;
    for (std::size_t a = 0; a < na; ++a) sum += std::exp(mu1[a] - lp);
    if (sum > 1.0 + 1e-10) return false;
  }
  double L1 = 0, L2 = 0, V = 0;
  for (std::size_t a = 0; a < na; ++a) L1 += l1[a], L2 += l2[a], V += vv[a];
  w.x1n.assign(n, 0.0);
  w.x2n.assign(n, 0.0);
  w.y.assign(n, 0.0);
  for (std::size_t a = 0; a < na; ++a) {
    w.x1n[act[a]] = l1[a] / L1;
    w.x2n[act[a]] = l2[a] / L2;
    if (vapour) w.y[act[a]] = vv[a] / V;
  }
  if (!vapour) {
    // The incipient vapour over liquid 1.
    double s = 0;
    std::vector<double> lnK(n);
    m_.LnK(T, P, w.x1n.data(), lnK.data(), nullptr, nullptr);
    for (std::size_t i = 0; i < n; ++i) s += w.y[i] = std::exp(ClampLn(lnK[i])) * w.x1n[i];
    w.gV = s - 1.0;
  } else {
    w.gV = 0.0;
  }
  w.x1 = w.x1n;
  w.x2 = w.x2n;
  w.bV = vapour ? V : 0.0;
  w.b2 = L2;
  return true;
}

double Flash::Gibbs(double T, double P, const Work& w) const {
  // G / RT against the ideal gas at unit pressure: vapour ln(y P), liquid
  // ln(x gamma Psat).
  const std::size_t n = static_cast<std::size_t>(n_);
  std::vector<double> g(n), lps(n);
  for (std::size_t i = 0; i < n; ++i) lps[i] = LnPsat(m_.Comp(static_cast<int>(i)), T).v;
  double sy = 0;
  for (double v : w.y) sy += v;
  const double b2 = w.three ? w.b2 : 0.0, b1 = 1.0 - w.bV - b2;
  double G = 0;
  auto liquid = [&](double beta, const std::vector<double>& x) {
    if (!(beta > 0)) return;
    m_.LnGamma(T, x.data(), g.data(), nullptr, nullptr);
    for (std::size_t i = 0; i < n; ++i)
      if (x[i] > 0) G += beta * x[i] * (std::log(x[i]) + g[i] + lps[i]);
  };
  if (w.bV > 0 && sy > 0)
    for (std::size_t i = 0; i < n; ++i)
      if (w.y[i] > 0) G += w.bV * w.y[i] / sy * std::log(w.y[i] / sy * P);
  liquid(b1, w.x1n);
  liquid(b2, w.x2n);
  return G;
}

void Flash::Finish(double T, double P, const Work& w, FlashState& out) const {
  const std::size_t n = static_cast<std::size_t>(n_);
  out.T = T;
  out.P = P;
  out.bV = std::max(0.0, std::min(1.0, w.bV));
  out.b2 = std::max(0.0, std::min(1.0 - out.bV, w.b2));
  out.b1 = std::max(0.0, 1.0 - out.bV - out.b2);
  double sy = 0;
  for (double v : w.y) sy += v;
  out.y.resize(n);
  for (std::size_t i = 0; i < n; ++i) out.y[i] = sy > 0 ? w.y[i] / sy : z_[i];
  out.x1 = w.x1n;
  out.x2 = w.three ? w.x2n : w.x1n;
  if (w.three && liquid2_ == Liquid2::Full) {
    // Liquid 2 is the denser liquid.
    Prop r1 = m_.LiquidMassDensity(T, out.x1.data()), r2 = m_.LiquidMassDensity(T, out.x2.data());
    if (r1.v > r2.v) {
      std::swap(out.x1, out.x2);
      std::swap(out.b1, out.b2);
    }
  }
  out.hV = m_.VapourEnthalpy(T, out.y.data()).v;
  out.hL1 = m_.LiquidEnthalpy(T, out.x1.data()).v;
  out.hL2 = m_.LiquidEnthalpy(T, out.x2.data()).v;
}

bool Flash::FindSecondLiquid(double T, double P, bool fixV, double vf, Work& w) {
  // Up to two rounds: a liquid (or, without one, the vapour) that a trial
  // liquid shows unstable is replaced by the three-phase solution started
  // from the trial, when that lowers the Gibbs energy.
  const std::size_t n = static_cast<std::size_t>(n_);
  for (int round = 0; round < 2; ++round) {
    const double b1 = 1.0 - (fixV ? vf : w.bV) - (w.three ? w.b2 : 0.0);
    const bool liquid = b1 > 1e-12;
    std::vector<double> d(n);
    if (liquid) {
      d = LiquidPotentials(m_, T, w.x1n);
    } else {
      double sy = 0;
      for (double v : w.y) sy += v;
      for (std::size_t i = 0; i < n; ++i)
        d[i] = w.y[i] > 0 ? std::log(w.y[i] / sy * P) - LnPsat(m_.Comp(static_cast<int>(i)), T).v
                          : -std::numeric_limits<double>::infinity();
    }
    if (!liquid && fixV) {
      // All vapour as the caller fixed it (a dew point): the liquid nearest
      // to forming is the trial of least tangent-plane distance, negative or
      // not, so that the residual the search drives to 0 stays continuous
      // where one liquid takes over from another as the first to form.
      std::vector<LiquidTrial> all = LiquidTrials(m_, T, d, -std::numeric_limits<double>::infinity());
      if (all.empty()) return true;
      Work w2 = w;
      w2.x1n = all[0].x;
      if (Equilibrate(T, P, fixV, vf, false, w2)) w = w2;
      return true;
    }
    std::vector<LiquidTrial> found = LiquidTrials(m_, T, d);
    bool fromVapour = false;
    if (found.empty() && liquid && fixV && vf > 0) {
      // At a fixed vapour fraction the single-liquid state is not at
      // equilibrium with its vapour until the search has found T or P; a
      // liquid the vapour would condense, other than liquid 1, starts the
      // three-phase solution (the binary's three-phase point lies there).
      double sy = 0;
      for (double v : w.y) sy += v;
      std::vector<double> dv(n);
      for (std::size_t i = 0; i < n; ++i)
        dv[i] = w.y[i] > 0 ? std::log(w.y[i] / sy * P) - LnPsat(m_.Comp(static_cast<int>(i)), T).v
                           : -std::numeric_limits<double>::infinity();
      for (LiquidTrial& t : LiquidTrials(m_, T, dv)) {
        double dist = 0;
        for (std::size_t i = 0; i < n; ++i) dist = std::max(dist, std::fabs(t.x[i] - w.x1n[i]));
        if (dist > 1e-3) found.push_back(std::move(t));
      }
      fromVapour = true;
    }
    if (found.empty()) return true;
    std::vector<std::vector<double>> trials;
    for (LiquidTrial& t : found) trials.push_back(t.x);
    Work w3 = w;
    if (liquid) {
      w3.x2n = trials[0];
    } else {
      w3.x1n = trials[0];
      w3.x2n = trials.size() > 1 ? trials[1] : w.x1n;
    }
    const Work start3 = w3;
    bool three = Equilibrate(T, P, fixV, vf, true, w3);
    if (three && !TwoLiquids(w3, fixV, vf)) {
      // Plain jumps can carry the liquids together where checked ones keep
      // them apart (water, benzene and ethanol at VF 0.1 and 1 bar).
      Work checked = start3;
      if (Substitute(T, P, fixV, vf, true, true, checked) && TwoLiquids(checked, fixV, vf)) w3 = checked;
    }
    if (!three) {
      if (fromVapour) return true;
      // A phase the stability test showed would lower the Gibbs energy, and
      // no equilibrium with it: the state without it is not the answer.
      // Said with the state that would split and the trial that splits it,
      // so that a user can start the equation form from the two.
      char text[200];
      std::snprintf(text, sizeof text, "the three-phase equilibration did not converge at %.6g K, %.6g Pa: ", T, P);
      failure_ = text;
      if (liquid) {
        failure_ += "the liquid " + Named(m_, w.x1n) + " splits";
      } else {
        std::vector<double> y(w.y);
        double sy = 0;
        for (double v : y) sy += v;
        for (double& v : y) v /= sy;
        failure_ += "the vapour " + Named(m_, y) + " condenses a liquid";
      }
      std::snprintf(text, sizeof text, " (a trial liquid lies %.3g below its tangent plane: ", found[0].tm);
      // A search at a fixed vapour fraction meets such states on its way
      // (from a guess far from the answer, a liquid far below its bubble
      // point): a start nearer the answer avoids them.
      failure_ += text + Named(m_, found[0].x) + "), and no equilibrium with that liquid was found; try " +
                  (fixV ? "a start of T or P nearer the answer" : "a temperature or pressure a little apart") +
                  ", or the equation form started from these compositions";
      return false;
    }
    const double g0 = Gibbs(T, P, w), g3 = Gibbs(T, P, w3);
    // At a fixed vapour fraction, away from the root, neither state is at
    // equilibrium with its vapour, and their Gibbs energies do not rank
    // them: at the root of the one-liquid branch the three-phase state can
    // lie higher while liquid 1 splits all the same, and the search ended
    // there on an unstable liquid (water, benzene and ethanol at VF 0.08).
    // A liquid the test splits is split.
    const bool split = fixV && liquid && !fromVapour && TwoLiquids(w3, fixV, vf);
    if (!split && !(g3 < g0 - 1e-12 * (1.0 + std::fabs(g0)))) return true;
    w = w3;
    double dist = 0;
    for (std::size_t i = 0; i < n; ++i) dist = std::max(dist, std::fabs(w.x1n[i] - w.x2n[i]));
    const double b1n = 1.0 - (fixV ? vf : w.bV) - w.b2;
    if (dist > 1e-6 && w.b2 > 1e-14 && b1n > 1e-14) return true;  // two liquids
    if (!(b1n > 1e-14) && w.b2 > 1e-14) {
      // Only the second liquid remains: it is liquid 1.
      std::swap(w.x1n, w.x2n);
      std::swap(w.x1, w.x2);
    }
    w.three = false;
    w.b2 = 0;
  }
  return true;
}

bool Flash::WaterInLiquid1(const Work& w) const {
  const std::size_t iw = static_cast<std::size_t>(m_.Water());
  double off = 0;
  for (std::size_t i = 0; i < w.x1n.size(); ++i) off = std::max(off, std::fabs(w.x1n[i] - (i == iw ? 1.0 : 0.0)));
  return off < kFreeWaterAlike && 1.0 - w.bV - w.b2 > 1e-12;
}

bool Flash::DecantStable(double T, double P, const Work& w) const {
  // Against liquid 1 where present, else the vapour: no vapour where it is
  // absent, and no trial liquid below the plane but liquid 1 itself and
  // the free water's kind (alike to pure water).
  const std::size_t n = static_cast<std::size_t>(n_);
  const std::size_t iw = static_cast<std::size_t>(m_.Water());
  const bool liquid = 1.0 - w.bV - w.b2 > 1e-12;
  std::vector<double> d(n), lps(n);
  for (std::size_t i = 0; i < n; ++i) lps[i] = LnPsat(m_.Comp(static_cast<int>(i)), T).v;
  if (liquid) {
    d = LiquidPotentials(m_, T, w.x1n);
    if (!(w.bV > 0)) {
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(d[i])) sum += std::exp(std::min(d[i] + lps[i] - std::log(P), 700.0));
      if (sum > 1.0 + kDecantTolerance) return false;
    }
  } else {
    double sy = 0;
    for (double v : w.y) sy += v;
    if (!(sy > 0)) return false;
    for (std::size_t i = 0; i < n; ++i)
      d[i] = w.y[i] > 0 ? std::log(w.y[i] / sy * P) - lps[i] : -std::numeric_limits<double>::infinity();
  }
  for (const LiquidTrial& t : LiquidTrials(m_, T, d, kDecantTolerance)) {
    double self = 0, water = 0;
    for (std::size_t i = 0; i < n; ++i) {
      self = std::max(self, std::fabs(t.x[i] - w.x1n[i]));
      water = std::max(water, std::fabs(t.x[i] - (i == iw ? 1.0 : 0.0)));
    }
    if ((liquid && self < 1e-3) || water < kFreeWaterAlike) continue;
    return false;
  }
  return true;
}

bool Flash::TwoLiquids(const Work& w, bool fixV, double vf) const {
  double dist = 0;
  for (int i = 0; i < n_; ++i)
    dist = std::max(dist, std::fabs(w.x1n[static_cast<std::size_t>(i)] - w.x2n[static_cast<std::size_t>(i)]));
  return dist > 1e-6 && w.b2 > 1e-14 && 1.0 - (fixV ? vf : w.bV) - w.b2 > 1e-14;
}

bool Flash::Solve(double T, double P, bool fixV, double vf, FlashState& out, double* gV) {
  if (!valid_ || !(T > 0) || !(P > 0) || !std::isfinite(T) || !std::isfinite(P)) return false;
  const std::size_t n = static_cast<std::size_t>(n_);
  Work w;
  w.x1n = z_;
  w.x2n.assign(n, 0.0);
  if (liquid2_ == Liquid2::Decant) {
    // Liquid 1 is the organic liquid: started from the feed without its
    // water; started from the whole feed, a water-rich feed converges to a
    // liquid 1 of nearly pure water beside a supersaturated vapour. Both
    // starts are tried and the state of least Gibbs energy is kept.
    const std::size_t iw = static_cast<std::size_t>(m_.Water());
    w.x2n[iw] = 1.0;
    Work organic = w;
    double rest = 1.0 - z_[iw];
    bool haveOrganic = rest > 0;
    if (haveOrganic) {
      for (std::size_t i = 0; i < n; ++i) organic.x1n[i] = i == iw ? 0.0 : z_[i] / rest;
      haveOrganic = Equilibrate(T, P, fixV, vf, true, organic);
    }
    const bool haveFeed = Equilibrate(T, P, fixV, vf, true, w);
    if (!haveOrganic && !haveFeed) {
      failure_ = "the free-water equilibration did not converge";
      return false;
    }
    if (haveOrganic && haveFeed) {
      // Equal Gibbs energies: the liquids are incipient (a dew point at a
      // fixed vapour fraction), and the one nearer to forming counts.
      const double ga = Gibbs(T, P, organic), gb = Gibbs(T, P, w);
      const bool tie = std::fabs(ga - gb) <= 1e-12 * (1.0 + std::fabs(gb));
      if (tie ? organic.gV <= w.gV : ga < gb) {
        w = organic;
      } else if (!fixV && WaterInLiquid1(w) && !DecantStable(T, P, w) && DecantStable(T, P, organic)) {
        // A liquid 1 of nearly pure water beside a vapour is the free
        // water in liquid 1's place, and its dissolved organics lower its
        // Gibbs energy below the free water's: just under a
        // heteroazeotrope it lies below the organic liquid beside free
        // water, while the organic liquid would form from it. The state
        // the model holds stably is the answer.
        w = organic;
      }
    } else if (haveOrganic) {
      w = organic;
    }
    if (fixV && !(vf < 1.0)) {
      // The vapour alone (a dew point): the first liquid to form can be a
      // water-rich liquid 1 that holds a little of the rest, which lowers
      // its Gibbs energy below free water's: it forms first (water and
      // n-hexane, 1.2e-4 K above free water), where neither start above
      // reaches it. Started from water as well; the liquid nearest to
      // forming counts, free water where it is the nearest.
      Work wet = w;
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i) sum += wet.x1n[i] = i == iw ? 1.0 : (z_[i] > 0 ? 1e-6 : 0.0);
      for (double& v : wet.x1n) v /= sum;
      if (Equilibrate(T, P, fixV, vf, true, wet) && wet.gV < w.gV) w = wet;
    }
  } else {
    if (!Equilibrate(T, P, fixV, vf, false, w)) {
      failure_ = "the vapour-liquid equilibration did not converge";
      return false;
    }
    bool continued = false;
    if (keepThree_ && fixV && three_.size() == 2 * n) {
      Work w3 = w;
      w3.x1n.assign(three_.begin(), three_.begin() + static_cast<std::ptrdiff_t>(n));
      w3.x2n.assign(three_.begin() + static_cast<std::ptrdiff_t>(n), three_.end());
      if (Equilibrate(T, P, fixV, vf, true, w3) && TwoLiquids(w3, fixV, vf)) {
        w = w3;
        continued = true;
      }
    }
    if (!continued && liquid2_ == Liquid2::Full && n_ >= 2 && !FindSecondLiquid(T, P, fixV, vf, w)) return false;
    if (fixV && w.three && TwoLiquids(w, fixV, vf)) {
      three_ = w.x1n;
      three_.insert(three_.end(), w.x2n.begin(), w.x2n.end());
      threeAt_ = fixVIsT_ ? T : P;
    }
  }
  Finish(T, P, w, out);
  if (gV) *gV = w.gV;
  return true;
}

bool Flash::TP(double T, double P, FlashState& out) { return Solve(T, P, false, 0.0, out, nullptr); }

bool Flash::PH(double P, double H, double tGuess, FlashState& out) {
  FlashState s;
  auto f = [&](double T, double& v) {
    if (!Solve(T, P, false, 0.0, s, nullptr)) return false;
    v = s.H() - H;
    return true;
  };
  double T;
  if (!std::isfinite(tGuess) || tGuess < kTMin || tGuess > kTMax) tGuess = 300.0;
  if (!FindRootFrom(f, tGuess, 5.0, kTMin, kTMax, 1.0, T)) {
    // Said when the enthalpy lies beyond both ends: the flag alone cannot.
    // The range named is the one within the components' data, where an
    // answer means something; the search's own ends lie far past it.
    double low, high, dataLow, dataHigh;
    const DataSpan data = SpanOfData(m_);
    const double tLow = std::max(kTMin, data.low), tHigh = std::min(kTMax, data.high);
    if (f(kTMin, low) && f(kTMax, high) && low * high > 0 && f(tLow, dataLow) && f(tHigh, dataHigh)) {
      char why[320];
      std::snprintf(why, sizeof why,
                    "the enthalpy %g GJ/kmol is outside what the flash reaches at %g bar within its components' data "
                    "(%g at %g K to %g at %g K)",
                    H * kJmolToGJkmol, P / kBarToPa, (dataLow + H) * kJmolToGJkmol, tLow,
                    (dataHigh + H) * kJmolToGJkmol, tHigh);
      QV_PropertyReport(why);
    }
    return false;
  }
  if (!Solve(T, P, false, 0.0, out, nullptr)) return false;
  const double tol = 1e-7 * (1.0 + std::fabs(H));
  if (std::fabs(out.H() - H) <= tol) return true;
  // The enthalpy jumps at this temperature (a pure component boiling, a
  // binary's three-phase point): the vapour fraction takes up the rest,
  // with the temperature from the PV flash at that fraction.
  FlashState v;
  auto h = [&](double vf, double& r) {
    if (!PV(P, vf, T, v)) return false;
    r = v.H() - H;
    return true;
  };
  double h0 = 0, h1 = 0, vf;
  if (!h(0.0, h0) || !h(1.0, h1) || h0 * h1 > 0) return false;
  if (!Brent(h, 0.0, 1.0, h0, h1, vf)) return false;
  if (!PV(P, vf, T, out)) return false;
  return std::fabs(out.H() - H) <= tol;
}

bool Flash::PV(double P, double vf, double tGuess, FlashState& out) {
  vf = std::max(0.0, std::min(1.0, vf));
  FlashState s;
  auto f = [&](double T, double& v) { return Solve(T, P, true, vf, s, &v); };
  if (!std::isfinite(tGuess) || tGuess < kTMin || tGuess > kTMax) tGuess = 300.0;
  auto attempt = [&](double guess) {
    double T, g;
    return FindRootFrom(f, guess, 5.0, kTMin, kTMax, 1.0, T) && Solve(T, P, true, vf, out, &g) && std::fabs(g) <= 1e-8;
  };
  three_.clear();
  fixVIsT_ = true;
  if (attempt(tGuess)) return true;
  return OnThreePhaseBranch([&] { return attempt(threeAt_); });
}

bool Flash::TV(double T, double vf, double pGuess, FlashState& out) {
  vf = std::max(0.0, std::min(1.0, vf));
  FlashState s;
  // In ln P; the equilibrium residual falls with pressure.
  auto f = [&](double u, double& v) {
    if (!Solve(T, std::exp(u), true, vf, s, &v)) return false;
    v = -v;
    return true;
  };
  if (!std::isfinite(pGuess) || pGuess < kPMin || pGuess > kPMax) pGuess = 1.0e5;
  auto attempt = [&](double guess) {
    double u, g;
    return FindRootFrom(f, guess, 0.2, std::log(kPMin), std::log(kPMax), 0.01, u) &&
           Solve(T, std::exp(u), true, vf, out, &g) && std::fabs(g) <= 1e-8;
  };
  three_.clear();
  fixVIsT_ = false;
  if (attempt(std::log(pGuess))) return true;
  return OnThreePhaseBranch([&] { return attempt(std::log(threeAt_)); });
}

bool Flash::OnThreePhaseBranch(const std::function<bool()>& attempt) {
  // At a fixed vapour fraction the residual jumps where the second liquid
  // stops showing in the stability test, which can be just short of the
  // three-phase point (a binary's lies at one temperature): searched again
  // on the three-phase branch, continued from the liquids last met on it.
  if (three_.empty() || liquid2_ != Liquid2::Full) return false;
  keepThree_ = true;
  const bool ok = attempt();
  keepThree_ = false;
  return ok;
}

}  // namespace qvr
