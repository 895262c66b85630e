// How the host's messages write a number, one form for each use.
#pragma once

#include <cstdio>
#include <string>

namespace qvhost {

// A measure such as a scaled residual or a bound in a stop: four digits
// in exponent form, so that sizes far apart read alike.
inline std::string Sci(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3e", x);
  return text;
}

// A temperature, pressure or fraction as a user writes it: six digits.
inline std::string Short(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

// A value the case gave, quoted back: ten digits, enough to find it.
inline std::string Exact(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

}  // namespace qvhost
