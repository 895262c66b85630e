// The equilibrium, reaction, utility and controller declarations against
// their published shapes: counts, binding, routine and library, list,
// options and the three argument tables byte by byte, through the catalogue
// and through the classes.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "procedures/Catalog.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

namespace {

constexpr unsigned D = qv::kOptDerivatives;
constexpr unsigned A = qv::kOptAlways;
constexpr unsigned P = qv::kOptPreset;
constexpr unsigned S = qv::kOptPostset;
constexpr unsigned PRE = qv::kOptPrecall;
constexpr unsigned POST = qv::kOptPostcall;

struct Shape {
  const char* name;
  int nIn, nOut, k;
  bool fortran, list;
  const char* routine;
  const char* library;
  unsigned options;
  const char* bIsVar;  // null: no table
  const char* nDims;
  const char* iTypes;
};

// clang-format off
const Shape kShapes[] = {
  {"PFLASHTH",    3, 6, 3, true, true, "JT55IF_gpi2th",   "gpp", P, "1 1 1", "0 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PFLASH3TH",   4, 9, 4, true, true, "JT55IF_gpi3th",   "gpp", P, "1 1 1 0", "0 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4 4"},
  {"PTRUECOMP",   3, 3, 2, true, true, "JT55IF_gpitru",   "gpp", 0, "1 1 1", "0 0 1 1 0 0", "4 4 4 4 4 4"},
  {"PTRUECMP2",   3, 5, 4, true, true, "JT55IF_gpitr2",   "gpp", 0, "1 1 1", "0 0 1 1 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PTRUECMPVLS", 3, 6, 4, true, true, "JT55IF_gpitrvls", "gpp", 0, "1 1 1", "0 0 1 1 1 1 0 0 0", "4 4 4 4 4 4 4 4 4"},

  {"PFLASH3_PAR", 21, 3, 5, true, true, "JT55IF_gpl3pf", "QVPropMod", A | P | S | PRE | POST,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0", "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 2 4 4 4"},
  {"PLLE_PAR",    15, 3, 3, true, true, "JT55IF_gpllle", "QVPropMod", A | P | S | PRE | POST,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PWAT_PAR",     2, 1, 0, true, true, "JT55IF_gplwpr", "QVPropMod", A | P | PRE | POST, "1 1", "0 0 0", "4 4 4"},

  {"PREACTIONP_MOL",   6, 3,  9, true, true, "JT55IF_gpiprxn", "gpp", PRE, "1 1 1 1 1 1",
   "0 0 1 1 2 1 1 1 2", "4 4 4 4 4 5 4 4 4"},
  {"PREACTIONPIO_MOL", 7, 4, 17, true, true, "JT55IF_gpiprio", "gpp", 0, "1 1 1 1 1 1 1",
   "0 0 1 2 3 2 1 1 2 3 2", "4 4 4 4 4 4 5 4 4 4 4"},
  {"PREACTIONPZN_MOL", 8, 5, 19, true, true, "JT55IF_gpiprzn", "gpp", 0, "1 1 1 1 1 1 1 1",
   "0 0 1 2 3 1 2 1 1 2 3 1 2", "4 4 4 4 4 4 4 5 4 4 4 4 4"},

  {"PTARVIK", 12, 1, 10, false, false, "sptarv", "Tarvikif", P | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 0",
   "0 1 1 1 1 1 1 1 1 1 0 0 1", "5 5 5 5 5 5 5 4 4 4 2 4 4"},

  {"PDBAND",   5, 1, 0, true, false, "JT55IF_spdband",  "modeler", PRE,   "1 1 1 1 1", "0 0 0 0 0 0", "4 4 4 4 4 4"},
  {"PLIMIT",   3, 1, 0, true, false, "JT55IF_splim",    "modeler", D | P, "1 0 0", "0 0 0 0", "4 4 4 4"},
  {"PLMTD",    5, 1, 0, true, false, "JT55IF_splmtd",   "modeler", D,     "1 1 1 1 0", "0 0 0 0 0 0", "4 4 4 4 5 4"},
  {"PMANW",   12, 3, 0, true, false, "JT55IF_spmanw",   "modeler", PRE,   "1 1 1 1 1 1 1 1 1 1 1 0",
   "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "5 5 4 4 4 4 4 4 4 4 4 5 4 4 4"},
  {"PPRBS",    6, 1, 0, true, false, "JT55IF_spprbs",   "modeler", P | PRE, "1 1 1 1 1 0", "0 0 0 0 0 0 0", "5 4 4 4 4 4 4"},
  {"PCOPY1",   1, 1, 0, true, false, "JT55IF_spcopy1",  "modeler", 0, "0", "0 0", "4 4"},
  {"PCOPYZ",   1, 1, 2, true, false, "JT55IF_spcopyz",  "modeler", 0, "1", "1 1", "4 4"},
  {"PGAUSS",   1, 1, 0, true, false, "JT55IF_spgauss",  "modeler", 0, "0", "0 0", "4 4"},
  {"PINT",     1, 1, 0, true, false, "JT55IF_spint",    "modeler", 0, "1", "0 0", "4 4"},
  {"PSOLMODE", 0, 1, 0, true, false, "JT55IF_spsolmod", "modeler", 0, nullptr, "0", "4"},
  {"PSPRMOD",  0, 1, 0, true, false, "JT55IF_sprmod",   "modeler", 0, nullptr, "0", "4"},
};
// clang-format on

// gtest names a failing row by its class.
void PrintTo(const Shape& row, std::ostream* os) { *os << row.name; }

std::vector<int> Bytes(const char* text) {
  std::vector<int> v;
  std::istringstream in(text ? text : "");
  int b;
  while (in >> b) v.push_back(b);
  return v;
}

class Shapes : public ::testing::TestWithParam<Shape> {};

TEST_P(Shapes, CatalogueEntryMatchesThePublishedRow) {
  const Shape& s = GetParam();
  const qv::ProcedureInfo* info = qv::FindProcedure(s.name);
  ASSERT_NE(info, nullptr) << s.name;
  EXPECT_EQ(std::string(info->name), std::string("QVProc_") + s.name);
  EXPECT_EQ(info->nIn, s.nIn);
  EXPECT_EQ(info->nOut, s.nOut);
  EXPECT_EQ(info->k, s.k);
  EXPECT_EQ(info->fortran, s.fortran);
  EXPECT_EQ(info->takesList, s.list);
  EXPECT_STREQ(info->routine, s.routine);
  EXPECT_STREQ(info->library, s.library);
  EXPECT_EQ(info->options, s.options);

  const std::vector<int> vars = Bytes(s.bIsVar), dims = Bytes(s.nDims), types = Bytes(s.iTypes);
  if (s.bIsVar == nullptr) {
    EXPECT_EQ(info->bIsVar, nullptr);
    EXPECT_EQ(info->bIsVarLength, 0);
  } else {
    ASSERT_EQ(static_cast<int>(vars.size()), s.nIn);
    ASSERT_NE(info->bIsVar, nullptr);
    EXPECT_EQ(info->bIsVarLength, s.nIn);
    for (int i = 0; i < s.nIn; ++i) EXPECT_EQ(info->bIsVar[i] ? 1 : 0, vars[static_cast<std::size_t>(i)]) << i;
  }
  ASSERT_EQ(static_cast<int>(dims.size()), s.nIn + s.nOut);
  ASSERT_EQ(static_cast<int>(types.size()), s.nIn + s.nOut);
  EXPECT_EQ(info->nDimsLength, s.nIn + s.nOut);
  EXPECT_EQ(info->iTypesLength, s.nIn + s.nOut);
  int sum = 0;
  for (int i = 0; i < s.nIn + s.nOut; ++i) {
    EXPECT_EQ(info->nDims[i], dims[static_cast<std::size_t>(i)]) << "nDims " << i;
    EXPECT_EQ(info->iTypes[i], types[static_cast<std::size_t>(i)]) << "iTypes " << i;
    sum += info->nDims[i];
  }
  EXPECT_EQ(sum, s.k) << "the dimensions add up to k";
}

INSTANTIATE_TEST_SUITE_P(CatalogOther, Shapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// The classes themselves: the constructor form, the list and mode they keep,
// their names and the options the template sees, read off the class.
template <class Proc>
void CheckClass(const char* name, QV_COMPONENTLISTNAME* list) {
  SCOPED_TRACE(name);
  const qv::ProcedureInfo* info = qv::FindProcedure(name);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Proc::InputArgs(), info->nIn);
  EXPECT_EQ(Proc::OutputArgs(), info->nOut);
  EXPECT_EQ(Proc::TotalArgs(), info->nIn + info->nOut);
  EXPECT_EQ(Proc::IsFortran(), info->fortran);
  EXPECT_EQ(Proc::ReturnsDerivatives(), (info->options & D) != 0);
  EXPECT_EQ(Proc::AlwaysCall(), (info->options & A) != 0);
  EXPECT_EQ(Proc::PostsetInputs(), (info->options & S) != 0);
  for (int i = 0; i < info->nIn; ++i) {
    EXPECT_FALSE(Proc::IsIdentifierInput(i)) << i;
    EXPECT_EQ(Proc::IsVariableInput(i), info->bIsVar[i]) << i;
  }
  if constexpr (std::is_constructible<Proc, bool, int, QV_COMPONENTLISTNAME*>::value) {
    EXPECT_TRUE(info->takesList);
    Proc p(true, 25, list);
    EXPECT_EQ(p.ComponentListName(), list);
    EXPECT_TRUE(p.Counting());
    EXPECT_EQ(p.Mode(), 25);
    EXPECT_STREQ(p.ProcedureName(), info->routine);
    EXPECT_STREQ(p.DLLName(), info->library);
    EXPECT_EQ(p.PresetOutputs(), (info->options & P) != 0);
  } else {
    EXPECT_FALSE(info->takesList);
    Proc p(false, 100);
    EXPECT_EQ(p.ComponentListName(), nullptr);
    EXPECT_FALSE(p.Counting());
    EXPECT_EQ(p.Mode(), 100);
    EXPECT_STREQ(p.ProcedureName(), info->routine);
    EXPECT_STREQ(p.DLLName(), info->library);
    EXPECT_EQ(p.PresetOutputs(), (info->options & P) != 0);
  }
  // Without Precall or Postcall of its own, a class keeps the host's: a
  // notification does nothing and calls no routine.
  if (!(info->options & PRE)) {
    auto* p = static_cast<QV_ProcedureType*>(info->create(false, 0, list));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Precall(true), 0);
    EXPECT_EQ(p->RoutineCalls(), 0);
    p->Destroy();
  }
}

TEST(CatalogOtherClasses, ConstructorsListsAndOptions) {
  QV_COMPONENTLISTNAME list(false);
#define QV_CHECK_CLASS(NAME, ...) CheckClass<QVProc_##NAME>(#NAME, &list);
  QV_CATALOG_OTHER_PROCEDURES(QV_CHECK_CLASS)
#undef QV_CHECK_CLASS
}

TEST(CatalogOtherClasses, EveryRowIsInTheCatalogueOnce) {
  int count = 0;
  for (int i = 0; i < qv::ProcedureCount(); ++i) {
    const std::string name = qv::ProcedureAt(i).name;
    for (const Shape& s : kShapes)
      if (name == std::string("QVProc_") + s.name) ++count;
  }
  EXPECT_EQ(count, 23);
  EXPECT_EQ(static_cast<int>(sizeof kShapes / sizeof kShapes[0]), 23);
}

}  // namespace
