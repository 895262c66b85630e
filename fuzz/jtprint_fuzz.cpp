// Fuzzes the message formatter: format and argument bytes come from the
// fuzzer. Input layout: two bytes (little-endian) giving the length of the
// format, one byte whose bits make the first eight arguments null, one byte
// of severity, the format, then the argument bytes.
//
// Every argument points into one buffer of argument bytes followed by zero
// padding, so that any conversion reads valid memory of its size and every
// string, narrow or 16-bit, ends inside the buffer.
//
// Where every conversion of the format is one the formatter must make as the
// C formatter does, its text is compared with snprintf's for the same values;
// a difference aborts. Left out, as the formatter differs there by design:
// its own markers (a conversion specification it refuses, a null argument,
// a conversion that gives nothing from something), %&, and 16-bit characters
// outside ASCII, which this C library refuses and the formatter narrows. Lines are
// compared joined, so wrapping and line ends do not count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "frame/Init.h"
#include "frame/JtPrint.h"

namespace {

class CapturingSink final : public MessageSink {
 public:
  int WriteLine(const char* line) override {
    text += line;
    return 0;
  }
  int EndMessage(int severity) override { return severity; }

  std::string text;  // every line of the message, joined
};

CapturingSink g_sink;

constexpr std::size_t kHeader = 4;
constexpr std::size_t kPadding = 16;
constexpr int kArguments = 32;
constexpr int kNullable = 8;
constexpr long kMaxWidth = 512;
constexpr std::size_t kMaxSpec = 63;  // '%' to the type character

// Each conversion begins with a '%', so a format with no more '%' than there
// are arguments never reads past them.
bool Acceptable(const char* format) {
  int percents = 0;
  int digits = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p == '%') ++percents;
    // Huge precisions make conversions of many megabytes: slow, not faulty.
    digits = (*p >= '0' && *p <= '9') ? digits + 1 : 0;
    if (digits > 5) return false;
  }
  return percents <= kArguments;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

// What snprintf writes for one value, NULs left out. False when it fails.
template <class T>
bool ThroughSnprintf(const std::string& spec, T value, std::string* out) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n < 0) return false;
  std::vector<char> text(static_cast<std::size_t>(n) + 1);
  if (std::snprintf(text.data(), text.size(), spec.c_str(), value) != n) return false;
  out->assign(text.data(), static_cast<std::size_t>(n));
  out->erase(std::remove(out->begin(), out->end(), '\0'), out->end());
  return true;
}

// One conversion after its '%': reads the conversion specification by the
// formatter's grammar and converts `arg` as the C formatter does. False where
// the two may differ.
bool ExpectConversion(const char*& p, const void* arg, std::string* out) {
  const char* start = p;
  while (*p != '\0' && std::strchr("-+0 #", *p) != nullptr) ++p;
  long width = 0;
  for (; IsDigit(*p); ++p) {
    width = width * 10 + (*p - '0');
    if (width > kMaxWidth) return false;
  }
  bool has_precision = *p == '.';
  std::size_t precision = 0;
  if (has_precision) {
    ++p;
    if (!IsDigit(*p)) return false;
    for (; IsDigit(*p); ++p) precision = precision * 10 + static_cast<std::size_t>(*p - '0');
  }
  const std::string spec = "%" + std::string(start, p);  // flags, width, precision
  char length = 0;
  if (*p == 'h' || *p == 'l' || *p == 'L') {
    length = *p++;
  } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    length = 'I';
    p += 3;
  }
  const char type = *p;
  if (type == '\0' || std::strchr("cdiouxXfeEgGps", type) == nullptr) return false;
  ++p;
  if (static_cast<std::size_t>(p - start) + 1 > kMaxSpec) return false;
  if (arg == nullptr) return false;

  const bool wide = length == 'l' || length == 'L';
  bool empty_by_nature = false;  // a NUL or an empty string may give nothing
  bool ok = false;
  if (type == 'c' && wide) {
    std::uint16_t unit = Load<std::uint16_t>(arg);
    if (unit > 0x7F) return false;
    empty_by_nature = unit == 0;
    ok = ThroughSnprintf(spec + "lc", static_cast<std::wint_t>(unit), out);
  } else if (type == 'c') {
    unsigned char c = Load<unsigned char>(arg);
    empty_by_nature = c == 0;
    ok = ThroughSnprintf(spec + "c", static_cast<int>(c), out);
  } else if (type == 's' && wide) {
    std::wstring text;
    const unsigned char* units = static_cast<const unsigned char*>(arg);
    for (std::uint16_t unit; (unit = Load<std::uint16_t>(units + 2 * text.size())) != 0;) {
      // Only what the precision lets through must be convertible.
      if (unit > 0x7F && (!has_precision || text.size() < precision)) return false;
      text.push_back(static_cast<wchar_t>(unit));
    }
    empty_by_nature = text.empty();
    ok = ThroughSnprintf(spec + "ls", text.c_str(), out);
  } else if (type == 's') {
    const char* text = static_cast<const char*>(arg);
    empty_by_nature = *text == '\0';
    ok = ThroughSnprintf(spec + "s", text, out);
  } else if (type == 'p') {
    ok = ThroughSnprintf(spec + "p", arg, out);
  } else if (std::strchr("eEfgG", type) != nullptr) {
    ok = ThroughSnprintf(spec + type, Load<double>(arg), out);
  } else if (length == 'h') {  // the integers
    ok = ThroughSnprintf(spec + "h" + type, static_cast<int>(Load<std::int16_t>(arg)), out);
  } else if (length == 'I') {
    ok = ThroughSnprintf(spec + "ll" + type, static_cast<long long>(Load<std::int64_t>(arg)), out);
  } else {
    ok = ThroughSnprintf(spec + type, static_cast<int>(Load<std::int32_t>(arg)), out);
  }
  return ok && (!out->empty() || empty_by_nature);
}

