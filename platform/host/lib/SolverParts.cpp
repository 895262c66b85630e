#include "qvhost/SolverParts.h"

#include <cmath>
#include <cstddef>

namespace qvhost {

std::vector<int> MatchColumns(const std::vector<std::vector<int>>& columnsOfRow, int n) {
  std::vector<int> matchOfColumn(static_cast<std::size_t>(n), -1);
  std::vector<int> visited(static_cast<std::size_t>(n), -1);
  // Each row's first column that may still be free: a matched column stays
  // matched, so the scan only moves forward, and a row over every reaction
  // is scanned for a free column once, not once for each path through it.
  std::vector<std::size_t> cheap(columnsOfRow.size(), 0);
  auto freeColumn = [&](int row) {
    const std::vector<int>& candidates = columnsOfRow[static_cast<std::size_t>(row)];
    std::size_t& k = cheap[static_cast<std::size_t>(row)];
    while (k < candidates.size() && matchOfColumn[static_cast<std::size_t>(candidates[k])] >= 0) ++k;
    return k < candidates.size() ? candidates[k] : -1;
  };
  struct Step {
    int row;
    std::size_t next;
  };
  for (int start = 0; start < static_cast<int>(columnsOfRow.size()); ++start) {
    const int near = freeColumn(start);
    if (near >= 0) {
      matchOfColumn[static_cast<std::size_t>(near)] = start;
      continue;
    }
    std::vector<Step> path = {{start, 0}};
    std::vector<int> via;  // the column taken from each step of the path
    bool found = false;
    while (!path.empty() && !found) {
      Step& top = path.back();
      const std::vector<int>& candidates = columnsOfRow[static_cast<std::size_t>(top.row)];
      if (top.next == candidates.size()) {
        path.pop_back();
        if (!via.empty()) via.pop_back();
        continue;
      }
      const int col = candidates[top.next++];
      if (visited[static_cast<std::size_t>(col)] == start) continue;
      visited[static_cast<std::size_t>(col)] = start;
      via.push_back(col);
      const int owner = matchOfColumn[static_cast<std::size_t>(col)];
      if (owner < 0) {
        found = true;
        continue;
      }
      path.push_back({owner, 0});
      // The owner takes a free column of its own, where it has one.
      const int free = freeColumn(owner);
      if (free >= 0) {
        via.push_back(free);
        found = true;
      }
    }
    // Flip the path: each step's row takes the column it went through.
    if (found)
      for (std::size_t k = 0; k < via.size(); ++k) matchOfColumn[static_cast<std::size_t>(via[k])] = path[k].row;
  }
  return matchOfColumn;
}

double Merit(const std::vector<double>& f, const std::vector<double>& scale) {
  double sum = 0.0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double r = f[i] / scale[i];
    sum += r * r;
  }
  return std::isfinite(sum) ? 0.5 * sum : HUGE_VAL;
}

}  // namespace qvhost
