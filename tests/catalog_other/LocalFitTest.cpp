// The local-parameter fits of the catalogue (three-phase flash,
// liquid-liquid, free water) through the host: names and non-zeros, what the
// routine receives, calls at every request and on the notifications, the
// write-back of inputs (never over a fixed variable, never from a perturbed
// call), and the fitted values against the rigorous declarations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace {

using cot::Built;
using cot::Layout;
using cot::Peek;
using cot::SiteModel;
using nlohmann::json;

const json kMixture = {{"components", {"METHANOL", "WATER"}}};
constexpr int N = 2;

// Every argument of the two long fits, methanol-water at 75 C.
Layout State() {
  Layout l;
  l.Var("T", 75).Var("P", 1.01325).Vars("X1_", {0.3, 0.7}).Vars("X2_", {0.1, 0.9}).Vars("Y", {0.6, 0.4});
  l.Var("LF1", 0.4).Var("LF2", 0.2).Vars("K1_", {1, 1}).Vars("K2_", {1, 1}).Vars("K", {1, 1});
  l.Var("HL1", 0.025).Var("HL2", 0.025).Var("HV", 0.06).Var("RHOML1", 800).Var("RHOML2", 900);
  l.Var("RHOL1", 20).Var("RHOL2", 40).Var("RHOV", 0.04).Var("MWL2", 20).Var("MWV", 25);
  l.Var("DSID", 0).Var("LOCK1", 0.5).Var("LOCK2", 0.5);
  return l;
}

// The equation flag is the caller's: 1, the library's own convention for
// local-parameter calls, has the host take the fitted identifiers after a
// pre-call; the tests that count calls and watch the write-back use 0.

// The three-phase fit; MWL1 is a variable, or a parameter (never perturbed,
// always writable) when `mwlParameter`; LF1 a constant when `lf1Constant`.
Layout Flash3Par(bool mwlParameter = false, bool lf1Constant = false, int flag = 0) {
  Layout l = State();
  if (mwlParameter)
    l.Real("MWL1", 30);
  else
    l.Var("MWL1", 30);
  l.sites = [lf1Constant, flag](qv::Walker& w, SiteModel& m) {
    auto site = [&](auto&& lf1) {
      m.Call<Peek<QVProc_PFLASH3_PAR>>(w, qvtest::Flagged(qv::CallRow(1, "Loc_flash3_par", 7).Mode(25), flag), m["T"],
                                       m["P"], m.V("X1_", N), m.V("X2_", N), m.V("Y", N), lf1, m["LF2"], m.V("K1_", N),
                                       m.V("K2_", N), m["HL1"], m["HL2"], m["HV"], m["RHOML1"], m["RHOML2"], m["RHOL1"],
                                       m["RHOL2"], m["RHOV"], m["MWL1"], m["MWL2"], m["MWV"], 0, m["DSID"], m["LOCK1"],
                                       m["LOCK2"]);
    };
    if (lf1Constant)
      site(0.4);
    else
      site(m["LF1"]);
  };
  return l;
}

Layout LlePar(bool mwlParameter = false, int flag = 0) {
  Layout l = State();
  if (mwlParameter)
    l.Real("MWL1", 30);
  else
    l.Var("MWL1", 30);
  l.sites = [flag](qv::Walker& w, SiteModel& m) {
    m.Call<Peek<QVProc_PLLE_PAR>>(w, qvtest::Flagged(qv::CallRow(1, "Loc_lle_par", 8).Mode(20), flag), m["T"], m["P"],
                                  m.V("X1_", N), m.V("X2_", N), m["LF1"], m["LF2"], m.V("K", N), m["HL1"], m["HL2"],
                                  m["RHOML1"], m["RHOML2"], m["RHOL1"], m["RHOL2"], m["MWL1"], m["MWL2"], m["DSID"],
                                  m["LOCK1"], m["LOCK2"]);
  };
  return l;
}

