#include "frame/JtPrint.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "frame/Init.h"

namespace {

constexpr int kLineLength = 256;
constexpr int kSpecField = 64;  // a conversion specification with its terminator
constexpr int kMaxConversions = 9999;
constexpr long kMaxWidth = 512;
constexpr long kDefaultWidth = 40;
constexpr std::size_t kNoPrecision = static_cast<std::size_t>(-1);
constexpr int kBadFormatLine = 603;
constexpr int kExceptionLine = 592;

const char kWidthTooLarge[] = "BAD FORMATTING (width exceeds 512 characters)>>>";
const char kWidthDigits[] = "BAD FORMATTING (width digits expected)>>>";
const char kPrecisionDigits[] = "BAD FORMATTING (precision digits expected)>>>";
const char kUnknownType[] = "BAD FORMATTING (unrecognized type specifier)>>>";
const char kTooMany[] = "BAD FORMATTING (too many format specifiers)>>>";
const char kCheckFormat[] = "BAD FORMATTING (check format string)>>>";
const char kTooLong[] = "BAD FORMATTING (format specifier too long)>>>";
const char kException[] = "Exception in JtPrint()";

// Process-wide: a message may continue the line the previous one left.
char g_line[kLineLength + 1];
int g_position = 0;
bool g_pending = false;
char* g_buffer = nullptr;
std::size_t g_capacity = 0;
MessageSink* g_sink = nullptr;  // the sink of the running call
#if defined(QV_TEST_HOOKS)
bool g_throw_next = false;
struct ConversionFault {};
#endif

bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int FlushLine() {
  g_line[g_position] = '\0';
  int result;
  if (g_sink != nullptr) {
    result = g_sink->WriteLine(g_line);
  } else {
    std::printf("%s\n", g_line);
    result = std::fflush(stdout);
  }
  g_position = 0;
  g_pending = false;
  return result;
}

// Breaks a full line at its last blank outside double quotes, else at its
// last other separator there, else after 256 characters. The continuation
// starts with the break character.
void WrapLine() {
  bool quoted = false;
  int last_separator = 0;
  int last_blank = 0;
  for (int i = 0; i < kLineLength; ++i) {
    unsigned char c = static_cast<unsigned char>(g_line[i]);
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (!IsAlnum(c)) {
      last_separator = i;
      if (c == ' ') last_blank = i;
    }
  }
  int cut = last_blank != 0 ? last_blank : last_separator != 0 ? last_separator : kLineLength;
  char rest[kLineLength];
  int rest_length = kLineLength - cut;
  std::memcpy(rest, g_line + cut, static_cast<std::size_t>(rest_length));
  g_position = cut;
  FlushLine();
  std::memcpy(g_line, rest, static_cast<std::size_t>(rest_length));
  g_position = rest_length;
}

void PutChar(char c) {
  if (c == '\n') {
    FlushLine();
    return;
  }
  if (g_position >= kLineLength) WrapLine();
  g_line[g_position++] = c;
  g_pending = true;
}

void PutText(const char* text) {
  for (; *text != '\0'; ++text) PutChar(*text);
}

// Grows the conversion buffer to at least `size` characters. A refused block
// leaves the old buffer in place.
bool GrowBuffer(std::size_t size) {
  if (g_capacity >= size) return true;
  char* block = static_cast<char*>(::operator new(size, std::nothrow));
  if (block == nullptr) return false;
  ::operator delete(g_buffer);
  g_buffer = block;
  g_capacity = size;
  return true;
}

// The buffer outlives every call, but not the library: it goes back to the
// host's allocator when the library is unloaded, so an unload leaks nothing.
// A message formatted after that (another unload-time destructor) grows it
// anew.
struct BufferRelease {
  ~BufferRelease() {
    ::operator delete(g_buffer);
    g_buffer = nullptr;
    g_capacity = 0;
  }
} g_buffer_release;

// One parsed conversion specification. The pieces point into the format.
struct Spec {
  const char* flags;
  int flag_count;
  const char* width;
  int width_count;
  long width_value;
  const char* precision;  // from the '.'
  int precision_count;
  std::size_t precision_value;  // kNoPrecision without one; saturates there
  char length;                  // 0, 'h', 'l', 'L' or 'I' (I64)
  char type;
  const char* type_position;
};

// Reads the conversion specification that follows a '%'. Returns the marker of the
// first rule that fails, or null. Never reads past the format's terminator.
const char* ParseSpec(const char* start, Spec* spec) {
  const char* q = start;
  spec->flags = q;
  while (*q != '\0' && std::strchr("-+0 #", *q) != nullptr) ++q;
  spec->flag_count = static_cast<int>(q - spec->flags);

  spec->width = q;
  long width = 0;
  bool too_wide = false;
  for (; IsDigit(*q); ++q) {
    if (!too_wide) {
      width = width * 10 + (*q - '0');
      too_wide = width > kMaxWidth;
    }
  }
  spec->width_count = static_cast<int>(q - spec->width);
  if (too_wide) return kWidthTooLarge;
  spec->width_value = spec->width_count > 0 ? width : kDefaultWidth;
  if (*q == '*') return kWidthDigits;

  spec->precision = q;
  spec->precision_value = kNoPrecision;
  if (*q == '.') {
    ++q;
    if (!IsDigit(*q)) return kPrecisionDigits;
    std::size_t precision = 0;
    for (; IsDigit(*q); ++q) {
      std::size_t digit = static_cast<std::size_t>(*q - '0');
      precision = precision <= (kNoPrecision - 9) / 10 ? precision * 10 + digit : kNoPrecision;
    }
    spec->precision_value = precision;
  }
  spec->precision_count = static_cast<int>(q - spec->precision);

  spec->length = 0;
  if (*q == 'h' || *q == 'l' || *q == 'L') {
    spec->length = *q++;
  } else if (q[0] == 'I' && q[1] == '6' && q[2] == '4') {
    spec->length = 'I';
    q += 3;
  }

  if (*q == '\0' || std::strchr("cdiouxXfeEgGps&", *q) == nullptr) return kUnknownType;
  spec->type = *q;
  spec->type_position = q;
  // '%', the text up to and with the type, and the terminator must fit.
  if ((q - start) + 3 > kSpecField) return kTooLong;
  return nullptr;
}

// A conversion specification as the C formatter reads it: the same flags, width and
// precision, with a length modifier that gives the widths of the library's
// table on every platform.
void BuildCSpec(const Spec& spec, const char* c_length, char type, char* out) {
  char* o = out;
  *o++ = '%';
  std::memcpy(o, spec.flags, static_cast<std::size_t>(spec.flag_count));
  o += spec.flag_count;
  std::memcpy(o, spec.width, static_cast<std::size_t>(spec.width_count));
  o += spec.width_count;
  std::memcpy(o, spec.precision, static_cast<std::size_t>(spec.precision_count));
  o += spec.precision_count;
  for (; *c_length != '\0'; ++c_length) *o++ = *c_length;
  *o++ = type;
  *o = '\0';
}

// Formats one value into the conversion buffer, growing it to hold the
// whole conversion. Returns the snprintf count, or -1.
template <class T>
int FormatValue(const char* c_spec, T value) {
  int n = std::snprintf(g_buffer, g_capacity, c_spec, value);
  if (n < 0) return -1;
  if (static_cast<std::size_t>(n) < g_capacity) return n;
  if (!GrowBuffer(static_cast<std::size_t>(n) + 1)) return -1;
  n = std::snprintf(g_buffer, g_capacity, c_spec, value);
  if (n < 0 || static_cast<std::size_t>(n) >= g_capacity) return -1;
  return n;
}

template <class T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

// A 16-bit character as one byte (the C locale's single-byte range), or -1.
int NarrowChar(std::uint16_t unit) { return unit <= 0xFF ? static_cast<int>(unit) : -1; }

std::size_t WideLength(const void* text) {
  const unsigned char* p = static_cast<const unsigned char*>(text);
  std::size_t n = 0;
  while (Load<std::uint16_t>(p + 2 * n) != 0) ++n;
  return n;
}

// Converts one argument into the conversion buffer. Returns the number of
// characters to add (-1 when the conversion failed); `empty_ok` tells that an
// empty result is what the argument asks for (an empty string, a NUL).
int Convert(const Spec& spec, const void* arg, bool* empty_ok) {
  char c_spec[kSpecField + 8];
  *empty_ok = false;
#if defined(QV_TEST_HOOKS)
  if (g_throw_next) {
    g_throw_next = false;
    throw ConversionFault();
  }
#endif
  const bool wide = spec.length == 'l' || spec.length == 'L';
  int n = -1;
  switch (spec.type) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      if (arg == nullptr) return -1;
      if (spec.length == 'h') {
        BuildCSpec(spec, "h", spec.type, c_spec);
        n = FormatValue(c_spec, static_cast<int>(Load<std::int16_t>(arg)));
      } else if (spec.length == 'I') {
        BuildCSpec(spec, "ll", spec.type, c_spec);
        n = FormatValue(c_spec, static_cast<long long>(Load<std::int64_t>(arg)));
      } else {
        BuildCSpec(spec, "", spec.type, c_spec);
        n = FormatValue(c_spec, static_cast<int>(Load<std::int32_t>(arg)));
      }
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      if (arg == nullptr) return -1;
      BuildCSpec(spec, "", spec.type, c_spec);
      n = FormatValue(c_spec, Load<double>(arg));
      break;
    case 'c': {
      if (arg == nullptr) return -1;
      int c = wide ? NarrowChar(Load<std::uint16_t>(arg)) : static_cast<unsigned char>(Load<char>(arg));
      if (c < 0) return -1;
      BuildCSpec(spec, "", 'c', c_spec);
      n = FormatValue(c_spec, c);
      if (c == 0 && n > 0) {
        // The NUL itself gives nothing; its field's padding stays, on
        // either side.
        *empty_ok = true;
        n = static_cast<int>(std::remove(g_buffer, g_buffer + n, '\0') - g_buffer);
      }
      break;
    }
    case 's': {
      if (arg == nullptr) return -1;
      BuildCSpec(spec, "", 's', c_spec);
      if (!wide) {
        const char* text = static_cast<const char*>(arg);
        std::size_t length = std::strlen(text);
        *empty_ok = length == 0;
        GrowBuffer(length + 1);
        n = FormatValue(c_spec, text);
        break;
      }
      std::size_t length = WideLength(arg);
      *empty_ok = length == 0;
      GrowBuffer(2 * length + 1);
      // Only the characters the precision lets through are converted, as the
      // C formatter does: one it leaves out cannot fail the conversion.
      std::size_t taken = std::min(length, spec.precision_value);
      char* narrow = static_cast<char*>(::operator new(taken + 1, std::nothrow));
      if (narrow == nullptr) return -1;
      const unsigned char* units = static_cast<const unsigned char*>(arg);
      bool ok = true;
      for (std::size_t i = 0; i < taken && ok; ++i) {
        int c = NarrowChar(Load<std::uint16_t>(units + 2 * i));
        ok = c > 0;
        narrow[i] = static_cast<char>(c);
      }
      narrow[taken] = '\0';
      n = ok ? FormatValue(c_spec, static_cast<const char*>(narrow)) : -1;
      ::operator delete(narrow);
      break;
    }
    case 'p':
      BuildCSpec(spec, "", 'p', c_spec);
      n = FormatValue(c_spec, arg);
      break;
    default:
      return -1;
  }
  return n < 0 ? -1 : n;
}

}  // namespace

