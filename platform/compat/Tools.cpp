/*
 * Gives the rest of the program its system-dependent services: listing the names a shared library
 * exports, running a program with its output sent to files, reading a regular file within a size
 * limit, and resolving a path that must lie below a directory. ListExports loads the library as
 * plain bytes through ReadRegularFile and picks the ELF or PE reader by the first bytes, so the
 * library is never loaded or executed. Most failures are a false result plus a text in the
 * caller's error string. RunProcess instead answers -1 and leaves any reason in the shared
 * runFailure, which has to be fetched before a later run replaces it.
 */
#include "qvcompat/Tools.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qvcompat/Platform.h"

#if QV_WINDOWS
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qvcompat {

namespace {

// A library file larger than this is refused unread: the export reader
// holds the file whole.
const std::size_t kLargestLibrary = std::size_t(1) << 29;

// The bytes of a file, read whole, with bounded little- or big-endian reads:
// a read past the end answers false and leaves the value alone.
class Bytes {
 public:
  bool Load(const char* path, std::string* error) { return ReadRegularFile(path, kLargestLibrary, &data_, error); }
  std::uint64_t Size() const { return data_.size(); }
  void SetBigEndian(bool big) { big_ = big; }
  // Compares by subtraction because offset + count could wrap around. With 100 bytes, offset 96
  // and count 8, the test is 8 <= 4 and fails; a count of 0 at offset 100 passes.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  // T is the width of the field in the file and Out the type of the variable, so a 32-bit field
  // can fill a 64-bit variable without a separate temporary.
  template <class T, class Out = T>
  bool Read(std::uint64_t offset, Out* out) const {
    if (!Has(offset, sizeof(T))) return false;
    std::uint64_t v = 0;
    // Builds the value from its most significant byte down. For the little-endian bytes 50 45 00
    // 00 the index runs 3, 2, 1, 0 and the result is 0x4550; a big-endian file is walked from 0
    // up.
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      std::size_t at = big_ ? i : sizeof(T) - 1 - i;
      v = (v << 8) | static_cast<unsigned char>(data_[static_cast<std::size_t>(offset) + at]);
    }
    *out = static_cast<Out>(static_cast<T>(v));
    return true;
  }
  // A NUL-terminated text at `offset` that ends before `limit` (and the file).
  bool Text(std::uint64_t offset, std::uint64_t limit, std::string* out) const {
    if (limit > data_.size()) limit = data_.size();
    // The terminator itself must lie before the limit, so a text that runs into the limit is
    // refused rather than cut. An offset at or past the limit fails without touching the data.
    for (std::uint64_t at = offset; at < limit; ++at)
      if (data_[static_cast<std::size_t>(at)] == '\0') {
        out->assign(data_, static_cast<std::size_t>(offset), static_cast<std::size_t>(at - offset));
        return true;
      }
    return false;
  }
  bool StartsWith(const char* magic, std::size_t n) const {
    return data_.size() >= n && std::memcmp(data_.data(), magic, n) == 0;
  }

 private:
  std::string data_;
  bool big_ = false;
};

// Returns false so that a reader can set the error and fail in a single return statement.
bool Damaged(std::string* error, const char* what) {
  *error = std::string("damaged export table: ") + what;
  return false;
}

// Walks the section headers to the dynamic symbol table, follows its link to the string table, and
// appends the name of each global or weak symbol defined in this library. After a failure the list
// may hold names read before the damage, so only a true result makes it complete.
bool ElfExports(Bytes& b, std::vector<std::string>* names, std::string* error) {
  std::uint8_t cls = 0, data = 0;
  // The results of these two reads need no check: in a file too short for them the values stay 0,
  // which the test below rejects.
  b.Read<std::uint8_t>(4, &cls);
  b.Read<std::uint8_t>(5, &data);
  if ((cls != 1 && cls != 2) || (data != 1 && data != 2)) return Damaged(error, "unknown ELF class");
  // Has to precede the first multi-byte read, since all later header and symbol fields follow the
  // file's own byte order.
  b.SetBigEndian(data == 2);
  const bool wide = cls == 2;
  std::uint64_t shoff = 0;
  std::uint16_t shentsize = 0, shnum = 0;
  bool ok = wide ? b.Read<std::uint64_t>(0x28, &shoff) && b.Read<std::uint16_t>(0x3A, &shentsize) &&
                       b.Read<std::uint16_t>(0x3C, &shnum)
                 : b.Read<std::uint32_t>(0x20, &shoff) && b.Read<std::uint16_t>(0x2E, &shentsize) &&
                       b.Read<std::uint16_t>(0x30, &shnum);
  // The smallest accepted entry size covers the last field that section() reads: 56 + 8 = 64 bytes
  // in the wide layout and 36 + 4 = 40 in the narrow one. The product is taken in 64 bits, so two
  // 16-bit factors cannot overflow it.
  if (!ok || shentsize < (wide ? 64 : 40) || !b.Has(shoff, std::uint64_t(shentsize) * shnum))
    return Damaged(error, "section headers");

  struct Section {
    std::uint32_t type = 0, link = 0;
    std::uint64_t offset = 0, size = 0, entsize = 0;
  };
  // Reads header i, which the caller keeps below shnum. The offsets differ between the classes
  // because several fields before them are 8 bytes wide in the 64-bit layout and 4 in the other.
  auto section = [&](std::uint32_t i, Section* s) {
    std::uint64_t at = shoff + std::uint64_t(i) * shentsize;
    if (wide)
      return b.Read<std::uint32_t>(at + 4, &s->type) && b.Read<std::uint64_t>(at + 24, &s->offset) &&
             b.Read<std::uint64_t>(at + 32, &s->size) && b.Read<std::uint32_t>(at + 40, &s->link) &&
             b.Read<std::uint64_t>(at + 56, &s->entsize);
    return b.Read<std::uint32_t>(at + 4, &s->type) && b.Read<std::uint32_t>(at + 16, &s->offset) &&
           b.Read<std::uint32_t>(at + 20, &s->size) && b.Read<std::uint32_t>(at + 24, &s->link) &&
           b.Read<std::uint32_t>(at + 36, &s->entsize);
  };

  for (std::uint32_t i = 0; i < shnum; ++i) {
    Section symbols;
    if (!section(i, &symbols)) return Damaged(error, "section header");
    if (symbols.type != 11 /* SHT_DYNSYM */) continue;
    Section strings;
    // The link is an index taken from the file, so it is checked against the header count before
    // it is used.
    if (symbols.link >= shnum || !section(symbols.link, &strings)) return Damaged(error, "symbol names");
    const std::uint64_t entry = wide ? 24 : 16;
    // Refusing an entry size below the minimum also refuses 0, with which the loop below would
    // never advance. The range checks ensure that offset + size cannot wrap in the loop condition.
    if (symbols.entsize < entry || !b.Has(symbols.offset, symbols.size) || !b.Has(strings.offset, strings.size))
      return Damaged(error, "dynamic symbols");
    // Steps by the size the file declares, which may exceed the minimum, and ignores an incomplete
    // last entry. With size 50 and entries of 24, those at 0 and 24 are read, and 48 + 24 > 50
    // ends the loop.
    for (std::uint64_t at = symbols.offset; at + symbols.entsize <= symbols.offset + symbols.size;
         at += symbols.entsize) {
      std::uint32_t name = 0;
      std::uint8_t info = 0;
      std::uint16_t shndx = 0;
      if (!b.Read<std::uint32_t>(at, &name) || !b.Read<std::uint8_t>(at + (wide ? 4 : 12), &info) ||
          !b.Read<std::uint16_t>(at + (wide ? 6 : 14), &shndx))
        return Damaged(error, "symbol");
      // The binding is the upper half of the byte: 0x12 gives 1, a global symbol, while 0x22 gives
      // 2, a weak one.
      const int binding = info >> 4;
      if (shndx == 0 || (binding != 1 && binding != 2) || name == 0) continue;  // undefined or local
      std::string text;
      // The name is an offset into the string table; it must start inside that table and end there
      // too, even if the file goes on behind it.
      if (name >= strings.size || !b.Text(strings.offset + name, strings.offset + strings.size, &text))
        return Damaged(error, "symbol name");
      names->push_back(text);
    }
    // Only the first dynamic symbol table is read.
    return true;
  }
  return true;  // no dynamic symbols: nothing exported
}

// Goes from the PE header to the export directory and its table of names. The directory holds
// addresses relative to the loaded image, so each is turned into a file offset through the section
// table. Functions exported by number alone have no entry in the name table and do not appear.
bool PeExports(Bytes& b, std::vector<std::string>* names, std::string* error) {
  std::uint32_t pe = 0, signature = 0;
  // The field at 0x3C holds the position of the PE header. The reads rely on the little-endian
  // default of Bytes, in which the letters PE and two zero bytes read as 0x4550.
  if (!b.Read<std::uint32_t>(0x3C, &pe) || !b.Read<std::uint32_t>(pe, &signature) || signature != 0x4550)
    return Damaged(error, "no PE header");
  const std::uint64_t coff = std::uint64_t(pe) + 4;
  std::uint16_t sections = 0, optionalSize = 0, magic = 0;
  if (!b.Read<std::uint16_t>(coff + 2, &sections) || !b.Read<std::uint16_t>(coff + 16, &optionalSize) ||
      !b.Read<std::uint16_t>(coff + 20, &magic))
    return Damaged(error, "COFF header");
  const std::uint64_t optional = coff + 20;
  if (magic != 0x10b && magic != 0x20b) return Damaged(error, "optional header");
  // 0x10b marks the 32-bit format and 0x20b the 64-bit one, whose wider fields move the
  // directories 16 bytes further. The directory count is the 4 bytes just before them, at 92 or
  // 108.
  const std::uint64_t directories = optional + (magic == 0x10b ? 96 : 112);
  std::uint32_t count = 0, exportRva = 0, exportSize = 0;
  if (!b.Read<std::uint32_t>(optional + (magic == 0x10b ? 92 : 108), &count)) return Damaged(error, "data directories");
  // An optional header that ends before the first directory entry counts as having no exports, not
  // as damage. In the 32-bit format a size of 100 is such a case, since 96 + 8 > 100.
  if (count == 0 || directories + 8 > optional + optionalSize) return true;  // no export directory
  if (!b.Read<std::uint32_t>(directories, &exportRva) || !b.Read<std::uint32_t>(directories + 4, &exportSize))
    return Damaged(error, "export directory entry");
  if (exportRva == 0) return true;

  // The section table starts where the declared size of the optional header ends, so that size is
  // used rather than a fixed one.
  const std::uint64_t table = optional + optionalSize;
  // A relative address as a file offset; false when no section holds it.
  auto offsetOf = [&](std::uint32_t rva, std::uint64_t* offset) {
    for (std::uint16_t i = 0; i < sections; ++i) {
      std::uint64_t at = table + std::uint64_t(i) * 40;
      std::uint32_t vsize = 0, va = 0, rawSize = 0, raw = 0;
      if (!b.Read<std::uint32_t>(at + 8, &vsize) || !b.Read<std::uint32_t>(at + 12, &va) ||
          !b.Read<std::uint32_t>(at + 16, &rawSize) || !b.Read<std::uint32_t>(at + 20, &raw))
        return false;
      // Testing rva >= va first keeps the subtraction from wrapping. The raw size is the bound
      // because only those bytes exist in the file. With va 0x2000, raw size 0x200 and raw 0x600,
      // address 0x2010 becomes offset 0x610.
      if (rva >= va && rva - va < rawSize) {
        *offset = std::uint64_t(raw) + (rva - va);
        // Vouches for one byte only; whoever reads more from the offset checks its own range.
        return b.Has(*offset, 1);
      }
    }
    return false;
  };

  std::uint64_t directory = 0, nameTable = 0;
  std::uint32_t nameCount = 0, namesRva = 0;
  if (!offsetOf(exportRva, &directory) || !b.Read<std::uint32_t>(directory + 24, &nameCount) ||
      !b.Read<std::uint32_t>(directory + 32, &namesRva))
    return Damaged(error, "export directory");
  if (nameCount == 0) return true;
  // Checking the whole table here makes an absurd count fail before the loop starts. The
  // multiplication is done in 64 bits, so a large 32-bit count cannot wrap.
  if (!offsetOf(namesRva, &nameTable) || !b.Has(nameTable, std::uint64_t(nameCount) * 4))
    return Damaged(error, "export name table");
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    std::uint32_t rva = 0;
    std::uint64_t at = 0;
    std::string text;
    // Each table entry is itself a relative address and needs its own translation; the name may
    // then run at most to the end of the file.
    if (!b.Read<std::uint32_t>(nameTable + std::uint64_t(i) * 4, &rva) || !offsetOf(rva, &at) ||
        !b.Text(at, b.Size(), &text))
      return Damaged(error, "export name");
    names->push_back(text);
  }
  return true;
}

}  // namespace