Layout WatPar(int flag = 0) {
  Layout l;
  l.Var("T", 60).Var("P", 2.0).Var("DSID", 0);
  l.sites = [flag](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PWAT_PAR>(w, qvtest::Flagged(qv::CallRow(1, "Loc_wat_par", 9).Mode(5), flag), m["T"], m["P"],
                            m["DSID"]);
  };
  return l;
}

class LocalFitTest : public ::testing::Test {
 protected:
  void SetUp() override { routines.Reset(); }
  cot::Routines routines;
};

// Three equations [1] to [3] with 16 + 5N (three-phase) or 13 + 3N
// (liquid-liquid) non-zeros each when every real input is free and the
// integer a constant; the routine gets the five (three) array sizes and
// 16 + 5N (12 + 3N) input elements, the integer constant counting one. The water fit:
// one equation of 3. The protocol holds with every input free.
TEST_F(LocalFitTest, NamesNonZerosAndLayout) {
  for (bool three : {true, false}) {
    SCOPED_TRACE(three ? "PFLASH3_PAR" : "PLLE_PAR");
    const Layout l = three ? Flash3Par(false, false, 1) : LlePar(false, 1);
    EXPECT_TRUE(cot::ProtocolHolds(l, kMixture));
    Built b(l, kMixture);
    ASSERT_TRUE(b.Ok()) << b.system.Error();
    const std::string base = three ? "Loc_flash3_par" : "Loc_lle_par";
    EXPECT_EQ(b.system.EquationNames(), (std::vector<std::string>{base + "[1]", base + "[2]", base + "[3]"}));
    const int perEquation = three ? 16 + 5 * N : 13 + 3 * N;
    EXPECT_EQ(b.system.Host().NonZeroCount(), 3 * perEquation);
    EXPECT_EQ(b.model.Record().procedures.at(0).nonZeros, 3 * perEquation);
    const int arrays = three ? 5 : 3;
    if (three) {
      auto* p = b.As<Peek<QVProc_PFLASH3_PAR>>();
      ASSERT_NE(p, nullptr);
      for (int d = 0; d < arrays; ++d) EXPECT_EQ(p->dimSizes[d], N) << d;
      EXPECT_EQ(p->outputDimsStart, arrays);
      EXPECT_EQ(p->inputElementCount, 16 + 5 * N);
      EXPECT_EQ(p->freeInputCount, perEquation - 1);
      // The integer stands as a 32-bit integer at the start of its slot.
      b.Residuals();
      int damping = -1;
      std::memcpy(&damping, p->ArgumentBlock() + p->GetOffset(20), sizeof damping);
      EXPECT_EQ(damping, 0);
    } else {
      auto* p = b.As<Peek<QVProc_PLLE_PAR>>();
      ASSERT_NE(p, nullptr);
      for (int d = 0; d < arrays; ++d) EXPECT_EQ(p->dimSizes[d], N) << d;
      EXPECT_EQ(p->inputElementCount, 12 + 3 * N);
    }
  }

  EXPECT_TRUE(cot::ProtocolHolds(WatPar(1), kMixture));
  Built w(WatPar(1), kMixture);
  ASSERT_TRUE(w.Ok()) << w.system.Error();
  EXPECT_EQ(w.system.EquationNames(), std::vector<std::string>{"Loc_wat_par[1]"});
  EXPECT_EQ(w.system.Host().NonZeroCount(), 3);
}

// The fits run at every request, unchanged point or not, with the output
// preset: a model holding the identifier gets the same set refitted, and a
// Jacobian costs 1 + F calls. A pre-call right after a pre-call, and a
// post-call before any call, do nothing.
TEST_F(LocalFitTest, CalledAtEveryRequestAndOnNotifications) {
  Built b(WatPar(), kMixture);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  QV_ProcedureType* p = b.Procedure();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Postcall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 0);
  EXPECT_EQ(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 1);
  EXPECT_EQ(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 1) << "a pre-call after a pre-call";

  std::vector<double> r = b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 2);
  const double id = -r[0];
  EXPECT_GT(id, 0.0);
  EXPECT_EQ(id, std::floor(id));
  b["DSID"].SetCurrentValue(id);
  r = b.Residuals();
  EXPECT_EQ(r[0], 0.0) << "the preset identifier names the same set";
  r = b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 4);
  b.Jacobian();
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 7) << "base call and one per free input";
  EXPECT_GE(p->Postcall(true), 0);
  EXPECT_EQ(p->Postcall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gplwpr"), 8);
  EXPECT_EQ(b["T"].Real(), 60.0);
  EXPECT_EQ(b["P"].Real(), 2.0);
}

