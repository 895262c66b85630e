// The host's table of the models it knows (qvhost/Models.h) held against the
// library: each row's model, made by the library's factory, declares what the
// row says of it; every model of the library that the host must know has a
// row; the reaction classes are those the dispatcher holds rate models for;
// and what the host reads of a system follows the row, not the names of the
// model's variables.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "models/flash/PropsFlash2Ext.h"
#include "models/flash/PropsFlash2WExt.h"
#include "models/flash/PropsFlash3Ext.h"
#include "orvexp/Matrix.h"
#include "qvhost/Models.h"
#include "qvhost/Verify.h"
#include "support/FlashCases.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

std::vector<const qvhost::ModelRow*> Rows() {
  std::size_t count = 0;
  const qvhost::ModelRow* rows = qvhost::ModelRows(&count);
  std::vector<const qvhost::ModelRow*> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(&rows[i]);
  return out;
}

// A model made by the library's factory, as the host creates a case's model.
std::unique_ptr<qvhost::System> Made(const std::string& name) {
  std::unique_ptr<qvhost::System> system(new qvhost::System(qvtest::Library()));
  system->Create(name);
  return system;
}

bool Has(const QV_Containable& model, const char* member) { return model.FindProperty(member) != nullptr; }

TEST(ModelTable, EachRowIsWhatTheLibrarysModelDeclares) {
  for (const qvhost::ModelRow* row : Rows()) {
    SCOPED_TRACE(row->name);
    std::unique_ptr<qvhost::System> system = Made(row->name);
    QV_ModelType& m = system->Top();
    EXPECT_EQ(qvhost::RowOf(m), row);
    EXPECT_EQ(qvhost::SystemModel(*system), row);
    const bool second = row->Holds(qvhost::kSecondLiquidPhase) || row->Holds(qvhost::kFreeWaterPhase);
    EXPECT_EQ(row->Holds(qvhost::kVapourPhase), Has(m, "Y"));
    EXPECT_EQ(row->Holds(qvhost::kLiquidPhase), Has(m, second ? "X1" : "X"));
    EXPECT_EQ(second, Has(m, "X2") && Has(m, "LF2"));
    EXPECT_FALSE(row->Holds(qvhost::kSecondLiquidPhase | qvhost::kFreeWaterPhase));
    // A flash states its vapour's fraction; a bubble or dew point none.
    EXPECT_EQ(row->Flash() && row->Holds(qvhost::kVapourPhase), Has(m, "VF"));
    EXPECT_EQ(row->incipient, Has(m, "Y") && Has(m, "X") && Has(m, "K") && !Has(m, "VF"));
    EXPECT_EQ(row->freeWater, Has(m, "WATERID"));
    EXPECT_EQ(row->freeWater, row->Holds(qvhost::kFreeWaterPhase));
    EXPECT_EQ(row->liquidCheck, Has(m, "LLSTABILITYCHECK"));
    EXPECT_EQ(row->forms != 0, Has(m, "FLASHBASIS"));
    if (row->procedure != 0) {
      // Its procedure is a form of its own or of the model that gives its
      // state, and of the same phases.
      const qvhost::ModelRow* by = row->procedureModel ? qvhost::FindModel(row->procedureModel) : row;
      ASSERT_NE(by, nullptr);
      EXPECT_TRUE(by->Has(row->procedure));
      EXPECT_EQ(by->phases, row->phases);
      EXPECT_FALSE(by->incipient);
    }
  }
}

// The flashes whose stream is an enclosing model's, each inside a stage
// that lends it one.
const std::map<std::string, std::string> kStaged = {{"PROPS_FLASH2_EXT", "MODELTABLE_STAGE2"},
                                                    {"PROPS_FLASH2W_EXT", "MODELTABLE_STAGE2W"},
                                                    {"PROPS_FLASH3_EXT", "MODELTABLE_STAGE3"}};

// Each form a row lists chooses equations of its own; a FLASHBASIS it does
// not list is its Equation form. A staged flash is its stage's model.
TEST(ModelTable, EachFormChoosesTheEquationsTheRowSays) {
  qvtest::RegisterModel("MODELTABLE_STAGE2", &flashtest::TwoPhaseStage<QV_PROPS_FLASH2_EXT>::Make);
  qvtest::RegisterModel("MODELTABLE_STAGE2W", &flashtest::ThreePhaseStage<QV_PROPS_FLASH2W_EXT>::Make);
  qvtest::RegisterModel("MODELTABLE_STAGE3", &flashtest::ThreePhaseStage<QV_PROPS_FLASH3_EXT>::Make);
  const unsigned forms[] = {qvhost::kEquationForm,    qvhost::kSmoothEquationForm, qvhost::kProcedureForm,
                            qvhost::kProcedurePHForm, qvhost::kProcedurePVForm,    qvhost::kProcedureTVForm};
  for (const qvhost::ModelRow* row : Rows()) {
    if (row->forms == 0) continue;
    SCOPED_TRACE(row->name);
    auto staged = kStaged.find(row->name);
    std::map<unsigned, std::vector<std::string>> equations;
    for (unsigned form : forms) {
      const json c = {{"components", {"WATER", "TOLUENE"}},
                      {"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", qvhost::FormText(form)}}}};
      qvtest::ModelSystem s(staged == kStaged.end() ? row->name : staged->second,
                            staged == kStaged.end() ? c : flashtest::StageCase(c, {}));
      ASSERT_TRUE(s.Ok()) << qvhost::FormText(form) << ": " << s.Error();
      EXPECT_EQ(qvhost::SystemModel(s.Host()), row);
      equations[form] = s.EquationNames();
    }
    ASSERT_TRUE(row->Has(qvhost::kEquationForm));
    std::set<std::vector<std::string>> listed;
    for (unsigned form : forms) {
      if (row->Has(form))
        EXPECT_TRUE(listed.insert(equations[form]).second) << qvhost::FormText(form) << " is another form's equations";
      else
        EXPECT_EQ(equations[form], equations[qvhost::kEquationForm]) << qvhost::FormText(form);
    }
  }
}

