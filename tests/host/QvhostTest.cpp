// The program qvhost: its commands, their JSON, and the error exits with
// their one line on standard error. The example cases are solved and their
// Jacobians checked through the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "identity/ModelExports.h"
#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"
#include "qvhost/Loader.h"
#include "support/Harness.h"
#include "support/ReadmeCases.h"

namespace {

struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Beside(const std::string& name) { return std::string(qvhost::Loader::ProgramDirectory()) + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What qvhost wrote: its streams are text, with Windows line ends there.
std::string ReadText(const std::string& path) {
  std::string text = ReadFile(path);
  std::string::size_type at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
  return text;
}

// A file name of this test's own, beside the program.
std::string Scratch(const std::string& ending) {
  static int counter = 0;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return Beside(std::string("qvhost-test-") + qvtest::ProcessTag() + "-" + test->test_suite_name() + "-" +
                test->name() + "-" + std::to_string(++counter) + ending);
}

// Runs qvhost (beside the test program) with `arguments`.
// Standard output goes to `outPath` when given (a device, say).
HostRun RunHost(const std::vector<std::string>& arguments, const std::string& outPath = "") {
  std::vector<std::string> argv;
  // Under an emulator that runs only the program it is given, qvhost too.
  const char* emulator = std::getenv("QV_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') argv.push_back(emulator);
  argv.push_back(Beside(std::string("qvhost") + qvcompat::ProgramSuffix()));
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::string out = outPath.empty() ? Scratch(".out") : outPath;
  const std::string err = Scratch(".err");
  HostRun run;
  run.status = qvcompat::RunProcess(argv, out, err);
  if (outPath.empty()) {
    run.out = ReadText(out);
    std::remove(out.c_str());
  }
  run.err = ReadText(err);
  std::remove(err.c_str());
  // No status is no answer of qvhost's: a failure says so, and how much it
  // wrote (none: it never ran), rather than showing an empty standard error.
  if (run.status == -1)
    run.err += "(no exit status: " + qvcompat::RunProcessFailure() + "; standard output held " +
               std::to_string(run.out.size()) + " bytes)";
  return run;
}

std::string Library(const char* base) { return Beside(base) + qvcompat::ModuleSuffix(); }
std::string Example(const char* name) { return Beside(std::string("examples/") + name); }

std::vector<std::string>& CaseFiles() {
  static std::vector<std::string> files;
  return files;
}

// A case file written for one test, removed after it.
std::string CaseFile(const std::string& text) {
  std::string path = Scratch(".json");
  std::ofstream(path, std::ios::binary) << text;
  CaseFiles().push_back(path);
  return path;
}

class QvHostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& path : CaseFiles()) std::remove(path.c_str());
    CaseFiles().clear();
  }
};

