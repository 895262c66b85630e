/*
 * Compares rows of expected procedure facts with what the catalogue holds, field by field. A row's
 * table strings are turned into integers first, and the sizes on both sides are asserted before
 * elements are compared, which keeps the element loops within both tables. A separate count walks
 * the whole catalogue to tell how many entries a set of rows names.
 */
#include "support/Declarations.h"

#include <sstream>
#include <string>

namespace qvtest {

void PrintTo(const Declaration& row, std::ostream* os) { *os << row.name; }

std::vector<int> Bytes(const char* text) {
  std::vector<int> v;
  // Null reads as an empty text. Extraction stops at the first token that is not an integer.
  std::istringstream in(text ? text : "");
  int b;
  while (in >> b) v.push_back(b);
  return v;
}

int CatalogueEntriesNamed(const Declaration* rows, std::size_t count) {
  int entries = 0;
  for (int i = 0; i < qv::ProcedureCount(); ++i) {
    // Catalogue names carry the QVProc_ prefix, row names do not. A row listed twice counts its
    // entry twice.
    const std::string name = qv::ProcedureAt(i).name;
    for (std::size_t r = 0; r < count; ++r)
      if (name == std::string("QVProc_") + rows[r].name) ++entries;
  }
  return entries;
}

void ExpectCatalogueEntry(const Declaration& row) {
  SCOPED_TRACE(row.name);
  const qv::ProcedureInfo* info = qv::FindProcedure(row.name);
  ASSERT_NE(info, nullptr) << "not in the catalogue";
  EXPECT_EQ(std::string(info->name), std::string("QVProc_") + row.name);
  EXPECT_EQ(info->nIn, row.nIn);
  EXPECT_EQ(info->nOut, row.nOut);
  EXPECT_EQ(info->k, row.k);
  EXPECT_EQ(info->fortran, row.fortran);
  EXPECT_EQ(info->takesList, row.list);
  EXPECT_STREQ(info->routine, row.routine);
  EXPECT_STREQ(info->library, row.library);
  EXPECT_EQ(info->options, row.options);

  if (row.bIsVar == nullptr) {
    EXPECT_EQ(info->bIsVar, nullptr);
    EXPECT_EQ(info->bIsVarLength, 0);
  } else {
    const std::vector<int> vars = Bytes(row.bIsVar);
    // A failed ASSERT returns from the function, so the loop below never indexes a table of the
    // wrong length.
    ASSERT_EQ(static_cast<int>(vars.size()), row.nIn);
    ASSERT_NE(info->bIsVar, nullptr);
    ASSERT_EQ(info->bIsVarLength, row.nIn);
    for (int i = 0; i < row.nIn; ++i)
      EXPECT_EQ(info->bIsVar[i] ? 1 : 0, vars[static_cast<std::size_t>(i)]) << "bIsVar " << i;
  }
  // The exported tables have exactly one entry per argument.
  const std::vector<int> dims = Bytes(row.nDims), types = Bytes(row.iTypes);
  ASSERT_EQ(static_cast<int>(dims.size()), row.nIn + row.nOut);
  ASSERT_EQ(static_cast<int>(types.size()), row.nIn + row.nOut);
  ASSERT_EQ(info->nDimsLength, row.nIn + row.nOut);
  ASSERT_EQ(info->iTypesLength, row.nIn + row.nOut);
  int sum = 0;
  for (int i = 0; i < row.nIn + row.nOut; ++i) {
    EXPECT_EQ(info->nDims[i], dims[static_cast<std::size_t>(i)]) << "nDims " << i;
    EXPECT_EQ(info->iTypes[i], types[static_cast<std::size_t>(i)]) << "iTypes " << i;
    sum += info->nDims[i];
  }
  // For nDims "0 0 1 1 1" the sum is 3, which must be the row's k.
  EXPECT_EQ(sum, row.k) << "the dimensions add up to k";
}

}  // namespace qvtest
