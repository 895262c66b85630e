// What a stop offers lies where the case can go: an H range the model
// reaches within the routines' data, not at a type's 5000 C.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "platform/routines/common/Components.h"
#include "qvhost/Case.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"

namespace {

namespace reach {

using nlohmann::json;
using qvtest::ModelSystem;

json Example(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

// The temperatures (C) every correlation of the components' data spans.
void DataRange(const json& c, double* lowest, double* highest) {
  *lowest = 1e300;
  *highest = -1e300;
  for (const auto& name : c["components"]) {
    const int k = qvr::FindComponent(name.get<std::string>().c_str());
    ASSERT_GE(k, 0) << name;
    const qvr::Component& comp = qvr::Components()[static_cast<std::size_t>(k)];
    *lowest = std::min({*lowest, comp.psatTmin - 273.15, comp.cpTmin - 273.15});
    *highest = std::max({*highest, comp.psatTmax - 273.15, comp.cpTmax - 273.15});
  }
}

// The flash's H at T, from its procedure form.
double EnthalpyAt(json c, double t) {
  c["fix"].erase("H");
  c["fix"]["T"] = t;
  c.erase("guess");
  c["set"]["FLASHBASIS"] = "Procedure";
  ModelSystem s(qvtest::kCaseModel, c);
  if (!s.Ok() || !s.Solve().converged) return NAN;
  return s.Value("H");
}

json RunJson(const json& c, qvtest::ProgramRun* run) {
  *run = qvtest::RunQvhost(c, "advice-reach");
  return json::parse(run->out, nullptr, false);
}

// A flash whose fixed H no temperature within the data reaches: the stop
// names the H the model gives at the data's edges, each solved there, and
// an H between them converges within the data. Among them the README's P-H
// flash with H at 5 GJ/kmol (0.0123 meant), and benzene and toluene at
// 2 GJ/kmol, once told H runs to 1.19793, which converged at 4,949 C.
TEST(AdviceReach, AnHOutOfReachIsNamedWithTheRangeWithinTheData) {
  json readme = Example("flash2-hydrocarbons-ph.json");
  readme["fix"]["H"] = 5.0;
  json cold = readme;
  cold["fix"]["H"] = -5.0;
  const json aromatics = {{"model", "PROPS_FLASH2"},
                          {"components", {"BENZENE", "TOLUENE"}},
                          {"fix", {{"P", 1.0}, {"H", 2.0}, {"Z", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}}}}};
  struct Row {
    const char* what;
    json c;
    const char* side;
  };
  const Row rows[] = {{"the README's H = 5", readme, "above"},
                      {"H far below", cold, "below"},
                      {"benzene and toluene at 2 GJ/kmol", aromatics, "above"}};
  const std::regex said(
      "the fixed H [-0-9.e+]+ GJ/kmol is (above|below) what the model reaches within the routines' data for these "
      "components \\(from T ([-0-9.e+]+) C to ([-0-9.e+]+) C, H runs from ([-0-9.e+]+) to ([-0-9.e+]+) GJ/kmol\\); "
      "give an H within that range");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qvtest::ProgramRun run;
    RunJson(row.c, &run);
    EXPECT_EQ(run.status, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m, said)) << run.err;
    EXPECT_EQ(m[1].str(), row.side);
    double lowest = 0.0, highest = 0.0;
    DataRange(row.c, &lowest, &highest);
    const double low = std::atof(m[2].str().c_str()), high = std::atof(m[3].str().c_str());
    EXPECT_NEAR(low, std::max(lowest, -246.0), 1e-9);
    EXPECT_NEAR(high, highest, 1e-9);
    const double hLow = std::atof(m[4].str().c_str()), hHigh = std::atof(m[5].str().c_str());
    // As printed, to six digits.
    EXPECT_NEAR(EnthalpyAt(row.c, low), hLow, 5e-6 * std::fabs(hLow));
    EXPECT_NEAR(EnthalpyAt(row.c, high), hHigh, 5e-6 * std::fabs(hHigh));
    // Followed near the top of the range, the case converges within the
    // data (the README's at 725.6 C).
    json followed = row.c;
    followed["fix"]["H"] = hLow + 0.99 * (hHigh - hLow);
    const json answer = RunJson(followed, &run);
    ASSERT_TRUE(answer.is_object()) << run.err;
    ASSERT_TRUE(answer["converged"].get<bool>()) << run.err;
    const double t = answer["variables"]["T"].get<double>();
    EXPECT_GT(t, low);
    EXPECT_LT(t, high);
  }
}

}  // namespace reach

}  // namespace
