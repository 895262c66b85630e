/*
 * Runs each side's body through an identical loop, so both carry the same call overhead.
 */
#include "Interleave.h"

namespace qvbench {

void Reference(const std::function<void()>& body, int times) {
  for (int i = 0; i < times; ++i) body();
}

void Measured(const std::function<void()>& body, int times) {
  for (int i = 0; i < times; ++i) body();
}

}  // namespace qvbench
