// The feed and product connectors: registration with port directions, then
// through the host: the six equation groups with their names and constants,
// the component equations over the components both ports carry, the feed's
// specifications, single groups, and Newton solves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Helpers.h"
#include "identity/ModelExports.h"
#include "ports/FennixConnectors.h"
#include "support/Harness.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

TEST(Connectors, RegisterPortsWithTheirDirections) {
  QV_Host::Instance().Reset();
  // The factory hands back the base model type and static_cast checks nothing, so the factory and
  // the class named here must belong together.
  auto* product = static_cast<QV_FENNIXPRODUCT*>(FENNIXPRODUCTFactory());
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(ports_test::PropertyNames(*product), (Strings{"COMPONENTS", "FLASHTYPE", "VALIDPHASES", "PROD", "EXPORT"}));
  ports_test::ExpectDescription(*product, "FLASHTYPE", "Flash type for the Fennix stream to be attached to this port");
  ports_test::ExpectDescription(*product, "VALIDPHASES", "Valid phases");
  ports_test::ExpectDescription(*product, "PROD", nullptr);
  ports_test::ExpectDescription(*product, "EXPORT", nullptr);
  EXPECT_STREQ(product->FLASHTYPE.v(), "Pressure & enthalpy");
  EXPECT_STREQ(product->VALIDPHASES.v(), "Vapor-Liquid");
  // Direction 4 marks the port whose values are given and 8 the one that receives them. The feed
  // below mirrors this: there EXPORT has 4 and FEED has 8.
  EXPECT_EQ(product->PROD.Direction(), 4);
  EXPECT_EQ(product->EXPORT.Direction(), 8);
  EXPECT_EQ(product->PROD.HostPortType(), 0);
  EXPECT_TRUE(product->EXPORT.IsToBeExported());
  EXPECT_NE(product->PROD.FindProperty("V"), nullptr);  // ports registered with their members
  // The stored identifier is spelled "Model FENNIXPRODUCT", so this upper-case form, like the
  // lower-case one for the feed, shows that the lookup ignores case.
  EXPECT_TRUE(product->ContainerDerivesFrom("MODEL FENNIXPRODUCT"));
  EXPECT_FALSE(product->ContainerDerivesFrom("Model FENNIXFEED"));

  auto* feed = static_cast<QV_FENNIXFEED*>(FENNIXFEEDFactory());
  ASSERT_NE(feed, nullptr);
  EXPECT_EQ(ports_test::PropertyNames(*feed), (Strings{"COMPONENTS", "EXPORT", "FEED"}));
  EXPECT_EQ(feed->EXPORT.Direction(), 4);
  EXPECT_EQ(feed->FEED.Direction(), 8);
  EXPECT_TRUE(feed->ContainerDerivesFrom("model fennixfeed"));
  EXPECT_TRUE(feed->ContainerDerivesFrom("Model GENERICMODEL"));
  // The factory gives an instance with one reference, held by the test, so one Release for each
  // model ends its life.
  product->Release();
  feed->Release();
}

// Components A, B, C (the default list) and the lists ABC, BCD and XY.
json Lists() {
  return {{"components", {"A", "B", "C", "D", "X", "Y"}},
          {"component_lists", {{"ABC", {"A", "B", "C"}}, {"BCD", {"B", "C", "D"}}, {"XY", {"X", "Y"}}}}};
}

// The source port's list comes first, as in FeedCase below. In the product PROD is the source and
// in the feed it is EXPORT, so one pair of lists can drive both models with the same argument
// order.
json ProductCase(const char* prod, const char* exported) {
  json c = Lists();
  c["set"] = {{"PROD.COMPONENTS", prod}, {"EXPORT.COMPONENTS", exported}};
  return c;
}
json FeedCase(const char* exported, const char* feed) {
  json c = Lists();
  c["set"] = {{"EXPORT.COMPONENTS", exported}, {"FEED.COMPONENTS", feed}};
  return c;
}

struct ListPair {
  const char* source;
  const char* other;
  // Components found in both lists, written in the order of the source list, since the equations
  // are compared with it position by position.
  Strings common;
};

class ComponentEquations : public testing::TestWithParam<ListPair> {};