// The water set reproduces the rigorous free-water enthalpy at its point.
TEST_F(LocalFitTest, WaterSetMatchesTheRigorousWater) {
  Layout rig;
  rig.Var("T", 60).Var("P", 2.0).Var("HW", 0);
  rig.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PENTH_MOL_WAT>(w, qv::CallRow(1, "Rig_enth_wat", 1), m["T"], m["P"], m["HW"]);
  };
  Built r(rig, kMixture);
  ASSERT_TRUE(r.Ok()) << r.system.Error();
  const double rigorous = -r.Residuals()[0];

  double id;
  {
    Built fit(WatPar(), kMixture);
    ASSERT_TRUE(fit.Ok()) << fit.system.Error();
    id = -fit.Residuals()[0];
  }
  // Sets live as long as the routine library: another model reads it.
  Layout l;
  l.Var("T", 60).Var("DSID", id).Var("HWL", 0);
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PENTH_MOL_WATL>(w, qv::CallRow(1, "Loc_enth_wat", 1), m["T"], m["DSID"], m["HWL"]);
  };
  Built b(l, kMixture);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  EXPECT_NEAR(-b.Residuals()[0], rigorous, 1e-12);
}

// After a call at a new identifier the routine leaves the local model's
// values in the property inputs and the procedure writes them back, through
// Assign or SetCurrentValue, over every input but the fixed ones: K-values
// equal the rigorous ones, the molar weight is the composition's. A failed
// call writes nothing, and neither do the perturbed calls of the Jacobian.
TEST_F(LocalFitTest, WriteBack) {
  // The rigorous K-values at both liquids, vapour over liquid and liquid 2
  // over liquid 1.
  Layout rig = State();
  rig.Vars("KV1_", {1, 1}).Vars("KV2_", {1, 1}).Vars("KLL", {1, 1});
  rig.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "K1", 1), m["T"], m["P"], m.V("X1_", N), m.V("Y", N), m.V("KV1_", N));
    m.Call<QVProc_PKVALUES>(w, qv::CallRow(2, "K2", 2), m["T"], m["P"], m.V("X2_", N), m.V("Y", N), m.V("KV2_", N));
    m.Call<QVProc_PKLLVALUES>(w, qv::CallRow(3, "KLL", 3), m["T"], m["P"], m.V("X1_", N), m.V("X2_", N), m.V("KLL", N));
  };
  std::vector<double> k1(N), k2(N), kll(N);
  {
    Built r(rig, kMixture);
    ASSERT_TRUE(r.Ok()) << r.system.Error();
    const std::vector<double> v = r.Residuals();
    for (int i = 0; i < N; ++i) {
      k1[static_cast<std::size_t>(i)] = 1 - v[static_cast<std::size_t>(i)];
      k2[static_cast<std::size_t>(i)] = 1 - v[static_cast<std::size_t>(N + i)];
      kll[static_cast<std::size_t>(i)] = 1 - v[static_cast<std::size_t>(2 * N + i)];
    }
  }
  const double mw1 = 0.3 * 32.042 + 0.7 * 18.015, mw2 = 0.1 * 32.042 + 0.9 * 18.015;

  for (bool three : {true, false}) {
    for (bool lf1Constant : {false, true}) {
      if (!three && lf1Constant) continue;
      SCOPED_TRACE(std::string(three ? "PFLASH3_PAR" : "PLLE_PAR") + (lf1Constant ? ", LF1 constant" : ""));
      json setup = kMixture;
      setup["fix"] = {{"HL2", 0.025}};
      setup["guess"] = {{"RHOML1", 800}};  // a value of the user's, not the model's
      Built b(three ? Flash3Par(false, lf1Constant) : LlePar(), setup);
      ASSERT_TRUE(b.Ok()) << b.system.Error();
      const char* routine = three ? "JT55IF_gpl3pf" : "JT55IF_gpllle";

      b.system.Host().Precall();  // refits; a pre-call writes nothing back
      EXPECT_EQ(b["MWL1"].Real(), 30.0);
      routines.FailNext(routine, 1);
      EXPECT_LT(b.system.Host().CallResiduals(0, 0).result, 0);
      EXPECT_EQ(b["HL1"].Real(), 0.025);
      EXPECT_EQ(b["MWL1"].Real(), 30.0);

      b.Residuals();
      EXPECT_NEAR(b["MWL1"].Real(), mw1, 1e-9);
      EXPECT_NEAR(b["MWL2"].Real(), mw2, 1e-9);
      EXPECT_NE(b["HL1"].Real(), 0.025);
      EXPECT_NE(b["RHOML1"].Real(), 800.0);
      EXPECT_NEAR(b["RHOL1"].Real(), b["RHOML1"].Real() / mw1, 1e-9);
      EXPECT_EQ(b["HL2"].Real(), 0.025) << "a fixed input keeps its value";
      for (int i = 0; i < N; ++i) {
        const std::string e = std::to_string(i + 1);
        if (three) {
          EXPECT_NEAR(b["K1_" + e].Real(), k1[static_cast<std::size_t>(i)], 1e-9 * k1[static_cast<std::size_t>(i)]);
          EXPECT_NEAR(b["K2_" + e].Real(), k2[static_cast<std::size_t>(i)], 1e-9 * k2[static_cast<std::size_t>(i)]);
        } else {
          EXPECT_NEAR(b["K" + e].Real(), kll[static_cast<std::size_t>(i)], 1e-9 * kll[static_cast<std::size_t>(i)]);
        }
      }
      // T, P, compositions and fractions are the routine's to keep.
      EXPECT_EQ(b["T"].Real(), 75.0);
      EXPECT_EQ(b["X1_1"].Real(), 0.3);
      EXPECT_EQ(b["LF1"].Real(), 0.4);
      EXPECT_EQ(b["LOCK1"].Real(), 0.5);
    }
  }
}