#if defined(QV_TEST_HOOKS)
namespace qv {

void JtPrintFailNextConversion() { g_throw_next = true; }

unsigned long JtPrintBufferCapacity() { return static_cast<unsigned long>(g_capacity); }

}  // namespace qv
#endif

int JtPrint(int severity, const char* format, ...) {
  if (format == nullptr) return 0;
  g_sink = qv::LiveMessageSink();
  if (g_sink == nullptr && severity < 0) std::fputs("Error: ", stdout);

  va_list args;
  va_start(args, format);
  int conversions_left = kMaxConversions;
  bool formatting = true;
  g_pending = true;

  const char* p = format;
  while (*p != '\0') {
    if (p[0] == '\\' && p[1] == 'n') {
      PutChar('\n');
      p += 2;
      continue;
    }
    if (*p != '%' || !formatting) {
      PutChar(*p++);
      continue;
    }
    if (p[1] == '%') {
      PutChar('%');
      p += 2;
      continue;
    }

    const char* percent = p;
    Spec spec;
    const char* marker = ParseSpec(p + 1, &spec);
    int length = 0;
    if (marker == nullptr) {
      GrowBuffer(static_cast<std::size_t>(spec.width_value) + 20);
      if (spec.type == '&') {
        g_pending = false;
        p = spec.type_position + 1;
        continue;
      }
      if (conversions_left == 0) {
        std::printf("JtPrint() Bad format at line %d\n", kBadFormatLine);
        std::fflush(stdout);
        marker = kTooMany;
      } else {
        --conversions_left;
        const void* arg = va_arg(args, const void*);
        bool empty_ok = false;
        try {
          length = Convert(spec, arg, &empty_ok);
          if (length < 0 || (length == 0 && !empty_ok)) marker = kCheckFormat;
        } catch (...) {
          std::printf("JtPrint() Exception caught at line %d\n", kExceptionLine);
          std::fflush(stdout);
          marker = kException;
        }
      }
    }
    if (marker != nullptr) {
      // The rest of the format, from the failing '%', is printed as it stands.
      formatting = false;
      PutText(marker);
      p = percent;
      continue;
    }
    for (int i = 0; i < length; ++i) PutChar(g_buffer[i]);
    p = spec.type_position + 1;
  }
  va_end(args);

  bool ended_line = g_pending;
  int flushed = ended_line ? FlushLine() : 0;
  if (g_sink != nullptr) return g_sink->EndMessage(severity);
  return flushed;
}
