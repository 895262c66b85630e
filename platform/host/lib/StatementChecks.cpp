// Each kind's check of its truth against the state it names (Statements.h):
// the run's record where the statement tells how the solve went, the
// system's values where it names them, the case in another form, state or
// model solved afresh where it names what that gives (never the words that
// made the statement, read again), and, for advice, the case with its
// patch solved afresh, as a user follows it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CaseRun.h"
#include "Components.h"
#include "FlashAnswer.h"
#include "FlashStart.h"
#include "qvhost/Case.h"
#include "qvhost/Compositions.h"
#include "qvhost/DataRange.h"
#include "qvhost/Models.h"
#include "qvhost/ReactionWarnings.h"
#include "qvhost/RunCase.h"
#include "qvhost/SolveCase.h"
#include "qvhost/Statements.h"
#include "qvhost/Verify.h"

namespace qvhost {

namespace {

bool Among(const std::string& text, const std::vector<std::string>& said) {
  return std::find(said.begin(), said.end(), text) != said.end();
}

std::string Unless(bool holds, const std::string& wrong) { return holds ? "" : wrong; }

// Whether the case fixes `name` at the top of its model (any case of it).
bool Fixes(const nlohmann::json& document, const char* name) {
  return document.is_object() && document.contains("fix") && flashstart::FixedValue(document, name) != nullptr;
}

// A number as a statement writes it.
double Read(const std::string& text) {
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' ? x : std::nan("");
}

// Whether `said`, written to `digits` significant digits, is `value`,
// within `slack` of it besides (what a solve afresh may differ by).
bool Reads(double said, double value, int digits = 6, double slack = 0.0) {
  if (!std::isfinite(said) || !std::isfinite(value)) return false;
  const double scale = std::max(std::fabs(said), std::fabs(value));
  const double written = scale > 0 ? 0.51 * std::pow(10.0, std::floor(std::log10(scale)) - (digits - 1)) : 0.0;
  return std::fabs(said - value) <= written + slack;
}

std::string Shown(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

// A real value of a system by its path; NaN where it has none.
double ValueOf(System& system, const std::string& path) {
  auto* v = dynamic_cast<QV_VarParam*>(system.Find(path.c_str()));
  return v != nullptr ? v->Real() : std::nan("");
}

bool SameName(const std::string& a, const std::string& b) { return flashstart::SameName(a, b.c_str()); }

// The case as a user runs it, solved afresh: the converged run, or null.
std::unique_ptr<RunOfCase> SolvedAfresh(StatementState& state, const nlohmann::json& document) {
  std::unique_ptr<RunOfCase> run(new RunOfCase(RunCase(state.library, document, state.directory)));
  if (!run->solved || !run->result.converged || run->system == nullptr) return nullptr;
  return run;
}

nlohmann::json& Section(nlohmann::json& document, const char* name) {
  if (!document.contains(name) || !document[name].is_object()) document[name] = nlohmann::json::object();
  return document[name];
}

nlohmann::json WithBasis(nlohmann::json document, const std::string& basis) {
  flashstart::EraseKey(Section(document, "set"), "FLASHBASIS");
  document["set"]["FLASHBASIS"] = basis;
  return document;
}

// The advice's patch applied to the case and solved afresh: what it gave
// against what the statement says it gave.
std::string TriedAfresh(const Statement& s, StatementState& state) {
  if (s.tried == Tried::kNotTried) return "advice given untried";
  if (s.tried == Tried::kStructural) return "";
  std::string gave;
  const Tried tried = TryPatch(state.library, state.document, state.directory, s.patch, &gave);
  if (tried == s.tried) return "";
  return "the case with " + s.patch.dump() + ", solved afresh, " +
         (tried == Tried::kConverged ? std::string("converges") : "stops (" + gave + ")");
}

}  // namespace

std::string CheckCaseValue(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, ValueWarnings(*state.system)), "the case's values no longer say so");
}

std::string CheckReactionBalance(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, ReactionBalanceWarnings(*state.system)), "the reactions' coefficients say otherwise");
}

std::string CheckModelSays(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, state.system->ModelWarnings()), "no model says so");
}

namespace {

// Whether `text` ends with `end`.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the run says it solved again from: a procedure form's answer, or
// the start it names.
std::string AgainFrom(const std::string& from) {
  return from.rfind("Procedure", 0) == 0 ? "the " + from + " form's answer" : from;
}

}  // namespace

// The first solve, from the case's own start as the run sets it, stops as
// named; the run then started again from what it names.
std::string CheckStartRetried(const Statement& s, StatementState& state) {
  const ProcedureStart& start = state.solve.start;
  if (!start.retried) return "the solve was not started again";
  if (!EndsWith(s.text, "); solved again from " + AgainFrom(start.from)))
    return "the solve was started again from " + AgainFrom(start.from);
  static const std::regex said(R"re(^the case's start values led to no answer \(stop "([a-z ]+)": )re");
  std::smatch m;
  if (!std::regex_search(s.text, m, said)) return "names no stop";
  try {
    System first(state.library);
    SetUpCase(first, state.document, "", state.directory);
    first.Build();
    const std::string top;
    const NewtonOptions options;
    caserun::CaseRun run(state.library, first, state.document, top, state.directory, options);
    run.SetStartValues();
    const NewtonResult r = run.Solve();
    if (r.converged) return "from the case's start values the solve converges";
    return Unless(m[1] == StopName(r.stop),
                  "from the case's start values the solve stops \"" + std::string(StopName(r.stop)) + "\"");
  } catch (const std::exception& error) {
    return std::string("the case cannot be solved again: ") + error.what();
  }
}

