/*
 * Reduces a host value to one Scalar through Pick and then converts that to an integer, real or
 * text, so the rules for sets and null texts sit in one place. The text of an integer is written
 * to a single static buffer shared by all callers.
 */
#include "frame/ValueHelpers.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned short kSetBit = 8;
constexpr unsigned short kTextMask = 5;
constexpr unsigned short kText = 5;
constexpr unsigned short kInteger = 2;

// What a value holds for conversion: a text, an integer, or nothing.
struct Scalar {
  enum Kind { kNone, kIsText, kIsInteger } kind = kNone;
  const char* text = nullptr;
  int integer = 0;
};

Scalar Pick(const JTValue& value) {
  Scalar s;
  unsigned short code = value.ValueType();
  // An empty set also fails the exact comparisons below, because its code still carries the set
  // bit, so it stays kNone and gives the defaults.
  if ((code & kSetBit) != 0 && value.SetSize() > 0) {
    // Code 13 (8 + 5) is read as text; code 10 (8 + 2) shares no bit with the mask and is read as
    // an integer.
    if ((code & kTextMask) != 0) {
      s.kind = Scalar::kIsText;
      s.text = value.String(0);
    } else {
      s.kind = Scalar::kIsInteger;
      s.integer = value.Integer(0);
    }
  } else if (code == kText) {
    s.kind = Scalar::kIsText;
    s.text = value.String();
  } else if (code == kInteger) {
    s.kind = Scalar::kIsInteger;
    s.integer = value.Integer();
  }
  // A host that hands out a null text gets the defaults, not a crash.
  if (s.kind == Scalar::kIsText && s.text == nullptr) s.kind = Scalar::kNone;
  return s;
}

// A 32-bit int needs at most 12 bytes: "-2147483648" and its NUL.
char g_integer_text[16];
const char g_empty_text[] = "";

}  // namespace

int ValueAsInteger(const JTValue& value) {
  Scalar s = Pick(value);
  // Parsing stops at the first character that does not fit: "12ab" gives 12, "ab" gives 0.
  if (s.kind == Scalar::kIsText) return std::atoi(s.text);
  if (s.kind == Scalar::kIsInteger) return s.integer;
  return 0;
}

double ValueAsReal(const JTValue& value) {
  Scalar s = Pick(value);
  if (s.kind == Scalar::kIsText) return std::atof(s.text);
  if (s.kind == Scalar::kIsInteger) return static_cast<double>(s.integer);
  return 0.0;
}

const char* ValueAsText(const JTValue& value) {
  Scalar s = Pick(value);
  if (s.kind == Scalar::kIsText) return s.text;
  if (s.kind == Scalar::kIsInteger) return IntegerToText(s.integer);
  return g_empty_text;
}

int ValueSetSize(const JTValue& value) { return value.SetSize(); }

const char* IntegerToText(int i) {
  std::snprintf(g_integer_text, sizeof g_integer_text, "%d", i);
  return g_integer_text;
}

double Square(double x) { return x * x; }
