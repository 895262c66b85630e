// The exports through which the host creates models by name: the factory,
// the property-info cell and the _JacData block, and the catalogue built from
// the model list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "identity/ModelExports.h"
#include "orvexp/Host.h"
#include "orvexp/Memory.h"
#include "ports/FennixConnectors.h"
#include "ports/SignalSelector.h"

namespace {

struct Exported {
  const char* name;
  qv::ModelFactory factory;
  std::int32_t* (*propertyInfo)();
  const std::int32_t* jacData;
  const char* id;
};

const Exported kExported[] = {
    {"FENNIXFEED", &FENNIXFEEDFactory, &FENNIXFEEDPropertyInfo, _JacDataFENNIXFEED, "Model FENNIXFEED"},
    {"FENNIXPRODUCT", &FENNIXPRODUCTFactory, &FENNIXPRODUCTPropertyInfo, _JacDataFENNIXPRODUCT, "Model FENNIXPRODUCT"},
    {"SIGNALSELECTOR", &SIGNALSELECTORFactory, &SIGNALSELECTORPropertyInfo, _JacDataSIGNALSELECTOR,
     "Model SIGNALSELECTOR"},
};

class Exports : public testing::TestWithParam<Exported> {
 protected:
  void SetUp() override { QV_Host::Instance().Reset(); }
  void TearDown() override { orvexp::FailAllocations(0, 0); }
};

TEST_P(Exports, CatalogueListsTheModelWithItsFactory) {
  const Exported& e = GetParam();
  int i = qv::FindModel(e.name);
  ASSERT_GE(i, 0);
  EXPECT_STREQ(qv::ModelName(i), e.name);
  EXPECT_FALSE(qv::ModelIsStructure(i));
  // Addresses of imported functions differ between a DLL and its callers,
  // so the catalogue's factory is judged by what it makes.
  ASSERT_NE(qv::ModelFactoryAt(i), nullptr);
  QV_ModelType* made = qv::ModelFactoryAt(i)();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->QV_DefaultDESCRIPTION(), e.id);
  made->Release();
  // The block: its length, its layout, the class's identifier, the kind.
  EXPECT_EQ(e.jacData[0], qv::kJacDataWords);
  EXPECT_EQ(e.jacData[1], qv::kJacDataLayout);
  EXPECT_EQ(e.jacData[2], qv::ModelIdentifier(e.name));
  EXPECT_EQ(e.jacData[3], 0);
}

TEST_P(Exports, FactoryGivesARegisteredInstanceWithOneReference) {
  const Exported& e = GetParam();
  const long blocks = orvexp::LiveBlocks();
  QV_ModelType* model = e.factory();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->RefCount(), 1u);
  EXPECT_STREQ(model->QV_DefaultDESCRIPTION(), e.id);
  ASSERT_GT(model->PropertyCount(), 1);
  EXPECT_STREQ(model->PropertyAt(0)->Name(), "COMPONENTS");
  EXPECT_EQ(model->Release(), 0u);
  EXPECT_EQ(orvexp::LiveBlocks(), blocks);
}

TEST_P(Exports, FactoryWithoutMemoryReturnsNullAndConstructsNothing) {
  const Exported& e = GetParam();
  const long blocks = orvexp::LiveBlocks();
  const long calls = orvexp::AllocationCalls();
  orvexp::FailAllocations(0, 1);
  EXPECT_EQ(e.factory(), nullptr);
  // One refused request and nothing more: no constructor ran.
  EXPECT_EQ(orvexp::AllocationCalls(), calls + 1);
  EXPECT_EQ(orvexp::LiveBlocks(), blocks);
}

TEST_P(Exports, PropertyInfoIsAZeroCellOfItsOwn) {
  const Exported& e = GetParam();
  std::int32_t* cell = e.propertyInfo();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(*cell, 0);
  EXPECT_EQ(e.propertyInfo(), cell);
  QV_ModelType* model = e.factory();
  EXPECT_EQ(*cell, 0);  // creating an instance does not touch it
  model->Release();
  for (const Exported& other : kExported)
    if (std::strcmp(other.name, e.name) != 0) {
      EXPECT_NE(other.propertyInfo(), cell);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, Exports, testing::ValuesIn(kExported),
                         [](const testing::TestParamInfo<Exported>& info) { return std::string(info.param.name); });

// The linker gathers the catalogue from the models' own files: each name
// once, each with its factory, and no two with one identifier.
TEST(ModelCatalogue, NamesAreUniqueAndOutsideIndicesGiveNothing) {
  std::set<std::int32_t> identifiers;
  for (int i = 0; i < qv::ModelCount(); ++i) {
    ASSERT_NE(qv::ModelName(i), nullptr);
    EXPECT_EQ(qv::FindModel(qv::ModelName(i)), i);
    EXPECT_NE(qv::ModelFactoryAt(i), nullptr);
    EXPECT_TRUE(identifiers.insert(qv::ModelIdentifier(qv::ModelName(i))).second) << qv::ModelName(i);
  }
  EXPECT_EQ(qv::ModelName(-1), nullptr);
  EXPECT_EQ(qv::ModelName(qv::ModelCount()), nullptr);
  EXPECT_EQ(qv::ModelFactoryAt(qv::ModelCount()), nullptr);
  EXPECT_EQ(qv::FindModel("MAINPORT"), -1);  // ports have no factory
  EXPECT_EQ(qv::FindModel(nullptr), -1);
}

}  // namespace