// Empties both outputs first, so nothing from an earlier call survives. A true result with an
// empty list means a readable library without named exports.
bool ListExports(const char* path, std::vector<std::string>* names, std::string* error) {
  names->clear();
  error->clear();
  Bytes bytes;
  if (path == nullptr || !bytes.Load(path, error)) {
    if (path == nullptr) *error = "no path given";
    return false;
  }
  // The literal is split because a hex escape takes in every hex digit that follows, and the E
  // would be read as part of it.
  if (bytes.StartsWith("\x7f"
                       "ELF",
                       4))
    return ElfExports(bytes, names, error);
  if (bytes.StartsWith("MZ", 2)) return PeExports(bytes, names, error);
  *error = std::string(path) + " is not a shared library";
  return false;
}

#if QV_WINDOWS

namespace {

// One argument quoted the way the C runtime splits a command line.
std::string Quote(const std::string& arg) {
  std::string out = "\"";
  // Backslashes are held back and counted, as their meaning depends on whether a quotation mark
  // follows the run.
  std::size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Before a quotation mark each backslash is doubled and one more escapes the mark: one
    // backslash and a mark come out as three backslashes and the mark. Before other characters the
    // run stays as it is.
    if (c == '"') slashes = slashes * 2 + 1;
    out.append(slashes, '\\');
    slashes = 0;
    out += c;
  }
  // The closing quotation mark follows, so a trailing run is doubled to keep the last backslash
  // from escaping it.
  out.append(slashes * 2, '\\');
  out += '"';
  return out;
}

