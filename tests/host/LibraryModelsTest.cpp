// The library's simplest models driven by the host as a flowsheet would be:
// the protocol checks on a few settings each, and solved cases against
// results worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::ModelSystem;

TEST(LibraryModels, ProtocolHolds) {
  qvtest::ExpectProtocol("SIGNALSELECTOR", {
                                               json::object(),
                                               R"({"set": {"NSIGNAL": 3}, "fix": {"SELSIG": 2.3}})"_json,
                                               R"({"set": {"NSIGNAL": 4}, "fix": {"SELSIG": 2.5}})"_json,
                                           });
  // L1 and L2 share B and C, while L1 and L3 share nothing, so the connectors are checked both
  // with some common components and with none.
  const json lists = R"({"components": ["A", "B", "C", "D"],
                         "component_lists": {"L1": ["A", "B", "C"], "L2": ["B", "C", "D"], "L3": ["D"]}})"_json;
  for (const char* model : {"FENNIXPRODUCT", "FENNIXFEED"}) {
    json overlapping = lists, disjoint = lists;
    // The flowsheet side's list is named PROD.COMPONENTS or FEED.COMPONENTS by model. The
    // std::string makes the comparison one of text; two bare char pointers would compare
    // addresses.
    overlapping["set"] = {{"EXPORT.COMPONENTS", "L2"},
                          {model == std::string("FENNIXPRODUCT") ? "PROD.COMPONENTS" : "FEED.COMPONENTS", "L1"}};
    disjoint["set"] = {{"EXPORT.COMPONENTS", "L3"},
                       {model == std::string("FENNIXPRODUCT") ? "PROD.COMPONENTS" : "FEED.COMPONENTS", "L1"}};
    qvtest::ExpectProtocol(model, {R"({"components": ["Water", "Methanol"]})"_json, overlapping, disjoint});
  }
}

TEST(LibraryModels, SignalSelectorSolves) {
  struct Case {
    double selsig;
    int selected;  // 0: none
  };
  const double inputs[] = {1.5, 4.2, -0.7, 3.3};
  // A signal is selected only when SELSIG lies close enough to its number: 3.61 is 0.39 from 4 and
  // selects it, but 3.45 is 0.45 from 3 and selects none, as does the midpoint 2.5.
  for (const Case& c : {Case{1.0, 1}, Case{2.3, 2}, Case{3.61, 4}, Case{2.5, 0}, Case{3.45, 0}}) {
    SCOPED_TRACE(c.selsig);
    json setup = {{"set", {{"NSIGNAL", 4}}}, {"fix", {{"SELSIG", c.selsig}}}};
    // The INPUT_ subscripts are strings counted from 1, the array from 0.
    for (int i = 1; i <= 4; ++i) setup["fix"]["INPUT_"][std::to_string(i)] = inputs[i - 1];
    ModelSystem s("SIGNALSELECTOR", setup);
    ASSERT_TRUE(s.Ok()) << s.Error();
    // SELSIG and the four inputs are fixed, which leaves four SIG values and OUTPUT_ to solve for:
    // five equations make the system square.
    EXPECT_EQ(s.Host().Equations(), 5);
    qvhost::NewtonResult result = s.Solve();
    ASSERT_TRUE(result.converged) << result.message;
    const double output = c.selected == 0 ? 0.0 : inputs[c.selected - 1];
    EXPECT_DOUBLE_EQ(s.Value("OUTPUT_"), output);
    // Signals that are not selected must be exactly zero. For SELSIG 2.3 only SIG.2 holds its
    // input, 4.2, and OUTPUT_ equals it.
    for (int i = 1; i <= 4; ++i)
      EXPECT_DOUBLE_EQ(s.Value("SIG." + std::to_string(i)), i == c.selected ? inputs[i - 1] : 0.0) << i;
  }
}

TEST(LibraryModels, ConnectorsCarryTheCommonComponents) {
  // Product: flowsheet {A, B, C}, exported {B, C, D}; D of the export is fixed
  // by the case so that the system is square.
  ModelSystem product("FENNIXPRODUCT", R"({
      "components": ["A", "B", "C", "D"],
      "component_lists": {"L1": ["A", "B", "C"], "L2": ["B", "C", "D"]},
      "set": {"PROD.COMPONENTS": "L1", "EXPORT.COMPONENTS": "L2"},
      "fix": {"PROD": {"F": 7200, "T": -10, "P": 0.5, "H": 0.02, "V": 1.5, "Z": {"A": 0.2, "B": 0.3, "C": 0.5}},
              "EXPORT": {"Z": {"D": 0}}}})"_json);
  ASSERT_TRUE(product.Ok()) << product.Error();
  // QV_Eqn6 is written once for each component in both lists, B and C, hence its name twice.
  EXPECT_EQ(product.EquationNames(),
            (std::vector<std::string>{"QV_Eqn1", "QV_Eqn2", "QV_Eqn3", "QV_Eqn4", "QV_Eqn5", "QV_Eqn6", "QV_Eqn6"}));
  ASSERT_TRUE(product.Solve().converged);
  // The export side is in SI units: 7200 / 3600 = 2, -10 + 273.15 = 263.15, 0.5 * 1e5 = 5e4 and
  // 0.02 * 1e9 = 2e7.
  EXPECT_NEAR(product.Value("EXPORT.F"), 2.0, 1e-12);
  EXPECT_NEAR(product.Value("EXPORT.T"), 263.15, 1e-12);
  EXPECT_NEAR(product.Value("EXPORT.P"), 5e4, 1e-9);
  EXPECT_NEAR(product.Value("EXPORT.H"), 2e7, 1e-6);
  // Fractions pass unchanged. They are not normalised again after A's 0.2 drops out, so the
  // exported ones sum to 0.8.
  EXPECT_NEAR(product.Value("EXPORT.Z.B"), 0.3, 1e-15);
  EXPECT_NEAR(product.Value("EXPORT.Z.C"), 0.5, 1e-15);

  // Feed: the connector fixes its export side; the case gives its values.
  ModelSystem feed("FENNIXFEED", R"({
      "components": ["A", "B"],
      "fix": {"EXPORT": {"F": 0.25, "T": 373.15, "P": 2e5, "H": 4e7, "V": 0.5, "Z": {"A": 0.6, "B": 0.4}}}})"_json);
  ASSERT_TRUE(feed.Ok()) << feed.Error();
  ASSERT_TRUE(feed.Solve().converged);
  // The same conversions run backwards: 0.25 * 3600 = 900, 373.15 - 273.15 = 100, 2e5 / 1e5 = 2
  // and 4e7 / 1e9 = 0.04.
  EXPECT_NEAR(feed.Value("FEED.F"), 900.0, 1e-9);
  EXPECT_NEAR(feed.Value("FEED.T"), 100.0, 1e-12);
  EXPECT_NEAR(feed.Value("FEED.P"), 2.0, 1e-15);
  EXPECT_NEAR(feed.Value("FEED.H"), 0.04, 1e-15);
  EXPECT_NEAR(feed.Value("FEED.Z.A"), 0.6, 1e-15);
}

}  // namespace