// The text the formatter must send for `format`, line ends left out, or false
// where it may differ from the C formatter.
bool Expect(const char* format, const void* const* args, std::string* expected) {
  expected->clear();
  int next = 0;
  std::string converted;
  for (const char* p = format; *p != '\0';) {
    if (p[0] == '\\' && p[1] == 'n') {
      p += 2;
    } else if (p[0] == '%' && p[1] == '%') {
      expected->push_back('%');
      p += 2;
    } else if (p[0] == '%') {
      ++p;
      if (!ExpectConversion(p, args[next++], &converted)) return false;
      *expected += converted;
    } else {
      expected->push_back(*p++);
    }
  }
  expected->erase(std::remove(expected->begin(), expected->end(), '\n'), expected->end());
  return true;
}

}  // namespace

#define QV_A4(i) a[i], a[i + 1], a[i + 2], a[i + 3]
#define QV_A16(i) QV_A4(i), QV_A4(i + 4), QV_A4(i + 8), QV_A4(i + 12)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = [] {
    DLLInitializationData record = {3, &g_sink, nullptr, nullptr};
    return ZDInitialize(&record) == 1;
  }();
  if (!initialised || size < kHeader) return 0;

  std::size_t format_size = static_cast<std::size_t>(data[0] | (data[1] << 8));
  if (format_size > size - kHeader) format_size = size - kHeader;
  unsigned null_mask = data[2];
  int severity = static_cast<std::int8_t>(data[3]);

  std::vector<char> format(data + kHeader, data + kHeader + format_size);
  format.push_back('\0');
  if (!Acceptable(format.data())) return 0;

  std::size_t argument_size = size - kHeader - format_size;
  std::vector<std::uint8_t> arguments(argument_size + kPadding, 0);
  if (argument_size != 0) std::memcpy(arguments.data(), data + kHeader + format_size, argument_size);

  const void* a[kArguments];
  for (int i = 0; i < kArguments; ++i) {
    std::size_t offset = argument_size != 0 ? (static_cast<std::size_t>(i) * 8) % argument_size : 0;
    a[i] = (i < kNullable && (null_mask >> i) & 1u) ? nullptr : arguments.data() + offset;
  }

  std::string expected;
  const bool comparable = Expect(format.data(), a, &expected);
  JtPrint(0, "");  // sends what an earlier message left open with %&
  g_sink.text.clear();
  JtPrint(severity, format.data(), QV_A16(0), QV_A16(16));
  if (comparable && g_sink.text != expected) {
    std::fprintf(stderr, "formatter and snprintf differ\nformat:   \"%s\"\nsnprintf: \"%s\"\nJtPrint:  \"%s\"\n",
                 format.data(), expected.c_str(), g_sink.text.c_str());
    std::abort();
  }
  return 0;
}
