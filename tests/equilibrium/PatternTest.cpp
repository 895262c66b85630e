// Every equilibrium and flash declaration built on a model site: equation
// counts, names, non-zero pattern, the equation flag and the mode, as the
// calling models build them. Nothing here calls a routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "support/Sites.h"

namespace {

using qvtest::SiteModel;
using qvtest::Vec;

// Builds the expected name list by appending each suffix to the base. Order is kept because the
// tests compare the result element by element with Names(), so the suffixes have to be listed in
// equation order.
std::vector<std::string> Suffixed(const std::string& base, const std::vector<std::string>& suffixes) {
  std::vector<std::string> names;
  for (const std::string& s : suffixes) names.push_back(base + s);
  return names;
}

// Gives the tests a shared default component list and lets a test replace it. The list is set
// before a SiteModel is built, and array sizes in the test have to agree with it.
class PatternTest : public ::testing::Test {
 protected:
  // Runs before every test, so a test that switches to another list does not leave it behind for
  // the next test in this fixture.
  void SetUp() override { UseComponents({"METHANOL", "WATER", "ETHANOL"}); }
  // The qualified call matters: inside the class the bare name finds this member first, and the
  // wrapper would call itself without end.
  static void UseComponents(const std::vector<const char*>& names) { qvtest::UseComponents(names); }
};

// The two-phase flashes: 2n + 3 equations (2n + 4 at P-H), each with its own
// output and every free input; the polymer attributes add inputs only.
TEST_F(PatternTest, TwoPhaseFlashCountsAndNames) {
  struct Case {
    const char* name;
    // Selects the larger input count below: the polymer calls add one moment, two segment values
    // and a second moment, four columns in all.
    bool polymer;
    int equations;  // with n = 3
    std::vector<std::string> suffixes;
  };
  // A suffix starts with the position of the output argument. A scalar output gives [k], and an
  // array output gives [k_i] for element i, so Y and X become [1_1] to [2_3] and the three scalars
  // [3] to [5].
  const std::vector<std::string> tp = {"[1_1]", "[1_2]", "[1_3]", "[2_1]", "[2_2]", "[2_3]", "[3]", "[4]", "[5]"};
  // At P-H the two scalars a and o1 come first among the outputs, which moves the arrays to
  // positions 3 and 4 and the last scalars to 5 and 6.
  const std::vector<std::string> ph = {"[1]",   "[2]",   "[3_1]", "[3_2]", "[3_3]",
                                       "[4_1]", "[4_2]", "[4_3]", "[5]",   "[6]"};
  // Shared by the P-V and T-V calls: each has one scalar output before the arrays and two after
  // them, so 1 + 3 + 3 + 2 = 9 names.
  const std::vector<std::string> pv = {"[1]", "[2_1]", "[2_2]", "[2_3]", "[3_1]", "[3_2]", "[3_3]", "[4]", "[5]"};
  // The position in this table is also the switch value below, so the two have to be changed
  // together. Otherwise a name would be paired with the wrong declaration and its counts.
  const Case cases[] = {{"Proc_flash", false, 9, tp},    {"Proc_flashPol", true, 9, tp},
                        {"Proc_flashPH", false, 10, ph}, {"Proc_flashPHPol", true, 10, ph},
                        {"Proc_flashPV", false, 9, pv},  {"Proc_flashPVOL", true, 9, pv},
                        {"Proc_flashTV", false, 9, pv},  {"Proc_flashTVOL", true, 9, pv}};
  // The bound is the number of rows in cases and has to grow with the table.
  for (int k = 0; k < 8; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    // A new model for each case keeps equations and procedures from adding up across cases; the
    // check for exactly one procedure depends on this.
    SiteModel m;
    // The names a and b are neutral because the roles change: a is an input at T-P and T-V but an
    // output at P-H and P-V, while b is an output only at T-V.
    auto& a = m.Var<QV_TEMPERATURE>(70);
    auto& b = m.Var<QV_PRESSURE>(1);
    Vec Z = m.Vector<QV_MOLEFRACTION>({0.3, 0.3, 0.4});
    auto& zmom = m.Var<QV_ZMOM_MASS>(0.01);
    Vec seg = m.Vector<QV_SEG_MASS>({10, 20});
    auto& smom = m.Var<QV_SMOM_MASS>(10);
    Vec Y = m.Vector<QV_MOLEFRACTION>({0.3, 0.3, 0.4}), X = m.Vector<QV_MOLEFRACTION>({0.3, 0.3, 0.4});
    // An output in the T-P and P-H calls, but an input at P-V and T-V. That swap keeps those two
    // forms at nine equations.
    auto& o1 = m.Var<QV_NOTYPE>(0.5);
    auto& o2 = m.Var<QV_ENTH_MOL_VAP>(0.06);
    auto& o3 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    // Passed only by the P-H calls, as their second input. In the other cases it belongs to the
    // model but adds nothing to the expected counts.
    auto& o4 = m.Var<QV_NOTYPE>(0.5);
    m.sites = [&](qv::Walker& w) {
      // Each case gets its own call key, so the callKey check below would notice a key that was
      // not carried through from the CallRow.
      const int call = 122246472 + k;
      switch (k) {
        case 0:
          m.Call<QVProc_PFLASH>(w, qv::CallRow(1, c.name, call).Mode(100), a, b, Z, Y, X, o1, o2, o3);
          break;
        case 1:
          m.Call<QVProc_PFLASHP_MOL>(w, qv::CallRow(1, c.name, call).Mode(100), a, b, Z, zmom, seg, smom, Y, X, o1, o2,
                                     o3);
          break;
        case 2:
          // Inputs are b, o4 and Z; the outputs start at a. With n = 3 that is 2 + 3 inputs and 1
          // + 1 + 3 + 3 + 1 + 1 = 10 outputs, one equation each.
          m.Call<QVProc_PFLASHPH>(w, qv::CallRow(1, c.name, call).Mode(100), b, o4, Z, a, o1, Y, X, o2, o3);
          break;
        case 3:
          m.Call<QVProc_PFLASHPHP>(w, qv::CallRow(1, c.name, call).Mode(100), b, o4, Z, zmom, seg, smom, a, o1, Y, X,
                                   o2, o3);
          break;
        case 4:
          m.Call<QVProc_PFLASHPV>(w, qv::CallRow(1, c.name, call).Mode(100), b, o1, Z, a, Y, X, o2, o3);
          break;
        case 5:
          m.Call<QVProc_PFLASHPVP>(w, qv::CallRow(1, c.name, call).Mode(100), b, o1, Z, zmom, seg, smom, a, Y, X, o2,
                                   o3);
          break;
        case 6:
          m.Call<QVProc_PFLASHTV>(w, qv::CallRow(1, c.name, call).Mode(100), a, o1, Z, b, Y, X, o2, o3);
          break;
        default:
          m.Call<QVProc_PFLASHTVP>(w, qv::CallRow(1, c.name, call).Mode(100), a, o1, Z, zmom, seg, smom, b, Y, X, o2,
                                   o3);
          break;
      }
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    // Two scalars and three Z elements make 5. The polymer forms add zmom, two seg elements and
    // smom, giving 9.
    const int freeInputs = c.polymer ? 3 + 2 + 4 : 3 + 2;
    EXPECT_EQ(d.Equations(), c.equations);
    // The + 1 is the row's own output. For Proc_flash this is 9 * (5 + 1) = 54, and for
    // Proc_flashPHPol 10 * (9 + 1) = 100.
    EXPECT_EQ(d.NonZeros(), c.equations * (freeInputs + 1));
    // The announced number of non-zeros has to equal the number of entries really listed; a
    // pattern that counts one way and fills another would fail here.
    EXPECT_EQ(d.Listed(), d.NonZeros());
    EXPECT_EQ(d.Names(), Suffixed(c.name, c.suffixes));
    const QV_ModelRecord& r = m.Record();
    // An ASSERT rather than an EXPECT, because the lines below index element 0 and must not run on
    // an empty list.
    ASSERT_EQ(r.procedures.size(), 1u);
    EXPECT_EQ(r.procedures[0].callKey, 122246472 + k);
    EXPECT_EQ(r.procedures[0].group, SiteModel::kGroup);
    EXPECT_EQ(r.procedures[0].procedure->Mode(), 100);
    EXPECT_FALSE(r.procedures[0].procedure->Counting());
    EXPECT_EQ(r.procedures[0].procedure->ComponentListName(), m.List());
    for (const QV_EquationRow& e : r.equations) {
      // The cast checks that every equation row is a procedure equation. The ASSERT that follows
      // ends the test on a null result before Flag() is read through it.
      auto* pe = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      ASSERT_NE(pe, nullptr);
      // These calls are made without Fit(), which is what goes with flag 0; the fits further down
      // expect 1.
      EXPECT_EQ(pe->Flag(), 0);
    }
    EXPECT_TRUE(r.errors.empty());
  }
}

// The worked two-component T-P flash: names in output order, and every row's
// non-zeros are its own output and then T, P and Z in argument order.
TEST_F(PatternTest, WorkedTwoComponentFlashRows) {
  // Replaces the three components from SetUp before the model is built, so that the list agrees
  // with the two-element vectors below.
  UseComponents({"METHANOL", "WATER"});
  SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(70);
  auto& P = m.Var<QV_PRESSURE>(1);
  Vec Z = m.Vector<QV_MOLEFRACTION>({0.5, 0.5});
  Vec Y = m.Vector<QV_MOLEFRACTION>({0.5, 0.5}), X = m.Vector<QV_MOLEFRACTION>({0.5, 0.5});
  auto& VF = m.Var<QV_VAPFRACTION>(0.5);
  auto& HV = m.Var<QV_ENTH_MOL_VAP>(0.06);
  auto& HL = m.Var<QV_ENTH_MOL_LIQ>(0.025);
  // The site lambda captures by reference and only declares the call, so the same model can be
  // used again for the second system below.
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 122246472).Mode(100), T, P, Z, Y, X, VF, HV, HL);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.Names(),
            (std::vector<std::string>{"Proc_flash[1_1]", "Proc_flash[1_2]", "Proc_flash[2_1]", "Proc_flash[2_2]",
                                      "Proc_flash[3]", "Proc_flash[4]", "Proc_flash[5]"}));
  // Listed in output argument order, so index i is both the equation number and the output that
  // opens row i: row 4, for example, opens with VF.
  const std::vector<QV_VarParam*> outputs = {Y[0], Y[1], X[0], X[1], &VF, &HV, &HL};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(d.RowColumns(i),
              (std::vector<int>{outputs[i]->Column(), T.Column(), P.Column(), Z[0]->Column(), Z[1]->Column()}))
        << i;

  // A fixed input keeps its value in the call but leaves every row.
  SiteModel::Fix(P);
  SiteModel::Fix(*Z[1]);
  // The fixed flags were changed after d was built, so a second system is made from the same model
  // and sites to get the new pattern.
  qvtest::ModelSystem fixedP(m, qvtest::SiteCase());
  // Each row drops from five entries to three: its own output, T and the first Z element. Seven
  // rows give 21.
  EXPECT_EQ(fixedP.NonZeros(), 7 * 3);
  // Row 4 shows that the remaining entries close up in argument order, with no gap where P and the
  // second Z element were.
  EXPECT_EQ(fixedP.RowColumns(4), (std::vector<int>{VF.Column(), T.Column(), Z[0]->Column()}));
}