// Why the last run gave no status: a plain static, as a thread_local with a
// destructor would run after a DLL's storage is gone.
std::string runFailure;

// Reads the last error of the calling thread, so it belongs directly after the failed call. A
// later failure in the same run replaces the earlier text.
void RunFailed(const char* step) {
  runFailure = std::string(step) + " failed (error " + std::to_string(::GetLastError()) + ")";
}

// The TRUE in the security attributes makes the handle inheritable, without which the child could
// not use it as a standard stream.
HANDLE OpenForChild(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

const char* ProgramSuffix() { return ".exe"; }

int RunProcess(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath) {
  if (argv.empty()) return -1;
  std::string line;
  // Quote yields at least a pair of quotation marks, so the line is empty only before the first
  // argument, even if that argument is empty.
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + Quote(arg);
  runFailure.clear();
  HANDLE out = OpenForChild(outPath, true);
  if (out == INVALID_HANDLE_VALUE) RunFailed("opening the standard output file");
  HANDLE err = OpenForChild(errPath, true);
  if (err == INVALID_HANDLE_VALUE) RunFailed("opening the standard error file");
  HANDLE in = OpenForChild("NUL", false);
  if (in == INVALID_HANDLE_VALUE) RunFailed("opening NUL");
  int status = -1;
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes a non-const command line, so the text is copied into a writable buffer
    // with its own terminator.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    // Naming the program separately from the command line means the search path is not used. The
    // TRUE lets the child inherit the three handles.
    if (::CreateProcessA(argv[0].c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process)) {
      if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) RunFailed("waiting for the program");
      // The code is unsigned and the status signed, so large codes turn negative: 0xC0000005
      // becomes -1073741819.
      DWORD code = 0;
      if (::GetExitCodeProcess(process.hProcess, &code))
        status = static_cast<int>(code);
      else
        RunFailed("reading the exit code");
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
    } else {
      RunFailed("starting the program");
    }
  }
  // The child has its own inherited handles, so the parent's are closed on success and failure
  // alike, skipping those that never opened.
  for (HANDLE h : {out, err, in})
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  return status;
}

