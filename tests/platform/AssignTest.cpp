// Assignment arbitration and type initialisation of the host root types.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "orvexp/Host.h"
#include "orvexp/orvexp.h"
#include "stemvale/Stemvale.h"

namespace {

// A variable type as a model library declares one: it narrows the root and
// initialises itself once its own defaults are in place.
class Temperature : public QV_REALVARIABLE {
 public:
  // The root is given false so that it does not initialise: inside a base class constructor,
  // virtual calls still reach the base's own QV_Default methods, so the overrides below would be
  // missed. The constructor body runs once this class is in place, and a class derived from this
  // one passes reg as false to put the step off once more.
  explicit Temperature(bool reg = true) : QV_REALVARIABLE(false) {
    if (reg) InitializeSystemAttributes();
  }
  const QV_Value* QV_DefaultVALUE() const override {
    // A function-local static is built once and lives until the program ends, so the pointer stays
    // good for every object of the type. Callers must not delete it.
    static const QV_Value value(25.0);
    return &value;
  }
  const QV_Value* QV_DefaultLOWER() const override {
    static const QV_Value value(-246.0);
    return &value;
  }
  const QV_Value* QV_DefaultUPPER() const override {
    static const QV_Value value(5000.0);
    return &value;
  }
  const QV_Value* QV_DefaultPHYSICALQUANTITY() const override {
    static const QV_Value value("Temperature");
    return &value;
  }
  const QV_Value* QV_DefaultBASEUOMNAME() const override {
    static const QV_Value value("C");
    return &value;
  }
};

// Narrows Temperature and overrides only VALUE.
class Warm : public Temperature {
 public:
  // Temperature gets false as well, so the one initialisation runs here, where QV_DefaultVALUE
  // already resolves to Warm's override. With true, Temperature's constructor would initialise
  // first and see 25 instead of 60.
  explicit Warm(bool reg = true) : Temperature(false) {
    if (reg) InitializeSystemAttributes();
  }
  const QV_Value* QV_DefaultVALUE() const override {
    static const QV_Value value(60.0);
    return &value;
  }
};

class PropertyMode : public QV_STRINGPARAMETER {
 public:
  explicit PropertyMode(bool reg = true) : QV_STRINGPARAMETER(false) {
    if (reg) InitializeSystemAttributes();
  }
  const QV_Value* QV_DefaultVALUE() const override {
    static const QV_Value value("Rigorous");
    return &value;
  }
  const QV_Value* QV_DefaultVALID() const override {
    // In the text form of a set a double quote ends each member, so this is a set with the single
    // member Rigorous. It has to be declared before the value that is built from it.
    static const QV_StrSetValue valid("Rigorous\"");
    static const QV_Value value(valid);
    return &value;
  }
};

class YesNo : public QV_STRINGPARAMETER {
 public:
  explicit YesNo(bool reg = true) : QV_STRINGPARAMETER(false) {
    if (reg) InitializeSystemAttributes();
  }
  const QV_Value* QV_DefaultVALUE() const override {
    static const QV_Value value("Yes");
    return &value;
  }
  const QV_Value* QV_DefaultVALID() const override {
    // Two members, each ended by its quote; the set prints as {No, Yes}. The default, Yes, is one
    // of them.
    static const QV_StrSetValue valid("No\"Yes\"");
    static const QV_Value value(valid);
    return &value;
  }
};

// Defaults that an attribute takes only after conversion, or refuses.
class TextBound : public QV_REALVARIABLE {
 public:
  explicit TextBound(bool reg = true) : QV_REALVARIABLE(false) {
    if (reg) InitializeSystemAttributes();
  }
  const QV_Value* QV_DefaultLOWER() const override {
    // A text cannot serve as a real bound, so LOWER refuses it and keeps QV_SOURCE_NONE as its
    // source. The row for this type checks that a user's -1e38 is then taken, although it lies
    // below the root type's own -1e37.
    static const QV_Value value("low");
    return &value;
  }
};
class OneChoice : public QV_STRINGPARAMETER {
 public:
  explicit OneChoice(bool reg = true) : QV_STRINGPARAMETER(false) {
    if (reg) InitializeSystemAttributes();
  }
  const QV_Value* QV_DefaultVALID() const override {
    // A plain text, not a set: VALID converts it to the one-member set {Only}. The user's text
    // only, in lower case, still matches it.
    static const QV_Value value("Only");
    return &value;
  }
};

// The host is a single instance shared by all tests in the process and keeps state such as its
// messages. Resetting it before and after each test keeps one test's leftovers out of the next.
class AssignTest : public ::testing::Test {
 protected:
  void SetUp() override { QV_Host::Instance().Reset(); }
  void TearDown() override { QV_Host::Instance().Reset(); }
};

TEST_F(AssignTest, InitialisationReadsTheMostDerivedDefaults) {
  Warm warm;
  EXPECT_TRUE(warm.IsInitialized());
  // VALUE comes from Warm itself, while the bounds, quantity and unit checked below fall through
  // to Temperature's overrides.
  EXPECT_DOUBLE_EQ(warm.v(), 60.0);
  EXPECT_DOUBLE_EQ(warm.QV_LOWERValue(), -246.0);
  EXPECT_DOUBLE_EQ(warm.QV_UPPERValue(), 5000.0);
  EXPECT_STREQ(warm.PhysicalQuantity(), "Temperature");
  EXPECT_STREQ(warm.BaseUnit(), "C");
  EXPECT_EQ(warm.CurrSpec(), QV_SPEC_FREE);
  EXPECT_EQ(warm.Source(), QV_SOURCE_TYPE);
  EXPECT_TRUE(warm.IsDefaultAssignment());
  EXPECT_TRUE(warm.IsSolverVariable());

  // With reg false no class in the chain initialises, so the object exists but no source has been
  // recorded for its value.
  Warm bare(false);
  EXPECT_FALSE(bare.IsInitialized());
  EXPECT_EQ(bare.Source(), QV_SOURCE_NONE);
}

TEST_F(AssignTest, RootTypesAnswerTheirOwnDefaults) {
  QV_REALVARIABLE x;
  EXPECT_DOUBLE_EQ(x.v(), 0.0);
  EXPECT_DOUBLE_EQ(x.QV_LOWERValue(), -1e37);
  EXPECT_DOUBLE_EQ(x.Scale(), 1.0);
  EXPECT_STREQ(x.PhysicalQuantity(), "");
  EXPECT_EQ(x.Column(), -1);
  QV_INTEGERPARAMETER n;
  EXPECT_EQ(n.Value().ValueType(), QV_VT_INTEGER);
  // The comparison is exact: a double holds every 32-bit integer without rounding, INT_MIN
  // included.
  EXPECT_DOUBLE_EQ(n.QV_LOWERValue(), static_cast<double>(INT_MIN));
  QV_STRINGPARAMETER s;
  EXPECT_STREQ(s.v(), "");
  EXPECT_EQ(s.QV_VALIDValue().SetSize(), 0);
  QV_LOGICALPARAMETER flag;
  EXPECT_FALSE(flag.v());
  QV_INTEGERSET ints;
  EXPECT_EQ(ints.v().ValueType(), QV_VT_INTSET);
  EXPECT_STREQ(QV_REALVARIABLE::QV_ContainerId(), "RealVariable");
  EXPECT_STREQ(QV_STRINGPARAMETER::QV_ContainerId(), "StringParameter");
  QV_LENGTHPARAMETER length;
  EXPECT_STREQ(length.PhysicalQuantity(), "Length");
  EXPECT_STREQ(length.BaseUnit(), "m");
  EXPECT_DOUBLE_EQ(length.QV_UPPERValue(), 1e30);
}

// A variable holds its type's defaults without its attributes until one is
// asked for: it answers the same before and after, as a variable whose
// attributes were asked for at once does, and so do its copies.
struct DefaultsRow {
  const char* what;
  // Both functions return a new object that the caller owns; the test puts each one straight into
  // a unique_ptr.
  std::function<QV_VarParam*()> make;
  std::function<QV_VarParam*(const QV_VarParam&)> copy;
  JTValue probe;  // a user's value, which the defaults take or refuse
  bool taken;
  const char* valid;
  QV_AssignSource lower;  // where LOWER's value comes from
};
template <class T>
DefaultsRow Defaults(const char* what, const JTValue& probe, bool taken, const char* valid, QV_AssignSource lower) {
  // The lambdas carry T inside them, so rows for different types fit in one table behind the
  // common base. The cast in the copy function is valid only for an object of this row's own type,
  // so a row must never be handed a variable made by another row.
  return {what,
          [] { return new T(); },
          [](const QV_VarParam& v) { return new T(static_cast<const T&>(v)); },
          probe,
          taken,
          valid,
          lower};
}

// Four variables of each type are compared: one left alone, one whose attributes are asked for at
// once, and a copy and an assignment taken from the first. Their answers must agree before the
// attributes are made, and the first must give the same answers once more afterwards.
TEST_F(AssignTest, TypeDefaultsAnswerAlikeBeforeTheAttributesAreMade) {
  JTValue below, yes, maybe, only, huge;
  // Just outside Temperature's lower bound of -246, so the type's default bound has to refuse it.
  below.SetReal(-247.0);
  yes.SetText("yes");
  maybe.SetText("maybe");
  only.SetText("only");
  huge.SetReal(-1e38);
  const DefaultsRow rows[] = {
      Defaults<Temperature>("bounds of a type", below, false, "{}", QV_SOURCE_TYPE),
      Defaults<QV_INTEGERPARAMETER>("bounds of a root type", QV_Value(7), true, "{}", QV_SOURCE_TYPE),
      Defaults<YesNo>("a valid set", yes, true, "{No, Yes}", QV_SOURCE_NONE),
      Defaults<YesNo>("a valid set refusing", maybe, false, "{No, Yes}", QV_SOURCE_NONE),
      Defaults<QV_STRINGSET>("no defaults", QV_StrSetValue("a\""), true, "{}", QV_SOURCE_NONE),
      Defaults<TextBound>("a bound of the wrong kind", huge, true, "{}", QV_SOURCE_NONE),
      Defaults<OneChoice>("a valid text", only, true, "{Only}", QV_SOURCE_NONE),
  };
  for (const DefaultsRow& row : rows) {
    // What a variable answers in place, and a user's value given to a copy.
    auto answers = [&](const QV_VarParam& v) {
      // The probe goes to a copy, because a value that is taken would change v and spoil the later
      // comparisons.
      std::unique_ptr<QV_VarParam> copy(row.copy(v));
      const int taken = copy->AssignUser(row.probe);
      return std::to_string(v.CurrSpec()) + " " + std::to_string(v.QV_LOWERValue()) + " " +
             std::to_string(v.QV_UPPERValue()) + " " + v.QV_VALIDValue().ToText() + " " + v.PhysicalQuantity() + " " +
             std::to_string(v.Scale()) + " / " + std::to_string(taken) + " " + copy->Value().ToText();
    };
    std::unique_ptr<QV_VarParam> lazy(row.make()), eager(row.make());
    // These calls are made for their effect: they bring the attributes into being. The returned
    // properties are not needed.
    eager->SPEC();
    eager->VALID();
    // The copy and the assignment must be taken before anything asks lazy for its attributes;
    // otherwise they would no longer cover a source that holds only its type's defaults.
    std::unique_ptr<QV_VarParam> copied(row.copy(*lazy)), assigned(row.make());
    *assigned = *lazy;
    const std::string before = answers(*lazy);
    // AssignUser returns 0 when it takes the value and a negative number when it refuses. The
    // answer text puts that status right after the slash, so a taken value shows up as " / 0 ".
    EXPECT_EQ(before.find(" / 0 ") != std::string::npos, row.taken) << row.what << ": " << before;
    EXPECT_STREQ(lazy->QV_VALIDValue().ToText(), row.valid) << row.what;
    for (const QV_VarParam* v : {eager.get(), copied.get(), assigned.get()}) EXPECT_EQ(answers(*v), before) << row.what;
    // The attributes, made now, hold the defaults as the type gave them.
    for (const QV_VarParam* v : {lazy.get(), eager.get(), copied.get(), assigned.get()}) {
      // Asking for SPEC, LOWER, UPPER and VALID makes the attributes, so everything that needs
      // them unmade has to come before this loop.
      EXPECT_EQ(v->SPEC().Value().Spec(), v->CurrSpec()) << row.what;
      EXPECT_EQ(v->LOWER().Value().Real(), v->QV_LOWERValue()) << row.what;
      EXPECT_EQ(v->UPPER().Value().Real(), v->QV_UPPERValue()) << row.what;
      EXPECT_EQ(v->LOWER().Source(), row.lower) << row.what;
      EXPECT_STREQ(v->VALID().Value().ToText(), row.valid) << row.what;
    }
    // Asked again now that the attributes exist, the variable must build the same text as before,
    // character for character.
    EXPECT_EQ(answers(*lazy), before) << row.what;
  }
  // Assigned from another type, a variable takes its defaults.
  QV_REALVARIABLE plain;
  // The source is a temporary that is gone at the end of the statement, so the checks below also
  // show that plain does not depend on it afterwards.
  plain = Temperature();
  EXPECT_DOUBLE_EQ(plain.QV_LOWERValue(), -246.0);
  EXPECT_DOUBLE_EQ(plain.LOWER().Value().Real(), -246.0);
  EXPECT_STREQ(plain.BaseUnit(), "C");
}

TEST_F(AssignTest, StatementsArbitrateByLevel) {
  Temperature t;
  // The last two arguments are the statement's level and ordinal; sameLevel below passes 2 and 7,
  // and both come back from SourceLevel and SourceOrdinal.
  QV_Value lowLevel(40.0, 0u, 1, 3);
  QV_Value highLevel(50.0, 0u, 2, 1);
  EXPECT_EQ(t.Assign(&highLevel), 0);
  EXPECT_LT(t.Assign(&lowLevel), 0);  // a lower level does not override
  EXPECT_DOUBLE_EQ(t.v(), 50.0);
  QV_Value sameLevel(55.0, 0u, 2, 7);
  EXPECT_EQ(t.Assign(&sameLevel), 0);  // at equal level the later statement wins
  EXPECT_DOUBLE_EQ(t.v(), 55.0);
  EXPECT_EQ(t.Source(), QV_SOURCE_MODEL);
  EXPECT_EQ(t.SourceLevel(), 2);
  EXPECT_EQ(t.SourceOrdinal(), 7);
  // Default here means not specified by the user: it stays true after a model statement and turns
  // false only after AssignUser has taken a value.
  EXPECT_TRUE(t.IsDefaultAssignment());
  // A null statement is reported as a refusal with a negative status.
  EXPECT_LT(t.Assign(nullptr), 0);
}

TEST_F(AssignTest, UserSpecificationWinsAndIsChecked) {
  Temperature t;
  JTValue tooHot;
  // Above Temperature's upper bound of 5000. The refusal must leave exactly one message with the
  // host and the type's default of 25 in place.
  tooHot.SetReal(6000.0);
  int before = QV_Host::Instance().MessageCount();
  EXPECT_LT(t.AssignUser(tooHot), 0);
  EXPECT_EQ(QV_Host::Instance().MessageCount(), before + 1);
  EXPECT_DOUBLE_EQ(t.v(), 25.0);

  JTValue fine;
  fine.SetInteger(100);  // an integer is taken by a real property
  EXPECT_EQ(t.AssignUser(fine), 0);
  EXPECT_EQ(t.Source(), QV_SOURCE_USER);
  EXPECT_FALSE(t.IsDefaultAssignment());
  // Even level 99 loses to the user: levels settle only which statement wins over another, so the
  // 100 stays.
  QV_Value statement(30.0, 0u, 99, 1);
  EXPECT_LT(t.Assign(&statement), 0);
  EXPECT_DOUBLE_EQ(t.v(), 100.0);

  YesNo option;
  JTValue text;
  text.SetText("maybe");
  EXPECT_LT(option.AssignUser(text), 0);
  text.SetText("no");
  EXPECT_EQ(option.AssignUser(text), 0);
  EXPECT_STREQ(option.v(), "No");  // stored in the valid set's spelling
  // Comparison with a text is sensitive to case, unlike the match against the valid set: the user
  // typed no, the set's No was stored, and only No compares equal.
  EXPECT_TRUE("No" == option);
  EXPECT_TRUE("no" != option);

  QV_STRINGPARAMETER free;
  text.SetText("anything");
  EXPECT_EQ(free.AssignUser(text), 0);  // an empty valid set accepts any text

  JTValue wrongKind;
  wrongKind.SetText("hot");
  EXPECT_LT(t.AssignUser(wrongKind), 0);
}

TEST_F(AssignTest, StatementsAreNotCheckedAgainstTheValidSet) {
  PropertyMode mode;
  // Local is not in PropertyMode's valid set, whose only member is Rigorous, yet the statement is
  // taken. The set restrains what a user enters through AssignUser.
  QV_Value local("Local", 0u, 1, 2);
  EXPECT_EQ(mode.Assign(&local), 0);
  EXPECT_TRUE("Local" == mode);
}

TEST_F(AssignTest, CalculatedWritesKeepTheRecordAndSpareFixedVariables) {
  Temperature t;
  QV_Value fix(QV_SPEC_FIXED, 0u, 1, 1);
  QV_Value value(80.0, 0u, 1, 2);
  t.Assign(&value);
  ASSERT_TRUE(t.IsSolverVariable());
  // A calculated write replaces the number but not the record: the source stays the model
  // statement with ordinal 2, although the value is now 81 and no longer its 80.
  EXPECT_TRUE(t.SetCurrentValue(81.0));
  EXPECT_DOUBLE_EQ(t.v(), 81.0);
  EXPECT_EQ(t.Source(), QV_SOURCE_MODEL);
  EXPECT_EQ(t.SourceOrdinal(), 2);

  EXPECT_EQ(t.SPEC().Assign(&fix), 0);
  EXPECT_TRUE(t.IsFixed());
  EXPECT_FALSE(t.IsSolverVariable());
  EXPECT_FALSE(t.SetCurrentValue(90.0));
  // The tag marks the value as calculated. Its level 5 is above the level 1 of the statement that
  // set t, so the refusal comes from the variable being fixed and not from arbitration.
  QV_Value calculated(91.0, QV_CALCULATED_TAG, 5, 0);
  EXPECT_LT(t.Assign(&calculated), 0);
  EXPECT_DOUBLE_EQ(t.v(), 81.0);

  // Parameters are never fixed: a calculation may always write them.
  QV_REALPARAMETER p;
  QV_Value user(3.0);
  ASSERT_EQ(p.AssignUser(user), 0);
  // A statement could not replace a user's value, but a calculated one does: p goes from 3 to 91
  // while its source remains the user.
  EXPECT_EQ(p.Assign(&calculated), 0);
  EXPECT_DOUBLE_EQ(p.v(), 91.0);
  EXPECT_EQ(p.Source(), QV_SOURCE_USER);
}

// A variable answers its SPEC and bounds from copies kept beside
// its value: every way SPEC, LOWER and UPPER are written, and copying or
// assigning the variable, must leave those answers equal to the properties.
TEST_F(AssignTest, SpecAndBoundsFollowEveryWriteOfTheirProperties) {
  // Each pair sets the quick answer kept in the variable against the property it mirrors. The
  // comparison is exact because the two must hold the same number, not merely a close one.
  auto agree = [](const QV_VarParam& v, const char* step) {
    EXPECT_EQ(v.CurrSpec(), v.SPEC().Value().Spec()) << step;
    EXPECT_EQ(v.QV_LOWERValue(), v.LOWER().Value().Real()) << step;
    EXPECT_EQ(v.QV_UPPERValue(), v.UPPER().Value().Real()) << step;
  };
  Temperature t;
  agree(t, "type defaults");
  QV_Value fixed(QV_SPEC_FIXED, 0u, 1, 1), low(10.0, 0u, 1, 2), high(90.0, 0u, 1, 3);
  QV_Value calculated(95.0, QV_CALCULATED_TAG, 5, 0);
  struct Step {
    const char* what;
    std::function<int()> write;
    QV_SpecType spec;
    double lower, upper;
  };
  // The steps build on each other, so their order matters and each row expects the result of all
  // rows before it. The bounds start at -246 and 5000, become 10 and 90 by statement, then a
  // calculation moves the upper one to 95 and the user moves the lower one to 20. The calculated
  // bound is taken while t itself is fixed, since fixing protects the variable's value and not its
  // UPPER.
  const Step steps[] = {
      {"statement fixes", [&] { return t.SPEC().Assign(&fixed); }, QV_SPEC_FIXED, -246.0, 5000.0},
      {"statement bounds", [&] { return t.LOWER().Assign(&low) + t.UPPER().Assign(&high); }, QV_SPEC_FIXED, 10.0, 90.0},
      {"calculated bound", [&] { return t.UPPER().Assign(&calculated); }, QV_SPEC_FIXED, 10.0, 95.0},
      {"user frees", [&] { return t.SPEC().AssignUser(QV_Value(QV_SPEC_FREE)); }, QV_SPEC_FREE, 10.0, 95.0},
      {"user bound", [&] { return t.LOWER().AssignUser(QV_Value(20)); }, QV_SPEC_FREE, 20.0, 95.0},
  };
  for (const Step& step : steps) {
    // The step that writes both bounds returns the sum of two statuses. Refusals are negative, so
    // the sum is 0 only if both writes were taken.
    ASSERT_EQ(step.write(), 0) << step.what;
    EXPECT_EQ(t.CurrSpec(), step.spec) << step.what;
    EXPECT_EQ(t.IsSolverVariable(), step.spec != QV_SPEC_FIXED) << step.what;
    EXPECT_DOUBLE_EQ(t.QV_LOWERValue(), step.lower) << step.what;
    EXPECT_DOUBLE_EQ(t.QV_UPPERValue(), step.upper) << step.what;
    agree(t, step.what);
  }
  // A copy answers as its original, and goes its own way afterwards.
  Temperature copy(t);
  agree(copy, "copy");
  EXPECT_DOUBLE_EQ(copy.QV_LOWERValue(), 20.0);
  // Fixing the copy must leave the original free, which holds only if each has a SPEC of its own.
  ASSERT_EQ(copy.SPEC().AssignUser(QV_Value(QV_SPEC_FIXED)), 0);
  EXPECT_TRUE(copy.IsFixed());
  EXPECT_FALSE(t.IsFixed());
  // Assignment takes the other's properties, and their answers with them.
  Temperature other;
  other = copy;
  agree(other, "assigned");
  EXPECT_TRUE(other.IsFixed());
  EXPECT_DOUBLE_EQ(other.QV_UPPERValue(), 95.0);
}

// Calculated writes convert as statements do, whichever way they come
// (SetCurrentValue or a calculated value), and each one is a change of the
// value's content.
TEST_F(AssignTest, CalculatedWritesConvertAndMarkAChange) {
  struct Case {
    QV_VarParam* target;
    QV_Value value;
    bool taken;
    unsigned short kind;
    // The number the target holds after the row. For a refused value it is the one left by the row
    // before, such as 4 after the text 5 is refused, so rows that share a target must keep their
    // order.
    double real;
  };
  QV_REALVARIABLE real;
  QV_INTEGERPARAMETER integer;
  QV_STRINGPARAMETER text;
  const Case cases[] = {
      {&real, QV_Value(2.5, QV_CALCULATED_TAG), true, QV_VT_REAL, 2.5},
      {&real, QV_Value(4, QV_CALCULATED_TAG), true, QV_VT_REAL, 4.0},
      {&real, QV_Value("5", QV_CALCULATED_TAG), false, QV_VT_REAL, 4.0},
      {&integer, QV_Value(3.0, QV_CALCULATED_TAG), true, QV_VT_INTEGER, 3.0},
      {&integer, QV_Value(3.5, QV_CALCULATED_TAG), false, QV_VT_INTEGER, 3.0},
      {&text, QV_Value(1.0, QV_CALCULATED_TAG), false, QV_VT_TEXT, 0.0},
  };
  for (const Case& c : cases) {
    const unsigned long long before = c.target->Value().ContentStamp();
    QV_Value value(c.value);
    EXPECT_EQ(c.target->Assign(&value) == 0, c.taken) << c.value.ToText();
    EXPECT_EQ(c.target->Value().ValueType(), c.kind) << c.value.ToText();
    // The stamp must move when the value is taken and stay put when it is refused, so a failed
    // write never looks like a change.
    EXPECT_EQ(c.target->Value().ContentStamp() != before, c.taken) << c.value.ToText();
    if (c.kind != QV_VT_TEXT) {
      EXPECT_EQ(c.target->Real(), c.real) << c.value.ToText();
    }
  }

  // SetCurrentValue: a real takes the number as it is, an integer only a
  // whole one.
  const unsigned long long before = real.Value().ContentStamp();
  EXPECT_TRUE(real.SetCurrentValue(-0.0));
  // Negative zero compares equal to zero, so only the sign bit shows that the number was stored
  // unaltered.
  EXPECT_TRUE(std::signbit(real.Real()));
  EXPECT_NE(real.Value().ContentStamp(), before);
  EXPECT_TRUE(integer.SetCurrentValue(7.0));
  EXPECT_EQ(integer.Integer(), 7);
  EXPECT_FALSE(integer.SetCurrentValue(7.5));
  EXPECT_EQ(integer.Integer(), 7);
}

TEST_F(AssignTest, KindsAreConvertedOrRefused) {
  struct Case {
    QV_VarParam* target;
    QV_Value value;
    bool taken;
  };
  QV_REALVARIABLE real;
  QV_INTEGERPARAMETER integer;
  QV_STRINGPARAMETER text;
  QV_STRINGSET strings;
  QV_INTEGERSET ints;
  // Several rows share a target, and the checks after the loop rely on the last value each one
  // took. A refused row must leave that value as it was.
  Case cases[] = {
      {&real, QV_Value(2), true},
      {&real, QV_Value("2"), false},
      {&integer, QV_Value(3.0), true},
      {&integer, QV_Value(3.5), false},
      {&text, QV_Value(1), false},
      {&strings, QV_Value("Water"), true},  // a single text becomes a one-member set
      {&strings, QV_Value(QV_IntSetValue(1, 2)), true},
      {&ints, QV_Value(QV_StrSetValue("1\"2\"")), true},
      {&ints, QV_Value(QV_StrSetValue("a\"")), false},
      {&strings, QV_Value(2.5), false},
  };
  for (Case& c : cases) {
    int status = c.target->Assign(&c.value);
    EXPECT_EQ(status == 0, c.taken) << c.value.ToText() << " into " << c.target->Value().ToText();
  }
  EXPECT_EQ(integer.Value().ValueType(), QV_VT_INTEGER);
  EXPECT_EQ(strings.v().ValueType(), QV_VT_STRSET);
  // The range 1 to 2 was the last value strings took, its integers turned into the texts 1 and 2;
  // the 2.5 after it was refused.
  EXPECT_STREQ(strings.v().String(0), "1");
  EXPECT_EQ(ints.Size(), 2);

  QV_REALVARIABLE v;
  QV_Value spec(1);  // SPEC takes an integer too
  EXPECT_EQ(v.SPEC().Assign(&spec), 0);
  // Both numbers are wrapped the same way, with the same level, so 9 is refused for the number
  // itself.
  QV_Value badSpec(9);
  EXPECT_LT(v.SPEC().Assign(&badSpec), 0);
}

// The settling runs every statement again: a statement that writes what the
// value holds (after conversion) keeps its content stamp, while any change a
// walk of the trees would show moves it. The statement's record is kept up
// either way.
TEST_F(AssignTest, StatementsThatRepeatTheValueKeepItsStamp) {
  struct Case {
    const char* what;
    QV_VarParam* target;
    QV_Value first, second;
    bool moves;
  };
  QV_REALVARIABLE real;
  QV_STRINGPARAMETER text;
  QV_STRINGSET strings;
  QV_INTEGERSET ints;
  // QV_IntSetValue takes the first and last member, both included: 1 and 3 give 1, 2, 3, the same
  // content as the three texts in the row that compares them, while 1 and 4 add a member. Order
  // and letter case count as content, and so does the sign of zero.
  const Case cases[] = {
      {"same real", &real, QV_Value(2.5), QV_Value(2.5), false},
      {"integer into a real", &real, QV_Value(3.0), QV_Value(3), false},
      {"-0 after 0", &real, QV_Value(0.0), QV_Value(-0.0), true},
      {"same text", &text, QV_Value("Water"), QV_Value("Water"), false},
      {"text in another case", &text, QV_Value("Water"), QV_Value("WATER"), true},
      {"same texts", &strings, QV_Value(QV_StrSetValue("A\"B\"")), QV_Value(QV_StrSetValue("A\"B\"")), false},
      {"texts reordered", &strings, QV_Value(QV_StrSetValue("A\"B\"")), QV_Value(QV_StrSetValue("B\"A\"")), true},
      {"integers as texts", &ints, QV_Value(QV_IntSetValue(1, 3)), QV_Value(QV_StrSetValue("1\"2\"3\"")), false},
      {"one integer more", &ints, QV_Value(QV_IntSetValue(1, 3)), QV_Value(QV_IntSetValue(1, 4)), true},
  };
  int ordinal = 0;
  for (const Case& c : cases) {
    // Both statements get level 1, so neither is refused for its level, and the ordinals rise
    // through the table: 1 and 2 for the first row, 17 and 18 for the last.
    QV_Value first(c.first, 0, 1, ++ordinal), second(c.second, 0, 1, ++ordinal);
    ASSERT_EQ(c.target->Assign(&first), 0) << c.what;
    // Read after the first statement, so that only the second one can account for a difference,
    // whatever an earlier row left in the target.
    const unsigned long long before = c.target->Value().ContentStamp();
    ASSERT_EQ(c.target->Assign(&second), 0) << c.what;
    EXPECT_EQ(c.target->Value().ContentStamp() != before, c.moves) << c.what;
    // The ordinal is now that of the second statement, even in the rows where the content, and
    // with it the stamp, did not move.
    EXPECT_EQ(c.target->SourceOrdinal(), ordinal) << c.what;
  }
  EXPECT_TRUE(std::signbit(real.Real()));
  EXPECT_STREQ(text.Value().String(), "WATER");
  EXPECT_STREQ(strings.v().String(0), "B");
  EXPECT_EQ(ints.Size(), 4);
}

TEST_F(AssignTest, TypeDefaultsNeverOverrideAssignments) {
  Temperature t;
  // Level 0 is the lowest used in these tests, and it still outranks a type default: initialising
  // again must not bring back 25.
  QV_Value value(70.0, 0u, 0, 1);
  t.Assign(&value);
  t.InitializeSystemAttributes();
  EXPECT_DOUBLE_EQ(t.v(), 70.0);
}

}  // namespace
