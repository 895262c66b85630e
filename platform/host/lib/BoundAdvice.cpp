#include "BoundAdvice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PhysicalLimits.h"
#include "qvhost/Numbers.h"
#include "qvhost/SolverParts.h"

namespace qvhost {

namespace {

// `x` moved away from zero to two significant digits: a bound a user
// reads at a glance.
double Rounded(double x) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 1.0);
  return std::copysign(std::ceil(std::fabs(x) / unit) * unit, x);
}

// A bound the case gave, narrower than its type's.
bool CaseNarrowed(const QV_VarParam& variable, bool lower) {
  const QV_VarParamProp& bound = lower ? variable.LOWER() : variable.UPPER();
  if (bound.Source() != QV_SOURCE_USER) return false;
  const QV_Value* type = lower ? variable.QV_DefaultLOWER() : variable.QV_DefaultUPPER();
  if (type == nullptr) return true;
  return lower ? variable.QV_LOWERValue() > type->Real() : variable.QV_UPPERValue() < type->Real();
}

struct Past {
  std::string name;
  const QV_VarParam* variable = nullptr;
  int column = -1;
  bool lower = false;
  double bound = 0.0;
  bool caseBound = false;
  // The bound that reaches the answer, where one does.
  bool widens = false;
  double wider = 0.0;
  // Else the limit the answer lies past, or the routines' data.
  PhysicalLimit limit;
  const DataReach* data = nullptr;
  bool pastData = false;
  // Where the Newton step ends; NaN where unknown.
  double target = NAN;
};

// The lower bound the advice gives a quantity that is always positive:
// the floor the types give one bounded only to stay positive (a pressure's,
// a density's 1e-30), which the solve keeps positive step by step. The
// molar weight of an absent phase, y MW summed over a composition that
// sums to 1e-10, lies far below its type's 1e-5, and a bound 9 below that
// is no molar weight. False where the step ends at 0 or below.
constexpr double kPositiveFloor = 1e-30;
bool ToPositiveFloor(double bound, double target, double* wider) {
  if (!(bound > kPositiveFloor) || (std::isfinite(target) && !(target > 0.0))) return false;
  *wider = kPositiveFloor;
  return true;
}

// The edge of the routines' data on a bound's side: where the data reach
// no further, no bound is advised; a wider bound stops there.
bool WithinData(const DataReach* data, bool lower, double bound, double target, double* wider) {
  if (data == nullptr) return true;
  const double edge = lower ? data->lowest : data->highest;
  if (!std::isfinite(edge)) return true;
  const double sign = lower ? -1.0 : 1.0;
  if (sign * (bound - edge) >= 0.0 || (std::isfinite(target) && sign * (target - edge) > 0.0)) return false;
  if (sign * (*wider - edge) > 0.0) *wider = edge;
  return true;
}

// How far `bound` must move to let the solve reach the answer: past where
// the Newton step ends (`target`, NaN where there is none) by as much
// again, by nine times its size at least; never past the quantity's
// physical limit nor past the routines' data. False where the bound
// already sits at that limit, where the step ends past it on a bound the
// case did not narrow, or where the data end before the answer: no bound
// reaches such an answer.
bool Widen(const QV_VarParam& variable, bool lower, double bound, double target, Past& past) {
  past.target = target;
  const double sign = lower ? -1.0 : 1.0;
  double reach = 9.0 * std::max(std::fabs(bound), 1.0);
  if (std::isfinite(target) && sign * (target - bound) > 0.0) reach = std::max(reach, 2.0 * std::fabs(target - bound));
  double wider = Rounded(bound + sign * reach);
  // A step that overflows says no more than that the answer lies far out.
  if (!std::isfinite(wider)) wider = Rounded(bound + sign * 9.0 * std::max(std::fabs(bound), 1.0));
  if (!std::isfinite(wider)) wider = sign * 1e308;
  past.limit = LimitOf(variable, lower);
  if (PastLimit(past.limit, lower, wider)) {
    const double room = 1e-9 * std::max(std::fabs(past.limit.value), 1.0);
    const bool atLimit = PastLimit(past.limit, lower, bound + sign * room);
    if (atLimit || (std::isfinite(target) && PastLimit(past.limit, lower, target) && !CaseNarrowed(variable, lower)))
      return false;
    // For a quantity always positive, the floor of one bounded only to
    // stay positive; else the type's own bound where it lies within the
    // limit (a fraction's 0, a pressure's 1e-30), else the limit itself.
    const QV_Value* type = lower ? variable.QV_DefaultLOWER() : variable.QV_DefaultUPPER();
    const bool positive = past.limit.open && lower && past.limit.value == 0.0;
    if (!(positive && ToPositiveFloor(bound, target, &wider)))
      wider = type != nullptr && sign * (type->Real() - bound) > 0.0 && !PastLimit(past.limit, lower, type->Real())
                  ? type->Real()
                  : past.limit.value;
    if (PastLimit(past.limit, lower, wider)) return false;
  }
  if (!WithinData(past.data, lower, bound, target, &wider)) {
    past.pastData = true;
    return false;
  }
  past.wider = wider;
  return past.widens = true;
}

