// External and virtual holders, global-parameter and global-structure
// references.
#include <gtest/gtest.h>

#include <string>

#include "FaultCapture.h"
#include "TestClasses.h"
#include "orvexp/Host.h"
#include "orvexp/Memory.h"

namespace {

// Exercises the holders that stand for an object found or made elsewhere: external references,
// virtual holders, global parameters and global structures. Dereferencing one resolves its target,
// by its registered name or by making a default instance; if that fails, it reports a fault and
// answers a placeholder of the class. Most tests therefore register the holder with an owner and a
// name, dereference it inside Watch, and compare addresses and fault counts. Globals and
// structures live in the single QV_Host, which outlasts a test.
class Holders : public ::testing::Test {
 protected:
  // The refusals are lifted first so that the reset does not run under them. Without the reset, a
  // global or structure made in one test could answer for the same name in another.
  void TearDown() override {
    orvexp::FailAllocations(0, 0);
    QV_Host::Instance().Reset();
  }
};

// Asks both kinds of holder for the name of T through their base classes, as code that does not
// know T would. The holders are not registered, so the name must come from the class alone.
template <class T>
void ExpectHolderNames(const char* expected) {
  QV_External<T> external;
  QV_Virtual<T> holder;
  const QV_ExternalBase& e = external;
  const QV_VirtualBase& v = holder;
  EXPECT_STREQ(e.ExternalTypeName(), expected);
  EXPECT_STREQ(v.VirtualBaseType(), expected);
}

// Types, arrays and multiports name their host root or base; ports, models and
// structures their own identifier.
TEST_F(Holders, NameTheClassTheyHold) {
  // Temperature, pressure and flow answer the id of QV_REALVARIABLE and not one of their own. The
  // expected text is taken from the root class, so these lines do not repeat its spelling.
  ExpectHolderNames<QV_TEMPERATURE>(QV_REALVARIABLE::QV_ContainerId());
  ExpectHolderNames<QV_PRESSURE>(QV_REALVARIABLE::QV_ContainerId());
  ExpectHolderNames<QV_FLOW_MOL_LIQ_REV>(QV_REALVARIABLE::QV_ContainerId());
  ExpectHolderNames<QV_YESNO>(QV_STRINGPARAMETER::QV_ContainerId());
  ExpectHolderNames<QV_FLASHSMOOTHTOL>(QV_REALPARAMETER::QV_ContainerId());
  ExpectHolderNames<QV_TIMESCALERPARAMETER>(QV_REALPARAMETER::QV_ContainerId());
  ExpectHolderNames<QV_INTEGERPARAMETER0>(QV_INTEGERPARAMETER::QV_ContainerId());
  ExpectHolderNames<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>>(QV_Matrix::QV_ContainerId());
  ExpectHolderNames<QV_ARRAY_SI<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER>>(QV_Matrix::QV_ContainerId());
  ExpectHolderNames<QV_ARRAY_S<TestPort, TestPort>>(QV_Matrix::QV_ContainerId());
  ExpectHolderNames<TestMultiport>(QV_MULTIPORT_BaseType::QV_ContainerId());
  ExpectHolderNames<TestPort>("Port TESTPORT");
  // TestCfg derives from TestBaseCfg but answers its own identifier, not its base's.
  ExpectHolderNames<TestCfg>("Structure TESTCFG");
}

// ---- external references ---------------------------------------------------------

TEST_F(Holders, ExternalLinksTheEnclosingModelsPropertyOfItsName) {
  QV_Container outer;
  QV_ENTH_MOL_LIQ hl1(true), hl2(true);
  hl1.AddProperty(&outer, "HL1", nullptr, 0, false);
  hl2.AddProperty(&outer, "HL2", nullptr, 0, false);
  QV_Container inner;
  inner.AddProperty(&outer, "FLASH", nullptr, 0, false);
  // A reference has the same name as its target and sits one level further in. For ref2 the path
  // is from inner to its owner outer, where HL2 is hl2; a search that began in inner would meet
  // the reference itself.
  QV_External<QV_ENTH_MOL_LIQ> ref1, ref2;
  ref1.AddProperty(&inner, "HL1", nullptr, 0, false);
  ref2.AddProperty(&inner, "HL2", nullptr, 0, false);

  FaultsSeen seen = Watch([&] {
    // There is no separate linking call: the first dereference finds the target. Two targets of
    // one class show that the name decides, not the type.
    EXPECT_EQ(&*ref1, &hl1);
    EXPECT_EQ(&*ref2, &hl2);
  });
  EXPECT_EQ(seen.count, 0);
}

// An external with nothing to link reports each dereference and answers with
// the placeholder of its class, which takes writes without harm.
TEST_F(Holders, UnlinkedExternalReportsAndAnswersAPlaceholder) {
  QV_Container owner;
  QV_External<QV_ENTH_MOL_LIQ> ref;
  // The owner holds nothing but the reference and has no enclosing container, so there is no HL2
  // to link.
  ref.AddProperty(&owner, "HL2", nullptr, 0, false);

  QV_ENTH_MOL_LIQ* first = nullptr;
  QV_ENTH_MOL_LIQ* second = nullptr;
  FaultsSeen seen = Watch([&] {
    first = &*ref;
    second = &*ref;
  });
  // A failed search is not remembered as settled: two dereferences give two reports, though both
  // answer the same object.
  EXPECT_EQ(seen.count, 2);
  EXPECT_NE(seen.text.find("HL2"), std::string::npos) << seen.text;
  EXPECT_EQ(first, second);
  // The placeholder is built without registration, so IsInitialized tells it from a real target.
  EXPECT_FALSE(first->IsInitialized());
  first->SetCurrentValue(1.5);

  // This one has neither name nor owner, and still answers the same object as the first: the
  // placeholder belongs to the class, not to the reference.
  QV_External<QV_ENTH_MOL_LIQ> unregistered;
  EXPECT_EQ(Watch([&] { EXPECT_EQ(&*unregistered, first); }).count, 1);
}

// ---- virtual holders ---------------------------------------------------------------

TEST_F(Holders, VirtualGivesAFurtherDefaultInstanceEachTime) {
  QV_Virtual<QV_TEMPERATURE> holder;
  EXPECT_TRUE(holder.IsInitialized());
  QV_TEMPERATURE linked(true);
  // The holder is given a link of its own first, to show below that making default instances
  // leaves it alone.
  holder.SetVirtualLink(&linked, false);

  QV_Type* a = holder.NewDefaultVirtual();
  QV_Type* b = holder.NewDefaultVirtual();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  auto* t = dynamic_cast<QV_TEMPERATURE*>(a);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsInitialized());
  // The value is the default of the temperature class; nothing in the test sets it.
  EXPECT_EQ(t->Real(), 25.0);
  EXPECT_EQ(holder.VirtualLink(), &linked);
  EXPECT_EQ(&*holder, &linked);
  // The holder keeps no hold on these instances, so the caller destroys them.
  a->Destroy();
  b->Destroy();
}

