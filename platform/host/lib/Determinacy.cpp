// The determinacy check of an answer (LooseColumns): whether the scaled
// Jacobian has full column rank, and otherwise which columns its loose
// directions hold.
//
// Stages (for each part of the matrix that no entry joins to the rest,
// Parts; the small ones decomposed densely at once):
//   1. Structure: a maximum matching of rows to columns (wide rows, up to
//      kMostApart, left out of it; past that, matched first and left out
//      where S's own LU fails). Columns it leaves over are set aside;
//      rows it leaves over get a unit column each, so that the kept columns
//      and those unit columns make a square matrix S.
//   2. Clearing: S's LU (SquareLu) and a certified lower bound of S's least
//      value from solves with it (LeastPasses). The kept columns are a block
//      of S's, so |A v| >= sigma_min(S) |v| for every v over them: where
//      the bound passes twice the line, the kept columns are determined
//      (all of A, where none is set aside). Else inverse iteration finds
//      S's directions under kSetAside (with S's LU unjudged, a nudged S's,
//      or S's framed by dense rows and columns where S's own fails).
//   3. Bordering: where it is not, the columns that carry S's least
//      directions are set aside too, rows where the directions' images lie
//      get unit columns, and S is factorised again.
//   4. Candidates: each set-aside column less the least-squares combination
//      of the kept columns nearest it (KeptFit: conjugate gradients, or a
//      dense basis; S's own fit where neither serves).
//   5. Judgement: those loose each by themselves named; the singular values
//      of A over the rest's span, a block of them at a time, each cleared of
//      the blocks' before it, their directions under the line named.
//   6. Where none is found, A's own verdict (OwnVerdict): a certified lower
//      bound of A's least value from solves with the LU of the augmented
//      matrix [alpha I, A; A', 0], whose iterates find A's least direction
//      where the bound fails.
// What none of this shows determined is decomposed densely or named loose.
#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvhost/Determinacy.h"
#include "qvhost/SolverParts.h"

#include "SquareLu.h"

namespace qvhost {

namespace {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The singular value, on the convergence test's scales, below which a
// direction is taken as one the equations leave free. Exact lines of answers
// show about 1e-16 (rounding); the least value seen at a determined answer,
// a binary with a trace of 1e-8 between its bubble and dew points, 5e-11.
const double kLooseSingular = 1e-12;
// S is clear of the loose line where the bound of its least singular
// value (LeastPasses) passes kClearMargin times it.
const double kClearMargin = 2.0;
// Solves (alternately with S' and S, from one start) behind that bound,
// and the chance that it fails (a start too near orthogonal to S's least
// direction): with both, the bound is at least 0.44 of S's least value at
// 20,000 columns (and nearer at fewer).
const int kBoundSolves = 32;
const double kMissChance = 1e-9;
// Directions of S set aside where S is not shown clear: those with |S w|
// at most this. Above it, the bound clears S (kClearMargin over the least
// share the bound can lose, 0.25 at any size the host builds).
const double kSetAside = 8e-12;
// Inverse iterations for a least singular direction: a direction at 1e-12
// beside one at 1e-9 gains 1e6 a step on the others.
const int kInverseSteps = 3;
// An image under which a direction is taken as found without more steps:
// half the line (a nudged S's dependences show about 4e-13 at the first
// step, and more steps take them no lower).
const double kSettledDirection = 5e-13;
// Least directions looked for in S in the first round of bordering (twice
// as many each round after), and rounds before the kept columns are given
// up as not shown determined. All at once where S has them: found a few
// dozen a round, 300 exact dependences took 19 LUs, some of them nudged
// on the diagonal and filled in (10 s where one LU takes 0.006 s).
const int kFirstDirections = 4096;
const int kBorderRounds = 9;
// Candidate directions judged together (a dense block of them over the
// columns, and of their images over the rows): more are judged a block at
// a time, each block cleared of the blocks' before it.
const std::size_t kBlock = 512;
// Candidates past which none is judged but every column they reach named
// loose (those loose each by itself aside), and the dense entries that the
// blocks before the last may keep for clearing the next (a column and a
// row for each candidate): 2^25, 256 MB. Past 512 candidates each block
// costs a dense QR of the columns' block and of its image (some 0.2 s at
// 2,000 columns), and the clearing grows with the blocks before it.
const std::size_t kMostJudged = 2048;
const double kMostKept = 33554432.0;
// Wide rows (those WideSplit takes apart, a species' net rate over every
// reaction) up to which each is padded rather than matched: S is then
// [A_B 0; A_D I], block triangular, and its LU is the narrow rows' alone
// (nudged where those are singular) however they depend. Matched, the wide
// rows sat in S's dependences: its LU and every nudged one failed and the
// framed square filled in (5 exact dependences under 10 dense rows among
// 10,000 columns took 43 s). The columns the wide rows leave over are
// judged with the set-aside ones.
const std::size_t kMostApart = 64;
// Past kMostApart the wide rows are matched first: a determined matrix is
// then shown so by S's LU alone, with no column left over to judge (under
// 100 dense rows, padded, 10,000 columns took 3.2 s for 0.3 s). Up to this
// many, where S's own LU fails, judged and unjudged (the split's narrow
// block singular: exact dependences under the dense rows), they are padded
// after all. Matched, the nudged and framed S filled in (20 exact
// dependences among 10,000 columns under 100 dense rows: 100 M entries,
// 94 s). Near pairs whose split misses only the judged LU keep the
// unjudged factors (padded, 50 at 3e-12 among 5,000 columns under 80 rows
// took 2.2 s for 1.5 s).
const std::size_t kMostApartAfterAll = 256;
// Padded rows up to which a dense basis of what the kept columns miss is
// formed where conjugate gradients do not settle (a transposed solve and a
// dense column each, and their QR: 255 of them cost 0.2 s beside an LU of
// 0.001 s at 2,000 columns).
const std::size_t kMostPadded = 256;
// The conjugate gradients' steps for a residual's part outside the kept
// columns, and the share of its start their residual must fall under (N'N
// is at least I: the part is then as close).
const int kMostGradientSteps = 100;
const double kSettled = 1e-10;
// Where S's LU fails (an exact dependence, or one within rounding), it is
// taken again with this share of each column's largest entry added on a
// transversal of its pattern (Nudge): inverse iteration then finds the
// dependence, and each test is made with S itself.
const double kNudge = 0x1.0p-44;
// The nudge taken where that one fails too, spread (Nudge): hundreds of
// exact dependences, or a Schur complement whose pivots kNudge leaves
// within rounding of the entries they are formed from. Still a tenth of
// kSetAside: inverse iteration tells the dependences from what is not loose.
const double kSpreadNudge = 0x1.0p-40;
// Where the nudged S fails too (singular to working precision still: the
// nudge misses the rows that the dependence's left direction lies on), S
// is framed by this many dense columns X and rows Y' (twice as many while
// that fails, up to the widest): F = [S X; Y' 0] is regular wherever the
// frame is as wide as S's dependences are many and meets them, whatever
// rows they lie on, and F^-1's last columns hold them (S V = -X M, V and M
// those columns' parts).
const int kFirstFrame = 4;
const int kWidestFrame = 64;

// A start for inverse iteration that no direction is orthogonal to but by
// chance: spread values of both signs, from integers alone (no library
// function whose last bits differ between C runtimes). Each direction
// sought starts from a vector of its own (`index`): deflated by those found
// from one start, the start holds nothing more of a cluster of equal values
// but rounding, and hundreds of pairs at 1e-10 were found a few a round.
Eigen::VectorXd SpreadVector(Eigen::Index n, std::size_t index) {
  Eigen::VectorXd w(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    unsigned long long h = (static_cast<unsigned long long>(i) + 1) * 2654435761ULL;
    if (index > 0) {
      h ^= static_cast<unsigned long long>(index) * 0x9E3779B97F4A7C15ULL;
      h ^= h >> 29;
      h *= 0xBF58476D1CE4E5B9ULL;
      h ^= h >> 32;
    }
    w[i] = (i % 2 ? -1.0 : 1.0) * (0.5 + static_cast<double>(h % 1000ULL) / 1000.0);
  }
  return w / w.norm();
}

// A start of independent entries uniform on [-1/2, 1/2], from integers
// alone (the same on every platform).
Eigen::VectorXd UniformStart(Eigen::Index n) {
  Eigen::VectorXd x(n);
  unsigned long long state = 0x5DEECE66DULL;
  for (Eigen::Index i = 0; i < n; ++i) {
    unsigned long long z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    x[i] = static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53 - 0.5;
  }
  return x;
}

// What LooseColumns is handed, checked: sizes not negative, as many rows,
// columns and values, each index within its size, each value finite. A
// NaN or an infinity reached the LU as a failed factorisation and the
// dense decomposition as whatever its arithmetic made of it: the verdict
// changed with the build.
void CheckInput(int rows, int columns, const std::vector<int>& rowOf, const std::vector<int>& colOf,
                const std::vector<double>& values) {
  if (rows < 0 || columns < 0)
    throw std::invalid_argument("LooseColumns: " + std::to_string(rows) + " rows and " + std::to_string(columns) +
                                " columns");
  if (rowOf.size() != values.size() || colOf.size() != values.size())
    throw std::invalid_argument("LooseColumns: " + std::to_string(rowOf.size()) + " rows, " +
                                std::to_string(colOf.size()) + " columns and " + std::to_string(values.size()) +
                                " values for the entries");
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (rowOf[k] < 0 || rowOf[k] >= rows || colOf[k] < 0 || colOf[k] >= columns)
      throw std::invalid_argument("LooseColumns: entry " + std::to_string(k) + " at row " + std::to_string(rowOf[k]) +
                                  ", column " + std::to_string(colOf[k]) + " of " + std::to_string(rows) + " x " +
                                  std::to_string(columns));
    if (!std::isfinite(values[k]))
      throw std::invalid_argument("LooseColumns: entry " + std::to_string(k) + " at row " + std::to_string(rowOf[k]) +
                                  ", column " + std::to_string(colOf[k]) + " is " +
                                  (std::isnan(values[k]) ? "not a number" : "infinite"));
  }
}

// The matrix from its triplets (duplicates add up), without the rows that
// hold no entry: they tell nothing of the columns. Throws where finite
// duplicates add up to an infinity.
SparseMatrix Compressed(int rows, int columns, const std::vector<int>& rowOf, const std::vector<int>& colOf,
                        const std::vector<double>& values) {
  std::vector<int> rowPlace(static_cast<std::size_t>(rows), -1), rowAt;
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    int& place = rowPlace[static_cast<std::size_t>(rowOf[k])];
    if (place < 0) {
      place = static_cast<int>(rowAt.size());
      rowAt.push_back(rowOf[k]);
    }
    entries.emplace_back(place, colOf[k], values[k]);
  }
  SparseMatrix a(static_cast<Eigen::Index>(rowAt.size()), columns);
  a.setFromTriplets(entries.begin(), entries.end());
  a.makeCompressed();
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (SparseMatrix::InnerIterator it(a, j); it; ++it)
      if (!std::isfinite(it.value()))
        throw std::invalid_argument("LooseColumns: the entries at row " +
                                    std::to_string(rowAt[static_cast<std::size_t>(it.row())]) + ", column " +
                                    std::to_string(j) + " add up to an infinity");
  return a;
}

