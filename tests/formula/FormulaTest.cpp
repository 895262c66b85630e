// The formula helper on its own: the occurrences of a formula in the order it
// is written, the derivative through each occurrence (not only their sum per
// variable), the guarded power rule with its two messages, sums, products and
// maxima over sets, and the checks of a site table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frame/Faults.h"
#include "frame/Formula.h"
#include "frame/Sites.h"
#include "orvexp/orvexp.h"

namespace {

using namespace qv::formula;

struct Entry {
  const QV_VarParam* variable;
  double value;
};

struct Entries {
  std::vector<Entry> list;
  std::vector<std::string> messages;
};

template <class F>
Entries PartialsOf(const F& f) {
  Entries e;
  f.Partials(Callbacks{[&](QV_VarParam& v, double d, const char* message) {
                         e.list.push_back({&v, d});
                         if (message != nullptr) e.messages.push_back(message);
                       },
                       [&](const char* message) { e.messages.push_back(message); }},
             Outer{1.0});
  return e;
}

template <class F>
std::vector<const QV_VarParam*> OccurrencesOf(const F& f) {
  std::vector<const QV_VarParam*> o;
  f.Occurrences([&](QV_VarParam& v) { o.push_back(&v); });
  return o;
}

// Named variables holding values, outside any model.
class Vars {
 public:
  QV_REALVARIABLE& operator()(const char* name, double value) {
    vars_.emplace_back(new QV_REALVARIABLE(false));
    QV_REALVARIABLE& v = *vars_.back();
    EXPECT_TRUE(v.SetCurrentValue(value));
    names_.push_back(name);
    return v;
  }
  std::string NameOf(const QV_VarParam* v) const {
    for (std::size_t i = 0; i < vars_.size(); ++i)
      if (vars_[i].get() == v) return names_[i];
    return "?";
  }

