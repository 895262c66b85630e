// Every kind of statement qvhost makes beside an answer or a stop (its
// warnings, the causes it puts before a stop, the advice it gives and the
// names it offers) over a grid of feeds and states where each must be made
// and where it must not, and each statement held to the model or state it
// names: that model solved there, the advice followed, the name taken, the
// value set against the data it names. A statement made where its truth
// says it must not be, missing where it must, or saying what its check
// finds false, fails with the statement and the truth side by side. A
// library run is the library's own (RunCase, which qvhost run prints), and
// each of its statements is held to its catalogued kind's check as well;
// the catalogue's grid, at the end, holds every kind in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/routines/common/Components.h"
#include "platform/routines/common/Mixture.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/CaseWarnings.h"
#include "qvhost/Compositions.h"
#include "qvhost/DataRange.h"
#include "qvhost/Loader.h"
#include "qvhost/ReactionWarnings.h"
#include "qvhost/RunCase.h"
#include "qvhost/SolveCase.h"
#include "qvhost/Solver.h"
#include "qvhost/SolverParts.h"
#include "qvhost/Statements.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"
#include "support/ReadmeCases.h"

namespace statements {
namespace {

using nlohmann::json;
using Values = std::map<std::string, double>;

// A phase with a fraction above this is present, as the host's warnings
// count one.
constexpr double kPresent = 1e-5;

// ---- the cases -------------------------------------------------------------------

json Components(const json& z) {
  // Iterating a json object goes in key order, so the names come out sorted whatever order the
  // case lists them in: WATER 0.4, TOLUENE 0.4, BENZENE 0.2 gives BENZENE, TOLUENE, WATER. A case
  // that depends on another order has to set "components" itself afterwards, as LooseStart does.
  json names = json::array();
  for (const auto& item : z.items()) names.push_back(item.key());
  return names;
}

// A flash, split or saturation point of feed `z` (fixed as "Z"), rigorous,
// with `fix` beside it.
json Flash(const std::string& model, const json& z, const json& fix, const std::string& basis = "") {
  // Z goes in after `fix`, so a Z inside `fix` would be overwritten. FLASHBASIS is written only
  // where a basis is asked for; with the empty default the model keeps its own, and Setting later
  // reads "" for it, which EquationFormOfAFlash counts as an equation form.
  json c = {{"model", model}, {"components", Components(z)}, {"set", {{"PROPMODE", "Rigorous"}}}, {"fix", fix}};
  c["fix"]["Z"] = z;
  if (!basis.empty()) c["set"]["FLASHBASIS"] = basis;
  return c;
}

// Most grid cases are this one: T in C and P in bar fixed beside the feed. That leaves P or T free
// in no way, so AnswerT and AnswerP can fall back on the fixed values where a run leaves none.
json AtTP(const std::string& model, const json& z, double t, double p, const std::string& basis = "") {
  return Flash(model, z, {{"T", t}, {"P", p}}, basis);
}

// The patch follows JSON merge rules: objects merge key by key, a null deletes the key and an
// array replaces the old one whole. So {"guess": null} drops every start, while a null inside a
// bounds pair such as [5.0, null] stays as an open side. The case comes by value, so the caller's
// copy is untouched.
json With(json c, const json& patch) {
  c.merge_patch(patch);
  return c;
}

// Examples are read from the source tree, so a change to a shipped example changes the grid cases
// built on it, and ExpectRows then reports those that no longer show what they were put in for.
json Example(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

// The value a case gives under `section` ("fix", "guess") at the top of the
// model, any case of the key; NaN where none.
double Given(const json& c, const char* section, const std::string& name) {
  // The NaN is what the callers test with isfinite to learn whether the case fixes a variable at
  // all. A composition is an object and not a number, so asking for "Z" gives NaN even where the
  // case fixes it.
  if (!c.contains(section) || !c[section].is_object()) return NAN;
  for (const auto& item : c[section].items())
    if (qvcompat::StrICmp(item.key().c_str(), name.c_str()) == 0 && item.value().is_number())
      return item.value().get<double>();
  return NAN;
}

// Keys match in any case, as in Given. A setting that is missing and one that is not a string both
// come back as "", so a caller cannot tell them apart from a setting given as empty.
std::string Setting(const json& c, const char* name) {
  if (!c.contains("set") || !c["set"].is_object()) return "";
  for (const auto& item : c["set"].items())
    if (qvcompat::StrICmp(item.key().c_str(), name) == 0 && item.value().is_string())
      return item.value().get<std::string>();
  return "";
}

std::string Model(const json& c) { return c.value("model", ""); }

// ---- what qvhost says --------------------------------------------------------------

void Flatten(const json& value, const std::string& path, Values& out) {
  // Nested objects become dotted paths: {"Z": {"WATER": 0.4}} gives "Z.WATER" = 0.4. Strings,
  // booleans, nulls and arrays leave nothing behind, so a path looked up later and not found means
  // that no number stood there.
  if (value.is_number()) out[path] = value.get<double>();
  if (!value.is_object()) return;
  for (const auto& item : value.items())
    Flatten(item.value(), path.empty() ? item.key() : path + "." + item.key(), out);
}

// A run of a case as qvhost makes it: its refusal, or the warnings before
// and beside the solve, how it ended, its stop's words (the causes the
// host puts first among them) and the values it leaves.
struct Said {
  // Empty where the case was set up and solved, converged or not. The program path also writes
  // here when its exit status contradicts its answer, so such a run reads as refused even though
  // it has values.
  std::string refused;
  std::vector<std::string> warnings;
  bool converged = false;
  std::string stop, message;
  Values values;
  bool program = false;
  // Of a run through the library: the run and its system at the end,
  // Newton's result with the advice as the stop holds it, and what the
  // statements' own checks find false.
  std::shared_ptr<qvhost::RunOfCase> run;
  // Filled for library runs that reached the solve. A program run leaves it at its defaults, which
  // is why the checks that read the advice out of it look at `program` first.
  qvhost::NewtonResult result;
  std::vector<std::string> falseStatements;
  // The system belongs to `run`, which this object keeps alive. The result is null for a program
  // run and for a library run that built no system, so callers that dereference it have to know
  // that the case was built.
  qvhost::System* Host() const { return run && run->system ? run->system.get() : nullptr; }

  // A missing path gives NaN, and any comparison with NaN is false. The checks are written around
  // that: !(x > limit) fails on a missing value, where x <= limit would have let it slip through
  // as a plain false.
  double Value(const std::string& path) const {
    auto found = values.find(path);
    return found == values.end() ? NAN : found->second;
  }
  // What ExpectRows prints when a statement that had to be made is missing. A refusal stands
  // alone, without the warnings made before it, since it is what ended the run.
  std::string Text() const {
    if (!refused.empty()) return "refused: " + refused;
    std::string text = converged ? "converged" : "stop \"" + stop + "\": " + message;
    for (const std::string& w : warnings) text += "\n  warning: " + w;
    return text;
  }
};

// Through qvhost's library, its own run of a case, which qvhost run prints;
// each statement held to its kind's own check too.
Said ThroughLibrary(const json& c) {
  Said said;
  said.run = std::make_shared<qvhost::RunOfCase>(qvhost::RunCase(qvtest::Library(), c));
  qvhost::RunOfCase& run = *said.run;
  for (const qvhost::Statement& w : run.caseWarnings) said.warnings.push_back(w.text);
  // Checked before the refusal is looked at, so the statements of a case that never reached the
  // solve are held to their kinds' checks as well. The results wait in the struct, because this
  // function runs once per case while several rows may report on it.
  said.falseStatements = qvhost::CheckRun(qvtest::Library(), c, "", run);
  if (!run.solved) {
    said.refused = run.refused;
    return said;
  }
  // The warnings of the solve follow those of the case, so `warnings` keeps the order in which the
  // run made them. Both sorts land in one list, and the rows tell them apart by their words alone.
  for (const qvhost::Statement& w : run.solveWarnings) said.warnings.push_back(w.text);
  said.result = run.result;
  said.converged = said.result.converged;
  said.stop = qvhost::StopName(said.result.stop);
  if (!said.converged) said.message = said.result.message;
  // Flatten takes the plain json type, so the variables pass through text to get there. They are
  // read whether or not the solve converged: the checks on bounds need the values that a stop left
  // behind.
  Flatten(json::parse(qvhost::VariablesJson(*run.system).dump()), "", said.values);
  return said;
}

// Through the program, qvhost run, as a user reads it.
Said ThroughProgram(const json& c) {
  const qvtest::ProgramRun run = qvtest::RunQvhost(c, "statements-test");
  const int status = run.status;
  const std::string& out = run.out;
  const std::string& err = run.err;
  Said said;
  said.program = true;
  // With exceptions off, output that is no JSON parses to a discarded value, which is not an
  // object. An empty standard output therefore falls into the refusal branch below instead of
  // throwing out of the test.
  const json result = json::parse(out, nullptr, false);
  if (!result.is_object()) {
    // The last "qvhost: " on the error stream introduces the reason, and 8 is the length of that
    // prefix. From "qvhost: case: no such model\n" this leaves "case: no such model". Without a
    // newline the count is huge and substr takes the rest. Where the prefix is missing, the status
    // and the whole error text stand in for the reason.
    const std::size_t last = err.rfind("qvhost: ");
    said.refused = last == std::string::npos ? "(no answer, status " + std::to_string(status) + ") " + err
                                             : err.substr(last + 8, err.find('\n', last) - last - 8);
    return said;
  }
  // A key that is missing from the answer reads as an empty list, false or "", so an incomplete
  // answer gives a run that said nothing and did not converge, and the rows then fail on what is
  // missing.
  for (const auto& w : result.value("warnings", json::array())) said.warnings.push_back(w.get<std::string>());
  said.converged = result.value("converged", false);
  said.stop = result.value("stop", "");
  said.message = result.value("error", "");
  // Exit status 0 has to go with a converged answer and any other status with a stop. A mismatch
  // is put in `refused`, where Text shows it first, while the values and warnings are still kept.
  if (said.converged != (status == 0)) said.refused = "exit status " + std::to_string(status) + " beside the answer";
  Flatten(result.value("variables", json::object()), "", said.values);
  return said;
}

// A reference answer: the case solved as qvhost solves it, its values.
struct Answer {
  // False where the model could not be made from the case. Then `message` holds the set-up error
  // and no values exist, so each lookup gives NaN and the comparisons built on it fail.
  bool ok = false;  // set up and built
  bool converged = false;
  std::string stop, message;
  Values values;
  double Value(const std::string& path) const {
    auto found = values.find(path);
    return found == values.end() ? NAN : found->second;
  }
};

// Each case once, whichever rows look at it, and each reference answer:
// kept for the suite, and let go after it, while the host they were made
// on still stands.
struct Kept {
  // Keyed by the path taken and the case's text. The pointers keep each result at one address, so
  // the references that Run and Solved hand out stay good while further cases are added; they end
  // when TearDownTestSuite clears the maps.
  std::map<std::string, std::unique_ptr<Said>> runs;
  std::map<std::string, std::unique_ptr<Answer>> answers;
};
// A static inside the function is made on first use. Nothing may hold a reference into it past the
// end of the suite, since the suite's teardown empties both maps.
Kept& Cache() {
  static Kept kept;
  return kept;
}

const Said& Run(const json& c, bool program) {
  // The path is part of the key because the two runs of one case differ: only the library's holds
  // a system, a Newton result and false statements. Json objects keep their keys sorted, so cases
  // built in different ways but equal in content share one run.
  std::unique_ptr<Said>& said = Cache().runs[(program ? "program " : "library ") + c.dump()];
  if (!said) said = std::make_unique<Said>(program ? ThroughProgram(c) : ThroughLibrary(c));
  return *said;
}

// ---- the truth: the named model solved there ---------------------------------------

const Answer& Solved(const json& c) {
  // The key is the case alone, apart from the runs' keys, since a reference answer comes from a
  // bare model system and carries no warnings. A case that failed to set up is kept too and is not
  // tried again.
  std::unique_ptr<Answer>& answer = Cache().answers[c.dump()];
  if (answer) return *answer;
  answer = std::make_unique<Answer>();
  // The system lives only to the end of this function, so what the rows need of it has to be
  // copied into the answer before that. Nothing in an Answer points back into a model.
  qvtest::ModelSystem s(qvtest::kCaseModel, c);
  if (!s.Ok()) {
    answer->message = s.Error();
    return *answer;
  }
  answer->ok = true;
  const qvhost::NewtonResult r = s.Solve();
  answer->converged = r.converged;
  answer->stop = qvhost::StopName(r.stop);
  answer->message = r.message;
  // Values are stored even where the solve stopped. A caller that needs a true reference has to
  // look at `converged` first, or compare in a way in which a stray number cannot pass for
  // agreement.
  Flatten(json::parse(qvhost::VariablesJson(s.Host()).dump()), "", answer->values);
  return *answer;
}

// The procedure form of `model` at the case's feed and components, T and P,
// PROPMODE as the case sets it; the three-phase flash with its
// liquid-liquid check on, so that it holds every phase the state has.
json ProcedureAt(const std::string& model, const json& c, double t, double p) {
  // Only the components, the feed and PROPMODE come over from the case. Its bounds, starts,
  // globals and other settings stay behind, so this is the state at that T and P by itself, free
  // of whatever the case did to hold or misguide its own solve.
  json flash = {{"model", model},
                {"components", c["components"]},
                {"set", {{"FLASHBASIS", "Procedure"}}},
                {"fix", {{"T", t}, {"P", p}, {"Z", c["fix"]["Z"]}}}};
  // Left out where the case gives none, so that the reference runs on the model's own default just
  // as the case does.
  if (!Setting(c, "PROPMODE").empty()) flash["set"]["PROPMODE"] = Setting(c, "PROPMODE");
  if (model == "PROPS_FLASH3") flash["set"]["LLSTABILITYCHECK"] = "On";
  return flash;
}

// Its bubble point at p: the same flash at VF 0, P given.
json BubbleAt(const std::string& model, const json& c, double p) {
  // The 0.0 handed over as T is a place filler: T is erased again two lines on, because at a given
  // P and VF the solve has to find it. For PROPS_FLASH3 the liquid-liquid check set by ProcedureAt
  // stays on, so the bubble point found is that of liquids that may split.
  json point = ProcedureAt(model, c, 0.0, p);
  point["set"]["FLASHBASIS"] = "ProcedurePV";
  point["fix"].erase("T");
  point["fix"]["VF"] = 0.0;
  return point;
}

// The routines' data for the case's components: the widest temperature
// range of any of their correlations (C) and the highest critical
// pressure (bar).
struct Data {
  // The limits start at the wrong infinities so that the first component found sets them. With no
  // known component they stay there, and every temperature then counts as outside the range.
  double lowest = HUGE_VAL, highest = -HUGE_VAL, pressure = -HUGE_VAL;
};
Data DataOf(const json& c) {
  Data d;
  for (const auto& name : c["components"]) {
    const int k = qvr::FindComponent(name.get<std::string>().c_str());
    // Unknown names are passed over, so a case with a mistyped component still gives the range of
    // the others and the refusal can be judged on its own words.
    if (k < 0) continue;
    const qvr::Component& comp = qvr::Components()[static_cast<std::size_t>(k)];
    // The range is the union over components and correlations: the lowest of the low ends and the
    // highest of the high ends. If one runs from 0 to 300 C and another from -50 to 200 C, the
    // result is -50 to 300 C, so a T counts as past the data only where no correlation covers it.
    // The 273.15 and 1e5 bring the data's units to C and bar.
    d.lowest = std::min({d.lowest, comp.psatTmin - 273.15, comp.cpTmin - 273.15});
    d.highest = std::max({d.highest, comp.psatTmax - 273.15, comp.cpTmax - 273.15});
    d.pressure = std::max(d.pressure, comp.pc / 1e5);
  }
  return d;
}

// ---- reading what is said --------------------------------------------------------

// Whether `printed` is `truth` as printed to `digits` significant digits,
// give or take `slack`.
bool Agrees(double truth, double printed, int digits, double slack = 0.0) {
  // Either number being NaN or infinite is a disagreement, so a value that could not be read out
  // of a statement, or that the reference solve did not give, fails the check instead of passing
  // it.
  if (!std::isfinite(truth) || !std::isfinite(printed)) return false;
  // The unit is the last printed digit. For 1.234 at 4 digits the exponent is 0 - 4 + 1, so the
  // unit is 0.001 and the truth may lie up to 0.0005 away; the factor 1.0001 takes up the binary
  // rounding of a tie. A printed 0 has no digits to go by, so only `slack` counts there.
  const double unit = printed == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(std::fabs(printed))) - digits + 1);
  return std::fabs(truth - printed) <= 0.5 * unit * 1.0001 + slack;
}

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

// The number written at `at` in `text`; NaN where none is.
double NumberAt(const std::string& text, std::size_t at) {
  // Both a failed find (npos) and a position past the end count as no number, so callers can pass
  // the result of an unchecked search.
  if (at == std::string::npos || at >= text.size()) return NAN;
  const char* start = text.c_str() + at;
  char* end = nullptr;
  // strtod skips leading blanks and stops at the first character that cannot go on, so "80.5 C"
  // and "80.5," both read 80.5. If it moved nowhere there was no number, which has to be told
  // apart from a written 0.
  const double x = std::strtod(start, &end);
  return end == start ? NAN : x;
}

// The number after `lead` in `text`.
double After(const std::string& text, const std::string& lead) {
  // The first occurrence of the lead counts. Where a phrase such as " to " can stand twice in a
  // statement, the caller has to cut the text down first or rely on the first being the one meant.
  const std::size_t at = text.find(lead);
  return at == std::string::npos ? NAN : NumberAt(text, at + lead.size());
}

// From `at` to the end of its clause: the next "; " outside brackets.
std::string ClauseFrom(const std::string& text, std::size_t at) {
  // Brackets are counted because the host's own parentheses hold semicolons too: in "a (b; c); d"
  // the clause is "a (b; c)". The semicolon itself is left off. A closing bracket without an
  // opening one is ignored, so a clause that starts inside a bracket still ends at the next "; "
  // after it.
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '(' || ch == '[' || ch == '{') ++depth;
    if ((ch == ')' || ch == ']' || ch == '}') && depth > 0) --depth;
    if (depth == 0 && ch == ';' && i + 1 < text.size() && text[i + 1] == ' ') return text.substr(at, i - at);
  }
  return text.substr(at);
}

// Every clause of `text` that starts with `lead`.
std::vector<std::string> Clauses(const std::string& text, const std::string& lead) {
  // The lead may stand anywhere in the text, not just at the start of a clause, and the search
  // goes on one character after each find. The pieces may therefore overlap, where one clause
  // holds the lead twice.
  std::vector<std::string> out;
  for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1))
    out.push_back(ClauseFrom(text, at));
  return out;
}

// The warnings that start with, or hold, `part`.
std::vector<std::string> WarningsStarting(const Said& said, const std::string& part) {
  // rfind from position 0 can match only at the very start, which makes it a prefix test that does
  // not search the rest of the text.
  std::vector<std::string> out;
  for (const std::string& w : said.warnings)
    if (w.rfind(part, 0) == 0) out.push_back(w);
  return out;
}
std::vector<std::string> WarningsHolding(const Said& said, const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& w : said.warnings)
    if (w.find(part) != std::string::npos) out.push_back(w);
  return out;
}

// The clauses starting with `lead` of the stop, and of the warnings (the
// case's, and the answer's where the host puts a cause among them).
std::vector<std::string> ClausesSaid(const Said& said, const std::string& lead) {
  // The stop's clauses come first, then those of the warnings in the order they were made. A
  // statement made in both places comes back twice and is checked twice.
  std::vector<std::string> out = Clauses(said.message, lead);
  for (const std::string& w : said.warnings)
    for (const std::string& clause : Clauses(w, lead)) out.push_back(clause);
  return out;
}

// A JSON object written in `text` after `lead` (a "bounds" entry); null
// where there is none.
json ObjectAfter(const std::string& text, const std::string& lead) {
  const std::size_t at = text.find(lead);
  if (at == std::string::npos) return nullptr;
  // The lead has to end right before the object's opening brace. Braces are counted so that nested
  // objects stay whole: {"T": {"a": 1}} ends at the second closing brace. Text between the braces
  // that is not valid JSON gives a discarded value, which fails the callers' is_object test just
  // as null does.
  const std::size_t start = at + lead.size();
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return json::parse(text.substr(start, i + 1 - start), nullptr, false);
  }
  return nullptr;
}

// ---- the phases' own equilibrium --------------------------------------------------

qvr::Mixture MixtureOf(const json& c) {
  // The indices keep the case's component order, the order in which CompositionOf fills its
  // vectors, so element i means the same component in both. A sorted or filtered list here would
  // silently pair fractions with the wrong activity coefficients.
  std::vector<int> indices;
  for (const auto& name : c["components"]) indices.push_back(qvr::FindComponent(name.get<std::string>().c_str()));
  return qvr::Mixture(indices);
}

std::vector<double> Normalised(std::vector<double> w) {
  // The sum has to be positive. The trial compositions keep to that by starting each component at
  // 1e-6 or more of the whole; a composition of zeros would come back as NaN.
  double sum = 0;
  for (double v : w) sum += v;
  for (double& v : w) v /= sum;
  return w;
}

// d_i = ln x_i + ln gamma_i(x) of a liquid at t (K).
std::vector<double> PotentialsOf(const qvr::Mixture& m, double t, const std::vector<double>& x) {
  // An absent component gets minus infinity, the limit of ln x at 0, in place of a NaN that would
  // spread. Substituted turns it back into a W of 0, so a component missing from the reference
  // liquid is missing from each trial against it too.
  std::vector<double> lng(x.size()), d(x.size());
  m.LnGamma(t, x.data(), lng.data(), nullptr, nullptr);
  for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] > 0 ? std::log(x[i]) + lng[i] : -HUGE_VAL;
  return d;
}

// A trial liquid w against potentials d: W_i = exp(d_i - ln gamma_i(w)),
// its distance from the tangent plane 1 - sum W.
std::vector<double> Substituted(const qvr::Mixture& m, double t, const std::vector<double>& d,
                                const std::vector<double>& w) {
  // Each W_i is the amount of component i that would stand in equilibrium with the reference
  // liquid if the trial's activity coefficients held. At the reference composition itself the
  // coefficients cancel and W_i = x_i, so the sum is 1 and the distance 0.
  std::vector<double> lng(w.size()), big(w.size());
  m.LnGamma(t, w.data(), lng.data(), nullptr, nullptr);
  for (std::size_t i = 0; i < w.size(); ++i) big[i] = std::isfinite(d[i]) ? std::exp(d[i] - lng[i]) : 0.0;
  return big;
}
double TangentPlane(const qvr::Mixture& m, double t, const std::vector<double>& d, const std::vector<double>& w) {
  // Negative where a liquid of composition w would lower the Gibbs energy: amounts W of 0.6 and
  // 0.5 sum to 1.1 and give -0.1, so the reference liquid is unstable there. This plain form
  // belongs to a w at or near a stationary point, which is what both callers hand in.
  double sum = 0;
  for (double v : Substituted(m, t, d, w)) sum += v;
  return 1 - sum;
}

struct Stationary {
  std::vector<double> w;
  double tm = 0;
};

// The stationary points of the tangent plane that successive substitution
// settles at from a trial rich in each component.
std::vector<Stationary> StationaryPoints(const qvr::Mixture& m, double t, const std::vector<double>& d) {
  // The searches are independent, so one point may stand in the list several times, once for each
  // start that led to it. The reference liquid is itself a stationary point at distance 0, and
  // callers have to tell it from a second liquid by its composition.
  std::vector<Stationary> points;
  const std::size_t n = d.size();
  for (std::size_t k = 0; k < n; ++k) {
    // A trial rich in a component that the reference liquid lacks would lose that component at the
    // first substitution, so it is not started.
    if (!std::isfinite(d[k])) continue;
    // The others start at a trace of 1e-6 and not at 0, because substitution multiplies through
    // exp and ln gamma: the trace lets each component present in the reference grow from the first
    // step.
    std::vector<double> w(n, 1e-6);
    w[k] = 1.0;
    w = Normalised(w);
    bool settled = false;
    // Near a plait point successive substitution creeps, hence the 20000 steps allowed. It ends
    // once no fraction moves by 1e-12 in a step. A start that has not settled by then is dropped,
    // since its composition would not be a stationary point and its distance would mean nothing.
    for (int step = 0; step < 20000 && !settled; ++step) {
      const std::vector<double> next = Normalised(Substituted(m, t, d, w));
      double change = 0;
      for (std::size_t i = 0; i < n; ++i) change = std::max(change, std::fabs(next[i] - w[i]));
      w = next;
      settled = change < 1e-12;
    }
    if (settled) points.push_back({w, TangentPlane(m, t, d, w)});
  }
  return points;
}

