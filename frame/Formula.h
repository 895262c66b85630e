// An explicit equation as one formula. The model writes the residual (left
// side minus right side) once, over variable and parameter leaves, and the
// walker asks of it only what its pass needs:
//
//   Value()             the residual, in the residual pass;
//   Occurrences(f)      f(variable) for every occurrence, in the order the
//                       formula is written: the equation's non-zeros, in the
//                       counting and pattern passes;
//   Partials(f, outer)  f(variable, derivative, message) for every
//                       occurrence, in the same order: the Jacobian's
//                       entries, in the Jacobian pass; and f(message) for a
//                       message said once for a sub-formula, whatever the
//                       entries below it (Callbacks).
//
// Every occurrence is an entry of its own and carries the derivative through
// that one occurrence only, by the chain rule on the formula as written: a
// factor of a product gets the product of the other factors, a quotient's
// numerator 1/b and its denominator -(a / Square(b)), exp(u) gives exp(u),
// and each derivative factor multiplies the outer factor from the left
// (local × outer). A sum written T + C_TO_K passes the same value to both.
// The operands of + and × are visited left to right: write a product or a
// sum in the order of its non-zeros (both operations are exact either way
// round). A double in a formula is a constant and has no entry.
//
//   using namespace qv::formula;
//   w.Eq(site, V(RHOM) / V(MW) - V(RHO));
//   w.Eq(site, V(K) - Exp(V(A) + V(B) / (V(T) + V(UCF12))));
//   w.Eq(site, (V(VFACTOR) + Sum(components, [&](const char* j) { return V(Y(j)); })) - ...);
//
// Nothing here allocates: a formula is a small tree of values on the stack,
// and sums walk the set value in place. An equation the helper does not read
// well can be any type with these three members.
#pragma once

#include <cfloat>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

#include "orvexp/orvexp.h"

