// The equilibrium, reaction, utility and controller declarations against
// their rows written out here: counts, binding, routine and library, list,
// options and the three argument tables byte by byte, through the catalogue
// and through the classes.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "procedures/Catalog.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"
#include "support/Declarations.h"

namespace {

using namespace qvtest::options;
using Shape = qvtest::Declaration;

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

class Shapes : public ::testing::TestWithParam<Shape> {};

// A row must agree with itself before it can agree with the catalogue. The first table has one
// entry per input, the other two have one per input followed by one per output, and the third
// count is the sum of the second table. PREACTIONP_MOL has 6 inputs and 3 outputs, so its tables
// hold 6, 9 and 9 entries, and 0+0+1+1+2+1+1+1+2 gives its 9.
TEST_P(Shapes, CatalogueEntryMatchesItsRow) { qvtest::ExpectCatalogueEntry(GetParam()); }

// The generator ends the test name with the row's own name, as in
// CatalogOther/Shapes.CatalogueEntryMatchesItsRow/PTARVIK, where the default would be the row's
// index. GoogleTest accepts only letters, digits and underscores here and no duplicates, so row
// names have to keep to that.
INSTANTIATE_TEST_SUITE_P(CatalogOther, Shapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// Driven by the macro list and not by kShapes, so a class added to that list is checked here even
// before it has a row above.
TEST(CatalogOtherClasses, ConstructorsListsAndOptions) {
  QV_COMPONENTLISTNAME list(false);
// For PWAT_PAR this expands to ExpectClassAgrees<QVProc_PWAT_PAR>("PWAT_PAR", &list). The body
// names the local variable list directly, so the two must be renamed together. The ellipsis
// absorbs whatever further arguments an entry carries, and the semicolon sits in the body because
// the entries are expanded as statements.
#define QV_CHECK_CLASS(NAME, ...) qvtest::ExpectClassAgrees<QVProc_##NAME>(#NAME, &list);
  QV_CATALOG_OTHER_PROCEDURES(QV_CHECK_CLASS)
#undef QV_CHECK_CLASS
}

// The total is written out twice on purpose: a row added to or dropped from kShapes fails here
// until both literals are changed. The second one is unsigned to match the type of std::size.
TEST(CatalogOtherClasses, EveryRowIsInTheCatalogueOnce) {
  EXPECT_EQ(qvtest::CatalogueEntriesNamed(kShapes, std::size(kShapes)), 23);
  EXPECT_EQ(std::size(kShapes), 23u);
}

}  // namespace
