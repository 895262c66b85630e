// A composition the case fixes whole (a flash's Z, a bubble point's X, a dew
// point's Y) that does not sum to 1 is refused by the model before anything
// is solved, in every form, naming the composition and its sum; within what
// typed rounding explains it is scaled to 1, with a warning, and a
// composition the solve gives an element of is not checked. The host warns
// of every other fixed composition off 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "models/flash/PropsFlash2Ext.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/Compositions.h"
#include "qvhost/Loader.h"
#include "support/FlashCases.h"
#include "support/Harness.h"

namespace compositionsum {
namespace {

using nlohmann::json;

std::string Beside(const std::string& name) { return std::string(qvhost::Loader::ProgramDirectory()) + name; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  for (std::string::size_type at = 0; (at = s.find("\r\n", at)) != std::string::npos;) s.erase(at, 1);
  return s;
}

json Example(const std::string& name) { return json::parse(Read(Beside("examples/" + name + ".json"))); }

struct HostRun {
  int status = -1;
  std::string out, err;
};

// qvhost run on the case, from a file of this test's own beside the program.
HostRun RunCase(const json& c) {
  static int counter = 0;
  const std::string base = Beside("composition-sum-test-" + qvtest::ProcessTag() + "-" + std::to_string(++counter));
  std::ofstream(base + ".json", std::ios::binary) << c.dump();
  std::vector<std::string> argv;
  const char* emulator = std::getenv("QV_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') argv.push_back(emulator);
  argv.push_back(Beside(std::string("qvhost") + qvcompat::ProgramSuffix()));
  argv.insert(argv.end(), {"run", base + ".json"});
  HostRun run;
  run.status = qvcompat::RunProcess(argv, base + ".out", base + ".err");
  run.out = Read(base + ".out");
  run.err = Read(base + ".err");
  for (const char* ending : {".json", ".out", ".err"}) std::remove((base + ending).c_str());
  return run;
}

// The composition made to sum to `sum`: a shortfall scales every element, an
// excess goes to each element in proportion to its room below 1 (scaling
// would take a large fraction past its bound).
json Summing(json composition, double sum) {
  const double rooms = static_cast<double>(composition.size()) - 1.0;
  for (auto& x : composition) {
    const double v = x.get<double>();
    x = sum < 1.0 ? v * sum : v + (sum - 1.0) * (1.0 - v) / rooms;
  }
  return composition;
}

// An example as another model of its family or in another form.
struct Variant {
  const char* example;
  const char* composition;
  const char* model;  // null: the example's
  const char* basis;  // null: the example's FLASHBASIS
};

json CaseOf(const Variant& v) {
  json c = Example(v.example);
  if (v.model != nullptr) c["model"] = v.model;
  if (v.basis != nullptr) c["set"]["FLASHBASIS"] = v.basis;
  return c;
}

// Every flash family, its entropy model and each form, and both saturation
// points on both paths.
const Variant kVariants[] = {
    {"flash2-hydrocarbons-tp", "Z", nullptr, nullptr},
    {"flash2-hydrocarbons-smooth", "Z", nullptr, nullptr},
    {"flash2-hydrocarbons-tp-local", "Z", nullptr, nullptr},
    {"flash2-hydrocarbons-procedure", "Z", nullptr, nullptr},
    {"flash2-hydrocarbons-ph", "Z", nullptr, "ProcedurePH"},
    {"flash2-hydrocarbons-pv", "Z", nullptr, "ProcedurePV"},
    {"flash2-hydrocarbons-tv", "Z", nullptr, "ProcedureTV"},
    {"flash2-hydrocarbons-tp", "Z", "PROPS_FLASH2_ENTR", nullptr},
    {"flash2-hydrocarbons-procedure", "Z", "PROPS_FLASH2_ENTR", nullptr},
    {"flash2w-water-alkanes-tp", "Z", nullptr, nullptr},
    {"flash2w-water-alkanes-tp", "Z", nullptr, "SmoothEquation"},
    {"flash2w-water-alkanes-tp-local", "Z", nullptr, nullptr},
    {"flash2w-water-alkanes-procedure", "Z", nullptr, nullptr},
    {"flash2w-water-alkanes-ph", "Z", nullptr, "ProcedurePH"},
    {"flash2w-water-alkanes-tp", "Z", "PROPS_FLASH2W_ENTR", nullptr},
    {"flash3-water-toluene-boiling", "Z", nullptr, nullptr},
    {"flash3-water-toluene-boiling", "Z", nullptr, "SmoothEquation"},
    {"flash3-water-toluene-boiling-local", "Z", nullptr, nullptr},
    {"flash3-water-toluene-boiling-procedure", "Z", nullptr, nullptr},
    {"flash3-water-butanol-procedure", "Z", nullptr, nullptr},
    {"flash2w-water-alkanes-procedure", "Z", "PROPS_FLASH3", nullptr},
    {"flash2w-water-alkanes-ph", "Z", "PROPS_FLASH3", "ProcedurePH"},
    {"flash3-entropy-isentropic", "Z", nullptr, nullptr},
    {"bub2-hydrocarbons", "X", nullptr, nullptr},
    {"bub2-hydrocarbons-local", "X", nullptr, nullptr},
    {"dew2-hydrocarbons", "Y", nullptr, nullptr},
    {"dew2-hydrocarbons-local", "Y", nullptr, nullptr},
};

// The model's refusal, while the host builds the system: one line, no
// answer printed.
void ExpectRefused(const json& c, const std::string& composition, const char* sum) {
  const HostRun run = RunCase(c);
  const std::string model = c["model"];
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "qvhost: SetUpEquations of " + model + " failed (result -2): Model " + model +
                         ": the fixed composition " + composition + " sums to " + sum +
                         ", not 1; give fractions that sum to 1\n");
}

TEST(CompositionSum, EveryFlashAndSaturationPointRefusesAFixedCompositionOffOne) {
  for (const Variant& v : kVariants) {
    for (const double sum : {0.6, 0.99, 1.5}) {
      json c = CaseOf(v);
      SCOPED_TRACE(std::string(c["model"]) + " " + v.example + (v.basis ? std::string(" ") + v.basis : "") + " sum " +
                   std::to_string(sum));
      c["fix"][v.composition] = Summing(c["fix"][v.composition], sum);
      ExpectRefused(c, v.composition, sum == 0.6 ? "0.6" : sum == 0.99 ? "0.99" : "1.5");
    }
  }
}

// Rounding is not refused: each family and form solves a composition 1e-9
// off 1 (the examples within rounding must run as they did).
TEST(CompositionSum, WithinRoundingOfOneSolves) {
  for (const char* example : {"flash2-hydrocarbons-tp", "flash2-hydrocarbons-procedure", "flash2w-water-alkanes-tp",
                              "flash3-water-toluene-boiling-procedure", "bub2-hydrocarbons", "dew2-hydrocarbons"}) {
    SCOPED_TRACE(example);
    json c = Example(example);
    const char* key = c["fix"].contains("Z") ? "Z" : c["fix"].contains("X") ? "X" : "Y";
    for (auto& x : c["fix"][key]) x = x.get<double>() * (1.0 + 1e-9);
    const HostRun run = RunCase(c);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(json::parse(run.out)["converged"].get<bool>());
  }
}

// The numbers of two answers' variables agree to the solve's precision.
void ExpectNear(const json& got, const json& want, const std::string& at) {
  if (want.is_number()) {
    const double w = want.get<double>();
    EXPECT_NEAR(got.get<double>(), w, 1e-7 * std::fabs(w) + 1e-9) << at;
  } else if (want.is_object()) {
    for (const auto& item : want.items()) ExpectNear(got.at(item.key()), item.value(), at + "." + item.key());
  }
}

bool HasWarning(const json& answer, const std::string& text) {
  for (const auto& w : answer["warnings"])
    if (w.get<std::string>().find(text) != std::string::npos) return true;
  return false;
}

// Sums that typing explains are scaled to 1 before the solve: thirds typed
// to 6 and to 4 decimals, two thirds cut short, a dew point's vapour 1e-6
// short (which stopped "unstable" as given) and an all-vapour flash's feed
// 5e-7 over (which stopped "undetermined"). The answer is the scaled
// fractions' own, bit for bit, and the exact fractions' to the solve's
// precision; a warning names the sum as typed.
TEST(CompositionSum, TypedRoundingIsScaledToOne) {
  struct Typed {
    const char* example;
    std::vector<double> typed;  // in the order of the case's components
    std::vector<double> exact;
    const char* sum;
    double vf = -1.0;  // VF fixed instead of the example's where not negative
  };
  const std::vector<double> sixths{0.333333, 0.333333, 0.333333}, fourths{0.3333, 0.3333, 0.3333},
      thirds{1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
  const std::vector<double> twoThirds{0.6666, 0.3333}, exactTwoThirds{2.0 / 3.0, 1.0 / 3.0};
  for (const Typed& t : {
           Typed{"flash2-hydrocarbons-tp", sixths, thirds, "0.999999"},
           Typed{"flash2-hydrocarbons-tp", fourths, thirds, "0.9999"},
           Typed{"flash2-hydrocarbons-procedure", fourths, thirds, "0.9999"},
           Typed{"flash2w-water-alkanes-tp", fourths, thirds, "0.9999"},
           Typed{"flash3-water-toluene-boiling", twoThirds, exactTwoThirds, "0.9999"},
           Typed{"flash3-water-toluene-boiling-procedure", twoThirds, exactTwoThirds, "0.9999"},
           Typed{"props_lwe_water_aromatics", fourths, thirds, "0.9999"},
           Typed{"bub2-hydrocarbons", sixths, thirds, "0.999999"},
           Typed{"dew2-hydrocarbons", {0.4 * 0.999999, 0.4 * 0.999999, 0.2 * 0.999999}, {0.4, 0.4, 0.2}, "0.999999"},
           Typed{"flash2-hydrocarbons-pv",
                 {0.4 * 1.0000005, 0.4 * 1.0000005, 0.2 * 1.0000005},
                 {0.4, 0.4, 0.2},
                 "1.0000005",
                 1.0},
       }) {
    SCOPED_TRACE(std::string(t.example) + " sum " + t.sum);
    const json example = Example(t.example);
    const char* key = example["fix"].contains("Z") ? "Z" : example["fix"].contains("X") ? "X" : "Y";
    const auto given = [&](const std::vector<double>& z) {
      json c = example;
      if (t.vf >= 0.0) c["fix"]["VF"] = t.vf;
      for (std::size_t i = 0; i < z.size(); ++i) c["fix"][key][c["components"][i].get<std::string>()] = z[i];
      return c;
    };
    double sum = 0.0;
    for (const double x : t.typed) sum += x;
    std::vector<double> scaled;
    for (const double x : t.typed) scaled.push_back(x / sum);

    const HostRun typed = RunCase(given(t.typed));
    ASSERT_EQ(typed.status, 0) << typed.err;
    const json answer = json::parse(typed.out);
    EXPECT_TRUE(answer["converged"].get<bool>()) << typed.out;
    EXPECT_TRUE(HasWarning(answer, std::string("the fixed composition ") + key + " sums to " + t.sum +
                                       "; taken as typed rounding and scaled to sum to 1"))
        << answer["warnings"].dump();

    const HostRun asScaled = RunCase(given(scaled));
    ASSERT_EQ(asScaled.status, 0) << asScaled.err;
    const json scaledAnswer = json::parse(asScaled.out);
    EXPECT_EQ(answer["variables"], scaledAnswer["variables"]);
    EXPECT_EQ(answer["iterations"], scaledAnswer["iterations"]);
    EXPECT_FALSE(HasWarning(scaledAnswer, "sums to")) << scaledAnswer["warnings"].dump();

    const HostRun exact = RunCase(given(t.exact));
    ASSERT_EQ(exact.status, 0) << exact.err;
    ExpectNear(answer["variables"], json::parse(exact.out)["variables"], "");
  }
}

// Every other composition fixed whole and off 1 beyond round-off draws the
// host's warning, naming it and its sum: each phase's row of the reactor's
// two-index Z, a vapour's Y the property model takes as given, and a feed's
// Z left at its defaults of 1 each.
TEST(CompositionSum, TheHostWarnsOfEveryOtherCompositionOffOne) {
  struct Off {
    const char* example;
    void (*change)(json&);
    const char* warning;
  };
  for (const Off& k : {
           Off{"reaction-gas-reactor",
               [](json& c) {
                 for (auto& x : c["fix"]["IRXNMODEL"]["Z"].items())
                   if (x.key().rfind("Vapor,", 0) == 0) x.value() = x.value().get<double>() * 2.0;
               },
               "the fixed composition IRXNMODEL.Z of Vapor sums to 2, not 1"},
           Off{"reaction-gas-reactor", [](json& c) { c["fix"]["IRXNMODEL"]["Z"]["Liquid,WATER"] = 0.25; },
               "the fixed composition IRXNMODEL.Z of Liquid sums to 1.2, not 1"},
           Off{"props_vapor_air",
               [](json& c) {
                 for (auto& x : c["fix"]["Y"]) x = x.get<double>() * (1.0 + 1e-9);
               },
               "the fixed composition Y sums to 1.000000001, not 1"},
           Off{"fennix-feed", [](json& c) { c["fix"]["EXPORT"].erase("Z"); },
               "the composition EXPORT.Z was left at its defaults, which sum to 2, not 1"},
       }) {
    SCOPED_TRACE(std::string(k.example) + ": " + k.warning);
    json example = Example(k.example);
    // The reactor's configuration, in the case: its file lies beside the example.
    if (example.contains("structures"))
      example["structures"] = json::parse(Read(Beside("examples/" + example["structures"].get<std::string>())));
    const HostRun given = RunCase(example);
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(json::parse(given.out)["warnings"], json::array());
    json c = example;
    k.change(c);
    const HostRun run = RunCase(c);
    EXPECT_NE(run.err.find(std::string("qvhost: warning: ") + k.warning + "\n"), std::string::npos) << run.err;
  }
}

// A stream's pressure fixed by its model and given no value is the type's
// 1 Pa, which no one meant.
TEST(CompositionSum, AStreamsPressureLeftAtItsDefaultIsNamed) {
  json c = Example("fennix-feed");
  {
    qvtest::ModelSystem s("FENNIXFEED", c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(qvhost::StreamDefaultWarnings(s.Host()), std::vector<std::string>());
  }
  c["fix"]["EXPORT"].erase("P");
  qvtest::ModelSystem s("FENNIXFEED", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(qvhost::StreamDefaultWarnings(s.Host()),
            std::vector<std::string>{"the stream EXPORT's P was left at its default 1 Pa"});
  // The host's answer says it too.
  const HostRun run = RunCase(c);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json::parse(run.out)["warnings"], json::array({"the stream EXPORT's P was left at its default 1 Pa"}));
}

// A stop of a free-water model whose WATERID names no water says so first:
// the stop's own words (a liquid would form) do not point to the setting.
TEST(StopCauses, AWaterIdThatIsNotWaterLeadsTheStop) {
  json c = Example("props_lwe_water_aromatics");
  c["globals"] = {{"WATERID", "TOLUENE"}};
  const HostRun run = RunCase(c);
  ASSERT_NE(run.status, 0) << run.out;
  const json answer = json::parse(run.out);
  ASSERT_FALSE(answer["converged"].get<bool>());
  EXPECT_EQ(answer["error"].get<std::string>().rfind("Model PROPS_LWE: WATERID \"TOLUENE\" is not water", 0), 0u)
      << answer["error"];
}

// A composition with an element the solve gives is no fixed composition: the
// tp flash with hexane's share free and VF fixed at the example's answer
// gives back the example's hexane.
TEST(CompositionSum, ACompositionTheSolveCompletesIsNotChecked) {
  const json example = Example("flash2-hydrocarbons-tp");
  const HostRun solved = RunCase(example);
  ASSERT_EQ(solved.status, 0) << solved.err;
  json c = example;
  c["fix"]["VF"] = json::parse(solved.out)["variables"]["VF"];
  c["fix"]["Z"].erase("N-HEXANE");
  c["guess"].erase("VF");
  c["guess"]["Z"] = {{"N-HEXANE", 0.1}};
  const HostRun run = RunCase(c);
  ASSERT_EQ(run.status, 0) << run.err;
  const json answer = json::parse(run.out);
  EXPECT_TRUE(answer["converged"].get<bool>());
  EXPECT_NEAR(answer["variables"]["Z"]["N-HEXANE"].get<double>(), 0.2, 1e-6);
}

// The value as it stands at each evaluation: fixed within rounding when the
// structure was built and changed since, the evaluations refuse it until it
// is mended. One case of each formulation and a bubble point.
TEST(CompositionSum, AValueChangedAfterTheStructureIsRefusedAtEvaluation) {
  struct Change {
    const char* example;
    const char* element;
    double value;
    const char* refusal;
  };
  for (const Change& k : {
           Change{"flash2-hydrocarbons-tp", "Z.BENZENE", 0.1, "the fixed composition Z sums to 0.7, not 1"},
           Change{"flash2w-water-alkanes-tp", "Z.WATER", 0.9, "the fixed composition Z sums to 1.4, not 1"},
           Change{"flash3-water-toluene-boiling-procedure", "Z.WATER", 0.0,
                  "the fixed composition Z sums to 0.5, not 1"},
           Change{"bub2-hydrocarbons", "X.BENZENE", 0.0, "the fixed composition X sums to 0.6, not 1"},
       }) {
    SCOPED_TRACE(k.example);
    qvtest::ModelSystem s(qvtest::kCaseModel, Example(k.example));
    ASSERT_TRUE(s.Ok()) << s.Error();
    QV_VarParam& element = s.Var(k.element);
    const double given = element.Real();
    JTValue value;
    value.SetReal(k.value);
    ASSERT_EQ(element.AssignUser(value), 0);
    std::vector<double> values;
    EXPECT_LT(s.Residuals(values), 0);
    EXPECT_LT(s.Jacobian(values), 0);
    EXPECT_TRUE(s.HasMessage(k.refusal));
    value.SetReal(given);
    ASSERT_EQ(element.AssignUser(value), 0);
    EXPECT_GE(s.Residuals(values), 0);
    EXPECT_GE(s.Jacobian(values), 0);
  }
}

// A flash of an enclosing model's stream names its composition by its path.
TEST(CompositionSum, AFlashInsideAModelNamesItsCompositionsPath) {
  using Stage = flashtest::TwoPhaseStage<QV_PROPS_FLASH2_EXT>;
  qvtest::RegisterModel("COMPOSITION_SUM_STAGE", &Stage::Make);
  json flash = Example("flash2-hydrocarbons-tp");
  flash["model"] = "PROPS_FLASH2_EXT";
  json stage = flashtest::StageCase(flash, Stage::Lent());
  {
    qvtest::ModelSystem s("COMPOSITION_SUM_STAGE", stage);
    EXPECT_TRUE(s.Ok()) << s.Error();
  }
  stage["fix"]["FLASH.Z"] = Summing(stage["fix"]["FLASH.Z"], 0.6);
  qvtest::ModelSystem s("COMPOSITION_SUM_STAGE", stage);
  EXPECT_FALSE(s.Ok());
  EXPECT_TRUE(s.HasMessage("FLASH: the fixed composition FLASH.Z sums to 0.6, not 1")) << s.Error();
}

// The liquid splits refuse their fixed feed as the flashes do.
TEST(CompositionSum, LiquidSplitsRefuseAFixedFeedOffOne) {
  for (const char* example :
       {"props_lle_water_aromatics", "props_lwe_water_aromatics", "props_lwe_water_aromatics-local"}) {
    for (const double sum : {0.6, 1.5}) {
      SCOPED_TRACE(std::string(example) + " sum " + std::to_string(sum));
      json c = Example(example);
      c["fix"]["Z"] = Summing(c["fix"]["Z"], sum);
      ExpectRefused(c, "Z", sum < 1.0 ? "0.6" : "1.5");
    }
  }
}

}  // namespace
}  // namespace compositionsum