// The merit's gradient at the stop: J' D^-2 f, D the row scales.
std::vector<double> MeritGradient(const StopPoint& at) {
  std::vector<double> gradient(at.x.size(), 0.0);
  const std::vector<int>& rows = at.system.Rows();
  const std::vector<int>& cols = at.system.Cols();
  for (std::size_t k = 0; k < rows.size() && k < at.jacobian.size(); ++k)
    if (cols[k] >= 0) {
      const double s = at.scale[static_cast<std::size_t>(rows[k])];
      gradient[static_cast<std::size_t>(cols[k])] += at.jacobian[k] / s * (at.f[static_cast<std::size_t>(rows[k])] / s);
    }
  return gradient;
}

// What the stop says of the unknowns' bounds, gathered unknown by unknown.
struct Findings {
  std::vector<std::string> held, crossed, narrowed;
  // The bounds the answer lies past, the case's own first: they are the
  // likelier to be what holds.
  std::vector<Past> past;

  void AddPast(const Past& p) {
    past.insert(
        p.caseBound ? std::find_if(past.begin(), past.end(), [](const Past& q) { return !q.caseBound; }) : past.end(),
        p);
  }
  // Whether a bound of the case's own is named as what may hold the
  // answer out: then what the solve would take past a limit follows from
  // it, and is no sign of a fault in what the case fixes.
  bool CaseBoundNamed() const {
    return !crossed.empty() || !narrowed.empty() ||
           std::any_of(past.begin(), past.end(), [](const Past& p) { return p.caseBound && p.widens; });
  }
};

const DataReach* DataOf(const StopPoint& at, std::size_t j) {
  return at.data != nullptr && j < at.data->size() ? &(*at.data)[j] : nullptr;
}

Past PastOf(const StopPoint& at, std::size_t j, bool lower, double bound, bool caseBound) {
  Past p;
  p.name = at.system.UnknownName(static_cast<int>(j));
  p.variable = &at.system.Unknown(static_cast<int>(j));
  p.column = static_cast<int>(j);
  p.lower = lower;
  p.bound = bound;
  p.caseBound = caseBound;
  p.data = DataOf(at, j);
  return p;
}

// A bound the case narrowed that the Newton step crosses from within holds
// the answer out as surely as one the solve stopped on: it is named, and
// widened past where the step ends. Without a step, each such bound is
// named as one the answer may lie past.
void CaseBoundsCrossed(const StopPoint& at, std::size_t j, double step, bool atBound, bool atLower, Findings& out) {
  const QV_VarParam& variable = at.system.Unknown(static_cast<int>(j));
  for (const bool side : {true, false}) {
    if (atBound && side == atLower) continue;
    if (!CaseNarrowed(variable, side)) continue;
    const double bound = side ? at.lower[j] : at.upper[j];
    const std::string name = at.system.UnknownName(static_cast<int>(j));
    const std::string named = name + (side ? " of at least " : " of at most ") + Short(bound);
    if (at.newtonStep == nullptr) {
      out.narrowed.push_back(named);
    } else if (std::isfinite(step) && (side ? at.x[j] + step < bound : at.x[j] + step > bound)) {
      out.crossed.push_back(named);
      Past p = PastOf(at, j, side, bound, true);
      Widen(variable, side, bound, at.x[j] + step, p);
      out.AddPast(p);
    }
  }
}

