// The host's procedure machinery through small concrete procedures that do
// what a procedure template does: build the argument block, pack, load the
// routine library, call a routine of the test routine library and have the
// host judge the call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "orvexp/orvexp.h"

namespace {

// Drives the procedure machinery from the building of an argument block to the judging of a
// routine call. A test procedure is built once, which sizes its block and registers its variables;
// after that, packing copies the variables' values into the block and reports whether anything
// changed. A call packs, loads the library, runs the routine on the block and lets the host judge
// the failure flag and the results. Build must come before packing or calling. The tests share one
// host object, whose message list is emptied before each of them.
const char* const kLibrary = "qvtestroutines";

class MachineryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_Host::Instance().SetRoutineDirectory(QV_BINARY_DIR "/bin/");
    QV_Host::Instance().ClearMessages();
  }
  // Gives an empty string when the host holds no message, so a search for some text in it fails
  // the expectation instead of reading an entry at index -1.
  static std::string LastMessage() {
    QV_Host& host = QV_Host::Instance();
    return host.MessageCount() > 0 ? host.MessageAt(host.MessageCount() - 1) : "";
  }
};

// ASSERT_EQ in a void helper leaves only the helper: when the assignment is refused, the failure
// is recorded but the calling test goes on.
void SetText(QV_VarParam& v, const char* text) {
  JTValue value;
  value.SetText(text);
  ASSERT_EQ(v.AssignUser(value), 0);
}

void SetInteger(QV_VarParam& v, int i) {
  JTValue value;
  value.SetInteger(i);
  ASSERT_EQ(v.AssignUser(value), 0);
}

// One real array input (the given variables) followed by `constants` real
// constants, then the outputs: what a template with one array input, some
// constant inputs and scalar outputs would build.
class TestProcF : public QV_ProcedureType_F {
 public:
  TestProcF(const char* library, const char* routine, int mode = 5) : library_(library), routine_(routine) {
    SetMode(false, mode);
  }
  const char* ProcedureName() const override { return routine_; }
  const char* DLLName() const override { return library_; }
  int Jacobian(double*, int&) override { return 0; }
  int Residuals(double*, int&) override { return 0; }

  // The block holds variable inputs, then constants, then outputs, but elementVars has no entries
  // for constants: the outputs follow the input variables directly. With two variables, one
  // constant and one output, the output's value is in slot 3 while its variable is elementVars[2].
  // The counts must be set before FinalizeConstruction, which sizes the arrays, and the variables
  // are entered only after it.
  void Build(const std::vector<QV_VarParam*>& inputs, int constants, const std::vector<QV_VarParam*>& outputs,
             bool derivatives) {
    inputVarCount = static_cast<int>(inputs.size());
    outputCount = static_cast<int>(outputs.size());
    inputElementCount = inputVarCount + constants;
    if (derivatives) HandleDerivatives(false);
    FinalizeConstruction(inputElementCount, inputElementCount + outputCount);
    int k = 0;
    for (QV_VarParam* v : inputs) elementVars[k++] = v;
    for (QV_VarParam* v : outputs) elementVars[k++] = v;
  }

  // Packs the input array; true when a slot changed.
  bool Pack(int elements = -1) {
    // The flags and the cursor start afresh, so the result speaks of this pack alone and reading
    // begins again at the first variable.
    badInput = false;
    inputsChanged = false;
    elementCursor = elementVars;
    // A count given by the caller may exceed the variables supplied, which is how a test makes an
    // array claim too much.
    int n = elements < 0 ? inputVarCount : elements;
    return PackRealArray(argumentBlock, 1, &n);
  }

