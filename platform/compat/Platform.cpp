#include "qvcompat/Platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <cerrno>
#include <cstdint>
#include <vector>

#if QV_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qvcompat {

namespace {

// Reads a file's bytes by offset; a read past the end answers false.
class Header {
 public:
  explicit Header(const char* path) {
#if QV_WINDOWS
    struct stat info;
    if (stat(path, &info) != 0) {
      error_ = std::string("cannot open ") + path + ": " + std::strerror(errno);
      return;
    }
    if ((info.st_mode & S_IFMT) != S_IFREG) {
      error_ = std::string(path) + " is not a regular file";
      return;
    }
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr) error_ = std::string("cannot open ") + path + ": " + std::strerror(errno);
    size_ = static_cast<std::uint64_t>(info.st_size);
#else
    // Non-blocking: a FIFO must not hold the loader.
    fd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
      error_ = std::string("cannot open ") + path + ": " + std::strerror(errno);
      return;
    }
    if (!S_ISREG(info.st_mode)) {
      error_ = std::string(path) + " is not a regular file";
      return;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
#endif
  }
  ~Header() {
#if QV_WINDOWS
    if (file_ != nullptr) std::fclose(file_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  Header(const Header&) = delete;
  Header& operator=(const Header&) = delete;

  bool Opened() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  std::uint64_t Size() const { return size_; }
  void SetBigEndian(bool big) { big_ = big; }

  bool Bytes(std::uint64_t offset, void* out, std::size_t count) {
    if (offset > size_ || count > size_ - offset) return false;
#if QV_WINDOWS
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, count, file_) == count;
#else
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(out) + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
#endif
  }
  template <class T>
  bool Read(std::uint64_t offset, T* out) {
    unsigned char raw[sizeof(T)];
    if (!Bytes(offset, raw, sizeof raw)) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | raw[big_ ? i : sizeof(T) - 1 - i];
    *out = static_cast<T>(v);
    return true;
  }

 private:
#if QV_WINDOWS
  std::FILE* file_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::string error_;
  std::uint64_t size_ = 0;
  bool big_ = false;
};

bool Truncated(const char* path, std::string* error, const char* what) {
  *error = std::string("cannot load ") + path + ": the file is truncated or damaged (" + what + ")";
  return false;
}

// An ELF file covers its program headers and every loadable segment.
bool ElfCovered(Header& h, const char* path, std::string* error) {
  std::uint8_t cls = 0, data = 0;
  if (!h.Read(4, &cls) || !h.Read(5, &data) || (cls != 1 && cls != 2) || (data != 1 && data != 2))
    return Truncated(path, error, "ELF header");
  h.SetBigEndian(data == 2);
  const bool wide = cls == 2;
  std::uint64_t phoff = 0;
  std::uint32_t phoff32 = 0;
  std::uint16_t phentsize = 0, phnum = 0;
  bool ok = wide ? h.Read<std::uint64_t>(0x20, &phoff) && h.Read<std::uint16_t>(0x36, &phentsize) &&
                       h.Read<std::uint16_t>(0x38, &phnum)
                 : h.Read<std::uint32_t>(0x1C, &phoff32) && h.Read<std::uint16_t>(0x2A, &phentsize) &&
                       h.Read<std::uint16_t>(0x2C, &phnum);
  if (!wide) phoff = phoff32;
  if (!ok || phentsize < (wide ? 56 : 32)) return Truncated(path, error, "ELF header");
  // The section headers end the file: a file cut short loses them first.
  std::uint64_t shoff = 0;
  std::uint32_t shoff32 = 0;
  std::uint16_t shentsize = 0, shnum = 0;
  ok = wide ? h.Read<std::uint64_t>(0x28, &shoff) && h.Read<std::uint16_t>(0x3A, &shentsize) &&
                  h.Read<std::uint16_t>(0x3C, &shnum)
            : h.Read<std::uint32_t>(0x20, &shoff32) && h.Read<std::uint16_t>(0x2E, &shentsize) &&
                  h.Read<std::uint16_t>(0x30, &shnum);
  if (!wide) shoff = shoff32;
  if (!ok) return Truncated(path, error, "ELF header");
  if (shnum > 0 && (shoff > h.Size() || std::uint64_t(shentsize) * shnum > h.Size() - shoff))
    return Truncated(path, error, "the section headers lie past the end of the file");
  for (std::uint16_t i = 0; i < phnum; ++i) {
    const std::uint64_t at = phoff + std::uint64_t(i) * phentsize;
    std::uint32_t type = 0;
    std::uint64_t offset = 0, size = 0;
    std::uint32_t offset32 = 0, size32 = 0;
    ok = h.Read<std::uint32_t>(at, &type) &&
         (wide ? h.Read<std::uint64_t>(at + 8, &offset) && h.Read<std::uint64_t>(at + 32, &size)
               : h.Read<std::uint32_t>(at + 4, &offset32) && h.Read<std::uint32_t>(at + 16, &size32));
    if (!wide) {
      offset = offset32;
      size = size32;
    }
    if (!ok) return Truncated(path, error, "program headers");
    if (type == 1 /* PT_LOAD */ && (offset > h.Size() || size > h.Size() - offset))
      return Truncated(path, error, "a loadable segment lies past the end of the file");
  }
  return true;
}

// A PE file covers its headers and the raw data of every section.
bool PeCovered(Header& h, const char* path, std::string* error) {
  std::uint32_t pe = 0, signature = 0;
  std::uint16_t sections = 0, optionalSize = 0;
  if (!h.Read(0x3C, &pe) || !h.Read(pe, &signature) || signature != 0x4550 ||
      !h.Read(std::uint64_t(pe) + 6, &sections) || !h.Read(std::uint64_t(pe) + 20, &optionalSize))
    return Truncated(path, error, "PE header");
  const std::uint64_t table = std::uint64_t(pe) + 24 + optionalSize;
  for (std::uint16_t i = 0; i < sections; ++i) {
    std::uint32_t rawSize = 0, raw = 0;
    if (!h.Read(table + std::uint64_t(i) * 40 + 16, &rawSize) || !h.Read(table + std::uint64_t(i) * 40 + 20, &raw))
      return Truncated(path, error, "section table");
    if (rawSize != 0 && (raw > h.Size() || rawSize > h.Size() - raw))
      return Truncated(path, error, "a section lies past the end of the file");
  }
  // The COFF symbol table and the string table after it (the long section
  // names a mingw DLL's debug sections take): a file cut there loads, and
  // dies when they are read.
  std::uint32_t symbols = 0, count = 0, strings = 0;
  if (!h.Read(std::uint64_t(pe) + 12, &symbols) || !h.Read(std::uint64_t(pe) + 16, &count))
    return Truncated(path, error, "PE header");
  if (symbols != 0) {
    const std::uint64_t end = std::uint64_t(symbols) + std::uint64_t(count) * 18;
    if (end > h.Size() || !h.Read(end, &strings) || strings > h.Size() - end)
      return Truncated(path, error, "the symbol table lies past the end of the file");
  }
  return true;
}

// A library file the loader can map whole: a regular file that covers what
// its headers promise. The system's loader reads a truncated file by
// mapping it, and touching a page past the end kills the process.
bool Loadable(const char* path, std::string* error) {
  Header h(path);
  if (!h.Opened()) {
    *error = h.Error();
    return false;
  }
  char magic[4] = {};
  if (!h.Bytes(0, magic, 4)) return Truncated(path, error, "shorter than any header");
  if (std::memcmp(magic,
                  "\x7f"
                  "ELF",
                  4) == 0)
    return ElfCovered(h, path, error);
  if (std::memcmp(magic, "MZ", 2) == 0) return PeCovered(h, path, error);
  return true;  // the loader refuses what it does not know
}

}  // namespace