// The three-phase flashes: 3N + 5 equations (3N + 6 at P-H); RIGOR is passed
// by reference but is a parameter, never a column.
TEST_F(PatternTest, ThreePhaseFlashCountsAndNames) {
  UseComponents({"METHANOL", "WATER"});
  // Three arrays of two elements come first, at positions 1 to 3, followed by the five scalars VF,
  // LF2, HV, HL1 and HL2: 6 + 5 = 11.
  const std::vector<std::string> tp = {"[1_1]", "[1_2]", "[2_1]", "[2_2]", "[3_1]", "[3_2]",
                                       "[4]",   "[5]",   "[6]",   "[7]",   "[8]"};
  // T and VF lead the outputs here, so the arrays move to positions 3 to 5 and four scalars
  // follow: 2 + 6 + 4 = 12.
  const std::vector<std::string> ph = {"[1]",   "[2]",   "[3_1]", "[3_2]", "[4_1]", "[4_2]",
                                       "[5_1]", "[5_2]", "[6]",   "[7]",   "[8]",   "[9]"};
  // VF is now an input and one of T and P is the leading output, so the total stays at 1 + 6 + 4 =
  // 11.
  const std::vector<std::string> pv = {"[1]",   "[2_1]", "[2_2]", "[3_1]", "[3_2]", "[4_1]",
                                       "[4_2]", "[5]",   "[6]",   "[7]",   "[8]"};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // Odd cases are the polymer forms. The switch has to keep this alternation, because the input
    // count is chosen from it.
    const bool polymer = k % 2 == 1;
    SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(70);
    auto& P = m.Var<QV_PRESSURE>(1);
    auto& H = m.Var<QV_ENTH_MOL>(0.05);
    auto& VF = m.Var<QV_VAPFRACTION>(0.3);
    Vec Z = m.Vector<QV_MOLEFRACTION>({0.5, 0.5});
    // Only the even, non-polymer calls pass this. It is left out of freeInputs below, since a text
    // parameter has no column.
    auto& rigor = m.Text<QV_STRINGPARAMETER>("FULL");
    auto& zmom = m.Var<QV_ZMOM_MASS>(0.01);
    Vec seg = m.Vector<QV_SEG_MASS>({10, 20, 30});
    auto& smom = m.Var<QV_SMOM_MASS>(10);
    Vec Y = m.Vector<QV_MOLEFRACTION>({0.5, 0.5}), X1 = m.Vector<QV_MOLEFRACTION>({0.5, 0.5}),
        X2 = m.Vector<QV_MOLEFRACTION>({0.5, 0.5});
    auto& LF2 = m.Var<QV_LIQFRACTION>(0.2);
    auto& HV = m.Var<QV_ENTH_MOL_VAP>(0.06);
    auto& HL1 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    auto& HL2 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    // The unnamed site 58, as the external-reference model's P-H call.
    const char* name = k == 2 ? nullptr : "Proc_flash";
    m.sites = [&](qv::Walker& w) {
      switch (k) {
        case 0:
          m.Call<QVProc_PFLASH3>(w, qv::CallRow(58, name, 1).Mode(100), T, P, Z, rigor, Y, X1, X2, VF, LF2, HV, HL1,
                                 HL2);
          break;
        case 1:
          m.Call<QVProc_PFLASH3P_MOL>(w, qv::CallRow(58, name, 1).Mode(100), T, P, Z, zmom, seg, smom, Y, X1, X2, VF,
                                      LF2, HV, HL1, HL2);
          break;
        case 2:
          m.Call<QVProc_PFLASH3PH>(w, qv::CallRow(58, name, 1).Mode(100), P, H, Z, rigor, T, VF, Y, X1, X2, LF2, HV,
                                   HL1, HL2);
          break;
        case 3:
          m.Call<QVProc_PFLASH3PHP>(w, qv::CallRow(58, name, 1).Mode(100), P, H, Z, zmom, seg, smom, T, VF, Y, X1, X2,
                                    LF2, HV, HL1, HL2);
          break;
        case 4:
          m.Call<QVProc_PFLASH3PV>(w, qv::CallRow(58, name, 1).Mode(100), P, VF, Z, rigor, T, Y, X1, X2, LF2, HV, HL1,
                                   HL2);
          break;
        case 5:
          m.Call<QVProc_PFLASH3PVP>(w, qv::CallRow(58, name, 1).Mode(100), P, VF, Z, zmom, seg, smom, T, Y, X1, X2, LF2,
                                    HV, HL1, HL2);
          break;
        case 6:
          m.Call<QVProc_PFLASH3TV>(w, qv::CallRow(58, name, 1).Mode(100), T, VF, Z, rigor, P, Y, X1, X2, LF2, HV, HL1,
                                   HL2);
          break;
        default:
          m.Call<QVProc_PFLASH3TVP>(w, qv::CallRow(58, name, 1).Mode(100), T, VF, Z, zmom, seg, smom, P, Y, X1, X2, LF2,
                                    HV, HL1, HL2);
          break;
      }
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    const bool isPH = k == 2 || k == 3;
    // Written as 3N plus a constant with N = 2, giving 12 for the two P-H cases and 11 for the
    // other six.
    const int equations = isPH ? 3 * 2 + 6 : 3 * 2 + 5;
    // Two scalars and two Z elements make 4; zmom, three seg elements and smom bring the polymer
    // forms to 9.
    const int freeInputs = polymer ? 2 + 3 + 4 : 2 + 2;
    EXPECT_EQ(d.Equations(), equations);
    // For example, the plain T-P call has 11 * (4 + 1) = 55 entries and the polymer P-H call 12 *
    // (9 + 1) = 120.
    EXPECT_EQ(d.NonZeros(), equations * (freeInputs + 1));
    // Cases 0 and 1 are T-P, 2 and 3 are P-H, and 4 to 7 share the last list, because P-V and T-V
    // differ only in which scalar leads.
    const std::vector<std::string>& suffixes = isPH ? ph : (k < 2 ? tp : pv);
    // With a null name the equations are named after the row number of the site, so row 58 gives
    // the base QV_Eqn58.
    EXPECT_EQ(d.Names(), Suffixed(name ? name : "QV_Eqn58", suffixes));
    EXPECT_TRUE(m.Record().errors.empty());
  }
}

