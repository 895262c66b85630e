// What the host sees of each property model before any equation: its
// factory, identifier and ancestry, its properties in registration order
// with their descriptions, and the holders an enclosing model places it by.
#include <cctype>
#include <cstring>

#include "Fixture.h"
#include "containers/Containers.h"
#include "identity/ModelExports.h"
#include "models/properties/PropsEntropy.h"
#include "models/properties/PropsLiquid.h"
#include "models/properties/PropsLle.h"
#include "models/properties/PropsLwe.h"
#include "models/properties/PropsVapor.h"

namespace propstest {
namespace {

// One model and its complete expected list. Order counts, and COMPONENTS is left out, so entry i
// here is property i + 1 of the model.
struct Registration {
  const char* model;
  std::vector<std::string> properties;  // after the generic model's COMPONENTS
};

// Splits at spaces. The closing null is handled as one more separator, so the last name is stored
// before the return: "T P" stores T at the space and P at the end. Runs of spaces add no empty
// names, and an empty text gives an empty list. The text must not be null.
std::vector<std::string> Split(const char* text) {
  std::vector<std::string> names;
  std::string name;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*p == '\0') return names;
    } else {
      name += *p;
    }
  }
}

TEST(Registration, PropertiesInTheirOrder) {
  // The leading space is needed because this block is appended straight after another name;
  // without it DSID and POLYMERPROP would join into one word.
  const char* const single = " POLYMERPROP SEGMENTS ZMOMC SFLOWC SMOMC";
  // The block's place differs by model. PROPS_VAP_ENTR adds S and DSID_ENTR after the whole vapour
  // list, while PROPS_LIQ_ENTR has S before RHOM and DSID_ENTR ahead of the block.
  const std::vector<Registration> models = {
      {"PROPS_VAPOR", Split((std::string("GLOBALPROPMODE PROPMODE T P Y H RHO MW DSID") + single).c_str())},
      {"PROPS_VAP_ENTR",
       Split((std::string("GLOBALPROPMODE PROPMODE T P Y H RHO MW DSID") + single + " S DSID_ENTR").c_str())},
      {"PROPS_LIQUID", Split((std::string("GLOBALPROPMODE PROPMODE T P X H RHO MW RHOM DSID") + single).c_str())},
      {"PROPS_LIQ_ENTR",
       Split((std::string("GLOBALPROPMODE PROPMODE T P X H RHO MW S RHOM DSID DSID_ENTR") + single).c_str())},
      {"PROPS_ENTR", Split("GLOBALPROPMODE VALIDPHASES PROPMODE T P Y X X1 X2 VF LF LF1 LF2 SV SL SL1 SL2 S DSIDV "
                           "DSIDL1 DSIDL2")},
      {"PROPS_LWE", Split((std::string("GLOBALFLASHBASIS GLOBALFLASHSMOOTHTOL GLOBALPROPMODE MWW WATERID PROPMODE "
                                       "FLASHBASIS FLASHSMOOTHTOL T P X1 X2 Z LF1 LF2 H HL1 HL2 RHOL1 RHOL2 MWL1 "
                                       "MWL2 EFF KLW RHOML1 RHOML2 L1FACTOR L2FACTOR ZFACTOR DSID") +
                           single)
                              .c_str())},
      {"PROPS_LLE",
       Split((std::string("GLOBALFLASHBASIS GLOBALFLASHSMOOTHTOL GLOBALLLSTABILITYCHECK GLOBALPROPMODE UCF12 "
                          "PROPMODE FLASHBASIS FLASHSMOOTHTOL LLSTABILITYCHECK KLLSPEC KLLBASIS KEYCOMPS "
                          "QV_KEYCOMPSA_SET1 KEYCOMPSA LIQIDMETHOD T P X1 X2 Z LF1 LF2 H HL1 HL2 RHOL1 RHOL2 MWL1 "
                          "MWL2 EFF KLL_A KLL_B KLL_C KLL_D K RHOML1 RHOML2 LOCK1 LOCK2 L1FACTOR L2FACTOR ZFACTOR "
                          "DSID MWC VLSTDC") +
              single)
                 .c_str())},
  };
  for (const Registration& r : models) {
    SCOPED_TRACE(r.model);
    // When::Later holds back the build, so the properties are read as registered, with no
    // equations stated.
    ModelSystem run(qvtest::kCaseModel, {{"model", r.model}, {"components", {"WATER"}}}, When::Later);
    QV_ModelType& m = run.Model();
    // The extra one is COMPONENTS: PROPS_VAPOR lists 14 names, so 15 are expected. This must be an
    // ASSERT placed before the loop, which would otherwise index past the end of a shorter list. A
    // failure also ends the test for the models after it.
    ASSERT_EQ(m.PropertyCount(), static_cast<int>(r.properties.size()) + 1);
    EXPECT_STREQ(m.PropertyAt(0)->Name(), "COMPONENTS");
    for (std::size_t i = 0; i < r.properties.size(); ++i)
      EXPECT_EQ(m.PropertyAt(static_cast<int>(i) + 1)->Name(), r.properties[i]) << i;
    const std::string id = std::string("Model ") + r.model;
    EXPECT_STREQ(m.QV_DefaultDESCRIPTION(), id.c_str());
    EXPECT_TRUE(m.ContainerDerivesFrom(id.c_str()));
    // The same identifier in lower case, such as "model props_lwe", must match as well. The cast
    // to unsigned char is there because tolower is undefined for negative char values.
    std::string lower = id;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(m.ContainerDerivesFrom(lower.c_str()));
    // The lookup takes the bare name, without the "Model " prefix that the identifier carries.
    EXPECT_GE(qv::FindModel(r.model), 0);
  }
}

