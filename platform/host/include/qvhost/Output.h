// How qvhost reports: one JSON document on standard output, or one line on
// standard error and a non-zero exit status.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace qvhost {

// `message` with each word past 200 characters cut to its start and its length.
std::string CutLongWords(const std::string& message);

// Writes to standard output, each text whole or, where standard output is a
// regular file, not at all: a write that fails, or SIGTERM, SIGINT or SIGHUP
// before the text is whole, leaves the file as the text found it, but for
// another program's bytes written meanwhile, which stay (a pipe's reader may
// have had a first part). Nothing is written after a write that failed,
// which is remembered for FinishOutput.
void PrintJson(const nlohmann::json& document);
void PrintJson(const nlohmann::ordered_json& document);
void PrintText(const char* text);

// Flushes and closes standard output at the end of a command. When some
// write failed (a full disk, a closed or read-only descriptor), says so on
// standard error and returns 1 in place of a status of 0; otherwise returns
// `status`. A write refused by a file-size limit, or to a pipe whose reader
// has gone, is such a failure.
int FinishOutput(int status);

// Writes "qvhost: <message>" to standard error; returns the exit status 1.
// A word of the message longer than 200 characters (a name or value the
// case gave) is cut, with its length.
int Fail(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace qvhost
