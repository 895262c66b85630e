// Instantiates every exported holder, array, multiport and structure-reference
// class of containers/HolderList.inc. The declarations in containers/Containers.h
// carry the export; the classes must be complete here, so the header of every
// class in the list is included below.
#include "containers/Containers.h"

#include "models/properties/Properties.h"
#include "ports/Ports.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

#define QV_HOLD(T)                \
  template class QV_External<T>; \
  template class QV_Virtual<T>;
#define QV_HOLD_STRUCTURE(T) \
  QV_HOLD(T)                 \
  template class QV_GLOBALSTRUCTUREREFNAME<T>;
#define QV_HOLD_ARRAY(A, E)                  \
  template class A<E, E>;                    \
  template class QV_External<A<E, E>>;       \
  template class QV_Virtual<A<E, E>>;
#define QV_HOLD_MULTIPORT(P)                 \
  template class QV_MULTIPORT<QV_##P>;       \
  QV_HOLD(QV_QV_MI##P)                       \
  QV_HOLD(QV_QV_MO##P)                       \
  QV_HOLD(QV_QV_MIO##P)
#include "containers/HolderList.inc"