// The procedure form named is the one the case's fixed variables ask for,
// and solved afresh (from the case's start, then from none) it gives no
// answer to start from, stopping as named.
std::string CheckNoProcedureStart(const Statement& s, StatementState& state) {
  if (state.solve.start.used || state.solve.start.note.empty()) return "the procedure form's answer started the solve";
  static const std::regex said(
      R"(^the equation form did not start from the (\S+) form: the procedure form did not converge \(([a-z ]+)[:)])");
  std::smatch m;
  if (!std::regex_search(s.text, m, said)) return "names no procedure form that did not converge";
  const std::string form = flashstart::ProcedureForm(*state.system, state.document);
  if (m[1] != form) return "the case asks for the " + form + " form";
  std::string stops;
  for (bool bare : {false, true}) {
    nlohmann::json document = state.document;
    if (bare) document.erase("guess");
    if (bare && !state.document.contains("guess")) break;
    const flashstart::Procedure again =
        flashstart::SolveProcedure(state.library, document, "", state.directory, form, NewtonOptions());
    if (again.result.converged || again.result.stop == Stop::kUndetermined)
      return "the " + form + " form, solved afresh, gives an answer";
    if (!bare) stops = again.error.empty() ? StopName(again.result.stop) : again.error;
  }
  return Unless(stops.rfind(m[2].str(), 0) == 0,
                "the " + form + " form, solved afresh, stops otherwise (" + stops.substr(0, stops.find(':')) + ")");
}

std::string CheckRestarted(const Statement& s, StatementState& state) {
  const std::string& from = state.solve.restartedFrom;
  if (from.empty()) return "the solve was not started again";
  return Unless(EndsWith(s.text, " led there; solved again from " + from), "the solve was started again from " + from);
}

// The root taken lies as much lower as said: the answer now, solved again
// from the procedure form's, has the potential named for that form's, the
// root first reached a higher one.
std::string CheckLowerRoot(const Statement& s, StatementState& state) {
  System& system = *state.system;
  if (!state.solve.start.lowered || !state.result.converged) return "no lower root was taken";
  static const std::regex said(
      R"(at a (lower Gibbs energy \(G/RT|higher entropy \(S/R) (\S+) against (\S+) at (the answer's T and P|the )"
      R"(case's P and H)\)(.*): solved again from its answer$)");
  std::smatch m;
  if (!std::regex_search(s.text, m, said)) return "names no potentials";
  const bool gibbs = m[1].str()[0] == 'l';
  const double theirs = Read(m[2]), mine = Read(m[3]);
  if (gibbs ? !(theirs < mine) : !(theirs > mine)) return "the root taken lies no lower than the one reached";
  // Held to the state at its own T and P, or at a T the case leaves free,
  // the answer moved to another T than the one compared at.
  if (m[5].length() > 0 || !(gibbs ? caserun::TemperatureFixed(system) : caserun::EnthalpyFixed(system))) return "";
  const FlashState at = ReadFlashState(system);
  const double now = caserun::Potential(system, at.t.value, at.p.value) * (gibbs ? 1 : -1);
  const double margin = caserun::GibbsMargin(system);
  return Unless(std::fabs(now - theirs) <= margin + 1e-7 * std::fabs(theirs),
                std::string("the answer's ") + (gibbs ? "G/RT" : "S/R") + " is " + Shown(now));
}

std::string CheckAnotherSplit(const Statement&, StatementState& state) {
  return Unless(!state.solve.restartedFrom.empty() && state.result.converged,
                "the procedure form's split was not taken");
}

// The answer holds the liquid named and not the one named absent; or,
// where it holds both apart, both at the fractions named.
std::string CheckOneLiquid(const Statement& s, StatementState& state) {
  if (!state.result.converged || !state.solve.verification.alike.empty())
    return "the answer holds two alike liquids still";
  FlashAnswer f;
  if (!ReadFlashAnswer(*state.system, &f)) return "the answer cannot be read";
  static const std::regex one(R"(^(.+) and (.+) are one liquid: reported as (.+), with (.+) absent$)");
  static const std::regex apart(
      R"(^the solve reached (.+) and (.+) as one liquid; solved again from (.+) alone, (.+) forms apart from it: )"
      R"((\S+) (\S+) beside (\S+) (\S+), two liquids of their own$)");
  std::smatch m;
  if (std::regex_match(s.text, m, one)) {
    const AnswerPhase* kept = f.Named(m[3]);
    const AnswerPhase* absent = f.Named(m[4]);
    if (kept == nullptr || absent == nullptr) return "the answer has no such liquids";
    if (!(kept->fraction > f.present)) return "the answer holds no " + m[3].str();
    return Unless(!(absent->fraction > f.present), "the answer holds " + m[4].str());
  }
  if (!std::regex_match(s.text, m, apart)) return "says of no two liquids";
  for (std::size_t k : {5u, 7u}) {
    const double v = ValueOf(*state.system, f.at + m[k].str());
    if (!(v > f.present) || !Reads(Read(m[k + 1]), v)) return "the answer's " + m[k].str() + " is " + Shown(v);
  }
  return "";
}