// Unknown j held at its bound: named, and where moving it outward by its
// own size would lower the merit by more than rounding (or the step takes
// it out of a bound of the case's own), a bound the answer lies past.
void HeldBound(const StopPoint& at, std::size_t j, double step, double outwardSlope, double merit, Findings& out) {
  const QV_VarParam& variable = at.system.Unknown(static_cast<int>(j));
  const std::string name = at.system.UnknownName(static_cast<int>(j));
  const bool lower = at.x[j] <= at.lower[j];
  const double bound = lower ? at.lower[j] : at.upper[j];
  out.held.push_back(name + (lower ? " at its lower bound " : " at its upper bound ") + Sci(bound));
  const bool caseBound = CaseNarrowed(variable, lower);
  const bool stepOut = std::isfinite(step) && (lower ? step < 0.0 : step > 0.0);
  if (!(outwardSlope * std::max(std::fabs(at.x[j]), at.floor[j]) > 1e-6 * merit) && !(caseBound && stepOut)) {
    // Held at a bound of the case's own, the answer may lie past it though
    // nothing at the stop shows it.
    if (caseBound) out.narrowed.push_back(name + (lower ? " of at least " : " of at most ") + Short(bound));
    return;
  }
  Past p = PastOf(at, j, lower, bound, caseBound);
  Widen(variable, lower, bound, std::isfinite(step) ? at.x[j] + step : NAN, p);
  out.AddPast(p);
}

// The fixed values with a unit that the equations use, a fraction aside:
// where the answer lies past the routines' data, one given in another unit
// is the likelier cause. `likely` gets those whose size says which: a
// pressure in bar 10,000 times its type's typical size is one in Pa.
std::string FixedWithUnits(System& system, std::vector<std::string>& likely) {
  std::vector<std::string> named;
  for (const std::string& path : system.FixedInEquations()) {
    const auto* v = dynamic_cast<const QV_VarParam*>(system.Find(path));
    if (v == nullptr || v->Kind() != QV_VT_REAL || v->BaseUnit() == nullptr || *v->BaseUnit() == '\0' ||
        physical::Fraction(*v))
      continue;
    named.push_back(path + " " + Short(v->Real()) + " " + v->BaseUnit());
    const QV_Value* typical = v->QV_DefaultVALUE();
    if (physical::Is(v->PhysicalQuantity(), "Pressure") && physical::Is(v->BaseUnit(), "bar") && typical != nullptr &&
        v->Real() > 1e4 * std::fabs(typical->Real()))
      likely.push_back(path + " " + Short(v->Real()) + " bar in Pa (" + Short(v->Real() / 1e5) + " bar)");
  }
  return NameSome(named, 4);
}

// Where a temperature past the data would lie within it 273.15 K away, a
// temperature given in C where K is meant (or K where C is) is the likely
// cause: a connector's 27 K read as 27 C takes the feed to -246.15 C.
std::string ShiftedIntoData(const Past& p) {
  const QV_VarParam& variable = *p.variable;
  if (!physical::Is(variable.PhysicalQuantity(), "Temperature") || !physical::Is(variable.BaseUnit(), "C") ||
      !std::isfinite(p.target) || p.data == nullptr)
    return "";
  for (const double shift : {273.15, -273.15}) {
    const double t = p.target + shift;
    if (t >= p.data->lowest && t <= p.data->highest)
      return std::string("a temperature in ") + (shift > 0.0 ? "C where K is meant" : "K where C is meant") + " (" +
             Short(std::fabs(shift)) + " K " + (shift > 0.0 ? "higher" : "lower") + ", at " + Short(t) + " C, " +
             p.name + " would lie within the data)";
  }
  return "";
}

// The bounds the answer lies past with the "bounds" entry that widens
// them, the limits it lies past that no bound reaches, and the data it
// lies past.
std::string PastText(const StopPoint& at, const Findings& found, std::vector<AdvisedBound>& advice,
                     std::string& widened) {
  std::vector<std::string> limited, beyond, likely;
  for (const Past& p : found.past) {
    if (p.widens) {
      advice.push_back({p.name, p.column, p.lower, p.bound, p.wider, p.caseBound});
    } else if (p.pastData) {
      beyond.push_back(p.name + (p.lower ? " below" : " above") + " the routines' data for these components (" +
                       p.data->range + ")");
      const std::string shifted = ShiftedIntoData(p);
      if (!shifted.empty()) likely.push_back(shifted);
    } else {
      limited.push_back(p.name + (p.lower ? " below " : " above ") + Sci(p.limit.value) + " (" + p.limit.what + ")");
    }
  }
  std::string text;
  if (!advice.empty()) {
    widened = WidenedSentence(advice);
    text += "; " + widened;
  }
  if (!beyond.empty()) {
    const std::string fixed = FixedWithUnits(at.system, likely);
    text += "; the solve would take " + NameSome(beyond, 8) + ", where no bound is advised: " +
            (fixed.empty() ? std::string("look for a value in another unit among what the case fixes")
                           : "look for a value in another unit among what the case fixes (" + fixed + ")") +
            (likely.empty() ? "" : ", likely " + NameSome(likely, 4));
  }
  if (!limited.empty())
    text += "; the solve would take " + NameSome(limited, 8) + ", where no value of theirs lies and no bounds reach" +
            (found.CaseBoundNamed() ? ": widen the case's own bounds named above first"
                                    : ": look for the cause in what the case fixes (a value in another unit) and "
                                      "where it starts");
  return text;
}

}  // namespace