// Ports, models and structures come registered; arrays and multiports from
// their default constructors.
TEST_F(Holders, VirtualDefaultInstancesAreBuiltAsTheirKindAsks) {
  QV_Virtual<TestPort> port;
  QV_Type* p = port.NewDefaultVirtual();
  ASSERT_NE(p, nullptr);
  // F is found only after the port's Construct has run, so the factory must build ports
  // registered.
  EXPECT_NE(p->FindProperty("F"), nullptr);
  p->Destroy();

  QV_Virtual<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>> array;
  auto* a = dynamic_cast<QV_Matrix*>(array.NewDefaultVirtual());
  ASSERT_NE(a, nullptr);
  // A default array has no index sets yet, so it has no elements.
  EXPECT_EQ(a->ElementCount(), 0);
  a->Destroy();

  QV_Virtual<TestMultiport> multiport;
  QV_Type* m = multiport.NewDefaultVirtual();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->FindProperty("CONNECTION"), nullptr);
  m->Destroy();
}

TEST_F(Holders, FactoriesAnswerNullWhenTheAllocationFails) {
  QV_Virtual<QV_TEMPERATURE> type;
  QV_Virtual<TestPort> port;
  QV_Virtual<QV_ARRAY_I<QV_CONTROL_SIGNAL, QV_CONTROL_SIGNAL>> array;
  QV_Global<QV_PROPERTYMODE> global;
  QV_GLOBALSTRUCTUREREFNAME<TestCfg> structure;
  // The count is taken after the holders are built, so that only the five factory calls below add
  // to it. Refused calls are counted too: five calls for five factories means that none retries or
  // asks for a second block.
  const long calls = orvexp::AllocationCalls();
  orvexp::FailAllocations(0, 5);
  EXPECT_EQ(type.NewDefaultVirtual(), nullptr);
  EXPECT_EQ(port.NewDefaultVirtual(), nullptr);
  EXPECT_EQ(array.NewDefaultVirtual(), nullptr);
  EXPECT_EQ(global.NewDefaultGlobal(), nullptr);
  EXPECT_EQ(structure.CreateDummyInstance(), nullptr);
  // One refused block each, and nothing built in it.
  EXPECT_EQ(orvexp::AllocationCalls() - calls, 5);
}

