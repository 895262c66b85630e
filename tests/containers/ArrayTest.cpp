// Arrays and multiports.
#include <gtest/gtest.h>

#include <string>

#include "FaultCapture.h"
#include "TestClasses.h"
#include "orvexp/Host.h"
#include "orvexp/Memory.h"

namespace {

// Exercises the QV_ARRAY templates and the multiport built on them: making elements, finding them
// by text or integer index, listing them for a set, and answering a placeholder when a lookup
// fails. The fixture fills two index sets, and a test sizes its arrays over them with SetDim
// before looking anything up. Lookups whose faults matter run inside Watch, which counts what they
// report. Allocation failures are armed with FailAllocations just before the call meant to meet
// them, and TearDown clears what is left. The later multiport tests create ports by connection
// name and read them back by name and by index.
class Arrays : public ::testing::Test {
 protected:
  void SetUp() override {
    // The quote marks separate the names, so this text gives two members, Water and Methanol.
    Assign(components, QV_StrSetValue("Water\"Methanol\""));
    // Levels holds 1 and 2, which is why the integer index 3 further down has no element.
    Assign(levels, QV_IntSetValue(1, 2));
  }
  void TearDown() override { orvexp::FailAllocations(0, 0); }

  // The set takes its members through a pointer to a QV_Value, so they are wrapped in a local one
  // that lives just for the call.
  static void Assign(QV_Set& set, const QV_SetValue& members) {
    QV_Value value(members);
    set.Assign(&value);
  }

