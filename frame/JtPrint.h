// The library's message formatter. Every argument after the format is passed
// by address: a 32-bit integer (16-bit under h, 64-bit under I64), a double,
// a character or string, 16-bit ones under l or L, or for %p the pointer
// itself. Finished lines go to the host's message sink, or to standard output
// without one.
#pragma once

#include "frame/Export.h"

QVMODELS_EXTERN_C int JtPrint(int severity, const char* format, ...);

// The test hooks exist only in a build with tests (QV_TEST_HOOKS): a
// shipped library exports neither.
#if defined(QV_TEST_HOOKS)
namespace qv {

// For tests: the next conversion raises an exception inside the formatter,
// which it must catch and report.
QVMODELS_API void JtPrintFailNextConversion();

// For tests: the capacity of the formatter's conversion buffer.
QVMODELS_API unsigned long JtPrintBufferCapacity();

}  // namespace qv
#endif