TEST_F(Holders, VirtualWithoutAnInstanceReportsAndAnswersAPlaceholder) {
  QV_Container owner;
  QV_Virtual<QV_KORRXNSTATUS> holder;
  holder.AddProperty(&owner, "IRXNSTATUS", nullptr, 0, false);
  // The refusal is armed after the holder is registered, because the default instance is not made
  // until the first dereference.
  orvexp::FailAllocations(0, 1);
  QV_KORRXNSTATUS* got = nullptr;
  FaultsSeen seen = Watch([&] { got = &*holder; });
  EXPECT_EQ(seen.count, 1);
  EXPECT_NE(seen.text.find("IRXNSTATUS"), std::string::npos) << seen.text;
  EXPECT_FALSE(got->IsInitialized());

  // Once the allocator gives again, the holder links its default instance.
  seen = Watch([&] { got = &*holder; });
  EXPECT_EQ(seen.count, 0);
  // The failed attempt must not leave the placeholder linked, or this second dereference would
  // answer it again instead of making the instance.
  EXPECT_EQ(got, holder.VirtualLink());
  EXPECT_STREQ(got->String(), "On");
}

// ---- global parameters ---------------------------------------------------------------

TEST_F(Holders, NewDefaultGlobalBuildsARegisteredT) {
  QV_Global<QV_PROPERTYMODE> mode;
  QV_Containable* made = mode.NewDefaultGlobal();
  auto* m = dynamic_cast<QV_PROPERTYMODE*>(made);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsInitialized());
  // This is the default of the class. The table gives GLOBALPROPMODE the text Local, so
  // NewDefaultGlobal does not apply table values; AssignGlobalDefault does that as a separate
  // step.
  EXPECT_STREQ(m->String(), "Rigorous");
  m->Destroy();

  QV_Global<QV_STRINGSET> set;
  made = set.NewDefaultGlobal();
  EXPECT_NE(dynamic_cast<QV_STRINGSET*>(made), nullptr);
  made->Destroy();
}