double Apart(const std::vector<double>& a, const std::vector<double>& b) {
  // The largest difference in any one fraction: {0.2, 0.8} and {0.25, 0.75} lie 0.05 apart.
  // Elements past the shorter vector are not compared, and a NaN leaves the maximum as it was, so
  // callers make sure that the phase is present before they trust a small result.
  double most = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
  return most;
}

// A phase's composition in an answer ("X1" over the case's components).
std::vector<double> CompositionOf(const Values& values, const json& c, const std::string& phase) {
  // The order is that of the case's components, as in MixtureOf. A phase the model does not have,
  // or an answer without values, gives a vector of NaN of the full length, so sums and comparisons
  // built on it fail.
  std::vector<double> x;
  for (const auto& name : c["components"]) {
    auto found = values.find(phase + "." + name.get<std::string>());
    x.push_back(found == values.end() ? NAN : found->second);
  }
  return x;
}
std::vector<double> CompositionOf(const Said& said, const json& c, const std::string& phase) {
  return CompositionOf(said.values, c, phase);
}

// ---- the table -------------------------------------------------------------------

// Whether a statement must be made in a case, and what shows it.
struct Truth {
  // `must` decides between the two failures of ExpectRows, silent where needed and made where not.
  // `shows` is for the reader alone: it gives the numbers behind the decision and is printed
  // beside the statement.
  bool must = false;
  std::string shows;
};

struct Case {
  std::string label;
  json c;
  // The grid's own word on whether the statement is made there: the truth
  // must agree, so that the grid keeps a case each way.
  bool fires = false;
  bool program = false;  // run through qvhost run
};

struct Row {
  // The parts work in turn: `pick` takes the row's statements out of a run by their words, `truth`
  // says from a solve of its own whether there should be any, and `check` holds each one picked to
  // its numbers. If the host's wording changes, `pick` finds nothing and the cases that must speak
  // fail as silent.
  std::string kind;
  std::vector<Case> grid;
  // The statements of this kind among what was said.
  std::function<std::vector<std::string>(const Said&)> pick;
  std::function<Truth(const Case&, const Said&)> truth;
  // What is false in one statement; empty where its check finds it true.
  std::function<std::string(const Case&, const Said&, const std::string&)> check;
};

class Statements : public ::testing::Test {
 protected:
  // Cached library runs own whole systems. Left to the destruction of statics at exit, they could
  // outlast the host they were made on, so they go here, while everything they refer to is still
  // alive.
  static void TearDownTestSuite() {
    Cache().runs.clear();
    Cache().answers.clear();
  }
};

void ExpectRows(const std::vector<Row>& rows) {
  // QV_STATEMENTS_SHOW=1 prints each case's statements and truth.
  const char* show = std::getenv("QV_STATEMENTS_SHOW");
  // Every row goes over its whole grid even after a failure, since each finding is a non-fatal
  // one. One run therefore shows all statements that went wrong, each under the trace of its row
  // and case.
  for (const Row& row : rows)
    for (const Case& k : row.grid) {
      SCOPED_TRACE(row.kind + " / " + k.label + (k.program ? " (qvhost run)" : ""));
      const Said& said = Run(k.c, k.program);
      const std::vector<std::string> made = row.pick(said);
      const Truth truth = row.truth(k, said);
      if (show != nullptr && *show == '1') {
        std::printf("%s / %s: %s (%s)\n", row.kind.c_str(), k.label.c_str(), truth.must ? "must" : "silent",
                    truth.shows.c_str());
        for (const std::string& statement : made) std::printf("    %s\n", statement.c_str());
      }
      // This guards the grid and not the host: if a change in the property data moved a boiling
      // point across a case's T, the case would test the other branch without anyone noticing.
      // When it fails alone, the case's state or its `fires` needs another look before the
      // statement does.
      EXPECT_EQ(truth.must, k.fires) << "the case no longer shows what it stands in the grid for: " << truth.shows;
      // One comparison could not stand in for this pair, because the number of statements is open:
      // a case may make several of a kind, and `must` asks just for at least one.
      if (truth.must && made.empty())
        ADD_FAILURE() << "silent where it must be made\n  truth: " << truth.shows << "\n  said: " << said.Text();
      if (!truth.must && !made.empty())
        ADD_FAILURE() << "made where it must not be\n  said: " << made.front() << "\n  truth: " << truth.shows;
      // Filled for library runs alone. A case used by several rows reports the same findings under
      // each, because the run is shared through the cache and its list is not emptied after the
      // first report.
      for (const std::string& wrong : said.falseStatements) ADD_FAILURE() << "its own check finds false: " << wrong;
      // Statements are checked even where none should have been made, so a failure shows both that
      // the statement was out of place and what in it is false.
      for (const std::string& statement : made) {
        const std::string wrong = row.check(k, said, statement);
        if (!wrong.empty()) ADD_FAILURE() << "false\n  said: " << statement << "\n  truth: " << wrong;
      }
    }
}

// ---- flashes and splits ------------------------------------------------------------

double AnswerT(const Case& k, const Said& said) {
  // The solved T comes first. The fixed one stands in where the run left no values, as after a
  // refusal, so that the truth can still be worked out from the case.
  const double t = said.Value("T");
  return std::isfinite(t) ? t : Given(k.c, "fix", "T");
}
double AnswerP(const Case& k, const Said& said) {
  // The same fallback as for T. Where the case fixes no P either, the result is NaN and
  // comparisons with it come out false.
  const double p = said.Value("P");
  return std::isfinite(p) ? p : Given(k.c, "fix", "P");
}

// What a flash holds, in the words the host's warnings use: the
// three-phase flash's liquids are alike, the free-water flash's are
// liquid 1 and free water.
std::string HeldWords(const std::string& model, const Answer& a) {
  const bool vapour = a.Value("VF") > kPresent, one = a.Value("LF1") > kPresent, two = a.Value("LF2") > kPresent;
  // Worked through: PROPS_FLASH3 with VF 0.2, LF1 0.8 and LF2 0 is "one liquid beside the vapour".
  // The same amounts in PROPS_FLASH2W are "liquid 1 beside the vapour", and with LF1 and LF2
  // exchanged "free water beside the vapour", since the free-water flash gives its two liquids
  // different names.
  const bool water = model == "PROPS_FLASH2W";
  // Comes before the other cases because the last lines take for granted that at least one liquid
  // is there. An answer whose fractions are all NaN lands here as well, so callers look at
  // `converged` first.
  if (!one && !two) return "the feed as vapour";
  if (one && two) {
    if (water) return vapour ? "liquid 1 and free water beside the vapour" : "liquid 1 beside free water and no vapour";
    return vapour ? "two liquids beside the vapour" : "two liquids and no vapour";
  }
  const std::string liquid = !water ? "one liquid" : one ? "liquid 1" : "free water";
  return vapour ? liquid + " beside the vapour" : "the feed as " + liquid + " and no vapour";
}

// "MODEL holds WORDS at this T and P (VF a, LF1 b, LF2 c" held to that
// model's own flash at the answer's T and P: empty where it agrees.
std::string HeldThere(const std::string& text, const json& c, double t, double p) {
  // The text has to start with the model's name, since everything before " holds " is taken for
  // it. The callers cut the warning down to that point.
  const std::size_t holds = text.find(" holds "), there = text.find(" at this T and P (");
  if (holds == std::string::npos || there == std::string::npos) return "no account of what the model holds";
  // The offsets are the lengths of the phrases: 7 for " holds " and, further down, 18 for " at
  // this T and P (". If the host's wording changes, the searches above fail and say so, but a
  // changed length has to be followed here by hand.
  const std::string model = text.substr(0, holds), words = text.substr(holds + 7, there - holds - 7);
  double vf = NAN, lf1 = NAN, lf2 = NAN;
  if (std::sscanf(text.c_str() + there + 18, "VF %lf, LF1 %lf, LF2 %lf", &vf, &lf1, &lf2) != 3)
    return "no fractions of what the model holds";
  // The named model is solved afresh from the case's feed, so the warning's account is compared
  // with a solve that did not take part in making it. ProcedureAt leaves the case's bounds and
  // starts out.
  const Answer& flash = Solved(ProcedureAt(model, c, t, p));
  if (!flash.converged) return model + " stops there (\"" + flash.stop + "\": " + flash.message + ")";
  const std::string truth = model + " holds " + HeldWords(model, flash) + " there (VF " + Number(flash.Value("VF")) +
                            ", LF1 " + Number(flash.Value("LF1")) + ", LF2 " + Number(flash.Value("LF2")) + ")";
  // The words come before the numbers: a flash may have nearly the right fractions and still be
  // described as holding a phase too many, because presence turns on kPresent.
  if (words != HeldWords(model, flash)) return truth;
  // The fractions are printed to 4 digits, and 1e-6 is allowed on top for amounts near 0, where a
  // relative tolerance would ask for more than two separate solves can give.
  if (!Agrees(flash.Value("VF"), vf, 4, 1e-6) || !Agrees(flash.Value("LF1"), lf1, 4, 1e-6) ||
      !Agrees(flash.Value("LF2"), lf2, 4, 1e-6))
    return truth;
  return "";
}

Row LiquidsBoil() {
  // The feeds are taken at several temperatures on both sides of their boiling, so one composition
  // gives a silent case and one or more speaking ones, and the warning has to follow the state and
  // not the feed.
  const json aromatics = {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}};
  const json hexane = {{"WATER", 0.3}, {"N-HEXANE", 0.7}};
  const json methanol = {{"WATER", 0.766}, {"BENZENE", 0.1276}, {"METHANOL", 0.1064}};
  Row row;
  row.kind = "a liquid split's feed boils";
  row.grid = {
      {"aromatics below their bubble point", AtTP("PROPS_LLE", aromatics, 60.0, 1.0), false},
      {"aromatics boiling beside two liquids", AtTP("PROPS_LLE", aromatics, 79.0, 1.0), true},
      {"aromatics boiling beside one liquid", AtTP("PROPS_LLE", aromatics, 82.0, 1.0), true},
      {"aromatics all vapour", AtTP("PROPS_LLE", aromatics, 90.0, 1.0), true, true},
      {"water and n-hexane below their bubble point", AtTP("PROPS_LWE", hexane, 50.0, 1.0), false},
      {"water and n-hexane boiling beside free water", AtTP("PROPS_LWE", hexane, 65.0, 1.0), true},
      {"water and n-hexane all vapour", AtTP("PROPS_LWE", hexane, 70.0, 1.0), true},
      {"water and 1-butanol all vapour", AtTP("PROPS_LLE", {{"WATER", 0.75}, {"1-BUTANOL", 0.25}}, 140.0, 1.5), true},
      {"liquid 1 that would split, below its feed's bubble point", AtTP("PROPS_LWE", methanol, 60.0, 2.0), false},
      {"liquid 1 that would split, boiling", AtTP("PROPS_LWE", methanol, 90.0, 2.0), true},
      {"hydrogen boiling below the data", AtTP("PROPS_LLE", {{"WATER", 0.5}, {"HYDROGEN", 0.5}}, 25.0, 0.01), true},
  };
  // The trailing "tangent-plane distance " belongs to the prefix, so that another warning that
  // merely begins with "a vapour would form" is not taken for this kind.
  row.pick = [](const Said& said) { return WarningsStarting(said, "a vapour would form: tangent-plane distance "); };
  row.truth = [](const Case& k, const Said&) {
    // The judge is the three-phase flash whatever liquid split the case uses, since it can hold a
    // vapour beside one or two liquids. Should it not converge, VF may be NaN and the case counts
    // as silent, which a case marked as firing then shows as a failure.
    const Answer& stable = Solved(ProcedureAt("PROPS_FLASH3", k.c, Given(k.c, "fix", "T"), Given(k.c, "fix", "P")));
    return Truth{stable.Value("VF") > kPresent, "PROPS_FLASH3 with its liquid-liquid check holds VF " +
                                                    Number(stable.Value("VF")) + " at the case's T and P"};
  };
  row.check = [](const Case& k, const Said&, const std::string& w) -> std::string {
    const double t = Given(k.c, "fix", "T"), p = Given(k.c, "fix", "P");
    const std::string lead = "gives the liquids as if none formed";
    std::size_t at = w.find(lead);
    // The account of the model that holds the vapour follows the first ": " after the lead phrase.
    // `at` is set inside the condition, so past this line it points at that colon.
    if (at == std::string::npos || (at = w.find(": ", at)) == std::string::npos)
      return "no account of the model that holds the vapour";
    const std::string held = w.substr(at + 2);
    // The model is named by the warning itself, since the host may pick a different one from the
    // judge used in the truth above. Its name runs to the first blank.
    const std::string model = held.substr(0, held.find(' '));
    // A claim that the named model did not converge is held to just that: its flash at this T and
    // P has to stop here too. No fractions or bubble point are then looked for, because the
    // warning has none to give.
    if (held.find(", did not converge at this T and P") != std::string::npos) {
      const Answer& flash = Solved(ProcedureAt(model, k.c, t, p));
      return flash.converged ? model + " converges there, VF " + Number(flash.Value("VF")) : "";
    }
    std::string wrong = HeldThere(held, k.c, t, p);
    if (!wrong.empty()) return wrong;
    // Where the feed starts to boil: the bubble point of the model that
    // splits the liquids as the warning takes them.
    const std::string from = " bar from ", lowest = " bar at every T of the routines' data from their lowest, ";
    if (w.find(from) != std::string::npos) {
      // Two temperatures are read: the bubble point the warning gives and the T it says would have
      // to be lowered. The first is compared with a fresh bubble-point solve within 2e-3 C, the
      // second with the case's own T, and the bubble point has to lie strictly below that T or the
      // feed would not be boiling.
      const double named = After(w, from), below = After(w, "below T ");
      // A bubble point depends on whether the liquid may split: two liquids boil at a lower T than
      // one would. Where the warning says that the liquids would split, the reference has to be
      // the three-phase flash even if the warning names another model.
      const std::string splits = w.find("and its liquids would split") != std::string::npos ? "PROPS_FLASH3" : model;
      const Answer& bubble = Solved(BubbleAt(splits, k.c, p));
      if (!Agrees(bubble.Value("T"), named, 6, 2e-3) || !(named < t) || !Agrees(t, below, 6))
        return splits + "'s bubble point at " + Number(p) + " bar lies at " + Number(bubble.Value("T")) + " C, T " +
               Number(t) + " C";
    } else if (w.find(lowest) != std::string::npos) {
      // At the lowest T a case may give (a temperature's type holds
      // -246 C and above), the model holds a vapour.
      const double named = After(w, lowest), data = DataOf(k.c).lowest, coldest = std::max(data, -246.0);
      // Here there is no bubble point to compare with. The claim is that the feed still boils at
      // the coldest T the data reach, so the flash is solved at that T and has to hold a vapour.
      const Answer& cold = Solved(ProcedureAt(model, k.c, coldest, p));
      if (!Agrees(data, named, 6) || !(cold.Value("VF") > kPresent))
        return "the data's lowest T is " + Number(data) + " C; at " + Number(coldest) + " C " + model + " holds VF " +
               Number(cold.Value("VF"));
    } else {
      // A warning of this kind that gives neither form is a failure, so a new wording of the
      // boiling clause cannot pass unread.
      return "no bubble point named";
    }
    return "";
  };
  return row;
}

bool FreeWaterModel(const std::string& model) {
  // A prefix test, so variants whose names go on after PROPS_FLASH2W or PROPS_LWE count as well.
  // PROPS_FLASH2 alone does not match.
  return model.rfind("PROPS_FLASH2W", 0) == 0 || model.rfind("PROPS_LWE", 0) == 0;
}

// The liquid of an answer that a liquid trial is measured against: the
// one liquid of a two-phase flash, the organic liquid beside free water.
// False where that liquid is absent.
bool ReferenceLiquid(const Case& k, const Said& said, std::vector<double>* x) {
  const std::string model = Model(k.c);
  // PROPS_FLASH2W begins with PROPS_FLASH2 too, hence the second half of the test. The two-phase
  // flash has its liquid under LF and X, the others under LF1 and X1.
  const bool two = model.rfind("PROPS_FLASH2", 0) == 0 && model.rfind("PROPS_FLASH2W", 0) != 0;
  const std::string fraction = two ? "LF" : "LF1", phase = two ? "X" : "X1";
  // Written as a negated comparison so that a missing fraction, which reads as NaN, counts as
  // absent. `x` is left untouched on that path, and callers use it only after a true result.
  if (!(said.Value(fraction) > kPresent)) return false;
  *x = CompositionOf(said, k.c, phase);
  return true;
}

Row NoFurtherLiquid() {
  // The grid holds both ways in which a liquid can lack a place: a one-liquid flash whose liquid
  // splits, and a free-water model whose liquid 1 splits or stands beside an aqueous liquid. The
  // silent cases hold one liquid, no liquid, or free water, for which the model does have a place.
  const json toluene = {{"WATER", 0.5}, {"TOLUENE", 0.5}};
  Row row;
  row.kind = "a phase the model has no place for";
  row.grid = {
      {"water and toluene split below their boiling", AtTP("PROPS_FLASH2", toluene, 80.0, 1.0), true, true},
      {"water and toluene all vapour", AtTP("PROPS_FLASH2", toluene, 90.0, 1.0), false},
      {"benzene and toluene", AtTP("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, 90.0, 1.0), false},
      {"an aqueous liquid beside a free-water bubble point",
       Flash("PROPS_FLASH2W", {{"WATER", 0.85}, {"N-HEXANE", 0.052951}, {"TOLUENE", 0.047785}, {"METHANOL", 0.049264}},
             {{"P", 3.0}, {"VFR", 0.0}}, "Equation"),
       true},
      {"a split of liquid 1 at a free-water bubble point",
       Flash("PROPS_FLASH2W", {{"WATER", 0.95}, {"METHANOL", 0.025418}, {"BENZENE", 0.024582}},
             {{"P", 3.0}, {"VFR", 0.0}}, "Equation"),
       true},
      {"an aqueous liquid where the three-phase flash boils",
       Flash("PROPS_FLASH2W", {{"WATER", 0.95}, {"1-BUTANOL", 0.039317}, {"N-HEXANE", 0.010683}},
             {{"P", 3.0}, {"VFR", 0.0}}, "Equation"),
       true},
      {"a split of liquid 1 beside a vapour",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}, 60.0, 1.0), true},
      {"free water beside the vapour", AtTP("PROPS_FLASH2W", {{"WATER", 0.3}, {"N-HEXANE", 0.7}}, 65.0, 1.0), false},
      {"water, ethanol and n-hexane in one liquid",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"ETHANOL", 0.3}, {"N-HEXANE", 0.2}}, 60.0, 1.0), false},
      {"a liquid split's liquid 1 that would split",
       AtTP("PROPS_LWE", {{"WATER", 0.766}, {"BENZENE", 0.1276}, {"METHANOL", 0.1064}}, 60.0, 2.0), true},
  };
  // Picked by its middle and not by its start, since the warning opens with the phase that would
  // form.
  row.pick = [](const Said& said) { return WarningsHolding(said, "; the model holds no further liquid"); };
  // The test's own search of the tangent plane from the answer's liquid: a
  // liquid apart from it below the plane, and not the free water a
  // free-water model holds, has no place in the model.
  row.truth = [](const Case& k, const Said& said) {
    std::vector<double> x;
    // A run that stopped, or that holds no reference liquid, has nothing a second liquid could
    // split from, so silence is right there.
    if (!said.converged || !ReferenceLiquid(k, said, &x)) return Truth{false, "no liquid in the answer to split"};
    const qvr::Mixture m = MixtureOf(k.c);
    const double t = AnswerT(k, said) + 273.15;
    const bool freeWater = FreeWaterModel(Model(k.c)) && m.Water() >= 0;
    // The search is the test's own, on the routines' activity coefficients, and takes nothing from
    // the stability test whose result the warning reports. The two could agree by mistake only
    // through the shared coefficients.
    for (const Stationary& s : StationaryPoints(m, t, PotentialsOf(m, t, x))) {
      // Two cuts, both needed: the distance has to be clearly below 0, because the reference
      // liquid itself settles at 0 give or take rounding, and the composition has to differ by
      // more than 0.01 in some fraction, so that the reference found again is not taken for a
      // second liquid.
      if (!(s.tm < -1e-6) || !(Apart(s.w, x) > 1e-2)) continue;
      // A stationary point of more than 99% water is the free water the model already has a place
      // for. An aqueous liquid that holds a few percent of methanol falls below that and counts,
      // which is what the aqueous cases of the grid turn on.
      if (freeWater && s.w[static_cast<std::size_t>(m.Water())] > 0.99) continue;
      return Truth{true, "a liquid of tangent-plane distance " + Number(s.tm) + " lies apart from the answer's"};
    }
    return Truth{false, "no liquid apart from the answer's lies below its tangent plane but free water"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& w) -> std::string {
    // The phase named, at its tangent-plane distance against the answer's
    // liquid, recomputed at the composition printed.
    const double distance = After(w, " would form: tangent-plane distance ");
    const std::size_t phase = w.find("the stability test's phase ");
    std::vector<double> x;
    if (phase != std::string::npos && ReferenceLiquid(k, said, &x)) {
      const qvr::Mixture m = MixtureOf(k.c);
      std::vector<double> trial(x.size(), 0.0);
      // 27 is the length of the phrase searched for. The list runs to the next semicolon and reads
      // like "WATER 0.99, TOLUENE 0.01".
      const std::string list = w.substr(phase + 27, w.find(';', phase) - phase - 27);
      const std::regex item("([A-Z0-9-]+) ([-+0-9.e]+)");
      // Components are looked up by name, so the order in the text does not matter. One that is
      // not printed stays at 0, and a word that is no component of the mixture is passed over.
      for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it) {
        const int i = m.Find((*it)[1].str().c_str());
        if (i >= 0) trial[static_cast<std::size_t>(i)] = std::atof((*it)[2].str().c_str());
      }
      const double t = AnswerT(k, said) + 273.15;
      // The printed fractions are rounded and may sum to 0.9999, so they are scaled first. The
      // distance is then worked out again from them and from the answer's liquid, and is not taken
      // from the run.
      const double tm = TangentPlane(m, t, PotentialsOf(m, t, x), Normalised(trial));
      // The allowance of 2e-3 is absolute for distances up to 1 in size and relative beyond, which
      // makes room for the rounding of the printed composition. The distance also has to be below
      // 0, since a liquid at 0 or above would not form.
      if (!(distance < 0) || !(std::fabs(tm - distance) <= 2e-3 * std::max(1.0, std::fabs(distance))))
        return "that liquid lies at tangent-plane distance " + Number(tm) + " from the answer's liquid";
    }
    const std::string lead = "; the model holds no further liquid";
    // What follows the lead comes in three forms: nothing, a word about PROPS_LLE, or a full
    // account of PROPS_FLASH3. Each is checked in its own way below, and anything else fails.
    const std::string rest = w.substr(w.find(lead) + lead.size());
    if (rest.empty()) return "";
    if (rest == ": PROPS_LLE holds two liquids") {
      // The split is solved with the case's own fixed values and no settings. It has to give two
      // liquids that are both present and differ by more than 0.01 in some fraction; two places
      // that hold the same liquid would not bear out "holds two liquids".
      json split = {{"model", "PROPS_LLE"}, {"components", k.c["components"]}, {"fix", k.c["fix"]}};
      const Answer& lle = Solved(split);
      const bool two = lle.converged && lle.Value("LF1") > kPresent && lle.Value("LF2") > kPresent &&
                       Apart(CompositionOf(lle.values, k.c, "X1"), CompositionOf(lle.values, k.c, "X2")) > 1e-2;
      return two ? "" : "PROPS_LLE holds LF1 " + Number(lle.Value("LF1")) + ", LF2 " + Number(lle.Value("LF2"));
    }
    const double t = AnswerT(k, said), p = AnswerP(k, said);
    if (rest.rfind(": PROPS_FLASH3 holds ", 0) != 0) return "names no model that holds the liquid";
    // Dropping the first two characters, ": ", leaves the text starting at the model's name, as
    // HeldThere needs it.
    std::string wrong = HeldThere(rest.substr(2), k.c, t, p);
    if (!wrong.empty()) return wrong;
    const std::string point = "; its bubble point at ";
    // The bubble point is named only in some of the warnings, so its absence is no fault. Where it
    // is named it has to agree with a fresh solve at the answer's P within 2e-3 C, which also
    // holds for the cases that fix VFR and solve for T.
    if (rest.find(point) != std::string::npos) {
      const double named = After(rest, " bar: ");
      const Answer& bubble = Solved(BubbleAt("PROPS_FLASH3", k.c, p));
      if (!Agrees(bubble.Value("T"), named, 6, 2e-3))
        return "PROPS_FLASH3's bubble point at " + Number(p) + " bar lies at " + Number(bubble.Value("T")) + " C";
    }
    return "";
  };
  return row;
}

// ---- the SmoothEquation forms ------------------------------------------------------

