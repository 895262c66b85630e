// The models the host treats specially, one row each: the phases it holds,
// the FLASHBASIS forms that choose its equations and its procedure form,
// whether WATERID names its free water, and the reaction classes it runs.
// Every statement that names a model, and every start that depends on what
// a model holds, asks this table, never the model's name or its variables'
// names; tests/host/ModelTableTest.cpp holds each row against the model the
// library's factory makes. A model the table does not know is none of these.
#pragma once

#include <cstddef>
#include <string>

#include "qvhost/System.h"

namespace qvhost {

// The phases a model holds, as bits.
enum ModelPhase : unsigned {
  kVapourPhase = 1,        // Y, and VF where it is a flash
  kLiquidPhase = 2,        // X, or X1 and LF1 beside a second
  kSecondLiquidPhase = 4,  // X2 and LF2: a liquid like the first
  kFreeWaterPhase = 8,     // LF2: pure water, WATERID
};

// The FLASHBASIS texts, as bits.
enum ModelForm : unsigned {
  kEquationForm = 1,
  kSmoothEquationForm = 2,
  kProcedureForm = 4,  // "Procedure": the routine's flash at T and P
  kProcedurePHForm = 8,
  kProcedurePVForm = 16,
  kProcedureTVForm = 32,
};
// The FLASHBASIS text of a form bit, "" for none.
const char* FormText(unsigned form);

// A kinetic class a reaction names in RXNCLASS, and the rate model the
// reaction's dispatcher holds for it (an array of that model under the
// class's name in upper case).
struct ReactionClass {
  const char* name;       // "PowerLaw"
  const char* rateModel;  // "POWERLAWRXNRATE"
  bool kinetic;           // a rate constant K; else held at equilibrium
};

struct ModelRow {
  const char* name;  // the class the library exports
  unsigned phases;   // ModelPhase bits
  // A bubble or dew point: its two phases at the point where the second
  // starts to form, without fractions.
  bool incipient;
  unsigned forms;  // ModelForm bits; 0 where it has no FLASHBASIS
  // Its procedure's forms (ModelForm bits): a flash's "Procedure" at T and
  // P; a bubble or dew point's at its P or T; 0 where it has none.
  unsigned procedure;
  // The model whose procedure forms give its state where that is another
  // ("PROPS_FLASH2" of a bubble point at its VF); null where it is its own
  // or it has none.
  const char* procedureModel;
  bool freeWater;                // WATERID names the water of its free-water phase
  bool liquidCheck;              // LLSTABILITYCHECK: the stability of its liquids
  const ReactionClass* classes;  // its reactions' classes, `classCount` of them
  std::size_t classCount;

  bool Holds(unsigned phase) const { return (phases & phase) == phase; }
  bool Has(unsigned form) const { return (forms & form) == form; }
  // A flash or a liquid split: phase fractions it solves for.
  bool Flash() const {
    return !incipient && (Holds(kLiquidPhase | kSecondLiquidPhase) || Holds(kLiquidPhase | kFreeWaterPhase) ||
                          Holds(kVapourPhase | kLiquidPhase));
  }
  // A liquid split: two liquids and no vapour.
  bool Split() const { return Flash() && !Holds(kVapourPhase); }
};

// Every row, in the table's order: a model before its variants.
const ModelRow* ModelRows(std::size_t* count);

// The row of a class by its exported name (any case); null where the host
// does not know it.
const ModelRow* FindModel(const std::string& name);

// The first row that holds exactly `phases`, is no bubble or dew point and
// has a procedure form: the plain model of those phases ("PROPS_FLASH3" of
// a vapour and two liquids). Null where none does.
const ModelRow* ModelHolding(unsigned phases);

// The row of a model object by its class; null where the host does not know
// it.
const ModelRow* RowOf(const QV_ModelType& model);

// The model a system solves: its top model's row, or where the host does
// not know that, the row of the first of its parts that it knows (a flash
// inside a model that lends it its stream). Null where there is none.
const ModelRow* SystemModel(System& system);

// The reaction class named `text` (any case) of any row; null for none.
const ReactionClass* FindReactionClass(const std::string& text);

}  // namespace qvhost
