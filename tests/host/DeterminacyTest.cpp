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
#include <initializer_list>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DeterminacySuite.h"
#include "LuMatrices.h"
#include "qvhost/Case.h"
#include "qvhost/Determinacy.h"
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
    if (m.size() > 0) least = std::min(least, qvtest::GradedDecomposition(m, false).sigma.minCoeff());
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
  return qvtest::GradedDecomposition(dense, false).sigma.minCoeff();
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
  EXPECT_EQ(r.stop, qvhost::Stop::kUndetermined) << r.message;
  EXPECT_EQ(r.iterations, 0);
  EXPECT_NE(r.message.find("IRXNCFGMODEL.1.BEDVOIDAGE, IRXNCFGMODEL.1.CATDENSITY loose"), std::string::npos)
      << r.message;
  EXPECT_DOUBLE_EQ(DeterminacyValue(*line, "IRXNCFGMODEL.1.CATDENSITY"), 1200.0);
}

namespace {

// A matrix as LooseColumns takes it, with the columns a loose direction must
// name.
struct KnownMatrix : qvtest::Rectangular {
  std::vector<int> loose;
  std::vector<int> Named(std::size_t denseBlock = 400) const {
    return qvhost::LooseColumns(rows, n, rowOf, colOf, values, denseBlock);
  }
  Eigen::MatrixXd Dense() const {
    Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(rows, n);
    for (std::size_t k = 0; k < values.size(); ++k) dense(rowOf[k], colOf[k]) += values[k];
    return dense;
  }
};

// m with its rows and columns shuffled (the named columns with them).
KnownMatrix Shuffled(const KnownMatrix& m, std::uint64_t seed) {
  std::vector<int> colAt;
  KnownMatrix s;
  static_cast<qvtest::Rectangular&>(s) = qvtest::Shuffled(m, seed, &colAt);
  for (int j : m.loose) s.loose.push_back(colAt[static_cast<std::size_t>(j)]);
  std::sort(s.loose.begin(), s.loose.end());
  return s;
}

// p columns over p + extra rows: rows 0 and 1 both [1 1] on columns 0 and 1,
// rows 2 to p - 1 the identity, then a row [t -t] on columns 0 and 1 (t
// 0.5 unless given), which alone tells them apart (least singular value
// sqrt(2) t), and rows of one entry 0.3 each, cycling over columns 2 to
// p - 1. With `tied`, that row is [t t]: columns 0 and 1 are loose. The
// extra rows are those a matching leaves over.
KnownMatrix TieBrokenByAStackedRow(int p, int extra, bool tied, double t = 0.5) {
  KnownMatrix m;
  m.n = p;
  m.rows = p + extra;
  for (int i = 0; i < 2; ++i) {
    m.Add(i, 0, 1.0);
    m.Add(i, 1, 1.0);
  }
  for (int i = 2; i < p; ++i) m.Add(i, i, 1.0);
  m.Add(p, 0, t);
  m.Add(p, 1, tied ? t : -t);
  for (int r = 1; r < extra; ++r) m.Add(p + r, 2 + (r - 1) % (p - 2), 0.3);
  if (tied) m.loose = {0, 1};
  return m;
}

// k columns, square: rows 0 to k - 2 a Wilkinson-type block (0.1 on the
// diagonal, -1 everywhere below it or, `banded`, just below it, 1 in column
// k - 1), under which a factorisation that keeps a diagonal pivot of a tenth
// of its column grows elevenfold a row; row k - 1 ones over every column.
// Dependent: 0 none, 1 column 5 = 0.5 column 3 + 0.25 column 4, 2 column
// k - 2 = 2 column k - 1. Placed at row and column `at` of a matrix of `n`
// columns (n = k: alone); the rest a chain (1 on a column's own row, 0.5 on
// the next of the rest), whose least singular value is above 0.5.
KnownMatrix WilkinsonBordered(int k, int dependent, bool banded = false, int n = 0, int at = 0) {
  n = std::max(n, k);
  KnownMatrix m;
  m.rows = m.n = n;
  std::vector<std::vector<double>> block(static_cast<std::size_t>(k), std::vector<double>(static_cast<std::size_t>(k)));
  for (int i = 0; i < k - 1; ++i) {
    for (int j = banded ? std::max(i - 1, 0) : 0; j < i; ++j)
      block[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = -1.0;
    block[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 0.1;
    block[static_cast<std::size_t>(i)][static_cast<std::size_t>(k - 1)] = 1.0;
  }
  for (int j = 0; j < k; ++j) block[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)] = 1.0;
  for (auto& row : block) {
    if (dependent == 1) row[5] = 0.5 * row[3] + 0.25 * row[4];
    if (dependent == 2) row[static_cast<std::size_t>(k - 2)] = 2.0 * row[static_cast<std::size_t>(k - 1)];
  }
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      if (block[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0.0)
        m.Add(at + i, at + j, block[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  std::vector<int> rest;
  for (int j = 0; j < n; ++j)
    if (j < at || j >= at + k) rest.push_back(j);
  for (std::size_t r = 0; r < rest.size(); ++r) {
    m.Add(rest[r], rest[r], 1.0);
    if (r + 1 < rest.size()) m.Add(rest[r + 1], rest[r], 0.5);
  }
  if (dependent == 1) m.loose = {at + 3, at + 4, at + 5};
  if (dependent == 2) m.loose = {at + k - 2, at + k - 1};
  return m;
}

}  // namespace

// Rows past the square that alone tell two columns apart, on both sides of
// 256 such rows (past them the fits come from conjugate gradients alone)
// and of 400 columns (the whole decomposed densely at or below it, so there
// through the sparse path alone): determined however many rows are
// stacked, and loose where the telling row is tied. Among them a pair told
// apart by 5e-11, fifty times the loose line, which S's own fits past 256
// rows named loose.
TEST(Determinacy, StackedRowsThatTellColumnsApart) {
  struct Row {
    int columns, extra;
    std::size_t denseBlock;
    double t;
  };
  const double nearLine = 5e-11 / std::sqrt(2.0);
  const std::vector<Row> table = {{300, 300, 0, 0.5},         {1000, 40, 400, 0.5},       {1000, 256, 400, 0.5},
                                  {1000, 300, 400, 0.5},      {2000, 400, 400, 0.5},      {2000, 100, 400, nearLine},
                                  {2000, 256, 400, nearLine}, {2000, 257, 400, nearLine}, {2000, 300, 400, nearLine},
                                  {2000, 2000, 400, nearLine}};
  for (const Row& row : table)
    for (bool tied : {false, true}) {
      SCOPED_TRACE(std::to_string(row.columns) + " columns, " + std::to_string(row.extra) + " rows more" +
                   (row.t == nearLine ? ", told apart by 5e-11" : "") + (tied ? ", tied" : ""));
      const KnownMatrix m = TieBrokenByAStackedRow(row.columns, row.extra, tied, row.t);
      EXPECT_EQ(m.Named(row.denseBlock), m.loose);
    }
  // Its least singular value, densely, where that is cheap.
  auto least = [](const KnownMatrix& m) {
    return Eigen::JacobiSVD<Eigen::MatrixXd>(m.Dense()).singularValues()[m.n - 1];
  };
  EXPECT_NEAR(least(TieBrokenByAStackedRow(40, 60, false)), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(least(TieBrokenByAStackedRow(40, 60, false, nearLine)), 5e-11, 1e-14);
  EXPECT_LT(least(TieBrokenByAStackedRow(40, 60, true)), 1e-13);
}

// A block whose factorisation grows without bound unless each pivot is the
// largest of its column: regular, or with one column an exact combination of
// others, alone (the sparse path and the dense one) and inside a larger
// matrix.
TEST(Determinacy, WilkinsonTypeBlockEitherWay) {
  struct Row {
    int k, dependent;
    bool banded;
    int n, at;
  };
  // clang-format off
  const std::vector<Row> table = {
      {120, 0, false, 0, 0}, {120, 1, false, 0, 0}, {120, 2, false, 0, 0},
      {150, 0, false, 0, 0}, {150, 1, false, 0, 0}, {150, 2, false, 0, 0},
      {200, 0, false, 1000, 400}, {200, 1, false, 1000, 400}, {200, 2, false, 1000, 400},
      {200, 0, true, 1000, 400}, {200, 1, true, 1000, 400}, {200, 2, true, 1000, 400}};
  // clang-format on
  for (const Row& row : table) {
    SCOPED_TRACE(std::to_string(row.k) + " columns, dependent " + std::to_string(row.dependent) +
                 (row.banded ? ", banded" : "") + ", in " + std::to_string(row.n));
    const KnownMatrix m = WilkinsonBordered(row.k, row.dependent, row.banded, row.n, row.at);
    EXPECT_EQ(m.Named(), m.loose);
    if (row.n > 0) continue;
    // Through the sparse path alone the LU meets an exact zero pivot that
    // no nudge survives (the rows' elimination grows the last columns
    // twofold a row): S bordered by dense rows and columns still shows the
    // dependence, where the columns were once named loose wholesale.
    EXPECT_EQ(m.Named(0), m.loose);
  }
  // The regular blocks are well clear of the loose line: 1 / |A^-1|_F
  // bounds the least singular value from below (the chain around the block
  // of 200 is known). A dependent column is so by construction.
  for (const Row& row : table)
    if (row.dependent == 0) {
      const Eigen::MatrixXd inverse = WilkinsonBordered(row.k, 0, row.banded).Dense().partialPivLu().inverse();
      EXPECT_GE(1.0 / inverse.norm(), 1e-3) << row.k;
    }
}

// 100 rows over 700 columns, each column 1 on row j mod 100 and 0.5 on the
// next: 600 columns set aside by the matching, every one the end of a loose
// direction of its own, which is named without a dense judgement (past 512
// candidates the first 512 alone were once named).
TEST(Determinacy, CandidatesLooseEachByItselfAreAllNamed) {
  KnownMatrix m;
  m.rows = 100;
  m.n = 700;
  for (int j = 0; j < m.n; ++j) {
    m.Add(j % 100, j, 1.0);
    m.Add((j + 1) % 100, j, 0.5);
  }
  qvhost::DeterminacyWork work;
  const std::vector<int> named = qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, 400, &work);
  for (int j = 100; j < m.n; ++j) EXPECT_TRUE(std::binary_search(named.begin(), named.end(), j)) << "column " << j;
  EXPECT_EQ(work.judged, 0u);
}

// A loose direction that mixes a candidate loose by itself with one that is
// not: the null vector of this 2 x 3 matrix, (0.53, -1.67, 1), holds every
// column, but of the two columns the check sets aside, one's fit leaves an
// image under the line for its length (1.6e-12) and the other's not (5e-12);
// only together do they cancel. Judged apart, column 0 went unnamed.
TEST(Determinacy, ALooseDirectionMixingLooseAndOtherCandidatesIsNamedWhole) {
  KnownMatrix m;
  m.rows = 2;
  m.n = 3;
  m.Add(0, 0, 1.0);  // K
  m.Add(0, 1, 0.5);  // Z
  m.Add(1, 1, 0.9e-12);
  m.Add(0, 2, 0.3);  // W
  m.Add(1, 2, 1.5e-12);
  EXPECT_EQ(qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, 0), (std::vector<int>{0, 1, 2}));
}

namespace {

// n columns, a chain but for `count` blocks [1 1; 1 1 + d] (ChainWithPairs),
// every other block [1 1; 1 1 + beside] where `beside` is given, rows and
// columns shuffled; with d 0, the blocks' columns are the loose ones.
// `tied` (Tie), the blocks and the chain are one part.
KnownMatrix PairsAmongAChain(int n, int count, double d, double beside = -1.0, bool tied = true) {
  KnownMatrix m;
  static_cast<qvtest::Rectangular&>(m) = qvtest::ChainWithPairs(n, count, d, d == 0.0 ? &m.loose : nullptr);
  if (beside >= 0.0) {
    const int stride = n / count / 2 * 2;
    for (std::size_t k = 0; k < m.values.size(); ++k)
      if (m.rowOf[k] == m.colOf[k] && m.rowOf[k] % stride == 1 && m.rowOf[k] / stride % 2 == 1 &&
          m.rowOf[k] / stride < count)
        m.values[k] = 1.0 + beside;
  }
  if (tied) qvtest::Tie(m);
  return Shuffled(m, 7);
}

}  // namespace

// Many nearly loose directions at once: a chain (1 on a column's own row,
// 0.5 on the next) but for blocks [1 1; 1 1 + d] spread among them, tied
// into one part (Tie), rows and columns shuffled. Each block's least
// singular value is about d / 2: at d 2e-11 to 2e-10 every direction is
// ten to a hundred times above the loose line and none is named, at d 0 each pair is loose and all its
// columns are named. Inverse iteration finds them a round at a time, each
// direction from a start of its own: from one start, deflated by those
// found, the start held nothing more of the pairs but rounding, and 300
// pairs at 2e-11 among 1,000 columns, or 100 at 1e-9 beside 100 at 2e-8
// (just above the line where S is taken as clear), stopped the rounds
// early until they ran out, naming every pair. Among them the README's
// cases, 300 pairs at 2e-10 and 600 loose pairs, on shorter chains. A
// loose pair costs a handful of solves (six for its direction, one for its
// fit, a few each round); directions found again from what rounding left
// of the exact ones cost half as many more. 600 pairs at 1.3e-12, just
// over the line, are judged in two blocks and shown determined by the
// matrix's own bound: a bound summing the blocks' inverse squares put
// them under it and 4 columns were named.
TEST(Determinacy, HundredsOfNearlyLooseDirectionsAreEachJudged) {
  struct Row {
    int columns, count;
    double d, beside;
  };
  // clang-format off
  const std::vector<Row> table = {
      {1000, 150, 2e-10, -1.0}, {1000, 150, 0.0, -1.0}, {1000, 300, 2e-11, -1.0},
      {1000, 200, 1e-9, 2e-8}, {1000, 300, 2e-10, -1.0}, {1300, 600, 0.0, -1.0},
      {1300, 600, 2.6e-12, -1.0}};
  // clang-format on
  for (const Row& row : table) {
    SCOPED_TRACE(std::to_string(row.count) + " pairs among " + std::to_string(row.columns) + " columns at d " +
                 std::to_string(row.d) + (row.beside >= 0.0 ? ", every other at " + std::to_string(row.beside) : ""));
    const KnownMatrix m = PairsAmongAChain(row.columns, row.count, row.d, row.beside);
    qvhost::DeterminacyWork work;
    const std::vector<int> named = qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, 400, &work);
    EXPECT_EQ(named, m.loose) << named.size() << " named";
    if (row.d > 0.0) continue;
    EXPECT_EQ(work.judged, 0u);
    EXPECT_LE(work.solves, 10u * static_cast<std::size_t>(row.count));
  }
}

// A matrix that falls apart into parts no entry joins is checked a part
// at a time, the small ones decomposed at once: 300 pairs standing apart
// from a broken chain at 3e-12 (each just over the line), judged together
// as one matrix, took 3,500 solves and 300 judged; exact pairs are named
// alone, and a column with no entry is loose by itself (the dense block 0
// too, where every part is checked by its LU).
TEST(Determinacy, PartsThatNoEntryJoinsAreCheckedApart) {
  struct Row {
    double d;
    std::size_t denseBlock;
    bool empty;
  };
  for (const Row& row : {Row{3e-12, 400, false}, Row{0.0, 400, false}, Row{3e-12, 400, true}, Row{0.0, 0, true}}) {
    SCOPED_TRACE("d " + std::to_string(row.d) + ", dense block " + std::to_string(row.denseBlock) +
                 (row.empty ? ", a column with no entry" : ""));
    KnownMatrix m = PairsAmongAChain(2000, 300, row.d, -1.0, false);
    if (row.empty) {
      // Column 2000: no entry.
      m.n += 1;
      m.loose.push_back(2000);
    }
    qvhost::DeterminacyWork work;
    EXPECT_EQ(qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, row.denseBlock, &work), m.loose);
    if (row.denseBlock == 0) continue;
    EXPECT_EQ(work.judged, 0u);
    EXPECT_LE(work.factorisations, 1u);
    EXPECT_LE(work.solves, 50u);
  }
}

namespace {

// 540 columns over as many rows: the first 520 each 1.5e-12 on its own row
// (each a direction at 1.5e-12, too near the line for S's bound to clear;
// all but the first and the last tied to the chain by 1e-6 on one of its
// rows), the rest a chain (1 on a column's own
// row, 0.5 on the next); one column set aside for each of the 520: more
// candidates than are judged together. With `thread`, a column x more (and
// a row) that makes the first and the last of them loose together: x is
// chain column c (the last) plus 1.5e-12 on rows 0 and 519, and 1 on a row
// of its own, where c has 1 too. Then x - c - column 0 - column 519 is
// exactly loose, while each candidate's image is about 1.5e-12: only the two
// blocks of candidates judged together show it (candidates go in the order
// of their columns, so columns 0 and 519 fall in different blocks).
KnownMatrix ManySmallColumns(bool thread) {
  const int n = 540, small = 520, c = n - 1;
  KnownMatrix m;
  m.rows = m.n = n;
  for (int j = 0; j < n; ++j) {
    m.Add(j, j, j < small ? 1.5e-12 : 1.0);
    if (j >= small && j + 1 < n) m.Add(j + 1, j, 0.5);
    // 1e-6 on a chain row: the small columns and the chain one part, each
    // small column's image as before once the chain's part is fitted.
    if (j > 0 && j + 1 < small) m.Add(small + j % (n - small), j, 1e-6);
  }
  if (!thread) return m;
  const int x = n;
  m.rows = m.n = n + 1;
  m.Add(0, x, 1.5e-12);
  m.Add(small - 1, x, 1.5e-12);
  m.Add(c, x, 1.0);
  m.Add(n, x, 1.0);
  m.Add(n, c, 1.0);
  m.loose = {0, small - 1, c, x};
  return m;
}

}  // namespace

// Past 512 candidates they are judged a block at a time, each block cleared
// of the determined images of those before it: 520 nearly loose columns are
// determined (past 512 every candidate was once named loose), and a
// direction loose only across the two blocks is found, naming its four
// columns and no other. Judged block by block without the clearing, it was
// called determined.
TEST(Determinacy, CandidatesPastABlockAreJudgedInBlocks) {
  for (bool thread : {false, true}) {
    SCOPED_TRACE(thread ? "a loose direction across the blocks" : "determined");
    const KnownMatrix m = ManySmallColumns(thread);
    qvhost::DeterminacyWork work;
    EXPECT_EQ(qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, 400, &work), m.loose);
    EXPECT_GT(work.judged, 512u);
  }
}

