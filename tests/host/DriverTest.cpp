// The host's driver and the protocol harness, on the small models of
// TestModels.cpp: the host's order, the tree walk (port, array, global), the
// checks of every call, the case errors, Newton and the Jacobian check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/TestModels.h"
#include "orvexp/ModelRecord.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::HostBadFault;
using qvtest::ModelSystem;

// Resets the fault of HOSTBAD whatever a test does.
struct FaultScope {
  explicit FaultScope(HostBadFault fault) { qvtest::g_hostBadFault = fault; }
  ~FaultScope() { qvtest::g_hostBadFault = HostBadFault::None; }
};

TEST(HostDriver, ProtocolHoldsForTheTestModels) {
  // HOSTPAIR on either branch of its conditional equation; HOSTTREE with its
  // default and a larger array, with the global given by the case.
  qvtest::ExpectProtocol("HOSTPAIR", {json::object(), R"({"fix": {"Y": 1.0}, "guess": {"X": 3.0, "Z": 2.0}})"_json,
                                      R"({"set": {"A": -4.5}, "guess": {"X": -2.0}})"_json});
  qvtest::ExpectProtocol("HOSTTREE", {json::object(), R"({"set": {"N": 4}, "globals": {"HOSTGAIN": 0.5}})"_json,
                                      R"({"set": {"N": 0}})"_json});
}

