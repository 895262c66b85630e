// The determinacy test of an answer: whether the scaled Jacobian has full
// column rank, and otherwise which columns its loose directions hold.
#pragma once

#include <cstddef>
#include <vector>

namespace qvhost {

// What a check cost, counted where `work` is given: square LUs taken and
// their factors' entries in all, solves with them, and candidate
// directions judged together (densely, a block at a time).
struct DeterminacyWork {
  std::size_t factorisations = 0;
  std::size_t factorEntries = 0;
  std::size_t solves = 0;
  std::size_t judged = 0;
};

// The determinacy test of an answer, on its matrix already scaled as the
// convergence test judges (rows by their scales, columns by their unknowns'
// sizes): the columns of the directions v with |A v| <= 1e-12 |v|, each
// column named where it carries at least 1e-3 of such a direction's
// largest entry; empty only where A's least singular value is shown above
// 1e-12. `rows` x `columns`, the entries as triplets (duplicates add up).
//
// Method: a's parts that no entry joins are checked apart, those of at most
// 16 columns (and `denseBlock`) decomposed densely at once; in each part,
// a maximum matching keeps the matched columns and gives each
// unmatched row a unit column, a square S factored by the host's square LU;
// up to 64 wide rows (past 100 entries) are left out of the matching and
// padded, so that S's LU is the narrow rows' alone.
// Determined: S's least singular value bounded from below by solves from a
// start of uniform entries (Dixon's argument; the bound fails with a chance
// of at most 1e-9) where no column is set aside; else A's own, bounded so
// from solves with the LU of [alpha I, A; A', 0] (alpha twice the line),
// whose iterates find A's least direction where the bound falls short.
// Loose: each direction named has its image under the line, measured with
// A itself: those of the set-aside columns' residuals off the kept columns,
// decomposed densely a block at a time, or that least direction. Past
// `denseBlock` columns, up to 128 loose directions found (none exact) are
// polished by three steps of subspace iteration with the augmented matrix
// from them and up to 8 combinations of the other candidates, and their
// span's directions under the line named; where its split fails, its
// whole LU is taken up to 1,400 rows, and past that the polish is made on
// the columns the starts hold where they and their rows are at most
// 1,400.
// Directions of S under 8e-12 are found by inverse iteration, their
// columns set aside, and S factored again; where no S is cleared so past
// `denseBlock` columns, a's own bound is tried before anything is named. An S singular to working
// precision is refused as Newton's Jacobian is and never taken as clear;
// its directions are then found with its LU unjudged, or with S nudged
// (2^-44, then a spread 2^-40, of each column's largest entry) or framed
// by dense rows and columns.
// Candidates past 2,048 judged together are named, not judged. What is not
// shown either way is decomposed densely (the whole matrix where it has at
// most `denseBlock` columns; rows sorted by size, a QR with column pivoting,
// then Jacobi on R', so that graded rows and columns keep each singular
// value to its own size) or named. Throws std::invalid_argument where a
// size is negative, the three lists differ in length, an entry's row or
// column lies outside the sizes, or an entry is not finite (or duplicates
// add up to an infinity).
std::vector<int> LooseColumns(int rows, int columns, const std::vector<int>& rowOf, const std::vector<int>& colOf,
                              const std::vector<double>& values, std::size_t denseBlock = 400,
                              DeterminacyWork* work = nullptr);

}  // namespace qvhost