// Past 2,048 candidates the check judges none and names every column
// they reach. Columns with entries on 64 wide rows alone are left over by
// the matching (the wide rows are padded), each with an image of its own,
// so each is a candidate: 200 of them are judged (and found loose), 2,049
// named unjudged (judging 2,048 takes four dense decompositions of 512
// columns, 7 s). Judged, those columns are named and no band column;
// unjudged, the band's columns too, which the candidates' fits reach.
TEST(Determinacy, PastTheMostCandidatesNoneIsJudged) {
  const int band = 100, wide = 64;
  for (int leftOver : {200, 2049}) {
    SCOPED_TRACE(std::to_string(leftOver) + " columns on the wide rows alone");
    qvtest::Rectangular a;
    a.rows = band + wide;
    a.n = band + leftOver;
    qvtest::SplitMix random{7};
    // The wide rows reach the band too, so that the matrix is one part;
    // the band's rows hold its columns to no loose direction.
    for (int j = 0; j < band; ++j) {
      a.Add(j, j, 4.0);
      if (j + 1 < band) a.Add(j + 1, j, random.Uniform(-1.0, 1.0));
      for (int i = band; i < a.rows; ++i) a.Add(i, j, random.Uniform(0.5, 1.5));
    }
    std::vector<int> loose, all;
    for (int j = 0; j < a.n; ++j) {
      all.push_back(j);
      if (j < band) continue;
      loose.push_back(j);
      for (int i = band; i < a.rows; ++i) a.Add(i, j, random.Uniform(0.5, 1.5));
    }
    qvhost::DeterminacyWork work;
    const std::vector<int> named = qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 400, &work);
    EXPECT_EQ(named, leftOver > 2048 ? all : loose) << named.size() << " named";
    EXPECT_EQ(work.judged, leftOver > 2048 ? 0u : static_cast<std::size_t>(leftOver));
  }
}

