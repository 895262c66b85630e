// The holders over arrays of the reaction classes are exported with them:
// an array holder instantiated before its declaration is seen (a class used
// by name only, say) is merged hidden, and the host would then reach a
// private copy. Every QV_DEFINE_ARRAY_HOLDERS of the reaction sources must
// show in the library's export table with its array, external and virtual
// holder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/Loader.h"

namespace {

#ifndef _WIN32
// "QV_ARRAY_I<QV_X, QV_X>" as the Itanium ABI spells it inside a name.
std::string Mangled(const std::string& array, const std::string& element) {
  return std::to_string(array.size()) + array + "I" + std::to_string(element.size()) + element;
}

bool Exported(const std::vector<std::string>& names, const std::string& part, const char* member) {
  for (const std::string& n : names)
    if (n.find(part) != std::string::npos && n.find(member) != std::string::npos) return true;
  return false;
}
#endif

TEST(HolderExports, EveryReactionArrayHolderIsExported) {
#ifdef _WIN32
  GTEST_SKIP() << "mingw exports no inline member of an exported template instance";
#else
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(qvcompat::ListExports(qvhost::Loader::DefaultLibraryPath(), &names, &error)) << error;
  const std::regex defined(R"(^QV_DEFINE_ARRAY_HOLDERS\((QV_ARRAY_\w+), (QV_\w+)\))");
  int checked = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(QV_SOURCE_DIR) + "/models/reactions")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, defined)) continue;
      SCOPED_TRACE(m[1].str() + "<" + m[2].str() + ">");
      const std::string array = Mangled(m[1], m[2]);
      EXPECT_TRUE(Exported(names, array, "NewElement"));
      EXPECT_TRUE(Exported(names, "11QV_ExternalI" + array, "QV_External"));
      EXPECT_TRUE(Exported(names, "10QV_VirtualI" + array, "NewDefaultVirtual"));
      ++checked;
    }
  }
  // The dispatchers' and class holders' arrays among them.
  EXPECT_GE(checked, 10);
#endif
}

}  // namespace
