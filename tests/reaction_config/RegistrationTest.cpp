// What the host sees of each reaction structure and configuration model
// before anything runs: the export, the class identifier and its ancestry,
// and the properties in registration order with their descriptions.
#include <cctype>

#include "Fixture.h"
#include "identity/ModelExports.h"

namespace rxncfgtest {
namespace {

// The position in the list is checked along with the name, so a new property has to be inserted
// where the type registers it, not just appended.
struct Property {
  const char* name;
  // Null stands for a property without a description; ExpectRegistration then accepts either a
  // null pointer or an empty string from the host.
  const char* description = nullptr;
};

// ancestors must not be empty, because ExpectRegistration reads its front as the type's own
// identifier. After that first entry the order carries no weight: the identifiers are tested for
// derivation one by one.
struct Registration {
  const char* name;
  std::vector<const char*> ancestors;  // container identifiers, own first
  std::vector<Property> properties;
};

// These three texts are shared by GLHHWCLSPARAM and LHHWRXNPARAM. They are compared character for
// character with what the types register, so their spelling can change only together with the
// registration.
const char* const kCoefficients = "Coef for calculating adsorption constants for each adsorption term";
const char* const kTerms = "Number of term in the Adsoprtion expression";
const char* const kTermComponents = "Active adsorption component in each adsorption term";

// The table is built on the first call and handed out by reference. KORRXNBASECFG has to stay the
// last entry, since StructuresInTheirOrder takes back() as the property list that KORRXNCFG
// extends.
const std::vector<Registration>& Registrations() {
  static const std::vector<Registration> table = {
      {"KORRXNATTRDEF", {"Structure KORRXNATTRDEF"}, {}},
      {"RXNCLSDEFSTRUCT", {"Structure RXNCLSDEFSTRUCT", "Structure KORRXNATTRDEF"}, {{"RXNCLASS"}}},
      {"ADSPARAM",
       {"Structure ADSPARAM"},
       {{"ACTIVECOMPS", "Active adsorption component"}, {"EXPONENT", "Exponent for active adsorption components"}}},
      {"GLHHWCLSPARAM",
       {"Structure GLHHWCLSPARAM", "Structure KORRXNATTRDEF"},
       {{"PHASE"},
        {"CBASIS"},
        {"NADSTERM", kTerms},
        {"ADSTERMSET", "Set for adsorption terms"},
        {"QV_KADSCOEF_SET2"},
        {"KADSCOEF", kCoefficients},
        {"ADS_POWER", "Adsorption power"},
        {"ADSPARAM", kTermComponents}}},
      {"KORCLSPARAMUNION",
       {"Structure KORCLSPARAMUNION", "Structure RXNCLSDEFSTRUCT", "Structure KORRXNATTRDEF"},
       {{"RXNCLASS"}, {"NSUBCLS", "number of subclass"}, {"QV_GLHHW_SET1"}, {"GLHHW"}}},
      {"LHHWRXNPARAM",
       {"Structure LHHWRXNPARAM"},
       {{"NADSTERM", kTerms},
        {"ADSTERMSET", "Set of adsorption terms"},
        {"QV_KADSCOEF_SET2"},
        {"KADSCOEF", kCoefficients},
        {"ADS_POWER", "Adsorption power"},
        {"ADSPARAM", kTermComponents},
        {"AF", "First coef for calculation of forward driving force constant"},
        {"BF", "Second coef for calculation of forward driving force constant"},
        {"CF", "Third coef for calculation of forward driving force constant"},
        {"DF", "Fourth coef for calculation of forward driving force constant"},
        {"AR", "First coef for calculation of reverse driving force constant"},
        {"BR", "Second coef for calculation of reverse driving force constant"},
        {"CR", "Third coef for calculation of reverse driving force constant"},
        {"DR", "Fourth coef for calculation of reverse driving force constant"}}},
      {"EQUILRXNPARAM", {"Structure EQUILRXNPARAM"}, {}},
      {"CSTOICHPARAM",
       {"Structure CSTOICHPARAM"},
       {{"ACTIVERXN", "Reactions in which component participates"},
        {"COEF", "Stoichiometric coeff of component in reaction"}}},
      {"KORRXNPARAMUNION",
       {"Structure KORRXNPARAMUNION", "Structure RXNCLSDEFSTRUCT", "Structure KORRXNATTRDEF"},
       {{"RXNCLASS"},
        {"ACTIVEPHASE"},
        {"STATUS"},
        {"PHASE"},
        {"CBASIS"},
        {"RBASIS"},
        {"KMETHOD"},
        {"REVERSIBLE"},
        {"ISUBCLS"},
        {"PRE_EXP", "Pre-exponential constant or rate constant at reference temperature"},
        {"ACT_ENERGY", "Activiation energy"},
        {"TEMP_EXP", "Temperarue exponent for rate constant"},
        {"TREF", "Reference temperarue"},
        {"ACTIVECOMPS", "Components that contribute to the driving force"},
        {"EXPONENT", "component exponents"},
        {"REACTANTS", "component id of reactants"},
        {"PRODUCTS", "component id of products"},
        {"REVPARAMCALC"},
        {"ACTIVECOMPSREV", "Components that contribute to the reverse driving force"},
        {"EXPONENTREV", "component exponents for reverse reaction"},
        {"KEQMETHOD"},
        {"QV_KEQCOEF_SET1"},
        {"QV_KEQCOEF_SET2"},
        {"KEQCOEF", "Coef for calculating equilibrium constant"},
        {"QV_DTEQ_SET1"},
        {"DTEQ", "Temperature approach to equilibrium"},
        {"HASIONS"},
        {"QV_LHHW_SET1"},
        {"LHHW"},
        {"QV_EQUIL_SET1"},
        {"EQUIL"}}},
      {"KORRXNBASECFG",
       {"Structure KORRXNBASECFG", "Structure KORRXNATTRDEF"},
       {{"ACTIVEPHASE", "list of active phases"},
        {"RXNSET", "set for reaction names"},
        {"CLSSET", "set for active classes "},
        {"RXNLISTSET", "set for reaction list"},
        {"CONCTYPESET", "set for conctype"},
        {"NRXN", "Total number of reaction"},
        {"NCLS", "Total number of active kinetic classes"},
        {"NCONCTYPE", "Total number of Conc"},
        {"CSTOICH"},
        {"QV_RXNLIST_SET1"},
        {"RXNLIST"},
        {"QV_ACTIVECLS_SET1"},
        {"ACTIVECLS"},
        {"QV_RXNCLS_SET2"},
        {"RXNCLS"},
        {"QV_ACTIVECONCTYPE_SET1"},
        {"QV_ACTIVECONCTYPE_SET2"},
        {"ACTIVECONCTYPE"},
        {"CLSCONCTYPE"},
        {"RXNCONCTYPE"},
        {"RXNACTDEF", "Reaction activity classes"},
        {"RXNACT", "default Reaction activity value"},
        {"ACTIVEACT", "Active Activity classes for each reaction"}}},
  };
  return table;
}

// Compares a live instance with its expected registration. The property list comes in as a
// separate argument and r.properties is not read here, so a caller can pass a list it assembled
// itself, as the KORRXNCFG check does.
void ExpectRegistration(const Registration& r, QV_ModelType& m, std::vector<Property> expected) {
  // A wrong count leaves this helper at once, which keeps PropertyAt from being asked for an index
  // the type does not have. The assertion returns from the helper alone, so the caller still goes
  // on to release the instance.
  ASSERT_EQ(m.PropertyCount(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const QV_Containable* p = m.PropertyAt(static_cast<int>(i));
    EXPECT_STREQ(p->Name(), expected[i].name) << i;
    const char* got = p->Description();
    // The failure text streams got without a null test. That works because the expectation fails
    // only when got is non-null and non-empty, and the text is built only on failure.
    if (expected[i].description == nullptr)
      EXPECT_TRUE(got == nullptr || *got == '\0') << expected[i].name << ": " << got;
    else
      EXPECT_STREQ(got, expected[i].description) << expected[i].name;
  }
  // The default description has to equal the type's own container identifier, for example
  // "Structure ADSPARAM" for ADSPARAM, which is why that identifier leads the ancestors.
  EXPECT_STREQ(m.QV_DefaultDESCRIPTION(), r.ancestors.front());
  for (const char* id : r.ancestors) {
    std::string lower = id;
    // Lower-casing shows that derivation ignores case: "Structure ADSPARAM" is asked for as
    // "structure adsparam" and must still match. The cast to unsigned char is needed because
    // std::tolower is undefined for negative char values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(m.ContainerDerivesFrom(lower.c_str())) << id;
  }
}

// Finds the type by name and calls its factory. The result is null for an unknown name; otherwise
// the tests here hand it back with Release when they are done.
QV_ModelType* Make(const char* name) {
  const int at = qv::FindModel(name);
  if (at < 0) return nullptr;
  return qv::ModelFactoryAt(at)();
}

TEST(Registration, StructuresInTheirOrder) {
  FreshHost();
  for (const Registration& r : Registrations()) {
    SCOPED_TRACE(r.name);
    // Stops the test before a negative index, the answer for an unknown name, can reach
    // ModelIsStructure.
    ASSERT_GE(qv::FindModel(r.name), 0);
    EXPECT_TRUE(qv::ModelIsStructure(qv::FindModel(r.name)));
    QV_ModelType* m = Make(r.name);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsStructureType());
    ExpectRegistration(r, *m, r.properties);
    // Every structure ends with the generic structure's answers.
    EXPECT_TRUE(m->ContainerDerivesFrom("Structure GENERICSTRUCTURE"));
    m->Release();
  }
  // The configuration adds three to its base's.
  QV_ModelType* cf = Make("KORRXNCFG");
  ASSERT_NE(cf, nullptr);
  // A copy, because the table is const and shared. It brings 23 properties, so with the three
  // added below KORRXNCFG must report 26, with ID at index 23.
  std::vector<Property> all = Registrations().back().properties;
  all.insert(all.end(), {{"ID"}, {"CLSPARAM"}, {"RXNPARAM"}});
  // The property list inside this temporary stays empty on purpose; the list compared is the last
  // argument.
  ExpectRegistration({"KORRXNCFG", {"Structure KORRXNCFG", "Structure KORRXNBASECFG", "Structure KORRXNATTRDEF"}, {}},
                     *cf, all);
  cf->Release();
}

TEST(Registration, ModelsInTheirOrder) {
  FreshHost();
  const std::vector<Property> baseConfiguration = {
      {"COMPONENTS", "Component list"}, {"IRXNCFG"}, {"MWS"}, {"BEDVOIDAGE"}, {"CATDENSITY"}};
  std::vector<Property> configuration = baseConfiguration;
  // The derived model lists its base's five properties first and its own three after them, eight
  // in total, so RXNACT sits at index 5.
  configuration.insert(configuration.end(), {{"RXNACT"}, {"TOTALACT"}, {"RXNSTATUS"}});
  const std::vector<Registration> models = {
      {"KORRXNBASECFGMODEL", {"Model KORRXNBASECFGMODEL"}, baseConfiguration},
      {"KORRXNCFGMODEL", {"Model KORRXNCFGMODEL", "Model KORRXNBASECFGMODEL"}, configuration},
      {"KORRXNBASEMODEL",
       {"Model KORRXNBASEMODEL"},
       {{"COMPONENTS", "Component list"},
        {"IRXNCFG"},
        {"ICFG", "KOR internal parameter; do not modify."},
        {"T", "Temperature"},
        {"P", "Pressure"},
        {"Z", "Mole fraction"},
        {"RHO", "Mixed molar density"},
        {"MW", "Total molar weight"},
        {"HOLDUP", "Holdup for each phase"},
        {"CATEFF", "Catalyst efficiency for each phase"},
        {"K", "Rate constant"},
        {"KREV", "Reverse reaction rate constant"},
        {"KEQ", "Equilibrium constant"},
        {"LNKEQ", "Natural log of equilibrium constant"},
        {"DRVFORCETERM"},
        {"DRVFORCETERMREV"},
        {"RATE", "Reaction rate"},
        {"COMPRATE", "Species net generation rate"}}},
      {"KORRXNCONTAINER",
       {"Model KORRXNCONTAINER"},
       {{"COMPONENTS", "Component list"}, {"QV_IRXNCFGMODEL_SET1"}, {"IRXNCFGMODEL"}, {"IRXNMODEL"}, {"IMAXCFGS"}}},
  };
  for (const Registration& r : models) {
    SCOPED_TRACE(r.name);
    ASSERT_GE(qv::FindModel(r.name), 0);
    EXPECT_FALSE(qv::ModelIsStructure(qv::FindModel(r.name)));
    QV_ModelType* m = Make(r.name);
    ASSERT_NE(m, nullptr);
    ExpectRegistration(r, *m, r.properties);
    EXPECT_TRUE(m->ContainerDerivesFrom("Model GENERICMODEL"));
    m->Release();
  }
}

// The holders name what they hold: the configuration models' array by the
// host array base, the reaction model by its interface; a base-typed
// configuration reference takes the configuration.
TEST(Registration, HoldersAndReferences) {
  FreshHost();
  // The cast is unchecked and relies on the name and the class belonging together. A null from
  // Make stays null through it, so the assertion below still catches a missing export.
  auto* container = static_cast<QV_KORRXNCONTAINER*>(Make("KORRXNCONTAINER"));
  ASSERT_NE(container, nullptr);
  EXPECT_STREQ(container->IRXNCFGMODEL.VirtualBaseType(), QV_Matrix::QV_ContainerId());
  EXPECT_STREQ(container->IRXNMODEL.VirtualBaseType(), "Model KORRXNBASEMODEL");
  // VirtualBaseType answers with an identifier text, VirtualLink with a type object that can be
  // asked for its ancestry, so the interface of the held model is checked both ways.
  QV_Type* model = container->IRXNMODEL.VirtualLink();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->ContainerDerivesFrom("Model KORRXNBASEMODEL"));
  container->Release();

  // These structures are built directly on the stack instead of through Make, so they go out of
  // scope without a Release.
  QV_KORRXNCFG cf(true);
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNBASECFG> base;
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> full;
  QV_KORRXNBASECFG other(true);
  EXPECT_TRUE(base.CheckCompatibleStructureType(&cf));
  EXPECT_TRUE(full.CheckCompatibleStructureType(&cf));
  // Compatibility runs one way: a reference to the base takes the derived configuration, but a
  // reference to the derived one refuses a plain base.
  EXPECT_FALSE(full.CheckCompatibleStructureType(&other));
  // A new class union is not a configuration, however asked.
  QV_KORCLSPARAMUNION cls(true);
  // This positive answer, again in lower case, shows that the union does report its ancestry, so
  // the refusal below comes from the class asked for.
  EXPECT_TRUE(cls.ContainerDerivesFrom("structure rxnclsdefstruct"));
  EXPECT_FALSE(cls.ContainerDerivesFrom("Structure KORRXNBASECFG"));
}

}  // namespace
}  // namespace rxncfgtest
