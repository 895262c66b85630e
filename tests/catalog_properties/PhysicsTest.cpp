// What the catalogue routines compute: handbook values, agreement with the
// other routines of gpp (enthalpies, entropies, K-values), phase boundaries,
// pH, the solid phase, the properties by name, and finite results far
// outside the correlations' ranges.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Site.h"

namespace {

using catt::CallRoutine;
using Names = std::vector<const char*>;
using Reals = std::vector<double>;

class Physics : public ::testing::Test {
 protected:
  // A property of shape T, P, composition through its own routine.
  double Own(const char* routine, double tC, double pBar, const Reals& x, const Names& comps) {
    Reals r = CallRoutine(gpp, routine, {tC, pBar, x}, {1}, comps);
    EXPECT_EQ(r.size(), 1u) << routine << " failed";
    return r.empty() ? std::nan("") : r[0];
  }
  // The same through the by-name routine.
  double Named(const char* name, double tC, double pBar, const Reals& x, const Names& comps) {
    Reals r = CallRoutine(gpp, "JT55IF_gpipzpu", {name, x, tC, pBar}, {1}, comps);
    EXPECT_EQ(r.size(), 1u) << name << " failed";
    return r.empty() ? std::nan("") : r[0];
  }
  double BubbleT(double pBar, const Reals& x, const Names& comps) {
    Reals r = CallRoutine(gpp, "JT55IF_gpibtx", {pBar, x}, {1}, comps);
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? std::nan("") : r[0];
  }
  double DewT(double pBar, const Reals& y, const Names& comps) {
    Reals r = CallRoutine(gpp, "JT55IF_gpidtx", {pBar, y}, {1}, comps);
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? std::nan("") : r[0];
  }
  double PH(double tC, const Reals& x, const Names& comps) { return Own("JT55IF_gpiph", tC, 1.01325, x, comps); }

