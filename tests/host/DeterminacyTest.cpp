// The determinacy check on random sparse matrices past the size where it
// decomposes the whole densely, each verdict held against the matrix's own
// least singular value; on every shape (empty columns, more rows, more
// columns), naming the columns known to be loose; and an undetermined
// reaction case, started at an answer, stopping as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <eigen3/Eigen/Dense>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "qvhost/Solver.h"
#include "support/Harness.h"
#include "support/SplitMix.h"

namespace {

using DeterminacyRandom = qvtest::SplitMix;

enum class Planted { Nothing, Dependent, Several, Pair, NearlyDependent };

struct SparseCase {
  int n = 0;
  std::vector<int> rowOf, colOf;
  std::vector<double> values;
  std::vector<int> planted;  // the columns a loose direction must name
};

// n columns in blocks of 30 (columns and rows), each column with an entry on
// its own row and two more in its block, rows and columns then shuffled:
// the blocks let the test decompose the whole exactly at a small cost, the
// shuffle hides them from the check. Planted in a block: a column the sum of
// three others (Dependent; Several: in three blocks); a column nearly such a
// sum, off by 1e-10 on its own row, and another column three times it, so
// that only their difference is exact (Pair); a column such a sum but for
// 1e-8 on its own row (NearlyDependent). With badRows a quarter of the rows
// are scaled by 1e-6 to 1e3.
SparseCase RandomSparse(int n, Planted planted, bool badRows, std::uint64_t seed) {
  const int kBlock = 30;
  DeterminacyRandom random{seed};
  std::vector<std::vector<std::pair<int, double>>> columns(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const int base = j / kBlock * kBlock, size = std::min(kBlock, n - base);
    auto& column = columns[static_cast<std::size_t>(j)];
    // Each draw a statement of its own: the order of a call's arguments is
    // the compiler's.
    const double diagonal = random.Uniform(0.3, 1.0);
    column.emplace_back(j, random.Below(2) ? diagonal : -diagonal);
    for (int k = 0; k < 2; ++k) {
      const int i = base + random.Below(size);
      column.emplace_back(i, random.Uniform(-1.0, 1.0));
    }
  }
  auto sumInto = [&](int d, const std::vector<int>& from, double off) {
    std::vector<double> dense(static_cast<std::size_t>(n), 0.0);
    for (int j : from) {
      const double c = random.Uniform(0.5, 2.0);
      for (const auto& entry : columns[static_cast<std::size_t>(j)])
        dense[static_cast<std::size_t>(entry.first)] += c * entry.second;
    }
    dense[static_cast<std::size_t>(d)] += off;
    auto& column = columns[static_cast<std::size_t>(d)];
    column.clear();
    for (int i = 0; i < n; ++i)
      if (dense[static_cast<std::size_t>(i)] != 0.0) column.emplace_back(i, dense[static_cast<std::size_t>(i)]);
  };
  const int blocks = (n + kBlock - 1) / kBlock;
  auto pick = [&](int count) {
    const int base = random.Below(blocks) * kBlock, size = std::min(kBlock, n - base);
    std::vector<int> js;
    while (static_cast<int>(js.size()) < count) {
      const int j = base + random.Below(size);
      if (std::find(js.begin(), js.end(), j) == js.end()) js.push_back(j);
    }
    return js;
  };
  std::vector<int> named;
  switch (planted) {
    case Planted::Nothing:
      break;
    case Planted::Dependent:
    case Planted::Several:
      for (int k = 0; k < (planted == Planted::Several ? 3 : 1); ++k) {
        const std::vector<int> js = pick(4);
        sumInto(js[0], {js[1], js[2], js[3]}, 0.0);
        named.push_back(js[0]);
      }
      break;
    case Planted::Pair: {
      const std::vector<int> js = pick(5);
      sumInto(js[0], {js[2], js[3], js[4]}, 1e-10);
      columns[static_cast<std::size_t>(js[1])] = columns[static_cast<std::size_t>(js[0])];
      for (auto& entry : columns[static_cast<std::size_t>(js[1])]) entry.second *= 3.0;
      named = {js[0], js[1]};
      break;
    }
    case Planted::NearlyDependent: {
      const std::vector<int> js = pick(4);
      sumInto(js[0], {js[1], js[2], js[3]}, 1e-8);
      named.push_back(js[0]);
      break;
    }
  }
  std::vector<double> rowScale(static_cast<std::size_t>(n), 1.0);
  if (badRows)
    for (double& s : rowScale)
      if (random.Below(4) == 0) s = std::pow(10.0, random.Uniform(-6.0, 3.0));
  std::vector<int> rowAt(static_cast<std::size_t>(n)), colAt(static_cast<std::size_t>(n));
  std::iota(rowAt.begin(), rowAt.end(), 0);
  std::iota(colAt.begin(), colAt.end(), 0);
  for (int i = n - 1; i > 0; --i) {
    std::swap(rowAt[static_cast<std::size_t>(i)], rowAt[static_cast<std::size_t>(random.Below(i + 1))]);
    std::swap(colAt[static_cast<std::size_t>(i)], colAt[static_cast<std::size_t>(random.Below(i + 1))]);
  }
  SparseCase c;
  c.n = n;
  for (int j = 0; j < n; ++j)
    for (const auto& entry : columns[static_cast<std::size_t>(j)]) {
      c.rowOf.push_back(rowAt[static_cast<std::size_t>(entry.first)]);
      c.colOf.push_back(colAt[static_cast<std::size_t>(j)]);
      c.values.push_back(entry.second * rowScale[static_cast<std::size_t>(entry.first)]);
    }
  for (int j : named) c.planted.push_back(colAt[static_cast<std::size_t>(j)]);
  std::sort(c.planted.begin(), c.planted.end());
  return c;
}

// The least singular value of the whole matrix, from a dense SVD of each
// connected part (rows and columns linked by entries): the matrix is those
// parts' direct sum, so its singular values are theirs together.
double LeastSingularValue(const SparseCase& c) {
  const int n = c.n;
  std::vector<int> parent(static_cast<std::size_t>(2 * n));
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int x) {
    while (parent[static_cast<std::size_t>(x)] != x)
      x = parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
    return x;
  };
  for (std::size_t k = 0; k < c.values.size(); ++k)
    parent[static_cast<std::size_t>(root(c.rowOf[k]))] = root(n + c.colOf[k]);
  std::vector<std::vector<int>> rowsOf(static_cast<std::size_t>(2 * n)), colsOf(static_cast<std::size_t>(2 * n));
  std::vector<int> at(static_cast<std::size_t>(2 * n));
  for (int x = 0; x < 2 * n; ++x) {
    auto& list = x < n ? rowsOf[static_cast<std::size_t>(root(x))] : colsOf[static_cast<std::size_t>(root(x))];
    at[static_cast<std::size_t>(x)] = static_cast<int>(list.size());
    list.push_back(x);
  }
  std::vector<Eigen::MatrixXd> part(static_cast<std::size_t>(2 * n));
  for (std::size_t r = 0; r < part.size(); ++r)
    if (!colsOf[r].empty())
      part[r] = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(std::max(rowsOf[r].size(), colsOf[r].size())),
                                      static_cast<Eigen::Index>(colsOf[r].size()));
  for (std::size_t k = 0; k < c.values.size(); ++k)
    part[static_cast<std::size_t>(root(n + c.colOf[k]))](at[static_cast<std::size_t>(c.rowOf[k])],
                                                         at[static_cast<std::size_t>(n + c.colOf[k])]) += c.values[k];
  double least = HUGE_VAL;
  for (const Eigen::MatrixXd& m : part)
    if (m.size() > 0) least = std::min(least, Eigen::JacobiSVD<Eigen::MatrixXd>(m).singularValues().minCoeff());
  return least;
}

}  // namespace

