// Models made of equilibrium and flash call sites, created by a factory and
// driven by the host in its own order: every protocol check (counts,
// pattern, single groups, guarded writes, the Jacobian against central
// differences) and Newton solves against the flash routines' own answers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "support/Harness.h"
#include "support/Sites.h"

namespace {

using nlohmann::json;
using qvtest::SiteModel;
using qvtest::Vec;

// The variables of a two-component flash, registered by name.
struct Flash {
  explicit Flash(SiteModel& m)
      : T(m.Named<QV_TEMPERATURE>("T", 80)),
        P(m.Named<QV_PRESSURE>("P", 1.01325)),
        H(m.Named<QV_ENTH_MOL>("H", -0.25)),
        Z(m.NamedVector<QV_MOLEFRACTION>("Z", {0.5, 0.5})),
        Y(m.NamedVector<QV_MOLEFRACTION>("Y", {0.7, 0.3})),
        X(m.NamedVector<QV_MOLEFRACTION>("X", {0.35, 0.65})),
        VF(m.Named<QV_VAPFRACTION>("VF", 0.4)),
        HV(m.Named<QV_ENTH_MOL_VAP>("HV", -0.2)),
        HL(m.Named<QV_ENTH_MOL_LIQ>("HL", -0.26)) {}
  QV_TEMPERATURE& T;
  QV_PRESSURE& P;
  QV_ENTH_MOL& H;
  Vec Z, Y, X;
  QV_VAPFRACTION& VF;
  QV_ENTH_MOL_VAP& HV;
  QV_ENTH_MOL_LIQ& HL;
};

// A model over SiteModel whose variables and sites a test function sets up.
template <int Id>
struct Hosted {
  static std::function<void(SiteModel&)>& Configure() {
    static std::function<void(SiteModel&)> configure;
    return configure;
  }
  static QV_ModelType* Make() {
    auto* m = new SiteModel(true);
    m->AddRef();
    Configure()(*m);
    return m;
  }
  static void Register(const char* name, std::function<void(SiteModel&)> configure) {
    Configure() = std::move(configure);
    qvtest::RegisterModel(name, &Make);
  }
};

// The flash at T and P alone (its outputs the unknowns), and with the
// enthalpy balance in a group of its own (T the unknown instead of H).
void FlashTP(SiteModel& m, bool balance) {
  auto bundle = std::make_shared<Flash>(m);
  m.keep.push_back(bundle);
  Flash* f = bundle.get();
  m.groups = [&m, f, balance](qv::Walker& w) {
    w.Group(3, [&] {
      m.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 122246472).Mode(100), f->T, f->P, f->Z, f->Y, f->X, f->VF,
                            f->HV, f->HL);
    });
    if (!balance) return;
    w.Group(4, [&] { w.Eq(qv::EquationRow(2, "Enth_constraint"), qvtest::FlashEnthalpy(f->H, f->VF, f->HV, f->HL)); });
  };
}

const json kComponents = {"METHANOL", "WATER"};

// The flashes and water K-values are differenced by the template: first
// order in the step.
qvtest::ProtocolOptions Differenced() {
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 2e-4;
  return options;
}