  catt::Gpp gpp;
};

struct Handbook {
  const char* what;
  Names comps;
  Reals x;
  double tC, pBar;
  const char* routine;
  double expected;
  double relTol;
};

TEST_F(Physics, HandbookValues) {
  const Names water{"WATER"}, ethanol{"ETHANOL"}, benzene{"BENZENE"}, n2{"NITROGEN"}, h2{"HYDROGEN"};
  // clang-format off
  const Handbook cases[] = {
    {"water viscosity, cP",           water,   {1}, 25, 1.01325, "JT55IF_gpidlvx", 0.890,  0.03},
    {"water surface tension, N/m",    water,   {1}, 25, 1.01325, "JT55IF_gpidltx", 0.0720, 0.02},
    {"water conductivity, W/m/K",     water,   {1}, 25, 1.01325, "JT55IF_gpidlkx", 0.607,  0.02},
    {"water density, kg/m3",          water,   {1}, 25, 1.01325, "JT55IF_gpidldx", 997.0,  0.005},
    {"water ideal-gas Cp, kJ/kmol/K", water,   {1}, 25, 1.01325, "JT55IF_gpidvcp", 33.58,  0.01},
    {"ethanol viscosity, cP",         ethanol, {1}, 25, 1.01325, "JT55IF_gpidlvx", 1.074,  0.03},
    {"ethanol surface tension, N/m",  ethanol, {1}, 25, 1.01325, "JT55IF_gpidltx", 0.0220, 0.02},
    {"benzene viscosity, cP",         benzene, {1}, 25, 1.01325, "JT55IF_gpidlvx", 0.604,  0.03},
    {"benzene surface tension, N/m",  benzene, {1}, 25, 1.01325, "JT55IF_gpidltx", 0.0282, 0.02},
    {"benzene Cp, kJ/kmol/K",         benzene, {1}, 25, 1.01325, "JT55IF_gpidlcp", 136.0,  0.05},
    {"nitrogen viscosity, cP",        n2,      {1}, 26.85, 1.0, "JT55IF_gpidvvx", 0.01790, 0.02},
    {"nitrogen conductivity, W/m/K",  n2,      {1}, 26.85, 1.0, "JT55IF_gpidvkx", 0.0259,  0.03},
    {"nitrogen Cp, kJ/kmol/K",        n2,      {1}, 25, 1.01325, "JT55IF_gpidvcp", 29.12,  0.01},
    {"nitrogen Cv, kJ/kmol/K",        n2,      {1}, 25, 1.01325, "JT55IF_gpidvcv", 20.81,  0.01},
    {"nitrogen density, kg/m3",       n2,      {1}, 25, 1.01325, "JT55IF_gpidvdx", 1.1452, 0.005},
    // No constants in the data: the Brock-Bird estimate against 1.9 mN/m.
    {"hydrogen surface tension, N/m", h2,      {1}, -253.15, 1.0, "JT55IF_gpidltx", 0.0019, 0.1},
  };
  // clang-format on
  for (const Handbook& c : cases) {
    double v = Own(c.routine, c.tC, c.pBar, c.x, c.comps);
    EXPECT_NEAR(v, c.expected, c.relTol * c.expected) << c.what;
  }
}

TEST_F(Physics, MixtureTransportRules) {
  // A trace of water in nitrogen diffuses at about 0.25 cm2/s (25 C, 1 atm);
  // methanol at infinite dilution in water at about 1.6e-5 cm2/s.
  Reals dv = CallRoutine(gpp, "JT55IF_gpidvdc", {25.0, 1.01325, Reals{0.999, 0.001}}, {-2}, {"NITROGEN", "WATER"});
  ASSERT_EQ(dv.size(), 2u);
  EXPECT_NEAR(dv[1], 0.25, 0.02);
  Reals dl = CallRoutine(gpp, "JT55IF_gpidldc", {25.0, 1.01325, Reals{1e-6, 1.0 - 1e-6}}, {-2}, {"METHANOL", "WATER"});
  ASSERT_EQ(dl.size(), 2u);
  EXPECT_NEAR(dl[0], 1.6e-5, 0.25e-5);
  // A pure gas diffuses as its self-diffusivity, which halves as the
  // pressure doubles.
  Reals d1 = CallRoutine(gpp, "JT55IF_gpidvdc", {100.0, 1.0, Reals{1.0}}, {-1}, {"NITROGEN"});
  Reals d2 = CallRoutine(gpp, "JT55IF_gpidvdc", {100.0, 2.0, Reals{1.0}}, {-1}, {"NITROGEN"});
  ASSERT_EQ(d1.size(), 1u);
  ASSERT_EQ(d2.size(), 1u);
  EXPECT_NEAR(d2[0], 0.5 * d1[0], 1e-12);
  // Each mixing rule gives back the pure component at its end.
  const Names mw{"METHANOL", "WATER"};
  for (const char* name : {"VISC_LIQ", "COND_LIQ", "SURF_TENS", "VISC_VAP", "COND_VAP"}) {
    double pure = Named(name, 40, 1, {1}, {"WATER"});
    EXPECT_NEAR(Named(name, 40, 1, {0, 1}, mw), pure, 1e-12 * pure) << name;
    double mix = Named(name, 40, 1, {0.5, 0.5}, mw);
    double a = Named(name, 40, 1, {1}, {"METHANOL"});
    EXPECT_GT(mix, std::min(a, pure)) << name;
    EXPECT_LT(mix, std::max(a, pure)) << name;
  }
  // Against a vapour of no density the surface tension is the liquid's.
  const Reals x{0.3, 0.7};
  Reals s = CallRoutine(gpp, "JT55IF_gpiltxy", {40.0, 1e-9, x, Reals{0.5, 0.5}}, {1}, mw);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(s[0], Named("SURF_TENS", 40, 1, x, mw), 1e-9);
  Reals s10 = CallRoutine(gpp, "JT55IF_gpiltxy", {40.0, 10.0, x, Reals{0.5, 0.5}}, {1}, mw);
  ASSERT_EQ(s10.size(), 1u);
  EXPECT_LT(s10[0], s[0]);
}

TEST_F(Physics, CaloricPropertiesAgreeWithTheEnthalpiesAndEntropies) {
  struct Case {
    Names comps;
    Reals x;
    double tC;
  };
  const Case cases[] = {{{"WATER"}, {1}, 25}, {{"METHANOL", "WATER", "ACETIC-ACID"}, {0.3, 0.6, 0.1}, 60}};
  for (const Case& c : cases) {
    const double h = 1e-3, P = 1.5;
    // Heat capacities are the slopes of the enthalpies (GJ/kmol to kJ/kmol).
    double dhl = (Named("ENTH_MOL_LIQ", c.tC + h, P, c.x, c.comps) - Named("ENTH_MOL_LIQ", c.tC - h, P, c.x, c.comps)) /
                 (2 * h) * 1e6;
    EXPECT_NEAR(Own("JT55IF_gpidlcp", c.tC, P, c.x, c.comps), dhl, 1e-5 * dhl);
    double dhv = (Named("ENTH_MOL_VAP", c.tC + h, P, c.x, c.comps) - Named("ENTH_MOL_VAP", c.tC - h, P, c.x, c.comps)) /
                 (2 * h) * 1e6;
    EXPECT_NEAR(Own("JT55IF_gpidvcp", c.tC, P, c.x, c.comps), dhv, 1e-5 * dhv);
    // G = H - T S in each phase.
    const double T = c.tC + 273.15;
    for (const char* phase : {"LIQ", "VAP"}) {
      std::string g = std::string("GIBBS_MOL_") + phase, hh = std::string("ENTH_MOL_") + phase,
                  s = std::string("ENTR_MOL_") + phase;
      double expected = Named(hh.c_str(), c.tC, P, c.x, c.comps) - T * Named(s.c_str(), c.tC, P, c.x, c.comps) * 1e-6;
      EXPECT_NEAR(Named(g.c_str(), c.tC, P, c.x, c.comps), expected, 1e-12) << phase;
    }
  }
  // A pure liquid and its vapour at the vapour pressure have one Gibbs
  // energy.
  const double tC = 80.0;
  Reals ps = CallRoutine(gpp, "JT55IF_gpizp0", {tC}, {-1}, {"WATER"});
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_NEAR(Own("JT55IF_gpidlgx", tC, ps[0], {1}, {"WATER"}), Own("JT55IF_gpidvgx", tC, ps[0], {1}, {"WATER"}), 1e-9);
  // Cv below Cp: by little for water (75.3 against 74.5 kJ/kmol/K in the
  // handbooks; the corresponding-states compressibility is too small for
  // water), by about a third for benzene.
  double cpw = Own("JT55IF_gpidlcp", 25, 1, {1}, {"WATER"}), cvw = Own("JT55IF_gpidlcv", 25, 1, {1}, {"WATER"});
  EXPECT_GT(cpw - cvw, 0.3);
  EXPECT_LT(cpw - cvw, 8.0);
  double cpb = Own("JT55IF_gpidlcp", 25, 1, {1}, {"BENZENE"}), cvb = Own("JT55IF_gpidlcv", 25, 1, {1}, {"BENZENE"});
  EXPECT_GT(cpb - cvb, 20.0);
  EXPECT_LT(cpb - cvb, 50.0);
}

TEST_F(Physics, EquilibriumEnthalpyAndEntropyFollowThePhases) {
  const Names comps{"METHANOL", "WATER"};
  const Reals x{0.4, 0.6};
  // Subcooled: the liquid's; superheated: the vapour's.
  EXPECT_NEAR(Own("JT55IF_gpi2ex", 30, 1, x, comps), Named("ENTH_MOL_LIQ", 30, 1, x, comps), 1e-12);
  EXPECT_NEAR(Own("JT55IF_gpi2sx", 30, 1, x, comps), Named("ENTR_MOL_LIQ", 30, 1, x, comps), 1e-9);
  EXPECT_NEAR(Own("JT55IF_gpi2ex", 150, 1, x, comps), Named("ENTH_MOL_VAP", 150, 1, x, comps), 1e-12);
  EXPECT_NEAR(Own("JT55IF_gpi2sx", 150, 1, x, comps), Named("ENTR_MOL_VAP", 150, 1, x, comps), 1e-9);
  // Between the bubble and dew points it lies between the two.
  const double tb = BubbleT(1, x, comps), td = DewT(1, x, comps);
  ASSERT_LT(tb, td);
  const double tm = 0.5 * (tb + td);
  double h = Own("JT55IF_gpi2ex", tm, 1, x, comps);
  EXPECT_GT(h, Named("ENTH_MOL_LIQ", tm, 1, x, comps));
  EXPECT_LT(h, Named("ENTH_MOL_VAP", tm, 1, x, comps));
}

TEST_F(Physics, PhaseBoundaries) {
  // Normal boiling points: water 100.0 C, benzene 80.1 C, toluene 110.6 C.
  EXPECT_NEAR(BubbleT(1.01325, {1}, {"WATER"}), 100.0, 0.05);
  EXPECT_NEAR(BubbleT(1.01325, {1}, {"BENZENE"}), 80.1, 0.2);
  EXPECT_NEAR(BubbleT(1.01325, {1}, {"TOLUENE"}), 110.6, 0.2);
  EXPECT_NEAR(DewT(1.01325, {1}, {"WATER"}), 100.0, 0.05);
  Reals pw = CallRoutine(gpp, "JT55IF_gpizp0", {100.0}, {-1}, {"WATER"});
  ASSERT_EQ(pw.size(), 1u);
  EXPECT_NEAR(pw[0], 1.01325, 0.002);

  // An NRTL mixture: the bubble temperature gives back its pressure, and
  // at the dew temperature the vapour's log ratio is 0.
  const Names comps{"METHANOL", "WATER"};
  const Reals x{0.3, 0.7};
  const double tb = BubbleT(2.0, x, comps);
  Reals pb = CallRoutine(gpp, "JT55IF_gpi0px", {tb, x}, {1}, comps);
  ASSERT_EQ(pb.size(), 1u);
  EXPECT_NEAR(pb[0], 2.0, 1e-10);
  const double td = DewT(2.0, x, comps);
  EXPECT_GT(td, tb + 5.0);
  Reals lr = CallRoutine(gpp, "JT55IF_gpiplrv", {td, 2.0, x, 0.01, Reals{10}, 10.0}, {1, 1}, comps);
  ASSERT_EQ(lr.size(), 2u);
  EXPECT_NEAR(lr[0], std::log(1000.0), 1e-12);
  EXPECT_NEAR(lr[1], 0.0, 1e-10);
  Reals ll = CallRoutine(gpp, "JT55IF_gpiplrl", {tb, 2.0, x, 0.01, Reals{10}, 10.0}, {1, 1}, comps);
  ASSERT_EQ(ll.size(), 2u);
  EXPECT_NEAR(ll[1], 0.0, 1e-10);
  // The by-name routine with one real stands for both.
  Reals byName = CallRoutine(gpp, "JT55IF_gpipzu", {"DEWT", x, 2.0}, {1}, comps);
  ASSERT_EQ(byName.size(), 1u);
  EXPECT_EQ(byName[0], td);
  // The liquid's fugacity coefficients over the vapour's (1) are gpp's
  // K-values.
  const Reals y{0.6, 0.4};
  Reals fl = CallRoutine(gpp, "JT55IF_gpipful", {70.0, 1.0, x, 0.01, Reals{10}, 10.0}, {-2}, comps);
  Reals fv = CallRoutine(gpp, "JT55IF_gpipfuv", {70.0, 1.0, y, 0.01, Reals{10}, 10.0}, {-2}, comps);
  Reals k = CallRoutine(gpp, "JT55IF_gpid0kx", {70.0, 1.0, x, y}, {-2}, comps);
  ASSERT_EQ(fl.size(), 2u);
  ASSERT_EQ(fv.size(), 2u);
  ASSERT_EQ(k.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(fl[i] / fv[i], k[i], 1e-12 * k[i]);
}

TEST_F(Physics, PH) {
  const Names water{"WATER"}, acid{"WATER", "ACETIC-ACID"};
  EXPECT_NEAR(PH(25, {1}, water), 7.00, 0.01);
  EXPECT_NEAR(PH(60, {1}, water), 6.51, 0.03);
  // 0.1 mol acetic acid per kg of water: pH 2.88.
  const double xa = 0.1 / (1000.0 / 18.015 + 0.1);
  EXPECT_NEAR(PH(25, {1 - xa, xa}, acid), 2.88, 0.02);
  // Carbon dioxide in water: 1e-3 mol/kg gives about 4.68.
  const double xc = 1e-3 / (1000.0 / 18.015);
  EXPECT_NEAR(PH(25, {1 - xc, xc}, {"WATER", "CARBON-DIOXIDE"}), 4.68, 0.03);
  // Without water there is no pH: the call fails.
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpiph", {25.0, 1.0, Reals{1}}, {1}, {"METHANOL"}).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpiph", {25.0, 1.0, Reals{0, 1}}, {1}, {"WATER", "METHANOL"}).empty());
}