// K-values: one equation per K (the water pair: K1W and K2W), each row its
// output and every free input; a one-component list gives the worked case.
TEST_F(PatternTest, KValueCountsAndNames) {
  struct Case {
    int which;
    // Base of the expected names. For the two unnamed sites it is not passed to the call; it has
    // to match the row number given to CallRow there, 22 or 35.
    const char* name;
    int equations;
    int nonZeros;  // n = 3, s = 2
    std::vector<std::string> suffixes;
  };
  const int n = 3, s = 2;
  const std::vector<std::string> arr = {"[1_1]", "[1_2]", "[1_3]"};
  // The widths include the row's own K. Plain: T, P, X, Y and K give 2 * 3 + 3 = 9. Polymer: zmom,
  // two seg elements and smom raise it to 13. The local forms have T, P, dsid and K, 4 entries.
  const Case cases[] = {
      {0, "Rig_kvalues1", n, n * (2 * n + 3), arr}, {1, "Loc_kvalues1", n, 4 * n, arr},
      {2, "QV_Eqn22", n, n * (2 * n + s + 5), arr}, {3, "Rig_kvalues2", 2, 2 * (2 * n + 3), {"[1]", "[2]"}},
      {4, "Loc_kvalues2", 1, 4, {"[1]"}},           {5, "QV_Eqn35", 2, 2 * (2 * n + s + 5), {"[1]", "[2]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(70);
    auto& P = m.Var<QV_PRESSURE>(1);
    Vec X = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}), Y = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
    auto& zmom = m.Var<QV_ZMOM_MASS>(0.01);
    Vec seg = m.Vector<QV_SEG_MASS>({10, 20});
    auto& smom = m.Var<QV_SMOM_MASS>(10);
    auto& dsid = m.Var<QV_NOTYPE>(1);
    Vec K = m.Vector<QV_K_VALUE>({1, 1, 1});
    auto& K1W = m.Var<QV_K_VALUE>(1);
    auto& K2W = m.Var<QV_K_VALUE>(1);
    m.sites = [&](qv::Walker& w) {
      switch (c.which) {
        case 0:
          m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, c.name, 9), T, P, X, Y, K);
          break;
        case 1:
          // The literal 1 adds no entry, so the row is four wide, as in the local water call that
          // has no such argument.
          m.Call<QVProc_PKVALUESL>(w, qv::CallRow(1, c.name, 9), T, P, dsid, 1, K);
          break;
        case 2:
          m.Call<QVProc_PKVALUESP_MOL>(w, qv::CallRow(22, qv::kUnnamed, 9), T, P, X, zmom, seg, smom, Y, K);
          break;
        case 3:
          m.Call<QVProc_PKVALUES_WAT>(w, qv::CallRow(1, c.name, 9), T, P, X, Y, K1W, K2W);
          break;
        case 4:
          m.Call<QVProc_PKVALUES_WATL>(w, qv::CallRow(1, c.name, 9), T, P, dsid, K2W);
          break;
        default:
          // Both water outputs get a full row over the same inputs: 2 * 13 = 26 entries.
          m.Call<QVProc_PKVALUESP_WAT>(w, qv::CallRow(35, qv::kUnnamed, 9), T, P, X, zmom, seg, smom, Y, K1W, K2W);
          break;
      }
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    EXPECT_EQ(d.Equations(), c.equations);
    EXPECT_EQ(d.NonZeros(), c.nonZeros);
    EXPECT_EQ(d.Names(), Suffixed(c.name, c.suffixes));
    // The liquid number is a constant: counted as an input element, never a
    // column.
    if (c.which == 1) {
      // Row 2 belongs to the third K element. The local form takes no compositions, so no X or Y
      // column may appear in it.
      EXPECT_EQ(d.RowColumns(2), (std::vector<int>{K[2]->Column(), T.Column(), P.Column(), dsid.Column()}));
    }
    EXPECT_TRUE(m.Record().errors.empty());
  }

  // Changes the list after the loop; the model for the single-component case is built only
  // afterwards.
  UseComponents({"WATER"});
  SiteModel one;
  auto& T = one.Var<QV_TEMPERATURE>(70);
  auto& P = one.Var<QV_PRESSURE>(1);
  Vec X = one.Vector<QV_MOLEFRACTION>({1}), Y = one.Vector<QV_MOLEFRACTION>({1}), K = one.Vector<QV_K_VALUE>({1});
  one.sites = [&](qv::Walker& w) { one.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues1", 9), T, P, X, Y, K); };
  qvtest::ModelSystem d(one, qvtest::SiteCase());
  // An array output keeps its element index even with one component, so the name ends in [1_1] and
  // not in [1].
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"Rig_kvalues1[1_1]"}));
  // One row with K, T, P, one X and one Y.
  EXPECT_EQ(d.NonZeros(), 5);
}