// A's least value over the kept columns and a set-aside one together is
// below both their bounds: columns k = 4e-12 e0, c = 100 k + r e1 + 1e-8 e2
// and e2, so that c is set aside (its share of S's least direction is the
// heaviest) and its fit leaves an image of rho per unit length, just over
// the line, while the kept columns' bound is 2e-12 to 4e-12. The two give
// at most (4e-12^-2 + rho^-2)^(-1/2): at rho 1.01e-12 that is 0.98e-12, and
// the matrix is loose, though each part alone passes the line; at 1.5e-12
// it is determined. Taking the lesser of the two bounds called the first
// determined; the matrix's own verdict decides both. Through the sparse
// path (denseBlock 0).
TEST(Determinacy, TheKeptAndSetAsideBoundsCombineBelowEither) {
  for (double rho : {1.01e-12, 1.5e-12}) {
    SCOPED_TRACE("rho " + std::to_string(rho * 1e12) + "e-12");
    const double kept = 4e-12, alpha = 100.0, r = rho * std::sqrt(1.0 + alpha * alpha);
    KnownMatrix m;
    m.rows = m.n = 3;
    m.Add(0, 0, kept);
    m.Add(0, 1, alpha * kept);
    m.Add(1, 1, r);
    m.Add(2, 1, 1e-8);
    m.Add(2, 2, 1.0);
    const double least = qvtest::GradedDecomposition(m.Dense(), false).sigma[2];
    ASSERT_TRUE(least < 0.99e-12 || least > 1.1e-12) << least;
    if (least < 1e-12) m.loose = {0, 1};
    qvhost::DeterminacyWork work;
    EXPECT_EQ(qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, 0, &work), m.loose)
        << "least singular value " << least;
    // c was judged as a candidate, and found no direction under the line.
    EXPECT_EQ(work.judged, 1u);
  }
}