// The write-back belongs to the call at the model's point: MWL1, a
// parameter that the differences never perturb but a write-back may set,
// depends on X1; the Jacobian perturbs X1 and must leave it alone.
TEST_F(LocalFitTest, PerturbedCallsWriteNothingBack) {
  for (bool three : {true, false}) {
    SCOPED_TRACE(three ? "PFLASH3_PAR" : "PLLE_PAR");
    // Free: T, P and X1 only; everything else fixed at its start value.
    const Layout l = three ? Flash3Par(true) : LlePar(true);
    json fix = json::object();
    for (const Layout::Item& item : l.items) {
      if (item.kind != Layout::kVariable) continue;
      if (item.name == "T" || item.name == "P" || item.name.rfind("X1_", 0) == 0) continue;
      fix[item.name] = item.value;
    }
    json setup = kMixture;
    setup["fix"] = fix;
    Built b(l, setup);
    ASSERT_TRUE(b.Ok()) << b.system.Error();
    ASSERT_EQ(b.system.Host().Unknowns(), 4);
    b.Residuals();
    const double written = b["MWL1"].Real();
    EXPECT_NEAR(written, 0.3 * 32.042 + 0.7 * 18.015, 1e-9);
    const char* routine = three ? "JT55IF_gpl3pf" : "JT55IF_gpllle";
    const int calls = routines.Calls(routine);
    b.Jacobian();
    EXPECT_GE(routines.Calls(routine), calls + 4);
    EXPECT_EQ(b["MWL1"].Real(), written);
  }
}

}  // namespace