bool LibraryFileCovered(const char* path, std::string* error) { return Loadable(path, error); }

namespace {

// A bare name is searched for by the loader: nothing to check here.
bool NamesAFile(const char* path) { return std::strchr(path, '/') != nullptr || std::strchr(path, '\\') != nullptr; }

}  // namespace

int StrICmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

namespace {
// Texts kept per thread are plain arrays: a thread_local object with a
// destructor, in a DLL built by mingw, is destroyed after the thread's copy
// of it has been freed. The last error, cut short where it is longer.
thread_local char g_error[1024];
void SetError(const std::string& text) {
  const std::size_t n = std::min(text.size(), sizeof g_error - 1);
  std::memcpy(g_error, text.data(), n);
  g_error[n] = '\0';
}
// The directory ModuleDirectory answers with: "" for a longer one.
thread_local char g_directory[4096];
const char* KeepDirectory(const std::string& dir) {
  const bool fits = dir.size() < sizeof g_directory;
  std::memcpy(g_directory, dir.data(), fits ? dir.size() : 0);
  g_directory[fits ? dir.size() : 0] = '\0';
  return g_directory;
}
}  // namespace

#if QV_WINDOWS
void* OpenLibrary(const char* path) {
  std::string why;
  if (NamesAFile(path) && !Loadable(path, &why)) {
    SetError(why);
    return nullptr;
  }
  HMODULE h = ::LoadLibraryA(path);
  if (!h) SetError("cannot load " + std::string(path) + " (error " + std::to_string(::GetLastError()) + ")");
  return reinterpret_cast<void*>(h);
}
void* FindSymbol(void* library, const char* name) {
  FARPROC p = ::GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  if (!p) SetError("no symbol " + std::string(name));
  return reinterpret_cast<void*>(p);
}
void CloseLibrary(void* library) {
  if (library) ::FreeLibrary(reinterpret_cast<HMODULE>(library));
}
const char* LastError() { return g_error; }
const char* ModuleSuffix() { return ".dll"; }
void DisableThreadLibraryCalls(void* module) {
  if (module) ::DisableThreadLibraryCalls(reinterpret_cast<HMODULE>(module));
}
// The C runtime's aligned blocks go back through _aligned_free only, and a
// block here must go back through free: malloc's alignment it is.
void* LineAlignedAllocate(std::size_t size, std::size_t) { return std::malloc(size != 0 ? size : 1); }
const char* ModuleDirectory(const void* address) {
  std::string dir;
  HMODULE h = nullptr;
  if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(address), &h)) {
    char buf[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(h, buf, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      dir.assign(buf, n);
      size_t cut = dir.find_last_of("\\/");
      dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    }
  }
  return KeepDirectory(dir);
}
#else
void* OpenLibrary(const char* path) {
  std::string why;
  if (NamesAFile(path) && !Loadable(path, &why)) {
    SetError(why);
    return nullptr;
  }
  void* h = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = ::dlerror();
    SetError(e ? e : "cannot load library");
  }
  return h;
}
void* FindSymbol(void* library, const char* name) {
  ::dlerror();
  void* p = ::dlsym(library, name);
  if (!p) {
    const char* e = ::dlerror();
    SetError(e ? e : ("no symbol " + std::string(name)));
  }
  return p;
}
void CloseLibrary(void* library) {
  if (library) ::dlclose(library);
}
const char* LastError() { return g_error; }
const char* ModuleSuffix() { return ".so"; }
void DisableThreadLibraryCalls(void*) {}
void* LineAlignedAllocate(std::size_t size, std::size_t line) {
  void* block = nullptr;
  return ::posix_memalign(&block, line, size != 0 ? size : 1) == 0 ? block : nullptr;
}
const char* ModuleDirectory(const void* address) {
  std::string dir;
  Dl_info info;
  if (::dladdr(address, &info) && info.dli_fname) {
    dir = info.dli_fname;
    size_t cut = dir.find_last_of('/');
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
  }
  return KeepDirectory(dir);
}
#endif

}  // namespace qvcompat