// A flash's phases by their fractions and compositions: the vapour first.
struct PhaseOf {
  std::string fraction, composition;
};
std::vector<PhaseOf> PhasesOf(const std::string& model) {
  // The vapour stands at index 0 and the liquids from 1 on; Paired and MostOff count on that. The
  // free-water flash is tested first because its name begins like that of the two-phase flash,
  // which takes the last line.
  if (model.rfind("PROPS_FLASH2W", 0) == 0 || model.rfind("PROPS_FLASH3", 0) == 0)
    return {{"VF", "Y"}, {"LF1", "X1"}, {"LF2", "X2"}};
  return {{"VF", "Y"}, {"LF", "X"}};
}

// The phases of two answers of one model paired: the vapours, and the
// present liquids by composition, nearest first (a liquid may sit in
// either place); a present phase left without a counterpart pairs with
// none (-1).
std::vector<std::pair<int, int>> Paired(const Values& mine, const Values& theirs, const json& c) {
  const std::vector<PhaseOf> phases = PhasesOf(Model(c));
  // The vapours pair whether or not they are present, since a model has one place for a vapour and
  // there is no doubt which belongs to which. The liquids have to be matched.
  std::vector<std::pair<int, int>> pairs = {{0, 0}};
  std::vector<int> a, b;
  auto present = [&](const Values& v, int i) {
    auto f = v.find(phases[static_cast<std::size_t>(i)].fraction);
    // A fraction below kPresent is left out of the matching: the composition of an absent liquid
    // is whatever the solve left there and could lie near a real one by accident.
    return f != v.end() && f->second > kPresent;
  };
  for (int i = 1; i < static_cast<int>(phases.size()); ++i) {
    if (present(mine, i)) a.push_back(i);
    if (present(theirs, i)) b.push_back(i);
  }
  // Each round takes the closest pair still open out of both lists. If this answer's LF1 holds the
  // composition that the other has in LF2, the result is the pair (1, 2), and the two amounts are
  // compared although they sit in different places.
  while (!a.empty() && !b.empty()) {
    std::size_t bestA = 0, bestB = 0;
    double best = HUGE_VAL;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < b.size(); ++j) {
        const double d = Apart(CompositionOf(mine, c, phases[static_cast<std::size_t>(a[i])].composition),
                               CompositionOf(theirs, c, phases[static_cast<std::size_t>(b[j])].composition));
        if (d < best) best = d, bestA = i, bestB = j;
      }
    // Liquids that differ by 0.05 or more in some fraction count as different phases. Ending the
    // loop here leaves them in the lists, and they go out below without a counterpart.
    if (!(best < 0.05)) break;
    pairs.push_back({a[bestA], b[bestB]});
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(bestA));
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(bestB));
  }
  for (int i : a) pairs.push_back({i, -1});
  for (int j : b) pairs.push_back({-1, j});
  return pairs;
}

// The largest difference of a phase's fraction between two answers so
// paired.
double MostOff(const Values& mine, const Values& theirs, const json& c) {
  // A phase without a counterpart is set against 0, so its whole amount counts: an extra liquid of
  // 0.03 makes the answers at least 0.03 apart. Slightly negative fractions, which a smoothed
  // answer can hold, count as 0.
  const std::vector<PhaseOf> phases = PhasesOf(Model(c));
  auto fraction = [&](const Values& v, int i) {
    if (i < 0) return 0.0;
    auto f = v.find(phases[static_cast<std::size_t>(i)].fraction);
    return f == v.end() ? 0.0 : std::max(0.0, f->second);
  };
  double most = 0;
  for (const auto& p : Paired(mine, theirs, c))
    most = std::max(most, std::fabs(fraction(mine, p.first) - fraction(theirs, p.second)));
  return most;
}

double SmoothTolerance(const json& c) {
  // The tolerance is that of the case or 1e-6. The rows use its square root as the reach of the
  // smoothing: 1e-3 at the default, 1e-4 for a hundredth of it.
  const double given = c.contains("set") ? c["set"].value("FLASHSMOOTHTOL", std::nan("")) : NAN;
  return std::isfinite(given) ? given : 1e-6;
}

// The same case in another form, from no start of its own.
json InForm(json c, const std::string& basis) {
  // The starts are dropped because they were written for the form the case had. Its bounds stay,
  // so a case that is held by its own bounds is held in the other form too.
  c["set"]["FLASHBASIS"] = basis;
  c.erase("guess");
  return c;
}

// Water, n-hexane and ethanol from Raoult's law: the first solve holds one
// liquid as two.
json HexaneEthanolFromRaoult() {
  // The start gives both X1 and Y but nothing for the second liquid, and the amounts that go with
  // them are VF 0.5 and LF1 0.5. The components and the feed come from AtTP; the patch adds the
  // guess beside them.
  return With(
      AtTP("PROPS_FLASH3", {{"WATER", 0.3}, {"N-HEXANE", 0.18}, {"ETHANOL", 0.52}}, 56.479, 1.0, "SmoothEquation"),
      {{"guess",
        {{"VF", 0.5},
         {"LF1", 0.5},
         {"X1", {{"WATER", 0.349161}, {"N-HEXANE", 0.145795}, {"ETHANOL", 0.505043}}},
         {"Y", {{"WATER", 0.163699}, {"N-HEXANE", 0.274833}, {"ETHANOL", 0.561468}}}}}});
}

Row SmoothOffTheStableState() {
  // The silent cases are as much to the point as the others: one has its liquid in a different
  // place from the procedure form's, one stands at a three-phase point where the amounts are not
  // fixed, and both would look wrong to a comparison place by place.
  const std::string smooth = "SmoothEquation";
  Row row;
  row.kind = "a smooth answer off the stable state";
  row.grid = {
      {"a vapour beside two liquids at their bubble point",
       AtTP("PROPS_FLASH3", {{"WATER", 0.2984}, {"BENZENE", 0.1759}, {"ACETONE", 0.5257}}, 91.09, 3.0, smooth), true},
      {"a second liquid near the plait point",
       AtTP("PROPS_FLASH3", {{"WATER", 0.7255}, {"1-BUTANOL", 0.2745}}, 157.41, 7.458, smooth), true, true},
      {"liquids paired across their places", HexaneEthanolFromRaoult(), true},
      {"water and toluene boiling beside one liquid",
       AtTP("PROPS_FLASH3", {{"WATER", 0.37}, {"TOLUENE", 0.63}}, 212.0, 20.0, smooth), false},
      {"water and toluene split", AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 60.0, 1.0, smooth), false},
      {"free water where the procedure form has an aqueous liquid 1",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.606}, {"N-HEPTANE", 0.394}}, 152.416, 8.693, smooth), false},
      {"water and toluene at their three-phase point",
       AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 84.06806727794407, 1.0, smooth), false},
  };
  row.pick = [](const Said& said) {
    return WarningsStarting(said, "the SmoothEquation form's answer lies off the stable state");
  };
  row.truth = [](const Case& k, const Said& said) {
    if (!said.converged) return Truth{false, "no answer"};
    // The same case in the Procedure form is the judge. The row's own check holds the warning to
    // the same answer, which the cache then gives without a second solve.
    const Answer& stable = Solved(InForm(k.c, "Procedure"));
    // The smooth form leaves an absent phase at a trace within its
    // smoothing.
    int present = 0;
    // Presence is counted here against the root of the tolerance, 1e-3 at the default, and not
    // against kPresent. A trace of 1e-4 left by the smoothing would otherwise make a phase of
    // something that is not there.
    for (const PhaseOf& ph : PhasesOf(Model(k.c))) present += said.Value(ph.fraction) > std::sqrt(SmoothTolerance(k.c));
    // By the phase rule two components in three phases leave one degree of freedom, so T and P
    // together cannot fix the amounts. Water and toluene at their three-phase point may then
    // answer with any split along the line, and a difference from the procedure form says nothing.
    if (present > static_cast<int>(k.c["components"].size()))
      return Truth{false, std::to_string(present) + " phases of " + std::to_string(k.c["components"].size()) +
                              " components at a fixed T and P: their amounts are a line of answers"};
    // Amounts within the reach of the smoothing are what the smooth form is expected to give; the
    // warning is due only beyond it.
    const double off = MostOff(said.values, stable.values, k.c), reach = std::sqrt(SmoothTolerance(k.c));
    return Truth{off > reach,
                 "the phase amounts lie within " + Number(off) + " of the Procedure form's, against " + Number(reach)};
  };
  row.check = [](const Case& k, const Said& said, const std::string& w) -> std::string {
    const double tolerance = SmoothTolerance(k.c), reach = std::sqrt(tolerance);
    if (!Agrees(reach, After(w, "the root of FLASHSMOOTHTOL ("), 6))
      return "the root of FLASHSMOOTHTOL is " + Number(reach);
    const std::string form = "Procedure";
    if (w.find("(the " + form + " form's answer, checked stable)") == std::string::npos) return "names another form";
    const Answer& stable = Solved(InForm(k.c, form));
    const std::vector<PhaseOf> phases = PhasesOf(Model(k.c));
    const std::vector<std::pair<int, int>> pairs = Paired(said.values, stable.values, k.c);
    // Turns a fraction's name back into its place in `phases`, the numbering that Paired uses. A
    // name the model does not have gives -1, which is also the mark for no counterpart.
    auto index = [&](const std::string& name) {
      for (std::size_t i = 0; i < phases.size(); ++i)
        if (phases[i].fraction == name) return static_cast<int>(i);
      return -1;
    };
    // The amounts stand between "): " and the remark on the smoothed phase existence. The first
    // "): " closes the remark on the procedure form's answer, so a bracket put in before it would
    // shift the cut.
    const std::size_t from = w.find("): ") + 3, to = w.find("; its smoothed phase existence");
    const std::string named = w.substr(from, to - from);
    // One pattern is for a phase that the other answer has as well, perhaps under another name
    // ("as LF2"), the other for a phase that it lacks. In both, groups 1 and 2 are the answer's
    // own name and amount, so the code after them can serve either.
    const std::regex has("(VF|LF1|LF2) (\\S+) where the (\\S+) form's has (\\S+)( \\(as (VF|LF1|LF2)\\))?");
    const std::regex none("(VF|LF1|LF2) (\\S+) \\(([^)]*)\\) where the (\\S+) form's has none");
    std::size_t at = 0;
    int clauses = 0;
    // Each step takes one clause and skips the "; " after it; at the last clause `at` lands past
    // the end and the loop stops. A clause that fits neither pattern is an error, so new wording
    // cannot go unread.
    while (at < named.size()) {
      std::size_t end = named.find("; ", at);
      if (end == std::string::npos) end = named.size();
      const std::string clause = named.substr(at, end - at);
      at = end + 2;
      ++clauses;
      std::smatch m;
      const bool hasOne = std::regex_match(clause, m, has);
      if (!hasOne && !std::regex_match(clause, m, none)) return "a clause unread: " + clause;
      const std::string mine = m[1].str();
      const double a = std::atof(m[2].str().c_str());
      if (!Agrees(said.Value(mine), a, 6)) return "the answer's " + mine + " is " + Number(said.Value(mine));
      int theirs = -1;
      // The counterpart comes from the test's own pairing by composition. One whose amount is at
      // or below kPresent is then taken for none, which matters for the vapours, since those are
      // paired even where one is absent.
      for (const auto& p : pairs)
        if (p.first == index(mine)) theirs = p.second;
      if (theirs >= 0 && !(stable.Value(phases[static_cast<std::size_t>(theirs)].fraction) > kPresent)) theirs = -1;
      // For "has none" two things have to be true: no present phase of the other answer matches
      // this one, and the amount here is beyond the reach of the smoothing, so that a trace is not
      // reported as a phase.
      if (!hasOne) {
        if (theirs >= 0)
          return mine + "'s phase has a counterpart in the " + form + " form's answer, " +
                 phases[static_cast<std::size_t>(theirs)].fraction + " " +
                 Number(stable.Value(phases[static_cast<std::size_t>(theirs)].fraction));
        if (!(a > reach)) return mine + " lies within the smoothing";
        continue;
      }
      // Without an "(as ...)" the warning says that the counterpart sits in the same place. With
      // it, the place named has to be the one the pairing found.
      const std::string as = m[6].matched ? m[6].str() : mine;
      const double b = std::atof(m[4].str().c_str());
      if (theirs != index(as))
        return mine + "'s phase is " +
               (theirs < 0 ? std::string("none") : phases[static_cast<std::size_t>(theirs)].fraction) + " of the " +
               form + " form's answer, by composition";
      if (!Agrees(stable.Value(as), b, 6, 1e-6))
        return "the " + form + " form's " + as + " is " + Number(stable.Value(as));
      // Every amount listed has to be a difference worth naming. One within the reach would be
      // false as a complaint even though both of its numbers are right.
      if (!(std::fabs(a - b) > reach)) return mine + " lies within the smoothing of the " + form + " form's";
    }
    if (clauses == 0) return "names no amount";
    // How near a hundredth of the tolerance comes, as said: the case at
    // that tolerance, solved.
    const std::string tried = ", solved again from this answer, its phase amounts lie within ";
    // The warning says how close a tighter tolerance comes, a hundredth of the case's: 1e-8 at the
    // default. The case is solved at that value with its own starts kept, and the largest
    // difference from the procedure form has to be the one printed.
    const double tighter = After(w, "at FLASHSMOOTHTOL ");
    if (!Agrees(tolerance / 100, tighter, 6)) return "a hundredth of FLASHSMOOTHTOL is " + Number(tolerance / 100);
    json nearer = k.c;
    nearer["set"]["FLASHSMOOTHTOL"] = tolerance / 100;
    const Answer& there = Solved(nearer);
    if (!there.converged) return "at FLASHSMOOTHTOL " + Number(tolerance / 100) + " the case stops: " + there.message;
    const double most = MostOff(there.values, stable.values, k.c);
    if (!Agrees(most, After(w, tried), 6, 1e-6))
      return "at FLASHSMOOTHTOL " + Number(tolerance / 100) + " the amounts lie within " + Number(most);
    return "";
  };
  return row;
}

// The case's dew or bubble point by VFR in the procedure form: VF fixed
// at VFR, with P (or T) as the case fixes it.
json PointByProcedure(const json& c) {
  // One of P and T is fixed and stays, the other is what the point is solved for. VFR has to give
  // way to VF, the variable that the procedure forms fix: a dew point by VFR 1 becomes VF 1 with
  // the same P.
  json point = InForm(c, std::isfinite(Given(c, "fix", "P")) ? "ProcedurePV" : "ProcedureTV");
  point["fix"]["VF"] = point["fix"]["VFR"];
  point["fix"].erase("VFR");
  return point;
}

Row SmoothPointOff() {
  // The pairs differ in little: the same alkanes in the smooth and in the plain equation form, and
  // toluene's bubble and dew points, of which just one lies off. So the statement has to come from
  // the answer and not from the model or the kind of point.
  const std::string smooth = "SmoothEquation";
  const json alkanes = {{"WATER", 0.1}, {"N-HEXANE", 0.45}, {"N-HEPTANE", 0.45}};
  const json toluene = {{"WATER", 0.5}, {"TOLUENE", 0.5}};
  Row row;
  row.kind = "a smooth dew or bubble point off the procedure form's";
  row.grid = {
      {"a free-water dew point", Flash("PROPS_FLASH2W", alkanes, {{"P", 1.0}, {"VFR", 1.0}}, smooth), true},
      {"water condensing first",
       Flash("PROPS_FLASH2W", {{"WATER", 0.5}, {"N-HEXANE", 0.25}, {"N-HEPTANE", 0.25}}, {{"P", 1.0}, {"VFR", 1.0}},
             smooth),
       false},
      {"a three-phase bubble point", Flash("PROPS_FLASH3", toluene, {{"P", 1.0}, {"VFR", 0.0}}, smooth), true},
      {"a three-phase dew point", Flash("PROPS_FLASH3", toluene, {{"P", 1.0}, {"VFR", 1.0}}, smooth), false},
      {"a two-phase dew point",
       Flash("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, {{"P", 1.0}, {"VFR", 1.0}}, smooth), true},
      {"the Equation form's dew point", Flash("PROPS_FLASH2W", alkanes, {{"P", 1.0}, {"VFR", 1.0}}, "Equation"), false},
  };
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    // The other warnings about this form begin with the same words; " lies at " sets this one
    // apart from the warning that the answer lies off the stable state.
    for (const std::string& w : WarningsStarting(said, "the SmoothEquation form's "))
      if (w.find(" lies at ") != std::string::npos) out.push_back(w);
    return out;
  };
  row.truth = [](const Case& k, const Said& said) {
    // `free` is whichever of T and P the case does not fix. A temperature is off beyond 0.01 C, a
    // pressure beyond 1e-4 of its size, and a VF off by more than 1e-3 counts even where the point
    // itself agrees.
    const Answer& point = Solved(PointByProcedure(k.c));
    const std::string free = std::isfinite(Given(k.c, "fix", "P")) ? "T" : "P";
    const double off = std::fabs(said.Value(free) - point.Value(free));
    const double vfOff = std::fabs(said.Value("VF") - point.Value("VF"));
    const bool apart = free == "T" ? off > 0.01 : off > 1e-4 * point.Value("P");
    return Truth{apart || vfOff > 1e-3, free + " " + Number(said.Value(free)) + " and VF " + Number(said.Value("VF")) +
                                            " against the procedure form's " + Number(point.Value(free)) + " and " +
                                            Number(point.Value("VF"))};
  };
  row.check = [](const Case& k, const Said& said, const std::string& w) -> std::string {
    const double vfr = Given(k.c, "fix", "VFR");
    // VFR 1 is a dew point, 0 a bubble point and anything between simply a point. The exact
    // comparison holds because the value is read back from the case as it was written there.
    const std::string point = vfr == 1.0 ? "dew point" : vfr == 0.0 ? "bubble point" : "point";
    if (w.find("form's " + point + " lies at ") == std::string::npos)
      return "VFR " + Number(vfr) + " states a " + point;
    const std::string free = std::isfinite(Given(k.c, "fix", "P")) ? "T" : "P";
    const Answer& procedure = Solved(PointByProcedure(k.c));
    // Three numbers are read: the smooth answer's T or P, the procedure form's, and the VF of the
    // smooth answer. Each is compared with its own source, so a swap of the first two is caught
    // wherever they differ in the printed digits.
    const double a = After(w, " lies at " + free + " "), b = After(w, "where the procedure form's is at "),
                 vf = After(w, ", with VF ");
    if (!Agrees(said.Value(free), a, 6)) return "the answer's " + free + " is " + Number(said.Value(free));
    if (!Agrees(procedure.Value(free), b, 6, 1e-6))
      return "the procedure form's is at " + Number(procedure.Value(free));
    if (!Agrees(said.Value("VF"), vf, 4)) return "the answer's VF is " + Number(said.Value("VF"));
    return "";
  };
  return row;
}

// A liquid's fraction and composition by the name a warning gives it.
PhaseOf Named(const std::string& model, const std::string& liquid) {
  // "free water" is known for the free-water flash alone, where it sits in LF2; in another model
  // the name gives two empty strings. The caller takes those for a liquid that the model does not
  // have.
  if (liquid == "liquid 1") return {"LF1", "X1"};
  if (liquid == "liquid 2" || (liquid == "free water" && model.rfind("PROPS_FLASH2W", 0) == 0)) return {"LF2", "X2"};
  return {"", ""};
}

Row OneLiquid() {
  const std::string smooth = "SmoothEquation";
  Row row;
  row.kind = "two liquids solved as one";
  row.grid = {
      {"free water held as liquid 1 too",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.606}, {"N-HEPTANE", 0.394}}, 152.416, 8.693, smooth), true, true},
      {"a second liquid that forms apart", HexaneEthanolFromRaoult(), true},
      {"water and toluene split", AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 60.0, 1.0, smooth), false},
      {"one liquid beside the vapour", AtTP("PROPS_FLASH3", {{"WATER", 0.37}, {"TOLUENE", 0.63}}, 212.0, 20.0, smooth),
       false},
  };
  row.pick = [](const Said& said) {
    // The host has two things to say here: that one of the two is reported absent, or that it
    // solved again and found two real liquids. Both belong to the row, and its check tells them
    // apart by the words.
    std::vector<std::string> out = WarningsHolding(said, " are one liquid: reported as ");
    for (const std::string& w : WarningsHolding(said, " as one liquid; solved again from ")) out.push_back(w);
    return out;
  };
  // Whether the first solve reached a duplicate does not show in the
  // answer: the grid says it; where silent, no two liquids of the answer
  // are one.
  row.truth = [](const Case& k, const Said& said) {
    // A duplicate still in the answer is a clear case: both liquids present and no fraction more
    // than 1e-3 apart. Then the statement is due whatever the grid says, and a case marked silent
    // fails.
    const double lf1 = said.Value("LF1"), lf2 = said.Value("LF2");
    const double apart = Apart(CompositionOf(said, k.c, "X1"), CompositionOf(said, k.c, "X2"));
    if (lf1 > kPresent && lf2 > kPresent && !(apart > 1e-3))
      return Truth{true, "the answer's two liquids are one: compositions within " + Number(apart)};
    return Truth{k.fires, "the answer's present liquids lie apart"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& w) -> std::string {
    const std::string model = Model(k.c);
    const std::size_t reported = w.find(": reported as ");
    if (reported != std::string::npos) {
      // 14 and 7 are the lengths of ": reported as " and ", with ". Of "reported as free water,
      // with liquid 1 absent" this takes "free water" as the liquid kept and "liquid 1" as the one
      // gone.
      const std::size_t with = w.find(", with ", reported), absent = w.rfind(" absent");
      const PhaseOf kept = Named(model, w.substr(reported + 14, with - reported - 14));
      const PhaseOf gone = Named(model, w.substr(with + 7, absent - with - 7));
      if (kept.fraction.empty() || gone.fraction.empty()) return "names a liquid the model has not";
      // The smooth form leaves a trace in an absent phase, so absent means below 1e-3 and kept
      // means above it. The negated form makes a missing value fail on either side.
      if (!(said.Value(gone.fraction) < 1e-3) || !(said.Value(kept.fraction) > 1e-3))
        return kept.fraction + " " + Number(said.Value(kept.fraction)) + ", " + gone.fraction + " " +
               Number(said.Value(gone.fraction));
      // The one liquid's state: the Equation form's, within the smoothing.
      const Answer& exact = Solved(InForm(k.c, "Equation"));
      if (!(std::fabs(exact.Value("VF") - said.Value("VF")) < 1e-3))
        return "the Equation form holds VF " + Number(exact.Value("VF")) + ", the answer " + Number(said.Value("VF"));
      return "";
    }
    const std::regex apart("forms apart from it: (LF1|LF2) (\\S+) beside (LF1|LF2) (\\S+), two liquids of their own");
    std::smatch m;
    if (!std::regex_search(w, m, apart)) return "says not what the answer holds";
    const std::string a = m[1].str(), b = m[3].str();
    if (!Agrees(said.Value(a), std::atof(m[2].str().c_str()), 6) ||
        !Agrees(said.Value(b), std::atof(m[4].str().c_str()), 6))
      return "the answer holds " + a + " " + Number(said.Value(a)) + ", " + b + " " + Number(said.Value(b));
    const double distinct = Apart(CompositionOf(said, k.c, "X1"), CompositionOf(said, k.c, "X2"));
    // Two liquids of their own need an amount above 1e-3 each and a fraction that differs by more
    // than 0.05, the same distance beyond which Paired refuses to match two liquids.
    if (!(said.Value(a) > 1e-3) || !(said.Value(b) > 1e-3) || !(distinct > 0.05))
      return "the two liquids' compositions lie within " + Number(distinct);
    return "";
  };
  return row;
}

// Whether the tangent plane of liquid x has a stationary point apart from
// `alike` (the duplicate, or pure water where free water is one of the
// two): where it has one, the smooth form has an answer with one absent.
bool PointApart(const qvr::Mixture& m, double t, const std::vector<double>& x, const std::vector<double>& alike,
                double apart) {
  // The liquid's own composition is a stationary point as well, so a plain count would find one in
  // any liquid. What counts is a point further than `apart` from the composition to be left out.
  for (const Stationary& s : StationaryPoints(m, t, PotentialsOf(m, t, x)))
    if (Apart(s.w, alike) > apart) return true;
  return false;
}

