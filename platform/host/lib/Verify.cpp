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
#include "Mixture.h"
#include "Stability.h"
#include "qvcompat/Tools.h"
#include "qvhost/SolveCase.h"

namespace qvhost {

namespace {

// Below this fraction a phase is absent; the smooth form leaves absent
// phases a share of their fraction, FLASHSMOOTHTOL over their factor.
constexpr double kPresent = 1e-5;
constexpr double kPresentSmooth = 1e-3;
// Present liquids closer than this are one liquid.
constexpr double kAlike = 1e-4;
// A liquid of water this close to pure is the free water's.
constexpr double kFreeWaterAlike = 1e-2;

struct PhaseAt {
  PhaseAt(std::string n, bool v, bool w, double f, std::vector<double> c)
      : name(std::move(n)), vapour(v), freeWater(w), fraction(f), x(std::move(c)) {}
  std::string name;
  bool vapour;
  bool freeWater;
  double fraction;
  std::vector<double> x;
  std::string x_path, factor_path;  // the model's composition and phase factor
  std::string fraction_path;
  std::string lock_path;  // a liquid's lock, where the model's fit sets one
};

// The flash's composition arrays and their components: the first array
// named `array` in the tree, and where it is.
bool FindStream(System& system, const char* array, std::string* prefix, std::vector<std::string>* components) {
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam&, const std::vector<std::string>& keys) {
    if (keys.size() < 2 || keys[keys.size() - 2] != array) return;
    std::string at;
    for (std::size_t i = 0; i + 2 < keys.size(); ++i) at += keys[i] + ".";
    if (components->empty()) *prefix = at;
    if (at == *prefix) components->push_back(keys.back());
  };
  WalkTree(system.Top(), visitor);
  return !components->empty();
}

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

namespace {

// A solved flash as the stability test sees it: its state, its phases and
// the potentials of a present phase.
struct FlashAt {
  std::string at;  // the path of the flash's variables, "" or "FLASH."
  std::vector<std::string> names;
  std::vector<int> indices;
  double t = 0, p = 0;  // K, Pa
  std::vector<PhaseAt> phases;
  int slots = 1;  // liquids the model can hold besides free water
  bool saturation = false;
  bool split = false;  // a liquid split: no vapour
  bool smooth = false;
  double present = kPresent;
  std::vector<double> lnPsat;
  const PhaseAt* ref = nullptr;
  std::vector<double> d;  // d_i = ln x_i gamma_i of ref against pure liquid i
};

// The flash's stream, its components in the routines' data, and its T and
// P in K and Pa; false where any is missing or out of range.
bool ReadState(System& system, FlashAt* f) {
  // A liquid split has no vapour: its stream is its liquids'.
  if (!FindStream(system, "Y", &f->at, &f->names) && !FindStream(system, "X1", &f->at, &f->names)) return false;
  for (const std::string& c : f->names) {
    const int index = qvr::FindComponent(c.c_str());
    if (index < 0) return false;
    f->indices.push_back(index);
  }
  QV_VarParam* tVar = VarAt(system, f->at + "T");
  QV_VarParam* pVar = VarAt(system, f->at + "P");
  if (tVar == nullptr || pVar == nullptr) return false;
  f->t = tVar->Real() + 273.15, f->p = pVar->Real() * 1e5;
  return f->t > 0 && f->p > 0 && std::isfinite(f->t) && std::isfinite(f->p);
}

// The phases the model states: a vapour and one liquid (X), a vapour and
// two (X1, X2; the second free water unless the model has the
// liquid-liquid check), or a bubble or dew point without fractions. False
// where the model states none of these or a value is missing.
bool ReadPhases(System& system, const qvr::Mixture& mixture, FlashAt* f) {
  const std::string& at = f->at;
  const std::vector<std::string>& names = f->names;
  const std::size_t n = names.size();
  bool ok = true;
  std::vector<PhaseAt>& phases = f->phases;
  QV_VarParam* vf = VarAt(system, at + "VF");
  auto phase = [&](const char* name, bool vapour, const std::string& fraction, const char* x, const char* factor) {
    PhaseAt ph{name, vapour, false, VarAt(system, at + fraction)->Real(), Composition(system, at + x, names, &ok)};
    ph.x_path = at + x, ph.factor_path = at + factor, ph.fraction_path = at + fraction;
    phases.push_back(ph);
  };
  const bool split = vf == nullptr && system.Find(at + "Y") == nullptr && system.Find(at + "X1") != nullptr;
  if ((vf != nullptr || split) && VarAt(system, at + "LF1") != nullptr && VarAt(system, at + "LF2") != nullptr) {
    const bool full = system.Find(at + "LLSTABILITYCHECK") != nullptr;
    if (!split) phase("the vapour", true, "VF", "Y", "VFACTOR");
    phase("liquid 1", false, "LF1", "X1", "L1FACTOR");
    if (full) {
      phase("liquid 2", false, "LF2", "X2", "L2FACTOR");
      phases[phases.size() - 2].lock_path = at + "LOCK1";
      phases.back().lock_path = at + "LOCK2";
      f->slots = 2;
    } else {
      if (mixture.Water() < 0) return false;
      PhaseAt second{"free water", false, true, VarAt(system, at + "LF2")->Real(), std::vector<double>(n, 0.0)};
      second.x[static_cast<std::size_t>(mixture.Water())] = 1.0;
      second.x_path = at + "X2", second.factor_path = at + "L2FACTOR", second.fraction_path = at + "LF2";
      phases.push_back(second);
    }
    f->split = split;
  } else if (vf != nullptr && VarAt(system, at + "LF") != nullptr) {
    phase("the vapour", true, "VF", "Y", "VFACTOR");
    phase("the liquid", false, "LF", "X", "LFACTOR");
  } else if (vf == nullptr && system.Find(at + "X") != nullptr) {
    // A dew point holds its vapour (Y fixed), a bubble point its liquid;
    // the other phase is incipient.
    QV_VarParam* y0 = VarAt(system, at + "Y." + names[0]);
    const bool dew = y0 != nullptr && y0->IsFixed();
    phases.push_back({"the vapour", true, false, dew ? 1.0 : 0.0, Composition(system, at + "Y", names, &ok)});
    phases.push_back(
        {dew ? "a liquid" : "the liquid", false, false, dew ? 0.0 : 1.0, Composition(system, at + "X", names, &ok)});
    phases[0].x_path = at + "Y", phases[1].x_path = at + "X";
    f->saturation = true;
  } else {
    return false;
  }
  return ok;
}

// The reference: a present liquid (the largest, free water last), else the
// vapour; and its potentials. False where no phase is present.
bool ReadReference(const qvr::Mixture& mixture, FlashAt* f) {
  const std::size_t n = f->names.size();
  for (const PhaseAt& ph : f->phases) {
    if (ph.fraction <= f->present) continue;
    auto rank = [](const PhaseAt& q) { return q.vapour ? 1 : q.freeWater ? 0 : 2; };
    if (f->ref == nullptr || rank(ph) > rank(*f->ref) || (rank(ph) == rank(*f->ref) && ph.fraction > f->ref->fraction))
      f->ref = &ph;
  }
  if (f->ref == nullptr) return false;
  if (f->ref->vapour) {
    f->d.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      f->d[i] = f->ref->x[i] > 0 ? std::log(f->ref->x[i]) + std::log(f->p) - f->lnPsat[i] : -HUGE_VAL;
  } else {
    f->d = qvr::LiquidPotentials(mixture, f->t, f->ref->x);
  }
  return true;
}

// False when the model's phases are not recognised or the routines' data
// lack a component.
bool ReadFlash(System& system, FlashAt* f) {
  if (!ReadState(system, f)) return false;
  const qvr::Mixture mixture(f->indices);
  const std::size_t n = f->names.size();
  auto* basis = dynamic_cast<QV_VarParam*>(system.Find(f->at + "FLASHBASIS"));
  f->smooth = basis != nullptr && basis->String() != nullptr && std::string(basis->String()) == "SmoothEquation";
  if (f->smooth) f->present = kPresentSmooth;
  if (!ReadPhases(system, mixture, f)) return false;
  for (PhaseAt& ph : f->phases)
    if (!std::isfinite(ph.fraction)) return false;
  f->lnPsat.resize(n);
  for (std::size_t i = 0; i < n; ++i) f->lnPsat[i] = qvr::LnPsat(mixture.Comp(static_cast<int>(i)), f->t).v;
  return ReadReference(mixture, f);
}

// The stationary point's W of a vapour against the reference: W_i =
// exp(d_i) Psat_i / P (an ideal gas).
std::vector<double> VapourW(const FlashAt& f) {
  std::vector<double> w(f.names.size(), 0.0);
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::isfinite(f.d[i])) w[i] = std::exp(f.d[i] + f.lnPsat[i] - std::log(f.p));
  return w;
}

}  // namespace

