/*
 * Finds the candidates spelled most like a name that was not recognised and words them as a
 * question to end a message with. Names are compared without regard to case, ranked by edit
 * distance, and returned in the candidates' own spelling. DidYouMean takes its list from NearNames
 * and adds only the wording.
 */
#include "qvhost/Names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace qvhost {

std::string Folded(const std::string& name) {
  std::string out = name;
  // The cast to unsigned char is needed: std::tolower is undefined for a negative char other than
  // EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Edits (insert, delete, replace, swap two neighbours) from a to b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size(), m = b.size();
  // d[i][j] is the distance between the first i characters of a and the first j of b.
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two neighbours swapped cost one edit, not two replacements: "falsh" is 1 from "flash".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::vector<std::string> NearNames(const std::string& wanted, const std::vector<std::string>& candidates,
                                   std::size_t most) {
  // Names past this length are no one's typing: not compared.
  const std::size_t longest = 64;
  const std::string w = Folded(wanted);
  if (w.empty() || w.size() > longest) return {};
  // One edit for up to 7 characters, then a quarter of the length: 2 at 8, 3 at 12.
  const std::size_t allowed = std::max<std::size_t>(1, w.size() / 4);
  std::vector<std::pair<std::size_t, std::size_t>> near;  // (distance, index)
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const std::string c = Folded(candidates[k]);
    // A candidate that differs from the wanted name only in case is not offered.
    if (c.empty() || c.size() > longest || c == w) continue;
    std::size_t distance = EditDistance(w, c);
    const std::size_t shorter = std::min(w.size(), c.size());
    // One within the other ("FLASH2" of "PROPS_FLASH2"): as near as one
    // edit, where it makes half the longer at least ("options" is not half
    // of "component_options", and means something else).
    const std::size_t longer = std::max(w.size(), c.size());
    const bool within =
        shorter >= 3 && 2 * shorter >= longer && (c.size() < w.size() ? w.find(c) : c.find(w)) != std::string::npos;
    if (within) distance = std::min<std::size_t>(distance, 1);
    if (distance > allowed) continue;
    near.emplace_back(distance, k);
  }
  // Stable, so equally near names keep the candidates' order.
  std::stable_sort(near.begin(), near.end(),
                   [](const std::pair<std::size_t, std::size_t>& a, const std::pair<std::size_t, std::size_t>& b) {
                     return a.first < b.first;
                   });
  std::vector<std::string> out;
  std::set<std::string> seen;
  // Of candidates alike but for case, the nearest-ranked first one gives the spelling.
  for (const auto& entry : near)
    if (out.size() < most && seen.insert(Folded(candidates[entry.second])).second)
      out.push_back(candidates[entry.second]);
  return out;
}

std::string DidYouMean(const std::string& wanted, const std::vector<std::string>& candidates) {
  const std::vector<std::string> near = NearNames(wanted, candidates);
  if (near.empty()) return "";
  std::string text = "; did you mean ";
  // Three names read "A, B or C".
  for (std::size_t i = 0; i < near.size(); ++i) text += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
  return text + "?";
}

}  // namespace qvhost