namespace {

// A row of the random suite: its matrix's shape and what is planted in it.
struct SuiteRow {
  int n, extraRows, half, denseRows;
  double grade;
  qvtest::Plant plant;
  int count;
  double size;

  qvtest::SuiteCase Case(std::uint64_t seed) const {
    qvtest::SuiteCase c;
    c.n = n;
    c.extraRows = extraRows;
    c.half = half;
    c.denseRows = denseRows;
    c.grade = grade;
    c.plant = plant;
    c.count = count;
    c.size = size;
    c.seed = seed;
    return c;
  }
};

// The columns named against the dense decomposition's loose space: each
// with a share of 2e-3 there named, none with no share there.
void ExpectNamedAsDense(const std::vector<int>& named, const qvtest::DenseVerdict& dense) {
  for (std::size_t j = 0; j < dense.share.size(); ++j) {
    const double share = dense.share[j];
    const bool isNamed = std::binary_search(named.begin(), named.end(), static_cast<int>(j));
    if (share >= 2e-3) {
      EXPECT_TRUE(isNamed) << "column " << j << " with a share of " << share;
    } else if (share < 1e-6) {
      EXPECT_FALSE(isNamed) << "column " << j << " with a share of " << share;
    }
  }
}

// Each case's loose columns, through a check that decomposes densely up to
// `denseBlock` columns, named as the dense decomposition names them; its
// least value under `below`.
struct SeededRow {
  SuiteRow row;
  std::uint64_t seed;
};
void ExpectCasesNamedAsDense(std::initializer_list<SeededRow> cases, std::size_t denseBlock, double below) {
  for (const SeededRow& r : cases) {
    const qvtest::SuiteCase c = r.row.Case(r.seed);
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    const qvtest::DenseVerdict dense = qvtest::DenseReference(a, 1e-12);
    ASSERT_LT(dense.least, below);
    const std::vector<int> named = qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, denseBlock);
    ASSERT_FALSE(named.empty());
    ExpectNamedAsDense(named, dense);
  }
}

}  // namespace

// The tests' dense reference held to Jacobi in 80-bit arithmetic on rows
// and columns graded 1e+-2 (entries up to some 1e4): its two least values
// within 1% wherever they pass 1e-14. Jacobi in double precision on the
// matrix as it comes put them at 0.12 to 2.1 times those on these.
TEST(Determinacy, TheReferenceKeepsGradedValuesToTheirSize) {
  using Wide = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
  for (std::uint64_t seed : {5, 6, 8, 10}) {
    const qvtest::SuiteCase c = SuiteRow{40, 0, 2, 0, 2.0, qvtest::Plant::kNear, 2, 1e-11}.Case(seed);
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(a.rows, a.n);
    for (std::size_t k = 0; k < a.values.size(); ++k) dense(a.rowOf[k], a.colOf[k]) += a.values[k];
    const Eigen::VectorXd sigma = qvtest::GradedDecomposition(dense, false).sigma;
    const Eigen::Matrix<long double, Eigen::Dynamic, 1> exact =
        Eigen::JacobiSVD<Wide>(Wide(dense.cast<long double>())).singularValues();
    for (Eigen::Index k : {a.n - 1, a.n - 2}) {
      const double value = static_cast<double>(exact[k]);
      if (value > 1e-14) {
        EXPECT_NEAR(sigma[k], value, 1e-2 * value) << "value " << k;
      }
    }
  }
}

// Loose matrices small enough to decompose (the host's 400), named as the
// dense decomposition names them. Near the line: under 30 dense rows
// (least value 0.63e-12), and tall (0.18e-12). Their set-aside columns'
// fits each lie at right angles to the kept columns' image to their rule,
// and their images, combined into a direction of 1e-12, lean into it: a
// bound built on the fits passed the line, and both were judged
// determined. Graded rows and columns (1e+-2, entries up to 1e4): decomposed
// by Jacobi as they came, accurate only to their norm (some 1e-12), the
// first (0.67e-12) was called determined and the second named six columns
// that lie in no loose direction.
TEST(Determinacy, SmallLooseMatricesAreNamedAsDecomposed) {
  using qvtest::Plant;
  ExpectCasesNamedAsDense({{{300, 30, 2, 30, 0.0, Plant::kPairs, 40, 4e-12}, 181},
                           {{300, 200, 2, 0, 1.0, Plant::kNear, 10, 3e-11}, 117},
                           {{150, 0, 2, 0, 2.0, Plant::kNear, 3, 1e-11}, 101},
                           {{150, 0, 2, 0, 2.0, Plant::kNear, 3, 1e-11}, 103}},
                          400, 0.95e-12);
}