void CompleteAbsentPhases(System& system, const std::vector<std::string>& started) {
  FlashAt f;
  if (!ReadFlash(system, &f) || f.saturation) return;
  // The locks the model's fit sets, read where it sets them: in an
  // evaluation at the start point, whose values (a split the fit found,
  // say) the flash is read at again.
  // With the liquid-liquid check off no fit sets them: the locks are
  // unknowns whose equations hold them at 0 (their start below).
  auto* check = dynamic_cast<QV_VarParam*>(system.Find(f.at + "LLSTABILITYCHECK"));
  const bool fitted = check != nullptr && check->String() != nullptr && std::string(check->String()) == "On";
  bool locks = false;
  for (const PhaseAt& ph : f.phases) locks = locks || (fitted && !ph.lock_path.empty());
  try {
    if (locks) {
      if (!system.Precalled()) system.Precall();
      system.Residuals();
    }
  } catch (const HostError&) {
    locks = false;
  }
  if (locks && !ReadFlash(system, &(f = FlashAt()))) return;
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  std::vector<double> x = system.Values();
  std::vector<double> over(f.phases.size(), 1.0);
  for (std::size_t p = 0; locks && p < f.phases.size(); ++p) {
    const QV_VarParam* lock = f.phases[p].lock_path.empty() ? nullptr : VarAt(system, f.phases[p].lock_path);
    if (lock != nullptr && std::isfinite(lock->Real()) && lock->Real() > 0) over[p] = 1 + lock->Real();
  }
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
    if (!fitted && !f.phases[1].lock_path.empty() && system.UnknownName(j) == f.phases[1].lock_path.substr(f.at.size()))
      x[static_cast<std::size_t>(j)] = 0.0;
  if (!fitted && f.phases.size() > 2 && !f.phases[2].lock_path.empty()) {
    const QV_VarParam* lock = VarAt(system, f.phases[2].lock_path);
    if (lock != nullptr && std::isfinite(lock->Real()) && lock->Real() > 0) over[2] = 1 + lock->Real();
  }
  for (std::size_t p = 0; p < f.phases.size(); ++p) {
    const PhaseAt& ph = f.phases[p];
    if (ph.fraction > kPresent || ph.x_path.empty()) continue;
    std::vector<double> w(n, 0.0);
    if (ph.vapour) {
      w = VapourW(f);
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
      put(ph.x_path.substr(f.at.size()) + "." + f.names[i], w[i] / over[p]);
    }
    put(ph.factor_path.substr(f.at.size()), std::max(0.0, 1 - sum));
  }
  system.SetValues(x);
}

