// The catalogue's shapes, for every declaration the library offers: tables
// that agree with the declared numbers, every output real, names and
// libraries of the known forms, and an object that takes the model's
// component list exactly when its row says so.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "orvexp/orvexp.h"
#include "procedures/Catalog.h"

namespace {

TEST(Catalog, EveryDeclarationHasAConsistentShape) {
  ASSERT_GT(qv::ProcedureCount(), 0);
  QV_COMPONENTLISTNAME list(true);
  std::set<std::string> names;
  const std::set<std::string> libraries{"gpp", "QVPropMod", "modeler", "Tarvikif"};
  for (int i = 0; i < qv::ProcedureCount(); ++i) {
    const qv::ProcedureInfo& p = qv::ProcedureAt(i);
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(names.insert(p.name).second) << "declared twice";
    EXPECT_EQ(qv::FindProcedure(p.name), &p);
    EXPECT_EQ(qv::FindProcedure(p.name + 7), &p);  // without "QVProc_"
    EXPECT_EQ(std::strncmp(p.name, "QVProc_P", 8), 0);

    // Tables: bIsVar per input, nDims and iTypes per argument; the sizes
    // add up to k.
    ASSERT_GE(p.nIn, 0);
    ASSERT_GE(p.nOut, 1);
    EXPECT_EQ(p.bIsVarLength, p.nIn);
    EXPECT_EQ(p.bIsVar == nullptr, p.nIn == 0);
    EXPECT_EQ(p.nDimsLength, p.nIn + p.nOut);
    EXPECT_EQ(p.iTypesLength, p.nIn + p.nOut);
    int k = 0;
    for (int a = 0; a < p.nIn + p.nOut; ++a) {
      EXPECT_LE(p.nDims[a], 3) << a;
      k += p.nDims[a];
      if (a >= p.nIn)
        EXPECT_EQ(p.iTypes[a], 4) << "output " << a - p.nIn + 1;
      else
        EXPECT_TRUE(p.iTypes[a] == 2 || p.iTypes[a] == 4 || p.iTypes[a] == 5) << a;
    }
    EXPECT_EQ(k, p.k);

    // Routine and library.
    EXPECT_EQ(libraries.count(p.library), 1u) << p.library;
    if (std::strcmp(p.name, "QVProc_PTARVIK") == 0) {
      EXPECT_STREQ(p.routine, "sptarv");
      EXPECT_FALSE(p.fortran);
    } else {
      EXPECT_EQ(std::strncmp(p.routine, "JT55IF_", 7), 0) << p.routine;
      EXPECT_TRUE(p.fortran);
    }
    // No declaration answers post-calls without pre-calls.
    if (p.options & qv::kOptPostcall) {
      EXPECT_TRUE(p.options & qv::kOptPrecall);
    }

    // An object of the class: its names, its mode, and the list exactly when
    // the row takes one.
    for (bool counting : {true, false}) {
      QV_ProcedureType* object = p.create(counting, 20, &list);
      ASSERT_NE(object, nullptr);
      EXPECT_STREQ(object->ProcedureName(), p.routine);
      EXPECT_STREQ(object->DLLName(), p.library);
      EXPECT_EQ(object->ComponentListName(), p.takesList ? &list : nullptr);
      EXPECT_EQ(object->Counting(), counting);
      EXPECT_EQ(object->Mode(), 20);
      object->Destroy();
    }
  }
}

}  // namespace
