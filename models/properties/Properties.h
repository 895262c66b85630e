// Every single-phase and liquid-liquid property model.
#pragma once

#include "models/properties/PropsEntropy.h"
#include "models/properties/PropsLiquid.h"
#include "models/properties/PropsLle.h"
#include "models/properties/PropsLwe.h"
#include "models/properties/PropsVapor.h"
