// What the host sees of the concentration, wiring and equilibrium-constant
// models before anything runs: their export, identity and properties in
// registration order with their descriptions; and the rate laws' holder of
// the equilibrium-constant model, registered last.
#include <cctype>

#include "../reaction_config/Fixture.h"
#include "identity/ModelExports.h"

namespace keqtest {
namespace {

// A model's properties in registration order, each "NAME" or "NAME (description)".
std::vector<std::string> Properties(QV_ModelType& m) {
  std::vector<std::string> names;
  for (int i = 0; i < m.PropertyCount(); ++i) {
    const QV_Containable* p = m.PropertyAt(i);
    std::string shown = p->Name();
    if (p->Description() != nullptr && *p->Description() != '\0') shown += std::string(" (") + p->Description() + ")";
    names.push_back(shown);
  }
  return names;
}

void ExpectProperties(const char* model, const char* id, const std::vector<std::string>& expected) {
  SCOPED_TRACE(model);
  const int at = qv::FindModel(model);
  ASSERT_GE(at, 0);
  QV_ModelType* m = qv::ModelFactoryAt(at)();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->QV_DefaultDESCRIPTION(), id);
  std::string lower = id;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(m->ContainerDerivesFrom(lower.c_str()));
  EXPECT_TRUE(m->ContainerDerivesFrom("Model GENERICMODEL"));
  EXPECT_EQ(Properties(*m), expected);
  m->Release();
}

TEST(Registration, ConcentrationAndEquilibriumConstantModels) {
  rxncfgtest::FreshHost();
  const char* list = "COMPONENTS (Component list)";
  ExpectProperties("MF2CONC", "Model MF2CONC",
                   {list, "BAR_TO_N_M2", "KMOLE_TO_MOLE", "WATERID (Water component ID)", "ICFG", "IRXNCFGMODEL", "P",
                    "T", "P_REF", "PHASE (Phase of Conc)", "CBASIS (Concentration basis used in Conc)", "Z", "CONC",
                    "RHO", "MW", "FUGA_COEFF_VAP", "FUGA_COEFF_LIQ", "GAMMA"});
  ExpectProperties("CALCCONC", "Model CALCCONC",
                   {list, "DRVFORCE", "ICFG", "IRXNCFGMODEL", "MW", "P", "RHO", "Z", "IRXNCFG"});
  ExpectProperties("CALCKEQ", "Model CALCKEQ",
                   {list,
                    "C_TO_K",
                    "GJ_TO_KJ",
                    "HR_TO_S",
                    "R (Ideal gas constant (kJ/kmol/k))",
                    "CLSDIST",
                    "ICFG",
                    "ICLS",
                    "IRXN",
                    "IRXNCFGMODEL",
                    "IRXNCONCTYPE",
                    "ISUBCLS",
                    "KEQ",
                    "LNKEQ",
                    "T",
                    "IRXNCFG",
                    "P_REF",
                    "EPS",
                    "G_0",
                    "DG_0",
                    "ZEQ",
                    "TEQ (Temperature at which equilibrium constant is computed)",
                    "STOIC_COEF"});
}

// The power-law and GLHHW models register 28 properties, the LHHW model 34:
// the last two are the holder's set and the holder.
TEST(Registration, RateLawsHoldTheirEquilibriumConstantLast) {
  rxncfgtest::FreshHost();
  for (const auto& law :
       {std::make_pair("POWERLAWRXNRATE", 28), std::make_pair("GLHHWRXNRATE", 28), std::make_pair("LHHWRXNRATE", 34)}) {
    SCOPED_TRACE(law.first);
    QV_ModelType* m = qv::ModelFactoryAt(qv::FindModel(law.first))();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->PropertyCount(), 1 + law.second);  // the generic model's component list first
    EXPECT_STREQ(m->PropertyAt(law.second - 1)->Name(), "QV_EQUILCALC_SET1");
    EXPECT_STREQ(m->PropertyAt(law.second)->Name(), "EQUILCALC");
    m->Release();
  }
}

}  // namespace
}  // namespace keqtest
