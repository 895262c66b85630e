// Every routine that returns derivatives, against central differences of its
// own values: one table, a non-ideal three-component list (water, ethanol,
// n-hexane: NRTL pairs among all three) away from the local sets' fit point.
#include <functional>

#include "Derivatives.h"
#include "Fits.h"

namespace {

using rt::A;
using rt::Arg;
using rt::I;
using rt::R;
using rt::S;

const std::vector<std::string> kNames = {"Water", "ETHANOL", "n-Hexane"};
// The compositions sum to 1, but the check moves one fraction at a time, to a sum of 1.000001 for
// instance, so the routines' derivatives must treat the fractions as independent and unnormalised.
const std::vector<double> kX = {0.25, 0.45, 0.3};
const std::vector<double> kX2 = {0.9, 0.08, 0.02};
const std::vector<double> kY = {0.2, 0.3, 0.5};

// Local sets fitted beforehand, each holding the parts its evaluators read.
enum Set { kLiquid, kFlash3, kLwe, kLle, kFlash2W, kSets };

// One row of the table. The inputs are a function because the identifiers exist only after the
// fits have run, while the table is written without them.
struct Case {
  const char* module;
  const char* routine;
  // Inputs, given the identifiers of the local sets.
  std::function<std::vector<Arg>(const double* id)> inputs;
  // One entry per output argument: 0 for a scalar, otherwise the length of the array.
  std::vector<int> outputs;
  // Positions of input arguments, not of elements: an array counts once however long it is.
  std::set<int> fixed;
};

std::vector<Case> Cases() {
  // The inner function holds its own copy of `x`, since it is called after this one has returned.
  auto tpx = [](std::vector<double> x) {
    return [x](const double*) { return std::vector<Arg>{R(60.0), R(2.5), A(x)}; };
  };
  return {
      {"gpp", "JT55IF_gpidvmx", tpx(kY), {0}, {}},
      {"gpp", "JT55IF_gpidvhx", tpx(kY), {0}, {}},
      {"gpp", "JT55IF_gpidvsx", tpx(kY), {0}, {}},
      {"gpp", "JT55IF_gpidlmx", tpx(kX), {0}, {}},
      {"gpp", "JT55IF_gpidlhx", tpx(kX), {0}, {}},
      {"gpp", "JT55IF_gpidlsx", tpx(kX), {0}, {}},
      {"gpp",
       "JT55IF_gpidlmw",
       [](const double*) {
         // Pure water has no composition argument, so there are only two derivatives to check, by
         // temperature and by pressure.
         return std::vector<Arg>{R(60.0), R(2.5)};
       },
       {0},
       {}},
      {"gpp",
       "JT55IF_gpidlhw",
       [](const double*) {
         return std::vector<Arg>{R(60.0), R(2.5)};
       },
       {0},
       {}},
      {"gpp",
       "JT55IF_gpidlsw",
       [](const double*) {
         return std::vector<Arg>{R(60.0), R(2.5)};
       },
       {0},
       {}},
      {"gpp", "JT55IF_gpi0wx", [](const double*) { return std::vector<Arg>{A(kX)}; }, {0}, {}},
      {"QVPropMod",
       "JT55IF_gppvmx",
       [](const double* id) {
         // An identifier is passed as a real, so its kind does not exempt it from perturbation; it
         // has to be listed in `fixed`, here as argument 2.
         return std::vector<Arg>{R(65.0), R(3.0), R(id[kLiquid])};
       },
       {0},
       {2}},
      {"QVPropMod",
       "JT55IF_gppvex",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(3.0), A(kY), R(id[kLiquid])};
       },
       {0},
       {3}},
      {"QVPropMod",
       "JT55IF_gppvsx",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(3.0), A(kY), R(id[kLiquid])};
       },
       {0},
       {3}},
      {"QVPropMod",
       "JT55IF_gppldx",
       [](const double* id) {
         // The liquid number is an integer argument, which the kind test in CheckDerivatives
         // already leaves unperturbed, so only the identifier is listed.
         return std::vector<Arg>{R(65.0), R(id[kLiquid]), I(1)};
       },
       {0},
       {1}},
      {"QVPropMod",
       "JT55IF_gpplex",
       [](const double* id) {
         // The identifier is argument 2 although four elements come before it, the temperature and
         // three fractions.
         return std::vector<Arg>{R(65.0), A(kX), R(id[kLiquid]), I(1)};
       },
       {0},
       {2}},
      {"QVPropMod",
       "JT55IF_gpplsx",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), A(kX), R(id[kLiquid])};
       },
       {0},
       {2}},
      {"QVPropMod",
       "JT55IF_gppwdx",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(id[kLiquid])};
       },
       {0},
       {1}},
      {"QVPropMod",
       "JT55IF_gppwex",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(id[kLiquid])};
       },
       {0},
       {1}},
      {"QVPropMod",
       "JT55IF_gppwsx",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(id[kLiquid])};
       },
       {0},
       {1}},
      {"QVPropMod",
       "JT55IF_gpp0wx",
       [](const double* id) {
         return std::vector<Arg>{A(kX), R(id[kLiquid])};
       },
       {0},
       {1}},
      // K-values.
      {"gpp",
       "JT55IF_gpid0kx",
       [](const double*) {
         return std::vector<Arg>{R(60.0), R(2.5), A(kX), A(kY)};
       },
       {3},
       {}},
      {"gpp",
       "JT55IF_gpikvw",
       [](const double*) {
         // Two scalar outputs against 1 + 1 + 3 + 3 = 8 input elements give 16 derivatives.
         return std::vector<Arg>{R(60.0), R(2.5), A(kX), A(kY)};
       },
       {0, 0},
       {}},
      {"gpp", "JT55IF_gpiklw", tpx(kX), {0}, {}},
      {"gpp",
       "JT55IF_gpidkll",
       [](const double*) {
         return std::vector<Arg>{R(60.0), R(2.5), A(kX), A(kX2)};
       },
       {3},
       {}},
      {"gpp",
       "JT55IF_gpipkvl",
       [](const double*) {
         // The polymer arguments are not listed as fixed, so they are perturbed like the rest, and
         // their derivatives are compared with differences instead of being required to be exactly
         // 0. The two-element array brings the inputs to 12 elements.
         return std::vector<Arg>{R(60.0), R(2.5), A(kX), R(0.1), A({1.0, 2.0}), R(0.3), A(kY)};
       },
       {3},
       {}},
      {"QVPropMod",
       "JT55IF_gpp0kx",
       [](const double* id) {
         // Liquid 2 of the three-phase set is the one fitted at kX2.
         return std::vector<Arg>{R(65.0), R(3.0), R(id[kFlash3]), I(2)};
       },
       {3},
       {2}},
      {"QVPropMod",
       "JT55IF_gpp0kw",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(3.0), R(id[kFlash2W])};
       },
       {0},
       {2}},
      {"QVPropMod",
       "JT55IF_gppklw",
       [](const double* id) {
         // The set must come from the fit of a liquid with free water: this routine fails on a set
         // that lacks that part, such as the three-phase one.
         return std::vector<Arg>{R(65.0), R(id[kLwe])};
       },
       {0},
       {1}},
      {"QVPropMod",
       "JT55IF_gppkll",
       [](const double* id) {
         return std::vector<Arg>{R(65.0), R(id[kLle])};
       },
       {3},
       {1}},
      // Phase factor, on both sides of each axis and inside.
      {"QVPropMod",
       "JT55IF_spphasef",
       [](const double*) {
         // The points lie at least 0.1 from either axis and the step is 1e-6, so no difference
         // straddles an axis, where the slope may change.
         return std::vector<Arg>{R(0.3), R(0.2)};
       },
       {0},
       {}},
      {"QVPropMod",
       "JT55IF_spphasef",
       [](const double*) {
         return std::vector<Arg>{R(-0.3), R(0.5)};
       },
       {0},
       {}},
      {"QVPropMod",
       "JT55IF_spphasef",
       [](const double*) {
         return std::vector<Arg>{R(0.7), R(-0.1)};
       },
       {0},
       {}},
      // Efficiency residuals: rigorous arrays, then the local scalar forms.
      {"QVPropMod",
       "JT55IF_spykxD",
       [](const double*) {
         // The efficiencies differ between components, so a derivative entry stored under the
         // wrong component would show.
         return std::vector<Arg>{A(kY), A(kX), A({0.9, 1.0, 0.8}), R(0.05), R(60.0), R(2.5)};
       },
       {3},
       {}},
      {"QVPropMod",
       "JT55IF_spykx_murphreeD",
       [](const double*) {
         // The Murphree form takes the entering vapour as a further array, after the lock and
         // before temperature and pressure.
         return std::vector<Arg>{A(kY), A(kX), A({0.9, 1.0, 0.8}), R(0.05), A({0.3, 0.3, 0.4}), R(60.0), R(2.5)};
       },
       {3},
       {}},
      {"QVPropMod",
       "JT55IF_spykxw",
       [](const double*) {
         // The free-water form has no lock argument, so temperature follows the efficiencies
         // directly.
         return std::vector<Arg>{A(kY), A(kX), A({0.9, 1.0, 0.8}), R(60.0), R(2.5)};
       },
       {3},
       {}},
      {"QVPropMod",
       "JT55IF_spykx_murphreew",
       [](const double*) {
         return std::vector<Arg>{A(kY), A(kX), A({0.9, 1.0, 0.8}), A({0.3, 0.3, 0.4}), R(60.0), R(2.5)};
       },
       {3},
       {}},
      {"QVPropMod",
       "JT55IF_spykxl",
       [](const double* id) {
         // The local form works on one component's scalars and finds the component by name. The
         // list spells it n-Hexane, so this run succeeds only if case is ignored.
         return std::vector<Arg>{R(0.3), R(0.2), R(0.9), R(0.05), R(65.0), R(3.0), S("n-hexane"), R(id[kFlash3]), I(2)};
       },
       {0},
       {6, 7, 8}},
      {"QVPropMod",
       "JT55IF_spykx_murphreel",
       [](const double* id) {
         // The entering vapour fraction at position 4 shifts the name, identifier and liquid
         // number to 7, 8 and 9.
         return std::vector<Arg>{R(0.3),  R(0.2), R(0.9),       R(0.05),        R(0.25),
                                 R(65.0), R(3.0), S("ETHANOL"), R(id[kFlash3]), I(1)};
       },
       {0},
       {7, 8, 9}},
  };
}