TEST(HostDriver, BuildsTheTreeInTheHostsOrder) {
  ModelSystem s("HOSTTREE", R"({"set": {"N": 3}, "fix": {"V": {"2": 5.0}}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  qvhost::System& system = s.Host();

  // The owner's rows come first, its port's after; columns follow the walk
  // (V before the port's F); the fixed V(2) and the global have none.
  ASSERT_EQ(system.Slots().size(), 2u);
  EXPECT_EQ(system.SlotName(0), "HOSTTREE");
  EXPECT_EQ(system.SlotName(1), "HOSTTREE.P");
  EXPECT_EQ(system.Slots()[0].firstRow, 0);
  EXPECT_EQ(system.Slots()[0].equations, 3);
  EXPECT_EQ(system.Slots()[1].firstRow, 3);
  EXPECT_EQ(system.Slots()[1].firstNonZero, 9);
  EXPECT_EQ(system.Equations(), 4);
  ASSERT_EQ(system.Unknowns(), 3);
  EXPECT_EQ(system.UnknownName(0), "V.1");
  EXPECT_EQ(system.UnknownName(1), "V.3");
  EXPECT_EQ(system.UnknownName(2), "P.F");
  EXPECT_EQ(s.EquationNames(), (std::vector<std::string>{"QV_Eqn1", "QV_Eqn1", "QV_Eqn1", "PORTF"}));
  // Rows and columns as listed: V(i), the global (-1), P.F per row.
  EXPECT_EQ(system.Rows(), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(system.Cols(), (std::vector<int>{0, -1, 2, -1, -1, 2, 1, -1, 2, 2}));
  for (const qvhost::ModelSlot& slot : system.Slots()) {
    EXPECT_EQ(slot.model->Record().firstRow, slot.firstRow);
    EXPECT_EQ(slot.model->Record().rowCapacity, slot.equations);
    EXPECT_EQ(slot.model->Record().nzCapacity, slot.nonZeros);
  }

  // The global's value from the model's statement, the user's wins.
  EXPECT_EQ(s.Value("HOSTGAIN"), 2.0);
  ModelSystem user("HOSTTREE", R"({"globals": {"HOSTGAIN": 0.25}})"_json);
  ASSERT_TRUE(user.Ok()) << user.Error();
  EXPECT_EQ(user.Value("HOSTGAIN"), 0.25);
}

TEST(HostDriver, SolvesWithNewton) {
  struct Case {
    const char* model;
    json setup;
    std::vector<std::pair<std::string, double>> expected;
  };
  const Case cases[] = {
      // X + 1 = 3 gives X = 2 (first branch), Z = 4.
      {"HOSTPAIR", R"({"fix": {"Y": 1.0}})"_json, {{"X", 2.0}, {"Z", 4.0}}},
      // X = -0.5 (second branch): Z = 2X - 1.
      {"HOSTPAIR", R"({"set": {"A": 0.5}, "fix": {"Y": 1.0}})"_json, {{"X", -0.5}, {"Z", -2.0}}},
      // F = 3 (F^2 = 9, the positive root within its bound), V(i) = i * 0.5 * 3.
      {"HOSTTREE",
       R"({"set": {"N": 3}, "globals": {"HOSTGAIN": 0.5}})"_json,
       {{"P.F", 3.0}, {"V.1", 1.5}, {"V.2", 3.0}, {"V.3", 4.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.setup.dump());
    ModelSystem s(c.model, c.setup);
    ASSERT_TRUE(s.Ok()) << s.Error();
    qvhost::NewtonResult result = s.Solve();
    EXPECT_TRUE(result.converged) << result.message;
    EXPECT_EQ(result.stop, qvhost::Stop::kResidual);
    EXPECT_LE(result.residualNorm, qvhost::NewtonOptions().residualTolerance);
    EXPECT_GT(result.iterations, 0);
    EXPECT_LE(result.iterations, 10);
    for (const auto& value : c.expected) EXPECT_NEAR(s.Value(value.first), value.second, 1e-9) << value.first;
  }
}

TEST(HostDriver, NewtonReportsWhatStopsIt) {
  // Not square: Y fixed and X fixed leave two equations for one unknown.
  ModelSystem s("HOSTPAIR", R"({"fix": {"Y": 1.0, "X": 2.0}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  try {
    s.Solve();
    ADD_FAILURE() << "a system that is not square was solved";
  } catch (const qvhost::HostError& error) {
    EXPECT_STREQ(error.what(),
                 "the system is not square: 2 equations, 1 unknowns; it is over-specified: free 1 of the fixed "
                 "variables its equations use (X, Y), each of which, freed, leaves its Jacobian structurally "
                 "nonsingular (shown by a matching on its pattern, not tried)");
  }

  // A failing evaluation stops the solve with the library's message.
  FaultScope fault(HostBadFault::FailWithMessage);
  ModelSystem bad("HOSTBAD");
  ASSERT_TRUE(bad.Ok()) << bad.Error();
  qvhost::NewtonResult result = bad.Solve();
  EXPECT_FALSE(result.converged);
  EXPECT_EQ(result.stop, qvhost::Stop::kEvaluation);
  EXPECT_NE(result.message.find("Residuals of HOSTBAD failed (result -2)"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find("HOSTBAD cannot evaluate"), std::string::npos) << result.message;

  // F^2 = 9 with F bounded above by 2 cannot be met: the step stalls at the
  // bound and the solve says so.
  ModelSystem held("HOSTTREE", R"({"set": {"N": 0}})"_json);
  ASSERT_TRUE(held.Ok()) << held.Error();
  auto* f = dynamic_cast<QV_VarParam*>(held.Find("P.F"));
  ASSERT_NE(f, nullptr);
  JTValue two;
  two.SetReal(2.0);
  ASSERT_EQ(f->UPPER().AssignUser(two), 0);
  qvhost::NewtonResult stalled = held.Solve();
  EXPECT_FALSE(stalled.converged);
  EXPECT_TRUE(stalled.stop == qvhost::Stop::kStalled || stalled.stop == qvhost::Stop::kIterations) << stalled.stop;
  EXPECT_LE(held.Value("P.F"), 2.0);
}

// A step that takes an unknown kept positive (P, bounded below by 1e-30)
// past 0 lands on its bound, where P^(1/4) = C moves by a tiny share of P
// each step: the first try stalls there, and the second, from the start,
// keeps P at a hundredth of its value at least and reaches the root. Where
// that fails too (C < 0: no root), what is reported is one try's: its
// values give its residual norm.
TEST(HostDriver, SecondTryKeepsAPositiveUnknownOffItsBound) {
  ModelSystem root("HOSTROOT");
  ASSERT_TRUE(root.Ok()) << root.Error();
  const qvhost::NewtonResult solved = root.Solve();
  ASSERT_TRUE(solved.converged) << solved.stop << ": " << solved.message;
  EXPECT_NEAR(root.Value("P"), 0.0016, 1e-12);

  ModelSystem none("HOSTROOT", R"({"set": {"C": -0.5}})"_json);
  ASSERT_TRUE(none.Ok()) << none.Error();
  const qvhost::NewtonResult stopped = none.Solve();
  EXPECT_FALSE(stopped.converged);
  qvhost::System& system = none.Host();
  system.Precall();
  const std::vector<double> f = system.Residuals();
  const double norm = qvhost::ScaledResidualNorm(f, system.Rows(), system.Cols(), system.JacobianValues(),
                                                 system.Values(), stopped.rowScales);
  EXPECT_EQ(norm, stopped.residualNorm) << stopped.stop << ": " << stopped.message << " at P " << none.Value("P");
  EXPECT_EQ(stopped.history.back(), stopped.residualNorm);
  system.Postcall();
}

// A procedure whose post-calls fail after the first `passes`, handed to a
// model that calls none.
class FailingPostcall : public QV_ProcedureType {
 public:
  explicit FailingPostcall(int passes) : passes_(passes) {}
  const char* ProcedureName() const override { return "POSTFAIL"; }
  const char* DLLName() const override { return "none"; }
  int Jacobian(double*, int& position) override { return position; }
  int Residuals(double*, int& position) override { return position; }
  int Postcall(bool) override { return ++calls_ > passes_ ? -1 : 0; }

 private:
  int passes_, calls_ = 0;
};

// A post-call that fails after the solve makes it fail: an answer's stop
// becomes the evaluation's, with the post-call's reason; a stop's own
// reason stays, the post-call's after it.
TEST(HostDriver, AFailingPostcallFailsTheSolve) {
  struct Row {
    const char* model;
    json setup;
    double upper;  // P.F's, where below 3
    // The post-calls before the last: an answer's fresh evaluation makes one.
    int passes;
    qvhost::Stop stop;
    const char* first;
  };
  const Row table[] = {
      {"HOSTPAIR", R"({"fix": {"Y": 1.0}})"_json, 0.0, 1, qvhost::Stop::kEvaluation, "the post-call"},
      {"HOSTTREE", R"({"set": {"N": 0}})"_json, 2.0, 0, qvhost::Stop::kStalled, "no step lowers the residuals"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.model);
    ModelSystem s(row.model, row.setup);
    ASSERT_TRUE(s.Ok()) << s.Error();
    if (row.upper != 0.0) {
      JTValue upper;
      upper.SetReal(row.upper);
      ASSERT_EQ(dynamic_cast<QV_VarParam*>(s.Find("P.F"))->UPPER().AssignUser(upper), 0);
    }
    FailingPostcall postcall(row.passes);
    auto& procedures = s.Host().Slots()[0].model->Record().procedures;
    procedures.push_back(QV_ProcedureSlot{&postcall});
    const qvhost::NewtonResult r = s.Solve();
    procedures.pop_back();
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.stop, row.stop);
    EXPECT_EQ(r.message.rfind(row.first, 0), 0u) << r.message;
    EXPECT_NE(r.message.find("the post-call notification of POSTFAIL failed"), std::string::npos) << r.message;
  }
}

// Unknowns are the free variables some equation of the current options
// uses; the rest keep their values and are reported unused. A system that
// is still not square names what to fix or to free: the fixed inputs of a
// procedure call count as used.
TEST(HostDriver, CountsTheFreeVariablesTheEquationsUse) {
  const json air = R"({"components": ["Nitrogen", "Oxygen"], "globals": {"GLOBALPROPMODE": "Rigorous"},
                       "fix": {"T": 25.0, "P": 1.0, "Y": {"Nitrogen": 0.79, "Oxygen": 0.21}}})"_json;
  ModelSystem rigorous("PROPS_VAPOR", air);
  ASSERT_TRUE(rigorous.Ok()) << rigorous.Error();
  EXPECT_EQ(rigorous.Host().Equations(), 3);
  EXPECT_EQ(rigorous.Host().Unknowns(), 3);
  EXPECT_EQ(rigorous.Host().Unused(), (std::vector<std::string>{"DSID", "ZMOMC", "SMOMC"}));
  EXPECT_EQ(rigorous.Column(rigorous.Var("DSID")), -1) << "an unused variable has no column";
  EXPECT_EQ(rigorous.Host().SquareProblem(), "");
  const double dsid = rigorous.Value("DSID");
  ASSERT_TRUE(rigorous.Solve().converged);
  EXPECT_EQ(rigorous.Value("DSID"), dsid);
  // The pattern holds only the used columns.
  for (int col : rigorous.Host().Cols()) EXPECT_LT(col, rigorous.Host().Unknowns());

  // The local path fits a parameter set: its identifier DSID is an unknown.
  json local = air;
  local.erase("globals");  // the models default to the local path
  ModelSystem fitted("PROPS_VAPOR", local);
  ASSERT_TRUE(fitted.Ok()) << fitted.Error();
  EXPECT_EQ(fitted.Host().Unused(), (std::vector<std::string>{"ZMOMC", "SMOMC"}));

  json under = air;
  under["fix"].erase("T");
  ModelSystem loose("PROPS_VAPOR", under);
  ASSERT_TRUE(loose.Ok()) << loose.Error();
  EXPECT_EQ(loose.Host().SquareProblem(),
            "the system is not square: 3 equations, 4 unknowns; it is under-specified: fix 1 of its 4 free "
            "variables (T, H, RHO, MW)");

  json over = air;
  over["fix"]["RHO"] = 0.04;
  over["fix"]["H"] = 0.0;
  ModelSystem tight("PROPS_VAPOR", over);
  ASSERT_TRUE(tight.Ok()) << tight.Error();
  EXPECT_EQ(tight.Host().SquareProblem(),
            "the system is not square: 3 equations, 1 unknowns; it is over-specified: free 2 of the fixed "
            "variables its equations use (T, P, Y.Nitrogen, Y.Oxygen, H, RHO), each of them one of 2 that, freed, "
            "leave its Jacobian structurally nonsingular (shown by a matching on its pattern, not tried)");
  EXPECT_THROW(tight.Solve(), qvhost::HostError);
}

// A singular Jacobian is told structural (the pattern alone) from numerical
// (the values at this point), by equation and variable.
TEST(HostDriver, NamesWhatMakesTheJacobianSingular) {
  // The flow equation holds only fixed variables; the temperature equation
  // holds two unknowns.
  ModelSystem structural("FENNIXPRODUCT", R"({"components": ["Water", "Methanol"],
      "fix": {"PROD": {"F": 3600.0, "P": 1.0, "H": -0.1, "V": 0.018, "Z": {"Water": 0.7, "Methanol": 0.3}},
              "EXPORT": {"F": 1.0}}})"_json);
  ASSERT_TRUE(structural.Ok()) << structural.Error();
  qvhost::NewtonResult r = structural.Solve();
  EXPECT_EQ(r.stop, qvhost::Stop::kSingular);
  EXPECT_EQ(r.message,
            "the Jacobian is structurally singular: no unknown appears in QV_Eqn1 (row 0); no equation is left to "
            "determine EXPORT.T");

  // F^2 - 9 at F = 0: the one derivative, 2F, vanishes.
  ModelSystem numerical("HOSTTREE", R"({"set": {"N": 0}, "guess": {"P.F": 0.0}})"_json);
  ASSERT_TRUE(numerical.Ok()) << numerical.Error();
  r = numerical.Solve();
  EXPECT_EQ(r.stop, qvhost::Stop::kSingular);
  EXPECT_EQ(r.message,
            "the Jacobian is numerically singular at this point: every derivative of PORTF (row 0) is zero; every "
            "derivative with respect to P.F is zero; held at bounds: P.F at its lower bound 0.000e+00");
}

// A routine that fails says why, and the host passes it on with the
// model's failure.
TEST(HostDriver, AFailedEvaluationCarriesTheRoutinesReason) {
  ModelSystem s("PROPS_VAPOR", R"({"components": ["Nitrogen", "Oxygn"], "globals": {"GLOBALPROPMODE": "Rigorous"},
                                  "fix": {"T": 25.0, "P": 1.0, "Y": {"Nitrogen": 0.79, "Oxygn": 0.21}}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  qvhost::NewtonResult result = s.Solve();
  EXPECT_EQ(result.stop, qvhost::Stop::kEvaluation);
  EXPECT_TRUE(std::isnan(result.residualNorm));
  EXPECT_NE(result.message.find("Residuals of PROPS_VAPOR failed (result -10): component \"Oxygn\" is not in the "
                                "routines' data; Routine "),
            std::string::npos)
      << result.message;
}

// Faults of a model: each is found and named, by the build or by the
// guarded evaluation the harness runs.
TEST(HostDriver, HarnessFindsProtocolFaults) {
  struct Case {
    HostBadFault fault;
    const char* says;
  };
  const Case cases[] = {
      {HostBadFault::NegativeCount, "SetUpEquations of HOSTBAD failed (result -3)"},
      {HostBadFault::WritePastRows, "Residuals of HOSTBAD wrote outside the host's array"},
      {HostBadFault::FailWithMessage, "Residuals of HOSTBAD failed (result -2): HOSTBAD cannot evaluate"},
      {HostBadFault::PatternShort, "JacPattern of HOSTBAD listed 3 non-zeros; SetUpEquations counted 4"},
      {HostBadFault::WrongDerivative, "row 0 \"ONE\": d/d Y is 2, central differences give "},
      {HostBadFault::IgnoresGroup, "Residuals of HOSTBAD group 1 wrote entries {0, 1}, not {0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    FaultScope fault(c.fault);
    ::testing::AssertionResult result = qvtest::ProtocolHolds("HOSTBAD", json::object());
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(c.says), std::string::npos) << result.message();
  }
  EXPECT_TRUE(qvtest::ProtocolHolds("HOSTBAD", json::object()));
}

// Assignments that change a value in every round never settle: the host
// stops after its rounds and names the value.
TEST(HostDriver, AssignmentsThatNeverSettleAreNamed) {
  FaultScope fault(HostBadFault::NeverSettles);
  ModelSystem s("HOSTBAD");
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(s.Error(), "the assignments do not settle in 12 rounds: X still changes");
}

// The guard entries around the array show a write past its end.
TEST(HostDriver, AWritePastTheArrayLandsInTheGuard) {
  FaultScope fault(HostBadFault::WritePastRows);
  ModelSystem s("HOSTBAD");
  ASSERT_TRUE(s.Ok()) << s.Error();
  qvhost::GuardedCall call = s.Host().CallResiduals(0, 0);
  EXPECT_EQ(call.result, 2);
  EXPECT_EQ(call.guardWrites, 1);
  EXPECT_EQ(call.WrittenEntries(), (std::vector<int>{0, 1}));
}

TEST(HostDriver, CaseErrorsNameTheirPlace) {
  struct Case {
    const char* model;
    const char* setup;
    const char* says;
  };
  const Case cases[] = {
      {"NOSUCHMODEL", "{}", "case: model: unknown model NOSUCHMODEL (qvhost list names the models)"},
      {"../HOSTPAIR", "{}",
       "case: model: unknown model ../HOSTPAIR; did you mean HOSTPAIR? (qvhost list names the models)"},
      {"HOSTPAIR", R"({"fixx": {}})", "case: unknown key \"fixx\"; did you mean fix?"},
      {"HOSTPAIR", R"({"fix": {"W": 1.0}})", "case: fix.W: no such variable; did you mean X, Y or Z?"},
      {"HOSTPAIR", R"({"set": {"B": 1.0}})", "case: set.B: no such property; did you mean A?"},
      {"HOSTPAIR", R"({"fix": {"A": 1.0}})", "case: fix.A: is a setting, not a variable: give it under set"},
      {"HOSTPAIR", R"({"set": {"X": 1.0}})", "case: set.X: is a variable: give its value under fix or guess"},
      {"HOSTPAIR", R"({"set": {"A": "many"}})", "case: set.A: a value of the wrong kind: a number expected"},
      {"HOSTPAIR", R"({"fix": {"X": "two"}})", "case: fix.X: needs a number"},
      {"HOSTPAIR", R"({"fix": {"X": {"a": 1}}})", "case: fix.X: takes a value, not an object"},
      {"HOSTPAIR", R"({"fix": {"Y": 1}, "guess": {"Y": 2}})", "case: guess.Y: is fixed: give its value under fix"},
      {"HOSTTREE", R"({"set": {"N": 2.5}})", "case: set.N: a value of the wrong kind: an integer expected"},
      {"HOSTTREE", R"({"fix": {"V": {"3": 1.0}}})", "case: fix.V.3: no such variable (V has the elements 1, 2)"},
      {"HOSTTREE", R"({"fix": {"V": 1.0}})", "case: fix.V: holds several values: give them as an object"},
      {"HOSTTREE", R"({"fix": {"P.F": -1.0}})", "case: fix.P.F: -1 lies outside the bounds [0, 1e+37]"},
      {"HOSTTREE", R"({"globals": {"NOGLOBAL": 1}})",
       "case: globals.NOGLOBAL: no such global parameter (the models' globals are HOSTGAIN)"},
      {"HOSTTREE", R"({"set": {"COMPONENTS": "L9"}})", "case: set.COMPONENTS: no component list L9"},
      {"HOSTTREE", R"({"components": ["A", "a"]})", "case: components: a is given twice"},
      {"HOSTTREE", R"({"components": ["A"], "component_lists": {"L1": ["A", "B"]}})",
       "case: component_lists.L1: unknown component B"},
      {"HOSTTREE", R"({"component_lists": {"L1": ["A"]}})", "case: component_lists: needs components"},
      {"HOSTTREE", R"({"set": [1, 2]})", "case: set: needs an object"},
      {"SIGNALSELECTOR", R"({"set": {"NSIGNAL": 2000000}})",
       "case: set.NSIGNAL: asks for 2000000: the sizes of a case (the largest integer and the longest list of each "
       "setting, its components, component lists and their members, and its structures) total 2000000, past the "
       "limit of 10000 a case may create"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    ModelSystem s(c.model, json::parse(c.setup));
    EXPECT_EQ(s.Error(), c.says);
  }
  // The size budget: at its limit the case is made, one past it refused.
  ModelSystem within("SIGNALSELECTOR", R"({"set": {"NSIGNAL": 1000}})"_json);
  EXPECT_TRUE(within.Ok()) << within.Error();
  ModelSystem past("SIGNALSELECTOR", R"({"set": {"NSIGNAL": 10001}})"_json);
  EXPECT_EQ(past.Error().find("case: set.NSIGNAL: asks for 10001: "), 0u) << past.Error();
}

TEST(HostDriver, ComponentListsReachThePorts) {
  ModelSystem s("HOSTTREE", R"({"components": ["A", "B", "C"], "component_options": {"SEGMENTS": ["S1"]},
                               "component_lists": {"L1": ["B"]}, "set": {"P.COMPONENTS": "L1"}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  auto* model = dynamic_cast<QV_COMPONENTLISTNAME*>(s.Find("COMPONENTS"));
  auto* port = dynamic_cast<QV_COMPONENTLISTNAME*>(s.Find("P.COMPONENTS"));
  ASSERT_NE(model, nullptr);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(model->v().SetSize(), 3);
  EXPECT_EQ(port->v().SetSize(), 1);
  EXPECT_STREQ(port->v().String(0), "B");
  EXPECT_EQ(model->OptionArray()("SEGMENTS").v().SetSize(), 1);
}

TEST(HostDriver, JacobianCheckComparesEveryEntry) {
  ModelSystem s("HOSTTREE", R"({"set": {"N": 2}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const std::vector<double> before = s.Host().Values();
  qvhost::JacobianCheck check = s.CheckJacobian();
  EXPECT_TRUE(check.passed);
  EXPECT_LT(check.worstError, 1e-8);
  ASSERT_EQ(check.rows.size(), 3u);
  EXPECT_EQ(check.rows[2].name, "PORTF");
  EXPECT_EQ(s.Host().UnknownName(check.rows[2].worstColumn), "P.F");
  EXPECT_NEAR(check.rows[2].analytic, 2.0, 1e-12);  // 2F at F = 1
  EXPECT_EQ(s.Host().Values(), before);             // the start point is restored

  FaultScope fault(HostBadFault::WrongDerivative);
  ModelSystem bad("HOSTBAD");
  ASSERT_TRUE(bad.Ok()) << bad.Error();
  qvhost::JacobianCheck failed = bad.CheckJacobian();
  EXPECT_FALSE(failed.passed);
  EXPECT_FALSE(failed.rows[0].passed);
  EXPECT_TRUE(failed.rows[1].passed);
  EXPECT_NEAR(failed.rows[0].worstError, 0.5, 1e-5);
  EXPECT_GT(failed.rows[0].worstError, 1e3 * failed.rows[0].allowance);
  EXPECT_EQ(failed.worstRow, 0);
}

// After the solve the system evaluates again at the solution; the untaken
// branch of the conditional equation reads as zeros.
TEST(HostDriver, EvaluatesAgainAfterTheSolve) {
  ModelSystem s("HOSTPAIR", R"({"fix": {"Y": 1.0}})"_json);
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(s.Solve().converged);
  std::vector<double> residuals = s.Residuals();
  ASSERT_EQ(residuals.size(), 2u);
  EXPECT_NEAR(residuals[0], 0.0, 1e-12);
  EXPECT_NEAR(residuals[1], 0.0, 1e-12);
  std::vector<ModelSystem::Entry> entries = s.JacobianEntries();
  // d SUM/dX, then both branches' Z and X: the taken one's values, zeros.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].column, "X");
  EXPECT_EQ(entries[1].column, "Z");
  EXPECT_EQ(entries[2].value, -4.0);  // -2X at X = 2
  EXPECT_EQ(entries[3].value, 0.0);
  EXPECT_EQ(entries[4].value, 0.0);
}

}  // namespace