// The columns of A kept in S, and the rows given a unit column: S is
// [A(:, kept) | e_i for i in padded], square.
struct Square {
  std::vector<int> kept;
  std::vector<int> padded;
  // Whether each column of A is kept, each row padded.
  std::vector<char> isKept, isPadded;
  // Whether the wide rows were padded, not matched (kMostApart), and
  // whether they are matched only while S's own LU holds
  // (kMostApartAfterAll).
  bool apart = false, matchedFirst = false;
};

// Each row's columns, heaviest first (an entry's weight its share of its
// column's norm), and the rows in the order of their heaviest entry.
void WeighedRows(const SparseMatrix& a, std::vector<std::vector<std::pair<double, int>>>& weighed,
                 std::vector<int>& rowAt) {
  const std::size_t m = static_cast<std::size_t>(a.rows());
  weighed.assign(m, {});
  for (Eigen::Index j = 0; j < a.cols(); ++j) {
    const double norm = a.col(j).norm();
    for (SparseMatrix::InnerIterator it(a, j); it; ++it)
      weighed[static_cast<std::size_t>(it.row())].emplace_back(norm > 0.0 ? std::fabs(it.value()) / norm : 0.0,
                                                               static_cast<int>(j));
  }
  std::vector<double> heaviest(m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    std::stable_sort(
        weighed[i].begin(), weighed[i].end(),
        [](const std::pair<double, int>& x, const std::pair<double, int>& y) { return x.first > y.first; });
    if (!weighed[i].empty()) heaviest[i] = weighed[i].front().first;
  }
  rowAt.resize(m);
  for (std::size_t i = 0; i < m; ++i) rowAt[i] = static_cast<int>(i);
  std::stable_sort(rowAt.begin(), rowAt.end(), [&heaviest](int x, int y) {
    return heaviest[static_cast<std::size_t>(x)] > heaviest[static_cast<std::size_t>(y)];
  });
}

// The rows left out of the matching: each wide one, where there are some
// but no more than `most` and not every row is; else none. `wide` counts
// them.
std::vector<char> RowsApart(const SparseMatrix& a, std::size_t most, std::size_t& wide) {
  const std::vector<std::size_t> width = RowWidths(a);
  std::vector<char> apart(width.size(), 0);
  wide = 0;
  for (std::size_t i = 0; i < width.size(); ++i) wide += (apart[i] = width[i] > kWideRow);
  if (wide > most || wide == width.size()) apart.assign(width.size(), 0);
  return apart;
}

// Stage 1: from a maximum matching, the matched columns kept and the
// unmatched rows padded (the wide ones left out of it, RowsApart, up to
// `most` of them). A row
// matched once stays matched, so the rows are offered in the order of
// their heaviest entry and each tries its heaviest entries first:
// the rows left over, and the columns, are the light ones, which keeps the
// kept columns' square well conditioned where the values allow (rows with
// a few small entries, padded, rather than the columns' own rows).
Square StructuralSquare(const SparseMatrix& a, std::size_t most) {
  const std::size_t m = static_cast<std::size_t>(a.rows());
  std::vector<std::vector<std::pair<double, int>>> weighed;
  std::vector<int> rowAt;
  WeighedRows(a, weighed, rowAt);
  std::size_t wide = 0;
  const std::vector<char> apart = RowsApart(a, most, wide);
  std::vector<std::vector<int>> columnsOfRow(m);
  for (std::size_t k = 0; k < m; ++k) {
    const std::size_t i = static_cast<std::size_t>(rowAt[k]);
    if (apart[i]) continue;
    for (const auto& entry : weighed[i]) columnsOfRow[k].push_back(entry.second);
  }
  const std::vector<int> matchOfColumn = MatchColumns(columnsOfRow, static_cast<int>(a.cols()));
  Square square;
  square.apart = std::find(apart.begin(), apart.end(), 1) != apart.end();
  square.matchedFirst = !square.apart && wide > most && wide <= kMostApartAfterAll && wide < m;
  square.isKept.assign(static_cast<std::size_t>(a.cols()), 0);
  square.isPadded.assign(m, 1);
  for (Eigen::Index j = 0; j < a.cols(); ++j) {
    const int place = matchOfColumn[static_cast<std::size_t>(j)];
    if (place < 0) continue;
    square.kept.push_back(static_cast<int>(j));
    square.isKept[static_cast<std::size_t>(j)] = 1;
    square.isPadded[static_cast<std::size_t>(rowAt[static_cast<std::size_t>(place)])] = 0;
  }
  for (std::size_t i = 0; i < m; ++i)
    if (square.isPadded[i]) square.padded.push_back(static_cast<int>(i));
  return square;
}

// kNudge of each column's largest entry, on a transversal of S's pattern
// (each column at a row where it has an entry, as far as the pattern
// allows; the columns left over at the rows left over, in order), or on
// S's diagonal. On the diagonal the nudge ties rows to unrelated columns
// and the LU fills in towards dense (a shuffled matrix of 10,000 columns
// took 20 s for 0.05 s); on a transversal it adds no entry but where the
// pattern has none. Spread (each share times 1/2 to 3/2), it breaks the
// ties that leave an exact zero pivot where hundreds of columns are
// integer combinations of others.
SparseMatrix Nudge(const SparseMatrix& s, bool transversal, bool spread = false) {
  const Eigen::VectorXd spreads = spread ? UniformStart(s.cols()) : Eigen::VectorXd::Zero(s.cols());
  const std::size_t m = static_cast<std::size_t>(s.rows());
  std::vector<int> rowOf(static_cast<std::size_t>(s.cols()), -1);
  if (transversal) {
    std::vector<std::vector<int>> columnsOfRow(m);
    for (Eigen::Index j = 0; j < s.cols(); ++j)
      for (SparseMatrix::InnerIterator it(s, j); it; ++it)
        columnsOfRow[static_cast<std::size_t>(it.row())].push_back(static_cast<int>(j));
    rowOf = MatchColumns(columnsOfRow, static_cast<int>(s.cols()));
  }
  std::vector<char> taken(m, 0);
  for (int i : rowOf)
    if (i >= 0) taken[static_cast<std::size_t>(i)] = 1;
  std::size_t free = 0;
  std::vector<Eigen::Triplet<double>> entries;
  for (Eigen::Index j = 0; j < s.cols(); ++j) {
    int& row = rowOf[static_cast<std::size_t>(j)];
    while (row < 0 && free < m)
      if (!taken[free++]) row = static_cast<int>(free - 1);
    double largest = 0.0;
    for (SparseMatrix::InnerIterator it(s, j); it; ++it) largest = std::max(largest, std::fabs(it.value()));
    if (row >= 0)
      entries.emplace_back(row, static_cast<int>(j),
                           (spread ? kSpreadNudge : kNudge) * (1.0 + spreads[j]) * (largest > 0.0 ? largest : 1.0));
  }
  SparseMatrix nudge(s.rows(), s.cols());
  nudge.setFromTriplets(entries.begin(), entries.end());
  return nudge;
}

// v scaled to length 1; false where it is zero or not finite. By its
// largest entry first: a solve with a nearly singular S may return entries
// whose squares overflow.
bool Normalised(Eigen::VectorXd& v) {
  if (!v.allFinite()) return false;
  const double largest = v.cwiseAbs().maxCoeff();
  if (!(largest > 0.0)) return false;
  v /= largest;
  v /= v.norm();
  return true;
}

// S and its LU (SquareLu), whose rule every solve is held to: a backward
// error of 256 units of rounding against the factored matrix, which is S,
// or S within a nudge of each column, or S framed. Factors that pass
// their trial may still miss that on inverse iteration's systems (WideSplit's,
// where a Wilkinson-type block grows its Schur complement): S is then taken
// again by the whole matrix's LU, each pivot the largest of its column, on
// every Factor after.
class SquareSystem {
 public:
  // An S singular to working precision (its equilibrated condition past
  // 1 / eps) fails as Newton's Jacobian does: no direction can be shown
  // under |S| eps, which may lie above the loose line, so S is not taken
  // as clear (a pair dependent to rounding, of size 1e12, showed |S w| at
  // 2e-4 and was called determined). Inverse iteration then runs with S's
  // factors unjudged, or the nudged S's where those fail too.
  SquareSystem() {
    lu_.JudgeCondition();
    framedLu_.JudgeCondition();
  }

  // False where the LU fails even nudged and framed; with the wide rows
  // matched first, where S's own LU fails, judged and unjudged (the
  // split's alone: the whole LU of S under its dense rows fills in).
  bool Factor(const SparseMatrix& a, const Square& square) {
    const Eigen::Index m = a.rows();
    if ((square.apart || square.matchedFirst) && !keepSplit_) {
      keepSplit_ = true;
      lu_.KeepSplit();
      nearLu_.KeepSplit();
    }
    apart_ = square.apart;
    ownOnly_ = square.matchedFirst;
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(static_cast<std::size_t>(a.nonZeros()) + square.padded.size());
    for (std::size_t k = 0; k < square.kept.size(); ++k)
      for (SparseMatrix::InnerIterator it(a, square.kept[k]); it; ++it)
        entries.emplace_back(static_cast<int>(it.row()), static_cast<int>(k), it.value());
    for (std::size_t k = 0; k < square.padded.size(); ++k)
      entries.emplace_back(square.padded[k], static_cast<int>(square.kept.size() + k), 1.0);
    s_ = SparseMatrix(m, m);
    s_.setFromTriplets(entries.begin(), entries.end());
    s_.makeCompressed();
    return Compute();
  }

  // Whether the LU may be taken again with the largest pivots (S has wide
  // rows, so its factors may have been WideSplit's, or its split may have
  // called a nudged S singular where the block's growth swamps the nudge);
  // then it is taken so on every Factor after. Not where the wide rows
  // are apart: the split's complement is then the unit block, which no
  // right-hand side grows.
  bool Stricter() {
    if (apart_ || lu_.KeepsWhole() || !SquareLu::HasWideRows(s_)) return false;
    lu_.KeepWhole();
    nearLu_.KeepWhole();
    return true;
  }

