// A file named relative to a case's directory is read only where it ends up
// below that directory, every symbolic link on the way resolved, on every
// platform. The links are made by the build (extra.cmake).
#include <gtest/gtest.h>

#include <string>

#include "qvcompat/Tools.h"

namespace {

const std::string kLinks = QV_PATH_LINKS;

std::string Resolved(const std::string& directory, const std::string& name) {
  std::string resolved, error;
  EXPECT_TRUE(qvcompat::ResolveBelow(directory.empty() ? kLinks : kLinks + "/" + directory, name, &resolved, &error))
      << error;
  return resolved;
}

// Links that stay inside are followed to the file they end at (the same
// final path as the file named without links); a name that ends outside,
// by a file link, a directory link, an absolute link or a sibling whose name
// begins as the directory's, is refused, and so is one that cannot be read.
TEST(ResolveBelow, FollowsLinksThatEndInsideOnly) {
  const std::string inside = Resolved("", "case/inside.json"), deep = Resolved("", "case/sub/deep.json");
  ASSERT_NE(inside.find("inside.json"), std::string::npos);
  struct Case {
    const char* directory;
    const char* name;
    const std::string* endsAt;  // null: refused
    const char* says;           // part of the reason when refused
  };
  const char* kOutside = "leads outside the case's directory";
  const Case cases[] = {
      {"case", "inside.json", &inside, ""},
      {"case", "in.json", &inside, ""},
      {"case", "down/deep.json", &deep, ""},
      {"case", "self/in.json", &inside, ""},
      {"case", "up/case/inside.json", &inside, ""},  // out and back: where it ends counts
      {"twin", "in.json", &inside, ""},              // the directory through a link
      {"case", "out.json", nullptr, kOutside},
      {"case", "up/outside.json", nullptr, kOutside},
      {"case", "absolute.json", nullptr, kOutside},
      {"case", "prefix.json", nullptr, kOutside},
      {"case", "missing.json", nullptr, "missing.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + c.name);
    std::string resolved, error;
    const bool ok = qvcompat::ResolveBelow(kLinks + "/" + c.directory, c.name, &resolved, &error);
    if (c.endsAt != nullptr) {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(resolved, *c.endsAt);
    } else {
      EXPECT_FALSE(ok) << resolved;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      if (c.says != kOutside) {
        EXPECT_EQ(error.find(kOutside), std::string::npos) << error;
      }
    }
  }
}

}  // namespace