// Each value named is the answer's, and the procedure form's beside it is
// that form's answer, solved afresh; they lie apart by more than the
// smoothing's reach (the root of FLASHSMOOTHTOL), or, at a bubble or dew
// point by VFR, beyond the answers' own closeness.
std::string CheckSmoothOff(const Statement& s, StatementState& state) {
  System& system = *state.system;
  if (flashstart::Basis(system) != "SmoothEquation" || !state.result.converged)
    return "no converged SmoothEquation answer";
  static const std::regex point(
      R"(^the SmoothEquation form's (?:dew point|bubble point|point) lies at (\S+) (\S+) where the procedure )"
      R"(form's is at (\S+), with VF (\S+):)");
  std::smatch m;
  if (std::regex_search(s.text, m, point)) {
    const std::string name = m[1];
    const double mine = Read(m[2]), theirs = Read(m[3]);
    if (!Reads(mine, ValueOf(system, name))) return "the answer's " + name + " is " + Shown(ValueOf(system, name));
    if (!Reads(Read(m[4]), ValueOf(system, "VF"), 4)) return "the answer's VF is " + Shown(ValueOf(system, "VF"));
    const flashstart::Procedure procedure =
        flashstart::SolveProcedure(state.library, state.document, "", state.directory,
                                   flashstart::ProcedureForm(system, state.document), NewtonOptions());
    if (!procedure.result.converged) return "the procedure form, solved afresh, stops";
    const double there = ValueOf(*procedure.system, name);
    if (!Reads(theirs, there, 6, 1e-6 * std::fabs(there)))
      return "the procedure form's " + name + " is " + Shown(there);
    return Unless(flashstart::Apart(name.c_str(), mine, there), "the two lie together");
  }
  const double reach = std::sqrt(ValueOf(system, "FLASHSMOOTHTOL"));
  static const std::regex root(R"(the root of FLASHSMOOTHTOL \((\S+)\): )");
  if (std::regex_search(s.text, m, root) && !Reads(Read(m[1]), reach))
    return "the root of FLASHSMOOTHTOL is " + Shown(reach);
  // "LF2 0.00553586 (liquid 2) where the Procedure form's has none",
  // "LF1 0.3 where the Procedure form's has 0.7 (as LF2)".
  static const std::regex named(
      R"((\S+) (\S+)(?: \([^)]*\))? where the (\S+) form's has (none|[^ ;]+)(?: \(as ([^)]+)\))?(?=;|$))");
  std::string form;
  std::unique_ptr<RunOfCase> procedure;
  int clauses = 0;
  for (std::sregex_iterator it(s.text.begin(), s.text.end(), named), end; it != end; ++it) {
    const std::smatch& c = *it;
    const std::string name = c[1];
    if (procedure == nullptr || form != c[3]) {
      form = c[3];
      procedure = SolvedAfresh(state, WithBasis(state.document, form));
      if (procedure == nullptr) return "the case in the " + form + " form, solved afresh, stops";
    }
    ++clauses;
    const double mine = Read(c[2]);
    if (!Reads(mine, ValueOf(system, name))) return "the answer's " + name + " is " + Shown(ValueOf(system, name));
    const std::string theirsAt = c[5].matched ? c[5].str() : name;
    const double there = ValueOf(*procedure->system, theirsAt);
    const bool none = c[4] == "none";
    if (none ? !(std::fabs(there) <= kPresent) : !Reads(Read(c[4]), there, 6, 1e-5))
      return "the " + form + " form's " + theirsAt + " is " + Shown(there);
    if (!(std::fabs(std::max(0.0, mine) - (none ? 0.0 : Read(c[4]))) > reach))
      return name + " lies within the smoothing's reach, " + Shown(reach) + ", of the " + form + " form's";
  }
  return Unless(clauses > 0, "names no value against the procedure form's");
}