TEST_F(Physics, SolidPhase) {
  const Names water{"WATER"};
  const double tm = 273.16 - 273.15;
  // Ice: 917 kg/m3; it melts at the triple point, where the two Gibbs
  // energies and fugacities meet, and is the stable phase below it.
  EXPECT_NEAR(Own("JT55IF_gpisdx", -10, 1, {1}, water), 917.0, 1.0);
  EXPECT_NEAR(Own("JT55IF_gpisgx", tm, 1, {1}, water), Own("JT55IF_gpidlgx", tm, 1, {1}, water), 1e-12);
  EXPECT_LT(Own("JT55IF_gpisgx", -10, 1, {1}, water), Own("JT55IF_gpidlgx", -10, 1, {1}, water));
  EXPECT_GT(Own("JT55IF_gpisgx", 10, 1, {1}, water), Own("JT55IF_gpidlgx", 10, 1, {1}, water));
  // Heat of fusion of ice, 6.0 kJ/mol (GJ/kmol).
  EXPECT_NEAR(Own("JT55IF_gpidlhx", tm, 1, {1}, water) - Own("JT55IF_gpisex", tm, 1, {1}, water), 0.0060, 0.0002);
  Reals f = CallRoutine(gpp, "JT55IF_gpisfu", {tm, 2.0, Reals{1}}, {-1}, water);
  Reals p = CallRoutine(gpp, "JT55IF_gpizp0", {tm}, {-1}, water);
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(f[0], p[0] / 2.0, 1e-12);
  // A mechanical mixture: molar quantities add, the two declarations of the
  // Gibbs energy share one routine.
  const Names two{"WATER", "BENZENE"};
  double mix = Own("JT55IF_gpisex", -20, 1, {0.25, 0.75}, two);
  double sum =
      0.25 * Own("JT55IF_gpisex", -20, 1, {1}, {"WATER"}) + 0.75 * Own("JT55IF_gpisex", -20, 1, {1}, {"BENZENE"});
  EXPECT_NEAR(mix, sum, 1e-12);
}

