// Export macros of the model library. Every class the host or a model writer
// reaches is exported; everything else stays inside the library.
#pragma once

#include "qvcompat/Platform.h"

#if defined(QVMODELS_BUILD)
#define QVMODELS_API QV_DECL_EXPORT
#else
#define QVMODELS_API QV_DECL_IMPORT
#endif

// An inline member of an exported class template, exported on its own:
// mingw's export of a class covers only the members defined out of line, so
// that an instance's DLL would lack its inline operations, and a module that
// calls one without inlining it (a -O0 build) would find it nowhere. Where
// the class's attribute exports every member (ELF), and in a module that
// imports, it adds nothing.
#if defined(QVMODELS_BUILD) && QV_WINDOWS
#define QV_INLINE_API QV_DECL_EXPORT
#else
#define QV_INLINE_API
#endif

// A plain C entry point of the library (initialisation, factories).
#define QVMODELS_EXTERN_C extern "C" QVMODELS_API

// A path a caller rarely takes (the structure passes, a fault), kept out of
// the caller, so that the path it takes in every evaluation needs no frame
// for it.
#if defined(__GNUC__)
#define QV_RARE __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define QV_RARE __declspec(noinline)
#else
#define QV_RARE
#endif

// The path a caller takes in every evaluation, small, kept in the caller
// where the compiler would otherwise call it.
#if defined(__GNUC__)
#define QV_HOT_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define QV_HOT_INLINE __forceinline
#else
#define QV_HOT_INLINE inline
#endif