namespace {

// The routines' data for the case's components, read from them: the
// temperatures of every correlation (C) and the highest critical pressure
// (bar), where their vapour pressures end.
struct ComponentData {
  double lowest = HUGE_VAL, highest = -HUGE_VAL, pressure = 0.0;
  bool known = false;
};

ComponentData DataOfComponents(System& system) {
  system.Activate();
  ComponentData data;
  const QV_ComponentList* list = QV_Host::Instance().FindList(kDefaultListName);
  if (list == nullptr) return data;
  for (int i = 0; i < list->Components().SetSize(); ++i) {
    const int index = qvr::FindComponent(list->Components().String(i));
    if (index < 0) continue;
    const qvr::Component& c = qvr::Components()[static_cast<std::size_t>(index)];
    data.known = true;
    data.lowest = std::min({data.lowest, c.psatTmin - 273.15, c.cpTmin - 273.15});
    data.highest = std::max({data.highest, c.psatTmax - 273.15, c.cpTmax - 273.15});
    data.pressure = std::max(data.pressure, c.pc / 1e5);
  }
  return data;
}

// A variable of the case by its path: in the model's tree, else in the
// structure the path begins with.
QV_VarParam* VariableAt(System& system, const std::string& path) {
  if (auto* v = dynamic_cast<QV_VarParam*>(system.Find(path))) return v;
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.StructureCount(); ++i) {
    const std::string name = host.StructureName(i);
    if (path.size() > name.size() && path.compare(0, name.size(), name) == 0 && path[name.size()] == '.')
      return dynamic_cast<QV_VarParam*>(FindIn(*host.StructureAt(i), path.substr(name.size() + 1)));
  }
  return nullptr;
}

// The clauses of the warnings on values past the data, of values `which`
// ("fixed" or "solved"): their range and the list of what they name.
std::regex PastDataTemperatures(const std::string& which) {
  return std::regex(
      which + R"( temperatures outside the routines' data for these components \((\S+) to (\S+) C\), where their )"
              R"(properties are extrapolated: ([^;:]*))");
}

std::regex PastDataPressures(const std::string& which) {
  return std::regex(
      which + R"( pressures above the routines' data for these components \(their vapour pressures reach (\S+) bar, )"
              R"(the highest critical pressure\), where their properties are extrapolated: ([^;:]*))");
}

// The values a statement names past the routines' data, "(-223.15 to
// 726.85 C)...: T 2464.09 C" and "(their vapour pressures reach 48.9
// bar...): P 300 bar": each, as `valueOf` gives the path named, is the
// value named and lies past the data, whose reach is the one named.
// `temperatures` and `pressures` find the two lists.
std::string PastDataNamed(System& system, const std::string& text, const std::regex& temperatures,
                          const std::regex& pressures, const std::function<double(const std::string&)>& valueOf) {
  const ComponentData data = DataOfComponents(system);
  int named = 0;
  for (const bool pressure : {false, true}) {
    std::smatch m;
    if (!std::regex_search(text, m, pressure ? pressures : temperatures)) continue;
    if (!data.known) return "the routines have no data for these components";
    if (pressure ? !Reads(Read(m[1]), data.pressure)
                 : !Reads(Read(m[1]), data.lowest) || !Reads(Read(m[2]), data.highest))
      return pressure ? "the data's vapour pressures reach " + Shown(data.pressure) + " bar"
                      : "the data reach " + Shown(data.lowest) + " to " + Shown(data.highest) + " C";
    std::string list = m[m.size() - 1];
    static const std::regex more(R"( and \d+ more$)");
    list = std::regex_replace(list, more, "");
    static const std::regex item(R"((?:^|, )(\S+) (\S+) (C|bar)(?=,|$))");
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it, ++named) {
      const std::string path = (*it)[1];
      const double x = valueOf(path);
      if (!Reads(Read((*it)[2]), x)) return path + " is " + Shown(x);
      if (pressure ? !(x > data.pressure) : !(x < data.lowest || x > data.highest))
        return path + " lies within the data";
    }
  }
  return Unless(named > 0, "names no value past the data");
}

}  // namespace

// Each value named far is fixed there, its type's typical size the one
// named, and it lies beyond ten thousand of them (an SI value without a
// unit, beyond 1e12); each named past the data lies past its reach.
std::string CheckFarFixed(const Statement& s, StatementState& state) {
  System& system = *state.system;
  static const std::regex far(R"(^fixed values far beyond their types' typical sizes: (.*?); check their units: )");
  std::smatch m;
  int named = 0;
  if (std::regex_search(s.text, m, far)) {
    static const std::regex item(R"((?:^|, )(\S+) (\S+)(?: (\S+))? \(its type's typical (\S+)\)(?=,| and|$))");
    const std::string list = m[1];
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it, ++named) {
      const std::string path = (*it)[1];
      QV_VarParam* v = VariableAt(system, path);
      if (v == nullptr || !v->IsFixed()) return path + " is not fixed";
      if (!Reads(Read((*it)[2]), v->Real(), 4)) return path + " is fixed at " + Shown(v->Real());
      const QV_Value* typical = v->QV_DefaultVALUE();
      const double size = typical != nullptr ? std::fabs(typical->Real()) : 0.0;
      if (!Reads(Read((*it)[4]), size, 4)) return path + "'s type's typical size is " + Shown(size);
      const bool unit = v->BaseUnit() != nullptr && *v->BaseUnit() != '\0';
      if (!(std::fabs(v->Real()) > (unit ? 1e4 * size : 1e12))) return path + " lies within its type's reach";
    }
    if (named == 0) return "names no value far";
  }
  static const std::regex temperatures = PastDataTemperatures("fixed");
  static const std::regex pressures = PastDataPressures("fixed");
  if (!std::regex_search(s.text, temperatures) && !std::regex_search(s.text, pressures))
    return Unless(named > 0, "names no fixed value");
  return PastDataNamed(system, s.text, temperatures, pressures, [&](const std::string& path) {
    QV_VarParam* v = VariableAt(system, path);
    return v != nullptr ? v->Real() : std::nan("");
  });
}