TEST_F(Physics, ByNameMatchesTheOwnRoutines) {
  const Names comps{"METHANOL", "WATER", "ACETIC-ACID"};
  const Reals x{0.3, 0.6, 0.1};
  struct Pair {
    const char* name;
    const char* routine;
  };
  const Pair pairs[] = {
      {"CP_MOL_LIQ", "JT55IF_gpidlcp"},    {"CP_MOL_VAP", "JT55IF_gpidvcp"},
      {"CV_MOL_LIQ", "JT55IF_gpidlcv"},    {"CV_MOL_VAP", "JT55IF_gpidvcv"},
      {"ENTH_MOL", "JT55IF_gpi2ex"},       {"ENTR_MOL", "JT55IF_gpi2sx"},
      {"GIBBS_MOL_LIQ", "JT55IF_gpidlgx"}, {"GIBBS_MOL_VAP", "JT55IF_gpidvgx"},
      {"COND_LIQ", "JT55IF_gpidlkx"},      {"COND_VAP", "JT55IF_gpidvkx"},
      {"VISC_LIQ", "JT55IF_gpidlvx"},      {"VISC_VAP", "JT55IF_gpidvvx"},
      {"SURF_TENS", "JT55IF_gpidltx"},     {"DENS_MASS_LIQ", "JT55IF_gpidldx"},
      {"DENS_MASS_VAP", "JT55IF_gpidvdx"}, {"PH", "JT55IF_gpiph"},
      {"DENS_MASS_SOL", "JT55IF_gpisdx"},  {"DENS_MOL_SOL", "JT55IF_gpismx"},
      {"ENTH_MOL_SOL", "JT55IF_gpisex"},   {"ENTR_MOL_SOL", "JT55IF_gpissx"},
      {"GIBB_MOL_SOL", "JT55IF_gpisgx"},   {"GIBBS_MOL_SOL", "JT55IF_gpisgx"},
      {"DENS_MOL_VAP", "JT55IF_gpidvmx"},  {"ENTH_MOL_VAP", "JT55IF_gpidvhx"},
      {"ENTR_MOL_VAP", "JT55IF_gpidvsx"},  {"DENS_MOL_LIQ", "JT55IF_gpidlmx"},
      {"ENTH_MOL_LIQ", "JT55IF_gpidlhx"},  {"ENTR_MOL_LIQ", "JT55IF_gpidlsx"},
  };
  for (const Pair& p : pairs) EXPECT_EQ(Named(p.name, 60, 1.5, x, comps), Own(p.routine, 60, 1.5, x, comps)) << p.name;
  struct VectorPair {
    const char* name;
    const char* routine;
    std::vector<catt::In> inputs;
  };
  const VectorPair vectors[] = {
      {"DIFFUS_LIQ", "JT55IF_gpidldc", {60.0, 1.5, x}},
      {"DIFFUS_VAP", "JT55IF_gpidvdc", {60.0, 1.5, x}},
      {"FUGA_SOL", "JT55IF_gpisfu", {60.0, 1.5, x}},
      {"FUGA_MOL_LIQP", "JT55IF_gpipful", {60.0, 1.5, x, 0.01, Reals{10}, 10.0}},
      {"FUGA_MOL_VAPP", "JT55IF_gpipfuv", {60.0, 1.5, x, 0.01, Reals{10}, 10.0}},
      {"VAP_PRESSURES", "JT55IF_gpizp0", {60.0}},
      {"MOLWEIGHTS", "JT55IF_gpizw0", {}},
  };
  for (const VectorPair& v : vectors) {
    Reals named = CallRoutine(gpp, "JT55IF_gpipztp", {v.name, x, 60.0, 1.5}, {-3}, comps);
    Reals own = CallRoutine(gpp, v.routine, v.inputs, {-3}, comps);
    ASSERT_EQ(named.size(), 3u) << v.name;
    // To the last bits: by name, the vapour pressures are converted to bar
    // by a factor, by their own routine by a division.
    for (std::size_t i = 0; i < own.size(); ++i)
      EXPECT_NEAR(named[i], own[i], 4 * DBL_EPSILON * std::fabs(own[i])) << v.name << " " << i;
  }
  Reals mw = CallRoutine(gpp, "JT55IF_gpipz", {"Mol Weight", x}, {1}, comps);
  ASSERT_EQ(mw.size(), 1u);
  EXPECT_NEAR(mw[0], 0.3 * 32.042 + 0.6 * 18.015 + 0.1 * 60.052, 1e-9);
  Reals pv = CallRoutine(gpp, "JT55IF_gpipzu", {"vap-pressure", x, 60.0}, {1}, comps);
  Reals pv0 = CallRoutine(gpp, "JT55IF_gpi0px", {60.0, x}, {1}, comps);
  ASSERT_EQ(pv.size(), 1u);
  EXPECT_EQ(pv, pv0);

  // Unknown names, and names of another by-name routine, fail the call.
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipzpu", {"NO_SUCH_PROPERTY", x, 60.0, 1.5}, {1}, comps).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipzpu", {"", x, 60.0, 1.5}, {1}, comps).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipzpu", {"BUBT", x, 60.0, 1.5}, {1}, comps).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipz", {"CP_MOL_LIQ", x}, {1}, comps).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipzu", {"MOLWEIGHT", x, 1.0}, {1}, comps).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipztp", {"CP_MOL_LIQ", x, 60.0, 1.5}, {-3}, comps).empty());
  // A vector whose size is not the list's fails too.
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpipztp", {"MOLWEIGHTS", x, 60.0, 1.5}, {-2}, comps).empty());
}