 private:
  std::vector<std::unique_ptr<QV_REALVARIABLE>> vars_;
  std::vector<std::string> names_;
};

// The formula's entries, occurrence by occurrence, against the expected
// variables and values (exactly, or within a relative tolerance), and its
// occurrences are the entries' variables.
template <class F>
void ExpectEntries(const Vars& vars, const F& f, const std::vector<Entry>& expected, double relative = 0.0) {
  const Entries got = PartialsOf(f);
  const std::vector<const QV_VarParam*> occurrences = OccurrencesOf(f);
  ASSERT_EQ(got.list.size(), expected.size());
  ASSERT_EQ(occurrences.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("entry " + std::to_string(k) + " (" + vars.NameOf(expected[k].variable) + ")");
    EXPECT_EQ(vars.NameOf(got.list[k].variable), vars.NameOf(expected[k].variable));
    EXPECT_EQ(occurrences[k], got.list[k].variable);
    if (relative == 0.0)
      EXPECT_EQ(got.list[k].value, expected[k].value);
    else
      EXPECT_NEAR(got.list[k].value, expected[k].value, relative * std::fabs(expected[k].value));
  }
  EXPECT_TRUE(got.messages.empty()) << got.messages.front();
}

// A rate constant, K - PRE_EXP·pow(T_K, TEMP_EXP)·exp(ACT_ENERGY·-1e6 /
// (R·T_K)) with T_K = T + C_TO_K: T and C_TO_K occur twice each, and each
// occurrence carries only the derivative through it, the first pair the
// power's, the last the exponential's.
TEST(Formula, EveryOccurrenceCarriesItsOwnDerivative) {
  Vars v;
  auto& K = v("K", 0.7);
  auto& PRE = v("PRE_EXP", 2.0);
  auto& T = v("T", 26.85);
  auto& CK = v("C_TO_K", 273.15);
  auto& TE = v("TEMP_EXP", 1.5);
  auto& AE = v("ACT_ENERGY", 0.01);
  auto& R = v("R", 8.31433);
  const auto tk = V(T) + V(CK);
  const auto f = V(K) - (V(PRE) * Pow(tk, V(TE))) * Exp((V(AE) * -1e6) / (V(R) * tk));

  const double TK = 26.85 + 273.15, P = std::pow(TK, 1.5), a = 0.01 * -1e6 / (8.31433 * TK), E = std::exp(a);
  const double rate = 2.0 * P * E;
  // To rounding: the formula's power may not round as std::pow does.
  EXPECT_NEAR(f.Value(), 0.7 - rate, 1e-14 * rate);
  const double power = -2.0 * E * 1.5 * std::pow(TK, 0.5), exponential = -rate * (-a / TK);
  ExpectEntries(v, f,
                {{&K, 1.0},
                 {&PRE, -P * E},
                 {&T, power},
                 {&CK, power},
                 {&TE, -rate * std::log(TK)},
                 {&AE, -rate * (-1e6 / (8.31433 * TK))},
                 {&R, -rate * (-a / 8.31433)},
                 {&T, exponential},
                 {&CK, exponential}},
                1e-13);
}

// The smooth existence form: the factors multiply from the left, local ×
// outer, so the entries are exactly the flash table's expressions.
TEST(Formula, ChainRuleMultipliesLocalTimesOuter) {
  Vars v;
  auto& LFACTOR = v("LFACTOR", 0.3);
  auto& LF = v("LF", 0.1);
  auto& TOL = v("TOL", 1e-6);
  const auto d = V(LFACTOR) - V(LF);
  const auto f = V(LFACTOR) - 0.5 * (d + Sqrt(Square(d) + V(TOL)));
  const double dl = 0.3 - 0.1, s = std::sqrt(1e-6 + dl * dl);
  const double inner = (dl + dl) * ((1.0 / (s + s)) * -0.5);
  EXPECT_EQ(f.Value(), 0.3 - 0.5 * (dl + s));
  ExpectEntries(v, f,
                {{&LFACTOR, 1.0},
                 {&LFACTOR, -0.5},
                 {&LF, 0.5},
                 {&LFACTOR, inner},
                 {&LF, -1.0 * inner},
                 {&TOL, (1.0 / (s + s)) * -0.5}});
}

// The quotient rule as written: a/b gives a 1/b and b -(a / Square(b)); a
// constant has no entry.
TEST(Formula, QuotientLogAndConstants) {
  Vars v;
  auto& RHOM = v("RHOM", 800.0);
  auto& MW = v("MW", 92.0);
  auto& RHO = v("RHO", 8.5);
  auto& X = v("X", 4.0);
  ExpectEntries(v, V(RHOM) / V(MW) - V(RHO), {{&RHOM, 1.0 / 92.0}, {&MW, -(800.0 / (92.0 * 92.0))}, {&RHO, -1.0}});
  ExpectEntries(v, 2.0 * Log(V(X)) - 1.0 / V(X), {{&X, (1.0 / 4.0) * 2.0}, {&X, -(1.0 / 16.0) * -1.0}});
  EXPECT_EQ((-V(X) + 3.0).Value(), -1.0);
  ExpectEntries(v, -V(X) + 3.0, {{&X, -1.0}});
}

// Σ and Π over a set, in the set's order, with the floor Max(c, 1e-35) on
// each concentration: DRV - Π pow(Max(C(j), 1e-35), E(j)). A factor's outer
// factor is the product of the others; a concentration below the floor has
// the entry 0 (the floor takes the derivative), one at it keeps 1.
TEST(Formula, SumsAndProductsOverASet) {
  Vars v;
  auto& DRV = v("DRV", 0.0);
  auto& CA = v("C.A", 2.0);
  auto& EA = v("E.A", 2.0);
  auto& CB = v("C.B", -1.0);
  auto& EB = v("E.B", 0.5);
  auto& CC = v("C.C", 1e-35);
  auto& EC = v("E.C", 1.0);
  QV_REALVARIABLE* const C[] = {&CA, &CB, &CC};
  QV_REALVARIABLE* const E[] = {&EA, &EB, &EC};
  const QV_StrSetValue components("A\"B\"C\"");
  auto index = [](const char* j) { return j[0] - 'A'; };
  const auto product =
      Product(components, [&](const char* j) { return Pow(Max(V(*C[index(j)]), 1e-35), V(*E[index(j)])); });
  const auto f = V(DRV) - product;
  const double fa = 4.0, fb = std::pow(1e-35, 0.5), fc = 1e-35;
  EXPECT_DOUBLE_EQ(f.Value(), -(fa * fb * fc));
  ExpectEntries(v, f,
                {{&DRV, 1.0},
                 {&CA, -(fb * fc) * 2.0 * 2.0},
                 {&EA, -(fb * fc) * std::log(2.0) * 4.0},
                 {&CB, 0.0},
                 {&EB, -(fa * fc) * std::log(1e-35) * fb},
                 {&CC, -(fa * fb) * 1.0},
                 {&EC, -(fa * fb) * std::log(1e-35) * 1e-35}},
                1e-13);

  const auto sum = Sum(components, [&](const char* j) { return V(*C[index(j)]) * V(*E[index(j)]); });
  EXPECT_DOUBLE_EQ(sum.Value(), 4.0 - 0.5 + 1e-35);
  ExpectEntries(v, sum, {{&CA, 2.0}, {&EA, 2.0}, {&CB, 0.5}, {&EB, -1.0}, {&CC, 1.0}, {&EC, 1e-35}});
}

// The largest term over an integer set: every term equal to it takes the
// derivative, the others none; an empty set gives the most negative double.
TEST(Formula, MaximumOverASet) {
  Vars v;
  auto& A = v("A", 3.0);
  auto& B = v("B", 5.0);
  auto& C = v("C", 5.0);
  QV_REALVARIABLE* const terms[] = {&A, &B, &C};
  const QV_IntSetValue all(1, 3), none(1, 0);
  const auto m = MaxOver(all, [&](int i) { return 2.0 * V(*terms[i - 1]); });
  EXPECT_EQ(m.Value(), 10.0);
  ExpectEntries(v, m, {{&A, 0.0}, {&B, 2.0}, {&C, 2.0}});
  EXPECT_EQ(MaxOver(none, [&](int i) { return V(*terms[i - 1]); }).Value(), -DBL_MAX);
}

// The guarded power rule at its edges: base and exponent entries and the
// messages, once per entry that meets them. (x, y, outer) -> entries.
TEST(Formula, PowerRuleGuardsItsEdges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double x, y, outer;
    double dx, dy;
    std::vector<std::string> messages;  // per entry, in entry order
  };
  const std::vector<Case> cases = {
      {"positive base", 2.0, 3.0, -1.0, -12.0, -8.0 * std::log(2.0), {}},
      {"zero base, negative exponent", 0.0, -1.5, 1.0, 0.0, DBL_MAX, {kZeroBase}},
      {"zero base, zero outer factor", 0.0, -1.5, 0.0, 0.0, 0.0, {}},
      {"zero base, positive exponent: the power is 0", 0.0, 2.0, 1.0, 0.0, 0.0, {}},
      {"negative base, integral exponent", -2.0, 2.0, 1.0, -4.0, 0.0, {kNegativeBase}},
      {"NaN base", nan, 2.0, 1.0, 0.0, 0.0, {}},
      {"NaN outer factor", 2.0, 2.0, nan, nan, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vars v;
    auto& X = v("X", c.x);
    auto& Y = v("Y", c.y);
    const auto f = c.outer * Pow(V(X), V(Y));
    const Entries e = PartialsOf(f);
    ASSERT_EQ(e.list.size(), 2u);
    if (std::isnan(c.dx))
      EXPECT_TRUE(std::isnan(e.list[0].value));
    else
      EXPECT_DOUBLE_EQ(e.list[0].value, c.dx);
    EXPECT_DOUBLE_EQ(e.list[1].value, c.dy);
    EXPECT_EQ(e.messages, c.messages);
  }
  // A base written as a sum: each of its occurrences says so.
  Vars v;
  auto& T = v("T", -273.15);
  auto& CK = v("C_TO_K", 273.15);
  auto& TE = v("TEMP_EXP", -1.0);
  const Entries e = PartialsOf(Pow(V(T) + V(CK), V(TE)));
  EXPECT_EQ(e.messages, (std::vector<std::string>{kZeroBase, kZeroBase}));
  EXPECT_EQ(e.list[2].value, DBL_MAX);
}

// A base over an index set is one value: a zero one says so once, however
// many entries lie below it, and with none; the exponent's entry is the
// power rule's.
TEST(Formula, PowerOfASumOverASetSaysItsZeroBaseOnce) {
  Vars v;
  auto& A = v("A", 0.0);
  auto& B = v("B", 0.0);
  auto& Y = v("Y", -1.0);
  QV_REALVARIABLE* const terms[] = {&A, &B};
  const QV_IntSetValue both(1, 2), none(1, 0);
  auto term = [&](int i) { return 2.0 * V(*terms[i - 1]); };
  for (const auto* set : {&both, &none}) {
    const Entries e = PartialsOf(3.0 * Pow(Sum(*set, term), V(Y)));
    EXPECT_EQ(e.messages, (std::vector<std::string>{kZeroBase}));
    ASSERT_EQ(e.list.size(), set->SetSize() + 1u);
    for (std::size_t k = 0; k + 1 < e.list.size(); ++k) EXPECT_EQ(e.list[k].value, 0.0);
    EXPECT_EQ(e.list.back().value, DBL_MAX);
  }
  // A non-zero base: the chain rule through the set, no message.
  EXPECT_TRUE(A.SetCurrentValue(1.0));
  EXPECT_TRUE(B.SetCurrentValue(1.5));
  ExpectEntries(v, Pow(Sum(both, term), V(Y)),
                {{&A, 2.0 * -1.0 / 25.0}, {&B, 2.0 * -1.0 / 25.0}, {&Y, std::log(5.0) / 5.0}}, 1e-15);
  EXPECT_TRUE(PartialsOf(Pow(Product(both, term), V(Y))).messages.empty());
}

// Max(a, b) returns a unless a < b or the comparison is unordered; its
// selector keeps a's derivative where b - a <= 0, ties too, and where the
// comparison is unordered (a NaN counts as equal). (a, b) -> value, entries.
TEST(Formula, MaxTakesTheDerivativeOfTheOperandItReturns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double a, b, value, da, db;
  };
  const std::vector<Case> cases = {
      {"b larger", 1.0, 2.0, 2.0, 0.0, 1.0},
      {"tie", 2.0, 2.0, 2.0, 1.0, 0.0},
      {"a larger", 3.0, 2.0, 3.0, 1.0, 0.0},
      {"a is NaN: the floor's value, the selector 1", nan, 1e-35, 1e-35, 1.0, 0.0},
      {"b is NaN", 1e-35, nan, nan, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(Max(c.a, c.b)));
    else
      EXPECT_EQ(Max(c.a, c.b), c.value);
    Vars v;
    auto& A = v("A", c.a);
    auto& B = v("B", c.b);
    ExpectEntries(v, Max(V(A), V(B)), {{&A, c.da}, {&B, c.db}});
  }
}