std::string CheckSolvedPastData(const Statement& s, StatementState& state) {
  System& system = *state.system;
  static const std::regex temperatures = PastDataTemperatures("solved");
  static const std::regex pressures = PastDataPressures("solved");
  return PastDataNamed(system, s.text, temperatures, pressures,
                       [&](const std::string& path) { return ValueOf(system, path); });
}

namespace {

// The answer's feed at `fix` in `model`, a flash that holds a vapour: the
// case's components, their lists and globals and PROPMODE, nothing else of
// it, solved afresh. Null where it stops.
std::unique_ptr<RunOfCase> FeedIn(StatementState& state, const std::string& model, const FlashAnswer& a,
                                  nlohmann::json fix) {
  nlohmann::json flash = {{"model", model}, {"set", nlohmann::json::object()}};
  for (const char* key : {"components", "component_options", "component_lists", "globals"})
    if (state.document.contains(key)) flash[key] = state.document[key];
  const nlohmann::json* mode = nullptr;  // PROPMODE, any case of the key
  if (state.document.contains("set") && state.document["set"].is_object())
    for (const auto& item : state.document["set"].items())
      if (flashstart::SameName(item.key(), "PROPMODE")) mode = &item.value();
  if (mode != nullptr) flash["set"]["PROPMODE"] = *mode;
  // A model that checks its liquids' stability, with that check on.
  const ModelRow* row = FindModel(model);
  if (row != nullptr && row->liquidCheck) flash["set"]["LLSTABILITYCHECK"] = "On";
  fix["Z"] = nlohmann::json::object();
  for (std::size_t i = 0; i < a.names.size(); ++i) fix["Z"][a.names[i]] = a.z[i];
  flash["fix"] = fix;
  return SolvedAfresh(state, flash);
}

}  // namespace

// The T and P named are the answer's; the model named as holding a vapour,
// solved afresh at them on the answer's feed, holds one, in the fractions
// named; and the bubble point named is that model's at the answer's P,
// below T.
std::string CheckLiquidsBoil(const Statement& s, StatementState& state) {
  System& system = *state.system;
  FlashAnswer a;
  if (!state.result.converged || !flashstart::SplitModel(system) || !ReadFlashAnswer(system, &a) || a.z.empty())
    return "no liquid split's answer";
  const double tC = a.t - 273.15, pBar = a.p / 1e5;
  static const std::regex lead(
      R"(^a vapour would form: tangent-plane distance (\S+); the feed boils at (\S+) bar (.*?); (\S+) holds no )"
      R"(vapour and gives the liquids as if none formed)");
  std::smatch m;
  if (!std::regex_search(s.text, m, lead)) return "says no vapour forms";
  if (!(Read(m[1]) < 0)) return "a tangent-plane distance of " + m[1].str() + " forms nothing";
  if (!Reads(Read(m[2]), pBar)) return "the answer's P is " + Shown(pBar) + " bar";
  if (m[4] != system.ModelName()) return "the model is " + system.ModelName();
  const std::string when = m[3];
  static const std::regex holds(R"(: (\S+) holds (.*) at this T and P \(VF (\S+), LF1 (\S+), LF2 (\S+)\)$)");
  static const std::regex stops(R"(: (\S+), which holds a vapour beside [a-z ]+, did not converge at this T and P)");
  std::smatch h;
  const bool held = std::regex_search(s.text, h, holds);
  if (!held && !std::regex_search(s.text, h, stops)) return "names no model that holds the vapour";
  const std::string flash = h[1];
  const std::unique_ptr<RunOfCase> there = FeedIn(state, flash, a, {{"T", tC}, {"P", pBar}});
  if (!held && there != nullptr) return flash + ", solved afresh at the answer's T and P, converges";
  if (held && there == nullptr) return flash + ", solved afresh at the answer's T and P, stops";
  if (held) {
    const double vf = ValueOf(*there->system, "VF");
    if (!(vf > kPresent)) return flash + " holds no vapour at the answer's T and P (VF " + Shown(vf) + ")";
    const char* names[] = {"VF", "LF1", "LF2"};
    for (int k = 0; k < 3; ++k) {
      const double v = ValueOf(*there->system, names[k]);
      if (!Reads(Read(h[static_cast<std::size_t>(3 + k)]), v, 4, 1e-6))
        return flash + "'s " + names[k] + " at the answer's T and P is " + Shown(v);
    }
  }
  static const std::regex bubble(R"(^from (\S+) C \(its bubble point\), below T (\S+) C$)");
  static const std::regex below(R"(^at every T of the routines' data from their lowest, (\S+) C, up to T (\S+) C: )"
                                R"(its bubble point lies below them$)");
  static const std::regex atT(R"(^at T (\S+) C \(its bubble point was not found\)$)");
  std::smatch b;
  if (std::regex_match(when, b, bubble)) {
    if (!Reads(Read(b[2]), tC)) return "the answer's T is " + Shown(tC) + " C";
    const double tb = Read(b[1]);
    if (!(tb < tC)) return "its bubble point lies at or above T";
    // The bubble point: the flash at the answer's P with no vapour yet.
    const std::unique_ptr<RunOfCase> point = FeedIn(state, flash, a, {{"P", pBar}, {"VF", 0.0}});
    if (point == nullptr) return flash + "'s bubble point at the answer's P, solved afresh, stops";
    const double at = ValueOf(*point->system, "T");
    if (!Reads(tb, at, 6, 1e-4)) return flash + "'s bubble point at " + Shown(pBar) + " bar is " + Shown(at) + " C";
    return "";
  }
  if (std::regex_match(when, b, below) || std::regex_match(when, b, atT))
    return Unless(Reads(Read(b[b.size() - 1]), tC), "the answer's T is " + Shown(tC) + " C");
  return "says not where the feed boils";
}

