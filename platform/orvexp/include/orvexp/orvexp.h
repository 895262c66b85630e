// Everything a model library uses of the host.
#pragma once

#include "orvexp/Containable.h"
#include "orvexp/Container.h"
#include "orvexp/Export.h"
#include "orvexp/Matrix.h"
#include "orvexp/Memory.h"
#include "orvexp/Procedure.h"
#include "orvexp/References.h"
#include "orvexp/Value.h"
#include "orvexp/VarParam.h"
