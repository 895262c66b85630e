// What the walker asks of a model's description, pass by pass, through the
// host: a formula's occurrences while counting and naming, its value only for
// residuals, its derivatives only for the Jacobian; a model's own checks and
// messages only in the passes it names; the power rule's messages once per
// entry and Jacobian evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "frame/Allocation.h"
#include "frame/JtPrint.h"
#include "frame/Protocol.h"
#include "identity/ModelIdentity.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"

namespace {

using qv::formula::Outer;
using qv::formula::V;

struct Calls {
  int occurrences = 0, values = 0, partials = 0;
  int counting = 0, evaluating = 0, differentiating = 0;
};
Calls g_calls;

// A formula that counts what it is asked.
template <class F>
struct Spy : qv::formula::Node {
  explicit Spy(const F& f) : f(f) {}
  F f;
  double Value() const {
    ++g_calls.values;
    return f.Value();
  }
  template <class S>
  void Occurrences(S&& s) const {
    ++g_calls.occurrences;
    f.Occurrences(s);
  }
  template <class S>
  void Partials(S&& s, Outer o) const {
    ++g_calls.partials;
    f.Partials(s, o);
  }
};
template <class F>
Spy<F> Spied(const F& f) {
  return Spy<F>(f);
}

enum class WalkerAt { Spied = 1, Power };
constexpr qv::SiteRow kRows[] = {qv::EquationRow(WalkerAt::Spied, "SPIED"), qv::EquationRow(WalkerAt::Power, "POWER")};
constexpr qv::Sites<WalkerAt> kWalkerSites{kRows};

// X - 2 Y = 0 watched; Z - pow(X + BASE, EXPONENT) = 0 with a negative base.
class SpyModel : public qv::Described<SpyModel, QV_GENERICMODEL> {
 public:
  explicit SpyModel(bool reg) : Described(false), X(true), Y(true), Z(true), BASE(true), EXPONENT(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    qv::Own(this, {{X, "X"}, {Y, "Y"}, {Z, "Z"}, {BASE, "BASE"}, {EXPONENT, "EXPONENT"}});
  }
  void Describe(qv::Walker& w) {
    w.At(qv::Walker::When::Counting, [] { ++g_calls.counting; });
    w.At(qv::Walker::When::Evaluating, [] { ++g_calls.evaluating; });
    w.At(qv::Walker::When::Differentiating, [] { ++g_calls.differentiating; });
    w.Group(1, [&] { w.Eq(kWalkerSites[WalkerAt::Spied], Spied(V(X) - 2.0 * V(Y))); });
    w.Group(2, [&] { w.Eq(kWalkerSites[WalkerAt::Power], V(Z) - qv::formula::Pow(V(X) + V(BASE), V(EXPONENT))); });
  }
  QV_REALVARIABLE X, Y, Z;
  QV_REALPARAMETER BASE, EXPONENT;
};

QV_ModelType* Factory() {
  SpyModel* m = qv::New<SpyModel>(true);
  if (m != nullptr) m->AddRef();
  return m;
}

int Count(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(Walker, AsksEachPassOnlyForWhatItNeeds) {
  qvtest::RegisterModel("FORMULASPY", &Factory);
  g_calls = Calls();
  qvtest::ModelSystem s("FORMULASPY",
                        R"({"set": {"BASE": -3.0, "EXPONENT": 2.0}, "guess": {"X": 2.0, "Y": 1.0, "Z": 0.5}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  // Counting and naming: the occurrences twice, nothing evaluated.
  EXPECT_EQ(g_calls.occurrences, 2);
  EXPECT_EQ(g_calls.values + g_calls.partials, 0);
  EXPECT_EQ(g_calls.counting, 1);
  EXPECT_EQ(g_calls.evaluating + g_calls.differentiating, 0);

  s.Residuals();
  EXPECT_EQ(g_calls.values, 1);
  EXPECT_EQ(g_calls.partials, 0);
  EXPECT_EQ(g_calls.evaluating, 1);
  EXPECT_EQ(g_calls.differentiating, 0);

  const int before = Count(s.Host().Messages(), "must not be negative");
  s.Jacobian();
  s.Jacobian();
  EXPECT_EQ(g_calls.values, 1);
  EXPECT_EQ(g_calls.partials, 2);
  EXPECT_EQ(g_calls.evaluating, 3);
  EXPECT_EQ(g_calls.differentiating, 2);
  EXPECT_EQ(g_calls.occurrences, 2);
  // The exponent's entry at a negative base: one message per Jacobian
  // evaluation, none from the residuals.
  EXPECT_EQ(before, 0);
  EXPECT_EQ(Count(s.Host().Messages(), "left of 'raise to power of' must not be negative"), 2);
}

// Three equations A(k)·B(k) - C = 0 stated as a loop (Eqs) in group 1 and
// one by one (Eq) in group 2, and a power equation whose guarded entry says
// a message: the loop must write what the single equations write.
enum class LoopAt { Loop = 1, Single, Power };
constexpr qv::SiteRow kLoopRows[] = {qv::EquationRow(LoopAt::Loop, "LOOP"), qv::EquationRow(LoopAt::Single, "SINGLE"),
                                     qv::EquationRow(LoopAt::Power, "POWER")};
constexpr qv::Sites<LoopAt> kLoopSites{kLoopRows};

class LoopModel : public qv::Described<LoopModel, QV_GENERICMODEL> {
 public:
  explicit LoopModel(bool reg) : Described(false), C(true), Z(true), BASE(true), EXPONENT(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    qv::Own(this, {{A[0], "A0"},
                   {A[1], "A1"},
                   {A[2], "A2"},
                   {B[0], "B0"},
                   {B[1], "B1"},
                   {B[2], "B2"},
                   {C, "C"},
                   {Z, "Z"},
                   {BASE, "BASE"},
                   {EXPONENT, "EXPONENT"}});
  }
  void Describe(qv::Walker& w) {
    auto term = [&](int k) { return V(A[k]) * V(B[k]) - V(C); };
    w.Group(1, [&] { w.Eqs(kLoopSites[LoopAt::Loop], 3, term); });
    w.Group(2, [&] {
      for (int k = 0; k < 3; ++k) w.Eq(kLoopSites[LoopAt::Single], term(k));
    });
    w.Group(3, [&] { w.Eq(kLoopSites[LoopAt::Power], V(Z) - qv::formula::Pow(V(BASE), V(EXPONENT))); });
  }
  QV_REALVARIABLE A[3] = {QV_REALVARIABLE(true), QV_REALVARIABLE(true), QV_REALVARIABLE(true)};
  QV_REALVARIABLE B[3] = {QV_REALVARIABLE(true), QV_REALVARIABLE(true), QV_REALVARIABLE(true)};
  QV_REALVARIABLE C, Z;
  QV_REALPARAMETER BASE, EXPONENT;
};

QV_ModelType* LoopFactory() {
  LoopModel* m = qv::New<LoopModel>(true);
  if (m != nullptr) m->AddRef();
  return m;
}

TEST(Walker, ALoopOfEquationsWritesWhatEachWouldAndJudgesEveryEntry) {
  qvtest::RegisterModel("FORMULALOOP", &LoopFactory);
  qvtest::ModelSystem s("FORMULALOOP",
                        R"({"set": {"BASE": -3.0, "EXPONENT": 2.0}, "guess": {"A0": 2.0, "A1": 3.0, "A2": 5.0,
                        "B0": 7.0, "B1": 11.0, "B2": 13.0, "C": 1.0, "Z": 0.0}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_EQ(s.Equations(), 7);
  std::vector<double> r, j;
  ASSERT_GE(s.Residuals(r), 0);
  ASSERT_GE(s.Jacobian(j), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r[static_cast<std::size_t>(k)], r[static_cast<std::size_t>(k + 3)]) << k;
    for (int e = 0; e < 3; ++e)
      EXPECT_EQ(j[static_cast<std::size_t>(3 * k + e)], j[static_cast<std::size_t>(9 + 3 * k + e)]) << k << e;
  }
  EXPECT_EQ(j[3], 11.0);  // d/dA1 = B1
  EXPECT_EQ(j[4], 3.0);   // d/dB1 = A1
  EXPECT_EQ(j[5], -1.0);
  // The guarded entry of the exponent at a negative base: 0.0, and its
  // message once.
  EXPECT_EQ(j[19], -(((9.0 / -3.0) * 2.0)));
  EXPECT_EQ(j[20], 0.0);
  EXPECT_EQ(Count(s.Messages(), "left of 'raise to power of' must not be negative"), 1);

  // An entry of the loop that is not finite: the equation is written whole,
  // that entry 0.0, and the operation fails naming its variable; the
  // residual that is not finite ends the residual pass.
  s.Var("B1").SetCurrentValue(std::numeric_limits<double>::infinity());
  std::fill(j.begin(), j.end(), -7.0);
  EXPECT_LT(s.Jacobian(j), 0);
  EXPECT_EQ(j[3], 0.0);
  EXPECT_EQ(j[4], 3.0);
  EXPECT_EQ(j[5], -1.0);
  EXPECT_TRUE(s.HasMessage("a derivative with respect to A1 is not a finite number"));
  EXPECT_LT(s.Residuals(r), 0);
  EXPECT_TRUE(s.HasMessage("the residual of LOOP is not a finite number"));
}

// A call site taken for one procedure call (OneCall) whose code makes none:
// the counting pass refuses it, naming the site and the calls it made.
enum class OneCallAt { Call = 1 };
constexpr qv::SiteRow kOneCallRows[] = {qv::CallRow(OneCallAt::Call, "CALL", 1)};
constexpr qv::Sites<OneCallAt> kOneCallSites{kOneCallRows};

class NoCallModel : public qv::Described<NoCallModel, QV_GENERICMODEL> {
 public:
  explicit NoCallModel(bool reg) : Described(false) {
    if (reg) Construct();
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] {
      const qv::Site& site = kOneCallSites[OneCallAt::Call];
      if (!w.OneCall(site)) w.OneCallDone(site);
    });
  }
};

QV_ModelType* NoCallFactory() {
  NoCallModel* m = qv::New<NoCallModel>(true);
  if (m != nullptr) m->AddRef();
  return m;
}

TEST(Walker, ASiteTakenForOneCallMustMakeOne) {
  qvtest::RegisterModel("FORMULANOCALL", &NoCallFactory);
  qvtest::ModelSystem s("FORMULANOCALL", R"({})"_json);
  EXPECT_FALSE(s.Ok());
  EXPECT_NE(s.Error().find("site 1 was taken for one procedure call and made 0"), std::string::npos) << s.Error();
}

}  // namespace