// The models the host must know: those that solve for phases in equilibrium
// (a FLASHBASIS, or K-values between a vapour and a liquid), or check their
// liquids' stability. A row the library does not export is a fault of the
// row above.
TEST(ModelTable, EveryModelThatSplitsPhasesHasARow) {
  qvhost::System library(qvtest::Library());
  int known = 0;
  for (const std::string& name : library.Exported(false)) {
    std::unique_ptr<qvhost::System> system = Made(name);
    const QV_ModelType& m = system->Top();
    const bool phases =
        Has(m, "FLASHBASIS") || Has(m, "LLSTABILITYCHECK") || (Has(m, "Y") && Has(m, "X") && Has(m, "K"));
    if (!phases) continue;
    ++known;
    EXPECT_NE(qvhost::FindModel(name), nullptr) << name << " splits phases but the host's table has no row for it";
  }
  EXPECT_GE(known, 13);
  // A model the table does not know is none of these.
  EXPECT_EQ(qvhost::FindModel("PROPS_ENTR"), nullptr);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Each class a reaction may name is one the dispatcher holds a rate model
// for, under the class's name; a kinetic one's model has a rate constant K,
// one held at equilibrium none; and the dispatcher holds no other.
TEST(ModelTable, ReactionClassesAreTheDispatchersRateModels) {
  const qvhost::ModelRow* reactions = qvhost::FindModel("KORRXNMODEL");
  ASSERT_NE(reactions, nullptr);
  ASSERT_GT(reactions->classCount, 0u);
  std::unique_ptr<qvhost::System> system = Made("KORRXNDISTUNION");
  const QV_ModelType& dispatcher = system->Top();
  std::set<std::string> held;
  for (int i = 0; i < dispatcher.PropertyCount(); ++i) {
    auto* array = dynamic_cast<QV_Matrix*>(dispatcher.PropertyAt(i));
    if (array == nullptr || !array->IsAnArray()) continue;
    QV_Type* element = array->NewElement();
    if (element == nullptr) continue;
    if (element->IsModel()) held.insert(array->Name());
    element->Destroy();
  }
  std::set<std::string> classes;
  for (std::size_t k = 0; k < reactions->classCount; ++k) {
    const qvhost::ReactionClass& c = reactions->classes[k];
    SCOPED_TRACE(c.name);
    classes.insert(Upper(c.name));
    EXPECT_EQ(qvhost::FindReactionClass(Upper(c.name)), &c);
    auto* array = dynamic_cast<QV_Matrix*>(dispatcher.FindProperty(Upper(c.name).c_str()));
    ASSERT_NE(array, nullptr);
    QV_Type* element = array->NewElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::string(element->QV_DefaultDESCRIPTION()), std::string("Model ") + c.rateModel);
    EXPECT_EQ(c.kinetic, Has(*element, "K"));
    element->Destroy();
  }
  EXPECT_EQ(held, classes);
  EXPECT_EQ(qvhost::FindReactionClass("Arrhenius"), nullptr);
}

// The host reads a system as its row says: a flash's answer is checked for
// phases that would form; an entropy model's given phases, with a vapour's and two liquids' variables
// and water among its components, are no flash and are not checked.
TEST(ModelTable, TheHostReadsWhatTheRowSaysNotTheVariablesNames) {
  qvtest::ModelSystem entropy("PROPS_ENTR", R"({
      "components": ["WATER", "METHANOL"],
      "set": {"PROPMODE": "Rigorous", "VALIDPHASES": "Vapor-Liquid"},
      "fix": {"T": 80.0, "P": 1.5, "VF": 0.3, "LF": 0.7, "LF1": 0.5, "LF2": 0.5,
              "Y": {"WATER": 0.4, "METHANOL": 0.6}, "X": {"WATER": 0.8, "METHANOL": 0.2},
              "X1": {"WATER": 0.5, "METHANOL": 0.5}, "X2": {"WATER": 0.5, "METHANOL": 0.5},
              "DSIDV": 1, "DSIDL1": 1, "DSIDL2": 1, "SL1": 0, "SL2": 0}})"_json);
  ASSERT_TRUE(entropy.Ok()) << entropy.Error();
  ASSERT_TRUE(entropy.Solve().converged);
  EXPECT_EQ(qvhost::SystemModel(entropy.Host()), nullptr);
  EXPECT_FALSE(qvhost::VerifyPhases(entropy.Host()).checked);
  EXPECT_FALSE(entropy.LastSolve().verification.checked);

  qvtest::ModelSystem flash("PROPS_FLASH2W", R"({
      "components": ["WATER", "TOLUENE"],
      "set": {"PROPMODE": "Rigorous", "FLASHBASIS": "Procedure"},
      "fix": {"T": 80.0, "P": 1.0, "Z": {"WATER": 0.5, "TOLUENE": 0.5}}})"_json);
  ASSERT_TRUE(flash.Ok()) << flash.Error();
  ASSERT_TRUE(flash.Solve().converged);
  EXPECT_EQ(qvhost::SystemModel(flash.Host()), qvhost::FindModel("PROPS_FLASH2W"));
  EXPECT_TRUE(flash.LastSolve().verification.checked);
}

}  // namespace
