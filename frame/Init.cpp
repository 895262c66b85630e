#include "frame/Init.h"

#include "qvcompat/Platform.h"

namespace {

// The library's own options handler: asks the handler that was live when it
// was installed, then the fallback its installer gave.
class DummyOptionsHandler : public OptionsHandler {
 public:
  int Request(int code, int* answer, int* pair, char** text) override {
    // A handler never delegates to itself.
    if (previous != nullptr && previous != this) {
      int result = previous->Request(code, answer, pair, text);
      if (result != -1) return result;
    }
    if (fallback != nullptr && fallback != this) return fallback->Request(code, answer, pair, text);
    return -1;
  }

  OptionsHandler* fallback = nullptr;
  OptionsHandler* previous = nullptr;
};

DLLInitializationData g_record = {0, nullptr, nullptr, nullptr};
MessageSink* g_sink = nullptr;
OptionsHandler* g_handler = nullptr;
void* g_service = nullptr;
DummyOptionsHandler g_dummy;

void OnLoad(void* module) { qvcompat::DisableThreadLibraryCalls(module); }

}  // namespace

QV_ON_MODULE_LOAD(OnLoad)

int ZDInitialize(const DLLInitializationData* data) {
  if (data == nullptr) return 0;
  g_service = nullptr;
  switch (data->version) {
    case 1:
      g_sink = data->sink;
      g_handler = data->handler;
      break;
    case 2:
    case 3:
      g_sink = data->sink;
      g_handler = data->handler;
      g_service = data->service;
      break;
    default:
      return 0;
  }
  g_record = *data;
  return 1;
}

DLLInitializationData* GetDLLInitializationData() { return &g_record; }

int RegisterDummyOptionsHandler(OptionsHandler* fallback) {
  OptionsHandler* previous = g_handler;
  // Registering again while the dummy handler is live keeps the handler it
  // stood in front of; it must never become its own previous handler.
  if (previous == &g_dummy) previous = g_dummy.previous;
  bool none_before = g_handler == nullptr;
  g_dummy.previous = previous;
  g_dummy.fallback = fallback;
  g_handler = &g_dummy;
  g_record.handler = &g_dummy;
  if (none_before && g_record.version == 0) g_record.version = 1;
  return none_before ? 1 : 0;
}

namespace qv {

MessageSink* LiveMessageSink() { return g_sink; }
OptionsHandler* LiveOptionsHandler() { return g_handler; }
void* LiveServiceObject() { return g_service; }

}  // namespace qv
