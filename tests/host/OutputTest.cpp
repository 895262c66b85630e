// What qvhost leaves of an answer it could not finish: a regular file as the
// answer found it, whether the write failed or a signal ended the program,
// but for another program's bytes, which stay, and a pipe whose reader went
// away an error with its message, not a death by SIGPIPE. The program runs
// with standard output as each test opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "qvcompat/StandardOutput.h"
#include "qvhost/Loader.h"
#include "support/Harness.h"
#include "support/ReactionChain.h"

#if !defined(_WIN32)

extern char** environ;

namespace outputtest {

using nlohmann::json;

std::string Beside(const std::string& name) { return std::string(qvhost::Loader::ProgramDirectory()) + name; }

std::string Scratch(const std::string& ending) {
  static int counter = 0;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return Beside(std::string("qvhost-output-") + qvtest::ProcessTag() + "-" + test->name() + "-" +
                std::to_string(++counter) + ending);
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A chain of reactions as a case file, written once, removed as the test
// program ends.
std::string ChainCase(int reactions) {
  struct File {
    std::string path;
    explicit File(int reactions)
        : path(Beside("qvhost-output-" + qvtest::ProcessTag() + "-" + std::to_string(reactions) + ".json")) {
      std::ofstream(path, std::ios::binary) << qvtest::ReactionChainCase(reactions).dump();
    }
    ~File() { std::remove(path.c_str()); }
  };
  static std::map<int, std::unique_ptr<File>> files;
  std::unique_ptr<File>& file = files[reactions];
  if (!file) file.reset(new File(reactions));
  return file->path;
}

// A case whose answer (every variable of every reaction) runs to several
// pieces of qvhost's writes; and a command whose answer takes two, at less
// cost: a short chain's Jacobian compared entry by entry.
std::string LargeCase() { return ChainCase(160); }
std::vector<std::string> TwoPieceRun() { return {"run", ChainCase(5), "--check-jacobian"}; }

// What qvhost says where it leaves part of an answer that another program
// wrote after.
const char kLeftBeside[] =
    "qvhost: part of an answer stays in standard output: another program wrote to the file meanwhile, and taking "
    "the part back would remove that program's bytes\n";

struct Ended {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string err;
};

struct How {
  long long sizeLimit = -1;  // RLIMIT_FSIZE for qvhost (-1: as the test's)
  int signal = 0;            // raised by qvhost once its answer's first piece is written
  // With signal SIGSTOP: what the test does while qvhost stands stopped,
  // before it lets it go on.
  std::function<void(pid_t)> whileStopped;
  bool asAnother = false;  // qvhost runs as user nobody where the test runs as root
  // qvhost runs in a mount namespace of its own whose /proc/self/fd is not
  // Linux's table of descriptors: /proc/self/fd/1 there is a FIFO, which
  // `watch` (an inotify descriptor) is told of, opened.
  bool fifoForTable = false;
  int watch = -1;
  unsigned alarmSeconds = 0;  // a qvhost that takes longer is ended by SIGALRM
};

// The exit status of a child that could not make the mount namespace.
const int kNoNamespace = 125;

// A mount namespace of the child's own with a tmpfs on its /proc/self/fd
// that holds a FIFO named 1 (the exec keeps the process, and so the path). The mounts stay private to it, never the
// system's: nothing is mounted unless both steps before succeed.
bool FifoInPlaceOfTheTable(int watch) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const std::string uidMap = "0 " + std::to_string(uid) + " 1\n", gidMap = "0 " + std::to_string(gid) + " 1\n";
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream users("/proc/self/uid_map"), groups("/proc/self/gid_map");
    users << uidMap;
    groups << gidMap;
    users.close();
    groups.close();
    if (!users || !groups) return false;
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // The rest of /proc stays: the sanitizers read it.
  if (::mount("none", "/proc/self/fd", "tmpfs", 0, nullptr) != 0) return false;
  return ::mkfifo("/proc/self/fd/1", 0644) == 0 && ::inotify_add_watch(watch, "/proc/self/fd/1", IN_OPEN) >= 0;
}

// Runs qvhost (through the emulator, where one is given) with standard
// output on `out`, and waits for it.
Ended RunWithOutput(const std::vector<std::string>& arguments, int out, const How& how = How()) {
  std::vector<std::string> argv;
  const char* emulator = std::getenv("QV_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') argv.push_back(emulator);
  argv.push_back(Beside("qvhost"));
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(&arg[0]);
  args.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("QV_HOST_TEST_SIGNAL=", 0) != 0) environment.push_back(*entry);
  if (how.signal != 0) environment.push_back("QV_HOST_TEST_SIGNAL=" + std::to_string(how.signal));
  std::vector<char*> env;
  for (std::string& entry : environment) env.push_back(&entry[0]);
  env.push_back(nullptr);
  const std::string errPath = Scratch(".err");
  Ended ended;
  const pid_t child = ::fork();
  if (child < 0) return ended;
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    // The test's own dispositions are not qvhost's to inherit.
    for (int number = 1; number < NSIG; ++number)
      if (number != SIGKILL && number != SIGSTOP) std::signal(number, SIG_DFL);
    // No core file from the signals that would leave one.
    const struct rlimit noCore = {0, 0};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0) ::_exit(127);
    if (how.fifoForTable && !FifoInPlaceOfTheTable(how.watch)) ::_exit(kNoNamespace);
    if (how.alarmSeconds != 0) ::alarm(how.alarmSeconds);
    if (how.asAnother && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(127);
    if (how.sizeLimit >= 0) {
      struct rlimit limit;
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
      limit.rlim_cur = static_cast<rlim_t>(how.sizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  int raw = 0;
  for (;;) {
    if (::waitpid(child, &raw, how.whileStopped ? WUNTRACED : 0) < 0) {
      if (errno == EINTR) continue;
      return ended;
    }
    if (!WIFSTOPPED(raw)) break;
    how.whileStopped(child);
    ::kill(child, SIGCONT);
  }
  ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  // The emulator's own line on a signal that ended the program is not
  // qvhost's.
  std::istringstream lines(Contents(errPath));
  for (std::string line; std::getline(lines, line);)
    if (emulator == nullptr || *emulator == '\0' || line.rfind("qemu: uncaught target signal", 0) != 0)
      ended.err += line + (lines.eof() ? "" : "\n");
  std::remove(errPath.c_str());
  return ended;
}

// The answer qvhost gives when nothing stops it.
const std::string& WholeAnswer() {
  static const std::string answer = [] {
    const std::string path = Scratch(".whole");
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const Ended ended = RunWithOutput({"run", LargeCase()}, out);
    ::close(out);
    std::string text = Contents(path);
    std::remove(path.c_str());
    EXPECT_EQ(ended.status, 0) << ended.err;
    return text;
  }();
  return answer;
}

// How a shell hands qvhost its standard output, and what the file held.
struct Opening {
  const char* name;
  int flags;
  std::string before;  // the file's contents before qvhost ran (after any truncation)
  off_t position;      // where the descriptor stands when qvhost starts
};

// Each failure the answer can meet, under each way of opening the file:
// the file is afterwards exactly as qvhost found it, and where the
// descriptor was positioned, it stands there again (a command after
// qvhost in the same redirection writes where qvhost would have).
TEST(QvHostOutput, AnUnfinishedAnswerLeavesTheFileAsItWas) {
  const std::string& whole = WholeAnswer();
  ASSERT_GT(whole.size(), 3 * qvcompat::kAnswerPiece);
  const std::string earlier = "an earlier answer\n";
  // Older contents, which the answer writes over and then goes beyond.
  const std::string older(whole.size() / 2, 'x');
  const Opening openings[] = {
      {"> (emptied)", O_WRONLY | O_CREAT | O_TRUNC, "", 0},
      {">> (appended)", O_WRONLY | O_CREAT | O_APPEND, earlier, 0},
      {"1<> (written over)", O_RDWR, older, 0},
      // The bytes written over read through the file opened anew.
      {"written over, open for writing only", O_WRONLY, older, 0},
      {"after an earlier command's text", O_WRONLY, earlier, static_cast<off_t>(earlier.size())},
  };
  struct Failure {
    const char* name;
    long long sizeLimit;  // 0: room for a third of the answer
    int signal;
    int status;
    const char* err;
  };
  // The other signals take SIGTERM's path: they are tried on one opening below.
  const Failure failures[] = {
      // A full disk, as a write past the size limit: some bytes stored, then refused.
      {"no room", 0, 0, 1, "qvhost: cannot write to standard output: File too large\n"},
      {"SIGTERM", -1, SIGTERM, 128 + SIGTERM, ""},
  };
  for (const Opening& opening : openings)
    for (const Failure& failure : failures) {
      SCOPED_TRACE(std::string(opening.name) + ", " + failure.name);
      const std::string path = Scratch(".out");
      std::ofstream(path, std::ios::binary) << opening.before;
      // Room for a third of the answer beyond what the file holds: a piece
      // or more written, then one cut short.
      How how;
      how.signal = failure.signal;
      how.sizeLimit = failure.sizeLimit != 0
                          ? failure.sizeLimit
                          : static_cast<long long>(std::max(opening.before.size(), std::size_t(opening.position)) +
                                                   whole.size() / 3);
      const int out = ::open(path.c_str(), opening.flags);
      ASSERT_GE(out, 0);
      ASSERT_EQ(::lseek(out, opening.position, SEEK_SET), opening.position);
      const Ended ended = RunWithOutput({"run", LargeCase()}, out, how);
      const off_t at = ::lseek(out, 0, SEEK_CUR);
      ::close(out);
      EXPECT_EQ(ended.status, failure.status) << ended.err;
      EXPECT_EQ(ended.err, failure.err);
      const std::string after = Contents(path);
      EXPECT_EQ(after.size(), opening.before.size());
      EXPECT_TRUE(after == opening.before) << "the file holds " << after.size() << " bytes";
      if ((opening.flags & O_APPEND) == 0) {
        EXPECT_EQ(at, opening.position);
      }
      std::remove(path.c_str());
    }
}

// The same answers, not stopped, land where each opening puts them.
TEST(QvHostOutput, AWholeAnswerLandsWhereTheShellPutsIt) {
  const std::string& whole = WholeAnswer();
  const std::string earlier = "an earlier answer\n";
  const std::string older(whole.size() + 1000, 'x');
  struct Case {
    const char* name;
    int flags;
    std::string before;
    off_t position;
    std::string expected;
  };
  const Case cases[] = {
      {">>", O_WRONLY | O_APPEND, earlier, 0, earlier + whole},
      {"1<>", O_RDWR, older, 0, whole + older.substr(whole.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Scratch(".out");
    std::ofstream(path, std::ios::binary) << c.before;
    const int out = ::open(path.c_str(), c.flags);
    ASSERT_GE(out, 0);
    const Ended ended = RunWithOutput({"run", LargeCase()}, out);
    ::close(out);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_TRUE(Contents(path) == c.expected);
    std::remove(path.c_str());
  }
}

// Each signal that would end qvhost and that it may catch (SIGTERM's above)
// takes the answer back, then ends it; those that leave a core file too.
TEST(QvHostOutput, EverySignalThatEndsQvhostTakesTheAnswerBack) {
  const std::string earlier = "an earlier answer\n";
  for (const int signal : {SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const std::string path = Scratch(".out");
    std::ofstream(path, std::ios::binary) << earlier;
    const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    How how;
    how.signal = signal;
    const Ended ended = RunWithOutput(TwoPieceRun(), out, how);
    ::close(out);
    EXPECT_EQ(ended.status, 128 + signal) << ended.err;
    EXPECT_EQ(ended.err, "");
    EXPECT_TRUE(Contents(path) == earlier) << "the file holds " << Contents(path).size() << " bytes";
    std::remove(path.c_str());
  }
}

// Another program that appends to the file while qvhost stands between
// pieces of its answer: cutting the file back would take that program's
// bytes, so the part of the answer stays, and qvhost says so, whether a
// signal ends it or its next write fails.
TEST(QvHostOutput, AnotherProgramsBytesStay) {
  const std::string& whole = WholeAnswer();
  const std::string earlier = "an earlier answer\n", other = "another program's answer\n";
  const std::string firstPiece = earlier + whole.substr(0, qvcompat::kAnswerPiece);
  struct Case {
    const char* name;
    int signal;  // sent while qvhost stands (0: none)
    long long sizeLimit;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, -1, 128 + SIGTERM, kLeftBeside},
      // The next piece goes beyond the size limit.
      {"no room", 0, static_cast<long long>(firstPiece.size() + 100), 1,
       std::string(kLeftBeside) + "qvhost: cannot write to standard output: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Scratch(".out");
    std::ofstream(path, std::ios::binary) << earlier;
    const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    How how;
    how.signal = SIGSTOP;
    how.sizeLimit = c.sizeLimit;
    // qvhost stops between each two pieces; the other program writes once.
    bool wrote = false;
    how.whileStopped = [&](pid_t child) {
      if (wrote) return;
      wrote = true;
      std::ofstream(path, std::ios::binary | std::ios::app) << other;
      if (c.signal != 0) ::kill(child, c.signal);
    };
    const Ended ended = RunWithOutput({"run", LargeCase()}, out, how);
    ::close(out);
    EXPECT_EQ(ended.status, c.status) << ended.err;
    EXPECT_EQ(ended.err, c.err);
    const std::string after = Contents(path);
    EXPECT_TRUE(after.compare(0, firstPiece.size() + other.size(), firstPiece + other) == 0)
        << "the file holds " << after.size() << " bytes";
    std::remove(path.c_str());
  }
}

// Bytes written over that qvhost may not read (standard output open for
// writing only, in a file it cannot open anew for reading) cannot be put
// back: the size and the position are, and qvhost says which bytes hold
// part of the answer.
TEST(QvHostOutput, BytesThatCouldNotBeReadAreSaid) {
  const std::string older(3 * qvcompat::kAnswerPiece, 'x');
  const std::string path = Scratch(".out");
  std::ofstream(path, std::ios::binary) << older;
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  const int out = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(out, 0);
  ASSERT_EQ(::lseek(out, 100, SEEK_SET), 100);
  How how;
  how.signal = SIGTERM;
  how.asAnother = true;
  const Ended ended = RunWithOutput({"run", LargeCase()}, out, how);
  const off_t at = ::lseek(out, 0, SEEK_CUR);
  ::close(out);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const std::string after = Contents(path);
  std::remove(path.c_str());
  if (ended.status == 127) GTEST_SKIP() << "qvhost cannot run as user nobody here";
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
  EXPECT_EQ(ended.err, "qvhost: " + std::to_string(qvcompat::kAnswerPiece) +
                           " bytes of standard output from offset 100 hold part of an answer in place of the file's "
                           "own, which could not be read beforehand to be put back: give qvhost a file it can read "
                           "too\n");
  EXPECT_EQ(at, 100);
  ASSERT_EQ(after.size(), older.size());
  EXPECT_TRUE(after.compare(0, 100, older, 0, 100) == 0);
  EXPECT_TRUE(after.compare(100 + qvcompat::kAnswerPiece, std::string::npos, older, 100 + qvcompat::kAnswerPiece,
                            std::string::npos) == 0);
}

// A reader that goes away, before the answer or halfway through it, is a
// failed write: status 1 and the reason, where SIGPIPE would have ended
// qvhost without a word (status 141).
TEST(QvHostOutput, AClosedPipeIsAFailedWrite) {
  const std::string& whole = WholeAnswer();
  for (const std::size_t read : {std::size_t(0), std::size_t(1000)}) {
    SCOPED_TRACE("the reader took " + std::to_string(read) + " bytes");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The answer is larger than the pipe holds: qvhost cannot finish
    // before the reader closes.
    ASSERT_GT(whole.size(), std::size_t(::fcntl(ends[1], F_GETPIPE_SZ)) + read);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      ::close(ends[1]);
      std::string buffer(read, '\0');
      std::size_t got = 0;
      while (got < read) {
        const ssize_t n = ::read(ends[0], &buffer[got], read - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      ::_exit(got == read ? 0 : 1);
    }
    ::close(ends[0]);
    const Ended ended = RunWithOutput({"run", LargeCase()}, ends[1]);
    ::close(ends[1]);
    int raw = 0;
    ASSERT_EQ(::waitpid(reader, &raw, 0), reader);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.err, "qvhost: cannot write to standard output: Broken pipe\n");
  }
}

// Another program that writes over the answer's own bytes while qvhost
// stands between pieces, leaving the file's size as it was: taking the
// answer back would cut or overwrite that program's bytes, so the file is
// left as the test saw it, and qvhost says so. Bytes the other program
// writes beyond the answer's are not its concern: the answer is taken back
// around them.
TEST(QvHostOutput, AnotherProgramsBytesWithinTheAnswerStay) {
  const std::string older(3 * qvcompat::kAnswerPiece, 'x'), other = "another program's bytes";
  const off_t beyond = 2 * static_cast<off_t>(qvcompat::kAnswerPiece) + 10;
  struct Case {
    const char* name;
    int flags;
    std::string before;
    off_t otherAt;   // where the other program writes
    bool asAnother;  // qvhost may not read the file (told changed by its time)
    bool takenBack;  // the file as before, but for the other program's bytes
  };
  // clang-format off
  const Case cases[] = {
      {"> (emptied)",                       O_WRONLY | O_TRUNC, "",    10,     false, false},
      {"1<> (written over)",                O_RDWR,             older, 10,     false, false},
      {"written over, open for writing only", O_WRONLY,         older, 10,     false, false},
      {"> in a file qvhost may not read",   O_WRONLY | O_TRUNC, "",    10,     true,  false},
      {"1<>, beyond the answer's bytes",    O_RDWR,             older, beyond, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Scratch(".out");
    std::ofstream(path, std::ios::binary) << c.before;
    if (c.asAnother) {
      ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    }
    const int out = ::open(path.c_str(), c.flags);
    ASSERT_GE(out, 0);
    How how;
    how.signal = SIGSTOP;
    how.asAnother = c.asAnother;
    std::string seen;
    how.whileStopped = [&](pid_t child) {
      const int writer = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(::pwrite(writer, other.data(), other.size(), c.otherAt), static_cast<ssize_t>(other.size()));
      // A file's time moves in ticks: the other program's write is made to
      // fall in a tick of its own.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      ASSERT_EQ(::futimens(writer, times), 0);
      ::close(writer);
      // Read as its owner may (the test need not run as root).
      if (c.asAnother) ::chmod(path.c_str(), 0600);
      seen = Contents(path);
      if (c.asAnother) ::chmod(path.c_str(), 0200);
      ::kill(child, SIGTERM);
    };
    const Ended ended = RunWithOutput(TwoPieceRun(), out, how);
    ::close(out);
    if (c.asAnother) {
      ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }
    const std::string after = Contents(path);
    std::remove(path.c_str());
    if (c.asAnother && ended.status == 127) GTEST_SKIP() << "qvhost cannot run as user nobody here";
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
    ASSERT_GE(seen.size(), qvcompat::kAnswerPiece);
    std::string expected = c.before;
    if (c.takenBack) expected.replace(static_cast<std::size_t>(c.otherAt), other.size(), other);
    EXPECT_EQ(ended.err, c.takenBack ? "" : kLeftBeside);
    EXPECT_TRUE(after == (c.takenBack ? expected : seen)) << "the file holds " << after.size() << " bytes";
  }
}

// Where /proc/self/fd/1 is not Linux's table of descriptors (a chroot or a
// mount namespace without it), the path may name a FIFO: qvhost neither
// opens it (which would wait for a writer for ever) nor anything else
// there. It reads the bytes it writes over through nothing else, so an
// answer that runs to the end lands as it would, and one cut short gives
// back the size and the position and names the bytes that hold part of it.
TEST(QvHostOutput, AFifoAtTheDescriptorsPathIsNotOpened) {
  const char* emulator = std::getenv("QV_TEST_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') GTEST_SKIP() << "the emulator answers for some of /proc/self itself";
  const std::string older(3 * qvcompat::kAnswerPiece, 'x');
  for (const int signal : {0, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const std::string path = Scratch(".out");
    std::ofstream(path, std::ios::binary) << older;
    const int out = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(out, 0);
    ASSERT_EQ(::lseek(out, 100, SEEK_SET), 100);
    How how;
    how.signal = signal;
    how.fifoForTable = true;
    how.watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(how.watch, 0);
    how.alarmSeconds = 30;
    const Ended ended = RunWithOutput(TwoPieceRun(), out, how);
    const off_t at = ::lseek(out, 0, SEEK_CUR);
    ::close(out);
    // The watch also tells of its end, as the namespace's tmpfs goes.
    bool opened = false;
    alignas(struct inotify_event) char events[4096];
    for (ssize_t told; (told = ::read(how.watch, events, sizeof events)) > 0;)
      for (ssize_t at = 0; at < told;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
        opened = opened || (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      }
    ::close(how.watch);
    const std::string after = Contents(path);
    std::remove(path.c_str());
    if (ended.status == kNoNamespace) GTEST_SKIP() << "no mount namespace of its own for qvhost here";
    EXPECT_FALSE(opened) << "qvhost opened the FIFO";
    ASSERT_EQ(after.size(), older.size());
    EXPECT_TRUE(after.compare(0, 100, older, 0, 100) == 0);
    if (signal == 0) {
      EXPECT_EQ(ended.status, 0) << ended.err;
      EXPECT_EQ(ended.err, "");
      ASSERT_GT(at, 100 + static_cast<off_t>(qvcompat::kAnswerPiece));
      EXPECT_TRUE(json::accept(after.substr(100, static_cast<std::size_t>(at - 100))));
      EXPECT_TRUE(after.compare(static_cast<std::size_t>(at), std::string::npos, older, static_cast<std::size_t>(at),
                                std::string::npos) == 0);
    } else {
      EXPECT_EQ(ended.status, 128 + signal) << ended.err;
      EXPECT_EQ(ended.err, "qvhost: " + std::to_string(qvcompat::kAnswerPiece) +
                               " bytes of standard output from offset 100" +
                               " hold part of an answer in place of the file's own, which could not be read "
                               "beforehand to be put back: give qvhost a file it can read too\n");
      EXPECT_EQ(at, 100);
      EXPECT_TRUE(after.compare(100 + qvcompat::kAnswerPiece, std::string::npos, older, 100 + qvcompat::kAnswerPiece,
                                std::string::npos) == 0);
    }
  }
}

// SIGPIPE and SIGXFSZ are what the system sends for a write to a pipe
// whose reader has gone and one past the file-size limit: qvhost ignores
// them, so that such a write fails (exit 1, above) in place of ending it
// without a word, and one sent to qvhost changes nothing.
TEST(QvHostOutput, SigpipeAndSigxfszAreIgnored) {
  const std::string earlier = "an earlier answer\n";
  const std::string path = Scratch(".out");
  std::string whole;
  for (const int signal : {0, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    std::ofstream(path, std::ios::binary) << earlier;
    const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    How how;
    how.signal = signal;
    const Ended ended = RunWithOutput(TwoPieceRun(), out, how);
    ::close(out);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    const std::string after = Contents(path);
    if (signal == 0) whole = after;
    EXPECT_GT(after.size(), earlier.size() + qvcompat::kAnswerPiece);
    EXPECT_TRUE(after == whole);
  }
  std::remove(path.c_str());
}

}  // namespace outputtest

#endif