// The stability test, run again at the answer, finds the phase named at
// the distance named; and the model named as holding it, solved afresh at
// the answer's T and P on its feed, holds the fractions named, its bubble
// point at that P where one is named.
std::string CheckNoFurtherLiquid(const Statement& s, StatementState& state) {
  System& system = *state.system;
  static const std::regex said(R"(would form: tangent-plane distance (\S+?)[,;])");
  std::smatch m;
  if (!std::regex_search(s.text, m, said)) return "names no phase that would form";
  const double distance = Read(m[1]);
  const Verification again = VerifyPhases(system);
  bool found = false;
  for (const Instability& i : again.found)
    found = found || (!i.wrong && i.distance < 0 && Reads(distance, i.distance, 4));
  if (!found) return "the stability test finds no phase the model has no place for at distance " + m[1].str();
  static const std::regex holds(
      R"(: (\S+) holds (.*) at this T and P \(VF (\S+), LF1 (\S+), LF2 (\S+)(?:; its bubble point at (\S+) bar: (\S+) C)?\)$)");
  std::smatch h;
  FlashAnswer a;
  if (!std::regex_search(s.text, h, holds)) return "";
  if (!ReadFlashAnswer(system, &a) || a.z.empty()) return "the answer cannot be read";
  const std::string flash = h[1];
  const double tC = a.t - 273.15, pBar = a.p / 1e5;
  const std::unique_ptr<RunOfCase> there = FeedIn(state, flash, a, {{"T", tC}, {"P", pBar}});
  if (there == nullptr) return flash + ", solved afresh at the answer's T and P, stops";
  const char* names[] = {"VF", "LF1", "LF2"};
  for (int k = 0; k < 3; ++k) {
    const double v = ValueOf(*there->system, names[k]);
    if (!Reads(Read(h[static_cast<std::size_t>(3 + k)]), v, 4, 1e-6))
      return flash + "'s " + names[k] + " at the answer's T and P is " + Shown(v);
  }
  if (!h[6].matched) return "";
  if (!Reads(Read(h[6]), pBar)) return "the answer's P is " + Shown(pBar) + " bar";
  const std::unique_ptr<RunOfCase> point = FeedIn(state, flash, a, {{"P", pBar}, {"VF", 0.0}});
  if (point == nullptr) return flash + "'s bubble point at the answer's P, solved afresh, stops";
  const double at = ValueOf(*point->system, "T");
  return Unless(Reads(Read(h[7]), at, 6, 1e-4),
                flash + "'s bubble point at " + Shown(pBar) + " bar is " + Shown(at) + " C");
}

std::string CheckZeroRate(const Statement& s, StatementState& state) {
  System& system = *state.system;
  if (!state.result.converged || !Among(s.text, ZeroRateWarnings(system)))
    return "the reactions at the answer say otherwise";
  // A PRE_EXP left at 0: the case gave it no value, and the reaction's
  // rate constant and rate at the answer are 0.
  static const std::regex left(
      R"(^reaction (\S+): PRE_EXP was left at its default 0, so its rate constant and its RATE are 0: fix (\S+)$)");
  std::smatch m;
  if (!std::regex_match(s.text, m, left)) return "";
  const std::string reaction = m[1];
  const QV_VarParam* preExp = VariableAt(system, m[2]);
  if (preExp == nullptr) return "the case has no " + m[2].str();
  if (preExp->Source() == QV_SOURCE_USER || preExp->Real() != 0.0)
    return m[2].str() + " is " + Shown(preExp->Real()) + (preExp->Source() == QV_SOURCE_USER ? ", given" : "");
  int zero = 0;
  std::string nonzero;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (keys.size() < 2 || value.Kind() != QV_VT_REAL || !SameName(keys.back(), reaction)) return;
    const std::string& array = keys[keys.size() - 2];
    if (!SameName(array, "RATE") && !SameName(array, "K")) return;
    if (value.Real() == 0.0)
      ++zero;
    else
      nonzero = array + "." + reaction + " " + Shown(value.Real());
  };
  WalkTree(system.Top(), visitor);
  if (!nonzero.empty()) return "at the answer, " + nonzero;
  return Unless(zero >= 2, "the answer has no rate constant and RATE of " + reaction);
}

