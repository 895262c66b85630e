// The phase-equilibrium and flash declarations against their rows written
// out here: counts, routine and library, list, options and the three argument
// tables byte by byte, through the catalogue and through the classes.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "procedures/Catalog.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "support/Declarations.h"

namespace {

using namespace qvtest::options;
using Shape = qvtest::Declaration;
// Shorthand for the three option bits that the five _PAR rows at the end of the table share. A row
// ORs its own bits on top: PFLASH2_PAR is A | P | FIT, five flags in all, while PFLASH2W_PAR and
// PLWE_PAR carry FIT alone. Changing it therefore changes the expected options of all five rows at
// once.
constexpr unsigned FIT = S | PRE | POST;

// clang-format off
const Shape kShapes[] = {
  {"PKVALUES",        4, 1, 3, true, true,  "JT55IF_gpid0kx", "gpp",       D,     "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
  {"PKVALUESL",       4, 1, 1, true, false, "JT55IF_gpp0kx",  "QVPropMod", D | A, "1 1 1 0", "0 0 0 0 1", "4 4 4 2 4"},
  {"PKVALUESP_MOL",   7, 1, 4, true, true,  "JT55IF_gpipkvl", "gpp",       0,     "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 1", "4 4 4 4 4 4 4 4"},
  {"PKVALUES_WAT",    4, 2, 2, true, true,  "JT55IF_gpikvw",  "gpp",       0,     "1 1 1 1", "0 0 1 1 0 0", "4 4 4 4 4 4"},
  {"PKVALUES_WATL",   3, 1, 0, true, false, "JT55IF_gpp0kw",  "QVPropMod", D | A, "1 1 1", "0 0 0 0", "4 4 4 4"},
  {"PKVALUESP_WAT",   7, 2, 3, true, true,  "JT55IF_gpipkvw", "gpp",       0,     "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 0 0", "4 4 4 4 4 4 4 4 4"},

  {"PKLWVALUES",      3, 1, 1, true, true,  "JT55IF_gpiklw",  "gpp",       0,     "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PKLWVALUESP",     6, 1, 2, true, true,  "JT55IF_gpipklw", "gpp",       0,     "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PKLWVALUEL",      2, 1, 0, true, false, "JT55IF_gppklw",  "QVPropMod", D | A, "1 1", "0 0 0", "4 4 4"},
  {"PKLLVALUES",      4, 1, 3, true, true,  "JT55IF_gpidkll", "gpp",       D,     "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
  {"PKLLVALUESP_MOL", 7, 1, 4, true, true,  "JT55IF_gpipkll", "gpp",       0,     "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 1", "4 4 4 4 4 4 4 4"},
  {"PKLLVALUESL",     2, 1, 1, true, false, "JT55IF_gppkll",  "QVPropMod", D | A, "1 1", "0 0 1", "4 4 4"},

  {"PPHASEFAC",       2, 1, 0, true, false, "JT55IF_spphasef", "QVPropMod", D,    "1 1", "0 0 0", "4 4 4"},

  {"PYKX",              6, 1, 4, true, true, "JT55IF_spykxD",          "QVPropMod", D,     "1 1 1 0 1 1", "1 1 1 0 0 0 1", "4 4 4 4 4 4 4"},
  {"PYKX_MURPHREE",     7, 1, 5, true, true, "JT55IF_spykx_murphreeD", "QVPropMod", D,     "1 1 1 0 1 1 1", "1 1 1 0 1 0 0 1", "4 4 4 4 4 4 4 4"},
  {"PYKX_WAT",          5, 1, 4, true, true, "JT55IF_spykxw",          "QVPropMod", 0,     "1 1 1 1 1", "1 1 1 0 0 1", "4 4 4 4 4 4"},
  {"PYKX_MURPHREE_WAT", 6, 1, 5, true, true, "JT55IF_spykx_murphreew", "QVPropMod", 0,     "1 1 1 1 1 1", "1 1 1 1 0 0 1", "4 4 4 4 4 4 4"},
  {"PYKXL",             9, 1, 0, true, true, "JT55IF_spykxl",          "QVPropMod", D | A, "1 1 1 0 1 1 0 0 0", "0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 5 4 2 4"},
  {"PYKX_MURPHREEL",   10, 1, 0, true, true, "JT55IF_spykx_murphreel", "QVPropMod", D | A, "1 1 1 0 1 1 1 0 0 0", "0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 5 4 2 4"},

  {"PFLASH",      3, 5, 3, true, true, "JT55IF_gpi2fe",  "gpp", P, "1 1 1", "0 0 1 1 1 0 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHP_MOL", 6, 5, 4, true, true, "JT55IF_gpipfl2", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 1 1 0 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHPH",    3, 6, 3, true, true, "JT55IF_gpi2ph",  "gpp", P, "1 1 1", "0 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PFLASHPHP",   6, 6, 4, true, true, "JT55IF_gpip2ph", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHPV",    3, 5, 3, true, true, "JT55IF_gpi2pv",  "gpp", P, "1 1 1", "0 0 1 0 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHPVP",   6, 5, 4, true, true, "JT55IF_gpip2pv", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHTV",    3, 5, 3, true, true, "JT55IF_gpi2tv",  "gpp", P, "1 1 1", "0 0 1 0 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHTVP",   6, 5, 4, true, true, "JT55IF_gpip2tv", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4"},

  {"PFLASH3",      4, 8, 4, true, true, "JT55IF_gpi3fh",  "gpp", P, "1 1 1 0", "0 0 1 0 1 1 1 0 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3P_MOL", 6, 8, 5, true, true, "JT55IF_gpipfl3", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 1 1 1 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PH",    4, 9, 4, true, true, "JT55IF_gpi3ph",  "gpp", P, "1 1 1 0", "0 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PHP",   6, 9, 5, true, true, "JT55IF_gpip3ph", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PV",    4, 8, 4, true, true, "JT55IF_gpi3pv",  "gpp", P, "1 1 1 0", "0 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3PVP",   6, 8, 5, true, true, "JT55IF_gpip3pv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3TV",    4, 8, 4, true, true, "JT55IF_gpi3tv",  "gpp", P, "1 1 1 0", "0 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3TVP",   6, 8, 5, true, true, "JT55IF_gpip3tv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},

  {"PFLASH2_PAR",   13, 1, 3, true, true, "JT55IF_gpl2pf",   "QVPropMod", A | P | FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 0", "0 0 1 1 0 1 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 2 4"},
  {"PFLASH2W_PAR",  18, 1, 3, true, true, "JT55IF_gpl2pw",   "QVPropMod", FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PLWE_PAR",      13, 1, 1, true, true, "JT55IF_gpllwe",   "QVPropMod", FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PLLEKC_PAR",    17, 3, 4, true, true, "JT55IF_gplllekc", "QVPropMod", A | P | FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 1 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 5 5 4 4 4"},
  {"PFLASH3KC_PAR", 23, 3, 6, true, true, "JT55IF_gpl3pfkc", "QVPropMod", A | P | FIT,
   "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 0 1", "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0",
   "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 2 5 5 4 4 4"},
};
// clang-format on

class Shapes : public ::testing::TestWithParam<Shape> {};

// Runs once per row. The tables are indexed by argument, inputs first: PFLASH has 3 inputs and 5
// outputs, so its first table, which covers inputs only, has 3 entries and the other two have 8. A
// fatal failure inside a helper returns from that helper only, so the ASSERT wrapper is what ends
// the test here, before info, which is not tested for null, is dereferenced.
TEST_P(Shapes, CatalogueEntryMatchesItsRow) {
  const Shape& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(qvtest::ExpectCatalogueEntry(s));
  const qv::ProcedureInfo* info = qv::FindProcedure(s.name);
  // Outputs follow the inputs in iTypes, so for PFLASH this visits indices 3 to 7. The number in
  // the message is that combined index, not the output's own ordinal. The rule is stated apart
  // from the rows, so a wrong type entered in both the declaration and its row is still caught.
  // EXPECT lets the loop go on and report each wrong output.
  for (int i = s.nIn; i < s.nIn + s.nOut; ++i) EXPECT_EQ(info->iTypes[i], 4) << "output " << i << " is real";
  // Only a real input can be written back, so a marked string must be an
  // array handed over by reference (the key components).
  for (int i = 0; i < s.nIn; ++i) {
    // Two rows reach this check. In PLLEKC_PAR, input 16 has type 5, is marked and has one
    // dimension, so it passes; input 15 is also type 5 but unmarked, so it is skipped and may stay
    // a scalar. PFLASH3KC_PAR does the same with inputs 22 and 21.
    if (info->iTypes[i] == 5 && info->bIsVar[i]) {
      EXPECT_EQ(info->nDims[i], 1) << i;
    }
  }
}

// Each case is named after its row instead of a number, so a failure reads
// CatalogueEntryMatchesItsRow/PFLASH. GoogleTest wants these names unique and made of letters,
// digits and underscores, which a new row's name must respect too.
INSTANTIATE_TEST_SUITE_P(Equilibrium, Shapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// The procedure list macro expands the check once for each entry: NAME is pasted into the class
// name, as in QVProc_PFLASH, and also passed as text, while the variadic part swallows the entry's
// other fields. The classes come from that list and not from kShapes, so a new row alone adds no
// check here. One component list serves all the calls and outlives them.
TEST(EquilibriumClasses, ConstructorsListsAndOptions) {
  QV_COMPONENTLISTNAME list(false);
#define QV_CHECK_CLASS(NAME, ...) qvtest::ExpectClassAgrees<QVProc_##NAME>(#NAME, &list);
  QV_EQUILIBRIUM_PROCEDURES(QV_CHECK_CLASS)
#undef QV_CHECK_CLASS
}

// Compares a single total with the number of rows, now 40, so a mismatch does not say which name
// is at fault; the per-row test above narrows that down. The size is cast because it is unsigned
// and the count is compared as an int.
TEST(EquilibriumClasses, EveryRowIsInTheCatalogueOnce) {
  EXPECT_EQ(qvtest::CatalogueEntriesNamed(kShapes, std::size(kShapes)), static_cast<int>(std::size(kShapes)));
}

}  // namespace