// Covers the calls with a single water value and those with a K array between two liquids, each in
// plain, polymer and local form. Equation and non-zero counts are checked in full, but of the
// names only the number and the first.
TEST_F(PatternTest, SplitKValueCountsAndNames) {
  struct Case {
    int which;
    const char* name;
    int equations;
    int nonZeros;  // n = 3, s = 2
  };
  const int n = 3, s = 2;
  // The single-value forms take one composition, so the width is n + 3 = 6, or 3 + 2 + 5 = 10 with
  // the polymer inputs. The array forms take two, 9 or 13 wide, with three rows. The local forms
  // keep only T, dsid and the output.
  const Case cases[] = {
      {0, "Rig_klwvalues", 1, n + 3},           {1, "QV_Eqn23", 1, n + s + 5},           {2, "Loc_klwvalues", 1, 3},
      {3, "Rig_kllvalues", n, n * (2 * n + 3)}, {4, "QV_Eqn26", n, n * (2 * n + s + 5)}, {5, "Loc_kllvalues", n, 3 * n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(30);
    auto& P = m.Var<QV_PRESSURE>(1);
    Vec X1 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}), X2 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
    auto& zmom = m.Var<QV_ZMOM_MASS>(0.01);
    Vec seg = m.Vector<QV_SEG_MASS>({10, 20});
    auto& smom = m.Var<QV_SMOM_MASS>(10);
    auto& dsid = m.Var<QV_NOTYPE>(1);
    auto& KLW = m.Var<QV_K_VALUE>(1);
    Vec K = m.Vector<QV_K_VALUE>({1, 1, 1});
    m.sites = [&](qv::Walker& w) {
      switch (c.which) {
        case 0:
          m.Call<QVProc_PKLWVALUES>(w, qv::CallRow(1, c.name, 123146048), T, P, X1, KLW);
          break;
        case 1:
          m.Call<QVProc_PKLWVALUESP>(w, qv::CallRow(23, qv::kUnnamed, 123148912), T, P, X1, zmom, seg, smom, KLW);
          break;
        case 2:
          m.Call<QVProc_PKLWVALUEL>(w, qv::CallRow(1, c.name, 123154984), T, dsid, KLW);
          break;
        case 3:
          m.Call<QVProc_PKLLVALUES>(w, qv::CallRow(1, c.name, 123221896), T, P, X1, X2, K);
          break;
        case 4:
          m.Call<QVProc_PKLLVALUESP_MOL>(w, qv::CallRow(26, qv::kUnnamed, 123224536), T, P, X1, zmom, seg, smom, X2, K);
          break;
        default:
          m.Call<QVProc_PKLLVALUESL>(w, qv::CallRow(1, c.name, 123235704), T, dsid, K);
          break;
      }
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    EXPECT_EQ(d.Equations(), c.equations);
    EXPECT_EQ(d.NonZeros(), c.nonZeros);
    // Guards the access to Names()[0] in the next check, which would be out of range on an empty
    // list.
    ASSERT_EQ(static_cast<int>(d.Names().size()), c.equations);
    // The equation count can stand in for scalar against array only because n is 3 here. With one
    // component an array output would also give one equation, yet be named [1_1].
    EXPECT_EQ(d.Names()[0], std::string(c.name) + (c.equations == 1 ? "[1]" : "[1_1]"));
    EXPECT_TRUE(m.Record().errors.empty());
  }
}

