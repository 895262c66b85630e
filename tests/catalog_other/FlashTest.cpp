// The temperature-enthalpy flashes and the true-component declarations
// through the host: protocol and Jacobians, equation names and non-zeros,
// when the routine runs, and the results against independent ones (the
// temperature-pressure flash of the same routine library, the boiling point
// of water, Newton on the procedure's equations).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"

namespace {

using cot::Built;
using cot::Layout;
using cot::SiteModel;
using nlohmann::json;

const std::vector<std::string> kTernary = {"METHANOL", "WATER", "ETHANOL"};
const std::vector<double> kFeed = {0.4, 0.4, 0.2};

json Case(const std::vector<std::string>& components, const json& fix) {
  return json{{"components", components}, {"fix", fix}};
}

json FeedFix(double t, double h, const std::vector<double>& z) {
  json fix = {{"T", t}, {"H", h}};
  for (std::size_t i = 0; i < z.size(); ++i) fix["Z" + std::to_string(i + 1)] = z[i];
  return fix;
}

// The computed outputs of the model's equations: variable minus residual.
std::vector<double> Computed(Built& b, const std::vector<std::string>& outputs) {
  std::vector<double> r = b.Residuals();
  std::vector<double> v;
  for (std::size_t i = 0; i < outputs.size(); ++i) v.push_back(b[outputs[i]].Real() - r[i]);
  return v;
}

std::vector<std::string> Names(const std::string& prefix, int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// T, H, Z in; P, VF, Y, X, HV, HL out (the two-phase T-H flash).
Layout FlashTH(int n) {
  Layout l;
  l.Var("T", 80).Var("H", -0.25).Vars("Z", std::vector<double>(static_cast<std::size_t>(n), 1.0 / n));
  l.Var("P", 1.0).Var("VF", 0.5).Vars("Y", std::vector<double>(static_cast<std::size_t>(n), 1.0 / n));
  l.Vars("X", std::vector<double>(static_cast<std::size_t>(n), 1.0 / n)).Var("HV", -0.2).Var("HL", -0.25);
  l.sites = [n](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PFLASHTH>(w, qv::CallRow(1, "Proc_flashTH", 1).Mode(100), m["T"], m["H"], m.V("Z", n), m["P"],
                            m["VF"], m.V("Y", n), m.V("X", n), m["HV"], m["HL"]);
  };
  return l;
}
const std::vector<std::string> kFlashTHOutputs(int n) {
  return Join({{"P", "VF"}, Names("Y", n), Names("X", n), {"HV", "HL"}});
}

// The three-phase form; RIGOR given as a string parameter or as a constant.
Layout Flash3TH(int n, bool rigorAsParameter, const char* rigor) {
  Layout l = FlashTH(n);
  l.Vars("X2", std::vector<double>(static_cast<std::size_t>(n), 1.0 / n)).Var("LF2", 0.0);
  l.Var("HL2", -0.25).Text("RIGOR", rigor);
  const std::string constant = rigor;
  l.sites = [n, rigorAsParameter, constant](qv::Walker& w, SiteModel& m) {
    auto site = [&](auto&& rigorArgument) {
      m.Call<QVProc_PFLASH3TH>(w, qv::CallRow(1, "Proc_flash3TH", 1).Mode(100), m["T"], m["H"], m.V("Z", n),
                               rigorArgument, m["P"], m["VF"], m.V("Y", n), m.V("X", n), m.V("X2", n), m["LF2"],
                               m["HV"], m["HL"], m["HL2"]);
    };
    if (rigorAsParameter)
      site(m["RIGOR"]);
    else
      site(constant.c_str());
  };
  return l;
}

// The temperature-pressure flash of the equilibrium declarations at the
// same point: VF, Y, X and the mixture's enthalpy.
struct TPResult {
  double vf, h;
  std::vector<double> y, x;
};
TPResult FlashTP(const std::vector<std::string>& components, const std::vector<double>& z, double t, double p) {
  const int n = static_cast<int>(z.size());
  Layout l;
  l.Var("T", t).Var("P", p).Vars("Z", z);
  l.Vars("Y", z).Vars("X", z).Var("VF", 0.5).Var("HV", 0).Var("HL", 0);
  l.sites = [n](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), m["T"], m["P"], m.V("Z", n), m.V("Y", n),
                          m.V("X", n), m["VF"], m["HV"], m["HL"]);
  };
  json fix = {{"T", t}, {"P", p}};
  for (int i = 0; i < n; ++i) fix["Z" + std::to_string(i + 1)] = z[static_cast<std::size_t>(i)];
  Built b(l, Case(components, fix));
  EXPECT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> v = Computed(b, Join({Names("Y", n), Names("X", n), {"VF", "HV", "HL"}}));
  TPResult r;
  r.y.assign(v.begin(), v.begin() + n);
  r.x.assign(v.begin() + n, v.begin() + 2 * n);
  r.vf = v[static_cast<std::size_t>(2 * n)];
  r.h = r.vf * v[static_cast<std::size_t>(2 * n + 1)] + (1 - r.vf) * v[static_cast<std::size_t>(2 * n + 2)];
  return r;
}

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override { routines.Reset(); }
  cot::Routines routines;
};

