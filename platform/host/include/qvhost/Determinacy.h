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
// column named where it carries at least 1e-3 of such a direction's largest
// entry; empty only where A is shown to have full column rank on that scale.
// `rows` x `columns`, the entries as triplets (duplicates add up). A maximum
// matching keeps the matched columns and gives each unmatched row a unit
// column: a square S holding the kept columns, which are cleared where
// inverse iteration with S's LU (the host's square LU) finds nothing under
// 1e-9, each direction sought from a start of its own; every solve is held
// to that LU's rule (its backward error), an LU whose solves miss it is
// taken again with each pivot its column's largest, and an LU that fails
// (S singular to working precision among them: its equilibrated condition
// past 1 / eps, as Newton's Jacobian fails) is taken again nudged on a transversal of S's pattern (2^-44 of each
// column's largest entry), or with S framed by dense rows and columns where
// the nudged S is singular to working precision still; where S's own LU
// failed, S is never taken as clear. Where inverse iteration finds
// something, the columns that carry it are set aside and S taken again.
// Each set-aside column less its least-squares combination of the kept ones
// is a candidate direction. A candidate whose own image is under the line
// is named; the rest are judged together, up to 512 at a time (the
// singular values of A over the space they span), each block cleared of
// the determined images of the blocks before it, and the line then taken
// sqrt(blocks + 1) times higher; the fits clear each residual of its part
// outside the kept columns' range by conjugate gradients (two solves a
// step), or by a dense basis of that complement where they do not settle
// (up to 256 padded rows; past that by S's own fits, whose bound goes
// through S's least value). It costs one sparse LU of a square as large as
// A's rows with an entry, whatever the shape (an empty column, more rows or
// more columns than the other), one more for each round of columns set
// aside by values (up to 2,040 columns in nine rounds), a few solves per
// candidate and gradient step, and dense QRs of each block of candidates
// and of its images; past 2,048 candidates judged together, or where the
// blocks before the last would keep more than 2^25 dense entries (a row
// and a column per candidate), they are not judged but named. What is not
// shown determined (a value there near the line, a factorisation that
// fails or overflows) is decomposed densely: the whole matrix where it has
// at most `denseBlock` columns, else the columns involved; what that does
// not settle is named loose. No size is left unchecked. Throws
// std::invalid_argument where a size is negative, the three lists differ in
// length, an entry's row or column lies outside the sizes, or an entry is
// not finite (or duplicates add up to an infinity).
std::vector<int> LooseColumns(int rows, int columns, const std::vector<int>& rowOf, const std::vector<int>& colOf,
                              const std::vector<double>& values, std::size_t denseBlock = 400,
                              DeterminacyWork* work = nullptr);

}  // namespace qvhost
