#include "frame/Faults.h"

#include <cstdarg>
#include <cstdio>

#include "frame/JtPrint.h"

namespace qv {

namespace {
long g_faults = 0;
}

void ReportFault(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ++g_faults;
  // The text goes in as an argument so that '%' in names cannot be read as
  // conversions.
  JtPrint(-1, "%s", text);
}

long FaultCount() { return g_faults; }

}  // namespace qv