// Undetermined matrices (least singular value at most 1e-13) must be called
// so, naming the planted columns, and determined ones (at least 1e-11) must
// pass, at 600 to 1,200 columns. Among them the cases that a check judging
// each candidate alone, or by a fit short of rounding, calls determined: a
// pair whose difference alone is exact, on badly scaled rows; and a
// dependence broken only on a row scaled down to below the loose line.
TEST(Determinacy, RandomSparseMatricesAgreeWithTheirSingularValues) {
  struct Row {
    const char* what;
    int n;
    Planted planted;
    bool badRows;
    std::uint64_t seed;
  };
  const std::vector<Row> table = {
      {"full rank", 1200, Planted::Nothing, false, 2200},
      {"full rank, badly scaled rows", 600, Planted::Nothing, true, 1601},
      {"one dependent column", 600, Planted::Dependent, false, 1607},
      {"several dependent columns", 900, Planted::Several, false, 1914},
      {"one dependent column, badly scaled rows", 1200, Planted::Dependent, true, 2208},
      {"a pair whose difference alone is exact", 1200, Planted::Pair, false, 2221},
      {"the pair on badly scaled rows", 900, Planted::Pair, true, 7922},
      {"the pair on badly scaled rows", 1200, Planted::Pair, true, 9222},
      {"a near-dependence broken on the column's own row", 600, Planted::NearlyDependent, false, 1628},
      {"the same, that row scaled down", 600, Planted::NearlyDependent, true, 1629},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(std::string(row.what) + ", " + std::to_string(row.n) + " columns, seed " + std::to_string(row.seed));
    const SparseCase c = RandomSparse(row.n, row.planted, row.badRows, row.seed);
    const double least = LeastSingularValue(c);
    // Between the two lines either verdict stands: no case sits there.
    ASSERT_TRUE(least <= 1e-13 || least >= 1e-11) << least;
    const std::vector<int> loose = qvhost::LooseColumns(c.n, c.n, c.rowOf, c.colOf, c.values);
    if (least >= 1e-11) {
      EXPECT_TRUE(loose.empty()) << "least singular value " << least << ", " << loose.size() << " columns named";
      continue;
    }
    ASSERT_FALSE(loose.empty()) << "least singular value " << least;
    for (int j : c.planted) EXPECT_TRUE(std::binary_search(loose.begin(), loose.end(), j)) << "column " << j;
  }
}

