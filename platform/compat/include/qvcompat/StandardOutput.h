// Writing the host's answers to standard output, each whole or, where it can
// be taken back, not at all. Only the host program and the tests use this;
// the model library never includes this header.
#pragma once

#include <cstddef>

namespace qvcompat {

// Makes a write that cannot be done fail with an error number rather than
// end the process with a signal: one past the file-size limit (EFBIG), or
// one to a pipe whose reader has gone (EPIPE). Call once, at the start.
void ReportFailedWrites();

// Writes `size` bytes to standard output as one answer (the C stream is
// flushed first). Returns 0, or the error number of the write that failed.
//
// Where standard output is a regular file, a write that fails, or a signal
// that would end the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM,
// SIGXCPU and every other one that may be caught, but those of a fault of
// the program itself) arriving before the answer is whole, puts the file
// back as it was when the answer began: its size, the bytes the answer
// wrote over and the position; the signal then ends the process as it
// would have (SIGPIPE and SIGXFSZ, which the program ignores so that the
// writes they would stop fail with EPIPE and EFBIG, stay ignored). Only
// the answer's own bytes are taken: where the file no
// longer holds them as written (another program wrote to it meanwhile,
// over them or after them; looked at just before the file is put back, so
// a write in that instant is not seen), the file is left as it is, and so
// are bytes written over that could not be read beforehand; either is said
// on standard error. A file that cannot be read back is told changed by
// its size and its modification time only. A pipe or a device cannot be
// taken back: its reader may have had any first part of the answer.
//
// `betweenPieces`, when given, is called after each piece of the answer but
// the last (pieces of kAnswerPiece bytes): a test's moment to send
// a signal.
int WriteAnswer(const char* data, std::size_t size, void (*betweenPieces)() = nullptr);

constexpr std::size_t kAnswerPiece = std::size_t(1) << 14;

}  // namespace qvcompat
