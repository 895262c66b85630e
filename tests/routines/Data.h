// The component table as the tests read it from the source tree, to compute
// reference values independently of the routine libraries.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rt {

struct Row {
  std::map<std::string, std::string> cells;
  double Num(const std::string& column) const {
    auto it = cells.find(column);
    return it == cells.end() || it->second.empty() ? NAN : std::strtod(it->second.c_str(), nullptr);
  }
  std::string Name() const { return cells.at("name"); }
};

inline std::vector<Row> ComponentRows() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/routines/data/components.tsv");
  std::vector<std::string> header;
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    if (line.size() && line.back() == '\t') fields.push_back("");
    if (header.empty()) {
      header = fields;
      continue;
    }
    Row r;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) r.cells[header[i]] = fields[i];
    rows.push_back(r);
  }
  return rows;
}

inline Row Component(const std::string& name) {
  for (const Row& r : ComponentRows())
    if (r.Name() == name) return r;
  return Row();
}

// DIPPR 101 vapour pressure in Pa inside its range.
inline double Psat(const Row& r, double T) {
  return std::exp(r.Num("psat_c1") + r.Num("psat_c2") / T + r.Num("psat_c3") * std::log(T) +
                  r.Num("psat_c4") * std::pow(T, r.Num("psat_c5")));
}

}  // namespace rt
