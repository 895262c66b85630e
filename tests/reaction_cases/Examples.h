// The reaction examples as qvhost runs them: read from examples/, set up by
// the host's own case reader with the examples' directory as the case's (so
// that a configuration named by file is read from beside the case), built
// and solved by the host's Newton method.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace casestest {

using nlohmann::json;

// examples/<name>.json as it stands, and the file a case names under
// "structures" (relative to examples/).
json ExampleFile(const std::string& name);

class Example {
 public:
  // Set up from examples/<name>.json, its configuration file included, with
  // `change` merged over the case first (null: none); built and solved.
  explicit Example(const std::string& name, const json& change = json());
  ~Example();

  // The setup, build or solve that failed, with the host's message; empty
  // when the case solved.
  const std::string& Error() const { return error_; }
  qvhost::System& Host() { return *system_; }
  // The value at a dotted path of the model tree; NaN, failing the test,
  // where there is none.
  double operator()(const std::string& path);
  // A parameter's or set's text.
  std::string Text(const std::string& path);

 private:
  std::unique_ptr<qvhost::System> system_;
  std::string error_;
};

}  // namespace casestest
