/*
 * Expands one table into definitions, each row choosing real or integer.
 */
#include "types/ParameterTypes.h"

#define QV_RPT QV_DEFINE_REAL_PARAMETER_TYPE
#define QV_IPT QV_DEFINE_INTEGER_PARAMETER_TYPE
#include "types/ParameterTypes.inc"
#undef QV_RPT
#undef QV_IPT
