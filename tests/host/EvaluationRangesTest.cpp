// The host evaluates every model of a tree over one array: each model must
// write exactly its own entries. A model that writes another's entries, past
// the array or not all of its own is named, whichever side of it the stray
// write lands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qv::EquationRow;
using qv::formula::V;

enum class Stray { None, OuterWritesInner, InnerWritesOuter, InnerLeavesItsOwn, InnerWritesPastTheEnd };
Stray g_stray = Stray::None;

struct StrayScope {
  explicit StrayScope(Stray stray) { g_stray = stray; }
  ~StrayScope() { g_stray = Stray::None; }
};

// One equation, and the faults of the inner model of the tree.
class RangeInner : public qv::Described<RangeInner, QV_GENERICMODEL> {
 public:
  explicit RangeInner(bool reg) : Described(false), X(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    X.AddProperty(this, "X", nullptr, 0, false);
  }
  int Residuals(double* values, int group, int offset) override {
    if (g_stray == Stray::InnerLeavesItsOwn) return offset + 1;
    const int end = Described::Residuals(values, group, offset);
    if (g_stray == Stray::InnerWritesOuter && end >= 0) values[0] = 7.0;
    if (g_stray == Stray::InnerWritesPastTheEnd && end >= 0) values[end] = 7.0;
    return end;
  }
  int Jacobian(double* values, int group, int position) override {
    const int end = Described::Jacobian(values, group, position);
    if (g_stray == Stray::InnerWritesOuter && end >= 0) values[0] = 7.0;
    return end;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] { w.Eq(EquationRow(1, "INNER"), V(X) - 2.0); });
  }
  QV_REALVARIABLE X;
};

// The tree: the outer model's row first, then its inner model's.
class RangeOuter : public qv::Described<RangeOuter, QV_GENERICMODEL> {
 public:
  explicit RangeOuter(bool reg) : Described(false), Y(true), IN(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    Y.AddProperty(this, "Y", nullptr, 0, false);
    IN.AddProperty(this, "IN", nullptr, 0, false);
  }
  int Residuals(double* values, int group, int offset) override {
    const int end = Described::Residuals(values, group, offset);
    if (g_stray == Stray::OuterWritesInner && end >= 0) values[end] = 7.0;
    return end;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] { w.Eq(EquationRow(1, "OUTER"), V(Y) - 3.0 * V(IN.X)); });
  }
  QV_REALVARIABLE Y;
  RangeInner IN;
};

QV_ModelType* OuterFactory() {
  RangeOuter* model = qv::New<RangeOuter>(true);
  if (model != nullptr) model->AddRef();
  return model;
}

struct Registration {
  Registration() { qvtest::RegisterModel("HOSTRANGES", &OuterFactory); }
} const registration;

json Guess() { return R"({"guess": {"Y": 1.0, "IN.X": 0.5}})"_json; }

TEST(HostEvaluation, EveryModelWritesItsOwnEntriesOfOneArray) {
  qvtest::ModelSystem s("HOSTRANGES", Guess());
  ASSERT_TRUE(s.Ok()) << s.Error();
  qvhost::System& system = s.Host();
  ASSERT_EQ(system.Slots().size(), 2u);
  EXPECT_EQ(system.Residuals(), (std::vector<double>{1.0 - 3.0 * 0.5, 0.5 - 2.0}));
  // The same values as each model gives on an array of its own.
  const std::vector<double> jacobian = system.JacobianValues();
  ASSERT_EQ(jacobian.size(), 3u);
  for (std::size_t i = 0; i < system.Slots().size(); ++i) {
    const qvhost::ModelSlot& slot = system.Slots()[i];
    const qvhost::GuardedCall alone = system.CallJacobian(i, 0);
    for (int k = slot.firstNonZero; k < slot.firstNonZero + slot.nonZeros; ++k)
      EXPECT_EQ(alone.values[static_cast<std::size_t>(k)], jacobian[static_cast<std::size_t>(k)]) << k;
  }
}

TEST(HostEvaluation, AModelWritingOutsideItsEntriesIsNamed) {
  struct Case {
    Stray stray;
    bool jacobian;
    const char* says;
  };
  const Case cases[] = {
      // A later model's entry, an earlier one's, its own left as they were,
      // past the end.
      {Stray::OuterWritesInner, false, "Residuals of HOSTRANGES wrote entry 1 outside its entries 0 to 0"},
      {Stray::InnerWritesOuter, false, "Residuals of HOSTRANGES.IN wrote entry 0 outside its entries 1 to 1"},
      {Stray::InnerLeavesItsOwn, false, "Residuals of HOSTRANGES.IN left its entry 1 unwritten"},
      {Stray::InnerWritesPastTheEnd, false, "Residuals of HOSTRANGES.IN wrote outside the host's array"},
      {Stray::InnerWritesOuter, true, "Jacobian of HOSTRANGES.IN wrote entry 0 outside its entries 2 to 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    qvtest::ModelSystem s("HOSTRANGES", Guess());
    ASSERT_TRUE(s.Ok()) << s.Error();
    StrayScope stray(c.stray);
    try {
      if (c.jacobian)
        s.Host().JacobianValues();
      else
        s.Host().Residuals();
      ADD_FAILURE() << "no error";
    } catch (const qvhost::HostError& e) {
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
}

}  // namespace