  // Returns -99 for a bad input before anything is loaded or called, a negative load result as it
  // is, and otherwise the host's verdict on the call.
  int Call(int type) {
    Pack();
    if (badInput) return -99;
    int r = EnsureDLLLoaded();
    if (r < 0) return r;
    // dims counts only the variables, while the routine's input count, inputElementCount, includes
    // the constants as well.
    int dims[2] = {inputVarCount, outputCount};
    int inputOffsets[1] = {LanguageBaseIndex()};
    // Offsets are one-based for this binding. With two inputs and no constants the first output is
    // in slot 2, so 3 is passed and the routine subtracts 1.
    int outputOffsets[1] = {FirstOutputSlot() + LanguageBaseIndex()};
    // The flag starts as a failure, so a routine that returns without clearing it is judged to
    // have failed.
    int ifail = 1;
    // The routine receives addresses, so it gets copies of this value and of the call type;
    // writing to them would not alter the object.
    int parameter = auxParameter;
    int callType = type;
    GetProcedureAddress(routineHandle)(argumentBlock, dims, argumentBlock, dims + 1, inputOffsets, outputOffsets,
                                       &ifail, &auxInteger, auxReals, &parameter, workArray, &outputCount,
                                       &inputElementCount, &callType);
    r = CheckIFailAndOutputs(ifail, type, true);
    // The derivatives are handled only after the host has accepted the call, so a failed call
    // skips this step.
    if (r == 0 && type == CallDerivatives) HandleDerivatives(true);
    return r;
  }

  double* Block() { return argumentBlock; }
  QV_RoutinePointer Routine() { return GetProcedureAddress(routineHandle); }
  int AuxInteger() const { return auxInteger; }
  int AuxParameter() const { return auxParameter; }
  const double* AuxReals() const { return auxReals; }
  int OutputSlotCount() const { return outputSlotCount; }
  // Integers are four bytes wide, so two share one eight-byte slot; the caller passes an int
  // pointer rather than a slot number.
  bool PackInts(int* slot, int n) {
    inputsChanged = false;
    elementCursor = elementVars;
    return PackIntegerArray(slot, 1, &n);
  }
  bool PackStrings(int n) {
    inputsChanged = false;
    elementCursor = elementVars;
    return PackStringArray(reinterpret_cast<char*>(argumentBlock), 1, &n);
  }
  // True only when the text was both packed and different from what the slot held.
  bool PackText(int slot, const char* text) {
    inputsChanged = false;
    return PackStr(reinterpret_cast<char*>(argumentBlock + slot), text) && inputsChanged;
  }

 private:
  const char* library_;
  const char* routine_;
};

class TestProcC : public QV_ProcedureType_C {
 public:
  const char* ProcedureName() const override { return "qvt_weighted"; }
  const char* DLLName() const override { return kLibrary; }
  int Jacobian(double*, int&) override { return 0; }
  int Residuals(double*, int&) override { return 0; }
  void InitializeCStrings() override {
    ++stringInits;
    // Records whether the block already existed when the construction called this hook.
    blockAtInit = argumentBlock != nullptr;
  }

  // `strings` string elements from slot 0, then a scalar string, then one output.
  void Build(const std::vector<QV_VarParam*>& strings) {
    int n = static_cast<int>(strings.size());
    inputVarCount = n;
    outputCount = 0;
    inputElementCount = n + 1;
    scalarSlot = PointerTableSlots(n) + (n * TypeSize(5) + 7) / 8;
    int firstOutput = scalarSlot + (TypeSize(5) + 7) / 8;
    FinalizeConstruction(firstOutput, firstOutput + 1);
    for (int k = 0; k < n; ++k) elementVars[k] = strings[k];
  }
  bool PackStrings(int n) {
    inputsChanged = false;
    elementCursor = elementVars;
    return PackStringArray(reinterpret_cast<char*>(argumentBlock), 1, &n);
  }
  bool PackText(const char* text) {
    inputsChanged = false;
    return PackStr(reinterpret_cast<char*>(argumentBlock + scalarSlot), text) && inputsChanged;
  }
  const char* Bytes(int slot) const { return reinterpret_cast<const char*>(argumentBlock + slot); }

  int stringInits = 0;
  bool blockAtInit = false;
  int scalarSlot = 0;
};

