// What qvhost leaves of an answer it could not finish: a regular file as the
// answer found it, whether the write failed or a signal ended the program,
// and a pipe whose reader went away an error with its message, not a death
// by SIGPIPE. The program runs with standard output as each test opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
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

// A reaction case whose answer (every variable of every reaction) runs to
// several pieces of qvhost's writes.
std::string LargeCase() {
  const nlohmann::json c = qvtest::ReactionChainCase(160);
  // Written once, removed as the test program ends.
  struct File {
    std::string path;
    explicit File(const std::string& text) : path(Beside("qvhost-output-" + qvtest::ProcessTag() + "-large.json")) {
      std::ofstream(path, std::ios::binary) << text;
    }
    ~File() { std::remove(path.c_str()); }
  };
  static const File file(c.dump());
  return file.path;
}

struct Ended {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string err;
};

struct How {
  long long sizeLimit = -1;  // RLIMIT_FSIZE for qvhost (-1: as the test's)
  int signal = 0;            // raised by qvhost once its answer's first piece is written
};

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
    for (int number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) std::signal(number, SIG_DFL);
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
  while (::waitpid(child, &raw, 0) < 0)
    if (errno != EINTR) return ended;
  ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  ended.err = Contents(errPath);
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
      {"after an earlier command's text", O_WRONLY, earlier, static_cast<off_t>(earlier.size())},
  };
  struct Failure {
    const char* name;
    How how;
    int status;
    const char* err;
    bool everyOpening;  // the signals take one path: SIGINT and SIGHUP are tried on one opening
  };
  const Failure failures[] = {
      // A full disk, as a write past the size limit: some bytes stored, then refused.
      {"no room", {0, 0}, 1, "qvhost: cannot write to standard output: File too large\n", true},
      {"SIGTERM", {-1, SIGTERM}, 128 + SIGTERM, "", true},
      {"SIGINT", {-1, SIGINT}, 128 + SIGINT, "", false},
      {"SIGHUP", {-1, SIGHUP}, 128 + SIGHUP, "", false},
  };
  for (const Opening& opening : openings)
    for (Failure failure : failures) {
      if (!failure.everyOpening && &opening != &openings[1]) continue;
      SCOPED_TRACE(std::string(opening.name) + ", " + failure.name);
      const std::string path = Scratch(".out");
      std::ofstream(path, std::ios::binary) << opening.before;
      // Room for a third of the answer beyond what the file holds: a piece
      // or more written, then one cut short.
      if (failure.how.sizeLimit == 0)
        failure.how.sizeLimit =
            static_cast<long long>(std::max(opening.before.size(), std::size_t(opening.position)) + whole.size() / 3);
      const int out = ::open(path.c_str(), opening.flags);
      ASSERT_GE(out, 0);
      ASSERT_EQ(::lseek(out, opening.position, SEEK_SET), opening.position);
      const Ended ended = RunWithOutput({"run", LargeCase()}, out, failure.how);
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

}  // namespace outputtest

#endif
