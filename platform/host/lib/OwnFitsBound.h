// The determinacy check's bound where the set-aside columns' fits are S's
// own solves (no least-squares fit served): apart so that it can be held
// to a dense decomposition on matrices built to meet it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qvhost {

// A lower bound of a's least singular value over the kept columns and
// `blocks` blocks of candidates, s a lower bound of S's least value, rho
// the blocks' least and `off` their images' part off the padded rows (a
// root sum of squares over the blocks, each over an orthonormal basis W_i);
// the blocks' images must lie at right angles to each other. For u = y +
// sum W_i t_i, y over the kept columns, a u = S [y; z] + D t with z the
// images' part on the padded rows, |z| >= (rho - off) |t| and |D t| <=
// off |t|; so |a u| >= (s min(1, rho - off) - off) |(y, t)|. The parts of u
// need not lie at right angles (a fit's kept part may lie along y), so
// |u| <= sqrt(blocks + 1) |(y, t)|, and that spread is reached.
inline double OwnFitsLeast(double s, double rho, double off, std::size_t blocks) {
  const double spread = std::sqrt(static_cast<double>(blocks) + 1.0);
  return (s * std::min(1.0, rho - off) - off) / spread;
}

}  // namespace qvhost