  const SparseMatrix& Matrix() const { return s_; }
  // Whether S's own LU failed: the factors are a nudged or framed S's.
  bool Nudged() const { return plan_ != Plan::kOwn; }
  // Whether they are the framed S's: no solve with S, and the directions
  // come from the frame (FramedDirections).
  bool Framed() const { return plan_ == Plan::kFramed; }
  const DeterminacyWork& Work() const { return work_; }
  // Candidates judged together, counted with the rest of the check's work.
  void Judging(std::size_t count) const { work_.judged += count; }
  // Another LU's factorisation and solves, likewise (the augmented
  // matrix's); S's own go through Factorize too.
  bool Factorize(SquareLu& lu, const SparseMatrix& m) const {
    ++work_.factorisations;
    const bool factored = lu.Factorize(m);
    work_.factorEntries += lu.Entries();
    return factored;
  }
  void Solving(std::size_t count) const { work_.solves += count; }
  // x with S x = b; false where the solve misses the LU's rule, or S was
  // framed.
  bool Solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) const {
    ++work_.solves;
    return !Framed() && Active().Solve(b, x);
  }
  // x with S' x = b, likewise.
  bool SolveTransposed(const Eigen::VectorXd& b, Eigen::VectorXd& x) const {
    ++work_.solves;
    return !Framed() && Active().SolveTransposed(b, x);
  }

  // With S framed, S's directions that the frame takes up, least first,
  // at most `most`, those with |S v| under kSetAside in `right` and their
  // images' in `left`; `clear` the least |S v| above, `above` its v. From
  // M = P D Q' (its singular values), S V Q = -X P D and S' U P = -Y Q D,
  // U and M' the transposed solves' parts: V's and U's columns along Q's
  // and P's pair S's least directions. False where a solve fails.
  bool FramedDirections(int most, std::vector<Eigen::VectorXd>& right, std::vector<Eigen::VectorXd>& left,
                        double& clear, Eigen::VectorXd& above) const {
    const Eigen::Index m = s_.rows(), q = frame_;
    Eigen::MatrixXd v(m, q), u(m, q), tail(q, q);
    for (Eigen::Index k = 0; k < q; ++k) {
      Eigen::VectorXd x, y;
      work_.solves += 2;
      if (!framedLu_.Solve(Eigen::VectorXd::Unit(m + q, m + k), x) ||
          !framedLu_.SolveTransposed(Eigen::VectorXd::Unit(m + q, m + k), y))
        return false;
      v.col(k) = x.head(m);
      u.col(k) = y.head(m);
      tail.col(k) = x.tail(q);
    }
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(tail, Eigen::ComputeFullU | Eigen::ComputeFullV);
    clear = HUGE_VAL;
    for (Eigen::Index k = q - 1; k >= 0; --k) {
      Eigen::VectorXd w = v * svd.matrixV().col(k), y = u * svd.matrixU().col(k);
      if (!Normalised(w) || !Normalised(y)) return false;
      const double estimate = (s_ * w).norm();
      if (!std::isfinite(estimate)) return false;
      if (estimate > kSetAside || static_cast<int>(right.size()) >= most) {
        if (estimate < clear) clear = estimate, above = w;
        continue;
      }
      right.push_back(w);
      left.push_back(y);
    }
    return true;
  }

 private:
  enum class Plan { kOwn, kNear, kNudged, kFramed };

  const SquareLu& Active() const { return plan_ == Plan::kOwn ? lu_ : nearLu_; }

  // S's LU; where it fails (singular to working precision), S's unjudged;
  // the nudged S's where that fails too (an exact zero pivot, or factors
  // that fail their trial); where
  // that fails too, S framed. Where the factors' growth swamps the nudge
  // (a Wilkinson-type block's rows double the entries it sits among), the
  // nudge on the diagonal is tried last, which may sit apart from them (and
  // fills in where rows and columns are shuffled).
  bool Compute() {
    plan_ = Plan::kOwn;
    if (Factorize(lu_, s_)) return true;
    plan_ = Plan::kNear;
    if (Factorize(nearLu_, s_)) return true;
    if (ownOnly_) return false;
    plan_ = Plan::kNudged;
    if (Factorize(nearLu_, SparseMatrix(s_ + Nudge(s_, true)))) return true;
    if (Factorize(nearLu_, SparseMatrix(s_ + Nudge(s_, true, true)))) return true;
    if (Factorize(nearLu_, SparseMatrix(s_ + Nudge(s_, false)))) return true;
    plan_ = Plan::kFramed;
    // The frame's dense rows and columns are the LU's last pivots, the
    // whole matrix's: a split would factor S alone.
    framedLu_.KeepWhole();
    for (frame_ = kFirstFrame; frame_ <= kWidestFrame; frame_ *= 2)
      if (Factorize(framedLu_, FramedMatrix())) return true;
    plan_ = Plan::kNudged;
    return false;
  }
  // [S X; Y' 0], X's and Y's columns spread vectors of their own, their
  // entries S's largest in size.
  SparseMatrix FramedMatrix() const {
    const Eigen::Index m = s_.rows(), q = frame_;
    double largest = 0.0;
    for (Eigen::Index k = 0; k < s_.nonZeros(); ++k) largest = std::max(largest, std::fabs(s_.valuePtr()[k]));
    if (!(largest > 0.0)) largest = 1.0;
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(static_cast<std::size_t>(s_.nonZeros() + 2 * q * m));
    for (Eigen::Index j = 0; j < s_.outerSize(); ++j)
      for (SparseMatrix::InnerIterator it(s_, j); it; ++it)
        entries.emplace_back(static_cast<int>(it.row()), static_cast<int>(j), it.value());
    for (Eigen::Index k = 0; k < q; ++k) {
      const Eigen::VectorXd x = SpreadVector(m, kSpreadFrames + static_cast<std::size_t>(2 * k));
      const Eigen::VectorXd y = SpreadVector(m, kSpreadFrames + static_cast<std::size_t>(2 * k + 1));
      const double size = largest / x.cwiseAbs().maxCoeff();
      for (Eigen::Index i = 0; i < m; ++i) {
        entries.emplace_back(static_cast<int>(i), static_cast<int>(m + k), size * x[i]);
        entries.emplace_back(static_cast<int>(m + k), static_cast<int>(i), size * y[i]);
      }
    }
    SparseMatrix framed(m + q, m + q);
    framed.setFromTriplets(entries.begin(), entries.end());
    framed.makeCompressed();
    return framed;
  }

  // The spread vectors' indices for the frame, apart from inverse
  // iteration's starts.
  static constexpr std::size_t kSpreadFrames = std::size_t{1} << 20;

  SparseMatrix s_;
  SquareLu lu_, nearLu_, framedLu_;
  Plan plan_ = Plan::kOwn;
  // Whether S's wide rows meet only unit columns besides the narrow rows'
  // (Square::apart), or are matched first (Square::matchedFirst): its LU
  // is then always the split's; with the latter, only S's own are tried.
  bool apart_ = false, keepSplit_ = false, ownOnly_ = false;
  Eigen::Index frame_ = 0;
  mutable DeterminacyWork work_;
};

// The directions found so far, orthonormal, kept over the entries where
// some of them holds more than kFoundShare of its largest: hundreds of
// exact dependences' directions each hold a few hundred columns and
// rounding elsewhere, and deflating each new one against all those before
// it over every entry took close to half of the check (300 dependences
// among 5,000 columns). What is left out costs at most a further inverse
// step (a tenth more solves there): the directions only steer which
// columns are set aside, and every verdict is shown afterwards with A
// itself.
const double kFoundShare = 1e-14;
class FoundDirections {
 public:
  explicit FoundDirections(Eigen::Index n) : place_(static_cast<std::size_t>(n), -1) {}

  Eigen::Index Count() const { return count_; }

  // v less its part along them; once more where most of v was theirs: what
  // rounding left of them, the next solve grows back (an exact dependence's
  // directions, nudged, came back as more directions than there were).
  void Deflate(Eigen::VectorXd& v) const {
    if (count_ == 0) return;
    const Eigen::Index held = static_cast<Eigen::Index>(at_.size());
    const auto before = store_.topLeftCorner(held, count_);
    const double size = v.norm();
    Eigen::VectorXd part(held);
    for (int pass = 0; pass < 2; ++pass) {
      for (Eigen::Index k = 0; k < held; ++k) part[k] = v[at_[static_cast<std::size_t>(k)]];
      part = before * (before.transpose() * part);
      for (Eigen::Index k = 0; k < held; ++k) v[at_[static_cast<std::size_t>(k)]] -= part[k];
      if (!(v.norm() < 0.5 * size)) break;
    }
  }

  // w (deflated by them) taken in, over the entries held, and scaled to
  // length 1: the others are naught past those entries, so it stays as
  // much at right angles to them as the deflation left it.
  void Add(const Eigen::VectorXd& w) {
    const double largest = w.cwiseAbs().maxCoeff();
    for (Eigen::Index i = 0; i < w.size(); ++i)
      if (std::fabs(w[i]) > kFoundShare * largest && place_[static_cast<std::size_t>(i)] < 0) {
        place_[static_cast<std::size_t>(i)] = static_cast<Eigen::Index>(at_.size());
        at_.push_back(i);
      }
    const Eigen::Index held = static_cast<Eigen::Index>(at_.size());
    if (held > store_.rows() || count_ == store_.cols()) {
      const Eigen::Index rows = held > store_.rows() ? std::max(held, 2 * store_.rows()) : store_.rows();
      const Eigen::Index cols = count_ == store_.cols() ? std::max<Eigen::Index>(16, 2 * count_) : store_.cols();
      Eigen::MatrixXd grown = Eigen::MatrixXd::Zero(std::min(rows, static_cast<Eigen::Index>(place_.size())), cols);
      grown.topLeftCorner(store_.rows(), count_) = store_.leftCols(count_);
      store_.swap(grown);
    }
    auto column = store_.col(count_).head(held);
    for (Eigen::Index k = 0; k < held; ++k) column[k] = w[at_[static_cast<std::size_t>(k)]];
    column /= column.norm();
    ++count_;
  }

 private:
  // Each entry's row in store_ (-1 where none holds it), and the entries
  // held, in the order taken.
  std::vector<Eigen::Index> place_;
  std::vector<Eigen::Index> at_;
  Eigen::MatrixXd store_;
  Eigen::Index count_ = 0;
};

// A least singular direction of S found by inverse iteration on S'S, away
// from those `found`: w, the direction its image lies along (`left`, from
// the last transposed solve), and |S w|, an upper bound of S's least value. False where a solve overflows
// or misses its backward error: S is too near singular to say.
bool LeastDirection(const SquareSystem& s, const FoundDirections& found, Eigen::VectorXd& w, Eigen::VectorXd& left,
                    double& estimate) {
  w = SpreadVector(s.Matrix().cols(), static_cast<std::size_t>(found.Count()));
  found.Deflate(w);
  w /= w.norm();
  for (int step = 0; step < kInverseSteps; ++step) {
    if (!s.SolveTransposed(w, left) || !Normalised(left)) return false;
    Eigen::VectorXd z;
    if (!s.Solve(left, z)) return false;
    found.Deflate(z);
    if (!Normalised(z)) return false;
    w = z;
    // An exact dependence shows at the first step: hundreds of them cost
    // a third of the solves and deflations.
    estimate = (s.Matrix() * w).norm();
    if (!std::isfinite(estimate)) return false;
    if (estimate <= kSettledDirection) break;
  }
  return true;
}

// S's least directions under kSetAside, each away from those before, at most
// `most`; where none is, the least found (S not shown clear, its candidates
// are judged). With S framed, those the frame takes up, and `above` the
// least over kSetAside. False where a solve fails.
bool NearlyLoose(const SquareSystem& s, int most, std::vector<Eigen::VectorXd>& right,
                 std::vector<Eigen::VectorXd>& left, double& clear, Eigen::VectorXd& above) {
  right.clear();
  left.clear();
  if (s.Framed()) return s.FramedDirections(most, right, left, clear, above);
  const Eigen::Index n = s.Matrix().cols(), room = std::min<Eigen::Index>(most, n);
  FoundDirections found(n);
  while (static_cast<Eigen::Index>(right.size()) < room) {
    Eigen::VectorXd w, y;
    double estimate = 0.0;
    if (!LeastDirection(s, found, w, y, estimate)) return false;
    clear = estimate;
    if (estimate > kSetAside && !right.empty()) break;
    found.Add(w);
    right.push_back(w);
    left.push_back(y);
    if (estimate > kSetAside) break;
  }
  return true;
}

// Dixon's bound on a least singular value s, from solves with the matrix
// (or alternately with it and its transpose) from a uniform start x: with
// v_j the vector after j solves, |v_j| >= |q'x| / s^j, q the least right
// singular vector. For a unit q, q'x has a density of at most sqrt(2) (no
// central section of the unit cube exceeds it) and |x| <= sqrt(n) / 2, so
// |q'x| >= c |x| with c = kMissChance / sqrt(2 n) but with a chance of
// kMissChance, and then s >= (c |x| / |v_j|)^(1 / j) at every j. The powers
// are compared, not their roots: the verdict takes no library function.
class LeastBound {
 public:
  LeastBound(Eigen::Index n, double wanted)
      : v_(UniformStart(n)), c_(kMissChance / std::sqrt(2.0 * static_cast<double>(n))), wanted_(wanted) {}

