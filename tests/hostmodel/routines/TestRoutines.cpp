// Routines of the 14-argument interface for the host machinery tests. The
// offsets carry the F binding's base index 1; the inputs are the *inputCount
// reals from the first input's slot, the outputs the *outputCount reals from
// the first output's slot.
#include <limits>

#include "qvcompat/Platform.h"

#define QVT_ROUTINE extern "C" QV_DECL_EXPORT void QV_STDCALL

namespace {

// Output o = sum over m of (o + 1) * (m + 1) * x[m]; with call type 4 the
// derivatives (o + 1) * (m + 1) at entry o * inputs + m of the real array.
void Weighted(double* block, const int* inputOffsets, const int* outputOffsets, double* derivatives, int outputs,
              int inputs, int callType) {
  const double* x = block + (inputOffsets[0] - 1);
  double* y = block + (outputOffsets[0] - 1);
  for (int o = 0; o < outputs; ++o) {
    double sum = 0.0;
    for (int m = 0; m < inputs; ++m) {
      double weight = static_cast<double>((o + 1) * (m + 1));
      sum += weight * x[m];
      if (callType == 4 && derivatives != nullptr) derivatives[o * inputs + m] = weight;
    }
    y[o] = sum;
  }
}

}  // namespace

QVT_ROUTINE qvt_weighted(double* block, int*, double*, int*, int* inputOffsets, int* outputOffsets, int* ifail, int*,
                         double* auxReals, int*, double* work, int* outputCount, int* inputCount, int* callType) {
  Weighted(block, inputOffsets, outputOffsets, auxReals, *outputCount, *inputCount, *callType);
  work[0] += 1.0;  // calls seen
  *ifail = 0;
}

// Leaves the failure flag as it came (1).
QVT_ROUTINE qvt_fail(double*, int*, double*, int*, int*, int*, int*, int*, double*, int*, double*, int*, int*, int*) {}

// Succeeds but gives a NaN as its first output.
QVT_ROUTINE qvt_nan(double* block, int*, double*, int*, int* inputOffsets, int* outputOffsets, int* ifail, int*,
                    double* auxReals, int*, double*, int* outputCount, int* inputCount, int* callType) {
  Weighted(block, inputOffsets, outputOffsets, auxReals, *outputCount, *inputCount, *callType);
  block[outputOffsets[0] - 1] = std::numeric_limits<double>::quiet_NaN();
  *ifail = 0;
}

// Succeeds with finite outputs but an infinite last derivative.
QVT_ROUTINE qvt_badderiv(double* block, int*, double*, int*, int* inputOffsets, int* outputOffsets, int* ifail, int*,
                         double* auxReals, int* auxParameter, double*, int* outputCount, int* inputCount,
                         int* callType) {
  Weighted(block, inputOffsets, outputOffsets, auxReals, *outputCount, *inputCount, *callType);
  if (auxReals != nullptr && *auxParameter > 0) auxReals[*auxParameter - 1] = std::numeric_limits<double>::infinity();
  *ifail = 0;
}
