// Host values: set algebra, set literals, conversions and iterators.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "orvexp/orvexp.h"

namespace {

std::vector<std::string> Members(const JTValue& set) {
  std::vector<std::string> out;
  for (int i = 0; i < set.SetSize(); ++i) out.emplace_back(set.String(i));
  return out;
}

using Strings = std::vector<std::string>;

struct LiteralCase {
  const char* literal;
  Strings members;
};

TEST(SetLiteral, ParsesMembersTerminatorsAndRanges) {
  const LiteralCase cases[] = {
      {nullptr, {}},
      {"", {}},
      {"No\"Yes\"", {"No", "Yes"}},
      {"Rigorous\"", {"Rigorous"}},
      {"0", {"0"}},  // a trailing member without terminator
      {"A\"B", {"A", "B"}},
      {"1\":4\"", {"1", "2", "3", "4"}},          // range form
      {"3\":3\"", {"3"}},                         // empty range beyond the first
      {"x\":4\"", {"x", ":4"}},                   // ':' after a text is a plain member
      {"Water\"WATER\"Oil\"", {"Water", "Oil"}},  // duplicates compare without case
      {"Molal gamma\"Molality\"", {"Molal gamma", "Molality"}},
  };
  for (const LiteralCase& c : cases) {
    QV_StrSetValue set(c.literal);
    EXPECT_TRUE(set.IsStringSet()) << (c.literal ? c.literal : "(null)");
    EXPECT_EQ(Members(set), c.members) << (c.literal ? c.literal : "(null)");
  }
}

TEST(SetAlgebra, UnionDifferenceIntersectionKeepOrderAndFirstSpelling) {
  struct Case {
    const char* left;
    char op;
    const char* right;
    Strings result;
  };
  const Case cases[] = {
      {"A\"B\"", '+', "b\"C\"", {"A", "B", "C"}},
      {"A\"B\"C\"", '-', "c\"A\"", {"B"}},
      {"A\"B\"C\"D\"", '*', "d\"x\"b\"", {"B", "D"}},  // the left operand's order
      {"A\"B\"", '*', nullptr, {}},
      {nullptr, '+', "A\"", {"A"}},
  };
  for (const Case& c : cases) {
    QV_StrSetValue left(c.left);
    QV_StrSetValue right(c.right);
    if (c.op == '+') left += right;
    if (c.op == '-') left -= right;
    if (c.op == '*') left *= right;
    EXPECT_EQ(Members(left), c.result) << c.op;
  }
}

TEST(SetAlgebra, ScalarsActAsOneMemberSets) {
  QV_StrSetValue set("A\"");
  set += "B";
  set += "a";  // already there
  EXPECT_EQ(Members(set), (Strings{"A", "B"}));

  JTValue scalar;
  scalar.SetText("X");
  scalar += "Y";
  EXPECT_TRUE(scalar.IsStringSet());
  EXPECT_EQ(Members(scalar), (Strings{"X", "Y"}));

  JTValue one;
  one.SetText("B");
  set *= one;
  EXPECT_EQ(Members(set), (Strings{"B"}));

  JTValue none;
  none += 7;  // nothing becomes a set of integers
  EXPECT_EQ(none.ValueType(), QV_VT_INTSET);
  EXPECT_EQ(none.Integer(0), 7);
}

TEST(SetAlgebra, UntypedSetTakesTheKindOfItsFirstMember) {
  QV_SetValue keys(static_cast<unsigned short>(QV_VT_SET));
  EXPECT_EQ(keys.SetSize(), 0);
  QV_StrSetValue zero("0");
  zero += keys;
  EXPECT_EQ(Members(zero), (Strings{"0"}));
  keys += "Water";
  EXPECT_TRUE(keys.IsStringSet());
}

TEST(SetValues, IntegerRangesAndTheirTextForm) {
  QV_IntSetValue range(1, 4);
  EXPECT_EQ(range.ValueType(), QV_VT_INTSET);
  EXPECT_EQ(range.SetSize(), 4);
  EXPECT_EQ(range.Integer(3), 4);
  EXPECT_STREQ(range.String(1), "2");
  EXPECT_TRUE(range.Contains("3"));
  EXPECT_EQ(QV_IntSetValue(1, 0).SetSize(), 0);
  EXPECT_EQ(QV_IntSetValue(INT_MAX - 1, INT_MAX).SetSize(), 2);  // no overflow at the top

  QV_StrSetValue texts(range);
  EXPECT_TRUE(texts.IsStringSet());
  EXPECT_EQ(Members(texts), (Strings{"1", "2", "3", "4"}));
}

TEST(SetValues, EqualityIgnoresOrder) {
  EXPECT_TRUE(QV_StrSetValue("A\"B\"").Equals(QV_StrSetValue("B\"A\"")));
  EXPECT_FALSE(QV_StrSetValue("A\"B\"").Equals(QV_StrSetValue("A\"")));
  EXPECT_FALSE(QV_StrSetValue("1\"").Equals(QV_IntSetValue(1, 1)));  // different kinds
}

// Past a few members a set is searched through an index, kept as members
// are appended: the same answers as a member-by-member search, and a set of
// n members built and searched in about n.
TEST(SetValues, LargeSetsAnswerAsSmallOnesDo) {
  JTValue texts;
  texts.SetEmptySet(true);
  for (const char* member : {"Water", "07", "Oil", "7", "A", "B", "C", "D", "E"}) texts += member;
  EXPECT_EQ(texts.SetSize(), 9);
  texts += "WATER";  // already there, without regard to case
  EXPECT_EQ(texts.SetSize(), 9);
  EXPECT_EQ(texts.IndexOf("oil"), 2);
  EXPECT_EQ(texts.IndexOf(7), 1);  // the first text that is the integer
  EXPECT_EQ(texts.IndexOf("x"), -1);
  texts -= QV_StrSetValue("water\"");
  EXPECT_EQ(texts.IndexOf("Oil"), 1);  // positions after a change are made anew
  texts += "F";
  EXPECT_EQ(texts.IndexOf("f"), 8);

  QV_IntSetValue ints(1, 20);
  EXPECT_EQ(ints.IndexOf("12"), 11);
  EXPECT_EQ(ints.IndexOf(20), 19);
  EXPECT_EQ(ints.IndexOf("twelve"), -1);
  EXPECT_STREQ(ints.String(19), "20");
  ints += 21;  // the text forms grow with the set
  EXPECT_STREQ(ints.String(20), "21");

  // A member-by-member search would take minutes here.
  const int n = 200000;
  JTValue many;
  many.SetEmptySet(true);
  for (int i = 0; i < n; ++i) many += ("m" + std::to_string(i)).c_str();
  int found = 0;
  for (int i = 0; i < n; ++i) found += many.IndexOf(("M" + std::to_string(i)).c_str()) == i;
  EXPECT_EQ(found, n);
}

// What keeps positions derived from a set (an array's elements) trusts the
// stamp: every change moves it, reads and searches do not, and a copy or a
// value rebuilt with the same members never shares it.
TEST(SetValues, ContentStampMovesWithEveryChange) {
  JTValue set = QV_StrSetValue("A\"B\"C\"D\"E\"F\"G\"H\"I\"");
  const auto change = [&set](const char* what, void (*edit)(JTValue&)) {
    const unsigned long long before = set.ContentStamp();
    edit(set);
    EXPECT_NE(set.ContentStamp(), before) << what;
  };
  const unsigned long long start = set.ContentStamp();
  EXPECT_EQ(set.IndexOf("e"), 4);  // makes the index
  EXPECT_STREQ(set.String(2), "C");
  EXPECT_EQ(set.ContentStamp(), start);
  change("append", [](JTValue& v) { v += "J"; });
  change("difference", [](JTValue& v) { v -= QV_StrSetValue("A\""); });
  change("intersection", [](JTValue& v) { v *= QV_StrSetValue("C\"B\"D\""); });
  change("assignment", [](JTValue& v) { v = QV_StrSetValue("D\"B\"C\""); });
  change("scalar", [](JTValue& v) { v.SetText("B"); });
  change("empty", [](JTValue& v) { v.SetEmptySet(false); });
  JTValue copy(set);
  EXPECT_NE(copy.ContentStamp(), set.ContentStamp());
  EXPECT_NE(QV_IntSetValue(1, 3).ContentStamp(), QV_IntSetValue(1, 3).ContentStamp());
}

// A value counts its stamps through a block of its own: past the block's
// end (about a million writes) it takes a new one, and its stamps keep
// rising and never meet another value's, also one made after it.
TEST(SetValues, ContentStampsStayUniquePastTheirBlock) {
  JTValue a, b;
  b.SetReal(1.0);
  unsigned long long last = a.ContentStamp();
  bool rising = true, apart = true;
  for (int i = 0; i < (1 << 20) + 2; ++i) {
    a.SetReal(i);
    const unsigned long long now = a.ContentStamp();
    rising = rising && now > last;
    apart = apart && now != b.ContentStamp();
    last = now;
    if (i == 1 << 19) b.SetReal(2.0);  // b counts in its block meanwhile
  }
  EXPECT_TRUE(rising);
  EXPECT_TRUE(apart);
  JTValue later;
  EXPECT_NE(later.ContentStamp(), a.ContentStamp());
  EXPECT_NE(later.ContentStamp(), b.ContentStamp());
}

// A range past QV_LARGEST_SET members is refused, and the host counts it.
TEST(SetValues, RangesPastTheLimitAreRefused) {
  const long before = QV_Host::Instance().SizeRefusals();
  EXPECT_EQ(QV_IntSetValue(1, QV_LARGEST_SET).SetSize(), QV_LARGEST_SET);
  EXPECT_EQ(QV_Host::Instance().SizeRefusals(), before);
  EXPECT_EQ(QV_IntSetValue(1, QV_LARGEST_SET + 1).SetSize(), 0);
  EXPECT_EQ(QV_IntSetValue(INT_MIN, INT_MAX).SetSize(), 0);
  const std::string literal = "1\":" + std::to_string(QV_LARGEST_SET + 1) + "\"";
  EXPECT_EQ(QV_StrSetValue(literal.c_str()).SetSize(), 0);
  EXPECT_EQ(QV_Host::Instance().SizeRefusals(), before + 3);
}

TEST(Scalars, ConvertWhereSensible) {
  JTValue v;
  v.SetReal(2.9);
  EXPECT_EQ(v.Integer(), 2);
  EXPECT_STREQ(v.String(), "");
  v.SetReal(1e300);
  EXPECT_EQ(v.Integer(), INT_MAX);  // clamped, not undefined
  v.SetInteger(12);
  EXPECT_DOUBLE_EQ(v.Real(), 12.0);
  EXPECT_STREQ(v.ToText(), "12");
  v.SetText("Local");
  EXPECT_DOUBLE_EQ(v.Real(), 0.0);
  EXPECT_STREQ(v.String(), "Local");
  v.SetSpec(QV_SPEC_FIXED);
  EXPECT_EQ(v.Spec(), QV_SPEC_FIXED);
  EXPECT_STREQ(QV_StrSetValue("Water\"Methanol\"").ToText(), "{Water, Methanol}");
}

// A value holds texts and members in a record made only when it first needs
// one: every value, with or without it, must read, copy and assign alike,
// and an assignment must leave none of what the target held before.
TEST(Values, ReadCopyAndAssignAlikeWhateverTheyHeld) {
  JTValue text, real, none, emptyText;
  text.SetText("Water");
  real.SetReal(2.5);
  emptyText.SetText("");
  const QV_SetValue emptyTexts;
  const QV_SetValue emptyInts(QV_VT_INTSET);
  const QV_StrSetValue full("A\"B\"");
  const std::vector<const JTValue*> sources{&text, &real, &none, &emptyText, &emptyTexts, &emptyInts, &full};
  for (const JTValue* from : sources) {
    const std::string shown = from->ToText();
    // A fresh copy, and every kind of value overwritten by an assignment.
    JTValue copy(*from);
    EXPECT_TRUE(copy.Equals(*from)) << shown;
    EXPECT_EQ(copy.ValueType(), from->ValueType()) << shown;
    for (const JTValue* before : sources) {
      JTValue target(*before);
      target = *from;
      EXPECT_TRUE(target.Equals(*from)) << before->ToText() << " <- " << shown;
      EXPECT_STREQ(target.ToText(), shown.c_str()) << before->ToText() << " <- " << shown;
      EXPECT_EQ(target.SetSize(), from->SetSize()) << before->ToText() << " <- " << shown;
      EXPECT_STREQ(target.String(), from->String()) << before->ToText() << " <- " << shown;
    }
  }
  // An empty set read, searched and grown; a text set cleared to a number.
  QV_SetValue set(emptyInts);
  EXPECT_EQ(set.IndexOf(3), -1);
  EXPECT_STREQ(set.String(0), "");
  set += 3;
  EXPECT_EQ(Members(set), Strings({"3"}));
  EXPECT_EQ(Members(QV_SetValue(none)), Strings{});
  EXPECT_TRUE(QV_SetValue(none).IsStringSet());
  JTValue cleared(full);
  cleared.SetReal(1.0);
  EXPECT_EQ(cleared.SetSize(), 0);
  cleared += "X";
  EXPECT_EQ(Members(cleared), Strings({"1", "X"}));
}

TEST(Values, CarryTheirTag) {
  QV_Value v(QV_StrSetValue("A\""), 7u, 3, 21);
  EXPECT_EQ(v.Second(), 7u);
  EXPECT_EQ(v.Level(), 3);
  EXPECT_EQ(v.Ordinal(), 21);
  v.ResetValue(0.5);
  EXPECT_DOUBLE_EQ(v.Real(), 0.5);
  EXPECT_EQ(v.Ordinal(), 21);
  QV_Value copy(v);
  EXPECT_EQ(copy.Level(), 3);
}

TEST(Concat, JoinsAndCopies) {
  QV_Concat a("P", "_INTERVALS");
  EXPECT_STREQ(a, "P_INTERVALS");
  QV_Concat b(nullptr, "x");
  b = a;
  EXPECT_STREQ(b.c_str(), "P_INTERVALS");
  EXPECT_NE(b.c_str(), a.c_str());
}

TEST(SetIter, WalksACopyOfTheSet) {
  QV_StrSetValue set("A\"B\"");
  QV_StringSetIter it(set);
  set += "C";  // the iterator keeps its copy
  std::vector<std::string> seen;
  EXPECT_EQ(it.Position(), -1);
  while (it.Next()) seen.emplace_back(it.v());
  EXPECT_EQ(seen, (Strings{"A", "B"}));
  EXPECT_FALSE(it.Next());
  it.Reset();
  ASSERT_TRUE(it.Next());
  EXPECT_STREQ(it.String(), "A");

  QV_IntegerSetIter ints{QV_IntSetValue(5, 6)};
  ASSERT_TRUE(ints.Next());
  EXPECT_EQ(ints.v(), 5);
  EXPECT_EQ(ints.Elements(), 2);

  // A single value walks as the one-member set it converts to.
  JTValue text, number;
  text.SetText("Water");
  number.SetInteger(7);
  QV_StringSetIter one(text);
  QV_IntegerSetIter seven(number);
  EXPECT_EQ(one.Elements(), 1);
  ASSERT_TRUE(one.Next());
  EXPECT_STREQ(one.v(), "Water");
  EXPECT_FALSE(one.Next());
  ASSERT_TRUE(seven.Next());
  EXPECT_EQ(seven.v(), 7);
  EXPECT_FALSE(seven.Next());
}

}  // namespace