TEST(ProcedureTypes, TypeSize) {
  // Each row is a type code and its size in bytes; codes outside 2 to 5 give 0.
  const int table[][2] = {{2, 4}, {3, 4}, {4, 8}, {5, QV_STRING_WIDTH}, {0, 0}, {1, 0}, {6, 0}, {-1, 0}};
  for (const auto& row : table) EXPECT_EQ(QV_ProcedureType::TypeSize(row[0]), row[1]) << row[0];
  EXPECT_EQ(QV_STRING_WIDTH, 64);
}

TEST_F(MachineryTest, FinalizeConstructionMakesZeroedBlockAndArrays) {
  QV_REALVARIABLE a, b, out;
  TestProcF proc(kLibrary, "qvt_weighted");
  EXPECT_FALSE(proc.Counting());
  EXPECT_EQ(proc.Mode(), 5);
  EXPECT_EQ(proc.AuxInteger(), 5);
  // -1 stands for no call made yet, and it holds both before and after Build.
  EXPECT_TRUE(proc.LastCall(-1));
  proc.Build({&a, &b}, 1, {&out}, false);
  EXPECT_EQ(proc.TotalSlots(), 4);
  EXPECT_EQ(proc.FirstOutputSlot(), 3);
  EXPECT_EQ(proc.OutputSlotCount(), 1);
  EXPECT_EQ(proc.ElementCapacity(), 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(proc.ArgumentBlock()[i], 0.0);
  ASSERT_GT(proc.WorkArrayLength(), 0);
  for (int i = 0; i < proc.WorkArrayLength(); ++i) EXPECT_EQ(proc.WorkArray()[i], 0.0);
  EXPECT_TRUE(proc.LastCall(-1));
  EXPECT_EQ(proc.OutputVar(0), &out);
  // An index outside the outputs, on either side, gives null.
  EXPECT_EQ(proc.OutputVar(1), nullptr);
  EXPECT_EQ(proc.OutputVar(-1), nullptr);
  EXPECT_EQ(proc.ComponentListName(), nullptr);
  EXPECT_EQ(proc.Precall(true), 0);
  EXPECT_EQ(proc.Postcall(true), 0);
}

TEST_F(MachineryTest, RealPackingTracksChangesAndFlagsNaN) {
  QV_REALVARIABLE a, b, out;
  ASSERT_TRUE(a.SetCurrentValue(1.5));
  ASSERT_TRUE(b.SetCurrentValue(2.5));
  TestProcF proc(kLibrary, "qvt_weighted");
  proc.Build({&a, &b}, 0, {&out}, false);

  EXPECT_TRUE(proc.Pack());
  EXPECT_EQ(proc.Block()[0], 1.5);
  EXPECT_EQ(proc.Block()[1], 2.5);
  EXPECT_FALSE(proc.Pack());  // unchanged
  ASSERT_TRUE(b.SetCurrentValue(3.0));
  EXPECT_TRUE(proc.Pack());
  EXPECT_EQ(proc.Block()[1], 3.0);

  // A NaN is never packed: the slot keeps its value and the input is flagged.
  ASSERT_TRUE(a.SetCurrentValue(std::numeric_limits<double>::quiet_NaN()));
  // False here only says that no slot changed, as for an unchanged input; BadInput is what tells
  // the two cases apart.
  EXPECT_FALSE(proc.Pack());
  EXPECT_TRUE(proc.BadInput());
  EXPECT_EQ(proc.Block()[0], 1.5);
  EXPECT_EQ(proc.Call(0), -99);
  EXPECT_EQ(proc.RoutineCalls(), 0);
}

TEST_F(MachineryTest, IntegerPacking) {
  QV_INTEGERPARAMETER i, j;
  SetInteger(i, 7);
  SetInteger(j, -3);
  TestProcF proc(kLibrary, "qvt_weighted");
  proc.Build({&i, &j}, 0, {}, false);
  // Both integers lie in the first slot, 7 in its first four bytes and -3 in the next four.
  int* slot = reinterpret_cast<int*>(proc.Block());
  EXPECT_TRUE(proc.PackInts(slot, 2));
  EXPECT_EQ(slot[0], 7);
  EXPECT_EQ(slot[1], -3);
  EXPECT_FALSE(proc.PackInts(slot, 2));
  SetInteger(j, 4);
  EXPECT_TRUE(proc.PackInts(slot, 2));
  EXPECT_EQ(slot[1], 4);
}

// An array that claims more elements than were given, or more than its slots
// hold, is refused and the object refuses to evaluate.
TEST_F(MachineryTest, OversizedArrayIsRefused) {
  QV_REALVARIABLE a, b, out;
  TestProcF proc(kLibrary, "qvt_weighted");
  proc.Build({&a, &b}, 0, {&out}, false);
  // Slot 2 is the output, right behind the two inputs, and would be the first one overwritten by
  // an array that claims five elements.
  double last = proc.Block()[2];
  proc.Pack(5);
  EXPECT_TRUE(proc.Broken());
  EXPECT_EQ(proc.Block()[2], last);
  // The library and routine names are good ones; the load is refused because the earlier packing
  // left the object broken.
  EXPECT_EQ(proc.EnsureDLLLoaded(), QV_PROC_BROKEN);

  TestProcF ints(kLibrary, "qvt_weighted");
  ints.Build({&a, &b, &out}, 0, {}, false);  // three slots: room for six integers
  // Three variables are given, but from slot 2 only eight bytes remain, room for two integers, so
  // the third has no place.
  EXPECT_FALSE(ints.PackInts(reinterpret_cast<int*>(ints.Block() + 2), 3));
  EXPECT_TRUE(ints.Broken());
}

TEST_F(MachineryTest, FixedWidthStrings) {
  QV_STRINGPARAMETER s1, s2;
  SetText(s1, "Water");
  SetText(s2, std::string(70, 'x').c_str());
  TestProcF proc(kLibrary, "qvt_weighted");
  proc.Build({&s1, &s2}, 0, {}, false);  // two slots are not enough for two strings
  // Two strings need 128 bytes and the two slots offer 16.
  EXPECT_FALSE(proc.PackStrings(2));
  EXPECT_TRUE(proc.Broken());

  TestProcF strings(kLibrary, "qvt_weighted");
  strings.Build({&s1, &s2}, 22, {}, false);  // 24 slots: two strings, then a scalar at slot 16
  EXPECT_TRUE(strings.PackStrings(2));
  const char* bytes = reinterpret_cast<const char*>(strings.Block());
  EXPECT_EQ(std::string(bytes, 64), "Water" + std::string(59, ' '));
  // The 70 characters are cut to 64 and fill the whole field: this binding pads with blanks and
  // leaves no terminator.
  EXPECT_EQ(std::string(bytes + 64, 64), std::string(64, 'x'));
  EXPECT_FALSE(strings.PackStrings(2));

  EXPECT_TRUE(strings.PackText(16, "Methanol"));
  EXPECT_EQ(std::string(bytes + 128, 64), "Methanol" + std::string(56, ' '));
  EXPECT_FALSE(strings.PackText(16, "Methanol"));
  // A null text is packed as blanks, which counts as a change because the slot held a name.
  EXPECT_TRUE(strings.PackText(16, nullptr));
  EXPECT_EQ(std::string(bytes + 128, 64), std::string(64, ' '));
}

TEST_F(MachineryTest, CStringsFollowTheirPointerTable) {
  QV_STRINGPARAMETER s1, s2, s3;
  SetText(s1, "Water");
  SetText(s2, "");
  SetText(s3, std::string(70, 'y').c_str());
  TestProcC proc;
  proc.Build({&s1, &s2, &s3});
  EXPECT_EQ(proc.stringInits, 1);
  EXPECT_TRUE(proc.blockAtInit);

  EXPECT_TRUE(proc.PackStrings(3));
  int tableSlots = QV_ProcedureType_C::PointerTableSlots(3);
  EXPECT_EQ(tableSlots, sizeof(char*) == 4 ? 2 : 3);
  const char* texts = proc.Bytes(tableSlots);
  const char* expected[] = {"Water", "", nullptr};
  // One byte of the width is kept for the terminator, so 70 characters are cut to 63, not to 64 as
  // in the fixed-width binding.
  std::string cut(63, 'y');
  expected[2] = cut.c_str();
  for (int e = 0; e < 3; ++e) {
    const char* entry = nullptr;
    // The table lies in a block of doubles, so each pointer is copied out bytewise rather than
    // read through a cast.
    std::memcpy(&entry, proc.Bytes(0) + e * sizeof(char*), sizeof entry);
    EXPECT_EQ(entry, texts + e * QV_STRING_WIDTH) << e;
    EXPECT_STREQ(entry, expected[e]) << e;
  }
  EXPECT_FALSE(proc.PackStrings(3));
  SetText(s2, "Ethanol");
  EXPECT_TRUE(proc.PackStrings(3));
  // The new text is found at the same address, one width behind the first, so the texts pointer
  // taken earlier still serves.
  EXPECT_STREQ(texts + QV_STRING_WIDTH, "Ethanol");

  // A scalar string: NUL-terminated within the width, no table.
  EXPECT_TRUE(proc.PackText("Propane"));
  EXPECT_STREQ(proc.Bytes(proc.scalarSlot), "Propane");
  EXPECT_FALSE(proc.PackText("Propane"));
  EXPECT_TRUE(proc.PackText(std::string(80, 'z').c_str()));
  EXPECT_EQ(std::strlen(proc.Bytes(proc.scalarSlot)), 63u);

  EXPECT_EQ(QV_ProcedureType_C::PointerTableSlots(0), 0);
  EXPECT_EQ(QV_ProcedureType_C::PointerTableSlots(1), 1);
}

TEST_F(MachineryTest, RoutineLibraryIsFoundOnlyByPlainName) {
  struct Case {
    const char* library;
    const char* routine;
    int result;
  };
  const Case cases[] = {
      {kLibrary, "qvt_weighted", 0},
      {"qvnosuchlibrary", "qvt_weighted", QV_PROC_NOT_FOUND},
      {kLibrary, "qvt_nosuchroutine", QV_PROC_NOT_FOUND},
      {"../bin/qvtestroutines", "qvt_weighted", QV_PROC_NOT_FOUND},  // exists, but by a path
      {"bin\\qvtestroutines", "qvt_weighted", QV_PROC_NOT_FOUND},
      {"C:qvtestroutines", "qvt_weighted", QV_PROC_NOT_FOUND},
      {"..", "qvt_weighted", QV_PROC_NOT_FOUND},
      {"", "qvt_weighted", QV_PROC_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Every case starts with an empty message list, so the count of 0 and the last message belong
    // to this case.
    QV_Host::Instance().ClearMessages();
    TestProcF proc(c.library, c.routine);
    // Loading needs only the two names; no Build has been made here.
    EXPECT_EQ(proc.EnsureDLLLoaded(), c.result) << c.library << " " << c.routine;
    if (c.result == 0) {
      EXPECT_NE(proc.Routine(), nullptr);
      EXPECT_EQ(QV_Host::Instance().MessageCount(), 0);
    } else {
      std::string message = LastMessage();
      EXPECT_NE(message.find(std::string("\"") + c.library + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.routine), std::string::npos) << message;
    }
  }
}

TEST_F(MachineryTest, CallsAreJudgedAndRecorded) {
  QV_REALVARIABLE a, b, out;
  ASSERT_TRUE(a.SetCurrentValue(1.0));
  ASSERT_TRUE(b.SetCurrentValue(2.0));

  TestProcF good(kLibrary, "qvt_weighted");
  good.Build({&a, &b}, 0, {&out}, false);
  EXPECT_EQ(good.Call(0), 0);
  EXPECT_EQ(good.Block()[2], 5.0);  // 1 * 1 + 2 * 2
  EXPECT_TRUE(good.LastCall(0));
  EXPECT_EQ(good.RoutineCalls(), 1);
  // The routine itself adds 1 to this entry, which shows that it really ran once.
  EXPECT_EQ(good.WorkArray()[0], 1.0);

  struct Case {
    const char* routine;
    int type;
    int result;
    const char* says;
  };
  const Case cases[] = {
      {"qvt_fail", 0, QV_PROC_ROUTINE_FAILED, "failed"},
      {"qvt_nan", 0, QV_PROC_NOT_FINITE, "not finite"},
      {"qvt_badderiv", 4, QV_PROC_NOT_FINITE, "derivative"},
  };
  for (const Case& c : cases) {
    TestProcF proc(kLibrary, c.routine);
    // Derivatives are requested for all cases because qvt_badderiv spoils the last entry of that
    // array: with two inputs and one output, entry 1 of 2.
    proc.Build({&a, &b}, 0, {&out}, true);
    EXPECT_EQ(proc.Call(c.type), c.result) << c.routine;
    std::string message = LastMessage();
    EXPECT_NE(message.find(c.routine), std::string::npos) << message;
    EXPECT_NE(message.find(kLibrary), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // A failed call matches no type, so the next evaluation calls again.
    for (int type = -1; type <= 4; ++type) EXPECT_FALSE(proc.LastCall(type)) << c.routine << " " << type;
    EXPECT_EQ(proc.RoutineCalls(), 1);
  }

  // Derivatives are judged only for a call that asks for them.
  TestProcF values(kLibrary, "qvt_badderiv");
  values.Build({&a, &b}, 0, {&out}, true);
  EXPECT_EQ(values.Call(0), 0);
  EXPECT_TRUE(values.LastCall(0));
  EXPECT_EQ(values.Call(4), QV_PROC_NOT_FINITE);
  EXPECT_FALSE(values.LastCall(0));
  // Judges the existing block as a call of type 0 without running the routine. The infinite
  // derivative is still in its array but is not looked at for this type.
  EXPECT_EQ(values.CheckIFailAndOutputs(0, 0, true), 0);  // outputs finite again
  EXPECT_TRUE(values.LastCall(0));
  // The count rises with every judgement: two calls and the direct check make 3, although the
  // routine ran only twice.
  EXPECT_EQ(values.RoutineCalls(), 3);
}

TEST_F(MachineryTest, DerivativeArrayLayoutAndNegation) {
  QV_REALVARIABLE a, b, out1, out2;
  ASSERT_TRUE(a.SetCurrentValue(1.0));
  ASSERT_TRUE(b.SetCurrentValue(2.0));
  TestProcF proc(kLibrary, "qvt_weighted");
  proc.Build({&a, &b}, 1, {&out1, &out2}, true);  // a, b and one constant
  // Two outputs times three inputs; the constant has a derivative entry too.
  ASSERT_EQ(proc.DerivativeLength(), 6);
  EXPECT_EQ(proc.AuxParameter(), 6);
  EXPECT_EQ(proc.AuxReals(), proc.DerivativeArray());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(proc.DerivativeArray()[i], 0.0);

  // Packing covers only the two variables, so the constant is written by hand after Build and
  // survives the packing inside Call.
  proc.Block()[2] = 3.0;  // the constant's slot
  EXPECT_EQ(proc.Call(QV_ProcedureType::CallDerivatives), 0);
  EXPECT_TRUE(proc.LastCall(4));
  // 1 * 1 + 2 * 2 + 3 * 3 = 14; the second output doubles every weight, hence 28.
  EXPECT_EQ(proc.Block()[3], 14.0);
  EXPECT_EQ(proc.Block()[4], 28.0);
  // Entry o * 3 + m holds d(output o)/d(input m), negated after the call.
  const std::vector<double> expected = {-1, -2, -3, -2, -4, -6};
  EXPECT_EQ(std::vector<double>(proc.DerivativeArray(), proc.DerivativeArray() + 6), expected);

  TestProcF none(kLibrary, "qvt_weighted");
  none.Build({&a}, 0, {}, true);  // no outputs: no array
  EXPECT_EQ(none.DerivativeArray(), nullptr);
  EXPECT_EQ(none.AuxParameter(), 0);
}

}  // namespace
