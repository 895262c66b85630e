// The library's real export table (read from the file) against the models the
// library declares: no model may lack its factory, property-info cell or
// _JacData block, and the three entry points are there under plain names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "frame/Init.h"
#include "identity/ModelExports.h"
#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"

namespace {

std::set<std::string> LibraryExports() {
  std::string path = std::string(QV_BINARY_DIR) + "/bin/qvmodels" + qvcompat::ModuleSuffix();
  std::vector<std::string> names;
  std::string error;
  EXPECT_TRUE(qvcompat::ListExports(path.c_str(), &names, &error)) << error;
  return std::set<std::string>(names.begin(), names.end());
}

TEST(ExportTable, HoldsTheEntryPointsAndEveryDeclaredModel) {
  std::set<std::string> exports = LibraryExports();
  for (const char* entry : {"ZDInitialize", "GetDLLInitializationData", "RegisterDummyOptionsHandler"})
    EXPECT_TRUE(exports.count(entry)) << entry;
  ASSERT_GT(qv::ModelCount(), 0);
  for (int i = 0; i < qv::ModelCount(); ++i) {
    std::string name = qv::ModelName(i);
    EXPECT_TRUE(exports.count(name + "Factory")) << name;
    EXPECT_TRUE(exports.count(name + "PropertyInfo")) << name;
    EXPECT_TRUE(exports.count("_JacData" + name)) << name;
  }
}

TEST(ExportTable, DeclaresEveryModelItExports) {
  // A factory in the table that the library does not list would be a model
  // the host can create but the catalogue cannot name.
  std::set<std::string> exports = LibraryExports();
  const std::string suffix = "Factory";
  for (const std::string& e : exports) {
    if (e.size() <= suffix.size() || e.compare(e.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::string name = e.substr(0, e.size() - suffix.size());
    if (!exports.count(name + "PropertyInfo")) continue;  // not a model's triple
    EXPECT_GE(qv::FindModel(name.c_str()), 0) << name;
  }
}

TEST(ExportTable, InitialisationRecordHasTheTargetLayout) {
  // Four 32-bit words on the 32-bit target; the pointers widen elsewhere.
  EXPECT_EQ(offsetof(DLLInitializationData, version), 0u);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(sizeof(DLLInitializationData), 16u);
    EXPECT_EQ(offsetof(DLLInitializationData, sink), 4u);
    EXPECT_EQ(offsetof(DLLInitializationData, handler), 8u);
    EXPECT_EQ(offsetof(DLLInitializationData, service), 12u);
  }
}

}  // namespace
