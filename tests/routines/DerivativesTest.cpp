// Every routine that returns derivatives, against central differences of its
// own values: one table, a non-ideal three-component list (water, ethanol,
// n-hexane: NRTL pairs among all three) away from the local sets' fit point.
#include <functional>

#include "Derivatives.h"

namespace {

using rt::A;
using rt::Arg;
using rt::I;
using rt::R;
using rt::S;

const std::vector<std::string> kNames = {"Water", "ETHANOL", "n-Hexane"};
const std::vector<double> kX = {0.25, 0.45, 0.3};
const std::vector<double> kX2 = {0.9, 0.08, 0.02};
const std::vector<double> kY = {0.2, 0.3, 0.5};

struct Case {
  const char* module;
  const char* routine;
  // Inputs, given the identifier of a local set fitted beforehand.
  std::function<std::vector<Arg>(double id)> inputs;
  std::vector<int> outputs;
  std::set<int> fixed;
};

std::vector<Case> Cases() {
  auto tpx = [](std::vector<double> x) { return [x](double) { return std::vector<Arg>{R(60.0), R(2.5), A(x)}; }; };
  return {
      {"gpp", "JT55IF_gpidvmx", tpx(kY), {0}, {}},
      {"gpp", "JT55IF_gpidvhx", tpx(kY), {0}, {}},
      {"gpp", "JT55IF_gpidvsx", tpx(kY), {0}, {}},
      {"gpp", "JT55IF_gpidlmx", tpx(kX), {0}, {}},
      {"gpp", "JT55IF_gpidlhx", tpx(kX), {0}, {}},
      {"gpp", "JT55IF_gpidlsx", tpx(kX), {0}, {}},
      {"gpp", "JT55IF_gpidlmw", [](double) { return std::vector<Arg>{R(60.0), R(2.5)}; }, {0}, {}},
      {"gpp", "JT55IF_gpidlhw", [](double) { return std::vector<Arg>{R(60.0), R(2.5)}; }, {0}, {}},
      {"gpp", "JT55IF_gpidlsw", [](double) { return std::vector<Arg>{R(60.0), R(2.5)}; }, {0}, {}},
      {"gpp", "JT55IF_gpi0wx", [](double) { return std::vector<Arg>{A(kX)}; }, {0}, {}},
      {"QVPropMod", "JT55IF_gppvmx", [](double id) { return std::vector<Arg>{R(65.0), R(3.0), R(id)}; }, {0}, {2}},
      {"QVPropMod", "JT55IF_gppvex", [](double id) { return std::vector<Arg>{R(65.0), R(3.0), A(kY), R(id)}; },
       {0}, {3}},
      {"QVPropMod", "JT55IF_gppvsx", [](double id) { return std::vector<Arg>{R(65.0), R(3.0), A(kY), R(id)}; },
       {0}, {3}},
      {"QVPropMod", "JT55IF_gppldx", [](double id) { return std::vector<Arg>{R(65.0), R(id), I(1)}; }, {0}, {1}},
      {"QVPropMod", "JT55IF_gpplex", [](double id) { return std::vector<Arg>{R(65.0), A(kX), R(id), I(1)}; },
       {0}, {2}},
      {"QVPropMod", "JT55IF_gpplsx", [](double id) { return std::vector<Arg>{R(65.0), A(kX), R(id)}; }, {0}, {2}},
      {"QVPropMod", "JT55IF_gppwdx", [](double id) { return std::vector<Arg>{R(65.0), R(id)}; }, {0}, {1}},
      {"QVPropMod", "JT55IF_gppwex", [](double id) { return std::vector<Arg>{R(65.0), R(id)}; }, {0}, {1}},
      {"QVPropMod", "JT55IF_gppwsx", [](double id) { return std::vector<Arg>{R(65.0), R(id)}; }, {0}, {1}},
      {"QVPropMod", "JT55IF_gpp0wx", [](double id) { return std::vector<Arg>{A(kX), R(id)}; }, {0}, {1}},
  };
}

TEST(RoutineDerivatives, AgreeWithCentralDifferences) {
  rt::Module gpp("gpp"), mod("QVPropMod");
  rt::List list(kNames);
  // One local set holding every part the evaluators read.
  rt::Call fit(mod, "JT55IF_gpllpr", {R(55.0), R(2.0), A(kX)}, {0});
  ASSERT_EQ(fit.Run(), 0);
  const double id = fit.Out(0);
  for (const Case& c : Cases()) {
    rt::Call call(std::string(c.module) == "gpp" ? gpp : mod, c.routine, c.inputs(id), c.outputs);
    rt::CheckDerivatives(call, c.fixed);
  }
}

}  // namespace
