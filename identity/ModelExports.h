// The exports through which the host creates models and structures by name.
// A model's header says, once, after the class QV_<NAME>,
//
//   QV_DECLARE_MODEL(NAME)       (a structure: QV_DECLARE_STRUCTURE(NAME))
//
// and its source file, once, at namespace scope,
//
//   QV_EXPORT_MODEL(NAME)        (a structure: QV_EXPORT_STRUCTURE(NAME))
//
// which instantiate the class's holders (containers/Containers.h) and define
// three plain C exports,
//
//   QV_ModelType* NAMEFactory()        a new instance, registered, with one
//                                      reference for the caller; null when
//                                      no memory (nothing is constructed)
//   std::int32_t* NAMEPropertyInfo()   the class's cell, owned by the host:
//                                      zero at load, never touched here
//   const std::int32_t _JacDataNAME[]  a constant block the host reads
//
// and enters the class in the library's catalogue of models. The catalogue
// is assembled by the linker from the entries of every model's object file
// (no list names the models, and nothing runs at load time to collect them),
// so that what the library says it exports can be held against its real
// export table, and a new model touches no shared file.
#pragma once

#include <cstdint>

#include "containers/Containers.h"
#include "frame/Allocation.h"
#include "frame/Export.h"
#include "orvexp/orvexp.h"
#include "qvcompat/Platform.h"

namespace qv {

using ModelFactory = QV_ModelType* (*)();

// One model of the catalogue.
struct ModelEntry {
  const char* name;  // NAME, without the QV_ prefix
  ModelFactory factory;
  bool structure;
};

// The words of every _JacData block: its length in words, the block layout
// (2), the class's identifier (ModelIdentifier of its name), and 1 for a
// structure, 0 for a model.
constexpr int kJacDataWords = 4;
constexpr int kJacDataLayout = 2;

// A 32-bit identifier of a model's name (FNV-1a), the same on every platform
// and in every build.
constexpr std::int32_t ModelIdentifier(const char* name) {
  std::uint32_t h = 2166136261u;
  for (; *name != '\0'; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
  return static_cast<std::int32_t>(h);
}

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

// The catalogue's entries: one pointer each in a section of their own, which
// the linker gathers from every object file; the platforms name and bound
// such a section differently.
#if QV_WINDOWS
#define QV_MODEL_CATALOGUE_SECTION ".qvmod$m"
#else
#define QV_MODEL_CATALOGUE_SECTION "qv_models"
#endif

#define QV_DECLARE_EXPORTS(NAME)                        \
  QVMODELS_EXTERN_C QV_ModelType* NAME##Factory();      \
  QVMODELS_EXTERN_C std::int32_t* NAME##PropertyInfo(); \
  QVMODELS_EXTERN_C const std::int32_t _JacData##NAME[qv::kJacDataWords];

#define QV_EXPORT_CLASS(NAME, STRUCTURE)                                                                    \
  namespace {                                                                                               \
  std::int32_t qvPropertyInfoCell_##NAME = 0;                                                               \
  const qv::ModelEntry qvModelEntry_##NAME = {#NAME, &NAME##Factory, STRUCTURE};                            \
  __attribute__((used, section(QV_MODEL_CATALOGUE_SECTION))) const qv::ModelEntry* const qvModelAt_##NAME = \
      &qvModelEntry_##NAME;                                                                                 \
  }                                                                                                         \
  QVMODELS_EXTERN_C QV_ModelType* NAME##Factory() {                                                         \
    QV_##NAME* object = qv::New<QV_##NAME>(true);                                                           \
    if (object == nullptr) return nullptr;                                                                  \
    object->AddRef();                                                                                       \
    return object;                                                                                          \
  }                                                                                                         \
  QVMODELS_EXTERN_C std::int32_t* NAME##PropertyInfo() { return &qvPropertyInfoCell_##NAME; }               \
  QVMODELS_EXTERN_C const std::int32_t _JacData##NAME[qv::kJacDataWords] = {                                \
      qv::kJacDataWords, qv::kJacDataLayout, qv::ModelIdentifier(#NAME), (STRUCTURE) ? 1 : 0};

#define QV_DECLARE_MODEL(NAME)  \
  QV_DECLARE_HOLDERS(QV_##NAME) \
  QV_DECLARE_EXPORTS(NAME)
#define QV_DECLARE_STRUCTURE(NAME)        \
  QV_DECLARE_STRUCTURE_HOLDERS(QV_##NAME) \
  QV_DECLARE_EXPORTS(NAME)
#define QV_EXPORT_MODEL(NAME)  \
  QV_DEFINE_HOLDERS(QV_##NAME) \
  QV_EXPORT_CLASS(NAME, false)
#define QV_EXPORT_STRUCTURE(NAME)        \
  QV_DEFINE_STRUCTURE_HOLDERS(QV_##NAME) \
  QV_EXPORT_CLASS(NAME, true)
