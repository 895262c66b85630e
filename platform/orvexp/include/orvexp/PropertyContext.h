// What a property routine can learn of the call it serves: the component list
// that the procedure bracketed the call with (BeginPropertiesCall ...
// EndPropertiesCall). Plain C, so that the routine libraries need nothing else
// of the host.
#pragma once

#include "orvexp/Export.h"

extern "C" {
// Number of components of the active list; 0 outside a bracketed call.
ORVEXP_API int QV_PropertyComponentCount();
// Name of component i (0-based) of the active list, or null.
ORVEXP_API const char* QV_PropertyComponentName(int i);
// Identity of the active list's names, so that a routine can keep what it
// derives from them: two brackets with the same stamp have the same names in
// the same order, and names that may have changed get a new stamp. Never 0
// inside a bracketed call; 0 outside.
ORVEXP_API unsigned long long QV_PropertyComponentStamp();
// Number of members of option `option` of the active list, and member i.
ORVEXP_API int QV_PropertyOptionSize(const char* option);
ORVEXP_API const char* QV_PropertyOptionMember(const char* option, int i);

// Why a routine fails, for the host's messages: the failure flag alone
// cannot say that a component is unknown.
ORVEXP_API void QV_PropertyReport(const char* text);

// Host side. Brackets nest: Push makes a list of `count` names active (the
// names are copied), Pop returns to the one before. Options of a pushed list
// are set with QV_PropertyContextSetOption while it is active (copied too).
ORVEXP_API void QV_PropertyContextPush(int count, const char* const* names);
// One option of a list as PushShared takes it.
struct QV_PropertyOption {
  const char* name;
  int count;
  const char* const* members;
};
// As Push, with the options, but nothing is copied: the arrays and texts
// must stay as they are until the matching Pop. The host's own bracket uses
// it, so that a call costs no copy of its list. `stamp` is the caller's
// identity of the names (QV_PropertyComponentStamp): from one counter for
// the whole process, below 2^63, moved whenever the names may change; 0
// when the caller keeps none, and the bracket then gets a stamp of its own.
ORVEXP_API void QV_PropertyContextPushShared(int count, const char* const* names, int optionCount,
                                             const QV_PropertyOption* options, unsigned long long stamp = 0);
ORVEXP_API void QV_PropertyContextSetOption(const char* option, int count, const char* const* members);
ORVEXP_API void QV_PropertyContextPop();
}
