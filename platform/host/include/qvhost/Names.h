// How the host matches the names a user types (a case's keys and paths, a
// model's or class's name, a command) against the names there are: folded
// alike, and a name mistyped met with the names near it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qvhost {

// A name as the host compares names: ASCII letters folded to lower case.
std::string Folded(const std::string& name);

// Up to `most` of `candidates` near `wanted`, nearest first, names compared
// ignoring case: within a quarter of its length in edits (one at least), or
// one held within the other and at least half its length. A name mistyped
// is usually one of these.
std::vector<std::string> NearNames(const std::string& wanted, const std::vector<std::string>& candidates,
                                   std::size_t most = 3);
// "; did you mean A, B or C?" over NearNames; "" when none is near.
std::string DidYouMean(const std::string& wanted, const std::vector<std::string>& candidates);

}  // namespace qvhost
