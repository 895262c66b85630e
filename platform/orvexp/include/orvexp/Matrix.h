// Arrays: a QV_Matrix keeps elements keyed by one or two indices and sizes
// itself over index sets; the one-index bases live here, the two-index ones in
// Stemvale. A model library derives a typed array from a base and supplies
// NewElement, which the base calls for every element it lacks.
#pragma once

#include "orvexp/VarParam.h"

class ORVEXP_API QV_Matrix : public QV_Type {
 public:
  QV_Matrix();
  QV_Matrix(const QV_Matrix& other);  // the copy has no elements
  QV_Matrix& operator=(const QV_Matrix& other);
  ~QV_Matrix() override;  // destroys the elements

  static const char* QV_ContainerId();
  bool IsAnArray() const override;
  const char* QV_DefaultDESCRIPTION() const override;

  // The element class's factory; null when it cannot make one.
  virtual QV_Type* NewElement();
  // Brings the elements in line with the index sets: creates every missing
  // element of the sets' current members. Returns the number created.
  virtual int NewElements();
  virtual QV_Type* CreateMissingArrayElement(const JTValue& index1, const JTValue& index2);

  // Elements of the current index members, in index order (rows first).
  int ElementCount();
  QV_Type* ElementAt(int i);
  // Whether every element made so far is neither a reference, an array nor a
  // model (PropertyIsLeaf of a container).
  bool ElementsAreLeaves() const;
  int Dimensions() const override;

  // The array as a property holder (elements are its properties).
  int PropertyCount() const override;
  QV_Containable* PropertyAt(int index) const override;
  QV_Containable* FindProperty(const char* name) const override;

  // Port arrays: directions and export marks pass to the elements.
  int PortCount(bool flag) override;
  QV_Type* GetPort(int& index, bool flag) override;
  void SetDirection(QV_Direction direction) override;
  void HostPortType(int type) override;
  using QV_Type::HostPortType;
  void UnsetIsToBeExported() override;

  struct Rep;

 protected:
  // For the bases: index sets (the second may be null) and keyed lookup.
  void SetIndexSets(QV_Set* first, QV_Set* second);
  QV_Type* FindElement(const JTValue& index1, const JTValue* index2);
  // Positions of index members (-1 when not a member) and the element at a
  // position, made on first use: lookups that build no key and, on a pass
  // over the array, hash nothing.
  int RowOf(const char* member);
  int RowOf(int member);
  int ColOf(const char* member);
  int ColOf(int member);
  QV_Type* ElementAtPosition(int row, int col);
  // The element of a member of the only index set (null when it is not one),
  // the set read once.
  QV_Type* ElementOfRow(const char* member);
  QV_Type* ElementOfRow(int member);

 private:
  friend class QV_Type;
  // Names the elements after the array (after it is registered under a name).
  void RenameElements();
  QV_Type* ElementFor(int row, int col);
  QV_Type* ElementIn(const QV_SetValue& rows, const QV_SetValue* cols, int row, int col);
  QV_Type* KeyedElement(int row, int col);  // by its members' names
  // ElementOfRow when the member is not the one after the last found.
  QV_Type* SearchedElementOfRow(const char* member, const QV_SetValue& rows);

  Rep* rep_;
};

class ORVEXP_API QV_BASE_S : public QV_Matrix {
 public:
  QV_BASE_S();
  void SetDim(QV_Set& set);
  // The element of `index`, made on first use; null when `index` is not a
  // member of the set or no element can be made.
  QV_Type* Find(const char* index);
};

class ORVEXP_API QV_BASE_I : public QV_Matrix {
 public:
  QV_BASE_I();
  void SetDim(QV_Set& set);
  QV_Type* Find(int index);
};
