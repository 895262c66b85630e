// What the host hands a model library when it initialises it: the message
// sink, the solver-options handler and the service object, in a versioned
// record. These are the host's interfaces; their slot order is fixed.
#pragma once

#include <cstdint>

// Receives a library's finished message lines.
class MessageSink {
 public:
  // One finished line, without a line terminator.
  virtual int WriteLine(const char* line) = 0;
  // Called once at the end of every message; the library's formatter returns
  // the result.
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