namespace {

// Records a phase that would form: its name, tangent-plane distance and
// composition, and whether the model has room for it.
void Found(Verification& out, const FlashAt& f, const std::string& phase, double tm, const std::vector<double>& w,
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
void CheckVapour(const FlashAt& f, double tolerance, Verification& out) {
  const PhaseAt* vapour = f.phases[0].vapour ? &f.phases[0] : nullptr;
  const bool incipientVapour = f.saturation && vapour != nullptr && vapour->fraction == 0.0;
  if (vapour != nullptr && vapour->fraction <= f.present && !incipientVapour) {
    std::vector<double> w = VapourW(f);
    double sum = 0;
    for (double v : w) sum += v;
    if (1 - sum < -tolerance) {
      for (double& v : w) v /= sum;
      Found(out, f, "a vapour", 1 - sum, w, true);
    }
  }
}

// The model's free water, null where it has none.
const PhaseAt* FreeWaterOf(const FlashAt& f) {
  const PhaseAt* freeWater = nullptr;
  for (const PhaseAt& ph : f.phases)
    if (ph.freeWater) freeWater = &ph;
  return freeWater;
}

// Free water where it is absent: pure water below the reference.
void CheckFreeWater(const FlashAt& f, const qvr::Mixture& mixture, const PhaseAt* freeWater, double tolerance,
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
std::vector<const PhaseAt*> DistinctLiquids(const FlashAt& f, const PhaseAt* freeWater, Verification& out) {
  std::vector<const PhaseAt*> liquids;
  const bool waterPresent = freeWater != nullptr && freeWater->fraction > f.present;
  for (const PhaseAt& ph : f.phases) {
    if (ph.vapour || ph.freeWater || ph.fraction <= f.present) continue;
    const PhaseAt* same = waterPresent && MaxDifference(freeWater->x, ph.x) < kAlike ? freeWater : nullptr;
    for (const PhaseAt* other : liquids)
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
// and pure water itself is the free water's test.
std::vector<qvr::LiquidTrial> TrialLiquids(const FlashAt& f, const qvr::Mixture& mixture, const PhaseAt* freeWater,
                                           std::size_t waterAt, double tolerance) {
  const std::size_t n = f.names.size();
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
    bool same = waterAt < n && MaxDifference(trial.x, freeWater->x) < kFreeWaterAlike;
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
std::vector<const PhaseAt*> HeldBeside(const FlashAt& f, const qvr::Mixture& mixture,
                                       const std::vector<const PhaseAt*>& liquids, const PhaseAt* freeWater,
                                       const qvr::LiquidTrial& trial, std::string* place) {
  std::vector<const PhaseAt*> held;
  for (const PhaseAt* liquid : liquids) {
    qvr::LiquidSplit split;
    const bool water =
        freeWater != nullptr && qvr::SplitLiquid(mixture, f.t, liquid->x, trial.x, split) &&
        std::min(MaxDifference(split.a, freeWater->x), MaxDifference(split.b, freeWater->x)) < kFreeWaterAlike;
    if (water)
      *place = liquid->name;
    else
      held.push_back(liquid);
  }
  return held;
}

// The trials none of the present liquids is, in order: each a liquid that
// would form, the first the model has room for ending the search.
void CheckLiquids(const FlashAt& f, const qvr::Mixture& mixture, const std::vector<const PhaseAt*>& liquids,
                  const std::vector<qvr::LiquidTrial>& trials, const PhaseAt* freeWater, std::size_t waterAt,
                  Verification& out) {
  const std::size_t n = f.names.size();
  bool warned = false;
  for (const qvr::LiquidTrial& trial : trials) {
    bool known = false;
    for (const PhaseAt* liquid : liquids) known = known || MaxDifference(liquid->x, trial.x) < 1e-3;
    if (known) continue;
    const bool aqueous = waterAt < n && std::max_element(trial.x.begin(), trial.x.end()) - trial.x.begin() ==
                                            static_cast<std::ptrdiff_t>(waterAt);
    std::string place;
    const std::vector<const PhaseAt*> held = HeldBeside(f, mixture, liquids, freeWater, trial, &place);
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
  FlashAt f;
  if (!ReadFlash(system, &f)) return out;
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
  const PhaseAt* freeWater = FreeWaterOf(f);
  CheckFreeWater(f, mixture, freeWater, tolerance, out);
  // Liquids: the distinct present ones, then the trials below the
  // reference that are none of them. Where the model decants, an aqueous
  // liquid that holds more than a trace of the others is no free water.
  // Left out, such a liquid 0.028 below the plane of an organic liquid 1
  // beside free water went unseen, and a bubble point lay 2 K above the one
  // the model's own T-P flash gives.
  const std::vector<const PhaseAt*> liquids = DistinctLiquids(f, freeWater, out);
  const std::size_t waterAt = freeWater != nullptr ? static_cast<std::size_t>(mixture.Water()) : n;
  const std::vector<qvr::LiquidTrial> trials = TrialLiquids(f, mixture, freeWater, waterAt, tolerance);
  CheckLiquids(f, mixture, liquids, trials, freeWater, waterAt, out);
  // What makes the answer wrong first: the stops and restarts name it.
  std::stable_partition(out.found.begin(), out.found.end(), [](const Instability& i) { return i.wrong; });
  return out;
}

namespace {

// G/RT per mole of feed of the phases `f` read, at t (K) and p (Pa).
double GibbsOf(const FlashAt& f, double t, double p) {
  if (f.saturation || !(t > 0) || !(p > 0)) return std::nan("");
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  std::vector<double> lng(n);
  double g = 0;
  for (const PhaseAt& ph : f.phases) {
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
  FlashAt f;
  if (!ReadFlash(system, &f)) return std::nan("");
  return GibbsOf(f, std::isnan(tC) ? f.t : tC + 273.15, std::isnan(pBar) ? f.p : pBar * 1e5);
}

double Entropy(System& system) {
  FlashAt f;
  if (!ReadFlash(system, &f)) return std::nan("");
  const double g = GibbsOf(f, f.t, f.p);
  if (std::isnan(g)) return std::nan("");
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  // S = (H - G) / T with the routines' H (the liquids' ideal mixing of the
  // pure liquids' enthalpies, the vapour the ideal gas's) and G as the
  // K-values state it: the pure liquids' entropy, the vapour's heat of
  // vaporisation over T, less R times G/RT against the pure liquids.
  double s = 0;
  for (const PhaseAt& ph : f.phases) {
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

namespace {

// The sum of the composition at `path` as the answer holds it, unnormalised;
// NaN where an element is missing or not finite.
double RawSum(System& system, const std::string& path, const std::vector<std::string>& components) {
  double sum = 0;
  for (const std::string& c : components) {
    const QV_VarParam* v = VarAt(system, path + "." + c);
    if (v == nullptr || !std::isfinite(v->Real())) return std::nan("");
    sum += v->Real();
  }
  return sum;
}

// Whether any element of the composition at `path` is fixed.
bool AnyFixed(System& system, const std::string& path, const std::vector<std::string>& components) {
  for (const std::string& c : components) {
    const QV_VarParam* v = VarAt(system, path + "." + c);
    if (v != nullptr && v->IsFixed()) return true;
  }
  return false;
}

}  // namespace

std::string CompositionSums(System& system) {
  FlashAt f;
  if (!ReadFlash(system, &f)) return "";
  // The equations hold each phase's sum plus its factor alike across the
  // phases, and the feed's sum to what the case gives: a fixed Z summing to
  // 1 makes every present phase's 1 less its factor, plus the phases' share
  // of the factors (the smooth form's FLASHSMOOTHTOL/4 each). Beyond that
  // and the answer's convergence a sum is off.
  const double kSlack = 1e-5;
  auto factorOf = [&](const PhaseAt& ph) {
    const QV_VarParam* v = ph.factor_path.empty() ? nullptr : VarAt(system, ph.factor_path);
    return v != nullptr && std::isfinite(v->Real()) ? std::fabs(v->Real()) : 0.0;
  };
  double shared = 0;
  for (const PhaseAt& ph : f.phases) shared += std::fabs(ph.fraction) * factorOf(ph);
  std::vector<std::pair<std::string, double>> off;
  for (const PhaseAt& ph : f.phases) {
    if (ph.fraction <= f.present || ph.x_path.empty()) continue;
    const double sum = RawSum(system, ph.x_path, f.names);
    if (std::isfinite(sum) && std::fabs(sum - 1) > kSlack + shared + factorOf(ph))
      off.emplace_back(ph.x_path.substr(f.at.size()), sum);
  }
  const std::string z = f.at + "Z";
  const bool hasZ = VarAt(system, z + "." + f.names[0]) != nullptr;
  const double zSum = hasZ ? RawSum(system, z, f.names) : 1.0;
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
  for (const char* array : {"Y", "X", "X1", "X2"})
    if (VarAt(system, f.at + array + "." + f.names[0]) != nullptr && AnyFixed(system, f.at + array, f.names))
      fixed.push_back(array);
  std::string listed;
  for (std::size_t i = 0; i < fixed.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == fixed.size() ? " and " : ", ") + fixed[i];
  const bool zFixed = hasZ && AnyFixed(system, z, f.names);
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

// A liquid split's feed: where its variables are, its components, T in K
// and Z normalised.
struct SplitFeed {
  std::string at;
  std::vector<std::string> names;
  std::vector<int> indices;
  double t = 0;
  std::vector<double> z;
};

// False where the model is no liquid split, or its components, T or Z are
// not what the routines can use.
bool ReadSplitFeed(System& system, SplitFeed* feed) {
  if (system.Find("VF") != nullptr || system.Find("Y") != nullptr || !FindStream(system, "X1", &feed->at, &feed->names))
    return false;
  for (const std::string& c : feed->names) {
    const int index = qvr::FindComponent(c.c_str());
    if (index < 0) return false;
    feed->indices.push_back(index);
  }
  QV_VarParam* tVar = VarAt(system, feed->at + "T");
  if (tVar == nullptr || !std::isfinite(tVar->Real()) || !(tVar->Real() + 273.15 > 0)) return false;
  feed->t = tVar->Real() + 273.15;
  bool ok = true;
  feed->z = Composition(system, feed->at + "Z", feed->names, &ok);
  return ok;
}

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
  const std::size_t n = z.size();
  std::vector<double> g1(n);
  const int w = mixture.Water();
  if (w < 0) return false;
  const std::size_t k = static_cast<std::size_t>(w);
  std::vector<double> organic = z;
  bool converged = false;
  for (int it = 0; it < 200 && z[k] < 1 && !converged; ++it) {
    mixture.LnGamma(feed.t, organic.data(), g1.data(), nullptr, nullptr);
    const double water = std::min(1.0, std::exp(-g1[k]));
    converged = std::fabs(water - organic[k]) < 1e-12;
    for (std::size_t i = 0; i < n; ++i) organic[i] = i == k ? water : z[i] * (1 - water) / (1 - z[k]);
  }
  if (converged && organic[k] < z[k]) {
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
  const std::vector<double> d = qvr::LiquidPotentials(mixture, feed.t, z);
  const std::vector<qvr::LiquidTrial> trials = qvr::LiquidTrials(mixture, feed.t, d);
  qvr::LiquidSplit split;
  if (!trials.empty() && qvr::SplitLiquid(mixture, feed.t, z, trials.front().x, split)) {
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
  if (system.Find(feed.at + "LLSTABILITYCHECK") == nullptr) {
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
  FlashAt f;
  if (!ReadFlash(system, &f)) return "";
  std::vector<double> x = system.Values();
  bool any = false;
  auto put = [&](const std::string& path, double value) {
    for (int j = 0; j < system.Unknowns(); ++j)
      if (system.UnknownName(j) == path) {
        x[static_cast<std::size_t>(j)] = value;
        any = true;
      }
  };
  auto named = [&](const std::string& name) -> const PhaseAt* {
    for (const PhaseAt& ph : f.phases)
      if (ph.name == name) return &ph;
    return nullptr;
  };
  std::string from;
  const Instability* wrong = nullptr;
  for (const Instability& i : verification.found)
    if (i.wrong && wrong == nullptr) wrong = &i;
  if (wrong != nullptr) {
    // Two liquids the model states alike: its procedure form is the same
    // equations, which end where these did. The routines' split of the
    // feed from the trial liquid starts them apart.
    if (!f.split || f.slots != 2 || wrong->phase == "free water") return "";
    bool ok = true;
    const std::vector<double> z = Composition(system, f.at + "Z", f.names, &ok);
    std::vector<double> trial;
    for (const auto& c : wrong->composition) trial.push_back(c.second);
    qvr::LiquidSplit split;
    if (!ok || !qvr::SplitLiquid(qvr::Mixture(f.indices), f.t, z, trial, split)) return "";
    const PhaseAt& one = f.phases[0];
    const PhaseAt& two = f.phases[1];
    for (std::size_t i = 0; i < f.names.size(); ++i) {
      put(one.x_path + "." + f.names[i], split.a[i]);
      put(two.x_path + "." + f.names[i], split.b[i]);
    }
    put(one.fraction_path, 1 - split.shareB);
    put(two.fraction_path, split.shareB);
    put(one.factor_path, 0.0);
    put(two.factor_path, 0.0);
    from = "the stability test's split";
  } else if (verification.alike.size() == 2) {
    // One liquid: the duplicate absent, its composition (the kept one's)
    // the incipient liquid's, on the plane.
    const PhaseAt* kept = named(verification.alike[0]);
    const PhaseAt* duplicate = named(verification.alike[1]);
    if (kept == nullptr || duplicate == nullptr || kept->fraction_path.empty() || duplicate->fraction_path.empty())
      return "";
    put(kept->fraction_path, kept->fraction + duplicate->fraction);
    put(duplicate->fraction_path, 0.0);
    from = "one liquid";
  }
  if (!any) return "";
  system.SetValues(x);
  return from;
}

}  // namespace qvhost
