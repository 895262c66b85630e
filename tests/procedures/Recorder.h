// The recording routine module shared by the procedure tests: one routine
// of the 14-argument interface that records what it receives and answers
// with the outputs, derivatives and failures a test chooses. The test and the
// host load the same module, so both see this one state.
#pragma once

namespace rec {

constexpr int kMaxSlots = 64;
constexpr int kMaxTable = 16;
constexpr int kMaxCalls = 64;
constexpr int kMaxOutputs = 8;
constexpr int kMaxTerms = 8;
constexpr int kMaxInputs = 32;
constexpr int kStringWidth = 64;

// What one call received, copied at entry.
struct Call {
  int callType;  // argument 14
  int outputCount;
  int inputCount;
  int auxInteger;    // argument 8
  int auxParameter;  // argument 10
  int ifailAtEntry;
  int listSize;  // components of the bracketed list (0: no bracket)
  const double* block;
  const double* block2;
  const int* dims;
  const int* outputDims;
  const int* inputOffsets;
  const int* outputOffsets;
  const double* derivatives;  // argument 9
  const double* work;
  double workAtEntry;  // work[0]
  double slots[kMaxSlots];
  int dimsCopy[kMaxTable];
  int inputOffsetsCopy[kMaxTable];
  int outputOffsetsCopy[kMaxTable];
  // Through the pointer table of a string array (C binding), when asked.
  char strings[2][kStringWidth + 1];
};

// out[o] = constant[o] + sum of coefficient * slot over the terms of o.
struct Term {
  int slot;  // from the block's start
  double coefficient;
};

struct State {
  // Configuration (the test writes it before calls).
  int copySlots;      // slots to copy (<= kMaxSlots)
  int copyDims;       // entries of argument 2 to copy
  int copyInputArgs;  // entries of argument 5 to copy
  int copyOutputArgs;
  int baseIndex;  // 1 under the F binding, 0 under C
  double constant[kMaxOutputs];
  Term terms[kMaxOutputs][kMaxTerms];
  int termCount[kMaxOutputs];
  // For call type 4: derivative[o][m], written at o * inputCount + m.
  double derivative[kMaxOutputs][kMaxInputs];
  // Output 0 taken from this queue, one value per computing call, while it
  // lasts.
  double sequence[kMaxCalls];
  int sequenceLength;
  int sequencePosition;
  // Calls (counted from 1 over all calls) that leave the failure flag set,
  // or return a NaN output.
  int failCall[8];
  int failCount;
  int nanCall;
  // Written into input slots after computing (for the write-back), every
  // call: pokeValue, plus the value of slot pokeFrom - 1 when pokeFrom > 0.
  int pokeSlot[8];
  double pokeValue[8];
  int pokeFrom[8];
  int pokeCount;
  // Slot of a string array's pointer table to read strings through (-1: none).
  int stringTableSlot;
  // Pre- and post-calls compute too (else they only succeed).
  bool computeOnNotifications;

  // Record.
  int callCount;
  Call calls[kMaxCalls];  // the first kMaxCalls calls
};

}  // namespace rec

// Exported by the module: the state, and a reset to an empty configuration.
typedef rec::State* (*RecStateFn)();
typedef void (*RecResetFn)();