  // Arrays are locals of the test bodies and go before the fixture's members, so the owner
  // outlives whatever is registered under it.
  QV_Container owner;
  QV_STRINGSET components{true};
  QV_INTEGERSET levels{true};
};

// Elements are complete, registered instances of their class.
TEST_F(Arrays, NewElementBuildsARegisteredElement) {
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> z;
  // No SetDim is needed first: NewElement builds a loose element whether or not the array has a
  // set.
  QV_Type* e = z.NewElement();
  auto* x = dynamic_cast<QV_MOLEFRACTION*>(e);
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(x->IsInitialized());
  EXPECT_EQ(x->Real(), 0.5);
  EXPECT_EQ(x->QV_LOWERValue(), 0.0);
  EXPECT_EQ(x->QV_UPPERValue(), 1.0);
  EXPECT_STREQ(x->PhysicalQuantity(), "MoleFraction");
  // The caller owns what NewElement returns and has to give it back with Destroy.
  e->Destroy();

  QV_ARRAY_I<QV_LENGTHPARAMETER, QV_LENGTHPARAMETER> lengths;
  e = lengths.NewElement();
  ASSERT_NE(dynamic_cast<QV_LENGTHPARAMETER*>(e), nullptr);
  EXPECT_TRUE(dynamic_cast<QV_LENGTHPARAMETER*>(e)->IsInitialized());
  e->Destroy();

  QV_ARRAY_S<TestPort, TestPort> ports;
  e = ports.NewElement();
  ASSERT_NE(dynamic_cast<TestPort*>(e), nullptr);
  // F is found only if the port's Construct has run, so this tells a registered port from one
  // merely constructed.
  EXPECT_NE(e->FindProperty("F"), nullptr);
  e->Destroy();
}

TEST_F(Arrays, NewElementAnswersNullWhenTheAllocationFails) {
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> s;
  QV_ARRAY_I<QV_STRINGPARAMETER, QV_STRINGPARAMETER> i;
  QV_ARRAY_SS<QV_REACTION, QV_REACTION> ss;
  QV_ARRAY_II<QV_REALVARIABLE, QV_REALVARIABLE> ii;
  QV_ARRAY_SI<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER> si;
  QV_ARRAY_S<TestPort, TestPort> ports;
  // The refusals are armed after the six arrays exist, so that building them uses none up. Six
  // refusals meet six NewElement calls; a factory that used up two would leave memory for the last
  // one, which would then not answer null.
  orvexp::FailAllocations(0, 6);
  EXPECT_EQ(s.NewElement(), nullptr);
  EXPECT_EQ(i.NewElement(), nullptr);
  EXPECT_EQ(ss.NewElement(), nullptr);
  EXPECT_EQ(ii.NewElement(), nullptr);
  EXPECT_EQ(si.NewElement(), nullptr);
  EXPECT_EQ(ports.NewElement(), nullptr);
}

TEST_F(Arrays, DereferenceAndVGiveTheArrayItself) {
  QV_ARRAY_SS<QV_MOLEFRACTION, QV_MOLEFRACTION> z;
  // Both operator* and v() return the array by reference, not a copy, so an array can be
  // dereferenced in the same way as a holder.
  EXPECT_EQ(&*z, &z);
  EXPECT_EQ(&z.v(), &z);
  QV_ARRAY_I<QV_NOTYPE, QV_NOTYPE> sig;
  EXPECT_EQ(&*sig, &sig);
  EXPECT_EQ(&sig.v(), &sig);
}

TEST_F(Arrays, ElementsAreFoundByTheirIndices) {
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> z;
  z.AddProperty(&owner, "Z", nullptr, 0, false);
  z.SetDim(components);
  QV_ARRAY_SI<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER> si;
  si.SetDim(components, levels);
  QV_ARRAY_II<QV_STRINGPARAMETER, QV_STRINGPARAMETER> ii;
  ii.SetDim(levels, levels);

  FaultsSeen seen = Watch([&] {
    QV_MOLEFRACTION& water = z("Water");
    // A second lookup gives the same address, so an element is kept once made and references to it
    // stay good between lookups.
    EXPECT_EQ(&z("Water"), &water);
    EXPECT_NE(&z("Methanol"), &water);
    EXPECT_EQ(water.Real(), 0.5);
    // The text index comes first, then the integer one.
    EXPECT_EQ(&si("Methanol", 2), &si("Methanol", 2));
    EXPECT_NE(&si("Methanol", 2), &si("Methanol", 1));
    // Both dimensions use the same set here, so the order of the indices is all that tells the two
    // elements apart.
    EXPECT_NE(&ii(1, 2), &ii(2, 1));
  });
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ(z.ElementCount(), 2);
  // Just two of the pairs were looked up, yet the count is 2 names times 2 integers, 4: it follows
  // the sets and not the lookups.
  EXPECT_EQ(si.ElementCount(), 4);
}

// An index outside the sets, or an element that cannot be made, is reported
// with the array's name and the index; the class's placeholder answers.
TEST_F(Arrays, MissingElementsReportAndAnswerAPlaceholder) {
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> z;
  z.AddProperty(&owner, "Z", nullptr, 0, false);
  z.SetDim(components);
  QV_ARRAY_SS<QV_REACTION, QV_REACTION> rates;
  rates.AddProperty(&owner, "COMPRATE", nullptr, 0, false);
  rates.SetDim(components, components);
  QV_ARRAY_SI<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER> si;
  si.AddProperty(&owner, "ISUB", nullptr, 0, false);
  si.SetDim(components, levels);
  // This array never gets a SetDim, so even index 1 has no element.
  QV_ARRAY_I<QV_CONTROL_SIGNAL, QV_CONTROL_SIGNAL> unsized;
  unsized.AddProperty(&owner, "INPUT_", nullptr, 0, false);

  struct {
    const char* what;
    // The arrays are of different classes, so each row carries its array as void* with a
    // captureless lambda that casts it back to its own class. A lambda with captures would not
    // convert to this function pointer. In the rows with two indices the first one is valid, so
    // one bad index is enough to fail.
    QV_Type* (*lookup)(void*);
    void* array;
    const char* message;
  } cases[] = {
      {"text index", [](void* a) -> QV_Type* { return &(*static_cast<decltype(z)*>(a))("Ethanol"); }, &z,
       "Z has no element (Ethanol)"},
      {"two texts", [](void* a) -> QV_Type* { return &(*static_cast<decltype(rates)*>(a))("Water", "Argon"); }, &rates,
       "COMPRATE has no element (Water, Argon)"},
      {"text and integer", [](void* a) -> QV_Type* { return &(*static_cast<decltype(si)*>(a))("Water", 3); }, &si,
       "ISUB has no element (Water, 3)"},
      {"unsized", [](void* a) -> QV_Type* { return &(*static_cast<decltype(unsized)*>(a))(1); }, &unsized,
       "INPUT_ has no element (1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QV_Type* got = nullptr;
    FaultsSeen seen = Watch([&] { got = c.lookup(c.array); });
    EXPECT_EQ(seen.count, 1);
    EXPECT_NE(seen.text.find(c.message), std::string::npos) << seen.text;
    ASSERT_NE(got, nullptr);
    // The null owner marks the answer as the placeholder and not something registered under the
    // array.
    EXPECT_EQ(got->Owner(), nullptr);
  }
  // The placeholder is never an element, and takes writes without harm.
  QV_MOLEFRACTION* placeholder = nullptr;
  // Watch is used here just to keep the expected report out of the test output; its count is not
  // needed.
  Watch([&] { placeholder = &z("Ethanol"); });
  EXPECT_NE(placeholder, &z("Water"));
  placeholder->SetCurrentValue(0.25);

  // A member of the set whose element cannot be made.
  orvexp::FailAllocations(0, 1);
  // Methanol is in the set but has not been looked up in this test, so its element still has to be
  // made and meets the single refusal. An earlier lookup of Methanol would leave nothing to fail
  // here. The answer is the same placeholder that the unknown index got.
  FaultsSeen seen = Watch([&] { EXPECT_EQ(&z("Methanol"), placeholder); });
  EXPECT_EQ(seen.count, 1);
}

// Elements(set) over the array's own set keeps what it found and follows a
// change of the set; over another set, or with an element missing, it finds
// each element by its member's text at every reading, and a missing one is
// reported each time.
TEST_F(Arrays, ElementsForASetAreTheElementsOfItsMembers) {
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> z;
  z.AddProperty(&owner, "Z", nullptr, 0, false);
  z.SetDim(components);
  // Joins the element names in list order, with a space after each. An element is named by its
  // array and index, as in Z(Water), so the text shows both which elements were found and their
  // order.
  auto names = [&](const auto& elements) {
    std::string out;
    for (int k = 0; k < elements.Count(); ++k) out += std::string(elements[k].Name()) + " ";
    return out;
  };
  FaultsSeen seen = Watch([&] {
    EXPECT_EQ(names(z.Elements(components.fv())), "Z(Water) Z(Methanol) ");
    EXPECT_EQ(&z.Elements(components.fv())[1], &z("Methanol"));
    // The array's own set changes between two readings, and the second must give Ethanol before
    // Water without another SetDim.
    Assign(components, QV_StrSetValue("Ethanol\"Water\""));
    EXPECT_EQ(names(z.Elements(components.fv())), "Z(Ethanol) Z(Water) ");
    // The same two members in the opposite order: the list follows the set it is given, not the
    // array's own.
    const QV_StrSetValue other("Water\"Ethanol\"");
    EXPECT_EQ(names(z.Elements(other)), "Z(Water) Z(Ethanol) ");
  });
  EXPECT_EQ(seen.count, 0);

  const QV_StrSetValue outside("Water\"Argon\"");
  seen = Watch([&] {
    // The list is held in a local so that one element can be read twice. Two faults in total means
    // that the two readings of elements[1] report and that building the list does not.
    const auto elements = z.Elements(outside);
    EXPECT_EQ(&elements[0], &z("Water"));
    EXPECT_EQ(elements[1].Owner(), nullptr);
    EXPECT_EQ(elements[1].Owner(), nullptr);
  });
  EXPECT_EQ(seen.count, 2);
  EXPECT_NE(seen.text.find("Z has no element (Argon)"), std::string::npos) << seen.text;

  // An element that could not be made is not kept: the next reading finds
  // the element made then.
  Assign(components, QV_StrSetValue("Water\"Propanol\""));
  // Propanol is new to the set, so its element has yet to be made when the one refusal is armed.
  // The write of 0.25 then goes to the placeholder, and the next reading must name the real
  // Z(Propanol).
  orvexp::FailAllocations(0, 1);
  Watch([&] { z.Elements(components.fv())[1].SetCurrentValue(0.25); });
  seen = Watch([&] { EXPECT_EQ(names(z.Elements(components.fv())), "Z(Water) Z(Propanol) "); });
  EXPECT_EQ(seen.count, 0);
}
// ---- multiports --------------------------------------------------------------------

TEST_F(Arrays, MultiportRegistersItsConnectionArray) {
  TestMultiport mp;
  EXPECT_EQ(&*mp, &mp);
  EXPECT_EQ(mp.FindProperty("CONNECTION"), &mp.CONNECTION);
  EXPECT_STREQ(mp.CONNECTION.Description(), "Active Multiport connections");
  EXPECT_EQ(mp.CONNECTION.Owner(), &mp);
  // With no connections the count is 1 for either flag, since the multiport counts itself.
  EXPECT_EQ(mp.PortCount(true), 1);
  EXPECT_EQ(mp.PortCount(false), 1);
  int index = 0;
  EXPECT_EQ(mp.GetPort(index, true), &mp);
  // The index is passed by reference and comes back one lower, for the multiport's own place: 0
  // becomes -1 here, and 2 becomes 1 in the next test.
  EXPECT_EQ(index, -1);
}

TEST_F(Arrays, MultiportMakesAPortPerConnection) {
  TestMultiport mp;
  QV_PortType* s1 = nullptr;
  QV_PortType* s2 = nullptr;
  FaultsSeen seen = Watch([&] {
    s1 = mp.CreateConnectionPort("S1", 0);
    s2 = mp.CreateConnectionPort("S2", 0);
  });
  EXPECT_EQ(seen.count, 0);
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(s2, nullptr);
  EXPECT_NE(s1, s2);
  EXPECT_NE(dynamic_cast<TestPort*>(s1), nullptr);
  EXPECT_NE(s1->FindProperty("F"), nullptr);
  EXPECT_EQ(mp.FindConnectionPort("S1"), s1);
  EXPECT_EQ(mp.FindConnectionPort("S2"), s2);
  // Creating a port also enters its name in the set of connection names; nothing here adds it by
  // hand.
  EXPECT_TRUE(mp.ConnectionNames().Contains("S1"));
  EXPECT_TRUE(mp.ConnectionNames().Contains("S2"));

  // Index 0 is the multiport; the rest go on to the array.
  EXPECT_EQ(mp.PortCount(false), mp.CONNECTION.PortCount(false) + 1);
  // One for the multiport and one each for S1 and S2 make 3, so index 1 is S1 and index 2 is S2,
  // in order of creation.
  EXPECT_EQ(mp.PortCount(true), 3);
  int index = 2;
  EXPECT_EQ(mp.GetPort(index, true), s2);
  EXPECT_EQ(index, 1);
  index = 1;
  EXPECT_EQ(mp.GetPort(index, false), s1);

  // A name that is not connected has no port, and that is no fault.
  EXPECT_EQ(Watch([&] { EXPECT_EQ(mp.FindConnectionPort("S9"), nullptr); }).count, 0);
}

// The new port has the multiport's direction and export setting already.
TEST_F(Arrays, ConnectionPortsTakeTheMultiportsDirectionAndExport) {
  TestMultiport exported;
  // The settings are made before the port is created because the port takes them over at that
  // moment.
  exported.SetDirection(4);
  exported.HostPortType(7);
  QV_PortType* port = exported.CreateConnectionPort("FEED", 0);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Direction(), 4);
  EXPECT_EQ(port->HostPortType(), 7);
  EXPECT_TRUE(port->IsToBeExported());

  // A second multiport with another direction and the opposite export setting shows that the port
  // copies its multiport and does not start from fixed values.
  TestMultiport hidden;
  hidden.SetDirection(8);
  hidden.UnsetIsToBeExported();
  port = hidden.CreateConnectionPort("PROD", 0);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Direction(), 8);
  EXPECT_FALSE(port->IsToBeExported());
}

}  // namespace