// Loose matrices whose candidates show no direction under the line, past
// the columns decomposed densely: 200 columns under 30 dense rows (least
// value 0.41e-12, past a dense block of 100, as 450 columns are past the
// host's 400) and a tall one (0.18e-12, through the sparse path). Judged by a itself, not by bounds built on
// the set-aside columns' fits (which lean into the kept columns' image and
// called both determined). The first names as the dense decomposition
// does; the tall one names, beside its loose space, columns of a direction
// at 1.32e-12 that a loose direction may hold at 1e-3 and keep its image
// under the line, so only its loose space's columns are held.
TEST(Determinacy, LooseMatricesPastTheDenseBlockAreCalledLoose) {
  using qvtest::Plant;
  struct Row {
    SuiteRow row;
    std::uint64_t seed;
    std::size_t denseBlock;
    bool asDense;
  };
  for (const Row& r : {Row{{200, 0, 2, 30, 0.0, Plant::kPairs, 20, 2e-10}, 1, 100, true},
                       Row{{300, 200, 2, 0, 1.0, Plant::kNear, 10, 3e-11}, 117, 0, false}}) {
    const qvtest::SuiteCase c = r.row.Case(r.seed);
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    const qvtest::DenseVerdict dense = qvtest::DenseReference(a, 1e-12);
    ASSERT_LT(dense.least, 0.7e-12);
    const std::vector<int> named = qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, r.denseBlock);
    ASSERT_FALSE(named.empty());
    if (r.asDense) {
      ExpectNamedAsDense(named, dense);
      continue;
    }
    for (std::size_t j = 0; j < dense.share.size(); ++j) {
      if (dense.share[j] < 2e-3) continue;
      EXPECT_TRUE(std::binary_search(named.begin(), named.end(), static_cast<int>(j))) << "column " << j;
    }
  }
}

// Through the sparse path, the loose directions the candidates find hold
// most of the loose space, and those beside them lie outside their span:
// near pairs' neighbours under dense rows (shares of 2e-3 to 0.2), and
// near dependences, tall and graded 1e+-1, whose loose directions lean on
// the kept columns. Polished by the augmented matrix from the directions
// found and a few combinations of the other candidates, every column the
// dense decomposition names is named, and none outside it. Left out
// before: 2 to 20 columns; 5 with one step of the polish; 20 under 40
// dense rows, where the augmented matrix's split fails, with its whole LU
// refused too; on the last two, 2 polished from the directions found
// alone (the first), and 3 where the split shows the augmented matrix
// singular to rounding (its least value far under alpha) and its whole LU
// is not taken (the second). Named outside: 12 with the span's directions
// named up to twice the line, past which the tall one holds directions at
// 1.3e-12 to 2e-12.
TEST(Determinacy, ColumnsBesideTheLooseDirectionsFoundAreNamed) {
  using qvtest::Plant;
  ExpectCasesNamedAsDense({{{200, 0, 2, 10, 0.0, Plant::kPairs, 30, 2.2e-12}, 7},
                           {{200, 0, 2, 20, 0.0, Plant::kPairs, 30, 3e-12}, 1},
                           {{300, 50, 3, 5, 1.0, Plant::kNear, 8, 2e-12}, 131},
                           {{300, 200, 2, 0, 1.0, Plant::kNear, 10, 3e-11}, 115},
                           {{350, 20, 2, 40, 0.0, Plant::kPairs, 30, 2.5e-12}, 5},
                           {{250, 50, 2, 10, 1.0, Plant::kNear, 8, 3e-12}, 25},
                           {{200, 40, 2, 10, 1.0, Plant::kNear, 8, 3e-12}, 11}},
                          0, 0.6e-12);
}

// Tall matrices graded 1e+-1 under 10 dense rows, whose eight near
// dependences are their loose space (a dense decomposition, too slow to
// run here, names their 24 columns and no other; least values 4.5e-14 to
// 9.6e-14). Each augmented matrix is singular to rounding and its split
// fails. Of 500 columns and 600 rows (some 1,070 rows), it is taken whole:
// without its whole LU, 9 and 12 columns named. Of 800 columns and 900
// rows, past 1,400 rows, the polish is made on the columns the starts
// hold: without it, 12 and 6 named.
TEST(Determinacy, TheAugmentedMatrixIsTakenWholeOrOverTheStartsColumns) {
  for (const auto& [n, seed] : {std::pair<int, std::uint64_t>{500, 2}, {500, 23}, {800, 28}, {800, 76}}) {
    const qvtest::SuiteCase c = SuiteRow{n, 100, 2, 10, 1.0, qvtest::Plant::kNear, 8, 3e-12}.Case(seed);
    SCOPED_TRACE(c.Name());
    std::vector<int> planted;
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c, &planted);
    EXPECT_EQ(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values), planted);
  }
}

// The polish's cost, held where it was once out of bounds:
// - near dependences at 1e-14 under dense rows: their images pass the
//   exact ones' rounding, so the augmented matrix is factored to polish
//   them, and it is singular to working precision. Its split fails and it
//   is not taken whole, only over the columns the polish starts hold
//   (at most 1,400 rows): the whole LU filled to 4.2 M entries (1.1 s) at
//   3,000 columns, and to 32 M (27 s) at 10,000; where those columns and
//   their rows are more (3,263 columns at 1e-13 among 4,000), not at all:
//   taken, it filled to 6.8 M entries;
// - past 128 loose directions found they are named as found: 150 near
//   pairs at 2e-13 among 500 columns (tied into one part) in 489 solves (939 polished; 600
//   among 5,000 columns took 8 s polished, 0.85 s not).
TEST(Determinacy, ThePolishKeepsToItsBounds) {
  using qvtest::Plant;
  struct Row {
    SuiteRow row;
    std::size_t named, entriesPerValue, solvesEach;
  };
  for (const Row& r : {Row{{3000, 0, 2, 10, 0.0, Plant::kNear, 30, 1e-14}, 90, 3, 10},
                       Row{{4000, 0, 2, 10, 0.0, Plant::kNear, 60, 1e-13}, 180, 1, 10},
                       Row{{500, 0, 2, 0, 0.0, Plant::kPairs, 150, 2e-13}, 300, 4, 4}}) {
    qvtest::SuiteCase c = r.row.Case(11);
    // The pairs stand apart: tied, the check takes them together.
    c.tied = c.plant == Plant::kPairs;
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    qvhost::DeterminacyWork work;
    EXPECT_EQ(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 400, &work).size(), r.named);
    EXPECT_LE(work.factorEntries, r.entriesPerValue * a.values.size());
    EXPECT_LE(work.solves, r.solvesEach * static_cast<std::size_t>(c.count));
  }
}

