// The catalogue of every procedure declaration the library offers, built from
// the same rows as the classes: for the host, for model writers, and for the
// tests that check each declaration against its shape.
#pragma once

#include "frame/Export.h"

class QV_ProcedureType;
class QV_COMPONENTLISTNAME;

namespace qv {

enum ProcedureOption : unsigned {
  kOptDerivatives = 1,  // ReturnsDerivatives, CreateDerivatives
  kOptAlways = 2,       // AlwaysCall
  kOptPreset = 4,       // PresetOutputs
  kOptPostset = 8,      // PostsetInputs
  kOptPrecall = 16,     // Precall
  kOptPostcall = 32,    // Postcall
};

struct ProcedureInfo {
  const char* name;  // "QVProc_PDENS_MOL_VAP"
  int nIn;
  int nOut;
  int k;
  bool fortran;    // binding F (else C)
  bool takesList;  // constructor takes the component list
  const char* routine;
  const char* library;
  unsigned options;
  const bool* bIsVar;           // nIn entries; null without inputs
  const unsigned char* nDims;   // nIn + nOut entries
  const unsigned char* iTypes;  // nIn + nOut entries
  // Entries of the three tables as declared.
  int bIsVarLength;
  int nDimsLength;
  int iTypesLength;
  // A new object of the class (library allocation, released with Destroy);
  // `list` goes to the constructors that take one and is ignored otherwise.
  // Null when the allocation is refused.
  QV_ProcedureType* (*create)(bool counting, int mode, QV_COMPONENTLISTNAME* list);
};

QVMODELS_API int ProcedureCount();
QVMODELS_API const ProcedureInfo& ProcedureAt(int i);
// By class name, with or without the "QVProc_" prefix; null when unknown.
QVMODELS_API const ProcedureInfo* FindProcedure(const char* name);

}  // namespace qv