// Two references of one class under two names reach two globals; each is
// registered with its table description and takes its table value.
TEST_F(Holders, GlobalsAreReachedByNameAndTakeTheirTableValues) {
  QV_Container model;
  QV_Global<QV_REALPARAMETER> cToK, r;
  QV_Global<QV_STRINGSET> noncondensibles;
  // Registering by name is also what brings in the description from the table, as R shows below.
  qv::RegisterGlobal(cToK, &model, "C_TO_K");
  qv::RegisterGlobal(noncondensibles, &model, "NONCONDENSIBLES");
  qv::RegisterGlobal(r, &model, "R");
  EXPECT_STREQ(r.Description(), "Ideal gas constant (kJ/kmol/k)");
  // C_TO_K has no description, and either null or an empty text will do for that.
  EXPECT_TRUE(cToK.Description() == nullptr || *cToK.Description() == '\0');

  FaultsSeen seen = Watch([&] {
    // Both references are of one class, so only their names keep the two globals apart. A failed
    // ASSERT here leaves the lambda alone, and the checks after Watch still run.
    ASSERT_NE(&*cToK, &*r);
    qv::AssignGlobalDefault(*cToK, "C_TO_K", 0, 1, 1);
    qv::AssignGlobalDefault(*noncondensibles, "NONCONDENSIBLES", 0, 1, 2);
    qv::AssignGlobalDefault(*r, "R", 0, 1, 3);
  });
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ((*cToK).Real(), 273.15);
  EXPECT_EQ((*r).Real(), 8.31433);
  EXPECT_EQ((*noncondensibles).Size(), 0);
  // The reference answers the very object the host keeps under the name, not a copy of it.
  EXPECT_EQ(&*r, QV_Host::Instance().FindGlobal("R"));

  // A name that is not in the table gives one report and leaves the target as it was, so R keeps
  // 8.31433.
  EXPECT_EQ(Watch([&] { qv::AssignGlobalDefault(*r, "NOSUCHGLOBAL", 0, 1, 4); }).count, 1);
  EXPECT_EQ((*r).Real(), 8.31433);
}

TEST_F(Holders, GlobalParameterTable) {
  // A row fills text or real according to the kind of global, and leaves the other at null or 0. A
  // string set such as NONVOLATILES has neither.
  struct {
    const char* name;
    qv::GlobalReference reference;
    const char* description;
    const char* text;
    double real;
  } rows[] = {
      {"GLOBALPROPMODE", qv::GlobalReference::PropertyMode, "Global property mode", "Local", 0},
      {"GLOBALFLASHSMOOTHTOL", qv::GlobalReference::FlashSmoothTol, "Global tolerance for SmoothEquation flash",
       nullptr, 1e-6},
      {"GLOBALLLSTABILITYCHECK", qv::GlobalReference::OnOff,
       "Check for liquid-liquid stability - requires the use of tearing", "Off", 0},
      {"NONVOLATILES", qv::GlobalReference::StringSet, nullptr, nullptr, 0},
      {"WATERID", qv::GlobalReference::StringParameter, "Water component ID", "Water", 0},
      {"MWW", qv::GlobalReference::RealParameter, nullptr, nullptr, 18.01528},
      {"KMOLE_TO_MOLE", qv::GlobalReference::RealParameter, nullptr, nullptr, 1000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const qv::GlobalParameter* g = qv::FindGlobalParameter(row.name);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->reference, row.reference);
    // EXPECT_STREQ takes two null pointers as equal but null and an empty text as different, so a
    // null in a row demands a null in the table.
    EXPECT_STREQ(g->description, row.description);
    EXPECT_STREQ(g->text, row.text);
    EXPECT_EQ(g->real, row.real);
  }
  // The lookup is case-sensitive, and a null name is answered with null.
  EXPECT_EQ(qv::FindGlobalParameter("globalpropmode"), nullptr);
  EXPECT_EQ(qv::FindGlobalParameter(nullptr), nullptr);
}

TEST_F(Holders, UnlinkedGlobalReportsAndAnswersAPlaceholder) {
  QV_Global<QV_FLASHSMOOTHTOL> unregistered;
  QV_FLASHSMOOTHTOL* got = nullptr;
  EXPECT_EQ(Watch([&] { got = &*unregistered; }).count, 1);
  EXPECT_FALSE(got->IsInitialized());

  // A registered one whose global cannot be made.
  QV_Container model;
  QV_Global<QV_ONOFF> damping;
  qv::RegisterGlobal(damping, &model, "GLOBALPROPDAMPING");
  orvexp::FailAllocations(0, 1);
  // The global is made at the first dereference, which meets the refusal. The write then goes to
  // the placeholder, and the one fault comes from the dereference.
  FaultsSeen seen = Watch([&] { (*damping).SetCurrentValue(0); });
  EXPECT_EQ(seen.count, 1);
  EXPECT_NE(seen.text.find("GLOBALPROPDAMPING"), std::string::npos) << seen.text;
}

