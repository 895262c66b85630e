// Reaction routines of gpp: power-law rates of r reactions among the n
// components of the call, with their derivative arrays.
//
// Concentrations are those of an ideal gas: c_i = x_i P / (R T) (kmol/m3,
// T in C, P in bar). Reaction j runs at
//   r_j = kf_j prod_i c_i^af_ji - kr_j prod_i c_i^ar_ji      (kmol/m3/s)
// and component i is produced at R_i = sum_j nu_ji r_j. A reaction whose name
// (the string array, one per reaction) is blank is switched off: its rate and
// every derivative of it are 0. A power c^a of a concentration that is not
// positive is 1 for a = 0, c for a = 1 and 0 for other positive a; a
// negative order of such a concentration fails the call.
//
// Multi-dimensional arrays are read with the first index slowest: element
// (j, i) of an r x n array is at j n + i, element (j, i, d) of an
// r x n x 2 array at (j n + i) 2 + d (d = 0 forward, 1 reverse). Every size
// must agree with r (the reactions) and n (the composition); otherwise the
// call fails.
#include <cmath>
#include <string>
#include <vector>

#include "Routine.h"

namespace {

using qvr::Call;

constexpr double kRbar = 0.0831446261815324;  // bar m3/(kmol K)
constexpr double kRgj = 8.31433e-6;           // GJ/(kmol K)
constexpr double kT25 = 298.15;

// c^a with the continuation above, and its derivative in c.
bool Power(double c, double a, double& p, double& dp) {
  if (c > 0.0) {
    p = std::pow(c, a);
    dp = a == 0.0 ? 0.0 : a * std::pow(c, a - 1.0);
    return std::isfinite(p) && std::isfinite(dp);
  }
  if (a < 0.0) return false;
  if (a == 0.0) {
    p = 1.0;
    dp = 0.0;
  } else if (a == 1.0) {
    p = c;
    dp = 1.0;
  } else {
    p = 0.0;
    dp = 0.0;
  }
  return true;
}

// One direction of one reaction: the product of powers, its derivatives by
// the concentrations and by the orders.
struct Term {
  double value = 0.0;
  std::vector<double> dc, da;
};

bool Evaluate(const std::vector<double>& c, const std::vector<double>& orders, Term& t) {
  const std::size_t n = c.size();
  std::vector<double> p(n), dp(n);
  for (std::size_t i = 0; i < n; ++i)
    if (!Power(c[i], orders[i], p[i], dp[i])) return false;
  t.value = 1.0;
  for (double v : p) t.value *= v;
  t.dc.assign(n, 0.0);
  t.da.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    double others = 1.0;
    for (std::size_t k = 0; k < n; ++k)
      if (k != i) others *= p[k];
    t.dc[i] = dp[i] * others;
    // d c^a / d a = c^a ln c, 0 where c is not positive.
    t.da[i] = c[i] > 0.0 ? t.value * std::log(c[i]) : 0.0;
  }
  return true;
}

// The kinetics read from a call, and what they give.
struct Kinetics {
  int n = 0, r = 0;
  double ctot = 0.0;           // kmol/m3
  std::vector<double> c;       // n
  std::vector<double> kf, kr;  // r, at T
  std::vector<double> scale;   // r: d k(T) / d k given (1 without temperature dependence)
  std::vector<double> af, ar;  // r x n
  std::vector<double> nu;      // r x n
  std::vector<bool> on;        // r
  // Results.
  std::vector<double> rate;  // r
  std::vector<double> prod;  // n
  std::vector<double> drdx;  // r x n
  std::vector<double> drda;  // r x n x 2
  std::vector<double> drdk;  // r x 2

