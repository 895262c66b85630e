// Variable types of the library's own ports, models and structures.
#pragma once

#include "types/TypeRows.h"

#define QV_VT QV_DECLARE_VARIABLE_TYPE
#include "types/VariableTypes.inc"
#undef QV_VT
