// Fuzzes the message formatter: format and argument bytes come from the
// fuzzer. Input layout: two bytes (little-endian) giving the length of the
// format, one byte whose bits make the first eight arguments null, one byte
// of severity, the format, then the argument bytes.
//
// Every argument points into one buffer of argument bytes followed by zero
// padding, so that any conversion reads valid memory of its size and every
// string, narrow or 16-bit, ends inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/Init.h"
#include "frame/JtPrint.h"

namespace {

class DiscardingSink final : public MessageSink {
 public:
  int WriteLine(const char* line) override {
    length_ += std::strlen(line);
    return 0;
  }
  int EndMessage(int severity) override { return severity; }

 private:
  std::size_t length_ = 0;
};

DiscardingSink g_sink;

constexpr std::size_t kHeader = 4;
constexpr std::size_t kPadding = 16;
constexpr int kArguments = 32;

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
    a[i] = (i < 8 && (null_mask >> i) & 1u) ? nullptr : arguments.data() + offset;
  }
  JtPrint(severity, format.data(), QV_A16(0), QV_A16(16));
  return 0;
}
