// Faults the library finds while a protocol operation runs: an unlinked
// reference, a missing array element, a lookup that found nothing. Each is
// reported once through JtPrint and counted; the operation that met it ends
// with a negative result instead of dereferencing a null.
#pragma once

#include "frame/Export.h"

namespace qv {

// Reports a fault (severity -1) and counts it.
QVMODELS_API void ReportFault(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Number of faults reported so far in the process.
QVMODELS_API long FaultCount();

// The result an operation returns when it met a fault.
constexpr int kFaultResult = -2;

}  // namespace qv