// The phase factor: one equation on ZFACTOR; fixed inputs leave the row.
TEST_F(PatternTest, PhaseFactorRowFollowsFreeInputs) {
  struct Case {
    bool fixFraction, fixFactor;
    int nonZeros;
  };
  // The output always counts for one, and each input left free adds one, so the four combinations
  // give 3, 2, 2 and 1.
  const Case cases[] = {{false, false, 3}, {true, false, 2}, {false, true, 2}, {true, true, 1}};
  for (const Case& c : cases) {
    SiteModel m;
    auto& LF = m.Var<QV_LIQFRACTION>(0.4);
    auto& LFACTOR = m.Var<QV_PHASEFACTOR>(0);
    auto& ZFACTOR = m.Var<QV_NOTYPE>(1);
    // Inputs are fixed before the system is built, since the pattern is formed from the inputs
    // that are free at that time.
    if (c.fixFraction) SiteModel::Fix(LF);
    if (c.fixFactor) SiteModel::Fix(LFACTOR);
    m.sites = [&](qv::Walker& w) {
      m.Call<QVProc_PPHASEFAC>(w, qv::CallRow(1, "Equilibrium3", 122208488).Mode(20), LF, LFACTOR, ZFACTOR);
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"Equilibrium3[1]"}));
    EXPECT_EQ(d.NonZeros(), c.nonZeros);
    // The output stays first in the row whichever inputs are fixed, down to the last case, where
    // it is the only entry.
    EXPECT_EQ(d.RowColumns(0)[0], ZFACTOR.Column());
    EXPECT_EQ(m.Record().procedures[0].procedure->Mode(), 20);
  }
}

