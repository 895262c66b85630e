// The host's part in local-parameter fits (identifiers taken from each fit
// by itself, the solver's start point read after them) and systems that
// live side by side (each with its own lists, structures and messages).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/catalog-other/CatalogOtherProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"
#include "qvhost/Solver.h"
#include "support/Sites.h"

namespace {

using qvtest::ModelSystem;
using qvtest::SiteModel;

const qvtest::json kMixture = {{"components", {"METHANOL", "WATER"}}};

// The free water's enthalpy from a local set, read (call 1) before the set
// is fitted (call 2): while the identifier names no set, the model's
// evaluation stops at call 1.
struct ReaderFirst {
  SiteModel m;
  QV_TEMPERATURE& T = m.Var<QV_TEMPERATURE>(60.0);
  QV_PRESSURE& P = m.Var<QV_PRESSURE>(2.0);
  QV_NOTYPE& DSID = m.Var<QV_NOTYPE>(0.0);
  QV_ENTH_MOL& H = m.Var<QV_ENTH_MOL>(0.0);
  ReaderFirst() {
    SiteModel::Fix(T);
    SiteModel::Fix(P);
    m.sites = [this](qv::Walker& w) {
      m.Call<QVProc_PENTH_MOL_WATL>(w, qv::CallRow(1, "Loc_enth_wat", 1), T, DSID, H);
      m.Call<QVProc_PWAT_PAR>(w, qv::CallRow(2, "Loc_wat_par", 2).Mode(5).Fit(), T, P, DSID);
    };
  }
};

TEST(Fits, EachFitIsTakenThoughACallBeforeItFails) {
  ReaderFirst r;
  ModelSystem s(r.m, kMixture);
  ASSERT_TRUE(s.Ok()) << s.Error();
  s.Host().TakeFittedIdentifiers();
  EXPECT_GE(r.DSID.Real(), 1.0);
  std::vector<double> residuals;
  ASSERT_NO_THROW(residuals = s.Residuals());
  EXPECT_EQ(residuals[1], 0.0) << "the identifier is the fit's";
}

// The solver reads its start point after the pre-call step has given the
// identifier its value; from the stale one its first step would undo it.
TEST(Fits, NewtonStartsFromTheFittedIdentifier) {
  ReaderFirst r;
  ModelSystem s(r.m, kMixture, qvtest::When::Later);
  s.Build(false);
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_EQ(r.DSID.Real(), 0.0);
  const qvhost::NewtonResult result = qvhost::SolveNewton(s.Host(), qvhost::NewtonOptions());
  EXPECT_TRUE(result.converged) << result.message;
  EXPECT_NE(r.H.Real(), 0.0);
}

const qvtest::json kAir = {{"components", {"Nitrogen", "WATER"}},
                           {"globals", {{"GLOBALPROPMODE", "Rigorous"}}},
                           {"fix", {{"T", 25.0}, {"P", 1.0}, {"Y", {{"Nitrogen", 0.9}, {"WATER", 0.1}}}}}};

// A system made and dropped while another lives leaves the other's lists
// and values as they were.
TEST(Systems, LiveSideBySide) {
  ModelSystem first("PROPS_VAPOR", kAir);
  ASSERT_TRUE(first.Ok()) << first.Error();
  {
    qvtest::json other = kAir;
    other["components"] = {"Oxygen", "METHANOL"};
    other["fix"]["Y"] = {{"Oxygen", 0.5}, {"METHANOL", 0.5}};
    ModelSystem second("PROPS_VAPOR", other);
    ASSERT_TRUE(second.Ok()) << second.Error();
    EXPECT_EQ(second.Value("Y.METHANOL"), 0.5);
    EXPECT_EQ(first.Find("Y.METHANOL"), nullptr);
  }
  EXPECT_EQ(first.Value("Y.WATER"), 0.1);
  ASSERT_TRUE(qvtest::Newton(first)) << first.Error();
}

}  // namespace
