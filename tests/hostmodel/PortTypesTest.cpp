// Ports, multiport connections and structure assignments of the host bases.
#include <gtest/gtest.h>

#include "orvexp/orvexp.h"

namespace {

// Exercises port, multiport and structure base types directly, without a model around them. A
// multiport changes its name set through Connect and Disconnect, and a structure writes a value
// through to another property; both report failure by a negative result.
TEST(PortTypes, PlainPortTakesOneIndex) {
  QV_PortType port;
  EXPECT_TRUE(port.IsAPort());
  EXPECT_TRUE(port.IsModel());
  EXPECT_EQ(port.PortCount(false), 1);
  int index = 0;
  EXPECT_EQ(port.GetPort(index, false), &port);
  EXPECT_EQ(index, -1);
  // GetPort lowers the index by the one port it passes: 0 becomes -1 and returns the port, 2
  // becomes 1 and returns null.
  index = 2;
  EXPECT_EQ(port.GetPort(index, false), nullptr);
  EXPECT_EQ(index, 1);
}

TEST(PortTypes, MultiportKeepsConnectionNames) {
  QV_MULTIPORT_BaseType multiport;
  EXPECT_TRUE(multiport.IsAMultiport());
  EXPECT_STREQ(multiport.QV_DefaultDESCRIPTION(), QV_MULTIPORT_BaseType::QV_ContainerId());
  EXPECT_TRUE(multiport.ContainerDerivesFrom("port multiport"));

  QV_STRINGSET& names = multiport.ConnectionNames();
  EXPECT_EQ(names.Size(), 0);
  EXPECT_EQ(multiport.Connect("S1"), 0);
  EXPECT_EQ(multiport.Connect("S2"), 0);
  // Connecting a name twice succeeds but adds nothing, so one Disconnect removes it and the next
  // gives -1.
  EXPECT_EQ(multiport.Connect("S1"), 0);
  EXPECT_EQ(names.Size(), 2);
  EXPECT_EQ(multiport.Disconnect("S1"), 0);
  EXPECT_EQ(names.Size(), 1);
  EXPECT_TRUE(names.Contains("S2"));
  EXPECT_EQ(multiport.Disconnect("S1"), -1);
  EXPECT_EQ(multiport.Connect(""), -1);
  EXPECT_EQ(multiport.Connect(nullptr), -1);
}

TEST(PortTypes, StructureAssignsToAValueProperty) {
  QV_StructureType structure;
  QV_STRINGPARAMETER reference;
  QV_Value name("IRXNCFG");
  EXPECT_TRUE(structure.IsStructureType());
  EXPECT_EQ(structure.Assign(reference, &name), 0);
  EXPECT_STREQ(reference.String(), "IRXNCFG");
  QV_Containable plain;
  EXPECT_LT(structure.Assign(plain, &name), 0);
  EXPECT_LT(structure.Assign(reference, nullptr), 0);
  EXPECT_STREQ(structure.v(), "");
}

}  // namespace
