// Host-side tools that differ between the platforms: reading a module's
// export table and running a child program. Only the host program and the
// tests use them; the model library never includes this header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qvcompat {

// The names a shared library exports, read from the file itself (ELF
// dynamic symbols, or the PE export directory of a DLL), in table order.
// False, with `error` set, when the file cannot be read or is neither; a
// damaged table never makes the reader leave the file's bytes.
bool ListExports(const char* path, std::vector<std::string>* names, std::string* error);

// Runs `argv[0]` with the given arguments (no shell), its standard output
// and standard error going to the files `outPath` and `errPath`, and waits.
// The exit status, 128 + the signal for a program killed by one, or -1 when
// it could not be started.
int RunProcess(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath);
// Why the last RunProcess returned -1 (the step and the system's error
// number), empty after one that gave a status.
std::string RunProcessFailure();

// True when `path` names a directory.
bool IsDirectory(const char* path);
// True when `path` names a regular file (after links).
bool IsRegularFile(const char* path);

// Reads a regular file whole into `text`. The file is opened without
// waiting (a FIFO or a device never blocks the reader) and refused unless it
// is a regular file of at most `limit` bytes. False with `error` set (the
// system's reason where there is one) otherwise.
bool ReadRegularFile(const char* path, std::size_t limit, std::string* text, std::string* error);

// The system's text for an error number (strerror, safe to call anywhere).
std::string ErrorText(int number);

// `name`, relative to `directory`, with every link of every component
// resolved: false, with `error` set, when it cannot be resolved or when the
// file it ends at is not below the directory (itself resolved). A link that
// stays inside is followed.
bool ResolveBelow(const std::string& directory, const std::string& name, std::string* resolved, std::string* error);

// The file name ending of a program ("" or ".exe").
const char* ProgramSuffix();

}  // namespace qvcompat
