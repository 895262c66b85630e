// Property registration, naming and the four kinds of reference.
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"

namespace {

using namespace platform_test;

class Middle : public QV_GENERICMODEL {
 public:
  explicit Middle(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    P.AddProperty(this, "P", nullptr, 0, false);  // passes the outer P on
    SUB.AddProperty(this, "SUB", "Sub-model", 0, false);
  }
  External P;
  Inner SUB{true};
};

class Outer : public QV_GENERICMODEL {
 public:
  explicit Outer(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    T.AddProperty(this, "T", "Temperature", 0, false);
    P.AddProperty(this, "P", "Pressure", 0, false);
    MID.AddProperty(this, "MID", nullptr, 0, false);
    PROD.AddProperty(this, "PROD", nullptr, 8, false);
  }
  QV_REALVARIABLE T{true};
  QV_REALVARIABLE P{true};
  Middle MID{true};
  Port PROD{true};
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_Host::Instance().Reset();
    QV_Host::Instance().AddList("MAIN")->SetComponents(QV_StrSetValue("Water\"Methanol\""));
  }
  void TearDown() override { QV_Host::Instance().Reset(); }
};

TEST_F(RegistryTest, RegistrationOrderLookupAndNames) {
  Outer top;
  ASSERT_EQ(top.PropertyCount(), 5);
  const char* expected[] = {"COMPONENTS", "T", "P", "MID", "PROD"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(top.PropertyAt(i)->Name(), expected[i]);
  EXPECT_EQ(top.PropertyAt(5), nullptr);
  EXPECT_EQ(top.FindProperty("t"), &top.T);  // without regard to case
  EXPECT_EQ(top.FindProperty("X"), nullptr);
  // Leaves hold nothing of the tree: the list's name and the variables, not
  // the sub-model, the port or a reference.
  const bool leaf[] = {true, true, true, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(top.PropertyIsLeaf(i), leaf[i]) << expected[i];
  EXPECT_FALSE(top.PropertyIsLeaf(5));
  EXPECT_FALSE(top.MID.PropertyIsLeaf(1));  // P, an external reference
  EXPECT_STREQ(top.T.Description(), "Temperature");
  EXPECT_EQ(top.PROD.Direction(), 8);
  EXPECT_EQ(top.T.Owner(), &top);
  EXPECT_TRUE(top.IsTopObject());

  EXPECT_STREQ(top.T.FullName(), "T");
  EXPECT_STREQ(top.PROD.F.FullName(), "PROD.F");
  EXPECT_STREQ(top.MID.SUB.H.FullName(), "MID.SUB.H");
  EXPECT_STREQ(top.T.SPEC().FullName(), "T.SPEC");
  top.PROD.SetDims();
  EXPECT_STREQ(top.PROD.Z("Water").Name(), "Z(Water)");
  EXPECT_STREQ(top.PROD.Z("Water").FullName(), "PROD.Z(Water)");

  Inner unregistered(false);
  EXPECT_EQ(unregistered.PropertyCount(), 0);
  EXPECT_STREQ(unregistered.H.Name(), "");

  // Renamed longer, shorter, from its own name and to none: the name is
  // kept where the object keeps its texts, and the description stays.
  const char* const names[] = {"TEMPERATURE_OF_THE_FEED", "T2", "", nullptr, "T"};
  for (const char* name : names) {
    top.T.SetOwnerAndName(&top, name);
    EXPECT_STREQ(top.T.Name(), name != nullptr ? name : "");
    EXPECT_STREQ(top.T.Description(), "Temperature");
    top.T.SetOwnerAndName(&top, top.T.Name());
    EXPECT_STREQ(top.T.FullName(), name != nullptr ? name : "");
  }
  // Attributes share the record of their common name until one changes it.
  top.P.SPEC().SetDescription("Specification");
  EXPECT_STREQ(top.P.SPEC().Description(), "Specification");
  EXPECT_STREQ(top.P.LOWER().Description(), "");
  top.P.UPPER().SetOwnerAndName(&top.P, "HIGHEST");
  EXPECT_STREQ(top.P.UPPER().Name(), "HIGHEST");
  EXPECT_STREQ(top.T.UPPER().Name(), "UPPER");
  EXPECT_STREQ(top.T.UPPER().FullName(), "T.UPPER");
  EXPECT_STREQ(top.P.VALID().FullName(), "P.VALID");
  QV_REALVARIABLE copy(top.T);
  EXPECT_STREQ(copy.Name(), "T");
  EXPECT_STREQ(copy.Description(), "Temperature");
  EXPECT_EQ(copy.Owner(), nullptr);
}

TEST_F(RegistryTest, ExternalsBindByNameUpTheOwnerChain) {
  Outer top;
  // T: not in MID, found two levels up.
  EXPECT_EQ(top.MID.SUB.T.ExternalLink(), &top.T);
  // P: MID has its own external P, which is followed to the outer P.
  EXPECT_EQ(top.MID.SUB.P.ExternalLink(), &top.P);
  EXPECT_EQ(top.MID.P.ExternalLink(), &top.P);
  EXPECT_TRUE(top.MID.SUB.T.IsReference());

  // Explicit links win; null resolves by name again.
  QV_REALVARIABLE other;
  top.MID.SUB.T.SetExternalLink(&other);
  EXPECT_EQ(top.MID.SUB.T.ExternalLink(), &other);
  top.MID.SUB.T.SetExternalLink(nullptr);
  EXPECT_EQ(top.MID.SUB.T.ExternalLink(), &top.T);

  // Nothing of that name above: no link, and none cached.
  Inner lone;
  EXPECT_EQ(lone.T.ExternalLink(), nullptr);
}

// Sub-models in an array keyed by names (reactions, say) over a real T and
// a text MODE.
class Keyed : public QV_GENERICMODEL {
 public:
  explicit Keyed(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    T.AddProperty(this, "T", "Temperature", 0, false);
    MODE.AddProperty(this, "MODE", nullptr, 0, false);
    NAMES.AddProperty(this, "NAMES", nullptr, 0, false);
    ITEMS.AddProperty(this, "ITEMS", nullptr, 0, false);
  }
  void SetDims() override {
    ITEMS.SetDim(NAMES);
    QV_GENERICMODEL::SetDims();
  }
  QV_REALVARIABLE T{true};
  QV_STRINGPARAMETER MODE{true};
  QV_STRINGSET NAMES{true};
  ArrayS<Typed> ITEMS;
};

// An element named after a property above is no property: the reaction "T"
// does not stand for the temperature. A link to an object of another kind
// than the reference's class is refused, with a message.
TEST_F(RegistryTest, ExternalsPassOverArrayIndicesAndRefuseAnotherKind) {
  Keyed top;
  JTValue names;
  names.SetEmptySet(true);
  names += "T";
  names += "MODE";
  ASSERT_EQ(top.NAMES.AssignUser(names), 0);
  top.SetDims();
  EXPECT_EQ(top.ITEMS("T").T.ExternalLink(), &top.T);
  EXPECT_EQ(top.ITEMS("MODE").T.ExternalLink(), &top.T);

  const int before = QV_Host::Instance().MessageCount();
  EXPECT_EQ(top.ITEMS("T").MODE.ExternalLink(), nullptr);
  ASSERT_EQ(QV_Host::Instance().MessageCount(), before + 1);
  EXPECT_STREQ(QV_Host::Instance().MessageAt(before),
               "External reference ITEMS(T).MODE finds MODE, which is not a RealVariable");
  // Refused once: asking again says nothing more.
  EXPECT_EQ(top.ITEMS("T").MODE.ExternalLink(), nullptr);
  EXPECT_EQ(QV_Host::Instance().MessageCount(), before + 1);
}

class ReferringModel : public QV_GENERICMODEL {
 public:
  explicit ReferringModel(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    GLOBALPROPMODE.AddProperty(this, "GLOBALPROPMODE", "Global property mode", 0, false);
  }
  QV_STRINGPARAMETER& Mode() { return *static_cast<QV_STRINGPARAMETER*>(GLOBALPROPMODE.GlobalLink()); }
  Global<QV_STRINGPARAMETER> GLOBALPROPMODE;
};

TEST_F(RegistryTest, GlobalsAreMadeOnceAndSharedThroughTheHost) {
  Global<QV_STRINGPARAMETER>::made = 0;
  ReferringModel a;
  ReferringModel b;
  QV_Value local("Local", 0u, 1, 1);
  a.Mode().Assign(&local);
  EXPECT_STREQ(b.Mode().v(), "Local");
  EXPECT_EQ(Global<QV_STRINGPARAMETER>::made, 1);
  EXPECT_EQ(QV_Host::Instance().GlobalCount(), 1);
  QV_Containable* global = QV_Host::Instance().FindGlobal("globalpropmode");
  ASSERT_NE(global, nullptr);
  EXPECT_STREQ(global->Name(), "GLOBALPROPMODE");

  // After a reset the host has none: the link is made afresh, not left dangling.
  QV_Host::Instance().Reset();
  EXPECT_STREQ(a.Mode().v(), "");
  EXPECT_EQ(Global<QV_STRINGPARAMETER>::made, 2);

  Global<QV_STRINGPARAMETER> unregistered;
  EXPECT_EQ(unregistered.GlobalLink(), nullptr);
}

class Container : public QV_GENERICMODEL {
 public:
  explicit Container(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    T.AddProperty(this, "T", nullptr, 0, false);
    IMODEL.AddProperty(this, "IMODEL", nullptr, 0, false);
  }
  QV_REALVARIABLE T{true};
  Virtual<Inner> IMODEL;
};

TEST_F(RegistryTest, VirtualHoldersOwnTheirDefaultInstance) {
  long start = orvexp::LiveBlocks();
  {
    Container box;
    EXPECT_TRUE(box.IMODEL.IsInitialized());  // a string parameter, initialised at once
    EXPECT_EQ(orvexp::LiveBlocks(), start);   // nothing made before first use
    Inner& inner = *box.IMODEL;
    EXPECT_EQ(&*box.IMODEL, &inner);
    EXPECT_STREQ(inner.Name(), "IMODEL");
    EXPECT_EQ(inner.Owner(), &box);
    EXPECT_STREQ(inner.H.FullName(), "IMODEL.H");
    EXPECT_EQ(inner.T.ExternalLink(), &box.T);  // the instance stands where the holder stands

    // Linking another instance releases the default one.
    Inner* chosen = new Inner(true);
    box.IMODEL.SetVirtualLink(chosen, true);
    EXPECT_EQ(box.IMODEL.VirtualLink(), chosen);
  }
  EXPECT_EQ(orvexp::LiveBlocks(), start);
}

class Config : public QV_GENERICSTRUCTURE {
 public:
  explicit Config(bool reg = true) : QV_GENERICSTRUCTURE(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICSTRUCTURE::Construct();
    NRXN.AddProperty(this, "NRXN", nullptr, 0, false);
  }
  static const char* QV_ContainerId() { return "Structure CONFIG"; }
  bool ContainerDerivesFrom(const char* id) const override {
    return qvcompat::StrICmp(id, QV_ContainerId()) == 0 || QV_GENERICSTRUCTURE::ContainerDerivesFrom(id);
  }
  QV_INTEGERPARAMETER NRXN{true};
};

class ConfigRef : public QV_GlobalStructureRefBase {
 public:
  ConfigRef() : QV_GlobalStructureRefBase(nullptr) {}
  QV_ModelType* CreateDummyInstance() override {
    ++made;
    return new Config(true);
  }
  bool CheckCompatibleStructureType(QV_ModelType* candidate) override {
    return candidate->ContainerDerivesFrom(Config::QV_ContainerId());
  }
  int made = 0;
};

class RateModel : public QV_GENERICMODEL {
 public:
  RateModel() : QV_GENERICMODEL(false) {
    QV_GENERICMODEL::Construct();
    IRXNCFG.AddProperty(this, "IRXNCFG", nullptr, 0, false);
  }
  ConfigRef IRXNCFG;
};

TEST_F(RegistryTest, StructureReferencesFollowTheirValue) {
  RateModel model;
  EXPECT_STREQ(model.IRXNCFG.v(), "");
  // Unset: the property's own name, and a dummy when the host has none.
  QV_ModelType* dummy = model.IRXNCFG.Dereference();
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(model.IRXNCFG.made, 1);
  EXPECT_EQ(QV_Host::Instance().FindStructure("IRXNCFG"), dummy);
  EXPECT_STREQ(dummy->Name(), "IRXNCFG");
  EXPECT_EQ(model.IRXNCFG.Dereference(), dummy);
  EXPECT_EQ(model.IRXNCFG.made, 1);

  // The value names another structure the host keeps.
  Config* real = new Config(true);
  QV_Host::Instance().AddStructure("RXN1", real);
  QV_Value name("RXN1", 0u, 1, 8);
  model.IRXNCFG.Assign(&name);
  EXPECT_EQ(model.IRXNCFG.Dereference(), real);

  // A structure of another type is refused, with a message.
  QV_Host::Instance().AddStructure("OTHER", new QV_GENERICSTRUCTURE(true));
  QV_Value other("OTHER", 0u, 1, 9);
  model.IRXNCFG.Assign(&other);
  int before = QV_Host::Instance().MessageCount();
  EXPECT_EQ(model.IRXNCFG.Dereference(), nullptr);
  EXPECT_EQ(QV_Host::Instance().MessageCount(), before + 1);
}

TEST_F(RegistryTest, ContainerIdentifiers) {
  QV_GENERICMODEL model;
  EXPECT_STREQ(model.QV_DefaultDESCRIPTION(), "Model GENERICMODEL");
  EXPECT_TRUE(model.ContainerDerivesFrom("model genericmodel"));
  EXPECT_FALSE(model.ContainerDerivesFrom("Port GENERICPORT"));
  QV_GENERICPORT port;
  EXPECT_TRUE(port.ContainerDerivesFrom("PORT GenericPort"));
  QV_GENERICSTRUCTURE structure;
  EXPECT_STREQ(structure.QV_DefaultDESCRIPTION(), "Structure GENERICSTRUCTURE");
  EXPECT_EQ(structure.PropertyCount(), 0);  // no component list
  EXPECT_EQ(model.FindProperty("COMPONENTS"), &model.ComponentList());
  EXPECT_STREQ(model.ComponentList().Description(), "Component list");
}

}  // namespace
