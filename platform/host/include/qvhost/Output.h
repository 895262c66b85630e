// How qvhost reports: one JSON document on standard output, or one line on
// standard error and a non-zero exit status.
#pragma once

#include <nlohmann/json.hpp>

namespace qvhost {

void PrintJson(const nlohmann::json& document);
void PrintJson(const nlohmann::ordered_json& document);

// Writes "qvhost: <message>" to standard error; returns the exit status 1.
int Fail(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace qvhost
