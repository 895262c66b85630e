// The library's initialisation entry points. The record they take and the
// interfaces in it are the host's (orvexp/Initialization.h).
#pragma once

#include "frame/Export.h"
#include "orvexp/Initialization.h"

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