// Names, non-zeros and the protocol with every input free: the Jacobian the
// template differences agrees with central differences of the residuals.
TEST_F(FlashTest, ThFlashesHoldTheProtocol) {
  const TPResult tp = FlashTP(kTernary, kFeed, 75, 1.0);
  ASSERT_GT(tp.vf, 0.05);
  ASSERT_LT(tp.vf, 0.95);
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 2e-4;
  const json free = {{"components", kTernary},
                     {"guess", {{"T", 75}, {"H", tp.h}, {"Z1", 0.4}, {"Z2", 0.4}, {"Z3", 0.2}}}};

  EXPECT_TRUE(cot::ProtocolHolds(FlashTH(3), free, options));
  Built b(FlashTH(3), free);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<std::string> expected = {
      "Proc_flashTH[1]",   "Proc_flashTH[2]",   "Proc_flashTH[3_1]", "Proc_flashTH[3_2]", "Proc_flashTH[3_3]",
      "Proc_flashTH[4_1]", "Proc_flashTH[4_2]", "Proc_flashTH[4_3]", "Proc_flashTH[5]",   "Proc_flashTH[6]"};
  EXPECT_EQ(b.system.EquationNames(), expected);
  // Every input free: 1 + 5 non-zeros per equation.
  EXPECT_EQ(b.system.Host().NonZeroCount(), 60);

  EXPECT_TRUE(cot::ProtocolHolds(Flash3TH(3, true, "FULL"), free, options));
  Built b3(Flash3TH(3, false, "FULL"), free);
  ASSERT_TRUE(b3.Ok()) << b3.system.Error();
  EXPECT_EQ(b3.system.EquationNames().size(), 15u);
  EXPECT_EQ(b3.system.EquationNames()[7], "Proc_flash3TH[4_3]");
  EXPECT_EQ(b3.system.EquationNames()[10], "Proc_flash3TH[5_3]");
  EXPECT_EQ(b3.system.EquationNames()[11], "Proc_flash3TH[6]");
  EXPECT_EQ(b3.system.EquationNames()[14], "Proc_flash3TH[9]");
  // The string constant is no input element variable: still 1 + 5.
  EXPECT_EQ(b3.system.Host().NonZeroCount(), 15 * 6);
}

