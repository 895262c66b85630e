#include "qvhost/Output.h"

#include <cstdarg>
#include <cstdio>

namespace qvhost {

namespace {

// Texts the library wrote are not always UTF-8; such bytes print replaced.
template <class Json>
void Print(const Json& document) {
  std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void PrintJson(const nlohmann::json& document) { Print(document); }
void PrintJson(const nlohmann::ordered_json& document) { Print(document); }

int Fail(const char* format, ...) {
  std::fflush(stdout);
  std::fputs("qvhost: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return 1;
}

}  // namespace qvhost
