/*
 * Feeds format strings and argument addresses to JtPrint and compares what reaches a recording
 * sink, lines and severities, with literal text or with what snprintf makes of the same value. The
 * fixture registers the sink through ZDInitialize before each test and takes it out afterwards,
 * because that registration is shared by the whole process. The sink accumulates, so tests that
 * print several times clear it between prints. Some tests make an allocation or a conversion fail
 * on purpose, and some capture standard output, which JtPrint uses when there is no sink and for
 * its own diagnostics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "Recording.h"
#include "frame/JtPrint.h"
#include "orvexp/Memory.h"

namespace {

// Markers JtPrint puts in the output where a faulty specification begins. The rest of the format
// follows unconverted: %% stays doubled there, but a backslash-n still ends the line.
const std::string kWidthTooLarge = "BAD FORMATTING (width exceeds 512 characters)>>>";
const std::string kWidthDigits = "BAD FORMATTING (width digits expected)>>>";
const std::string kPrecisionDigits = "BAD FORMATTING (precision digits expected)>>>";
const std::string kUnknownType = "BAD FORMATTING (unrecognized type specifier)>>>";
const std::string kTooMany = "BAD FORMATTING (too many format specifiers)>>>";
const std::string kCheckFormat = "BAD FORMATTING (check format string)>>>";
const std::string kTooLong = "BAD FORMATTING (format specifier too long)>>>";

class JtPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrame();
    DLLInitializationData record = {3, &sink_, nullptr, nullptr};
    ASSERT_EQ(ZDInitialize(&record), 1);
  }
  void TearDown() override {
    // A test that stopped early may leave refusals armed, so they are cleared before anything else
    // runs. The sink is a member of the fixture, and its registration has to go before the fixture
    // is destroyed.
    orvexp::FailAllocations(0, 0);
    ResetFrame();
  }

  RecordingSink sink_;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Arguments go by address; the table's cases point at these.
const std::int32_t kInt32[2] = {-42, 0x7fffffff};  // a wrong width reads the second word too
// Read as 32 bits on a little-endian machine, these two words would give 2147483646 instead of -2.
const std::int16_t kInt16[2] = {-2, 0x7fff};
// The low 32 bits are all zero, so a read of the wrong width would print 0 rather than
// 1099511627776.
const std::int64_t kInt64 = std::int64_t(1) << 40;
const double kDouble = 2.5;
const char kChar = 'Z';
const char kNul = '\0';
const char16_t kWideChar = u'W';
// This character has no multibyte form in the "C" locale, so converting it fails there.
const char16_t kWideSmile = 0x263A;
const char16_t kWideText[] = u"wide";
const char16_t kWideEmpty[] = u"";
const std::int32_t k255 = 255;
const std::int32_t k8 = 8;

// One call and the exact lines it must deliver. Numbers and characters are passed by address,
// while narrow and wide strings are passed as the pointer to their text.
struct FormatCase {
  const char* format;
  std::vector<const void*> args;
  std::vector<std::string> lines;
};

int Print(const FormatCase& c) {
  // Unused places are null, so a missing argument and an explicit null look the same to JtPrint.
  // Four is the most a row can use.
  const void* a[4] = {nullptr, nullptr, nullptr, nullptr};
  for (std::size_t i = 0; i < c.args.size() && i < 4; ++i) a[i] = c.args[i];
  return JtPrint(0, c.format, a[0], a[1], a[2], a[3]);
}

TEST_F(JtPrintTest, FormatTable) {
  // This makes 72 characters, beyond the 63 a specification may have. Both strings must outlive
  // the table, which keeps only their c_str() pointers.
  const std::string long_flags = "%" + Repeat('-', 70) + "d";
  const std::string longest_spec = "%" + Repeat('-', 60) + "5d";  // 63 characters
  // An empty format still delivers one empty line, while a newline at the end adds none.
  // Conversions ahead of a faulty one keep their results: "%d %y %d" prints -42 before the marker.
  const FormatCase cases[] = {
      {"", {}, {""}},
      {"abc\n", {}, {"abc"}},
      {"a\\nb", {}, {"a", "b"}},
      {"100%%", {}, {"100%"}},
      {"[%5.2f]", {&kDouble}, {"[ 2.50]"}},
      {"%d %i", {kInt32, kInt32}, {"-42 -42"}},
      {"%ld %Ld %lx", {kInt32, kInt32, &k255}, {"-42 -42 ff"}},
      {"%hd %hu", {kInt16, kInt16}, {"-2 65534"}},
      {"%I64d %I64X", {&kInt64, &kInt64}, {"1099511627776 10000000000"}},
      {"%f %lf %Lf", {&kDouble, &kDouble, &kDouble}, {"2.500000 2.500000 2.500000"}},
      {"%e %G %hg", {&kDouble, &kDouble, &kDouble}, {"2.500000e+00 2.5 2.5"}},
      {"%x %#o %+d", {&k255, &k8, &k8}, {"ff 010 +8"}},
      {"%05d|%-4d|", {&k8, &k8}, {"00008|8   |"}},
      {"%c%lc%Lc", {&kChar, &kWideChar, &kWideChar}, {"ZWW"}},
      {"[%c]", {&kNul}, {"[]"}},
      {"[%s|%5s|%-5s|%.2s]", {"text", "ab", "ab", "text"}, {"[text|   ab|ab   |te]"}},
      {"[%ls|%ls]", {kWideText, kWideEmpty}, {"[wide|]"}},
      {"[%s]", {""}, {"[]"}},
      {"tab\tand \"quotes\"", {}, {"tab\tand \"quotes\""}},
      // Errors: a marker, then the rest of the format as it stands.
      {"x=%*d", {kInt32}, {"x=" + kWidthDigits + "%*d"}},
      {"%600d", {kInt32}, {kWidthTooLarge + "%600d"}},
      {"%99999999999999999999d", {kInt32}, {kWidthTooLarge + "%99999999999999999999d"}},
      {"%.f", {&kDouble}, {kPrecisionDigits + "%.f"}},
      {"%y", {}, {kUnknownType + "%y"}},
      {"%.0s", {"text"}, {kCheckFormat + "%.0s"}},
      {"%y %d\\nz%%", {kInt32}, {kUnknownType + "%y %d", "z%%"}},
      {"%d %y %d", {kInt32, kInt32}, {"-42 " + kUnknownType + "%y %d"}},
      {"%lc", {&kWideSmile}, {kCheckFormat + "%lc"}},
      {"%.3ls", {u"ab\u263A"}, {kCheckFormat + "%.3ls"}},
      // A format that ends inside a conversion specification.
      {"abc%", {}, {"abc" + kUnknownType + "%"}},
      {"abc%-+", {}, {"abc" + kUnknownType + "%-+"}},
      {"%12.", {}, {kPrecisionDigits + "%12."}},
      {"%I6", {}, {kUnknownType + "%I6"}},
      // Null arguments are failed conversions, not crashes.
      {"%s", {nullptr}, {kCheckFormat + "%s"}},
      {"%ls", {nullptr}, {kCheckFormat + "%ls"}},
      {"%d", {nullptr}, {kCheckFormat + "%d"}},
      // A conversion specification field holds 63 characters and a terminator.
      {longest_spec.c_str(), {kInt32}, {"-42  "}},
      {long_flags.c_str(), {kInt32}, {kTooLong + long_flags}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    sink_.lines.clear();
    sink_.severities.clear();
    // 77 is the sink's end_result, so this also shows that JtPrint returns what EndMessage
    // answered.
    EXPECT_EQ(Print(c), 77);
    EXPECT_EQ(sink_.lines, c.lines);
    // One message ends exactly once, with the severity passed in, even when it has two lines or a
    // faulty format.
    EXPECT_EQ(sink_.severities, std::vector<int>{0});
  }
}

// Where the formatter must agree with the C formatter: the same format and
// value through snprintf, with any NUL it writes left out.
struct CCase {
  const char* format;  // one conversion: %c, %lc or %ls
  char narrow;
  char16_t wide_char;
  const char16_t* wide_text;

  // A row for %ls must have a non-null wide_text; otherwise Arg would pass the address of the
  // narrow character.
  bool IsWideChar() const { return std::strstr(format, "lc") != nullptr; }
  // For the character rows the result points into this object, so the case has to outlive the call
  // that uses it.
  const void* Arg() const {
    if (wide_text != nullptr) return wide_text;
    return IsWideChar() ? static_cast<const void*>(&wide_char) : &narrow;
  }
};

std::string ThroughSnprintf(const CCase& c) {
  char out[128];
  int n;
  if (c.wide_text != nullptr) {
    // JtPrint takes 16-bit text but snprintf wants wchar_t, which may be wider, so each unit is
    // widened on its own. That is enough for text without surrogate pairs.
    std::wstring text(c.wide_text, c.wide_text + std::char_traits<char16_t>::length(c.wide_text));
    n = std::snprintf(out, sizeof out, c.format, text.c_str());
  } else if (c.IsWideChar()) {
    n = std::snprintf(out, sizeof out, c.format, static_cast<std::wint_t>(c.wide_char));
  } else {
    n = std::snprintf(out, sizeof out, c.format, c.narrow);
  }
  EXPECT_GE(n, 0);
  // Built from the returned length, since a NUL written by %c would cut a C string short. For
  // "[%5c]" the output is a bracket, four blanks, a NUL and a bracket; removing the NUL leaves "[
  // ]".
  std::string text(out, static_cast<std::size_t>(std::max(n, 0)));
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

TEST_F(JtPrintTest, AgreesWithTheCFormatter) {
  // The fifth character cannot be converted, but precisions 4 and 2 stop before it: "[%6.2ls]"
  // gives "[    ab]".
  const char16_t* smile_last = u"abcd\u263A";
  const CCase cases[] = {
      // A wide string's characters beyond its precision are never converted.
      {"[%.4ls]", 0, 0, smile_last},
      {"[%6.2ls]", 0, 0, smile_last},
      {"[%-6.2ls]", 0, 0, smile_last},
      {"[%.9ls]", 0, 0, u"abcd"},
      {"[%.0ls]", 0, 0, u""},
      // A NUL gives nothing; its padding stays, on either side.
      {"[%c]", '\0', 0, nullptr},
      {"[%5c]", '\0', 0, nullptr},
      {"[%-5c]", '\0', 0, nullptr},
      {"[%-1c]", '\0', 0, nullptr},
      {"[%5lc]", 0, u'\0', nullptr},
      {"[%-5lc]", 0, u'\0', nullptr},
      {"[%-5c]", 'q', 0, nullptr},
      {"[%-5lc]", 0, u'q', nullptr},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.format);
    sink_.lines.clear();
    JtPrint(0, c.format, c.Arg());
    EXPECT_EQ(sink_.lines, std::vector<std::string>{ThroughSnprintf(c)});
  }
}

TEST_F(JtPrintTest, PointerIsPrintedAsPassed) {
  char expected[64];
  // The look of %p is up to the C library, so the expected text is computed. Unlike the numeric
  // conversions, %p prints the argument itself and does not read what it points at.
  std::snprintf(expected, sizeof expected, "%p", static_cast<const void*>(&kDouble));
  JtPrint(0, "%p", &kDouble);
  EXPECT_EQ(sink_.lines, std::vector<std::string>{expected});
}

TEST_F(JtPrintTest, SeverityReachesTheSinkUnchanged) {
  EXPECT_EQ(JtPrint(-3, "abc"), 77);
  EXPECT_EQ(sink_.lines, std::vector<std::string>{"abc"});
  EXPECT_EQ(sink_.severities, std::vector<int>{-3});
}

TEST_F(JtPrintTest, ContinuationJoinsTwoMessages) {
  JtPrint(0, "abc%&");
  // The trailing %& holds the text back, yet the message still ends and reports its severity. The
  // held text then opens the next message's line.
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_EQ(sink_.severities.size(), 1u);
  JtPrint(1, "def");
  EXPECT_EQ(sink_.lines, std::vector<std::string>{"abcdef"});
  EXPECT_EQ(sink_.severities, (std::vector<int>{0, 1}));
}

TEST_F(JtPrintTest, LongLinesBreakAtTheLastBlank) {
  // 300 characters with the only blank at index 200. The break falls before the blank, which
  // therefore starts the second line.
  std::string text = Repeat('a', 200) + " " + Repeat('b', 99);
  JtPrint(0, text.c_str());
  ASSERT_EQ(sink_.lines.size(), 2u);
  EXPECT_EQ(sink_.lines[0], Repeat('a', 200));
  EXPECT_EQ(sink_.lines[1], " " + Repeat('b', 99));
}

TEST_F(JtPrintTest, LongLinesWithoutSeparatorsBreakAt256) {
  std::string text = Repeat('a', 300);
  JtPrint(0, text.c_str());
  EXPECT_EQ(sink_.lines, (std::vector<std::string>{Repeat('a', 256), Repeat('a', 44)}));
}

TEST_F(JtPrintTest, QuotedBlanksAreNeverBreaks) {
  // A comma outside quotes wins over the blank inside them; 260 characters
  // give one break.
  std::string head = Repeat('a', 10) + "," + Repeat('a', 10);
  std::string quoted = "\"" + Repeat('b', 50) + " " + Repeat('b', 50) + "\"";
  // The comma is at index 10 and the quoted blank at index 72. Breaking at the blank would make a
  // first line of 72 characters; breaking at the comma leaves 250, which fit on one line.
  std::string text = head + quoted + Repeat('c', 260 - head.size() - quoted.size());
  JtPrint(0, text.c_str());
  ASSERT_EQ(sink_.lines.size(), 2u);
  EXPECT_EQ(sink_.lines[0], Repeat('a', 10));
  EXPECT_EQ(sink_.lines[1], text.substr(10));
}

// The conversion buffer holds whole conversions, however long.
TEST_F(JtPrintTest, LongConversionsArriveWhole) {
  char expected[1024];
  const double one = 1.0;
  const double huge = 1e300;
  const std::string long_text = Repeat('x', 700);
  const std::int32_t value = 7;
  struct Case {
    const char* format;
    const void* arg;
  };
  // Each result is longer than one output line: 302 characters for "%.300f", 308 for 1e300, 700
  // for the text and 512 for the widest field accepted.
  const Case cases[] = {{"%.300f", &one}, {"%f", &huge}, {"%s", long_text.c_str()}, {"%512d", &value}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    sink_.lines.clear();
    // The second character of the format picks the argument's type, and whatever is neither 's'
    // nor '5' is read as a double. A new row has to fit this choice.
    if (c.format[1] == 's')
      std::snprintf(expected, sizeof expected, "%s", long_text.c_str());
    else if (c.format[1] == '5')
      std::snprintf(expected, sizeof expected, "%512d", value);
    else
      std::snprintf(expected, sizeof expected, c.format, *static_cast<const double*>(c.arg));
    JtPrint(0, c.format, c.arg);
    EXPECT_GT(sink_.lines.size(), 1u);
    // Breaking a line drops no character, so the joined lines must equal the whole conversion.
    EXPECT_EQ(sink_.Joined(), expected);
  }
}

// The buffer is process-wide and never shrinks: a conversion longer than its
// capacity must grow it.
TEST_F(JtPrintTest, RefusedBufferGivesAMarkerNotACrash) {
  const double one = 1.0;
  // Measured from the present capacity, because earlier tests may already have grown the buffer.
  const std::string precision = std::to_string(qv::JtPrintBufferCapacity() + 1000);
  const std::string format = "%." + precision + "f";
  // Refuses the next 1000 host allocations, starting with the first; (0, 0) lifts the refusal.
  orvexp::FailAllocations(0, 1000);
  JtPrint(0, ("x" + format).c_str(), &one);
  orvexp::FailAllocations(0, 0);
  EXPECT_EQ(sink_.lines, std::vector<std::string>{"x" + kCheckFormat + format});

  sink_.lines.clear();
  // The same conversion now succeeds, so the refused growth left the formatter usable.
  JtPrint(0, format.c_str(), &one);
  EXPECT_EQ(sink_.Joined(), "1." + Repeat('0', std::stoul(precision)));
}

// 9999 conversions per call; the next one is refused.
template <std::size_t... I>
int PrintMany(const char* format, const void* arg, std::index_sequence<I...>) {
  // Expands to one copy of arg for each index; the index itself is discarded by the comma
  // operator.
  return JtPrint(0, format, ((void)I, arg)...);
}

TEST_F(JtPrintTest, TenThousandthConversionIsRefused) {
  std::string format;
  // One conversion more than there are arguments. The last is refused before it would need one.
  for (int i = 0; i < 10000; ++i) format += "%d";
  const std::int32_t seven = 7;
  testing::internal::CaptureStdout();
  PrintMany(format.c_str(), &seven, std::make_index_sequence<9999>());
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "JtPrint() Bad format at line 603\n");
  EXPECT_EQ(sink_.Joined(), Repeat('7', 9999) + kTooMany + "%d");
}

TEST_F(JtPrintTest, ExceptionWhileConvertingIsCaught) {
  const std::int32_t value = 5;
  // The first %d throws after "a" is already in the line. The message is still delivered, with the
  // rest of the format unconverted, and returns the sink's answer.
  qv::JtPrintFailNextConversion();
  testing::internal::CaptureStdout();
  EXPECT_EQ(JtPrint(2, "a%db%d", &value, &value), 77);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "JtPrint() Exception caught at line 592\n");
  EXPECT_EQ(sink_.lines, std::vector<std::string>{"aException in JtPrint()%db%d"});
  EXPECT_EQ(sink_.severities, std::vector<int>{2});

  // Only the next conversion was affected.
  sink_.lines.clear();
  JtPrint(0, "%d", &value);
  EXPECT_EQ(sink_.lines, std::vector<std::string>{"5"});
}

TEST_F(JtPrintTest, WithoutASinkLinesGoToStandardOutput) {
  // Undoes the registration made by SetUp, so JtPrint returns 0 instead of the sink's 77.
  ResetFrame();
  const std::int32_t value = 5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(JtPrint(0, "one %d\\ntwo", &value), 0);
  EXPECT_EQ(JtPrint(-1, "bad"), 0);
  EXPECT_EQ(JtPrint(0, "more%&"), 0);
  EXPECT_EQ(JtPrint(0, ""), 0);
  std::fflush(stdout);
  // A negative severity adds "Error: " here, which it does not do for a sink. The held "more" and
  // the empty message after it give a single line between them.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "one 5\ntwo\nError: bad\nmore\n");
}

TEST_F(JtPrintTest, NullFormatIsIgnored) {
  // Unlike an empty format, a null one never reaches the sink: no line, no end of message, and 0
  // returned.
  EXPECT_EQ(JtPrint(0, nullptr), 0);
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_TRUE(sink_.severities.empty());
}

}  // namespace