namespace {

enum class Shape {
  Square,
  EmptyColumn,
  MoreRows,
  MoreColumns,
  Dependent,
  DependentMoreRows,
  NearlyDependentMoreRows,
  EmptyColumnManyRows
};

struct ShapedCase {
  int rows = 0, n = 0;
  std::vector<int> rowOf, colOf;
  std::vector<double> values;
  std::vector<int> loose;  // the columns named loose, by construction
  bool more = false;       // and others besides them
};

// n columns, each an entry of 1 to 2 on its own row and 1 to 3 entries of at
// most 0.2 in rows anywhere (where a factorisation fills in most), in the
// shape given: square; column n / 2 empty (square, or with 700 rows more);
// 20 rows more than columns; 20 columns more than rows (their own rows
// taken again from the first); a column the sum of three others (square, or
// with 20 rows more, or that but for 1e-8 on its own row). Each column's
// own entry outweighs the rest of it, so the columns with an own row of
// their own have full rank, and the loose columns are known: the empty one,
// the sum and its three, or every column past the rows (each the end of a
// direction of its own, which the columns it reaches share). Wide: row 0
// takes an entry of 0.01 in every column too, as a species' net rate does
// over every reaction.
ShapedCase Shaped(int n, Shape shape, std::uint64_t seed, bool wide = false) {
  DeterminacyRandom random{seed};
  ShapedCase c;
  c.n = n;
  const bool twentyMore =
      shape == Shape::MoreRows || shape == Shape::DependentMoreRows || shape == Shape::NearlyDependentMoreRows;
  c.rows = shape == Shape::EmptyColumnManyRows ? n + 700
           : twentyMore                        ? n + 20
           : shape == Shape::MoreColumns       ? n - 20
                                               : n;
  std::vector<std::vector<std::pair<int, double>>> columns(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    auto& column = columns[static_cast<std::size_t>(j)];
    const double own = random.Uniform(1.0, 2.0);
    column.emplace_back(j < c.rows ? j : j - c.rows, random.Below(2) ? own : -own);
    const int more = 1 + random.Below(3);
    for (int k = 0; k < more; ++k) {
      const int i = random.Below(c.rows);
      column.emplace_back(i, random.Uniform(-0.2, 0.2));
    }
    if (wide) column.emplace_back(0, random.Below(2) ? 0.01 : -0.01);
  }
  if (shape == Shape::EmptyColumn || shape == Shape::EmptyColumnManyRows) {
    columns[static_cast<std::size_t>(n / 2)].clear();
    c.loose = {n / 2};
  }
  if (shape == Shape::MoreColumns) {
    for (int j = c.rows; j < n; ++j) c.loose.push_back(j);
    c.more = true;
  }
  if (shape == Shape::Dependent || shape == Shape::DependentMoreRows || shape == Shape::NearlyDependentMoreRows) {
    const int d = n / 3, from[] = {n / 7, n / 2, n - 5};
    auto& sum = columns[static_cast<std::size_t>(d)];
    sum.clear();
    for (int j : from) {
      const double factor = random.Uniform(0.5, 2.0);
      for (const auto& entry : columns[static_cast<std::size_t>(j)])
        sum.emplace_back(entry.first, factor * entry.second);
    }
    c.loose = {n / 7, d, n / 2, n - 5};
    if (shape == Shape::NearlyDependentMoreRows) {
      sum.emplace_back(d, 1e-8);
      c.loose.clear();
    }
  }
  for (int j = 0; j < n; ++j)
    for (const auto& entry : columns[static_cast<std::size_t>(j)]) {
      c.rowOf.push_back(entry.first);
      c.colOf.push_back(j);
      c.values.push_back(entry.second);
    }
  return c;
}

// The least singular value of the whole matrix, dense (0 where the columns
// outnumber the rows).
double DenseLeast(const ShapedCase& c) {
  if (c.n > c.rows) return 0.0;
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(c.rows, c.n);
  for (std::size_t k = 0; k < c.values.size(); ++k) dense(c.rowOf[k], c.colOf[k]) += c.values[k];
  return Eigen::JacobiSVD<Eigen::MatrixXd>(dense).singularValues().minCoeff();
}

// The columns named: those known, or (where others share their directions)
// at least those.
void Expect(const std::vector<int>& named, const ShapedCase& c) {
  if (!c.more) {
    EXPECT_EQ(named, c.loose);
    return;
  }
  for (int j : c.loose) EXPECT_TRUE(std::binary_search(named.begin(), named.end(), j)) << "column " << j;
}

}  // namespace