std::string BoundsEntry(const std::vector<AdvisedBound>& advice) {
  // Both sides of one unknown make one pair: a key given twice is refused.
  std::vector<std::string> names;
  for (const AdvisedBound& a : advice)
    if (std::find(names.begin(), names.end(), a.name) == names.end()) names.push_back(a.name);
  std::string text = "{";
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::string lower = "null", upper = "null";
    for (const AdvisedBound& a : advice)
      if (a.name == names[k]) (a.lower ? lower : upper) = Short(a.value);
    text += (k ? ", \"" : "\"") + names[k] + "\": [" + lower + ", " + upper + "]";
  }
  return text + "}";
}

std::string WidenedSentence(const std::vector<AdvisedBound>& advice) {
  std::vector<std::string> sides;
  for (const AdvisedBound& a : advice)
    sides.push_back(a.name + (a.lower ? "'s lower bound " : "'s upper bound ") + Sci(a.bound));
  return "the answer lies past " + NameSome(sides, 8) +
         ": a case widens a variable's bounds under \"bounds\" ([lower, upper], null keeping a bound), as "
         "\"bounds\": " +
         BoundsEntry(advice);
}

std::vector<AdvisedBound> CaseNarrowedBounds(const System& system) {
  std::vector<AdvisedBound> narrowed;
  for (int j = 0; j < system.Unknowns(); ++j) {
    const QV_VarParam& variable = system.Unknown(j);
    for (const bool lower : {true, false}) {
      if (!CaseNarrowed(variable, lower)) continue;
      const QV_Value* type = lower ? variable.QV_DefaultLOWER() : variable.QV_DefaultUPPER();
      if (type == nullptr) continue;
      narrowed.push_back({system.UnknownName(j), j, lower, lower ? variable.QV_LOWERValue() : variable.QV_UPPERValue(),
                          type->Real(), true});
    }
  }
  return narrowed;
}

bool WidenPast(const QV_VarParam& variable, bool lower, double bound, double target, const DataReach* data,
               double* wider) {
  Past p;
  p.data = data;
  if (!Widen(variable, lower, bound, target, p)) return false;
  *wider = p.wider;
  return true;
}

BoundsAtStop HeldAtBounds(const StopPoint& at) {
  const std::vector<double> gradient = MeritGradient(at);
  const double merit = Merit(at.f, at.scale);
  Findings found;
  for (std::size_t j = 0; j < at.x.size(); ++j) {
    if (at.lower[j] == at.upper[j]) continue;
    const bool lower = at.x[j] <= at.lower[j];
    const bool atBound = lower || at.x[j] >= at.upper[j];
    const double step = at.newtonStep != nullptr && j < at.newtonStep->size() ? (*at.newtonStep)[j] : NAN;
    CaseBoundsCrossed(at, j, step, atBound, lower, found);
    if (atBound) HeldBound(at, j, step, lower ? gradient[j] : -gradient[j], merit, found);
  }
  BoundsAtStop out;
  if (found.held.empty() && found.crossed.empty()) return out;
  std::string& text = out.text;
  if (!found.crossed.empty())
    text = "the Newton step crosses the case's own bounds (\"bounds\"): " + NameSome(found.crossed, 8);
  // Without a step, the case's narrower bounds may hold the answer out
  // where nothing shows it.
  if (!found.narrowed.empty() && !found.held.empty())
    text += (text.empty() ? "" : "; ") + std::string("the case's own bounds (\"bounds\") narrow its type's: ") +
            NameSome(found.narrowed, 8) + ", which the answer may lie past";
  if (!found.held.empty())
    text += (text.empty() ? "" : "; ") + std::string("held at bounds: ") + NameSome(found.held, 8);
  text += PastText(at, found, out.advice, out.widened);
  return out;
}

}  // namespace qvhost
