// The exports through which the host creates models and structures by name.
// Each class QV_<NAME> listed in models/ModelList.inc has, in its source file,
// QV_EXPORT_MODEL(NAME), which defines three plain C exports:
//
//   QV_ModelType* NAMEFactory()        a new instance, registered, with one
//                                      reference for the caller; null when
//                                      no memory (nothing is constructed)
//   std::int32_t* NAMEPropertyInfo()   the class's cell, owned by the host:
//                                      zero at load, never touched here
//   const std::int32_t _JacDataNAME[]  a constant block the host reads
//
// The catalogue below is built from the same list, so that what the library
// says it exports can be held against its real export table.
#pragma once

#include <cstdint>

#include "frame/Allocation.h"
#include "frame/Export.h"
#include "orvexp/orvexp.h"

namespace qv {

// Position of each exported class in models/ModelList.inc.
enum ModelIndex : int {
#define QV_MODEL(NAME) kModel_##NAME,
#define QV_STRUCTURE(NAME) kModel_##NAME,
#include "models/ModelList.inc"
#undef QV_MODEL
#undef QV_STRUCTURE
  kModelCount
};

// The words of every _JacData block: its length in words, the block layout
// (1), the class's position in the list counted from 1, and 1 for a
// structure, 0 for a model.
constexpr int kJacDataWords = 4;

constexpr bool kModelIsStructure[] = {
#define QV_MODEL(NAME) false,
#define QV_STRUCTURE(NAME) true,
#include "models/ModelList.inc"
#undef QV_MODEL
#undef QV_STRUCTURE
};

using ModelFactory = QV_ModelType* (*)();

// Number of exported models and structures.
QVMODELS_API int ModelCount();
// NAME of entry i ("SIGNALSELECTOR"), without the QV_ prefix; null outside.
QVMODELS_API const char* ModelName(int i);
// Whether entry i is a structure; false outside.
QVMODELS_API bool ModelIsStructure(int i);
// The factory of entry i; null outside.
QVMODELS_API ModelFactory ModelFactoryAt(int i);
// The index of NAME (exact spelling), or -1.
QVMODELS_API int FindModel(const char* name);

}  // namespace qv

#define QV_MODEL(NAME)                                  \
  QVMODELS_EXTERN_C QV_ModelType* NAME##Factory();      \
  QVMODELS_EXTERN_C std::int32_t* NAME##PropertyInfo(); \
  QVMODELS_EXTERN_C const std::int32_t _JacData##NAME[qv::kJacDataWords];
#define QV_STRUCTURE(NAME) QV_MODEL(NAME)
#include "models/ModelList.inc"
#undef QV_MODEL
#undef QV_STRUCTURE

// In the source file of QV_<NAME>, at namespace scope, after the class.
#define QV_EXPORT_MODEL(NAME)                                                                    \
  namespace {                                                                                    \
  std::int32_t qvPropertyInfoCell_##NAME = 0;                                                    \
  }                                                                                              \
  QVMODELS_EXTERN_C QV_ModelType* NAME##Factory() {                                              \
    QV_##NAME* object = qv::New<QV_##NAME>(true);                                                \
    if (object == nullptr) return nullptr;                                                       \
    object->AddRef();                                                                            \
    return object;                                                                               \
  }                                                                                              \
  QVMODELS_EXTERN_C std::int32_t* NAME##PropertyInfo() { return &qvPropertyInfoCell_##NAME; }   \
  QVMODELS_EXTERN_C const std::int32_t _JacData##NAME[qv::kJacDataWords] = {                     \
      qv::kJacDataWords, 1, qv::kModel_##NAME + 1, qv::kModelIsStructure[qv::kModel_##NAME] ? 1 : 0};