// The shapes that are not square, or have a dependent column, at 1,000 columns
// with entries in rows anywhere (where a QR fills in towards whole
// columns), each naming the columns known to be loose; and at 40 columns,
// each verdict held against a dense decomposition too, through the sparse
// path alone (denseBlock 0) and with the dense one. At 1,000 columns again
// with a row over every column, which the square's LU must not let fill.
TEST(Determinacy, EveryShapeNamesItsLooseColumns) {
  struct Row {
    const char* what;
    Shape shape;
  };
  const std::vector<Row> table = {
      {"square", Shape::Square},
      {"one column empty", Shape::EmptyColumn},
      {"20 rows more than columns", Shape::MoreRows},
      {"20 columns more than rows", Shape::MoreColumns},
      {"a column the sum of three others", Shape::Dependent},
      {"the same with 20 rows more", Shape::DependentMoreRows},
      {"one column empty, 700 rows more", Shape::EmptyColumnManyRows},
      {"near the sum, 20 rows more: determined", Shape::NearlyDependentMoreRows},
  };
  for (const Row& row : table)
    for (int n : {40, 1000}) {
      // How near to the loose line the sum falls is known densely only.
      if (row.shape == Shape::NearlyDependentMoreRows && n > 40) continue;
      SCOPED_TRACE(std::string(row.what) + ", " + std::to_string(n) + " columns");
      const ShapedCase c = Shaped(n, row.shape, 4000 + static_cast<std::uint64_t>(n));
      if (n == 40) {
        const double least = DenseLeast(c);
        EXPECT_TRUE(c.loose.empty() ? least >= 1e-11 : least <= 1e-13) << least;
        Expect(qvhost::LooseColumns(c.rows, c.n, c.rowOf, c.colOf, c.values, 0), c);
      }
      Expect(qvhost::LooseColumns(c.rows, c.n, c.rowOf, c.colOf, c.values), c);
      if (n == 40) continue;
      SCOPED_TRACE("with a row over every column");
      const ShapedCase w = Shaped(n, row.shape, 4000 + static_cast<std::uint64_t>(n), true);
      Expect(qvhost::LooseColumns(w.rows, w.n, w.rowOf, w.colOf, w.values), w);
    }
}

