// Rows worked out by hand, the settings the free-water flashes refuse, and
// the flash of an enclosing model's stream.
#include <algorithm>
#include <string>
#include <vector>

#include "Cases.h"
#include "frame/Protocol.h"
#include "models/flash/PropsFlash2WExt.h"
#include "orvexp/ModelRecord.h"

namespace flash2wtest {
namespace {

// The smooth form pairs each factor with its own fraction; free water's
// molar density divides by the global MWW, a column of its own.
TEST(FreeWaterRows, ExistenceAndWaterDensityAsWorkedOut) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  json c = FlashCase("PROPS_FLASH2W", smooth);
  c["guess"].update({{"L1FACTOR", 0.0}, {"LF1", 0.0}, {"RHOML2", 1000.0}, {"RHOL2", 50.0}});
  qvtest::ModelSystem s("PROPS_FLASH2W", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_NEAR(s.Residual(s.Row("Equilibrium5")), -0.0005, 1e-15);
  EXPECT_TRUE(qvtest::RowHolds(
      s, "Equilibrium5", {{"L1FACTOR", 1}, {"L1FACTOR", -0.5}, {"LF1", 0.5}, {"L1FACTOR", 0}, {"LF1", 0}, {"-", -250}},
      1e-9));
  const double mww = 18.01528;
  EXPECT_NEAR(s.Residual(s.Row("Rig_mole_dens_liq2")), 1000.0 / mww - 50.0, 1e-12);
  EXPECT_TRUE(
      qvtest::RowHolds(s, "Rig_mole_dens_liq2", {{"RHOML2", 1 / mww}, {"-", -1000.0 / (mww * mww)}, {"RHOL2", -1}}));
}

// VFR carries 1000·L1FACTOR·L2FACTOR: above 1 when both liquids are absent.
TEST(FreeWaterRows, RequiredVapourFractionGrowsWithBothLiquidFactors) {
  json c = FlashCase("PROPS_FLASH2W", Options());
  c["guess"].update({{"VFR", 1.0}, {"VF", 1.0}, {"VFACTOR", 0.0}, {"L1FACTOR", 0.5}, {"L2FACTOR", 0.5}});
  qvtest::ModelSystem s("PROPS_FLASH2W", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_DOUBLE_EQ(s.Residual(s.Row("Required_VF")), -250.0);
  EXPECT_TRUE(qvtest::RowHolds(s, "Required_VF",
                               {{"VFR", 1}, {"VF", -1}, {"VFACTOR", 1}, {"L1FACTOR", -500}, {"L2FACTOR", -500}}));
}

// The water's equilibrium with the free water: the product on the left in
// the vaporization form, Y on the left in the polymer form, and the
// Murphree form that EFF2 = 0 reduces to Y = YIN.
TEST(FreeWaterRows, WaterEquilibriumAsWorkedOut) {
  Options local, polymer, localMurphree;
  local.rigorous = localMurphree.rigorous = false;
  localMurphree.murphree = true;
  polymer.polymer = true;
  struct Case {
    Options options;
    double eff2;
    const char* row;
    double residual;
    std::vector<qvtest::Expected> entries;
  };
  // X2(w) = 1, K2W = 0.8, Y(w) = 0.8 (YIN(w) 0.5).
  for (const Case& k :
       {Case{local, 0.5, "Loc_Equilibrium2a", -0.4, {{"-", 0.8}, {"K2W", 0.5}, {"X2.WATER", 0.4}, {"Y.WATER", -1}}},
        Case{polymer, 0.5, "QV_Eqn37", 0.4, {{"Y.WATER", 1}, {"-", -0.8}, {"K2W", -0.5}, {"X2.WATER", -0.4}}},
        Case{localMurphree,
             0.0,
             "Loc_Equilibrium2b",
             0.3,
             {{"Y.WATER", 1}, {"-", -1}, {"-", -0.3}, {"K2W", 0}, {"X2.WATER", 0}, {"-", 0}}}}) {
    SCOPED_TRACE(k.row);
    json c = FlashCase("PROPS_FLASH2W", k.options);
    c["guess"].update({{"X2", Each({1.0, 0.0, 0.0})}, {"K2W", 0.8}, {"Y", Each({0.8, 0.1, 0.1})}});
    c["fix"]["EFF2"] = k.eff2;
    qvtest::ModelSystem s("PROPS_FLASH2W", c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_NEAR(s.Residual(s.Row(k.row)), k.residual, 1e-15);
    EXPECT_TRUE(qvtest::RowHolds(s, k.row, k.entries));
  }
}

// Settings the free-water flashes refuse, each with a message naming what
// is wrong: a water component that is no component (the equation forms
// index the free water by it; the procedure forms do not read it), a member
// of a global set the polymer rows index, and a water molar weight that is
// no divisor.
TEST(FreeWaterRows, RefusedSettingsAreNamed) {
  Options polymer, pt;
  polymer.polymer = true;
  pt.basis = "Procedure";
  struct Bad {
    Options options;
    json globals;
    std::vector<std::string> components;
    const char* message;  // null: accepted
  };
  const std::vector<std::string> organics = {"BENZENE", "TOLUENE"};
  for (const Bad& bad : {
           Bad{Options(), {{"WATERID", "METHANOL"}}, Components(), "WATERID \"METHANOL\" is not a component"},
           Bad{Options(), json::object(), organics, "WATERID \"Water\" is not a component"},
           Bad{pt, {{"WATERID", "METHANOL"}}, Components(), nullptr},
           Bad{polymer,
               {{"NONCONDENSIBLES", {"METHANOL"}}},
               Components(),
               "NONCONDENSIBLES member \"METHANOL\" is not a component"},
           Bad{polymer,
               {{"NONVOLATILES", {"TOLUENE", "ETHANOL"}}},
               Components(),
               "NONVOLATILES member \"ETHANOL\" is not a component"},
           Bad{Options(), {{"MWW", 0.0}}, Components(), "MWW is 0;"},
           Bad{pt, {{"MWW", -18.0}}, Components(), "MWW is -18;"},
       }) {
    for (const char* model : {"PROPS_FLASH2W", "PROPS_FLASH2W_ENTR"}) {
      json c = FlashCase(model, bad.options);
      c["components"] = bad.components;
      for (const char* array : {"Z", "YIN", "Y", "X1", "X2", "K1"})
        for (const char* gone : {"WATER"})
          if (std::find(bad.components.begin(), bad.components.end(), gone) == bad.components.end()) {
            if (c["fix"].contains(array)) c["fix"][array].erase(gone);
            if (c["guess"].contains(array)) c["guess"][array].erase(gone);
          }
      c["globals"] = bad.globals;
      SCOPED_TRACE(std::string(model) + " " + c.dump());
      qvtest::ModelSystem s(model, c);
      if (bad.message == nullptr) {
        EXPECT_TRUE(s.Ok()) << s.Error();
        continue;
      }
      EXPECT_FALSE(s.Ok());
      EXPECT_TRUE(s.HasMessage(bad.message)) << s.Error();
    }
  }
}

TEST(FreeWaterRows, NoDerivativeOfTheSmoothFormReachesTheSolverWithoutTolerance) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  ExpectNoDerivativeAtTheKink("PROPS_FLASH2W", FlashCase("PROPS_FLASH2W", smooth), {{"L2FACTOR", 0.0}, {"LF2", 0.0}});
}

// ---- the flash of an enclosing model's stream ---------------------------------

using Stage = ThreePhaseStage<QV_PROPS_FLASH2W_EXT>;

// The stage's case: the flash's own settings under FLASH, the stream at the
// stage.
json StageCase(const Options& setting) {
  return flashtest::StageCase(FlashCase("PROPS_FLASH2W_EXT", setting), Stage::Lent());
}

// Each branch of the flash of the stage's stream in groups 6 to 9, its
// rigorous path stating the equilibrium before the properties.
TEST(FreeWaterExternal, FlashesTheEnclosingModelsStream) {
  qvtest::RegisterModel("FLASH2W_STAGE", &Stage::Make);
  Options smoothMurphree, local, localMurphree, ph, pv, tv, pt;
  smoothMurphree.basis = "SmoothEquation";
  smoothMurphree.murphree = localMurphree.murphree = true;
  local.rigorous = localMurphree.rigorous = false;
  ph.basis = "ProcedurePH";
  pv.basis = "ProcedurePV";
  tv.basis = "ProcedureTV";
  pt.basis = "Procedure";
  const int n = 3, m = 2;
  struct Case {
    Options options;
    int group9;  // the counts of group 9
  };
  std::vector<qvtest::Setting> table;
  for (const Case& k : {Case{Options(), 3 * n + m + 20}, Case{smoothMurphree, 3 * n + m + 19},
                        Case{local, 3 * n + m + 21}, Case{localMurphree, 3 * n + m + 21}, Case{ph, 4 * n + 19},
                        Case{pv, 4 * n + 19}, Case{tv, 4 * n + 19}, Case{pt, 4 * n + 19}})
    table.emplace_back(k.options.Label(), StageCase(k.options), nullptr, [k](qvtest::ModelSystem& s) {
      std::vector<int> groups;
      std::vector<std::string> names;
      for (const QV_EquationRow& e : s.Host().Slots().back().model->Record().equations) {
        groups.push_back(e.group);
        names.push_back(e.names.front());
      }
      ASSERT_EQ(groups.size(), static_cast<std::size_t>(3 + k.group9));
      for (std::size_t r = 0; r < groups.size(); ++r) EXPECT_EQ(groups[r], r < 3 ? 6 + static_cast<int>(r) : 9);
      if (k.options.basis == "Equation" && k.options.rigorous) {
        // After the head (3 + 1 + n + 2 + 4 + m rows): the equilibrium first.
        EXPECT_EQ(names[3 + 1 + 3 + 2 + 4 + 2], "Rig_Equilibrium1a[1_1]");
        EXPECT_EQ(names.back(), "Rig_kvalues2[2]");
      }
      if (k.options.basis == "Procedure") {
        EXPECT_EQ(names[3 + 4 + 1], "QV_Eqn60[1_1]");
      }
    });
  qvtest::ExpectTable("FLASH2W_STAGE", table, Differenced());

  // The overall composition sums to 1 whatever the number of components.
  ExpectUniformFeed("FLASH2W_STAGE", StageCase(Options()), Components());
}

}  // namespace
}  // namespace flash2wtest
