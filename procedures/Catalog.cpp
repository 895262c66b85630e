#include "procedures/Catalog.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "procedures/thermo/ThermoProcedures.h"
#include "qvcompat/Platform.h"

namespace qv {
namespace {

template <class P, class = void>
struct VarTable {
  static const bool* Get() { return nullptr; }
};
template <class P>
struct VarTable<P, std::void_t<decltype(P::bIsVar)>> {
  static const bool* Get() { return P::bIsVar; }
};

// Options are read off the class itself, so the catalogue cannot disagree
// with what the template will do.
template <class P>
unsigned OptionsOf() {
  unsigned options = 0;
  if (P::ReturnsDerivatives()) options |= kOptDerivatives;
  if (P::AlwaysCall()) options |= kOptAlways;
  if (std::is_same<decltype(&P::PresetOutputs), bool (P::*)() const>::value) options |= kOptPreset;
  if (P::PostsetInputs()) options |= kOptPostset;
  if (std::is_same<decltype(&P::Precall), int (P::*)(bool)>::value) options |= kOptPrecall;
  if (std::is_same<decltype(&P::Postcall), int (P::*)(bool)>::value) options |= kOptPostcall;
  return options;
}

template <class P, int nIn, int nOut, int k>
ProcedureInfo Entry(const char* name) {
  return ProcedureInfo{name,
                       nIn,
                       nOut,
                       k,
                       P::IsFortran(),
                       P::kTakesList,
                       P::kRoutine,
                       P::kLibrary,
                       OptionsOf<P>(),
                       VarTable<P>::Get(),
                       P::nDims,
                       P::iTypes};
}

#define QV_CATALOG_ENTRY(NAME, NIN, NOUT, K, ...) \
  catalogue.push_back(Entry<QVProc_##NAME, NIN, NOUT, K>("QVProc_" #NAME));

const std::vector<ProcedureInfo>& Catalogue() {
  static const std::vector<ProcedureInfo> catalogue = [] {
    std::vector<ProcedureInfo> catalogue;
    QV_THERMO_PROCEDURES(QV_CATALOG_ENTRY)
    return catalogue;
  }();
  return catalogue;
}

}  // namespace

int ProcedureCount() { return static_cast<int>(Catalogue().size()); }

const ProcedureInfo& ProcedureAt(int i) { return Catalogue()[static_cast<std::size_t>(i)]; }

const ProcedureInfo* FindProcedure(const char* name) {
  if (name == nullptr) return nullptr;
  for (const ProcedureInfo& p : Catalogue()) {
    if (qvcompat::StrICmp(p.name, name) == 0) return &p;
    if (std::strncmp(p.name, "QVProc_", 7) == 0 && qvcompat::StrICmp(p.name + 7, name) == 0) return &p;
  }
  return nullptr;
}

}  // namespace qv
