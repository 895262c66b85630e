// The controller interface, the one declaration on the C binding, through
// the host: the argument block with its tables of element addresses
// (pointer-sized entries), the routine reading its texts through them, the
// pre-call, post-call and evaluation policy, preset outputs, the protocol and
// the controller's outputs against a hand computation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

namespace {

using cot::Built;
using cot::Layout;
using cot::Peek;
using cot::SiteModel;
using nlohmann::json;

using Tarvik = Peek<QVProc_PTARVIK>;
const json kNoList = json::object();

// Element counts of arguments 1 to 9 and of the output.
struct Sizes {
  int pvTags, spTags, opTags, modes, gainOut, gainIn, pv, sp, gains, op;
};

// A controller with measurements FIC1 and TIC2, the setpoint of TIC2, and
// two outputs: VALVE1 (AUTO, gain 2 on TIC2's error) and VALVE2 (MANUAL,
// gain -1 on it). ACTION is an integer parameter; BIAS the constant 0.5.
Layout Controller() {
  Layout l;
  l.Text("NAME", "TC100").Texts("PVT", {"FIC1", "TIC2"}).Texts("SPT", {"tic2"}).Texts("OPT", {"VALVE1", "VALVE2"});
  l.Texts("MD", {"AUTO", "MANUAL"}).Texts("GO", {"VALVE1", " valve2 "}).Texts("GI", {"TIC2", "TIC2"});
  l.Vars("PV", {12.0, 80.0}).Vars("SP", {85.0}).Vars("G", {2.0, -1.0}).Integer("ACTION", 1);
  l.Vars("OP", {0.0, 40.0});
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<Tarvik>(w, qv::CallRow(1, "Tarvik", 5), m["NAME"], m.V("PVT", 2), m.V("SPT", 1), m.V("OPT", 2), m.V("MD", 2),
                   m.V("GO", 2), m.V("GI", 2), m.V("PV", 2), m.V("SP", 1), m.V("G", 2), m["ACTION"], 0.5, m.V("OP", 2));
  };
  return l;
}

// Texts of 3, 2, 1, 1 and no elements: the table sizes of the binding.
Layout Slots() {
  Layout l;
  l.Text("NAME", "SLOTS").Texts("PVT", {"A", "B", "C"}).Texts("SPT", {"A", "B"}).Texts("OPT", {"V"});
  l.Texts("MD", {"AUTO"}).Vars("PV", {1, 2, 3}).Vars("SP", {1, 2}).Var("OP1", 0);
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<Tarvik>(w, qv::CallRow(1, "Slots", 5), m["NAME"], m.V("PVT", 3), m.V("SPT", 2), m.V("OPT", 1), m.V("MD", 1),
                   cot::Vec{}, cot::Vec{}, m.V("PV", 3), m.V("SP", 2), cot::Vec{}, -1, 7.25, m.V("OP", 1));
  };
  return l;
}

int TableSlots(int n) { return (static_cast<int>(sizeof(char*)) * n + 7) / 8; }

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { routines.Reset(); }
  cot::Routines routines;
};

// Each string array is a table of one pointer-sized address per element
// (4 bytes on the 32-bit target: one slot for 1 or 2 elements, two for 3),
// then its texts; an empty array takes nothing; the scalar string has no
// table. The offsets count from 0. The addresses name the texts from the
// start (the binding sets them up before the first call) and after packing.
TEST_F(ControllerTest, PointerTablesAndSlots) {
  Built b(Slots(), kNoList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  Tarvik* p = b.As<Tarvik>();
  ASSERT_NE(p, nullptr);
  const int text = QV_ProcedureType::TypeSize(5) / 8;  // slots per text
  const int n[] = {3, 2, 1, 1, 0, 0};
  int slot = text;  // the scalar string NAME: its text alone
  EXPECT_EQ(p->GetOffset(0), 0);
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(p->GetOffset(j), slot) << "string array " << j;
    slot += n[j - 1] > 0 ? TableSlots(n[j - 1]) + n[j - 1] * text : 0;
  }
  if (sizeof(char*) == 4) {
    EXPECT_EQ(TableSlots(1), 1);
    EXPECT_EQ(TableSlots(2), 1);
    EXPECT_EQ(TableSlots(3), 2);
  }
  EXPECT_EQ(p->GetOffset(5), p->GetOffset(6)) << "an empty array takes no slot";
  EXPECT_EQ(p->GetOffset(7), slot);
  EXPECT_EQ(p->GetOffset(8), slot + 3);
  EXPECT_EQ(p->GetOffset(9), slot + 5);
  EXPECT_EQ(p->GetOffset(10), slot + 5);
  EXPECT_EQ(p->GetOffset(11), slot + 6);
  EXPECT_EQ(p->GetOffset(12), slot + 7);
  EXPECT_EQ(p->TotalSlots(), slot + 8);
  EXPECT_EQ(p->outputDimsStart, 9);
  EXPECT_EQ(p->inputElementCount, 1 + 3 + 2 + 1 + 1 + 3 + 2 + 1 + 1);

  auto checkTables = [&](bool packed) {
    const char* block = reinterpret_cast<const char*>(p->ArgumentBlock());
    for (int j = 1; j <= 4; ++j) {
      const int count = n[j - 1];
      const char* first = block + 8 * (p->GetOffset(j) + TableSlots(count));
      for (int e = 0; e < count; ++e) {
        const char* address = nullptr;
        std::memcpy(&address, block + 8 * p->GetOffset(j) + e * static_cast<int>(sizeof(char*)), sizeof address);
        EXPECT_EQ(address, first + e * QV_ProcedureType::TypeSize(5)) << j << ", " << e;
        if (packed && j == 1) {
          EXPECT_STREQ(address, std::string(1, static_cast<char>('A' + e)).c_str());
        }
      }
    }
  };
  checkTables(false);
  const std::vector<double> r = b.Residuals();
  checkTables(true);
  EXPECT_EQ(-r[0], 7.25) << "no gains: the output is the bias, a constant packed by value";
  // Argument 10, the integer -1, at the start of its slot.
  int action = 0;
  std::memcpy(&action, p->ArgumentBlock() + p->GetOffset(10), sizeof action);
  EXPECT_EQ(action, -1);
  EXPECT_EQ(p->ArgumentBlock()[p->GetOffset(11)], 7.25);
}

