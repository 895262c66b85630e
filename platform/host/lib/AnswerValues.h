// Reading an answer's values by path, shared by the host's checks of a
// converged answer.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

inline QV_VarParam* VarAt(System& system, const std::string& path) {
  return dynamic_cast<QV_VarParam*>(system.Find(path));
}

// The composition path.<component> over `components`, negative elements as
// 0, divided by its sum; *ok false where an element is missing or not
// finite, or the sum is not positive.
inline std::vector<double> Composition(System& system, const std::string& path,
                                       const std::vector<std::string>& components, bool* ok) {
  std::vector<double> x;
  double sum = 0;
  for (const std::string& c : components) {
    QV_VarParam* v = VarAt(system, path + "." + c);
    if (v == nullptr || !std::isfinite(v->Real())) {
      *ok = false;
      return x;
    }
    x.push_back(std::max(v->Real(), 0.0));
    sum += x.back();
  }
  if (!(sum > 0)) *ok = false;
  for (double& value : x) value /= sum > 0 ? sum : 1.0;
  return x;
}

}  // namespace qvhost
