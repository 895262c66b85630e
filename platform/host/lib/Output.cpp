#include "qvhost/Output.h"

#include <cstdarg>
#include <cstdio>

namespace qvhost {

void PrintJson(const nlohmann::json& document) {
  std::string text = document.dump(2);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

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
