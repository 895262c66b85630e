/*
 * Holds the single out-of-line definitions behind the class declarations in the header.
 */
#include "types/VariableTypes.h"

#define QV_VT QV_DEFINE_VARIABLE_TYPE
#include "types/VariableTypes.inc"
#undef QV_VT