TEST(RoutineDerivatives, AgreeWithCentralDifferences) {
  rt::Module gpp("gpp"), mod("QVPropMod");
  // The list is set before the fits and held to the end of the test, because fits and evaluators
  // alike take their compositions in its order.
  rt::List list(kNames);
  // The order must follow the enum Set, since the table picks its identifiers by those constants.
  // The fits are made at 55 and 2, while the local routines are evaluated at 65, and at 3 where
  // they take a pressure.
  rt::Call fits[kSets] = {{mod, "JT55IF_gpllpr", {R(55.0), R(2.0), A(kX)}, {0}},
                          {mod, "JT55IF_gpl3pfkc", rt::Flash3Par(55.0, 2.0, kX, kX2, kY), {0, 0, 0}},
                          {mod, "JT55IF_gpllwe", rt::LwePar(55.0, 2.0, kX), {0}},
                          {mod, "JT55IF_gplllekc", rt::LlePar(55.0, 2.0, kX, kX2), {0, 0, 0}},
                          {mod, "JT55IF_gpl2pw", rt::Flash2WPar(55.0, 2.0, kX, kY), {0}}};
  double id[kSets];
  for (int k = 0; k < kSets; ++k) {
    // A failed fit ends the test here, before the table could read an identifier that was never
    // set.
    ASSERT_EQ(fits[k].Run(), 0) << fits[k].Name();
    // The first output is the identifier; the further outputs of the three-phase and two-liquid
    // fits are locks and are not needed here.
    id[k] = fits[k].Out(0);
  }
  for (const Case& c : Cases()) {
    rt::Call call(std::string(c.module) == "gpp" ? gpp : mod, c.routine, c.inputs(id), c.outputs);
    // A fatal failure inside the check returns from that function only, so the remaining routines
    // are still tested.
    rt::CheckDerivatives(call, c.fixed);
  }
}

}  // namespace
