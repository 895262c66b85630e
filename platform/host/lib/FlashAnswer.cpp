// Reading a flash's or liquid split's answer (FlashAnswer.h), and the
// routines' splits of a feed that the checks and the starts share.
#include "FlashAnswer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "AnswerValues.h"
#include "Components.h"
#include "qvhost/Models.h"

namespace qvhost {

namespace {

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

// The components' indices in the routines' data; false where one is missing.
bool Indices(const std::vector<std::string>& names, std::vector<int>* indices) {
  for (const std::string& c : names) {
    const int index = qvr::FindComponent(c.c_str());
    if (index < 0) return false;
    indices->push_back(index);
  }
  return true;
}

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

// A real value at `path`, NaN where there is none or it is not finite.
double FiniteAt(System& system, const std::string& path) {
  const QV_VarParam* v = path.empty() ? nullptr : VarAt(system, path);
  return v != nullptr && std::isfinite(v->Real()) ? v->Real() : std::nan("");
}

bool TextIs(System& system, const std::string& path, const char* text) {
  auto* v = dynamic_cast<QV_VarParam*>(system.Find(path));
  return v != nullptr && v->String() != nullptr && std::string(v->String()) == text;
}

// The flash's stream, its components in the routines' data, and its T and
// P in K and Pa; false where any is missing or out of range.
bool ReadState(System& system, FlashAnswer* f) {
  // A liquid split has no vapour: its stream is its liquids'.
  if (!FindStream(system, "Y", &f->at, &f->names) && !FindStream(system, "X1", &f->at, &f->names)) return false;
  if (!Indices(f->names, &f->indices)) return false;
  QV_VarParam* tVar = VarAt(system, f->at + "T");
  QV_VarParam* pVar = VarAt(system, f->at + "P");
  if (tVar == nullptr || pVar == nullptr) return false;
  f->t = tVar->Real() + 273.15, f->p = pVar->Real() * 1e5;
  return f->t > 0 && f->p > 0 && std::isfinite(f->t) && std::isfinite(f->p);
}

// The phases the model holds, as the table of models says (a vapour and
// one liquid, X; a vapour or none and two, X1 and X2, the second free water
// or a liquid like the first; a bubble or dew point without fractions),
// read where the flash's variables are. False where the host does not know
// the model as one of these, or a value is missing.
bool ReadPhases(System& system, const qvr::Mixture& mixture, FlashAnswer* f) {
  const ModelRow* model = SystemModel(system);
  if (model == nullptr || !(model->Flash() || model->incipient)) return false;
  const std::string& at = f->at;
  const std::vector<std::string>& names = f->names;
  const std::size_t n = names.size();
  bool ok = true;
  std::vector<AnswerPhase>& phases = f->phases;
  QV_VarParam* vf = VarAt(system, at + "VF");
  auto phase = [&](const char* name, bool vapour, const std::string& fraction, const char* x, const char* factor) {
    AnswerPhase ph;
    ph.name = name, ph.vapour = vapour, ph.fraction = VarAt(system, at + fraction)->Real();
    ph.x = Composition(system, at + x, names, &ok);
    ph.xPath = at + x, ph.factorPath = at + factor, ph.fractionPath = at + fraction;
    phases.push_back(ph);
  };
  const bool split = model->Split();
  const bool twoLiquids = model->Holds(kLiquidPhase | kSecondLiquidPhase);
  if (model->incipient) {
    if (vf != nullptr || system.Find(at + "X") == nullptr) return false;
    // A dew point holds its vapour (Y fixed), a bubble point its liquid;
    // the other phase is incipient.
    QV_VarParam* y0 = VarAt(system, at + "Y." + names[0]);
    const bool dew = y0 != nullptr && y0->IsFixed();
    AnswerPhase vapour, liquid;
    vapour.name = "the vapour", vapour.vapour = true, vapour.fraction = dew ? 1.0 : 0.0;
    vapour.x = Composition(system, at + "Y", names, &ok), vapour.xPath = at + "Y";
    liquid.name = dew ? "a liquid" : "the liquid", liquid.fraction = dew ? 0.0 : 1.0;
    liquid.x = Composition(system, at + "X", names, &ok), liquid.xPath = at + "X";
    phases.push_back(vapour);
    phases.push_back(liquid);
    f->kind = FlashKind::kSaturation;
  } else if (twoLiquids || model->Holds(kLiquidPhase | kFreeWaterPhase)) {
    if ((vf == nullptr && !split) || VarAt(system, at + "LF1") == nullptr || VarAt(system, at + "LF2") == nullptr)
      return false;
    if (!split) phase("the vapour", true, "VF", "Y", "VFACTOR");
    phase("liquid 1", false, "LF1", "X1", "L1FACTOR");
    if (twoLiquids) {
      phase("liquid 2", false, "LF2", "X2", "L2FACTOR");
      phases[phases.size() - 2].lockPath = at + "LOCK1";
      phases.back().lockPath = at + "LOCK2";
      f->slots = 2;
      f->kind = split ? FlashKind::kLiquidSplit : FlashKind::kTwoLiquids;
    } else {
      if (mixture.Water() < 0) return false;
      AnswerPhase second;
      second.name = "free water", second.freeWater = true, second.fraction = VarAt(system, at + "LF2")->Real();
      second.x.assign(n, 0.0);
      second.x[static_cast<std::size_t>(mixture.Water())] = 1.0;
      second.xPath = at + "X2", second.factorPath = at + "L2FACTOR", second.fractionPath = at + "LF2";
      phases.push_back(second);
      f->kind = split ? FlashKind::kFreeWaterSplit : FlashKind::kFreeWater;
    }
  } else {
    if (vf == nullptr || VarAt(system, at + "LF") == nullptr) return false;
    phase("the vapour", true, "VF", "Y", "VFACTOR");
    phase("the liquid", false, "LF", "X", "LFACTOR");
    f->kind = FlashKind::kVapourLiquid;
  }
  return ok;
}

// The reference: a present liquid (the largest, free water last), else the
// vapour; and its potentials. False where no phase is present.
bool ReadReference(const qvr::Mixture& mixture, FlashAnswer* f) {
  const std::size_t n = f->names.size();
  auto rank = [](const AnswerPhase& q) { return q.vapour ? 1 : q.freeWater ? 0 : 2; };
  const AnswerPhase* ref = nullptr;
  for (const AnswerPhase& ph : f->phases) {
    if (ph.fraction <= f->present) continue;
    if (ref == nullptr || rank(ph) > rank(*ref) || (rank(ph) == rank(*ref) && ph.fraction > ref->fraction)) ref = &ph;
  }
  if (ref == nullptr) return false;
  f->ref = static_cast<int>(ref - f->phases.data());
  if (ref->vapour) {
    f->d.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      f->d[i] = ref->x[i] > 0 ? std::log(ref->x[i]) + std::log(f->p) - f->lnPsat[i] : -HUGE_VAL;
  } else {
    f->d = qvr::LiquidPotentials(mixture, f->t, ref->x);
  }
  return true;
}

}  // namespace

const AnswerPhase* FlashAnswer::FreeWater() const {
  const AnswerPhase* freeWater = nullptr;
  for (const AnswerPhase& ph : phases)
    if (ph.freeWater) freeWater = &ph;
  return freeWater;
}

const AnswerPhase* FlashAnswer::Named(const std::string& name) const {
  for (const AnswerPhase& ph : phases)
    if (ph.name == name) return &ph;
  return nullptr;
}

std::vector<double> FlashAnswer::VapourW() const {
  std::vector<double> w(names.size(), 0.0);
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::isfinite(d[i])) w[i] = std::exp(d[i] + lnPsat[i] - std::log(p));
  return w;
}

