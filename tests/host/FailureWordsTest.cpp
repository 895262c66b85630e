// A model's call that fails without saying why is named in words all the
// same: the result alone names no cause.
#include <gtest/gtest.h>

#include <string>

#include "host/TestModels.h"
#include "support/Harness.h"

namespace {

TEST(HostFailureWords, AFailureWithoutAMessageSaysSo) {
  struct Reset {
    ~Reset() { qvtest::g_hostBadFault = qvtest::HostBadFault::None; }
  } reset;
  qvtest::g_hostBadFault = qvtest::HostBadFault::NegativeCount;
  qvtest::ModelSystem s("HOSTBAD", nlohmann::json::object());
  ASSERT_FALSE(s.Ok());
  EXPECT_NE(s.Error().find("SetUpEquations of HOSTBAD failed (result -3): the model gave no reason"), std::string::npos)
      << s.Error();
}

}  // namespace
