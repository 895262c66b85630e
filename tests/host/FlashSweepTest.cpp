// Flash states solved through the host from the starts users give (Raoult's
// law, the models' defaults, the answer itself), each answer checked against
// an equilibrium calculation of the test's own: NRTL and vapour pressures
// read from the routines' data tables, Rachford-Rice, bubble and dew points,
// and for the free-water and three-phase flashes the equilibrium of the
// phases present with a tangent-plane stability test for the absent ones.
// The states are sampled, not enumerated, to stay fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/FlashCases.h"
#include "support/Harness.h"

namespace {

using flashtest::Each;
using flashtest::json;
using Names = std::vector<std::string>;
using Vector = std::vector<double>;

const double kGas = 8.314462618;  // J/mol/K
const double kCalGas = 1.98721;   // cal/mol/K
const double kKelvin = 273.15;

// ---- the routines' data, read from their tables --------------------------------

struct Pure {
  double c1, c2, c3, c4, c5, tmin, tmax;
  double hvapTc, hvap[4];  // DIPPR 106, J/mol
  double cp[5];            // the ideal gas's Cp/R, a polynomial in T
};
struct Pair {
  double a12, a21, alpha;
};

std::vector<std::map<std::string, std::string>> ReadTable(const std::string& name) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/routines/data/" + name);
  std::vector<std::map<std::string, std::string>> table;
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    if (header.empty()) {
      header = fields;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    table.push_back(row);
  }
  return table;
}

class Thermo {
 public:
  static const Thermo& Get() {
    static const Thermo data;
    return data;
  }
  const Pure& Component(const std::string& name) const { return pure_.at(name); }
  // τ_ij = a_ij / (R T), α_ij; unlisted pairs are ideal.
  bool PairOf(const std::string& i, const std::string& j, double& aij, double& alpha) const {
    auto it = pairs_.find({i, j});
    if (it != pairs_.end()) {
      aij = it->second.a12, alpha = it->second.alpha;
      return true;
    }
    it = pairs_.find({j, i});
    if (it != pairs_.end()) {
      aij = it->second.a21, alpha = it->second.alpha;
      return true;
    }
    return false;
  }

 private:
  Thermo() {
    for (auto& row : ReadTable("components.tsv")) {
      auto d = [&](const char* k) { return std::stod(row.at(k)); };
      pure_[row.at("name")] = {d("psat_c1"),
                               d("psat_c2"),
                               d("psat_c3"),
                               d("psat_c4"),
                               d("psat_c5"),
                               d("psat_tmin"),
                               d("psat_tmax"),
                               d("hvap_tc"),
                               {d("hvap_c1"), d("hvap_c2"), d("hvap_c3"), d("hvap_c4")},
                               {d("cpig_a0"), d("cpig_a1"), d("cpig_a2"), d("cpig_a3"), d("cpig_a4")}};
    }
    for (auto& row : ReadTable("nrtl.tsv"))
      pairs_[{row.at("comp1"), row.at("comp2")}] = {std::stod(row.at("a12_cal_per_mol")),
                                                    std::stod(row.at("a21_cal_per_mol")), std::stod(row.at("alpha"))};
  }
  std::map<std::string, Pure> pure_;
  std::map<std::pair<std::string, std::string>, Pair> pairs_;
};

// ln Psat (Pa), DIPPR 101 on its range, linear in 1/T beyond it (above the
// critical point as below the triple point).
double LnPsat(const std::string& name, double t) {
  const Pure& c = Thermo::Get().Component(name);
  auto ln = [&](double tt) { return c.c1 + c.c2 / tt + c.c3 * std::log(tt) + c.c4 * std::pow(tt, c.c5); };
  if (t >= c.tmin && t <= c.tmax) return ln(t);
  const double end = t < c.tmin ? c.tmin : c.tmax;
  const double slope = -c.c2 + c.c3 * end + c.c4 * c.c5 * std::pow(end, c.c5 + 1.0);  // d ln P / d(1/T)
  return ln(end) - slope * (1.0 / t - 1.0 / end);
}

// The pairs of a component list, looked up by name once per list: the
// sweeps judge their answers with millions of activities over a handful of
// lists, and looking each pair up by its names took a sixth of their time.
struct PairTable {
  Names comps;
  std::vector<char> known;  // row-major, n by n
  Vector a, alpha;
};
const PairTable& PairsOf(const Names& comps) {
  static std::vector<PairTable> tables;
  static std::size_t last = 0;
  if (last < tables.size() && tables[last].comps == comps) return tables[last];
  for (last = 0; last < tables.size(); ++last)
    if (tables[last].comps == comps) return tables[last];
  const std::size_t n = comps.size();
  PairTable table{comps, std::vector<char>(n * n, 0), Vector(n * n, 0.0), Vector(n * n, 0.0)};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (i != j)
        table.known[i * n + j] = Thermo::Get().PairOf(comps[i], comps[j], table.a[i * n + j], table.alpha[i * n + j]);
  tables.push_back(std::move(table));
  last = tables.size() - 1;
  return tables.back();
}