  // The next iterate, from solve(v / |v|, next); false where the solve
  // fails or gives zero or what is not a number.
  template <class Solve>
  bool Step(const Solve& solve) {
    Eigen::VectorXd next;
    if (!solve(v_ / v_.norm(), next) || !(next.norm() > 0.0)) return false;
    ratio_ *= next.norm() * wanted_;
    if (std::isnan(ratio_)) return false;
    v_ = std::move(next);
    return true;
  }
  // s shown past `wanted` (but with a chance of kMissChance).
  bool Passes() const { return ratio_ < c_; }
  // Not to be shown past it by more steps: the ratio overflowed.
  bool Hopeless() const { return !std::isfinite(ratio_); }
  const Eigen::VectorXd& Iterate() const { return v_; }

 private:
  Eigen::VectorXd v_;
  double c_, wanted_;
  // |v_j| wanted^j / |x|: the bound passes `wanted` where this is under c.
  double ratio_ = 1.0;
};

// Whether S's least singular value is shown past `wanted`, solves
// alternately with S' and S.
bool LeastPasses(const SquareSystem& s, double wanted) {
  LeastBound bound(s.Matrix().cols(), wanted);
  for (int j = 1; j <= kBoundSolves; ++j) {
    const auto solve = [&](const Eigen::VectorXd& b, Eigen::VectorXd& x) {
      return j % 2 ? s.SolveTransposed(b, x) : s.Solve(b, x);
    };
    if (!bound.Step(solve) || bound.Hopeless()) return false;
    if (bound.Passes()) return true;
  }
  return false;
}

// The places of up to `count` entries that a block of directions most
// needs: Gaussian elimination over the places with partial pivoting, each
// direction in turn taking the place where what is left of it (less the
// places taken before) is largest, a panel of directions at a time with
// the rest updated by one product. Entries that carry none of them are not
// taken. It sees only the places where some direction has more than
// kFaintShare of its largest entry: an exact dependence's direction holds a
// few columns and rounding elsewhere. A place left out only changes which
// ones are moved. A column-pivoted QR in its place cost a third of the
// check (300 dependences among 5,000 columns, its rank-one updates over
// the 4,800 rows their images reach).
const double kFaintShare = 1e-8;
// Directions eliminated one by one before the rest are updated together.
const Eigen::Index kPanel = 32;
// The places where some direction has more than `share` of its largest
// entry.
template <class Entry>
std::vector<Eigen::Index> HeldPlaces(Eigen::Index directions, Eigen::Index width, const Entry& entry,
                                     double share = kFaintShare) {
  Eigen::VectorXd largest = Eigen::VectorXd::Zero(directions);
  for (Eigen::Index d = 0; d < directions; ++d)
    for (Eigen::Index j = 0; j < width; ++j) largest[d] = std::max(largest[d], std::fabs(entry(d, j)));
  std::vector<Eigen::Index> held;
  for (Eigen::Index j = 0; j < width; ++j)
    for (Eigen::Index d = 0; d < directions; ++d)
      if (std::fabs(entry(d, j)) > share * largest[d]) {
        held.push_back(j);
        break;
      }
  return held;
}

// The columns of m past `end` less what the panel's pivots (place,
// direction) take of them: with L the pivots' columns and T their entries
// at the pivots' places (lower triangular: each column is naught at the
// places before its own), rest -= L T^-1 rest(places).
void EliminatePanel(Eigen::MatrixXd& m, const std::vector<std::pair<Eigen::Index, Eigen::Index>>& pivots,
                    Eigen::Index end) {
  const Eigen::Index q = static_cast<Eigen::Index>(pivots.size()), rest = m.cols() - end;
  Eigen::MatrixXd l(m.rows(), q), t(q, q), x(q, rest);
  for (Eigen::Index k = 0; k < q; ++k) {
    l.col(k) = m.col(pivots[static_cast<std::size_t>(k)].second);
    for (Eigen::Index s = 0; s < q; ++s) t(s, k) = l(pivots[static_cast<std::size_t>(s)].first, k);
    x.row(k) = m.block(pivots[static_cast<std::size_t>(k)].first, end, 1, rest);
  }
  t.triangularView<Eigen::Lower>().solveInPlace(x);
  m.rightCols(rest).noalias() -= l * x;
}

// `entry(d, j)` is direction d's entry at place j, over `directions` of
// them and `width` places: only the places held are copied out (a dense
// copy of every place first cost as much again in faults and fills).
template <class Entry>
std::vector<Eigen::Index> Pivots(Eigen::Index directions, Eigen::Index width, const Entry& entry, std::size_t count) {
  const std::vector<Eigen::Index> held = HeldPlaces(directions, width, entry);
  const Eigen::Index places = static_cast<Eigen::Index>(held.size());
  Eigen::MatrixXd m(places, directions);
  for (Eigen::Index d = 0; d < directions; ++d)
    for (Eigen::Index i = 0; i < places; ++i) m(i, d) = entry(d, held[static_cast<std::size_t>(i)]);
  // A pivot at or under this is rounding: the direction lies in the span
  // of those before it.
  const double tiny = places > 0 && directions > 0
                          ? std::numeric_limits<double>::epsilon() * static_cast<double>(std::min(places, directions)) *
                                m.cwiseAbs().maxCoeff()
                          : 0.0;
  std::vector<char> taken(static_cast<std::size_t>(places), 0);
  std::vector<Eigen::Index> chosen;
  for (Eigen::Index first = 0; first < directions && chosen.size() < count; first += kPanel) {
    const Eigen::Index end = std::min(directions, first + kPanel);
    std::vector<std::pair<Eigen::Index, Eigen::Index>> pivots;
    for (Eigen::Index d = first; d < end && chosen.size() < count; ++d) {
      for (const auto& [r, c] : pivots) m.col(d) -= m.col(c) * (m(r, d) / m(r, c));
      Eigen::Index row = -1;
      double best = tiny;
      for (Eigen::Index i = 0; i < places; ++i)
        if (!taken[static_cast<std::size_t>(i)] && std::fabs(m(i, d)) > best) best = std::fabs(m(i, d)), row = i;
      if (row < 0) continue;
      taken[static_cast<std::size_t>(row)] = 1;
      pivots.emplace_back(row, d);
      chosen.push_back(held[static_cast<std::size_t>(row)]);
    }
    if (end < directions && !pivots.empty() && chosen.size() < count) EliminatePanel(m, pivots, end);
  }
  return chosen;
}

// Stage 3: the kept columns that carry S's nearly loose directions (each
// weighed by its norm) set aside, and as many rows where their images lie
// (not yet padded) given unit columns. False where nothing can be moved.
bool Border(const SparseMatrix& a, Square& square, const std::vector<Eigen::VectorXd>& right,
            const std::vector<Eigen::VectorXd>& left) {
  const Eigen::Index count = static_cast<Eigen::Index>(right.size());
  const Eigen::Index kept = static_cast<Eigen::Index>(square.kept.size());
  Eigen::VectorXd norms(kept);
  for (Eigen::Index k = 0; k < kept; ++k) norms[k] = a.col(square.kept[static_cast<std::size_t>(k)]).norm();
  const auto columns = [&right, &norms](Eigen::Index d, Eigen::Index k) {
    return right[static_cast<std::size_t>(d)][k] * norms[k];
  };
  const auto rows = [&left, &square](Eigen::Index d, Eigen::Index i) {
    return square.isPadded[static_cast<std::size_t>(i)] ? 0.0 : left[static_cast<std::size_t>(d)][i];
  };
  const std::vector<Eigen::Index> setAside = Pivots(count, kept, columns, static_cast<std::size_t>(count));
  const std::vector<Eigen::Index> padded = Pivots(count, a.rows(), rows, setAside.size());
  const std::size_t moved = std::min(setAside.size(), padded.size());
  if (moved == 0) return false;
  for (std::size_t k = 0; k < moved; ++k) {
    square.isKept[static_cast<std::size_t>(square.kept[static_cast<std::size_t>(setAside[k])])] = 0;
    square.isPadded[static_cast<std::size_t>(padded[k])] = 1;
    square.padded.push_back(static_cast<int>(padded[k]));
  }
  std::vector<int> stay;
  for (int j : square.kept)
    if (square.isKept[static_cast<std::size_t>(j)]) stay.push_back(j);
  square.kept = stay;
  return true;
}

// Stage 4's fits of the set-aside columns by the kept ones, from S's LU,
// least squares. The padded rows' unit columns stand for what the kept
// columns do not reach: their rows of S^-T, N = S^-T E, span the
// complement of the kept columns' range, and each residual c is cleared of
// its part there, N (N'N)^-1 N'c, before S's solve. That part is found by
// conjugate gradients on N'N = I + B B' (B the padded rows of S^-1 but
// their unit part: N'N is at least I, and each product is two solves);
// once they have cost as many solves as N has columns, N and N'N are
// formed and each fit takes two solves (FromGram).
// Where they do not settle (B large), an orthonormal basis of the
// complement is formed, a dense column per padded row, up to kMostPadded
// of them; past that the fits are S's solve alone: exact where a column
// depends on the kept ones exactly, its residual held on the padded rows
// where not.
class KeptFit {
 public:
  KeptFit(const SparseMatrix& a, const Square& square, const SquareSystem& s) : a_(a), square_(square), s_(s) {}

  // Whether the fits were least squares: their residuals at right angles to
  // the kept columns.
  bool LeastSquares() const { return leastSquares_; }

  // v less the combination of the kept columns that fits a v; with `own`,
  // S's own fit (one solve), whatever the others were.
  bool Correct(Eigen::VectorXd& v, bool own = false) const {
    const Eigen::VectorXd residual = a_ * v;
    Eigen::VectorXd z;
    if (own || square_.padded.empty() || !leastSquares_) {
      if (!s_.Solve(residual, z)) return false;
    } else if (gram_) {
      if (!FromGram(residual, z)) return false;
    } else {
      Eigen::VectorXd part;
      if (!Outside(residual, part) || !s_.Solve(residual - part, z)) return false;
      if (gradientSolves_ > square_.padded.size() && !FormGram()) return false;
    }
    for (std::size_t k = 0; k < square_.kept.size(); ++k) v[square_.kept[k]] -= z[static_cast<Eigen::Index>(k)];
    return v.allFinite();
  }

 private:
  // A vector over the padded rows' unit columns as one over S's columns.
  Eigen::VectorXd Padded(const Eigen::VectorXd& x) const {
    Eigen::VectorXd full = Eigen::VectorXd::Zero(a_.rows());
    full.tail(x.size()) = x;
    return full;
  }

  // z = S^-1 (c - N g) with N'N g = N'c, g from N'N formed (FormGram).
  // False where a solve fails. One solve may leave z's padded part over
  // the gradients' rule: the candidates' images then lean into the kept
  // columns' image, and a's own verdict (OwnVerdict) decides what they
  // show.
  bool FromGram(const Eigen::VectorXd& c, Eigen::VectorXd& z) const {
    const Eigen::Index pads = complement_.cols();
    Eigen::VectorXd start;
    return s_.Solve(c, start) && s_.Solve(c - complement_ * factor_.solve(start.tail(pads)), z);
  }

