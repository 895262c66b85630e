#include "identity/ModelExports.h"

#include <cstring>

namespace {

using Entry = const qv::ModelEntry*;

// The bounds of the catalogue's section. The ELF linker defines them for a
// section named like an identifier; on Windows the linker orders the parts
// of a section by what follows the '$', so two empty entries in "$a" and
// "$z" bracket the models' "$m". The compiler sees the two bounds as
// unrelated objects, so the pointers pass through Opaque before they are
// compared: otherwise it may decide that the walk never reaches the end.
const Entry* Opaque(const Entry* p) {
  __asm__("" : "+r"(p));
  return p;
}
#if QV_WINDOWS
__attribute__((used, section(".qvmod$a"))) const Entry qvModelsFirst = nullptr;
__attribute__((used, section(".qvmod$z"))) const Entry qvModelsLast = nullptr;
const Entry* Begin() { return Opaque(&qvModelsFirst + 1); }
const Entry* End() { return Opaque(&qvModelsLast); }
#else
extern "C" const Entry __start_qv_models[];
extern "C" const Entry __stop_qv_models[];
const Entry* Begin() { return Opaque(__start_qv_models); }
const Entry* End() { return Opaque(__stop_qv_models); }
#endif

// The i-th entry, skipping empty slots (a linker may pad the section).
const qv::ModelEntry* At(int i) {
  if (i < 0) return nullptr;
  for (const Entry* e = Begin(); e != End(); ++e) {
    if (*e == nullptr) continue;
    if (i-- == 0) return *e;
  }
  return nullptr;
}

}  // namespace

namespace qv {

int ModelCount() {
  int n = 0;
  for (const Entry* e = Begin(); e != End(); ++e)
    if (*e != nullptr) ++n;
  return n;
}

const char* ModelName(int i) {
  const ModelEntry* e = At(i);
  return e != nullptr ? e->name : nullptr;
}

bool ModelIsStructure(int i) {
  const ModelEntry* e = At(i);
  return e != nullptr && e->structure;
}

ModelFactory ModelFactoryAt(int i) {
  const ModelEntry* e = At(i);
  return e != nullptr ? e->factory : nullptr;
}

int FindModel(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0;; ++i) {
    const ModelEntry* e = At(i);
    if (e == nullptr) return -1;
    if (std::strcmp(e->name, name) == 0) return i;
  }
}

}  // namespace qv