// Five scalar equations stand whatever the lists are, and each common component adds one. Every
// equation has two non-zeros. For ABC and BCD the common ones are B and C, so n is 2, with 7
// equations and 14 non-zeros; for ABC and XY n is 0, which leaves 5 and 10.
TEST_P(ComponentEquations, FollowTheCommonComponents) {
  const ListPair& l = GetParam();
  const int n = static_cast<int>(l.common.size());
  Strings names = {"QV_Eqn1", "QV_Eqn2", "QV_Eqn3", "QV_Eqn4", "QV_Eqn5"};
  // The component equations come from one indexed statement and share its name, so the name is
  // repeated n times. With no common component nothing is added.
  names.insert(names.end(), l.common.size(), "QV_Eqn6");

  qvtest::ModelSystem product("FENNIXPRODUCT", ProductCase(l.source, l.other));
  ASSERT_TRUE(product.Ok()) << product.Error();
  qvtest::ModelSystem feed("FENNIXFEED", FeedCase(l.source, l.other));
  ASSERT_TRUE(feed.Ok()) << feed.Error();
  for (qvtest::ModelSystem* s : {&product, &feed}) {
    EXPECT_EQ(s->EquationNames(), names);
    EXPECT_EQ(s->Host().NonZeroCount(), 2 * (5 + n));
  }
  // Each component equation ties the two ports' fractions of one component,
  // in the order of the source port's list.
  std::vector<qvtest::ModelSystem::Entry> entries = product.JacobianEntries();
  // This has to be an ASSERT, because the loop below indexes the entries up to 11 + 2 * (n - 1)
  // without a further check.
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(2 * (5 + n)));  // nothing fixed
  for (int k = 0; k < n; ++k) {
    // The five scalar equations take entries 0 to 9, so component k starts at 10 + 2k. For k = 1
    // that is entries 12 and 13, in row 6 counted from zero.
    const auto& a = entries[static_cast<std::size_t>(10 + 2 * k)];
    const auto& b = entries[static_cast<std::size_t>(11 + 2 * k)];
    EXPECT_EQ(a.row, 5 + k);
    EXPECT_EQ(a.column, "PROD.Z." + l.common[static_cast<std::size_t>(k)]);
    EXPECT_EQ(b.column, "EXPORT.Z." + l.common[static_cast<std::size_t>(k)]);
    EXPECT_EQ(a.value, 1.0);
    EXPECT_EQ(b.value, -1.0);
  }
}

// The pairs cover a partial overlap seen from both sides, identical lists and lists with nothing
// in common.
INSTANTIATE_TEST_SUITE_P(Connectors, ComponentEquations,
                         testing::Values(ListPair{"ABC", "BCD", {"B", "C"}}, ListPair{"BCD", "ABC", {"B", "C"}},
                                         ListPair{"ABC", "ABC", {"A", "B", "C"}}, ListPair{"ABC", "XY", {}}),
                         [](const testing::TestParamInfo<ListPair>& info) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // wants them unique, which the two list names joined, as in ABC_BCD,
                           // satisfy.
                           return std::string(info.param.source) + "_" + info.param.other;
                         });

TEST(Connectors, ProtocolHoldsForEveryPairOfLists) {
  // The empty object runs the model on its defaults; the other two cases give it two component
  // equations and none.
  qvtest::ExpectProtocol("FENNIXPRODUCT", {json::object(), ProductCase("ABC", "BCD"), ProductCase("ABC", "XY")});
  qvtest::ExpectProtocol("FENNIXFEED", {json::object(), FeedCase("BCD", "ABC"), FeedCase("XY", "ABC")});
}

