// The library's generic containers: external-reference and virtual holders,
// global-parameter and global-structure references, arrays and multiports,
// and the declarations of the holder and array classes the library exports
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
#include "containers/External.h"
#include "containers/Virtual.h"
#include "containers/Global.h"
#include "containers/StructureRef.h"
#include "containers/Arrays.h"
#include "containers/Multiport.h"
#undef QV_CONTAINERS_INSIDE

#include "containers/GlobalParameters.h"

// The exported instances, declared here and instantiated in
// containers/Holders.cpp; the classes only need to be declared.
#define QV_HOLD(T)                                   \
  class T;                                           \
  extern template class QVMODELS_API QV_External<T>; \
  extern template class QVMODELS_API QV_Virtual<T>;
#define QV_HOLD_STRUCTURE(T) \
  QV_HOLD(T)                 \
  extern template class QVMODELS_API QV_GLOBALSTRUCTUREREFNAME<T>;
#define QV_HOLD_ARRAY(A, E)                                \
  class E;                                                 \
  extern template class QVMODELS_API A<E, E>;              \
  extern template class QVMODELS_API QV_External<A<E, E>>; \
  extern template class QVMODELS_API QV_Virtual<A<E, E>>;
#define QV_HOLD_MULTIPORT(P)                                \
  class QV_##P;                                             \
  extern template class QVMODELS_API QV_MULTIPORT<QV_##P>;  \
  QV_HOLD(QV_QV_MI##P)                                      \
  QV_HOLD(QV_QV_MO##P)                                      \
  QV_HOLD(QV_QV_MIO##P)
#include "containers/HolderList.inc"
#undef QV_HOLD
#undef QV_HOLD_STRUCTURE
#undef QV_HOLD_ARRAY
#undef QV_HOLD_MULTIPORT
