// Local property models of QVPropMod: fits reproduce gpp at the fit point,
// identifiers follow the refit rules, and bad identifiers fail.
#include <cmath>

#include "Harness.h"

namespace {

using rt::A;
using rt::I;
using rt::R;

const std::vector<std::string> kLocalNames = {"WATER", "Methanol", "ACETONE"};
const std::vector<double> kLocalX = {0.5, 0.3, 0.2};

class LocalModels : public ::testing::Test {
 protected:
  rt::Module gpp{"gpp"};
  rt::Module mod{"QVPropMod"};
  rt::List list{kLocalNames};

  double Rigorous(const char* routine, std::vector<rt::Arg> in, int type = 0, double* dT = nullptr) {
    rt::Call c(gpp, routine, std::move(in), {0});
    EXPECT_EQ(c.Run(type), 0) << routine;
    if (dT) *dT = c.D(0, 0);
    return c.Out(0);
  }
  double Local(const char* routine, std::vector<rt::Arg> in, int type = 0, double* dT = nullptr) {
    rt::Call c(mod, routine, std::move(in), {0});
    EXPECT_EQ(c.Run(type), 0) << routine;
    if (dT) *dT = c.D(0, 0);
    return c.Out(0);
  }
  // Value and temperature derivative of a local evaluation equal the
  // rigorous ones.
  void Same(const char* local, std::vector<rt::Arg> lin, const char* rig, std::vector<rt::Arg> rin,
            double factor = 1.0) {
    double dl, dr;
    double vl = Local(local, std::move(lin), 4, &dl), vr = Rigorous(rig, std::move(rin), 4, &dr) * factor;
    EXPECT_NEAR(vl, vr, 1e-12 * (1 + std::fabs(vr))) << local << " against " << rig;
    EXPECT_NEAR(dl, dr * factor, 1e-9 * (1 + std::fabs(dr * factor))) << local << " against " << rig;
  }
};

TEST_F(LocalModels, FitsReproduceTheRigorousValuesAtTheFitPoint) {
  const double T = 45.0, P = 1.7;
  rt::Call vap(mod, "JT55IF_gplvpr", {R(T), R(P), A(kLocalX)}, {0});
  rt::Call vs(mod, "JT55IF_gplvsp", {R(T), R(P), A(kLocalX)}, {0});
  rt::Call liq(mod, "JT55IF_gpllpr", {R(T), R(P), A(kLocalX)}, {0});
  rt::Call ls(mod, "JT55IF_gpllsp", {R(T), R(P), A(kLocalX)}, {0});
  rt::Call ws(mod, "JT55IF_gplwsp", {R(T), R(P)}, {0});
  for (rt::Call* c : {&vap, &vs, &liq, &ls, &ws}) ASSERT_EQ(c->Run(), 0) << c->Name();
  const double idV = vap.Out(0), idVS = vs.Out(0), idL = liq.Out(0), idLS = ls.Out(0), idW = ws.Out(0);

  Same("JT55IF_gppvex", {R(T), R(P), A(kLocalX), R(idV)}, "JT55IF_gpidvhx", {R(T), R(P), A(kLocalX)});
  Same("JT55IF_gppvmx", {R(T), R(P), R(idV)}, "JT55IF_gpidvmx", {R(T), R(P), A(kLocalX)});
  Same("JT55IF_gppvsx", {R(T), R(P), A(kLocalX), R(idVS)}, "JT55IF_gpidvsx", {R(T), R(P), A(kLocalX)});
  Same("JT55IF_gpplex", {R(T), A(kLocalX), R(idL), I(1)}, "JT55IF_gpidlhx", {R(T), R(P), A(kLocalX)});
  Same("JT55IF_gpplsx", {R(T), A(kLocalX), R(idLS)}, "JT55IF_gpidlsx", {R(T), R(P), A(kLocalX)});
  Same("JT55IF_gppwex", {R(T), R(idW)}, "JT55IF_gpidlhw", {R(T), R(P)});
  Same("JT55IF_gppwsx", {R(T), R(idW)}, "JT55IF_gpidlsw", {R(T), R(P)});
  Same("JT55IF_gppwdx", {R(T), R(idW)}, "JT55IF_gpidlmw", {R(T), R(P)}, 18.015);
  // Mass density of the liquid: molar density times molar weight.
  double mw = Local("JT55IF_gpp0wx", {A(kLocalX), R(idL)});
  rt::Call mwr(gpp, "JT55IF_gpi0wx", {A(kLocalX)}, {0});
  ASSERT_EQ(mwr.Run(), 0);
  EXPECT_NEAR(mw, mwr.Out(0), 1e-12);
  Same("JT55IF_gppldx", {R(T), R(idL), I(1)}, "JT55IF_gpidlmx", {R(T), R(P), A(kLocalX)}, mw);

  // Away from the fit point the local models stay close: 5 K off.
  double hl = Local("JT55IF_gpplex", {R(T + 5), A(kLocalX), R(idL), I(1)});
  double hr = Rigorous("JT55IF_gpidlhx", {R(T + 5), R(P), A(kLocalX)});
  EXPECT_NEAR(hl, hr, 1e-3 * std::fabs(hr));
}

TEST_F(LocalModels, IdentifiersAreRefittedInPlaceOrNew) {
  rt::Call a(mod, "JT55IF_gpllpr", {R(30.0), R(1.0), A(kLocalX)}, {0});
  a.SetOut(0, 0.0);  // no set has this identifier
  ASSERT_EQ(a.Run(), 0);
  const double id = a.Out(0);
  EXPECT_EQ(id, std::floor(id));
  EXPECT_GE(id, 1.0);

  // The same procedure with its identifier preset: refitted in place at the
  // new temperature, identifier unchanged.
  a.In(0).reals[0] = 70.0;
  ASSERT_EQ(a.Run(), 0);
  EXPECT_EQ(a.Out(0), id);
  EXPECT_NEAR(Local("JT55IF_gpplex", {R(70.0), A(kLocalX), R(id), I(1)}),
              Rigorous("JT55IF_gpidlhx", {R(70.0), R(1.0), A(kLocalX)}), 1e-12);

  // Another procedure presetting that identifier gets a set of its own.
  rt::Call b(mod, "JT55IF_gpllpr", {R(30.0), R(1.0), A(kLocalX)}, {0});
  b.SetOut(0, id);
  ASSERT_EQ(b.Run(), 0);
  const double other = b.Out(0);
  EXPECT_NE(other, id);
  EXPECT_NEAR(Local("JT55IF_gpplex", {R(70.0), A(kLocalX), R(id), I(1)}),
              Rigorous("JT55IF_gpidlhx", {R(70.0), R(1.0), A(kLocalX)}), 1e-12)
      << "the first set was not touched";

  // Before the model's variable has taken the identifier, a procedure keeps
  // refitting its own set instead of making one per call.
  a.SetOut(0, 1e6 + 0.5);
  ASSERT_EQ(a.Run(), 0);
  EXPECT_EQ(a.Out(0), id);

  // A pre-call refits; a post-call leaves set and slot alone.
  a.In(0).reals[0] = 20.0;
  a.SetOut(0, id);
  ASSERT_EQ(a.Run(1), 0);
  EXPECT_EQ(a.Out(0), id);
  EXPECT_NEAR(Local("JT55IF_gpplex", {R(20.0), A(kLocalX), R(id), I(1)}),
              Rigorous("JT55IF_gpidlhx", {R(20.0), R(1.0), A(kLocalX)}), 1e-12);
  a.In(0).reals[0] = 90.0;
  a.SetOut(0, -3.0);
  ASSERT_EQ(a.Run(2), 0);
  EXPECT_EQ(a.Out(0), -3.0);
  EXPECT_NEAR(Local("JT55IF_gpplex", {R(20.0), A(kLocalX), R(id), I(1)}),
              Rigorous("JT55IF_gpidlhx", {R(20.0), R(1.0), A(kLocalX)}), 1e-12);

  // The identifier's derivative is 0 everywhere (a fit asked for derivatives).
  ASSERT_EQ(a.Run(4), 0);
  for (int m = 0; m < a.InputElements(); ++m) EXPECT_EQ(a.D(0, m), 0.0);
}

// The host says when a procedure object goes: its set belongs to no one
// from then on. A new object in the same argument block fits a set of its
// own; the old set still answers to its identifier.
TEST_F(LocalModels, AnObjectThatGoesLeavesItsSetBehind) {
  auto gone = reinterpret_cast<void (*)(const void*)>(reinterpret_cast<void*>(mod.Routine("QVR_ObjectGone")));
  ASSERT_NE(gone, nullptr);
  rt::Call a(mod, "JT55IF_gpllpr", {R(30.0), R(1.0), A(kLocalX)}, {0});
  ASSERT_EQ(a.Run(), 0);
  const double id = a.Out(0);
  gone(a.Block());
  a.In(0).reals[0] = 70.0;
  ASSERT_EQ(a.Run(), 0);
  EXPECT_NE(a.Out(0), id);
  EXPECT_NEAR(Local("JT55IF_gpplex", {R(30.0), A(kLocalX), R(id), I(1)}),
              Rigorous("JT55IF_gpidlhx", {R(30.0), R(1.0), A(kLocalX)}), 1e-12)
      << "the old set is as it was fitted";
}

TEST_F(LocalModels, BadIdentifiersAndFailuresNeverCrash) {
  rt::Call fit(mod, "JT55IF_gpllpr", {R(30.0), R(1.0), A(kLocalX)}, {0});
  ASSERT_EQ(fit.Run(), 0);
  const double id = fit.Out(0);
  for (double bad : std::vector<double>{987654.0, id + 0.5, 0.0, -1.0, NAN, INFINITY, 1e300}) {
    EXPECT_NE(rt::Call(mod, "JT55IF_gpplex", {R(30.0), A(kLocalX), R(bad), I(1)}, {0}).Run(), 0) << bad;
    EXPECT_NE(rt::Call(mod, "JT55IF_gppwex", {R(30.0), R(bad)}, {0}).Run(), 0) << bad;
  }
  // A liquid number out of range; a part the set lacks (no second liquid);
  // a composition of another length than the set's.
  EXPECT_NE(rt::Call(mod, "JT55IF_gpplex", {R(30.0), A(kLocalX), R(id), I(3)}, {0}).Run(), 0);
  EXPECT_NE(rt::Call(mod, "JT55IF_gppldx", {R(30.0), R(id), I(2)}, {0}).Run(), 0);
  EXPECT_NE(rt::Call(mod, "JT55IF_gpp0wx", {A({0.5, 0.5}), R(id)}, {0}).Run(), 0);
  // Fits: an unknown component, no list.
  {
    rt::List other({"WATER", "KRYPTONITE", "ACETONE"});
    EXPECT_NE(rt::Call(mod, "JT55IF_gpllpr", {R(30.0), R(1.0), A(kLocalX)}, {0}).Run(), 0);
  }
  // The test hooks of this module.
  mod.FailNext("JT55IF_gpllpr", 1);
  EXPECT_NE(fit.Run(), 0);
  EXPECT_EQ(fit.Run(), 0);
  EXPECT_GE(mod.Calls("JT55IF_gpllpr"), 3);
  EXPECT_EQ(mod.Calls("JT55IF_nosuchroutine"), 0);
}

}  // namespace