const FlashValue* FlashState::Named(const std::string& name) const {
  if (name == "T") return &t;
  if (name == "P") return &p;
  if (name == "VF") return &vf;
  if (name == "LF") return &lf;
  if (name == "LF1") return &lf1;
  if (name == "LF2") return &lf2;
  return nullptr;
}

FlashValue ReadFlashValue(System& system, const std::string& path) {
  FlashValue v;
  auto* var = dynamic_cast<QV_VarParam*>(system.Find(path));
  if (var == nullptr || var->Kind() != QV_VT_REAL) return v;
  v.real = true, v.value = var->Real(), v.fixed = var->IsFixed();
  return v;
}

FlashState ReadFlashState(System& system) {
  FlashState s;
  auto real = [&system](const char* name) { return ReadFlashValue(system, name); };
  auto text = [&system](const char* name, bool* found) {
    auto* var = dynamic_cast<QV_VarParam*>(system.Find(name));
    *found = var != nullptr && var->Kind() == QV_VT_TEXT && var->String() != nullptr;
    return *found ? std::string(var->String()) : std::string();
  };
  s.t = real("T"), s.p = real("P"), s.h = real("H");
  s.vf = real("VF"), s.vfr = real("VFR"), s.lf = real("LF"), s.lf1 = real("LF1"), s.lf2 = real("LF2");
  s.vFactor = real("VFACTOR"), s.lFactor = real("LFACTOR");
  s.l1Factor = real("L1FACTOR"), s.l2Factor = real("L2FACTOR");
  s.statesVf = system.Find("VF") != nullptr, s.statesVfr = system.Find("VFR") != nullptr;
  s.statesY = system.Find("Y") != nullptr, s.statesX = system.Find("X") != nullptr;
  s.statesX1 = system.Find("X1") != nullptr, s.statesX2 = system.Find("X2") != nullptr;
  bool basis = false;
  s.basis = text("FLASHBASIS", &basis);
  s.model = SystemModel(system);
  s.liquidCheckText = text("LLSTABILITYCHECK", &s.liquidCheck);
  return s;
}

