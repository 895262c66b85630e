// The configuration models, the reaction-model interface and the container,
// built by the host with a configuration in place: total activities by
// Newton and entry by entry, the interface's defaults, the container's
// array of configuration models, and the checked way readers reach it.
#include <cmath>

#include "Fixture.h"
#include "support/Harness.h"

namespace rxncfgtest {
namespace {

using qvtest::ModelSystem;
using qvtest::When;

const json kComponents = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN"};
// The configuration model's data other than activities.
const json kCase = {
    {"components", kComponents},
    {"fix",
     {{"MWS", {{"CARBON-MONOXIDE", 28.01}, {"WATER", 18.015}, {"CARBON-DIOXIDE", 44.01}, {"HYDROGEN", 2.016}}},
      {"BEDVOIDAGE", 0.4},
      {"CATDENSITY", 1200.0}}}};

// Three reactions with no, one and three active classes of activities 2, 0, 5.
const json kActivities = {{"RXNSET", {"R1", "R2", "R3"}},
                          {"RXNACTDEF", {"X", "Y", "Z"}},
                          {"ACTIVEACT", {{"R1", json::array()}, {"R2", {"X"}}, {"R3", {"X", "Y", "Z"}}}},
                          {"RXNACT", {{"X", 2.0}, {"Y", 0.0}, {"Z", 5.0}}}};

// The messages that reached a system while `code` ran, joined.
template <class F>
std::string MessagesOf(ModelSystem& s, F&& code) {
  const std::size_t before = s.Messages().size();
  code();
  const std::vector<std::string> all = s.Messages();
  std::string text;
  for (std::size_t k = before; k < all.size(); ++k) text += all[k] + "\n";
  return text;
}

// A case of `model` over the configuration `values`, with `extra`.
json Over(const char* model, const json& values, const json& extra = kCase) {
  return ConfigurationCase(model, kComponents, values, extra);
}

TEST(ConfigurationModel, TotalActivitiesOfEachReaction) {
  qvtest::ProtocolOptions solved;
  solved.solve = true;
  qvtest::ExpectProtocol(qvtest::kCaseModel, {Over("KORRXNCFGMODEL", kActivities)}, solved);

  ModelSystem s(qvtest::kCaseModel, Over("KORRXNCFGMODEL", kActivities));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(s.EquationNames(), (std::vector<std::string>{"QV_Eqn1", "QV_Eqn1", "QV_Eqn1"}));
  EXPECT_EQ(s.Residuals(), (std::vector<double>{s.Value("TOTALACT.R1") - 1.0, s.Value("TOTALACT.R2") - 2.0,
                                                s.Value("TOTALACT.R3") - 0.0}));
  // Each activity's entry is the product of the others, negated and formed
  // afresh (no division): exact next to a zero activity, -0 where a zero is
  // among the others.
  EXPECT_TRUE(qvtest::RowHolds(s, 0, {{"TOTALACT.R1", 1.0}}));
  EXPECT_TRUE(qvtest::RowHolds(s, 1, {{"TOTALACT.R2", 1.0}, {"-", -1.0}}));
  EXPECT_TRUE(qvtest::RowHolds(s, 2, {{"TOTALACT.R3", 1.0}, {"-", -0.0}, {"-", -10.0}, {"-", -0.0}}));
  const std::vector<double> r3 = s.JacobianRow(2);
  ASSERT_EQ(r3.size(), 4u);
  EXPECT_TRUE(std::signbit(r3[1]) && std::signbit(r3[3]));
  // The model's activities are the configuration's, fixed, by the second
  // copy.
  QV_VarParam& x = s.Var("RXNACT.X");
  EXPECT_EQ(x.Real(), 2.0);
  EXPECT_TRUE(x.IsFixed());
  EXPECT_EQ(x.SourceOrdinal(), 3);

  EXPECT_TRUE(qvtest::Newton(s));
  EXPECT_EQ(s.Value("TOTALACT.R1"), 1.0);
  EXPECT_EQ(s.Value("TOTALACT.R2"), 2.0);
  EXPECT_EQ(s.Value("TOTALACT.R3"), 0.0);
  auto& model = static_cast<QV_KORRXNCFGMODEL&>(s.Model());
  QV_StringSetIter r((*model.IRXNCFG).RXNSET.fv());
  while (r.Next() && std::string(r.fv()) != "R3") {
  }
  EXPECT_EQ(model.Prod121832144(r, -1), 0.0);
  EXPECT_EQ(model.Prod121832144(r, 1), 10.0);
}

// An activity class a reaction names that the configuration does not define
// fails the model's setup with a message naming it.
TEST(ConfigurationModel, UndefinedActivityClassFails) {
  json values = kActivities;
  values["ACTIVEACT"]["R2"] = {"W"};
  ModelSystem s(qvtest::kCaseModel, Over("KORRXNCFGMODEL", values));
  EXPECT_FALSE(s.Ok());
  EXPECT_TRUE(s.HasMessage("activity class \"W\" of reaction R2 (ACTIVEACT) is not in RXNACTDEF of IRXNCFG"))
      << s.Error();
}

// A reference that reaches no configuration (the host holds a structure of
// another class under the name) fails the assignments and the equations
// with the reference's name; nothing stands in for the configuration.
TEST(ConfigurationModel, WithoutAConfigurationFails) {
  FreshHost();
  QV_Host::Instance().AddStructure("IRXNCFG", qv::New<QV_ADSPARAM>(true));
  QV_KORRXNCFGMODEL model(true);
  QV_KORRXNBASEMODEL interface(true);
  for (QV_ModelType* m : {static_cast<QV_ModelType*>(&model), static_cast<QV_ModelType*>(&interface)}) {
    long result = 0;
    const FaultsSeen seen = Watch([&] { result = m->ExecuteAssignments(0, 0); });
    EXPECT_LT(result, 0);
    EXPECT_NE(seen.text.find("IRXNCFG reaches no reaction configuration"), std::string::npos) << seen.text;
  }
  int count = 0;
  const FaultsSeen seen = Watch([&] { count = model.SetUpEquations(); });
  EXPECT_LT(count, 0);
  EXPECT_EQ(seen.count, 1) << seen.text;
  QV_Host::Instance().Reset();
}

TEST(ReactionModelInterface, DefaultsOverPhasesAndReactions) {
  const json phases = {{"RXNSET", {"R1", "R2"}},
                       {"RXNPARAM", {{"R1", {{"PHASE", "Vapor"}}}, {"R2", {{"PHASE", "Liquid"}}}}}};
  ModelSystem s(qvtest::kCaseModel, Over("KORRXNBASEMODEL", phases, json::object()), When::Later);
  ASSERT_TRUE(s.Ok()) << s.Error();
  for (const std::string p : {"Vapor", "Liquid"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(s.Value("Z." + p + ",WATER"), 0.25);
    EXPECT_EQ(s.Value("Z." + p + ",HYDROGEN"), 0.25);
    EXPECT_EQ(s.Value("HOLDUP." + p), 0.0);
    EXPECT_EQ(s.Value("CATEFF." + p), 1.0);
    EXPECT_TRUE(s.Var("CATEFF." + p).IsFixed());
    EXPECT_NE(s.Find("RHO." + p), nullptr);
    EXPECT_NE(s.Find("COMPRATE." + p + ",WATER"), nullptr);
  }
  for (const std::string r : {"R1", "R2"}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.Value("KREV." + r), 0.0);
    EXPECT_EQ(s.Value("DRVFORCETERMREV." + r), 0.0);
    EXPECT_NE(s.Find("RATE." + r), nullptr);
  }

  // No components: no compositions.
  ModelSystem none(qvtest::kCaseModel,
                   ConfigurationCase("KORRXNBASEMODEL", {}, phases, {{"components", json::array()}}), When::Later);
  ASSERT_TRUE(none.Ok()) << none.Error();
  auto& empty = static_cast<QV_KORRXNBASEMODEL&>(none.Model());
  EXPECT_EQ(empty.Z.ElementCount(), 0);
  EXPECT_EQ(empty.HOLDUP.ElementCount(), 2);
}

// The container holds IMAXCFGS configuration models, base ones by default.
// Readers reach element ICFG through a kind check: a base model where a
// configuration model is needed, or an ICFG outside the array, is a fault
// that names it, never a cast of the wrong object.
TEST(Container, ConfigurationModelsAndTheirReaders) {
  ModelSystem s(qvtest::kCaseModel, Over("KORRXNCONTAINER", kActivities, {{"set", {{"IMAXCFGS", 3}}}}), When::Later);
  ASSERT_TRUE(s.Ok()) << s.Error();
  auto& container = static_cast<QV_KORRXNCONTAINER&>(s.Model());
  EXPECT_STREQ(container.QV_IRXNCFGMODEL_SET1.fv().ToText(), "{1, 2, 3}");
  auto* defaults = dynamic_cast<QV_BASE_I*>(container.IRXNCFGMODEL.VirtualLink());
  ASSERT_NE(defaults, nullptr);
  ASSERT_EQ(defaults->ElementCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(defaults->ElementAt(i)->QV_DefaultDESCRIPTION(), "Model KORRXNBASECFGMODEL");
  EXPECT_TRUE(container.IRXNMODEL.VirtualLink()->ContainerDerivesFrom("Model KORRXNBASEMODEL"));

  QV_KORRXNBASEMODEL reader(true);
  const qv::rxn::Asker asker{reader};
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> irxncfgmodel;
  irxncfgmodel.SetExternalLink(defaults);
  struct Row {
    int icfg;
    bool configuration;   // ask for a configuration model, else a base one
    const char* message;  // null: found
  };
  auto check = [&](ModelSystem& s, const Row& r) {
    SCOPED_TRACE(std::to_string(r.icfg) + (r.configuration ? " configuration" : " base"));
    const void* found = nullptr;
    const long faults = qv::FaultCount();
    const std::string said = MessagesOf(s, [&] {
      found =
          r.configuration
              ? static_cast<const void*>(qv::rxn::ConfigurationModel<QV_KORRXNCFGMODEL>(irxncfgmodel, r.icfg, asker))
              : qv::rxn::ConfigurationModel<QV_KORRXNBASECFGMODEL>(irxncfgmodel, r.icfg, asker);
    });
    if (r.message == nullptr) {
      EXPECT_NE(found, nullptr);
      EXPECT_EQ(qv::FaultCount(), faults) << said;
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(qv::FaultCount(), faults + 1);
      EXPECT_NE(said.find(r.message), std::string::npos) << said;
    }
  };
  const Row onDefaults[] = {
      {2, false, nullptr},
      {2, true, "IRXNCFGMODEL(2) is a Model KORRXNBASECFGMODEL, where a Model KORRXNCFGMODEL is needed"},
      {0, false, "ICFG is 0, which is not an index of IRXNCFGMODEL (3 configuration models)"},
      {4, true, "ICFG is 4, which is not an index of IRXNCFGMODEL (3 configuration models)"},
  };
  for (const Row& r : onDefaults) check(s, r);

  // A working reactor chooses configuration models, the host making their
  // array: both kinds of reader find them.
  ModelSystem working(qvtest::kCaseModel,
                      Over("KORRXNCONTAINER", kActivities,
                           {{"set", {{"IMAXCFGS", 3}}}, {"choose", {{"IRXNCFGMODEL", "KORRXNCFGMODEL"}}}}),
                      When::Later);
  ASSERT_TRUE(working.Ok()) << working.Error();
  auto& chosenContainer = static_cast<QV_KORRXNCONTAINER&>(working.Model());
  auto* chosen = dynamic_cast<QV_BASE_I*>(chosenContainer.IRXNCFGMODEL.VirtualLink());
  ASSERT_NE(chosen, nullptr);
  ASSERT_EQ(chosen->ElementCount(), 3);
  irxncfgmodel.SetExternalLink(chosen);
  check(working, {3, true, nullptr});
  check(working, {1, false, nullptr});
  auto* first = dynamic_cast<QV_KORRXNCFGMODEL*>(chosen->ElementAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->TOTALACT.ElementCount(), 3);

  // A reference that reaches no array.
  irxncfgmodel.SetExternalLink(&chosenContainer.IMAXCFGS);
  check(working, {1, true, "IRXNCFGMODEL reaches no array of configuration models"});
}

}  // namespace
}  // namespace rxncfgtest
