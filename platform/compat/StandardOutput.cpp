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
#if defined(__linux__)
#include <sys/vfs.h>
#endif
#endif

namespace qvcompat {

namespace {

int ErrorNumber() { return errno != 0 ? errno : EIO; }

// Said where part of an answer stays in a file: taken back, it would take
// another program's bytes with it.
const char kLeftBeside[] =
    "qvhost: part of an answer stays in standard output: another program wrote to the file meanwhile, and taking "
    "the part back would remove that program's bytes\n";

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
    // Only a file that ends where the answer's bytes do is cut back: one
    // that grew beyond them holds another program's bytes there.
    const __int64 end = _lseeki64(fd, 0, SEEK_CUR);
    if (end >= 0 && _filelengthi64(fd) == std::max<__int64>(file.st_size, end)) {
      _chsize_s(fd, file.st_size);
      _lseeki64(fd, at, SEEK_SET);
    } else if (end != at) {
      std::fputs(kLeftBeside, stderr);
    }
  }
  return error;
}

#else

void ReportFailedWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// The signals that end the process by default and that it may catch, but
// those that tell of a fault of the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT): after one, its own memory,
// which holds the bytes to put back, cannot be trusted.
struct Caught {
  int numbers[NSIG] = {};
  std::size_t count = 0;
  sigset_t set;
};

const Caught& TheSignals() {
  static const Caught caught = [] {
    Caught c;
    sigemptyset(&c.set);
    const auto add = [&c](int number) {
      if (c.count == NSIG || sigismember(&c.set, number) == 1) return;
      c.numbers[c.count++] = number;
      sigaddset(&c.set, number);
    };
    for (int number :
         {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE})
      add(number);
#ifdef SIGPOLL
    add(SIGPOLL);
#endif
#ifdef SIGPWR
    add(SIGPWR);
#endif
#ifdef SIGSTKFLT
    add(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) add(number);
#endif
    return c;
  }();
  return caught;
}

// The file as the answer found it and how far the answer has come, where a
// signal handler can reach them. They change only while the signals are
// held, so a handler never sees them halfway.
struct Answer {
  off_t size = 0;  // the file's size
  off_t at = 0;    // where the answer begins
  bool append = false;
  const char* data = nullptr;  // the answer, to tell its bytes in the file
  const char* over = nullptr;  // the bytes the answer writes over, as far as they could be read
  off_t overSize = 0;
  off_t written = 0;  // the answer's bytes in the file
  // The file open for reading (standard output itself where it may read),
  // or -1; without it, the modification time the answer's last write left.
  int reader = -1;
  struct timespec modified = {};
};
Answer g_answer;
volatile std::sig_atomic_t g_armed = 0;

// Said after the count of bytes and the offset where they begin.
const char kLeftOver[] =
    " hold part of an answer in place of the file's own, which could not be read beforehand to be put back: "
    "give qvhost a file it can read too\n";

