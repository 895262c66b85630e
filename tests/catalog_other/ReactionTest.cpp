// The reaction declarations through the host: arrays of two and three
// dimensions (sizes, flat element numbers in the equation names, what the
// routine receives), the pre-call, when the routine runs, the protocol, and
// the power-law rates against a hand computation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

namespace {

using cot::Built;
using cot::Layout;
using cot::Peek;
using cot::Shaped;
using cot::SiteModel;
using nlohmann::json;

const json kList = {{"components", {"METHANOL", "WATER", "ETHANOL"}}};
constexpr double kRbar = 0.0831446261815324;

std::vector<std::string> Suffixes(const std::string& base, int output, int count) {
  std::vector<std::string> v;
  for (int e = 1; e <= count; ++e) v.push_back(base + "[" + std::to_string(output) + "_" + std::to_string(e) + "]");
  return v;
}
void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Elementary reactions among A, B, C: A + B -> C (k 2.0) and C -> A (k 0.7).
Layout Elementary(const std::vector<std::string>& names = {"R1", "R2"}) {
  Layout l;
  l.Var("T", 50).Var("P", 2.0).Vars("X", {0.3, 0.5, 0.2}).Vars("K", {2.0, 0.7});
  l.Vars("NU", {-1, -1, 1, 1, 0, -1}).Texts("N", names);
  l.Vars("RATE", {0, 0}).Vars("PROD", {0, 0, 0}).Vars("DRDX", std::vector<double>(6, 0.0));
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<Peek<QVProc_PREACTIONP_MOL>>(w, qv::CallRow(1, "Rxn", 3), m["T"], m["P"], m.V("X", 3), m.V("K", 2),
                                        Shaped{{2, 3}, m.V("NU", 6)}, m.V("N", 2), m.V("RATE", 2), m.V("PROD", 3),
                                        Shaped{{2, 3}, m.V("DRDX", 6)});
  };
  return l;
}

// Reversible reactions among two components: A <-> B (kf 3, kr 1, orders 1
// and 1) and 2 A <-> B (kf 0.5, kr 0.2, orders 2 and 0.5).
Layout Reversible(bool arrhenius, std::vector<int> ordSizes = {2, 2, 2}) {
  Layout l;
  l.Var("T", 40).Var("P", 3.0).Vars("X", {0.6, 0.4}).Vars("K", {3, 1, 0.5, 0.2});
  l.Vars("ORD", {1, 0, 0, 1, 2, 0, 0, 0.5}).Vars("EA", {0.05, 0.02}).Vars("NU", {-1, 1, -2, 1});
  l.Texts("N", {"R1", "R2"});
  const int ordCount = ordSizes[0] * ordSizes[1] * ordSizes[2];
  l.Vars("PROD", {0, 0}).Vars("DRDX", {0, 0, 0, 0});
  l.Vars("DRDO", std::vector<double>(static_cast<std::size_t>(ordCount), 0.0));
  l.Vars("RATE", {0, 0}).Vars("DRDK", {0, 0, 0, 0});
  l.sites = [arrhenius, ordSizes, ordCount](qv::Walker& w, SiteModel& m) {
    const Shaped k{{2, 2}, m.V("K", 4)}, ord{{2, 2, 2}, m.V("ORD", 8)}, nu{{2, 2}, m.V("NU", 4)};
    const Shaped drdx{{2, 2}, m.V("DRDX", 4)}, drdo{ordSizes, m.V("DRDO", ordCount)}, drdk{{2, 2}, m.V("DRDK", 4)};
    if (arrhenius)
      m.Call<Peek<QVProc_PREACTIONPZN_MOL>>(w, qv::CallRow(1, "RxnZ", 4), m["T"], m["P"], m.V("X", 2), k, ord,
                                            m.V("EA", 2), nu, m.V("N", 2), m.V("PROD", 2), drdx, drdo, m.V("RATE", 2),
                                            drdk);
    else
      m.Call<Peek<QVProc_PREACTIONPIO_MOL>>(w, qv::CallRow(1, "RxnIO", 4), m["T"], m["P"], m.V("X", 2), k, ord, nu,
                                            m.V("N", 2), m.V("PROD", 2), drdx, drdo, drdk);
  };
  return l;
}

class ReactionTest : public ::testing::Test {
 protected:
  void SetUp() override { routines.Reset(); }
  cot::Routines routines;
};