Row AlikeWithNoAnswer() {
  // The third case has an answer with one liquid absent, so the host has to find it instead of
  // stopping. It keeps the row from passing if the stop were made for any pair of alike liquids.
  const std::string smooth = "SmoothEquation";
  Row row;
  row.kind = "alike liquids with no answer apart";
  row.grid = {
      {"water and ethyl acetate near their plait point",
       AtTP("PROPS_FLASH3", {{"WATER", 0.545}, {"ETHYL-ACETATE", 0.455}}, 88.017, 1.841, smooth), true},
      {"water and methanol", AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"METHANOL", 0.5}}, 60.0, 1.0, smooth), true, true},
      {"free water held as liquid 1, n-hexane's liquid apart",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.923}, {"N-HEXANE", 0.077}}, 118.0, 5.423, smooth), false},
  };
  row.pick = [](const Said& said) { return Clauses(said.message, "with no answer where either is absent"); };
  row.truth = [](const Case& k, const Said& said) {
    // The message opens with two names, "A and B are one liquid". The second is the duplicate
    // whose tangent plane is searched; 5 is the length of " and ".
    const std::size_t one = said.message.find(" are one liquid");
    if (said.stop != "alike" || one == std::string::npos) return Truth{false, "no stop on alike liquids"};
    const std::string both = said.message.substr(0, one);
    const std::string duplicate = both.substr(both.find(" and ") + 5);
    const PhaseOf ph = Named(Model(k.c), duplicate);
    const qvr::Mixture m = MixtureOf(k.c);
    const std::vector<double> x = CompositionOf(said, k.c, ph.composition);
    std::vector<double> alike = x;
    // Where free water is one of the two, the composition to keep away from is pure water and not
    // the duplicate's own. The distance asked for is then 1e-2 and not 1e-4, since an aqueous
    // liquid that holds traces of the other components is still close to pure water.
    const bool water = both.find("free water") != std::string::npos && m.Water() >= 0;
    if (water) {
      alike.assign(x.size(), 0.0);
      alike[static_cast<std::size_t>(m.Water())] = 1.0;
    }
    const bool apart = PointApart(m, AnswerT(k, said) + 273.15, x, alike, water ? 1e-2 : 1e-4);
    // The statement is due where the search finds nothing apart, so `must` is the opposite of
    // `apart`.
    return Truth{!apart, apart ? "the tangent plane of " + duplicate + " has a stationary point apart from it"
                               : "the tangent plane of " + duplicate + " has no stationary point apart from it"};
  };
  // The statement has no numbers of its own; its substance is decided in the truth. What is left
  // is that it belongs to the stop it explains.
  row.check = [](const Case&, const Said& said, const std::string&) -> std::string {
    return said.stop == "alike" ? "" : "said beside the stop \"" + said.stop + "\"";
  };
  return row;
}

// The rows share a feed and a case here and there, and the cache solves each just once for the
// whole suite, so the order of the rows has no effect on what they find.
TEST_F(Statements, FlashesSayWhatTheModelTheyNameHolds) {
  ExpectRows({LiquidsBoil(), NoFurtherLiquid(), SmoothOffTheStableState(), SmoothPointOff(), OneLiquid(),
              AlikeWithNoAnswer()});
}

// ---- bounds and limits ------------------------------------------------------------

// The variable at a path of a case's system, as its type holds it.
// A structure's ("IRXNCFG.RXNPARAM.MEOH.ACT_ENERGY") as the case's
// structures hold it.
const QV_VarParam* VariableOf(const Said& said, const std::string& path) {
  // The run has to be a library run that built its system; a program run gives null. The pointer
  // belongs to that system, which lives in the cache until the suite ends.
  qvhost::System* system = said.Host();
  if (system == nullptr) return nullptr;
  if (auto* v = dynamic_cast<const QV_VarParam*>(system->Find(path))) return v;
  // Structures are reached through the one host instance, while the cache keeps the systems of
  // many cases alive. This case's system is therefore made the active one before the host is asked
  // for them.
  system->Activate();
  const QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.StructureCount(); ++i) {
    // The dot belongs to the comparison: without it a structure named IRXNCFG would also claim a
    // path that begins IRXNCFGMODEL. What follows the dot is looked up inside the structure.
    const std::string name = std::string(host.StructureName(i)) + ".";
    if (path.rfind(name, 0) == 0)
      return dynamic_cast<const QV_VarParam*>(qvhost::FindIn(*host.StructureAt(i), path.substr(name.size())));
  }
  return nullptr;
}

// A unit or a quantity's name may be a null pointer, which has to compare as different from any
// name instead of being handed to std::string.
bool Is(const char* text, const char* wanted) { return text != nullptr && std::string(text) == wanted; }

// What no value of a quantity passes on one side, read off its type:
// absolute zero, a pressure's 0, a fraction's 0 and 1, and the 0 of a type
// bounded at or above it (never negative; where it lies above 0, always
// positive, and 0 itself past it).
struct Limit {
  bool known = false;
  double value = 0;
  bool open = false;  // the limit itself lies past
  std::string what;
};
Limit LimitOf(const QV_VarParam& v, bool lower) {
  const char* unit = v.BaseUnit();
  const QV_Value* typeLower = v.QV_DefaultLOWER();
  const QV_Value* typeUpper = v.QV_DefaultUPPER();
  const bool unitless = unit == nullptr || *unit == '\0';
  // Told by its unit, or, without one, by a type that runs from exactly 0 to 1. Either way the
  // variable's present bounds have to lie within 0 and 1 as well; a quantity in kmol/kmol that may
  // grow past 1 is a ratio and gets no such limit.
  const bool fraction = (Is(unit, "kmol/kmol") || Is(unit, "kg/kg") ||
                         (unitless && typeLower != nullptr && typeUpper != nullptr && typeLower->Real() == 0.0 &&
                          typeUpper->Real() == 1.0)) &&
                        v.QV_LOWERValue() >= 0.0 && v.QV_UPPERValue() <= 1.0;
  // Temperature and pressure are settled before the general rule at the end, because their limits
  // do not follow from the type's bounds. Absolute zero itself is allowed, a pressure of 0 is not.
  if (Is(v.PhysicalQuantity(), "Temperature") && Is(unit, "C"))
    return lower ? Limit{true, -273.15, false, "absolute zero"} : Limit();
  if (Is(v.PhysicalQuantity(), "Pressure") && Is(unit, "bar"))
    return lower ? Limit{true, 0.0, true, "a pressure's 0"} : Limit();
  if (fraction) return Limit{true, lower ? 0.0 : 1.0, false, lower ? "a fraction's 0" : "a fraction's 1"};
  // The general rule covers what is left: a type bounded at or above 0 cannot go below 0. Where
  // its bound lies above 0, as for something that is strictly positive, 0 itself is past the limit
  // too, and `open` says so.
  if (lower && typeLower != nullptr && typeLower->Real() >= 0.0 && v.QV_LOWERValue() >= 0.0)
    return Limit{true, 0.0, typeLower->Real() > 0.0, "0"};
  return Limit();
}

// Empty where `value` keeps to its quantity's limit on that side.
std::string PastWhatItHolds(const QV_VarParam& v, bool lower, double value) {
  // The comparisons are negated so that a NaN counts as past the limit. A quantity without a known
  // limit gives an empty answer, which the caller reads as nothing to object to.
  const Limit limit = LimitOf(v, lower);
  if (!limit.known) return "";
  const bool past = lower ? (limit.open ? !(value > limit.value) : !(value >= limit.value))
                          : (limit.open ? !(value < limit.value) : !(value <= limit.value));
  return past ? limit.what + " (" + Number(limit.value) + ")" : "";
}

// A case with a "bounds" entry merged in: each side given in place of the
// case's own, null keeping it.
json Followed(json c, const json& entry) {
  // With the case's LF2 at [null, 0.01] and an entry of [null, 1] the result is [null, 1]; with
  // the case's at [0.001, 0.01] it would be [0.001, 1]. A plain merge patch would replace the pair
  // whole and lose the lower side.
  for (const auto& item : entry.items()) {
    json& pair = c["bounds"][item.key()];
    if (!pair.is_array()) pair = {nullptr, nullptr};
    for (std::size_t side = 0; side < 2; ++side)
      if (!item.value()[side].is_null()) pair[side] = item.value()[side];
  }
  return c;
}

// A case of the host's own that fixes H with T free: the H its model
// gives at T, solved with the procedure form where it is a flash's.
double EnthalpyAt(const json& c, double t) {
  // H is exchanged for T among the fixed values, so the count of equations stays the same. The
  // starts go, since they belonged to the other problem.
  json at = c;
  at["fix"].erase("H");
  at["fix"]["T"] = t;
  at.erase("guess");
  // This replaces all the bounds of the case, not just those of T, so that nothing the case
  // narrowed can hold the solve back from the H being asked for.
  at["bounds"] = {{"T", {-273.0, 1e4}}};
  if (Model(c).rfind("PROPS_FLASH", 0) == 0) at["set"]["FLASHBASIS"] = "Procedure";
  const Answer& a = Solved(at);
  // A failure above -246 C gives NaN, which makes the comparisons of the callers false. Below that
  // the value is carried on along a straight line instead: at -250 C it is the H at -246 C less
  // four times its rise from there to -245 C.
  if (a.converged || t > -246.0) return a.converged ? a.Value("H") : NAN;
  // Below where the routines evaluate, H goes on from the lowest T a
  // temperature's type holds at the slope it has there (the gas's Cp).
  const double h0 = EnthalpyAt(c, -246.0), h1 = EnthalpyAt(c, -245.0);
  return h0 - (h1 - h0) * (-246.0 - t);
}

// Where a case that fixes H with T free lies past what any T within the
// data, or above absolute zero, reaches: empty where it may lie within.
std::string EnthalpyPastReach(const json& c) {
  const double h = Given(c, "fix", "H");
  // The question makes sense only where H is fixed and T is left to be found, so any other case
  // comes back empty at once.
  if (!std::isfinite(h) || std::isfinite(Given(c, "fix", "T"))) return "";
  const Data data = DataOf(c);
  // The low end is kept at -273 C, the lower bound that EnthalpyAt itself puts on T. Data that
  // begin lower would ask for a solve outside it.
  const double low = std::max(data.lowest, -273.0), high = data.highest;
  const double hLow = EnthalpyAt(c, low), hHigh = EnthalpyAt(c, high);
  // H rises with T at constant pressure, so the values at the two ends enclose what lies between.
  // If either solve gave NaN the comparison is false and the case is taken to be within reach.
  if (h < hLow || h > hHigh)
    return "from " + Number(low) + " C to " + Number(high) +
           " C, within the data and above absolute zero, H runs from " + Number(hLow) + " to " + Number(hHigh) +
           ": the fixed H " + Number(h) + " lies past them";
  return "";
}

// The subcooled liquid's flash at -150 C and 1 bar.
json Subcooled(const std::string& model) {
  return AtTP(model, {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}, -150.0, 1.0);
}

// The stops held at bounds, and runs that stop on none.
std::vector<Case> BoundsGrid() {
  // Other rows pick from this list by position (5, 6, 9, 10 and 12) and by label, so a new case
  // goes at the end and a changed label has to be changed where HeldAtBounds, PastWhatBoundsReach
  // and ProcedureFormStopped compare it. The `fires` given here are those of the advice row; the
  // others set their own.
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  json bubble = Example("bub2-hydrocarbons.json");
  bubble["guess"]["T"] = 70.0;
  // Taken from the bubble-point case by exchanging what is fixed: T at 80 C in place of P. The
  // guess goes with it, because its T would now be a start for something that is fixed.
  json pressure = bubble;
  pressure["fix"].erase("P");
  pressure["fix"]["T"] = 80.0;
  pressure.erase("guess");
  // The same subcooled state reached by its entropy. T is freed in exchange, so the case still has
  // as many equations as unknowns while the solve has to find its way to the low temperature by
  // itself.
  json isentropic = Subcooled("PROPS_FLASH2_ENTR");
  isentropic["fix"].erase("T");
  isentropic["fix"]["S"] = 117.46686283523508;
  json air = Example("props_vapor_air.json");
  air.erase("guess");
  json cold = air;
  cold["fix"].erase("T");
  cold["fix"]["H"] = -5.0;
  return {
      {"a bubble point held by the case's upper T", With(bubble, {{"bounds", {{"T", {20.0, 80.0}}}}}), true},
      {"a bubble pressure held by the case's lower P", With(pressure, {{"bounds", {{"P", {5.0, nullptr}}}}}), true},
      {"a subcooled liquid's vapour molar weight", Subcooled("PROPS_FLASH2"), true, true},
      {"the same at fixed S", isentropic, true},
      {"the same in the three-phase flash", Subcooled("PROPS_FLASH3"), true},
      {"the first flash's liquid held in X",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"bounds", {{"X", {0.0, 0.3}}}}}), true},
      {"two alike liquids held by the case's bounds",
       With(AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 80.0, 1.0),
            {{"bounds", {{"LF1", {nullptr, 0.2}}, {"LF2", {nullptr, 0.2}}}}}),
       true},
      {"a vapour's density held by the case's bound", With(air, {{"bounds", {{"RHO", {0.2, nullptr}}}}}), true},
      {"a reaction's liquid fugacity coefficients", qvtest::ReadmeReactionOnTheLiquidsFugacity(), true},
      {"a pressure given in Pa", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 101325.0), false},
      {"H past the data", Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", 5.0}}), false},
      {"a vapour's H below absolute zero", cold, false},
      {"the first flash", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), false},
  };
}

Row Advice() {
  Row row;
  row.kind = "the bounds a stop advises";
  row.grid = BoundsGrid();
  // The same opening words can come without a "bounds" entry, where the stop has nothing a case
  // could take. Only clauses that carry an entry count as advice.
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    for (const std::string& clause : Clauses(said.message, "the answer lies past "))
      if (clause.find("\"bounds\": {") != std::string::npos) out.push_back(clause);
    return out;
  };
  row.truth = [](const Case& k, const Said& said) {
    if (said.converged) return Truth{false, "converged: nothing to advise"};
    // An H that no T within the data reaches rules advice out, since widening a bound could not
    // bring an answer. This is worked out by solving, while for the other cases the last line
    // takes the grid's word that the answer is in reach.
    const std::string past = EnthalpyPastReach(k.c);
    if (!past.empty()) return Truth{false, past};
    return Truth{k.fires, "stopped \"" + said.stop + "\" with its answer past a bound within reach"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& clause) -> std::string {
    const json entry = ObjectAfter(clause, "\"bounds\": ");
    if (!entry.is_object() || entry.empty()) return "no entry a case takes";
    // The advice has to say that it was tried and with what result. Either outcome may be true;
    // one that says neither is rejected, and the one it says is compared with a solve further
    // down.
    const bool converges = clause.find("with them the solve converges)") != std::string::npos;
    const std::string stopsToo = "with them the solve stops too, \"";
    const std::size_t too = clause.find(stopsToo);
    if (!converges && too == std::string::npos) return "not said to be tried";
    // Only a library run has the advice as data. There the text has to match both the entry and
    // the result of the trial; for a program run the printed text is all there is.
    if (!said.program) {
      if (entry != json::parse(qvhost::BoundsEntry(said.result.advice)))
        return "the stop holds the advice " + qvhost::BoundsEntry(said.result.advice);
      if (converges != (said.result.adviceTried == qvhost::AdviceTried::kConverged))
        return "the trial of the advice found otherwise";
    }
    // Each bound: wider than the stop's, within what its quantity holds and
    // within the data.
    const Said& built = Run(k.c, false);
    // Needs the system itself, so the case is run through the library even where the statement
    // came from the program. The result is indexed by the column of each unknown.
    const std::vector<qvhost::DataReach> reach = qvhost::UnknownsDataReach(*built.Host());
    for (const auto& item : entry.items()) {
      const QV_VarParam* v = VariableOf(built, item.key());
      if (v == nullptr) return item.key() + " is no variable of the case";
      for (int side = 0; side < 2; ++side) {
        if (item.value()[side].is_null()) continue;
        const bool lower = side == 0;
        const double value = item.value()[side].get<double>();
        const double bound = After(clause, item.key() + (lower ? "'s lower bound " : "'s upper bound "));
        // The bound the solve stopped at is read from the same clause. Where the clause does not
        // name it, After gives NaN and this test is skipped, but the last loop of the check then
        // still asks for it if the advice converged.
        if (std::isfinite(bound) && !(lower ? value < bound : value > bound))
          return item.key() + "'s advised " + Number(value) + " does not widen its bound " + Number(bound);
        const std::string past = PastWhatItHolds(*v, lower, value);
        if (!past.empty()) return item.key() + "'s advised " + Number(value) + " lies past " + past;
        // A variable that is no unknown has no column to look up, so its reach in the data is not
        // tested. For an unknown the advised value has to lie within what the data cover, or the
        // advice would lead into extrapolation.
        const int column = v->Column();
        if (column >= 0 && static_cast<std::size_t>(column) < reach.size()) {
          const qvhost::DataReach& data = reach[static_cast<std::size_t>(column)];
          if (value < data.lowest || value > data.highest)
            return item.key() + "'s advised " + Number(value) + " lies past the routines' data, " + data.range;
        }
      }
    }
    // Followed: the case with the entry merged converges exactly where
    // the trial says it did, in one round.
    const Answer& followed = Solved(Followed(k.c, entry));
    // Both directions count: advice said to work has to lead to an answer, and advice said not to
    // work has to stop. A trial that the host reported wrongly fails here even if the advice
    // itself is good.
    if (followed.converged != converges)
      return "followed, the case " +
             (followed.converged ? std::string("converges") : "stops \"" + followed.stop + "\": " + followed.message);
    // For advice that stops too, the kind of stop is part of the statement. The closing quote
    // belongs to the comparison, so a stop's name that is just the beginning of another does not
    // pass.
    if (!converges && clause.compare(too + stopsToo.size(), followed.stop.size() + 1, followed.stop + "\"") != 0)
      return "followed, the case stops \"" + followed.stop + "\"";
    // Every bound advised is one the answer lies past.
    for (const auto& item : entry.items())
      for (int side = 0; converges && side < 2; ++side) {
        // Run only for advice that converges, since without an answer there is nothing to compare.
        // Every side that the entry widens has to be one the answer really passes; a bound widened
        // for no reason is a false statement even if the case solves.
        const bool lower = side == 0;
        const double bound = After(clause, item.key() + (lower ? "'s lower bound " : "'s upper bound "));
        const double answer = followed.Value(item.key());
        if (!item.value()[side].is_null() && !(lower ? answer < bound : answer > bound))
          return "the answer's " + item.key() + " " + Number(answer) + " lies within its bound " + Number(bound);
      }
    return "";
  };
  return row;
}

// "NAME at its lower bound 1.000e-05, ..." of a stop.
struct Held {
  std::string name;
  bool lower;
  double bound;
};
std::vector<Held> HeldIn(const std::string& clause) {
  std::vector<Held> out;
  // Reads each item of a list such as "LF2 at its upper bound 0.01, T at its lower bound 20". The
  // name is whatever stands without a blank before " at its", so element names such as X.BENZENE
  // come whole.
  const std::regex item("(\\S+) at its (lower|upper) bound ([-+0-9.e]+)");
  for (auto it = std::sregex_iterator(clause.begin(), clause.end(), item); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[1].str(), (*it)[2].str() == "lower", std::atof((*it)[3].str().c_str())});
  return out;
}

// Where the stop left its unknowns: those at a bound, of a library run.
std::vector<Held> AtBounds(const Said& said) {
  std::vector<Held> out;
  // Without a system, as for a refused case, the list is empty and the case counts as one with
  // nothing at a bound.
  if (said.Host() == nullptr) return out;
  qvhost::System& host = *said.Host();
  for (int j = 0; j < host.Unknowns(); ++j) {
    const QV_VarParam& v = host.Unknown(j);
    const double lower = v.QV_LOWERValue(), upper = v.QV_UPPERValue();
    // A variable whose bounds coincide would be at both of them in any state, and so says nothing
    // about what held the solve.
    if (lower == upper) continue;
    if (v.Real() <= lower) out.push_back({host.UnknownName(j), true, lower});
    if (v.Real() >= upper) out.push_back({host.UnknownName(j), false, upper});
  }
  return out;
}

Row HeldAtBounds() {
  Row row;
  row.kind = "the unknowns a stop is held at";
  row.grid = BoundsGrid();
  // The grid is shared with the advice row, whose marks do not apply here: a stop may be held at a
  // bound with no advice to give, as for a pressure given in Pa. So all marks are cleared and the
  // labels below set them anew.
  for (Case& k : row.grid) k.fires = false;
  for (const char* held : {"a bubble point held by the case's upper T", "a bubble pressure held by the case's lower P",
                           "a subcooled liquid's vapour molar weight", "the same at fixed S",
                           "the same in the three-phase flash", "the first flash's liquid held in X",
                           "a vapour's density held by the case's bound", "a reaction's liquid fugacity coefficients",
                           "a pressure given in Pa", "H past the data", "a vapour's H below absolute zero"})
    for (Case& k : row.grid)
      if (k.label == held) k.fires = true;
  row.pick = [](const Said& said) { return Clauses(said.message, "held at bounds: "); };
  // A stall or the iterations spent with unknowns at their bounds names
  // them; a stop of another kind says what else holds it.
  row.truth = [](const Case& k, const Said& said) {
    if (said.converged) return Truth{false, "converged"};
    // The bounds are read from the library's run even for a program case, because only that has
    // the system in the state the stop left it in.
    const std::vector<Held> at = AtBounds(Run(k.c, false));
    // For stops other than a stall or spent iterations, unknowns at bounds are not the whole
    // story, so the grid's mark decides. For those two the count alone does.
    if (said.stop != "stalled" && said.stop != "iterations")
      return Truth{k.fires, "stopped \"" + said.stop + "\", " + std::to_string(at.size()) + " unknowns at bounds"};
    return Truth{!at.empty(), std::to_string(at.size()) + " unknowns at their bounds at the stop"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& clause) -> std::string {
    const Said& built = Run(k.c, false);
    for (const Held& h : HeldIn(clause)) {
      const QV_VarParam* v = VariableOf(built, h.name);
      if (v == nullptr) return h.name + " is no variable of the case";
      // The bound is compared twice: with the one the variable has, and with the value at which
      // the stop left it. So the statement has to be right both about the limit and about the
      // variable being there.
      const double bound = h.lower ? v->QV_LOWERValue() : v->QV_UPPERValue();
      if (!Agrees(bound, h.bound, 4)) return h.name + "'s bound is " + Number(bound);
      if (!Agrees(said.Value(h.name), h.bound, 4, 1e-9 * std::fabs(bound)))
        return h.name + " is " + Number(said.Value(h.name)) + " at the stop";
    }
    return "";
  };
  return row;
}

// A case's own bounds of a variable, or of the array it is an element of.
json CaseBoundOf(const json& c, const std::string& name) {
  if (!c.contains("bounds")) return nullptr;
  // For "X.BENZENE" the case may bound the element or the whole of X. The loop tries the full
  // path, then cuts the last part off until no dot is left, so the nearest entry wins.
  for (std::string path = name;; path = path.substr(0, path.rfind('.'))) {
    if (c["bounds"].contains(path)) return c["bounds"][path];
    if (path.find('.') == std::string::npos) return nullptr;
  }
}

Row NarrowedByTheCase() {
  Row row;
  row.kind = "the case's own bounds named as narrowing";
  // Taken from the shared grid by position: 5 is the liquid held in X, 12 the plain first flash as
  // the silent case. The split held by LF2 is new here, and PastWhatBoundsReach borrows it from
  // the end of this list.
  row.grid = {
      BoundsGrid()[5],
      BoundsGrid()[12],
      {"a split held by the case's LF2",
       With(Example("props_lle_water_aromatics.json"), {{"guess", nullptr}, {"bounds", {{"LF2", {0.0, 0.01}}}}}),
       true}};
  row.grid[1].fires = false;
  row.pick = [](const Said& said) {
    return Clauses(said.message, "the case's own bounds (\"bounds\") narrow its type's: ");
  };
  row.truth = [](const Case& k, const Said& said) {
    if (said.converged || !k.c.contains("bounds")) return Truth{false, "no bounds of the case's own hold it"};
    return Truth{true, "stopped \"" + said.stop + "\" within the case's own bounds " + k.c["bounds"].dump()};
  };
  row.check = [](const Case& k, const Said& said, const std::string& clause) -> std::string {
    const Said& built = Run(k.c, false);
    const std::regex item("(\\S+) of at (least|most) ([-+0-9.e]+)");
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), item); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str();
      const bool lower = (*it)[2].str() == "least";
      const double b = std::atof((*it)[3].str().c_str());
      const json given = CaseBoundOf(k.c, name);
      const QV_VarParam* v = VariableOf(built, name);
      // The name has to lead to a bound the case gives, on the side the clause says: "of at least"
      // is the first element of the pair, "of at most" the second. A bound that comes from the
      // type alone does not count.
      if (!given.is_array() || given[lower ? 0 : 1].is_null() || v == nullptr)
        return "the case gives " + name + " no such bound";
      if (!Agrees(given[lower ? 0 : 1].get<double>(), b, 6)) return "the case bounds " + name + " at " + given.dump();
      const QV_Value* type = lower ? v->QV_DefaultLOWER() : v->QV_DefaultUPPER();
      // Narrowing means being stricter than the type on that side. A bound of the case equal to or
      // wider than the type's would hold nothing, and naming it would be false.
      if (type != nullptr && !(lower ? b > type->Real() : b < type->Real()))
        return name + "'s type is bounded at " + Number(type->Real());
    }
    (void)said;
    return "";
  };
  return row;
}

