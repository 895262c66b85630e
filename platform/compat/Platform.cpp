#include "qvcompat/Platform.h"

#include <cctype>
#include <cstring>
#include <string>

#if QV_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qvcompat {

int StrICmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

#if QV_WINDOWS
namespace {
thread_local std::string g_error;
}
void* OpenLibrary(const char* path) {
  HMODULE h = ::LoadLibraryA(path);
  if (!h) g_error = "cannot load " + std::string(path) + " (error " + std::to_string(::GetLastError()) + ")";
  return reinterpret_cast<void*>(h);
}
void* FindSymbol(void* library, const char* name) {
  FARPROC p = ::GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  if (!p) g_error = "no symbol " + std::string(name);
  return reinterpret_cast<void*>(p);
}
void CloseLibrary(void* library) {
  if (library) ::FreeLibrary(reinterpret_cast<HMODULE>(library));
}
const char* LastError() { return g_error.c_str(); }
const char* ModuleSuffix() { return ".dll"; }
void DisableThreadLibraryCalls(void* module) {
  if (module) ::DisableThreadLibraryCalls(reinterpret_cast<HMODULE>(module));
}
const char* ModuleDirectory(const void* address) {
  static thread_local std::string dir;
  HMODULE h = nullptr;
  dir.clear();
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
  return dir.c_str();
}
#else
namespace {
thread_local std::string g_error;
}
void* OpenLibrary(const char* path) {
  void* h = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = ::dlerror();
    g_error = e ? e : "cannot load library";
  }
  return h;
}
void* FindSymbol(void* library, const char* name) {
  ::dlerror();
  void* p = ::dlsym(library, name);
  if (!p) {
    const char* e = ::dlerror();
    g_error = e ? e : ("no symbol " + std::string(name));
  }
  return p;
}
void CloseLibrary(void* library) {
  if (library) ::dlclose(library);
}
const char* LastError() { return g_error.c_str(); }
const char* ModuleSuffix() { return ".so"; }
void DisableThreadLibraryCalls(void*) {}
const char* ModuleDirectory(const void* address) {
  static thread_local std::string dir;
  Dl_info info;
  dir.clear();
  if (::dladdr(address, &info) && info.dli_fname) {
    dir = info.dli_fname;
    size_t cut = dir.find_last_of('/');
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
  }
  return dir.c_str();
}
#endif

}  // namespace qvcompat
