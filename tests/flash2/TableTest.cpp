// The checks a flash model's list of equations passes where it is defined,
// run on altered copies of the two-phase flash's list.

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "models/flash/Flash2Sites.h"

namespace flash2test {
namespace {

using qv::flash::CheckRoleRows;
using qv::flash::FeaturesOf;
using qv::flash::kPolymer;
using qv::flash::RoleRow;
using qv::flash::TableProblem;
using qv::flash::TwoPhaseRole;
using Rows = std::vector<RoleRow<TwoPhaseRole>>;

Rows Flash2Rows() { return Rows(std::begin(qv::flash::flash2::kRows), std::end(qv::flash::flash2::kRows)); }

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

}  // namespace
}  // namespace flash2test
