/*
 * Checks the helpers that read a JTValue as an integer, a real or text, whatever kind it holds.
 * One table puts each value through all three conversions, using small builders that make a value
 * of one kind; the other tests cover where the returned text lives, the size of a set, and Square.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/ValueHelpers.h"
#include "orvexp/Value.h"

namespace {

struct ValueCase {
  const char* name;
  JTValue value;
  int integer;
  double real;
  const char* text;
};

JTValue Text(const char* s) {
  JTValue v;
  v.SetText(s);
  return v;
}
JTValue Integer(int i) {
  JTValue v;
  v.SetInteger(i);
  return v;
}
JTValue Real(double x) {
  JTValue v;
  v.SetReal(x);
  return v;
}
JTValue EmptySet(bool of_texts) {
  JTValue v;
  v.SetEmptySet(of_texts);
  return v;
}
JTValue IntegerSet(int first, int last) { return QV_IntSetValue(first, last); }

TEST(ValueHelpersTest, Conversions) {
  // A set answers with its first element, so 4 to 6 gives 4. Text is read up to where its number
  // ends: "  17 kg" gives 17.
  const ValueCase cases[] = {
      {"set of texts", QV_StrSetValue("3\"5\""), 3, 3.0, "3"},
      {"set of integers", IntegerSet(4, 6), 4, 4.0, "4"},
      {"text", Text("2.5e-3"), 2, 2.5e-3, "2.5e-3"},
      {"text with blanks", Text("  17 kg"), 17, 17.0, "  17 kg"},
      {"integer", Integer(12), 12, 12.0, "12"},
      {"negative integer", Integer(-2147483647 - 1), -2147483647 - 1, -2147483648.0, "-2147483648"},
      {"not a number", Text("Rigorous"), 0, 0.0, "Rigorous"},
      {"empty set of texts", EmptySet(true), 0, 0.0, ""},
      {"empty set of integers", EmptySet(false), 0, 0.0, ""},
      {"real", Real(2.5), 0, 0.0, ""},
      {"nothing", JTValue(), 0, 0.0, ""},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueAsInteger(c.value), c.integer);
    EXPECT_DOUBLE_EQ(ValueAsReal(c.value), c.real);
    EXPECT_STREQ(ValueAsText(c.value), c.text);
  }
}

TEST(ValueHelpersTest, TextsAreTheHostsOrTheSharedBuffer) {
  JTValue text = Text("Local");
  // Compares addresses, not characters: text comes back as the value's own pointer.
  EXPECT_EQ(ValueAsText(text), text.String());

  const char* twelve = ValueAsText(Integer(12));
  EXPECT_STREQ(twelve, "12");
  // Both calls write the same buffer, so the earlier pointer now reads "7". A caller must use or
  // copy the text before converting another integer.
  EXPECT_EQ(IntegerToText(7), twelve);
  EXPECT_STREQ(twelve, "7");
}

TEST(ValueHelpersTest, SetSizeAndSquare) {
  EXPECT_EQ(ValueSetSize(QV_StrSetValue("A\"B\"C\"")), 3);
  EXPECT_EQ(ValueSetSize(EmptySet(true)), 0);
  EXPECT_EQ(Square(-3.0), 9.0);
  EXPECT_EQ(Square(1.5), 2.25);
}

}  // namespace
