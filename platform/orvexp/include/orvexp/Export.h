// Export macro of the stand-in host export library.
#pragma once

#include "qvcompat/Platform.h"

#if defined(ORVEXP_BUILD)
#define ORVEXP_API QV_DECL_EXPORT
#else
#define ORVEXP_API QV_DECL_IMPORT
#endif