  bool Run() {
    rate.assign(static_cast<std::size_t>(r), 0.0);
    prod.assign(static_cast<std::size_t>(n), 0.0);
    drdx.assign(static_cast<std::size_t>(r * n), 0.0);
    drda.assign(static_cast<std::size_t>(r * n * 2), 0.0);
    drdk.assign(static_cast<std::size_t>(r * 2), 0.0);
    for (int j = 0; j < r; ++j) {
      if (!on[static_cast<std::size_t>(j)]) continue;
      const std::size_t row = static_cast<std::size_t>(j * n);
      std::vector<double> of(af.begin() + static_cast<long>(row), af.begin() + static_cast<long>(row + n));
      std::vector<double> orv(ar.begin() + static_cast<long>(row), ar.begin() + static_cast<long>(row + n));
      Term f, b;
      if (!Evaluate(c, of, f) || !Evaluate(c, orv, b)) return false;
      const double kfj = kf[static_cast<std::size_t>(j)], krj = kr[static_cast<std::size_t>(j)];
      const double rj = kfj * f.value - krj * b.value;
      rate[static_cast<std::size_t>(j)] = rj;
      for (int i = 0; i < n; ++i) {
        const std::size_t ji = row + static_cast<std::size_t>(i);
        prod[static_cast<std::size_t>(i)] += nu[ji] * rj;
        drdx[ji] = (kfj * f.dc[static_cast<std::size_t>(i)] - krj * b.dc[static_cast<std::size_t>(i)]) * ctot;
        drda[ji * 2] = kfj * f.da[static_cast<std::size_t>(i)];
        drda[ji * 2 + 1] = -krj * b.da[static_cast<std::size_t>(i)];
      }
      drdk[static_cast<std::size_t>(j * 2)] = f.value * scale[static_cast<std::size_t>(j)];
      drdk[static_cast<std::size_t>(j * 2 + 1)] = -b.value * scale[static_cast<std::size_t>(j)];
    }
    return true;
  }
};

// T, P and the composition (inputs 0, 1, 2).
bool Conditions(Call& call, Kinetics& k) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1);
  if (!(T > 0.0) || !(P > 0.0) || !std::isfinite(T) || !std::isfinite(P)) return false;
  k.n = call.Size(2);
  k.ctot = P / (kRbar * T);
  k.c.resize(static_cast<std::size_t>(k.n));
  for (int i = 0; i < k.n; ++i) k.c[static_cast<std::size_t>(i)] = call.Array(2)[i] * k.ctot;
  return true;
}

// The reactions' names (string array `arg`): a blank one is switched off.
bool Names(Call& call, int arg, Kinetics& k) {
  if (call.Size(arg) != k.r) return false;
  k.on.assign(static_cast<std::size_t>(k.r), false);
  for (int j = 0; j < k.r; ++j) {
    std::string name;
    if (!call.Text(arg, j, name)) return false;
    k.on[static_cast<std::size_t>(j)] = !name.empty();
  }
  return true;
}

bool Matrix(Call& call, int arg, int rows, int cols) { return call.Dim(arg, 0) == rows && call.Dim(arg, 1) == cols; }
bool Cube(Call& call, int arg, int rows, int cols) { return Matrix(call, arg, rows, cols) && call.Dim(arg, 2) == 2; }
bool OutMatrix(Call& call, int arg, int rows, int cols) {
  return call.OutDim(arg, 0) == rows && call.OutDim(arg, 1) == cols;
}
bool OutCube(Call& call, int arg, int rows, int cols) {
  return OutMatrix(call, arg, rows, cols) && call.OutDim(arg, 2) == 2;
}

void Copy(Call& call, int out, const std::vector<double>& v) {
  for (std::size_t e = 0; e < v.size(); ++e) call.OutArray(out)[e] = v[e];
}

// Forward and reverse constants (r x 2, input kArg) and orders (r x n x 2,
// input aArg), the stoichiometry (r x n, input nuArg).
bool Reversible(Call& call, int kArg, int aArg, int nuArg, Kinetics& k) {
  k.r = call.Dim(kArg, 0);
  if (call.Dim(kArg, 1) != 2 || !Cube(call, aArg, k.r, k.n) || !Matrix(call, nuArg, k.r, k.n)) return false;
  const std::size_t rn = static_cast<std::size_t>(k.r * k.n);
  k.kf.resize(static_cast<std::size_t>(k.r));
  k.kr.resize(static_cast<std::size_t>(k.r));
  k.scale.assign(static_cast<std::size_t>(k.r), 1.0);
  for (int j = 0; j < k.r; ++j) {
    k.kf[static_cast<std::size_t>(j)] = call.Array(kArg)[2 * j];
    k.kr[static_cast<std::size_t>(j)] = call.Array(kArg)[2 * j + 1];
  }
  k.af.resize(rn);
  k.ar.resize(rn);
  k.nu.assign(call.Array(nuArg), call.Array(nuArg) + rn);
  for (std::size_t e = 0; e < rn; ++e) {
    k.af[e] = call.Array(aArg)[2 * e];
    k.ar[e] = call.Array(aArg)[2 * e + 1];
  }
  return true;
}

}  // namespace

