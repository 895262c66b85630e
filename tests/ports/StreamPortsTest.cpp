// The stream ports: registration, type identity, sizing over the component
// list, their default assignments, their (empty) protocol, and the port
// arrays and multiport variants built over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Helpers.h"
#include "frame/Faults.h"
#include "ports/SolidPort.h"
#include "ports/StreamPorts.h"

namespace {

using ports_test::AddList;
using ports_test::PropertyNames;

// Each test starts from a reset host holding just the list FOUR, so a list added by one test, such
// as NONE, cannot reach the next.
class StreamPorts : public testing::Test {
 protected:
  void SetUp() override {
    QV_Host::Instance().Reset();
    AddList("FOUR", {"A", "B", "C", "D"});
  }
};

// One expected property: its name and its exact, case-sensitive description.
struct Registered {
  const char* name;
  const char* description;  // null: none
};

// Compares the full name list first, so a missing, extra or reordered property fails even when
// every expected one can be found. The ASSERT returns from this helper alone; the calling test
// goes on to its next port.
void ExpectRegistration(const QV_Containable& port, const std::vector<Registered>& expected) {
  std::vector<std::string> names;
  for (const Registered& r : expected) names.emplace_back(r.name);
  EXPECT_EQ(PropertyNames(port), names);
  for (const Registered& r : expected) {
    const QV_Containable* p = port.FindProperty(r.name);
    ASSERT_NE(p, nullptr) << r.name;
    // A row without a description accepts a null pointer as well as an empty string, so the test
    // does not fix which of the two the port gives.
    if (r.description == nullptr)
      EXPECT_TRUE(p->Description() == nullptr || *p->Description() == '\0') << r.name;
    else
      EXPECT_STREQ(p->Description(), r.description) << r.name;
  }
}

TEST_F(StreamPorts, RegisterTheirMembersInDeclarationOrder) {
  const std::vector<Registered> main = {{"COMPONENTS", "Component list"},
                                        {"F", "Molar flow rate"},
                                        {"Z", "Mole fractions"},
                                        {"T", "Temperature"},
                                        {"P", "Pressure"},
                                        {"H", "Molar enthalpy"}};
  QV_MAINPORT mainPort(true);
  ExpectRegistration(mainPort, main);

  // The mole fraction port keeps the main port's six properties in front and adds V at the end, so
  // positions known for the main port hold here too.
  std::vector<Registered> moleFraction = main;
  moleFraction.push_back({"V", "Molar Volume"});
  QV_MOLEFRACTIONPORT moleFractionPort(true);
  ExpectRegistration(moleFractionPort, moleFraction);

  // This port has an order of its own: EXPORTAS comes second and Z last. Its V reads "Molar
  // volume", where the port above has "Molar Volume", and the comparison tells them apart.
  QV_MOLEFRACTIONPORT_SI si(true);
  ExpectRegistration(si, {{"COMPONENTS", "Component list"},
                          {"EXPORTAS", nullptr},
                          {"F", "Molar flow rate"},
                          {"T", "Temperature"},
                          {"P", "Pressure"},
                          {"H", "Molar enthalpy"},
                          {"V", "Molar volume"},
                          {"Z", "Mole fractions"}});

  // With false the constructor registers nothing, so the port has no properties to look up.
  QV_MAINPORT unregistered(false);
  EXPECT_EQ(unregistered.PropertyCount(), 0);
}

TEST_F(StreamPorts, KnowWhatTheyDeriveFrom) {
  QV_MAINPORT mainPort(true);
  QV_MOLEFRACTIONPORT moleFraction(true);
  QV_MOLEFRACTIONPORT_SI si(true);
  QV_SOLIDPORT solid(true);
  struct Case {
    const QV_Type* port;
    const char* id;
    bool derives;
  };
  // The id is matched as a whole but without regard to case: "port mainport" matches, while "Model
  // SOLIDPORT" fails on its first word. Derivation goes upwards only, from SOLIDPORT through
  // MOLEFRACTIONPORT and MAINPORT to GENERICPORT. MOLEFRACTIONPORT_SI reaches GENERICPORT without
  // passing MAINPORT, despite the shared member names. A null id derives from nothing.
  const Case cases[] = {
      {&mainPort, "Port MAINPORT", true},
      {&mainPort, "Port GENERICPORT", true},
      {&mainPort, "Port MOLEFRACTIONPORT", false},
      {&moleFraction, "Port MOLEFRACTIONPORT", true},
      {&moleFraction, "port mainport", true},
      {&moleFraction, "PORT MainPort", true},
      {&moleFraction, "Port GENERICPORT", true},
      {&moleFraction, "Port MOLEFRACTIONPORT_SI", false},
      {&moleFraction, nullptr, false},
      {&si, "port molefractionport_si", true},
      {&si, "Port GENERICPORT", true},
      {&si, "Port MAINPORT", false},
      {&solid, "Port SOLIDPORT", true},
      {&solid, "port molefractionport", true},
      {&solid, "Port MAINPORT", true},
      {&solid, "Model SOLIDPORT", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.port->ContainerDerivesFrom(c.id), c.derives)
        << c.port->QV_DefaultDESCRIPTION() << " / " << (c.id ? c.id : "(null)");
  EXPECT_STREQ(mainPort.QV_DefaultDESCRIPTION(), "Port MAINPORT");
  EXPECT_STREQ(moleFraction.QV_DefaultDESCRIPTION(), "Port MOLEFRACTIONPORT");
  EXPECT_STREQ(si.QV_DefaultDESCRIPTION(), "Port MOLEFRACTIONPORT_SI");
  EXPECT_STREQ(QV_SOLIDPORT::QV_ContainerId(), "Port SOLIDPORT");
  // Dereferencing a port gives the port itself, not a copy or a member.
  EXPECT_EQ(&*moleFraction, &moleFraction);
}

TEST_F(StreamPorts, MoleFractionsStartAtOneOverN) {
  QV_MAINPORT mainPort(true);
  QV_MOLEFRACTIONPORT moleFraction(true);
  mainPort.ComponentList().SetListName("FOUR");
  moleFraction.ComponentList().SetListName("FOUR");
  struct Case {
    QV_MAINPORT* port;
    int level;  // where the statement runs
  };
  // Both ports get level 5 and second 9. The main port records level 5, but the mole fraction port
  // records 4, one less, although it is called through a QV_MAINPORT pointer as well.
  for (const Case& c : {Case{&mainPort, 5}, Case{&moleFraction, 4}}) {
    // Sizing comes first, because the assignment fills the elements Z has at that moment. Four
    // components give 1/4 = 0.25, which a double holds exactly, so the test below can compare
    // without a tolerance.
    c.port->SetDims();
    EXPECT_EQ(c.port->ExecuteAssignments(5, 9), 0);
    ASSERT_EQ(c.port->Z.ElementCount(), 4);
    for (const char* i : {"A", "B", "C", "D"}) {
      const QV_MOLEFRACTION& z = c.port->Z(i);
      EXPECT_EQ(z.v(), 0.25) << i;
      EXPECT_EQ(z.Source(), QV_SOURCE_MODEL);
      EXPECT_EQ(z.SourceOrdinal(), 1);
      EXPECT_EQ(z.SourceLevel(), c.level);
      EXPECT_EQ(z.SourceSecond(), 9u);
    }
  }
}

// With no components there is no element to receive 1/N, and the run must raise no fault.
TEST_F(StreamPorts, AnEmptyComponentListAssignsNothing) {
  QV_Host::Instance().AddList("NONE");
  QV_MOLEFRACTIONPORT port(true);
  port.ComponentList().SetListName("NONE");
  // The fault count is compared with its value before the calls, not with zero, as earlier tests
  // may have raised it.
  const long faults = qv::FaultCount();
  port.SetDims();
  port.ExecuteAssignments(0, 0);
  EXPECT_EQ(port.Z.ElementCount(), 0);
  EXPECT_EQ(qv::FaultCount(), faults);
}

// A call made before SetDims finds no elements. It must neither report a fault nor count as done,
// or Z("C") would not get its 0.25 from the later call.
TEST_F(StreamPorts, AssignmentsBeforeSizingReportNothingAndTakeOnTheNextCall) {
  QV_MAINPORT port(true);
  port.ComponentList().SetListName("FOUR");
  const long faults = qv::FaultCount();
  port.ExecuteAssignments(0, 0);
  port.SetDims();
  EXPECT_EQ(qv::FaultCount(), faults);
  port.ExecuteAssignments(0, 0);
  EXPECT_EQ(port.Z("C").v(), 0.25);
}

// Z is sized to four here too, but no 1/N statement runs: its elements stay at 1.0 with the type
// as their source, where the other ports show 0.25 and the model.
TEST_F(StreamPorts, ExportPortOnlySetsItsExportMark) {
  QV_MOLEFRACTIONPORT_SI si(true);
  si.ComponentList().SetListName("FOUR");
  si.SetDims();
  si.ExecuteAssignments(2, 0);
  EXPECT_STREQ(si.EXPORTAS.v(), "MoleFractionPort");
  EXPECT_EQ(si.EXPORTAS.SourceOrdinal(), 1);
  EXPECT_EQ(si.EXPORTAS.SourceLevel(), 2);
  ASSERT_EQ(si.Z.ElementCount(), 4);
  EXPECT_EQ(si.Z("B").v(), 1.0);  // the QV_NOTYPE default
  EXPECT_EQ(si.Z("B").Source(), QV_SOURCE_TYPE);
  EXPECT_EQ(si.F.v(), 1.0);
}

TEST_F(StreamPorts, HaveNoEquationsAndAnswerAbsentGroupsWithTheirCounts) {
  QV_MOLEFRACTIONPORT port(true);
  port.SetDims();
  EXPECT_EQ(port.SetUpEquations(), 0);
  int* rows = nullptr;
  int* cols = nullptr;
  EXPECT_EQ(port.JacPattern(rows, cols, nullptr), 0);
  double values[2] = {-1, -1};
  // The last argument comes back as the result, whatever the start position: 6 for both 0 and 3,
  // and 11 for the Jacobian. The array has just two entries, so these calls must not write up to
  // that position.
  EXPECT_EQ(port.Residuals(values, 0, 6), 6);
  EXPECT_EQ(port.Residuals(values, 3, 6), 6);
  EXPECT_EQ(port.Jacobian(values, 3, 11), 11);
  EXPECT_EQ(values[0], -1);
}

// The port arrays and the multiport variants, for every port class.
template <class Port, class MI, class MO, class MIO>
struct PortClasses {
  using P = Port;
  using In = MI;
  using Out = MO;
  using InOut = MIO;
};

// Deriving from StreamPorts gives every typed test the same host reset and FOUR list.
template <class T>
class Multiports : public StreamPorts {};

using AllPorts = testing::Types<
    PortClasses<QV_MAINPORT, QV_QV_MIMAINPORT, QV_QV_MOMAINPORT, QV_QV_MIOMAINPORT>,
    PortClasses<QV_MOLEFRACTIONPORT, QV_QV_MIMOLEFRACTIONPORT, QV_QV_MOMOLEFRACTIONPORT, QV_QV_MIOMOLEFRACTIONPORT>,
    PortClasses<QV_MOLEFRACTIONPORT_SI, QV_QV_MIMOLEFRACTIONPORT_SI, QV_QV_MOMOLEFRACTIONPORT_SI,
                QV_QV_MIOMOLEFRACTIONPORT_SI>,
    PortClasses<QV_SOLIDPORT, QV_QV_MISOLIDPORT, QV_QV_MOSOLIDPORT, QV_QV_MIOSOLIDPORT>>;
TYPED_TEST_SUITE(Multiports, AllPorts);

// Takes one variant from its holder through to a connection port. The holder is declared with the
// variant, yet names the common multiport base as its virtual type; the casts then check that the
// object made is the variant and its connection the matching port class.
template <class Variant, class Port>
void ExpectVariantMakesRegisteredConnectionPorts() {
  QV_Virtual<Variant> holder;
  EXPECT_STREQ(holder.VirtualBaseType(), QV_MULTIPORT_BaseType::QV_ContainerId());
  QV_Type* made = holder.NewDefaultVirtual();
  ASSERT_NE(made, nullptr);
  auto* multiport = dynamic_cast<Variant*>(made);
  ASSERT_NE(multiport, nullptr);
  EXPECT_EQ(&**multiport, multiport);
  EXPECT_EQ(PropertyNames(*multiport), std::vector<std::string>{"CONNECTION"});
  // The direction is set before the connection is created; the new port is expected to carry the
  // same 4.
  multiport->SetDirection(4);
  QV_PortType* s1 = multiport->CreateConnectionPort("S1", 0);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(multiport->FindConnectionPort("S1"), s1);
  auto* port = dynamic_cast<Port*>(s1);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Direction(), 4);
  EXPECT_NE(port->FindProperty("F"), nullptr);  // registered like its own constructor does
  EXPECT_EQ(multiport->PortCount(true), 2);
  // The test destroys the object it had made. It does not destroy s1, which it got from the
  // multiport, separately.
  made->Destroy();
}

// A failed ASSERT leaves just the helper call it occurs in, so the other variants are still
// checked.
TYPED_TEST(Multiports, VariantsMakeRegisteredConnectionPorts) {
  using C = TypeParam;
  ExpectVariantMakesRegisteredConnectionPorts<typename C::In, typename C::P>();
  ExpectVariantMakesRegisteredConnectionPorts<typename C::Out, typename C::P>();
  ExpectVariantMakesRegisteredConnectionPorts<typename C::InOut, typename C::P>();
}

TYPED_TEST(Multiports, PortHoldersAndArraysNameAndMakeThePort) {
  using P = typename TypeParam::P;
  QV_Virtual<P> holder;
  EXPECT_STREQ(holder.VirtualBaseType(), P::QV_ContainerId());
  QV_External<P> external;
  EXPECT_STREQ(external.ExternalTypeName(), P::QV_ContainerId());

  QV_ARRAY_S<P, P> array;
  // The element comes back as a plain QV_Type, so its description shows which class was made, and
  // finding T shows that its members were registered. The caller destroys it.
  QV_Type* element = array.NewElement();
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->QV_DefaultDESCRIPTION(), P::QV_ContainerId());
  EXPECT_NE(element->FindProperty("T"), nullptr);
  element->Destroy();
  // A holder of an array reports the general matrix id, not the id of the port class its elements
  // have.
  QV_External<QV_ARRAY_S<P, P>> arrayHolder;
  EXPECT_STREQ(arrayHolder.ExternalTypeName(), QV_Matrix::QV_ContainerId());
}

}  // namespace