  // N, a transposed solve a column, and N'N's Cholesky factor, formed once
  // the gradients have cost as many solves as N's columns (so at most as
  // many again), where N holds at most kMostKept entries: exact
  // dependences under 64 dense rows spent some 50 solves on each fit, and
  // 10 under 256 dense rows of 1,000 columns, N of 266 columns, 26,000
  // solves in all (1,300 with N'N). False where a solve fails.
  bool FormGram() const {
    if (formed_ || static_cast<double>(square_.padded.size()) * static_cast<double>(a_.rows()) > kMostKept) return true;
    formed_ = true;
    if (!Complement()) return false;
    factor_.compute(complement_.transpose() * complement_);
    gram_ = factor_.info() == Eigen::Success && factor_.matrixLLT().allFinite();
    return true;
  }

  // N = S^-T E, E the padded rows' unit columns, formed once (for the Gram
  // matrix and the basis alike). False where a solve fails or overflows.
  bool Complement() const {
    const Eigen::Index m = a_.rows(), pads = static_cast<Eigen::Index>(square_.padded.size());
    if (complement_.cols() == pads) return true;
    Eigen::MatrixXd n(m, pads);
    for (Eigen::Index k = 0; k < pads; ++k) {
      Eigen::VectorXd column;
      if (!s_.SolveTransposed(Padded(Eigen::VectorXd::Unit(pads, k)), column)) return false;
      n.col(k) = column;
    }
    if (!n.allFinite()) return false;
    complement_.swap(n);
    return true;
  }

  // N'N x, two solves.
  bool Gram(const Eigen::VectorXd& x, Eigen::VectorXd& out) const {
    Eigen::VectorXd w, t;
    if (!s_.SolveTransposed(Padded(x), w) || !s_.Solve(w, t)) return false;
    out = t.tail(x.size());
    return out.allFinite();
  }

  // c's part outside the kept columns' range: N g with N'N g = N'c, by the
  // gradients or the basis; zero where neither serves (the fits are then
  // S's own). False where a solve fails.
  bool Outside(const Eigen::VectorXd& c, Eigen::VectorXd& part) const {
    if (gradients_) {
      Eigen::VectorXd g;
      if (!Gradients(c, g)) return false;
      if (gradients_) return s_.SolveTransposed(Padded(g), part);
    }
    if (outside_.cols() == 0 && !Basis()) return false;
    if (outside_.cols() == 0) {
      leastSquares_ = false;
      part = Eigen::VectorXd::Zero(c.size());
      return true;
    }
    part = outside_ * (outside_.transpose() * c);
    return true;
  }

  // g with N'N g = N'c by conjugate gradients; gradients_ cleared where
  // they do not settle.
  bool Gradients(const Eigen::VectorXd& c, Eigen::VectorXd& g) const {
    const Eigen::Index pads = static_cast<Eigen::Index>(square_.padded.size());
    Eigen::VectorXd z;
    if (!s_.Solve(c, z)) return false;
    g = Eigen::VectorXd::Zero(pads);
    Eigen::VectorXd r = z.tail(pads), d = r, product;
    double rr = r.squaredNorm();
    const double settled = kSettled * kSettled * rr;
    for (int step = 0; step < kMostGradientSteps && rr > settled; ++step) {
      if (!Gram(d, product)) return false;
      const double alpha = rr / d.dot(product);
      g += alpha * d;
      r -= alpha * product;
      const double next = r.squaredNorm();
      d = r + (next / rr) * d;
      rr = next;
      gradientSolves_ += 2;
    }
    gradients_ = rr <= settled;
    return true;
  }

  // The complement's orthonormal basis, where the padded rows are at most
  // kMostPadded (else none is formed). False where a solve fails.
  bool Basis() const {
    const Eigen::Index m = a_.rows(), pads = static_cast<Eigen::Index>(square_.padded.size());
    if (square_.padded.size() > kMostPadded) return true;
    if (!Complement()) return false;
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(complement_);
    outside_ = qr.householderQ() * Eigen::MatrixXd::Identity(m, pads);
    return true;
  }

  const SparseMatrix& a_;
  const Square& square_;
  const SquareSystem& s_;
  // Formed at the first fit the gradients leave unsettled.
  mutable Eigen::MatrixXd outside_;
  // N once formed (Complement), and N'N's factor (FormGram); `gram_` says
  // whether the fits take it.
  mutable Eigen::MatrixXd complement_;
  mutable Eigen::LLT<Eigen::MatrixXd> factor_;
  mutable bool formed_ = false, gram_ = false;
  mutable std::size_t gradientSolves_ = 0;
  mutable bool gradients_ = true;
  mutable bool leastSquares_ = true;
};

// The singular values of `dense` (at least as many rows as columns) and
// its right singular vectors, each value accurate to its own size where
// rows and columns are graded: rows sorted by size, a QR with column
// pivoting, then Jacobi on R' (Drmac and Veselic). Jacobi on the matrix as
// it comes is accurate only to its norm: with entries up to 1e4 it gave
// 7.9e-14 for a least value of 6e-16, its direction over other columns.
const double kRounding = 0x1.0p-50;
void GradedSvd(const Eigen::MatrixXd& dense, Eigen::VectorXd& sigma, Eigen::MatrixXd& directions) {
  const Eigen::Index m = dense.rows(), n = dense.cols();
  const Eigen::VectorXd size = dense.rowwise().lpNorm<Eigen::Infinity>();
  std::vector<Eigen::Index> order(static_cast<std::size_t>(m));
  for (Eigen::Index i = 0; i < m; ++i) order[static_cast<std::size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](Eigen::Index x, Eigen::Index y) { return size[x] > size[y]; });
  Eigen::MatrixXd sorted(m, n);
  for (Eigen::Index i = 0; i < m; ++i) sorted.row(i) = dense.row(order[static_cast<std::size_t>(i)]);
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(sorted);
  Eigen::MatrixXd r = qr.matrixR().topRows(n).triangularView<Eigen::Upper>();
  // What is left of a column after the pivots before it, within rounding
  // of its own length, is taken as none: the QR is exact only to that (two
  // equal columns of 1e12 left 1e-4). Row by row it may be exact further
  // (rows sorted), but the rounding the earlier pivots leave there is not
  // tracked: below 2^-50 of a column's length this is as Jacobi on the
  // matrix as it comes, which works to its norm.
  for (Eigen::Index j = 0; j < n; ++j) {
    const double length = sorted.col(qr.colsPermutation().indices()[j]).norm();
    double left = 0.0;
    for (Eigen::Index k = j; k >= 0; --k) {
      left = std::hypot(left, r(k, j));
      if (left > kRounding * length) break;
      r(k, j) = 0.0;
    }
  }
  // A P = Q R and R' = U S V': A's right singular vectors are P U.
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(r.transpose(), Eigen::ComputeFullU);
  sigma = svd.singularValues();
  directions = qr.colsPermutation() * svd.matrixU();
}

// Each column's share in the direction v (over its largest entry).
void Weigh(const Eigen::VectorXd& v, std::vector<double>& weight) {
  const double largest = v.cwiseAbs().maxCoeff();
  if (!(largest > 0.0)) return;
  for (Eigen::Index j = 0; j < v.size(); ++j)
    weight[static_cast<std::size_t>(j)] = std::max(weight[static_cast<std::size_t>(j)], std::fabs(v[j]) / largest);
}

// a over the columns `block` (in its order) and the rows they reach (in
// the order first reached): b v = a v for every v over those columns.
// `rowAt`, a's rows long and -1 throughout, is left so: a caller taking
// many blocks keeps one.
SparseMatrix ColumnsOf(const SparseMatrix& a, const std::vector<int>& block, std::vector<int>& rowAt) {
  std::vector<Eigen::Triplet<double>> entries;
  std::vector<int> reached;
  for (std::size_t c = 0; c < block.size(); ++c)
    for (SparseMatrix::InnerIterator it(a, block[c]); it; ++it) {
      int& at = rowAt[static_cast<std::size_t>(it.row())];
      if (at < 0) {
        at = static_cast<int>(reached.size());
        reached.push_back(static_cast<int>(it.row()));
      }
      entries.emplace_back(at, static_cast<int>(c), it.value());
    }
  for (int i : reached) rowAt[static_cast<std::size_t>(i)] = -1;
  SparseMatrix b(static_cast<Eigen::Index>(reached.size()), static_cast<Eigen::Index>(block.size()));
  b.setFromTriplets(entries.begin(), entries.end());
  b.makeCompressed();
  return b;
}
SparseMatrix ColumnsOf(const SparseMatrix& a, const std::vector<int>& block) {
  std::vector<int> rowAt(static_cast<std::size_t>(a.rows()), -1);
  return ColumnsOf(a, block, rowAt);
}

// Weights over the columns `block` taken into a's.
void WeighBack(const std::vector<int>& block, const std::vector<double>& blockWeight, std::vector<double>& weight) {
  for (std::size_t c = 0; c < block.size(); ++c)
    weight[static_cast<std::size_t>(block[c])] = std::max(weight[static_cast<std::size_t>(block[c])], blockWeight[c]);
}

// The columns of a's directions with singular value at most kLooseSingular
// among those of `block`, from a dense decomposition of those columns; each
// column weighed by its share in such a direction. Exact where the block is
// every column; otherwise a loose direction it finds is one of the whole.
void DenseLoose(const SparseMatrix& a, const std::vector<int>& block, std::vector<double>& weight) {
  const SparseMatrix over = ColumnsOf(a, block);
  const Eigen::Index width = over.cols();
  // Zero rows past the held ones where the columns outnumber them: their
  // null directions are then values of 0.
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(std::max(over.rows(), width), width);
  dense.topRows(over.rows()) = over;
  Eigen::VectorXd sigma;
  Eigen::MatrixXd directions;
  GradedSvd(dense, sigma, directions);
  std::vector<double> blockWeight(block.size(), 0.0);
  for (Eigen::Index k = 0; k < width; ++k)
    if (sigma[k] <= kLooseSingular) Weigh(directions.col(k), blockWeight);
  WeighBack(block, blockWeight, weight);
}

// The columns that carry more than this share of a loose direction's
// largest entry are named.
const double kNamedShare = 1e-3;
std::vector<int> Named(const std::vector<double>& weight) {
  std::vector<int> loose;
  for (std::size_t j = 0; j < weight.size(); ++j)
    if (weight[j] > kNamedShare) loose.push_back(static_cast<int>(j));
  return loose;
}

std::vector<int> AllColumns(std::size_t p) {
  std::vector<int> all(p);
  for (std::size_t j = 0; j < p; ++j) all[j] = static_cast<int>(j);
  return all;
}

// What is not shown determined is not taken as determined: the whole
// matrix decomposed where it is small; else the columns of the directions
// in doubt decomposed where they are few, and named loose where that finds
// nothing (or every column where no direction is left).
std::vector<int> NotShown(const SparseMatrix& a, const std::vector<Eigen::VectorXd>& doubt, std::size_t denseBlock,
                          std::vector<double> weight) {
  const std::size_t p = static_cast<std::size_t>(a.cols());
  if (p <= denseBlock) {
    DenseLoose(a, AllColumns(p), weight);
    return Named(weight);
  }
  std::vector<double> share(p, 0.0);
  for (const Eigen::VectorXd& v : doubt) Weigh(v, share);
  std::vector<int> involved;
  for (std::size_t j = 0; j < p; ++j)
    if (share[j] > 1e-14) involved.push_back(static_cast<int>(j));
  if (!involved.empty() && involved.size() <= denseBlock) DenseLoose(a, involved, weight);
  std::vector<int> loose = Named(weight);
  if (loose.empty()) loose = doubt.empty() ? AllColumns(p) : Named(share);
  return loose;
}