// Where a case fixes H with T free and the stop says the answer's T lies
// past `edge`: the H at the edge lies short of the fixed H. Empty where it
// does, or where the case fixes no H.
std::string EnthalpyBeyond(const json& c, const std::string& name, bool lower, double edge) {
  const double fixed = Given(c, "fix", "H");
  // Only T can be tested this way, because EnthalpyAt gives H as a function of T. For other
  // variables, and without a fixed H, the statement stands on its other checks.
  if (name != "T" || !std::isfinite(fixed)) return "";
  const double h = EnthalpyAt(c, edge);
  // Below a lower edge the fixed H has to be less than the H there, above an upper edge more. If
  // the solve at the edge fails, the NaN makes both comparisons false and the statement is
  // reported.
  return (lower ? fixed < h : fixed > h) ? "" : "at T " + Number(edge) + " C H is " + Number(h) + ", past the fixed H";
}

Row PastWhatBoundsReach() {
  Row row;
  row.kind = "an answer past what any bound reaches";
  row.grid = BoundsGrid();
  for (Case& k : row.grid)
    k.fires = k.label == "H past the data" || k.label == "a vapour's H below absolute zero" ||
              k.label == "the first flash's liquid held in X" || k.label == "a split held by the case's LF2" ||
              k.label == "a pressure given in Pa";
  // Added after the loop that sets the marks, so these two keep the ones they come with. The
  // second repeats a library case through the program, which shows that the words reach the user
  // unchanged.
  row.grid.push_back(NarrowedByTheCase().grid.back());
  row.grid.push_back({"H past the data, in qvhost run", BoundsGrid()[10].c, true, true});
  row.pick = [](const Said& said) { return Clauses(said.message, "the solve would take "); };
  row.truth = [](const Case& k, const Said& said) {
    if (said.converged) return Truth{false, "converged"};
    // Unreachable H is found by solving at the ends of the data. For the other cases there is no
    // such test, and the grid's mark stands as the truth.
    const std::string past = EnthalpyPastReach(k.c);
    if (!past.empty()) return Truth{true, past};
    return Truth{k.fires, "stopped \"" + said.stop + "\""};
  };
  row.check = [](const Case& k, const Said& said, const std::string& clause) -> std::string {
    const Said& built = Run(k.c, false);
    // Three wordings share one pattern, and the group that matched tells which: 4 and 5 are the
    // range of temperatures, 6 and 7 a limit and what it is, 8 the highest density. The code below
    // asks in the order 8, 4, 6, since just one of them can have matched.
    const std::regex item(
        "(\\S+) (below|above) (the routines' data for these components \\(([-+0-9.e]+) to ([-+0-9.e]+) C\\)|"
        "([-+0-9.e]+) \\(([^)]*)\\)|the routines' data for these components \\(up to ([-+0-9.e]+) kmol/m3, their "
        "densest liquid\\))");
    int items = 0;
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), item); it != std::sregex_iterator(); ++it) {
      ++items;
      const std::string name = (*it)[1].str();
      const bool lower = (*it)[2].str() == "below";
      const QV_VarParam* v = VariableOf(built, name);
      if (v == nullptr) return name + " is no variable of the case";
      // It is held at that side's bound.
      const double bound = lower ? v->QV_LOWERValue() : v->QV_UPPERValue();
      // An unknown that the solve would take further has to be standing at its bound when the
      // solve stops. Nine digits are asked for because the value was put there and not iterated
      // to.
      if (!Agrees(said.Value(name), bound, 9, 1e-12))
        return name + " is " + Number(said.Value(name)) + ", off its bound";
      if ((*it)[8].matched) {
        // The densest liquid of the components, each at the lowest
        // temperature of its data, lies below where the step ends.
        double densest = 0.0;
        // Works out the limit from the routines: each component's liquid at the lowest temperature
        // of its data, where it is densest, in kmol/m3. The largest over the components is what
        // the clause has to print.
        for (const auto& component : k.c["components"]) {
          const qvr::Component& c =
              qvr::Components()[static_cast<std::size_t>(qvr::FindComponent(component.get<std::string>().c_str()))];
          densest = std::max(densest, qvr::LiquidDensity(c, std::min(c.psatTmin, c.cpTmin)).v / c.mw);
        }
        // A highest density can only be passed upward, so the word "below" with it is false
        // whatever the number says.
        if (lower || !Agrees(densest, std::atof((*it)[8].str().c_str()), 6))
          return "the densest liquid is " + Number(densest) + " kmol/m3";
        continue;
      }
      if ((*it)[4].matched) {
        const Data data = DataOf(k.c);
        if (!Agrees(data.lowest, std::atof((*it)[4].str().c_str()), 6) ||
            !Agrees(data.highest, std::atof((*it)[5].str().c_str()), 6))
          return "the data reach " + Number(data.lowest) + " to " + Number(data.highest) + " C";
        const std::string wrong = EnthalpyBeyond(k.c, name, lower, lower ? data.lowest : data.highest);
        if (!wrong.empty()) return wrong;
        continue;
      }
      const double named = std::atof((*it)[6].str().c_str());
      const std::string what = (*it)[7].str();
      const Limit limit = LimitOf(*v, lower);
      // The limit, its value and its name all have to be those that LimitOf reads off the
      // variable's type, so a true number with a wrong reason does not pass.
      if (!limit.known || !Agrees(limit.value, named, 4) || what.find(limit.what) == std::string::npos)
        return name + "'s quantity holds " +
               (limit.known ? "its limit at " + Number(limit.value) + " (" + limit.what + ")" : "no such limit");
      // Absolute zero is -273.15 C, below the -273 C that EnthalpyAt allows for T, so the H at the
      // edge is taken at -273 C there.
      const std::string wrong = EnthalpyBeyond(k.c, name, lower, lower ? std::max(named, -273.0) : named);
      if (!wrong.empty()) return wrong;
    }
    if (items == 0) return "names nothing";
    // The fixed values it names are the case's.
    const std::string among = "among what the case fixes (";
    const std::size_t at = clause.find(among);
    if (at != std::string::npos) {
      const std::string fixed = clause.substr(at + among.size());
      // Reads "P 1 bar, H 5 GJ/kmol" item by item. Each is held to the case's own fixed value, so
      // a value that the host converted or took from elsewhere is found.
      const std::regex value("(\\S+) ([-+0-9.e]+) [^,)]+");
      for (auto it = std::sregex_iterator(fixed.begin(), fixed.end(), value); it != std::sregex_iterator(); ++it)
        if (!Agrees(Given(k.c, "fix", (*it)[1].str()), std::atof((*it)[2].str().c_str()), 6))
          return "the case fixes " + (*it)[1].str() + " at " + Number(Given(k.c, "fix", (*it)[1].str()));
    }
    return "";
  };
  return row;
}

// These four rows mostly share the cases of BoundsGrid, and with them the cached runs, though each
// looks at a different clause of the same stop.
TEST_F(Statements, BoundsAndAdviceHoldWhereTheyAreFollowed) {
  ExpectRows({Advice(), HeldAtBounds(), NarrowedByTheCase(), PastWhatBoundsReach()});
}

// ---- the case's values against the data and their types ---------------------------

Row PastTheData() {
  const json hydrocarbons = {{"BENZENE", 0.3}, {"TOLUENE", 0.5}, {"N-HEXANE", 0.2}};
  const json pair = {{"BENZENE", 0.5}, {"TOLUENE", 0.5}};
  // H and P are given and T is found, so the warning has to come from the solved T. The same H
  // goes through the procedure and the equation form, which reach it by different paths and still
  // owe the same statement.
  auto ph = [&](const char* basis, double h) {
    return Flash("PROPS_FLASH2", hydrocarbons, {{"H", h}, {"P", 2.0}}, basis);
  };
  auto bubble = [&](double p) {
    return json{{"model", "PROPS_BUB2"}, {"components", Components(pair)}, {"fix", {{"P", p}, {"X", pair}}}};
  };
  Row row;
  row.kind = "values past the routines' data";
  row.grid = {
      {"a fixed T past the data", AtTP("PROPS_FLASH2", hydrocarbons, 800.0, 1.0), true, true},
      {"a P-H flash solved past the data", ph("ProcedurePH", 0.4), true},
      {"the same in the equation form", ph("Equation", 0.4), true},
      {"a bubble point at 1500 bar", bubble(1500.0), true},
      {"a bubble pressure past the data", Flash("PROPS_FLASH2", pair, {{"T", 500.0}, {"VF", 0.0}}, "ProcedureTV"),
       true},
      {"a P-H flash within the data", ph("ProcedurePH", 0.05), false},
      {"a bubble point at 10 bar", bubble(10.0), false},
  };
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    // Fixed and solved values are reported apart, for temperatures and for pressures. ClausesSaid
    // is used because the host may put them into a warning or among the causes of a stop.
    for (const char* lead : {"fixed temperatures outside ", "solved temperatures outside ", "fixed pressures above ",
                             "solved pressures above "})
      for (const std::string& clause : ClausesSaid(said, lead)) out.push_back(clause);
    return out;
  };
  // The model's T and P, fixed or solved, against the components' data.
  row.truth = [](const Case& k, const Said& said) {
    const Data data = DataOf(k.c);
    const double t = AnswerT(k, said), p = AnswerP(k, said);
    // A temperature can be outside at either end, a pressure only above. A T or P that is NaN
    // fails each comparison and so counts as inside.
    const bool past = t < data.lowest || t > data.highest || p > data.pressure;
    return Truth{past, "T " + Number(t) + " C and P " + Number(p) + " bar against the data's " + Number(data.lowest) +
                           " to " + Number(data.highest) + " C, up to " + Number(data.pressure) + " bar"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& clause) -> std::string {
    const Data data = DataOf(k.c);
    const bool fixed = clause.rfind("fixed", 0) == 0, temperatures = clause.find(" temperatures ") != std::string::npos;
    // The last ": " comes before the values, and any earlier colon belongs to the description of
    // the data. Cutting there keeps the range's own numbers from being read as values.
    const std::size_t colon = clause.rfind(": ");
    if (temperatures) {
      if (!Agrees(data.lowest, After(clause, "for these components ("), 6) ||
          !Agrees(data.highest, After(clause, " to "), 6))
        return "the data reach " + Number(data.lowest) + " to " + Number(data.highest) + " C";
    } else if (!Agrees(data.pressure, After(clause, "their vapour pressures reach "), 6)) {
      return "the data's highest critical pressure is " + Number(data.pressure) + " bar";
    }
    const std::string named = clause.substr(colon + 2);
    const std::regex item(temperatures ? "(\\S+) ([-+0-9.e]+) C" : "(\\S+) ([-+0-9.e]+) bar");
    int items = 0;
    for (auto it = std::sregex_iterator(named.begin(), named.end(), item); it != std::sregex_iterator(); ++it) {
      ++items;
      const std::string name = (*it)[1].str();
      const double v = std::atof((*it)[2].str().c_str());
      // The first word of the clause decides where the truth comes from: the case for fixed
      // values, the answer for solved ones. The test two lines on then makes sure that the
      // variable really is of that sort.
      const double truth = fixed ? Given(k.c, "fix", name) : said.Value(name);
      if (!Agrees(truth, v, 6)) return name + " is " + Number(truth) + (fixed ? " as fixed" : " as solved");
      if (std::isfinite(Given(k.c, "fix", name)) != fixed) return name + (fixed ? " is solved" : " is fixed");
      if (temperatures ? !(v < data.lowest || v > data.highest) : !(v > data.pressure))
        return name + " " + Number(v) + " lies within the data";
    }
    return items == 0 ? "names nothing" : "";
  };
  return row;
}

Row StartPastTheData() {
  // The start of 4000 C leaves the solve without an answer. The third case of the grid starts past
  // the data as well but converges, which is what makes the row more than a test of the guess
  // alone.
  json bubble = {{"model", "PROPS_BUB2"},
                 {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
                 {"set", {{"PROPMODE", "Rigorous"}}},
                 {"fix", {{"P", 1.0}, {"X", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}},
                 {"guess", {{"T", 4000.0}, {"Y", {{"BENZENE", 0.5}, {"TOLUENE", 0.2}, {"N-HEXANE", 0.3}}}}}};
  Row row;
  row.kind = "start values past the data";
  row.grid = {
      {"a bubble point guessed at 4000 C", bubble, true, true},
      {"a bubble point guessed at 85 C", With(bubble, {{"guess", {{"T", 85.0}}}}), false},
      {"a bubble point guessed at 800 C that converges", With(bubble, {{"guess", {{"T", 800.0}, {"Y", nullptr}}}}),
       false},
  };
  row.pick = [](const Said& said) { return Clauses(said.message, "start values "); };
  row.truth = [](const Case& k, const Said& said) {
    // A start that led to an answer did no harm, so nothing is to be said about it however far out
    // it lay.
    if (said.converged) return Truth{false, "converged: the start led to the answer"};
    const Data data = DataOf(k.c);
    const double t = Given(k.c, "guess", "T");
    return Truth{t < data.lowest || t > data.highest, "guess.T " + Number(t) + " C against the data's " +
                                                          Number(data.lowest) + " to " + Number(data.highest) + " C"};
  };
  row.check = [](const Case& k, const Said&, const std::string& clause) -> std::string {
    const Data data = DataOf(k.c);
    if (!Agrees(data.lowest, After(clause, "for these components ("), 6) ||
        !Agrees(data.highest, After(clause, " to "), 6))
      return "the data reach " + Number(data.lowest) + " to " + Number(data.highest) + " C";
    const std::regex item("guess\\.(\\S+) ([-+0-9.e]+) C");
    std::smatch m;
    if (!std::regex_search(clause, m, item)) return "names no start";
    const double v = std::atof(m[2].str().c_str());
    if (!Agrees(Given(k.c, "guess", m[1].str()), v, 6) || !(v < data.lowest || v > data.highest))
      return "guess." + m[1].str() + " is " + Number(Given(k.c, "guess", m[1].str()));
    // Followed: without that start the case solves.
    json within = k.c;
    within["guess"].erase(m[1].str());
    const Answer& followed = Solved(within);
    return followed.converged ? "" : "started within the data, the case stops: " + followed.message;
  };
  return row;
}

Row FarFixedValues() {
  // The same pressure is given once in Pa and once in bar, so the two cases differ by a factor of
  // 1e5 and nothing else. The reaction case has its value inside a structure, where the path has
  // to be found through the host.
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  Row row;
  row.kind = "fixed values far beyond their types' sizes";
  row.grid = {
      {"a pressure in Pa", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 101325.0), true},
      {"a pressure in bar", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), false},
      {"an activation energy in J/kmol",
       With(qvtest::ReadmeReactionCase(),
            {{"structures", {{"IRXNCFG", {{"fix", {{"RXNPARAM", {{"MEOH", {{"ACT_ENERGY", 5e4}}}}}}}}}}}}),
       true},
  };
  row.pick = [](const Said& said) { return ClausesSaid(said, "fixed values far beyond their types' typical sizes: "); };
  // Against each fixed value's type: its typical size.
  row.truth = [](const Case& k, const Said& said) {
    const Said& built = Run(k.c, false);
    // Paths of the model's own values stay as they are. Those inside a structure get its name in
    // front, as in "IRXNCFG.RXNPARAM.MEOH.ACT_ENERGY", which is the form VariableOf resolves.
    Values fixed;
    Flatten(k.c["fix"], "", fixed);
    if (k.c.contains("structures"))
      for (const auto& structure : k.c["structures"].items())
        Flatten(structure.value().value("fix", json::object()), structure.key(), fixed);
    for (const auto& item : fixed) {
      const QV_VarParam* v = VariableOf(built, item.first);
      const QV_Value* typical = v == nullptr ? nullptr : v->QV_DefaultVALUE();
      // Far means more than 1e4 times the typical size of the type: for a typical size of 1, a
      // value of 101325 counts and one of 9000 does not. A typical size of 0 gives no scale and is
      // passed over.
      if (typical != nullptr && std::fabs(item.second) > 1e4 * std::fabs(typical->Real()) && typical->Real() != 0)
        return Truth{true, item.first + " " + Number(item.second) + " against its type's " + Number(typical->Real())};
    }
    (void)said;
    return Truth{false, "every value fixed at the model lies within 1e4 of its type's size"};
  };
  row.check = [](const Case& k, const Said&, const std::string& clause) -> std::string {
    const Said& built = Run(k.c, false);
    const std::regex item("(\\S+) ([-+0-9.e]+)( \\S+)? \\(its type's typical ([-+0-9.e]+)\\)");
    int items = 0;
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), item); it != std::sregex_iterator(); ++it) {
      ++items;
      const std::string name = (*it)[1].str();
      const QV_VarParam* v = VariableOf(built, name);
      const QV_Value* typical = v == nullptr ? nullptr : v->QV_DefaultVALUE();
      // The variable has to be fixed in the built system and not just named in the case, and its
      // value there has to be the one printed.
      if (v == nullptr || !v->IsFixed()) return name + " is no fixed variable";
      if (!Agrees(v->Real(), std::atof((*it)[2].str().c_str()), 4)) return name + " is fixed at " + Number(v->Real());
      if (typical == nullptr || !Agrees(typical->Real(), std::atof((*it)[4].str().c_str()), 4))
        return name + "'s type's typical size is " + (typical ? Number(typical->Real()) : "none");
    }
    // A pressure given in Pa, in bar, solves without it.
    if (clause.find(" bar (its type's") != std::string::npos) {
      json bar = k.c;
      bar["fix"]["P"] = Given(k.c, "fix", "P") / 1e5;
      const Said& again = Run(bar, false);
      if (!again.converged || !ClausesSaid(again, "fixed values far beyond").empty())
        return "in bar the case says: " + again.Text();
    }
    return items == 0 ? "names nothing" : "";
  };
  return row;
}

// A composition the case fixes at `path` ("Z", "IRXNMODEL.Z of Vapor"):
// its sum and its elements.
bool FixedComposition(const json& c, const std::string& path, double* sum, int* count) {
  *sum = 0;
  *count = 0;
  // "IRXNMODEL.Z of Vapor" splits into the path IRXNMODEL.Z and the key prefix "Vapor,", so only
  // that phase's elements are added up. Without " of " the prefix is empty and every key matches.
  const std::size_t of = path.find(" of ");
  const std::string where = of == std::string::npos ? path : path.substr(0, of);
  const std::string phase = of == std::string::npos ? "" : path.substr(of + 4) + ",";
  const json* at = &c["fix"];
  std::size_t from = 0;
  // Walks the path one name at a time. The last name ends at the end of the string, after which
  // `from` lies past it and the loop stops. A name that does not exist means the case fixes no
  // such composition.
  while (from <= where.size()) {
    const std::size_t dot = std::min(where.find('.', from), where.size());
    const std::string key = where.substr(from, dot - from);
    if (!at->is_object() || !at->contains(key)) return false;
    at = &(*at)[key];
    from = dot + 1;
  }
  // Zero elements go into the sum without changing it but are not counted, because the allowance
  // for typed rounding grows with the number of fractions that were really typed.
  for (const auto& item : at->items())
    if (item.value().is_number() && item.key().rfind(phase, 0) == 0) {
      *sum += item.value().get<double>();
      *count += item.value().get<double>() != 0;
    }
  return *count > 0;
}

Row CompositionSums() {
  // Here the fractions sum to 1.10, far beyond any rounding. The grid runs from there through a
  // feed of 0.6 and one of 0.99 to thirds typed to four and six decimals, so both sides of the
  // allowance are covered.
  const json air = {{"NITROGEN", 0.79}, {"OXYGEN", 0.31}};
  json reaction = qvtest::ReadmeReactionCase();
  reaction["fix"]["IRXNMODEL"]["Z"]["Vapor,METHANOL"] = 0.2;
  Row row;
  row.kind = "fixed compositions that do not sum to 1";
  row.grid = {
      {"thirds typed to four decimals",
       AtTP("PROPS_FLASH2", {{"BENZENE", 0.3333}, {"TOLUENE", 0.3333}, {"N-HEXANE", 0.3333}}, 90.0, 1.0), true},
      {"thirds typed to six decimals",
       AtTP("PROPS_FLASH2", {{"BENZENE", 0.333333}, {"TOLUENE", 0.333333}, {"N-HEXANE", 0.333333}}, 90.0, 1.0), true,
       true},
      {"a feed short by a hundredth",
       AtTP("PROPS_FLASH2", {{"BENZENE", 0.33}, {"TOLUENE", 0.33}, {"N-HEXANE", 0.33}}, 90.0, 1.0), true},
      {"a feed of 0.6", AtTP("PROPS_FLASH2", {{"BENZENE", 0.2}, {"TOLUENE", 0.2}, {"N-HEXANE", 0.2}}, 90.0, 1.0), true},
      {"a vapour's Y of 1.1",
       {{"model", "PROPS_VAPOR"}, {"components", Components(air)}, {"fix", {{"T", 25.0}, {"P", 1.0}, {"Y", air}}}},
       true},
      {"a reaction's Z of 1.1", reaction, true},
      {"a feed that sums to 1",
       AtTP("PROPS_FLASH2", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}, 90.0, 1.0), false},
  };
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    // To the end of the text: a model's rounding runs on past "; ".
    for (const std::string& text : said.warnings) {
      const std::size_t at = text.find("the fixed composition ");
      if (at != std::string::npos) out.push_back(text.substr(at));
    }
    // A sum too far off is refused before any solve and then stands in the refusal, where one
    // within rounding stands in a warning. Both are the same kind of statement, so both are
    // picked.
    const std::size_t at = said.refused.find("the fixed composition ");
    if (at != std::string::npos) out.push_back(said.refused.substr(at));
    return out;
  };
  row.truth = [](const Case& k, const Said&) {
    Values fixed;
    Flatten(k.c["fix"], "", fixed);
    std::map<std::string, double> sums;
    // The sums are formed from the flattened paths. "Z.BENZENE" goes to the key "Z", and
    // "IRXNMODEL.Z.Vapor,METHANOL" to "IRXNMODEL.Z of Vapor", the name the statement uses; each
    // phase has its own sum.
    for (const auto& item : fixed) {
      // The compositions: a flash's or a reaction model's Z, X and Y.
      const std::size_t dot = item.first.rfind('.');
      const std::size_t before = item.first.rfind('.', dot - 1);
      // The name of the array is the part before the last dot, after the dot in front of it if
      // there is one. A scalar such as T has no dot at all and is passed over on the next line,
      // before anything is added.
      const std::string array = item.first.substr(before == std::string::npos ? 0 : before + 1,
                                                  dot - (before == std::string::npos ? 0 : before + 1));
      if (dot == std::string::npos || (array != "Z" && array != "X" && array != "Y")) continue;
      std::string key = item.first.substr(0, dot);
      const std::size_t comma = item.first.find(',', dot);
      if (comma != std::string::npos) key += " of " + item.first.substr(dot + 1, comma - dot - 1);
      if (dot != std::string::npos) sums[key] += item.second;
    }
    // Any difference beyond the rounding of the arithmetic counts here. How large it is decides
    // how the host takes it, not whether it has to say something.
    for (const auto& sum : sums)
      if (std::fabs(sum.second - 1) > 1e-12) return Truth{true, sum.first + " sums to " + Number(sum.second)};
    return Truth{false, "every fixed composition sums to 1"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& clause) -> std::string {
    const std::regex lead("the fixed composition (.+) sums to ([-+0-9.e]+)");
    std::smatch m;
    if (!std::regex_search(clause, m, lead)) return "names no sum";
    double sum = 0;
    int count = 0;
    if (!FixedComposition(k.c, m[1].str(), &sum, &count)) return "the case fixes no composition " + m[1].str();
    if (!Agrees(sum, std::atof(m[2].str().c_str()), 10)) return m[1].str() + " sums to " + Number(sum);
    // Each fraction may be off by 1e-4, so three give 3e-4. Thirds typed as 0.3333 sum to 0.9999
    // and lie within it, while 0.33 three times gives 0.99 and does not.
    const double rounding = 1e-4 * count;
    if (clause.find("taken as typed rounding and scaled to sum to 1") != std::string::npos) {
      if (!(std::fabs(sum - 1) <= rounding)) return "off 1 by more than typed rounding";
      // The answer is that of the exact fractions.
      json exact = k.c;
      // Dividing by the sum gives the feed that the host says it used. If that is so, the answer
      // has to be the same as for a case where the exact fractions were typed.
      for (auto& item : exact["fix"]["Z"].items()) item.value() = item.value().get<double>() / sum;
      const Answer& scaled = Solved(exact);
      if (!scaled.converged || !said.converged) return "the exact fractions' case stops: " + scaled.message;
      for (const auto& v : scaled.values) {
        // The feed itself is left out of the comparison, since the case and its scaled twin were
        // given different numbers there. Everything else has to agree to 1e-9, relative for values
        // above 1 in size.
        if (v.first.rfind("Z.", 0) == 0) continue;
        if (!(std::fabs(said.Value(v.first) - v.second) <= 1e-9 * std::max(1.0, std::fabs(v.second))))
          return "with the exact fractions " + v.first + " is " + Number(v.second) + ", the answer's " +
                 Number(said.Value(v.first));
      }
      return "";
    }
    if (clause.find(", not 1") == std::string::npos) return "says not how the sum is taken";
    // A refusal is reserved for sums off by more than the allowance. One within it should have
    // been scaled and solved.
    if (!said.refused.empty() && !(std::fabs(sum - 1) > rounding)) return "refused within typed rounding";
    return "";
  };
  return row;
}