std::string RunProcessFailure() { return runFailure; }

#else

const char* ProgramSuffix() { return ""; }

namespace {
std::string runFailure;
}  // namespace

std::string RunProcessFailure() { return runFailure; }

// Gives the exit code, 128 plus the signal number for a program killed by a signal, or -1 when
// there is no status. execv does not search PATH, so the first argument must be a path to the
// program.
int RunProcess(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath) {
  runFailure.clear();
  if (argv.empty()) return -1;
  // The pointers refer to the strings in argv, which outlive the call. The list is built before
  // the fork so that the child need not allocate memory.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    runFailure = "fork failed: " + ErrorText(errno);
    return -1;
  }
  if (child == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child has its own copy of memory and cannot set the parent's runFailure, so a failed
    // setup or start shows only as exit code 127. _exit keeps the child from flushing output
    // buffers copied from the parent.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int raw = 0;
  // A signal handled in the parent can interrupt the wait; the child is still running then, so the
  // wait is repeated.
  while (::waitpid(child, &raw, 0) < 0)
    if (errno != EINTR) {
      runFailure = "waiting for the program failed: " + ErrorText(errno);
      return -1;
    }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // A program ended by signal 9 gives 137, the same convention shells use.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

#endif

std::string ErrorText(int number) {
  const char* text = std::strerror(number);
  return text != nullptr ? text : "error " + std::to_string(number);
}

namespace {

// "a directory", "a FIFO", ... for a file that is not regular.
const char* KindOf(unsigned mode) {
  // The mask removes the permission bits: octal 040755 becomes 040000, a directory.
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a directory";
#if !QV_WINDOWS
    case S_IFIFO:
      return "a FIFO";
    case S_IFSOCK:
      return "a socket";
    case S_IFBLK:
#endif
    case S_IFCHR:
      return "a device";
    default:
      return "not a regular file";
  }
}

// The general kind already says that the file is not regular, so the ending is added only to the
// specific ones, as in "x is a directory, not a regular file".
bool NotRegular(const char* path, unsigned mode, std::string* error) {
  const char* kind = KindOf(mode);
  *error =
      std::string(path) + " is " + kind + (std::strcmp(kind, "not a regular file") == 0 ? "" : ", not a regular file");
  return false;
}

// The size is either the one the system reports or, for a file that grew during the read, the
// number of bytes seen so far.
bool TooLarge(const char* path, std::uint64_t size, std::size_t limit, std::string* error) {
  *error = std::string(path) + " is too large (" + std::to_string(size) + " bytes; the limit is " +
           std::to_string(limit) + ")";
  return false;
}

}  // namespace