TEST(Hosted, FlashAtEnthalpyByNewtonAgreesWithTheFlashRoutine) {
  Hosted<1>::Register("EQ_FLASH_TP", [](SiteModel& m) { FlashTP(m, false); });
  Hosted<2>::Register("EQ_FLASH_BALANCE", [](SiteModel& m) { FlashTP(m, true); });
  Hosted<3>::Register("EQ_FLASH_PH", [](SiteModel& m) {
    auto bundle = std::make_shared<Flash>(m);
    m.keep.push_back(bundle);
    Flash* f = bundle.get();
    m.sites = [&m, f](qv::Walker& w) {
      m.Call<QVProc_PFLASHPH>(w, qv::CallRow(1, "Proc_flashPH", 122235912).Mode(100), f->P, f->H, f->Z, f->T, f->VF,
                              f->Y, f->X, f->HV, f->HL);
    };
  });

  // The enthalpy of the flash at 78 C.
  const json tp = {{"components", kComponents},
                   {"fix", {{"T", 78.0}, {"P", 1.01325}, {"H", -0.25}, {"Z_1", 0.5}, {"Z_2", 0.5}}}};
  qvtest::ExpectProtocol("EQ_FLASH_TP", {tp}, Differenced());
  qvtest::ModelSystem at78("EQ_FLASH_TP", tp);
  ASSERT_TRUE(at78.Ok()) << at78.Error();
  qvhost::NewtonResult r = at78.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  const double vf = at78.Value("VF");
  const double h = vf * at78.Value("HV") + (1 - vf) * at78.Value("HL");
  EXPECT_EQ(at78.EquationNames(),
            (std::vector<std::string>{"Proc_flash[1_1]", "Proc_flash[1_2]", "Proc_flash[2_1]", "Proc_flash[2_2]",
                                      "Proc_flash[3]", "Proc_flash[4]", "Proc_flash[5]"}));

  // T from that enthalpy: the flash at T and P with the enthalpy balance,
  // solved by the host's Newton from 81 C.
  const json balance = {{"components", kComponents},
                        {"fix", {{"H", h}, {"P", 1.01325}, {"Z_1", 0.5}, {"Z_2", 0.5}}},
                        {"guess",
                         {{"T", 81.0},
                          {"VF", 0.3},
                          {"HV", at78.Value("HV")},
                          {"HL", at78.Value("HL")},
                          {"Y_1", at78.Value("Y_1")},
                          {"Y_2", at78.Value("Y_2")},
                          {"X_1", at78.Value("X_1")},
                          {"X_2", at78.Value("X_2")}}}};
  qvtest::ExpectProtocol("EQ_FLASH_BALANCE", {balance}, Differenced());
  qvtest::ModelSystem solved("EQ_FLASH_BALANCE", balance);
  ASSERT_TRUE(solved.Ok()) << solved.Error();
  r = solved.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_NEAR(solved.Value("T"), 78.0, 1e-6);

  // The same from the flash at P and H.
  const json ph = {{"components", kComponents},
                   {"fix", {{"H", h}, {"P", 1.01325}, {"Z_1", 0.5}, {"Z_2", 0.5}}},
                   {"guess", {{"T", 70.0}}}};
  qvtest::ExpectProtocol("EQ_FLASH_PH", {ph}, Differenced());
  qvtest::ModelSystem byRoutine("EQ_FLASH_PH", ph);
  ASSERT_TRUE(byRoutine.Ok()) << byRoutine.Error();
  r = byRoutine.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_NEAR(byRoutine.Value("T"), 78.0, 1e-6);
  EXPECT_NEAR(byRoutine.Value("VF"), vf, 1e-8);
}