Vector LnGamma(const Names& comps, const Vector& xIn, double t) {
  const std::size_t n = comps.size();
  Vector x(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += x[i] = std::max(xIn[i], 0.0);
  for (double& v : x) v /= sum;
  const PairTable& pairs = PairsOf(comps);
  // τ, G, the denominators and numerators in one block: every allocation
  // of the test program is counted, and the sweeps make millions of these.
  Vector work(2 * n * n + 2 * n, 0.0);
  double* tau = work.data();
  double* g = tau + n * n;
  double* den = g + n * n;
  double* num = den + n;
  std::fill(g, g + n * n, 1.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (pairs.known[i * n + j]) {
        tau[i * n + j] = pairs.a[i * n + j] / (kCalGas * t);
        g[i * n + j] = std::exp(-pairs.alpha[i * n + j] * tau[i * n + j]);
      }
  Vector lng(n, 0.0);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < n; ++k) {
      den[j] += x[k] * g[k * n + j];
      num[j] += x[k] * tau[k * n + j] * g[k * n + j];
    }
  for (std::size_t i = 0; i < n; ++i) {
    lng[i] = num[i] / den[i];
    for (std::size_t j = 0; j < n; ++j) lng[i] += x[j] * g[i * n + j] / den[j] * (tau[i * n + j] - num[j] / den[j]);
  }
  return lng;
}

// K_i = γ_i(x) Psat_i / P, P in bar.
Vector KValues(const Names& comps, const Vector& x, double t, double pBar) {
  const Vector lng = LnGamma(comps, x, t);
  Vector k(comps.size());
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = std::exp(lng[i] + LnPsat(comps[i], t) - std::log(pBar * 1e5));
  return k;
}

Vector Normalised(Vector v) {
  double s = 0;
  for (double x : v) s += x;
  for (double& x : v) x /= s;
  return v;
}

// ---- two phases: Rachford-Rice, bubble and dew points ---------------------------

struct VapourLiquid {
  double vf;
  Vector x, y;
};

double RachfordRice(const Vector& z, const Vector& k) {
  auto g = [&](double b) {
    double s = 0;
    for (std::size_t i = 0; i < z.size(); ++i) s += z[i] * (k[i] - 1) / (1 + b * (k[i] - 1));
    return s;
  };
  if (g(0.0) <= 0) return 0.0;
  if (g(1.0) >= 0) return 1.0;
  double lo = 0, hi = 1;
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    (g(mid) > 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

VapourLiquid FlashTP(const Names& comps, const Vector& z, double t, double p) {
  VapourLiquid s{0.5, z, z};
  for (int it = 0; it < 3000; ++it) {
    const Vector k = KValues(comps, s.x, t, p);
    s.vf = RachfordRice(z, k);
    Vector x(z.size()), y(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
      x[i] = z[i] / (1 + s.vf * (k[i] - 1));
      y[i] = k[i] * x[i];
    }
    x = Normalised(x), y = Normalised(y);
    double change = 0;
    for (std::size_t i = 0; i < z.size(); ++i) change = std::max(change, std::fabs(x[i] - s.x[i]));
    s.x = x, s.y = y;
    if (change < 1e-14 && it > 2) break;
  }
  return s;
}

// Bubble (dew false) or dew temperature at p, by bisection on Σ K x - 1
// (Σ y / K - 1 for the dew, its liquid iterated).
double SaturationT(const Names& comps, const Vector& z, double p, bool dew) {
  Vector dewLiquid = z;  // carried from one temperature to the next
  auto excess = [&](double t) {
    if (!dew) {
      const Vector k = KValues(comps, z, t, p);
      double s = 0;
      for (std::size_t i = 0; i < z.size(); ++i) s += k[i] * z[i];
      return s - 1;
    }
    double s = 0;
    for (int it = 0; it < 500; ++it) {
      const Vector k = KValues(comps, dewLiquid, t, p);
      Vector nx(z.size());
      s = 0;
      for (std::size_t i = 0; i < z.size(); ++i) s += nx[i] = z[i] / k[i];
      nx = Normalised(nx);
      double change = 0;
      for (std::size_t i = 0; i < z.size(); ++i) change = std::max(change, std::fabs(nx[i] - dewLiquid[i]));
      dewLiquid = nx;
      if (change < 1e-13) break;
    }
    return 1 - s;
  };
  double lo = 150, hi = 700;
  for (int it = 0; it < 60; ++it) {
    const double mid = 0.5 * (lo + hi);
    (excess(mid) > 0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

// ---- more phases: equilibrium of the phases present, stability of the rest --------

// μ_i/RT of a liquid (up to the pure-liquid standard state: ln Psat_i/P
// moves to the vapour side) and of the vapour.
Vector LiquidPotential(const Names& comps, const Vector& x, double t) {
  Vector mu = LnGamma(comps, x, t);
  for (std::size_t i = 0; i < mu.size(); ++i) mu[i] += std::log(std::max(x[i], 1e-300));
  return mu;
}
Vector VapourPotential(const Names& comps, const Vector& y, double t, double p) {
  Vector mu(y.size());
  for (std::size_t i = 0; i < y.size(); ++i)
    mu[i] = std::log(std::max(y[i], 1e-300)) + std::log(p * 1e5) - LnPsat(comps[i], t);
  return mu;
}

// Michelsen's stationarity test: a trial liquid rich in each component,
// iterated by successive substitution against the reference potentials; the
// largest Σ W_i found (above 1: a liquid of lower Gibbs energy is missing).
double LiquidTrial(const Names& comps, const Vector& reference, double t, const Vector& skip) {
  double worst = 0;
  for (std::size_t k = 0; k < comps.size(); ++k) {
    if (skip[k] > 0) continue;
    Vector w(comps.size(), 1e-3);
    w[k] = 1.0;
    double total = 0;
    for (int it = 0; it < 300; ++it) {
      const Vector lng = LnGamma(comps, Normalised(w), t);
      const double last = total;
      total = 0;
      for (std::size_t i = 0; i < w.size(); ++i) total += w[i] = std::exp(reference[i] - lng[i]);
      if (std::fabs(total - last) < 1e-13 * total) break;  // settled
    }
    worst = std::max(worst, total);
  }
  return worst;
}

// Phases of an answer: fraction and composition.
struct Phase {
  std::string name;
  bool vapour;
  double fraction;
  Vector x;
};

// How closely an answer must hold: the rigorous path to the digits its
// convergence leaves, SmoothEquation to its smoothing, a local path to its
// fits (a phase that is missing or should not be there still shows).
struct Closeness {
  double present = 1e-9;      // a smaller fraction is an absent phase
  double equilibrium = 2e-5;  // on ln of the potentials
  double formation = 1e-5;    // on the sum of a trial phase's W
};
const Closeness kRigorous{};
const Closeness kSmooth{1e-3, 2e-4, 1e-4};
const Closeness kLocal{1e-3, 0.05, 0.02};

// What is wrong with an answer at (t °C, p bar): empty when the present
// phases are in equilibrium, balance the feed, and no absent phase (a
// vapour, or a liquid where `liquids` allows one more) would form. With
// free water the second liquid is pure water, and only an absent first
// liquid is looked for besides it.
std::string Verify(const Names& comps, const Vector& z, double tC, double p, const std::vector<Phase>& phases,
                   bool moreLiquids, bool freeWaterOnly, const Closeness& close = kRigorous) {
  const double t = tC + kKelvin;
  std::string problems;
  // Balance.
  for (std::size_t i = 0; i < z.size(); ++i) {
    double sum = 0;
    for (const Phase& ph : phases) sum += ph.fraction * ph.x[i];
    if (std::fabs(sum - z[i]) > 1e-7 * std::max(1.0, z[i])) problems += " balance of " + comps[i] + ";";
  }
  std::vector<Vector> mu;
  const Phase* ref = nullptr;
  bool vapourPresent = false;
  // The reference: a liquid, else the vapour, free water last (water
  // alone says nothing of the others).
  auto rank = [&](const Phase& ph) { return freeWaterOnly && &ph == &phases[2] ? 0 : ph.vapour ? 1 : 2; };
  for (const Phase& ph : phases) {
    mu.push_back(ph.vapour ? VapourPotential(comps, ph.x, t, p) : LiquidPotential(comps, ph.x, t));
    if (ph.fraction > close.present) {
      vapourPresent = vapourPresent || ph.vapour;
      if (!ref || rank(ph) > rank(*ref)) ref = &ph;
    }
  }
  if (!ref) return "no phase present";
  const Vector& muRef = mu[static_cast<std::size_t>(ref - phases.data())];
  for (std::size_t p2 = 0; p2 < phases.size(); ++p2) {
    if (phases[p2].fraction <= close.present || &phases[p2] == ref) continue;
    for (std::size_t i = 0; i < z.size(); ++i) {
      if (phases[p2].x[i] < 1e-10 || ref->x[i] < 1e-10) continue;
      if (std::fabs(mu[p2][i] - muRef[i]) > close.equilibrium)
        problems += " " + phases[p2].name + " not in equilibrium in " + comps[i] + ";";
    }
  }
  // A vapour that would form: Σ exp(μ_ref - μ°_vap) > 1.
  if (!vapourPresent) {
    double s = 0;
    for (std::size_t i = 0; i < z.size(); ++i) s += std::exp(muRef[i] - std::log(p * 1e5) + LnPsat(comps[i], t));
    if (s > 1 + close.formation) problems += " a vapour would form (" + std::to_string(s) + ");";
  }
  if (moreLiquids) {
    Vector skip(z.size(), 0.0);
    if (freeWaterOnly) {
      // Pure water forms when its potential in the reference is above pure water's.
      for (std::size_t i = 0; i < comps.size(); ++i) {
        skip[i] = comps[i] == "WATER";
        if (comps[i] == "WATER" && phases[2].fraction <= close.present && muRef[i] > close.formation)
          problems += " free water would form;";
      }
      // The first liquid, where it is absent, from trials rich in the others.
      if (phases[1].fraction <= close.present && LiquidTrial(comps, muRef, t, skip) > 1 + close.formation)
        problems += " the first liquid is missing;";
    } else if (LiquidTrial(comps, muRef, t, skip) > 1 + close.formation) {
      problems += " a liquid is missing;";
    }
  }
  return problems;
}

// ---- the table ------------------------------------------------------------------

struct Family {
  Names comps;
  Vector z;
};

const std::vector<Family>& TwoPhaseSystems() {
  static const std::vector<Family> systems = {
      {{"BENZENE", "TOLUENE", "N-HEXANE"}, {0.4, 0.4, 0.2}},
      {{"METHANOL", "WATER"}, {0.5, 0.5}},
      {{"ACETONE", "METHANOL", "WATER"}, {0.3, 0.3, 0.4}},
      {{"N-HEXANE", "N-HEPTANE"}, {0.6, 0.4}},
      {{"ETHANOL", "WATER"}, {0.2, 0.8}},
      {{"METHANOL", "ETHANOL", "ACETONE"}, {0.3, 0.3, 0.4}},
      {{"ETHYL-ACETATE", "ETHANOL", "TOLUENE"}, {0.5, 0.3, 0.2}},
  };
  return systems;
}

// Feeds: as tabled, one component a trace of 1e-8, one nearly pure.
Vector Feed(const Family& f, int kind, std::size_t which) {
  Vector z = f.z;
  const std::size_t k = which % z.size();
  const double zk = z[k];
  if (kind == 1) {
    for (double& v : z) v = v * (1 - 1e-8) / (1 - zk);
    z[k] = 1e-8;
  } else if (kind == 2) {
    for (double& v : z) v = 1e-6;
    z[k] = 1 - 1e-6 * static_cast<double>(z.size() - 1);
  }
  return z;
}

struct State {
  const Family* family;
  Vector z;
  double p, t;  // bar, °C
  VapourLiquid answer;
  std::string label;
};

// Over the systems, pressures 0.1 to 50 bar, the three feeds and five
// temperatures from below the bubble point to above the dew point, every
// `stride`-th combination whose temperatures the vapour-pressure data cover.
std::vector<State> States(int stride) {
  std::vector<State> states;
  const double pressures[] = {0.1, 1.0, 10.0, 50.0};
  int counter = 0;
  for (const Family& f : TwoPhaseSystems())
    for (double p : pressures)
      for (int kind = 0; kind < 3; ++kind) {
        const Vector z = Feed(f, kind, static_cast<std::size_t>(counter));
        const double bubble = SaturationT(f.comps, z, p, false), dew = SaturationT(f.comps, z, p, true);
        const double ts[] = {bubble - 30, bubble + 0.25 * (dew - bubble), 0.5 * (bubble + dew),
                             bubble + 0.85 * (dew - bubble), dew + 30};
        for (double t : ts) {
          if (counter++ % stride) continue;
          double tmax = 1e9;
          for (const std::string& c : f.comps) tmax = std::min(tmax, Thermo::Get().Component(c).tmax);
          if (t > tmax - 5 || t < 200) continue;
          State s{&f, z, p, t - kKelvin, FlashTP(f.comps, z, t, p), ""};
          char text[160];
          std::snprintf(text, sizeof text, "%s.. feed %d, %g bar, %.2f C", f.comps[0].c_str(), kind, p, s.t);
          s.label = text;
          states.push_back(s);
        }
      }
  return states;
}

// Raoult's law compositions at VF = LF = 0.5.
void RaoultStart(const State& s, Vector& x, Vector& y) {
  const std::size_t n = s.z.size();
  x.assign(n, 0), y.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double k = std::exp(LnPsat(s.family->comps[i], s.t + kKelvin) - std::log(s.p * 1e5));
    x[i] = s.z[i] / (1 + 0.5 * (k - 1));
    y[i] = k * x[i];
  }
  x = Normalised(x), y = Normalised(y);
}

// Runs by formulation and start: each group must converge in at least the
// share users can expect (97% from the answer and from Raoult's law, 90%
// from the defaults), except the groups `lower` names with the share they
// reach, less one run: natively and under each of the other-libm seeds 0 to
// 15 every group of these sweeps converged in the same number of runs, at
// or above its share, so the one run is the margin against a math library's
// last bits. The runs that did not converge are named.
struct Tally {
  std::map<std::string, std::pair<int, int>> runs;  // converged, all
  std::map<std::string, std::vector<std::string>> failures;
  void Add(const std::string& group, bool converged, const std::string& run) {
    auto& r = runs[group];
    r.first += converged;
    ++r.second;
    if (!converged) failures[group].push_back(run);
  }
  void Expect(const std::map<std::string, double>& lower = {}) const {
    for (const auto& r : runs) {
      std::printf("  %-45s %4d of %4d converge\n", r.first.c_str(), r.second.first, r.second.second);
      const bool defaults = r.first.find("defaults") != std::string::npos;
      double least = defaults ? 0.9 : 0.97;
      for (const auto& l : lower)
        if (r.first.find(l.first) != std::string::npos) least = std::min(least, l.second);
      const int needed = std::max(0, static_cast<int>(std::ceil(least * r.second.second - 1e-9)) - 1);
      std::string named;
      if (failures.count(r.first))
        for (const std::string& f : failures.at(r.first)) named += "\n    " + f;
      if (!named.empty()) std::printf("   %s\n", named.c_str() + 1);
      EXPECT_GE(r.second.first, needed) << r.first << named;
    }
  }
};

// A solve: whether it converged, with what it stopped on.
bool SolveCase(qvtest::ModelSystem& s, std::string& why) {
  if (!s.Ok()) {
    why = s.Error();
    return false;
  }
  const qvhost::NewtonResult r = s.Solve();
  if (!r.converged) why = std::string(qvhost::StopName(r.stop)) + ": " + r.message;
  return r.converged;
}

double VF(qvtest::ModelSystem& s) { return s.Value("VF"); }

Vector Composition(qvtest::ModelSystem& s, const std::string& phase, const Names& comps) {
  Vector v;
  for (const std::string& c : comps) v.push_back(s.Value(phase + "." + c));
  return v;
}

// What differs between a vapour-liquid flash's answer and the state's: VF
// and the compositions of the phases present (empty when they agree).
// SmoothEquation's smoothing moves its answer by up to a few 1e-5. A nearly
// pure feed (a binary with a trace is one) has a two-phase region a small
// fraction of a kelvin wide, where VF hangs on the last digits of the
// compositions: there only the compositions are compared.
std::string WrongAnswer(qvtest::ModelSystem& s, const State& st, bool smooth) {
  const Names& comps = st.family->comps;
  char text[200];
  std::string wrong;
  const bool nearlyPure = *std::max_element(st.z.begin(), st.z.end()) > 1 - 1e-5;
  if (!nearlyPure && std::fabs(VF(s) - st.answer.vf) > (smooth ? 5e-5 : 1e-5)) {
    std::snprintf(text, sizeof text, " VF %.8g, not %.8g;", VF(s), st.answer.vf);
    wrong += text;
  }
  const Vector x = Composition(s, "X", comps), y = Composition(s, "Y", comps);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (st.answer.vf < 1 - 1e-9 && std::fabs(x[i] - st.answer.x[i]) > 1e-5) wrong += " X." + comps[i] + ";";
    if (st.answer.vf > 1e-9 && std::fabs(y[i] - st.answer.y[i]) > 1e-5) wrong += " Y." + comps[i] + ";";
  }
  return wrong;
}

const int kStride = 3;

// Options: the basis (none: the model's), rigorous or local (the global's
// default).
json Set(const std::string& basis, bool rigorous) {
  json set = json::object();
  if (!basis.empty()) set["FLASHBASIS"] = basis;
  if (rigorous) set["PROPMODE"] = "Rigorous";
  return set;
}

// The equation forms of the two-phase flash at fixed T and P, rigorous and
// local, from Raoult's law, from the defaults (a VF guess alone) and from
// the answer; the procedure forms TP, PH, PV and TV from the defaults.
TEST(FlashSweep, TwoPhaseFormsFromUsersStarts) {
  Tally tally;
  int wrongAnswers = 0;
  const std::vector<State> states = States(kStride);
  ASSERT_GT(states.size(), 30u);
  int k = 0;
  for (const State& st : states) {
    const Names& comps = st.family->comps;
    const json fixTP = {{"T", st.t}, {"P", st.p}, {"Z", Each(comps, st.z)}};
    // One equation form per state, in turn.
    const std::string basis = (k % 2) ? "SmoothEquation" : "Equation";
    const bool rigorous = (k / 2) % 2 == 0;
    ++k;
    const std::string form = basis + (rigorous ? " rigorous" : " local");
    Vector xr, yr;
    RaoultStart(st, xr, yr);
    const std::vector<std::pair<std::string, json>> starts = {
        {"Raoult", {{"VF", 0.5}, {"LF", 0.5}, {"X", Each(comps, xr)}, {"Y", Each(comps, yr)}}},
        {"defaults", {{"VF", 0.5}}},
        {"answer",
         {{"VF", st.answer.vf},
          {"LF", 1 - st.answer.vf},
          {"X", Each(comps, st.answer.x)},
          {"Y", Each(comps, st.answer.y)}}},
    };
    for (const auto& start : starts) {
      json c = {{"model", "PROPS_FLASH2"},
                {"components", comps},
                {"set", Set(basis, rigorous)},
                {"fix", fixTP},
                {"guess", start.second}};
      qvtest::ModelSystem s("PROPS_FLASH2", c);
      const std::string label = st.label + ", " + form + " from " + start.first;
      std::string why;
      bool ok = SolveCase(s, why);
      // A local model's K-values are fitted at its start: its answer is its own.
      if (ok && rigorous) why = WrongAnswer(s, st, basis == "SmoothEquation");
      if (!why.empty() && ok) {
        ok = false;
        why = "converged to another answer:" + why;
        ++wrongAnswers;
      }
      tally.Add(form + " from " + start.first, ok, label + ": " + why);
    }
    // The procedure forms, from their defaults.
    const char* procedure = (k % 4 == 0)   ? "Procedure"
                            : (k % 4 == 1) ? "ProcedurePH"
                            : (k % 4 == 2) ? "ProcedurePV"
                                           : "ProcedureTV";
    const bool twoPhase = st.answer.vf > 1e-6 && st.answer.vf < 1 - 1e-6;
    if (std::string(procedure) != "Procedure" && std::string(procedure) != "ProcedurePH" && !twoPhase)
      procedure = "Procedure";
    json fix = {{"Z", Each(comps, st.z)}};
    double h = 0;
    if (std::string(procedure) == "ProcedurePH") {
      // H of the state from the TP procedure, then PH must give back T.
      qvtest::ModelSystem tp("PROPS_FLASH2", {{"model", "PROPS_FLASH2"},
                                              {"components", comps},
                                              {"set", {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}}},
                                              {"fix", fixTP}});
      std::string why;
      ASSERT_TRUE(SolveCase(tp, why)) << st.label << ": " << why;
      h = tp.Value("H");
      fix["P"] = st.p, fix["H"] = h;
    } else if (std::string(procedure) == "ProcedurePV") {
      fix["P"] = st.p, fix["VF"] = st.answer.vf;
    } else if (std::string(procedure) == "ProcedureTV") {
      fix["T"] = st.t, fix["VF"] = st.answer.vf;
    } else {
      fix["T"] = st.t, fix["P"] = st.p;
    }
    qvtest::ModelSystem s("PROPS_FLASH2", {{"model", "PROPS_FLASH2"},
                                           {"components", comps},
                                           {"set", {{"FLASHBASIS", procedure}, {"PROPMODE", "Rigorous"}}},
                                           {"fix", fix}});
    const std::string label = st.label + ", " + procedure;
    std::string why;
    const bool ok = SolveCase(s, why);
    tally.Add(std::string(procedure) + " from defaults", ok, label + ": " + why);
    if (ok) {
      EXPECT_EQ(WrongAnswer(s, st, false), "") << label;
      EXPECT_NEAR(s.Value("T"), st.t, 1e-4) << label;
      EXPECT_NEAR(s.Value("P"), st.p, 1e-6 * st.p) << label;
    }
  }
  // SmoothEquation with a nearly pure or trace feed: the smoothed existence
  // rows make FRACTION * FACTOR = TOL/4 for each phase, so the factor sum
  // and the balances give sum Y = 1 + LF (LFACTOR - VFACTOR) and sum X =
  // 1 - VF (LFACTOR - VFACTOR): with one phase all but absent (or both
  // factors apart at a boiling point), the major component's fraction in
  // the answer is above its bound of 1 by up to TOL/4, less the trace. No
  // point within the bounds solves those equations; the solve stalls on
  // that bound and names it.
  tally.Expect({{"SmoothEquation", 0.75}});
}

// Bubble and dew points, rigorous and local, from the defaults, from
// Raoult's law and from 10 K above the answer.
TEST(FlashSweep, BubbleAndDewPoints) {
  Tally tally;
  int k = 0;
  for (const Family& f : TwoPhaseSystems())
    for (double p : {0.1, 1.0, 10.0}) {
      const Vector z = Feed(f, k % 3, static_cast<std::size_t>(k));
      ++k;
      for (bool dew : {false, true}) {
        const double t = SaturationT(f.comps, z, p, dew);
        double tmax = 1e9;
        for (const std::string& c : f.comps) tmax = std::min(tmax, Thermo::Get().Component(c).tmax);
        if (t > tmax - 5) continue;
        const std::string model = dew ? "PROPS_DEW2" : "PROPS_BUB2";
        const bool rigorous = k % 2 == 0;
        const json given = {{"P", p}, {dew ? "Y" : "X", Each(f.comps, z)}};
        const std::vector<std::pair<std::string, json>> starts = {{"defaults", json::object()},
                                                                  {"10 K above", {{"T", t - kKelvin + 10}}}};
        for (const auto& start : starts) {
          json c = {{"model", model},
                    {"components", f.comps},
                    {"set", Set("", rigorous)},
                    {"fix", given},
                    {"guess", start.second}};
          qvtest::ModelSystem s(model, c);
          const std::string label = model + (rigorous ? " rigorous " : " local ") + f.comps[0] + ".. at " +
                                    std::to_string(p) + " bar from " + start.first;
          std::string why;
          const bool ok = SolveCase(s, why);
          tally.Add(model + (rigorous ? " rigorous" : " local") + " from " + start.first, ok, label + ": " + why);
          if (ok) {
            EXPECT_NEAR(s.Value("T"), t - kKelvin, 1e-4) << label;
          }
        }
      }
    }
  tally.Expect();
}

struct Multi {
  Names comps;
  Vector z;
};

// The phases a free-water or three-phase flash reports.
std::vector<Phase> PhasesOf(qvtest::ModelSystem& s, const Names& comps, bool freeWater) {
  std::vector<Phase> phases;
  phases.push_back({"vapour", true, s.Value("VF"), Composition(s, "Y", comps)});
  phases.push_back({"liquid 1", false, s.Value("LF1"), Composition(s, "X1", comps)});
  // Free water is water alone (below 1 where it is absent: the smooth
  // form's balances hold that share).
  Vector x2 = Composition(s, "X2", comps);
  if (freeWater)
    for (std::size_t i = 0; i < comps.size(); ++i)
      if (comps[i] != "WATER") x2[i] = 0;
  phases.push_back({"liquid 2", false, s.Value("LF2"), x2});
  return phases;
}

// Free-water and three-phase flashes at fixed T and P over water with
// hydrocarbons and water with 1-butanol, from the two-phase Raoult start,
// the defaults and the answer of the routine's own flash; each answer has
// its present phases in equilibrium and forms no further phase.
TEST(FlashSweep, FreeWaterAndThreePhaseForms) {
  Tally tally;
  const std::vector<Multi> systems = {
      {{"WATER", "N-HEXANE", "N-HEPTANE"}, {0.5, 0.25, 0.25}},
      {{"WATER", "BENZENE", "TOLUENE"}, {0.4, 0.3, 0.3}},
      {{"WATER", "TOLUENE"}, {0.7, 0.3}},
      {{"WATER", "1-BUTANOL"}, {0.8, 0.2}},
  };
  int k = 0;
  for (const Multi& m : systems)
    for (double p : {0.2, 1.0, 5.0})
      for (double tC : {25.0, 80.0, 140.0}) {
        ++k;
        for (const char* model : {"PROPS_FLASH2W", "PROPS_FLASH3"}) {
          const bool freeWater = std::string(model) == "PROPS_FLASH2W";
          if (!freeWater && m.comps.size() > 2 && k % 2) continue;  // sampled
          const bool rigorous = k % 3 != 1;
          const std::string basis = k % 3 == 2 ? "Procedure" : "Equation";
          const json fix = {{"T", tC}, {"P", p}, {"Z", Each(m.comps, m.z)}};
          // The routine's answer serves as the third start.
          json set = {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}};
          if (!freeWater) set["LLSTABILITYCHECK"] = "On";
          qvtest::ModelSystem routine(model, {{"model", model}, {"components", m.comps}, {"set", set}, {"fix", fix}});
          std::string why;
          const bool solved = SolveCase(routine, why);
          tally.Add(std::string(model) + " Procedure rigorous (the answer) from defaults", solved,
                    std::string(model) + " " + why);
          if (!solved) continue;
          // The answer as the equation form states it: an absent phase's
          // composition is a convention the two forms state differently
          // (the routine's is normalised, the equations' the stationary W),
          // so it is left for the host to complete. Given as the routine
          // states it, with its fraction and factor at 0, the solve turned
          // on the math library's last bits.
          json answer = json::object();
          const std::pair<const char*, const char*> phases[] = {{"VF", "Y"}, {"LF1", "X1"}, {"LF2", "X2"}};
          for (const auto& ph : phases) {
            answer[ph.first] = routine.Value(ph.first);
            if (routine.Value(ph.first) > 1e-9)
              answer[ph.second] = Each(m.comps, Composition(routine, ph.second, m.comps));
          }
          State st{nullptr, m.z, p, tC, {}, ""};
          Family fam{m.comps, m.z};
          st.family = &fam;
          Vector xr, yr;
          RaoultStart(st, xr, yr);
          std::vector<std::pair<std::string, json>> starts = {
              {"Raoult", {{"VF", 0.5}, {"LF1", 0.5}, {"X1", Each(m.comps, xr)}, {"Y", Each(m.comps, yr)}}},
              {"defaults", {{"VF", 0.5}}},
              {"answer", answer}};
          if (basis != "Equation") starts.resize(1);
          json s2 = Set(basis, rigorous);
          if (!freeWater) s2["LLSTABILITYCHECK"] = "On";
          for (const auto& start : starts) {
            qvtest::ModelSystem s(
                model, {{"model", model}, {"components", m.comps}, {"set", s2}, {"fix", fix}, {"guess", start.second}});
            char text[200];
            std::snprintf(text, sizeof text, "%s %s %s %s.. %g bar %g C from %s", model, basis.c_str(),
                          rigorous ? "rigorous" : "local", m.comps[1].c_str(), p, tC, start.first.c_str());
            const bool ok = SolveCase(s, why);
            tally.Add(std::string(model) + " " + basis + (rigorous ? " rigorous" : " local") + " from " + start.first,
                      ok, text + (": " + why));
            if (!ok || !rigorous) continue;  // local models are fits, not the routines' equilibrium
            const std::string wrong = Verify(m.comps, m.z, tC, p, PhasesOf(s, m.comps, freeWater), true, freeWater);
            EXPECT_EQ(wrong, "") << text;
          }
        }
      }
  // Every group converges in all its runs natively and under the other-libm
  // seeds 0 to 15. The three-phase equation form keeps a lower share for
  // the 32-bit build, where from the defaults a local run that converges
  // natively turned singular (7 of 9).
  tally.Expect({{"PROPS_FLASH3 Equation", 0.75}});
}

// ---- the equation forms of the free-water and three-phase flashes -----------------

// Runs by group: right (converged to the stable state), wrong (converged
// elsewhere) or stopped, printed per form and start.
struct Outcomes {
  std::map<std::string, std::array<int, 4>> groups;
  std::vector<std::string> wrong, stopped;
  int runs = 0, right = 0;
  void Add(const std::string& group, bool converged, const std::string& problem, const std::string& run) {
    Count(group, !converged ? 2 : problem.empty() ? 0 : 1, run + (converged && !problem.empty() ? ":" + problem : ""));
  }
  // k: 0 right, 1 wrong, 2 stopped, 3 off the point and saying so.
  void Count(const std::string& group, int k, const std::string& run) {
    ++groups[group][static_cast<std::size_t>(k)];
    ++runs;
    right += k == 0;
    if (k == 1) wrong.push_back(run);
    if (k == 2) stopped.push_back(run);
  }
  void Print() const {
    std::printf("  %-58s right wrong stopped said\n", "");
    for (const auto& g : groups)
      std::printf("  %-58s %5d %5d %7d %4d\n", g.first.c_str(), g.second[0], g.second[1], g.second[2], g.second[3]);
  }
};

// Water with hydrocarbons, aromatics, an alcohol and an ester: the
// free-water and three-phase flashes' systems.
const std::vector<Family>& WaterSystems() {
  static const std::vector<Family> systems = {
      {{"WATER", "TOLUENE"}, {0.5, 0.5}},
      {{"WATER", "1-BUTANOL"}, {0.5, 0.5}},
      {{"WATER", "N-HEXANE", "N-HEPTANE"}, {0.5, 0.25, 0.25}},
      {{"WATER", "BENZENE", "TOLUENE"}, {0.4, 0.3, 0.3}},
      {{"WATER", "ETHYL-ACETATE"}, {0.5, 0.5}},
      {{"WATER", "METHANOL", "TOLUENE"}, {0.4, 0.2, 0.4}},
      {{"WATER", "N-HEXANE"}, {0.5, 0.5}},
  };
  return systems;
}

// A free-water or three-phase answer checked by the test's own equilibrium
// with its tangent-plane tests; the local path and the smooth form within
// their closeness.
std::string CheckMultiphase(qvtest::ModelSystem& s, const Names& comps, const Vector& z, bool freeWater, bool rigorous,
                            bool smooth) {
  const Closeness& close = !rigorous ? kLocal : smooth ? kSmooth : kRigorous;
  return Verify(comps, z, s.Value("T"), s.Value("P"), PhasesOf(s, comps, freeWater), true, freeWater, close);
}

// PROPS_FLASH2W and PROPS_FLASH3 at fixed T and P over seven systems with
// water, 20 to 250 °C, 0.5 to 20 bar and water from 4% to 96% of the feed,
// each run one of the settings in turn: both equation forms, the rigorous
// and the local path, the liquid-liquid check on and off, from the defaults
// and from Raoult's law. The states are drawn by a fixed sequence.
TEST(FlashSweep, MultiphaseEquationFormsReachTheStableState) {
  Outcomes outcomes;
  unsigned long long seed = 12345;
  auto draw = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  const int runs = 1008;
  for (int k = 0; k < runs; ++k) {
    const Family& f = WaterSystems()[static_cast<std::size_t>(k) % WaterSystems().size()];
    const int setting = k / static_cast<int>(WaterSystems().size());
    const bool freeWater = setting % 2 == 1;
    const std::string model = freeWater ? "PROPS_FLASH2W" : "PROPS_FLASH3";
    const std::string basis = (setting / 2) % 2 ? "SmoothEquation" : "Equation";
    const bool rigorous = (setting / 4) % 3 != 2;  // two in three
    const bool raoult = (setting / 12) % 2 == 1;
    const bool check = !freeWater && (setting / 24) % 2 == 1;
    double tmax = 250;
    for (const std::string& c : f.comps) tmax = std::min(tmax, Thermo::Get().Component(c).tmax - 5 - kKelvin);
    const double tC = 20 + (tmax - 20) * draw();
    const double p = 0.5 * std::exp(std::log(40.0) * draw());
    const double water = 0.04 + 0.92 * draw();
    Vector z = f.z;
    for (std::size_t i = 1; i < z.size(); ++i) z[i] *= (1 - water) / (1 - f.z[0]);
    z[0] = water;
    json set = Set(basis, rigorous);
    if (check) set["LLSTABILITYCHECK"] = "On";
    json guess = json::object();
    if (raoult) {
      State st{&f, z, p, tC, {}, ""};
      Vector xr, yr;
      RaoultStart(st, xr, yr);
      guess = {{"VF", 0.5}, {"LF1", 0.5}, {"X1", Each(f.comps, xr)}, {"Y", Each(f.comps, yr)}};
    }
    const json c = {{"model", model},
                    {"components", f.comps},
                    {"set", set},
                    {"fix", {{"T", tC}, {"P", p}, {"Z", Each(f.comps, z)}}},
                    {"guess", guess}};
    qvtest::ModelSystem s(model, c);
    std::string why;
    const bool ok = SolveCase(s, why);
    const std::string problem =
        ok ? CheckMultiphase(s, f.comps, z, freeWater, rigorous, basis == "SmoothEquation") : std::string();
    char run[200];
    std::snprintf(run, sizeof run, "%s %s %s%s %s.. water %.3f, %.2f C, %.3f bar from %s", model.c_str(), basis.c_str(),
                  rigorous ? "rigorous" : "local", check ? " LL check" : "", f.comps[1].c_str(), water, tC, p,
                  raoult ? "Raoult" : "defaults");
    outcomes.Add(model + " " + basis + (rigorous ? " rigorous" : " local") + (check ? " LL" : "") +
                     (raoult ? " from Raoult" : " from defaults"),
                 ok, problem, std::string(run) + (ok ? "" : ": " + why));
  }
  outcomes.Print();
  std::string named;
  for (const std::string& w : outcomes.wrong) named += "\n    " + w;
  EXPECT_TRUE(outcomes.wrong.empty()) << outcomes.wrong.size() << " wrong answers reported as converged" << named;
  std::string stopped;
  for (const std::string& w : outcomes.stopped) stopped += "\n    " + w;
  // Runs this judge takes for right that are no answer now stop, saying
  // why: six of the smooth free-water form from Raoult's law that reached a
  // root with the free water in liquid 1 (solved again, with free water
  // present, that form stops: X2.WATER would pass its bound 1); eight of
  // the smooth three-phase form without the liquid-liquid check that held
  // one liquid as two equal halves where the tangent plane has no other
  // stationary point to hold one absent at (stop "alike"); four of the
  // smooth free-water form with an aqueous liquid 1 where a toluene liquid
  // would form and the procedure form has that liquid in liquid 1 (stop
  // "unstable"). 941 right natively; 940 where the smooth free-water form's
  // liquid 1, held as a second free water, went again at pure water's own
  // point; 935 where the smooth three-phase form's absent liquid started at
  // the present one's own point.
  EXPECT_GE(outcomes.right, 937) << outcomes.right << " of " << outcomes.runs << " right; stopped:" << stopped;
}

// Cases that converged to roots other than the stable state: each must now
// reach the stable state (the test's own equilibrium, and the state's
// temperature where the case leaves it free).
TEST(FlashSweep, RootsThatAreNotTheStableState) {
  struct Case {
    const char* label;
    json c;
    double t;  // the stable state's temperature (°C) where the case solves for it, else NaN
  };
  const double nan = std::nan("");
  const json example = flashtest::Example("flash2w-water-alkanes-tp");
  json ph = {{"model", "PROPS_FLASH2W"},
             {"components", example["components"]},
             {"set", {{"PROPMODE", "Rigorous"}}},
             {"fix", {{"P", 1.0}, {"H", -0.2221711}, {"Z", example["fix"]["Z"]}}}};
  const std::vector<Case> cases = {
      {"water/1-butanol 25 C, LL check",
       {{"model", "PROPS_FLASH3"},
        {"components", {"WATER", "1-BUTANOL"}},
        {"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}}},
        {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.8}, {"1-BUTANOL", 0.2}}}}}},
       nan},
      {"water/toluene 60 C 1 bar, LL check",
       {{"model", "PROPS_FLASH3"},
        {"components", {"WATER", "TOLUENE"}},
        {"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}}},
        {"fix", {{"T", 60.0}, {"P", 1.0}, {"Z", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}}}},
       nan},
      {"free water, water/toluene 25 C from two liquids",
       {{"model", "PROPS_FLASH2W"},
        {"components", {"WATER", "TOLUENE"}},
        {"set", {{"PROPMODE", "Rigorous"}}},
        {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}}},
        {"guess", {{"LF1", 0.5}, {"LF2", 0.5}, {"VF", 0.0}}}},
       nan},
      {"free water, P-H flash of the water-alkanes example", ph, 72.0},
      {"smooth form near all vapour, water/toluene 212 C 20 bar",
       {{"model", "PROPS_FLASH3"},
        {"components", {"WATER", "TOLUENE"}},
        {"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", "SmoothEquation"}, {"LLSTABILITYCHECK", "On"}}},
        {"fix", {{"T", 212.0}, {"P", 20.0}, {"Z", {{"WATER", 0.37}, {"TOLUENE", 0.63}}}}}},
       nan},
      // Started in an n-hexane liquid, where water condenses first: from the
      // two-phase flash's point, and where that flash's one liquid is the
      // n-hexane liquid's, from the stability test's water.
      {"dew point of n-hexane/water",
       {{"model", "PROPS_DEW2"},
        {"components", {"N-HEXANE", "WATER"}},
        {"set", {{"PROPMODE", "Rigorous"}}},
        {"fix", {{"P", 1.01325}, {"Y", {{"N-HEXANE", 0.5}, {"WATER", 0.5}}}}},
        {"guess", {{"X", {{"N-HEXANE", 0.99}, {"WATER", 0.01}}}}}},
       81.7},
      {"dew point of n-hexane/water where the two-phase flash holds the n-hexane liquid",
       {{"model", "PROPS_DEW2"},
        {"components", {"N-HEXANE", "WATER"}},
        {"set", {{"PROPMODE", "Rigorous"}}},
        {"fix", {{"P", 1.0}, {"Y", {{"N-HEXANE", 0.713}, {"WATER", 0.287}}}}},
        {"guess", {{"X", {{"N-HEXANE", 0.99}, {"WATER", 0.01}}}}}},
       68.09},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const std::string model = k.c["model"];
    qvtest::ModelSystem s(model, k.c);
    std::string why;
    ASSERT_TRUE(SolveCase(s, why)) << why;
    const Names comps = k.c["components"];
    Vector z;
    const bool dew = model == "PROPS_DEW2";
    for (const std::string& c : comps) z.push_back(k.c["fix"][dew ? "Y" : "Z"][c]);
    if (!std::isnan(k.t)) {
      EXPECT_NEAR(s.Value("T"), k.t, 0.5);
    }
    // The equation forms start from their procedure form; the dew point
    // reached a root that is not the stable state and was solved again
    // from the two-phase flash's point where that is stable, else from the
    // phase the stability test found, and says so.
    const qvhost::CaseSolve& solve = s.LastSolve();
    if (dew) {
      EXPECT_EQ(solve.restartedFrom,
                k.c["fix"]["P"] == 1.0 ? "the stability test's phase" : "the two-phase flash at VF 1");
      ASSERT_FALSE(solve.warnings.empty());
      EXPECT_NE(solve.warnings.front().find("a liquid would form"), std::string::npos) << solve.warnings.front();
    } else {
      EXPECT_TRUE(solve.start.used) << solve.start.note;
      EXPECT_EQ(solve.start.from, k.c["fix"].contains("H") ? "ProcedurePH" : "Procedure");
    }
    if (dew) {
      // The vapour at its dew point: the incipient liquid in equilibrium,
      // no other liquid below it.
      const std::vector<Phase> phases = {{"vapour", true, 1.0, z}, {"liquid", false, 0.0, Composition(s, "X", comps)}};
      EXPECT_EQ(Verify(comps, z, s.Value("T"), s.Value("P"), phases, true, false), "");
      continue;
    }
    const bool freeWater = model == "PROPS_FLASH2W";
    EXPECT_EQ(CheckMultiphase(s, comps, z, freeWater, true, k.c["set"].contains("FLASHBASIS")), "");
  }
}