// ---- global structures ------------------------------------------------------------

TEST_F(Holders, StructureTypesAreCompatibleWithTheirDerivedClasses) {
  QV_GLOBALSTRUCTUREREFNAME<TestBaseCfg> baseRef;
  QV_GLOBALSTRUCTUREREFNAME<TestCfg> ref;
  TestBaseCfg base(true);
  TestCfg derived(true);
  EXPECT_TRUE(baseRef.CheckCompatibleStructureType(&derived));
  EXPECT_TRUE(baseRef.CheckCompatibleStructureType(&base));
  EXPECT_TRUE(ref.CheckCompatibleStructureType(&derived));
  // Compatibility runs one way: a derived structure serves where its base is asked for, but a base
  // lacks the derived members and is turned down.
  EXPECT_FALSE(ref.CheckCompatibleStructureType(&base));
  EXPECT_FALSE(ref.CheckCompatibleStructureType(nullptr));
}

TEST_F(Holders, CreateDummyInstanceBuildsRegisteredStructures) {
  QV_GLOBALSTRUCTUREREFNAME<TestCfg> ref;
  QV_ModelType* a = ref.CreateDummyInstance();
  QV_ModelType* b = ref.CreateDummyInstance();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(dynamic_cast<TestCfg*>(a), nullptr);
  // NRXN is registered by the base class and RXNCLASS by the derived one, so finding both shows
  // that the whole chain of Construct calls ran.
  EXPECT_NE(a->FindProperty("NRXN"), nullptr);
  EXPECT_NE(a->FindProperty("RXNCLASS"), nullptr);
  a->Destroy();
  b->Destroy();
}

TEST_F(Holders, StructureReferenceResolvesThroughTheHost) {
  QV_Container model;
  QV_GLOBALSTRUCTUREREFNAME<TestCfg> ref;
  ref.AddProperty(&model, "IRXNCFG", nullptr, 0, false);
  TestCfg* first = nullptr;
  FaultsSeen seen = Watch([&] {
    first = &*ref;
    // The conversion to TestCfg& resolves in the same way as operator* and reaches the same
    // object.
    TestCfg& again = ref;
    EXPECT_EQ(&again, first);
  });
  EXPECT_EQ(seen.count, 0);
  // The test adds no structure itself, so the host must have made one under the reference's name
  // when it was resolved.
  EXPECT_EQ(first, QV_Host::Instance().FindStructure("IRXNCFG"));
  EXPECT_TRUE(first->IsStructureType());
}

// A structure of a class the reference does not accept, or none at all.
TEST_F(Holders, UnresolvedStructureReportsAndAnswersAPlaceholder) {
  // The name is already taken by a structure of the base class. The reference must report this and
  // neither accept it nor put a TestCfg in its place.
  QV_Host::Instance().AddStructure("IRXNCFG", new TestBaseCfg(true));
  QV_Container model;
  QV_GLOBALSTRUCTUREREFNAME<TestCfg> ref;
  ref.AddProperty(&model, "IRXNCFG", nullptr, 0, false);
  TestCfg* got = nullptr;
  FaultsSeen seen = Watch([&] { got = &*ref; });
  EXPECT_EQ(seen.count, 1);
  EXPECT_NE(seen.text.find("IRXNCFG"), std::string::npos) << seen.text;
  EXPECT_EQ(got->FindProperty("NRXN"), nullptr);  // the placeholder is unregistered

  // Never registered, so it has no name to ask the host for; it answers the same placeholder as
  // the first reference.
  QV_GLOBALSTRUCTUREREFNAME<TestCfg> unnamed;
  EXPECT_EQ(Watch([&] { EXPECT_EQ(&*unnamed, got); }).count, 1);
}

}  // namespace
