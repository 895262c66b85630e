// The property procedures as the property models use them, in models that
// the host creates by factory and drives in its own order: the vapour's and
// the liquid's (with free water) rigorous procedures and their local chains
// (fit, then the local models reading the identifier). Every protocol check
// of the harness on the rigorous models, Newton solutions against
// independent values, and the local chains, once their identifiers name
// their sets, solving to the rigorous values.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "frame/Protocol.h"
#include "procedures/thermo/ThermoProcedures.h"
#include "routines/Data.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"
#include "support/Sites.h"
#include "types/VariableTypes.h"

namespace {

using nlohmann::json;

using qvtest::SiteModel;

template <class P>
void Give(P& p, QV_VarParam& v) {
  p.Argument(v);
}
template <class P>
void Give(P& p, const std::vector<QV_VarParam*>& v) {
  p.Argument();
  p.SetDimensionSize(static_cast<int>(v.size()));
  for (QV_VarParam* e : v) p.Element(*e);
}
template <class P>
void Give(P& p, int constant) {
  p.Argument(constant);
}

template <class P, class... A>
void Site(SiteModel& m, qv::Walker& w, int site, const char* name, int mode, A&&... args) {
  w.Procedure<P>(mode == 5 ? qv::CallRow(site, name, 1000 + site).Mode(mode).Fit()
                           : qv::CallRow(site, name, 1000 + site).Mode(mode),
                 m.List(), [&](P& p) { (Give(p, args), ...); });
}

// The vapour: density, enthalpy and entropy in group 3, the molar weight in
// group 4, as the vapour property model has them.
void Vapour(SiteModel* m, bool local) {
  auto& T = m->Named<QV_TEMPERATURE>("T", 25);
  auto& P = m->Named<QV_PRESSURE>("P", 1);
  auto Y = m->NamedVector<QV_MOLEFRACTION>("Y", {0.2, 0.3, 0.5});
  auto& RHO = m->Named<QV_DENS_MOL_VAP>("RHO", 0.05);
  auto& H = m->Named<QV_ENTH_MOL_VAP>("H", 0.0);
  auto& S = m->Named<QV_ENTR_MOL_VAP>("S", 0.0);
  auto& MW = m->Named<QV_MOLWEIGHT>("MW", 25);
  QV_NOTYPE* DSID = local ? &m->Named<QV_NOTYPE>("DSID", 0) : nullptr;
  QV_NOTYPE* DSIDS = local ? &m->Named<QV_NOTYPE>("DSID_ENTR", 0) : nullptr;
  m->groups = [m, &T, &P, Y, &RHO, &H, &S, &MW, DSID, DSIDS, local](qv::Walker& w) {
    w.Group(3, [&] {
      if (local) {
        Site<QVProc_PVAPOR_PAR>(*m, w, 1, "Loc_vapor_par", 5, T, P, Y, *DSID);
        Site<QVProc_PENTH_MOL_VAPL>(*m, w, 2, "Loc_enth_mol_vap", 0, T, P, Y, *DSID, H);
        Site<QVProc_PDENS_MOL_VAPL>(*m, w, 3, "Loc_dens_mol_vap", 0, T, P, *DSID, RHO);
        Site<QVProc_PVAP_ENTR_PAR>(*m, w, 4, "Loc_entr_vap_par", 5, T, P, Y, *DSIDS);
        Site<QVProc_PENTR_MOL_VAPL>(*m, w, 5, "Loc_entr_mol_vap", 0, T, P, Y, *DSIDS, S);
      } else {
        Site<QVProc_PDENS_MOL_VAP>(*m, w, 1, "Rig_dens_mol_vap", 0, T, P, Y, RHO);
        Site<QVProc_PENTH_MOL_VAP>(*m, w, 2, "Rig_enth_mol_vap", 0, T, P, Y, H);
        Site<QVProc_PENTR_MOL_VAP>(*m, w, 3, "Rig_entr_mol_vap", 0, T, P, Y, S);
      }
    });
    w.Group(4, [&] { Site<QVProc_PMOLWEIGHT>(*m, w, 6, "Rig_molweight", 0, Y, MW); });
  };
}

// A liquid with free water beside it: enthalpies, densities, entropies and
// the liquid's molar weight. The rigorous path gives molar densities, the
// local one mass densities.
void Liquid(SiteModel* m, bool local) {
  auto& T = m->Named<QV_TEMPERATURE>("T", 25);
  auto& P = m->Named<QV_PRESSURE>("P", 1);
  auto X = m->NamedVector<QV_MOLEFRACTION>("X", {0.2, 0.3, 0.5});
  auto& H = m->Named<QV_ENTH_MOL_LIQ>("H", -0.2);
  auto& RHO = local ? static_cast<QV_VarParam&>(m->Named<QV_DENS_MASS_LIQ>("RHOM", 800))
                    : static_cast<QV_VarParam&>(m->Named<QV_DENS_MOL_LIQ>("RHO", 30));
  auto& S = m->Named<QV_ENTR_MOL_LIQ>("S", 0.0);
  auto& MW = m->Named<QV_MOLWEIGHT>("MW", 25);
  auto& HW = m->Named<QV_ENTH_MOL_LIQ>("HW", -0.28);
  auto& RHOW = local ? static_cast<QV_VarParam&>(m->Named<QV_DENS_MASS_LIQ>("RHOMW", 990))
                     : static_cast<QV_VarParam&>(m->Named<QV_DENS_MOL_LIQ>("RHOW", 55));
  auto& SW = m->Named<QV_ENTR_MOL_LIQ>("SW", 0.0);
  QV_NOTYPE* DSID = local ? &m->Named<QV_NOTYPE>("DSID", 0) : nullptr;
  QV_NOTYPE* DSIDS = local ? &m->Named<QV_NOTYPE>("DSID_ENTR", 0) : nullptr;
  QV_NOTYPE* DSIDW = local ? &m->Named<QV_NOTYPE>("DSIDL2", 0) : nullptr;
  m->groups = [=, &T, &P, &H, &RHO, &S, &MW, &HW, &RHOW, &SW](qv::Walker& w) {
    w.Group(3, [&] {
      if (local) {
        Site<QVProc_PLIQUID_PAR>(*m, w, 1, "Loc_Params", 5, T, P, X, *DSID);
        Site<QVProc_PLIQ_ENTR_PAR>(*m, w, 2, "Loc_entr_par", 5, T, P, X, *DSIDS);
        Site<QVProc_PENTH_MOL_LIQL>(*m, w, 3, "Loc_enth_mol_liq", 0, T, X, *DSID, 1, H);
        Site<QVProc_PDENS_MASS_LIQL>(*m, w, 4, "Loc_dens_mass_liq", 0, T, *DSID, 1, RHO);
        Site<QVProc_PMOLWEIGHTL>(*m, w, 5, "Loc_molweight", 0, X, *DSID, MW);
        Site<QVProc_PENTR_MOL_LIQL>(*m, w, 6, "Loc_entr_mol_liq", 0, T, X, *DSIDS, S);
      } else {
        Site<QVProc_PENTH_MOL_LIQ>(*m, w, 3, "Rig_enth_mol_liq", 0, T, P, X, H);
        Site<QVProc_PDENS_MOL_LIQ>(*m, w, 4, "Rig_dens_mol_liq", 0, T, P, X, RHO);
        Site<QVProc_PMOLWEIGHT>(*m, w, 5, "Rig_molweight", 0, X, MW);
        Site<QVProc_PENTR_MOL_LIQ>(*m, w, 6, "Rig_entr_mol_liq", 0, T, P, X, S);
      }
    });
    w.Group(5, [&] {
      if (local) {
        Site<QVProc_PWAT_ENTR_PAR>(*m, w, 7, "Local_Property_Params_l2", 5, T, P, *DSIDW);
        Site<QVProc_PENTH_MOL_WATL>(*m, w, 8, "Loc_enth_mol_wat", 0, T, *DSID, HW);
        Site<QVProc_PDENS_MASS_WATL>(*m, w, 9, "Loc_dens_mass_wat", 0, T, *DSID, RHOW);
        Site<QVProc_PENTR_MOL_WATL>(*m, w, 10, "Local_Entropy_l2", 0, T, *DSIDW, SW);
      } else {
        Site<QVProc_PENTH_MOL_WAT>(*m, w, 8, "Rig_enth_mol_wat", 0, T, P, HW);
        Site<QVProc_PDENS_MOL_WAT>(*m, w, 9, "Rig_dens_mol_wat", 0, T, P, RHOW);
        Site<QVProc_PENTR_MOL_WAT>(*m, w, 10, "Rig_entr_mol_liq2", 0, T, P, SW);
      }
    });
  };
}

// Rigorous rows whose Jacobian is differenced by the template (the molar
// weight): first order in the step.
qvtest::ProtocolOptions Differenced() {
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 2e-4;
  return options;
}

double Mw(const char* component) { return rt::Component(component).Num("mw"); }

TEST(HostedThermo, VapourRigorousAndLocal) {
  SiteModel rigorousModel, localModel;
  Vapour(&rigorousModel, false);
  Vapour(&localModel, true);
  const json setup = {{"components", {"NITROGEN", "METHANE", "CARBON-DIOXIDE"}},
                      {"fix", {{"T", 40.0}, {"P", 2.5}, {"Y_1", 0.2}, {"Y_2", 0.3}, {"Y_3", 0.5}}}};
  qvtest::ModelSystem rigorous(rigorousModel, setup);
  ASSERT_TRUE(rigorous.Ok()) << rigorous.Error();
  EXPECT_TRUE(qvtest::ProtocolHolds(rigorous, Differenced()));
  qvhost::NewtonResult r = rigorous.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_EQ(rigorous.EquationNames(), (std::vector<std::string>{"Rig_dens_mol_vap[1]", "Rig_enth_mol_vap[1]",
                                                                "Rig_entr_mol_vap[1]", "Rig_molweight[1]"}));
  // Ideal gas, and the molar weight from the component table.
  EXPECT_NEAR(rigorous.Value("RHO"), 2.5e5 / (8.314462618 * 313.15) / 1000.0, 1e-12);
  EXPECT_NEAR(rigorous.Value("MW"), 0.2 * Mw("NITROGEN") + 0.3 * Mw("METHANE") + 0.5 * Mw("CARBON-DIOXIDE"), 1e-9);

  // The local model's identifiers take their fits' values, as the host gives
  // them before it iterates.
  qvtest::ModelSystem local(localModel, setup);
  ASSERT_TRUE(local.Ok()) << local.Error();

  r = local.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  for (const char* v : {"RHO", "H", "S", "MW"})
    EXPECT_NEAR(local.Value(v), rigorous.Value(v), 1e-10 * std::fabs(rigorous.Value(v)) + 1e-14) << v;
  EXPECT_EQ(local.EquationNames().front(), "Loc_vapor_par[1]");
}

TEST(HostedThermo, LiquidAndFreeWaterRigorousAndLocal) {
  SiteModel rigorousModel, localModel;
  Liquid(&rigorousModel, false);
  Liquid(&localModel, true);
  const json setup = {{"components", {"WATER", "METHANOL", "ETHANOL"}},
                      {"fix", {{"T", 35.0}, {"P", 1.2}, {"X_1", 0.2}, {"X_2", 0.3}, {"X_3", 0.5}}}};
  qvtest::ModelSystem rigorous(rigorousModel, setup);
  ASSERT_TRUE(rigorous.Ok()) << rigorous.Error();
  EXPECT_TRUE(qvtest::ProtocolHolds(rigorous, Differenced()));
  ASSERT_TRUE(rigorous.Solve().converged);
  qvtest::ModelSystem local(localModel, setup);
  ASSERT_TRUE(local.Ok()) << local.Error();
  qvhost::NewtonResult r = local.Solve();
  ASSERT_TRUE(r.converged) << r.message;

  for (const char* v : {"H", "S", "MW", "HW", "SW"})
    EXPECT_NEAR(local.Value(v), rigorous.Value(v), 1e-10 * std::fabs(rigorous.Value(v)) + 1e-14) << v;
  EXPECT_NEAR(local.Value("RHOM"), rigorous.Value("RHO") * rigorous.Value("MW"), 1e-9 * local.Value("RHOM"));
  EXPECT_NEAR(local.Value("RHOMW"), rigorous.Value("RHOW") * Mw("WATER"), 1e-9 * local.Value("RHOMW"));
  // Liquid water near 35 C: about 994 kg/m3.
  EXPECT_NEAR(local.Value("RHOMW"), 994.0, 3.0);
}

}  // namespace