// A procedure form that fails leaves the equation form its defaults, and
// the result says why: an enthalpy no state at that pressure has.
TEST(FlashSweep, AFailedProcedureFormLeavesTheDefaults) {
  qvtest::ModelSystem s("PROPS_FLASH2",
                        {{"model", "PROPS_FLASH2"},
                         {"components", {"BENZENE", "TOLUENE"}},
                         {"set", {{"PROPMODE", "Rigorous"}}},
                         {"fix", {{"P", 1.0}, {"H", 50.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}});
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_FALSE(s.Solve().converged);
  const qvhost::ProcedureStart& start = s.LastSolve().start;
  EXPECT_EQ(start.from, "ProcedurePH");
  EXPECT_FALSE(start.used);
  EXPECT_TRUE(start.started.empty());
  EXPECT_NE(start.note.find("did not converge"), std::string::npos) << start.note;
  ASSERT_FALSE(s.LastSolve().warnings.empty());
  EXPECT_NE(s.LastSolve().warnings.front().find("did not start from the ProcedurePH form"), std::string::npos);
}

// ---- specifications and starts of the free-water and three-phase forms -----------

// Water with one to five other components.
const std::vector<Family>& SpecificationSystems() {
  static const std::vector<Family> systems = {
      {{"WATER", "TOLUENE"}, {0.5, 0.5}},
      {{"WATER", "N-HEXANE", "N-HEPTANE"}, {0.3, 0.28, 0.42}},
      {{"WATER", "BENZENE", "TOLUENE"}, {0.4, 0.3, 0.3}},
      {{"WATER", "ETHANOL", "BENZENE", "TOLUENE"}, {0.4, 0.1, 0.25, 0.25}},
      {{"WATER", "ETHANOL", "BENZENE", "TOLUENE", "N-HEPTANE"}, {0.3, 0.1, 0.15, 0.2, 0.25}},
      {{"WATER", "METHANOL", "BENZENE", "TOLUENE", "N-HEXANE", "N-HEPTANE"}, {0.3, 0.1, 0.15, 0.15, 0.15, 0.15}},
  };
  return systems;
}

// What a case fixes besides Z: a dew or bubble point by VFR with P or T,
// the same by VF at its bound (a line of solutions, no answer), a vapour
// fraction, an enthalpy, or T and P.
enum Specification {
  kDewT,
  kBubbleT,
  kDewP,
  kBubbleP,
  kLooseDew,
  kLooseBubble,
  kVapourFraction,
  kEnthalpy,
  kTP,
  kSpecs
};
const char* const kSpecNames[] = {"P-VFR 1", "P-VFR 0", "T-VFR 1", "T-VFR 0", "P-VF 1", "T-VF 0", "P-VF", "P-H", "T-P"};
bool SaturationSpec(int spec) { return spec <= kBubbleP; }
bool LooseSpec(int spec) { return spec == kLooseDew || spec == kLooseBubble; }
bool DewSpec(int spec) { return spec == kDewT || spec == kDewP || spec == kLooseDew; }

// The starts: the defaults, Raoult's law, and the answer with each phase
// given another's composition (the vapour and liquid 1 swapped; every
// phase moved on by one).
enum Start { kDefaults, kRaoult, kSwapped, kRotated, kStarts };
const char* const kStartNames[] = {"defaults", "Raoult", "swapped", "rotated"};

// A procedure form's answer: the state and its phases.
struct Routine {
  bool solved = false;
  std::string why;
  std::map<std::string, double> value;  // T, P, VF, LF1, LF2, H
  std::map<std::string, Vector> phase;  // Y, X1, X2
  std::vector<Phase> phases;
  std::string problem;  // what the test's own equilibrium finds wrong with it
};

// G/RT of an answer's phases (pure liquids the standard state).
double Gibbs(const Names& comps, double tC, double p, const std::vector<Phase>& phases) {
  double g = 0;
  for (const Phase& ph : phases) {
    if (!(ph.fraction > 0)) continue;
    const Vector mu =
        ph.vapour ? VapourPotential(comps, ph.x, tC + kKelvin, p) : LiquidPotential(comps, ph.x, tC + kKelvin);
    for (std::size_t i = 0; i < comps.size(); ++i) g += ph.fraction * ph.x[i] * mu[i];
  }
  return g;
}

// S/R of an answer's phases per mole of feed, up to a constant of the feed:
// S = (H - G) / T with the routines' enthalpies (the pure liquids mixed
// ideally, the vapour an ideal gas, the pure liquid the vapour less its
// heat of vaporisation) and G as the K-values state it. At one P and H the
// stable state has the highest, whatever its temperature.
double Entropy(const Names& comps, double tC, double p, const std::vector<Phase>& phases) {
  const double t = tC + kKelvin;
  double s = -Gibbs(comps, tC, p, phases);
  for (const Phase& ph : phases) {
    if (!(ph.fraction > 0)) continue;
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const Pure& c = Thermo::Get().Component(comps[i]);
      const double tr = t / c.hvapTc;
      const double hvap =
          tr < 1 ? c.hvap[0] * std::pow(1 - tr, c.hvap[1] + tr * (c.hvap[2] + tr * c.hvap[3])) / (kGas * t) : 0.0;
      // The ideal gas's S/R from Cp/R over T, the saturated liquid's at
      // its vapour pressure less the heat of vaporisation.
      const double gas =
          c.cp[0] * std::log(t) + t * (c.cp[1] + t * (c.cp[2] / 2 + t * (c.cp[3] / 3 + t * c.cp[4] / 4)));
      const double liquid = gas - LnPsat(comps[i], t) - hvap;
      s += ph.fraction * ph.x[i] * (liquid + (ph.vapour ? hvap : 0.0));
    }
  }
  return s;
}

double SaturationSum(const Names& comps, double tC, double p, const std::vector<Phase>& phases, bool dew,
                     bool freeWater);
std::string OrganicLiquidMissing(const Names& comps, double tC, const std::vector<Phase>& phases);

// The procedure form `basis` of the feed at `fix` (Z and two of T, P, VF),
// solved and judged.
Routine ByProcedure(const std::string& model, const Names& comps, const Vector& z, const json& fix,
                    const std::string& basis) {
  Routine r;
  qvtest::ModelSystem s(model, {{"model", model},
                                {"components", comps},
                                {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
                                {"fix", fix}});
  r.solved = SolveCase(s, r.why);
  if (!r.solved) return r;
  for (const char* v : {"T", "P", "VF", "LF1", "LF2", "H"}) r.value[v] = s.Value(v);
  for (const char* ph : {"Y", "X1", "X2"}) r.phase[ph] = Composition(s, ph, comps);
  const bool freeWater = model == "PROPS_FLASH2W";
  r.phases = PhasesOf(s, comps, freeWater);
  r.problem = CheckMultiphase(s, comps, z, freeWater, true, false);
  if (freeWater) r.problem += OrganicLiquidMissing(comps, r.value["T"], r.phases);
  const double vf = fix.contains("VF") ? fix.at("VF").get<double>() : 0.5;
  if (vf == 0 || vf == 1) {
    const double sum = SaturationSum(comps, r.value["T"], r.value["P"], r.phases, vf == 1, freeWater);
    if (!(std::fabs(sum - 1) <= 3e-4)) r.problem += " not at the saturation point (" + std::to_string(sum) + ");";
  }
  return r;
}

// At a dew point (the vapour alone present) the largest Σ W of a liquid
// trial against the vapour, pure water's activity there with free water; at
// a bubble point Σ y of the vapour the present liquid would form. Both are
// 1 at the point and below 1 beyond it.
double SaturationSum(const Names& comps, double tC, double p, const std::vector<Phase>& phases, bool dew,
                     bool freeWater) {
  const double t = tC + kKelvin;
  if (dew) {
    const Vector mu = VapourPotential(comps, phases[0].x, t, p);
    const Vector none(comps.size(), 0.0);
    const double any = LiquidTrial(comps, mu, t, none);
    if (!freeWater) return any;
    // With free water the first liquid may be pure water, or (as the
    // routine has it) water with the traces it dissolves, which forms a
    // little before: either is the point.
    Vector skip = none;
    double water = 0;
    for (std::size_t i = 0; i < comps.size(); ++i)
      if (comps[i] == "WATER") water = std::exp(mu[i]), skip[i] = 1;
    const double pure = std::max(water, LiquidTrial(comps, mu, t, skip));
    return std::fabs(any - 1) < std::fabs(pure - 1) ? any : pure;
  }
  const Phase& liquid = phases[1].fraction > 1e-6 ? phases[1] : phases[2];
  const Vector mu = LiquidPotential(comps, liquid.x, t);
  double s = 0;
  for (std::size_t i = 0; i < comps.size(); ++i) s += std::exp(mu[i] - std::log(p * 1e5) + LnPsat(comps[i], t));
  return s;
}

// With free water, a first liquid of nearly pure water is a second free
// water in the organic liquid's place: trials rich in the others find that
// liquid when it would form. (Verify looks for it only where liquid 1 is
// absent; a first liquid of water with an alcohol is no duplicate.)
std::string OrganicLiquidMissing(const Names& comps, double tC, const std::vector<Phase>& phases) {
  Vector skip(comps.size(), 0.0);
  std::size_t water = 0;
  for (std::size_t i = 0; i < comps.size(); ++i)
    if (comps[i] == "WATER") skip[i] = 1, water = i;
  if (!(phases[1].fraction > 1e-6 && phases[1].x[water] > 0.99)) return "";
  const Vector mu = LiquidPotential(comps, phases[1].x, tC + kKelvin);
  const double sum = LiquidTrial(comps, mu, tC + kKelvin, skip);
  return sum > 1 + 1e-4 ? " liquid 1 is water and the organic liquid is missing (" + std::to_string(sum) + ");" : "";
}

// What is wrong with an answer to `spec` (empty: none): the test's own
// equilibrium and stability, the saturation where VFR asks for it, and the
// procedure form's answer, T within 0.01 K, P within 1e-4 of itself, the
// phase fractions within 1e-5. SmoothEquation's phases change over a width
// of about the root of FLASHSMOOTHTOL: its point lies that far inside (T
// within 0.1 K, P within 1e-3, fractions within 1e-3). `offSaid`: a
// smooth form's dew or bubble point the host says lies off the procedure
// form's, judged as its smoothing leaves it (the forming phase's fraction
// about the root of 250 FLASHSMOOTHTOL: T within 2 K, P within 2e-2,
// fractions within 3e-2).
std::string JudgeSpecification(qvtest::ModelSystem& s, const Names& comps, const Vector& z, bool freeWater, bool smooth,
                               int spec, const Routine& ref, bool offSaid = false) {
  const std::vector<Phase> phases = PhasesOf(s, comps, freeWater);
  std::string problem = CheckMultiphase(s, comps, z, freeWater, true, smooth);
  const double tC = s.Value("T"), p = s.Value("P");
  if (freeWater) problem += OrganicLiquidMissing(comps, tC, phases);
  char text[200];
  if (SaturationSpec(spec)) {
    const bool dew = DewSpec(spec);
    const double sum = SaturationSum(comps, tC, p, phases, dew, freeWater);
    if (!(std::fabs(sum - 1) <= (offSaid ? 5e-2 : smooth ? 1e-2 : 3e-4))) {
      std::snprintf(text, sizeof text, " not a %s point (%.6f);", dew ? "dew" : "bubble", sum);
      problem += text;
    }
  }
  if (!ref.solved || !ref.problem.empty()) return problem;
  // At one P and H, an answer that holds by the test's own equilibrium at
  // an entropy no lower than the procedure form's is the nearer to the
  // stable state: a free-water flash has roots with the aqueous or the
  // organic liquid in liquid 1, and the procedure form may end on the one
  // of lower entropy, another temperature.
  const bool higher = spec == kEnthalpy && problem.empty() &&
                      Entropy(comps, tC, p, phases) >= Entropy(comps, ref.value.at("T"), p, ref.phases) - 1e-9;
  // With free water, a first liquid of nearly pure water where no organic
  // liquid forms stands for the free water, and the reverse: the water's
  // dissolved traces then move the point (by some 0.02 K at 1 bar, 0.17 K
  // with 0.18% of aromatics at 263 C) and the fractions (VF, the liquids'
  // sum) by up to 2e-3.
  const double lf1 = s.Value("LF1"), lf2 = s.Value("LF2");
  const double r1 = ref.value.at("LF1"), r2 = ref.value.at("LF2");
  std::size_t w = 0;
  while (comps[w] != "WATER") ++w;
  const bool waterFirst = freeWater && ((lf1 > 1e-6 && phases[1].x[w] > 0.99) ||
                                        (ref.phases[1].x[w] > 0.99 && (r1 > 1e-6 || SaturationSpec(spec))));
  if (spec == kDewP || spec == kBubbleP) {
    const double tolerance = offSaid ? 2e-2 : waterFirst ? 5e-4 : smooth ? 1e-3 : 1e-4;
    if (!(std::fabs(p - ref.value.at("P")) <= tolerance * ref.value.at("P"))) {
      std::snprintf(text, sizeof text, " P %.8g, not %.8g;", p, ref.value.at("P"));
      problem += text;
    }
  } else if (!higher && !(std::fabs(tC - ref.value.at("T")) <=
                          (offSaid      ? 2.0
                           : waterFirst ? std::max(0.05, 200 * (1 - std::min(phases[1].x[w], ref.phases[1].x[w])))
                           : smooth     ? 0.1
                                        : 0.01))) {
    std::snprintf(text, sizeof text, " T %.6f, not %.6f;", tC, ref.value.at("T"));
    problem += text;
  }
  // The three-phase flash's two liquids are alike: either may hold either.
  const bool exchanged =
      !freeWater && std::fabs(lf1 - r2) + std::fabs(lf2 - r1) < std::fabs(lf1 - r1) + std::fabs(lf2 - r2);
  double tolerance = offSaid ? 3e-2 : smooth ? 1e-3 : 1e-5;
  std::vector<std::pair<std::string, std::pair<double, double>>> fractions = {
      {"VF", {s.Value("VF"), ref.value.at("VF")}}};
  if (waterFirst) {
    tolerance = std::max(tolerance, 2e-3);
    fractions.push_back({"LF1 + LF2", {lf1 + lf2, r1 + r2}});
  } else {
    fractions.push_back({"LF1", {lf1, exchanged ? r2 : r1}});
    fractions.push_back({"LF2", {lf2, exchanged ? r1 : r2}});
  }
  std::string apart;
  for (const auto& f : fractions)
    if (!(std::fabs(f.second.first - f.second.second) <= tolerance)) {
      std::snprintf(text, sizeof text, " %s %.6g, not %.6g;", f.first.c_str(), f.second.first, f.second.second);
      apart += text;
    }
  // Where the test's equilibrium finds both answers stable (free water, or
  // a first liquid of nearly pure water; a binary's three phases, whose
  // amounts at its three-phase point are a line; a nearly pure feed at its
  // boiling point), the lower Gibbs energy decides. The smooth form's
  // phase existence raises it by about FLASHSMOOTHTOL/4 a phase.
  if (!apart.empty() && problem.empty() && std::fabs(tC - ref.value.at("T")) <= 1e-6 &&
      std::fabs(p - ref.value.at("P")) <= 1e-9 * p &&
      Gibbs(comps, tC, p, phases) <= Gibbs(comps, tC, p, ref.phases) + (smooth ? 1e-6 : 1e-9))
    apart.clear();
  if (higher) apart.clear();
  problem += apart;
  // Two liquids alike: the one liquid split anyhow between them. The
  // smooth form leaves an absent liquid a share (its fraction times its
  // factor is FLASHSMOOTHTOL/4): there a liquid under 1e-3 is absent.
  const double present = smooth ? 1e-3 : 1e-6;
  if (!freeWater && lf1 > present && lf2 > present) {
    double distance = 0;
    for (std::size_t i = 0; i < comps.size(); ++i)
      distance = std::max(distance, std::fabs(phases[1].x[i] - phases[2].x[i]));
    if (distance < 1e-4) problem += " two identical liquids;";
  }
  return problem;
}

// A start of `kind` from the procedure form's answer at temperature `tC`:
// phases (compositions and fractions) exchanged, and T or P where the case
// leaves it free.
json StartOf(int kind, const Family& f, const Vector& z, double tC, double p, const Routine& ref, const json& fix) {
  if (kind == kDefaults) return json::object();
  if (kind == kRaoult) {
    State st{&f, z, p, tC, {}, ""};
    Vector xr, yr;
    RaoultStart(st, xr, yr);
    return {{"X1", Each(f.comps, xr)}, {"Y", Each(f.comps, yr)}};
  }
  json g = json::object();
  const Vector& y = ref.phase.at("Y");
  const Vector& x1 = ref.phase.at("X1");
  const Vector& x2 = ref.phase.at("X2");
  g["Y"] = Each(f.comps, x1);
  g["X1"] = Each(f.comps, kind == kSwapped ? y : x2);
  g["X2"] = Each(f.comps, kind == kSwapped ? x2 : y);
  for (const char* v : {"T", "P"})
    if (!fix.contains(v)) g[v] = ref.value.at(v);
  // The fractions go with the compositions.
  const double vf = ref.value.at("VF"), lf1 = ref.value.at("LF1"), lf2 = ref.value.at("LF2");
  const double fractions[] = {lf1, kind == kSwapped ? vf : lf2, kind == kSwapped ? lf2 : vf};
  const char* names[] = {"VF", "LF1", "LF2"};
  for (int i = 0; i < 3; ++i)
    if (!fix.contains(names[i])) g[names[i]] = fractions[i];
  return g;
}

// Water with ethanol, aromatics and n-heptane, water a trace: the issue's
// five-component dew and bubble points.
const Family& DryFive() {
  static const Family f{{"WATER", "ETHANOL", "BENZENE", "TOLUENE", "N-HEPTANE"},
                        Normalised({1e-5, 0.1429, 0.2143, 0.2857, 0.3571})};
  return f;
}

// Whether the last solve of `s` warned with a text that begins `prefix`.
bool Warned(const qvtest::ModelSystem& s, const std::string& prefix) {
  for (const std::string& w : s.LastSolve().warnings)
    if (w.rfind(prefix, 0) == 0) return true;
  return false;
}

// PROPS_FLASH2W and PROPS_FLASH3, both equation forms, rigorous, over water
// with one to five other components, 0.05 to 60 bar, water from a trace to
// 96% of the feed: dew and bubble points by VFR, the same by VF at its
// bound (a line of answers: the run stops "undetermined" or ends at the
// point), P-VF, P-H and T-P, each from the defaults, Raoult's law and the
// answer with its phases exchanged. Each answer is judged by the test's own
// equilibrium and against the procedure form's (ProcedurePV or ProcedureTV
// at the same state, also judged); the runs are counted right, wrong
// (converged elsewhere) or stopped. The Equation form must report no wrong
// answer as converged, and from every start reach 95% of the dew and
// bubble points. SmoothEquation must report no wrong answer either, but
// its VFR row is met inside the two-phase region (an absent liquid's
// factor times the other's, scaled by 1000, stands in for the smoothed
// fraction): where that lies off the procedure form's point the host says
// so, and the run counts as "said" when the smoothing accounts for it.
// QV_FLASH_SWEEP_RUNS sets the number of runs (288: each form,
// specification and start twice, over the six systems).
TEST(FlashSweep, MultiphaseSpecificationsAndStarts) {
  const char* given = std::getenv("QV_FLASH_SWEEP_RUNS");
  const int runs = given != nullptr ? std::atoi(given) : 288;
  Outcomes outcomes, references;
  // By basis (Equation, SmoothEquation) and start (the users' own, or
  // phases exchanged): dew and bubble points by VFR and how many were
  // right, those by VF at its bound and how they ended, the wrong answers
  // reported as converged.
  struct Counts {
    int runs = 0, saturation = 0, saturationRight = 0, saturationSaid = 0, loose = 0, undetermined = 0, atThePoint = 0;
    std::vector<std::string> wrong;
  } counts[2][2];
  std::vector<std::string> uncaused;
  unsigned long long seed = 52;
  auto draw = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  const int combinations = 2 * 2 * kSpecs * kStarts;
  for (int k = 0; k < runs; ++k) {
    const int combination = k % combinations;
    const int start = combination % kStarts;
    const int spec = (combination / kStarts) % kSpecs;
    const bool smooth = (combination / (kStarts * kSpecs)) % 2 == 1;
    const bool freeWater = combination / (2 * kStarts * kSpecs) == 1;
    const Family& f =
        SpecificationSystems()[static_cast<std::size_t>(k + k / combinations) % SpecificationSystems().size()];
    const double p = 0.05 * std::exp(std::log(1200.0) * draw());
    const double u = draw();
    const double water = u < 0.125 ? 1e-5 : 0.04 + 0.92 * draw();
    const double vfDrawn = 0.1 + 0.8 * draw();
    const std::string model = freeWater ? "PROPS_FLASH2W" : "PROPS_FLASH3";
    const std::string basis = smooth ? "SmoothEquation" : "Equation";
    Vector z = f.z;
    for (std::size_t i = 1; i < z.size(); ++i) z[i] *= (1 - water) / (1 - f.z[0]);
    z[0] = water;
    // The state: the procedure form at P and a vapour fraction; the
    // specifications that fix T take its temperature.
    const double vf = LooseSpec(spec) || SaturationSpec(spec) ? (DewSpec(spec) ? 1.0 : 0.0) : vfDrawn;
    const json at = {{"P", p}, {"VF", vf}, {"Z", Each(f.comps, z)}};
    const Routine state = ByProcedure(model, f.comps, z, at, "ProcedurePV");
    char run[240];
    std::snprintf(run, sizeof run, "%s %s %s from %s, %s.. water %.3g, %.6g bar, VF %.3g", model.c_str(), basis.c_str(),
                  kSpecNames[spec], kStartNames[start], f.comps[1].c_str(), water, p, vf);
    const std::string atVF = vf == 1 ? "1" : vf == 0 ? "0" : "x";
    references.Add(model + " ProcedurePV at VF " + atVF, state.solved, state.problem,
                   std::string(run) + ": " + state.why);
    if (!state.solved) continue;  // no state to judge the run by
    const double tC = state.value.at("T");
    Routine ref = state;
    json fix = {{"Z", Each(f.comps, z)}};
    switch (spec) {
      case kDewT:
      case kBubbleT:
        fix["P"] = p, fix["VFR"] = vf;
        break;
      case kDewP:
      case kBubbleP:
        fix["T"] = tC, fix["VFR"] = vf;
        ref = ByProcedure(model, f.comps, z, {{"T", tC}, {"VF", vf}, {"Z", Each(f.comps, z)}}, "ProcedureTV");
        references.Add(model + " ProcedureTV at VF " + atVF, ref.solved, ref.problem,
                       std::string(run) + ": " + ref.why);
        break;
      case kLooseDew:
        fix["P"] = p, fix["VF"] = 1.0;
        break;
      case kLooseBubble:
        fix["T"] = tC, fix["VF"] = 0.0;
        break;
      case kVapourFraction:
        fix["P"] = p, fix["VF"] = vf;
        break;
      case kEnthalpy:
        fix["P"] = p, fix["H"] = state.value.at("H");
        break;
      default:
        fix["T"] = tC, fix["P"] = p;
    }
    const json c = {{"model", model},
                    {"components", f.comps},
                    {"set", Set(basis, true)},
                    {"fix", fix},
                    {"guess", StartOf(start, f, z, tC, p, state, fix)}};
    qvtest::ModelSystem s(model, c);
    std::string why;
    const bool ok = SolveCase(s, why);
    // What the host tried besides: the start it took, a second solve.
    for (const std::string& w : s.LastSolve().warnings) why += " [" + w + "]";
    if (!ok && (!s.Ok() || s.LastSolve().result.message.empty())) uncaused.push_back(std::string(run) + ": " + why);
    ++counts[smooth][start >= kSwapped].runs;
    const std::string group = model + " " + basis + " " + kSpecNames[spec] + " from " + kStartNames[start];
    if (LooseSpec(spec)) {
      // Every state past the point solves these equations: the run stops
      // "undetermined", or, started at the point's end of that line, ends
      // there (the phase factors that would move it are held at 0).
      Counts& n = counts[smooth][start >= kSwapped];
      ++n.loose;
      const bool named = !ok && s.LastSolve().result.stop == qvhost::Stop::kUndetermined;
      n.undetermined += named;
      std::string problem =
          ok ? JudgeSpecification(s, f.comps, z, freeWater, smooth, spec == kLooseDew ? kDewT : kBubbleP, ref) : "";
      n.atThePoint += ok && problem.empty();
      char at[120];
      std::snprintf(at, sizeof at, ": converged at %.4f C, %.6g bar, VF %.4g:", s.Value("T"), s.Value("P"),
                    s.Value("VF"));
      const int kind = ok ? (problem.empty() ? 0 : 1) : named ? 0 : 2;
      outcomes.Count(group, kind, std::string(run) + (ok ? at + problem : ": " + why));
      if (kind == 1) n.wrong.push_back(std::string(run) + at + problem);
      continue;
    }
    const std::string problem = ok ? JudgeSpecification(s, f.comps, z, freeWater, smooth, spec, ref) : "";
    // The smooth form's dew or bubble point off the procedure form's, as
    // the host says, where the smoothing leaves it.
    const bool said = ok && !problem.empty() && Warned(s, "the SmoothEquation form's ") &&
                      JudgeSpecification(s, f.comps, z, freeWater, smooth, spec, ref, true).empty();
    if (said)
      outcomes.Count(group, 3, run);
    else
      outcomes.Add(group, ok, problem, std::string(run) + (ok ? "" : ": " + why));
    Counts& n = counts[smooth][start >= kSwapped];
    if (ok && !problem.empty() && !said) n.wrong.push_back(std::string(run) + ":" + problem);
    if (SaturationSpec(spec)) {
      ++n.saturation;
      n.saturationRight += ok && problem.empty();
      n.saturationSaid += said;
    }
  }
  std::printf("  the procedure forms' answers (the states)\n");
  references.Print();
  std::printf("  the equation forms\n");
  outcomes.Print();
  std::string stopped;
  for (const std::string& w : outcomes.stopped) stopped += "\n    " + w;
  for (int smooth = 0; smooth < 2; ++smooth)
    for (int exchanged = 0; exchanged < 2; ++exchanged) {
      const Counts& n = counts[smooth][exchanged];
      const std::string label =
          std::string(smooth ? "SmoothEquation" : "Equation") + (exchanged ? " from phases exchanged" : "");
      std::printf(
          "  %s: dew and bubble points by VFR %d of %d right, %d off and said; by VF at its bound %d of %d stop "
          "undetermined, %d end at the point; %zu wrong\n",
          label.c_str(), n.saturationRight, n.saturation, n.saturationSaid, n.undetermined, n.loose, n.atThePoint,
          n.wrong.size());
      SCOPED_TRACE(label);
      std::string named;
      for (const std::string& w : n.wrong) named += "\n    " + w;
      EXPECT_TRUE(n.wrong.empty()) << n.wrong.size() << " wrong answers reported as converged" << named;
      if (smooth) {
        // Its points lie where its smoothing puts them, said where that is
        // off the procedure form's; where it holds one liquid as two alike
        // or cannot hold the free water it stops, saying so. 25 and 28 of
        // 32 natively and under the other-libm seeds 0 to 15 (81% to 84% of
        // the full sweep's): the floor leaves a run below.
        EXPECT_GE(n.saturationRight + n.saturationSaid, 0.75 * n.saturation) << "stopped:" << stopped;
        continue;
      }
      EXPECT_GE(n.saturationRight, 0.95 * n.saturation) << "stopped:" << stopped;
      // From phases exchanged a run by VF at its bound may also stop on
      // the way, with its cause.
      if (!exchanged) {
        EXPECT_EQ(n.undetermined + n.atThePoint, n.loose) << "stopped:" << stopped;
      }
    }
  EXPECT_TRUE(uncaused.empty()) << uncaused.front();
  std::string named;
  for (const std::string& w : references.wrong) named += "\n    " + w;
  EXPECT_TRUE(references.wrong.empty()) << named;
}

// Users' own starts of the free-water and three-phase Equation forms, by
// T-P and P-H, on both paths: every phase's composition given, from
// Raoult's law (the vapour and liquid 1, liquid 2 pure water) or from the
// answer with its phases exchanged (the vapour and liquid 1 swapped; every
// phase moved on by one), over water with one to five others (acetone and
// ethyl acetate among them), 0.05 to 60 bar. A start may lead to another
// root, which the host must not report as converged: each answer is judged
// by the test's own equilibrium and against the procedure form's.
// QV_FLASH_USER_STARTS_RUNS sets the number of runs (72: each combination
// three times).
TEST(FlashSweep, UsersStartsReachTheStableState) {
  const char* given = std::getenv("QV_FLASH_USER_STARTS_RUNS");
  const int runs = given != nullptr ? std::atoi(given) : 72;
  std::vector<Family> systems = SpecificationSystems();
  systems.push_back({{"WATER", "ACETONE", "BENZENE", "TOLUENE"}, {0.65, 0.1661, 0.0575, 0.1264}});
  systems.push_back({{"WATER", "ETHYL-ACETATE", "ETHANOL", "N-HEPTANE"}, Normalised({0.65, 0.0953, 0.1511, 0.1037})});
  Outcomes outcomes;
  // A run: the state the procedure form gives the feed at P and a vapour
  // fraction, solved again by T-P or P-H from a start of the user's.
  auto run = [&](int start, int spec, bool rigorous, bool freeWater, const Family& f, double p, double water,
                 double vf) {
    const std::string model = freeWater ? "PROPS_FLASH2W" : "PROPS_FLASH3";
    Vector z = f.z;
    for (std::size_t i = 1; i < z.size(); ++i) z[i] *= (1 - water) / (1 - f.z[0]);
    z[0] = water;
    const Routine state =
        ByProcedure(model, f.comps, z, {{"P", p}, {"VF", vf}, {"Z", Each(f.comps, z)}}, "ProcedurePV");
    if (!state.solved || !state.problem.empty()) return false;  // no state to judge the run by
    const double tC = state.value.at("T");
    json fix = {{"Z", Each(f.comps, z)}, {"P", p}};
    if (spec == kTP)
      fix["T"] = tC;
    else
      fix["H"] = state.value.at("H");
    json guess = StartOf(start, f, z, tC, p, state, fix);
    if (start == kRaoult) {
      Vector pure(f.comps.size(), 0.0);
      pure[0] = 1.0;
      guess["X2"] = Each(f.comps, pure);
      guess["VF"] = 0.5;
      if (spec == kEnthalpy) guess["T"] = tC + 5.0;
    }
    const json c = {
        {"model", model}, {"components", f.comps}, {"set", Set("Equation", rigorous)}, {"fix", fix}, {"guess", guess}};
    char text[200];
    std::snprintf(text, sizeof text, "%s %s %s from %s, %s.. water %.3g, %.6g bar, %.4f C", model.c_str(),
                  rigorous ? "rigorous" : "local", kSpecNames[spec], kStartNames[start], f.comps[1].c_str(), water, p,
                  tC);
    qvtest::ModelSystem s(model, c);
    std::string why;
    const bool ok = SolveCase(s, why);
    const std::string problem = ok ? JudgeSpecification(s, f.comps, z, freeWater, false, spec, state) : "";
    outcomes.Add(model + (rigorous ? " rigorous " : " local ") + kSpecNames[spec] + " from " + kStartNames[start], ok,
                 problem, std::string(text) + (ok ? "" : ": " + why));
    return true;
  };
  const int starts[] = {kRaoult, kSwapped, kRotated};
  unsigned long long seed = 58;
  auto draw = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (int k = 0; k < runs; ++k) {
    const int start = starts[k % 3];
    const int spec = (k / 3) % 2 == 0 ? kTP : kEnthalpy;
    const bool rigorous = (k / 6) % 2 == 0;
    const bool freeWater = (k / 12) % 2 == 0;
    const Family& f = systems[static_cast<std::size_t>(k + k / 24) % systems.size()];
    const double p = 0.05 * std::exp(std::log(1200.0) * draw());
    const double water = 0.04 + 0.92 * draw();
    const double vf = 0.05 + 0.9 * draw();
    run(start, spec, rigorous, freeWater, f, p, water, vf);
  }
  // States once wrong in the large run. A free-water flash whose liquid 1
  // can be the aqueous or the organic liquid has a root of each: by T-P
  // the answer kept the procedure form's mixed liquid beside free water,
  // at a higher Gibbs energy than the vapour over the aqueous liquid that
  // the start reached; by P-H the aqueous root, 1.4 K below the procedure
  // form's ProcedurePV state, has the higher entropy.
  struct Fixed {
    int start, spec;
    bool rigorous;
    std::size_t system;
    double p, water, vf;
  };
  const Fixed fixed[] = {
      {kRotated, kTP, true, 7, 7.5334350273718726, 0.50856370630312475, 0.44272668115269864},
      {kSwapped, kEnthalpy, false, 4, 10.27089666220164, 0.70499208113036183, 0.57210730406823396},
  };
  for (const Fixed& x : fixed)
    EXPECT_TRUE(run(x.start, x.spec, x.rigorous, true, systems[x.system], x.p, x.water, x.vf))
        << "no state at " << x.p << " bar";
  outcomes.Print();
  std::string named;
  for (const std::string& w : outcomes.wrong) named += "\n    " + w;
  EXPECT_TRUE(outcomes.wrong.empty()) << outcomes.wrong.size() << " wrong answers reported as converged" << named;
  EXPECT_GT(outcomes.runs, runs / 2);
}

// Cases once reported as converged where they were no answer: dew and
// bubble points by VF at its bound (a line of solutions) must stop
// "undetermined" and name VFR; the same points by VFR reach the procedure
// form's; free water in liquid 1's place from a swapped or Raoult's-law
// start must end at the stable state; a liquid split that does not split
// must not report two identical liquids.
TEST(FlashSweep, CasesOnceReportedAsConverged) {
  const Family& dry = DryFive();
  const Names& five = dry.comps;
  const Family wet{five, {0.5, 0.0714, 0.1071, 0.1429, 0.1786}};
  const Family alkanes{{"WATER", "N-HEXANE", "N-HEPTANE"}, {0.3, 0.28, 0.42}};
  const Family hexane{{"WATER", "N-HEXANE"}, {0.71, 0.29}};
  const Family aromatics{{"WATER", "BENZENE", "TOLUENE"}, {0.4, 0.3, 0.3}};
  // An aqueous liquid 1 with its ethanol, the organic liquid left to form:
  // no place for it, so once only a warning, where the procedure form puts
  // it in liquid 1 and the water in its own place.
  const Family aqueous{five, Normalised({0.496, 0.072, 0.108, 0.144, 0.18})};
  // Mostly water, the aromatics' liquid forming first at the bubble point:
  // the procedure form from the swapped start's fractions left VFACTOR
  // loose and there was no second try.
  const Family wetAromatics{{"WATER", "BENZENE", "TOLUENE"}, Normalised({0.7940906, 0.1029547, 0.1029547})};
  // An aqueous liquid 1 with its methanol at 41.4 C where the procedure
  // form has the same fractions at 76.3 C.
  const Family methanol{{"WATER", "METHANOL", "BENZENE", "TOLUENE", "N-HEXANE", "N-HEPTANE"},
                        Normalised({0.1766623, 0.1176197, 0.1764295, 0.1764295, 0.1764295, 0.1764295})};
  auto procedure = [](const std::string& model, const Family& f, const json& fix, const char* basis) {
    json at = fix;
    at["Z"] = Each(f.comps, f.z);
    Routine r = ByProcedure(model, f.comps, f.z, at, basis);
    EXPECT_TRUE(r.solved && r.problem.empty()) << model << " " << basis << ": " << r.why << r.problem;
    return r;
  };
  const Routine dew3 = procedure("PROPS_FLASH3", dry, {{"P", 60.0}, {"VF", 1.0}}, "ProcedurePV");
  const Routine bubble2w = procedure("PROPS_FLASH2W", dry, {{"P", 60.0}, {"VF", 0.0}}, "ProcedurePV");
  ASSERT_TRUE(dew3.solved && bubble2w.solved);
  EXPECT_NEAR(dew3.value.at("T"), 321.74, 0.01);
  struct Case {
    const char* label;
    std::string model;
    const Family* f;
    int spec;
    json fix;  // besides Z
    int start;
  };
  const double dewT = dew3.value.at("T"), bubbleT = bubble2w.value.at("T");
  const std::vector<Case> cases = {
      {"three-phase dew point at 60 bar by VF 1",
       "PROPS_FLASH3",
       &dry,
       kLooseDew,
       {{"P", 60.0}, {"VF", 1.0}},
       kDefaults},
      {"its twin at the dew temperature", "PROPS_FLASH3", &dry, kLooseDew, {{"T", dewT}, {"VF", 1.0}}, kDefaults},
      {"free-water bubble pressure by VF 0",
       "PROPS_FLASH2W",
       &dry,
       kLooseBubble,
       {{"T", bubbleT}, {"VF", 0.0}},
       kRaoult},
      {"three-phase dew point at 60 bar by VFR 1", "PROPS_FLASH3", &dry, kDewT, {{"P", 60.0}, {"VFR", 1.0}}, kDefaults},
      {"its dew pressure by VFR 1", "PROPS_FLASH3", &dry, kDewP, {{"T", dewT}, {"VFR", 1.0}}, kDefaults},
      {"free-water bubble pressure by VFR 0", "PROPS_FLASH2W", &dry, kBubbleP, {{"T", bubbleT}, {"VFR", 0.0}}, kRaoult},
      {"half water, dew point at 0.3 bar", "PROPS_FLASH3", &wet, kDewT, {{"P", 0.3}, {"VFR", 1.0}}, kDefaults},
      {"water/alkanes from vapour and liquid 1 swapped",
       "PROPS_FLASH2W",
       &alkanes,
       kTP,
       {{"T", 17.10}, {"P", 0.1}},
       kSwapped},
      {"water/n-hexane from Raoult's law", "PROPS_FLASH2W", &hexane, kTP, {{"T", 23.0}, {"P", 2.3}}, kRaoult},
      {"water/aromatics from Raoult's law", "PROPS_FLASH2W", &aromatics, kTP, {{"T", 117.0}, {"P", 20.0}}, kRaoult},
      {"water/aromatics from vapour and liquid 1 swapped",
       "PROPS_FLASH2W",
       &aromatics,
       kTP,
       {{"T", 117.0}, {"P", 20.0}},
       kSwapped},
      {"five components from phases rotated", "PROPS_FLASH2W", &aqueous, kTP, {{"T", 76.52}, {"P", 1.071}}, kRotated},
      {"bubble pressure by VFR 0 from phases swapped",
       "PROPS_FLASH3",
       &wetAromatics,
       kBubbleP,
       {{"T", 162.6149}, {"VFR", 0.0}},
       kSwapped},
      {"P-VF from phases swapped",
       "PROPS_FLASH2W",
       &methanol,
       kVapourFraction,
       {{"P", 0.9479513}, {"VF", 0.8378573}},
       kSwapped},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const Names& comps = k.f->comps;
    const bool freeWater = k.model == "PROPS_FLASH2W";
    json fix = k.fix;
    fix["Z"] = Each(comps, k.f->z);
    // The reference: the procedure form at the same state (VFR as VF).
    json at = k.fix;
    if (at.contains("VFR")) at["VF"] = at["VFR"], at.erase("VFR");
    const char* basis = !at.contains("VF") ? "Procedure" : at.contains("P") ? "ProcedurePV" : "ProcedureTV";
    const Routine ref = procedure(k.model, *k.f, at, basis);
    ASSERT_TRUE(ref.solved);
    const double tC = ref.value.at("T"), p = ref.value.at("P");
    qvtest::ModelSystem s(k.model, {{"model", k.model},
                                    {"components", comps},
                                    {"set", Set("Equation", true)},
                                    {"fix", fix},
                                    {"guess", StartOf(k.start, *k.f, k.f->z, tC, p, ref, fix)}});
    std::string why;
    const bool ok = SolveCase(s, why);
    if (LooseSpec(k.spec) && !ok) {
      EXPECT_EQ(s.LastSolve().result.stop, qvhost::Stop::kUndetermined) << why;
      EXPECT_NE(s.LastSolve().result.message.find("VFR"), std::string::npos) << why;
      continue;
    }
    // Otherwise the point itself (the VF-fixed cases only at their line's end).
    ASSERT_TRUE(ok) << why;
    const int spec = k.spec == kLooseDew ? kDewT : k.spec == kLooseBubble ? kBubbleP : k.spec;
    EXPECT_EQ(JudgeSpecification(s, comps, k.f->z, freeWater, false, spec, ref), "");
  }
  // Benzene and toluene do not split: one liquid, or a stop that says so.
  qvtest::ModelSystem lle("PROPS_LLE",
                          {{"model", "PROPS_LLE"},
                           {"components", {"BENZENE", "TOLUENE"}},
                           {"set", {{"PROPMODE", "Rigorous"}}},
                           {"fix", {{"T", 25.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}});
  std::string why;
  if (SolveCase(lle, why)) {
    EXPECT_LE(std::min(lle.Value("LF1"), lle.Value("LF2")), 1e-9)
        << "two liquids alike: LF1 " << lle.Value("LF1") << ", LF2 " << lle.Value("LF2");
  } else {
    EXPECT_FALSE(lle.LastSolve().result.message.empty());
  }
}

// What the SmoothEquation forms cannot hold, said: one liquid the
// three-phase form holds as two equal halves without its liquid-liquid
// check stops "alike" and names the check that keeps liquid 2 apart; a
// root with an aqueous liquid 1 where the procedure form has the organic
// liquid there, which the free-water form cannot reach (its free water
// present), stops "unstable"; a dew point its smoothing moves is said to
// lie off the procedure form's.
TEST(FlashSweep, SmoothFormsSayWhatTheyCannotHold) {
  const Family butanol{{"WATER", "1-BUTANOL"}, {0.05, 0.95}};
  json c = {{"model", "PROPS_FLASH3"},
            {"components", butanol.comps},
            {"set", Set("SmoothEquation", true)},
            {"fix", {{"T", 94.44}, {"P", 11.603}, {"Z", Each(butanol.comps, butanol.z)}}}};
  std::string why;
  qvtest::ModelSystem halves("PROPS_FLASH3", c);
  EXPECT_FALSE(SolveCase(halves, why));
  EXPECT_EQ(halves.LastSolve().result.stop, qvhost::Stop::kAlike) << why;
  EXPECT_NE(why.find("the feed does not split"), std::string::npos) << why;
  EXPECT_NE(why.find("LLSTABILITYCHECK On"), std::string::npos) << why;
  c["set"]["LLSTABILITYCHECK"] = "On";
  qvtest::ModelSystem checked("PROPS_FLASH3", c);
  ASSERT_TRUE(SolveCase(checked, why)) << why;
  EXPECT_LT(std::min(checked.Value("LF1"), checked.Value("LF2")), 1e-5);
  EXPECT_EQ(CheckMultiphase(checked, butanol.comps, butanol.z, false, true, true), "");

  const Family methanol{{"WATER", "METHANOL", "BENZENE", "TOLUENE", "N-HEXANE", "N-HEPTANE"},
                        Normalised({0.5891859, 0.0586877, 0.0880316, 0.0880316, 0.0880316, 0.0880316})};
  const json at = {{"P", 0.6892343}, {"VF", 0.4125904}, {"Z", Each(methanol.comps, methanol.z)}};
  const Routine state = ByProcedure("PROPS_FLASH2W", methanol.comps, methanol.z, at, "ProcedurePV");
  ASSERT_TRUE(state.solved) << state.why;
  qvtest::ModelSystem rotated(
      "PROPS_FLASH2W", {{"model", "PROPS_FLASH2W"},
                        {"components", methanol.comps},
                        {"set", Set("SmoothEquation", true)},
                        {"fix", at},
                        {"guess", StartOf(kRotated, methanol, methanol.z, state.value.at("T"), 0.6892343, state, at)}});
  if (SolveCase(rotated, why)) {
    EXPECT_EQ(JudgeSpecification(rotated, methanol.comps, methanol.z, true, true, kVapourFraction, state), "");
  } else {
    EXPECT_EQ(rotated.LastSolve().result.stop, qvhost::Stop::kUnstable) << why;
    EXPECT_NE(why.find("form splits the feed otherwise"), std::string::npos) << why;
  }

  const Family& dry = DryFive();
  const json dewAt = {{"P", 0.3}, {"VF", 1.0}, {"Z", Each(dry.comps, dry.z)}};
  const Routine dew = ByProcedure("PROPS_FLASH3", dry.comps, dry.z, dewAt, "ProcedurePV");
  ASSERT_TRUE(dew.solved) << dew.why;
  qvtest::ModelSystem smooth("PROPS_FLASH3", {{"model", "PROPS_FLASH3"},
                                              {"components", dry.comps},
                                              {"set", Set("SmoothEquation", true)},
                                              {"fix", {{"P", 0.3}, {"VFR", 1.0}, {"Z", dewAt["Z"]}}}});
  ASSERT_TRUE(SolveCase(smooth, why)) << why;
  const bool said = Warned(smooth, "the SmoothEquation form's dew point lies at T ");
  EXPECT_EQ(said, std::fabs(smooth.Value("T") - dew.value.at("T")) > 0.01 || std::fabs(smooth.Value("VF") - 1) > 1e-3)
      << smooth.Value("T") << " against " << dew.value.at("T");
  EXPECT_EQ(JudgeSpecification(smooth, dry.comps, dry.z, false, true, kDewT, dew, said), "");
}

}  // namespace

namespace {

// ---- the SmoothEquation forms against the stable state ---------------------------

// Water with an alkane, an alcohol, aromatics, a ketone and an ester: feeds
// that split into two liquids, boil beside them, or hold one liquid near
// its plait point.
const std::vector<Family>& SmoothSystems() {
  static const std::vector<Family> systems = {
      {{"WATER", "N-HEPTANE"}, {0.6, 0.4}},
      {{"WATER", "1-BUTANOL"}, {0.7, 0.3}},
      {{"WATER", "BENZENE", "ACETONE"}, {0.3, 0.18, 0.52}},
      {{"WATER", "N-HEXANE", "ETHANOL"}, {0.3, 0.18, 0.52}},
      {{"WATER", "TOLUENE"}, {0.5, 0.5}},
      {{"WATER", "N-HEXANE", "N-HEPTANE"}, {0.5, 0.25, 0.25}},
      {{"WATER", "BENZENE", "TOLUENE"}, {0.4, 0.3, 0.3}},
      {{"WATER", "ETHYL-ACETATE"}, {0.5, 0.5}},
  };
  return systems;
}

// How far an answer's phase amounts lie from the stable state's: each
// phase the state holds (above 1e-6) against the answer's phase of its kind
// (a vapour, or a liquid, free water pure water) nearest in composition,
// and each of the answer's phases no such pairing took, against none.
double FractionsOff(const std::vector<Phase>& answer, const std::vector<Phase>& state) {
  std::vector<bool> taken(answer.size(), false);
  double off = 0;
  for (const Phase& s : state) {
    if (!(s.fraction > 1e-6)) continue;
    std::size_t best = answer.size();
    double nearest = HUGE_VAL;
    for (std::size_t i = 0; i < answer.size(); ++i) {
      if (taken[i] || answer[i].vapour != s.vapour) continue;
      double d = 0;
      for (std::size_t k = 0; k < s.x.size(); ++k) d = std::max(d, std::fabs(answer[i].x[k] - s.x[k]));
      if (d < nearest) nearest = d, best = i;
    }
    if (best == answer.size()) {
      off = std::max(off, s.fraction);
      continue;
    }
    taken[best] = true;
    off = std::max(off, std::fabs(answer[best].fraction - s.fraction));
  }
  for (std::size_t i = 0; i < answer.size(); ++i)
    if (!taken[i]) off = std::max(off, answer[i].fraction);
  return off;
}

// The phases as the test pairs them: normalised, free water pure water.
std::vector<Phase> Paired(std::vector<Phase> phases, const Names& comps, bool freeWater) {
  for (Phase& ph : phases) ph.x = Normalised(ph.x);
  if (freeWater)
    for (std::size_t i = 0; i < comps.size(); ++i) phases[2].x[i] = comps[i] == "WATER" ? 1.0 : 0.0;
  return phases;
}

// Whether a liquid's tangent plane has a stationary point apart from
// `alike` (by more than `apart` in a mole fraction), reached by successive
// substitution from a trial rich in each component.
bool StationaryPointApart(const Names& comps, const Vector& liquid, double t, const Vector& alike, double apart) {
  const Vector mu = LiquidPotential(comps, liquid, t);
  for (std::size_t k = 0; k < comps.size(); ++k) {
    Vector w(comps.size(), 1e-6);
    w[k] = 1.0;
    w = Normalised(w);
    for (int it = 0; it < 20000; ++it) {
      const Vector lng = LnGamma(comps, w, t);
      Vector next(comps.size());
      for (std::size_t i = 0; i < w.size(); ++i) next[i] = std::exp(mu[i] - lng[i]);
      next = Normalised(next);
      double change = 0;
      for (std::size_t i = 0; i < w.size(); ++i) change = std::max(change, std::fabs(next[i] - w[i]));
      w = next;
      if (change < 1e-12) break;
    }
    double d = 0;
    for (std::size_t i = 0; i < w.size(); ++i) d = std::max(d, std::fabs(w[i] - alike[i]));
    if (d > apart) return true;
  }
  return false;
}

// PROPS_FLASH2W and PROPS_FLASH3 in the SmoothEquation form, rigorous, at
// fixed T and P over water with one or two others: at random states, at
// the model's own bubble point at P (where a vapour forms beside one or two
// liquids) and up to a kelvin above it, from the defaults and from Raoult's
// law. Each run is counted right (converged to the stable state by the
// test's own equilibrium), wrong or stopped; each right answer's phase
// amounts are held to the stable state's (the procedure form's answer at
// the same T and P, judged by the same equilibrium): where they lie off by
// more than the root of FLASHSMOOTHTOL (1e-3) a warning must say so, and
// where they lie within it none may, nor where the amounts are a line of
// answers (a binary's three-phase point). A run stopped "alike" says it has
// no answer with one liquid absent exactly where the test's own search
// finds no stationary point apart to hold it at, and elsewhere names how
// the solve from there stopped; a liquid a warning reports absent beside
// its duplicate is absent. QV_SMOOTH_SWEEP_RUNS sets the number of runs
// (96: each model, start and kind of state once over the eight systems).
TEST(FlashSweep, SmoothFormsAgainstTheStableState) {
  int runs = 96;
  if (const char* given = std::getenv("QV_SMOOTH_SWEEP_RUNS")) runs = std::max(1, std::atoi(given));
  unsigned long long seed = 2718281828ULL;
  auto draw = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  const char* const kinds[] = {"T-P", "bubble point", "above the bubble point"};
  Outcomes outcomes;
  std::map<std::string, int> stops;  // by model, stop and what it names
  std::vector<std::string> unsaid, said;
  int offRuns = 0, judged = 0;
  double secondLiquid = 0;
  Vector bubbleVf;
  std::string bubbleVfRun, secondLiquidRun;
  const std::size_t n = SmoothSystems().size();
  for (int k = 0; k < runs; ++k) {
    const Family& f = SmoothSystems()[static_cast<std::size_t>(k) % n];
    const int setting = k / static_cast<int>(n);
    const bool freeWater = setting % 2 == 1;
    const bool raoult = (setting / 2) % 2 == 1;
    const int kind = (setting / 4) % 3;
    const std::string model = freeWater ? "PROPS_FLASH2W" : "PROPS_FLASH3";
    double tmax = 250;
    for (const std::string& c : f.comps) tmax = std::min(tmax, Thermo::Get().Component(c).tmax - 5 - kKelvin);
    double tC = 20 + (tmax - 20) * draw();
    const double p = 0.5 * std::exp(std::log(40.0) * draw());
    const double water = 0.04 + 0.92 * draw();
    const double above = draw();
    Vector z = f.z;
    for (std::size_t i = 1; i < z.size(); ++i) z[i] *= (1 - water) / (1 - f.z[0]);
    z[0] = water;
    if (kind > 0) {
      const Routine bubble =
          ByProcedure(model, f.comps, z, {{"P", p}, {"VF", 0.0}, {"Z", Each(f.comps, z)}}, "ProcedurePV");
      if (!bubble.solved) continue;
      tC = bubble.value.at("T") + (kind == 2 ? above : 0.0);
    }
    const json at = {{"T", tC}, {"P", p}, {"Z", Each(f.comps, z)}};
    const Routine state = ByProcedure(model, f.comps, z, at, "Procedure");
    json guess = json::object();
    if (raoult) {
      State st{&f, z, p, tC, {}, ""};
      Vector xr, yr;
      RaoultStart(st, xr, yr);
      guess = {{"VF", 0.5}, {"LF1", 0.5}, {"X1", Each(f.comps, xr)}, {"Y", Each(f.comps, yr)}};
    }
    qvtest::ModelSystem s(model, {{"model", model},
                                  {"components", f.comps},
                                  {"set", Set("SmoothEquation", true)},
                                  {"fix", at},
                                  {"guess", guess}});
    std::string why;
    const bool ok = SolveCase(s, why);
    std::string problem = ok ? CheckMultiphase(s, f.comps, z, freeWater, true, true) : std::string();
    if (ok && freeWater) problem += OrganicLiquidMissing(f.comps, tC, PhasesOf(s, f.comps, true));
    char run[220];
    std::snprintf(run, sizeof run, "%s %s.. water %.3f, %.3f C, %.3f bar (%s) from %s", model.c_str(),
                  f.comps[1].c_str(), water, tC, p, kinds[kind], raoult ? "Raoult" : "defaults");
    outcomes.Add(model + " " + kinds[kind] + (raoult ? " from Raoult" : " from defaults"), ok, problem,
                 std::string(run) + (ok ? "" : ": " + why));
    if (!ok)
      ++stops[model + " " + qvhost::StopName(s.LastSolve().result.stop) +
              (why.find("X2.WATER is held at its upper bound 1") != std::string::npos   ? ", X2.WATER at 1"
               : why.find("with no answer where either is absent") != std::string::npos ? ", no answer"
                                                                                        : "")];
    // "No answer" only where none exists: the tangent plane of the liquid
    // held as two has no stationary point apart from it (from the free
    // water's kind, pure water within a percent, in a free-water model);
    // elsewhere the stop names how the solve with one absent stopped.
    if (!ok && s.LastSolve().result.stop == qvhost::Stop::kAlike) {
      const std::vector<Phase> halves = PhasesOf(s, f.comps, freeWater);
      Vector pure(f.comps.size(), 0.0);
      pure[0] = 1.0;
      const bool apart = StationaryPointApart(f.comps, Normalised(halves[1].x), tC + kKelvin,
                                              freeWater ? pure : Normalised(halves[1].x), freeWater ? 1e-2 : 1e-4);
      const bool none = why.find("with no answer where either is absent") != std::string::npos;
      EXPECT_EQ(none, !apart) << run << ": " << why;
      if (apart) {
        EXPECT_NE(why.find("solved again from one liquid, the solve stopped"), std::string::npos) << why;
      }
    }
    // A liquid reported as absent beside its duplicate is absent.
    for (const std::string& w : s.LastSolve().warnings) {
      const std::size_t as = w.find(" are one liquid: reported as "), with = w.find(", with ");
      if (!ok || as == std::string::npos || with == std::string::npos) continue;
      const std::string absent = w.substr(with + 7, w.find(" absent") - with - 7);
      const std::string kept = w.substr(as + 29, with - as - 29);
      auto fraction = [&s](const std::string& liquid) { return s.Value(liquid == "liquid 1" ? "LF1" : "LF2"); };
      EXPECT_LT(fraction(absent), 1e-3) << run << ": " << w;
      EXPECT_GT(fraction(kept), 1e-3) << run << ": " << w;
    }
    if (!ok || !problem.empty() || !state.solved || !state.problem.empty()) continue;
    const std::vector<Phase> mine = Paired(PhasesOf(s, f.comps, freeWater), f.comps, freeWater);
    // A binary's three phases at fixed T and P (at its bubble point, two
    // liquids): their amounts are a line of answers.
    int present = 0;
    for (const Phase& ph : mine) present += ph.fraction > 1e-3;
    const bool line =
        f.comps.size() == 2 && kind == 1 && std::min(state.phases[1].fraction, state.phases[2].fraction) > 1e-6;
    const bool warned = Warned(s, "the SmoothEquation form's answer lies off the stable state");
    if (present > static_cast<int>(f.comps.size()) || line) {
      EXPECT_FALSE(warned) << run << ": one of a line of answers said to lie off the stable state";
      continue;
    }
    ++judged;
    const double off = FractionsOff(mine, Paired(state.phases, f.comps, freeWater));
    char measured[280];
    std::snprintf(measured, sizeof measured, "%s: off by %.4g", run, off);
    if (off > 1.25e-3 && !warned) unsaid.push_back(measured);
    if (off < 0.8e-3 && warned) said.push_back(measured);
    offRuns += off > 1e-3;
    // What the smoothing leaves: a vapour where the stable state boils
    // beside two liquids, a second liquid where it holds one.
    const double vf = state.value.at("VF"), lf1 = state.value.at("LF1"), lf2 = state.value.at("LF2");
    if (kind == 1 && vf < 1e-6 && std::min(lf1, lf2) > 1e-3) {
      if (bubbleVf.empty() || mine[0].fraction > *std::max_element(bubbleVf.begin(), bubbleVf.end())) bubbleVfRun = run;
      bubbleVf.push_back(mine[0].fraction);
    }
    if (std::min(lf1, lf2) < 1e-6 && std::max(lf1, lf2) > 1e-6 &&
        std::min(mine[1].fraction, mine[2].fraction) > secondLiquid) {
      secondLiquid = std::min(mine[1].fraction, mine[2].fraction);
      secondLiquidRun = run;
    }
  }
  outcomes.Print();
  for (const auto& k : stops) std::printf("  stopped %-50s %4d\n", k.first.c_str(), k.second);
  if (std::getenv("QV_SMOOTH_SWEEP_RUNS"))
    for (const std::string& r : outcomes.stopped) std::printf("    %s\n", r.substr(0, 400).c_str());
  std::printf("  %d answers held to the stable state, %d off it by more than 1e-3\n", judged, offRuns);
  std::sort(bubbleVf.begin(), bubbleVf.end());
  if (!bubbleVf.empty())
    std::printf("  VF at %zu three-phase bubble points %.3g to %.3g, half of them below %.3g (largest: %s)\n",
                bubbleVf.size(), bubbleVf.front(), bubbleVf.back(), bubbleVf[bubbleVf.size() / 2], bubbleVfRun.c_str());
  std::printf("  a second liquid where the stable state has one: up to %.3g (%s)\n", secondLiquid,
              secondLiquidRun.c_str());
  std::string named;
  for (const std::string& w : outcomes.wrong) named += "\n    " + w;
  EXPECT_TRUE(outcomes.wrong.empty()) << outcomes.wrong.size() << " wrong answers reported as converged" << named;
  named.clear();
  for (const std::string& u : unsaid) named += "\n    " + u;
  EXPECT_TRUE(unsaid.empty()) << unsaid.size() << " answers off the stable state without a warning" << named;
  named.clear();
  for (const std::string& u : said) named += "\n    " + u;
  EXPECT_TRUE(said.empty()) << said.size() << " answers within the smoothing warned as off" << named;
}

}  // namespace