namespace qv {
namespace formula {

// The messages of the power rule, printed per Jacobian evaluation in which
// they hold: once per entry below the base or the exponent, or, for a base
// over an index set, once for the base.
constexpr const char* kZeroBase = "Calculating analytic derivative: left of 'raise to power of' must not be zero";
constexpr const char* kNegativeBase =
    "Calculating analytic derivative: left of 'raise to power of' must not be negative";

// The outer factor of a sub-formula, and a message its entries print.
struct Outer {
  double factor;
  const char* message = nullptr;
  Outer Times(double local) const { return Outer{local * factor, message}; }
};

// Comparisons with 0 in the guarded rules: unordered (NaN) counts as equal.
inline bool IsZero(double x) { return !(x < 0.0 || x > 0.0); }

// Returns a unless a < b, or the comparison is unordered; ties return a.
inline double Max(double a, double b) { return a >= b ? a : b; }

struct Node {};  // marks the formula types

template <class T>
constexpr bool kIsFormula = std::is_base_of<Node, T>::value;

// A Partials callback from its two parts: `entry(variable, derivative,
// message)` for each occurrence, `said(message)` for a message said once.
template <class E, class S>
struct Callbacks {
  E entry;
  S said;
  void operator()(QV_VarParam& variable, double derivative, const char* message) const {
    entry(variable, derivative, message);
  }
  void operator()(const char* message) const { said(message); }
};
template <class E, class S>
Callbacks(E, S) -> Callbacks<E, S>;

struct OverSet;  // a sum, product or maximum over an index set (below)
template <class T>
constexpr bool kIsOverSet = std::is_base_of<OverSet, T>::value;

// A variable or parameter: one occurrence.
struct Leaf : Node {
  QV_VarParam* variable;
  double Value() const { return variable->Real(); }
  template <class F>
  void Occurrences(F&& f) const {
    f(*variable);
  }
  template <class F>
  void Partials(F&& f, Outer o) const {
    f(*variable, o.factor, o.message);
  }
};

inline Leaf V(QV_VarParam& variable) {
  Leaf l;
  l.variable = &variable;
  return l;
}

// A variable or parameter read once, where the formula is made: for a
// variable that many formulas of one run share (a phase fraction in every
// component balance), which a write of a result could otherwise make the
// compiler read again in each. One occurrence, as V.
struct Held : Leaf {
  double value;
  double Value() const { return value; }
};

inline Held Hold(QV_VarParam& variable) {
  Held h;
  h.variable = &variable;
  h.value = variable.Real();
  return h;
}

struct Const : Node {
  double value;
  double Value() const { return value; }
  template <class F>
  void Occurrences(F&&) const {}
  template <class F>
  void Partials(F&&, Outer) const {}
};

inline Const C(double value) {
  Const c;
  c.value = value;
  return c;
}

// A formula as it is, a double as a constant.
template <class T>
auto Lift(const T& x) {
  if constexpr (kIsFormula<T>) {
    return x;
  } else {
    static_assert(std::is_arithmetic<T>::value, "a formula takes formulas, variables through V() and numbers");
    return C(static_cast<double>(x));
  }
}
template <class T>
using Lifted = decltype(Lift(std::declval<T>()));

template <class A, class B>
struct Binary : Node {
  Binary(const A& a, const B& b) : a(a), b(b) {}
  A a;
  B b;
  template <class F>
  void Occurrences(F&& f) const {
    a.Occurrences(f);
    b.Occurrences(f);
  }
};

template <class A, class B>
struct Add : Binary<A, B> {
  using Binary<A, B>::Binary;
  double Value() const { return this->a.Value() + this->b.Value(); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->a.Partials(f, o);
    this->b.Partials(f, o);
  }
};

template <class A, class B>
struct Sub : Binary<A, B> {
  using Binary<A, B>::Binary;
  double Value() const { return this->a.Value() - this->b.Value(); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->a.Partials(f, o);
    this->b.Partials(f, o.Times(-1.0));
  }
};

template <class A, class B>
struct Mul : Binary<A, B> {
  using Binary<A, B>::Binary;
  double Value() const { return this->a.Value() * this->b.Value(); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->a.Partials(f, o.Times(this->b.Value()));
    this->b.Partials(f, o.Times(this->a.Value()));
  }
};

template <class A, class B>
struct Div : Binary<A, B> {
  using Binary<A, B>::Binary;
  double Value() const { return this->a.Value() / this->b.Value(); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    const double b = this->b.Value();
    this->a.Partials(f, o.Times(1.0 / b));
    this->b.Partials(f, o.Times(-(this->a.Value() / (b * b))));
  }
};

// pow(x, y) with the guarded power rule. With t = pow(x, y) and outer s:
// x gets ((t / x) × y) × s, or 0 where x is 0, saying so when t, y and s
// are all non-zero; y gets 0 where t or s is 0, log(x) × t × s where x > 0,
// the largest double where x is 0, and 0 where x < 0, saying so. A base
// over an index set is one value whose derivative is formed once: it says
// so once, before its entries, however many lie below it (none, for an
// empty set); any other base says so with each of its entries.
template <class A, class B>
struct PowOf : Binary<A, B> {
  using Binary<A, B>::Binary;
  double Value() const { return std::pow(this->a.Value(), this->b.Value()); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    const double x = this->a.Value(), y = this->b.Value(), t = std::pow(x, y), s = o.factor;
    if (!IsZero(x)) {
      this->a.Partials(f, Outer{((t / x) * y) * s, o.message});
    } else {
      const bool says = !IsZero(t) && !IsZero(y) && !IsZero(s);
      if constexpr (kIsOverSet<A>) {
        if (says) f(kZeroBase);
        this->a.Partials(f, Outer{0.0, o.message});
      } else {
        this->a.Partials(f, Outer{0.0, says ? kZeroBase : o.message});
      }
    }
    if (IsZero(t) || IsZero(s))
      this->b.Partials(f, Outer{0.0, o.message});
    else if (x > 0.0)
      this->b.Partials(f, Outer{std::log(x) * t * s, o.message});
    else if (IsZero(x))
      this->b.Partials(f, Outer{DBL_MAX, o.message});
    else
      this->b.Partials(f, Outer{0.0, kNegativeBase});
  }
};

// Max(a, b): the derivative goes to the operand the value is taken from;
// a keeps it where b - a <= 0, ties included, and where the comparison is
// unordered (a NaN counts as equal, as in the guarded rules).
template <class A, class B>
struct MaxOf : Binary<A, B> {
  using Binary<A, B>::Binary;
  double Value() const { return Max(this->a.Value(), this->b.Value()); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    const double first = this->b.Value() - this->a.Value() > 0.0 ? 0.0 : 1.0;
    this->a.Partials(f, o.Times(first));
    this->b.Partials(f, o.Times(1.0 - first));
  }
};

template <class A>
struct Unary : Node {
  explicit Unary(const A& a) : a(a) {}
  A a;
  template <class F>
  void Occurrences(F&& f) const {
    a.Occurrences(f);
  }
};

template <class A>
struct Neg : Unary<A> {
  using Unary<A>::Unary;
  double Value() const { return -this->a.Value(); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->a.Partials(f, o.Times(-1.0));
  }
};

template <class A>
struct ExpOf : Unary<A> {
  using Unary<A>::Unary;
  double Value() const { return std::exp(this->a.Value()); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->a.Partials(f, o.Times(Value()));
  }
};

template <class A>
struct LogOf : Unary<A> {
  using Unary<A>::Unary;
  double Value() const { return std::log(this->a.Value()); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->a.Partials(f, o.Times(1.0 / this->a.Value()));
  }
};

template <class A>
struct SqrtOf : Unary<A> {
  using Unary<A>::Unary;
  double Value() const { return std::sqrt(this->a.Value()); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    const double s = Value();
    this->a.Partials(f, o.Times(1.0 / (s + s)));
  }
};

// q·q, with derivative q + q.
template <class A>
struct SquareOf : Unary<A> {
  using Unary<A>::Unary;
  double Value() const {
    const double q = this->a.Value();
    return q * q;
  }
  template <class F>
  void Partials(F&& f, Outer o) const {
    const double q = this->a.Value();
    this->a.Partials(f, o.Times(q + q));
  }
};

// ---- sums, products and maxima over an index set ------------------------------

// Calls f(term(member)) for each member of a set value, in the set's order:
// a term that takes a const char* gets the members as texts, one that takes
// an int as integers, one that takes either the set's own kind.
template <class Term, class F>
void ForEachTerm(const JTValue& set, const Term& term, F&& f) {
  constexpr bool texts = std::is_invocable<const Term&, const char*>::value;
  constexpr bool integers = std::is_invocable<const Term&, int>::value;
  static_assert(texts || integers, "a term takes a member of the set: a const char* or an int");
  const int n = set.SetSize();
  for (int k = 0; k < n; ++k) {
    if constexpr (texts && integers) {
      if (set.IsStringSet())
        f(term(set.String(k)));
      else
        f(term(set.Integer(k)));
    } else if constexpr (texts) {
      f(term(set.String(k)));
    } else {
      f(term(set.Integer(k)));
    }
  }
}

struct OverSet : Node {};

// Over the members of `set`, the term `term(member)` gives for each.
template <class Term>
struct Over : OverSet {
  Over(const JTValue& set, const Term& term) : set(&set), term(term) {}
  const JTValue* set;
  Term term;
  template <class F>
  void Each(F&& f) const {
    ForEachTerm(*set, term, f);
  }
  template <class F>
  void Occurrences(F&& f) const {
    Each([&](const auto& e) { e.Occurrences(f); });
  }
};

// Σ term(i) over the set, from 0.
template <class Term>
struct SumOver : Over<Term> {
  using Over<Term>::Over;
  double Value() const {
    double sum = 0.0;
    this->Each([&](const auto& e) { sum += e.Value(); });
    return sum;
  }
  template <class F>
  void Partials(F&& f, Outer o) const {
    this->Each([&](const auto& e) { e.Partials(f, o); });
  }
};

// Π term(i) over the set, from 1; the k-th factor's outer factor is the
// product of all the others, formed in set order (no division).
template <class Term>
struct ProductOver : Over<Term> {
  using Over<Term>::Over;
  // The product without the factor at position `skip` (-1: none).
  double Without(int skip) const {
    double product = 1.0;
    int k = 0;
    this->Each([&](const auto& e) {
      if (k++ != skip) product = product * e.Value();
    });
    return product;
  }
  double Value() const { return Without(-1); }
  template <class F>
  void Partials(F&& f, Outer o) const {
    int k = 0;
    this->Each([&](const auto& e) { e.Partials(f, o.Times(Without(k++))); });
  }
};

// The largest term over the set, from the most negative double; every term
// equal to it (or unordered with it) carries the full derivative.
template <class Term>
struct MaxOverSet : Over<Term> {
  using Over<Term>::Over;
  double Value() const {
    double m = -DBL_MAX;
    this->Each([&](const auto& e) { m = Max(m, e.Value()); });
    return m;
  }
  template <class F>
  void Partials(F&& f, Outer o) const {
    const double m = Value();
    this->Each([&](const auto& e) {
      const double x = e.Value();
      e.Partials(f, o.Times(x < m || x > m ? 0.0 : 1.0));
    });
  }
};

// Σ over variables found beforehand (an array's elements for a set's members,
// ElementsOf in containers/Arrays.h: Count() and operator[](k)), from 0: the
// value and the entries of Sum over the set with the term V(array(member)).
template <class E>
struct SumOverElements : OverSet {
  explicit SumOverElements(const E& elements) : elements(elements) {}
  E elements;
  template <class F>
  void Occurrences(F&& f) const {
    for (int k = 0, n = elements.Count(); k < n; ++k) f(static_cast<QV_VarParam&>(elements[k]));
  }
  double Value() const {
    double sum = 0.0;
    for (int k = 0, n = elements.Count(); k < n; ++k) sum += elements[k].Real();
    return sum;
  }
  template <class F>
  void Partials(F&& f, Outer o) const {
    for (int k = 0, n = elements.Count(); k < n; ++k) f(static_cast<QV_VarParam&>(elements[k]), o.factor, o.message);
  }
};
template <class E>
SumOverElements<E> SumOfElements(const E& elements) {
  return SumOverElements<E>(elements);
}

// The set is held by reference: name a set that outlives the equation (a
// member's value, or a set value built before it).
template <class Term>
SumOver<Term> Sum(const JTValue& set, const Term& term) {
  return SumOver<Term>(set, term);
}
template <class Term>
ProductOver<Term> Product(const JTValue& set, const Term& term) {
  return ProductOver<Term>(set, term);
}
template <class Term>
MaxOverSet<Term> MaxOver(const JTValue& set, const Term& term) {
  return MaxOverSet<Term>(set, term);
}
template <class Term>
void Sum(const JTValue&& set, const Term& term) = delete;
template <class Term>
void Product(const JTValue&& set, const Term& term) = delete;
template <class Term>
void MaxOver(const JTValue&& set, const Term& term) = delete;

// ---- an equation written by hand ----------------------------------------------

// One hand-written entry: an occurrence of `variable`, whose derivative
// `derivative()` gives, called only for the Jacobian.
template <class D>
struct EntryOf {
  QV_VarParam* variable;
  D derivative;
};
template <class D>
EntryOf<D> Entry(QV_VarParam& variable, const D& derivative) {
  return EntryOf<D>{&variable, derivative};
}

// An equation whose residual `residual()` and entries are written by hand,
// where a list reads better than a formula.
template <class R, class... E>
struct ListedOf : Node {
  ListedOf(const R& residual, const E&... entries) : residual(residual), entries(entries...) {}
  R residual;
  std::tuple<E...> entries;
  double Value() const { return residual(); }
  template <class F>
  void Occurrences(F&& f) const {
    std::apply([&](const auto&... e) { (f(*e.variable), ...); }, entries);
  }
  template <class F>
  void Partials(F&& f, Outer o) const {
    std::apply([&](const auto&... e) { (f(*e.variable, e.derivative() * o.factor, o.message), ...); }, entries);
  }
};
template <class R, class... E>
ListedOf<R, E...> Listed(const R& residual, const E&... entries) {
  return ListedOf<R, E...>(residual, entries...);
}

// ---- operators and functions -------------------------------------------------

template <class A, class B>
constexpr bool kEitherIsFormula = (kIsFormula<A> || kIsFormula<B>)&&(kIsFormula<A> || std::is_arithmetic<A>::value) &&
                                  (kIsFormula<B> || std::is_arithmetic<B>::value);

#define QV_FORMULA_BINARY(OP, NODE)                                                           \
  template <class A, class B, typename std::enable_if<kEitherIsFormula<A, B>, int>::type = 0> \
  NODE<Lifted<A>, Lifted<B>> operator OP(const A& a, const B& b) {                            \
    return NODE<Lifted<A>, Lifted<B>>(Lift(a), Lift(b));                                      \
  }
QV_FORMULA_BINARY(+, Add)
QV_FORMULA_BINARY(-, Sub)
QV_FORMULA_BINARY(*, Mul)
QV_FORMULA_BINARY(/, Div)
#undef QV_FORMULA_BINARY

template <class A, typename std::enable_if<kIsFormula<A>, int>::type = 0>
Neg<A> operator-(const A& a) {
  return Neg<A>(a);
}

template <class A, class B, typename std::enable_if<kEitherIsFormula<A, B>, int>::type = 0>
PowOf<Lifted<A>, Lifted<B>> Pow(const A& x, const B& y) {
  return PowOf<Lifted<A>, Lifted<B>>(Lift(x), Lift(y));
}
template <class A, class B, typename std::enable_if<kEitherIsFormula<A, B>, int>::type = 0>
MaxOf<Lifted<A>, Lifted<B>> Max(const A& a, const B& b) {
  return MaxOf<Lifted<A>, Lifted<B>>(Lift(a), Lift(b));
}
#define QV_FORMULA_FUNCTION(NAME, NODE)                                     \
  template <class A, typename std::enable_if<kIsFormula<A>, int>::type = 0> \
  NODE<A> NAME(const A& a) {                                                \
    return NODE<A>(a);                                                      \
  }
QV_FORMULA_FUNCTION(Exp, ExpOf)
QV_FORMULA_FUNCTION(Log, LogOf)
QV_FORMULA_FUNCTION(Sqrt, SqrtOf)
QV_FORMULA_FUNCTION(Square, SquareOf)
#undef QV_FORMULA_FUNCTION

}  // namespace formula
}  // namespace qv