// The descriptions the properties carry, as a user reads them; the rest have
// none.
TEST(Registration, Descriptions) {
  struct D {
    const char* model;
    const char* property;
    const char* description;
  };
  // A sample, not the full list. PROPMODE appears twice because its text differs between
  // PROPS_VAPOR and PROPS_ENTR. Texts are compared character for character, so rewording one in a
  // model means changing it here too.
  const D cases[] = {
      {"PROPS_VAPOR", "GLOBALPROPMODE", "Global property mode"},
      {"PROPS_VAPOR", "PROPMODE", "Property calculation method"},
      {"PROPS_VAPOR", "T", nullptr},
      {"PROPS_ENTR", "PROPMODE", "Physical property calculation method"},
      {"PROPS_LWE", "WATERID", "Water component ID"},
      {"PROPS_LWE", "EFF", "Water equilibrium efficiency"},
      {"PROPS_LWE", "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"},
      {"PROPS_LWE", "MWW", nullptr},
      {"PROPS_LLE", "GLOBALLLSTABILITYCHECK", "Check for liquid-liquid stability - requires the use of tearing"},
      {"PROPS_LLE", "KLL_B", "Second polynominal coefficient"},
      {"PROPS_LLE", "VLSTDC", "Component std. liq. volume"},
      {"PROPS_LLE", "QV_KEYCOMPSA_SET1", nullptr},
  };
  for (const D& d : cases) {
    SCOPED_TRACE(std::string(d.model) + "." + d.property);
    ModelSystem run(qvtest::kCaseModel, {{"model", d.model}, {"components", {"WATER"}}}, When::Later);
    QV_Containable* p = run.Model().FindProperty(d.property);
    ASSERT_NE(p, nullptr);
    const char* got = p->Description();
    // Null and an empty text both count as no description. The message streams got only on
    // failure, when it is neither, so a null pointer is never printed.
    if (d.description == nullptr) {
      EXPECT_TRUE(got == nullptr || *got == '\0') << got;
    } else {
      EXPECT_STREQ(got, d.description);
    }
  }
}

// The vapour model with entropy is a vapour model; the liquid one is not a
// liquid model.
TEST(Registration, Ancestry) {
  // Both objects are made directly, without a host, so the answers come from the classes alone.
  QV_PROPS_VAP_ENTR vapour(false);
  EXPECT_TRUE(vapour.ContainerDerivesFrom("Model PROPS_VAPOR"));
  QV_PROPS_LIQ_ENTR liquid(false);
  EXPECT_FALSE(liquid.ContainerDerivesFrom("Model PROPS_LIQUID"));
}

// The holders: a virtual holder makes a new, registered default instance and
// names the class; an external one names it too.
template <class M>
void ExpectHolders(const char* id) {
  QV_Virtual<M> holder;
  EXPECT_STREQ(holder.VirtualBaseType(), id);
  QV_Type* made = holder.NewDefaultVirtual();
  // The pointer is used right below, so a null must stop here. ASSERT returns from this helper
  // only, and the calls for the other models still run.
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->QV_DefaultDESCRIPTION(), id);
  // A loose lower bound that tells a registered instance from an empty one; the shortest list,
  // PROPS_VAPOR's, has 15 with COMPONENTS. The exact counts are checked in PropertiesInTheirOrder.
  EXPECT_GT(made->PropertyCount(), 10);
  // Takes a reference and gives it back. Release may end the object's life, so any further check
  // on made belongs above this pair.
  made->AddRef();
  made->Release();
  QV_External<M> external;
  EXPECT_STREQ(external.ExternalTypeName(), id);
}

// The class is a template argument, so the models cannot be looped over by name. A new model needs
// its own line here as well as an entry in PropertiesInTheirOrder.
TEST(Registration, Holders) {
  ExpectHolders<QV_PROPS_VAPOR>("Model PROPS_VAPOR");
  ExpectHolders<QV_PROPS_VAP_ENTR>("Model PROPS_VAP_ENTR");
  ExpectHolders<QV_PROPS_LIQUID>("Model PROPS_LIQUID");
  ExpectHolders<QV_PROPS_LIQ_ENTR>("Model PROPS_LIQ_ENTR");
  ExpectHolders<QV_PROPS_ENTR>("Model PROPS_ENTR");
  ExpectHolders<QV_PROPS_LWE>("Model PROPS_LWE");
  ExpectHolders<QV_PROPS_LLE>("Model PROPS_LLE");
}

}  // namespace
}  // namespace propstest