Row WaterIdNotWater() {
  // Only the name given as WATERID differs between the two cases; feed, T and P are the same, so
  // the warning can come from nothing else.
  const json z = {{"WATER", 0.5}, {"BENZENE", 0.5}};
  Row row;
  row.kind = "a WATERID that is not water";
  row.grid = {
      {"WATERID naming benzene", With(AtTP("PROPS_FLASH2W", z, 90.0, 1.0), {{"globals", {{"WATERID", "BENZENE"}}}}),
       true},
      {"WATERID naming water", With(AtTP("PROPS_FLASH2W", z, 90.0, 1.0), {{"globals", {{"WATERID", "WATER"}}}}), false},
  };
  row.pick = [](const Said& said) { return WarningsHolding(said, "WATERID \""); };
  row.truth = [](const Case& k, const Said&) {
    const std::string id = k.c["globals"].value("WATERID", "");
    // The name is resolved and the indices compared, not the texts, so another spelling that the
    // data know as water would count as water too.
    const bool water = qvr::FindComponent(id.c_str()) == qvr::WaterIndex();
    return Truth{!water, id + (water ? " is water" : " is not water")};
  };
  row.check = [](const Case& k, const Said&, const std::string& w) -> std::string {
    const std::string id = k.c["globals"].value("WATERID", "");
    if (w.find("WATERID \"" + id + "\" is not water") == std::string::npos) return "WATERID is " + id;
    return qvr::FindComponent(id.c_str()) == qvr::WaterIndex() ? id + " is water" : "";
  };
  return row;
}

// Several of these cases are refused or stop, and a refused run leaves no values. The truths
// therefore rest on the case and the data wherever they can.
TEST_F(Statements, CaseValuesAreSetAgainstTheDataAndTheirTypes) {
  ExpectRows({PastTheData(), StartPastTheData(), FarFixedValues(), CompositionSums(), WaterIdNotWater()});
}

// ---- reactions ----------------------------------------------------------------------

json& Configuration(json& c, const char* section) { return c["structures"]["IRXNCFG"][section]; }

// Each reaction's coefficients by component, as the case's configuration
// fixes them (CSTOICH("phase,component").COEF(reaction)).
std::map<std::string, std::map<std::string, double>> Coefficients(const json& c) {
  std::map<std::string, std::map<std::string, double>> out;
  const json stoich = c["structures"]["IRXNCFG"]["fix"].value("CSTOICH", json::object());
  for (const auto& place : stoich.items()) {
    // The key is "phase,component", and a key without a comma is taken whole as the component.
    // Coefficients of one component in several phases are added, since the balance of mass does
    // not ask which phase it is in.
    const std::string component = place.key().substr(place.key().find(',') + 1);
    const json coefficients = place.value().value("COEF", json::object());
    for (const auto& r : coefficients.items()) out[r.key()][component] += r.value().get<double>();
  }
  return out;
}

std::vector<std::string> SideOf(const json& c, const std::string& reaction, const char* side) {
  std::vector<std::string> out;
  // A reaction without settings, or one that lists no such side, gives an empty list, and none of
  // its components then counts as standing on that side. The structure and its RXNPARAM have to
  // exist.
  const json p = c["structures"]["IRXNCFG"]["set"]["RXNPARAM"].value(reaction, json::object());
  for (const auto& name : p.value(side, json::array())) out.push_back(name.get<std::string>());
  return out;
}

// An exact comparison of names. The cases spell their components the same way in the coefficients
// and in the lists of reactants and products.
bool Among(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

double DataWeight(const std::string& component) {
  // A component that the data do not know gives NaN. Sums and comparisons with it come out false,
  // so a balance with such a component is not reported as wrong by the truths below.
  const int k = qvr::FindComponent(component.c_str());
  return k < 0 ? NAN : qvr::Components()[static_cast<std::size_t>(k)].mw;
}

// The molar weights a case fixes under a configuration model, by path.
Values GivenWeights(const json& c) {
  Values fixed, weights;
  // Picks out paths such as "IRXNCFGMODEL.1.MWS.HYDROGEN". The dots on both sides keep out any
  // name that merely contains MWS.
  Flatten(c["fix"], "", fixed);
  for (const auto& item : fixed)
    if (item.first.find(".MWS.") != std::string::npos) weights.insert(item);
  return weights;
}

// A fresh copy for each call, so a row can edit it at will. The README's case is the silent one of
// most reaction rows: what is shown to users as right must raise no warning.
json Readme() { return qvtest::ReadmeReactionCase(); }

// The README's reaction of the class "LHHW", used where the equilibrium constant KEQ is at issue.
json Shift() { return qvtest::ReadmeReactionOfClass("LHHW"); }

// Only the components listed are changed and the rest keep the README's values, so
// {"CARBON-MONOXIDE": -2} alone is enough to upset the balance. The places written are those of
// the vapour in the reaction MEOH.
json WithCoefficients(json c, const std::map<std::string, double>& coefficients) {
  for (const auto& k : coefficients) Configuration(c, "fix")["CSTOICH"]["Vapor," + k.first]["COEF"]["MEOH"] = k.second;
  return c;
}

Row MolarWeights() {
  Row row;
  row.kind = "molar weights far from the data";
  // One value too small by a factor of 1000, one that belongs to another compound and one set
  // rounded as a person would type it. The first two have to be reported and the third not, which
  // puts the line between carelessness and a wrong number.
  json perMol = Readme(), other = Readme(), rounded = Readme();
  perMol["fix"]["IRXNCFGMODEL.1"]["MWS"]["CARBON-MONOXIDE"] = 0.028;
  other["fix"]["IRXNCFGMODEL.1"]["MWS"]["CARBON-MONOXIDE"] = 44.01;
  rounded["fix"]["IRXNCFGMODEL.1"]["MWS"] = {{"CARBON-MONOXIDE", 28.0}, {"HYDROGEN", 2.0}, {"METHANOL", 32.04}};
  row.grid = {
      {"CO's in kg/mol", perMol, true, true},
      {"CO given CO2's", other, true},
      {"molar weights rounded as typed", rounded, false},
      {"the README's", Readme(), false},
  };
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    for (const std::string& w : WarningsStarting(said, "component "))
      if (w.find(": its molar weight ") != std::string::npos) out.push_back(w);
    return out;
  };
  row.truth = [](const Case& k, const Said&) {
    for (const auto& w : GivenWeights(k.c)) {
      const double data = DataWeight(w.first.substr(w.first.rfind('.') + 1));
      // Off by more than 2% of the data's value counts. CO at 28.0 is well within that, at 44.01
      // far outside.
      if (std::fabs(w.second - data) > 0.02 * data)
        return Truth{true, w.first + " " + Number(w.second) + " against the data's " + Number(data)};
    }
    return Truth{false, "every molar weight given lies within 2% of the data's"};
  };
  row.check = [](const Case& k, const Said&, const std::string& w) -> std::string {
    const std::regex said(
        "component (\\S+): its molar weight (\\S+) is ([-+0-9.e]+), far from the ([-+0-9.e]+) kg/kmol of the property "
        "data(, as if given in kg/mol \\(molar weights are in kg/kmol\\))?: fix (\\S+) at ([-+0-9.e]+)");
    std::smatch m;
    if (!std::regex_match(w, m, said)) return "unread";
    const Values given = GivenWeights(k.c);
    auto at = given.find(m[2].str());
    const double data = DataWeight(m[1].str()), typed = std::atof(m[3].str().c_str());
    // Ten digits are compared because the statement repeats a number the user typed, which has to
    // come back as it was given.
    if (at == given.end() || !Agrees(at->second, typed, 10)) return "the case gives " + m[2].str() + " otherwise";
    if (!Agrees(data, std::atof(m[4].str().c_str()), 10) || !Agrees(data, std::atof(m[7].str().c_str()), 10))
      return "the data's molar weight is " + Number(data);
    if (!(std::fabs(typed - data) > 0.02 * data)) return "within 2% of the data's";
    // The remark about kg/mol has to be there exactly when it explains the number: 0.028 times
    // 1000 is 28 and fits CO, while 44.01 times 1000 fits nothing. Its absence in the first case
    // is as false as its presence in the second.
    if (m[5].matched != (std::fabs(1000 * typed - data) <= 0.02 * data))
      return "in kg/mol it is " + Number(1000 * typed);
    // Followed: fixed at the data's, the case says nothing of it.
    json followed = k.c;
    std::string path = m[6].str();
    // The advice is followed by fixing the weight at the data's value. The component is the last
    // part of the path that the statement names, and the run after it must be silent on molar
    // weights.
    followed["fix"]["IRXNCFGMODEL.1"]["MWS"][path.substr(path.rfind('.') + 1)] = data;
    for (const std::string& again : Run(followed, false).warnings)
      if (again.find(": its molar weight ") != std::string::npos) return "followed, the case says: " + again;
    return "";
  };
  return row;
}

Row MassBalance() {
  Row row;
  row.kind = "reactions that do not balance mass";
  // The larger reaction is there because of the scale: twenty times the README's coefficients with
  // one hydrogen short leaves about 2 kg per kmol out of several hundred, which has to be found,
  // while the same size in balance has to stay silent.
  row.grid = {
      {"CO's coefficient -2", WithCoefficients(Readme(), {{"CARBON-MONOXIDE", -2.0}}), true},
      {"a hydrogen short in a reaction twenty times as large",
       WithCoefficients(Readme(), {{"CARBON-MONOXIDE", -20.0}, {"HYDROGEN", -39.0}, {"METHANOL", 20.0}}), true, true},
      {"the README's", Readme(), false},
      {"twenty times as large, balanced",
       WithCoefficients(Readme(), {{"CARBON-MONOXIDE", -20.0}, {"HYDROGEN", -40.0}, {"METHANOL", 20.0}}), false},
  };
  row.pick = [](const Said& said) { return WarningsHolding(said, ": its coefficients do not balance mass: "); };
  row.truth = [](const Case& k, const Said&) {
    for (const auto& r : Coefficients(k.c)) {
      double sum = 0;
      // Reactants have negative coefficients and products positive ones, so a balanced reaction
      // sums to 0. With CO at -2 in place of -1 the sum is about -28, one CO that goes in and does
      // not come out.
      for (const auto& c : r.second) sum += c.second * DataWeight(c.first);
      if (std::fabs(sum) > 0.1) return Truth{true, r.first + " makes " + Number(sum) + " kg per kmol"};
    }
    return Truth{false, "every reaction balances mass to 0.1 kg per kmol"};
  };
  row.check = [](const Case& k, const Said&, const std::string& w) -> std::string {
    const std::regex said(
        "reaction (\\S+): .* the molecular weights of the property data is ([-+0-9.e]+) kg per kmol "
        "of reaction, not 0 \\(it (loses|makes) ([-+0-9.e]+) kg per kmol\\)");
    std::smatch m;
    if (!std::regex_search(w, m, said)) return "unread";
    double sum = 0;
    const auto coefficients = Coefficients(k.c);
    auto reaction = coefficients.find(m[1].str());
    if (reaction == coefficients.end()) return "the case has no reaction " + m[1].str();
    for (const auto& c : reaction->second) sum += c.second * DataWeight(c.first);
    // The sum is printed twice, with its sign and as an amount lost or made. Both numbers and the
    // verb have to fit: a negative sum loses mass, a positive one makes it.
    if (!Agrees(sum, std::atof(m[2].str().c_str()), 10, 1e-9) ||
        !Agrees(std::fabs(sum), std::atof(m[4].str().c_str()), 10, 1e-9) || (m[3].str() == "loses") != (sum < 0))
      return "the sum of COEF times the data's molecular weights is " + Number(sum);
    return "";
  };
  return row;
}

Row CoefficientSigns() {
  Row row;
  row.kind = "coefficients whose signs contradict their sides";
  // One case turns every sign and the other just one. The first balances mass all the same, so
  // only the signs can give it away.
  row.grid = {
      {"the signs turned",
       WithCoefficients(Readme(), {{"CARBON-MONOXIDE", 1.0}, {"HYDROGEN", 2.0}, {"METHANOL", -1.0}}), true},
      {"CO's turned", WithCoefficients(Readme(), {{"CARBON-MONOXIDE", 1.0}}), true},
      {"the README's", Readme(), false},
  };
  row.pick = [](const Said& said) { return WarningsHolding(said, ": the sign of its COEF contradicts "); };
  row.truth = [](const Case& k, const Said&) {
    for (const auto& r : Coefficients(k.c)) {
      const std::vector<std::string> reactants = SideOf(k.c, r.first, "REACTANTS"),
                                     products = SideOf(k.c, r.first, "PRODUCTS");
      for (const auto& c : r.second) {
        // A component that stands on both sides, or on neither, may have either sign, so it is
        // judged only where exactly one side lists it.
        const bool reactant = Among(reactants, c.first), product = Among(products, c.first);
        if (reactant != product && ((reactant && c.second > 0) || (product && c.second < 0)))
          return Truth{true, c.first + "'s coefficient " + Number(c.second) + " in " + r.first};
      }
    }
    return Truth{false, "every coefficient's sign agrees with its side"};
  };
  row.check = [](const Case& k, const Said&, const std::string& w) -> std::string {
    // The name of the reaction stands between "reaction ", 9 characters, and the first colon.
    const std::string reaction = w.substr(9, w.find(':') - 9);
    const auto coefficients = Coefficients(k.c)[reaction];
    const std::vector<std::string> reactants = SideOf(k.c, reaction, "REACTANTS"),
                                   products = SideOf(k.c, reaction, "PRODUCTS");
    const std::regex item("(\\S+) \\(([-+0-9.e]+), a (reactant|product)\\)");
    int named = 0;
    for (auto it = std::sregex_iterator(w.begin(), w.end(), item); it != std::sregex_iterator(); ++it) {
      ++named;
      const std::string c = (*it)[1].str();
      auto coef = coefficients.find(c);
      const bool reactant = (*it)[3].str() == "reactant";
      if (coef == coefficients.end() || !Agrees(coef->second, std::atof((*it)[2].str().c_str()), 10))
        return c + "'s coefficient is not so";
      // The component has to be listed on the side the statement gives and not on the other one as
      // well, since its sign would then contradict nothing.
      if (Among(reactant ? reactants : products, c) == false || Among(reactant ? products : reactants, c))
        return c + " is not only a " + (*it)[3].str();
      if (reactant ? !(coef->second > 0) : !(coef->second < 0)) return c + "'s sign agrees with its side";
    }
    // Every contradicting component is named.
    int contradicting = 0;
    // The names in the statement were each found to be right above. Counting the contradictions
    // here makes sure that none was left out: with every sign turned there are three, and two
    // named would fail.
    for (const auto& c : coefficients) {
      const bool reactant = Among(reactants, c.first), product = Among(products, c.first);
      contradicting += reactant != product && ((reactant && c.second > 0) || (product && c.second < 0));
    }
    return named == contradicting ? "" : std::to_string(contradicting) + " components contradict their sides";
  };
  return row;
}

Row RatesMadeNothing() {
  // Each mistake is paired with the same result given on purpose: exponents of 0 typed in, a KEQ
  // of 1 typed in as coefficients of 0. The warning is for what a default or a unit did and not
  // for what the case asked for.
  json kJ = Readme(), left = Readme(), order = Readme(), givenOrder = Readme(), keq = Shift(), keqGiven = Shift();
  Configuration(kJ, "fix")["RXNPARAM"]["MEOH"]["ACT_ENERGY"] = 70.0;
  Configuration(left, "fix")["RXNPARAM"]["MEOH"].erase("PRE_EXP");
  // Both ways of giving the order go, the list of components that drive the rate and their
  // exponents, so nothing but K is left in it.
  Configuration(order, "set")["RXNPARAM"]["MEOH"].erase("ACTIVECOMPS");
  Configuration(order, "fix")["RXNPARAM"]["MEOH"].erase("EXPONENT");
  Configuration(givenOrder, "fix")["RXNPARAM"]["MEOH"]["EXPONENT"] = {{"CARBON-MONOXIDE", 0.0}, {"HYDROGEN", 0.0}};
  Configuration(keq, "fix")["RXNPARAM"]["WGS"].erase("KEQCOEF");
  Configuration(keqGiven, "fix")["RXNPARAM"]["WGS"]["KEQCOEF"] = {{"1,1", 0.0}, {"1,2", 0.0}};
  Row row;
  row.kind = "rates and constants the defaults or units made";
  row.grid = {
      {"an activation energy in kJ/mol", kJ, true, true},
      {"PRE_EXP left at 0", left, true},
      {"no component drives the rate", order, true},
      {"zero order given as such", givenOrder, false},
      {"KEQ left at the correlation's 1", keq, true},
      {"KEQ 1 given as such", keqGiven, false},
      {"the README's", Readme(), false},
  };
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    // Four different statements belong to one row because they share a subject, a rate or constant
    // that came out of nothing. A warning that held two of the phrases would be listed twice.
    for (const char* part : {": its rate constant K is ", ": PRE_EXP was left at its default 0",
                             ": its equilibrium constant KEQ is 1, ", "so its rate is of zero order"})
      for (const std::string& w : WarningsHolding(said, part))
        if (w.rfind("reaction ", 0) == 0) out.push_back(w);
    return out;
  };
  // What the answer holds: a rate constant of 0, a KEQ of 1 the case did
  // not give, a rate of K alone that the case gave no order.
  row.truth = [](const Case& k, const Said& said) {
    for (const auto& v : said.values) {
      // "IRXNMODEL.K.MEOH" is cut at the last dot into the array IRXNMODEL.K and the reaction
      // MEOH. Other variables go through the same cut and match none of the three arrays asked
      // for.
      const std::size_t dot = v.first.rfind('.');
      const std::string reaction = v.first.substr(dot + 1), array = v.first.substr(0, dot);
      const json fixed = k.c["structures"]["IRXNCFG"]["fix"]["RXNPARAM"].value(reaction, json::object());
      if (array == "IRXNMODEL.K" && v.second == 0.0) return Truth{true, "K of " + reaction + " is 0"};
      if (array == "IRXNMODEL.KEQ" && v.second == 1.0 && !fixed.contains("KEQCOEF"))
        return Truth{true, "KEQ of " + reaction + " is 1 without KEQCOEF"};
      const double rate = said.Value("IRXNMODEL.RATE." + reaction);
      // A rate of K alone is seen in the numbers: K is per second and RATE per hour, so RATE is
      // 3600 K to 12 digits just when no concentration or pressure enters. An order given by the
      // case, even 0, is not reported.
      if (array == "IRXNMODEL.K" && v.second != 0.0 && !fixed.contains("EXPONENT") &&
          Agrees(3600 * v.second, rate, 12, 0))
        return Truth{true, "RATE of " + reaction + " is 3600 K"};
    }
    return Truth{false, "every rate constant is off 0, every KEQ is given, every order too"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& w) -> std::string {
    const std::string reaction = w.substr(9, w.find(':') - 9);
    const json fixed = k.c["structures"]["IRXNCFG"]["fix"]["RXNPARAM"].value(reaction, json::object());
    const double kValue = said.Value("IRXNMODEL.K." + reaction), rate = said.Value("IRXNMODEL.RATE." + reaction);
    if (w.find(": its rate constant K is ") != std::string::npos) {
      const double e = fixed.value("ACT_ENERGY", std::nan("")), t = said.Value("IRXNMODEL.T") + 273.15;
      // ACT_ENERGY is quoted as typed and again divided by 1000, the value it would have in
      // GJ/kmol: 70 kJ/mol is 0.07 GJ/kmol.
      if (!Agrees(e, After(w, "underflows at ACT_ENERGY "), 10) || !Agrees(e / 1000, After(w, " kJ/mol is "), 10))
        return "ACT_ENERGY is " + Number(e);
      // The underflow is worked out again. At 500 K an ACT_ENERGY of 70 read as GJ/kmol makes the
      // exponent -7e7/(8.31433*500), about -16800, and exp gives exactly 0. With 0.07 the exponent
      // is about -17, so K is small but not 0.
      if (kValue != 0.0 || std::exp(-e * 1e6 / (8.31433 * t)) != 0.0) return "K is " + Number(kValue);
      if (w.find(" and its RATE 0") != std::string::npos && rate != 0.0) return "RATE is " + Number(rate);
      // Followed: in GJ/kmol the rate constant is off 0.
      json followed = k.c;
      // The advice is to give the energy in GJ/kmol. Followed, the same reaction must have a K
      // above 0, which also fails for a NaN from a run that left no values.
      Configuration(followed, "fix")["RXNPARAM"][reaction]["ACT_ENERGY"] = e / 1000;
      const Said& again = Run(followed, false);
      return again.Value("IRXNMODEL.K." + reaction) > 0 ? "" : "in GJ/kmol K stays 0";
    }
    if (w.find(": PRE_EXP was left at its default 0") != std::string::npos)
      return !fixed.contains("PRE_EXP") && kValue == 0.0 && rate == 0.0
                 ? ""
                 : "K " + Number(kValue) + ", RATE " + Number(rate);
    if (w.find(": its equilibrium constant KEQ is 1, ") != std::string::npos) {
      if (fixed.contains("KEQCOEF") || said.Value("IRXNMODEL.KEQ." + reaction) != 1.0)
        return "KEQ is " + Number(said.Value("IRXNMODEL.KEQ." + reaction));
      // The way out that is tested is the method "Rigorous", which needs no coefficients. It has
      // to give a finite KEQ other than 1.
      json followed = k.c;
      Configuration(followed, "set")["RXNPARAM"][reaction]["KEQMETHOD"] = "Rigorous";
      const double again = Run(followed, false).Value("IRXNMODEL.KEQ." + reaction);
      return std::isfinite(again) && again != 1.0 ? "" : "with KEQMETHOD \"Rigorous\" KEQ is " + Number(again);
    }
    // Of zero order: K alone, per hour.
    const json set = k.c["structures"]["IRXNCFG"]["set"]["RXNPARAM"].value(reaction, json::object());
    // The claim is of zero order for want of components that drive the rate, so the case may not
    // name any, and RATE has to be K times 3600 s/h and nothing else.
    if (set.contains("ACTIVECOMPS") || !Agrees(3600 * kValue, rate, 12))
      return "RATE " + Number(rate) + " and K " + Number(kValue);
    return "";
  };
  return row;
}

// The README's equilibrium, its state fixed: T at its answer and RATE free.
json EquilibriumStateFixed() {
  // Fixing T and freeing RATE keeps the count of fixed variables as it was, so the case passes the
  // count of equations and fails on what they say: an equilibrium whose state is given leaves
  // nothing to find its rate from.
  json c = qvtest::ReadmeReactionOfClass("Equil");
  c["fix"]["IRXNMODEL"]["T"] = 228.7815;
  c["fix"]["IRXNMODEL"].erase("RATE");
  c.erase("guess");
  return c;
}

Row EquilibriumCauses() {
  // Two causes at once. The advice then has to say that KEQCOEF come first, which the check reads
  // from an extra group of its pattern.
  json keqLeft = EquilibriumStateFixed();
  Configuration(keqLeft, "fix")["RXNPARAM"]["MEOH"].erase("KEQCOEF");
  Row row;
  row.kind = "an equilibrium's state fixed";
  row.grid = {
      {"the state fixed", EquilibriumStateFixed(), true},
      {"and KEQ left at 1", keqLeft, true, true},
      {"the README's, its rate fixed", qvtest::ReadmeReactionOfClass("Equil"), false},
  };
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    // Several sentences about a reaction may begin with this word, so the remark on the
    // equilibrium picks out the right one.
    for (const std::string& clause : Clauses(said.message, "reaction "))
      if (clause.find(" is held at equilibrium (RXNCLASS \"Equil\")") != std::string::npos) out.push_back(clause);
    return out;
  };
  row.truth = [](const Case& k, const Said&) {
    const json fixed = k.c["fix"]["IRXNMODEL"];
    // Both T and Z have to be fixed with RATE free. With the README's fixed RATE the equilibrium
    // has T to work on, and the case is in order.
    const bool state = fixed.contains("T") && fixed.contains("Z") && !fixed.contains("RATE");
    return Truth{state, state ? "T and Z fixed, RATE free" : "the state left to the equilibrium"};
  };
  row.check = [](const Case& k, const Said&, const std::string& clause) -> std::string {
    const std::regex said(
        "no equation is left for (\\S+): fix (\\S+) and free (\\S+)( once its KEQCOEF are fixed \\(above\\))?, which "
        "the equilibrium then gives");
    std::smatch m;
    if (!std::regex_search(clause, m, said)) return "unread";
    // With one reaction in the case there is one right answer: the variable without an equation is
    // its RATE, which is also what to fix, and T is what to free.
    if (m[1].str() != "IRXNMODEL.RATE.MEOH" || m[2].str() != m[1].str() || m[3].str() != "IRXNMODEL.T")
      return "the loose RATE is IRXNMODEL.RATE.MEOH, the state's free variable IRXNMODEL.T";
    // Followed: RATE fixed (at the README's 1), T freed, and KEQCOEF where it
    // says so.
    json followed = k.c;
    // The advice names the variable but no value, so the README's own rate of 1 is used. T is
    // erased from the fixed values in exchange, or the case would have one equation too many.
    followed["fix"]["IRXNMODEL"]["RATE"] = {{"MEOH", 1.0}};
    followed["fix"]["IRXNMODEL"].erase("T");
    // Only where the statement asks for the coefficients are they put back, from the README's
    // case. If it should ask and does not, the solve below is left with a KEQ of 1 and has to show
    // whether that is enough.
    if (m[4].matched) {
      json readme = qvtest::ReadmeReactionOfClass("Equil");
      Configuration(followed, "fix")["RXNPARAM"]["MEOH"]["KEQCOEF"] =
          Configuration(readme, "fix")["RXNPARAM"]["MEOH"]["KEQCOEF"];
    }
    const Answer& again = Solved(followed);
    return again.converged ? "" : "followed, the case stops: " + again.message;
  };
  return row;
}

