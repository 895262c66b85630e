// A model's equation sites as one table. Every explicit equation and every
// procedure call of a model has its place in the model's list of equations:
// its ordinal, which names an unnamed site ("QV_Eqn<ordinal>"), and, for a
// call, the call number by which the host finds its procedure object again.
// The model lists its sites once, in order, as rows of a table, and its
// Describe names a row by its tag; nothing else carries an ordinal or a call
// number.
//
//   enum class At { PhaseFractions = 1, RigEnthalpy, LocFit };
//   constexpr qv::SiteRow kRows[] = {
//       qv::EquationRow(At::PhaseFractions, "Phase_fractions"),
//       qv::CallRow(At::RigEnthalpy, "Rig_enth_mol_vap", 122212008),
//       qv::CallRow(At::LocFit, "Loc_flash2_par", 122224064).Mode(10).Fit(),
//   };
//   constexpr qv::Sites<At> kSites{kRows};
//   ... w.Eq(kSites[At::PhaseFractions], ...);
//
// The table is checked where it is defined, at compile time: each row's tag
// is its ordinal (1, 2, 3 ... in order, so a row left out or moved does not
// shift the others silently), call numbers are unique within the model and
// its base's table, and an explicit equation carries no call number, mode or
// flag.
#pragma once

#include <cstddef>

#include "frame/Export.h"

class QV_ModelType;

namespace qv {

// Compile-time failures of a site table: reaching one of these while a
// table is checked in a constant expression stops the build; a table built
// at run time reports the fault instead.
QVMODELS_API void SiteTableRowsAreNotInOrder();
QVMODELS_API void SiteTableCallNumberRepeats();
QVMODELS_API void SiteTableExplicitEquationHasCallData();

// The name of a site without one of its own.
constexpr const char* kUnnamed = nullptr;

// One row: the ordinal, the name (null: "QV_Eqn<ordinal>"), and for a
// procedure call its call number, the procedure's mode and the equation
// flag (1 for the local-parameter calls).
struct SiteRow {
  int ordinal;
  const char* name;
  bool call;
  int callNumber;
  int mode;
  int flag;

  constexpr SiteRow Mode(int m) const {
    SiteRow r = *this;
    r.mode = m;
    return r;
  }
  // A local-parameter call: its outputs are identifiers of fitted sets,
  // which the host gives their fits' values before it iterates.
  constexpr SiteRow Fit() const {
    SiteRow r = *this;
    r.flag = 1;
    return r;
  }
};

// An explicit equation.
template <class Tag>
constexpr SiteRow EquationRow(Tag tag, const char* name) {
  return SiteRow{static_cast<int>(tag), name, false, 0, 0, 0};
}

// A procedure call with its call number, mode 0 and flag 0 unless the row
// says otherwise.
template <class Tag>
constexpr SiteRow CallRow(Tag tag, const char* name, int callNumber) {
  return SiteRow{static_cast<int>(tag), name, true, callNumber, 0, 0};
}

// A model's list of sites; `base` is the table of the class it derives
// from, whose call numbers its own must not repeat.
class SiteList {
 public:
  enum Problem { kSound, kOutOfOrder, kCallDataOnEquation, kCallNumberRepeated };

  template <std::size_t N>
  constexpr SiteList(const SiteRow (&rows)[N], const SiteList* base = nullptr)
      : rows_(rows), count_(static_cast<int>(N)), base_(base) {
    switch (Check(rows, count_, base)) {
      case kSound:
        break;
      case kOutOfOrder:
        SiteTableRowsAreNotInOrder();
        break;
      case kCallDataOnEquation:
        SiteTableExplicitEquationHasCallData();
        break;
      case kCallNumberRepeated:
        SiteTableCallNumberRepeats();
        break;
    }
  }

  // What is wrong with rows, if anything: rows out of the order of their
  // ordinals, an explicit equation with call data, a call number repeated
  // within the rows or against the base.
  static constexpr Problem Check(const SiteRow* rows, int count, const SiteList* base) {
    for (int i = 0; i < count; ++i) {
      const SiteRow& r = rows[i];
      if (r.ordinal != i + 1) return kOutOfOrder;
      if (!r.call && (r.callNumber != 0 || r.mode != 0 || r.flag != 0)) return kCallDataOnEquation;
      if (!r.call) continue;
      for (int j = 0; j < i; ++j)
        if (rows[j].call && rows[j].callNumber == r.callNumber) return kCallNumberRepeated;
      if (base != nullptr && base->HasCallNumber(r.callNumber)) return kCallNumberRepeated;
    }
    return kSound;
  }
  template <std::size_t N>
  static constexpr Problem Check(const SiteRow (&rows)[N], const SiteList* base = nullptr) {
    return Check(rows, static_cast<int>(N), base);
  }

  constexpr int Count() const { return count_; }
  // The row of `ordinal` (1 to Count()), or null.
  constexpr const SiteRow* Row(int ordinal) const {
    return ordinal >= 1 && ordinal <= count_ ? &rows_[ordinal - 1] : nullptr;
  }
  constexpr const SiteList* Base() const { return base_; }
  // The row of an ordinal known to be in the list (1 to Count()).
  constexpr const SiteRow& RowAt(int ordinal) const { return rows_[ordinal - 1]; }

  // Whether this table or a base's has a call with that number.
  constexpr bool HasCallNumber(int callNumber) const {
    for (int j = 0; j < count_; ++j)
      if (rows_[j].call && rows_[j].callNumber == callNumber) return true;
    return base_ != nullptr && base_->HasCallNumber(callNumber);
  }

 private:
  const SiteRow* rows_;
  int count_;
  const SiteList* base_;
};

// What the walker takes: a row of a list, or a row of its own (a test's
// single site).
class Site {
 public:
  Site(const SiteRow& row) : list_(nullptr), row_(&row) {}  // NOLINT: a bare row is a site
  constexpr Site(const SiteList& list, int ordinal) : list_(&list), row_(list.Row(ordinal)) {}
  // A row known to be the list's (a walk over its own rows).
  constexpr Site(const SiteList& list, const SiteRow& row) : list_(&list), row_(&row) {}

  // Null for an ordinal outside its list.
  const SiteRow* Row() const { return row_; }
  const SiteList* List() const { return list_; }

 private:
  const SiteList* list_;
  const SiteRow* row_;
};

// A list whose rows are named by the model's tags.
template <class Tag>
class Sites : public SiteList {
 public:
  using SiteList::SiteList;
  constexpr Site operator[](Tag tag) const { return Site(*this, static_cast<int>(tag)); }
};

// Sees every site a model registers while its pattern is built: how the
// tests find the rows that none of their option settings reaches. Null (the
// default) for none. A test hook: only a build with tests (QV_TEST_HOOKS)
// has it, so that a shipped library does not export it.
#if defined(QV_TEST_HOOKS)
using SiteObserver = void (*)(const QV_ModelType& model, const SiteList& list, int ordinal);
QVMODELS_API void ObserveSites(SiteObserver observer);
#endif

}  // namespace qv
