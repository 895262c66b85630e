// What the host hands the library when it initialises it: the message sink,
// the solver-options handler and the service object, in a versioned record.
// The interfaces below are the host's; their slot order is fixed.
#pragma once

#include <cstdint>

#include "frame/Export.h"

// Receives the formatter's finished lines.
class MessageSink {
 public:
  // One finished line, without a line terminator.
  virtual int WriteLine(const char* line) = 0;
  // Called once at the end of every message; JtPrint returns the result.
  virtual int EndMessage(int severity) = 0;

 protected:
  ~MessageSink() = default;
};

// Answers solver-option requests. -1 means "not answered"; any other result
// is an answer.
class OptionsHandler {
 public:
  virtual int Request(int code, int* answer, int* pair, char** text) = 0;

 protected:
  ~OptionsHandler() = default;
};

// The initialisation record: four 32-bit words on the 32-bit target.
struct DLLInitializationData {
  std::int32_t version;     // 1, 2 or 3
  MessageSink* sink;        // may be null
  OptionsHandler* handler;  // may be null
  void* service;            // the host's service object (versions 2 and 3)
};
static_assert(sizeof(void*) != 4 || sizeof(DLLInitializationData) == 16,
              "the host reads the record as four 32-bit words");

// 1 when the record was accepted (version 1 to 3), 0 otherwise.
QVMODELS_EXTERN_C int ZDInitialize(const DLLInitializationData* data);
// The library's copy of the record; one address for the life of the process.
QVMODELS_EXTERN_C DLLInitializationData* GetDLLInitializationData();
// Puts the library's own handler in front of the live one; 1 when no handler
// was live before, else 0.
QVMODELS_EXTERN_C int RegisterDummyOptionsHandler(OptionsHandler* fallback);

namespace qv {

// The live settings (null until the host provides them).
QVMODELS_API MessageSink* LiveMessageSink();
QVMODELS_API OptionsHandler* LiveOptionsHandler();
QVMODELS_API void* LiveServiceObject();

}  // namespace qv
