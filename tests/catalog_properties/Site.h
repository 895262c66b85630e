// The catalogue property tests' sites (support/Sites.h) with the component
// list from the host's default list, and direct calls of the gpp routines to
// check them against.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "orvexp/Host.h"
#include "orvexp/Procedure.h"
#include "orvexp/PropertyContext.h"
#include "support/Sites.h"

namespace catt {

using qvtest::SiteModel;
using qvtest::Vec;
// The routine libraries: gpp's routines are called directly through it.
using Gpp = qvtest::Routines;

using qvtest::UseComponents;

// The property correlations are differenced with larger steps.
inline qvhost::JacobianCheckOptions Differencing(double tolerance, double floor = 1e-3) {
  return qvtest::Tolerance(tolerance, floor, 1e-5);
}

// One argument of a direct routine call: a real, a real array or a text.
struct In {
  In(double v) : values{v} {}  // NOLINT: a real scalar reads best bare
  In(std::vector<double> v) : values(std::move(v)), array(true) {}
  In(const char* t) : text(t) {}
  std::vector<double> values;
  bool array = false;
  const char* text = nullptr;
};

// A gpp routine called directly through the 14-argument interface, its
// call bracketed by `components` (and a SEGMENTS option); `outputs` gives
// each output's element count, -n for an array of n. With `derivatives`
// the call is of type 4 and they come back there (output-major), else of
// type 0. The outputs, or an empty vector when the routine fails.
inline std::vector<double> CallRoutine(const Gpp& gpp, const char* routine, const std::vector<In>& inputs,
                                       const std::vector<int>& outputs, const std::vector<const char*>& components,
                                       const std::vector<const char*>& segments = {},
                                       std::vector<double>* derivatives = nullptr) {
  std::vector<double> block;
  std::vector<int> dims, inOff, outOff;
  int inputCount = 0, outputCount = 0;
  for (const In& a : inputs) {
    inOff.push_back(static_cast<int>(block.size()) + 1);
    if (a.text) {
      std::string s(a.text);
      s.resize(QV_STRING_WIDTH, ' ');
      std::size_t at = block.size();
      block.resize(at + QV_STRING_WIDTH / 8);
      std::memcpy(&block[at], s.data(), QV_STRING_WIDTH);
      inputCount += 1;
      continue;
    }
    if (a.array) dims.push_back(static_cast<int>(a.values.size()));
    block.insert(block.end(), a.values.begin(), a.values.end());
    inputCount += static_cast<int>(a.values.size());
  }
  const std::size_t inputDims = dims.size(), firstOutput = block.size();
  for (int o : outputs) {
    outOff.push_back(static_cast<int>(block.size()) + 1);
    if (o < 0) dims.push_back(-o);
    const int count = o < 0 ? -o : o;
    block.resize(block.size() + static_cast<std::size_t>(count), 0.0);
    outputCount += count;
  }
  block.push_back(0.0);
  dims.push_back(0);
  inOff.push_back(0);
  auto f = reinterpret_cast<QV_RoutinePointer>(gpp.Symbol(routine));
  EXPECT_NE(f, nullptr) << routine;
  if (!f) return {};
  std::vector<double> work(64, 0.0);
  int ifail = 1, aux = 0, auxParameter = 0, type = derivatives ? 4 : 0;
  if (derivatives) {
    derivatives->assign(static_cast<std::size_t>(inputCount * outputCount), 0.0);
    auxParameter = inputCount * outputCount;
  }
  QV_PropertyContextPush(static_cast<int>(components.size()), components.data());
  if (!segments.empty()) QV_PropertyContextSetOption("SEGMENTS", static_cast<int>(segments.size()), segments.data());
  f(block.data(), dims.data(), block.data(), dims.data() + inputDims, inOff.data(), outOff.data(), &ifail, &aux,
    derivatives ? derivatives->data() : nullptr, &auxParameter, work.data(), &outputCount, &inputCount, &type);
  QV_PropertyContextPop();
  if (ifail != 0) return {};
  return std::vector<double>(block.begin() + static_cast<long>(firstOutput),
                             block.begin() + static_cast<long>(firstOutput) + outputCount);
}

}  // namespace catt
