// Moved to identity/; this forwards until every include names the new place.
#pragma once

#include "identity/ModelExports.h"
