// K-values of gpp; the flash and split fits of QVPropMod with their local
// K-values and write-back; the phase factor and the efficiency residuals.
#include <cmath>

#include "Data.h"
#include "Fits.h"
#include "Harness.h"

namespace {

using rt::A;
using rt::I;
using rt::R;
using rt::S;
using Vec = std::vector<double>;

const std::vector<std::string> kEquilibriumNames = {"WATER", "ETHANOL", "n-Hexane"};
const Vec kEquilibriumX1 = {0.1, 0.3, 0.6};
const Vec kEquilibriumX2 = {0.9, 0.09, 0.01};
const Vec kEquilibriumY = {0.3, 0.3, 0.4};
constexpr double kT = 45.0, kP = 1.3;

class Equilibrium : public ::testing::Test {
 protected:
  rt::Module gpp{"gpp"};
  rt::Module mod{"QVPropMod"};

  Vec Gpp(const char* routine, std::vector<rt::Arg> in, int size) {
    rt::Call c(gpp, routine, std::move(in), {size});
    EXPECT_EQ(c.Run(), 0) << routine;
    return c.OutArray(0);
  }
  Vec Mod(const char* routine, std::vector<rt::Arg> in, int size) {
    rt::Call c(mod, routine, std::move(in), {size});
    EXPECT_EQ(c.Run(), 0) << routine;
    return c.OutArray(0);
  }
  static void Near(const Vec& a, const Vec& b, double rel, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], rel * std::fabs(b[i])) << what << " " << i;
  }
};

TEST_F(Equilibrium, KValuesFollowVapourPressureAndActivity) {
  {
    // Ideal pair: Raoult's law, K = Psat / P.
    rt::List list({"NITROGEN", "OXYGEN"});
    Vec k = Gpp("JT55IF_gpid0kx", {R(-190.0), R(2.0), A({0.5, 0.5}), A({0.5, 0.5})}, 2);
    EXPECT_NEAR(k[0], rt::Psat(rt::Component("NITROGEN"), 83.15) / 2e5, 1e-12 * k[0]);
    EXPECT_NEAR(k[1], rt::Psat(rt::Component("OXYGEN"), 83.15) / 2e5, 1e-12 * k[1]);
  }
  rt::List list({"WATER", "TOLUENE"});
  // Water dissolved in toluene: its activity coefficient near 1 / 2.4e-3.
  EXPECT_NEAR(std::log(Gpp("JT55IF_gpiklw", {R(25.0), R(1.0), A({0.0, 1.0})}, 0)[0] * 2.4e-3), 0.0, 0.3);
  // K1W and K2W: water over the organic liquid and over free water.
  rt::Call w(gpp, "JT55IF_gpikvw", {R(60.0), R(1.0), A({0.002, 0.998}), A({0.5, 0.5})}, {0, 0});
  ASSERT_EQ(w.Run(), 0);
  EXPECT_NEAR(w.Out(1), rt::Psat(rt::Component("WATER"), 333.15) / 1e5, 1e-12);
  Vec k = Gpp("JT55IF_gpid0kx", {R(60.0), R(1.0), A({0.002, 0.998}), A({0.5, 0.5})}, 2);
  EXPECT_NEAR(w.Out(0), k[0], 1e-12 * k[0]);
  // Polymer forms equal the plain ones.
  Near(Gpp("JT55IF_gpipkvl", {R(60.0), R(1.0), A({0.002, 0.998}), R(0.1), A({}), R(0.2), A({0.5, 0.5})}, 2), k, 1e-15,
       "gpipkvl");
  Near(Gpp("JT55IF_gpipkll", {R(60.0), R(1.0), A({0.002, 0.998}), R(0.1), A({1.0}), R(0.2), A({0.99, 0.01})}, 2),
       Gpp("JT55IF_gpidkll", {R(60.0), R(1.0), A({0.002, 0.998}), A({0.99, 0.01})}, 2), 1e-15, "gpipkll");
  Near(Gpp("JT55IF_gpipklw", {R(60.0), R(1.0), A({0.002, 0.998}), R(0.1), A({1.0}), R(0.2)}, 0),
       Gpp("JT55IF_gpiklw", {R(60.0), R(1.0), A({0.002, 0.998})}, 0), 1e-15, "gpipklw");
  rt::Call wp(gpp, "JT55IF_gpipkvw", {R(60.0), R(1.0), A({0.002, 0.998}), R(0.1), A({1.0}), R(0.2), A({0.5, 0.5})},
              {0, 0});
  ASSERT_EQ(wp.Run(), 0);
  EXPECT_EQ(wp.Out(0), w.Out(0));
  EXPECT_EQ(wp.Out(1), w.Out(1));
  // Without water in the list there is no free-water K-value.
  rt::List dry({"BENZENE", "TOLUENE"});
  EXPECT_NE(rt::Call(gpp, "JT55IF_gpikvw", {R(60.0), R(1.0), A({0.5, 0.5}), A({0.5, 0.5})}, {0, 0}).Run(), 0);
  EXPECT_NE(rt::Call(gpp, "JT55IF_gpiklw", {R(60.0), R(1.0), A({0.5, 0.5})}, {0}).Run(), 0);
}

