/*
 * Expands the shared model list into a table of names and factories and answers lookups by index
 * or name; an index out of range gives null or false, an unknown or null name -1.
 */
#include "frame/ModelExports.h"

#include <cstring>

namespace {

struct Entry {
  const char* name;
  qv::ModelFactory factory;
};

const Entry kEntries[] = {
#define QV_MODEL(NAME) {#NAME, &NAME##Factory},
#define QV_STRUCTURE(NAME) QV_MODEL(NAME)
#include "models/ModelList.inc"
#undef QV_MODEL
#undef QV_STRUCTURE
};

// The lookups bound their index by kModelCount, not by the array, so a shorter table would be read
// past its end.
static_assert(sizeof kEntries / sizeof kEntries[0] == qv::kModelCount, "one entry per line of the list");

bool Inside(int i) { return i >= 0 && i < qv::kModelCount; }

}  // namespace

namespace qv {

int ModelCount() { return kModelCount; }

const char* ModelName(int i) { return Inside(i) ? kEntries[i].name : nullptr; }

bool ModelIsStructure(int i) { return Inside(i) && kModelIsStructure[i]; }

ModelFactory ModelFactoryAt(int i) { return Inside(i) ? kEntries[i].factory : nullptr; }

int FindModel(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < kModelCount; ++i)
    if (std::strcmp(kEntries[i].name, name) == 0) return i;
  return -1;
}

}  // namespace qv
