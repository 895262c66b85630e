// Every catalogue property declaration against its row written out here
// (numbers, routine, library, list, options and the three argument tables byte
// by byte, through the catalogue and through the class), and built on a small
// model: equation names, non-zeros, residuals against a direct call of the
// routine, the Jacobian against central differences, and when the routine
// runs.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/Catalog.h"
#include "procedures/catalog-properties/CatalogPropertyProcedures.h"
#include "support/Declarations.h"

namespace {

using catt::Vec;

using qvtest::options::D;

// Arguments in call order: inputs T (temperature), P (pressure), x and y
// (mole fractions over the list), Z (ZMOMC), s (segment values), M (SMOMC),
// N (the row's text, a constant); outputs o (scalar), v (one per
// component), w (one per segment).
struct Row {
  // The class name without its QVProc_ prefix. BoundFor looks the class up by it and gtest uses it
  // as the test's name, so it must be unique and a plain identifier.
  const char* name;
  // nIn and nOut count arguments, not elements, so together they equal the length of args:
  // PLOG_RATIO_LIQ has 6 + 2 for the eight letters of TPxZsMoo.
  int nIn, nOut, k;
  // The routine's name serves three checks: the catalogue entry, the direct call that gives the
  // reference values, and the call counts.
  const char* routine;
  // Besides being compared with the catalogue, the D bit decides how many routine calls RunOnModel
  // expects from a Jacobian.
  unsigned options;
  // One entry per input, 0 where the argument is the constant text N and 1 elsewhere.
  const char* bIsVar;  // "-" for no table
  // One entry per argument, inputs first and then outputs: 1 for the array codes x, y, s, v and w,
  // 0 for scalars and text.
  const char* nDims;
  // One entry per argument in the same order as nDims, 5 for the text N and 4 for the numeric
  // ones.
  const char* iTypes;
  // One letter per argument, with the outputs last. RunOnModel builds its variables from this
  // string, so its order fixes both the call and the numbering of the equations.
  const char* args;
  // Needed exactly where args contains N, and null otherwise.
  const char* text;
};

// gtest names a row by its class rather than by its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// clang-format off
const Row kRows[] = {
  {"PBUBT",           2, 1, 1, "JT55IF_gpibtx",   0, "1 1",         "0 1 0",           "4 4 4",           "Pxo", nullptr},
  {"PCOND_LIQ",       3, 1, 1, "JT55IF_gpidlkx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PCOND_VAP",       3, 1, 1, "JT55IF_gpidvkx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PCP_MOL_LIQ",     3, 1, 1, "JT55IF_gpidlcp",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PCP_MOL_LIQP",    6, 1, 2, "JT55IF_gpipcp",   0, "1 1 1 1 1 1", "0 0 1 0 1 0 0",   "4 4 4 4 4 4 4",   "TPxZsMo", nullptr},
  {"PCP_MOL_VAP",     3, 1, 1, "JT55IF_gpidvcp",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PCV_MOL_LIQ",     3, 1, 1, "JT55IF_gpidlcv",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PCV_MOL_VAP",     3, 1, 1, "JT55IF_gpidvcv",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PDENS_MASS_LIQ",  3, 1, 1, "JT55IF_gpidldx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PDENS_MASS_SOL",  3, 1, 1, "JT55IF_gpisdx",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PDENS_MASS_VAP",  3, 1, 1, "JT55IF_gpidvdx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PDENS_MOL_SOL",   3, 1, 1, "JT55IF_gpismx",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PDEWT",           2, 1, 1, "JT55IF_gpidtx",   0, "1 1",         "0 1 0",           "4 4 4",           "Pyo", nullptr},
  {"PDIFFUS_LIQ",     3, 1, 2, "JT55IF_gpidldc",  D, "1 1 1",       "0 0 1 1",         "4 4 4 4",         "TPxv", nullptr},
  {"PDIFFUS_VAP",     3, 1, 2, "JT55IF_gpidvdc",  D, "1 1 1",       "0 0 1 1",         "4 4 4 4",         "TPyv", nullptr},
  {"PENTH_MOL",       3, 1, 1, "JT55IF_gpi2ex",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PENTH_MOL_SOL",   3, 1, 1, "JT55IF_gpisex",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PENTR_MOL",       3, 1, 1, "JT55IF_gpi2sx",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PENTR_MOL_SOL",   3, 1, 1, "JT55IF_gpissx",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PFUGA_MOL_LIQP",  6, 1, 3, "JT55IF_gpipful",  0, "1 1 1 1 1 1", "0 0 1 0 1 0 1",   "4 4 4 4 4 4 4",   "TPxZsMv", nullptr},
  {"PFUGA_MOL_VAPP",  6, 1, 3, "JT55IF_gpipfuv",  0, "1 1 1 1 1 1", "0 0 1 0 1 0 1",   "4 4 4 4 4 4 4",   "TPyZsMv", nullptr},
  {"PFUGA_SOL",       3, 1, 2, "JT55IF_gpisfu",   0, "1 1 1",       "0 0 1 1",         "4 4 4 4",         "TPxv", nullptr},
  {"PGIBB_MOL_SOL",   3, 1, 1, "JT55IF_gpisgx",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PGIBBS_MOL_LIQ",  3, 1, 1, "JT55IF_gpidlgx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PGIBBS_MOL_SOL",  3, 1, 1, "JT55IF_gpisgx",   0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PGIBBS_MOL_VAP",  3, 1, 1, "JT55IF_gpidvgx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPyo", nullptr},
  {"PLOG_RATIO_LIQ",  6, 2, 2, "JT55IF_gpiplrl",  0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0", "4 4 4 4 4 4 4 4", "TPxZsMoo", nullptr},
  {"PLOG_RATIO_VAP",  6, 2, 2, "JT55IF_gpiplrv",  0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0", "4 4 4 4 4 4 4 4", "TPyZsMoo", nullptr},
  {"PMOLWEIGHTS",     0, 1, 1, "JT55IF_gpizw0",   0, "-",           "1",               "4",               "v", nullptr},
  {"PMOLWEIGHTS_SEG", 0, 1, 1, "JT55IF_gpizsp",   0, "-",           "1",               "4",               "w", nullptr},
  {"PPH",             3, 1, 1, "JT55IF_gpiph",    0, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PPROPZ",          2, 1, 1, "JT55IF_gpipz",    0, "0 1",         "0 1 0",           "5 4 4",           "Nxo", "MOLWEIGHT"},
  {"PPROPZPCT",       3, 1, 1, "JT55IF_gpipzu",   0, "0 1 1",       "0 1 0 0",         "5 4 4 4",         "NxPo", "BUBT"},
  {"PPROPZPPCT",      4, 1, 1, "JT55IF_gpipzpu",  0, "0 1 1 1",     "0 1 0 0 0",       "5 4 4 4 4",       "NxTPo", "cp-mol-liq"},
  {"PPROPZTP",        4, 1, 2, "JT55IF_gpipztp",  0, "0 1 1 1",     "0 1 0 0 1",       "5 4 4 4 4",       "NyTPv", "DIFFUS_VAP"},
  {"PSURF_TENS",      3, 1, 1, "JT55IF_gpidltx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PSURF_TENSY",     4, 1, 2, "JT55IF_gpiltxy",  0, "1 1 1 1",     "0 0 1 1 0",       "4 4 4 4 4",       "TPxyo", nullptr},
  {"PVAP_PRESSURE",   2, 1, 1, "JT55IF_gpi0px",   0, "1 1",         "0 1 0",           "4 4 4",           "Txo", nullptr},
  {"PVAP_PRESSURES",  1, 1, 1, "JT55IF_gpizp0",   0, "1",           "0 1",             "4 4",             "Tv", nullptr},
  {"PVISC_LIQ",       3, 1, 1, "JT55IF_gpidlvx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPxo", nullptr},
  {"PVISC_MOL_LIQP",  6, 1, 2, "JT55IF_gpipvisc", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0",   "4 4 4 4 4 4 4",   "TPxZsMo", nullptr},
  {"PVISC_VAP",       3, 1, 1, "JT55IF_gpidvvx",  D, "1 1 1",       "0 0 1 0",         "4 4 4 4",         "TPyo", nullptr},
};
// clang-format on

// The row as a whole declaration: every catalogue property procedure is on
// gpp, on the F binding and takes the list.
qvtest::Declaration AsDeclaration(const Row& r) {
  // The row writes a missing table as "-" because the column is a string; the declaration
  // expresses the same thing as a null pointer.
  const char* bIsVar = std::string(r.bIsVar) == "-" ? nullptr : r.bIsVar;
  return {r.name, r.nIn, r.nOut, r.k, true, true, r.routine, "gpp", r.options, bIsVar, r.nDims, r.iTypes};
}

// The output codes. All other letters count as inputs, so a new output code has to be added here
// as well as in the switch of RunOnModel.
bool IsOutput(char c) { return c == 'o' || c == 'v' || c == 'w'; }

// ------------------------------------------------------------ the class

// The class against its catalogue entry, which the row has been checked
// against; a null list is accepted too.
template <class Proc>
void CheckClass(const Row& r) {
  QV_COMPONENTLISTNAME list(false);
  qvtest::ExpectClassAgrees<Proc>(r.name, &list);
  Proc unlisted(false, 0, nullptr);
  EXPECT_EQ(unlisted.ComponentListName(), nullptr);
  // A row without a table has no inputs, so the class must answer false for every index tried
  // instead of reading through a null table.
  if (std::string(r.bIsVar) == "-") {
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Proc::IsVariableInput(i));
  }
}

// ------------------------------------------------------------ on a model

struct Arg {
  // One argument of a call. Exactly one of var, vec and text is filled, and the code tells whether
  // it is an input or an output.
  char code;
  QV_VarParam* var = nullptr;  // scalar
  Vec vec;                     // array
  const char* text = nullptr;  // constant string
};

// Passes the arguments to the procedure in call order. The kind is found from which member is set:
// text first, then the scalar, and whatever is left is taken as an array.
template <class P>
void Give(P& p, const std::vector<Arg>& args) {
  for (const Arg& a : args) {
    if (a.text) {
      p.Argument(a.text);
    } else if (a.var) {
      p.Argument(*a.var);
    } else {
      // An array is opened without a value, then given its size, then filled element by element.
      p.Argument();
      p.SetDimensionSize(static_cast<int>(a.vec.size()));
      for (QV_VarParam* e : a.vec) p.Element(*e);
    }
  }
}

// Three components, so every x, y and v array has three elements. The mole fractions in RunOnModel
// are written out for this length and must change with it.
const std::vector<const char*> kComponents = {"WATER", "METHANOL", "ACETIC-ACID"};
// The same two segments that CallDirectly passes as a list. Both must name them in the same order,
// or the model and the direct call would work on different segments.
const char* const kSegments = "C2H4\"C3H6\"";

// The routine called directly on the values of `args`, bracketed by the
// list: its outputs, or an empty vector when it fails.
std::vector<double> CallDirectly(catt::Gpp& gpp, const char* routine, const std::vector<Arg>& args) {
  std::vector<catt::In> inputs;
  std::vector<int> outputs;
  for (const Arg& a : args) {
    if (IsOutput(a.code)) {
      // A scalar output is requested as 1 and an array as its negated length, so three components
      // give -3 and two segments give -2. This keeps an array apart from a scalar.
      outputs.push_back(a.var ? 1 : -static_cast<int>(a.vec.size()));
    } else if (a.text) {
      inputs.emplace_back(a.text);
    } else if (a.var) {
      // Inputs are read from the model's variables at the time of the call, so the direct call
      // sees the values the residuals were evaluated at.
      inputs.emplace_back(a.var->Real());
    } else {
      std::vector<double> v;
      for (QV_VarParam* e : a.vec) v.push_back(e->Real());
      inputs.emplace_back(v);
    }
  }
  return catt::CallRoutine(gpp, routine, inputs, outputs, kComponents, {"C2H4", "C3H6"});
}

// Builds one call site from the row's letters and predicts the equation names and the pattern
// while doing so. It then compares residuals with the direct call, checks the Jacobian, and last
// counts routine calls. The order matters: the outputs must still hold 0 for the first comparison,
// and the counts need results already stored.
template <class P>
void RunOnModel(const Row& r) {
  catt::UseComponents(kComponents, kSegments);
  catt::Gpp gpp;
  catt::SiteModel m;
  const int n = static_cast<int>(kComponents.size());
  std::vector<Arg> args;
  int freeInputs = 0, outputElements = 0;
  std::vector<std::string> expectedNames;
  int outputOrdinal = 0;
  // Each letter makes fresh variables, so no two arguments share one and each input element has
  // its own Jacobian column.
  for (const char* c = r.args; *c; ++c) {
    Arg a;
    a.code = *c;
    switch (*c) {
      case 'T':
        a.var = &m.Var<QV_TEMPERATURE>(60.0);
        break;
      case 'P':
        a.var = &m.Var<QV_PRESSURE>(1.5);
        break;
      case 'x':
        a.vec = m.Vector<QV_MOLEFRACTION>({0.6, 0.3, 0.1});
        break;
      case 'y':
        a.vec = m.Vector<QV_MOLEFRACTION>({0.3, 0.5, 0.2});
        break;
      case 'Z':
        a.var = &m.Var<QV_ZMOM_MASS>(0.01);
        break;
      case 's':
        a.vec = m.Vector<QV_SEG_MASS>({10.0, 20.0});
        break;
      case 'M':
        a.var = &m.Var<QV_SMOM_MASS>(10.0);
        break;
      case 'N':
        a.text = r.text;
        break;
      case 'o':
        a.var = &m.Var<QV_NOTYPE>(0.0);
        break;
      case 'v':
        a.vec = m.Vector<QV_NOTYPE>(std::vector<double>(static_cast<std::size_t>(n), 0.0));
        break;
      case 'w':
        a.vec = m.Vector<QV_NOTYPE>({0.0, 0.0});
        break;
      default:
        // FAIL returns from this function at once, so a mistyped letter never reaches the model.
        FAIL() << "bad code " << *c;
    }
    // Names carry the position among the outputs, not among all arguments. Two scalar outputs give
    // Q[1] and Q[2]; one array over three components gives Q[1_1], Q[1_2] and Q[1_3].
    if (IsOutput(*c)) {
      ++outputOrdinal;
      if (a.var) {
        expectedNames.push_back("Q[" + std::to_string(outputOrdinal) + "]");
      } else {
        for (std::size_t l = 1; l <= a.vec.size(); ++l)
          expectedNames.push_back("Q[" + std::to_string(outputOrdinal) + "_" + std::to_string(l) + "]");
      }
      outputElements += a.var ? 1 : static_cast<int>(a.vec.size());
    } else if (!a.text) {
      // Text adds no column. TPx counts 1 + 1 + 3 = 5 free elements, and TPxZsM counts 1 + 1 + 3 +
      // 1 + 2 + 1 = 9.
      freeInputs += a.var ? 1 : static_cast<int>(a.vec.size());
    }
    args.push_back(a);
  }
  // The site captures args by reference, so the list must be complete before the system is built
  // and must outlive it.
  m.sites = [&](qv::Walker& w) { w.Procedure<P>(qv::CallRow(1, "Q", 1), m.List(), [&](auto& p) { Give(p, args); }); };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  ASSERT_EQ(m.Components().size(), kComponents.size());
  ASSERT_EQ(d.Equations(), outputElements);
  EXPECT_EQ(d.Names(), expectedNames);
  // Every row is full: the output's own variable plus all free input elements. PFUGA_SOL has 3
  // outputs and 5 free elements, so 3 * (1 + 5) = 18.
  EXPECT_EQ(d.NonZeros(), outputElements * (1 + freeInputs));
  for (int i = 0; i < d.Equations(); ++i) EXPECT_EQ(static_cast<int>(d.RowColumns(i).size()), 1 + freeInputs) << i;

  // Residuals: each output's value less the routine's.
  std::vector<double> res;
  ASSERT_GE(d.Residuals(res), 0) << "the routine failed";
  const std::vector<double> direct = CallDirectly(gpp, r.routine, args);
  // A failed direct call returns an empty vector, so this stops the test before the loop below
  // indexes into it.
  ASSERT_EQ(static_cast<int>(direct.size()), outputElements);
  // Starts at 1, so that small outputs do not shrink the differencing setting below 1e-7; larger
  // outputs raise it.
  double scale = 1.0;
  for (int i = 0; i < outputElements; ++i) {
    const double computed = -res[static_cast<std::size_t>(i)];  // the outputs hold 0
    EXPECT_TRUE(std::isfinite(computed));
    // The tolerance is purely relative, so an output that the routine returns as 0 must match
    // exactly.
    EXPECT_NEAR(computed, direct[static_cast<std::size_t>(i)], 1e-12 * std::fabs(direct[static_cast<std::size_t>(i)]))
        << d.Names()[static_cast<std::size_t>(i)];
    scale = std::max(scale, std::fabs(computed));
  }

  // Put the outputs at the computed values, then the Jacobian.
  for (int i = 0, k = 0; i < static_cast<int>(args.size()); ++i) {
    if (!IsOutput(args[static_cast<std::size_t>(i)].code)) continue;
    const Arg& a = args[static_cast<std::size_t>(i)];
    if (a.var) {
      a.var->SetCurrentValue(-res[static_cast<std::size_t>(k++)]);
    } else {
      for (QV_VarParam* e : a.vec) e->SetCurrentValue(-res[static_cast<std::size_t>(k++)]);
    }
  }
  EXPECT_TRUE(qvtest::DerivativesMatch(d, catt::Differencing(2e-4, 1e-7 * scale)));

  // When the routine runs: an unchanged evaluation reuses the last results,
  // unless the procedure has no inputs; a forward-difference Jacobian adds
  // one call per free input element.
  std::vector<double> again, jac;
  ASSERT_GE(d.Residuals(again), 0);
  // The evaluation just before brings the stored results to the current point after the
  // differencing, so the count from here on covers only repeated evaluations.
  gpp.Reset();
  ASSERT_GE(d.Residuals(again), 0);
  ASSERT_GE(d.Residuals(again), 0);
  const int expectedResidualCalls = r.nIn == 0 ? 2 : 0;
  EXPECT_EQ(gpp.Calls(r.routine), expectedResidualCalls);
  ASSERT_GE(d.Jacobian(jac), 0);
  // With derivatives the residual calls were of type 4 already and the
  // Jacobian reuses them; without, its base point is reused and each free
  // input element costs one call.
  const int jacobianCalls = r.nIn == 0 ? 1 : ((r.options & D) ? 0 : freeInputs);
  EXPECT_EQ(gpp.Calls(r.routine), expectedResidualCalls + jacobianCalls);
  // Each row is 1 + freeInputs entries long and begins with the output's own variable, whose
  // derivative is 1. With five free elements the third row begins at index 12.
  for (int i = 0; i < d.Equations(); ++i) EXPECT_EQ(jac[static_cast<std::size_t>(i * (1 + freeInputs))], 1.0);
}

using Runner = void (*)(const Row&);
// Ties a row's name to the two checks instantiated for its class, since the rows hold only strings
// and a template needs the type.
struct Bound {
  const char* name;
  Runner check;
  Runner run;
};
// Turns each entry of the catalogue's list into a Bound. Only the first macro argument is used;
// the variadic part takes up the rest of the entry.
#define QV_BIND(NAME, ...) {#NAME, &CheckClass<QVProc_##NAME>, &RunOnModel<QVProc_##NAME>},
const Bound kBound[] = {QV_CATALOG_PROPERTY_PROCEDURES(QV_BIND)};
#undef QV_BIND

// Finds the checks for a row by comparing the text of the names, and returns null when no class
// has that name; the tests assert on this before calling through it.
const Bound* BoundFor(const char* name) {
  for (const Bound& b : kBound)
    if (std::string(b.name) == name) return &b;
  return nullptr;
}

class Catalogue : public ::testing::TestWithParam<Row> {};

TEST_P(Catalogue, MatchesItsRow) {
  const Row& r = GetParam();
  // The entry comes first because CheckClass compares the class with the catalogue only. A fatal
  // failure here ends the test, so the class is never measured against an entry that disagrees
  // with the row.
  ASSERT_NO_FATAL_FAILURE(qvtest::ExpectCatalogueEntry(AsDeclaration(r)));
  const Bound* b = BoundFor(r.name);
  ASSERT_NE(b, nullptr);
  b->check(r);
}

TEST_P(Catalogue, RunsOnAModel) {
  const Bound* b = BoundFor(GetParam().name);
  ASSERT_NE(b, nullptr);
  // The runner is a plain function pointer, so its ASSERT failures end only the runner; being the
  // last statement, nothing follows that would depend on it.
  b->run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Properties, Catalogue, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// The parameterised tests start from the rows and would not notice a class that has none. This one
// starts from the classes, so a class added to the list without a row, or with two, fails here.
TEST(CatalogueRows, EveryClassHasExactlyOneRow) {
  constexpr std::size_t kClasses = sizeof kBound / sizeof kBound[0];
  EXPECT_EQ(kClasses, 42u);
  for (const Bound& b : kBound) {
    int rows = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Row& r : kRows) rows += std::string(r.name) == b.name;
    EXPECT_EQ(rows, 1) << b.name;
  }
  // Counts the catalogue's entries that belong to these classes, with the prefix put back on the
  // name; entries of other procedures add nothing.
  int inCatalogue = 0;
  for (int i = 0; i < qv::ProcedureCount(); ++i)
    for (const Bound& b : kBound)
      inCatalogue += std::string(qv::ProcedureAt(i).name) == std::string("QVProc_") + b.name;
  EXPECT_EQ(inCatalogue, 42);
}

}  // namespace