// Elementary reactions: T, P, X (n), K (r forward constants), NU (r x n,
// reactants negative), NAMES (r) -> RATE (r), PROD (n), DRDX (r x n, d r_j /
// d x_i). The order of a reactant is its coefficient; the reactions are
// irreversible. A pre-call has nothing to prepare.
QVR_ROUTINE(JT55IF_gpiprxn, "rraa2S", "aa2", qvr::kPlain) {
  Kinetics k;
  if (!Conditions(call, k)) return false;
  k.r = call.Size(3);
  if (!Matrix(call, 4, k.r, k.n) || !Names(call, 5, k)) return false;
  if (call.OutSize(0) != k.r || call.OutSize(1) != k.n || !OutMatrix(call, 2, k.r, k.n)) return false;
  const std::size_t rn = static_cast<std::size_t>(k.r * k.n);
  k.kf.assign(call.Array(3), call.Array(3) + k.r);
  k.kr.assign(static_cast<std::size_t>(k.r), 0.0);
  k.scale.assign(static_cast<std::size_t>(k.r), 1.0);
  k.nu.assign(call.Array(4), call.Array(4) + rn);
  k.af.resize(rn);
  k.ar.assign(rn, 0.0);
  for (std::size_t e = 0; e < rn; ++e) k.af[e] = k.nu[e] < 0.0 ? -k.nu[e] : 0.0;
  if (!k.Run()) return false;
  Copy(call, 0, k.rate);
  Copy(call, 1, k.prod);
  Copy(call, 2, k.drdx);
  return true;
}

// Reversible power law: T, P, X (n), K (r x 2: forward, reverse), ORD
// (r x n x 2), NU (r x n), NAMES (r) -> PROD (n), DRDX (r x n), DRDORD
// (r x n x 2, d r_j / d order), DRDK (r x 2, d r_j / d k).
QVR_ROUTINE(JT55IF_gpiprio, "rra232S", "a232", qvr::kPlain) {
  Kinetics k;
  if (!Conditions(call, k) || !Reversible(call, 3, 4, 5, k) || !Names(call, 6, k)) return false;
  if (call.OutSize(0) != k.n || !OutMatrix(call, 1, k.r, k.n) || !OutCube(call, 2, k.r, k.n) ||
      !OutMatrix(call, 3, k.r, 2))
    return false;
  if (!k.Run()) return false;
  Copy(call, 0, k.prod);
  Copy(call, 1, k.drdx);
  Copy(call, 2, k.drda);
  Copy(call, 3, k.drdk);
  return true;
}

// The same with Arrhenius constants: T, P, X (n), K (r x 2, at 25 C), ORD
// (r x n x 2), EA (r, GJ/kmol, both directions), NU (r x n), NAMES (r) ->
// PROD (n), DRDX (r x n), DRDORD (r x n x 2), RATE (r), DRDK (r x 2, d r_j /
// d k at 25 C). k(T) = k(25 C) exp(-EA / R (1/T - 1/298.15)).
QVR_ROUTINE(JT55IF_gpiprzn, "rra23a2S", "a23a2", qvr::kPlain) {
  Kinetics k;
  if (!Conditions(call, k) || !Reversible(call, 3, 4, 6, k) || call.Size(5) != k.r || !Names(call, 7, k)) return false;
  if (call.OutSize(0) != k.n || !OutMatrix(call, 1, k.r, k.n) || !OutCube(call, 2, k.r, k.n) ||
      call.OutSize(3) != k.r || !OutMatrix(call, 4, k.r, 2))
    return false;
  const double T = qvr::Kelvin(call.Real(0));
  for (int j = 0; j < k.r; ++j) {
    const double f = std::exp(-call.Array(5)[j] / kRgj * (1.0 / T - 1.0 / kT25));
    if (!std::isfinite(f)) return false;
    k.scale[static_cast<std::size_t>(j)] = f;
    k.kf[static_cast<std::size_t>(j)] *= f;
    k.kr[static_cast<std::size_t>(j)] *= f;
  }
  if (!k.Run()) return false;
  Copy(call, 0, k.prod);
  Copy(call, 1, k.drdx);
  Copy(call, 2, k.drda);
  Copy(call, 3, k.rate);
  Copy(call, 4, k.drdk);
  return true;
}
