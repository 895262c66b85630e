// Host values: the raw value JTValue (a real, an integer, a text, a
// specification or a set), the set values built from literals and ranges,
// the assignment value QV_Value that carries who wrote it, and the set
// iterators that every loop over an index set uses.
//
// All storage lives behind a pointer owned by orvexp, and every special
// member is defined out of line, so that a value built on a model library's
// stack allocates and releases only through the host.
#pragma once

#include "orvexp/Export.h"

// Kind codes returned by JTValue::ValueType(). The bit of value 8 marks a set;
// a set whose code shares a bit with the mask 5 holds texts, any other set
// holds integers.
enum : unsigned short {
  QV_VT_NONE = 0,
  QV_VT_REAL = 1,
  QV_VT_INTEGER = 2,
  QV_VT_LOGICAL = 3,
  QV_VT_SPEC = 4,
  QV_VT_TEXT = 5,
  QV_VT_SET = 8,
  QV_VT_INTSET = 8 | 2,
  QV_VT_STRSET = 8 | 5,
};

// Specification of a variable. The models write only QV_SPEC_FIXED (4) and
// QV_SPEC_FREE (1).
enum QV_SpecType {
  QV_SPEC_NONE = 0,
  QV_SPEC_FREE = 1,
  QV_SPEC_INITIAL = 2,
  QV_SPEC_RATEINITIAL = 3,
  QV_SPEC_FIXED = 4,
};

// The most members a set built from a range may have (QV_IntSetValue, the
// range form of QV_StrSetValue). A larger range is refused: the set is left
// empty and the host counts the refusal (QV_Host::SizeRefusals), so that a
// count of a million from a case is an error, not hours of work.
constexpr int QV_LARGEST_SET = 100000;

// The tag of values that carry a computed result (the procedures' write-back
// and perturbation values) rather than a statement's assignment.
constexpr unsigned QV_CALCULATED_TAG = 1048576000u;  // 0x3E800000

class ORVEXP_API JTValue {
 public:
  JTValue();
  JTValue(const JTValue& other);
  JTValue& operator=(const JTValue& other);
  virtual ~JTValue();

  unsigned short ValueType() const;
  bool IsSet() const;
  bool IsStringSet() const;
  bool IsNone() const;
  // Changes whenever the content changes and never repeats, also across
  // values: a reader that keeps what it derived from a set (positions,
  // elements) can tell from the stamp alone that the set is still the same.
  unsigned long long ContentStamp() const { return stamp_; }

  // Scalars. A value of another kind converts where it sensibly can (an
  // integer reads as a real and the reverse truncates; a text reads as "").
  double Real() const;
  int Integer() const;
  const char* String() const;
  bool Logical() const;
  QV_SpecType Spec() const;

  // Sets: members in insertion order, without duplicates.
  int SetSize() const;
  const char* String(int index) const;
  int Integer(int index) const;
  bool Contains(const char* member) const;  // texts compare without regard to case
  bool Contains(int member) const;
  int IndexOf(const char* member) const;  // -1 when absent
  int IndexOf(int member) const;

  JTValue& operator+=(const JTValue& other);  // union, new members appended
  JTValue& operator+=(const char* member);
  JTValue& operator+=(int member);
  JTValue& operator-=(const JTValue& other);  // difference
  JTValue& operator*=(const JTValue& other);  // intersection, in this set's order

  // Equal kind (sets: same members in any order) and equal content.
  bool Equals(const JTValue& other) const;

  // Replace the content.
  void SetReal(double x);
  void SetInteger(int i);
  void SetText(const char* s);
  void SetLogical(bool b);
  void SetSpec(QV_SpecType s);
  void SetEmptySet(bool ofTexts);

  // A readable rendering ("25", "Rigorous", "{Water, Methanol}") that stays
  // valid until this value changes.
  const char* ToText() const;

  struct Rep;

 protected:
  // A variable reads its number and its SPEC (fixed or free) at every evaluation,
  // an array its index set's stamp at every lookup: in place, so the kind,
  // a scalar's number and the stamp live here and a number is read and
  // written without the record of texts and members (rep_).
  friend class QV_VarParam;
  friend class QV_Matrix;
  // After a change made through rep_: the kind from there, a new stamp.
  void Sync();
  // Makes the value a scalar of `kind` holding the number.
  void Scalar(unsigned short kind, int integer, double real);
  // The record of texts and members; null while the value holds none of
  // either (a number, an empty set, nothing).
  const Rep& Read() const;
  // The record, made for this value if it has none yet: a rendering is kept
  // there too, so a const reader may make it.
  Rep& Own() const;
  // The record's content and kind from `from`; the number stays.
  void Assign(const Rep& from);
  unsigned short kind_;
  int integer_;
  double real_;
  unsigned long long stamp_;
  mutable Rep* rep_;
};