TEST(Connectors, ProductStatesTheStreamInTheSimulatorsUnits) {
  // Fixing the whole of PROD leaves the eight EXPORT values as unknowns. The conversions are F /
  // 3600, T + 273.15, P * 1e5 and H * 1e9, so 3600 becomes 1 and -0.1 becomes -1e8; V and the
  // fractions pass through unchanged.
  json c = {{"components", {"A", "B", "C"}},
            {"fix",
             {{"PROD",
               {{"F", 3600.0},
                {"T", 25.0},
                {"P", 1.0},
                {"H", -0.1},
                {"V", 24.5},
                {"Z", {{"A", 0.2}, {"B", 0.3}, {"C", 0.5}}}}}}}};
  qvtest::ModelSystem s("FENNIXPRODUCT", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_EQ(s.Host().Equations(), 8);
  ASSERT_EQ(s.Host().Unknowns(), 8);

  // The worked case: zero residuals at the converted values.
  struct Value {
    const char* path;
    double x;
  };
  for (const Value& v :
       {Value{"EXPORT.F", 1.0}, Value{"EXPORT.T", 25.0 + 273.15}, Value{"EXPORT.P", 1e5}, Value{"EXPORT.H", -1e8},
        Value{"EXPORT.V", 24.5}, Value{"EXPORT.Z.A", 0.2}, Value{"EXPORT.Z.B", 0.3}, Value{"EXPORT.Z.C", 0.5}})
    dynamic_cast<QV_VarParam&>(*s.Find(v.path)).SetCurrentValue(v.x);
  // The comparison is exact on purpose: the conversion factors must reproduce these values to the
  // last bit.
  for (double r : s.Residuals()) EXPECT_EQ(r, 0.0);

  // The derivatives are the exact constants; PROD's columns are fixed, so
  // EXPORT's -1 is what the solver sees, and the full list keeps both.
  std::vector<double> j = s.Jacobian();
  // Two entries per scalar equation, PROD's factor and then EXPORT's -1. The first factor is
  // 1/3600. The temperature pair is plain 1 and -1, because the offset of 273.15 drops out of the
  // derivative.
  EXPECT_EQ(std::vector<double>(j.begin(), j.begin() + 10),
            (std::vector<double>{0.0002777777777777778, -1, 1, -1, 100000, -1, 1e9, -1, 1, -1}));

  // From elsewhere, Newton lands on the same values.
  s.Host().SetValues(std::vector<double>(8, 7.0));
  // The equations are linear with constant derivatives, so the start at 7.0 for every unknown has
  // no influence on the result beyond rounding.
  qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_NEAR(s.Value("EXPORT.F"), 1.0, 1e-15);
  EXPECT_NEAR(s.Value("EXPORT.T"), 298.15, 1e-12);
  EXPECT_NEAR(s.Value("EXPORT.P"), 1e5, 1e-9);
  // The tolerances follow the size of the value: 1e-6 on 1e8 is as strict, relatively, as about
  // 1e-14 on 1.
  EXPECT_NEAR(s.Value("EXPORT.H"), -1e8, 1e-6);
  EXPECT_NEAR(s.Value("EXPORT.Z.C"), 0.5, 1e-15);
}

TEST(Connectors, FeedFixesItsWholeExportSide) {
  qvtest::ModelSystem s("FENNIXFEED", FeedCase("ABC", "BCD"));
  ASSERT_TRUE(s.Ok()) << s.Error();
  struct Row {
    const char* path;
    // The ordinal of the statement that fixed the variable. F, T, P, H and V have one each, while
    // the fractions share 6, being set by a single indexed statement.
    int ordinal;
  };
  // A too, which the feed does not carry.
  for (const Row& r : {Row{"EXPORT.F", 1}, Row{"EXPORT.T", 2}, Row{"EXPORT.P", 3}, Row{"EXPORT.H", 4},
                       Row{"EXPORT.V", 5}, Row{"EXPORT.Z.A", 6}, Row{"EXPORT.Z.C", 6}}) {
    auto* v = dynamic_cast<QV_VarParam*>(s.Find(r.path));
    ASSERT_NE(v, nullptr) << r.path;
    EXPECT_EQ(v->CurrSpec(), QV_SPEC_FIXED) << r.path;
    // The ordinal is read from SPEC() and not from the variable, because it is the specification
    // that the model assigns here, not the value.
    EXPECT_EQ(v->SPEC().SourceOrdinal(), r.ordinal) << r.path;
  }
  // The feed side must stay free, as its values are what the equations are solved for.
  EXPECT_NE(dynamic_cast<QV_VarParam&>(*s.Find("FEED.F")).CurrSpec(), QV_SPEC_FIXED);
  EXPECT_STREQ(dynamic_cast<QV_STRINGPARAMETER&>(*s.Find("EXPORT.EXPORTAS")).v(), "MoleFractionPort");
  // F, T, P, H, V and B, C: seven equations, and seven unknowns: the feed's
  // D stands in no equation (the export side lists no D), so it is no
  // unknown.
  EXPECT_EQ(s.Host().Equations(), 7);
  EXPECT_EQ(s.Host().Unknowns(), 7);
  EXPECT_EQ(s.Host().Unused(), std::vector<std::string>{"FEED.Z.D"});
}

TEST(Connectors, FeedSolvesToTheFlowsheetUnits) {
  // The product's conversions run backwards here: 0.5 * 3600 = 1800, 273.15 - 273.15 = 0, 101325 *
  // 1e-5 = 1.01325 and -2.5e8 * 1e-9 = -0.25.
  json c = {{"components", {"A", "B", "C"}},
            {"fix",
             {{"EXPORT",
               {{"F", 0.5},
                {"T", 273.15},
                {"P", 101325.0},
                {"H", -2.5e8},
                {"V", 22.4},
                {"Z", {{"A", 0.1}, {"B", 0.3}, {"C", 0.6}}}}}}}};
  qvtest::ModelSystem s("FENNIXFEED", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_EQ(s.Host().Equations(), 8);
  ASSERT_EQ(s.Host().Unknowns(), 8);
  qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_NEAR(s.Value("FEED.T"), 0.0, 1e-12);
  EXPECT_NEAR(s.Value("FEED.P"), 1.01325, 1e-14);
  EXPECT_NEAR(s.Value("FEED.F"), 1800.0, 1e-10);
  EXPECT_NEAR(s.Value("FEED.H"), -0.25, 1e-14);
  EXPECT_NEAR(s.Value("FEED.V"), 22.4, 1e-13);
  EXPECT_NEAR(s.Value("FEED.Z.B"), 0.3, 1e-15);
  // Sixteen entries for eight equations. EXPORT's columns are fixed, yet they stay in this full
  // list as the first entry of each pair.
  EXPECT_EQ(std::vector<double>(s.Jacobian()),
            (std::vector<double>{3600, -1, 1, -1, 1e-5, -1, 1e-9, -1, 1, -1, 1, -1, 1, -1, 1, -1}));
}

TEST(Connectors, OneGroupAloneSkipsTheOthers) {
  qvtest::ModelSystem s("FENNIXPRODUCT", ProductCase("ABC", "BCD"));
  ASSERT_TRUE(s.Ok()) << s.Error();
  for (const auto& v :
       {std::make_pair("PROD.Z.B", 0.7), std::make_pair("EXPORT.Z.B", 0.2), std::make_pair("PROD.Z.C", 0.1),
        std::make_pair("EXPORT.Z.C", 0.4), std::make_pair("PROD.T", 30.0), std::make_pair("EXPORT.T", 300.0)})
    dynamic_cast<QV_VarParam&>(*s.Find(v.first)).SetCurrentValue(v.second);

  // The second argument picks the equation group. A result of -1 says that the group was found and
  // evaluated. Group 6 must step over the five scalar rows first, so with B and C in common it
  // writes rows 5 and 6.
  qvhost::GuardedCall f = s.Host().CallResiduals(0, 6);
  EXPECT_EQ(f.result, -1);
  EXPECT_EQ(f.WrittenEntries(), (std::vector<int>{5, 6}));
  // The residual is the source's value minus the other port's, with B before C as in the list ABC.
  EXPECT_DOUBLE_EQ(f.values[5], 0.7 - 0.2);
  EXPECT_DOUBLE_EQ(f.values[6], 0.1 - 0.4);
  qvhost::GuardedCall j = s.Host().CallJacobian(0, 6);
  EXPECT_EQ(j.result, -1);
  // Two non-zeros for each of the five skipped equations put the first component entry at 10.
  EXPECT_EQ(j.WrittenEntries(), (std::vector<int>{10, 11, 12, 13}));

  // Group 2 is the temperature equation in row 1, and its residual is 30 + 273.15 - 300 = 3.15.
  // The other rows must stay unwritten.
  f = s.Host().CallResiduals(0, 2);
  EXPECT_EQ(f.result, -1);
  EXPECT_EQ(f.WrittenEntries(), std::vector<int>{1});
  EXPECT_DOUBLE_EQ(f.values[1], 30.0 + 273.15 - 300.0);
}

}  // namespace
