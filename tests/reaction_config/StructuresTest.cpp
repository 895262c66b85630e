// The structures of the reaction configuration after their assignments, as
// the host sets them up from a case and settles them: defaults of new elements, the blocks each reaction
// gets from its class and options, what the configuration derives, and the
// faults of a configuration that names what it does not hold.
#include <functional>

#include "Fixture.h"
#include "identity/ModelExports.h"
#include "qvhost/System.h"

namespace rxncfgtest {
namespace {

// A value expected at a path: its text, and whether it is fixed (-1: either).
struct Expected {
  const char* path;
  const char* text;
  // With -1 neither state is checked, which suits sets and texts; 1 demands a fixed value and 0 a
  // free one.
  int fixed = -1;
};

// Resolves each path below top and compares the value's text form, so a set must match in order
// and spacing too: "{1, 2}" differs from "{2, 1}". The checks are expectations, so one mismatch
// does not hide the later ones.
void ExpectValues(QV_ModelType& top, std::initializer_list<Expected> expected) {
  for (const Expected& e : expected) {
    QV_VarParam& v = At(top, e.path);
    EXPECT_STREQ(v.Value().ToText(), e.text) << e.path;
    if (e.fixed >= 0) {
      EXPECT_EQ(v.IsFixed(), e.fixed == 1) << e.path;
    }
  }
}

// Counts the elements of the array at a path. A path that leads to no array records a failure of
// its own and returns -1, which no expected count equals, so it cannot pass for an empty array
// with 0 elements.
int Elements(QV_ModelType& top, const std::string& path) {
  // A dynamic_cast of a null pointer gives null, so a path that finds nothing and a path that
  // finds something other than an array end in the same branch.
  auto* array = dynamic_cast<QV_Matrix*>(qvhost::FindIn(top, path));
  if (array == nullptr) {
    ADD_FAILURE() << "no array " << path;
    return -1;
  }
  return array->ElementCount();
}

// The four components A to D are the component list the tests below count on: it gives the 2 * 4
// elements of CSTOICH and makes X an unknown name.
class Structures : public ::testing::Test {
 protected:
  void SetUp() override { FreshHost({"A", "B", "C", "D"}); }
  // The host is a single shared instance, so it is reset after every test to keep one test's state
  // out of the next.
  void TearDown() override { QV_Host::Instance().Reset(); }
};

TEST_F(Structures, NewElementsHoldTheirDefaults) {
  // ACTIVECOMPS is the one value given, because EXPONENT has elements only for the components
  // listed there; the rest of the values checked are defaults.
  QV_ModelType& reaction = Made("KORRXNPARAMUNION", {{"ACTIVECOMPS", {"A", "B"}}});
  // The default reaction is an irreversible PowerLaw, which needs no equilibrium constant.
  // QV_KEQCOEF_SET1 and QV_DTEQ_SET1 are therefore empty, while QV_KEQCOEF_SET2 keeps its four
  // coefficient numbers regardless.
  ExpectValues(reaction, {{"RXNCLASS", "PowerLaw"},
                          {"STATUS", "On"},
                          {"PHASE", "Vapor"},
                          {"CBASIS", "Molarity"},
                          {"RBASIS", "Reac-Vol"},
                          {"KMETHOD", "Standard"},
                          {"REVERSIBLE", "No"},
                          {"REVPARAMCALC", "Automatic"},
                          {"KEQMETHOD", "Correlation"},
                          {"HASIONS", "No"},
                          {"ISUBCLS", "1"},
                          {"PRE_EXP", "0", 1},
                          {"ACT_ENERGY", "0", 1},
                          {"TEMP_EXP", "0", 1},
                          {"TREF", "0", 1},
                          {"QV_KEQCOEF_SET1", "{}"},
                          {"QV_KEQCOEF_SET2", "{1, 2, 3, 4}"},
                          {"QV_DTEQ_SET1", "{}"},
                          {"QV_LHHW_SET1", "{}"},
                          {"QV_EQUIL_SET1", "{}"},
                          {"EXPONENT.A", "1", 1},
                          {"EXPONENT.B", "1", 1},
                          {"ACTIVECOMPSREV", "{}"}});

  QV_ModelType& cls = Made("KORCLSPARAMUNION");
  ExpectValues(cls, {{"RXNCLASS", "PowerLaw"}, {"NSUBCLS", "1"}, {"QV_GLHHW_SET1", "{}"}});
  auto& nsubcls = static_cast<QV_KORCLSPARAMUNION&>(cls).NSUBCLS;
  // For a PowerLaw class both bounds are 1, so the number of subclasses has no room to move from
  // its default.
  EXPECT_EQ(nsubcls.QV_LOWERValue(), 1.0);
  EXPECT_EQ(nsubcls.QV_UPPERValue(), 1.0);

  // The adsorption part is the same in a GLHHW subclass and an LHHW reaction.
  for (const char* block : {"GLHHWCLSPARAM", "LHHWRXNPARAM"}) {
    SCOPED_TRACE(block);
    QV_ModelType& b = Made(block);
    ExpectValues(b, {{"NADSTERM", "1"},
                     {"ADSTERMSET", "{1}"},
                     {"QV_KADSCOEF_SET2", "{1, 2, 3, 4}"},
                     {"KADSCOEF.1,1", "0", 1},
                     {"KADSCOEF.1,4", "0", 1},
                     {"ADS_POWER", "0", 1}});
    // KADSCOEF has an element for each pair of term and coefficient number: one term times the
    // four numbers of QV_KADSCOEF_SET2 gives 4. ADSPARAM has one element per term.
    EXPECT_EQ(Elements(b, "KADSCOEF"), 4);
    EXPECT_EQ(Elements(b, "ADSPARAM"), 1);
    // Raising NADSTERM to 2 must carry through the derived set: ADSTERMSET becomes {1, 2},
    // KADSCOEF grows to 2 * 4 = 8 elements and ADSPARAM to 2, with the new elements holding the
    // same fixed zeros.
    QV_ModelType& two = Made(block, {{"NADSTERM", 2}});
    ExpectValues(two, {{"ADSTERMSET", "{1, 2}"}, {"KADSCOEF.2,3", "0", 1}});
    EXPECT_EQ(Elements(two, "KADSCOEF"), 8);
    EXPECT_EQ(Elements(two, "ADSPARAM"), 2);
  }
  ExpectValues(Made("GLHHWCLSPARAM"), {{"PHASE", "Vapor"}, {"CBASIS", "Molarity"}});
  // AR is the one coefficient here that does not start at zero, so it tells a default that was
  // really assigned from a value that was merely cleared.
  ExpectValues(Made("LHHWRXNPARAM"), {{"AF", "0", 1},
                                      {"BF", "0", 1},
                                      {"CF", "0", 1},
                                      {"DF", "0", 1},
                                      {"AR", "-10", 1},
                                      {"BR", "0", 1},
                                      {"CR", "0", 1},
                                      {"DR", "0", 1}});

  // An adsorption exponent starts at 0, unlike the EXPONENT of a reaction, which starts at 1; the
  // two share a name but not a default.
  ExpectValues(Made("ADSPARAM", {{"ACTIVECOMPS", {"A", "B"}}}), {{"EXPONENT.A", "0", 1}, {"EXPONENT.B", "0", 1}});
  // With no active components the array is still there but empty, so Elements returns 0 and not
  // -1.
  EXPECT_EQ(Elements(Made("ADSPARAM"), "EXPONENT"), 0);
  QV_ModelType& stoichiometry = Made("CSTOICHPARAM", {{"ACTIVERXN", {"R1", "R2"}}});
  // COEF is checked for being fixed and not for a value.
  EXPECT_TRUE(At(stoichiometry, "COEF.R1").IsFixed());
  EXPECT_TRUE(At(stoichiometry, "COEF.R2").IsFixed());
}

// The blocks a reaction holds, by its class and options: KEQCOEF and DTEQ
// where an equilibrium constant is needed, LHHW and EQUIL by class.
TEST_F(Structures, OptionalBlocksFollowClassAndOptions) {
  // The four numbers are expected element counts. KEQCOEF has 4 elements or none; DTEQ, LHHW and
  // EQUIL have 1 or none.
  struct Row {
    const char* cls;
    const char* reversible;
    const char* reverseData;
    const char* method;
    int keqcoef, dteq, lhhw, equil;
  };
  // Equil needs an equilibrium constant whatever REVERSIBLE and REVPARAMCALC say; the other
  // classes here need one when they are reversible with Automatic reverse data. DTEQ follows that
  // need, and KEQCOEF also asks for the Correlation method. So a reversible LHHW with Rigorous has
  // DTEQ but no KEQCOEF, and with User-Specified neither. GLHHW gets no LHHW block, since its
  // adsorption data belong to the class.
  const Row rows[] = {
      {"Equil", "No", "Automatic", "Correlation", 4, 1, 0, 1},
      {"Equil", "Yes", "User-Specified", "Rigorous", 0, 1, 0, 1},
      {"PowerLaw", "Yes", "Automatic", "Correlation", 4, 1, 0, 0},
      {"LHHW", "Yes", "Automatic", "Rigorous", 0, 1, 1, 0},
      {"GLHHW", "No", "Automatic", "Correlation", 0, 0, 0, 0},
      {"LHHW", "Yes", "User-Specified", "Correlation", 0, 0, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cls) + " " + r.reversible + " " + r.reverseData + " " + r.method);
    QV_ModelType& s = Made("KORRXNPARAMUNION", {{"RXNCLASS", r.cls},
                                                {"REVERSIBLE", r.reversible},
                                                {"REVPARAMCALC", r.reverseData},
                                                {"KEQMETHOD", r.method},
                                                {"REACTANTS", {"A"}},
                                                {"PRODUCTS", {"B"}},
                                                {"ACTIVECOMPS", {"A", "C"}}});
    EXPECT_EQ(Elements(s, "KEQCOEF"), r.keqcoef);
    EXPECT_EQ(Elements(s, "DTEQ"), r.dteq);
    EXPECT_EQ(Elements(s, "LHHW"), r.lhhw);
    EXPECT_EQ(Elements(s, "EQUIL"), r.equil);
    // The element paths exist only where the block does, so the defaults are looked up only after
    // a non-zero count was expected.
    if (r.keqcoef > 0) ExpectValues(s, {{"KEQCOEF.1,1", "0", 1}, {"KEQCOEF.1,4", "0", 1}});
    if (r.dteq > 0) ExpectValues(s, {{"DTEQ.1", "0", 1}});
    if (r.lhhw > 0) ExpectValues(s, {{"LHHW.1.NADSTERM", "1"}, {"LHHW.1.AR", "-10", 1}});
    // The reverse components of a reversible reaction, equilibrium ones aside.
    const bool reverse = std::string(r.reversible) == "Yes" && std::string(r.cls) != "Equil";
    // The derived set joins reactants, products and active components without repeats: A, B and A,
    // C give {A, B, C}. REVPARAMCALC plays no part, as the last row is User-Specified and still
    // gets the set.
    ExpectValues(s, {{"ACTIVECOMPSREV", reverse ? "{A, B, C}" : "{}"}});
    // This reaction stands outside a configuration, so no stoichiometric coefficient feeds its
    // reverse exponents and B keeps the element's own zero.
    if (reverse) ExpectValues(s, {{"EXPONENTREV.B", "0", 1}});
  }
}

TEST_F(Structures, ConfigurationDerivesItsSetsAndCopiesClasses) {
  // RXNCLS(reaction, 1) holds the number of the reaction's class, and ACTIVECLS turns that number
  // into a kind. R1 has 2 there and ACTIVECLS(2) is GLHHW, so R1 must end up as GLHHW; R2 has 1
  // and becomes PowerLaw. No RXNCLASS is given in the case, so those found below were copied in.
  QV_KORRXNCFG& cf = Configuration(
      {{"RXNSET", {"R1", "R2", "R3"}},
       {"NCLS", 2},
       {"RXNACTDEF", {"X", "Y"}},
       {"RXNLIST", {{"1", "R1"}, {"2", "R2"}, {"3", "R3"}}},
       {"ACTIVECLS", {{"1", "PowerLaw"}, {"2", "GLHHW"}}},
       {"RXNCLS", {{"R1,1", 2}, {"R1,2", 1}, {"R2,1", 1}, {"R2,2", 1}, {"R3,1", 1}}},
       {"RXNPARAM", {{"R1", {{"PHASE", "Vapor"}}}, {"R2", {{"PHASE", "Liquid"}}}, {"R3", {{"PHASE", "Vapor"}}}}}});
  // NRXN is the size of RXNSET, and CLSSET runs from 1 to NCLS. ACTIVEPHASE gathers the phases of
  // the reactions without repeats: Vapor, Liquid and Vapor give {Vapor, Liquid}.
  ExpectValues(cf, {{"ID", "KOR"},
                    {"NRXN", "3"},
                    {"RXNLISTSET", "{1, 2, 3}"},
                    {"QV_RXNLIST_SET1", "{1, 2, 3}"},
                    {"CLSSET", "{1, 2}"},
                    {"QV_ACTIVECLS_SET1", "{1, 2}"},
                    {"CONCTYPESET", "{}"},
                    {"QV_ACTIVECONCTYPE_SET1", "{}"},
                    {"QV_RXNCLS_SET2", "{1, 2}"},
                    {"QV_ACTIVECONCTYPE_SET2", "{1, 2}"},
                    {"RXNACT.X", "1", 1},
                    {"RXNACT.Y", "1", 1},
                    {"CLSPARAM.1.RXNCLASS", "PowerLaw"},
                    {"CLSPARAM.2.RXNCLASS", "GLHHW"},
                    {"RXNPARAM.R1.RXNCLASS", "GLHHW"},
                    {"RXNPARAM.R1.ISUBCLS", "1"},
                    {"RXNPARAM.R2.RXNCLASS", "PowerLaw"},
                    {"ACTIVEPHASE", "{Vapor, Liquid}"}});
  EXPECT_EQ(Elements(cf, "RXNLIST"), 3);
  EXPECT_EQ(Elements(cf, "CLSPARAM"), 2);
  // The GLHHW class has its subclass block once its class is copied in.
  EXPECT_EQ(Elements(cf, "CLSPARAM.2.GLHHW"), 1);
  // The PowerLaw class has the array too, but without elements, so the block really follows the
  // copied kind.
  EXPECT_EQ(Elements(cf, "CLSPARAM.1.GLHHW"), 0);
  // CSTOICH spans the active phases and the component list.
  EXPECT_EQ(Elements(cf, "CSTOICH"), 2 * 4);

  // Nothing configured: empty sets, no elements, the identifier all the same.
  QV_KORRXNCFG& empty = Configuration(json::object());
  ExpectValues(empty, {{"ID", "KOR"}, {"NRXN", "0"}, {"CLSSET", "{}"}, {"ACTIVEPHASE", "{}"}});
  EXPECT_EQ(Elements(empty, "CLSPARAM"), 0);
}

// The reverse exponent of each reverse component: its forward exponent plus
// its coefficient, either part missing where it does not apply; only for
// reversible reactions whose reverse data are derived.
TEST_F(Structures, ReverseExponentsOfAutomaticReactions) {
  // Shared by the three reactions. A leaves its forward exponent at the default 1 while C sets
  // 0.5. ACTIVECOMPSREV is given instead of derived, because the derived set would leave out D,
  // which is needed as the component that is neither active nor in the stoichiometry.
  json reaction = {{"REVERSIBLE", "Yes"},       {"REACTANTS", {"A"}},       {"PRODUCTS", {"B"}},
                   {"ACTIVECOMPS", {"A", "C"}}, {"EXPONENT", {{"C", 0.5}}}, {"ACTIVECOMPSREV", {"A", "B", "C", "D"}}};
  // The equilibrium copy stays unchanged here: what makes R3 an equilibrium reaction is its entry
  // in RXNCLS, which points to class 2, Equil.
  json userSpecified = reaction, equilibrium = reaction;
  userSpecified["REVPARAMCALC"] = "User-Specified";
  // The keys are phase and component. A is consumed with -1 and B produced with 1 in all three
  // reactions; C and D have no coefficients, so nothing is added to their forward part.
  json stoichiometry = {
      {"Vapor,A", {{"ACTIVERXN", {"R1", "R2", "R3"}}, {"COEF", {{"R1", -1}, {"R2", -1}, {"R3", -1}}}}},
      {"Vapor,B", {{"ACTIVERXN", {"R1", "R2", "R3"}}, {"COEF", {{"R1", 1}, {"R2", 1}, {"R3", 1}}}}}};
  QV_KORRXNCFG& cf = Configuration({{"RXNSET", {"R1", "R2", "R3"}},
                                    {"NCLS", 2},
                                    {"RXNLIST", {{"1", "R1"}, {"2", "R2"}, {"3", "R3"}}},
                                    {"ACTIVECLS", {{"1", "PowerLaw"}, {"2", "Equil"}}},
                                    {"RXNCLS", {{"R1,1", 1}, {"R2,1", 1}, {"R3,1", 2}}},
                                    {"RXNPARAM", {{"R1", reaction}, {"R2", userSpecified}, {"R3", equilibrium}}},
                                    {"CSTOICH", stoichiometry}});
  // ordinal is the number of the statement expected to have set the value. A and D both come out
  // as 0, so the value alone could not show that they went through different cases, 6 and 9.
  struct Row {
    const char* path;
    const char* value;
    int ordinal;
  };
  const Row rows[] = {
      {"RXNPARAM.R1.EXPONENTREV.A", "0", 6},    // reactant and active: -1 + 1
      {"RXNPARAM.R1.EXPONENTREV.B", "1", 7},    // product only
      {"RXNPARAM.R1.EXPONENTREV.C", "0.5", 8},  // active only
      {"RXNPARAM.R1.EXPONENTREV.D", "0", 9},    // neither
  };
  for (const Row& r : rows) {
    QV_VarParam& v = At(cf, r.path);
    EXPECT_STREQ(v.Value().ToText(), r.value) << r.path;
    // Each of the four cases has its own statement, so reordering or inserting statements in the
    // configuration shifts these numbers even when the values stay right.
    EXPECT_EQ(v.SourceOrdinal(), r.ordinal) << r.path;
    EXPECT_TRUE(v.IsFixed()) << r.path;
  }
  // User-specified reverse data and equilibrium reactions keep the element's
  // own zeros (its statement 20).
  for (const char* path : {"RXNPARAM.R2.EXPONENTREV.A", "RXNPARAM.R3.EXPONENTREV.A"}) {
    // The value 0 is also what the automatic R1 gets for A, from -1 + 1, so it is the ordinal that
    // shows the derivation left these two reactions alone.
    EXPECT_EQ(At(cf, path).SourceOrdinal(), 20) << path;
    EXPECT_EQ(At(cf, path).Real(), 0.0) << path;
  }
}

// A block that depends on a class the configuration copies in: the LHHW
// reaction gets its LHHW block and the GLHHW class its subclass block, with
// their defaults, once the tree settles, and nothing is reported on the way.
TEST_F(Structures, BlocksSeeTheClassesCopiedIn) {
  std::vector<std::string> failures;
  // The configuration is built inside the watched call, so faults raised while the tree first
  // settles are counted as well as those of the extra round.
  const FaultsSeen seen = Watch([&] {
    QV_KORRXNCFG& cf = Configuration({{"RXNSET", {"L", "G"}},
                                      {"NCLS", 2},
                                      {"RXNLIST", {{"1", "L"}, {"2", "G"}}},
                                      {"ACTIVECLS", {{"1", "LHHW"}, {"2", "GLHHW"}}},
                                      {"RXNCLS", {{"L,1", 1}, {"L,2", 1}, {"G,1", 2}, {"G,2", 1}}}});
    // Settled, a round more changes nothing and fails nowhere.
    try {
      // A failing round throws. It is caught and noted instead of leaving the lambda, so the value
      // checks below still run and the failure is asserted after the watch has ended.
      LastHost().Settle();
    } catch (const qvhost::HostError& e) {
      failures.push_back(e.what());
    }
    // The values depend on each other in a chain: the copied class LHHW opens the block, its
    // default NADSTERM of 1 gives ADSTERMSET {1}, and that set gives KADSCOEF its elements 1,1 to
    // 1,4. A chain cut short would leave a path missing or a default unset.
    ExpectValues(cf, {{"RXNPARAM.L.RXNCLASS", "LHHW"},
                      {"RXNPARAM.L.LHHW.1.NADSTERM", "1"},
                      {"RXNPARAM.L.LHHW.1.ADSTERMSET", "{1}"},
                      {"RXNPARAM.L.LHHW.1.KADSCOEF.1,2", "0", 1},
                      {"RXNPARAM.L.LHHW.1.AR", "-10", 1},
                      {"RXNPARAM.G.RXNCLASS", "GLHHW"},
                      {"CLSPARAM.2.GLHHW.1.NADSTERM", "1"},
                      {"CLSPARAM.2.GLHHW.1.KADSCOEF.1,4", "0", 1}});
    // Kinds must not mix: the GLHHW reaction has no LHHW block of its own, and the LHHW class has
    // no GLHHW subclass block.
    EXPECT_EQ(Elements(cf, "RXNPARAM.G.LHHW"), 0);
    EXPECT_EQ(Elements(cf, "CLSPARAM.1.GLHHW"), 0);
  });
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(seen.count, 0) << seen.text;
}

// A configuration that names what it does not hold fails its assignments,
// and so the case's setup, with the message that names the entry.
TEST_F(Structures, ConfigurationNamingWhatItLacksFails) {
  // A valid configuration that each row spoils in one place. It has to stay free of faults by
  // itself, which the end of the test confirms, or the rows would no longer show which change
  // caused the message.
  const json base = {{"RXNSET", {"R1", "R2"}},
                     {"NCLS", 1},
                     {"RXNLIST", {{"1", "R1"}, {"2", "R2"}}},
                     {"ACTIVECLS", {{"1", "PowerLaw"}}},
                     {"RXNCLS", {{"R1,1", 1}, {"R2,1", 1}}}};
  // REVPARAMCALC is left at its default Automatic, so the reverse exponents are derived and a
  // coefficient is needed for both A and B.
  const json reversible = {{"REVERSIBLE", "Yes"}, {"REACTANTS", {"A"}}, {"PRODUCTS", {"B"}}};
  // change is merged into the valid configuration; message is a part of the expected error, not
  // the whole of it.
  struct Row {
    json change;
    const char* message;
  };
  // Kinds are matched with case, so "Powerlaw" is refused. RXNCLS(R2, 1) of 3 fails because NCLS
  // is 1 and CLSSET holds just class 1. In the last row A lists R1 but B lists only R2, so the
  // reactant is found and the product B is the one reported.
  const std::vector<Row> rows = {
      {{{"RXNLIST", {{"2", "R9"}}}}, "RXNLIST(2) names reaction \"R9\", which is not in RXNSET of IRXNCFG"},
      {{{"RXNCLS", {{"R2,1", 3}}}}, "RXNCLS(R2, 1) is 3, which is not in CLSSET"},
      {{{"ACTIVECLS", {{"1", "Powerlaw"}}}}, "ACTIVECLS(1) is \"Powerlaw\", which is none of"},
      {{{"RXNPARAM", {{"R1", {{"REVERSIBLE", "Yes"}, {"REACTANTS", {"X"}}}}}}},
       "REACTANTS of reaction \"R1\" names component \"X\", which is not in the component list (A, B, C and D): "
       "name one of its components or take it out of REACTANTS"},
      {{{"RXNPARAM", {{"R1", reversible}}},
        {"CSTOICH", {{"Vapor,A", {{"ACTIVERXN", {"R1"}}}}, {"Vapor,B", {{"ACTIVERXN", {"R2"}}}}}}},
       "CSTOICH(Vapor, B) of IRXNCFG holds no coefficient of reaction \"R1\" (not in its ACTIVERXN)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.change.dump());
    json values = base;
    // A merge patch joins objects key by key, so changing RXNLIST entry 2 leaves entry 1 at R1.
    // Arrays are replaced as a whole. Starting from a fresh copy of base keeps the rows
    // independent.
    values.merge_patch(r.change);
    // The system is built here directly, because the test needs its Ok and Error after a setup
    // that is meant to fail.
    qvtest::ModelSystem s(qvtest::kCaseModel, ConfigurationCase("KORRXNBASECFGMODEL", {"A", "B", "C", "D"}, values),
                          qvtest::When::Later);
    EXPECT_FALSE(s.Ok());
    // Two parts are looked for: that the assignments of IRXNCFG are what failed, and that the text
    // names the offending entry.
    EXPECT_NE(s.Error().find("ExecuteAssignments of IRXNCFG failed"), std::string::npos) << s.Error();
    EXPECT_NE(s.Error().find(r.message), std::string::npos) << s.Error();
  }
  // A long list is named in part: the names the entry could take.
  json outside = base;
  outside.merge_patch({{"RXNPARAM", {{"R1", {{"REVERSIBLE", "Yes"}, {"PRODUCTS", {"X"}}}}}}});
  // With ten components the message lists eight and counts the rest, 10 - 8 = 2, whereas the list
  // of four above is written out in full.
  qvtest::ModelSystem many(
      qvtest::kCaseModel,
      ConfigurationCase("KORRXNBASECFGMODEL", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, outside),
      qvtest::When::Later);
  EXPECT_NE(many.Error().find("which is not in the component list (A, B, C, D, E, F, G, H and 2 more): name one of "
                              "its components or take it out of PRODUCTS"),
            std::string::npos)
      << many.Error();
  // The same configuration without the fault is quiet.
  long result = -1;
  QV_KORRXNCFG& quiet = Configuration(base);
  // The assignments are run once more under the watch. result starts at -1, so a 0 afterwards
  // proves that the call took place and reported success.
  const FaultsSeen seen = Watched([&] { result = quiet.ExecuteAssignments(0, 0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen.count, 0) << seen.text;
}

// Readers' lookups: what is there is found; what is not is null and named.
TEST_F(Structures, LookupsNameWhatIsMissing) {
  // R1 reversible with user-specified reverse data, R2 with derived ones.
  QV_KORRXNCFG& cf = Configuration(
      {{"RXNSET", {"R1", "R2"}},
       {"NCLS", 2},
       {"RXNLIST", {{"1", "R1"}}},
       {"ACTIVECLS", {{"1", "LHHW"}, {"2", "GLHHW"}}},
       {"RXNCLS", {{"R1,1", 1}}},
       {"RXNPARAM",
        {{"R1", {{"REVERSIBLE", "Yes"}, {"REVPARAMCALC", "User-Specified"}}}, {"R2", {{"REVERSIBLE", "Yes"}}}}},
       {"CSTOICH", {{"Vapor,A", {{"ACTIVERXN", {"R1"}}, {"COEF", {{"R1", -1}}}}}}}});
  // Says on whose behalf a lookup is made: the configuration and the name of the property that
  // asks. The name turns up in the messages, as in "IRXN names reaction"; the class 3 row below
  // leaves it out and expects a text without it.
  const qv::rxn::Asker who{cf, "IRXN"};
  // The successful lookups come first, so the faults counted later can be put down to the missing
  // entries and not to the configuration.
  FaultsSeen seen = Watched([&] {
    // Comparing addresses shows that the lookup returns the configuration's own element and not a
    // copy, so a reader sees later changes to it.
    EXPECT_EQ(qv::rxn::ReactionParameters(cf, "R1", who), &cf.RXNPARAM("R1"));
    EXPECT_NE(qv::rxn::ClassParameters(cf, 2, who), nullptr);
    EXPECT_NE(qv::rxn::SubclassParameters(cf, 2, 1, who), nullptr);
    QV_REALVARIABLE* coefficient = qv::rxn::Coefficient(cf, "Vapor", "A", "R1", who);
    // A null ends this lambda only, which protects the read below; the test itself continues with
    // the fault count.
    ASSERT_NE(coefficient, nullptr);
    EXPECT_EQ(coefficient->Real(), -1.0);
    // R2 is reversible with the default Automatic, so it holds DTEQ and KEQCOEF, and coefficient 4
    // is the last one there. R1 has user-specified reverse data and holds neither, which the rows
    // below rely on.
    EXPECT_NE(qv::rxn::TemperatureApproach(cf.RXNPARAM("R2"), who), nullptr);
    EXPECT_NE(qv::rxn::EquilibriumCoefficient(cf.RXNPARAM("R2"), 4, who), nullptr);
  });
  EXPECT_EQ(seen.count, 0) << seen.text;

  // The lookups return pointers to different types; const void* lets them share one table.
  struct Row {
    std::function<const void*()> lookup;
    const char* message;
  };
  // The lambdas refer to cf and who by reference, so both must outlive the table. Class 1 is LHHW
  // and therefore has no subclasses, while class 2 has just the default one, so subclass 2 is
  // missing. Both reactions keep the default phase Vapor, which is why Liquid is not active.
  const std::vector<Row> rows = {
      {[&] { return qv::rxn::ReactionParameters(cf, "R9", who); },
       "IRXNCFG: IRXN names reaction \"R9\", which is not in RXNSET of IRXNCFG"},
      {[&] { return qv::rxn::ClassParameters(cf, 3, qv::rxn::Asker{cf}); },
       "IRXNCFG: class 3 is not in CLSSET of IRXNCFG"},
      {[&] { return qv::rxn::SubclassParameters(cf, 1, 1, who); }, "class 1 of IRXNCFG is of kind \"LHHW\""},
      {[&] { return qv::rxn::SubclassParameters(cf, 2, 2, who); }, "class 2 of IRXNCFG has no subclass 2"},
      {[&] { return qv::rxn::Stoichiometry(cf, "Liquid", "A", who); },
       "IRXN names phase \"Liquid\", which is not in ACTIVEPHASE of IRXNCFG"},
      {[&] { return qv::rxn::Stoichiometry(cf, "Vapor", "X", who); },
       "IRXN names component \"X\", which is not in the component list of IRXNCFG"},
      {[&] { return qv::rxn::TemperatureApproach(cf.RXNPARAM("R1"), who); },
       "RXNPARAM(R1) holds no temperature approach DTEQ(1): its reverse data are user-specified"},
      {[&] { return qv::rxn::EquilibriumCoefficient(cf.RXNPARAM("R1"), 2, who); },
       "RXNPARAM(R1) holds no coefficient KEQCOEF(1, 2)"},
      {[&] { return qv::rxn::Coefficient(cf, "Vapor", "B", "R1", who); },
       "CSTOICH(Vapor, B) of IRXNCFG holds no coefficient of reaction \"R1\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    // A non-null marker that is never dereferenced. If the lookup did not run, found would keep it
    // and the null check would fail.
    const void* found = reinterpret_cast<const void*>(1);
    seen = Watched([&] { found = r.lookup(); });
    EXPECT_EQ(found, nullptr);
    // Exactly one fault is expected, so a lookup that builds on another must not report the same
    // missing entry a second time.
    EXPECT_EQ(seen.count, 1);
    EXPECT_NE(seen.text.find(r.message), std::string::npos) << seen.text;
  }
}

}  // namespace
}  // namespace rxncfgtest