TEST_F(QvHostTest, InfoInitialisesTheLibraryBesideTheProgram) {
  HostRun run = RunHost({"info"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json info = nlohmann::json::parse(run.out);
  std::string library = info["library"];
  std::string expected_end = std::string("qvmodels") + qvcompat::ModuleSuffix();
  EXPECT_EQ(library.substr(library.size() - expected_end.size()), expected_end);
  EXPECT_TRUE(info["record_empty_at_load"].get<bool>());
  EXPECT_TRUE(info["initialized"].get<bool>());
  EXPECT_EQ(info["record"]["version"], 3);
  EXPECT_TRUE(info["record"]["sink_is_host"].get<bool>());
  EXPECT_TRUE(info["record"]["handler_is_host"].get<bool>());
  const nlohmann::json entry_points = {"ZDInitialize", "GetDLLInitializationData", "RegisterDummyOptionsHandler",
                                       "JtPrint"};
  EXPECT_EQ(info["entry_points"], entry_points);

  HostRun explicit_path = RunHost({"info", "--library", Library("qvmodels"), "--record-version", "1"});
  ASSERT_EQ(explicit_path.status, 0) << explicit_path.err;
  EXPECT_EQ(nlohmann::json::parse(explicit_path.out)["record"]["version"], 1);
}

TEST_F(QvHostTest, DemoMessageGoesThroughTheSink) {
  HostRun run = RunHost({"demo-message"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json demo = nlohmann::json::parse(run.out);
  const nlohmann::json lines = {"Model FLASH2: 42 equations, residual norm 1.250e-09", "Check \"FEED STREAM\" settings",
                                "then run again (42% done)"};
  EXPECT_EQ(demo["lines"], lines);
  EXPECT_EQ(demo["severities"], nlohmann::json::parse("[0, 1]"));
  EXPECT_EQ(demo["results"], nlohmann::json::parse("[1, 2]"));
}

// The export table read from the file names exactly the library's own
// catalogue of models: the structures apart, and the parts of models (which
// reach an enclosing model's properties) apart from the models a case runs.
TEST_F(QvHostTest, ListNamesEveryModelTheLibraryExports) {
  HostRun run = RunHost({"list"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json list = nlohmann::json::parse(run.out);
  std::vector<std::string> expected, structures;
  for (int i = 0; i < qv::ModelCount(); ++i) {
    expected.push_back(qv::ModelName(i));
    if (qv::ModelIsStructure(i)) structures.push_back(qv::ModelName(i));
  }
  std::sort(expected.begin(), expected.end());
  std::sort(structures.begin(), structures.end());
  EXPECT_EQ(list["structures"].get<std::vector<std::string>>(), structures);
  std::vector<std::string> listed;
  for (const char* kind : {"models", "parts", "structures"})
    for (const std::string& name : list[kind].get<std::vector<std::string>>()) listed.push_back(name);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  const std::vector<std::string> models = list["models"].get<std::vector<std::string>>();
  for (const char* model : {"FENNIXFEED", "FENNIXPRODUCT", "SIGNALSELECTOR", "PROPS_FLASH2", "KORRXNCONTAINER"})
    EXPECT_NE(std::find(models.begin(), models.end(), model), models.end()) << model;
  const std::vector<std::string> parts = list["parts"].get<std::vector<std::string>>();
  // Parts: those that reach an enclosing model, and the classes "choose"
  // links into one, which alone have no equations.
  for (const char* part : {"PROPS_FLASH2_EXT", "CALCCONC", "POWERLAWRXNRATE", "KORRXNMODEL", "KORRXNBASEMODEL",
                           "KORRXNCFGMODEL", "KORRXNBASECFGMODEL"}) {
    EXPECT_NE(std::find(parts.begin(), parts.end(), part), parts.end()) << part;
    EXPECT_EQ(std::find(models.begin(), models.end(), part), models.end()) << part;
  }

  // A library that is no model library (no initialisation entry) is refused,
  // not listed as one without models.
  for (const char* other : {"orvexp", "gpp"}) {
    HostRun platform = RunHost({"list", "--library", Library(other)});
    EXPECT_EQ(platform.status, 1) << other;
    EXPECT_EQ(platform.out, "");
    EXPECT_NE(platform.err.find("is not a model library"), std::string::npos) << platform.err;
  }
}

TEST_F(QvHostTest, RunSolvesTheExamples) {
  struct Case {
    const char* file;
    int equations;
    std::vector<std::pair<nlohmann::json::json_pointer, double>> values;
  };
  using P = nlohmann::json::json_pointer;
  const Case cases[] = {
      // Signal 2 of 3 selected (2.3 is within 0.4 of 2).
      {"signal-selector.json", 4, {{P("/OUTPUT_"), 4.2}, {P("/SIG/1"), 0.0}, {P("/SIG/2"), 4.2}, {P("/SIG/3"), 0.0}}},
      // 2.5 is halfway: no signal, the output 0.
      {"signal-selector-none.json", 5, {{P("/OUTPUT_"), 0.0}, {P("/SIG/2"), 0.0}, {P("/SIG/3"), 0.0}}},
      // 3600 kmol/hr, 25 C, 1 bar, -0.1 GJ/kmol: 1 kmol/s, 298.15 K, 1e5 Pa, -1e8 J/kmol.
      {"fennix-product.json",
       8,
       {{P("/EXPORT/F"), 1.0},
        {P("/EXPORT/T"), 298.15},
        {P("/EXPORT/P"), 1e5},
        {P("/EXPORT/H"), -1e8},
        {P("/EXPORT/V"), 0.018},
        {P("/EXPORT/Z/Methanol"), 0.2}}},
      // Only Methanol and Ethanol are carried by both ports.
      {"fennix-product-lists.json",
       7,
       {{P("/EXPORT/F"), 120.0 / 3600.0},
        {P("/EXPORT/T"), 353.15},
        {P("/EXPORT/P"), 2.5e5},
        {P("/EXPORT/Z/Methanol"), 0.3},
        {P("/EXPORT/Z/Ethanol"), 0.2},
        {P("/EXPORT/Z/Acetone"), 0.0}}},
      // 273.15 K and 101325 Pa: 0 C and 1.01325 bar.
      {"fennix-feed.json",
       7,
       {{P("/FEED/F"), 1800.0},
        {P("/FEED/T"), 0.0},
        {P("/FEED/P"), 1.01325},
        {P("/FEED/H"), -0.0025},
        {P("/FEED/Z/Oxygen"), 0.21}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HostRun run = RunHost({"run", Example(c.file)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    nlohmann::json result = nlohmann::json::parse(run.out);
    EXPECT_TRUE(result["converged"].get<bool>());
    EXPECT_EQ(result["equations"], c.equations);
    EXPECT_EQ(result["unknowns"], c.equations);
    EXPECT_LE(result["residual_norm"].get<double>(), qvhost::NewtonOptions().residualTolerance);
    EXPECT_GE(result["iterations"].get<int>(), 1);
    // A norm at the start and after each iteration, the last one reported.
    ASSERT_EQ(result["history"].size(), result["iterations"].get<std::size_t>() + 1);
    EXPECT_EQ(result["history"].back(), result["residual_norm"]);
    EXPECT_EQ(result["solved"].size(), result["unknowns"].get<std::size_t>());
    for (const auto& value : c.values)
      EXPECT_NEAR(result["variables"].at(value.first).get<double>(), value.second, 1e-9 * (1 + std::fabs(value.second)))
          << value.first.to_string();
  }
  // Units where the type catalogue gives them; the export side has none.
  nlohmann::json units = nlohmann::json::parse(RunHost({"run", Example("fennix-product.json")}).out)["units"];
  EXPECT_EQ(units["PROD"]["T"], "C");
  EXPECT_EQ(units["PROD"]["F"], "kmol/hr");
  EXPECT_EQ(units["PROD"]["Z"]["Water"], "kmol/kmol");
  EXPECT_FALSE(units.contains("EXPORT"));
}

// Every shipped example passes with the defaults, at its start point; the
// rows of procedures without derivatives are marked as forward differences.
TEST_F(QvHostTest, CheckJacobianPassesOnEveryExample) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Beside("examples")))
    if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 14u);
  int differenced = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    HostRun run = RunHost({"run", Example(file.c_str()), "--check-jacobian"});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json check = nlohmann::json::parse(run.out);
    EXPECT_TRUE(check["passed"].get<bool>());
    EXPECT_LE(check["worst_error"].get<double>(), std::max(1e-6, check["allowance"].get<double>()));
    EXPECT_EQ(check["tolerance"], 1e-6);
    EXPECT_EQ(check["checked"].get<std::string>().find("the Jacobian at the case's start point, not solved"), 0u);
    EXPECT_EQ(check.count("converged"), 0u);
    ASSERT_EQ(check["rows"].size(), check["equations"].get<std::size_t>());
    for (const nlohmann::json& row : check["rows"]) {
      EXPECT_TRUE(row["passed"].get<bool>()) << row.dump();
      differenced += row["forward_differences"].get<bool>();
    }
  }
  EXPECT_GT(differenced, 0);
  HostRun run = RunHost({"run", Example("signal-selector.json"), "--check-jacobian"});
  nlohmann::json rows = nlohmann::json::parse(run.out)["rows"];
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["name"], "QV_Eqn1|QV_Eqn2");
  EXPECT_EQ(rows[3]["name"], "QV_Eqn3");

  // The raw difference is shown beside its allowance, never netted: at any
  // tolerance a row passes only within one of them.
  for (const char* file : {"signal-selector.json", "flash2-hydrocarbons-tp-local.json"}) {
    SCOPED_TRACE(file);
    HostRun tight = RunHost({"run", Example(file), "--check-jacobian", "--tolerance", "1e-30"});
    nlohmann::json check = nlohmann::json::parse(tight.out);
    bool shown = false;
    for (const nlohmann::json& row : check["rows"]) {
      const double error = row["worst_error"].get<double>(), allowance = row["allowance"].get<double>();
      EXPECT_EQ(row["passed"].get<bool>(), error <= std::max(1e-30, allowance)) << row.dump();
      shown = shown || error > 0;
    }
    EXPECT_TRUE(shown) << "a difference of rounding shows";
    EXPECT_EQ(tight.status, check["passed"].get<bool>() ? 0 : 1);
  }
}

// A failure says why on standard error: an unknown component when the case
// is read, the routine's reason when an evaluation fails; a point that
// could not be evaluated has no residual norm.
TEST_F(QvHostTest, FailuresSayWhy) {
  HostRun typo = RunHost({"run", CaseFile(R"({"model": "PROPS_VAPOR", "components": ["Nitrogen", "Oxygn"]})")});
  EXPECT_EQ(typo.status, 1);
  EXPECT_EQ(typo.out, "");
  EXPECT_EQ(typo.err.find("qvhost: case: components: unknown component Oxygn; the routines know WATER, "), 0u)
      << typo.err;

  // No routine libraries where the host is told to look.
  HostRun missing = RunHost({"run", Example("props_vapor_air.json"), "--routines", Beside("examples")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("qvhost: not converged: Residuals of PROPS_VAP_ENTR failed (result -11): Routine "),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("the library cannot be loaded"), std::string::npos) << missing.err;
  nlohmann::json result = nlohmann::json::parse(missing.out);
  EXPECT_EQ(result["stop"], "evaluation");
  EXPECT_TRUE(result["residual_norm"].is_null());

  // A pre-call that fails for want of its routine library says which and why
  // on standard error, not only in the JSON messages.
  HostRun precall = RunHost({"run", Example("bub2-hydrocarbons-local.json"), "--routines", Beside("examples")});
  EXPECT_EQ(precall.status, 1);
  EXPECT_NE(precall.err.find("the pre-call notification of "), std::string::npos) << precall.err;
  EXPECT_NE(precall.err.find("of library \"QVPropMod\" cannot be used: the library cannot be loaded"),
            std::string::npos)
      << precall.err;
  // No point was evaluated: no norm, and no history.
  result = nlohmann::json::parse(precall.out);
  EXPECT_TRUE(result["residual_norm"].is_null());
  EXPECT_EQ(result["history"], nlohmann::json::array());

  // A routine that fails on a composition of zeros says so, naming it.
  nlohmann::json flash = nlohmann::json::parse(ReadFile(Example("flash2-hydrocarbons-tp.json")));
  for (auto& x : flash["guess"]["X"]) x = 0.0;
  HostRun zeros = RunHost({"run", CaseFile(flash.dump())});
  EXPECT_EQ(zeros.status, 1);
  EXPECT_NE(zeros.err.find("failed (failure flag 1, call type 4): its input X is a composition that sums to 0: "
                           "give it fractions that sum to 1"),
            std::string::npos)
      << zeros.err;

  // A unit slip (P in Pa, an export flow of 1e15 kmol/s) is named first
  // where the solve fails, however it fails.
  nlohmann::json pascal = nlohmann::json::parse(ReadFile(Example("flash2-hydrocarbons-tp.json")));
  pascal["fix"]["P"] = 101325.0;
  nlohmann::json feed = nlohmann::json::parse(ReadFile(Example("fennix-feed.json")));
  feed["fix"]["EXPORT"]["F"] = 1e15;
  for (const auto& [document, named] :
       {std::make_pair(pascal, std::string("P 1.013e+05 bar (its type's typical 1.000e+00)")),
        std::make_pair(feed, std::string("EXPORT.F 1.000e+15 (its type's typical 1.000e+00); check their units"))}) {
    HostRun slip = RunHost({"run", CaseFile(document.dump())});
    EXPECT_EQ(slip.status, 1);
    EXPECT_NE(slip.err.find("qvhost: not converged: fixed values far beyond their types' typical sizes: " + named),
              std::string::npos)
        << slip.err;
    EXPECT_EQ(slip.err.find("EXPORT.P"), std::string::npos) << slip.err;
  }
}

// The README's indented JSON blocks: each case (a block with "model"),
// with the block after it when that one shows part of what the case prints.
struct ReadmeCase {
  nlohmann::json document;
  nlohmann::json prints;
};

std::vector<ReadmeCase> ReadmeCases() {
  std::stringstream readme(ReadFile(std::string(QV_SOURCE_DIR) + "/README.md"));
  std::vector<std::string> blocks;
  std::string line, block;
  while (std::getline(readme, line)) {
    if (line.rfind("    ", 0) == 0) {
      block += line.substr(4) + "\n";
    } else if (!line.empty() || !block.empty()) {
      if (!block.empty() && block[0] == '{') blocks.push_back(block);
      block.clear();
    }
  }
  if (!block.empty() && block[0] == '{') blocks.push_back(block);
  std::vector<ReadmeCase> cases;
  for (const std::string& text : blocks) {
    nlohmann::json parsed = nlohmann::json::parse(text);
    if (parsed.contains("model"))
      cases.push_back({parsed, nullptr});
    else if (!cases.empty())
      cases.back().prints = parsed;
  }
  return cases;
}

// The README's reaction case with the shift WGS and the methanol synthesis.
nlohmann::json ReadmeShiftCase() {
  for (const ReadmeCase& r : ReadmeCases())
    if (r.document["model"] == "KORRXNCONTAINER" && r.document.dump().find("\"WGS\"") != std::string::npos)
      return r.document;
  return nullptr;
}

// Half a unit in the last digit a number shows, as the shortest text that
// reads back as it (a trailing zero the reader drops is not counted).
double HalfLastDigit(double x) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
    if (std::strtod(text, nullptr) == x) {
      const int exponent = std::atoi(std::strchr(text, 'e') + 1);
      return 0.5 * std::pow(10.0, exponent - (digits - 1)) * (1 + 1e-9);
    }
  }
  return 0.0;
}

// Every value `shown` holds is in `actual`: numbers to the digits shown.
void ExpectShown(const nlohmann::json& shown, const nlohmann::json& actual, const std::string& path) {
  if (shown.is_object()) {
    for (const auto& item : shown.items()) {
      ASSERT_TRUE(actual.is_object() && actual.contains(item.key())) << path << "." << item.key();
      ExpectShown(item.value(), actual[item.key()], path + "." + item.key());
    }
  } else if (shown.is_number_float()) {
    ASSERT_TRUE(actual.is_number()) << path;
    EXPECT_NEAR(actual.get<double>(), shown.get<double>(), HalfLastDigit(shown.get<double>())) << path;
  } else {
    EXPECT_EQ(actual, shown) << path;
  }
}

// The README's account of a state in one phase on the local path: nitrogen
// and oxygen at 25 C stall with the absent liquid's density at its bound;
// widened as the stop says, the local path converges too; the rigorous path
// converges at once from the procedure form's answer.
TEST_F(QvHostTest, OnePhaseSupercriticalStallsOnlyOnTheLocalPath) {
  nlohmann::json c = {{"model", "PROPS_FLASH2"},
                      {"components", {"NITROGEN", "OXYGEN"}},
                      {"fix", {{"T", 25.0}, {"P", 1.0}, {"Z", {{"NITROGEN", 0.5}, {"OXYGEN", 0.5}}}}}};
  HostRun local = RunHost({"run", CaseFile(c.dump())});
  EXPECT_EQ(local.status, 1);
  nlohmann::json stalled = nlohmann::json::parse(local.out);
  EXPECT_EQ(stalled["stop"], "stalled");
  // Where a stall comes turns on the math library's last bits: the count
  // the README gives is this build's own.
#if defined(__linux__) && defined(__x86_64__)
  if (std::getenv("QV_LASTBIT") == nullptr) {
    EXPECT_EQ(stalled["iterations"], 28);
  }
#endif
  EXPECT_LT(stalled["iterations"].get<int>(), 50);
  EXPECT_NE(stalled["error"].get<std::string>().find("RHOL at its upper bound"), std::string::npos);
  // The stop's advice: the bound widened, the local path reaches its answer.
  nlohmann::json widened = c;
  widened["bounds"] = {{"RHOL", {nullptr, 50000.0}}};
  HostRun wide = RunHost({"run", CaseFile(widened.dump())});
  ASSERT_EQ(wide.status, 0) << wide.err;
  nlohmann::json reached = nlohmann::json::parse(wide.out);
  EXPECT_EQ(reached["iterations"], 2);
  EXPECT_EQ(reached["variables"]["VF"], 1.0);
  c["set"] = {{"PROPMODE", "Rigorous"}};
  HostRun rigorous = RunHost({"run", CaseFile(c.dump())});
  ASSERT_EQ(rigorous.status, 0) << rigorous.err;
  nlohmann::json solved = nlohmann::json::parse(rigorous.out);
  EXPECT_TRUE(solved["converged"].get<bool>());
  EXPECT_EQ(solved["iterations"], 1);
  EXPECT_EQ(solved["start"]["from"], "Procedure");
}

TEST_F(QvHostTest, EveryCaseOfTheReadmeSolvesAsShown) {
  const std::vector<ReadmeCase> cases = ReadmeCases();
  ASSERT_FALSE(cases.empty());
  for (const ReadmeCase& c : cases) {
    SCOPED_TRACE(c.document.dump());
    HostRun run = RunHost({"run", CaseFile(c.document.dump())});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json result = nlohmann::json::parse(run.out);
    EXPECT_TRUE(result["converged"].get<bool>());
    if (!c.prints.is_null()) ExpectShown(c.prints, result, "");
  }
}

// Two cases share one configuration: "structures" names a file beside the
// case, and each solves to the rates of the README's case.
#if !defined(_WIN32)
// A case run through a link from another folder takes its structures file
// from beside the real case, and not from beside the link.
TEST_F(QvHostTest, ACaseThroughALinkFindsItsStructuresBesideItself) {
  nlohmann::json c = ReadmeShiftCase();
  ASSERT_TRUE(c.is_object());
  const std::string shared = CaseFile(c["structures"].dump());
  c["structures"] = shared.substr(shared.find_last_of("/\\") + 1);
  const std::string real = CaseFile(c.dump());
  const std::filesystem::path elsewhere = std::filesystem::path(Scratch(".d"));
  std::filesystem::create_directory(elsewhere);
  const std::filesystem::path link = elsewhere / "case.json";
  std::error_code failed;
  std::filesystem::create_symlink(std::filesystem::absolute(real), link, failed);
  if (failed) {
    std::filesystem::remove_all(elsewhere);
    GTEST_SKIP() << "no symbolic link here: " << failed.message();
  }
  HostRun run = RunHost({"run", link.string()});
  std::filesystem::remove_all(elsewhere);
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_NEAR(result["variables"]["IRXNMODEL"]["RATE"]["WGS"].get<double>(), 0.0116910228541575, 1e-12);
}
#endif

TEST_F(QvHostTest, CasesShareAConfigurationFile) {
  nlohmann::json c = ReadmeShiftCase();
  ASSERT_TRUE(c.is_object());
  const std::string shared = CaseFile(c["structures"].dump());
  c["structures"] = shared.substr(shared.find_last_of("/\\") + 1);
  for (int i = 0; i < 2; ++i) {
    HostRun run = RunHost({"run", CaseFile(c.dump())});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json result = nlohmann::json::parse(run.out);
    EXPECT_NEAR(result["variables"]["IRXNMODEL"]["RATE"]["WGS"].get<double>(), 0.0116910228541575, 1e-12);
  }
}

TEST_F(QvHostTest, HelpAndVersion) {
  for (const char* asked : {"help", "--help"}) {
    HostRun run = RunHost({asked});
    EXPECT_EQ(run.status, 0) << asked;
    EXPECT_EQ(run.out.find("usage: qvhost info"), 0u) << run.out;
    EXPECT_NE(run.out.find("--check-jacobian compares the Jacobian"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  HostRun version = RunHost({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.find("qvhost "), 0u) << version.out;
}

// A fixed composition that does not sum to 1 is solved as given, with a
// warning in the result and on standard error; so are a model's warnings.
TEST_F(QvHostTest, WarningsGoToTheResultAndStandardError) {
  const std::string air = R"({"model": "PROPS_VAPOR", "components": ["Nitrogen", "Oxygen"],
      "globals": {"GLOBALPROPMODE": "Rigorous"}, "fix": {"T": 25.0, "P": 1.0, "Y": {"Nitrogen": 0.79, "Oxygen": )";
  HostRun off = RunHost({"run", CaseFile(air + "0.2}}}")});
  ASSERT_EQ(off.status, 0) << off.err;
  nlohmann::json result = nlohmann::json::parse(off.out);
  EXPECT_EQ(result["warnings"], nlohmann::json({"the fixed composition Y sums to 0.99, not 1"}));
  EXPECT_EQ(off.err, "qvhost: warning: the fixed composition Y sums to 0.99, not 1\n");

  HostRun whole = RunHost({"run", CaseFile(air + "0.21}}}")});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(nlohmann::json::parse(whole.out)["warnings"], nlohmann::json::array());
  EXPECT_EQ(whole.err, "");

  // A model's own warnings go the same ways, whether the case solves or not:
  // an equilibrium constant on another basis, free water named by another
  // component.
  nlohmann::json keq = nlohmann::json::parse(ReadFile(Example("reaction-keq-shift.json")));
  keq["structures"]["IRXNCFG"]["set"]["ACTIVECONCTYPE"]["1,2"] = "Mass fraction";
  nlohmann::json decanter = nlohmann::json::parse(ReadFile(Example("flash2w-water-alkanes-tp.json")));
  decanter["set"]["WATERID"] = "N-HEXANE";
  const std::pair<nlohmann::json, std::string> models[] = {
      {keq,
       "reaction GIBBS300: KEQ from Gibbs energies (1 bar) meets the basis \"Mass fraction\", off by a factor of the "
       "molecular weights and the state; use \"Fugacity\" or a correlation"},
      {decanter,
       "Model PROPS_FLASH2W: WATERID \"N-HEXANE\" is not water; the free-water liquid holds it with water's "
       "properties (MWW and the water routines)"}};
  for (const auto& model : models) {
    SCOPED_TRACE(model.second);
    HostRun run = RunHost({"run", CaseFile(model.first.dump())});
    const std::vector<std::string> warnings = nlohmann::json::parse(run.out)["warnings"];
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), model.second), warnings.end());
    EXPECT_NE(run.err.find("qvhost: warning: " + model.second + "\n"), std::string::npos) << run.err;
  }
}

// A root that is not the stable state, solved again, is said to come from
// what started it: the case's start values beside the host's start.
TEST_F(QvHostTest, AnUnstableRootNamesWhatStartedIt) {
  const std::string dew = R"({"model": "PROPS_DEW2", "components": ["N-HEXANE", "WATER"],
      "set": {"PROPMODE": "Rigorous"}, "fix": {"P": 1.01325, "Y": {"N-HEXANE": 0.5, "WATER": 0.5}},
      "guess": {"X": {"N-HEXANE": 0.99, "WATER": 0.01})";
  const std::pair<std::string, std::string> starts[] = {
      {dew + "}}",
       "the case's start values and the start from the two-phase flash at VF 1 led there; solved again from the "
       "two-phase flash at VF 1"},
      {dew + R"(, "T": 70.0}})",
       "the case's start values and the start from the routines' incipient phase led there; solved again from the "
       "two-phase flash at VF 1"},
  };
  for (const auto& [text, said] : starts) {
    SCOPED_TRACE(said);
    HostRun run = RunHost({"run", CaseFile(text)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> warnings = nlohmann::json::parse(run.out)["warnings"];
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("the solve reached a root that is not the stable state (a liquid would form", 0), 0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("): " + said), std::string::npos) << warnings[0];
  }
}

// A converged answer warns of the case's values that make it mean little:
// a rate left 0 by a default, a value far beyond its type's size, a
// temperature beyond the routines' data.
TEST_F(QvHostTest, ConvergedAnswersWarnOfValuesThatMakeThemMeanLittle) {
  nlohmann::json reaction;
  for (const ReadmeCase& r : ReadmeCases())
    if (reaction.is_null() && r.document["model"] == "KORRXNCONTAINER") reaction = r.document;
  ASSERT_TRUE(reaction.is_object());
  nlohmann::json noRateConstant = reaction, noCoefficients = reaction, joules = reaction;
  noRateConstant["structures"]["IRXNCFG"]["fix"]["RXNPARAM"]["MEOH"].erase("PRE_EXP");
  noCoefficients["structures"]["IRXNCFG"]["fix"].erase("CSTOICH");
  joules["structures"]["IRXNCFG"]["fix"]["RXNPARAM"]["MEOH"]["ACT_ENERGY"] = 70000.0;
  nlohmann::json hot = nlohmann::json::parse(ReadFile(Example("props_lwe_water_aromatics.json")));
  hot["fix"]["T"] = 5000.0;
  nlohmann::json deep = {{"model", "PROPS_BUB2"},
                         {"components", {"BENZENE", "TOLUENE"}},
                         {"fix", {{"P", 1500.0}, {"X", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}};
  nlohmann::json boiling = nlohmann::json::parse(ReadFile(Example("props_lle_water_aromatics.json")));
  boiling["fix"]["T"] = 95.0;
  const std::pair<nlohmann::json, std::string> cases[] = {
      {noRateConstant,
       "reaction MEOH: PRE_EXP was left at its default 0, so its rate constant and its RATE are 0: fix "
       "IRXNCFG.RXNPARAM.MEOH.PRE_EXP"},
      {noCoefficients,
       "reaction MEOH: every coefficient CSTOICH(phase, component).COEF(MEOH) was left at its default 0, so it "
       "changes no species' rate (COMPRATE): fix them under the configuration's \"fix\""},
      {joules,
       "fixed values far beyond their types' typical sizes: IRXNCFG.RXNPARAM.MEOH.ACT_ENERGY 7.000e+04 GJ/kmol (its "
       "type's typical 1.000e+00); check their units"},
      {hot,
       "fixed temperatures outside the routines' data for these components (-223.15 to 726.85 C), where their "
       "properties are extrapolated: T 5000 C"},
      {deep,
       "solved temperatures outside the routines' data for these components (-223.15 to 726.85 C), where their "
       "properties are extrapolated: T 914.5"},
      {boiling, "a vapour would form: tangent-plane distance -"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    HostRun run = RunHost({"run", CaseFile(c.first.dump())});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json result = nlohmann::json::parse(run.out);
    EXPECT_TRUE(result["converged"].get<bool>());
    bool warned = false;
    for (const std::string warning : result["warnings"]) warned = warned || warning.find(c.second) == 0;
    EXPECT_TRUE(warned) << result["warnings"].dump();
    EXPECT_NE(run.err.find("qvhost: warning: " + c.second), std::string::npos) << run.err;
  }
  // The case as the README gives it warns of nothing; its variables are the
  // solve's and the case's, the defaults no equation uses only named.
  HostRun plain = RunHost({"run", CaseFile(reaction.dump())});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  nlohmann::json vapour;
  for (const ReadmeCase& r : ReadmeCases())
    if (vapour.is_null() && r.document["model"] == "PROPS_VAPOR") vapour = r.document;
  HostRun air = RunHost({"run", CaseFile(vapour.dump())});
  nlohmann::json result = nlohmann::json::parse(air.out);
  EXPECT_EQ(result["unused"], nlohmann::json({"DSID", "ZMOMC", "SMOMC"}));
  EXPECT_FALSE(result["variables"].contains("DSID"));
  EXPECT_TRUE(result["variables"].contains("RHO"));
}

// A failed solve's last line names the case's own fault before what the
// solve made of it.
TEST_F(QvHostTest, FailedSolvesNameTheirCauseFirst) {
  nlohmann::json twice = nlohmann::json::parse(ReadFile(Example("flash2-hydrocarbons-tp.json")));
  nlohmann::json none = twice;
  for (auto& z : twice["fix"]["Z"]) z = 2 * z.get<double>();
  for (auto& z : none["fix"]["Z"]) z = 0.0;
  nlohmann::json hot = nlohmann::json::parse(ReadFile(Example("flash2-hydrocarbons-ph.json")));
  hot["fix"]["H"] = 5.0;
  nlohmann::json cold = hot;
  cold["fix"]["H"] = -5.0;
  // An irreversible rate fixed below 0 with CO's fraction free: the stop
  // names that no such rate exists before where the solve was held.
  nlohmann::json backwards = qvtest::ReadmeReactionCase();
  backwards["fix"]["IRXNMODEL"]["Z"].erase("Vapor,CARBON-MONOXIDE");
  backwards["fix"]["IRXNMODEL"]["RATE"] = {{"MEOH", -0.01}};
  const std::pair<nlohmann::json, std::string> cases[] = {
      {backwards,
       "qvhost: not converged: reaction MEOH is irreversible (REVERSIBLE \"No\"): its rate never lies below 0, and "
       "IRXNMODEL.RATE.MEOH is fixed at -0.01: fix it at 0 or above, or make the reaction reversible (REVERSIBLE "
       "\"Yes\") to run it backwards; "},
      {twice,
       "qvhost: SetUpEquations of PROPS_FLASH2 failed (result -2): Model PROPS_FLASH2: the fixed composition Z sums "
       "to 2, not 1; give fractions that sum to 1"},
      {none,
       "qvhost: SetUpEquations of PROPS_FLASH2 failed (result -2): Model PROPS_FLASH2: the fixed composition Z sums "
       "to 0, not 1; give fractions that sum to 1"},
      {hot,
       "qvhost: not converged: the fixed H 5 GJ/kmol is above what the model reaches within the routines' data for "
       "these components (from T -223.15 C to 726.85 C, H runs from -0.0425488 to 0.156315 GJ/kmol); give an H "
       "within that range; "},
      {cold,
       "qvhost: not converged: the fixed H -5 GJ/kmol is below what the model reaches within the routines' data for "
       "these components (from T -223.15 C to 726.85 C, "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    HostRun run = RunHost({"run", CaseFile(c.first.dump())});
    EXPECT_EQ(run.status, 1);
    const std::size_t last = run.err.rfind("qvhost: ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(run.err.find(c.second, last), last) << run.err;
  }
}

// Each error: one line on standard error, nothing on standard output, and a
// non-zero status.
// One reaction on a water-based basis with no water among the components.
const char* const kMolalityWithoutWater =
    R"({"model": "KORRXNCONTAINER", "components": ["CARBON-MONOXIDE", "HYDROGEN", "METHANOL"],
 "structures": {"IRXNCFG": {"class": "KORRXNCFG",
   "set": {"RXNSET": ["MEOH"], "NCLS": 1, "NCONCTYPE": 1, "RXNLIST": {"1": "MEOH"}, "ACTIVECLS": {"1": "PowerLaw"},
           "RXNCLS": {"MEOH,1": 1, "MEOH,2": 1}, "ACTIVECONCTYPE": {"1,1": "Vapor", "1,2": "Molality"},
           "CLSCONCTYPE": {"1": 1}, "RXNCONCTYPE": {"MEOH": 1},
           "RXNPARAM": {"MEOH": {"ACTIVECOMPS": ["CARBON-MONOXIDE", "HYDROGEN"], "REACTANTS": ["CARBON-MONOXIDE", "HYDROGEN"], "PRODUCTS": ["METHANOL"]}},
           "CSTOICH": {"Vapor,CARBON-MONOXIDE": {"ACTIVERXN": ["MEOH"]}, "Vapor,HYDROGEN": {"ACTIVERXN": ["MEOH"]}, "Vapor,METHANOL": {"ACTIVERXN": ["MEOH"]}}},
   "fix": {"RXNPARAM": {"MEOH": {"PRE_EXP": 0.0005, "ACT_ENERGY": 0.05}},
           "CSTOICH": {"Vapor,CARBON-MONOXIDE": {"COEF": {"MEOH": -1.0}}, "Vapor,HYDROGEN": {"COEF": {"MEOH": -2.0}}, "Vapor,METHANOL": {"COEF": {"MEOH": 1.0}}}}}},
 "choose": {"IRXNMODEL": "KORRXNMODEL", "IRXNCFGMODEL": "KORRXNCFGMODEL"},
 "set": {"IMAXCFGS": 1, "IRXNMODEL.ICFG": 1}})";

TEST_F(QvHostTest, ErrorsGiveOneLineAndAFailureStatus) {
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const std::string product = R"({"model": "FENNIXPRODUCT", "components": ["Water", "Methanol"])";
  // The README's shift case with one mistake a new user makes.
  const nlohmann::json reaction = ReadmeShiftCase();
  ASSERT_TRUE(reaction.is_object());
  auto mistaken = [&](const char* pointer, const nlohmann::json& value) {
    nlohmann::json c = reaction;
    const nlohmann::json::json_pointer at(pointer);
    if (value.is_null())
      c[at.parent_pointer()].erase(at.back());
    else
      c[at] = value;
    return CaseFile(c.dump());
  };
  // The README's first reaction without the reaction model's class (and
  // without any "choose").
  auto firstReaction = [&](bool noChoice) {
    nlohmann::json c;
    for (const ReadmeCase& r : ReadmeCases())
      if (c.is_null() && r.document["model"] == "KORRXNCONTAINER") c = r.document;
    if (noChoice)
      c.erase("choose");
    else
      c["choose"].erase("IRXNMODEL");
    return CaseFile(c.dump());
  };
#if defined(_WIN32)
  const char* const kSystemLibrary = "kernel32.dll";
#else
  const char* const kSystemLibrary = "libm.so.6";
#endif
  nlohmann::json murphreeLoose = nlohmann::json::parse(ReadFile(Example("flash2-hydrocarbons-murphree.json")));
  murphreeLoose["fix"].erase("YIN");
  const Case cases[] = {
      {{"info", "--library", Beside("nonexistent/qvmodels.so")}, "cannot load"},
      {{"demo-message", "--library", Beside("nonexistent/qvmodels.so")}, "cannot load"},
      {{"info", "--library", Library("orvexp")}, "no export ZDInitialize"},
      {{"info", "--record-version", "4"}, "refused the initialisation record (version 4)"},
      {{"info", "--record-version", "0"}, "refused"},
      {{"frobnicate"}, "unknown command"},
      {{"run"}, "run needs a case file"},
      {{"list", "--library", Example("signal-selector.json")}, "is not a shared library"},
      {{"run", Beside("nonexistent.json")}, "case: cannot read"},
      {{"run", CaseFile("{\"model\": ")}, "is not valid JSON"},
      {{"run", CaseFile("{\n  \"model\": \"X\",\n  \"set\": {1}\n}")},
       "is not valid JSON: line 3, column 11: syntax error"},
      {{"run", Beside("examples")}, "examples is a directory, not a regular file"},
      {{"run", Example("signal-selector.json"), "--library"}, "--library needs a value"},
      {{"run", Example("signal-selector.json"), "--routines", "--check-jacobian"}, "--routines needs a value"},
      {{"run", Example("signal-selector.json"), "--tolerance"}, "--tolerance needs a value"},
      {{"info", "--record-version"}, "--record-version needs a value"},
      {{"run", CaseFile(R"({"model": "NOSUCHMODEL"})")}, "case: model: unknown model NOSUCHMODEL"},
      {{"run", CaseFile(R"({"model": "../../bin/qvmodels"})")}, "case: model: unknown model ../../bin/qvmodels"},
      {{"run", CaseFile(product + R"(, "fix": {"PROD.Z.Nope": 1.0}})")}, "case: fix.PROD.Z.Nope: no such variable"},
      {{"run", CaseFile(product + R"(, "fix": {"PROD": {"Z": {"Water": "wet"}}}})")},
       "case: fix.PROD.Z.Water: needs a number"},
      {{"run", CaseFile(product + R"(, "set": {"FLASHTYPE": "Sideways"}})")},
       "case: set.FLASHTYPE: \"Sideways\" is not one of the valid values"},
      {{"run", CaseFile(product + "}")},
       "the system is not square: 7 equations, 14 unknowns; it is under-specified: fix 7 of its 14 free variables "
       "(PROD.F, PROD.T, PROD.P, PROD.H, PROD.V, EXPORT.F"},
      // Every free variable named, the model's own first: a Murphree stage's
      // entering vapour was hidden past the twelfth.
      {{"run", CaseFile(murphreeLoose.dump())},
       "fix 3 of its 23 free variables (LF, VF, VFR, H, HL, HV, RHOL, RHOV, MWL, MWV, RHOML, VFACTOR, LFACTOR, "
       "ZFACTOR, X.BENZENE, X.TOLUENE, X.N-HEXANE, Y.BENZENE, Y.TOLUENE, Y.N-HEXANE, YIN.BENZENE, YIN.TOLUENE, "
       "YIN.N-HEXANE)"},
      // A placed model the case chose no class for: the slot and the entry.
      {{"run", firstReaction(false)},
       "qvhost: IRXNMODEL holds the default class KORRXNBASEMODEL, which has no equations: \"choose\" names no class "
       "for it; choose one, as \"choose\": {\"IRXNMODEL\": \"KORRXNMODEL\"}\n"},
      {{"run", firstReaction(true)},
       "qvhost: IRXNCFGMODEL holds elements of the default class KORRXNBASECFGMODEL, which has no equations: "
       "\"choose\" names no class for it; choose one, as \"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}; "
       "IRXNMODEL holds the default class KORRXNBASEMODEL"},
      // A mistyped name of any kind is answered with the nearest names, or
      // with what there is.
      {{"run", Example("flash2-hydrocarbons-tpp.json")}, "; did you mean flash2-hydrocarbons-tp.json"},
      {{"run", CaseFile(R"({"model": "PROPS_VAPOR", "components": ["WATER"], "fixed": {}})")},
       "case: unknown key \"fixed\"; did you mean fix?"},
      {{"run", CaseFile(R"({"model": "PROPS_VAPOR", "components": ["WATER"], "fix": {"TEMP": 1.0}})")},
       "case: fix.TEMP: no such variable (the model has GLOBALPROPMODE, T, P, Y, H"},
      {{"run", mistaken("/choose/IRXNMODEL", "KORRXNMODL")},
       "case: choose.IRXNMODEL: unknown class KORRXNMODL; did you mean KORRXNMODEL?"},
      {{"run", mistaken("/structures/IRXNCFG/class", "KORRXNCF")},
       "case: structures.IRXNCFG: unknown structure class KORRXNCF; did you mean KORRXNCFG?"},
      // A part is run inside the model that holds it.
      {{"run", CaseFile(R"({"model": "KORRXNCFGMODEL", "components": ["WATER"]})")},
       "case: model: KORRXNCFGMODEL is a part of another model, not one a case runs by itself: KORRXNCONTAINER as "
       "IRXNCFGMODEL holds it; run KORRXNCONTAINER with \"choose\": {\"IRXNCFGMODEL\": \"KORRXNCFGMODEL\"}"},
      // The tolerance alone would change nothing.
      {{"run", Example("signal-selector.json"), "--tolerance", "1e-3"},
       "qvhost: --tolerance is the Jacobian check's tolerance: give it with --check-jacobian"},
      // A bare library name is a file here, not a search of the system's.
      {{"info", "--library", kSystemLibrary}, std::string(QV_WINDOWS ? ".\\" : "./") + kSystemLibrary},
      {{}, "qvhost: no command given (qvhost help shows the usage)\n"},
      {{"info", "--frobnicate"}, "qvhost: unknown argument '--frobnicate' (qvhost help shows the usage)\n"},
      // A model that left its equations out says why before the count.
      {{"run", CaseFile(kMolalityWithoutWater)},
       "IRXNMODEL.DRVFORCE(1): the concentration basis \"Molality\" is per kilogram of water, and the water "
       "component WATERID (\"Water\") is not in the component list, so it has no equations: add water, or choose "
       "another basis; the system is not square: 15 equations, 26 unknowns"},
      {{"run", Example("signal-selector.json"), "--tolerance", "0"}, "--tolerance needs a number"},
      // Each names the cause and what to do, before the consequence.
      {{"runn", Example("signal-selector.json")}, "qvhost: unknown command 'runn'; did you mean run?"},
      {{"Run", Example("signal-selector.json")},
       "qvhost: unknown command 'Run'; did you mean run? (commands are written in lower case)"},
      {{"run", CaseFile(R"({"model": "PROPS_VAPOUR"})")},
       "case: model: unknown model PROPS_VAPOUR; did you mean PROPS_VAPOR? (qvhost list names the models)"},
      {{"run", CaseFile(R"({"model": "ADSPARAM"})")},
       "case: model: ADSPARAM is a structure, not a model: give it under \"structures\""},
      {{"run", CaseFile(R"({"model": "PROPS_VAPOR", "components": ["Nitrogen", "Oxygen"],
                           "fix": {"T": 25.0, "P": 1.0, "Z": {"Nitrogen": 0.79, "Oxygen": 0.21}}})")},
       "case: fix.Z: no such variable; did you mean Y?"},
      {{"run", CaseFile(product + R"(, "fix": {"PROD.TT": 1.0}})")},
       "case: fix.PROD.TT: no such variable; did you mean T?"},
      {{"run", CaseFile(product + R"(, "fix": {"PROD.Z.Nope": 1.0}})")},
       "case: fix.PROD.Z.Nope: no such variable (PROD.Z has the elements Water, Methanol)"},
      {{"run", mistaken("/structures/IRXNCFG/set/RXNLIST", {{"1", "WGS"}})},
       "case: IRXNCFG: reaction \"MEOH\" of RXNSET is not in RXNLIST, so it has no class and no rate: list each "
       "reaction of RXNSET once in RXNLIST (NRXN = 2 entries); what failed then: "
       "structures.IRXNCFG.set.RXNPARAM.MEOH.LHHW.1: no such property"},
      {{"run", mistaken("/structures", nullptr)},
       "case: no structure IRXNCFG was given: an empty KORRXNBASECFG stands in (give it under \"structures\"); "
       "what failed then: fix.IRXNMODEL.HOLDUP.Vapor: no such variable"},
      {{"run", CaseFile(R"({"model": "KORRXNCONTAINER", "components": ["WATER", "METHANOL"],
                           "choose": {"IRXNMODEL": "KORRXNMODEL", "IRXNCFGMODEL": "KORRXNCFGMODEL"},
                           "set": {"IMAXCFGS": 1, "IRXNMODEL.ICFG": 1}})")},
       "; no structure IRXNCFG was given, and an empty one stands in (give it under \"structures\")"},
      {{"run", mistaken("/choose", nullptr)},
       "case: \"choose\" names no class for IRXNCFGMODEL, whose default class has no such property: choose its "
       "class under \"choose\" (KORRXNCFGMODEL fits); what failed then: guess.IRXNCFGMODEL.1.TOTALACT"},
      {{"run", mistaken("/set/IMAXCFGS", nullptr)},
       "ICFG is 1, which is not an index of IRXNCFGMODEL (0 configuration models); set the container's IMAXCFGS "
       "and the reaction model's ICFG; what failed then: fix.IRXNCFGMODEL.1: no such variable"},
      {{"run", mistaken("/structures/IRXNCFG/set/ACTIVECONCTYPE/1,2", nullptr)},
       "IRXNCFG: concentration type 1 (phase \"Vapor\"), which reaction \"WGS\" takes, has no basis, "
       "ACTIVECONCTYPE(1, 2): give it one of \"Mole fraction\","},
      {{"info", "--record-version", "4294967299"}, "--record-version needs a whole number from -2147483648"},
      {{"info", "--record-version", "99999999999"}, "--record-version needs a whole number from -2147483648"},
      {{"info", "--library", ""}, "--library needs a value, not an empty one"},
      {{"run", Example("signal-selector.json"), "--routines", ""}, "--routines needs a value, not an empty one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("no arguments") : c.arguments.back());
    HostRun run = RunHost(c.arguments);
    EXPECT_GT(run.status, 0);
    EXPECT_LT(run.status, 128) << "killed by a signal";
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("qvhost: "), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// A library named without a directory is the file of that name in the
// working directory, checked as every library file is.
TEST_F(QvHostTest, ABareLibraryNameIsAFileInTheWorkingDirectory) {
  const std::string name = "qvhost-test-" + qvtest::ProcessTag() + "-bare" + qvcompat::ModuleSuffix();
  const std::filesystem::path here = std::filesystem::current_path() / name;
  std::filesystem::copy_file(Library("qvmodels"), here, std::filesystem::copy_options::overwrite_existing);
  HostRun run = RunHost({"info", "--library", name});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(nlohmann::json::parse(run.out)["initialized"].get<bool>());
  // Cut short, it is refused before it is loaded.
  std::filesystem::resize_file(here, 4096);
  HostRun cut = RunHost({"info", "--library", name});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("the file is truncated or damaged"), std::string::npos) << cut.err;
  std::filesystem::remove(here);
}

// A file of `bytes` zero bytes (sparse where the system allows).
std::string SizedFile(std::uintmax_t bytes) {
  const std::string path = CaseFile("");
  std::filesystem::resize_file(path, bytes);
  return path;
}

// The first `bytes` bytes of a library, as a library file of their own.
std::string TruncatedLibrary(const char* base, std::size_t bytes) {
  const std::string path = Scratch(qvcompat::ModuleSuffix());
  std::ofstream(path, std::ios::binary) << ReadFile(Library(base)).substr(0, bytes);
  CaseFiles().push_back(path);
  return path;
}

std::string Nested(const char* open, const char* close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += "1";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Hostile input: each is refused with one line naming its cause, without a
// crash, a hang or a wrong success.
TEST_F(QvHostTest, HostileInputIsRefusedWithItsCause) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string says;
  };
  const std::string selector = R"({"model": "SIGNALSELECTOR", )";
  const std::string product = R"({"model": "FENNIXPRODUCT", "components": ["Water", "Methanol"], )";
  const std::string half = TruncatedLibrary("qvmodels", ReadFile(Library("qvmodels")).size() / 2);
  std::vector<Case> cases = {
      {"nested objects",
       {"run", CaseFile(selector + R"("fix": )" + Nested("{\"a\": ", "}", 20000) + "}")},
       "line 1, column 414: objects and lists nest more than 64 levels deep"},
      {"nested lists",
       {"run", CaseFile(R"({"structures": {"S": {"class": "KORRXNCFG", "set": {"RXNSET": )" + Nested("[", "]", 20000) +
                        "}}}}")},
       "objects and lists nest more than 64 levels deep"},
      {"a number past a double",
       {"run", CaseFile(selector + "\n \"fix\": {\"SELSIG\": 1e999}}")},
       "line 2, column 20: the number 1e999 is out of range"},
      {"no such file", {"run", Beside("nonexistent.json")}, "case: cannot read "},
      {"a case past the size limit",
       {"run", SizedFile((std::uintmax_t(32) << 20) + 1)},
       "is too large (33554433 bytes; the limit is 33554432)"},
      {"a truncated model library",
       {"info", "--library", TruncatedLibrary("qvmodels", 1 << 20)},
       "the file is truncated or damaged"},
      // Cut in half, with whole load segments but not its section headers:
      // refused alike by every command.
      {"half a model library to load", {"info", "--library", half}, "the file is truncated or damaged"},
      {"half a model library to run",
       {"run", Example("signal-selector.json"), "--library", half},
       "the file is truncated or damaged"},
      {"half a model library to list", {"list", "--library", half}, "the file is truncated or damaged"},
      {"a truncated routine library",
       {"info", "--library", TruncatedLibrary("gpp", 100 << 10)},
       "the file is truncated or damaged"},
      {"sizes past the budget",
       {"run", CaseFile(selector + R"("set": {"NSIGNAL": 10001}})")},
       "case: set.NSIGNAL: asks for 10001: the sizes of a case"},
      {"sizes past the budget in a structure",
       {"run", CaseFile(R"({"model": "KORRXNCONTAINER", "components": ["WATER"], "structures": {"IRXNCFG":
            {"class": "KORRXNCFG", "set": {"NCLS": 6000, "NCONCTYPE": 6000}}}})")},
       "case: structures.IRXNCFG.set.N"},
      {"a model without equations",
       {"run",
        CaseFile(R"({"model": "PROPS_ENTR", "components": ["WATER"], "set": {"VALIDPHASES": "Vapour-Liquid"}})")},
       "the model PROPS_ENTR has no equations under these options (set.VALIDPHASES \"Vapour-Liquid\", PROPMODE "
       "\"Local\"); give them values under \"set\" that select equations; Model PROPS_ENTR: VALIDPHASES "
       "\"Vapour-Liquid\" is none of \"Vapor-Only\", \"Liquid-Only\", \"Vapor-Liquid\", \"Vapor-Liquid-FreeWater\" "
       "and \"Vapor-Liquid-Liquid\""},
      {"a mistyped global",
       {"run", CaseFile(R"({"model": "PROPS_FLASH2", "components": ["BENZENE", "TOLUENE"],
                           "globals": {"GLOBALFLASHBASE": "Procedure"}})")},
       "case: globals.GLOBALFLASHBASE: no such global parameter; did you mean GLOBALFLASHBASIS?"},
      {"a global nothing near",
       {"run", CaseFile(R"({"model": "PROPS_FLASH2", "components": ["BENZENE", "TOLUENE"],
                           "globals": {"XYZ": 1}})")},
       "case: globals.XYZ: no such global parameter (the models' globals are GLOBALFLASHBASIS, "
       "GLOBALFLASHSMOOTHTOL, GLOBALPROPDAMPING, GLOBALPROPMODE"},
      {"an unknown component option",
       {"run", CaseFile(product + R"("component_options": {"SEGMENT": []}})")},
       "case: component_options.SEGMENT: no such option of a component list (the options read are SEGMENTS)"},
      {"a NUL in a key",
       {"run", CaseFile(product + R"("fix": {"T\u0000X": 1.0}})")},
       "fix.T\\0X: a key holds a NUL character"},
      {"a NUL in a name",
       {"run", CaseFile(R"({"model": "FENNIXPRODUCT", "components": ["Water\u0000junk"]})")},
       "components: the text holds a NUL character"},
      {"a key twice",
       {"run", CaseFile(product + R"("fix": {"PROD.T": 1.0, "PROD.T": 2.0}})")},
       "fix.PROD.T: the key is given twice"},
      {"a path twice",
       {"run", CaseFile(product + R"("fix": {"PROD.Z.Water": 0.5, "PROD": {"Z": {"WATER": 0.4}}}})")},
       "is given twice (under \"PROD\" and under \"PROD.Z.Water\")"},
      {"a huge name",
       {"run", CaseFile(R"({"model": ")" + std::string(1000000, 'A') + R"("})")},
       "(1000000 characters)"},
  };
#if !defined(_WIN32)
  cases.push_back({"a device as the case", {"run", "/dev/zero"}, "/dev/zero is a device, not a regular file"});
  cases.push_back({"a device as the library", {"list", "--library", "/dev/zero"}, "is a device, not a regular file"});
  const std::string fifo = Scratch(".fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CaseFiles().push_back(fifo);
  cases.push_back({"a FIFO as the case", {"run", fifo}, "is a FIFO, not a regular file"});
  cases.push_back({"a FIFO as the library", {"info", "--library", fifo}, "is not a regular file"});
  cases.push_back({"a FIFO to list", {"list", "--library", fifo}, "is a FIFO, not a regular file"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun run = RunHost(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("qvhost: "), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err.substr(0, 1000);
    EXPECT_LT(run.err.size(), 2000u);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

// Output that cannot be written is an error of every command, with the
// system's reason.
TEST_F(QvHostTest, LostOutputIsAnError) {
#if defined(_WIN32)
  GTEST_SKIP() << "no /dev/full on Windows";
#endif
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::vector<std::vector<std::string>> commands = {{"run", Example("signal-selector.json")},
                                                          {"run", Example("signal-selector.json"), "--check-jacobian"},
                                                          {"list"},
                                                          {"info"},
                                                          {"demo-message"},
                                                          {"--help"},
                                                          {"--version"}};
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 2 ? " " + arguments[2] : ""));
    HostRun run = RunHost(arguments, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qvhost: cannot write to standard output: No space left on device\n");
  }
}

// A file-size limit that refuses the answer is a failed write like any other
// (not the signal that would end qvhost without a word), and the answer is
// written whole or not at all: a cut one may end just short of its last line
// end and look whole.
TEST_F(QvHostTest, FileSizeLimitRefusesTheWholeAnswer) {
#if defined(_WIN32)
  GTEST_SKIP() << "no file-size limit on Windows";
#else
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct Limited {
    std::vector<std::string> arguments;
    long cut;  // bytes below the whole answer's size the limit stands (0: it fits exactly)
  };
  const std::vector<std::string> run = {"run", Example("signal-selector.json")};
  const Limited cases[] = {{run, 0}, {run, 1}, {{"--help"}, 1}, {{"list"}, 200}};
  for (const Limited& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " cut by " + std::to_string(c.cut));
    HostRun whole = RunHost(c.arguments);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const rlim_t size = static_cast<rlim_t>(whole.out.size());
    ASSERT_GT(size, static_cast<rlim_t>(c.cut));
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < size) GTEST_SKIP() << "the hard limit is lower";
    const std::string out = Scratch(".out");
    struct rlimit limited = before;
    limited.rlim_cur = size - static_cast<rlim_t>(c.cut);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    HostRun cut = RunHost(c.arguments, out);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    const std::string written = ReadText(out);
    std::remove(out.c_str());
    if (c.cut == 0) {
      EXPECT_EQ(cut.status, 0) << cut.err;
      EXPECT_EQ(written, whole.out);
    } else {
      EXPECT_EQ(cut.status, 1);
      EXPECT_EQ(cut.err, "qvhost: cannot write to standard output: File too large\n");
      EXPECT_EQ(written, "");
    }
  }
#endif
}

// A structures file is read only below the case's directory, every link
// resolved: a link that stays inside is followed, one out (to a file, or
// through a directory) is refused. Class names are matched as every other
// name of a case, whatever their case.
TEST_F(QvHostTest, StructuresFilesStayBelowTheCase) {
  nlohmann::json c = ReadmeShiftCase();
  ASSERT_TRUE(c.is_object());
  namespace fs = std::filesystem;
  const fs::path top = Scratch("-links");
  const fs::path dir = top / "case";
  fs::create_directories(dir);
  std::ofstream(dir / "inside.json") << c["structures"].dump();
  std::ofstream(top / "outside.json") << c["structures"].dump();
  try {
    fs::create_symlink("inside.json", dir / "in.json");
    fs::create_symlink("../outside.json", dir / "out.json");
    fs::create_directory_symlink("..", dir / "up");
  } catch (const fs::filesystem_error& error) {
    fs::remove_all(top);
    GTEST_SKIP() << "no links here: " << error.what();
  }
  c["choose"] = {{"IRXNMODEL", "korrxnmodel"}, {"IRXNCFGMODEL", "KorRxnCfgModel"}};
  struct Link {
    const char* name;
    const char* says;  // empty: solves
  };
  const Link links[] = {{"in.json", ""},
                        {"out.json", "case: structures (out.json): out.json leads outside the case's directory"},
                        {"up/outside.json", "case: structures (up/outside.json): up/outside.json leads outside"}};
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    c["structures"] = link.name;
    const fs::path file = dir / "case.json";
    std::ofstream(file) << c.dump();
    HostRun run = RunHost({"run", file.string()});
    if (*link.says == '\0') {
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NEAR(nlohmann::json::parse(run.out)["variables"]["IRXNMODEL"]["RATE"]["WGS"].get<double>(),
                  0.0116910228541575, 1e-12);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.find(link.says), 8u) << run.err;
    }
  }
  fs::remove_all(top);
}

}  // namespace
