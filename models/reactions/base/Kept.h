// Sums and products over terms a model found once and kept (Links.h tells
// why the reaction models keep what they find by name): the same values and
// entries, in the same order, as formula::Sum and formula::Product over the
// set the terms were found from, with term(k) the k-th member's term.
#pragma once

#include "frame/Formula.h"
#include "frame/Protocol.h"

namespace qv {
namespace rxn {

template <class Term>
struct KeptOver : formula::OverSet {
  KeptOver(int count, const Term& term) : count(count), term(term) {}
  int count;
  Term term;
  template <class F>
  void Occurrences(F&& f) const {
    for (int k = 0; k < count; ++k) term(k).Occurrences(f);
  }
};

// Σ term(k), from 0.
template <class Term>
struct KeptSumOf : KeptOver<Term> {
  using KeptOver<Term>::KeptOver;
  double Value() const {
    double sum = 0.0;
    for (int k = 0; k < this->count; ++k) sum += this->term(k).Value();
    return sum;
  }
  template <class F>
  void Partials(F&& f, formula::Outer o) const {
    for (int k = 0; k < this->count; ++k) this->term(k).Partials(f, o);
  }
};

// Π term(k), from 1; the k-th factor's outer factor is the product of the
// others, formed in order (no division).
template <class Term>
struct KeptProductOf : KeptOver<Term> {
  using KeptOver<Term>::KeptOver;
  double Without(int skip) const {
    double product = 1.0;
    for (int k = 0; k < this->count; ++k)
      if (k != skip) product = product * this->term(k).Value();
    return product;
  }
  double Value() const { return Without(-1); }
  template <class F>
  void Partials(F&& f, formula::Outer o) const {
    for (int k = 0; k < this->count; ++k) this->term(k).Partials(f, o.Times(Without(k)));
  }
};

template <class Term>
KeptSumOf<Term> KeptSum(int count, const Term& term) {
  return KeptSumOf<Term>(count, term);
}
template <class Term>
KeptProductOf<Term> KeptProduct(int count, const Term& term) {
  return KeptProductOf<Term>(count, term);
}

// Rows a model finds in one equation group and keeps from the counting pass
// to the next, as the rate laws keep their links (Links.h), one per
// equation in the order of the walk; forgotten when what they were found
// under (the configuration, a configuration model) is another one. A copy
// of the model keeps nothing: the objects a row reaches are not the copy's.
template <class Row>
class KeptRows {
 public:
  KeptRows() = default;
  KeptRows(const KeptRows&) {}
  KeptRows& operator=(const KeptRows&) {
    Forget();
    return *this;
  }
  // At the start of the group: `rows` rows found under `under` and `also`.
  void Begin(Walker& w, int rows, const void* under, const void* also = nullptr) {
    w.At(Walker::When::Counting, [this] { Forget(); });
    if (under == under_ && also == also_ && rows == rows_.Count()) return;
    Forget();
    if (!rows_.Make(rows)) return;
    under_ = under;
    also_ = also;
  }
  void Forget() {
    rows_.Clear();
    under_ = nullptr;
    also_ = nullptr;
  }
  // Row k, or null (no memory for the rows).
  Row* At(int k) { return k < rows_.Count() ? &rows_[k] : nullptr; }

 private:
  KeptArray<Row> rows_;
  const void* under_ = nullptr;
  const void* also_ = nullptr;
};

}  // namespace rxn
}  // namespace qv
