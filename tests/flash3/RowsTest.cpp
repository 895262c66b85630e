// Rows worked out by hand, the key-component set, and the settings the
// three-phase flashes refuse.
#include <string>
#include <vector>

#include "Cases.h"
#include "frame/ValueHelpers.h"

namespace flash3test {
namespace {

// Two states of one case are worked out for both models: first liquid 1 is present (L1FACTOR 0,
// LF1 0.3), then both liquid factors are 0.5. Expected entries are listed term by term, so a
// variable that occurs in several terms of a row has several entries.
TEST(Flash3Rows, BalancesAndExistenceAsWorkedOut) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  for (const char* model : {"PROPS_FLASH3", "PROPS_FLASH3_ENTR"}) {
    SCOPED_TRACE(model);
    json c = FlashCase(model, smooth);
    // The exact zero expected of Equilibrium5 needs this: any positive tolerance under the root
    // would move the residual off min(LF1, L1FACTOR). The derivatives stay finite because L1FACTOR
    // and LF1 differ by 0.3, which keeps the root away from zero.
    c["set"]["FLASHSMOOTHTOL"] = 0.0;
    c["guess"].update({{"VF", 0.2},
                       {"VFACTOR", 0.0},
                       {"L1FACTOR", 0.0},
                       {"L2FACTOR", 0.5},
                       {"LF1", 0.3},
                       {"RHOML1", 800.0},
                       {"MWL1", 40.0},
                       {"RHOL1", 20.0}});
    qvtest::ModelSystem s(model, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    // 1000·L1FACTOR·L2FACTOR vanishes while a liquid is present.
    EXPECT_DOUBLE_EQ(s.Residual(s.Row("Required_VF")), s.Value("VFR") - 0.2);
    // No tolerance: the smooth form is min(LF1, L1FACTOR).
    EXPECT_DOUBLE_EQ(s.Residual(s.Row("Equilibrium5")), 0.0);
    // The row is L1FACTOR - 0.5·(L1FACTOR - LF1 + root), with root = sqrt((L1FACTOR - LF1)² +
    // tolerance) = 0.3. The slope of the root by L1FACTOR is -0.3/0.3 = -1, so the L1FACTOR
    // entries add up to 1 and the LF1 entries to 0: the row follows the smaller of the two. The
    // "-" entry is the derivative by the tolerance, -0.25/0.3.
    EXPECT_TRUE(qvtest::RowHolds(
        s, "Equilibrium5",
        {{"L1FACTOR", 1}, {"L1FACTOR", -0.5}, {"LF1", 0.5}, {"L1FACTOR", 0.5}, {"LF1", -0.5}, {"-", -0.25 / 0.3}}));
    // The row is RHOML1/MWL1 - RHOL1 = 800/40 - 20 = 0, with derivatives 1/40 = 0.025 and -800/40²
    // = -0.5.
    EXPECT_TRUE(qvtest::RowHolds(s, "Rig_mole_dens_liq1", {{"RHOML1", 0.025}, {"MWL1", -0.5}, {"RHOL1", -1}}));
    // With both factors at 0.5 the product term is 1000·0.5·0.5 = 250, which together with VF 0.2
    // gives the 250.2 below; its derivative by either factor is -1000·0.5 = -500.
    c["guess"].update({{"L1FACTOR", 0.5}, {"LF1", 0.3}});
    qvtest::ModelSystem both(model, c);
    ASSERT_TRUE(both.Ok()) << both.Error();
    EXPECT_DOUBLE_EQ(both.Residual(both.Row("Required_VF")), both.Value("VFR") - 250.2);
    EXPECT_TRUE(qvtest::RowHolds(both, "Required_VF",
                                 {{"VFR", 1}, {"VF", -1}, {"VFACTOR", 1}, {"L1FACTOR", -500}, {"L2FACTOR", -500}}));
  }
}

TEST(Flash3Rows, NoDerivativeOfTheSmoothFormReachesTheSolverWithoutTolerance) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  // Equal values of L2FACTOR and LF2 put the row on its kink even though neither is zero: the
  // squared difference vanishes, and without a tolerance the slope of the root would be 0/0.
  ExpectNoDerivativeAtTheKink("PROPS_FLASH3", FlashCase("PROPS_FLASH3", smooth), {{"L2FACTOR", 0.35}, {"LF2", 0.35}});
}

// The polymer equilibrium rows with their locks: the vaporization form, the
// Murphree form with YIN twice, and the distribution of a non-volatile
// component between the liquids.
TEST(Flash3Rows, PolymerEquilibriumAsWorkedOut) {
  Options polymer;
  polymer.polymer = true;
  polymer.nonvolatiles = {"TOLUENE"};
  json c = FlashCase("PROPS_FLASH3", polymer);
  // LOCK1 = 0.5 makes the liquid 1 factor 1.5, while LOCK2 = 0 leaves the liquid 2 factor at 1.
  // The K and X values of toluene are chosen to balance: 1.5·0.4·0.5 = 0.3 = 300·0.001.
  c["guess"].update({{"LOCK1", 0.5},
                     {"LOCK2", 0.0},
                     {"K1", Each({2.0, 0.4, 0.8})},
                     {"K2", Each({0.5, 300, 250})},
                     {"X1", Each({0.1, 0.5, 0.4})},
                     {"X2", Each({0.9, 0.001, 0.099})},
                     {"Y", Each({0.3, 0.3, 0.4})}});
  // Only water gets an efficiency other than 1, so its row shows whether EFF1 is applied.
  c["fix"]["EFF1"] = Each({0.8, 1, 1});
  qvtest::ModelSystem s("PROPS_FLASH3", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  // Water, liquid 1: Y - EFF·(LOCK + 1)·K·X.
  const int water = s.Row("QV_Eqn41");
  EXPECT_NEAR(s.Residual(water), 0.3 - 0.8 * 1.5 * 2.0 * 0.1, 1e-15);
  // The "-" entry is the derivative by EFF1, which is fixed.
  EXPECT_TRUE(qvtest::RowHolds(s, water,
                               {{"Y.WATER", 1},
                                {"-", -1.5 * 2.0 * 0.1},
                                {"LOCK1", -0.8 * 2.0 * 0.1},
                                {"K1.WATER", -0.8 * 1.5 * 0.1},
                                {"X1.WATER", -0.8 * 1.5 * 2.0}}));
  // Toluene: Y = 0 and its share of the liquids, (LOCK1 + 1)·K1·X1 =
  // (LOCK2 + 1)·K2·X2.
  EXPECT_TRUE(qvtest::RowHolds(s, "QV_Eqn45", {{"Y.TOLUENE", 1}}));
  EXPECT_NEAR(s.Residual(s.Row("Rig_Equilibrium3")), 1.5 * 0.4 * 0.5 - 300 * 0.001, 1e-14);
  // LOCK2 is zero, yet its derivative is -K2·X2 = -0.3, so its entry must still be there.
  EXPECT_TRUE(qvtest::RowHolds(s, "Rig_Equilibrium3",
                               {{"LOCK1", 0.4 * 0.5},
                                {"K1.TOLUENE", 1.5 * 0.5},
                                {"X1.TOLUENE", 1.5 * 0.4},
                                {"LOCK2", -300 * 0.001},
                                {"K2.TOLUENE", -0.001},
                                {"X2.TOLUENE", -300}},
                               1e-12));

  polymer.murphree = true;
  json m = FlashCase("PROPS_FLASH3", polymer);
  // The same guesses and efficiencies are carried over, so both forms are worked out at the same
  // point.
  m["guess"] = c["guess"];
  m["fix"]["EFF1"] = c["fix"]["EFF1"];
  qvtest::ModelSystem t("PROPS_FLASH3", m);
  ASSERT_TRUE(t.Ok()) << t.Error();
  // q is the equilibrium vapour fraction of water, 0.3, and yin its fraction in YIN, 0.4. The
  // Murphree form gives 0.4 + 0.8·(0.3 - 0.4) = 0.32, hence a residual of -0.02.
  const double q = 1.5 * 2.0 * 0.1, yin = 0.4;
  EXPECT_NEAR(t.Residual(t.Row("QV_Eqn46")), 0.3 - (yin + 0.8 * (q - yin)), 1e-15);
  // Of the three "-" entries the first and last are by YIN, -1 from the leading term and +0.8 from
  // the bracket, and the middle one is by EFF1, -(0.3 - 0.4) = 0.1. The two YIN entries stay apart
  // instead of being summed to -0.2.
  EXPECT_TRUE(qvtest::RowHolds(t, "QV_Eqn46",
                               {{"Y.WATER", 1},
                                {"-", -1},
                                {"-", -(q - yin)},
                                {"LOCK1", -0.8 * 2.0 * 0.1},
                                {"K1.WATER", -0.8 * 1.5 * 0.1},
                                {"X1.WATER", -0.8 * 1.5 * 2.0},
                                {"-", 0.8}},
                               1e-12));
}

// {"0"} joined with KEYCOMPS, built again after the statements.
TEST(Flash3Rows, KeyComponentSetHoldsZeroAndTheKeys) {
  Options local;
  local.rigorous = false;
  for (const char* model : {"PROPS_FLASH3", "PROPS_FLASH3_ENTR"}) {
    for (const std::vector<std::string>& keys : {std::vector<std::string>{}, std::vector<std::string>{"TOLUENE"}}) {
      local.keys = keys;
      qvtest::ModelSystem s(model, FlashCase(model, local));
      ASSERT_TRUE(s.Ok()) << s.Error();
      // The cast to a reference throws when the variable is of another type, so a wrong type fails
      // the test here.
      const JTValue& set = dynamic_cast<QV_STRINGSET&>(s.Var("QV_KEYCOMPSA_SET1")).fv();
      EXPECT_EQ(::ValueSetSize(set), 1 + static_cast<int>(keys.size()));
      EXPECT_TRUE(set.Contains("0"));
      // Each member of KEYCOMPSA carries its own index as its value, so KEYCOMPSA.TOLUENE must
      // read "TOLUENE".
      for (const std::string& k : keys)
        EXPECT_STREQ(dynamic_cast<QV_STRINGPARAMETER&>(s.Var("KEYCOMPSA." + k)).fv(), k.c_str());
    }
  }
}

// A member of NONCONDENSIBLES, NONVOLATILES or KEYCOMPS that is no component
// refuses the structure where a row would index an array by it, and names
// it; a path that does not read the set does not care.
TEST(Flash3Rows, SetMemberOutsideTheComponentListIsNamed) {
  // The message is looked at only when refused is true, so the accepted settings leave it empty.
  struct Bad {
    Options setting;
    const char* message;
    bool refused;
  };
  Options nc, nv, murphree, key, keyUnread;
  nc.polymer = nv.polymer = murphree.polymer = true;
  nc.noncondensibles = {"METHANOL"};
  // BENZENE and TOLUENE are components, so the message has to pick out ACETONE, the second member
  // of the other set.
  nv.noncondensibles = {"BENZENE"};
  nv.nonvolatiles = {"TOLUENE", "ACETONE"};
  // The Murphree form of the polymer path accepts the same unknown non-volatile member that the
  // plain form refuses.
  murphree.murphree = true;
  murphree.nonvolatiles = {"ACETONE"};
  key.rigorous = false;
  key.keys = {"ETHANOL"};
  keyUnread.keys = {"ETHANOL"};  // rigorous without the stability fit
  for (const Bad& bad :
       {Bad{nc, "NONCONDENSIBLES member \"METHANOL\"", true}, Bad{nv, "NONVOLATILES member \"ACETONE\"", true},
        Bad{murphree, "", false}, Bad{key, "KEYCOMPS member \"ETHANOL\"", true}, Bad{keyUnread, "", false}}) {
    for (const char* model : {"PROPS_FLASH3", "PROPS_FLASH3_ENTR"}) {
      SCOPED_TRACE(std::string(model) + " " + bad.setting.Label());
      qvtest::ModelSystem s(model, FlashCase(model, bad.setting));
      EXPECT_EQ(s.Ok(), !bad.refused) << s.Error();
      if (bad.refused) {
        EXPECT_TRUE(s.HasMessage(bad.message)) << s.Error();
      }
    }
  }
}

TEST(Flash3Rows, AnyPolymerpropButNoIsThePolymerPath) {
  for (const char* model : {"PROPS_FLASH3", "PROPS_FLASH3_ENTR"})
    ExpectAnyPolymerpropButNoIsThePolymerPath(model, FlashCase(model, Options()));
}

TEST(Flash3Rows, UnknownFlashBasisIsSaidOnce) {
  Options pt;
  pt.basis = "Procedure";
  ExpectUnknownFlashBasisSaidOnce("PROPS_FLASH3", FlashCase("PROPS_FLASH3", pt));
}

}  // namespace
}  // namespace flash3test