// S's directions as directions of a: the kept columns' part.
std::vector<Eigen::VectorXd> OverColumns(const Square& square, Eigen::Index n,
                                         const std::vector<Eigen::VectorXd>& directions) {
  std::vector<Eigen::VectorXd> over;
  for (const Eigen::VectorXd& w : directions) {
    Eigen::VectorXd v = Eigen::VectorXd::Zero(n);
    for (std::size_t k = 0; k < square.kept.size(); ++k) v[square.kept[k]] = w[static_cast<Eigen::Index>(k)];
    over.push_back(v);
  }
  return over;
}

// Stages 1 to 3: a square whose kept columns are shown clear of the loose
// line (by a certified bound of S's least value). False,
// with the directions in doubt (as a's, every round's), where none is
// found. Where S's own LU failed, S is never taken as clear: with columns
// of 1e12 an exact dependence's direction showed |S w| at 2e-4 through the
// nudged S. Wide rows matched first that fail S's own LU are padded, and
// the rounds begin again.
bool ClearedSquare(const SparseMatrix& a, Square& square, SquareSystem& s, std::vector<Eigen::VectorXd>& doubt) {
  square = StructuralSquare(a, kMostApart);
  for (int round = 0; round < kBorderRounds; ++round) {
    std::vector<Eigen::VectorXd> right, left;
    Eigen::VectorXd above;
    double estimate = 0.0;
    const auto padAfterAll = [&]() {
      if (!square.matchedFirst) return false;
      square = StructuralSquare(a, kMostApartAfterAll);
      doubt.clear();
      round = -1;
      return true;
    };
    if (!s.Factor(a, square)) {
      if (padAfterAll()) continue;
      if (s.Stricter()) {
        --round;
        continue;
      }
      return false;
    }
    if (!s.Nudged() && LeastPasses(s, kClearMargin * kLooseSingular)) return true;
    if (!NearlyLoose(s, kFirstDirections << round, right, left, estimate, above)) {
      // A solve that missed its backward error: the round again with the
      // largest pivots.
      if (padAfterAll()) continue;
      if (s.Stricter()) {
        --round;
        continue;
      }
      return false;
    }
    if (right.empty()) {
      if (above.size() > 0) doubt.push_back(OverColumns(square, a.cols(), {above}).front());
      return false;
    }
    const std::vector<Eigen::VectorXd> over = OverColumns(square, a.cols(), right);
    doubt.insert(doubt.end(), over.begin(), over.end());
    if (!Border(a, square, right, left)) return false;
  }
  return false;
}

// Stage 4: each set-aside column less the combination of the kept ones
// that fits it (KeptFit), in one correction: S's solve is backward stable,
// so the candidate's image is right to rounding, and the gradients' error
// is a share of the part outside the kept columns' range, which a value
// near the loose line leaves as small. False where the correction fails or
// overflows; `leastSquares` says whether the fits were. A column that S's
// own fit (one solve) shows loose by itself takes that fit: its image
// alone certifies it, it is judged with the rest only where there are
// others (LooseByThemselves), and exact dependences spent most of their
// fits' solves on the gradients.
bool SetAsideCandidates(const SparseMatrix& a, const Square& square, const SquareSystem& s,
                        std::vector<Eigen::VectorXd>& candidates, bool& leastSquares) {
  const Eigen::Index n = a.cols();
  std::size_t setAside = 0;
  for (Eigen::Index j = 0; j < n; ++j) setAside += !square.isKept[static_cast<std::size_t>(j)];
  if (setAside == 0) return true;
  const KeptFit fit(a, square, s);
  for (Eigen::Index j = 0; j < n; ++j) {
    if (square.isKept[static_cast<std::size_t>(j)]) continue;
    Eigen::VectorXd v = Eigen::VectorXd::Zero(n);
    v[j] = -1.0;
    Eigen::VectorXd own = v;
    if (fit.Correct(own, true) && (a * own).norm() <= kLooseSingular * own.norm()) {
      candidates.push_back(own);
      continue;
    }
    if (!fit.Correct(v)) return false;
    candidates.push_back(v);
  }
  leastSquares = fit.LeastSquares();
  return true;
}

// A judged block's determined part: directions over a's columns and their
// images, a D = E T, E's columns orthonormal and T upper triangular and
// regular.
struct Determined {
  Eigen::MatrixXd directions, images, scale;
};

// What a block of candidates shows: the directions over their span at
// most kLooseSingular, and the least one where it was decomposed.
struct BlockVerdict {
  std::vector<Eigen::VectorXd> loose;
  Eigen::VectorXd leastDirection;
  Determined determined;
};

// The block's columns less the combinations of the determined directions
// before it whose images fit theirs (least squares), each column then of
// length 1: the blocks' images are then at right angles to each other.
void ClearOfBefore(const SparseMatrix& a, const std::vector<Determined>& before, Eigen::MatrixXd& block) {
  if (before.empty()) return;
  Eigen::MatrixXd image = a * block;
  for (const Determined& d : before) {
    const Eigen::MatrixXd share = d.images.transpose() * image;
    block -= d.directions * d.scale.triangularView<Eigen::Upper>().solve(share);
    image -= d.images * share;
  }
  for (Eigen::Index k = 0; k < block.cols(); ++k) block.col(k) /= block.col(k).norm();
}

// The block's image decomposed (its basis W and image a W, padded to at
// least as many rows as columns): the least value and its direction, the
// directions at most kLooseSingular, and where `keep` asks, the rest as the
// determined part. False where an entry overflows.
bool Decomposed(const Eigen::MatrixXd& image, const Eigen::MatrixXd& basis, Eigen::Index m, bool keep,
                BlockVerdict& verdict) {
  const Eigen::Index count = basis.cols();
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(
      image, keep ? Eigen::ComputeThinU | Eigen::ComputeThinV : static_cast<int>(Eigen::ComputeThinV));
  const Eigen::VectorXd& sigma = svd.singularValues();
  if (!sigma.allFinite()) return false;
  verdict.leastDirection = basis * svd.matrixV().col(count - 1);
  std::vector<Eigen::Index> held;
  for (Eigen::Index k = 0; k < count; ++k) {
    if (sigma[k] > kLooseSingular)
      held.push_back(k);
    else
      verdict.loose.push_back(basis * svd.matrixV().col(k));
  }
  if (!keep) return true;
  const Eigen::Index kept = static_cast<Eigen::Index>(held.size());
  Determined& d = verdict.determined;
  d.directions.resize(basis.rows(), kept);
  d.images.resize(m, kept);
  d.scale = Eigen::MatrixXd::Zero(kept, kept);
  for (Eigen::Index k = 0; k < kept; ++k) {
    d.directions.col(k) = basis * svd.matrixV().col(held[static_cast<std::size_t>(k)]);
    d.images.col(k) = svd.matrixU().col(held[static_cast<std::size_t>(k)]).head(m);
    d.scale(k, k) = sigma[held[static_cast<std::size_t>(k)]];
  }
  return true;
}

// a over the span of the block's columns: an orthonormal basis W of it
// (the block B = Q R, W = B R^-1, orthonormal but for rounding, which
// spares forming Q), and its image a W. A QR of the image bounds its least
// value by |R^-1|'s norms (its Frobenius norm, and the root of its 1- and
// infinity-norms' product, both at least its 2-norm): where that clears
// `needed`, nothing more is formed; else the image is decomposed. The
// determined part is formed where `keep` asks for it. False where an entry
// overflows.
bool JudgeBlock(const SparseMatrix& a, const Eigen::MatrixXd& block, double needed, bool keep, BlockVerdict& verdict) {
  const Eigen::Index m = a.rows(), count = block.cols();
  if (!block.allFinite()) return false;
  const Eigen::HouseholderQR<Eigen::MatrixXd> blockQr(block);
  const Eigen::MatrixXd blockR = blockQr.matrixQR().topRows(count).triangularView<Eigen::Upper>();
  auto toBasis = [&blockR](Eigen::MatrixXd& x) {
    blockR.triangularView<Eigen::Upper>().solveInPlace<Eigen::OnTheRight>(x);
  };
  Eigen::MatrixXd image = Eigen::MatrixXd::Zero(std::max(m, count), count);
  image.topRows(m) = a * block;
  toBasis(image);
  if (!image.allFinite()) return false;
  const Eigen::HouseholderQR<Eigen::MatrixXd> imageQr(image);
  const Eigen::MatrixXd r = imageQr.matrixQR().topRows(count).triangularView<Eigen::Upper>();
  const Eigen::MatrixXd inverse = r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(count, count));
  if (inverse.allFinite()) {
    const Eigen::MatrixXd size = inverse.cwiseAbs();
    const double norm =
        std::min(inverse.norm(), std::sqrt(size.colwise().sum().maxCoeff() * size.rowwise().sum().maxCoeff()));
    if (norm > 0.0 && 1.0 / norm > needed) {
      if (keep) {
        Eigen::MatrixXd basis = block;
        toBasis(basis);
        const Eigen::MatrixXd images = imageQr.householderQ() * Eigen::MatrixXd::Identity(image.rows(), count);
        verdict.determined = {basis, images.topRows(m), r};
      }
      return true;
    }
  }
  Eigen::MatrixXd basis = block;
  toBasis(basis);
  return Decomposed(image, basis, m, keep, verdict);
}

// The candidates whose own image is at most kLooseSingular times their
// length weighed and kept in `found`, the others' places in
// `rest`; where there are both, with them those loose ones whose image
// passes kMixing times the line. A loose direction may mix the two: their
// images, each short of nothing, may cancel (one at 0.9e-12 and one at
// 1.5e-12 on one row), and judged apart the other one's columns went
// unnamed. An image under kMixing of the line cancels at most that share
// of another's over it, too little to name its columns; exact dependences'
// images are rounding, and judging 300 of them with the rest doubled the
// check's time. False where an image overflows.
const double kMixing = 1e-3;
bool LooseByThemselves(const SparseMatrix& a, const std::vector<Eigen::VectorXd>& candidates,
                       std::vector<double>& weight, std::vector<std::size_t>& rest,
                       std::vector<Eigen::VectorXd>& found) {
  std::vector<std::size_t> mixing;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const double image = (a * candidates[k]).norm();
    if (!std::isfinite(image)) return false;
    if (image > kLooseSingular * candidates[k].norm()) {
      rest.push_back(k);
    } else {
      Weigh(candidates[k], weight);
      found.push_back(candidates[k]);
      if (image > kMixing * kLooseSingular * candidates[k].norm()) mixing.push_back(k);
    }
  }
  if (!rest.empty() && !mixing.empty()) {
    rest.insert(rest.end(), mixing.begin(), mixing.end());
    std::sort(rest.begin(), rest.end());
  }
  return true;
}

// What the blocks of candidates showed together: the directions at most
// kLooseSingular found, and each block's least direction.
struct BlocksVerdict {
  std::vector<Eigen::VectorXd> found, doubt;
};

