// How the case reader and its checks write what they name: one form for
// every message, so that a number or a name reads alike in each.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "qvhost/System.h"

namespace qvhost {
namespace casetext {

// A case's fault at `place`.
[[noreturn]] inline void Fail(const std::string& place, const std::string& what) {
  throw HostError("case: " + place + ": " + what);
}

// A name as the host compares names: ASCII letters folded.
inline std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A value as a message shows it: ten significant digits.
inline std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

}  // namespace casetext
}  // namespace qvhost
