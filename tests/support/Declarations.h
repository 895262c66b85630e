// A procedure declaration's row, written out in a test, checked against the
// procedure catalogue (counts, binding, list, routine and library, options and
// the three argument tables byte by byte), and the declaration class checked
// against its catalogue entry.
//
//   const qvtest::Declaration kRows[] = {
//     {"PKVALUES", 4, 1, 3, true, true, "JT55IF_gpid0kx", "gpp", D, "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
//   };
//   qvtest::ExpectCatalogueEntry(kRows[0]);
//   qvtest::ExpectClassAgrees<QVProc_PKVALUES>("PKVALUES", &list);
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <type_traits>
#include <vector>

#include "orvexp/Procedure.h"
#include "procedures/Catalog.h"

namespace qvtest {

// The option bits under the short names the rows use.
namespace options {
constexpr unsigned D = qv::kOptDerivatives;
constexpr unsigned A = qv::kOptAlways;
constexpr unsigned P = qv::kOptPreset;
constexpr unsigned S = qv::kOptPostset;
constexpr unsigned PRE = qv::kOptPrecall;
constexpr unsigned POST = qv::kOptPostcall;
}  // namespace options

// One declaration's row. The tables are whitespace-separated bytes; bIsVar is
// null for a declaration without inputs, which has no table.
struct Declaration {
  const char* name;
  int nIn, nOut, k;
  bool fortran, list;
  const char* routine;
  const char* library;
  unsigned options;
  const char* bIsVar;
  const char* nDims;
  const char* iTypes;
};

// gtest names a failing row by its class.
void PrintTo(const Declaration& row, std::ostream* os);

// The bytes of a table; none for null.
std::vector<int> Bytes(const char* text);

// The catalogue's entry for the row's class against the row.
void ExpectCatalogueEntry(const Declaration& row);

// The catalogue entries the rows name; each row's, once, when every row is
// in the catalogue.
int CatalogueEntriesNamed(const Declaration* rows, std::size_t count);

// What the class itself answers against its catalogue entry: counts,
// binding, options and tables read off the class, both constructor forms
// with the list and mode they keep, and, without a pre-call of its own, a
// notification that does nothing and calls no routine.
template <class Proc>
void ExpectClassAgrees(const char* name, QV_COMPONENTLISTNAME* list) {
  SCOPED_TRACE(name);
  const qv::ProcedureInfo* info = qv::FindProcedure(name);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Proc::InputArgs(), info->nIn);
  EXPECT_EQ(Proc::OutputArgs(), info->nOut);
  EXPECT_EQ(Proc::TotalArgs(), info->nIn + info->nOut);
  EXPECT_EQ(Proc::IsFortran(), info->fortran);
  EXPECT_EQ(Proc::ReturnsDerivatives(), (info->options & options::D) != 0);
  EXPECT_EQ(Proc::AlwaysCall(), (info->options & options::A) != 0);
  EXPECT_EQ(Proc::PostsetInputs(), (info->options & options::S) != 0);
  for (int i = 0; i < info->nIn; ++i) {
    EXPECT_FALSE(Proc::IsIdentifierInput(i)) << i;
    EXPECT_EQ(Proc::IsVariableInput(i), info->bIsVar[i]) << i;
  }
  for (int i = 0; i < info->nIn + info->nOut; ++i) {
    EXPECT_EQ(Proc::Dimensions(i), info->nDims[i]) << i;
    EXPECT_EQ(Proc::Type(i), info->iTypes[i]) << i;
  }
  auto keeps = [info](Proc&& p, QV_COMPONENTLISTNAME* itsList, bool counting, int mode) {
    EXPECT_EQ(p.ComponentListName(), itsList);
    EXPECT_EQ(p.Counting(), counting);
    EXPECT_EQ(p.Mode(), mode);
    EXPECT_STREQ(p.ProcedureName(), info->routine);
    EXPECT_STREQ(p.DLLName(), info->library);
    EXPECT_EQ(p.PresetOutputs(), (info->options & options::P) != 0);
  };
  if constexpr (std::is_constructible<Proc, bool, int, QV_COMPONENTLISTNAME*>::value) {
    EXPECT_TRUE(info->takesList);
    keeps(Proc(true, 7, list), list, true, 7);
  } else {
    EXPECT_FALSE(info->takesList);
    keeps(Proc(false, 20), nullptr, false, 20);
  }
  // Without Precall or Postcall of its own, a class keeps the host's.
  if (!(info->options & options::PRE)) {
    auto* p = static_cast<QV_ProcedureType*>(info->create(false, 0, list));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Precall(true), 0);
    EXPECT_EQ(p->RoutineCalls(), 0);
    p->Destroy();
  }
}

}  // namespace qvtest
