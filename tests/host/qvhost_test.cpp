/*
 * Runs the built qvhost program as a child process through the shell and checks its exit status
 * and what it prints. Each test passes an argument string to RunHost, then either parses the
 * captured standard output as JSON or, for failures, searches the captured standard error. The
 * tests share no state and can run in any order, but the program and the libraries must already be
 * built under QV_BINARY_DIR.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "qvcompat/Platform.h"

namespace {

struct HostRun {
  int status = -1;
  std::string out;
};

// Runs qvhost with `arguments`, keeping its standard output or, with
// `keep_stderr`, its standard error.
HostRun RunHost(const std::string& arguments, bool keep_stderr = false) {
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output is discarded. Swapped, both streams would end in /dev/null.
  std::string command = std::string("\"") + QV_BINARY_DIR "/bin/qvhost\" " + arguments +
                        (keep_stderr ? " 2>&1 1>/dev/null" : " 2>/dev/null");
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string Library(const char* base) {
  return std::string(QV_BINARY_DIR "/bin/") + base + qvcompat::ModuleSuffix();
}

TEST(QvHostTest, InfoInitialisesTheLibraryBesideTheProgram) {
  HostRun run = RunHost("info");
  // ASSERT rather than EXPECT, because parsing the empty output of a failed run would throw and
  // hide the status.
  ASSERT_EQ(run.status, 0) << run.out;
  nlohmann::json info = nlohmann::json::parse(run.out);
  std::string library = info["library"];
  std::string expected_end = std::string("/qvmodels") + qvcompat::ModuleSuffix();
  EXPECT_EQ(library.substr(library.size() - expected_end.size()), expected_end);
  EXPECT_TRUE(info["record_empty_at_load"].get<bool>());
  EXPECT_TRUE(info["initialized"].get<bool>());
  EXPECT_EQ(info["record"]["version"], 3);
  EXPECT_TRUE(info["record"]["sink_is_host"].get<bool>());
  EXPECT_TRUE(info["record"]["handler_is_host"].get<bool>());
  const nlohmann::json entry_points = {"ZDInitialize", "GetDLLInitializationData", "RegisterDummyOptionsHandler",
                                        "JtPrint"};
  EXPECT_EQ(info["entry_points"], entry_points);

  HostRun explicit_path = RunHost("info --library \"" + Library("qvmodels") + "\" --record-version 1");
  ASSERT_EQ(explicit_path.status, 0);
  EXPECT_EQ(nlohmann::json::parse(explicit_path.out)["record"]["version"], 1);
}

TEST(QvHostTest, DemoMessageGoesThroughTheSink) {
  HostRun run = RunHost("demo-message");
  ASSERT_EQ(run.status, 0) << run.out;
  nlohmann::json demo = nlohmann::json::parse(run.out);
  const nlohmann::json lines = {"Model FLASH2: 42 equations, residual norm 1.250e-09",
                                 "Check \"FEED STREAM\" settings", "then run again (42% done)"};
  EXPECT_EQ(demo["lines"], lines);
  EXPECT_EQ(demo["severities"], nlohmann::json::parse("[0, 1]"));
  EXPECT_EQ(demo["results"], nlohmann::json::parse("[1, 2]"));
}

// Each error: one line on standard error, nothing on standard output, and a
// non-zero status.
TEST(QvHostTest, ErrorsGiveOneLineAndAFailureStatus) {
  struct Case {
    std::string arguments;
    std::string says;
  };
  const Case cases[] = {
      {"info --library /nonexistent/qvmodels.so", "cannot load"},
      {"demo-message --library /nonexistent/qvmodels.so", "cannot load"},
      {"info --library \"" + Library("orvexp") + "\"", "no export ZDInitialize"},
      {"info --record-version 4", "refused the initialisation record (version 4)"},
      {"info --record-version 0", "refused"},
      {"frobnicate", "unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HostRun out = RunHost(c.arguments);
    // Both bounds are needed. The shell reports a program killed by signal n as 128 + n, for
    // example 139 for a segmentation fault, while RunHost gives -1 when the shell itself did not
    // exit normally.
    EXPECT_GT(out.status, 0);
    EXPECT_LT(out.status, 128) << "killed by a signal";
    EXPECT_EQ(out.out, "");
    // RunHost keeps one stream per run, so the same command is run again for its standard error.
    HostRun err = RunHost(c.arguments, true);
    EXPECT_NE(err.out.find(c.says), std::string::npos) << err.out;
    EXPECT_EQ(err.out.find("qvhost: "), 0u) << err.out;
  }
}

}  // namespace