// A T-P flash's enthalpy flashed at the same T gives back its pressure and
// split; with the pressure fixed, Newton on the T-H flash's own equations
// finds that enthalpy again.
TEST_F(FlashTest, ThFlashInvertsTheTpFlash) {
  const TPResult tp = FlashTP(kTernary, kFeed, 75, 1.0);
  Built b(FlashTH(3), Case(kTernary, FeedFix(75, tp.h, kFeed)));
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> v = Computed(b, kFlashTHOutputs(3));
  EXPECT_NEAR(v[0], 1.0, 1e-9);
  EXPECT_NEAR(v[1], tp.vf, 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[static_cast<std::size_t>(2 + i)], tp.y[static_cast<std::size_t>(i)], 1e-9) << i;
    EXPECT_NEAR(v[static_cast<std::size_t>(5 + i)], tp.x[static_cast<std::size_t>(i)], 1e-9) << i;
  }
  EXPECT_NEAR(v[1] * v[8] + (1 - v[1]) * v[9], tp.h, 1e-10);

  // H free, P fixed at 1 bar: square, and its solution is the T-P flash's H.
  json fix = FeedFix(75, 0, kFeed);
  fix.erase("H");
  fix["P"] = 1.0;
  json setup = Case(kTernary, fix);
  setup["guess"] = {{"H", tp.h + 0.002}};
  Built n(FlashTH(3), setup);
  ASSERT_TRUE(n.Ok()) << n.system.Error();
  const qvhost::NewtonResult r = n.system.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_NEAR(n["H"].Real(), tp.h, 1e-9 * std::fabs(tp.h));
  EXPECT_NEAR(n["VF"].Real(), tp.vf, 1e-8);

  // The three-phase form without a second liquid agrees with the two-phase.
  Built b3(Flash3TH(3, false, "FULL"), Case(kTernary, FeedFix(75, tp.h, kFeed)));
  ASSERT_TRUE(b3.Ok()) << b3.system.Error();
  const std::vector<double> v3 =
      Computed(b3, Join({{"P", "VF"}, Names("Y", 3), Names("X", 3), Names("X2", 3), {"LF2", "HV", "HL", "HL2"}}));
  EXPECT_NEAR(v3[0], 1.0, 1e-9);
  EXPECT_NEAR(v3[1], tp.vf, 1e-9);
  EXPECT_NEAR(v3[11], 0.0, 1e-12) << "no second liquid";
}

// Pure water between its saturated liquid and vapour at 100 C: the pressure
// is its vapour pressure, 1.01325 bar, and the vapour fraction splits the
// enthalpy linearly.
TEST_F(FlashTest, WaterAtItsBoilingPoint) {
  const std::vector<std::string> water = {"WATER"};
  const TPResult liquid = FlashTP(water, {1.0}, 100, 1.2);
  const TPResult vapour = FlashTP(water, {1.0}, 100, 0.8);
  ASSERT_EQ(liquid.vf, 0.0);
  ASSERT_EQ(vapour.vf, 1.0);
  const double h = 0.3 * vapour.h + 0.7 * liquid.h;
  Built b(FlashTH(1), Case(water, FeedFix(100, h, {1.0})));
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> v = Computed(b, kFlashTHOutputs(1));
  EXPECT_NEAR(v[0], 1.01325, 2e-3);
  EXPECT_NEAR(v[1], 0.3, 1e-9);

  // Beyond the two-phase band no pressure is fixed: the call fails.
  Built out(FlashTH(1), Case(water, FeedFix(100, liquid.h - 0.01, {1.0})));
  ASSERT_TRUE(out.Ok()) << out.system.Error();
  EXPECT_LT(out.system.Host().CallResiduals(0, 0).result, 0);
}

