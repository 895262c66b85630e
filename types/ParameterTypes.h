// Real- and integer-parameter types.
#pragma once

#include "types/TypeRows.h"

// Both row macros must be defined before the include that expands them.
#define QV_RPT QV_DECLARE_REAL_PARAMETER_TYPE
#define QV_IPT QV_DECLARE_INTEGER_PARAMETER_TYPE
#include "types/ParameterTypes.inc"
#undef QV_RPT
#undef QV_IPT