// The efficiency residuals: the array form is dense over the composition and
// leaves the fixed efficiencies out; the local form is one object per
// component (two in a three-phase model, alternating liquids), each named
// with [1] and sparse.
TEST_F(PatternTest, EfficiencyArrayAndLocalForms) {
  const int n = 3;
  for (bool freeEff : {false, true}) {
    SCOPED_TRACE(freeEff);
    SiteModel m;
    Vec Y = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}), X = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
    Vec EFF = m.Vector<QV_POS_SMALL>({1, 1, 1}), YIN = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
    auto& T = m.Var<QV_TEMPERATURE>(70);
    auto& P = m.Var<QV_PRESSURE>(1);
    Vec RESID = m.Vector<QV_NOTYPE>({0, 0, 0});
    // Only the efficiencies change between the two passes, so the difference in the counts, n
    // entries per row, comes from them alone.
    if (!freeEff) SiteModel::Fix(EFF);
    SiteModel::Fix(RESID);
    m.sites = [&](qv::Walker& w) {
      // The literal 0.0 takes an argument position but gives no column, so these rows are as wide
      // as those of the third call, which has no such argument.
      m.Call<QVProc_PYKX>(w, qv::CallRow(1, "Rig_Equilibrium1a", 5), Y, X, EFF, 0.0, T, P, RESID);
      // YIN adds its n composition columns to every row, which is the extra n in the second and
      // fourth terms of the sum below.
      m.Call<QVProc_PYKX_MURPHREE>(w, qv::CallRow(2, "Rig_Equilibrium1b", 6), Y, X, EFF, 0.0, YIN, T, P, RESID);
      m.Call<QVProc_PYKX_WAT>(w, qv::CallRow(3, "Rig_Equilibrium1a", 7), Y, X, EFF, T, P, RESID);
      m.Call<QVProc_PYKX_MURPHREE_WAT>(w, qv::CallRow(4, "Rig_Equilibrium1b", 8), Y, X, EFF, YIN, T, P, RESID);
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    // Free inputs of a row: Y, X, T and P make 2 * 3 + 2 = 8, and free efficiencies raise it to
    // 11.
    const int f = freeEff ? 3 * n + 2 : 2 * n + 2;
    EXPECT_EQ(d.Equations(), 4 * n);
    // One term per call, in site order. With fixed efficiencies this is 3 * (9 + 12 + 9 + 12) =
    // 126, with free ones 3 * (12 + 15 + 12 + 15) = 162.
    EXPECT_EQ(d.NonZeros(), n * (f + 1) + n * (f + n + 1) + n * (f + 1) + n * (f + n + 1));
    EXPECT_EQ(d.Names()[1], "Rig_Equilibrium1a[1_2]");
    // The first entry of each row is its RESID element, fixed or not.
    EXPECT_EQ(d.RowColumns(0).size(), static_cast<std::size_t>(f + 1));
    // RESID is fixed, so its entry holds -1 in place of a column number. Unlike a fixed input, a
    // fixed output keeps its place, and the width remains f + 1.
    EXPECT_EQ(d.RowColumns(0)[0], -1);
    EXPECT_TRUE(m.Record().errors.empty());
  }

  // Local, three-phase: per component "Loc_Equilibrium1a" then
  // "Loc_Equilibrium2a"; LOCK1 and LOCK2 are columns, the constant 0.0 of the
  // two-phase form is none.
  SiteModel m;
  Vec Y = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}), X1 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}),
      X2 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
  Vec EFF1 = m.Vector<QV_POS_SMALL>({1, 1, 1}), EFF2 = m.Vector<QV_POS_SMALL>({1, 1, 1});
  auto& LOCK1 = m.Var<QV_NOTYPE>(0);
  auto& LOCK2 = m.Var<QV_NOTYPE>(0);
  auto& T = m.Var<QV_TEMPERATURE>(70);
  auto& P = m.Var<QV_PRESSURE>(1);
  auto& DSID = m.Var<QV_NOTYPE>(1);
  Vec RESID = m.Vector<QV_NOTYPE>({0, 0, 0});
  SiteModel::Fix(EFF1);
  SiteModel::Fix(EFF2);
  SiteModel::Fix(RESID);
  // Declared outside the lambda, so the pointers taken with c_str() stay valid after the walk over
  // the sites has returned.
  const std::vector<std::string> names = {"METHANOL", "WATER", "ETHANOL"};
  m.sites = [&](qv::Walker& w) {
    // Two calls per component put the equations in the order liquid 1, liquid 2, so component c
    // (from 0) owns rows 2c and 2c + 1. Both calls write to the same RESID element.
    for (int c = 0; c < n; ++c) {
      m.Call<QVProc_PYKXL>(w, qv::CallRow(1, "Loc_Equilibrium1a", 122506000), *Y[c], *X1[c], *EFF1[c], LOCK1, T, P,
                           names[c].c_str(), DSID, 1, *RESID[c]);
      m.Call<QVProc_PYKXL>(w, qv::CallRow(2, "Loc_Equilibrium2a", 122506001), *Y[c], *X2[c], *EFF2[c], LOCK2, T, P,
                           names[c].c_str(), DSID, 2, *RESID[c]);
    }
    // The efficiency form with an extra composition argument, here Y[1]. It is declared once after
    // the loop and so becomes row 6.
    m.Call<QVProc_PYKX_MURPHREEL>(w, qv::CallRow(3, "Loc_Equilibrium1b", 122506002), *Y[0], *X1[0], *EFF1[0], 0.0,
                                  *Y[1], T, P, names[0].c_str(), DSID, 1, *RESID[0]);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.Equations(), 2 * n + 1);
  std::vector<std::string> expected;
  for (int c = 0; c < n; ++c) {
    expected.push_back("Loc_Equilibrium1a[1]");
    expected.push_back("Loc_Equilibrium2a[1]");
  }
  expected.push_back("Loc_Equilibrium1b[1]");
  EXPECT_EQ(d.Names(), expected);
  // Row 3 is the second component with liquid 2. Its fixed EFF2 element is gone, LOCK2 is free and
  // stays, and the component name and the literal 2 have no column.
  EXPECT_EQ(d.RowColumns(3), (std::vector<int>{RESID[1]->Column(), Y[1]->Column(), X2[1]->Column(), LOCK2.Column(),
                                               T.Column(), P.Column(), DSID.Column()}));
  // Here Y[1] takes part as the extra input, and the literal 0.0 leaves no entry where LOCK2 stood
  // in row 3.
  EXPECT_EQ(d.RowColumns(6), (std::vector<int>{RESID[0]->Column(), Y[0]->Column(), X1[0]->Column(), Y[1]->Column(),
                                               T.Column(), P.Column(), DSID.Column()}));
  // Each local call registers its own object, unlike an array call, where one object serves all
  // components.
  EXPECT_EQ(m.Record().procedures.size(), static_cast<std::size_t>(2 * n + 1));
  EXPECT_TRUE(m.Record().errors.empty());
}