// Async-signal-safe: the text and the number are written as they are.
void Say(const char* text) {
  std::size_t size = 0;
  while (text[size] != '\0') ++size;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(STDERR_FILENO, text + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void SayNumber(off_t number) {
  char digits[24];
  char* first = digits + sizeof digits - 1;
  *first = '\0';
  do {
    *--first = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  Say(first);
}

// Whether the file holds, from the answer's start, exactly the bytes the
// answer wrote there. Async-signal-safe: read through a buffer of its own,
// used only while the signals are held.
bool HoldsTheAnswer(const Answer& a) {
  static char buffer[4096];
  for (off_t done = 0; done < a.written;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(a.written - done, sizeof buffer));
    const ssize_t n = ::pread(a.reader, buffer, want, a.at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] != a.data[done + i]) return false;
    done += n;
  }
  return true;
}

// Whether the file is as the answer's own writes left it: its size, and
// its bytes where the file can be read, or else its modification time.
bool LeftAsWritten(const Answer& a) {
  struct stat now;
  if (::fstat(STDOUT_FILENO, &now) != 0 || now.st_size != std::max(a.size, a.at + a.written)) return false;
  if (a.reader >= 0) return HoldsTheAnswer(a);
  return now.st_mtim.tv_sec == a.modified.tv_sec && now.st_mtim.tv_nsec == a.modified.tv_nsec;
}

// Puts the file back as the answer found it: the bytes it wrote over, the
// size and the position. Only where the file is as the answer's own bytes
// left it: else another program wrote to it meanwhile, whose bytes putting
// the file back would take, and the answer is left, said on standard
// error. Async-signal-safe calls only: a handler runs it.
void TakeBack() {
  const Answer& a = g_answer;
  if (a.written == 0) return;
  if (!LeftAsWritten(a)) {
    Say(kLeftBeside);
    return;
  }
  const off_t end = a.at + a.written;
  const off_t kept = std::min(a.overSize, a.written);
  for (off_t done = 0; done < kept;) {
    const ssize_t n = ::pwrite(STDOUT_FILENO, a.over + done, static_cast<std::size_t>(kept - done), a.at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  while (::ftruncate(STDOUT_FILENO, a.size) != 0 && errno == EINTR) {
  }
  if (!a.append) ::lseek(STDOUT_FILENO, a.at, SEEK_SET);
  const off_t lost = std::min(end, a.size) - (a.at + kept);
  if (lost > 0) {
    Say("qvhost: ");
    SayNumber(lost);
    Say(" bytes of standard output from offset ");
    SayNumber(a.at + kept);
    Say(kLeftOver);
  }
}

// The action is back to the default (SA_RESETHAND) and the signals are
// held while it runs; the signal, let through, ends the process as it
// would have without the handler.
void OnSignal(int number) {
  const int saved = errno;
  if (g_armed != 0) {
    g_armed = 0;
    TakeBack();
  }
  ::raise(number);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, number);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
  errno = saved;
}

// For the life of one answer: the handlers on every signal that would end
// the process (one ignored or handled by the program keeps its action),
// and the signals held but between the answer's pieces, so that a handler
// never runs while a write is under way.
class Held {
 public:
  Held() {
    const Caught& caught = TheSignals();
    ::sigprocmask(SIG_BLOCK, &caught.set, &old_);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_mask = caught.set;
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < caught.count; ++i) {
      struct sigaction& previous = previous_[i];
      installed_[i] = ::sigaction(caught.numbers[i], nullptr, &previous) == 0 &&
                      (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL &&
                      ::sigaction(caught.numbers[i], &action, nullptr) == 0;
    }
  }
  ~Held() {
    const Caught& caught = TheSignals();
    ::sigprocmask(SIG_BLOCK, &caught.set, nullptr);
    g_armed = 0;
    for (std::size_t i = 0; i < caught.count; ++i)
      if (installed_[i]) ::sigaction(caught.numbers[i], &previous_[i], nullptr);
    ::sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  // A signal that came meanwhile is taken here.
  void LetIn() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  void Hold() { ::sigprocmask(SIG_BLOCK, &TheSignals().set, nullptr); }

 private:
  sigset_t old_;
  struct sigaction previous_[NSIG];
  bool installed_[NSIG] = {};
};

// Standard output's file opened anew for reading, where it is open for
// writing only, or -1. Only through Linux's own table of the process's
// descriptors: elsewhere (a chroot or a mount namespace without it) the
// same path may name a FIFO, whose opening would wait for a writer, or a
// device, which opening may act on; neither is opened.
int OpenToRead(const struct stat& file) {
#if defined(__linux__)
  const long kProcFilesystem = 0x9fa0;
  const int table = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (table < 0) return -1;
  struct statfs where;
  int from = -1;
  if (::fstatfs(table, &where) == 0 && static_cast<long>(where.f_type) == kProcFilesystem)
    from = ::openat(table, "1", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  ::close(table);
  struct stat same;
  if (from >= 0 && (::fstat(from, &same) != 0 || !S_ISREG(same.st_mode) || same.st_dev != file.st_dev ||
                    same.st_ino != file.st_ino)) {
    ::close(from);
    from = -1;
  }
  return from;
#else
  (void)file;
  return -1;
#endif
}

// The bytes from `at` that `size` bytes written there would replace, as
// far as they can be read.
std::string ReadOver(int from, off_t fileSize, off_t at, std::size_t size) {
  if (from < 0 || at >= fileSize) return "";
  std::string over(std::min(size, static_cast<std::size_t>(fileSize - at)), '\0');
  std::size_t done = 0;
  while (done < over.size()) {
    const ssize_t n = ::pread(from, &over[done], over.size() - done, at + static_cast<off_t>(done));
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

// Closes the descriptor opened to read the file when the answer is done.
struct Reader {
  int fd = -1;
  ~Reader() {
    if (fd >= 0 && fd != STDOUT_FILENO) ::close(fd);
  }
};

}  // namespace

int WriteAnswer(const char* data, std::size_t size, void (*betweenPieces)()) {
  errno = 0;
  if (std::fflush(stdout) != 0) return ErrorNumber();
  struct stat file;
  if (::fstat(STDOUT_FILENO, &file) != 0 || !S_ISREG(file.st_mode)) return WritePieces(data, size, betweenPieces);
  // A file opened to append (>>) takes the answer at its end, wherever its
  // position stands; one opened by > was emptied before the program began.
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  Answer answer;
  answer.append = flags >= 0 && (flags & O_APPEND) != 0;
  answer.size = file.st_size;
  answer.at = answer.append ? file.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (answer.at < 0) return WritePieces(data, size, betweenPieces);
  Reader reader;
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR)
    reader.fd = STDOUT_FILENO;
  else if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY)
    reader.fd = OpenToRead(file);
  const std::string over = ReadOver(reader.fd, file.st_size, answer.at, size);
  answer.data = data;
  answer.over = over.data();
  answer.overSize = static_cast<off_t>(over.size());
  answer.reader = reader.fd;
  Held held;
  g_answer = answer;
  g_armed = 1;
  int error = 0;
  for (std::size_t done = 0; done < size;) {
    errno = 0;
    const ssize_t n = ::write(STDOUT_FILENO, data + done, std::min(size - done, kAnswerPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = ErrorNumber();
      break;
    }
    done += static_cast<std::size_t>(n);
    g_answer.written = static_cast<off_t>(done);
    struct stat now;
    if (reader.fd < 0 && ::fstat(STDOUT_FILENO, &now) == 0) g_answer.modified = now.st_mtim;
    if (done < size) {
      held.LetIn();
      if (betweenPieces != nullptr) betweenPieces();
      held.Hold();
    }
  }
  if (error != 0) TakeBack();
  return error;
}

#endif

}  // namespace qvcompat
