// How the case reader and its checks write what they name: one form for
// every message, so that a number or a name reads alike in each.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "qvhost/Names.h"
#include "qvhost/Numbers.h"
#include "qvhost/System.h"

namespace qvhost {
namespace casetext {

// A case's fault at `place`.
[[noreturn]] inline void Fail(const std::string& place, const std::string& what) {
  throw HostError("case: " + place + ": " + what);
}

// Names are matched as the host matches them (qvhost/Names.h).
using ::qvhost::Folded;

}  // namespace casetext
}  // namespace qvhost
