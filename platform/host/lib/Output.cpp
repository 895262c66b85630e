#include "qvhost/Output.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvcompat/StandardOutput.h"
#include "qvcompat/Tools.h"

namespace qvhost {

namespace {

// The reason of the first write to standard output that failed (0: none).
int g_writeError = 0;
bool g_closed = false;

void Check(bool written) {
  if (!written && g_writeError == 0) g_writeError = errno != 0 ? errno : EIO;
}

#if defined(QV_TEST_HOOKS)
// A test's hook, only in a build with tests (tests/host/extra.cmake): a
// qvhost built to ship reads no such variable. QV_HOST_TEST_SIGNAL=<number>
// raises that signal once the first piece of an answer is written, as one
// sent by another process while the answer is written would be taken there.
void BetweenPieces() {
  static const char* const number = std::getenv("QV_HOST_TEST_SIGNAL");
  if (number != nullptr && *number != '\0') std::raise(std::atoi(number));
}
constexpr void (*kBetweenPieces)() = BetweenPieces;
#else
constexpr void (*kBetweenPieces)() = nullptr;
#endif

// Each command's answer is written whole, or where standard output can be
// put back (a regular file), not at all; after a write that failed nothing
// more is written.
void Write(const std::string& text) {
  if (g_closed || g_writeError != 0) return;
  const int error = qvcompat::WriteAnswer(text.data(), text.size(), kBetweenPieces);
  if (error != 0) g_writeError = error;
}

// Texts the library wrote are not always UTF-8; such bytes print replaced.
template <class Json>
void Print(const Json& document) {
  if (g_closed) return;
  std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  Write(text);
}

}  // namespace

void PrintJson(const nlohmann::json& document) { Print(document); }
void PrintJson(const nlohmann::ordered_json& document) { Print(document); }

void PrintText(const char* text) { Write(text); }

int FinishOutput(int status) {
  if (g_closed) return status;
  errno = 0;
  Check(std::fflush(stdout) == 0);
  Check(std::ferror(stdout) == 0);
  // Closing tells of a write the system only refuses at the end.
  Check(std::fclose(stdout) == 0);
  g_closed = true;
  if (g_writeError == 0) return status;
  Fail("cannot write to standard output: %s", qvcompat::ErrorText(g_writeError).c_str());
  return status != 0 ? status : 1;
}

std::string CutLongWords(const std::string& message) {
  const std::size_t longest = 200, kept = 60;
  std::string out;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find(' ', start);
    if (end == std::string::npos) end = message.size();
    const std::size_t length = end - start;
    if (length > longest) {
      std::size_t cut = kept;
      // Not inside a UTF-8 sequence.
      while (cut > 0 && (static_cast<unsigned char>(message[start + cut]) & 0xC0) == 0x80) --cut;
      out.append(message, start, cut);
      out += "... (" + std::to_string(length) + " characters)";
    } else {
      out.append(message, start, length);
    }
    if (end < message.size()) out += ' ';
    start = end + 1;
  }
  return out;
}

int Fail(const char* format, ...) {
  if (!g_closed) std::fflush(stdout);
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(&message[0], message.size() + 1, format, again);
  va_end(again);
  std::fputs(("qvhost: " + CutLongWords(message) + "\n").c_str(), stderr);
  std::fflush(stderr);
  return 1;
}

}  // namespace qvhost
