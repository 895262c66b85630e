// Rigorous single-phase properties of gpp: handbook values, extrapolation
// outside the correlations' ranges and the failure paths of the interface.
#include <cmath>

#include "Data.h"
#include "Harness.h"

namespace {

using rt::A;
using rt::I;
using rt::R;

constexpr double kGasConstant = 8.314462618;

class GppProperties : public ::testing::Test {
 protected:
  rt::Module gpp{"gpp"};

  // A property of T, P and one composition over `names`.
  double Value(const char* routine, const std::vector<std::string>& names, double tC, double pBar,
               std::vector<double> x) {
    rt::List list(names);
    rt::Call c(gpp, routine, {R(tC), R(pBar), A(std::move(x))}, {0});
    EXPECT_EQ(c.Run(), 0) << routine;
    return c.Out(0);
  }
  double Water(const char* routine, double tC, double pBar) {
    rt::List list({"WATER"});
    rt::Call c(gpp, routine, {R(tC), R(pBar)}, {0});
    EXPECT_EQ(c.Run(), 0) << routine;
    return c.Out(0);
  }
};

TEST_F(GppProperties, HandbookValues) {
  // Liquid water at 25 C: 997 kg/m3.
  EXPECT_NEAR(Water("JT55IF_gpidlmw", 25.0, 1.01325) * 18.015, 997.0, 1.0);
  EXPECT_NEAR(Value("JT55IF_gpidlmx", {"Water"}, 25.0, 1.01325, {1.0}) * 18.015, 997.0, 1.0);

  // Ideal gas: P / RT, whatever the composition.
  double rho = Value("JT55IF_gpidvmx", {"NITROGEN", "METHANE"}, 25.0, 2.0, {0.3, 0.7});
  EXPECT_NEAR(rho, 2.0e5 / (kGasConstant * 298.15) / 1000.0, 1e-12);

  // Formation enthalpy of water vapour at 25 C, GJ/kmol.
  EXPECT_NEAR(Value("JT55IF_gpidvhx", {"WATER"}, 25.0, 1.0, {1.0}), -0.2418, 1e-9);

  // Ideal-gas heat capacities at 25 C from d H / d T.
  for (auto [name, cp] : std::vector<std::pair<std::string, double>>{{"NITROGEN", 29.1}, {"WATER", 33.5}}) {
    rt::List list({name});
    rt::Call c(gpp, "JT55IF_gpidvhx", {R(25.0), R(1.0), A({1.0})}, {0});
    ASSERT_EQ(c.Run(4), 0);
    EXPECT_NEAR(c.D(0, 0) * 1e6, cp, 0.05) << name;
  }

  // Water at its normal boiling point: the heat of vaporization is 40.8
  // kJ/mol, and vapour and liquid entropies differ by exactly dH / T when the
  // vapour pressure at 100 C is 1.01325 bar.
  const double T = 100.0, P = 1.01325;
  double dh = (Value("JT55IF_gpidvhx", {"WATER"}, T, P, {1.0}) - Water("JT55IF_gpidlhw", T, P)) * 1e6;
  EXPECT_NEAR(dh, 40.8e3, 0.1e3);
  double ds = Value("JT55IF_gpidvsx", {"WATER"}, T, P, {1.0}) - Water("JT55IF_gpidlsw", T, P);
  double lnPsatOverP = (ds - dh / (T + 273.15)) / kGasConstant;  // S_V - S_L = dH/T - R ln(P/Psat)
  EXPECT_NEAR(lnPsatOverP, 0.0, 2e-3);
}

TEST_F(GppProperties, MixingRules) {
  const std::vector<std::string> names = {"Water", "ETHANOL", "n-Hexane"};
  const std::vector<double> x = {0.2, 0.5, 0.3};
  auto pure = [&](const char* routine, int i) {
    std::vector<double> e(3, 0.0);
    e[static_cast<std::size_t>(i)] = 1.0;
    return Value(routine, names, 40.0, 3.0, e);
  };
  double h = 0, v = 0, mw = 0, s = 0;
  for (int i = 0; i < 3; ++i) {
    h += x[i] * pure("JT55IF_gpidlhx", i);
    v += x[i] / pure("JT55IF_gpidlmx", i);
    s += x[i] * (pure("JT55IF_gpidlsx", i) - kGasConstant * std::log(x[i]));
    rt::List list(names);
    std::vector<double> e(3, 0.0);
    e[static_cast<std::size_t>(i)] = 1.0;
    rt::Call c(gpp, "JT55IF_gpi0wx", {A(e)}, {0});
    ASSERT_EQ(c.Run(), 0);
    mw += x[i] * c.Out(0);
  }
  EXPECT_NEAR(Value("JT55IF_gpidlhx", names, 40.0, 3.0, x), h, 1e-12);
  EXPECT_NEAR(Value("JT55IF_gpidlmx", names, 40.0, 3.0, x), 1.0 / v, 1e-9);
  EXPECT_NEAR(Value("JT55IF_gpidlsx", names, 40.0, 3.0, x), s, 1e-9);
  rt::List list(names);
  rt::Call c(gpp, "JT55IF_gpi0wx", {A(x)}, {0});
  ASSERT_EQ(c.Run(), 0);
  EXPECT_NEAR(c.Out(0), mw, 1e-12);
  EXPECT_NEAR(c.Out(0), 0.2 * 18.015 + 0.5 * 46.069 + 0.3 * 86.178, 1e-9);
}

TEST_F(GppProperties, PolymerFormsEqualThePlainOnes) {
  const std::vector<std::string> names = {"BENZENE", "TOLUENE"};
  rt::List list(names);
  const std::vector<std::pair<const char*, const char*>> pairs = {{"JT55IF_gpipdenv", "JT55IF_gpidvmx"},
                                                                  {"JT55IF_gpipenthv", "JT55IF_gpidvhx"},
                                                                  {"JT55IF_gpipden", "JT55IF_gpidlmx"},
                                                                  {"JT55IF_gpipenth", "JT55IF_gpidlhx"},
                                                                  {"JT55IF_gpipent", "JT55IF_gpidlsx"}};
  for (const auto& [polymer, plain] : pairs) {
    rt::Call p(gpp, polymer, {R(50.0), R(1.5), A({0.4, 0.6}), R(0.01), A({1.0, 2.0, 3.0}), R(0.2)}, {0});
    rt::Call q(gpp, plain, {R(50.0), R(1.5), A({0.4, 0.6})}, {0});
    ASSERT_EQ(p.Run(), 0) << polymer;
    ASSERT_EQ(q.Run(), 0) << plain;
    EXPECT_DOUBLE_EQ(p.Out(0), q.Out(0)) << polymer;
    rt::Call empty(gpp, polymer, {R(50.0), R(1.5), A({0.4, 0.6}), R(0.0), A({}), R(0.0)}, {0});
    ASSERT_EQ(empty.Run(), 0) << polymer << " without segments";
    EXPECT_DOUBLE_EQ(empty.Out(0), q.Out(0));
  }
}

// Every component from far below its triple point to far above its critical
// point: finite values, positive densities, and no jump where a correlation
// hands over to its extrapolation.
TEST_F(GppProperties, ExtrapolatesSmoothlyAndStaysFinite) {
  for (const rt::Row& row : rt::ComponentRows()) {
    const std::string name = row.Name();
    rt::List list({name});
    auto call = [&](const char* routine, double tC, int type, double* d) {
      rt::Call c(gpp, routine, {R(tC), R(1.0), A({1.0})}, {0});
      int ifail = c.Run(type);
      EXPECT_EQ(ifail, 0) << routine << " " << name << " at " << tC;
      if (d) *d = c.D(0, 0);
      return c.Out(0);
    };
    const char* routines[] = {"JT55IF_gpidlmx", "JT55IF_gpidlhx", "JT55IF_gpidlsx", "JT55IF_gpidvhx", "JT55IF_gpidvsx"};
    for (double tC = -265.0; tC <= 3000.0; tC += 35.0)
      for (const char* r : routines) {
        double v = call(r, tC, 0, nullptr);
        EXPECT_TRUE(std::isfinite(v)) << r << " " << name << " at " << tC;
        if (r == routines[0]) {
          EXPECT_GT(v, 0.0) << name << " at " << tC;
        }
      }
    // Hand-over temperatures, K: the vapour pressure's lower bound, both
    // heat-capacity bounds, and 0.95 Tc of the liquid density.
    double tcRho = row.cells.at("rhol_form") == "PPDS" ? row.Num("rhol_tc") : row.Num("rhol_c");
    struct Edge {
      double T;
      const char* routine;
    } edges[] = {{row.Num("psat_tmin"), "JT55IF_gpidlsx"},
                 {row.Num("cpig_tmin"), "JT55IF_gpidvhx"},
                 {row.Num("cpig_tmax"), "JT55IF_gpidvhx"},
                 {row.Num("cpig_tmax"), "JT55IF_gpidvsx"},
                 {0.95 * tcRho, "JT55IF_gpidlmx"}};
    for (const Edge& e : edges) {
      const double tC = e.T - 273.15, dt = 1e-5;
      double dl, du;
      double vl = call(e.routine, tC - dt, 4, &dl), vu = call(e.routine, tC + dt, 4, &du);
      double slope = 0.5 * (dl + du);
      EXPECT_NEAR(vu - vl, slope * 2 * dt, 1e-6 * std::fabs(slope) * 2 * dt + 1e-11 * std::fabs(vl))
          << e.routine << " " << name << " at " << e.T << " K";
      EXPECT_NEAR(dl, du, 1e-4 * std::fabs(slope) + 1e-12) << e.routine << " " << name << " at " << e.T << " K";
    }
  }
}

TEST_F(GppProperties, FailurePaths) {
  // Unknown component, no bracketing list, a list of another size.
  {
    rt::List list({"WATER", "UNOBTAINIUM"});
    rt::Call c(gpp, "JT55IF_gpidlhx", {R(25.0), R(1.0), A({0.5, 0.5})}, {0});
    EXPECT_NE(c.Run(), 0);
  }
  {
    rt::Call c(gpp, "JT55IF_gpidlhx", {R(25.0), R(1.0), A({1.0})}, {0});
    EXPECT_NE(c.Run(), 0);
  }
  {
    rt::List list({"WATER", "ETHANOL"});
    rt::Call c(gpp, "JT55IF_gpidlhx", {R(25.0), R(1.0), A({1.0})}, {0});
    EXPECT_NE(c.Run(), 0);
  }
  rt::List list({"WATER"});
  // Below absolute zero, and a non-positive pressure where a logarithm needs it.
  EXPECT_NE(rt::Call(gpp, "JT55IF_gpidlhx", {R(-300.0), R(1.0), A({1.0})}, {0}).Run(), 0);
  EXPECT_NE(rt::Call(gpp, "JT55IF_gpidvsx", {R(25.0), R(0.0), A({1.0})}, {0}).Run(), 0);
  // An argument layout that is not the routine's declaration (a scalar
  // where it declares an array).
  EXPECT_NE(rt::Call(gpp, "JT55IF_gpidlhx", {R(25.0), R(1.0), R(1.0)}, {0}).Run(), 0);
  // A derivative array shorter than the routine's outputs times inputs is
  // left alone and the call fails.
  {
    rt::Call d(gpp, "JT55IF_gpidlhx", {R(25.0), R(1.0), A({1.0})}, {0});
    d.SetDerivLength(2);
    EXPECT_NE(d.Run(4), 0);
    EXPECT_EQ(d.D(0, 2), -12345.0);
  }
  // Call types: pre- and post-calls do nothing and succeed; type 3 is not a routine call type.
  rt::Call c(gpp, "JT55IF_gpidlhx", {R(25.0), R(1.0), A({1.0})}, {0});
  c.SetOut(0, 7.0);
  EXPECT_EQ(c.Run(1), 0);
  EXPECT_EQ(c.Run(2), 0);
  EXPECT_EQ(c.Out(0), 7.0);
  EXPECT_NE(c.Run(3), 0);

  // The test hooks: the next two calls fail, the third succeeds; every call counts.
  int before = gpp.Calls("JT55IF_gpidlhx");
  gpp.FailNext("JT55IF_gpidlhx", 2);
  EXPECT_NE(c.Run(), 0);
  EXPECT_NE(c.Run(), 0);
  EXPECT_EQ(c.Run(), 0);
  EXPECT_EQ(gpp.Calls("JT55IF_gpidlhx"), before + 3);
}

}  // namespace