// The candidates at `rest` judged kBlock at a time, each block cleared of
// the determined part of those before it; the loose directions found
// weighed into `weight`. False where a block's judgement fails.
bool JudgeBlocks(const SparseMatrix& a, const SquareSystem& s, const std::vector<Eigen::VectorXd>& candidates,
                 const std::vector<std::size_t>& rest, double needed, std::vector<double>& weight,
                 BlocksVerdict& blocks) {
  const Eigen::Index n = a.cols();
  std::vector<Determined> before;
  for (std::size_t first = 0; first < rest.size(); first += kBlock) {
    const Eigen::Index count = static_cast<Eigen::Index>(std::min(kBlock, rest.size() - first));
    Eigen::MatrixXd block(n, count);
    for (Eigen::Index k = 0; k < count; ++k) {
      const Eigen::VectorXd& v = candidates[rest[first + static_cast<std::size_t>(k)]];
      block.col(k) = v / v.norm();
    }
    ClearOfBefore(a, before, block);
    s.Judging(static_cast<std::size_t>(count));
    const bool more = first + kBlock < rest.size();
    BlockVerdict verdict;
    if (!JudgeBlock(a, block, needed, more || !before.empty(), verdict)) return false;
    for (const Eigen::VectorXd& v : verdict.loose) Weigh(v, weight), blocks.found.push_back(v);
    if (verdict.leastDirection.size() > 0) blocks.doubt.push_back(verdict.leastDirection);
    if (more || !before.empty()) before.push_back(std::move(verdict.determined));
  }
  return true;
}

// a's own verdict, no fit entering it: from the LU of the augmented matrix
// M = [alpha I, a; a', 0], symmetric, each singular value s of a giving it
// the eigenvalues alpha/2 +- sqrt(alpha^2/4 + s^2) and a tall a's left null
// space alpha. Since alpha passes t = sqrt(alpha^2/4 + line^2) - alpha/2,
// a's least value passes the line where M's least |eigenvalue| passes t:
// shown by solves with M from a uniform start (LeastBound), the start's
// iterates the while tending to M's least
// eigenvector [r; x], whose x is a's least direction: loose where its
// image is under the line. The candidates' bounds take their images as at
// right angles to the kept columns' image; each is to its rule, relative
// to its own column, and past it loose matrices were judged determined
// (a tall one at 0.18e-12, its bound 1.15e-12).
enum class Own { kDetermined, kLoose, kNotShown };
// alpha over the line: at 2, t is 0.41 of the line and a value 1.2 times
// the line gives M 1.4 times t (at 1, 1.3 times); larger, t nears the
// rounding of M's norm.
const double kAugmentedShift = 2.0;
// Solves with M at most: 256 take the bound to 0.92 of M's least value at
// 20,000 columns, and a value 1.06 times the line past it.
const int kOwnSolves = 256;
// The last iterates' x kept: a loose one is named with the span's
// directions under the line (OwnLoose).
const std::size_t kOwnSpan = 8;
// Steps taken past the first loose x, for the directions beside it to fade.
const int kOwnSettling = 8;
// M, from a.
SparseMatrix Augmented(const SparseMatrix& a) {
  const Eigen::Index m = a.rows(), n = a.cols(), size = m + n;
  const double alpha = kAugmentedShift * kLooseSingular;
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(static_cast<std::size_t>(2 * a.nonZeros() + m));
  for (Eigen::Index i = 0; i < m; ++i) entries.emplace_back(static_cast<int>(i), static_cast<int>(i), alpha);
  for (Eigen::Index j = 0; j < n; ++j)
    for (SparseMatrix::InnerIterator it(a, j); it; ++it) {
      entries.emplace_back(static_cast<int>(it.row()), static_cast<int>(m + j), it.value());
      entries.emplace_back(static_cast<int>(m + j), static_cast<int>(it.row()), it.value());
    }
  SparseMatrix augmented(size, size);
  augmented.setFromTriplets(entries.begin(), entries.end());
  augmented.makeCompressed();
  return augmented;
}

// M's rows its LU takes apart: [aI A] rows of more than kWideRow entries,
// and A' rows of more than kWideRow outside those rows' columns. Counted
// whole, every A' row meets all of A's dense rows, and past some 96 of them
// each was wide: the split was refused, and M's whole LU filled to 100 M
// entries (80 s at 10,000 columns under 100 dense rows).
std::vector<char> AugmentedApart(const SparseMatrix& a) {
  const std::size_t m = static_cast<std::size_t>(a.rows()), n = static_cast<std::size_t>(a.cols());
  const std::vector<std::size_t> width = RowWidths(a);
  std::vector<char> apart(m + n, 0);
  for (std::size_t i = 0; i < m; ++i) apart[i] = width[i] + 1 > kWideRow;
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t outside = 0;
    for (SparseMatrix::InnerIterator it(a, static_cast<Eigen::Index>(j)); it; ++it)
      outside += !apart[static_cast<std::size_t>(it.row())];
    apart[m + j] = outside > kWideRow;
  }
  return apart;
}

Own OwnVerdict(const SparseMatrix& a, const SquareSystem& s, std::vector<Eigen::VectorXd>& span) {
  const Eigen::Index n = a.cols(), size = a.rows() + n;
  const double alpha = kAugmentedShift * kLooseSingular;
  const double wanted = std::sqrt(alpha * alpha / 4.0 + kLooseSingular * kLooseSingular) - alpha / 2.0;
  const SparseMatrix augmented = Augmented(a);
  SquareLu lu;
  lu.TakeApart(AugmentedApart(a));
  int solves = 0;
  Own verdict = Own::kNotShown;
  if (s.Factorize(lu, augmented)) {
    LeastBound bound(size, wanted);
    const auto solve = [&](const Eigen::VectorXd& b, Eigen::VectorXd& x) {
      ++solves;
      return lu.Solve(b, x);
    };
    // Steps left once a loose x is found: it still holds the directions
    // beside it a share of (t_least / t_beside)^steps.
    int settling = -1;
    while (settling != 0 && solves < kOwnSolves + kOwnSettling && bound.Step(solve)) {
      const Eigen::VectorXd x = bound.Iterate().tail(n);
      if (span.size() == kOwnSpan) span.erase(span.begin());
      span.push_back(x);
      if (settling > 0) {
        --settling;
      } else if (bound.Passes()) {
        verdict = Own::kDetermined;
        break;
      } else if ((a * x).norm() <= kLooseSingular * x.norm()) {
        verdict = Own::kLoose;
        settling = kOwnSettling;
      } else if (solves >= kOwnSolves) {
        break;
      }
    }
  }
  s.Solving(static_cast<std::size_t>(solves));
  return verdict;
}

// The directions of the span of `block`'s columns whose image is at most
// the line, weighed.
void SpanUnderLine(const SparseMatrix& a, const Eigen::MatrixXd& block, std::vector<double>& weight) {
  const Eigen::HouseholderQR<Eigen::MatrixXd> qr(block);
  const Eigen::MatrixXd basis = qr.householderQ() * Eigen::MatrixXd::Identity(block.rows(), block.cols());
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a * basis, Eigen::ComputeFullV);
  for (Eigen::Index k = 0; k < svd.singularValues().size(); ++k)
    if (svd.singularValues()[k] <= kLooseSingular) Weigh(basis * svd.matrixV().col(k), weight);
}

// The iterates' span's directions under the line, weighed: the last
// iterate holds a's least direction and, a few steps short of it, those
// beside it, loose or not (one loose direction at 0.85e-12 named with 18
// columns outside it).
void OwnLoose(const SparseMatrix& a, const std::vector<Eigen::VectorXd>& span, std::vector<double>& weight) {
  Eigen::MatrixXd block(a.cols(), static_cast<Eigen::Index>(span.size()));
  for (std::size_t k = 0; k < span.size(); ++k) block.col(static_cast<Eigen::Index>(k)) = span[k] / span[k].norm();
  SpanUnderLine(a, block, weight);
}

// Where the candidates showed no loose direction: a's own verdict
// (OwnVerdict). Loose, the iterates' directions under the line are named
// past the columns decomposed densely (at most those, the whole is
// decomposed); what it shows neither way is not shown (NotShown), with
// the candidates' least directions and its last iterate.
std::vector<int> OwnJudged(const SparseMatrix& a, const SquareSystem& s, std::vector<Eigen::VectorXd> doubt,
                           std::size_t denseBlock) {
  std::vector<double> weight(static_cast<std::size_t>(a.cols()), 0.0);
  std::vector<Eigen::VectorXd> span;
  const Own own = OwnVerdict(a, s, span);
  if (own == Own::kDetermined) return {};
  if (own == Own::kLoose && static_cast<std::size_t>(a.cols()) > denseBlock) {
    OwnLoose(a, span, weight);
    return Named(weight);
  }
  if (!span.empty()) doubt.push_back(span.back());
  return NotShown(a, doubt, denseBlock, weight);
}

// The loose directions found lie in the candidates' span, and a's least
// directions may hold columns none of them does: a pair's neighbours
// under dense rows, with shares of 0.8 left unnamed, or loose directions
// that lean on the kept columns, whose part over the candidates the blocks
// see above the line (up to 12 columns of a tall matrix graded 1e+-1). a
// has at most as many loose directions as candidates (the kept columns are
// clear), and they lie in the candidates' span with the kept columns, so
// the iteration starts from the directions found and kGuards combinations
// of the other candidates (spread weights, PolishStarts): up to that
// many directions missing from those found are taken in. Subspace
// iteration with M (kPolishSteps solves each, M's least eigenvalues
// -s^2/alpha nearing a's least values squared), then the directions of
// the span with image at most the line weighed as well.
// Where M's split fails (near pairs under 40 dense rows make it untrusted,
// and a least value far under alpha makes M's complement singular to
// rounding, as inverse iteration wants it), M is taken whole up to
// kMostWhole rows, at most a dense LU of 2 M entries (0.2 s); past that
// its whole LU may fill in (35 M entries at 10,000 columns under 10 dense
// rows), so the polish is made on the columns the starts hold where they
// and their rows are at most kMostWhole (NearPolish), and not otherwise.
// Left as found where one found has an image within rounding (an exact
// dependence: M is singular), a solve fails, or the directions are too
// many to iterate together.
const std::size_t kMostPolished = 128;
const std::size_t kGuards = 8;
const Eigen::Index kMostWhole = 1400;
const int kPolishSteps = 3;
// The guards' spread weights' indices, apart from inverse iteration's
// starts and the frame's vectors.
const std::size_t kSpreadGuards = std::size_t{1} << 21;
// The iteration's starts over a's columns: the directions found, then
// `guards` combinations of the candidates at `rest` (the candidates
// themselves where they are no more).
Eigen::MatrixXd PolishStarts(const std::vector<Eigen::VectorXd>& found, const std::vector<Eigen::VectorXd>& candidates,
                             const std::vector<std::size_t>& rest, std::size_t guards) {
  const Eigen::Index n = found.front().size(), first = static_cast<Eigen::Index>(found.size());
  Eigen::MatrixXd z = Eigen::MatrixXd::Zero(n, first + static_cast<Eigen::Index>(guards));
  for (Eigen::Index c = 0; c < first; ++c) z.col(c) = found[static_cast<std::size_t>(c)].normalized();
  std::vector<Eigen::VectorXd> spread;
  for (std::size_t g = 0; g < guards && guards < rest.size(); ++g)
    spread.push_back(SpreadVector(static_cast<Eigen::Index>(rest.size()), kSpreadGuards + g));
  for (std::size_t r = 0; r < rest.size(); ++r) {
    const Eigen::VectorXd v = candidates[rest[r]].normalized();
    if (spread.empty()) {
      if (r < guards) z.col(first + static_cast<Eigen::Index>(r)) = v;
      continue;
    }
    for (std::size_t g = 0; g < guards; ++g)
      z.col(first + static_cast<Eigen::Index>(g)) += spread[g][static_cast<Eigen::Index>(r)] * v;
  }
  return z;
}