bool ReadFlashAnswer(System& system, FlashAnswer* f) {
  *f = FlashAnswer();
  if (!ReadState(system, f)) return false;
  const qvr::Mixture mixture(f->indices);
  const std::size_t n = f->names.size();
  f->smooth = TextIs(system, f->at + "FLASHBASIS", "SmoothEquation");
  f->fitted = TextIs(system, f->at + "LLSTABILITYCHECK", "On");
  if (f->smooth) f->present = kPresentSmooth;
  if (!ReadPhases(system, mixture, f)) return false;
  for (AnswerPhase& ph : f->phases)
    if (!std::isfinite(ph.fraction)) return false;
  for (AnswerPhase& ph : f->phases) {
    ph.factor = FiniteAt(system, ph.factorPath), ph.lock = FiniteAt(system, ph.lockPath);
    ph.rawSum = RawSum(system, ph.xPath, f->names);
    ph.fixed = AnyFixed(system, ph.xPath, f->names);
  }
  f->hasZ = VarAt(system, f->at + "Z." + f->names[0]) != nullptr;
  bool zOk = f->hasZ;
  if (zOk) f->z = Composition(system, f->at + "Z", f->names, &zOk);
  if (!zOk) f->z.clear();
  if (f->hasZ) f->zRawSum = RawSum(system, f->at + "Z", f->names), f->zFixed = AnyFixed(system, f->at + "Z", f->names);
  f->lnPsat.resize(n);
  for (std::size_t i = 0; i < n; ++i) f->lnPsat[i] = qvr::LnPsat(mixture.Comp(static_cast<int>(i)), f->t).v;
  return ReadReference(mixture, f);
}

bool ReadSplitFeed(System& system, SplitFeed* feed) {
  *feed = SplitFeed();
  const ModelRow* model = SystemModel(system);
  if (model == nullptr || !model->Split() || !FindStream(system, "X1", &feed->at, &feed->names)) return false;
  if (!Indices(feed->names, &feed->indices)) return false;
  QV_VarParam* tVar = VarAt(system, feed->at + "T");
  if (tVar == nullptr || !std::isfinite(tVar->Real()) || !(tVar->Real() + 273.15 > 0)) return false;
  feed->t = tVar->Real() + 273.15;
  feed->decant = model->Holds(kFreeWaterPhase);
  bool ok = true;
  feed->z = Composition(system, feed->at + "Z", feed->names, &ok);
  return ok;
}

bool OrganicBesideFreeWater(const qvr::Mixture& mixture, double t, const std::vector<double>& z,
                            std::vector<double>* organic) {
  const int w = mixture.Water();
  if (w < 0) return false;
  const std::size_t k = static_cast<std::size_t>(w), n = z.size();
  if (!(z[k] < 1)) return false;
  std::vector<double> g(n);
  *organic = z;
  bool converged = false;
  for (int it = 0; it < 200 && !converged; ++it) {
    mixture.LnGamma(t, organic->data(), g.data(), nullptr, nullptr);
    const double water = std::min(1.0, std::exp(-g[k]));
    converged = std::fabs(water - (*organic)[k]) < 1e-12;
    for (std::size_t i = 0; i < n; ++i) (*organic)[i] = i == k ? water : z[i] * (1 - water) / (1 - z[k]);
  }
  return converged && (*organic)[k] < z[k];
}

bool SplitOfFeed(const qvr::Mixture& mixture, double t, const std::vector<double>& z, qvr::LiquidSplit* split) {
  const std::vector<double> d = qvr::LiquidPotentials(mixture, t, z);
  const std::vector<qvr::LiquidTrial> trials = qvr::LiquidTrials(mixture, t, d);
  return !trials.empty() && qvr::SplitLiquid(mixture, t, z, trials.front().x, *split);
}

}  // namespace qvhost
