// Option types: text parameters with a valid set and a default text.
#pragma once

#include "types/TypeRows.h"

#define QV_OT QV_DECLARE_OPTION_TYPE
#include "types/OptionTypes.inc"
#undef QV_OT
