// Every variable, parameter and option type of the library.
#pragma once

#include "types/CatalogTypes.h"
#include "types/OptionTypes.h"
#include "types/ParameterTypes.h"
#include "types/VariableTypes.h"