// When the routine runs: an unchanged second evaluation reuses the last
// results (and presets nothing: the residual follows the output variable);
// a new text in the string parameter calls again, a string constant never
// does. The inputs are never written back.
TEST_F(FlashTest, CallsOnlyOnChange) {
  const TPResult tp = FlashTP(kTernary, kFeed, 75, 1.0);
  for (bool parameter : {true, false}) {
    SCOPED_TRACE(parameter ? "RIGOR parameter" : "RIGOR constant");
    routines.Reset();
    Built b(Flash3TH(3, parameter, "FULL"), Case(kTernary, FeedFix(75, tp.h, kFeed)));
    ASSERT_TRUE(b.Ok()) << b.system.Error();
    const std::vector<double> r1 = b.Residuals();
    EXPECT_EQ(routines.Calls("JT55IF_gpi3th"), 1);
    b["P"].SetCurrentValue(b["P"].Real() + 0.5);
    const std::vector<double> r2 = b.Residuals();
    EXPECT_EQ(routines.Calls("JT55IF_gpi3th"), 1);
    EXPECT_NEAR(r2[0], r1[0] + 0.5, 1e-12) << "the last results stand";
    EXPECT_EQ(b["T"].Real(), 75.0);
    EXPECT_EQ(b["H"].Real(), tp.h);

    if (parameter) {
      cot::SetText(b["RIGOR"], "DECANT");
      b.system.Host().CallResiduals(0, 0);
      EXPECT_EQ(routines.Calls("JT55IF_gpi3th"), 2) << "a new text calls again";
    } else {
      b.Residuals();
      EXPECT_EQ(routines.Calls("JT55IF_gpi3th"), 1) << "a constant never changes";
    }
  }
}

// The true-component routines: nothing dissociates, so the true composition
// is the apparent one; activity coefficients are 1 in a pure liquid, their
// temperature derivative agrees with differences; the vapour-liquid-solid
// split is the T-P flash's, with no solid.
TEST_F(FlashTest, TrueComponents) {
  Layout l;
  constexpr int n = 3;
  l.Var("T", 80).Var("P", 1.0).Vars("Z", kFeed);
  l.Vars("XT", kFeed).Var("RATIO", 1).Var("MWT", 20);
  l.Vars("XT2_", kFeed).Vars("G", {1, 1, 1}).Vars("DG", {0, 0, 0}).Var("RATIO2", 1).Var("MWT2", 20);
  l.Vars("YV", kFeed).Vars("XL", kFeed).Vars("XS", {0, 0, 0}).Var("VF", 0.5).Var("LF", 0.5).Var("SF", 0);
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PTRUECOMP>(w, qv::CallRow(1, "True", 1), m["T"], m["P"], m.V("Z", n), m.V("XT", n), m["RATIO"],
                             m["MWT"]);
    m.Call<QVProc_PTRUECMP2>(w, qv::CallRow(2, "True2", 2), m["T"], m["P"], m.V("Z", n), m.V("XT2_", n), m.V("G", n),
                             m.V("DG", n), m["RATIO2"], m["MWT2"]);
    m.Call<QVProc_PTRUECMPVLS>(w, qv::CallRow(3, "TrueVLS", 3), m["T"], m["P"], m.V("Z", n), m.V("YV", n), m.V("XL", n),
                               m.V("XS", n), m["VF"], m["LF"], m["SF"]);
  };
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 2e-4;
  const json free = {{"components", kTernary}};
  EXPECT_TRUE(cot::ProtocolHolds(l, free, options));

  // (Each system resets the host's lists: the T-P flash comes first.)
  const TPResult tp = FlashTP(kTernary, kFeed, 80, 1.0);
  Built b(l, free);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<std::string> names = b.system.EquationNames();
  ASSERT_EQ(names.size(), 5u + 11u + 12u);
  EXPECT_EQ(names[0], "True[1_1]");
  EXPECT_EQ(names[4], "True[3]");
  EXPECT_EQ(names[14], "True2[4]");
  EXPECT_EQ(names[27], "TrueVLS[6]");
  // T, P and Z free: 1 + 5 non-zeros per equation.
  EXPECT_EQ(b.system.Host().NonZeroCount(), 28 * 6);

  const std::vector<double> r = b.Residuals();
  auto value = [&](int row, const char* var) { return b[var].Real() - r[static_cast<std::size_t>(row)]; };
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(value(i, ("XT" + std::to_string(i + 1)).c_str()), kFeed[static_cast<std::size_t>(i)]);
    EXPECT_EQ(value(5 + i, ("XT2_" + std::to_string(i + 1)).c_str()), kFeed[static_cast<std::size_t>(i)]);
    EXPECT_EQ(value(22 + i, ("XS" + std::to_string(i + 1)).c_str()), 0.0);
  }
  EXPECT_EQ(value(3, "RATIO"), 1.0);
  EXPECT_NEAR(value(4, "MWT"), 0.4 * 32.042 + 0.4 * 18.015 + 0.2 * 46.069, 1e-2);
  EXPECT_EQ(value(15, "MWT2"), value(4, "MWT"));

  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(value(16 + i, ("YV" + std::to_string(i + 1)).c_str()), tp.y[static_cast<std::size_t>(i)], 1e-12);
    EXPECT_NEAR(value(19 + i, ("XL" + std::to_string(i + 1)).c_str()), tp.x[static_cast<std::size_t>(i)], 1e-12);
  }
  EXPECT_NEAR(value(25, "VF"), tp.vf, 1e-12);
  EXPECT_NEAR(value(26, "LF"), 1 - tp.vf, 1e-12);

  // d ln(gamma)/dT against differences of ln(gamma) over T.
  std::vector<double> dg;
  for (int i = 0; i < n; ++i) dg.push_back(value(11 + i, ("DG" + std::to_string(i + 1)).c_str()));
  std::vector<double> lnUp, lnDown;
  for (double t : {80.001, 79.999}) {
    b["T"].SetCurrentValue(t);
    const std::vector<double> rt = b.Residuals();
    for (int i = 0; i < n; ++i)
      (t > 80 ? lnUp : lnDown)
          .push_back(std::log(b["G" + std::to_string(i + 1)].Real() - rt[static_cast<std::size_t>(8 + i)]));
  }
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR((lnUp[static_cast<std::size_t>(i)] - lnDown[static_cast<std::size_t>(i)]) / 0.002,
                dg[static_cast<std::size_t>(i)], 1e-6 + 1e-5 * std::fabs(dg[static_cast<std::size_t>(i)]));

  // A pure liquid: every activity coefficient of its component is 1.
  Built pure(l, json{{"components", kTernary}, {"fix", {{"Z1", 1.0}, {"Z2", 0.0}, {"Z3", 0.0}}}});
  ASSERT_TRUE(pure.Ok());
  const std::vector<double> rp = pure.Residuals();
  EXPECT_NEAR(pure["G1"].Real() - rp[8], 1.0, 1e-12);
}

