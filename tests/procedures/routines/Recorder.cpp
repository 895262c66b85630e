// The recording routine of the procedure tests (see Recorder.h): it copies
// what it receives, then computes the outputs and derivatives the test set
// up, or fails where asked.
#include "../Recorder.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "orvexp/PropertyContext.h"
#include "qvcompat/Platform.h"

namespace {

// One state for the whole library: the test sets it up and reads it back through QVREC_State, and
// QVREC_record both obeys it and writes to it.
rec::State g_state;

void Reset() {
  std::memset(&g_state, 0, sizeof g_state);
  g_state.copySlots = 16;
  g_state.copyDims = 4;
  g_state.copyInputArgs = 4;
  g_state.copyOutputArgs = 2;
  g_state.baseIndex = 1;
  // Slot 0 is a valid position, so a negative value is what turns string copying off.
  g_state.stringTableSlot = -1;
}

// Applies the non-zero defaults at load time; it must stay below g_state, since objects in one
// source file are initialised in order of definition.
struct Init {
  Init() { Reset(); }
} g_init;

bool FailsAt(int call) {
  for (int i = 0; i < g_state.failCount && i < 8; ++i)
    if (g_state.failCall[i] == call) return true;
  return false;
}

template <class T>
void CopyTable(T* to, const T* from, int n, int limit) {
  if (from == nullptr) return;
  for (int i = 0; i < n && i < limit; ++i) to[i] = from[i];
}

}  // namespace

extern "C" {

QV_DECL_EXPORT rec::State* QVREC_State() { return &g_state; }
QV_DECL_EXPORT void QVREC_Reset() { Reset(); }

QV_DECL_EXPORT void QV_STDCALL QVREC_record(double* block, int* dims, double* block2, int* outputDims,
                                            int* inputOffsets, int* outputOffsets, int* ifail, int* auxInteger,
                                            double* auxReals, int* auxParameter, double* work, int* outputCount,
                                            int* inputCount, int* callType) {
  rec::State& s = g_state;
  // Calls count from 1, so a zeroed nanCall matches no call.
  const int number = ++s.callCount;
  rec::Call scratch;
  // Calls beyond the log's capacity are still counted and computed, but their record is dropped.
  rec::Call& c = number <= rec::kMaxCalls ? s.calls[number - 1] : scratch;
  std::memset(&c, 0, sizeof c);
  c.callType = callType ? *callType : -99;
  c.outputCount = outputCount ? *outputCount : -1;
  c.inputCount = inputCount ? *inputCount : -1;
  c.auxInteger = auxInteger ? *auxInteger : -1;
  c.auxParameter = auxParameter ? *auxParameter : -1;
  c.ifailAtEntry = ifail ? *ifail : -1;
  c.listSize = QV_PropertyComponentCount();
  c.block = block;
  c.block2 = block2;
  c.dims = dims;
  c.outputDims = outputDims;
  c.inputOffsets = inputOffsets;
  c.outputOffsets = outputOffsets;
  c.derivatives = auxReals;
  c.work = work;
  c.workAtEntry = work ? work[0] : -1.0;
  // The block ends with the outputs, one real slot per output element: never
  // read past it, whatever the test asked to copy.
  int blockSlots = rec::kMaxSlots;
  // With offset 5, base 1 and two outputs, 5 - 1 + 2 = 6 slots may be read.
  if (outputOffsets && outputCount) blockSlots = outputOffsets[0] - s.baseIndex + *outputCount;
  CopyTable(c.slots, block, s.copySlots, blockSlots < rec::kMaxSlots ? blockSlots : rec::kMaxSlots);
  CopyTable(c.dimsCopy, dims, s.copyDims, rec::kMaxTable);
  CopyTable(c.inputOffsetsCopy, inputOffsets, s.copyInputArgs, rec::kMaxTable);
  CopyTable(c.outputOffsetsCopy, outputOffsets, s.copyOutputArgs, rec::kMaxTable);
  if (s.stringTableSlot >= 0 && block) {
    for (int e = 0; e < 2; ++e) {
      const char* text = nullptr;
      // The slots hold raw char pointers packed back to back, hence the byte offset and memcpy
      // instead of reading a double.
      std::memcpy(&text, reinterpret_cast<const char*>(block + s.stringTableSlot) + e * sizeof(char*), sizeof text);
      if (text) std::memcpy(c.strings[e], text, rec::kStringWidth);
    }
  }
  if (work) work[0] = 42.0;  // a pre-call must find it cleared again

  // The call is already recorded here; without these arguments nothing is computed and ifail stays
  // as passed.
  if (!block || !ifail || !outputOffsets || !outputCount || !inputCount) return;
  const int type = callType ? *callType : 0;
  const bool computes = type == 0 || type == 4 || s.computeOnNotifications;
  if (!computes) {
    // A failing call leaves ifail at its entry value.
    if (!FailsAt(number)) *ifail = 0;
    return;
  }
  double* out = block + (outputOffsets[0] - s.baseIndex);
  // A constant of 2 plus a term of coefficient 3 on a slot holding 5 gives 17. Term slots count
  // from 0 and ignore baseIndex.
  for (int o = 0; o < *outputCount && o < rec::kMaxOutputs; ++o) {
    double v = s.constant[o];
    for (int t = 0; t < s.termCount[o] && t < rec::kMaxTerms; ++t)
      v += s.terms[o][t].coefficient * block[s.terms[o][t].slot];
    out[o] = v;
  }
  // Each computing call uses up one value; once they run out, the linear result stands.
  if (s.sequencePosition<s.sequenceLength&& * outputCount> 0) out[0] = s.sequence[s.sequencePosition++];
  if (number == s.nanCall && *outputCount > 0) out[0] = std::numeric_limits<double>::quiet_NaN();
  if (type == 4 && auxReals && auxParameter) {
    // Rows are outputs: with 3 inputs, output 1 and input 2 land at index 5, written only if
    // auxParameter exceeds 5.
    for (int o = 0; o < *outputCount && o < rec::kMaxOutputs; ++o)
      for (int m = 0; m < *inputCount && m < rec::kMaxInputs; ++m)
        if (o * *inputCount + m < *auxParameter) auxReals[o * *inputCount + m] = s.derivative[o][m];
  }
  // Pokes run last and in order, so they can overwrite outputs. pokeFrom counts from 1, with 0
  // meaning no source: 3 adds block[2].
  for (int p = 0; p < s.pokeCount && p < 8; ++p)
    block[s.pokeSlot[p]] = s.pokeValue[p] + (s.pokeFrom[p] > 0 ? block[s.pokeFrom[p] - 1] : 0.0);
  if (!FailsAt(number)) *ifail = 0;
}

}  // extern "C"