// Inputs 3 and 4 of 4 elements, input 5 of 2 by 3, two strings; outputs of
// 4, 4 and 2 by 3; every real element free: 14 equations of 17 non-zeros,
// named by flat element numbers, and the routine's size table, counts and
// offsets as the template lays them out.
TEST_F(ReactionTest, WorkedCaseOfSeveralDimensions) {
  Layout l;
  l.Var("T", 50).Var("P", 2.0).Vars("A", {1, 2, 3, 4}).Vars("B", {1, 2, 3, 4}).Vars("C", {1, 2, 3, 4, 5, 6});
  l.Texts("S", {"R1", "R2"}).Vars("O", {0, 0, 0, 0}).Vars("Q", {0, 0, 0, 0}).Vars("M", {0, 0, 0, 0, 0, 0});
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<Peek<QVProc_PREACTIONP_MOL>>(w, qv::CallRow(1, "B", 3), m["T"], m["P"], m.V("A", 4), m.V("B", 4),
                                        Shaped{{2, 3}, m.V("C", 6)}, m.V("S", 2), m.V("O", 4), m.V("Q", 4),
                                        Shaped{{2, 3}, m.V("M", 6)});
  };
  Built b(l, kList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  std::vector<std::string> names = Suffixes("B", 1, 4);
  Append(names, Suffixes("B", 2, 4));
  Append(names, Suffixes("B", 3, 6));
  EXPECT_EQ(b.system.EquationNames(), names);
  EXPECT_EQ(b.system.Host().NonZeroCount(), 14 * 17);
  EXPECT_EQ(b.model.Record().procedures.at(0).nonZeros, 14 * 17);

  auto* p = b.As<Peek<QVProc_PREACTIONP_MOL>>();
  ASSERT_NE(p, nullptr);
  const int sizes[] = {4, 4, 2, 3, 2, 4, 4, 2, 3};
  for (int d = 0; d < 9; ++d) EXPECT_EQ(p->dimSizes[d], sizes[d]) << d;
  EXPECT_EQ(p->outputDimsStart, 5) << "the output sizes start at the sixth entry";
  EXPECT_EQ(p->inputElementCount, 18);
  EXPECT_EQ(p->outputCount, 14);
  EXPECT_EQ(p->freeInputCount, 16);
  // Slots: 2 scalars, 4, 4, 6 reals, 2 strings of TypeSize(5) bytes, then
  // the 14 outputs one slot each.
  const int strings = (2 * QV_ProcedureType::TypeSize(5) + 7) / 8;
  EXPECT_EQ(p->GetOffset(5), 16);
  EXPECT_EQ(p->GetOffset(6), 16 + strings);
  EXPECT_EQ(p->FirstOutputSlot(), 16 + strings);
  EXPECT_EQ(p->TotalSlots(), 16 + strings + 14);
  EXPECT_EQ(p->GetOffset(8), 16 + strings + 8);
  // These sizes are not a reaction system the routine can read: it fails,
  // and the residuals are not written.
  EXPECT_LT(b.system.Host().CallResiduals(0, 0).result, 0);
}