TEST_F(Equilibrium, FlashFitsReproduceAndWriteBackTheRigorousValues) {
  rt::List list(kEquilibriumNames);
  const double mw1 = Gpp("JT55IF_gpi0wx", {A(kEquilibriumX1)}, 0)[0],
               mw2 = Gpp("JT55IF_gpi0wx", {A(kEquilibriumX2)}, 0)[0];
  const double mwv = Gpp("JT55IF_gpi0wx", {A(kEquilibriumY)}, 0)[0];
  auto prop = [&](const char* r, const Vec& x) { return Gpp(r, {R(kT), R(kP), A(x)}, 0)[0]; };
  const Vec k1 = Gpp("JT55IF_gpid0kx", {R(kT), R(kP), A(kEquilibriumX1), A(kEquilibriumY)}, 3);
  const Vec k2 = Gpp("JT55IF_gpid0kx", {R(kT), R(kP), A(kEquilibriumX2), A(kEquilibriumY)}, 3);

  // Three phases: DSID, LOCK1, LOCK2; K1, K2, enthalpies, densities, molar
  // weights written back.
  rt::Call f3(mod, "JT55IF_gpl3pfkc", rt::Flash3Par(kT, kP, kEquilibriumX1, kEquilibriumX2, kEquilibriumY), {0, 0, 0});
  ASSERT_EQ(f3.Run(), 0);
  const double id3 = f3.Out(0);
  EXPECT_EQ(f3.Out(1), 0.0);
  EXPECT_EQ(f3.Out(2), 0.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(f3.InSlot(7, i), k1[i], 1e-12 * k1[i]);
    EXPECT_NEAR(f3.InSlot(8, i), k2[i], 1e-12 * k2[i]);
  }
  EXPECT_NEAR(f3.InSlot(9), prop("JT55IF_gpidlhx", kEquilibriumX1), 1e-14);
  EXPECT_NEAR(f3.InSlot(10), prop("JT55IF_gpidlhx", kEquilibriumX2), 1e-14);
  EXPECT_NEAR(f3.InSlot(11), prop("JT55IF_gpidvhx", kEquilibriumY), 1e-14);
  EXPECT_NEAR(f3.InSlot(12), prop("JT55IF_gpidlmx", kEquilibriumX1) * mw1, 1e-9);
  EXPECT_NEAR(f3.InSlot(13), prop("JT55IF_gpidlmx", kEquilibriumX2) * mw2, 1e-9);
  EXPECT_NEAR(f3.InSlot(14), prop("JT55IF_gpidlmx", kEquilibriumX1), 1e-12);
  EXPECT_NEAR(f3.InSlot(16), prop("JT55IF_gpidvmx", kEquilibriumY), 1e-14);
  EXPECT_NEAR(f3.InSlot(17), mw1, 1e-12);
  EXPECT_NEAR(f3.InSlot(19), mwv, 1e-12);
  EXPECT_EQ(f3.InSlot(0), kT);  // conditions and compositions untouched
  EXPECT_EQ(f3.InSlot(2, 1), kEquilibriumX1[1]);
  EXPECT_EQ(f3.InSlot(5), 0.4);

  // The local K-values at the fit point are the rigorous ones, with the
  // same temperature and pressure derivatives at fixed composition.
  for (int liquid : {1, 2}) {
    rt::Call loc(mod, "JT55IF_gpp0kx", {R(kT), R(kP), R(id3), I(liquid)}, {3});
    rt::Call rig(gpp, "JT55IF_gpid0kx",
                 {R(kT), R(kP), A(liquid == 1 ? kEquilibriumX1 : kEquilibriumX2), A(kEquilibriumY)}, {3});
    ASSERT_EQ(loc.Run(4), 0);
    ASSERT_EQ(rig.Run(4), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(loc.Out(0, i), rig.Out(0, i), 1e-12 * rig.Out(0, i));
      EXPECT_NEAR(loc.D(i, 0), rig.D(i, 0), 1e-9 * std::fabs(rig.D(i, 0)));
      EXPECT_NEAR(loc.D(i, 1), rig.D(i, 1), 1e-9 * std::fabs(rig.D(i, 1)));
    }
  }
  // The liquids' local mass densities and enthalpies.
  Vec rho2 = Mod("JT55IF_gppldx", {R(kT), R(id3), I(2)}, 0);
  EXPECT_NEAR(rho2[0], prop("JT55IF_gpidlmx", kEquilibriumX2) * mw2, 1e-9);
  EXPECT_NEAR(Mod("JT55IF_gpplex", {R(kT), A(kEquilibriumX2), R(id3), I(2)}, 0)[0],
              prop("JT55IF_gpidlhx", kEquilibriumX2), 1e-14);
  // The local efficiency residual for one component equals the rigorous one.
  Vec rig = Mod("JT55IF_spykxD", {A(kEquilibriumY), A(kEquilibriumX2), A({0.9, 0.8, 0.7}), R(0.1), R(kT), R(kP)}, 3);
  for (int i = 0; i < 3; ++i) {
    rt::Call l(mod, "JT55IF_spykxl",
               {R(kEquilibriumY[i]), R(kEquilibriumX2[i]), R(0.9 - 0.1 * i), R(0.1), R(kT), R(kP),
                S(kEquilibriumNames[i]), R(id3), I(2)},
               {0});
    ASSERT_EQ(l.Run(), 0) << kEquilibriumNames[i];
    EXPECT_NEAR(l.Out(0), rig[i], 1e-12);
  }

  // Two phases (also the dew and bubble points).
  rt::Call f2(mod, "JT55IF_gpl2pf", rt::Flash2Par(kT, kP, kEquilibriumX1, kEquilibriumY), {0});
  ASSERT_EQ(f2.Run(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f2.InSlot(5, i), k1[i], 1e-12 * k1[i]);
  EXPECT_NEAR(f2.InSlot(6), prop("JT55IF_gpidlhx", kEquilibriumX1), 1e-14);
  EXPECT_NEAR(f2.InSlot(9), prop("JT55IF_gpidvmx", kEquilibriumY), 1e-14);
  EXPECT_NEAR(f2.InSlot(11), mwv, 1e-12);
  Near(Mod("JT55IF_gpp0kx", {R(kT), R(kP), R(f2.Out(0)), I(1)}, 3), k1, 1e-12, "flash2 K");

  // Free water: K2W and the free water's properties.
  rt::Call fw(mod, "JT55IF_gpl2pw", rt::Flash2WPar(kT, kP, kEquilibriumX1, kEquilibriumY), {0});
  ASSERT_EQ(fw.Run(), 0);
  rt::Call kw(gpp, "JT55IF_gpikvw", {R(kT), R(kP), A(kEquilibriumX1), A(kEquilibriumY)}, {0, 0});
  ASSERT_EQ(kw.Run(), 0);
  EXPECT_NEAR(fw.InSlot(7), kw.Out(1), 1e-12 * kw.Out(1));
  EXPECT_NEAR(Mod("JT55IF_gpp0kw", {R(kT), R(kP), R(fw.Out(0))}, 0)[0], kw.Out(1), 1e-12 * kw.Out(1));
  rt::Call water(gpp, "JT55IF_gpidlmw", {R(kT), R(kP)}, {0});
  ASSERT_EQ(water.Run(), 0);
  EXPECT_NEAR(fw.InSlot(14), water.Out(0), 1e-9);
  EXPECT_NEAR(Mod("JT55IF_gppwdx", {R(kT), R(fw.Out(0))}, 0)[0], water.Out(0) * 18.015, 1e-9);

  // Liquid and free water: KLW.
  rt::Call fl(mod, "JT55IF_gpllwe", rt::LwePar(kT, kP, kEquilibriumX1), {0});
  ASSERT_EQ(fl.Run(), 0);
  const double klw = Gpp("JT55IF_gpiklw", {R(kT), R(kP), A(kEquilibriumX1)}, 0)[0];
  EXPECT_NEAR(fl.InSlot(5), klw, 1e-12 * klw);
  EXPECT_NEAR(Mod("JT55IF_gppklw", {R(kT), R(fl.Out(0))}, 0)[0], klw, 1e-12 * klw);

  // Two liquids: K = x2 / x1 and the locks.
  rt::Call fll(mod, "JT55IF_gplllekc", rt::LlePar(kT, kP, kEquilibriumX1, kEquilibriumX2), {0, 0, 0});
  ASSERT_EQ(fll.Run(), 0);
  const Vec kll = Gpp("JT55IF_gpidkll", {R(kT), R(kP), A(kEquilibriumX1), A(kEquilibriumX2)}, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fll.InSlot(6, i), kll[i], 1e-12 * kll[i]);
  Near(Mod("JT55IF_gppkll", {R(kT), R(fll.Out(0))}, 3), kll, 1e-12, "KLL");
  EXPECT_EQ(fll.Out(1), 0.0);
  EXPECT_EQ(fll.Out(2), 0.0);

  // Once the model holds the identifier, a fit refits (here at a new
  // temperature) but no longer writes back; the locks stay 0.
  f2.SetOut(0, f2.Out(0));
  f2.In(0).reals[0] = kT + 10;
  f2.In(6).reals[0] = 123.0;
  ASSERT_EQ(f2.Run(), 0);
  EXPECT_EQ(f2.InSlot(6), 123.0);
  Near(Mod("JT55IF_gpp0kx", {R(kT + 10), R(kP), R(f2.Out(0)), I(1)}, 3),
       Gpp("JT55IF_gpid0kx", {R(kT + 10), R(kP), A(kEquilibriumX1), A(kEquilibriumY)}, 3), 1e-12, "refitted K");
  fll.SetOut(0, fll.Out(0));
  fll.SetOut(1, 5.0);
  fll.SetOut(2, -5.0);
  ASSERT_EQ(fll.Run(), 0);
  EXPECT_EQ(fll.Out(1), 0.0);
  EXPECT_EQ(fll.Out(2), 0.0);

  // A set without the part asked for, an unknown component name.
  rt::Call vap(mod, "JT55IF_gplvpr", {R(kT), R(kP), A(kEquilibriumY)}, {0});
  ASSERT_EQ(vap.Run(), 0);
  EXPECT_NE(rt::Call(mod, "JT55IF_gpp0kx", {R(kT), R(kP), R(vap.Out(0)), I(1)}, {3}).Run(), 0);
  EXPECT_NE(rt::Call(mod, "JT55IF_gppklw", {R(kT), R(id3)}, {0}).Run(), 0);
  EXPECT_NE(
      rt::Call(mod, "JT55IF_spykxl", {R(0.3), R(0.1), R(1.0), R(0.0), R(kT), R(kP), S("BENZENE"), R(id3), I(1)}, {0})
          .Run(),
      0);
  EXPECT_NE(rt::Call(mod, "JT55IF_gpp0kx", {R(kT), R(kP), R(id3), I(1)}, {2}).Run(), 0) << "K of another size";
}

TEST_F(Equilibrium, PhaseFactorIsOneExactlyOnTheComplementarity) {
  struct Case {
    double fraction, factor;
    bool one;
  } cases[] = {{0.0, 0.3, true},   {0.4, 0.0, true},   {0.0, 0.0, true},   {1.0, 0.0, true},   {0.2, 0.3, false},
               {-0.1, 0.0, false}, {0.0, -0.2, false}, {-0.1, 0.5, false}, {1e-9, 1e-9, false}};
  for (const Case& c : cases) {
    rt::Call p(mod, "JT55IF_spphasef", {R(c.fraction), R(c.factor)}, {0});
    ASSERT_EQ(p.Run(4), 0);
    if (c.one)
      EXPECT_EQ(p.Out(0), 1.0) << c.fraction << " " << c.factor;
    else
      EXPECT_NE(p.Out(0), 1.0) << c.fraction << " " << c.factor;
  }
  // On the axes the value moves with the variable that is zero only.
  rt::Call p(mod, "JT55IF_spphasef", {R(0.0), R(0.3)}, {0});
  ASSERT_EQ(p.Run(4), 0);
  EXPECT_EQ(p.D(0, 0), 1.0);
  EXPECT_EQ(p.D(0, 1), 0.0);
}

TEST_F(Equilibrium, EfficiencyResidualsVanishAtEquilibrium) {
  rt::List list({"METHANOL", "WATER"});
  const Vec z = {0.5, 0.5};
  rt::Call f(gpp, "JT55IF_gpi2fe", {R(80.0), R(1.0), A(z)}, {2, 2, 0, 0, 0});
  ASSERT_EQ(f.Run(), 0);
  const Vec y = f.OutArray(0), x = f.OutArray(1);
  const Vec one = {1.0, 1.0}, yin = {0.2, 0.8};
  for (double r : Mod("JT55IF_spykxD", {A(y), A(x), A(one), R(0.0), R(80.0), R(1.0)}, 2)) EXPECT_NEAR(r, 0.0, 1e-12);
  for (double r : Mod("JT55IF_spykxw", {A(y), A(x), A(one), R(80.0), R(1.0)}, 2)) EXPECT_NEAR(r, 0.0, 1e-12);
  for (double r : Mod("JT55IF_spykx_murphreeD", {A(y), A(x), A(one), R(0.0), A(yin), R(80.0), R(1.0)}, 2))
    EXPECT_NEAR(r, 0.0, 1e-12);
  // A Murphree efficiency of 0: the vapour leaves as it came.
  Vec r = Mod("JT55IF_spykx_murphreew", {A(y), A(x), A({0.0, 0.0}), A(yin), R(80.0), R(1.0)}, 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(r[i], y[i] - yin[i], 1e-15);
  // A lock of 1 doubles the equilibrium vapour: Y - 2 K X = -Y.
  Vec locked = Mod("JT55IF_spykxD", {A(y), A(x), A(one), R(1.0), R(80.0), R(1.0)}, 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(locked[i], -y[i], 1e-12);
  // An unknown component in the list fails the rigorous forms.
  rt::List bad({"METHANOL", "ETHER"});
  EXPECT_NE(rt::Call(mod, "JT55IF_spykxD", {A(y), A(x), A(one), R(0.0), R(80.0), R(1.0)}, {2}).Run(), 0);
}

}  // namespace
