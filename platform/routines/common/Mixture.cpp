/*
 * Evaluates mixture properties and their analytic derivatives by summing pure-component functions
 * over a fixed component list. Constructing a Mixture fetches the list's interaction matrices from
 * a small process-wide cache under a mutex; afterwards the object is only read. LnGamma turns
 * those matrices into activity coefficients using the per-call scratch of Routine.h, and LnK adds
 * vapour pressure and total pressure on top. The enthalpy, entropy and density methods do not use
 * the activity model: they combine pure-component values directly, with an ideal mixing term in
 * the entropies.
 */
#include "Mixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Routine.h"
#include "Table.h"

namespace qvr {

namespace {
constexpr double kXEps = 1e-30;
}

double XLogX(double x) {
  if (x >= kXEps) return x * std::log(x);
  // The tangent at kXEps, so value and slope both join up there. At x = 0 it gives -1e-30 rather
  // than exactly 0.
  double l = std::log(kXEps);
  return kXEps * l + (l + 1.0) * (x - kXEps);
}

// Below kXEps the slope stays at about -68.08, matching the straight line in XLogX.
double XLogXPrime(double x) { return std::log(x >= kXEps ? x : kXEps) + 1.0; }

// Lists compare element by element, so the same components in another order get an entry of their
// own: the matrices are indexed by position in the list.
std::shared_ptr<const Mixture::Pairs> Mixture::PairsOf(const std::vector<int>& indices) {
  // The lists met last, the latest first: a model's calls repeat one list,
  // several systems a few. Asked only as a list is met anew, so one for all
  // threads.
  static std::mutex guard;
  static std::vector<std::pair<std::vector<int>, std::shared_ptr<const Pairs>>> known;
  std::lock_guard<std::mutex> lock(guard);
  for (std::size_t k = 0; k < known.size(); ++k)
    if (known[k].first == indices) {
      // Copied before the rotation, after which known[k] is a different entry.
      std::shared_ptr<const Pairs> p = known[k].second;
      if (k > 0)
        std::rotate(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(k),
                    known.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return p;
    }
  // Counted under the lock and starting at 1, so 0 can stand for "nothing held" in ActivityTerms.
  // A list dropped from the cache and built again gets a new serial, and its terms are then
  // recomputed.
  static unsigned long long made = 0;
  const int n = static_cast<int>(indices.size());
  auto p = std::make_shared<Pairs>();
  p->serial = ++made;
  p->a.assign(static_cast<std::size_t>(n) * n, 0.0);
  p->alpha.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    if (indices[static_cast<std::size_t>(i)] == WaterIndex()) p->water = i;
  const Table& t = kNrtlTable;
  int c1 = t.Column("comp1"), c2 = t.Column("comp2"), ca12 = t.Column("a12_cal_per_mol"),
      ca21 = t.Column("a21_cal_per_mol"), cal = t.Column("alpha");
  // Without one of these columns no row is read and the list stays ideal.
  if (c1 >= 0 && c2 >= 0 && ca12 >= 0 && ca21 >= 0 && cal >= 0) {
    auto place = [&](const char* name) {
      const int global = FindComponent(name);
      for (int i = 0; i < n; ++i)
        if (indices[static_cast<std::size_t>(i)] == global && global >= 0) return i;
      return -1;
    };
    for (int r = 0; r < t.rows; ++r) {
      int i = place(t.Cell(r, c1).text), j = place(t.Cell(r, c2).text);
      const TableCell &a12 = t.Cell(r, ca12), &a21 = t.Cell(r, ca21), &al = t.Cell(r, cal);
      // Rows naming a component outside this list, or lacking a number, are passed over; such
      // pairs keep a = 0 and behave ideally.
      if (i < 0 || j < 0 || i == j || !a12.numeric || !a21.numeric || !al.numeric) continue;
      // Energies are directional, alpha is shared. With n = 3, i = 0 and j = 2, a12 goes to a[2]
      // and a21 to a[6]. A later row for the same pair overwrites an earlier one.
      p->a[static_cast<std::size_t>(i) * n + j] = a12.value;
      p->a[static_cast<std::size_t>(j) * n + i] = a21.value;
      p->alpha[static_cast<std::size_t>(i) * n + j] = al.value;
      p->alpha[static_cast<std::size_t>(j) * n + i] = al.value;
      p->ideal = false;
    }
  }
  constexpr std::size_t kKnown = 16;
  // Drops the list unused for longest. Mixtures built on it keep their pairs alive through their
  // own shared pointer.
  if (known.size() == kKnown) known.pop_back();
  known.insert(known.begin(), {indices, p});
  return p;
}

// The parameter has been moved from, so PairsOf must read idx_. This relies on idx_ being declared
// before pairs_, and pairs_ before water_, in the class.
Mixture::Mixture(std::vector<int> indices) : idx_(std::move(indices)), pairs_(PairsOf(idx_)), water_(pairs_->water) {
  comps_.reserve(idx_.size());
  // Only addresses are kept, so the entries of Components() must stay in place while the mixture
  // lives. Indices are not range-checked here.
  for (int k : idx_) comps_.push_back(&Components()[static_cast<std::size_t>(k)]);
}

const Mixture& WaterMixture() {
  // When the component data has no water, this is a mixture of size 0.
  static const Mixture water(WaterIndex() >= 0 ? std::vector<int>{WaterIndex()} : std::vector<int>());
  return water;
}

const Mixture& EmptyMixture() {
  // The braces matter: with parentheses this line would declare a function.
  static const Mixture empty{std::vector<int>()};
  return empty;
}

int Mixture::Find(const char* name) const {
  int global = FindComponent(name);
  if (global < 0) return -1;
  for (int i = 0; i < Size(); ++i)
    if (Index(i) == global) return i;
  return -1;
}

// With B_i = sum_k x_k G_ki and C_i = sum_k x_k tau_ki G_ki / B_i, the result is ln gamma_i = C_i
// + sum_j x_j G_ij (tau_ij - C_j) / B_j. Scaling every x by one factor cancels out.
void Mixture::LnGamma(double T, const double* x, double* lng, double* dT, double* dx) const {
  const int n = Size();
  const std::size_t nn = static_cast<std::size_t>(n);
  // Zeroed first, so that the early returns below leave a complete ideal result, derivatives
  // included.
  for (int i = 0; i < n; ++i) {
    lng[i] = 0.0;
    if (dT) dT[i] = 0.0;
  }
  if (dx)
    for (std::size_t k = 0; k < nn * nn; ++k) dx[k] = 0.0;
  if (pairs_->ideal || n == 0) return;

  std::vector<double>& scratch = ScratchArray(Scratch::kActivity);
  // Four n by n matrices, then five vectors: 51 doubles for n = 3. Growing may move the storage,
  // so the pointers are taken afterwards. The place of G depends on n, but a serial belongs to one
  // list and so to one n.
  if (scratch.size() < 4 * nn * nn + 5 * nn) scratch.resize(4 * nn * nn + 5 * nn);
  double* tau = scratch.data();
  double* G = tau + nn * nn;
  double* taup = G + nn * nn;
  double* Gp = taup + nn * nn;
  double* xs = Gp + nn * nn;
  double* B = xs + nn;
  double* C = B + nn;
  double* Bp = C + nn;
  double* Cp = Bp + nn;
  const std::vector<double>& a = pairs_->a;
  const std::vector<double>& alpha = pairs_->alpha;
  for (int k = 0; k < n; ++k) xs[k] = x[k] > 0.0 ? x[k] : 0.0;
  // tau and G depend on the list and T alone: kept with the list's serial
  // and T's bits, they are computed once for the calls at one T, and their
  // exponentials are most of the model's work.
  ActivityTerms& held = ActivityScratchHolds();
  unsigned long long tBits = 0;
  std::memcpy(&tBits, &T, sizeof tBits);
  // The bits must match exactly, so even a tiny step in T recomputes the terms.
  if (held.pairs != pairs_->serial || held.temperature != tBits) {
    const double rt = kCalPerMolK * T;
    for (std::size_t k = 0; k < nn * nn; ++k) {
      tau[k] = a[k] / rt;
      // Covers the diagonal and pairs without data, where the exponential would be 1 anyway.
      G[k] = a[k] == 0.0 ? 1.0 : std::exp(-alpha[k] * tau[k]);
    }
    held.pairs = pairs_->serial;
    held.temperature = tBits;
  }
  // The temperature derivatives only where asked: the stability tests call
  // this most, without them.
  if (dT)
    for (std::size_t k = 0; k < nn * nn; ++k) {
      // tau varies as 1/T, hence -tau/T; Gp follows by the chain rule with alpha constant.
      taup[k] = -tau[k] / T;
      Gp[k] = -alpha[k] * G[k] * taup[k];
    }
  auto at = [n](int i, int j) { return static_cast<std::size_t>(i) * n + j; };
  for (std::size_t k = 0; k < nn; ++k) B[k] = C[k] = Bp[k] = Cp[k] = 0.0;
  for (int i = 0; i < n; ++i) {
    // This a is the running sum of x tau G and hides the energies of the same name. The sums run
    // down column i, over (k, i).
    double b = 0, a = 0, bp = 0, ap = 0;
    for (int k = 0; k < n; ++k) {
      b += xs[k] * G[at(k, i)];
      a += xs[k] * tau[at(k, i)] * G[at(k, i)];
    }
    // The negated test also catches NaN. No result has been written yet, so the zeros set above
    // stand.
    if (!(b > 0.0)) return;  // no positive mole fraction: ideal
    B[i] = b;
    C[i] = a / b;
    if (!dT) continue;
    for (int k = 0; k < n; ++k) {
      bp += xs[k] * Gp[at(k, i)];
      ap += xs[k] * (taup[at(k, i)] * G[at(k, i)] + tau[at(k, i)] * Gp[at(k, i)]);
    }
    Bp[i] = bp;
    // Quotient rule on C = a / b, with a / b already at hand as C[i].
    Cp[i] = (ap - C[i] * bp) / b;
  }
  for (int i = 0; i < n; ++i) {
    double s = C[i];
    for (int j = 0; j < n; ++j) s += xs[j] * G[at(i, j)] * (tau[at(i, j)] - C[j]) / B[j];
    lng[i] = s;
    if (!dT) continue;
    double sp = Cp[i];
    for (int j = 0; j < n; ++j) {
      double g = G[at(i, j)], d = tau[at(i, j)] - C[j];
      // Product rule on (G / B) (tau - C): the first part differentiates G / B, the second tau -
      // C.
      sp += xs[j] * ((Gp[at(i, j)] * B[j] - g * Bp[j]) / (B[j] * B[j]) * d + g / B[j] * (taup[at(i, j)] - Cp[j]));
    }
    dT[i] = sp;
  }
  if (!dx) return;
  for (int i = 0; i < n; ++i)
    for (int m = 0; m < n; ++m) {
      // Moving a negative fraction does not change xs, so its column stays 0. At exactly 0 the
      // slope towards positive fractions is computed.
      if (x[m] < 0.0) continue;  // held at 0 there
      // The first term is dC_i/dx_m, the second comes from the factor x_m in the sum, and the loop
      // below carries the change of each B_j and C_j. Swapping i and m gives the same value, so
      // the matrix is symmetric.
      double v = G[at(m, i)] * (tau[at(m, i)] - C[i]) / B[i] + G[at(i, m)] * (tau[at(i, m)] - C[m]) / B[m];
      for (int j = 0; j < n; ++j)
        v -= xs[j] * G[at(i, j)] * G[at(m, j)] * ((tau[at(i, j)] - C[j]) + (tau[at(m, j)] - C[j])) / (B[j] * B[j]);
      dx[at(i, m)] = v;
    }
}

void Mixture::LnK(double T, double P, const double* x, double* lnK, double* dT, double* dx) const {
  // Must come first: it overwrites the arrays that the loop then adds to. dx needs nothing more,
  // as Psat and P do not depend on composition.
  LnGamma(T, x, lnK, dT, dx);
  const double lp = std::log(P);
  for (int i = 0; i < Size(); ++i) {
    VD ps = LnPsat(Comp(i), T);
    lnK[i] += ps.v - lp;
    if (dT) dT[i] += ps.d;
  }
}

Prop Mixture::VapourEnthalpy(double T, const double* y) const {
  Prop p;
  p.dx.resize(static_cast<std::size_t>(Size()));
  for (int i = 0; i < Size(); ++i) {
    // The qualifier is needed, since the plain name would find this member function.
    VD h = qvr::VapourEnthalpy(Comp(i), T);
    p.v += y[i] * h.v;
    p.dT += y[i] * h.d;
    p.dx[i] = h.v;
  }
  return p;
}

Prop Mixture::VapourEntropy(double T, double P, const double* y) const {
  Prop p;
  p.dx.resize(static_cast<std::size_t>(Size()));
  const double lp = std::log(P / kPref);
  for (int i = 0; i < Size(); ++i) {
    VD s = EntropyIdealGas(Comp(i), T);
    double si = s.v - kR * lp;
    // The second term is the ideal entropy of mixing: two components at 0.5 each add kR ln 2 in
    // total.
    p.v += y[i] * si - kR * XLogX(y[i]);
    p.dT += y[i] * s.d;
    p.dP += -kR * y[i] / P;
    p.dx[i] = si - kR * XLogXPrime(y[i]);
  }
  return p;
}

Prop Mixture::LiquidEnthalpy(double T, const double* x) const {
  Prop p;
  p.dx.resize(static_cast<std::size_t>(Size()));
  for (int i = 0; i < Size(); ++i) {
    VD h = qvr::LiquidEnthalpy(Comp(i), T);
    p.v += x[i] * h.v;
    p.dT += x[i] * h.d;
    p.dx[i] = h.v;
  }
  return p;
}

Prop Mixture::LiquidEntropy(double T, const double* x) const {
  Prop p;
  p.dx.resize(static_cast<std::size_t>(Size()));
  for (int i = 0; i < Size(); ++i) {
    VD s = qvr::LiquidEntropy(Comp(i), T);
    // Ideal mixing only; no excess entropy from the activity model enters.
    p.v += x[i] * s.v - kR * XLogX(x[i]);
    p.dT += x[i] * s.d;
    p.dx[i] = s.v - kR * XLogXPrime(x[i]);
  }
  return p;
}

Prop Mixture::LiquidMolarDensity(double T, const double* x) const {
  // Ideal mixing of the saturated liquids' molar volumes.
  const int n = Size();
  Buffer v(static_cast<std::size_t>(n)), vd(static_cast<std::size_t>(n));
  double S = 0, V = 0, Vd = 0;
  for (int i = 0; i < n; ++i) {
    VD mv = LiquidMolarVolume(Comp(i), T);
    v[i] = mv.v;
    vd[i] = mv.d;
    S += x[i];
    V += x[i] * mv.v;
    Vd += x[i] * mv.d;
  }
  Prop p;
  p.dx.resize(static_cast<std::size_t>(n));
  p.v = S / V;  // not finite when V is 0: the caller's output check fails the call
  p.dT = -S * Vd / (V * V);
  // Quotient rule on S / V. For x = 0.5, 0.5 and volumes 0.02, 0.1, V is 0.06 and the derivatives
  // are about 11.1 and -11.1; weighted by x they sum to 0, since only ratios matter.
  for (int i = 0; i < n; ++i) p.dx[i] = (V - S * v[i]) / (V * V);
  return p;
}

Prop Mixture::LiquidMassDensity(double T, const double* x) const {
  const int n = Size();
  Buffer v(static_cast<std::size_t>(n));
  double M = 0, V = 0, Vd = 0;
  for (int i = 0; i < n; ++i) {
    VD mv = LiquidMolarVolume(Comp(i), T);
    v[i] = mv.v;
    M += x[i] * Comp(i).mw;
    V += x[i] * mv.v;
    Vd += x[i] * mv.d;
  }
  Prop p;
  p.dx.resize(static_cast<std::size_t>(n));
  p.v = M / V;
  p.dT = -M * Vd / (V * V);
  // Same quotient rule, with the component's molar weight in place of the 1 that S contributes.
  for (int i = 0; i < n; ++i) p.dx[i] = (Comp(i).mw * V - M * v[i]) / (V * V);
  return p;
}

Prop Mixture::MolarWeight(const double* x) const {
  Prop p;
  p.dx.resize(static_cast<std::size_t>(Size()));
  for (int i = 0; i < Size(); ++i) {
    p.v += x[i] * Comp(i).mw;
    p.dx[i] = Comp(i).mw;
  }
  return p;
}

Prop VapourMolarDensity(double T, double P) {
  Prop p;
  // Dividing by 1000 turns mol/m3 into kmol/m3: about 0.040 at 300 K and 1e5 Pa. Composition plays
  // no part, so dx stays empty and must not be indexed.
  p.v = P / (kR * T) / 1000.0;
  p.dT = -p.v / T;
  p.dP = 1.0 / (kR * T) / 1000.0;
  return p;
}

}  // namespace qvr