std::string CheckStartPastData(const Statement& s, StatementState& state) {
  if (state.result.converged) return "the solve converged";
  static const std::regex temperatures(
      R"(start values outside the routines' data for these components \((\S+) to (\S+) C\): ([^;:]*))");
  static const std::regex pressures(
      R"(start values above the routines' data for these components \(their vapour pressures reach (\S+) bar\): )"
      R"(([^;:]*))");
  // The case's start values by their dotted paths, as it nests them.
  std::vector<std::pair<std::string, double>> starts;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& v,
                                                                            const std::string& path) {
    if (v.is_number()) starts.emplace_back(path, v.get<double>());
    if (v.is_object())
      for (const auto& item : v.items()) walk(item.value(), path + "." + item.key());
  };
  if (state.document.is_object() && state.document.contains("guess")) walk(state.document["guess"], "guess");
  return PastDataNamed(*state.system, s.text, temperatures, pressures, [&](const std::string& path) {
    for (const auto& start : starts)
      if (start.first == path) return start.second;
    return std::nan("");
  });
}

// The composition named ("Y", or a phase's row, "X of Vapor") is fixed
// in every element, which sum to the value named, not 1.
std::string CheckCompositionSum(const Statement& s, StatementState& state) {
  static const std::regex said(R"(^the fixed composition (.+) sums to (\S+), not 1: give fractions that sum to 1$)");
  std::smatch m;
  if (!std::regex_match(s.text, m, said)) return "names no composition's sum";
  std::string path = m[1], phase;
  const std::size_t of = path.find(" of ");
  if (of != std::string::npos) {
    phase = path.substr(of + 4);
    path = path.substr(0, of);
  }
  double sum = 0.0;
  int elements = 0;
  bool fixed = true;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (keys.size() < 2 || value.Kind() != QV_VT_REAL) return;
    std::string at;
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) at += (k ? "." : "") + keys[k];
    if (at != path) return;
    if (!phase.empty()) {
      const std::string& key = keys.back();
      const std::size_t comma = key.find(',');
      if (comma == std::string::npos || (key.substr(0, comma) != phase && key.substr(comma + 1) != phase)) return;
    }
    sum += value.Real();
    ++elements;
    fixed = fixed && value.IsFixed();
  };
  WalkTree(state.system->Top(), visitor);
  if (elements == 0) return "the case has no composition " + m[1].str();
  if (!fixed) return "the case does not fix every element of " + m[1].str();
  if (!Reads(Read(m[2]), sum, 10)) return m[1].str() + " sums to " + Shown(sum);
  return Unless(std::fabs(sum - 1.0) > 1e-12, m[1].str() + " sums to 1");
}

std::string CheckReactionCause(const Statement& s, StatementState& state) {
  for (const std::string& cause : ReactionStopCauses(*state.system))
    if (s.text.rfind(cause, 0) == 0) return Unless(!state.result.converged, "the solve converged");
  return "the reactions say otherwise";
}

std::string CheckWaterNotWater(const Statement& s, StatementState& state) {
  return Unless(Among(s.text, state.system->ModelWarnings()) && s.text.find("WATERID") != std::string::npos,
                "no model says its WATERID is not water");
}

namespace {

// H of the case with T fixed at `tC` in place of H, as a user would run it:
// in the case's form, else (a flash's equation form may stop far below the
// data) in the procedure form.
bool HAt(StatementState& state, double tC, double* h) {
  nlohmann::json at = state.document;
  flashstart::EraseKey(at["fix"], "H");
  flashstart::EraseKey(at["fix"], "T");
  if (at.contains("guess") && at["guess"].is_object()) flashstart::EraseKey(at["guess"], "T");
  at["fix"]["T"] = tC;
  std::unique_ptr<RunOfCase> run = SolvedAfresh(state, at);
  if (run == nullptr && state.system->Find("FLASHBASIS") != nullptr)
    run = SolvedAfresh(state, WithBasis(at, "Procedure"));
  if (run == nullptr) return false;
  *h = ValueOf(*run->system, "H");
  return std::isfinite(*h);
}

}  // namespace

