// The phase-equilibrium and flash declarations against their published
// shapes: counts, routine and library, list, options and the three argument
// tables byte by byte, through the catalogue and through the classes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "procedures/Catalog.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"

namespace {

constexpr unsigned D = qv::kOptDerivatives;
constexpr unsigned A = qv::kOptAlways;
constexpr unsigned P = qv::kOptPreset;
constexpr unsigned S = qv::kOptPostset;
constexpr unsigned PRE = qv::kOptPrecall;
constexpr unsigned POST = qv::kOptPostcall;
constexpr unsigned FIT = S | PRE | POST;

struct Shape {
  const char* name;
  int nIn, nOut, k;
  bool list;
  const char* routine;
  const char* library;
  unsigned options;
  const char* bIsVar;
  const char* nDims;
  const char* iTypes;
};

// clang-format off
const Shape kShapes[] = {
  {"PKVALUES",        4, 1, 3, true,  "JT55IF_gpid0kx", "gpp",       D,     "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
  {"PKVALUESL",       4, 1, 1, false, "JT55IF_gpp0kx",  "QVPropMod", D | A, "1 1 1 0", "0 0 0 0 1", "4 4 4 2 4"},
  {"PKVALUESP_MOL",   7, 1, 4, true,  "JT55IF_gpipkvl", "gpp",       0,     "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 1", "4 4 4 4 4 4 4 4"},
  {"PKVALUES_WAT",    4, 2, 2, true,  "JT55IF_gpikvw",  "gpp",       0,     "1 1 1 1", "0 0 1 1 0 0", "4 4 4 4 4 4"},
  {"PKVALUES_WATL",   3, 1, 0, false, "JT55IF_gpp0kw",  "QVPropMod", D | A, "1 1 1", "0 0 0 0", "4 4 4 4"},
  {"PKVALUESP_WAT",   7, 2, 3, true,  "JT55IF_gpipkvw", "gpp",       0,     "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 0 0", "4 4 4 4 4 4 4 4 4"},

  {"PKLWVALUES",      3, 1, 1, true,  "JT55IF_gpiklw",  "gpp",       0,     "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PKLWVALUESP",     6, 1, 2, true,  "JT55IF_gpipklw", "gpp",       0,     "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PKLWVALUEL",      2, 1, 0, false, "JT55IF_gppklw",  "QVPropMod", D | A, "1 1", "0 0 0", "4 4 4"},
  {"PKLLVALUES",      4, 1, 3, true,  "JT55IF_gpidkll", "gpp",       D,     "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
  {"PKLLVALUESP_MOL", 7, 1, 4, true,  "JT55IF_gpipkll", "gpp",       0,     "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 1", "4 4 4 4 4 4 4 4"},
  {"PKLLVALUESL",     2, 1, 1, false, "JT55IF_gppkll",  "QVPropMod", D | A, "1 1", "0 0 1", "4 4 4"},

  {"PPHASEFAC",       2, 1, 0, false, "JT55IF_spphasef", "QVPropMod", D,    "1 1", "0 0 0", "4 4 4"},

  {"PYKX",              6, 1, 4, true, "JT55IF_spykxD",          "QVPropMod", D,     "1 1 1 0 1 1", "1 1 1 0 0 0 1", "4 4 4 4 4 4 4"},
  {"PYKX_MURPHREE",     7, 1, 5, true, "JT55IF_spykx_murphreeD", "QVPropMod", D,     "1 1 1 0 1 1 1", "1 1 1 0 1 0 0 1", "4 4 4 4 4 4 4 4"},
  {"PYKX_WAT",          5, 1, 4, true, "JT55IF_spykxw",          "QVPropMod", 0,     "1 1 1 1 1", "1 1 1 0 0 1", "4 4 4 4 4 4"},
  {"PYKX_MURPHREE_WAT", 6, 1, 5, true, "JT55IF_spykx_murphreew", "QVPropMod", 0,     "1 1 1 1 1 1", "1 1 1 1 0 0 1", "4 4 4 4 4 4 4"},
  {"PYKXL",             9, 1, 0, true, "JT55IF_spykxl",          "QVPropMod", D | A, "1 1 1 0 1 1 0 0 0", "0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 5 4 2 4"},
  {"PYKX_MURPHREEL",   10, 1, 0, true, "JT55IF_spykx_murphreel", "QVPropMod", D | A, "1 1 1 0 1 1 1 0 0 0", "0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 5 4 2 4"},

  {"PFLASH",      3, 5, 3, true, "JT55IF_gpi2fe",  "gpp", P, "1 1 1", "0 0 1 1 1 0 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHP_MOL", 6, 5, 4, true, "JT55IF_gpipfl2", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 1 1 0 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHPH",    3, 6, 3, true, "JT55IF_gpi2ph",  "gpp", P, "1 1 1", "0 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PFLASHPHP",   6, 6, 4, true, "JT55IF_gpip2ph", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHPV",    3, 5, 3, true, "JT55IF_gpi2pv",  "gpp", P, "1 1 1", "0 0 1 0 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHPVP",   6, 5, 4, true, "JT55IF_gpip2pv", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHTV",    3, 5, 3, true, "JT55IF_gpi2tv",  "gpp", P, "1 1 1", "0 0 1 0 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHTVP",   6, 5, 4, true, "JT55IF_gpip2tv", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4"},

  {"PFLASH3",      4, 8, 4, true, "JT55IF_gpi3fh",  "gpp", P, "1 1 1 0", "0 0 1 0 1 1 1 0 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3P_MOL", 6, 8, 5, true, "JT55IF_gpipfl3", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 1 1 1 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PH",    4, 9, 4, true, "JT55IF_gpi3ph",  "gpp", P, "1 1 1 0", "0 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PHP",   6, 9, 5, true, "JT55IF_gpip3ph", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PV",    4, 8, 4, true, "JT55IF_gpi3pv",  "gpp", P, "1 1 1 0", "0 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3PVP",   6, 8, 5, true, "JT55IF_gpip3pv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3TV",    4, 8, 4, true, "JT55IF_gpi3tv",  "gpp", P, "1 1 1 0", "0 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3TVP",   6, 8, 5, true, "JT55IF_gpip3tv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},

  {"PFLASH2_PAR",   13, 1, 3, true, "JT55IF_gpl2pf",   "QVPropMod", A | P | FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 0", "0 0 1 1 0 1 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 2 4"},
  {"PFLASH2W_PAR",  18, 1, 3, true, "JT55IF_gpl2pw",   "QVPropMod", FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PLWE_PAR",      13, 1, 1, true, "JT55IF_gpllwe",   "QVPropMod", FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PLLEKC_PAR",    17, 3, 4, true, "JT55IF_gplllekc", "QVPropMod", A | P | FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 1 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 5 5 4 4 4"},
  {"PFLASH3KC_PAR", 23, 3, 6, true, "JT55IF_gpl3pfkc", "QVPropMod", A | P | FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 0 1", "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 2 5 5 4 4 4"},
};
// clang-format on

std::vector<int> Bytes(const char* text) {
  std::vector<int> v;
  std::istringstream in(text);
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
  EXPECT_TRUE(info->fortran);
  EXPECT_EQ(info->takesList, s.list);
  EXPECT_STREQ(info->routine, s.routine);
  EXPECT_STREQ(info->library, s.library);
  EXPECT_EQ(info->options, s.options);

  std::vector<int> vars = Bytes(s.bIsVar), dims = Bytes(s.nDims), types = Bytes(s.iTypes);
  ASSERT_EQ(static_cast<int>(vars.size()), s.nIn);
  ASSERT_EQ(static_cast<int>(dims.size()), s.nIn + s.nOut);
  ASSERT_EQ(static_cast<int>(types.size()), s.nIn + s.nOut);
  // The exported tables have exactly one entry per input or argument.
  EXPECT_EQ(info->bIsVarLength, s.nIn);
  EXPECT_EQ(info->nDimsLength, s.nIn + s.nOut);
  EXPECT_EQ(info->iTypesLength, s.nIn + s.nOut);
  ASSERT_NE(info->bIsVar, nullptr);
  for (int i = 0; i < s.nIn; ++i) EXPECT_EQ(info->bIsVar[i] ? 1 : 0, vars[i]) << "bIsVar " << i;
  int sum = 0;
  for (int i = 0; i < s.nIn + s.nOut; ++i) {
    EXPECT_EQ(info->nDims[i], dims[i]) << "nDims " << i;
    EXPECT_EQ(info->iTypes[i], types[i]) << "iTypes " << i;
    sum += info->nDims[i];
  }
  EXPECT_EQ(sum, s.k) << "the dimensions add up to k";
  for (int i = s.nIn; i < s.nIn + s.nOut; ++i) EXPECT_EQ(info->iTypes[i], 4) << "output " << i << " is real";
  // Only a real input can be written back, so a marked string must be an
  // array handed over by reference (the key components).
  for (int i = 0; i < s.nIn; ++i) {
    if (info->iTypes[i] == 5 && info->bIsVar[i]) {
      EXPECT_EQ(info->nDims[i], 1) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Equilibrium, Shapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// The classes themselves: the constructor form, the list they answer with
// and the options the template will see (each option is read off the class,
// never off the catalogue).
template <class Proc>
void CheckClass(const char* name, QV_COMPONENTLISTNAME* list) {
  SCOPED_TRACE(name);
  const qv::ProcedureInfo* info = qv::FindProcedure(name);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Proc::InputArgs(), info->nIn);
  EXPECT_EQ(Proc::OutputArgs(), info->nOut);
  EXPECT_EQ(Proc::TotalArgs(), info->nIn + info->nOut);
  EXPECT_EQ(Proc::ReturnsDerivatives(), (info->options & D) != 0);
  EXPECT_EQ(Proc::AlwaysCall(), (info->options & A) != 0);
  EXPECT_EQ(Proc::PostsetInputs(), (info->options & S) != 0);
  for (int i = 0; i < info->nIn; ++i) EXPECT_FALSE(Proc::IsIdentifierInput(i)) << i;
  if constexpr (std::is_constructible<Proc, bool, int, QV_COMPONENTLISTNAME*>::value) {
    EXPECT_TRUE(info->takesList);
    Proc p(true, 7, list);
    EXPECT_EQ(p.ComponentListName(), list);
    EXPECT_TRUE(p.Counting());
    EXPECT_EQ(p.Mode(), 7);
    EXPECT_STREQ(p.ProcedureName(), info->routine);
    EXPECT_STREQ(p.DLLName(), info->library);
    EXPECT_EQ(p.PresetOutputs(), (info->options & P) != 0);
  } else {
    EXPECT_FALSE(info->takesList);
    Proc p(false, 20);
    EXPECT_EQ(p.ComponentListName(), nullptr);
    EXPECT_FALSE(p.Counting());
    EXPECT_EQ(p.Mode(), 20);
    EXPECT_STREQ(p.ProcedureName(), info->routine);
    EXPECT_EQ(p.PresetOutputs(), (info->options & P) != 0);
  }
}

TEST(EquilibriumClasses, ConstructorsListsAndOptions) {
  QV_COMPONENTLISTNAME list(false);
#define QV_CHECK_CLASS(NAME, ...) CheckClass<QVProc_##NAME>(#NAME, &list);
  QV_EQUILIBRIUM_PROCEDURES(QV_CHECK_CLASS)
#undef QV_CHECK_CLASS
}

TEST(EquilibriumClasses, EveryRowIsInTheCatalogueOnce) {
  int count = 0;
  for (int i = 0; i < qv::ProcedureCount(); ++i) {
    const std::string name = qv::ProcedureAt(i).name;
    for (const Shape& s : kShapes)
      if (name == std::string("QVProc_") + s.name) ++count;
  }
  EXPECT_EQ(count, static_cast<int>(sizeof kShapes / sizeof kShapes[0]));
}

}  // namespace