// A three-dimensional output of 2 x 2 x 2 gives [3_1] to [3_8] in the order
// of its elements; an output of size 0 gives none, and the ordinals of the
// others stay.
TEST_F(ReactionTest, OutputsOfThreeDimensionsAndOfNone) {
  Built b(Reversible(false), kList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  std::vector<std::string> names = Suffixes("RxnIO", 1, 2);
  Append(names, Suffixes("RxnIO", 2, 4));
  Append(names, Suffixes("RxnIO", 3, 8));
  Append(names, Suffixes("RxnIO", 4, 4));
  EXPECT_EQ(b.system.EquationNames(), names);

  Built none(Reversible(false, {0, 2, 2}), kList);
  ASSERT_TRUE(none.Ok()) << none.system.Error();
  names = Suffixes("RxnIO", 1, 2);
  Append(names, Suffixes("RxnIO", 2, 4));
  Append(names, Suffixes("RxnIO", 4, 4));
  EXPECT_EQ(none.system.EquationNames(), names);
}

// The protocol, with every real input free, and the rates against the hand
// computation of the power laws.
TEST_F(ReactionTest, RatesAgainstTheirPowerLaws) {
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 1e-4;
  // The orders of the elementary reactions follow the coefficients, with a
  // kink at 0: the stoichiometry is fixed data there.
  json fixed = kList;
  fixed["fix"] = {{"NU1", -1}, {"NU2", -1}, {"NU3", 1}, {"NU4", 1}, {"NU5", 0}, {"NU6", -1}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(cot::ProtocolHolds(k == 0 ? Elementary() : Reversible(k == 2), k == 0 ? fixed : kList, options));
  }

  {
    Built b(Elementary(), kList);
    ASSERT_TRUE(b.Ok()) << b.system.Error();
    const std::vector<double> r = b.Residuals();
    const double ctot = 2.0 / (kRbar * 323.15);
    const double ca = 0.3 * ctot, cb = 0.5 * ctot, cc = 0.2 * ctot;
    const double r1 = 2.0 * ca * cb, r2 = 0.7 * cc;
    const double expected[] = {r1,  r2,  -r1 + r2, -r1,       r1 - r2, 2.0 * cb * ctot, 2.0 * ca * ctot,
                               0.0, 0.0, 0.0,      0.7 * ctot};
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(-r[static_cast<std::size_t>(i)], expected[i], 1e-12) << i;
  }
  {
    Built b(Reversible(true), kList);
    ASSERT_TRUE(b.Ok()) << b.system.Error();
    const std::vector<double> r = b.Residuals();
    const double T = 313.15, ctot = 3.0 / (kRbar * T);
    const double ca = 0.6 * ctot, cb = 0.4 * ctot;
    const double f1 = std::exp(-0.05 / 8.31433e-6 * (1 / T - 1 / 298.15));
    const double f2 = std::exp(-0.02 / 8.31433e-6 * (1 / T - 1 / 298.15));
    const double r1 = f1 * (3 * ca - 1 * cb), r2 = f2 * (0.5 * ca * ca - 0.2 * std::sqrt(cb));
    // PROD (2), DRDX (4), DRDORD (8), RATE (2), DRDK (4).
    EXPECT_NEAR(-r[0], -r1 - 2 * r2, 1e-12);
    EXPECT_NEAR(-r[1], r1 + r2, 1e-12);
    EXPECT_NEAR(-r[2], f1 * 3 * ctot, 1e-12);
    EXPECT_NEAR(-r[5], -f2 * 0.2 * 0.5 / std::sqrt(cb) * ctot, 1e-12);
    EXPECT_NEAR(-r[6], f1 * 3 * ca * std::log(ca), 1e-12) << "d r1 / d forward order of A";
    EXPECT_NEAR(-r[14], r1, 1e-12);
    EXPECT_NEAR(-r[15], r2, 1e-12);
    EXPECT_NEAR(-r[16], f1 * ca, 1e-12);
    EXPECT_NEAR(-r[19], -f2 * std::sqrt(cb), 1e-12);
  }
}

// A blank reaction name switches the reaction off; a new name in a string
// parameter calls the routine again.
TEST_F(ReactionTest, NamesSwitchReactions) {
  Built b(Elementary(), kList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> on = b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 2) << "the pre-call and the evaluation";
  b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 2);
  cot::SetText(b["N2"], "");
  const std::vector<double> off = b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 3);
  EXPECT_EQ(off[0], on[0]);
  EXPECT_EQ(off[1], 0.0) << "R2 is off";
  EXPECT_EQ(off[10], 0.0);
}

// The pre-call of PREACTIONP_MOL: once, then not again until another call;
// the next evaluation calls even at unchanged inputs. PREACTIONPZN_MOL
// declares none, and its Jacobian right after a residual evaluation calls
// only for the perturbed elements.
TEST_F(ReactionTest, PrecallAndReuse) {
  Built b(Elementary(), kList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  QV_ProcedureType* p = b.Procedure();
  ASSERT_NE(p, nullptr);
  EXPECT_GE(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 1);
  EXPECT_EQ(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 1);
  b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 2);
  EXPECT_EQ(p->Postcall(true), 0) << "the host's own post-call";
  EXPECT_EQ(routines.Calls("JT55IF_gpiprxn"), 2);

  Built z(Reversible(true), kList);
  ASSERT_TRUE(z.Ok()) << z.system.Error();
  EXPECT_EQ(z.Procedure()->Precall(true), 0);
  z.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_gpiprzn"), 1);
  z.Jacobian();
  // T, P, X (2), K (4), ORD (8), EA (2), NU (4) are free.
  EXPECT_EQ(routines.Calls("JT55IF_gpiprzn"), 1 + 22);
}

}  // namespace
