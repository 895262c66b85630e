// qvhost run on a case, as a user starts it: for tests that hold what the
// program prints, not only what the library returns.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/Loader.h"
#include "support/Harness.h"

namespace qvtest {

struct ProgramRun {
  int status = -1;
  std::string out, err;  // carriage returns taken out; err says why where no status came
};

// The case written beside the program under a name made of `tag`, run, and
// its files taken away.
inline ProgramRun RunQvhost(const nlohmann::json& c, const std::string& tag) {
  static int counter = 0;
  const std::string base =
      std::string(qvhost::Loader::ProgramDirectory()) + tag + "-" + ProcessTag() + "-" + std::to_string(++counter);
  std::ofstream(base + ".json", std::ios::binary) << c.dump();
  std::vector<std::string> argv;
  // Under an emulator that runs only the program it is given, qvhost too.
  const char* emulator = std::getenv("QV_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') argv.push_back(emulator);
  argv.push_back(std::string(qvhost::Loader::ProgramDirectory()) + "qvhost" + qvcompat::ProgramSuffix());
  argv.insert(argv.end(), {"run", base + ".json"});
  ProgramRun run;
  run.status = qvcompat::RunProcess(argv, base + ".out", base + ".err");
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
  };
  run.out = read(base + ".out");
  run.err = read(base + ".err");
  if (run.status == -1) run.err += "(no exit status: " + qvcompat::RunProcessFailure() + ")";
  for (const char* ending : {".json", ".out", ".err"}) std::remove((base + ending).c_str());
  return run;
}

}  // namespace qvtest