namespace {

// The gas-reactor example with the methanol route from carbon dioxide on,
// changed by a merge patch, set up and built in-process.
std::unique_ptr<qvhost::System> GasReactorBothMethanolRoutes(const nlohmann::json& change) {
  const std::string examples = std::string(QV_SOURCE_DIR) + "/examples";
  nlohmann::json document = qvhost::ReadCase(examples + "/reaction-gas-reactor.json");
  document.merge_patch({{"set", {{"IRXNCFGMODEL.1.RXNSTATUS", {{"CO2H", "On"}}}}}});
  if (!change.is_null()) document.merge_patch(change);
  std::unique_ptr<qvhost::System> system(new qvhost::System(qvtest::Library()));
  qvhost::SetUpCase(*system, document, "", examples);
  system->Build();
  return system;
}

double DeterminacyValue(qvhost::System& system, const std::string& path) {
  auto* value = dynamic_cast<QV_VarParam*>(system.Find(path));
  return value != nullptr ? value->Real() : std::nan("");
}

}  // namespace

// Both methanol rates are per catalyst weight, (1 - BEDVOIDAGE) CATDENSITY
// times the rest: given the two rates in place of the bed's voidage and
// density, only that product is determined, and the two move together along
// a line of answers. Started on it, at the answer of the case as given
// (scaled residuals of 3e-14), the Newton step ran along the line and the
// solve stopped "singular" seven steps away; it stops "undetermined" where
// it starts and names the two.
TEST(Determinacy, AnUndeterminedReactionCaseStartedAtAnAnswerSaysSo) {
  std::unique_ptr<qvhost::System> given = GasReactorBothMethanolRoutes(nullptr);
  const qvhost::NewtonResult answer = qvhost::SolveNewton(*given);
  ASSERT_TRUE(answer.converged) << answer.stop << ": " << answer.message;

  const nlohmann::json rates = {{"MEOH", DeterminacyValue(*given, "IRXNMODEL.RATE.MEOH")},
                                {"CO2H", DeterminacyValue(*given, "IRXNMODEL.RATE.CO2H")}};
  const nlohmann::json loose = {
      {"fix",
       {{"IRXNCFGMODEL.1", {{"BEDVOIDAGE", nullptr}, {"CATDENSITY", nullptr}}}, {"IRXNMODEL", {{"RATE", rates}}}}},
      {"guess", {{"IRXNCFGMODEL.1", {{"BEDVOIDAGE", 0.4}, {"CATDENSITY", 1200.0}}}}}};
  std::unique_ptr<qvhost::System> line = GasReactorBothMethanolRoutes(loose);
  ASSERT_EQ(line->Unknowns(), given->Unknowns());
  std::vector<double> start(static_cast<std::size_t>(line->Unknowns()));
  for (int j = 0; j < line->Unknowns(); ++j) {
    start[static_cast<std::size_t>(j)] = DeterminacyValue(*given, line->UnknownName(j));
    ASSERT_FALSE(std::isnan(start[static_cast<std::size_t>(j)])) << line->UnknownName(j);
  }
  line->SetValues(start);
  const qvhost::NewtonResult r = qvhost::SolveNewton(*line);
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.stop, "undetermined") << r.message;
  EXPECT_EQ(r.iterations, 0);
  EXPECT_NE(r.message.find("IRXNCFGMODEL.1.BEDVOIDAGE, IRXNCFGMODEL.1.CATDENSITY loose"), std::string::npos)
      << r.message;
  EXPECT_DOUBLE_EQ(DeterminacyValue(*line, "IRXNCFGMODEL.1.CATDENSITY"), 1200.0);
}