#if QV_WINDOWS

bool ReadRegularFile(const char* path, std::size_t limit, std::string* text, std::string* error) {
  text->clear();
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0) {
    *error = std::string("cannot read ") + (path ? path : "(no path)") + ": " + ErrorText(errno);
    return false;
  }
  if ((info.st_mode & S_IFMT) != S_IFREG) return NotRegular(path, info.st_mode, error);
  if (static_cast<std::uint64_t>(info.st_size) > limit) return TooLarge(path, info.st_size, limit, error);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    *error = std::string("cannot read ") + path + ": " + ErrorText(errno);
    return false;
  }
  char chunk[65536];
  std::size_t n;
  bool failed = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // The text never exceeds the limit, so the subtraction cannot wrap. With a limit of 100000,
    // one full chunk leaves room for 34464 bytes and a second full chunk is refused.
    if (n > limit - text->size()) {
      failed = true;
      TooLarge(path, text->size() + n, limit, error);
      break;
    }
    text->append(chunk, n);
  }
  // fread gives 0 both at the end and on an error, and ferror tells them apart. Skipping this
  // after a refusal keeps the message about the size.
  if (!failed && std::ferror(file) != 0) {
    failed = true;
    *error = std::string("cannot read ") + path + ": " + ErrorText(errno);
  }
  std::fclose(file);
  return !failed;
}

namespace {

// Texts of the ANSI code page, which the narrow file functions take, and
// back; false where a character has no equal on the other side.
bool Widen(const std::string& text, std::wstring* wide) {
  // The length -1 makes the count include the terminating NUL, so even an empty text gives 1 and 0
  // means failure. The extra character is removed at the end.
  const int n = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  wide->assign(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1, &(*wide)[0], n) != n) return false;
  wide->pop_back();
  return true;
}

bool Narrow(const std::wstring& wide, std::string* text) {
  BOOL lossy = FALSE;
  // Best-fit mapping is turned off so that a character without an equal is reported as lossy, not
  // replaced by a similar one that would name a different file.
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  text->assign(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &(*text)[0], n, nullptr, &lossy) != n ||
      lossy)
    return false;
  text->pop_back();
  return true;
}