TEST_F(Physics, SegmentWeightsFromTheListOption) {
  // A formula, a formula before a hyphen, a component before a hyphen.
  Reals w = CallRoutine(gpp, "JT55IF_gpizsp", {}, {-3}, {"WATER"}, {"C2H4", "C8H8-SEG", "WATER-SEG"});
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NEAR(w[0], 28.054, 1e-3);
  EXPECT_NEAR(w[1], 104.152, 1e-3);
  EXPECT_NEAR(w[2], 18.015, 1e-9);
  // A segment it cannot read, or an output of another size, fails the call.
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpizsp", {}, {-1}, {"WATER"}, {"STYRENE"}).empty());
  EXPECT_TRUE(CallRoutine(gpp, "JT55IF_gpizsp", {}, {-2}, {"WATER"}, {"C2H4"}).empty());
}

TEST_F(Physics, FiniteFarOutsideTheCorrelations) {
  // From -240 C to 3000 C, and a liquid holding a supercritical gas: every
  // property by name either comes back finite or fails the call; the
  // transport and caloric properties always come back, with finite
  // derivatives.
  const Names comps{"WATER", "METHANOL", "NITROGEN", "HYDROGEN", "N-HEXANE"};
  const Reals x{0.3, 0.2, 0.2, 0.2, 0.1};
  const char* always[] = {"CP_MOL_LIQ",    "CP_MOL_VAP",    "CV_MOL_LIQ",    "CV_MOL_VAP", "GIBBS_MOL_LIQ",
                          "GIBBS_MOL_VAP", "COND_LIQ",      "COND_VAP",      "VISC_LIQ",   "VISC_VAP",
                          "SURF_TENS",     "DENS_MASS_LIQ", "DENS_MASS_VAP", "PH"};
  const char* routines[] = {"JT55IF_gpidlcp", "JT55IF_gpidvcp", "JT55IF_gpidlcv", "JT55IF_gpidvcv", "JT55IF_gpidlgx",
                            "JT55IF_gpidvgx", "JT55IF_gpidlkx", "JT55IF_gpidvkx", "JT55IF_gpidlvx", "JT55IF_gpidvvx",
                            "JT55IF_gpidltx", "JT55IF_gpidldx", "JT55IF_gpidvdx", "JT55IF_gpidldc", "JT55IF_gpidvdc"};
  for (double tC : {-240.0, -200.0, -120.0, -50.0, 0.0, 150.0, 240.0, 380.0, 700.0, 1300.0, 3000.0}) {
    for (double pBar : {0.01, 1.0, 300.0}) {
      for (const char* name : always) {
        Reals r = CallRoutine(gpp, "JT55IF_gpipzpu", {name, x, tC, pBar}, {1}, comps);
        ASSERT_EQ(r.size(), 1u) << name << " at " << tC << " C, " << pBar << " bar";
        EXPECT_TRUE(std::isfinite(r[0]));
      }
      for (const char* routine : routines) {
        const bool vector = std::string(routine).find("dc") != std::string::npos;
        Reals d;
        Reals r = CallRoutine(gpp, routine, {tC, pBar, x}, {vector ? -5 : 1}, comps, {}, &d);
        ASSERT_FALSE(r.empty()) << routine << " at " << tC << " C, " << pBar << " bar";
        for (double v : r) EXPECT_TRUE(std::isfinite(v)) << routine;
        for (double v : d) EXPECT_TRUE(std::isfinite(v)) << routine;
        if (std::string(routine) == "JT55IF_gpidlcv" || std::string(routine) == "JT55IF_gpidlcp") {
          EXPECT_GT(r[0], 0.0) << routine << " at " << tC << " C";
        }
      }
    }
  }
}

}  // namespace
