// The library's generic containers: external-reference and virtual holders,
// global-parameter and global-structure references, arrays and multiports,
// and the declarations of the type catalogue's holder and array classes
// (containers/HolderList.inc). Include this header, not its parts: every use
// of an exported instance must see its declaration first.
#pragma once

#include <type_traits>

#include "containers/Placeholder.h"
#include "frame/Allocation.h"
#include "frame/Export.h"
#include "frame/Faults.h"
#include "orvexp/orvexp.h"
#include "stemvale/Stemvale.h"

#define QV_CONTAINERS_INSIDE
#include "containers/Arrays.h"
#include "containers/External.h"
#include "containers/Global.h"
#include "containers/Multiport.h"
#include "containers/StructureRef.h"
#include "containers/Virtual.h"
#undef QV_CONTAINERS_INSIDE

#include "containers/GlobalParameters.h"

// The holders of a class of the library, exported with it: a class's header
// declares them right after the class, its source file instantiates them, so
// that every user of a holder sees its exported instance first (an instance
// made without that declaration would be merged hidden).
//
//   header: QV_DECLARE_HOLDERS(QV_PROPS_VAPOR)    source: QV_DEFINE_HOLDERS(QV_PROPS_VAPOR)
//
// A structure's also hold its global-structure reference
// (QV_DECLARE_STRUCTURE_HOLDERS / QV_DEFINE_STRUCTURE_HOLDERS), and an array
// over a class, named once, is instantiated with its holders
// (QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_CALCKEQ) / QV_DEFINE_ARRAY_HOLDERS).
#define QV_DECLARE_HOLDERS(T)                        \
  extern template class QVMODELS_API QV_External<T>; \
  extern template class QVMODELS_API QV_Virtual<T>;
#define QV_DEFINE_HOLDERS(T)     \
  template class QV_External<T>; \
  template class QV_Virtual<T>;
#define QV_DECLARE_STRUCTURE_HOLDERS(T) \
  QV_DECLARE_HOLDERS(T)                 \
  extern template class QVMODELS_API QV_GLOBALSTRUCTUREREFNAME<T>;
#define QV_DEFINE_STRUCTURE_HOLDERS(T) \
  QV_DEFINE_HOLDERS(T)                 \
  template class QV_GLOBALSTRUCTUREREFNAME<T>;
#define QV_DECLARE_ARRAY_HOLDERS(A, E)                     \
  extern template class QVMODELS_API A<E, E>;              \
  extern template class QVMODELS_API QV_External<A<E, E>>; \
  extern template class QVMODELS_API QV_Virtual<A<E, E>>;
#define QV_DEFINE_ARRAY_HOLDERS(A, E)  \
  template class A<E, E>;              \
  template class QV_External<A<E, E>>; \
  template class QV_Virtual<A<E, E>>;

// The type catalogue's holders and arrays, declared here and instantiated in
// containers/Holders.cpp; the classes only need to be declared.
#define QV_HOLD(T) \
  class T;         \
  QV_DECLARE_HOLDERS(T)
#define QV_HOLD_ARRAY(A, E) \
  class E;                  \
  QV_DECLARE_ARRAY_HOLDERS(A, E)
#include "containers/HolderList.inc"
#undef QV_HOLD
#undef QV_HOLD_ARRAY
