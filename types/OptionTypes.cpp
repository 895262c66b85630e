/*
 * Defines the option types; a null valid-set literal still gets its definition.
 */
#include "types/OptionTypes.h"

#define QV_OT QV_DEFINE_OPTION_TYPE
#include "types/OptionTypes.inc"
#undef QV_OT