// Past 64 dense rows they are matched first, and padded where the square's
// own LU fails: a determined matrix is shown so in one LU (padded, its
// dense rows' columns are judged too, and the augmented matrix bounds
// them), and exact dependences are named right and cheaply. Matched to
// the end, the nudged and framed squares filled (2 M entries at 2,000
// columns under 80 dense rows, 100 M and 94 s at 10,000 under 100) and
// left three columns of a dependence unnamed at 800 columns. Near pairs
// whose judged LU fails keep the unjudged one, matched: padded, the dense
// rows' 80 columns were judged with them. Under 256 dense rows the padded
// rows pass 256 with the dependences': the fits' Gram matrix is formed
// all the same (without it, 26,000 solves of conjugate gradients, and
// three columns unnamed).
TEST(Determinacy, DenseRowsPastSixtyFourArePaddedWhereTheirSquareFails) {
  using qvtest::Plant;
  struct Row {
    SuiteRow row;
    std::uint64_t seed;
    std::size_t factorisations, entriesPerValue, judged;
  };
  for (const Row& r : {Row{{800, 0, 2, 100, 0.0, Plant::kExact, 10, 0.0}, 1, 3, 1, 110},
                       Row{{2000, 0, 2, 80, 0.0, Plant::kExact, 20, 0.0}, 11, 3, 1, 100},
                       Row{{1000, 0, 2, 100, 0.0, Plant::kNothing, 0, 0.0}, 11, 1, 1, 0},
                       Row{{1000, 0, 2, 80, 0.0, Plant::kPairs, 20, 3e-12}, 11, 4, 3, 20},
                       Row{{1000, 0, 2, 256, 0.0, Plant::kExact, 10, 0.0}, 11, 5, 1, 266}}) {
    const qvtest::SuiteCase c = r.row.Case(r.seed);
    SCOPED_TRACE(c.Name());
    std::vector<int> planted;
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c, &planted);
    qvhost::DeterminacyWork work;
    const std::vector<int> named = qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 400, &work);
    // The pairs' matrix has loose directions of its own under its dense rows.
    if (c.plant != Plant::kPairs) {
      EXPECT_EQ(named, planted);
    }
    EXPECT_LE(work.factorisations, r.factorisations);
    EXPECT_LE(work.factorEntries, r.entriesPerValue * a.values.size());
    EXPECT_LE(work.judged, r.judged);
  }
}

// Under 120 dense rows every row of the augmented matrix's A' part meets
// them past 100 entries: counted as wide, its split was refused and the
// whole LU filled (1.8 M entries to polish three near dependences at
// 1e-11 among 1,200 columns, 1 M to bound a determined matrix's own least
// value; 100 M at 10,000 columns, 80 s). Only the dense rows are taken
// apart now.
TEST(Determinacy, TheAugmentedMatrixTakesOnlyDenseRowsApart) {
  using qvtest::Plant;
  struct Row {
    SuiteRow row;
    std::size_t named;
  };
  for (const Row& r : {Row{{1200, 0, 2, 120, 0.0, Plant::kNear, 3, 1e-11}, 9},
                       Row{{1200, 0, 2, 120, 0.0, Plant::kNear, 3, 1e-10}, 0}}) {
    const qvtest::SuiteCase c = r.row.Case(11);
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    qvhost::DeterminacyWork work;
    EXPECT_EQ(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 400, &work).size(), r.named);
    EXPECT_LE(work.factorEntries, 4 * a.values.size());
  }
}

// Determined matrices past the dense block, shown so by a's own bound:
// just over the line (1.08e-12, under 30 dense rows: 128 solves with the
// augmented matrix leave its bound short), over it under 64 dense rows
// (1.57e-12, past a dense block of 100), and tall, where the augmented
// matrix has the eigenvalue alpha on the rows past the columns.
TEST(Determinacy, DeterminedMatricesPastTheDenseBlockAreShownSo) {
  using qvtest::Plant;
  struct Row {
    SuiteRow row;
    std::uint64_t seed;
    std::size_t denseBlock;
  };
  for (const Row& r : {Row{{300, 30, 2, 30, 0.0, Plant::kPairs, 40, 4e-12}, 107, 0},
                       Row{{200, 0, 2, 64, 0.0, Plant::kPairs, 20, 2e-10}, 2, 100},
                       Row{{150, 50, 2, 10, 0.0, Plant::kNothing, 0, 0.0}, 101, 0}}) {
    const qvtest::SuiteCase c = r.row.Case(r.seed);
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    ASSERT_GT(qvtest::DenseReference(a, 1e-12).least, 1.05e-12);
    EXPECT_TRUE(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, r.denseBlock).empty());
  }
}

// Columns 0 and 1 both 1e12 on rows 0 and 1, the rest a chain (1 on a
// column's own row, 0.5 on the next): an exact dependence, where S's LU
// meets an exact zero pivot. The nudged S's least direction showed |S w| at
// 2e-4, above the line where S is taken as clear, and the check called the
// matrix determined; through the sparse path (600 columns) and the dense
// one (100).
TEST(Determinacy, AFailedFactorisationIsNeverTakenAsDetermined) {
  for (int n : {600, 100}) {
    SCOPED_TRACE(std::to_string(n) + " columns");
    KnownMatrix m;
    m.rows = m.n = n;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) m.Add(i, j, 1e12);
    for (int j = 2; j < n; ++j) {
      m.Add(j, j, 1.0);
      if (j + 1 < n) m.Add(j + 1, j, 0.5);
    }
    EXPECT_EQ(m.Named(), (std::vector<int>{0, 1}));
  }
}

// Column 1 is column 0 times 0.9 as rounding leaves it, both of size 1e12
// on rows 0 and 1, the rest a chain: dependent to rounding, so S's LU
// meets no exact zero pivot (its condition estimate is 1.4e17), yet no
// direction can be shown under |S| eps, 2e-4 here, far above the loose
// line. S is singular to working precision (its equilibrated condition
// past 1 / eps): its LU is refused, and the check never takes S as clear.
// Factored regardless, the pair's direction showed |S w| above the
// clearing line and the matrix was called determined.
TEST(Determinacy, SingularToWorkingPrecisionIsNotDetermined) {
  const int n = 600;
  KnownMatrix m;
  m.rows = m.n = n;
  const double first[2] = {0.123456789123e12, 0.987654321987e12};
  for (int i = 0; i < 2; ++i) {
    m.Add(i, 0, first[i]);
    m.Add(i, 1, first[i] * 0.9);
  }
  for (int j = 2; j < n; ++j) {
    m.Add(j, j, 1.0);
    if (j + 1 < n) m.Add(j + 1, j, 0.5);
  }
  EXPECT_EQ(m.Named(), (std::vector<int>{0, 1}));
}

// A column is named where it carries at least 1e-3 of a loose direction's
// largest entry: in a chain (1 on a column's own row, 0.5 on the next),
// column 3 made column 1 plus s times column 2, whose loose direction is
// (1, s, -1) over them. Column 2 is named at s 0.01, not at s 1e-5; through
// the sparse path (600 columns) and the dense one (100).
TEST(Determinacy, AColumnIsNamedByItsShareOfALooseDirection) {
  for (int n : {600, 100})
    for (double s : {0.01, 1e-5}) {
      SCOPED_TRACE(std::to_string(n) + " columns, s " + (s == 0.01 ? "0.01" : "1e-5"));
      KnownMatrix m;
      m.rows = m.n = n;
      for (int j = 0; j < n; ++j) {
        if (j == 3) continue;
        m.Add(j, j, 1.0);
        if (j + 1 < n) m.Add(j + 1, j, 0.5);
      }
      m.Add(1, 3, 1.0);
      m.Add(2, 3, 0.5 + s);
      m.Add(3, 3, 0.5 * s);
      m.loose = s == 0.01 ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 3};
      EXPECT_EQ(m.Named(), m.loose);
    }
}