// What `path` names, with every symbolic link and junction on the way
// resolved: the name the system gives the handle it opens (a directory opens
// only with backup semantics), without the prefix of long names. False, with
// `error` set to why `what` cannot be resolved, when it cannot be opened or
// named.
bool FinalPath(const std::string& path, const std::string& what, std::string* out, std::string* error) {
  std::wstring wide;
  if (!Widen(path, &wide)) {
    *error = "cannot resolve " + what + ": its name has characters outside the code page";
    return false;
  }
  // Asks for no access rights, as only the name is wanted, and shares everything so that other
  // users of the file are not shut out.
  const HANDLE handle = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = "cannot resolve " + what + " (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(handle, &name[0], static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  // On success n excludes the NUL and is below the buffer size; a larger value is the size needed
  // for the second call.
  if (n >= name.size()) {
    name.assign(n, L'\0');  // n counts the terminating NUL when the name did not fit
    n = ::GetFinalPathNameByHandleW(handle, &name[0], static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  // Saved before CloseHandle, which may change the last error; it has a meaning only if the naming
  // failed.
  const DWORD failure = ::GetLastError();
  ::CloseHandle(handle);
  if (n == 0 || n >= name.size()) {
    *error = "cannot resolve " + what + " (error " + std::to_string(failure) + ")";
    return false;
  }
  name.resize(n);
  // The network form is tested first because it also begins with the shorter prefix.
  // \\?\UNC\server\share becomes \\server\share, and \\?\C:\dir becomes C:\dir.
  if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    name = L"\\\\" + name.substr(8);
  else if (name.compare(0, 4, L"\\\\?\\") == 0)
    name = name.substr(4);
  if (!Narrow(name, out)) {
    *error = "cannot resolve " + what + ": its final name has characters outside the code page";
    return false;
  }
  return true;
}

}  // namespace

// Compares final names, so parent steps and links in the name are judged by where they end. Both
// paths must exist, and resolved is written only on success.
bool ResolveBelow(const std::string& directory, const std::string& name, std::string* resolved, std::string* error) {
  const std::string dir = directory.empty() ? "." : directory;
  std::string root, file;
  if (!FinalPath(dir, "the case's directory " + dir, &root, error) || !FinalPath(dir + "\\" + name, name, &file, error))
    return false;
  if (root.back() != '\\') root += '\\';
  // The size test also refuses the directory itself, which has no name below the root. Case is
  // ignored, as Windows file names normally do.
  if (file.size() <= root.size() || StrICmp(file.substr(0, root.size()).c_str(), root.c_str()) != 0) {
    *error = name + " leads outside the case's directory";
    return false;
  }
  *resolved = file;
  return true;
}

#else

bool ReadRegularFile(const char* path, std::size_t limit, std::string* text, std::string* error) {
  text->clear();
  if (path == nullptr) {
    *error = "no path given";
    return false;
  }
  // Non-blocking, so that opening a FIFO without a writer returns at once.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot read ") + path + ": " + ErrorText(errno);
    return false;
  }
  struct stat info;
  bool ok = true;
  // Queries the open descriptor rather than the path, so the checks and the read concern the same
  // file even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    *error = std::string("cannot read ") + path + ": " + ErrorText(errno);
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    ok = NotRegular(path, info.st_mode, error);
  } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
    ok = TooLarge(path, static_cast<std::uint64_t>(info.st_size), limit, error);
  } else {
    // Non-blocking mode served only the opening, so it is switched off before the file is read.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The reported size has passed the limit check, so this reservation is bounded too.
    text->reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = std::string("cannot read ") + path + ": " + ErrorText(errno);
        ok = false;
        break;
      }
      if (n == 0) break;
      // A file that grows while read is held to the limit too.
      if (static_cast<std::size_t>(n) > limit - text->size()) {
        ok = TooLarge(path, text->size() + static_cast<std::size_t>(n), limit, error);
        break;
      }
      text->append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // A failed read hands back no partial text.
  if (!ok) text->clear();
  return ok;
}

bool ResolveBelow(const std::string& directory, const std::string& name, std::string* resolved, std::string* error) {
  const std::string dir = directory.empty() ? "." : directory;
  // With a null buffer realpath allocates the result, which is copied into a string and then
  // released with free.
  char* base = ::realpath(dir.c_str(), nullptr);
  if (base == nullptr) {
    *error = "cannot resolve the case's directory " + dir + ": " + ErrorText(errno);
    return false;
  }
  std::string root = base;
  std::free(base);
  char* full = ::realpath((dir + "/" + name).c_str(), nullptr);
  if (full == nullptr) {
    *error = "cannot read " + name + ": " + ErrorText(errno);
    return false;
  }
  const std::string file = full;
  std::free(full);
  if (root.back() != '/') root += '/';
  // A plain byte comparison with the slash included: /cases/ matches /cases/a but not /cases2/a,
  // and the directory itself is refused for its length.
  if (file.size() <= root.size() || file.compare(0, root.size(), root) != 0) {
    *error = name + " leads outside the case's directory";
    return false;
  }
  *resolved = file;
  return true;
}

#endif

// stat follows symbolic links, so a link to a directory counts as one. A null path or a failed
// query gives false.
bool IsDirectory(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

// Follows links as well; false can mean a missing file, another kind of file or a failed query.
bool IsRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && (info.st_mode & S_IFMT) == S_IFREG;
}

}  // namespace qvcompat
