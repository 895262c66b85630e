// The table of the models the host knows (qvhost/Models.h).
#include "qvhost/Models.h"

#include <cstring>
#include <string>

#include "qvcompat/Tools.h"

namespace qvhost {

namespace {

// A fixed table holds one row per known model: the phases it holds, the forms it takes and the
// reaction classes it offers. Lookups by name, by phase set or by reaction class scan it from the
// top and return the first match, so row order decides ties. To find a loaded system's row, its
// models' descriptions are turned into names and looked up here. The pointers returned refer to
// constant static data, so callers neither free them nor lose them.
constexpr unsigned kAllForms =
    kEquationForm | kSmoothEquationForm | kProcedureForm | kProcedurePHForm | kProcedurePVForm | kProcedureTVForm;
// The liquid splits tell only "SmoothEquation" from the rest.
constexpr unsigned kSplitForms = kEquationForm | kSmoothEquationForm;

struct FormName {
  unsigned form;
  const char* text;
};
constexpr FormName kFormNames[] = {{kEquationForm, "Equation"},       {kSmoothEquationForm, "SmoothEquation"},
                                   {kProcedureForm, "Procedure"},     {kProcedurePHForm, "ProcedurePH"},
                                   {kProcedurePVForm, "ProcedurePV"}, {kProcedureTVForm, "ProcedureTV"}};

// These sets are compared whole by ModelHolding, so adding a phase to one changes which requests
// its rows answer.
constexpr unsigned kTwoPhase = kVapourPhase | kLiquidPhase;
constexpr unsigned kWithFreeWater = kVapourPhase | kLiquidPhase | kFreeWaterPhase;
constexpr unsigned kThreePhase = kVapourPhase | kLiquidPhase | kSecondLiquidPhase;

constexpr ReactionClass kReactionClasses[] = {
    {"PowerLaw", "POWERLAWRXNRATE", true},
    {"LHHW", "LHHWRXNRATE", true},
    {"GLHHW", "GLHHWRXNRATE", true},
    {"Equil", "EQUILRXNRATE", false},
};
constexpr std::size_t kClassCount = sizeof kReactionClasses / sizeof kReactionClasses[0];

// name, phases, incipient, forms, procedure, procedure model, free water,
// liquid check, reaction classes.
constexpr ModelRow kRows[] = {
    {"PROPS_FLASH2", kTwoPhase, false, kAllForms, kProcedureForm, nullptr, false, false, nullptr, 0},
    {"PROPS_FLASH2_EXT", kTwoPhase, false, kAllForms, kProcedureForm, nullptr, false, false, nullptr, 0},
    {"PROPS_FLASH2_ENTR", kTwoPhase, false, kAllForms, kProcedureForm, nullptr, false, false, nullptr, 0},
    {"PROPS_FLASH2W", kWithFreeWater, false, kAllForms, kProcedureForm, nullptr, true, false, nullptr, 0},
    {"PROPS_FLASH2W_EXT", kWithFreeWater, false, kAllForms, kProcedureForm, nullptr, true, false, nullptr, 0},
    {"PROPS_FLASH2W_ENTR", kWithFreeWater, false, kAllForms, kProcedureForm, nullptr, true, false, nullptr, 0},
    {"PROPS_FLASH3", kThreePhase, false, kAllForms, kProcedureForm, nullptr, false, true, nullptr, 0},
    {"PROPS_FLASH3_EXT", kThreePhase, false, kAllForms, kProcedureForm, nullptr, false, true, nullptr, 0},
    {"PROPS_FLASH3_ENTR", kThreePhase, false, kAllForms, kProcedureForm, nullptr, false, true, nullptr, 0},
    {"PROPS_LLE", kLiquidPhase | kSecondLiquidPhase, false, kSplitForms, 0, nullptr, false, true, nullptr, 0},
    {"PROPS_LWE", kLiquidPhase | kFreeWaterPhase, false, kSplitForms, 0, nullptr, true, false, nullptr, 0},
    // A bubble or dew point's state is the two-phase flash's at VF 0 or 1,
    // at the P (ProcedurePV) or the T (ProcedureTV) it fixes.
    {"PROPS_BUB2", kTwoPhase, true, 0, kProcedurePVForm | kProcedureTVForm, "PROPS_FLASH2", false, false, nullptr, 0},
    {"PROPS_DEW2", kTwoPhase, true, 0, kProcedurePVForm | kProcedureTVForm, "PROPS_FLASH2", false, false, nullptr, 0},
    {"KORRXNMODEL", 0, false, 0, 0, nullptr, false, false, kReactionClasses, kClassCount},
};
constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];

bool SameName(const char* a, const std::string& b) { return qvcompat::StrICmp(a, b.c_str()) == 0; }

}  // namespace

// Matches one form exactly, not a mask: PROPS_BUB2's procedure, which joins two forms, would give
// the empty text.
const char* FormText(unsigned form) {
  for (const FormName& f : kFormNames)
    if (f.form == form) return f.text;
  return "";
}

const ModelRow* ModelRows(std::size_t* count) {
  *count = kRowCount;
  return kRows;
}

const ModelRow* FindModel(const std::string& name) {
  for (const ModelRow& row : kRows)
    if (SameName(row.name, name)) return &row;
  return nullptr;
}

// The phase set must be equal, not merely included, and the first row wins: vapour, liquid and
// second liquid give PROPS_FLASH3, not its _EXT or _ENTR rows. Incipient rows are skipped because
// PROPS_BUB2 and PROPS_DEW2 share PROPS_FLASH2's set. ThreePhaseFlashHolds dereferences the result
// directly, so a three-phase row must stay in the table.
const ModelRow* ModelHolding(unsigned phases) {
  for (const ModelRow& row : kRows)
    if (row.phases == phases && !row.incipient) return &row;
  return nullptr;
}

const ModelRow* RowOf(const QV_ModelType& model) {
  // A model's description is its class: "Model PROPS_FLASH3".
  const char* description = model.QV_DefaultDESCRIPTION();
  if (description == nullptr) return nullptr;
  const char* kModel = "Model ";
  const std::size_t n = std::strlen(kModel);
  // The prefix is six characters with its space, so "Model PROPS_FLASH3" is looked up as
  // "PROPS_FLASH3"; a description without it gives null.
  if (std::strncmp(description, kModel, n) != 0) return nullptr;
  return FindModel(description + n);
}

// The top model takes precedence; only where it has no row is the tree below searched. Null means
// the system is not created or holds no model of the table.
const ModelRow* SystemModel(System& system) {
  if (!system.Created()) return nullptr;
  if (const ModelRow* row = RowOf(system.Top())) return row;
  const ModelRow* found = nullptr;
  TreeVisitor visitor;
  visitor.enterModel = [&found](QV_ModelType& model, const std::vector<std::string>&) {
    // The callback cannot end the walk, so this test keeps the first match from being replaced by
    // later ones.
    if (found == nullptr) found = RowOf(model);
  };
  WalkTree(system.Top(), visitor);
  return found;
}

// Rows without reaction classes pair a null list with a count of 0, which keeps the inner loop
// from touching the null pointer.
const ReactionClass* FindReactionClass(const std::string& text) {
  for (const ModelRow& row : kRows)
    for (std::size_t k = 0; k < row.classCount; ++k)
      if (SameName(row.classes[k].name, text)) return &row.classes[k];
  return nullptr;
}

}  // namespace qvhost