// The matching keeps each column's heavy row and pads the light one: 500
// columns, each 1e-10 on a row of its own and 1 on another (and 0.5 on the
// next column's, a chain that makes them one part), the light rows first. Offered in their order, the light rows were
// matched, S's least value was 1e-10, and after nine LUs every column was named loose.
TEST(Determinacy, TheMatchingKeepsTheHeavyRows) {
  KnownMatrix m;
  m.n = 500;
  m.rows = 1000;
  for (int j = 0; j < m.n; ++j) {
    m.Add(j, j, 1e-10);
    m.Add(m.n + (j * 7) % m.n, j, 1.0);
    // The heavy rows a chain, so that the columns are one part.
    m.Add(m.n + (j * 7 + 7) % m.n, j, 0.5);
  }
  qvhost::DeterminacyWork work;
  EXPECT_EQ(qvhost::LooseColumns(m.rows, m.n, m.rowOf, m.colOf, m.values, 400, &work), std::vector<int>{});
  EXPECT_EQ(work.factorisations, 1u);
}

// One exactly dependent pair of columns among 4,000, rows and columns
// shuffled: the check costs a few LUs of the matrix's size in all (its
// factors' entries counted against one LU of the same matrix with the pair
// told apart). A nudge on S's diagonal made the nudged LU fill 60 times as
// much.
TEST(Determinacy, AnExactDependenceCostsAFewLus) {
  auto matrix = [](bool dependent) {
    DeterminacyRandom random{4000};
    KnownMatrix m;
    m.rows = m.n = 4000;
    std::vector<std::vector<std::pair<int, double>>> columns(4000);
    for (int j = 0; j < 4000; ++j) {
      const double own = random.Uniform(1.0, 2.0);
      columns[static_cast<std::size_t>(j)].emplace_back(j, own);
      const int more = 1 + random.Below(3);
      for (int k = 0; k < more; ++k) {
        const int i = std::max(0, std::min(3999, j - 4 + random.Below(9)));
        const double v = random.Uniform(-1.0, 1.0);
        columns[static_cast<std::size_t>(j)].emplace_back(i, v);
      }
      // A link to the next row, so that the matrix is one part.
      if (j + 1 < 4000) columns[static_cast<std::size_t>(j)].emplace_back(j + 1, 0.25);
    }
    columns[1] = columns[0];
    for (auto& entry : columns[1]) entry.second *= 3.0;
    if (!dependent) columns[1].emplace_back(1, 0.5);
    std::vector<int> rowAt(4000), colAt(4000);
    std::iota(rowAt.begin(), rowAt.end(), 0);
    std::iota(colAt.begin(), colAt.end(), 0);
    for (int i = 3999; i > 0; --i) {
      std::swap(rowAt[static_cast<std::size_t>(i)], rowAt[static_cast<std::size_t>(random.Below(i + 1))]);
      std::swap(colAt[static_cast<std::size_t>(i)], colAt[static_cast<std::size_t>(random.Below(i + 1))]);
    }
    for (int j = 0; j < 4000; ++j)
      for (const auto& entry : columns[static_cast<std::size_t>(j)])
        m.Add(rowAt[static_cast<std::size_t>(entry.first)], colAt[static_cast<std::size_t>(j)], entry.second);
    if (dependent) m.loose = {std::min(colAt[0], colAt[1]), std::max(colAt[0], colAt[1])};
    return m;
  };
  qvhost::DeterminacyWork one, dependent;
  const KnownMatrix told = matrix(false), pair = matrix(true);
  EXPECT_EQ(qvhost::LooseColumns(told.rows, told.n, told.rowOf, told.colOf, told.values, 400, &one), told.loose);
  EXPECT_EQ(one.factorisations, 1u);
  // An LU holds at least the matrix's nonzeros.
  EXPECT_GE(one.factorEntries, told.values.size());
  EXPECT_EQ(qvhost::LooseColumns(pair.rows, pair.n, pair.rowOf, pair.colOf, pair.values, 400, &dependent), pair.loose);
  EXPECT_LE(dependent.factorEntries, 5 * one.factorEntries)
      << dependent.factorisations << " factorisations, " << dependent.factorEntries << " entries against "
      << one.factorEntries;
}