// The fits: one or three equations with the flag 1; strings and the damping
// flag are never columns; the key-component array keeps its element "0".
TEST_F(PatternTest, FitCountsFlagsAndNames) {
  const int n = 3;
  struct Case {
    int which;
    const char* name;
    int mode;
    int equations;
    int nonZeros;
  };
  // The widths are just the free inputs, with no separate output entry. The first fit has X1, Y
  // and K1 plus ten scalars: 9 + 10 = 19. For the two three-equation fits the scalars counted run
  // up to DSID; LOCK1 and LOCK2 add nothing, giving 3 * 22 = 66 and 3 * 31 = 93.
  const Case cases[] = {{0, "Loc_flash2_par", 10, 1, 3 * n + 10},
                        {1, "Loc_flash2w_par", 10, 1, 3 * n + 16},
                        {2, "Loc_lwe_par", 10, 1, n + 13},
                        {3, "Loc_lle_par", 20, 3, 3 * (3 * n + 13)},
                        {4, "Loc_flash3_par", 25, 3, 3 * (5 * n + 16)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(70);
    auto& P = m.Var<QV_PRESSURE>(1);
    Vec X1 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}), X2 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5}),
        Y = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
    auto& LF1 = m.Var<QV_LIQFRACTION>(0.4);
    auto& LF2 = m.Var<QV_LIQFRACTION>(0.3);
    Vec K1 = m.Vector<QV_K_VALUE>({1, 1, 1}), K2 = m.Vector<QV_K_VALUE>({1, 1, 1});
    auto& K2W = m.Var<QV_K_VALUE>(1);
    auto& HL1 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    auto& HL2 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    auto& HV = m.Var<QV_ENTH_MOL_VAP>(0.06);
    auto& RHOML1 = m.Var<QV_DENS_MASS_LIQ>(800);
    auto& RHOML2 = m.Var<QV_DENS_MASS_LIQ>(900);
    auto& RHOL1 = m.Var<QV_DENS_MOL_LIQ>(20);
    auto& RHOL2 = m.Var<QV_DENS_MOL_LIQ>(40);
    auto& RHOV = m.Var<QV_DENS_MOL_VAP>(0.04);
    auto& MWL1 = m.Var<QV_MOLWEIGHT>(30);
    auto& MWL2 = m.Var<QV_MOLWEIGHT>(20);
    auto& MWV = m.Var<QV_MOLWEIGHT>(25);
    auto& method = m.Text<QV_LIQIDMETHODPARAM>("Density");
    auto& key0 = m.Text<QV_STRINGPARAMETER>("");
    // A one-element array of text. It is passed to the two key-component fits and adds nothing to
    // their expected counts.
    Vec keys = {&key0};
    auto& DSID = m.Var<QV_NOTYPE>(1);
    auto& LOCK1 = m.Var<QV_NOTYPE>(0);
    auto& LOCK2 = m.Var<QV_NOTYPE>(0);
    m.sites = [&](qv::Walker& w) {
      switch (c.which) {
        case 0:
          // Fit() marks the call as a fit, which shows up as flag 1 on its equations. The literal
          // 0 near the end has no column.
          m.Call<QVProc_PFLASH2_PAR>(w, qv::CallRow(1, c.name, 122224064).Mode(c.mode).Fit(), T, P, X1, Y, LF1, K1, HL1,
                                     HV, RHOML1, RHOV, MWL1, MWV, 0, DSID);
          break;
        case 1:
          m.Call<QVProc_PFLASH2W_PAR>(w, qv::CallRow(1, c.name, 122873136).Mode(c.mode).Fit(), T, P, X1, Y, LF1, LF2,
                                      K1, K2W, HL1, HL2, HV, RHOML1, RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWV, DSID);
          break;
        case 2:
          m.Call<QVProc_PLWE_PAR>(w, qv::CallRow(1, c.name, 123150520).Mode(c.mode).Fit(), T, P, X1, LF1, LF2, K2W, HL1,
                                  HL2, RHOML1, RHOML2, RHOL1, RHOL2, MWL1, DSID);
          break;
        case 3:
          m.Call<QVProc_PLLEKC_PAR>(w, qv::CallRow(1, c.name, 123230368).Mode(c.mode).Fit(), T, P, X1, X2, LF1, LF2, K1,
                                    HL1, HL2, RHOML1, RHOML2, RHOL1, RHOL2, MWL1, MWL2, method, keys, DSID, LOCK1,
                                    LOCK2);
          break;
        default:
          m.Call<QVProc_PFLASH3KC_PAR>(w, qv::CallRow(1, c.name, 122506856).Mode(c.mode).Fit(), T, P, X1, X2, Y, LF1,
                                       LF2, K1, K2, HL1, HL2, HV, RHOML1, RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV,
                                       1, method, keys, DSID, LOCK1, LOCK2);
          break;
      }
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    EXPECT_EQ(d.Equations(), c.equations);
    EXPECT_EQ(d.NonZeros(), c.nonZeros);
    // The equations of a fit are numbered as scalars, [1] to [3], with no element index, although
    // most of the arguments are arrays.
    std::vector<std::string> names = {std::string(c.name) + "[1]"};
    if (c.equations == 3) {
      names.push_back(std::string(c.name) + "[2]");
      names.push_back(std::string(c.name) + "[3]");
    }
    EXPECT_EQ(d.Names(), names);
    const QV_ModelRecord& r = m.Record();
    for (const QV_EquationRow& e : r.equations) {
      auto* pe = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      ASSERT_NE(pe, nullptr);
      EXPECT_EQ(pe->Flag(), 1);
    }
    EXPECT_EQ(r.procedures[0].procedure->Mode(), c.mode);
    EXPECT_TRUE(r.errors.empty());
  }
}

