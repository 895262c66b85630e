// Turning a declaration row into its catalogue entry. Each procedure folder
// lists its rows into the catalogue with QV_CATALOG_ENTRY in its own
// Add...Procedures function (procedures/Catalog.cpp calls them in order).
#pragma once

#include <type_traits>
#include <vector>

#include "frame/Allocation.h"
#include "procedures/Catalog.h"

namespace qv {
namespace catalog {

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

template <class P, class = void>
struct VarLength {
  static constexpr int value = 0;
};
template <class P>
struct VarLength<P, std::void_t<decltype(P::bIsVar)>> {
  static constexpr int value = static_cast<int>(std::extent<decltype(P::bIsVar)>::value);
};

template <class P>
QV_ProcedureType* Create(bool counting, int mode, QV_COMPONENTLISTNAME* list) {
  if constexpr (P::kTakesList)
    return New<P>(counting, mode, list);
  else
    return New<P>(counting, mode);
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
                       P::iTypes,
                       VarLength<P>::value,
                       static_cast<int>(std::extent<decltype(P::nDims)>::value),
                       static_cast<int>(std::extent<decltype(P::iTypes)>::value),
                       &Create<P>};
}

}  // namespace catalog

// Each folder's contribution, in catalogue order.
void AddThermoProcedures(std::vector<ProcedureInfo>& catalogue);
void AddEquilibriumProcedures(std::vector<ProcedureInfo>& catalogue);
void AddCatalogPropertyProcedures(std::vector<ProcedureInfo>& catalogue);
void AddCatalogOtherProcedures(std::vector<ProcedureInfo>& catalogue);
void AddReactionProcedures(std::vector<ProcedureInfo>& catalogue);

}  // namespace qv

#define QV_CATALOG_ENTRY(NAME, NIN, NOUT, K, ...) \
  catalogue.push_back(::qv::catalog::Entry<QVProc_##NAME, NIN, NOUT, K>("QVProc_" #NAME));