// A public function checks what it is handed: each fault is reported, not
// read past. A NaN or an infinity once gave a verdict that changed with
// the build.
TEST(Determinacy, BadInputIsReported) {
  struct Row {
    const char* what;
    int rows, columns;
    std::vector<int> rowOf, colOf;
    std::vector<double> values;
    std::string says;
  };
  const std::vector<Row> table = {
      {"negative rows", -1, 2, {}, {}, {}, ""},
      {"negative columns", 2, -1, {}, {}, {}, ""},
      {"fewer rows than values", 2, 2, {0}, {0, 1}, {1.0, 1.0}, ""},
      {"fewer columns than values", 2, 2, {0, 1}, {0}, {1.0, 1.0}, "2 rows, 1 columns and 2 values"},
      {"a row past the rows", 2, 2, {0, 2}, {0, 1}, {1.0, 1.0}, ""},
      {"a negative row", 2, 2, {0, -1}, {0, 1}, {1.0, 1.0}, ""},
      {"a column past the columns", 2, 2, {0, 1}, {0, 2}, {1.0, 1.0}, "entry 1 at row 1, column 2 of 2 x 2"},
      {"a column at the columns' count alone", 3, 1, {2}, {1}, {1.0}, "entry 0 at row 2, column 1 of 3 x 1"},
      {"an entry with no columns", 2, 0, {0}, {0}, {1.0}, ""},
      {"a NaN entry", 2, 2, {0, 1}, {0, 1}, {1.0, std::nan("")}, "entry 1 at row 1, column 1 is not a number"},
      {"an infinite entry", 2, 2, {0, 1}, {0, 1}, {-HUGE_VAL, 1.0}, "entry 0 at row 0, column 0 is infinite"},
      {"entries that add up to an infinity",
       2,
       2,
       {0, 0, 1},
       {0, 0, 1},
       {1e308, 1e308, 1.0},
       "the entries at row 0, column 0 add up to an infinity"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    try {
      qvhost::LooseColumns(row.rows, row.columns, row.rowOf, row.colOf, row.values);
      ADD_FAILURE() << "not reported";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(row.says), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(qvhost::LooseColumns(2, 2, {0, 1}, {0, 1}, {1.0, 1.0}), std::vector<int>{});
}

// The random suite held to a dense decomposition, through the sparse path
// (denseBlock 0): the verdict right both ways against the line of 1e-12,
// every column with a share of 2e-3 in the loose directions' space named,
// and none named that has no share there. Exact and near dependences from
// 1e-6 to 1e-14, near pairs at 2e-11 to 2e-14 (least values 1e-11 down),
// tall matrices, graded rows and columns, dense rows.
TEST(Determinacy, TheRandomSuiteAgreesWithADenseDecomposition) {
  using qvtest::Plant;
  // clang-format off
  const std::vector<SuiteRow> table = {
      {10, 0, 1, 0, 0.0, Plant::kNothing, 0, 0.0},     {10, 0, 2, 0, 0.0, Plant::kExact, 1, 0.0},
      {40, 0, 2, 3, 3.0, Plant::kExact, 2, 0.0},       {60, 5, 2, 0, 3.0, Plant::kNear, 2, 1e-6},
      {80, 0, 3, 0, 0.0, Plant::kNear, 3, 1e-10},      {80, 0, 3, 0, 0.0, Plant::kNear, 3, 1e-14},
      {120, 0, 2, 4, 0.0, Plant::kNear, 2, 1e-13},     {120, 0, 2, 0, 2.0, Plant::kNear, 1, 1e-8},
      {150, 0, 2, 0, 0.0, Plant::kPairs, 40, 2e-11},   {150, 0, 2, 0, 0.0, Plant::kPairs, 40, 2e-14},
      {200, 0, 2, 5, 0.0, Plant::kPairs, 60, 2e-11},   {200, 10, 2, 0, 0.0, Plant::kPairs, 30, 1e-9},
      {200, 20, 2, 0, 1.0, Plant::kExact, 10, 0.0},    {250, 0, 4, 0, 0.0, Plant::kExact, 20, 0.0},
      {250, 0, 2, 6, 1.0, Plant::kNothing, 0, 0.0},    {300, 0, 2, 0, 0.0, Plant::kNear, 5, 1e-11},
      {300, 30, 2, 0, 0.0, Plant::kNothing, 0, 0.0},   {300, 0, 2, 0, 0.0, Plant::kPairs, 149, 4e-11},
      // Wide rows (past 100 entries) with more dependences than they are.
      {300, 0, 2, 4, 0.0, Plant::kExact, 12, 0.0},     {300, 0, 2, 6, 0.0, Plant::kNear, 8, 1e-13},
      {400, 0, 2, 10, 0.0, Plant::kExact, 30, 0.0},    {300, 0, 2, 8, 0.0, Plant::kNear, 20, 1e-10},
  };
  // clang-format on
  const double line = 1e-12;
  std::uint64_t seed = 41;
  for (const SuiteRow& row : table) {
    const qvtest::SuiteCase c = row.Case(seed++);
    SCOPED_TRACE(c.Name());
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
    const qvtest::DenseVerdict dense = qvtest::DenseReference(a, line);
    // No case sits within rounding of the line.
    ASSERT_TRUE(dense.least < 0.9 * line || dense.least > 1.1 * line) << dense.least;
    const std::vector<int> named = qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 0);
    EXPECT_EQ(named.empty(), dense.least > line) << "least singular value " << dense.least;
    ExpectNamedAsDense(named, dense);
  }
}

// Hundreds of exact dependences (a column an integer combination of the
// two beside it) among a shuffled band: exactly their columns are named,
// in a few LUs and a few solves each (its direction, and one for its fit).
// All columns were once named, most in no loose direction, and found a few
// dozen a round the dependences took 19 LUs, some nudged on the diagonal
// and filled in; fitted by conjugate gradients before their images were
// looked at, they took three times the solves.
TEST(Determinacy, HundredsOfExactDependencesNameTheirColumnsOnly) {
  qvtest::SuiteCase c;
  c.n = 1500;
  c.plant = qvtest::Plant::kExact;
  c.count = 100;
  c.seed = 5;
  std::vector<int> planted;
  const qvtest::Rectangular a = qvtest::SuiteMatrix(c, &planted);
  qvhost::DeterminacyWork work;
  EXPECT_EQ(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 400, &work), planted);
  EXPECT_LE(work.factorisations, 5u);
  EXPECT_LE(work.solves, 5u * static_cast<std::size_t>(c.count));
}

// Exact dependences, more of them than dense rows, under dense rows: the
// dense rows are padded, so the square's LU is the band's alone, in a few
// LUs of the matrix's size and a few solves a dependence (with the fits of
// the columns the dense rows leave over). Matched, the dense rows sat in the
// square's dependences: its LU and each nudged one failed, the whole LU
// filled in (2,000 columns: 5.5 M entries, 1.2 s; 10,000: 43 s for 5 of
// them, 59 s and 96 M entries for 30). The fits by conjugate gradients
// alone cost 14 solves a dependence under 10 dense rows and 111 under 64.
// The directions found are exact, so the augmented matrix, singular, is
// not factored to polish them (its whole LU: 35 M entries and 30 s at
// 10,000 columns; its split fails, a fifth LU).
TEST(Determinacy, ExactDependencesUnderDenseRowsCostAFewLus) {
  struct Row {
    int n, denseRows;
    std::size_t solvesEach;
  };
  for (const Row& row : {Row{2000, 10, 10}, Row{10000, 10, 10}, Row{2000, 64, 25}}) {
    qvtest::SuiteCase c;
    c.n = row.n;
    c.denseRows = row.denseRows;
    c.plant = qvtest::Plant::kExact;
    c.count = 30;
    c.seed = 11;
    SCOPED_TRACE(c.Name());
    std::vector<int> planted;
    const qvtest::Rectangular a = qvtest::SuiteMatrix(c, &planted);
    qvhost::DeterminacyWork work;
    EXPECT_EQ(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values, 400, &work), planted);
    EXPECT_LE(work.factorisations, 4u);
    EXPECT_LE(work.factorEntries, 4 * a.values.size());
    EXPECT_LE(work.solves, row.solvesEach * static_cast<std::size_t>(c.count));
    // Their images are rounding: none cancels another candidate's, and
    // none is judged with the dense rows' leftover columns.
    EXPECT_LT(work.judged, static_cast<std::size_t>(c.denseRows + c.count / 2));
  }
}

// A matrix whose squares are never cleared is judged by its own bound
// before anything is named: this tall one (1,200 columns, 100 rows more, 5
// dense rows, graded 1e+-2) has a least value of 1.05e-4 (held offline to
// the dense decomposition), but its squares each showed a direction near
// 1e-9, a round at a time, until the rounds ran out, and the 70 columns of
// those directions were named loose.
TEST(Determinacy, AMatrixWhoseSquaresAreNotClearedIsJudgedByItself) {
  const qvtest::SuiteCase c = SuiteRow{1200, 100, 2, 5, 2.0, qvtest::Plant::kNothing, 0, 0.0}.Case(959820);
  const qvtest::Rectangular a = qvtest::SuiteMatrix(c);
  EXPECT_EQ(qvhost::LooseColumns(a.rows, a.n, a.rowOf, a.colOf, a.values), std::vector<int>{});
}
