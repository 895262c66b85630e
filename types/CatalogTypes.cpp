/*
 * Turns the catalogue rows into constructors, destructors and the given defaults.
 */
#include "types/CatalogTypes.h"

#define QV_VT QV_DEFINE_VARIABLE_TYPE
#include "types/CatalogTypes.inc"
#undef QV_VT