// Two equations [1_1], [1_2], each with its output and the free reals PV,
// SP and the gains; the integer parameter, the real constant and the texts
// add nothing. The protocol holds; the outputs are the controller's.
TEST_F(ControllerTest, EquationsAndOutputs) {
  EXPECT_TRUE(cot::ProtocolHolds(Controller(), kNoList));
  Built b(Controller(), kNoList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  EXPECT_EQ(b.system.EquationNames(), (std::vector<std::string>{"Tarvik[1_1]", "Tarvik[1_2]"}));
  EXPECT_EQ(b.system.Host().NonZeroCount(), 2 * 6);

  std::vector<double> r = b.Residuals();
  const double err = 85.0 - 80.0;
  EXPECT_EQ(b["OP1"].Real() - r[0], 0.5 + 2.0 * err);
  EXPECT_EQ(r[1], 0.0) << "a manual output keeps its variable's value";
  const std::vector<std::vector<double>> j = b.Dense();
  EXPECT_NEAR(j[0][static_cast<std::size_t>(b.Column("PV2"))], 2.0, 1e-6);
  EXPECT_NEAR(j[0][static_cast<std::size_t>(b.Column("G1"))], -err, 1e-6);
  EXPECT_EQ(j[1][static_cast<std::size_t>(b.Column("PV2"))], 0.0);

  // The manual output follows its variable: the slot is preset before the
  // call the changed setpoint brings.
  b["OP2"].SetCurrentValue(55.0);
  b["SP1"].SetCurrentValue(86.0);
  r = b.Residuals();
  EXPECT_EQ(r[1], 0.0);
  EXPECT_EQ(b["OP1"].Real() - r[0], 0.5 + 2.0 * 6.0);

  // A new text in one element of a string array reaches the routine through
  // its table: VALVE2 goes to AUTO.
  const int calls = routines.Calls("sptarv");
  cot::SetText(b["MD2"], "auto");
  r = b.Residuals();
  EXPECT_EQ(routines.Calls("sptarv"), calls + 1);
  EXPECT_EQ(b["OP2"].Real() - r[1], 0.5 - 6.0);
  // Direct action turns the error round.
  cot::SetInteger(b["ACTION"], -1);
  r = b.Residuals();
  EXPECT_EQ(b["OP1"].Real() - r[0], 0.5 - 12.0);
}

// Pre-call, post-call and evaluation: each notification calls once, and not
// again while the record shows its kind (a post-call also not before any
// call); a pre-call that goes ahead zeroes the work array, one that does not
// leaves it as the routine left it; an evaluation after a notification calls
// even at unchanged inputs, a second one does not.
TEST_F(ControllerTest, NotificationsAndReuse) {
  Built b(Controller(), kNoList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  Tarvik* p = b.As<Tarvik>();
  ASSERT_NE(p, nullptr);
  const double* work = p->WorkArray();
  EXPECT_EQ(p->Postcall(true), 0);
  EXPECT_EQ(routines.Calls("sptarv"), 0);
  EXPECT_GE(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("sptarv"), 1);
  EXPECT_EQ(work[1], 1.0) << "the pre-call found the configuration sound";
  EXPECT_EQ(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("sptarv"), 1);
  EXPECT_EQ(work[1], 1.0);

  b.Residuals();
  b.Residuals();
  EXPECT_EQ(routines.Calls("sptarv"), 2);
  EXPECT_EQ(work[0], 1.0) << "one evaluation since the pre-call";
  EXPECT_GE(p->Postcall(true), 0);
  EXPECT_EQ(p->Postcall(true), 0);
  EXPECT_EQ(routines.Calls("sptarv"), 3);
  b.Residuals();
  EXPECT_EQ(routines.Calls("sptarv"), 4);
  EXPECT_EQ(work[0], 2.0);
  EXPECT_GE(p->Precall(true), 0);
  EXPECT_EQ(work[0], 0.0) << "cleared once by the pre-call";
  EXPECT_EQ(routines.Calls("sptarv"), 5);

  // A failed call gives its failure to the notification and to Residuals.
  routines.FailNext("sptarv", 2);
  EXPECT_LT(p->Postcall(true), 0);
  EXPECT_LT(b.system.Host().CallResiduals(0, 0).result, 0);
}

}  // namespace