// Equilibrium sites of several kinds in groups of their own, and a fit that
// the host notifies before its first evaluation.
TEST(Hosted, EquilibriumGroupsKeepTheProtocol) {
  Hosted<4>::Register("EQ_GROUPS", [](SiteModel& m) {
    auto& T = m.Named<QV_TEMPERATURE>("T", 80);
    auto& P = m.Named<QV_PRESSURE>("P", 1.01325);
    Vec X = m.NamedVector<QV_MOLEFRACTION>("X", {0.35, 0.65});
    Vec Y = m.NamedVector<QV_MOLEFRACTION>("Y", {0.7, 0.3});
    Vec X2 = m.NamedVector<QV_MOLEFRACTION>("X2", {0.1, 0.9});
    Vec K = m.NamedVector<QV_K_VALUE>("K", {2, 0.5});
    // The fit writes its K-values back: they are its own, not K's.
    Vec KF = m.NamedVector<QV_K_VALUE>("KF", {2, 0.5});
    Vec KLL = m.NamedVector<QV_K_VALUE>("KLL", {1, 1});
    Vec EFF = m.NamedVector<QV_POS_SMALL>("EFF", {1, 1});
    Vec RESID = m.NamedVector<QV_NOTYPE>("RESID", {0, 0});
    auto& K1W = m.Named<QV_K_VALUE>("K1W", 1);
    auto& K2W = m.Named<QV_K_VALUE>("K2W", 1);
    auto& VF = m.Named<QV_VAPFRACTION>("VF", 0.4);
    auto& VFACTOR = m.Named<QV_PHASEFACTOR>("VFACTOR", 0.0);
    auto& ZFACTOR = m.Named<QV_NOTYPE>("ZFACTOR", 1);
    auto& LF = m.Named<QV_LIQFRACTION>("LF", 0.6);
    auto& HL = m.Named<QV_ENTH_MOL_LIQ>("HL", 0.025);
    auto& HV = m.Named<QV_ENTH_MOL_VAP>("HV", 0.06);
    auto& RHOML = m.Named<QV_DENS_MASS_LIQ>("RHOML", 800);
    auto& RHOV = m.Named<QV_DENS_MOL_VAP>("RHOV", 0.04);
    auto& MWL = m.Named<QV_MOLWEIGHT>("MWL", 25);
    auto& MWV = m.Named<QV_MOLWEIGHT>("MWV", 25);
    auto& DSID = m.Named<QV_NOTYPE>("DSID", 0);
    m.groups = [&m, &T, &P, X, Y, X2, K, KF, KLL, EFF, RESID, &K1W, &K2W, &VF, &VFACTOR, &ZFACTOR, &LF, &HL, &HV,
                &RHOML, &RHOV, &MWL, &MWV, &DSID](qv::Walker& w) {
      w.Group(3, [&] { m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues", 1), T, P, X, Y, K); });
      w.Group(4, [&] {
        m.Call<QVProc_PYKX>(w, qv::CallRow(2, "Rig_Equilibrium1a", 2), Y, X, EFF, 0.0, T, P, RESID);
        m.Call<QVProc_PKVALUES_WAT>(w, qv::CallRow(3, "Rig_kvalues2", 3), T, P, X, Y, K1W, K2W);
      });
      w.Group(5, [&] {
        m.Call<QVProc_PPHASEFAC>(w, qv::CallRow(4, "Equilibrium4", 4).Mode(20), VF, VFACTOR, ZFACTOR);
        w.Eq(qv::EquationRow(5, "Equilibrium5"), qv::formula::V(ZFACTOR) - 1.0);
        m.Call<QVProc_PKLLVALUES>(w, qv::CallRow(6, "Rig_kllvalues", 6), T, P, X, X2, KLL);
      });
      w.Group(6, [&] {
        m.Call<QVProc_PFLASH2_PAR>(w, qv::CallRow(7, "Loc_flash2_par", 7).Mode(10).Fit(), T, P, X, Y, LF, KF, HL, HV,
                                   RHOML, RHOV, MWL, MWV, 1, DSID);
      });
    };
  });
  const json fixed = {{"components", kComponents},
                      {"fix", {{"EFF_1", 0.9}, {"EFF_2", 0.8}, {"RESID_1", 0.0}, {"RESID_2", 0.0}}}};
  const json free = {{"components", kComponents}};
  qvtest::ExpectProtocol("EQ_GROUPS", {fixed, free}, Differenced());

  qvtest::ModelSystem s("EQ_GROUPS", fixed);
  ASSERT_TRUE(s.Ok()) << s.Error();
  std::vector<std::string> names = s.EquationNames();
  ASSERT_EQ(names.size(), 2u + 2u + 2u + 1u + 1u + 2u + 1u);
  EXPECT_EQ(names[4], "Rig_kvalues2[1]");
  EXPECT_EQ(names[6], "Equilibrium4[1]");
  EXPECT_EQ(names.back(), "Loc_flash2_par[1]");
}

}  // namespace