// A vector of size 0 takes no slot and gives no equation; the routine still
// sees the size 0 (and, here, fails on it).
TEST_F(FlashTest, EmptyOutputVector) {
  Layout l;
  l.Var("T", 80).Var("P", 1.0).Vars("Z", {0.5, 0.5}).Var("RATIO", 1).Var("MWT", 20);
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<cot::Peek<QVProc_PTRUECOMP>>(w, qv::CallRow(1, "True", 1), m["T"], m["P"], m.V("Z", 2), cot::Vec{},
                                        m["RATIO"], m["MWT"]);
  };
  Built b(l, json{{"components", {"METHANOL", "WATER"}}});
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  EXPECT_EQ(b.system.EquationNames(), (std::vector<std::string>{"True[2]", "True[3]"}));
  auto* p = b.As<cot::Peek<QVProc_PTRUECOMP>>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dimSizes[0], 2);
  EXPECT_EQ(p->dimSizes[1], 0);
  EXPECT_EQ(p->outputDimsStart, 1);
  EXPECT_EQ(p->TotalSlots(), 2 + 2 + 0 + 2);
  EXPECT_EQ(p->GetOffset(4), p->GetOffset(3)) << "the empty vector takes no slot";
  EXPECT_LT(b.system.Host().CallResiduals(0, 0).result, 0);
}

}  // namespace
