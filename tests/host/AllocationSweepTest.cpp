// Allocation failures, swept: for every model and structure the library
// exports (read from its export table, so that a model added later is swept
// too), the host allocator refuses its k-th allocation for each k of
// creation, assignments and equation setup. Every run must end in a null
// model or a negative result, reported with a message, or build the same
// system as without the failure; nothing may leak. A model that cannot be
// built on its own (an external-reference form) is swept as far as it gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "orvexp/Memory.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/System.h"
#include "support/Harness.h"

namespace {

// Components every property model takes; models without a list ignore them.
const char* const kCase = R"({"components": ["WATER", "METHANOL", "TOLUENE"]})";

struct Outcome {
  bool built = false;
  std::string error;  // the host's message when it stopped
  int equations = 0;
  int nonZeros = 0;
  // Host allocations up to the end of creation and assignments, and of the
  // equation setup (SetUpEquations and JacPattern).
  long settled = 0, allocations = 0;
  // One evaluation of the built system, or the message that ended it.
  std::vector<double> residuals, jacobian;
  std::string evaluationError;
};

// Creates, settles and builds `model`, the `fail`-th host allocation refused
// (0: none), evaluates it once and releases everything.
Outcome BuildOnce(const std::string& model, long fail) {
  Outcome out;
  std::unique_ptr<qvhost::System> system(new qvhost::System(qvtest::Library()));
  const long start = orvexp::AllocationCalls();
  if (fail > 0) orvexp::FailAllocations(fail - 1, 1);
  try {
    qvhost::SetUpCase(*system, nlohmann::json::parse(kCase), model);
    out.settled = orvexp::AllocationCalls() - start;
    system->Build();
    out.built = true;
    out.equations = system->Equations();
    out.nonZeros = system->NonZeroCount();
  } catch (const qvhost::HostError& error) {
    out.error = error.what();
  }
  out.allocations = orvexp::AllocationCalls() - start;
  orvexp::FailAllocations(0, 0);
  if (out.built) {
    try {
      out.residuals = system->Residuals();
      out.jacobian = system->JacobianValues();
    } catch (const qvhost::HostError& error) {
      out.evaluationError = error.what();
    }
  }
  system.reset();
  return out;
}

// The library's exports, read when the tests are registered.
std::vector<std::string> ExportedModels() {
  std::vector<std::string> models;
  std::string error;
  qvhost::ExportedModels(qvhost::Loader::DefaultLibraryPath(), &models, &error);
  return models;
}

// An export table that could not be read would sweep nothing.
TEST(AllocationSweep, FindsTheLibrarysExports) {
  const std::vector<std::string> models = ExportedModels();
  EXPECT_GE(models.size(), 10u);
  EXPECT_NE(std::find(models.begin(), models.end(), "SIGNALSELECTOR"), models.end());
}

class Sweep : public ::testing::TestWithParam<std::string> {};

TEST_P(Sweep, EveryRefusedAllocationEndsCleanly) {
  const std::string& model = GetParam();
  ASSERT_TRUE(qvtest::Library().IsOpen()) << qvtest::Library().Error();
  // Once without failures: the function-local statics the model's types
  // make on first use are made, and the count of its allocations known.
  BuildOnce(model, 0);
  const long live = orvexp::LiveBlocks();
  const Outcome clean = BuildOnce(model, 0);
  EXPECT_EQ(orvexp::LiveBlocks(), live) << "a run without failures leaked";
  ASSERT_TRUE(clean.built || !clean.error.empty());
  ASSERT_GT(clean.allocations, 0);
  for (long k = 1; k <= clean.allocations; ++k) {
    long before = orvexp::LiveBlocks();
    Outcome failed = BuildOnce(model, k);
    const std::string where = "allocation " + std::to_string(k) + " of " + std::to_string(clean.allocations) +
                              (k <= clean.settled ? " (creation and assignments)" : " (equation setup)");
    if (orvexp::LiveBlocks() != before) {
      // The first message of a kind grows the formatter's buffer, which
      // lives as long as the library: the same run again must keep nothing.
      before = orvexp::LiveBlocks();
      failed = BuildOnce(model, k);
    }
    EXPECT_EQ(orvexp::LiveBlocks(), before) << where << " leaked";
    if (!failed.built) {
      EXPECT_FALSE(failed.error.empty()) << where;
      continue;
    }
    ASSERT_TRUE(clean.built) << where << " built what cannot be built without it";
    // A refusal the model absorbed must leave the same system, which
    // evaluates as it does without one, or stops with a message.
    EXPECT_EQ(failed.equations, clean.equations) << where;
    EXPECT_EQ(failed.nonZeros, clean.nonZeros) << where;
    if (failed.evaluationError.empty()) {
      EXPECT_EQ(failed.residuals, clean.residuals) << where;
      EXPECT_EQ(failed.jacobian, clean.jacobian) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Exported, Sweep, ::testing::ValuesIn(ExportedModels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
