// Rows worked out by hand, the faults the flashes refuse, and the flash whose
// stream is an enclosing model's.
#include <cmath>
#include <string>
#include <vector>

#include "Cases.h"
#include "frame/Protocol.h"
#include "models/flash/PropsFlash2Ext.h"
#include "orvexp/ModelRecord.h"
#include "qvhost/Case.h"

namespace flash2test {
namespace {

// A row's residual and its entries in pattern order, fixed columns and
// parameters included.
struct Row {
  double residual;
  std::vector<double> entries;
};
Row RowOf(qvhost::System& s, const std::string& name) {
  int row = -1;
  for (int r = 0; r < s.Equations() && row < 0; ++r)
    if (s.EquationName(r) == name) row = r;
  EXPECT_GE(row, 0) << name;
  Row out{s.Residuals().at(static_cast<std::size_t>(row)), {}};
  const std::vector<double> values = s.JacobianValues();
  for (std::size_t k = 0; k < values.size(); ++k)
    if (s.Rows()[k] == row) out.entries.push_back(values[k]);
  return out;
}

void ExpectEntries(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(actual[k], expected[k], 1e-12) << "entry " << k;
}

// A statement of an enclosing model: it wins over the flash's own and is not
// held to the valid set, as the user's input is.
void Enclosing(qvhost::System& s, const std::string& path, const char* text) {
  QV_Value value(text, 0u, 9, 1);
  dynamic_cast<QV_VarParam*>(s.Find(path))->Assign(&value);
}

TEST(Flash2Rows, SmoothExistenceAndDensityRelationAsWorkedOut) {
  Setting smooth;
  smooth.basis = "SmoothEquation";
  json c = FlashCase("PROPS_FLASH2", smooth);
  c["set"]["FLASHSMOOTHTOL"] = 0.0;
  c["guess"].update({{"LFACTOR", 0.3}, {"LF", 0.1}, {"RHOML", 800.0}, {"MWL", 100.0}, {"RHOL", 8.0}});
  qvtest::ModelSystem s("PROPS_FLASH2", c);
  ASSERT_TRUE(s.ok()) << s.error();
  // With no tolerance the form is min(LF, LFACTOR).
  const Row liquid = RowOf(s.system(), "Equilibrium3");
  EXPECT_DOUBLE_EQ(liquid.residual, 0.1);
  ExpectEntries(liquid.entries, {1, -0.5, 0.5, -0.5, 0.5, -1.25});
  ExpectEntries(RowOf(s.system(), "Rig_mole_dens_liq").entries, {0.01, -0.08, -1});


  c["set"]["FLASHSMOOTHTOL"] = 1e-6;
  c["guess"]["LFACTOR"] = 0.1;
  qvtest::ModelSystem t("PROPS_FLASH2", c);
  ASSERT_TRUE(t.ok()) << t.error();
  ExpectEntries(RowOf(t.system(), "Equilibrium3").entries, {1, -0.5, 0.5, 0, 0, -250});
}

TEST(Flash2Rows, NoDerivativeOfTheSmoothFormReachesTheSolverWithoutTolerance) {
  Setting smooth;
  smooth.basis = "SmoothEquation";
  json c = FlashCase("PROPS_FLASH2", smooth);
  c["set"]["FLASHSMOOTHTOL"] = 0.0;
  c["guess"].update({{"LFACTOR", 0.1}, {"LF", 0.1}});
  qvtest::ModelSystem s("PROPS_FLASH2", c);
  ASSERT_TRUE(s.ok()) << s.error();
  for (double r : s.Residuals()) EXPECT_TRUE(std::isfinite(r));
  qvhost::GuardedCall j = s.system().CallJacobian(0, 0);
  EXPECT_LT(j.result, 0);
  bool said = false;
  for (const std::string& m : s.system().Messages()) said = said || m.find("FLASHSMOOTHTOL is 0") != std::string::npos;
  EXPECT_TRUE(said);
}

// A member of NONCONDENSIBLES or NONVOLATILES that is no component: the
// polymer vaporization rows, which index X and Y by it, refuse the structure
// and name it; the Murphree rows, which do not read the sets, do not care.
TEST(Flash2Rows, SetMemberOutsideTheComponentListIsNamed) {
  struct Bad {
    std::vector<std::string> noncondensibles, nonvolatiles;
    const char* message;
  };
  for (const Bad& bad : {Bad{{"WATER"}, {}, "NONCONDENSIBLES member \"WATER\""},
                         Bad{{"N-HEXANE"}, {"TOLUENE", "METHANOL"}, "NONVOLATILES member \"METHANOL\""}}) {
    for (const char* model : {"PROPS_FLASH2", "PROPS_FLASH2_ENTR"}) {
      Setting polymer;
      polymer.polymer = true;
      polymer.noncondensibles = bad.noncondensibles;
      polymer.nonvolatiles = bad.nonvolatiles;
      qvtest::ModelSystem s(model, FlashCase(model, polymer));
      EXPECT_FALSE(s.ok()) << model;
      bool named = false;
      for (const std::string& m : s.system().Messages()) named = named || m.find(bad.message) != std::string::npos;
      EXPECT_TRUE(named) << model << ": " << s.error();
      polymer.murphree = true;
      qvtest::ModelSystem murphree(model, FlashCase(model, polymer));
      EXPECT_TRUE(murphree.ok()) << model << ": " << murphree.error();
    }
  }
}

// POLYMERPROP other than "No" and "Yes" (an enclosing model's statement) is
// the polymer path for the equations, and so for PROPMODE too.
TEST(Flash2Rows, AnyPolymerpropButNoIsThePolymerPath) {
  qvhost::System s(qvtest::Library());
  json c = FlashCase("PROPS_FLASH2", Setting());
  c["set"].erase("POLYMERPROP");
  c["set"].erase("PROPMODE");
  qvhost::SetUpCase(s, c);
  Enclosing(s, "POLYMERPROP", "Segments");
  s.Settle();
  EXPECT_STREQ(dynamic_cast<QV_STRINGPARAMETER*>(s.Find("PROPMODE"))->v(), "Rigorous");
}

// FLASHBASIS outside the six (an enclosing model's statement): the
// procedure branch without a flash call, said once.
TEST(Flash2Rows, UnknownFlashBasisIsSaidOnce) {
  qvhost::System s(qvtest::Library());
  Setting pt;
  pt.basis = "Procedure";
  json c = FlashCase("PROPS_FLASH2", pt);
  c["set"].erase("FLASHBASIS");
  qvhost::SetUpCase(s, c);
  Enclosing(s, "FLASHBASIS", "Flash");
  s.Settle();
  try {
    s.Build();
  } catch (const qvhost::HostError&) {
    // not square: nothing ties the phases to the feed
  }
  int said = 0;
  for (const std::string& m : s.Messages()) said += m.find("FLASHBASIS \"Flash\" is none of") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// ---- the flash of an enclosing model's stream ---------------------------------

// A stage that owns the stream and lends it to its flash.
class Stage : public qv::Described<Stage, QV_GENERICMODEL> {
 public:
  explicit Stage(bool reg)
      : Described(false), EFFTYPE(true), HL(true), HV(true), LF(true), MWV(true), P(true), RHOV(true), T(true),
        VF(true), FLASH(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    qv::Own(this, {{EFFTYPE, "EFFTYPE"}, {HL, "HL"}, {HV, "HV"}, {LF, "LF"}, {MWV, "MWV"}, {P, "P"}, {RHOV, "RHOV"},
                   {T, "T"}, {VF, "VF"}, {X, "X"}, {Y, "Y"}, {FLASH, "FLASH"}});
  }
  void SetDims() override {
    X.SetDim(*ComponentList());
    Y.SetDim(*ComponentList());
    QV_GENERICMODEL::SetDims();
  }
  void Describe(qv::Walker&) {}

  QV_EFFICTYPE EFFTYPE;
  QV_ENTH_MOL_LIQ HL;
  QV_ENTH_MOL_VAP HV;
  QV_LIQFRACTION LF;
  QV_MOLWEIGHT MWV;
  QV_PRESSURE P;
  QV_DENS_MOL_VAP RHOV;
  QV_TEMPERATURE T;
  QV_VAPFRACTION VF;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X, Y;
  QV_PROPS_FLASH2_EXT FLASH;
};

QV_ModelType* MakeStage() {
  Stage* stage = new Stage(true);
  stage->AddRef();
  return stage;
}

// The stage's case: the flash's own settings under FLASH, the stream at the
// stage.
json StageCase(const Setting& setting) {
  json c = FlashCase("PROPS_FLASH2_EXT", setting);
  json stage = {{"components", c["components"]}, {"component_options", c["component_options"]}};
  if (c.contains("globals")) stage["globals"] = c["globals"];
  const std::vector<std::string> lent = {"EFFTYPE", "HL", "HV", "LF", "MWV", "P", "RHOV", "T", "VF", "X", "Y"};
  for (const char* section : {"set", "fix", "guess"}) {
    stage[section] = json::object();
    for (auto& item : c[section].items()) {
      const bool atStage = std::find(lent.begin(), lent.end(), item.key()) != lent.end();
      stage[section][atStage ? item.key() : "FLASH." + item.key()] = item.value();
    }
  }
  return stage;
}

TEST(Flash2External, FlashesTheEnclosingModelsStream) {
  qvtest::RegisterModel("FLASH2_STAGE", &MakeStage);
  Setting local, murphree, tv;
  local.rigorous = false;
  murphree.murphree = true;
  tv.basis = "ProcedureTV";
  for (const Setting& setting : {Setting(), local, murphree, tv}) {
    const json c = StageCase(setting);
    SCOPED_TRACE(c.dump());
    qvtest::ModelSystem s("FLASH2_STAGE", c);
    ASSERT_TRUE(s.ok()) << s.error();
    std::vector<int> groups;
    for (const QV_EquationRow& e : s.system().Slots().back().model->Record().equations) groups.push_back(e.group);
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(std::vector<int>(groups.begin(), groups.begin() + 3), (std::vector<int>{7, 8, 9}));
    EXPECT_TRUE(qvtest::ProtocolHolds("FLASH2_STAGE", c, Differenced()));
  }
  // The overall composition sums to 1 whatever the number of components.
  json c = StageCase(Setting());
  c["fix"].erase("FLASH.Z");
  qvtest::ModelSystem s("FLASH2_STAGE", c);
  for (const std::string& comp : Components()) EXPECT_DOUBLE_EQ(s.Value("FLASH.Z." + comp), 1.0 / 3.0);
}

}  // namespace
}  // namespace flash2test
