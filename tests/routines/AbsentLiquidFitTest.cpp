// The two-phase and free-water local fits handed an absent liquid at zeros
// (a solver's step onto the bounds): they fit the liquid nearest to forming
// from the vapour, a stationary point of the tangent-plane distance, whose
// composition is y / K normalised by the K-values at itself.
#include <cmath>

#include "Fits.h"
#include "Harness.h"

namespace {

using rt::A;
using rt::R;
using Vec = std::vector<double>;

TEST(AbsentLiquidFit, ZeroLiquidIsFittedAtTheLiquidTheVapourWouldForm) {
  rt::Module gpp{"gpp"};
  rt::Module mod{"QVPropMod"};
  rt::List list({"WATER", "TOLUENE"});
  const double t = 176.0, p = 2.0;
  const Vec y = {0.96, 0.04}, none = {0.0, 0.0};
  struct Fit {
    const char* routine;
    std::vector<rt::Arg> (*args)(double, double, const Vec&, const Vec&);
    int kSlot;  // the K-values written back
  };
  const Fit fits[] = {{"JT55IF_gpl2pf", rt::Flash2Par, 5}, {"JT55IF_gpl2pw", rt::Flash2WPar, 6}};
  for (const Fit& f : fits) {
    SCOPED_TRACE(f.routine);
    rt::Call fit(mod, f.routine, f.args(t, p, none, y), {0});
    ASSERT_EQ(fit.Run(), 0);
    const Vec k = {fit.InSlot(f.kSlot, 0), fit.InSlot(f.kSlot, 1)};
    Vec x = {y[0] / k[0], y[1] / k[1]};
    const double sum = x[0] + x[1];
    for (double& v : x) v /= sum;
    rt::Call kv(gpp, "JT55IF_gpid0kx", {R(t), R(p), A(x), A(y)}, {2});
    ASSERT_EQ(kv.Run(), 0);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(kv.Out(0, i), k[static_cast<std::size_t>(i)], 1e-8 * k[i]) << i;
    // No vapour either: nothing to fit at.
    rt::Call empty(mod, f.routine, f.args(t, p, none, none), {0});
    EXPECT_NE(empty.Run(), 0);
  }
}

}  // namespace
