// The solids port: registration with each internal set before its array, the
// sets of components carrying each attribute, the fixed analysis element
// sets, the particle-size distribution read from the component list's options,
// and the statements' ordinals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Helpers.h"
#include "frame/Faults.h"
#include "ports/SolidPort.h"

namespace {

using ports_test::Members;
using ports_test::Texts;
using Strings = std::vector<std::string>;

class SolidPort : public testing::Test {
 protected:
  void SetUp() override {
    QV_Host::Instance().Reset();
    // COAL is both the name of the list and its first component. SetListName below means the list.
    list = ports_test::AddList("COAL", {"COAL", "ASH", "CHAR"});
    // This option supplies the valid values of SUBSTREAMNAME, as MassFractionsAndSubstreamNames
    // checks.
    list->SetOption("SUBSTREAM-NAMES", Texts({"CIPSD", "NCPSD"}));
    port.ComponentList().SetListName("COAL");
  }
  // The host's order: sizes first, then the assignments.
  void Run(int level = 0, int second = 0) {
    // The two arguments of the assignments come back as SourceLevel and SourceSecond of whatever a
    // statement sets.
    port.SetDims();
    port.ExecuteAssignments(level, second);
  }

  QV_ComponentList* list = nullptr;
  // A member is constructed before SetUp runs, and so before the host is reset and the list
  // exists. That is why the port gets its list name in SetUp.
  QV_SOLIDPORT port{true};
};

TEST_F(SolidPort, RegistersEachInternalSetJustBeforeItsArray) {
  Strings expected = {"COMPONENTS",
                      "F",
                      "Z",
                      "T",
                      "P",
                      "H",
                      "V",
                      "SUBSTREAMTYPE",
                      "SUBSTREAMNAME",
                      "FM",
                      "ZM",
                      "VM",
                      "HM",
                      "PSDNAME",
                      "NINTERVALS",
                      "INTERVALS",
                      "INTERVALS1",
                      "SIZES",
                      "PSDZW",
                      "CAUSRELEMENTS"};
  // These attributes register one internal set each, the components that carry them.
  for (const char* a : {"CAUSR1", "CAUSR2", "CAUSR3", "CAUSR4", "CAUSR5", "CAUSRA", "CAUSRB", "CAUSRC", "CAUSRD",
                        "CAUSRE", "CACLASS0"}) {
    expected.push_back(std::string("QV_") + a + "_SET1");
    expected.push_back(a);
  }
  // The four analyses register two sets each: SET1 holds the components and SET2 the analysis
  // elements. Both must come before the array.
  for (const char* a : {"PROXANAL", "ULTANAL", "SULFANAL", "GENANAL"}) {
    expected.push_back(std::string("QV_") + a + "_SET1");
    expected.push_back(std::string("QV_") + a + "_SET2");
    expected.push_back(a);
  }
  EXPECT_EQ(ports_test::PropertyNames(port), expected);

  struct Row {
    const char* name;
    const char* description;
  };
  for (const Row& r :
       {Row{"SUBSTREAMTYPE", "Substream type"}, Row{"SUBSTREAMNAME", "Substream Name"}, Row{"FM", "Mass flow rate"},
        Row{"ZM", "Mass fractions"}, Row{"VM", "Mass specific volume"}, Row{"HM", "Mass specific enthalpy"},
        Row{"PSDNAME", "Name of the PSD"}, Row{"NINTERVALS", "Number of PSD intervals"}, Row{"SIZES", "PSD size range"},
        Row{"PSDZW", "PSD weight fractions"}, Row{"CAUSRELEMENTS", "Names of Comp. Attr. Elements"},
        Row{"CAUSR1", "CAUSR1"}, Row{"GENANAL", "GENANAL"}, Row{"V", "Molar Volume"}}) {
    const QV_Containable* p = port.FindProperty(r.name);
    ASSERT_NE(p, nullptr) << r.name;
    EXPECT_STREQ(p->Description(), r.description);
  }
  // The interval sets and the internal sets are registered without a description, which may show
  // as null or as an empty text.
  for (const char* r : {"INTERVALS", "INTERVALS1", "QV_CAUSR1_SET1", "QV_GENANAL_SET2"}) {
    const char* d = port.FindProperty(r)->Description();
    EXPECT_TRUE(d == nullptr || *d == '\0') << r;
  }
  EXPECT_STREQ(port.SUBSTREAMTYPE.v(), "MIXED");
}

TEST_F(SolidPort, AttributeSetsHoldOnlyListedComponentsThatCarryThem) {
  // The set keeps the order of the option, not that of the component list: CHAR comes before COAL
  // although the list begins with COAL. COKE is dropped because the list does not have it.
  list->SetOption("CAUSR1", Texts({"CHAR", "COKE", "COAL"}));  // COKE is not a component
  list->SetOption("PROXANAL", Texts({"COAL"}));
  list->SetOption("GENANAL", Texts({"ASH", "CHAR"}));
  Run(1, 4);

  EXPECT_EQ(Members(port.QV_CAUSR1_SET1.v()), (Strings{"CHAR", "COAL"}));
  // An attribute without an option ends up with an empty set, not with a missing one.
  EXPECT_EQ(port.QV_CAUSR2_SET1.Size(), 0);
  EXPECT_EQ(Members(port.QV_PROXANAL_SET1.v()), (Strings{"COAL"}));
  EXPECT_EQ(Members(port.QV_GENANAL_SET1.v()), (Strings{"ASH", "CHAR"}));
  // The element sets are the port's own, whatever the options say.
  EXPECT_EQ(Members(port.QV_PROXANAL_SET2.v()), (Strings{"ASH", "FC", "MOISTURE", "VM"}));
  EXPECT_EQ(Members(port.QV_ULTANAL_SET2.v()),
            (Strings{"ASH", "CARBON", "CHLORINE", "HYDROGEN", "NITROGEN", "OXYGEN", "SULFUR"}));
  EXPECT_EQ(Members(port.QV_SULFANAL_SET2.v()), (Strings{"ORGANIC", "PYRITIC", "SULFATE"}));
  // The members are in text order, which puts ELEM10 to ELEM19 between ELEM1 and ELEM2. Code that
  // walks this set must not expect numeric order.
  EXPECT_EQ(
      Members(port.QV_GENANAL_SET2.v()),
      (Strings{"ELEM1",  "ELEM10", "ELEM11", "ELEM12", "ELEM13", "ELEM14", "ELEM15", "ELEM16", "ELEM17", "ELEM18",
               "ELEM19", "ELEM2",  "ELEM20", "ELEM3",  "ELEM4",  "ELEM5",  "ELEM6",  "ELEM7",  "ELEM8",  "ELEM9"}));
  EXPECT_EQ(Members(port.CAUSRELEMENTS.v()),
            (Strings{"ELEM1", "ELEM10", "ELEM2", "ELEM3", "ELEM4", "ELEM5", "ELEM6", "ELEM7", "ELEM8", "ELEM9"}));
  EXPECT_EQ(port.CAUSRELEMENTS.SourceOrdinal(), 30);

  // The sets' ordinals: definitions 1 to 19, in declaration order.
  struct Row {
    const QV_STRINGSET* set;
    int ordinal;
  };
  // The eleven single sets take ordinals 1 to 11, and the four analyses follow with a pair each,
  // from 12 and 13 for PROXANAL to 18 and 19 for GENANAL. Inserting a set in the port would shift
  // the later numbers.
  for (const Row& r : {Row{&port.QV_CAUSR1_SET1, 1}, Row{&port.QV_CAUSRE_SET1, 10}, Row{&port.QV_CACLASS0_SET1, 11},
                       Row{&port.QV_PROXANAL_SET1, 12}, Row{&port.QV_PROXANAL_SET2, 13}, Row{&port.QV_ULTANAL_SET2, 15},
                       Row{&port.QV_SULFANAL_SET1, 16}, Row{&port.QV_GENANAL_SET2, 19}}) {
    EXPECT_EQ(r.set->SourceOrdinal(), r.ordinal);
    EXPECT_EQ(r.set->SourceLevel(), 1);
    EXPECT_EQ(r.set->SourceSecond(), 4u);
  }

  // The arrays are sized over their sets.
  EXPECT_EQ(port.CAUSR1.ElementCount(), 2 * 10);
  EXPECT_EQ(port.CAUSR2.ElementCount(), 0);
  EXPECT_EQ(port.GENANAL.ElementCount(), 2 * 20);
  EXPECT_EQ(port.PROXANAL("COAL", "MOISTURE").v(), 1e35);  // QV_COMPONENTATTRIBUTE's default
}

TEST_F(SolidPort, MassFractionsAndSubstreamNames) {
  Run(2, 0);
  for (const char* c : {"COAL", "ASH", "CHAR"}) {
    // Each mass fraction starts at one over the number of components, here 1/3.
    EXPECT_DOUBLE_EQ(port.ZM(c).v(), 1.0 / 3.0);
    EXPECT_EQ(port.ZM(c).SourceOrdinal(), 21);
    EXPECT_EQ(port.ZM(c).SourceLevel(), 2);
    EXPECT_DOUBLE_EQ(port.Z(c).v(), 1.0 / 3.0);  // the molar ones, from the base
  }
  EXPECT_EQ(Members(port.SUBSTREAMNAME.VALID().Value()), (Strings{"CIPSD", "NCPSD"}));
  EXPECT_EQ(port.SUBSTREAMNAME.VALID().SourceOrdinal(), 20);
}

TEST_F(SolidPort, WithoutADistributionThereIsOneSizeBoundary) {
  Run();
  // The user has named no substream, so no distribution can be looked up and the name stays empty.
  EXPECT_STREQ(port.PSDNAME.v(), "");
  EXPECT_EQ(port.PSDNAME.SourceOrdinal(), 22);
  EXPECT_EQ(port.NINTERVALS.v(), 0);
  // NINTERVALS has two statements: 23 sets it to 0 when there is no distribution, and 24 takes it
  // from the options when there is one.
  EXPECT_EQ(port.NINTERVALS.SourceOrdinal(), 23);
  EXPECT_EQ(port.INTERVALS.Size(), 0);
  // Sizes are boundaries, one more than there are intervals, so even zero intervals leave boundary
  // 1.
  EXPECT_EQ(Members(port.INTERVALS1.v()), (Strings{"1"}));
  ASSERT_EQ(port.SIZES.ElementCount(), 1);
  EXPECT_EQ(port.SIZES(1).QV_LOWERValue(), 0.0);
  EXPECT_EQ(port.SIZES(1).QV_UPPERValue(), 10.0);
  EXPECT_EQ(port.SIZES(1).LOWER().SourceOrdinal(), 27);
  EXPECT_EQ(port.SIZES(1).UPPER().SourceOrdinal(), 28);
  EXPECT_NE(port.SIZES(1).Source(), QV_SOURCE_MODEL);  // no value assigned
  // The weight fractions run over the intervals and not over the boundaries, hence none here.
  EXPECT_EQ(port.PSDZW.ElementCount(), 0);
}

TEST_F(SolidPort, ReadsTheDistributionOfItsSubstream) {
  // The substream's PSD is named by <SUBSTREAMNAME>_PSDNAME; its intervals and
  // sizes by options of the PSD's name. The option values come in the forms
  // the host gives: a set of texts, a single text, an integer.
  list->SetOption("CIPSD_PSDNAME", Texts({"P"}));
  // The count is taken from the first member, so this gives 3 intervals and the 5 is ignored.
  list->SetOption("P_INTERVALS", Texts({"3", "5"}));
  list->SetOption("P_SIZEOFINTERVAL_1", ports_test::Text("0"));
  list->SetOption("P_SIZEOFINTERVAL_2", ports_test::Text("2.5e-4"));
  list->SetOption("P_SIZEOFINTERVAL_3", Texts({"1e-3"}));
  list->SetOption("P_SIZEOFINTERVAL_4", ports_test::Integer(2));
  // This choice starts the chain of lookups: CIPSD leads to CIPSD_PSDNAME, that to P, and P to its
  // interval count of 3 and to the four options P_SIZEOFINTERVAL_1 to P_SIZEOFINTERVAL_4.
  ports_test::Specify(port.SUBSTREAMNAME, ports_test::Text("CIPSD"));
  Run(0, 3);

  EXPECT_STREQ(port.PSDNAME.v(), "P");
  EXPECT_EQ(port.NINTERVALS.v(), 3);
  EXPECT_EQ(port.NINTERVALS.SourceOrdinal(), 24);
  EXPECT_EQ(Members(port.INTERVALS.v()), (Strings{"1", "2", "3"}));
  EXPECT_EQ(port.INTERVALS.SourceOrdinal(), 25);
  EXPECT_EQ(Members(port.INTERVALS1.v()), (Strings{"1", "2", "3", "4"}));
  EXPECT_EQ(port.INTERVALS1.SourceOrdinal(), 26);
  // Three intervals need four boundaries, so INTERVALS1 ends one number later than INTERVALS.
  const double sizes[] = {0.0, 2.5e-4, 1e-3, 2.0};
  for (int i = 1; i <= 4; ++i) {
    // Text, one-member set and integer must all arrive as the same double that the literal gives,
    // so no tolerance is used.
    EXPECT_EQ(port.SIZES(i).v(), sizes[i - 1]) << i;
    EXPECT_EQ(port.SIZES(i).SourceOrdinal(), 29);
    EXPECT_EQ(port.SIZES(i).QV_UPPERValue(), 10.0);
  }
  EXPECT_EQ(port.PSDZW.ElementCount(), 3);
  EXPECT_EQ(port.PSDZW(2).v(), 0.5);  // QV_FRACTION's default, never assigned

  // Another substream without a PSD: the sets shrink on the next call.
  ports_test::Specify(port.SUBSTREAMNAME, ports_test::Text("NCPSD"));
  // SetDims is not called again: the assignments themselves take the arrays from four boundaries
  // back to one.
  port.ExecuteAssignments(0, 3);
  EXPECT_STREQ(port.PSDNAME.v(), "");
  EXPECT_EQ(port.INTERVALS1.Size(), 1);
  EXPECT_EQ(port.SIZES.ElementCount(), 1);
}

TEST_F(SolidPort, EveryCallRebuildsTheSetsFromTheOptionsOfTheMoment) {
  list->SetOption("CAUSRA", Texts({"ASH"}));
  Run();
  EXPECT_EQ(Members(port.QV_CAUSRA_SET1.v()), (Strings{"ASH"}));
  list->SetOption("CAUSRA", Texts({"COAL", "CHAR"}));
  // SAND joins the list after the first run, and the ULTANAL option can name it only because it is
  // now a listed component.
  list->AddComponent("SAND");
  list->SetOption("ULTANAL", Texts({"SAND"}));
  port.ExecuteAssignments(0, 0);
  // The new members replace the old ones, so ASH is gone and not merely joined by COAL and CHAR.
  EXPECT_EQ(Members(port.QV_CAUSRA_SET1.v()), (Strings{"COAL", "CHAR"}));
  EXPECT_EQ(Members(port.QV_ULTANAL_SET1.v()), (Strings{"SAND"}));
  EXPECT_EQ(port.ZM.ElementCount(), 4);
  // With four components the equal share drops from 1/3 to 1/4, for the old components as well as
  // the new one.
  EXPECT_EQ(port.ZM("SAND").v(), 0.25);
}

TEST_F(SolidPort, AssignmentsBeforeSizingReportNoFault) {
  // The count is taken before the early call, so a fault in either that call or the regular run
  // would show as a difference.
  const long faults = qv::FaultCount();
  port.ExecuteAssignments(0, 0);  // before any sizing, as a host may call it
  Run();
  EXPECT_EQ(qv::FaultCount(), faults);
  EXPECT_STREQ(port.PSDNAME.v(), "");
  EXPECT_EQ(port.NINTERVALS.v(), 0);
  // The port on its own brings no equations.
  EXPECT_EQ(port.SetUpEquations(), 0);
}

}  // namespace
