// The checks a flash model's list of equations passes where it is defined,
// run on altered copies of the two-phase flash's list.

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Cases.h"
#include "models/flash/Flash2Sites.h"
#include "support/Harness.h"

namespace flash2test {
namespace {

using qv::flash::CheckRoleRows;
using qv::flash::FeaturesOf;
using qv::flash::kPolymer;
using qv::flash::RoleRow;
using qv::flash::TableProblem;
using qv::flash::TwoPhaseRole;
using Rows = std::vector<RoleRow<TwoPhaseRole>>;

Rows Flash2Rows() {
  const auto& rows = qv::flash::flash2::kRowsOf<false>;
  return Rows(std::begin(rows), std::end(rows));
}

// The rows without those of the polymer path, bar `kept`.
Rows WithoutPolymer(TwoPhaseRole kept = TwoPhaseRole::kCount) {
  Rows out;
  for (const auto& r : Flash2Rows())
    if ((FeaturesOf(r.role) & kPolymer) == 0 || r.role == kept) out.push_back(r);
  return out;
}

TEST(FlashTable, FaultsOfAListAreFoundWhereItIsDefined) {
  struct Case {
    const char* what;
    std::function<Rows()> rows;
    TableProblem problem;
  };
  for (const Case& k : {
           Case{"the list as it is", Flash2Rows, TableProblem::kSound},
           Case{"no polymer path at all", [] { return WithoutPolymer(); }, TableProblem::kSound},
           Case{"one polymer row without the others", [] { return WithoutPolymer(TwoPhaseRole::FlashPHPol); },
                TableProblem::kLacksRole},
           Case{"the last row left out",
                [] {
                  Rows r = Flash2Rows();
                  r.pop_back();
                  return r;
                },
                TableProblem::kLacksRole},
           Case{"an entropy balance without the entropy rows",
                [] {
                  Rows r = Flash2Rows();
                  r.push_back(qv::flash::EquationRow(TwoPhaseRole::EntropyBalance, "Entr_constraint"));
                  return r;
                },
                TableProblem::kLacksRole},
           Case{"a role twice",
                [] {
                  Rows r = Flash2Rows();
                  r.push_back(r.front());
                  return r;
                },
                TableProblem::kRoleRepeats},
           Case{"a row moved before an unnamed one",
                [] {
                  Rows r = Flash2Rows();
                  std::swap(r[18], r[19]);  // Rig_Equilibrium1b and QV_Eqn20
                  return r;
                },
                TableProblem::kUnnamedRowMoved},
       }) {
    const Rows rows = k.rows();
    EXPECT_EQ(CheckRoleRows(rows.data(), rows.size()), k.problem) << k.what;
  }
}

// Each setting of the options keeps, in its plan, the rows after the
// leading ones that the row-by-row test walks under them, and no other.
TEST(FlashTable, PlansHoldTheRowsEachSettingWalks) {
  using qv::flash::Form;
  using qv::flash::Now;
  const qv::flash::RoleList<TwoPhaseRole> list = qv::flash::flash2::kTable;
  int walkedRigorous = 0;
  for (int form = 0; form <= static_cast<int>(Form::None); ++form)
    for (bool rigorous : {false, true})
      for (unsigned options = 0; options < 16; ++options) {
        Now n{};
        n.form = static_cast<Form>(form);
        n.equations = n.form == Form::Equation || n.form == Form::Smooth;
        n.rigorous = n.equations && rigorous;
        n.local = n.equations && !rigorous;
        n.procedure = !n.equations;
        n.polymer = (options & 1) != 0;
        n.murphree = (options & 2) != 0;
        n.damped = (options & 4) != 0;
        n.stability = (options & 8) != 0;
        const std::uint64_t* plan = list.plans + qv::flash::SettingOf(n) * list.words;
        for (int j = 1; j <= list.Count(); ++j) {
          const qv::flash::When when = WhenOf(list.RoleAt(j));
          const bool planned = ((plan[(j - 1) / 64] >> ((j - 1) % 64)) & 1u) != 0;
          EXPECT_EQ(planned, when.path != qv::flash::Path::Lead && qv::flash::Walks(when, n))
              << "row " << j << ", form " << form << ", rigorous " << rigorous << ", options " << options;
          if (planned && n.form == Form::Equation && n.rigorous && options == 0) ++walkedRigorous;
        }
      }
  // The plain rigorous equation form: Enth_constraint to Equilibrium5 and
  // the eight rigorous rows without the Murphree one and the polymer rows.
  EXPECT_EQ(walkedRigorous, 3 + 3 + 8);
}

// A pass reads the outcome of the options kept against their stamps: after
// every write of FLASHBASIS, in each of two models, the residual pass walks
// the rows of the setting written. Under the setting
// its structure was built for, it writes that structure's residuals; under
// the other it does not (the smooth form has one row fewer than the
// phase-factor calls and their unit row, whose procedure objects the
// smooth structure lacks).
TEST(FlashTable, OptionsKeptFollowEveryWrite) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  auto rows = [](qvtest::ModelSystem& s) {
    std::vector<double> values(1000);
    return s.Model().Residuals(values.data(), 0, 0);
  };
  qvtest::ModelSystem equation("PROPS_FLASH2", FlashCase("PROPS_FLASH2", Options{}));
  qvtest::ModelSystem smoothed("PROPS_FLASH2", FlashCase("PROPS_FLASH2", smooth));
  ASSERT_TRUE(equation.Ok() && smoothed.Ok()) << equation.Error() << smoothed.Error();
  const int equationRows = rows(equation), smoothRows = rows(smoothed);
  ASSERT_EQ(smoothRows, equationRows - 1);
  // Each model is written and read before the other is: what the first kept
  // is still there when it is read again, whatever the other kept since.
  for (qvtest::ModelSystem* s : {&equation, &smoothed, &equation}) {
    const bool builtSmooth = s == &smoothed;
    const int built = builtSmooth ? smoothRows : equationRows;
    for (const char* basis : {"Equation", "SmoothEquation", "Equation", "SmoothEquation"}) {
      JTValue text;
      text.SetText(basis);
      ASSERT_EQ(s->Var("FLASHBASIS").AssignUser(text), 0) << basis;
      if ((std::string(basis) == "SmoothEquation") == builtSmooth)
        EXPECT_EQ(rows(*s), built) << "after FLASHBASIS := " << basis;
      else
        EXPECT_NE(rows(*s), built) << "after FLASHBASIS := " << basis;
    }
    JTValue text;
    text.SetText(builtSmooth ? "SmoothEquation" : "Equation");
    ASSERT_EQ(s->Var("FLASHBASIS").AssignUser(text), 0);
  }
}

// A call row walked in an evaluation whose object the pattern never made
// (the smooth form's structure, FLASHBASIS changed to "Equation" after it):
// the walker asks the host for the object once, and the pass fails naming
// that row's call, the liquid's phase factor; nothing is evaluated through
// another row's object.
TEST(FlashTable, ACallWithoutItsObjectIsNamedOnce) {
  Options smooth;
  smooth.basis = "SmoothEquation";
  qvtest::ModelSystem s("PROPS_FLASH2", FlashCase("PROPS_FLASH2", smooth));
  ASSERT_TRUE(s.Ok()) << s.Error();
  JTValue text;
  text.SetText("Equation");
  ASSERT_EQ(s.Var("FLASHBASIS").AssignUser(text), 0);
  std::vector<double> values(1000);
  EXPECT_LT(s.Model().Residuals(values.data(), 0, 0), 0);
  int said = 0;
  for (const std::string& m : s.Messages()) said += m.find("no procedure object for site") != std::string::npos;
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(s.HasMessage("no procedure object for site 6 (call 122208488)"));
}

}  // namespace
}  // namespace flash2test