// An empty component list: the K-array calls have no output elements, make
// no equation and register no object; the water pair still has its two
// scalar equations. An empty SEGMENTS set only shortens the inputs.
TEST_F(PatternTest, EmptyListsAndEmptySegments) {
  UseComponents({});
  SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(70);
  auto& P = m.Var<QV_PRESSURE>(1);
  // Stands in for every composition, K and segment array, so what remains in the rows are the
  // scalars alone.
  Vec none;
  auto& zmom = m.Var<QV_ZMOM_MASS>(0.01);
  auto& smom = m.Var<QV_SMOM_MASS>(10);
  auto& K1W = m.Var<QV_K_VALUE>(1);
  auto& K2W = m.Var<QV_K_VALUE>(1);
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues1", 11), T, P, none, none, none);
    m.Call<QVProc_PKVALUES_WAT>(w, qv::CallRow(2, "Rig_kvalues2", 12), T, P, none, none, K1W, K2W);
    // Its row number 3 gives the names QV_Eqn3. With no compositions and no segments each row
    // holds T, P, zmom, smom and its own K, five entries.
    m.Call<QVProc_PKVALUESP_WAT>(w, qv::CallRow(3, qv::kUnnamed, 13), T, P, none, zmom, none, smom, none, K1W, K2W);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.Equations(), 4);
  // Two rows of T, P and the output, then two rows that also have zmom and smom: 6 + 10 = 16.
  EXPECT_EQ(d.NonZeros(), 2 * 3 + 2 * 5);
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"Rig_kvalues2[1]", "Rig_kvalues2[2]", "QV_Eqn3[1]", "QV_Eqn3[2]"}));
  const QV_ModelRecord& r = m.Record();
  ASSERT_EQ(r.procedures.size(), 3u);
  // A call without equations still has its entry in the record, but with a null procedure, so code
  // that goes through this list has to check the pointer.
  EXPECT_EQ(r.procedures[0].procedure, nullptr);
  EXPECT_NE(r.procedures[1].procedure, nullptr);
  EXPECT_TRUE(r.errors.empty());
}

}  // namespace
