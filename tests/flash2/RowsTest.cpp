// Rows worked out by hand, the faults the flashes refuse, and the flash whose
// stream is an enclosing model's.
#include <string>
#include <vector>

#include "Cases.h"
#include "frame/Protocol.h"
#include "models/flash/PropsFlash2Ext.h"
#include "orvexp/ModelRecord.h"
#include "qvhost/Case.h"

namespace flash2test {
namespace {

TEST(Flash2Rows, SmoothExistenceAndDensityRelationAsWorkedOut) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  json c = FlashCase("PROPS_FLASH2", smooth);
  c["set"]["FLASHSMOOTHTOL"] = 0.0;
  c["guess"].update({{"LFACTOR", 0.3}, {"LF", 0.1}, {"RHOML", 800.0}, {"MWL", 100.0}, {"RHOL", 8.0}});
  qvtest::ModelSystem s("PROPS_FLASH2", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  // With no tolerance the form is min(LF, LFACTOR).
  EXPECT_DOUBLE_EQ(s.Residual(s.Row("Equilibrium3")), 0.1);
  EXPECT_TRUE(
      qvtest::RowHolds(s, "Equilibrium3",
                       {{"LFACTOR", 1}, {"LFACTOR", -0.5}, {"LF", 0.5}, {"LFACTOR", -0.5}, {"LF", 0.5}, {"-", -1.25}}));
  EXPECT_TRUE(qvtest::RowHolds(s, "Rig_mole_dens_liq", {{"RHOML", 0.01}, {"MWL", -0.08}, {"RHOL", -1}}));

  c["set"]["FLASHSMOOTHTOL"] = 1e-6;
  c["guess"]["LFACTOR"] = 0.1;
  qvtest::ModelSystem t("PROPS_FLASH2", c);
  ASSERT_TRUE(t.Ok()) << t.Error();
  EXPECT_TRUE(qvtest::RowHolds(t, "Equilibrium3",
                               {{"LFACTOR", 1}, {"LFACTOR", -0.5}, {"LF", 0.5}, {"LFACTOR", 0}, {"LF", 0}, {"-", -250}},
                               1e-9));
}

TEST(Flash2Rows, NoDerivativeOfTheSmoothFormReachesTheSolverWithoutTolerance) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  ExpectNoDerivativeAtTheKink("PROPS_FLASH2", FlashCase("PROPS_FLASH2", smooth), {{"LFACTOR", 0.1}, {"LF", 0.1}});
}

// A member of NONCONDENSIBLES or NONVOLATILES that is no component: the
// polymer vaporization rows, which index X and Y by it, refuse the structure
// and name it; the Murphree rows, which do not read the sets, do not care.
TEST(Flash2Rows, SetMemberOutsideTheComponentListIsNamed) {
  struct Bad {
    std::vector<std::string> noncondensibles, nonvolatiles;
    const char* message;
  };
  for (const Bad& bad : {Bad{{"WATER"}, {}, "NONCONDENSIBLES member \"WATER\""},
                         Bad{{"N-HEXANE"}, {"TOLUENE", "METHANOL"}, "NONVOLATILES member \"METHANOL\""}}) {
    for (const char* model : {"PROPS_FLASH2", "PROPS_FLASH2_ENTR"}) {
      Options polymer;
      polymer.polymer = true;
      polymer.noncondensibles = bad.noncondensibles;
      polymer.nonvolatiles = bad.nonvolatiles;
      qvtest::ModelSystem s(model, FlashCase(model, polymer));
      EXPECT_FALSE(s.Ok()) << model;
      EXPECT_TRUE(s.HasMessage(bad.message)) << model << ": " << s.Error();
      polymer.murphree = true;
      qvtest::ModelSystem murphree(model, FlashCase(model, polymer));
      EXPECT_TRUE(murphree.Ok()) << model << ": " << murphree.Error();
    }
  }
}

TEST(Flash2Rows, AnyPolymerpropButNoIsThePolymerPath) {
  ExpectAnyPolymerpropButNoIsThePolymerPath("PROPS_FLASH2", FlashCase("PROPS_FLASH2", Options()));
}

TEST(Flash2Rows, UnknownFlashBasisIsSaidOnce) {
  Options pt;
  pt.basis = "Procedure";
  ExpectUnknownFlashBasisSaidOnce("PROPS_FLASH2", FlashCase("PROPS_FLASH2", pt));
}

// ---- the flash of an enclosing model's stream ---------------------------------

using Stage = flashtest::TwoPhaseStage<QV_PROPS_FLASH2_EXT>;

// The stage's case: the flash's own settings under FLASH, the stream at the
// stage.
json StageCase(const Options& setting) {
  return flashtest::StageCase(FlashCase("PROPS_FLASH2_EXT", setting), Stage::Lent());
}

TEST(Flash2External, FlashesTheEnclosingModelsStream) {
  qvtest::RegisterModel("FLASH2_STAGE", &Stage::Make);
  Options local, murphree, tv;
  local.rigorous = false;
  murphree.murphree = true;
  tv.basis = "ProcedureTV";
  for (const Options& setting : {Options(), local, murphree, tv}) {
    const json c = StageCase(setting);
    SCOPED_TRACE(c.dump());
    qvtest::ModelSystem s("FLASH2_STAGE", c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    std::vector<int> groups;
    for (const QV_EquationRow& e : s.Host().Slots().back().model->Record().equations) groups.push_back(e.group);
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(std::vector<int>(groups.begin(), groups.begin() + 3), (std::vector<int>{7, 8, 9}));
    EXPECT_TRUE(qvtest::ProtocolHolds("FLASH2_STAGE", c, Differenced()));
  }
  // The overall composition sums to 1 whatever the number of components.
  ExpectUniformFeed("FLASH2_STAGE", StageCase(Options()), Components());
}

}  // namespace
}  // namespace flash2test
