// Reading a host value of uncertain kind (a text, an integer, or a set of
// either, as component-list options are) as an integer, a real or a text.
#pragma once

#include "frame/Export.h"
#include "orvexp/Value.h"

// The first member of a non-empty set, else the single text or integer;
// anything else gives 0, 0.0 or "".
QVMODELS_API int ValueAsInteger(const JTValue& value);
QVMODELS_API double ValueAsReal(const JTValue& value);
// The host's own text (not copied), or the decimal text of an integer in the
// buffer of IntegerToText.
QVMODELS_API const char* ValueAsText(const JTValue& value);
QVMODELS_API int ValueSetSize(const JTValue& value);

// Decimal text of `i` in a static buffer, valid until the next call of this
// or of ValueAsText.
QVMODELS_API const char* IntegerToText(int i);

QVMODELS_API double Square(double x);
