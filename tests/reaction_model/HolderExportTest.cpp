// The holders over arrays of the reaction classes are exported with them:
// an array holder instantiated before its declaration is seen (a class used
// by name only, say) is merged hidden, and the host would then reach a
// private copy. Every QV_DEFINE_ARRAY_HOLDERS of the reaction sources must
// show in the library's export table with its array, external and virtual
// holder, on every platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/Loader.h"

namespace {

// "QV_ARRAY_I<QV_X, QV_X>" as the Itanium ABI spells it inside a name.
std::string Mangled(const std::string& array, const std::string& element) {
  return std::to_string(array.size()) + array + "I" + std::to_string(element.size()) + element;
}

// Whether a member of the class whose mangled name begins `owner` is
// exported, `member` being what follows the class's template arguments.
bool Exported(const std::vector<std::string>& names, const std::string& owner, const std::string& member) {
  for (const std::string& head : {"_ZN" + owner, "_ZNK" + owner})
    for (const std::string& n : names)
      if (n.compare(0, head.size(), head) == 0 && n.find(member, head.size()) != std::string::npos) return true;
  return false;
}

// Every operation of each instance, its inline ones among them (constructor,
// destructor, element access): a module that calls one without inlining it
// finds it only in the library.
TEST(HolderExports, EveryReactionArrayHolderIsExported) {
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
      const bool byText = m[1] == "QV_ARRAY_S";
      for (const char* member : {"NewElement", "C1Ev", "C2Ev", "D0Ev", "D1Ev", "EdeEv", "E1vEv", "Ecl"})
        EXPECT_TRUE(Exported(names, array, member)) << member;
      if (byText) {
        EXPECT_TRUE(Exported(names, array, "6SetDim")) << "SetDim";
        EXPECT_TRUE(Exported(names, array, "8Elements")) << "Elements";
      }
      const std::string external = "11QV_ExternalI" + array, holder = "10QV_VirtualI" + array;
      for (const char* member : {"C1Ev", "C2Ev", "D0Ev", "D1Ev", "ExternalTypeName"})
        EXPECT_TRUE(Exported(names, external, member)) << "QV_External " << member;
      for (const char* member : {"C1Ev", "C2Ev", "D0Ev", "D1Ev", "NewDefaultVirtual"})
        EXPECT_TRUE(Exported(names, holder, member)) << "QV_Virtual " << member;
      ++checked;
    }
  }
  // The dispatchers' and class holders' arrays among them.
  EXPECT_GE(checked, 10);
}

}  // namespace