Row IrreversibleBelowZero() {
  // The rate is fixed in place of the CO in the feed, which is then what the solve has to find.
  // The two cases differ in the sign alone.
  auto rate = [](double r) {
    json c = Readme();
    c["fix"]["IRXNMODEL"]["Z"].erase("Vapor,CARBON-MONOXIDE");
    c["fix"]["IRXNMODEL"]["RATE"] = {{"MEOH", r}};
    return c;
  };
  Row row;
  row.kind = "an irreversible rate fixed below 0";
  row.grid = {{"the rate fixed at -0.01", rate(-0.01), true}, {"the rate fixed at 0.01", rate(0.01), false}};
  row.pick = [](const Said& said) {
    std::vector<std::string> out;
    for (const std::string& clause : Clauses(said.message, "reaction "))
      if (clause.find(" is irreversible (REVERSIBLE \"No\")") != std::string::npos) out.push_back(clause);
    return out;
  };
  row.truth = [](const Case& k, const Said&) {
    const double r = k.c["fix"]["IRXNMODEL"]["RATE"].value("MEOH", std::nan(""));
    return Truth{r < 0, "RATE fixed at " + Number(r)};
  };
  row.check = [](const Case& k, const Said&, const std::string& clause) -> std::string {
    const double r = k.c["fix"]["IRXNMODEL"]["RATE"].value("MEOH", std::nan(""));
    if (!Agrees(r, After(clause, "IRXNMODEL.RATE.MEOH is fixed at "), 10)) return "RATE is fixed at " + Number(r);
    json followed = k.c;
    // The check turns the sign and solves. If the same size of rate with a positive sign
    // converges, it was the sign that stood in the way, as the statement says.
    followed["fix"]["IRXNMODEL"]["RATE"]["MEOH"] = -r;
    const Answer& again = Solved(followed);
    return again.converged ? "" : "fixed at " + Number(-r) + ", the case stops: " + again.message;
  };
  return row;
}

// Most of these rows edit the README's methanol case, so a change to the README's example moves
// many of them at once.
TEST_F(Statements, ReactionWarningsHoldOfTheirCoefficientsAndRates) {
  ExpectRows({MolarWeights(), MassBalance(), CoefficientSigns(), RatesMadeNothing(), EquilibriumCauses(),
              IrreversibleBelowZero()});
}

// ---- names ----------------------------------------------------------------------------

// The cases the names a refusal offers make of the case, as the library
// gives them: each name put in the place it names.
std::vector<std::pair<std::string, json>> Suggested(const json& c, const std::string& refusal) {
  std::vector<std::pair<std::string, json>> out;
  // The advice comes as merge patches, which With puts into the case. A patch can move a key by
  // setting the new name and putting null under the old one.
  for (const qvhost::Statement& name : qvhost::NameAdvice(c, refusal)) out.push_back({name.text, With(c, name.patch)});
  return out;
}

json Reactor() {
  // The example refers to its reactions in a file of their own. They are put into the case here,
  // so that the mistakes of this section can be made in them directly.
  json c = Example("reaction-gas-reactor.json");
  c["structures"] = Example("shared/methanol-reactions.json");
  return c;
}

json ReactorNaming(const char* field, const json& list) {
  // The whole list is replaced, so `list` has to hold every name that side should have, mistyped
  // or not.
  json c = Reactor();
  c["structures"]["IRXNCFG"]["set"]["RXNPARAM"]["MEOH"][field] = list;
  return c;
}

// Edits between two names, letters folded.
std::size_t Edits(const std::string& a, const std::string& b) {
  // The usual edit distance, kept in a single row: before step i it holds the distances from the
  // first i - 1 letters of `a` to each beginning of `b`. From PROPMOD to PROPMODE it comes to 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // `diagonal` holds the value up and to the left, which the update of the row has just
    // overwritten; it is handed on through `above` at the end of each step.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same =
          std::toupper(static_cast<unsigned char>(a[i - 1])) == std::toupper(static_cast<unsigned char>(b[j - 1]));
      // The three ways to go on: drop a letter of `a`, add one of `b`, or replace one by the
      // other, which costs nothing where they are the same letter in either case.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

Row NearNames() {
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  const json flash = AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0);
  json fixed = flash, propmod = flash, model = flash, pres = flash, mws = Reactor(), holdups = Reactor(),
       container = Reactor(), chosen = Reactor(),
       water = AtTP("PROPS_FLASH2W", {{"H2O", 0.5}, {"BENZENE", 0.5}}, 90.0, 1.0);
  // Here and below a mistake is made by moving a good value to a wrong name, never by adding one,
  // so that the case is right again as soon as the name is.
  fixed["fixed"] = fixed["fix"];
  fixed.erase("fix");
  propmod["set"] = {{"PROPMOD", "Rigorous"}};
  model["model"] = "PROPS_FLASH";
  pres["fix"]["PRES"] = pres["fix"]["P"];
  pres["fix"].erase("P");
  mws["fix"]["IRXNMODEL"]["MWS"] = mws["fix"]["IRXNCFGMODEL.1"]["MWS"];
  mws["fix"]["IRXNCFGMODEL.1"].erase("MWS");
  holdups["fix"]["IRXNMODEL"]["HOLDUPS"] = {{"Vapor", 0.8}};
  container["model"] = "KORRXNCONTAINR";
  chosen["choose"]["IRXNMODEL"] = "KORRXNCFGMODL";
  Row row;
  row.kind = "names offered for a name refused";
  row.grid = {
      {"a case key mistyped", fixed, true, true},
      {"a setting near two", propmod, true},
      {"a model near three", model, true},
      {"a configuration's variable under the reaction model", mws, true},
      {"a near name that takes the value", holdups, true},
      {"a formula written as its groups", ReactorNaming("PRODUCTS", {"CH3OH"}), true},
      {"a formula beside the name", ReactorNaming("ACTIVECOMPS", {"CARBON-MONOXIDE", "H2"}), true, true},
      {"a model near a model", container, true},
      {"a class near one the holder refuses", chosen, true},
      {"water under its formula beside WATERID's default", water, true, true},
      {"a variable near none", pres, false},
      {"the case as written", flash, false},
  };
  row.pick = [](const Said& said) {
    // A refusal may offer a name that makes no patch on an empty case, so the words of an offer
    // are looked for as well. Either sign is enough, and the whole refusal is then what the check
    // follows.
    if (said.refused.empty() || Suggested(json::object(), said.refused).empty()) {
      for (const char* offer : {"did you mean ", "give it as ", ": write ", ": call it ", " fits)"})
        if (said.refused.find(offer) != std::string::npos) return std::vector<std::string>{said.refused};
      return std::vector<std::string>();
    }
    return std::vector<std::string>{said.refused};
  };
  // Where the case names no variable, the model's own names near it by
  // edits (within a quarter of its length) or held within it.
  row.truth = [](const Case& k, const Said& said) {
    const std::regex unknown("^case: fix\\.(\\S+): no such variable \\(the model has");
    // Only for an unknown variable under "fix" can the truth be worked out here, by comparing it
    // with the names the model has. Refusals of other kinds go by the grid.
    std::smatch m;
    if (!std::regex_search(said.refused, m, unknown))
      return Truth{k.fires, said.refused.empty() ? "set up" : said.refused};
    // The case as it stands cannot be built, so the names are taken from the same case without the
    // one that was refused.
    json without = k.c;
    without["fix"].erase(m[1].str());
    const Said& other = Run(without, false);
    if (other.Host() == nullptr) return Truth{k.fires, "the model is not made without it"};
    const std::string typed = m[1].str();
    const nlohmann::ordered_json names = qvhost::VariablesJson(*other.Host());
    for (const auto& item : names.items()) {
      const std::string& name = item.key();
      // One name held in the other counts as near if it has at least half the length. For PRES
      // that rules out P: it is a quarter as long, and three edits away where one is allowed, so
      // nothing is to be offered for it.
      const bool held = (name.size() * 2 >= typed.size() && typed.find(name) != std::string::npos) ||
                        (typed.size() * 2 >= name.size() && name.find(typed) != std::string::npos);
      if (Edits(typed, name) <= std::max<std::size_t>(1, typed.size() / 4) || held)
        return Truth{true, name + " lies near " + typed};
    }
    return Truth{false, "no name of the model lies near " + typed};
  };
  row.check = [](const Case& k, const Said& said, const std::string& refusal) -> std::string {
    const std::vector<std::pair<std::string, json>> followed = Suggested(k.c, refusal);
    if (followed.empty()) return "offers nothing a case can follow";
    for (const auto& f : followed) {
      // Each offer is followed by itself, since the user may take any of them. It has to get the
      // case past its set-up; whether it then converges is not asked here.
      const std::string error = qvtest::SetUpError(f.second);
      if (!error.empty()) return "with " + f.first + " the case is refused: " + error;
      // A refusal the models made is gone too.
      if (refusal.find("what failed then") != std::string::npos && !Run(f.second, false).refused.empty())
        return "with " + f.first + " the case fails: " + Run(f.second, false).refused;
    }
    (void)said;
    return "";
  };
  return row;
}

// A row by itself, because these statements are made in refusals, before a solve, and their checks
// set cases up where the other rows solve them.
TEST_F(Statements, NamesOfferedAreTakenWhereTheyAreOffered) { ExpectRows({NearNames()}); }

// ---- what a stop names of what the case fixes and where it starts --------------------

// The procedure form of a flash's equation form, as its fixed variables ask.
std::string ProcedureFormOf(const json& c) {
  // The order matters: a fixed H decides by itself, then a fixed vapour fraction with whichever of
  // P and T is given beside it. What remains is a flash at T and P, the plain "Procedure".
  if (std::isfinite(Given(c, "fix", "H"))) return "ProcedurePH";
  const bool fraction = std::isfinite(Given(c, "fix", "VF")) || std::isfinite(Given(c, "fix", "VFR"));
  if (fraction) return std::isfinite(Given(c, "fix", "P")) ? "ProcedurePV" : "ProcedureTV";
  return "Procedure";
}

// The case's own state in that form, VFR as VF.
json InProcedureForm(const json& c) {
  // The bounds of the case stay in force, which is the point in ProcedureFormStopped: what holds
  // the equation form can hold this one too. Only the starts are dropped, by InForm.
  json procedure = InForm(c, ProcedureFormOf(c));
  if (procedure["fix"].contains("VFR")) {
    procedure["fix"]["VF"] = procedure["fix"]["VFR"];
    procedure["fix"].erase("VFR");
  }
  return procedure;
}

bool EquationFormOfAFlash(const json& c) {
  // A case that sets no basis counts as an equation form, and so does SmoothEquation; only names
  // that begin with "Procedure" are excluded.
  const std::string basis = Setting(c, "FLASHBASIS");
  return Model(c).rfind("PROPS_FLASH", 0) == 0 && basis.rfind("Procedure", 0) != 0;
}

Row HeldOutOfReach() {
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  json air = Example("props_vapor_air.json");
  air.erase("guess");
  air["fix"].erase("T");
  air["fix"]["H"] = -5.0;
  Row row;
  row.kind = "a fixed H beyond what the model reaches";
  // Run through the program, since the statement is meant for a user with a wrong unit. The last
  // case has an H that some T within the data does reach, and it has to solve without a word.
  row.grid = {
      {"H in J/kmol where GJ/kmol is meant", Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", 5.0}}), true, true},
      {"H far below", Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", -5.0}}), true, true},
      {"a vapour's H", air, true, true},
      {"H within reach", Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", 0.0123}}), false, true},
  };
  row.pick = [](const Said& said) { return Clauses(said.message, "the fixed H "); };
  // H at T's own bounds or the data's edges, whichever is narrower, as
  // the case's model gives it there.
  row.truth = [](const Case& k, const Said& said) {
    if (said.converged) return Truth{false, "converged"};
    const Said& built = Run(k.c, false);
    const QV_VarParam* t = VariableOf(built, "T");
    if (t == nullptr) return Truth{false, "no T"};
    const double h = Given(k.c, "fix", "H");
    // T is kept in by its own bounds and by the data, and the tighter of the two on each side is
    // as far as the model can go. A bound of the case's own on T therefore changes the numbers
    // that the statement has to give.
    const double lower = std::max(t->QV_LOWERValue(), DataOf(k.c).lowest);
    const double upper = std::min(t->QV_UPPERValue(), DataOf(k.c).highest);
    const double low = EnthalpyAt(k.c, lower), high = EnthalpyAt(k.c, upper);
    return Truth{h < low || h > high, "from T " + Number(lower) + " to " + Number(upper) + " C H runs from " +
                                          Number(low) + " to " + Number(high)};
  };
  row.check = [](const Case& k, const Said&, const std::string& clause) -> std::string {
    const std::regex said(
        "the fixed H ([-+0-9.e]+) GJ/kmol is (above|below) what the model reaches within the routines' data for these "
        "components \\(from T ([-+0-9.e]+) C to ([-+0-9.e]+) C, H runs from ([-+0-9.e]+) to ([-+0-9.e]+) GJ/kmol\\)");
    std::smatch m;
    if (!std::regex_search(clause, m, said)) return "unread";
    const Said& built = Run(k.c, false);
    const QV_VarParam* t = VariableOf(built, "T");
    const double lower = std::max(t->QV_LOWERValue(), DataOf(k.c).lowest);
    const double upper = std::min(t->QV_UPPERValue(), DataOf(k.c).highest), h = Given(k.c, "fix", "H");
    // The range of T is checked before H, so a wrong end is reported as such and not as a wrong H
    // that follows from it.
    if (!Agrees(lower, std::atof(m[3].str().c_str()), 6) || !Agrees(upper, std::atof(m[4].str().c_str()), 6))
      return "T reaches " + Number(lower) + " to " + Number(upper) + " within its bounds and the data";
    const double low = EnthalpyAt(k.c, lower), high = EnthalpyAt(k.c, upper);
    // H is compared to 6 digits with 1e-9 allowed on top, for an end at which it happens to pass
    // near 0.
    if (!Agrees(low, std::atof(m[5].str().c_str()), 6, 1e-9) || !Agrees(high, std::atof(m[6].str().c_str()), 6, 1e-9))
      return "H runs from " + Number(low) + " to " + Number(high);
    if (!Agrees(h, std::atof(m[1].str().c_str()), 6) || (m[2].str() == "above" ? !(h > high) : !(h < low)))
      return "the fixed H " + Number(h) + " lies otherwise";
    return "";
  };
  return row;
}

// A flash whose every phase composition the case starts, VF fixed at 1:
// the start leaves the answer loose.
json LooseStart() {
  json c = Flash("PROPS_FLASH2", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}, {{"P", 1.0}, {"VF", 1.0}},
                 "Equation");
  // In this order: in another the start reaches the dew point itself.
  c["components"] = {"BENZENE", "TOLUENE", "N-HEXANE"};
  // Y is the feed itself and LF is 0, so with VF at 1 the balances hold already at 130 C, well
  // above the dew point. Nothing in them then pulls T down to the point where a first drop would
  // form.
  c["guess"] = {{"T", 130.0},
                {"LF", 0.0},
                {"Y", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}},
                {"X", {{"BENZENE", 0.3}, {"TOLUENE", 0.6}, {"N-HEXANE", 0.1}}}};
  return c;
}

Row StartLedNowhere() {
  Row row;
  row.kind = "a start of the case's own that led nowhere";
  // The three cases are one problem from three starts: the loose one, none, and one near the dew
  // point. The third is merged into the loose start, so its Y and LF stay and only T and X are
  // new.
  row.grid = {
      {"a dew point started past it", LooseStart(), true, true},
      {"the same from no start", With(LooseStart(), {{"guess", nullptr}}), false},
      {"a start that leads to the answer",
       With(LooseStart(), {{"guess", {{"T", 94.2}, {"X", {{"BENZENE", 0.2}, {"TOLUENE", 0.7}, {"N-HEXANE", 0.1}}}}}}),
       false},
  };
  row.pick = [](const Said& said) { return WarningsStarting(said, "the case's start values led to no answer"); };
  // Newton's method from the case's own values alone: it stops, or ends
  // off the state the case states (one point of a line where VF fixed at 1
  // holds above the dew point).
  row.truth = [](const Case& k, const Said&) {
    if (!k.c.contains("guess")) return Truth{false, "the case gives no start"};
    // A fresh system, since Newton's method changes the one it works on. SolveNewton is called
    // directly here, without the second attempts that the host's own solve makes, and that shows
    // what the case's start does by itself.
    qvtest::ModelSystem s(qvtest::kCaseModel, k.c);
    const qvhost::NewtonResult r = qvhost::SolveNewton(s.Host());
    const double point = Solved(InProcedureForm(k.c)).Value("T");
    if (!r.converged)
      return Truth{true, "from the case's start Newton's method stops " + std::string(qvhost::StopName(r.stop))};
    // Converging is not enough: above the dew point every T satisfies the equations with VF at 1,
    // so the end has to lie within 0.01 C of the procedure form's point. A NaN on either side
    // counts as off.
    const bool off = !(std::fabs(s.Value("T") - point) < 0.01);
    return Truth{off, "from the case's start Newton's method ends at T " + Number(s.Value("T")) + ", the point at " +
                          Number(point)};
  };
  row.check = [](const Case& k, const Said& said, const std::string& w) -> std::string {
    qvtest::ModelSystem s(qvtest::kCaseModel, k.c);
    const qvhost::NewtonResult r = qvhost::SolveNewton(s.Host());
    // A solve that converged onto such a line is reported by the host as "undetermined", so this
    // is the word expected where Newton's method here says converged.
    const std::string stop = "(stop \"" + std::string(r.converged ? "undetermined" : qvhost::StopName(r.stop)) + "\"";
    if (w.find(stop) == std::string::npos)
      return "from the case's start Newton's method " +
             (r.converged ? "ends on a line of answers" : "stops " + stop.substr(6));
    const std::string again = "solved again from the ";
    const std::size_t at = w.find(again);
    if (at == std::string::npos) return "says not what it was solved again from";
    const std::string form = w.substr(at + again.size(), w.find(" form's answer", at) - at - again.size());
    if (form != ProcedureFormOf(k.c)) return "the case's procedure form is " + ProcedureFormOf(k.c);
    const Answer& procedure = Solved(InProcedureForm(k.c));
    // The run has to have ended at the very answer the retry was started from, to 9 digits, so the
    // warning's account of how it got there is borne out by where it is.
    if (!said.converged || !Agrees(procedure.Value("T"), said.Value("T"), 9, 1e-6))
      return "the " + form + " form's answer is at T " + Number(procedure.Value("T")) + ", the run's at " +
             Number(said.Value("T"));
    return "";
  };
  return row;
}

Row ProcedureFormStopped() {
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  // Chosen by position from the bounds' cases: the liquid held in X, the two liquids held, the
  // pressure in Pa, the H past the data and the plain flash. Just the last can be started from its
  // procedure form, and it is marked silent by its label.
  std::vector<Case> grid = {BoundsGrid()[5], BoundsGrid()[6], BoundsGrid()[9], BoundsGrid()[10], BoundsGrid()[12]};
  for (Case& k : grid) k.fires = k.label != "the first flash";
  Row row;
  row.kind = "an equation form not started from its procedure form";
  row.grid = grid;
  row.pick = [](const Said& said) { return WarningsStarting(said, "the equation form did not start from the "); };
  row.truth = [](const Case& k, const Said&) {
    if (!EquationFormOfAFlash(k.c)) return Truth{false, "no equation form of a flash"};
    const Answer& procedure = Solved(InProcedureForm(k.c));
    // The case is solved in its procedure form with its own bounds and fixed values. The warning
    // is due exactly where that stops, since the equation form then has no answer to start from.
    return Truth{!procedure.converged,
                 "its " + ProcedureFormOf(k.c) + " form " +
                     (procedure.converged ? std::string("converges") : "stops \"" + procedure.stop + "\"")};
  };
  row.check = [](const Case& k, const Said&, const std::string& w) -> std::string {
    const std::string form = ProcedureFormOf(k.c);
    if (w.rfind("the equation form did not start from the " + form + " form: the procedure form did not converge (",
                0) != 0)
      return "its procedure form is " + form;
    const Answer& procedure = Solved(InProcedureForm(k.c));
    if (procedure.converged) return "the " + form + " form converges";
    // Advice the procedure form's stop gives, followed in it.
    const json entry = ObjectAfter(w, "\"bounds\": ");
    if (entry.is_object()) {
      const bool converges = w.find("with them the solve converges") != std::string::npos;
      // The advice belongs to the procedure form's stop, so it is followed there and not in the
      // case as given. It has to converge or stop as the warning says.
      const Answer& followed = Solved(Followed(InProcedureForm(k.c), entry));
      if (followed.converged != converges) return "its advice followed in the " + form + " form: " + followed.stop;
    }
    return w.find("(" + procedure.stop + ": ") != std::string::npos ? "" : "it stops \"" + procedure.stop + "\"";
  };
  return row;
}

Row CompositionStop() {
  // X takes the place of Z among the fixed values. Nothing then makes the feed sum to 1, so the
  // equations can be met by an answer that is no composition.
  json split = AtTP("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, 90.0, 1.0, "Equation");
  split["fix"].erase("Z");
  split["fix"]["X"] = {{"BENZENE", 0.6}, {"TOLUENE", 0.4}};
  Row row;
  row.kind = "an answer's compositions that do not sum to 1";
  row.grid = {{"X fixed, Z free", split, true, true},
              {"Z fixed", AtTP("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, 90.0, 1.0, "Equation"), false}};
  row.pick = [](const Said& said) {
    return said.stop == "composition" ? std::vector<std::string>{said.message} : std::vector<std::string>();
  };
  row.truth = [](const Case& k, const Said& said) {
    for (const char* phase : {"Z", "X", "Y"}) {
      // The composition of an absent phase need not sum to 1, so X counts only with a liquid
      // present and Y only with a vapour. The feed has no such condition.
      const char* fraction = *phase == 'X' ? "LF" : *phase == 'Y' ? "VF" : nullptr;
      if (fraction != nullptr && !(said.Value(fraction) > kPresent)) continue;
      double sum = 0;
      for (double x : CompositionOf(said, k.c, phase)) sum += x;
      if (std::fabs(sum - 1) > 1e-5) return Truth{true, std::string(phase) + " sums to " + Number(sum)};
    }
    return Truth{false, "Z, X and Y sum to 1"};
  };
  row.check = [](const Case& k, const Said& said, const std::string& message) -> std::string {
    // Two forms in one pattern: "Z sums to 1.1" and the shorter "and Y to 0.9" that may follow it.
    // Groups 1 and 2 belong to the first, 3 and 4 to the second.
    const std::regex sums("(\\w+) sums to ([-+0-9.e]+)|and (\\w+) to ([-+0-9.e]+)");
    int named = 0;
    for (auto it = std::sregex_iterator(message.begin(), message.end(), sums); it != std::sregex_iterator(); ++it) {
      const std::string phase = (*it)[1].matched ? (*it)[1].str() : (*it)[3].str();
      const double value = std::atof(((*it)[1].matched ? (*it)[2] : (*it)[4]).str().c_str());
      double sum = 0;
      for (double x : CompositionOf(said, k.c, phase)) sum += x;
      if (!Agrees(sum, value, 6)) return phase + " sums to " + Number(sum);
      ++named;
    }
    if (named == 0) return "names no sum";
    // Followed: Z fixed, summing to 1, in place of X.
    const std::regex advice("fix (\\w+), summing to 1, in place of (\\w+)");
    std::smatch m;
    if (!std::regex_search(message, m, advice)) return "says not what to fix";
    json followed = k.c;
    // The fixed X, 0.6 and 0.4, is reused as the feed. It sums to 1 as the advice asks, and it
    // lets the advice be followed without values that the case does not have.
    followed["fix"][m[1].str()] = followed["fix"][m[2].str()];
    followed["fix"].erase(m[2].str());
    const Answer& again = Solved(followed);
    return again.converged ? "" : "followed, the case stops: " + again.message;
  };
  return row;
}

// These rows compare a run with a second solve of the same problem by another form or from another
// start, so they take the longest to read but need no numbers written down here.
TEST_F(Statements, StopsNameWhatTheirCaseFixesAndStarts) {
  ExpectRows({HeldOutOfReach(), StartLedNowhere(), ProcedureFormStopped(), CompositionStop()});
}

// ---- the catalogue, through the library's own run ---------------------------------
//
// Over a grid of feeds, states and mistakes: every statement made is of a
// catalogued kind whose check holds of it, every piece of advice is
// followed as its patch (solved afresh) and gives what it says it gave,
// and every kind of the catalogue stands in the grid.

// Cases with a mistake in their values: a start past the data, a pressure
// in Pa, a water/toluene feed in a flash with one liquid, a vapour
// composition that sums to 1.01.
struct Mistakes {
  Mistakes() {
    // The upper bound is raised to 5000 C along with the guess, so that the start of 4000 C lies
    // within T's bounds and only the data speak against it.
    hot["guess"]["T"] = 4000.0;
    hot["bounds"]["T"] = {nullptr, 5000.0};
    airInPa.erase("guess");
    airInPa["fix"]["P"] = 101325.0;
    // The density's bound is raised with the pressure, as a vapour at 101325 bar would not fit
    // under a usual one. The case can then solve, and the far value is reported beside an answer.
    airInPa["bounds"]["RHO"] = {nullptr, 1e4};
    // Copied after the pressure was changed, so it has that mistake too, and then given its own.
    // The bounds are taken out again, which lets it stop where the other solves. The order of
    // these lines matters.
    offSum = airInPa;
    offSum.erase("bounds");
    offSum["fix"]["Y"]["OXYGEN"] = 0.11;
  }
  json hot = Example("bub2-hydrocarbons.json");
  json airInPa = Example("props_vapor_air.json");
  json splitInOne = AtTP("PROPS_FLASH2", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 80.0, 1.0);
  json offSum;
};

// A free-water flash whose WATERID names another component.
json FreeWaterFlashWithHexaneAsWaterId() {
  json c = AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"N-HEXANE", 0.25}, {"N-HEPTANE", 0.25}}, 60.0, 1.0);
  // The feed does hold water, so the model is set up; WATERID just points it at the wrong
  // component.
  c["globals"]["WATERID"] = "N-HEXANE";
  return c;
}

// The README's equilibrium reaction with its state fixed at `t` (C) in
// place of its rate.
json EquilibriumStateFixedAt(double t) {
  json c = qvtest::ReadmeReactionOfClass("Equil");
  // At a given T and with RATE free this is the same problem as in the reaction rows, but the
  // temperature can be chosen, and the advice test looks for it again in the patch.
  c["fix"]["IRXNMODEL"]["T"] = t;
  c["fix"]["IRXNMODEL"].erase("RATE");
  c.erase("guess");
  return c;
}

struct GridCase {
  std::string label;
  json c;
  // The case may make other kinds as well; they are checked like the rest but not asked for. A
  // kind that stands in no list still counts as seen if some case happens to make it.
  std::vector<qvhost::StatementKind> makes;  // kinds the case must make (among others)
};

// Built anew for each call. A case is one run of the library, with its statements checked, so one
// case is often made to serve several kinds.
std::vector<GridCase> Grid() {
  using K = qvhost::StatementKind;
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  const json waterToluene = {{"WATER", 0.5}, {"TOLUENE", 0.5}};
  json bubble = Example("bub2-hydrocarbons.json");
  bubble["guess"]["T"] = 70.0;
  json air = Example("props_vapor_air.json");
  air.erase("guess");
  const Mistakes m;
  const json &hot = m.hot, &airInPa = m.airInPa, &offSum = m.offSum;
  const json waterId = FreeWaterFlashWithHexaneAsWaterId();
  json massOff = qvtest::ReadmeReactionCase();
  massOff["fix"]["IRXNCFGMODEL.1"]["MWS"]["CARBON-MONOXIDE"] = 0.028;
  json zeroRate = qvtest::ReadmeReactionCase();
  Configuration(zeroRate, "fix")["RXNPARAM"]["MEOH"].erase("PRE_EXP");
  // Three changes to one reaction: the state is fixed, KEQ comes from the method "Rigorous", and
  // its coefficients go, since that method does without them. What stops it is then the fixed
  // state alone, and the advice has one thing to say.
  json rigorous = EquilibriumStateFixedAt(200.0);
  Configuration(rigorous, "set")["RXNPARAM"]["MEOH"]["KEQMETHOD"] = "Rigorous";
  Configuration(rigorous, "fix")["RXNPARAM"]["MEOH"].erase("KEQCOEF");
  const json loose = LooseStart();
  // The lambdas called on the spot let a case be edited in place inside the list. The empty list
  // of the first case asks for nothing: it is the plain flash, there for the statements it must
  // get right if it makes any.
  return {
      {"the first flash", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {}},
      {"\"fixed\" for \"fix\"",
       [&] {
         json c = AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0);
         c["fixed"] = c["fix"];
         c.erase("fix");
         return c;
       }(),
       {K::kRefused, K::kNearName}},
      {"a model's name mistyped",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"model", "PROPS_FLSH2"}}),
       {K::kRefused, K::kNearName}},
      {"a variable's name mistyped",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"fix", {{"PP", 1.0}}}}),
       {K::kRefused, K::kNearName}},
      {"one equation too many",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"fix", {{"VF", 0.5}}}}),
       {K::kRefused, K::kFreeFixed}},
      {"two equations too many",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"fix", {{"VF", 0.5}, {"H", 0.01}}}}),
       {K::kRefused}},
      {"a bubble point held by the case's upper T",
       [&] {
         json c = bubble;
         c["bounds"]["T"] = {20.0, 80.0};
         return c;
       }(),
       {K::kStop, K::kBoundAdvice}},
      {"a bubble point guessed at 4,000 C", hot, {K::kStartPastData, K::kStop}},
      {"a vapour whose Y sums to 0.91, its P in Pa", offSum, {K::kCaseValue, K::kCompositionSum, K::kStop}},
      {"a vapour's P in Pa, its density's bound widened", airInPa, {K::kFarFixed}},
      {"a pressure given in Pa", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 101325.0), {K::kStop}},
      {"H past the data", Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", 5.0}}), {K::kOutOfReach}},
      {"H within T's bounds but past the data",
       Flash("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, {{"P", 1.0}, {"H", 0.60143}}),
       {K::kSolvedPastData}},
      {"water and toluene split in a one-liquid flash",
       AtTP("PROPS_FLASH2", waterToluene, 80.0, 1.0),
       {K::kNoFurtherLiquid}},
      {"a liquid split's feed all vapour",
       AtTP("PROPS_LLE", {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}}, 90.0, 1.0),
       {K::kLiquidsBoil}},
      {"WATERID naming n-hexane", waterId, {K::kModelSays, K::kWaterNotWater, K::kRestarted}},
      {"a molar weight in kg/mol", massOff, {K::kReactionBalance}},
      {"PRE_EXP left at 0", zeroRate, {K::kZeroRate}},
      {"an equilibrium's state fixed at 200 C", rigorous, {K::kReactionCause, K::kRateAdvice}},
      {"a case's start that leads nowhere", loose, {K::kStartRetried}},
      {"two liquids bounded apart from their answer",
       [&] {
         json c = AtTP("PROPS_FLASH3", waterToluene, 80.0, 1.0);
         c["bounds"]["LF2"] = {nullptr, 0.01};
         return c;
       }(),
       {K::kStop, K::kNoProcedureStart, K::kBoundAdvice}},
      {"a start of the aqueous liquid where the procedure form splits otherwise, lower",
       [] {
         json c = AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}, 40.0, 1.0, "Equation");
         c["guess"] = {{"X1", {{"WATER", 0.98}, {"BENZENE", 0.01}, {"METHANOL", 0.01}}},
                       {"Y", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}},
                       {"VF", 0.0}};
         return c;
       }(),
       {K::kLowerRoot}},
      {"free water held as liquid 1 too",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.606}, {"N-HEPTANE", 0.394}}, 152.416, 8.693, "SmoothEquation"),
       {K::kOneLiquid}},
      {"free water past the smooth free-water form's bound",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 50.0, 1.0, "SmoothEquation"),
       {K::kFormAdvice}},
      {"a smooth three-phase bubble point by VF",
       Flash("PROPS_FLASH3", {{"WATER", 0.14294}, {"N-HEPTANE", 0.3739}, {"ETHYL-ACETATE", 0.48316}},
             {{"P", 0.6336}, {"VF", 0.0}}, "SmoothEquation"),
       {K::kVfrAdvice}},
      {"a second liquid near the plait point",
       AtTP("PROPS_FLASH3", {{"WATER", 0.7255}, {"1-BUTANOL", 0.2745}}, 157.41, 7.458, "SmoothEquation"),
       {K::kSmoothOff}},
  };
}

