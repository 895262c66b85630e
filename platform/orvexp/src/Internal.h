// Storage shared by the sources of orvexp; never seen by a model library.
#pragma once

#include <string>
#include <vector>

#include "orvexp/Containable.h"
#include "orvexp/Value.h"

namespace orvexp_detail {

// A copy of `text` on orvexp's heap (null reads as ""); free with FreeText.
char* DupText(const char* text);
void FreeText(char* text);

// Whole-text parse of a decimal integer; false when `text` is not one.
bool ParseInt(const char* text, int* out);

// Case-insensitive text equality (null reads as "").
bool SameText(const char* a, const char* b);

}  // namespace orvexp_detail

struct JTValue::Rep {
  unsigned short kind = QV_VT_NONE;
  double real = 0.0;
  int integer = 0;
  std::string text;
  std::vector<std::string> texts;  // members of a set of texts
  std::vector<int> ints;           // members of a set of integers
  // Decimal renderings of `ints`, made when a member is read as text.
  mutable std::vector<std::string> intTexts;
  mutable bool intTextsValid = false;
  mutable std::string rendering;

  void Clear();
  void Changed() { intTextsValid = false; }
};

struct QV_VarParamProp::Rep {
  QV_SetValue value;  // any kind; a QV_SetValue so that sets can be handed out as one
  QV_AssignSource source = QV_SOURCE_NONE;
  int level = 0;
  int ordinal = 0;
  unsigned second = 0;
};
