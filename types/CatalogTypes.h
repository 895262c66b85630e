// The exported catalogue of variable types; several narrow the types of
// types/VariableTypes.h.
#pragma once

#include "types/TypeRows.h"
#include "types/VariableTypes.h"

#define QV_VT QV_DECLARE_VARIABLE_TYPE
#include "types/CatalogTypes.inc"
#undef QV_VT
