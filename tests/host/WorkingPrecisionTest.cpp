// Newton's step where the Jacobian is singular to working precision: its
// reciprocal condition under the unit roundoff, though no pivot is zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"

namespace qvtest {

namespace {

using qv::EquationRow;
using qv::formula::V;

// HOSTNEAR: X + Y = 2 and X + (1 + E) Y = 3. For E of a unit of
// rounding the two rows are one to working precision: the exact answer,
// Y = 1 / E, is rounding, not an answer of the data.
class HostNear : public qv::Described<HostNear, QV_GENERICMODEL> {
 public:
  explicit HostNear(bool reg) : Described(false), E(true), X(true), Y(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    E.AddProperty(this, "E", nullptr, 0, false);
    X.AddProperty(this, "X", nullptr, 0, false);
    Y.AddProperty(this, "Y", nullptr, 0, false);
  }
  long ExecuteAssignments(int level, int second) override {
    long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
    qv::Assigner assign(level, second);
    assign(E, 2.220446049250313e-16, 1);
    assign(X, 0.0, 2);
    assign(Y, 0.0, 3);
    return result;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] { w.Eq(EquationRow(1, "ONE"), V(X) + V(Y) - 2.0); });
    w.Group(2, [&] { w.Eq(EquationRow(2, "TWO"), V(X) + (1.0 + V(E)) * V(Y) - 3.0); });
  }

  QV_REALPARAMETER E;
  QV_REALVARIABLE X, Y;
};

QV_ModelType* NearFactory() {
  HostNear* model = qv::New<HostNear>(true);
  if (model != nullptr) model->AddRef();
  return model;
}

struct NearRegistration {
  NearRegistration() { RegisterModel("HOSTNEAR", &NearFactory); }
} const nearRegistration;

// Newton's step would solve the rounding: Y moved by 1/E to its bound, and
// the stop would advise widening it. The step is refused as for a singular
// Jacobian, and the stop names the unknowns the two rows cannot tell apart:
// X and Y can change together without changing any residual. With E far
// above rounding the same system is solved.
TEST(WorkingPrecision, ANewtonStepOfRoundingIsNotTaken) {
  ModelSystem near("HOSTNEAR");
  ASSERT_TRUE(near.Ok()) << near.Error();
  const qvhost::NewtonResult r = near.Solve();
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.stop, qvhost::Stop::kSingular) << r.stop << ": " << r.message;
  EXPECT_EQ(r.message.find("held at bounds"), std::string::npos) << r.message;
  EXPECT_TRUE(r.advice.empty()) << r.message;
  EXPECT_NE(r.message.find("X, Y can change together without changing any residual"), std::string::npos) << r.message;
  EXPECT_LT(std::fabs(near.Value("Y")), 1e3);

  ModelSystem apart("HOSTNEAR", {{"set", {{"E", 0.5}}}});
  ASSERT_TRUE(apart.Ok()) << apart.Error();
  ASSERT_TRUE(apart.Solve().converged);
  EXPECT_NEAR(apart.Value("Y"), 2.0, 1e-12);
  EXPECT_NEAR(apart.Value("X"), 0.0, 1e-12);
}

}  // namespace

}  // namespace qvtest