// A hand-written equation is asked for its residual and entries only when
// they are wanted.
TEST(Formula, ListedEntriesAreComputedOnlyWhenAsked) {
  Vars v;
  auto& X = v("X", 3.0);
  int residuals = 0, derivatives = 0;
  const auto f =
      Listed([&] { return ++residuals, X.Real() - 1.0; }, qv::formula::Entry(X, [&] { return ++derivatives, 1.0; }));
  EXPECT_EQ(OccurrencesOf(f).size(), 1u);
  EXPECT_EQ(residuals + derivatives, 0);
  EXPECT_EQ(f.Value(), 2.0);
  EXPECT_EQ(PartialsOf(f).list.size(), 1u);
  EXPECT_EQ(residuals, 1);
  EXPECT_EQ(derivatives, 1);
}

// ---- site tables ---------------------------------------------------------------

enum class At { A = 1, B, C };
constexpr qv::SiteRow kSound[] = {qv::EquationRow(At::A, "A"), qv::CallRow(At::B, "B", 7).Mode(5).Fit(),
                                  qv::CallRow(At::C, qv::kUnnamed, 8)};
constexpr qv::Sites<At> kSites{kSound};
constexpr qv::SiteRow kShifted[] = {qv::EquationRow(At::A, "A"), qv::CallRow(At::C, "C", 8)};
constexpr qv::SiteRow kRepeated[] = {qv::CallRow(At::A, "A", 8), qv::CallRow(At::B, "B", 8)};
constexpr qv::SiteRow kEquationWithMode[] = {qv::EquationRow(At::A, "A").Mode(5)};
constexpr qv::SiteRow kBaseNumber[] = {qv::CallRow(At::A, "A", 7)};