class ORVEXP_API QV_SetValue : public JTValue {
 public:
  QV_SetValue();                              // an empty set of texts
  explicit QV_SetValue(unsigned short kind);  // an empty set of that kind
  QV_SetValue(const JTValue& other);          // a copy (a scalar becomes a one-member set)
  QV_SetValue(const QV_SetValue& other);
  QV_SetValue& operator=(const QV_SetValue& other);
  ~QV_SetValue() override;
};

// A set of texts. The literal holds each member followed by one double-quote
// character ("No\"Yes\""); a trailing member without the terminator counts
// too; null is the empty set. The range form 1":4" gives the members 1 to 4.
class ORVEXP_API QV_StrSetValue : public QV_SetValue {
 public:
  explicit QV_StrSetValue(const char* literal);
  QV_StrSetValue(const JTValue& set);  // integers become their decimal text
  QV_StrSetValue(const QV_StrSetValue& other);
  QV_StrSetValue& operator=(const QV_StrSetValue& other);
  ~QV_StrSetValue() override;
};

// The integers first, first + 1, ..., last; empty when last < first.
class ORVEXP_API QV_IntSetValue : public QV_SetValue {
 public:
  QV_IntSetValue(int first, int last);
  QV_IntSetValue(const QV_IntSetValue& other);
  QV_IntSetValue& operator=(const QV_IntSetValue& other);
  ~QV_IntSetValue() override;
};

// The value of one assignment: the content, the caller's second number, the
// assignment level and the ordinal of the statement that built it.
class ORVEXP_API QV_Value : public JTValue {
 public:
  QV_Value(double x, unsigned second = 0, int level = 0, int ordinal = 0);
  QV_Value(int i, unsigned second = 0, int level = 0, int ordinal = 0);
  QV_Value(const char* text, unsigned second = 0, int level = 0, int ordinal = 0);
  QV_Value(QV_SpecType spec, unsigned second = 0, int level = 0, int ordinal = 0);
  QV_Value(const QV_SetValue& set, unsigned second = 0, int level = 0, int ordinal = 0);
  QV_Value(const JTValue& value, unsigned second, int level = 0, int ordinal = 0);
  QV_Value(const QV_Value& other);
  QV_Value& operator=(const QV_Value& other);
  ~QV_Value() override;

  unsigned Second() const;
  int Level() const;
  int Ordinal() const;

  // Replace the real content, keeping the tag.
  void ResetValue(double x);

 private:
  unsigned second_;
  int level_;
  int ordinal_;
};

// Text concatenation, readable as a text for as long as the object lives.
class ORVEXP_API QV_Concat {
 public:
  QV_Concat(const char* a, const char* b);
  QV_Concat(const QV_Concat& other);
  QV_Concat& operator=(const QV_Concat& other);
  ~QV_Concat();
  operator const char*() const { return text_; }
  const char* c_str() const { return text_; }

 private:
  char* text_;
};

class QV_Set;

// Iterates over a copy of a set value: Next() moves to the next member and
// answers false after the last one.
class ORVEXP_API QV_SetIter {
 public:
  explicit QV_SetIter(const JTValue& set);
  explicit QV_SetIter(const QV_Set& set);
  QV_SetIter(const QV_SetIter& other);
  QV_SetIter& operator=(const QV_SetIter& other);
  virtual ~QV_SetIter();

  bool Next();
  void Reset();
  int Elements() const;
  int Position() const;  // 0-based; -1 before the first Next()
  const char* String() const;
  int Integer() const;

 protected:
  JTValue set_;
  int position_;
};

class ORVEXP_API QV_IntegerSetIter : public QV_SetIter {
 public:
  using QV_SetIter::QV_SetIter;
  int v() const { return Integer(); }
  int fv() const { return Integer(); }
};

class ORVEXP_API QV_StringSetIter : public QV_SetIter {
 public:
  using QV_SetIter::QV_SetIter;
  const char* v() const { return String(); }
  const char* fv() const { return String(); }
};
