#include "qvcompat/StandardOutput.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "qvcompat/Platform.h"

#if QV_WINDOWS
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qvcompat {

namespace {

int ErrorNumber() { return errno != 0 ? errno : EIO; }

}  // namespace

#if QV_WINDOWS

// Unbuffered, a write that failed leaves nothing in the stream for a later
// flush to write after the file was put back.
void ReportFailedWrites() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

// Through the C stream, which turns line ends as the console and every
// earlier write did. Signals are not taken: a console's Ctrl+C runs its
// handler on a thread of its own, beside the write.
int WriteAnswer(const char* data, std::size_t size, void (*betweenPieces)()) {
  errno = 0;
  if (std::fflush(stdout) != 0) return ErrorNumber();
  const int fd = _fileno(stdout);
  struct _stati64 file;
  const bool regular = _fstati64(fd, &file) == 0 && (file.st_mode & _S_IFMT) == _S_IFREG;
  const __int64 at = regular ? _lseeki64(fd, 0, SEEK_CUR) : -1;
  int error = 0;
  for (std::size_t done = 0; done < size && error == 0;) {
    const std::size_t piece = std::min(size - done, kAnswerPiece);
    errno = 0;
    if (std::fwrite(data + done, 1, piece, stdout) != piece || std::fflush(stdout) != 0) error = ErrorNumber();
    done += piece;
    if (error == 0 && done < size && betweenPieces != nullptr) betweenPieces();
  }
  if (error != 0 && regular && at >= 0) {
    std::clearerr(stdout);
    _chsize_s(fd, file.st_size);
    _lseeki64(fd, at, SEEK_SET);
  }
  return error;
}

#else

void ReportFailedWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// The file as the answer found it, where a signal handler can reach it.
struct Before {
  off_t size = 0;  // its size
  off_t at = 0;    // where the answer begins
  bool append = false;
  const char* over = nullptr;  // the bytes the answer writes over
  std::size_t overSize = 0;
};
Before g_before;
volatile std::sig_atomic_t g_armed = 0;

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe calls only: a handler runs it.
void PutBack() {
  const Before& b = g_before;
  for (std::size_t done = 0; done < b.overSize;) {
    const ssize_t n = ::pwrite(STDOUT_FILENO, b.over + done, b.overSize - done, b.at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  while (::ftruncate(STDOUT_FILENO, b.size) != 0 && errno == EINTR) {
  }
  if (!b.append) ::lseek(STDOUT_FILENO, b.at, SEEK_SET);
}

// The three signals are held while it runs; the action is back to the
// default (SA_RESETHAND), so the signal, let through, ends the process as
// it would have without the handler.
void OnSignal(int number) {
  if (g_armed != 0) {
    g_armed = 0;
    PutBack();
  }
  ::raise(number);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, number);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

sigset_t TheSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kSignals) sigaddset(&set, number);
  return set;
}

// Handlers for the signals that would end the process (those ignored stay
// ignored), the previous actions kept to be restored.
class Handlers {
 public:
  Handlers() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_mask = TheSignals();
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kCount; ++i) {
      installed_[i] = ::sigaction(kSignals[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
  }
  // With the signals held, so that none ends the process halfway through.
  ~Handlers() {
    const sigset_t set = TheSignals();
    sigset_t old;
    ::sigprocmask(SIG_BLOCK, &set, &old);
    if (putBack_) PutBack();
    g_armed = 0;
    for (std::size_t i = 0; i < kCount; ++i)
      if (installed_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  Handlers(const Handlers&) = delete;
  Handlers& operator=(const Handlers&) = delete;

  void PutBackOnExit() { putBack_ = true; }

 private:
  static constexpr std::size_t kCount = sizeof kSignals / sizeof kSignals[0];
  struct sigaction previous_[kCount];
  bool installed_[kCount] = {};
  bool putBack_ = false;
};

// The bytes from `at` that `size` bytes written there would replace; what
// cannot be read (standard output open for writing only) is not kept.
std::string ReadOver(off_t at, off_t fileSize, std::size_t size) {
  if (at >= fileSize) return "";
  std::string over(std::min(size, static_cast<std::size_t>(fileSize - at)), '\0');
  std::size_t done = 0;
  while (done < over.size()) {
    const ssize_t n = ::pread(STDOUT_FILENO, &over[done], over.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  over.resize(done);
  return over;
}

int WritePieces(const char* data, std::size_t size, void (*betweenPieces)()) {
  for (std::size_t done = 0; done < size;) {
    errno = 0;
    const ssize_t n = ::write(STDOUT_FILENO, data + done, std::min(size - done, kAnswerPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ErrorNumber();
    done += static_cast<std::size_t>(n);
    if (done < size && betweenPieces != nullptr) betweenPieces();
  }
  return 0;
}

}  // namespace

int WriteAnswer(const char* data, std::size_t size, void (*betweenPieces)()) {
  errno = 0;
  if (std::fflush(stdout) != 0) return ErrorNumber();
  struct stat file;
  if (::fstat(STDOUT_FILENO, &file) != 0 || !S_ISREG(file.st_mode)) return WritePieces(data, size, betweenPieces);
  // A file opened to append (>>) takes the answer at its end, wherever its
  // position stands; one opened by > was emptied before the program began.
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  Before before;
  before.append = flags >= 0 && (flags & O_APPEND) != 0;
  before.size = file.st_size;
  before.at = before.append ? file.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (before.at < 0) return WritePieces(data, size, betweenPieces);
  const std::string over = ReadOver(before.at, before.size, size);
  before.over = over.data();
  before.overSize = over.size();
  g_before = before;
  g_armed = 1;
  Handlers handlers;
  const int error = WritePieces(data, size, betweenPieces);
  if (error != 0) handlers.PutBackOnExit();
  return error;
}

#endif

}  // namespace qvcompat
