// Runs a piece of code and tells how many faults it reported and what it
// printed (without a host sink, faults go to standard output).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/Faults.h"

struct FaultsSeen {
  long count;
  std::string text;
};

template <class F>
FaultsSeen Watch(F&& code) {
  const long before = qv::FaultCount();
  testing::internal::CaptureStdout();
  code();
  std::string text = testing::internal::GetCapturedStdout();
  return {qv::FaultCount() - before, text};
}
