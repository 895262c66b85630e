// A routine of the routine libraries called directly, with the argument
// block the procedure template builds for it: the reference side of the
// benchmarks.
#pragma once

#include <string>
#include <vector>

#include "procedures/thermo/ProcedureTemplate.h"
#include "qvcompat/Platform.h"

namespace qvbench {

inline std::string BinDirectory() { return QV_BINARY_DIR "/bin/"; }

// One routine called as the procedure template calls it: scalar or array
// inputs (sizes), one scalar or array output, with derivatives or not.
struct Routine {
  QV_RoutinePointer routine = nullptr;
  std::vector<int> inputSizes;
  int outputs;
  bool derivatives;
  std::vector<double> block, deriv;
  std::vector<int> dims, inOffsets, outOffsets;
  int inputDims = 0;
  int inputElements = 0;
  double work[256] = {};

  std::string symbolName;

  Routine(const char* library, const char* symbol, std::vector<int> sizes, int outputSize, bool withDerivatives)
      : inputSizes(sizes), outputs(outputSize), derivatives(withDerivatives), symbolName(symbol) {
    void* module = qvcompat::OpenLibrary((BinDirectory() + library + qvcompat::ModuleSuffix()).c_str());
    if (module != nullptr) routine = reinterpret_cast<QV_RoutinePointer>(qvcompat::FindSymbol(module, symbol));
    int slot = 0;
    for (int s : inputSizes) {
      inOffsets.push_back(slot + 1);
      if (s > 1 || s == 0) dims.push_back(s);
      slot += s;
    }
    inputElements = slot;
    inputDims = static_cast<int>(dims.size());
    outOffsets.push_back(slot + 1);
    if (outputs > 1) dims.push_back(outputs);
    dims.push_back(0);  // so that the output dimensions have an address
    block.assign(static_cast<std::size_t>(slot + outputs), 0.0);
    deriv.assign(static_cast<std::size_t>(outputs * inputElements + 1), 0.0);
  }
  // The inputs from `values`, element after element.
  void Set(const std::vector<double>& values) {
    for (std::size_t k = 0; k < values.size() && k < block.size(); ++k) block[k] = values[k];
  }
  const char* Symbol() const { return symbolName.c_str(); }
  int Call() {
    int ifail = 1, aux = 0, length = static_cast<int>(deriv.size()) - 1, out = outputs, in = inputElements;
    int type = derivatives ? QV_CALL_DERIVATIVES : QV_CALL_VALUES;
    routine(block.data(), dims.data(), block.data(), dims.data() + inputDims, inOffsets.data(), outOffsets.data(),
            &ifail, &aux, deriv.data(), &length, work, &out, &in, &type);
    return ifail;
  }
  // Forward differences over the inputs from `first` on, a call each.
  void Differences(int first) {
    for (int e = first; e < inputElements; ++e) {
      const double saved = block[static_cast<std::size_t>(e)];
      block[static_cast<std::size_t>(e)] = saved + 1e-6;
      Call();
      block[static_cast<std::size_t>(e)] = saved;
    }
  }
};

}  // namespace qvbench
