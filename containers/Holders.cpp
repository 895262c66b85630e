// Instantiates the type catalogue's holders and arrays (containers/HolderList.inc).
// The declarations in containers/Containers.h carry the export; the classes
// must be complete here.
#include "containers/Containers.h"

#include "stemvale/Stemvale.h"
#include "types/Types.h"

#define QV_HOLD(T) QV_DEFINE_HOLDERS(T)
#define QV_HOLD_ARRAY(A, E) QV_DEFINE_ARRAY_HOLDERS(A, E)
#include "containers/HolderList.inc"