static_assert(qv::SiteList::Check(kSound) == qv::SiteList::kSound, "a sound table");
static_assert(qv::SiteList::Check(kShifted) == qv::SiteList::kOutOfOrder, "a row left out shifts no other");
static_assert(qv::SiteList::Check(kRepeated) == qv::SiteList::kCallNumberRepeated, "call numbers are unique");
static_assert(qv::SiteList::Check(kEquationWithMode) == qv::SiteList::kCallDataOnEquation, "equations have no mode");
static_assert(qv::SiteList::Check(kBaseNumber, &kSites) == qv::SiteList::kCallNumberRepeated, "nor repeat the base's");

TEST(SiteTable, RowsCarryTheirOrdinalsNamesAndCallData) {
  const qv::SiteRow* b = kSites[At::B].Row();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ordinal, 2);
  EXPECT_STREQ(b->name, "B");
  EXPECT_TRUE(b->call);
  EXPECT_EQ(b->callNumber, 7);
  EXPECT_EQ(b->mode, 5);
  EXPECT_EQ(b->flag, 1);
  EXPECT_EQ(kSites[At::C].Row()->name, nullptr);
  EXPECT_EQ(kSites[static_cast<At>(4)].Row(), nullptr);
}

// A table that is built at run time, where the compiler cannot refuse it,
// reports the fault.
TEST(SiteTable, ATableBuiltAtRunTimeReportsItsFault) {
  const long before = qv::FaultCount();
  const qv::SiteList repeated(kRepeated);
  EXPECT_EQ(qv::FaultCount(), before + 1);
  EXPECT_EQ(repeated.Count(), 2);
}

}  // namespace