// The named temperatures are the ends of T's reach (its bounds, narrowed
// by the routines' data), the named H the model's there, solved afresh, and
// the fixed H beyond them.
std::string CheckOutOfReach(const Statement& s, StatementState& state) {
  System& system = *state.system;
  auto* t = dynamic_cast<QV_VarParam*>(system.Find("T"));
  const nlohmann::json* fixedH = Fixes(state.document, "H") ? flashstart::FixedValue(state.document, "H") : nullptr;
  if (state.result.converged || fixedH == nullptr || !fixedH->is_number() || t == nullptr || t->IsFixed())
    return "the case does not fix H with T free";
  static const std::regex said(
      R"(^the fixed H (\S+)(?: \S+)? is (above|below) what the model reaches(?: within the routines' data for )"
      R"(these components)? \((?:from T (\S+) C( \(its lower bound\))? to (\S+) C( \(its upper bound\))?, H runs )"
      R"(from (\S+) to (\S+)|at T (\S+) C( \(its (?:lower|upper) bound\))?, H is (\S+))(?: \S+)?\); give an H )"
      R"(within that range$)");
  std::smatch m;
  if (!std::regex_match(s.text, m, said)) return "not a statement of H's reach";
  const double h = Read(m[1]);
  if (!Reads(h, fixedH->get<double>())) return "the case fixes H at " + Shown(fixedH->get<double>());
  const bool above = m[2] == "above";
  // T's reach: its bounds, narrowed by the routines' data.
  double lowest = t->QV_LOWERValue(), highest = t->QV_UPPERValue();
  bool lowData = false, highData = false;
  const std::vector<DataReach> reach = UnknownsDataReach(system);
  for (int j = 0; j < system.Unknowns(); ++j) {
    if (&system.Unknown(j) != t || static_cast<std::size_t>(j) >= reach.size()) continue;
    lowData = reach[static_cast<std::size_t>(j)].lowest > lowest;
    highData = reach[static_cast<std::size_t>(j)].highest < highest;
    lowest = std::max(lowest, reach[static_cast<std::size_t>(j)].lowest);
    highest = std::min(highest, reach[static_cast<std::size_t>(j)].highest);
  }
  struct End {
    double t, h;
    bool low, atBound;
  };
  std::vector<End> ends;
  if (m[3].matched) {
    ends.push_back({Read(m[3]), Read(m[7]), true, m[4].matched});
    ends.push_back({Read(m[5]), Read(m[8]), false, m[6].matched});
  } else {
    ends.push_back({Read(m[9]), Read(m[11]), !above, m[10].matched});
  }
  for (const End& end : ends) {
    const double edge = end.low ? lowest : highest;
    const bool data = end.low ? lowData : highData;
    if (!Reads(end.t, edge) || end.atBound == data)
      return std::string("T's reach ends at ") + Shown(edge) + " C" + (data ? ", the data's" : ", its bound");
    double there = 0.0;
    if (!HAt(state, edge, &there)) return "the case with T fixed at " + Shown(edge) + " C in place of H stops";
    if (!Reads(end.h, there, 6, 1e-6 * std::fabs(there))) return "at T " + Shown(edge) + " C, H is " + Shown(there);
    if (above ? !(h > end.h) : !(h < end.h)) return "the fixed H lies within what the model reaches";
  }
  return "";
}

std::string CheckStop(const Statement& s, StatementState& state) {
  const std::string& message = state.result.message;
  const bool ends =
      message.size() >= s.text.size() && message.compare(message.size() - s.text.size(), s.text.size(), s.text) == 0;
  return Unless(!state.result.converged && s.subject == StopName(state.result.stop) && ends,
                "the solve did not stop so");
}

std::string CheckBoundAdvice(const Statement& s, StatementState& state) {
  if (!s.patch.contains("bounds") || !s.patch["bounds"].is_object() || s.patch["bounds"].empty())
    return "no bounds in its patch";
  return TriedAfresh(s, state);
}

std::string CheckRateAdvice(const Statement& s, StatementState& state) { return TriedAfresh(s, state); }

std::string CheckFormAdvice(const Statement& s, StatementState& state) { return TriedAfresh(s, state); }

std::string CheckVfrAdvice(const Statement& s, StatementState& state) { return TriedAfresh(s, state); }

// Freed, the system is over-specified no more (a matching showed it
// structurally nonsingular; no solve tried it).
std::string CheckFreeFixed(const Statement& s, StatementState& state) {
  if (s.tried != Tried::kStructural) return TriedAfresh(s, state);
  nlohmann::json patched = state.document;
  patched.merge_patch(s.patch);
  RunOfCase trial;
  if (!SetUpRun(state.library, patched, state.directory, trial)) return "freed, the case is refused: " + trial.refused;
  const std::string square = trial.system->SquareProblem();
  return Unless(square.empty(), "freed, " + square);
}

std::string CheckRefused(const Statement& s, StatementState& state) {
  const RunOfCase again = RunCase(state.library, state.document, state.directory);
  return Unless(!again.solved && again.refused == s.text,
                "set up afresh, the case is " + (again.solved ? std::string("solved") : "refused: " + again.refused));
}

// The name taken where it is offered: the case with it, set up afresh, is
// refused no more at the place the refusal named.
std::string CheckNearName(const Statement& s, StatementState& state) {
  nlohmann::json patched = state.document;
  patched.merge_patch(s.patch);
  RunOfCase trial;
  if (SetUpRun(state.library, patched, state.directory, trial)) return "";
  return Unless(trial.refused.rfind(s.subject + ":", 0) != 0, "with " + s.text + ", set up afresh: " + trial.refused);
}

}  // namespace qvhost