// kPolishSteps steps of subspace iteration with M's LU from `starts`
// (over a's columns), and the span's directions with image at most the
// line weighed. False where a solve fails.
bool Iterated(const SparseMatrix& a, const SquareSystem& s, const SquareLu& lu, const Eigen::MatrixXd& starts,
              std::vector<double>& weight) {
  const Eigen::Index m = a.rows(), n = a.cols(), k = starts.cols();
  Eigen::MatrixXd z = Eigen::MatrixXd::Zero(m + n, k);
  z.bottomRows(n) = starts;
  for (int step = 0; step < kPolishSteps; ++step) {
    for (Eigen::Index c = 0; c < k; ++c) {
      Eigen::VectorXd x;
      if (!lu.Solve(z.col(c), x) || !x.allFinite()) return false;
      z.col(c) = x;
    }
    s.Solving(static_cast<std::size_t>(k));
    const Eigen::HouseholderQR<Eigen::MatrixXd> qr(z);
    z = qr.householderQ() * Eigen::MatrixXd::Identity(m + n, k);
  }
  SpanUnderLine(a, z.bottomRows(n), weight);
  return true;
}

// The polish over the columns the starts hold (past kNamedShare of each
// one's largest entry), where M is too large to take whole: a over them
// and the rows they reach, b (ColumnsOf), has b v = a v for every v over
// them, so its directions under the line are a's. Not made where b and
// its rows are more than kMostWhole. (Those columns grown a layer at a
// time through their narrow rows, up to that bound, named no more: 7
// columns left unnamed against 8 on 40 tall matrices of 800 columns.)
void NearPolish(const SparseMatrix& a, const SquareSystem& s, const Eigen::MatrixXd& starts,
                std::vector<double>& weight) {
  const auto entry = [&starts](Eigen::Index d, Eigen::Index j) { return starts(j, d); };
  const std::vector<Eigen::Index> held = HeldPlaces(starts.cols(), starts.rows(), entry, kNamedShare);
  const std::vector<int> near(held.begin(), held.end());
  const SparseMatrix b = ColumnsOf(a, near);
  if (b.rows() + b.cols() > kMostWhole) return;
  SquareLu lu;
  lu.KeepWhole();
  if (!s.Factorize(lu, Augmented(b))) return;
  Eigen::MatrixXd over(b.cols(), starts.cols());
  for (std::size_t c = 0; c < near.size(); ++c) over.row(static_cast<Eigen::Index>(c)) = starts.row(near[c]);
  std::vector<double> nearWeight(near.size(), 0.0);
  if (Iterated(b, s, lu, over, nearWeight)) WeighBack(near, nearWeight, weight);
}

void Polish(const SparseMatrix& a, const SquareSystem& s, const std::vector<Eigen::VectorXd>& found,
            const std::vector<Eigen::VectorXd>& candidates, const std::vector<std::size_t>& rest,
            std::vector<double>& weight) {
  const Eigen::Index m = a.rows(), n = a.cols();
  if (found.empty() || found.size() > kMostPolished) return;
  for (const Eigen::VectorXd& v : found)
    if ((a * v).norm() <= kMixing * kLooseSingular * v.norm()) return;
  const std::size_t guards = std::min({kGuards, rest.size(), kMostPolished - found.size()});
  const Eigen::MatrixXd starts = PolishStarts(found, candidates, rest, guards);
  SquareLu lu;
  if (m + n > kMostWhole) lu.KeepSplit();
  const std::vector<char> apart = AugmentedApart(a);
  lu.TakeApart(apart);
  const SparseMatrix augmented = Augmented(a);
  if (!s.Factorize(lu, augmented)) {
    if (m + n > kMostWhole) return NearPolish(a, s, starts, weight);
    if (std::find(apart.begin(), apart.end(), 1) == apart.end()) return;
    lu.KeepWhole();
    if (!s.Factorize(lu, augmented)) return;
  }
  Iterated(a, s, lu, starts, weight);
}

// Stage 5: the candidates judged. A candidate whose image is at most
// kLooseSingular times its length is a loose direction by itself; the
// rest are judged together, up to kBlock of them at a time (JudgeBlocks),
// each block cleared of the determined part of those before it, and a
// direction there at most kLooseSingular is one of a, whatever else a
// holds. What finds none is judged by a itself (OwnJudged): the bounds
// that combined the kept columns' and the blocks' took the fits' images as
// at right angles to the kept columns' image, which to their rule they
// are not.
std::vector<int> Judged(const SparseMatrix& a, const SquareSystem& s, const std::vector<Eigen::VectorXd>& candidates,
                        bool leastSquares, std::size_t denseBlock) {
  const std::size_t p = static_cast<std::size_t>(a.cols());
  std::vector<double> weight(p, 0.0);
  std::vector<std::size_t> rest;
  std::vector<Eigen::VectorXd> found;
  if (!LooseByThemselves(a, candidates, weight, rest, found)) return NotShown(a, candidates, denseBlock, weight);
  if (!found.empty() && p <= denseBlock) return NotShown(a, candidates, denseBlock, std::vector<double>(p, 0.0));
  const std::size_t count = (rest.size() + kBlock - 1) / kBlock;
  if (rest.size() > kMostJudged ||
      (count > 1 && static_cast<double>(rest.size()) * static_cast<double>(a.rows() + a.cols()) > kMostKept))
    return NotShown(a, candidates, denseBlock, weight);
  // A block is decomposed, for the directions under the line it holds,
  // where its bound (a's own over its span) is under this; with S's own
  // fits, always (their images hold the padded rows' part).
  const double needed = leastSquares ? std::sqrt(2.0 * static_cast<double>(count)) * kLooseSingular : HUGE_VAL;
  BlocksVerdict blocks;
  if (!JudgeBlocks(a, s, candidates, rest, needed, weight, blocks)) return NotShown(a, candidates, denseBlock, weight);
  found.insert(found.end(), blocks.found.begin(), blocks.found.end());
  if (!found.empty()) {
    if (p <= denseBlock) return NotShown(a, candidates, denseBlock, std::vector<double>(p, 0.0));
    Polish(a, s, found, candidates, rest, weight);
    return Named(weight);
  }
  return OwnJudged(a, s, blocks.doubt.empty() ? candidates : blocks.doubt, denseBlock);
}

// Where no square is cleared past the dense block, a's own bound may still
// show a determined: the squares of a tall matrix graded 1e+-2, whose
// least value is 1e-4, showed one direction near 1e-9 a round, their
// rounds ran out, and 70 columns of those directions were named loose.
// What it does not show determined is not shown, as before.
std::vector<int> NotCleared(const SparseMatrix& a, const SquareSystem& s, const std::vector<Eigen::VectorXd>& doubt,
                            std::size_t denseBlock) {
  const std::size_t p = static_cast<std::size_t>(a.cols());
  std::vector<Eigen::VectorXd> span;
  if (p > denseBlock && OwnVerdict(a, s, span) == Own::kDetermined) return {};
  return NotShown(a, doubt, denseBlock, std::vector<double>(p, 0.0));
}

// The stages in turn, with S's LU in `s`.
std::vector<int> Loose(const SparseMatrix& a, std::size_t denseBlock, SquareSystem& s) {
  const std::size_t p = static_cast<std::size_t>(a.cols());
  Square square;
  std::vector<Eigen::VectorXd> doubt;
  if (!ClearedSquare(a, square, s, doubt)) return NotCleared(a, s, doubt, denseBlock);
  std::vector<Eigen::VectorXd> candidates;
  bool leastSquares = true;
  if (!SetAsideCandidates(a, square, s, candidates, leastSquares))
    return NotShown(a, candidates, denseBlock, std::vector<double>(p, 0.0));
  if (candidates.empty()) return {};
  return Judged(a, s, candidates, leastSquares, denseBlock);
}

// a's parts: the columns and rows that entries join, directly or through
// one another, each part's columns in a's order. a is block diagonal over
// them, so its singular values are theirs together and its directions
// under the line the sum of theirs (the share of a column there is its
// part's): each part is checked alone.
// 1,000 near pairs standing apart among 5,000 band columns took 10 s
// checked whole, judged together as one; 2,048, 50 s.
std::vector<std::vector<int>> Parts(const SparseMatrix& a) {
  const Eigen::Index n = a.cols(), m = a.rows();
  std::vector<Eigen::Index> root(static_cast<std::size_t>(n + m));
  for (std::size_t k = 0; k < root.size(); ++k) root[k] = static_cast<Eigen::Index>(k);
  const auto find = [&root](Eigen::Index k) {
    while (root[static_cast<std::size_t>(k)] != k)
      k = root[static_cast<std::size_t>(k)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(k)])];
    return k;
  };
  for (Eigen::Index j = 0; j < n; ++j)
    for (SparseMatrix::InnerIterator it(a, j); it; ++it) {
      const Eigen::Index x = find(j), y = find(n + it.row());
      if (x != y) root[static_cast<std::size_t>(std::max(x, y))] = std::min(x, y);
    }
  // A part's root is its first column: every part holds one (a has no
  // empty row).
  std::vector<int> partOf(static_cast<std::size_t>(n), -1);
  std::vector<std::vector<int>> parts;
  for (Eigen::Index j = 0; j < n; ++j) {
    int& part = partOf[static_cast<std::size_t>(find(j))];
    if (part < 0) {
      part = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    parts[static_cast<std::size_t>(part)].push_back(static_cast<int>(j));
  }
  return parts;
}

// Parts up to this many columns (and the dense block) are decomposed
// densely at once: cheaper than S's LU and its bound there, and exact.
const std::size_t kSmallPart = 16;

void AddWork(const DeterminacyWork& part, DeterminacyWork& total) {
  total.factorisations += part.factorisations;
  total.factorEntries += part.factorEntries;
  total.solves += part.solves;
  total.judged += part.judged;
}

}  // namespace

std::vector<int> LooseColumns(int rows, int columns, const std::vector<int>& rowOf, const std::vector<int>& colOf,
                              const std::vector<double>& values, std::size_t denseBlock, DeterminacyWork* work) {
  CheckInput(rows, columns, rowOf, colOf, values);
  const std::size_t p = static_cast<std::size_t>(columns);
  if (p == 0) return {};
  const SparseMatrix a = Compressed(rows, columns, rowOf, colOf, values);
  // No entry anywhere: every column is loose.
  if (a.rows() == 0) return AllColumns(p);
  const std::vector<std::vector<int>> parts = Parts(a);
  if (parts.size() == 1) {
    SquareSystem s;
    std::vector<int> loose = Loose(a, denseBlock, s);
    if (work != nullptr) *work = s.Work();
    return loose;
  }
  DeterminacyWork total;
  std::vector<int> loose, rowAt(static_cast<std::size_t>(a.rows()), -1);
  for (const std::vector<int>& part : parts) {
    const std::size_t width = part.size();
    const SparseMatrix b = ColumnsOf(a, part, rowAt);
    // A column with no entry is loose by itself.
    if (b.rows() == 0) {
      loose.insert(loose.end(), part.begin(), part.end());
      continue;
    }
    std::vector<int> named;
    if (width <= std::min(kSmallPart, denseBlock)) {
      std::vector<double> weight(width, 0.0);
      DenseLoose(b, AllColumns(width), weight);
      named = Named(weight);
    } else {
      SquareSystem s;
      named = Loose(b, denseBlock, s);
      AddWork(s.Work(), total);
    }
    for (int c : named) loose.push_back(part[static_cast<std::size_t>(c)]);
  }
  std::sort(loose.begin(), loose.end());
  if (work != nullptr) *work = total;
  return loose;
}

}  // namespace qvhost
