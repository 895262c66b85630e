// How the case reader and its checks write what they name: one form for
// every message, so that a number or a name reads alike in each.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "qvhost/Numbers.h"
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

}  // namespace casetext
}  // namespace qvhost
