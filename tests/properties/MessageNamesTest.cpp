// Names in messages: the host rebuilds an object's path in place whenever it
// is asked for it, so a message that names one object twice must hold copies
// (the sanitizer build reads a freed path otherwise).
#include <cstdio>
#include <string>

#include "Fixture.h"
#include "containers/Placeholder.h"
#include "models/common/Messages.h"

namespace propstest {
namespace {

TEST(MessageNames, OneObjectNamedTwiceInOneMessage) {
  ModelSystem s("PROPS_VAPOR", {{"components", {"NITROGEN", "OXYGEN"}}});
  ASSERT_TRUE(s.Ok()) << s.Error();
  QV_VarParam& element = s.Var("Y.NITROGEN");
  char text[600];
  std::snprintf(text, sizeof text, "%s %s", qv::DisplayName(&element).text, qv::DisplayName(&element).text);
  EXPECT_EQ(std::string(text), "Y(NITROGEN) Y(NITROGEN)");
  std::snprintf(text, sizeof text, "%s %s", qv::props::Label(element, "QV_ID").text,
                qv::props::Label(element, "QV_ID").text);
  EXPECT_EQ(std::string(text), "Y(NITROGEN) Y(NITROGEN)");
  // An object without a name: the marker, or the class identifier.
  EXPECT_EQ(std::string(qv::DisplayName(nullptr).text), "(none)");
  QV_REALVARIABLE unnamed(false);
  EXPECT_EQ(std::string(qv::DisplayName(&unnamed).text), "(unregistered)");
  EXPECT_EQ(std::string(qv::props::Label(unnamed, "QV_ID").text), "QV_ID");
}

}  // namespace
}  // namespace propstest