std::string Shown(const qvhost::RunOfCase& run) {
  std::string text = run.refused.empty() ? "" : "refused: " + run.refused + "\n";
  // Each text is cut at 300 characters, enough to recognise it. This is printed only when a kind
  // is missing, to show what was said in its stead.
  for (const qvhost::Statement& s : run.All())
    text += std::string("  ") + qvhost::KindInfo(s.kind).name + ": " + s.text.substr(0, 300) + "\n";
  return text;
}

TEST(StatementCatalogue, EveryStatementOfTheGridHoldsAndEveryKindStandsInIt) {
  std::set<qvhost::StatementKind> seen;
  for (const GridCase& k : Grid()) {
    SCOPED_TRACE(k.label);
    qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), k.c);
    // Whether a case is to be refused is read from its list of kinds, so a case that should be
    // refused has to name kRefused and one that should be solved must not.
    const bool refusedHere = std::count(k.makes.begin(), k.makes.end(), qvhost::StatementKind::kRefused) > 0;
    EXPECT_EQ(!run.solved, refusedHere) << run.refused;
    // Gathered over the whole grid before the test's last loop, which asks whether each kind of
    // the catalogue was made somewhere.
    for (const qvhost::Statement& s : run.All()) seen.insert(s.kind);
    for (const std::string& wrong : qvhost::CheckRun(qvtest::Library(), k.c, "", run)) ADD_FAILURE() << wrong;
    for (qvhost::StatementKind kind : k.makes) {
      bool made = false;
      // Goes over all statements of the run, advice included, as All gives them. One of the kind
      // is enough.
      for (const qvhost::Statement& s : run.All()) made = made || s.kind == kind;
      EXPECT_TRUE(made) << "no " << qvhost::KindInfo(kind).name << " among:\n" << Shown(run);
    }
  }
  // Kinds no cheap case reaches, each named here with why: a kind added
  // stands in the grid or in this list.
  const std::set<qvhost::StatementKind> unreached = {
      // A converged root where a phase would form that the model holds no
      // place for, and the procedure form's split lies lower: none in 700
      // random free-water and two-phase flashes from aqueous and organic
      // starts.
      qvhost::StatementKind::kAnotherSplit,
  };
  // The sum has to be exactly 1: a kind is either made by the grid or listed as unreached. A 0
  // means that a new kind has no case, a 2 that a listed one is now reached and should leave the
  // list.
  for (const qvhost::StatementKindInfo& info : qvhost::StatementCatalogue())
    EXPECT_EQ(seen.count(info.kind) + unreached.count(info.kind), 1u)
        << info.name << " (" << info.names << ") stands nowhere in the grid, or where it is said to stand nowhere";
}

// A false statement of a kind: the true one a case makes, its text
// altered, or checked against the state of another case.
struct FalseStatement {
  std::string label;
  json c;
  qvhost::StatementKind kind;
  // With no change to the text, `against` has to be given, or the true statement would be checked
  // in its own state and found true.
  std::function<void(std::string&)> alter;  // null: the text as made
  json against;                             // null: the case's own state
};

// The number that follows `after` in a statement (its first, or its last
// occurrence) moved by `by`.
std::function<void(std::string&)> Shifted(const std::string& after, double by, bool last = false) {
  // Returns a change to be made later, when the statement exists. Searching from the end is for
  // phrases such as " to " that stand several times in a statement.
  return [after, by, last](std::string& text) {
    const std::size_t at = last ? text.rfind(after) : text.find(after);
    // A fatal assertion in here leaves only this function and not the test. The text then stays as
    // it was, and the check that should find it false fails as well.
    ASSERT_NE(at, std::string::npos) << after << " in: " << text;
    const char* from = text.c_str() + at + after.size();
    char* end = nullptr;
    const double x = std::strtod(from, &end);
    ASSERT_NE(end, from) << "no number after " << after << " in: " << text;
    char moved[40];
    // Printed to 6 digits, so a shift has to be large enough to show in them. Moving 4000 by -3900
    // gives "100", a start well inside the data, which makes "past the data" false.
    std::snprintf(moved, sizeof moved, "%.6g", x + by);
    // The length to replace is that of the number as strtod read it, so the rest of the sentence
    // stays as it was and only the value is wrong.
    text.replace(at + after.size(), static_cast<std::size_t>(end - from), moved);
  };
}

std::function<void(std::string&)> Replaced(const std::string& from, const std::string& to) {
  // Changes the first occurrence alone. The new text may have another length, and nothing in the
  // statement is read by position before this.
  return [from, to](std::string& text) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in: " << text;
    text.replace(at, from.size(), to);
  };
}

std::vector<FalseStatement> FalseStatements() {
  using K = qvhost::StatementKind;
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  const json highH = Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", 5.0}});
  // The same fixed H with T bounded from 20 to 300 C. The statement made for the wider case gives
  // ends of T that are not true here, although not a letter of it was changed.
  json narrowT = highH;
  narrowT["bounds"]["T"] = {20.0, 300.0};
  const json plait = AtTP("PROPS_FLASH3", {{"WATER", 0.7255}, {"1-BUTANOL", 0.2745}}, 157.41, 7.458, "SmoothEquation");
  const json dew = Flash("PROPS_FLASH2W", {{"WATER", 0.1}, {"N-HEXANE", 0.45}, {"N-HEPTANE", 0.45}},
                         {{"P", 1.0}, {"VFR", 1.0}}, "SmoothEquation");
  const json lle = {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}};
  json lower = AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}, 40.0, 1.0, "Equation");
  lower["guess"] = {{"X1", {{"WATER", 0.98}, {"BENZENE", 0.01}, {"METHANOL", 0.01}}},
                    {"Y", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}},
                    {"VF", 0.0}};
  json bounded = AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 80.0, 1.0);
  bounded["bounds"]["LF2"] = {nullptr, 0.01};
  const json loose = LooseStart();
  const json waterId = FreeWaterFlashWithHexaneAsWaterId();
  const json pastData = Flash("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, {{"P", 1.0}, {"H", 0.60143}});
  const Mistakes m;
  const json &hot = m.hot, &airInPa = m.airInPa, &splitInOne = m.splitInOne, &offSum = m.offSum;
  // Each entry makes one thing false and leaves the rest true, so a check that passed over that
  // one number or name would find the statement true and fail the test. The shifts lie well beyond
  // the printed digits and the allowances for them.
  return {
      {"H at T's upper end", highH, K::kOutOfReach, Shifted(" to ", 0.01, true), nullptr},
      {"T's reach where the case bounds T more narrowly", highH, K::kOutOfReach, nullptr, narrowT},
      {"the smooth answer's amount of liquid 2", plait, K::kSmoothOff, Shifted("; LF2 ", 0.01), nullptr},
      {"the procedure form's amount of liquid 1", plait, K::kSmoothOff,
       Shifted("where the Procedure form's has ", -0.01), nullptr},
      {"the procedure form's dew point", dew, K::kSmoothOff, Shifted("where the procedure form's is at ", 0.3),
       nullptr},
      {"the feed's bubble point", AtTP("PROPS_LLE", lle, 90.0, 1.0), K::kLiquidsBoil, Shifted("bar from ", 1.0),
       nullptr},
      {"the vapour the flash holds", AtTP("PROPS_LLE", lle, 90.0, 1.0), K::kLiquidsBoil, Shifted("(VF ", -0.5),
       nullptr},
      {"the feed below its bubble point", AtTP("PROPS_LLE", lle, 90.0, 1.0), K::kLiquidsBoil, nullptr,
       AtTP("PROPS_LLE", lle, 70.0, 1.0)},
      {"the lower root's Gibbs energy", lower, K::kLowerRoot, Shifted("G/RT ", 0.05), nullptr},
      {"the liquid reported",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.606}, {"N-HEPTANE", 0.394}}, 152.416, 8.693, "SmoothEquation"), K::kOneLiquid,
       Replaced("reported as free water, with liquid 1 absent", "reported as liquid 1, with free water absent"),
       nullptr},
      {"how the procedure form stopped", bounded, K::kNoProcedureStart,
       Replaced("converge (stalled", "converge (singular"), nullptr},
      {"how the case's own start stopped", loose, K::kStartRetried,
       Replaced("(stop \"undetermined\"", "(stop \"singular\""), nullptr},
      {"what the retry started from", loose, K::kStartRetried,
       Replaced("the ProcedurePV form's", "the Procedure form's"), nullptr},
      {"the solved T past the data", pastData, K::kSolvedPastData, Shifted("extrapolated: T ", -2000.0), nullptr},
      {"the data's lowest T", pastData, K::kSolvedPastData, Shifted("components (", 50.0), nullptr},
      {"the start past the data", hot, K::kStartPastData, Shifted("guess.T ", -3900.0), nullptr},
      {"the data's highest T", hot, K::kStartPastData, Shifted(" to ", 100.0), nullptr},
      {"the fixed P far beyond its type's size", airInPa, K::kFarFixed, Shifted("sizes: P ", -1e5), nullptr},
      {"its type's typical size", airInPa, K::kFarFixed, Shifted("its type's typical ", 99.0), nullptr},
      {"the distance of the liquid that would form", splitInOne, K::kNoFurtherLiquid,
       Shifted("tangent-plane distance ", 0.1), nullptr},
      {"the two-liquid flash's liquid 1", splitInOne, K::kNoFurtherLiquid, Shifted("LF1 ", 0.1), nullptr},
      {"the two-liquid flash's bubble point", splitInOne, K::kNoFurtherLiquid, Shifted("bar: ", 1.0), nullptr},
      {"the sum of a fixed composition", offSum, K::kCompositionSum, Shifted("sums to ", 0.05), nullptr},
      {"what the restart started from", waterId, K::kRestarted,
       Replaced("solved again from Procedure", "solved again from the stability test's phase"), nullptr},
  };
}

// Each kind's check holds its statement to the state it names: a number
// of it moved, a name swapped or the state another case's, it is false.
TEST(StatementCatalogue, AStatementAlteredOrOfAnotherStateIsFoundFalse) {
  for (const FalseStatement& f : FalseStatements()) {
    SCOPED_TRACE(f.label);
    qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), f.c);
    const std::vector<qvhost::Statement> all = run.All();
    // The first statement of the kind is the one altered. `all` is a copy held for the whole step,
    // so the iterator into it stays good.
    auto made = std::find_if(all.begin(), all.end(), [&](const qvhost::Statement& s) { return s.kind == f.kind; });
    if (made == all.end()) {
      ADD_FAILURE() << "no " << qvhost::KindInfo(f.kind).name << " among:\n" << Shown(run);
      continue;
    }
    // The statement is first checked unaltered in its own state and has to be found true. Without
    // that, a check that rejects everything would pass this test.
    qvhost::StatementState own{qvtest::Library(), f.c, "", run.system.get(), run.solve, run.result};
    EXPECT_EQ(qvhost::CheckStatement(*made, own), "") << made->text;
    qvhost::Statement altered = *made;
    if (f.alter) f.alter(altered.text);
    // Declared outside the condition because the state below points into its system, which has to
    // live until the check is done.
    qvhost::RunOfCase other;
    if (!f.against.is_null()) other = qvhost::RunCase(qvtest::Library(), f.against);
    qvhost::RunOfCase& at = f.against.is_null() ? run : other;
    const json& document = f.against.is_null() ? f.c : f.against;
    qvhost::StatementState state{qvtest::Library(), document, "", at.system.get(), at.solve, at.result};
    // An empty answer means "true", so anything else will do here; the test does not ask which
    // fault the check names.
    EXPECT_NE(qvhost::CheckStatement(altered, state), "") << "found true: " << altered.text;
  }
}

// The case's own bound that holds the answer off the stable state leads
// the stop, with the procedure form's advice that, followed, solves.
TEST(StatementCatalogue, AStopOffTheStableStateLeadsWithTheBoundThatHoldsItThere) {
  json c = AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 80.0, 1.0);
  // The answer needs more of liquid 2 than the 0.01 allowed: half the feed is water, and water and
  // toluene hardly mix at 80 C. No split within the bound can be the stable one.
  c["bounds"]["LF2"] = {nullptr, 0.01};
  qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), c);
  ASSERT_TRUE(run.solved) << run.refused;
  // Solved means that the run got as far as a solve, converged means that it found an answer. This
  // case has to do the first and not the second.
  ASSERT_FALSE(run.result.converged);
  // The root held at the bound is off the stable state, or, where the
  // last digits land it otherwise (another libm), not determined there:
  // either way the bound leads.
  EXPECT_TRUE(run.result.stop == qvhost::Stop::kUnstable || run.result.stop == qvhost::Stop::kUndetermined)
      << qvhost::StopName(run.result.stop);
  // Only the beginning is compared, which is what "leads" means: further causes and the advice may
  // follow and are tested apart from it.
  EXPECT_EQ(run.result.message.rfind("the Procedure form, whose answer would have started this solve, stopped on the "
                                     "case's own bounds (\"bounds\") that hold the answer out: the answer lies past "
                                     "LF2's upper bound",
                                     0),
            0u)
      << run.result.message;
  ASSERT_EQ(run.advice.size(), 1u);
  // The upper bound advised is 1, as far as a fraction can go, and the lower side is null because
  // the case did not give one. As the pair is replaced whole by the merge, nothing of the case's
  // own is lost.
  EXPECT_EQ(run.advice[0].patch, json::parse(R"({"bounds": {"LF2": [null, 1]}})"));
  EXPECT_EQ(run.advice[0].tried, qvhost::Tried::kConverged);
  json followed = c;
  followed.merge_patch(run.advice[0].patch);
  const qvhost::RunOfCase again = qvhost::RunCase(qvtest::Library(), followed);
  ASSERT_TRUE(again.solved && again.result.converged) << again.result.message;
  // At 80 C and 1 bar the mixture lies below its three-phase point, near 84 C by the smooth rows
  // above, so the right answer is two liquids without vapour. This makes sure that the advice led
  // to that state and not just to some answer.
  EXPECT_LT(dynamic_cast<QV_VarParam*>(again.system->Find("VF"))->Real(), 1e-5);
}

// An equilibrium whose state the case fixes is told to fix its RATE and
// free T: the advice carries T's start where the case fixed it, and was
// tried as written.
TEST(StatementCatalogue, AnEquilibriumsAdviceSaysAllThatFollowingItNeeds) {
  json c = EquilibriumStateFixedAt(200.0);
  // With "Rigorous" and without coefficients KEQ is not left at its default, so there is a single
  // piece of advice to expect, the one about RATE and T.
  Configuration(c, "set")["RXNPARAM"]["MEOH"]["KEQMETHOD"] = "Rigorous";
  Configuration(c, "fix")["RXNPARAM"]["MEOH"].erase("KEQCOEF");
  qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), c);
  ASSERT_TRUE(run.solved) << run.refused;
  ASSERT_EQ(run.advice.size(), 1u) << run.result.message;
  const qvhost::Statement& advice = run.advice[0];
  EXPECT_EQ(advice.kind, qvhost::StatementKind::kRateAdvice);
  // The null is what frees T: merged into the case it deletes the fixed value. It has to be there
  // as a key, since a patch without T would leave T fixed.
  EXPECT_TRUE(advice.patch["fix"]["IRXNMODEL"].contains("T") && advice.patch["fix"]["IRXNMODEL"]["T"].is_null())
      << advice.patch.dump();
  // The temperature that was fixed at 200 C comes back as a start, so following the advice does
  // not throw away what the case knew. The key is one dotted path inside "guess", not an object
  // within an object.
  EXPECT_EQ(advice.patch["guess"]["IRXNMODEL.T"], 200.0) << advice.patch.dump();
  EXPECT_EQ(advice.tried, qvhost::Tried::kConverged) << advice.gave;
  // The advice as data and the advice as the user reads it have to be the same words, so the text
  // is looked for whole in the stop's message.
  EXPECT_NE(run.result.message.find(advice.text), std::string::npos) << run.result.message;
}

}  // namespace
}  // namespace statements
