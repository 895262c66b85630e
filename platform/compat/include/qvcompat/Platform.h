// Where the platforms differ: symbol export, dynamic loading,
// case-insensitive comparison, aligned blocks and the calling convention of
// routines. The few differences that stand beside their use instead (an
// export of inline members, the shared procedure instances, the models'
// linker section, a bare library name) are listed in docs/ARCHITECTURE.md,
// "Layers".
#pragma once

#include <cstddef>
#include <string>

#if defined(_WIN32)
#define QV_WINDOWS 1
#define QV_DECL_EXPORT __declspec(dllexport)
#define QV_DECL_IMPORT __declspec(dllimport)
#define QV_DECL_HIDDEN
#define QV_STDCALL __stdcall
#else
#define QV_WINDOWS 0
#define QV_DECL_EXPORT __attribute__((visibility("default")))
#define QV_DECL_IMPORT __attribute__((visibility("default")))
#define QV_DECL_HIDDEN __attribute__((visibility("hidden")))
#define QV_STDCALL
#endif

namespace qvcompat {

// Case-insensitive comparison in the C locale (stricmp on Windows).
int StrICmp(const char* a, const char* b);

// Shared-library loading. A handle of null means failure; LastError() then
// describes why. Names are full paths; callers decide where libraries live.
void* OpenLibrary(const char* path);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);
const char* LastError();
// The check OpenLibrary makes of a file it is given by path: a regular file
// that covers what its headers promise (ELF: its loadable segments and its
// section headers; PE: its sections). False with `error` saying why.
bool LibraryFileCovered(const char* path, std::string* error);

// File name of a loadable module called `base` ("gpp" -> "gpp.so" / "gpp.dll").
const char* ModuleSuffix();

// The directory holding the module that contains `address` (with a trailing
// separator), or "" when it cannot be told.
const char* ModuleDirectory(const void* address);

// A block of `size` bytes that std::free takes back, starting on a line of
// `line` bytes (a power of two, a multiple of a pointer) where the C library
// can place it so; elsewhere as malloc places it. Null when refused.
void* LineAlignedAllocate(std::size_t size, std::size_t line);

// Turns off the per-thread attach and detach notifications of a module
// (Windows); elsewhere there are none and this does nothing.
void DisableThreadLibraryCalls(void* module);

}  // namespace qvcompat

// QV_ON_MODULE_LOAD(fn): runs `void fn(void* module)` once when the module
// that holds this line is loaded: from DllMain at process attach on Windows
// (module = the module handle), from a static initialiser elsewhere
// (module = null). Use it in exactly one source file of a module.
#if QV_WINDOWS
#define QV_ON_MODULE_LOAD(fn)                                                   \
  extern "C" int __stdcall DllMain(void* module, unsigned long reason, void*) { \
    if (reason == 1 /* DLL_PROCESS_ATTACH */) fn(module);                       \
    return 1;                                                                   \
  }
#else
#define QV_ON_MODULE_LOAD(fn)         \
  namespace {                         \
  struct QvOnModuleLoad {             \
    QvOnModuleLoad() { fn(nullptr); } \
  } const qv_on_module_load_instance; \
  }
#endif

// QV_HIDE_GLOBAL_ALLOCATION_OPERATORS(): placed beside a module's own global
// operator new and delete, keeps them inside that module, so that they never
// replace the allocator of the process that loads it. A visibility attribute
// cannot do this on ELF (the compiler's built-in declarations come first), so
// the symbols are hidden by name there; a Windows module's operators are its
// own already.
#if QV_WINDOWS
#define QV_HIDE_GLOBAL_ALLOCATION_OPERATORS()
#else
#if __SIZEOF_SIZE_T__ == 8
#define QV_MANGLED_SIZE_T "m"
#else
#define QV_MANGLED_SIZE_T "j"
#endif
#define QV_HIDE_GLOBAL_ALLOCATION_OPERATORS() \
  __asm__(".hidden _Znw" QV_MANGLED_SIZE_T    \
          "\n\t"                              \
          ".hidden _Zna" QV_MANGLED_SIZE_T    \
          "\n\t"                              \
          ".hidden _Znw" QV_MANGLED_SIZE_T    \
          "RKSt9nothrow_t\n\t"                \
          ".hidden _Zna" QV_MANGLED_SIZE_T    \
          "RKSt9nothrow_t\n\t"                \
          ".hidden _ZdlPv\n\t"                \
          ".hidden _ZdaPv\n\t"                \
          ".hidden _ZdlPv" QV_MANGLED_SIZE_T  \
          "\n\t"                              \
          ".hidden _ZdaPv" QV_MANGLED_SIZE_T  \
          "\n\t"                              \
          ".hidden _ZdlPvRKSt9nothrow_t\n\t"  \
          ".hidden _ZdaPvRKSt9nothrow_t");
#endif
