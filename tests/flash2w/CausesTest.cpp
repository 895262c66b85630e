// Settings that cannot give a flash, and one that gives a wrong one, named by
// their cause for each flash family: the case as a user writes it, whether
// the structure is refused, and the words the message has to contain.

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../flash2/Cases.h"
#include "../flash3/Cases.h"
#include "Cases.h"

namespace flash2wtest {
namespace {

// The case with only `components` in its list: the values given for the
// others are left out.
json WithComponents(json c, const Names& components) {
  // The list is replaced first, then the values are cut to match it. Cutting water from K1 =
  // {97.0, 0.95, 0.36} leaves 0.95 and 0.36; nothing is rescaled, so a composition cut this way no
  // longer sums to 1.
  c["components"] = components;
  for (const char* section : {"fix", "guess"})
    for (auto& v : c[section].items())
      if (v.value().is_object())
        for (auto it = v.value().begin(); it != v.value().end();)
          it = std::find(components.begin(), components.end(), it.key()) == components.end() ? v.value().erase(it)
                                                                                             : std::next(it);
  return c;
}

// Puts the same names in both lists on purpose: a component cannot be non-condensible and
// non-volatile at once, and the overlap is what the model has to refuse.
Options Polymer(const Names& both) {
  Options o;
  o.polymer = true;
  o.noncondensibles = both;
  o.nonvolatiles = both;
  return o;
}

Options Basis(const char* basis) {
  Options o;
  o.basis = basis;
  return o;
}

TEST(FlashCauses, MessagesNameTheCause) {
  // One faulty setting and how it must show. A refused case must leave the system not Ok; one that
  // is not refused may still have to give a message, as the WATERID cases do.
  struct Cause {
    const char* model;
    std::function<json()> make;
    bool refused;
    std::vector<const char*> words;
    bool evaluated = false;  // the cause shows once the residuals are evaluated
  };
  // Changes only the water identifier, which goes under globals and not with the model's own
  // options. The rows capture this helper by reference, which holds because they are called inside
  // the loop, while it is still in scope.
  const auto waterId = [](const char* id) {
    json c = FlashCase("PROPS_FLASH2W", Options());
    c["globals"] = {{"WATERID", id}};
    return c;
  };
  const char* overlap = "is in both NONCONDENSIBLES and NONVOLATILES";
  const char* empty = "its component list is empty";
  for (const Cause& k : {
           Cause{"PROPS_FLASH2",
                 [] { return flash2test::FlashCase("PROPS_FLASH2", Polymer({"TOLUENE"})); },
                 true,
                 {"\"TOLUENE\"", overlap}},
           Cause{"PROPS_FLASH3",
                 [] { return flash3test::FlashCase("PROPS_FLASH3", Polymer({"BENZENE"})); },
                 true,
                 {"\"BENZENE\"", overlap}},
           Cause{"PROPS_FLASH2W_ENTR",
                 [] { return FlashCase("PROPS_FLASH2W_ENTR", Polymer({"TOLUENE"})); },
                 true,
                 {"\"TOLUENE\"", overlap}},
           Cause{"PROPS_FLASH2",
                 [] { return WithComponents(flash2test::FlashCase("PROPS_FLASH2", Options()), {}); },
                 true,
                 {empty}},
           Cause{"PROPS_FLASH3",
                 [] { return WithComponents(flash3test::FlashCase("PROPS_FLASH3", Basis("Procedure")), {}); },
                 true,
                 {empty}},
           Cause{"PROPS_FLASH2W",
                 [] { return WithComponents(FlashCase("PROPS_FLASH2W", Options()), {}); },
                 true,
                 {empty}},
           Cause{"PROPS_FLASH2W",
                 [] {
                   // Water goes from the list while the basis stays a procedure one. The message
                   // has to quote that basis, so the entropy case below uses another one to show
                   // that the text follows the setting.
                   return WithComponents(FlashCase("PROPS_FLASH2W", Basis("Procedure")), {"BENZENE", "TOLUENE"});
                 },
                 true,
                 {"the component list has no WATER", "FLASHBASIS \"Procedure\""}},
           Cause{"PROPS_FLASH2W_ENTR",
                 [] {
                   return WithComponents(FlashCase("PROPS_FLASH2W_ENTR", Basis("ProcedurePH")), {"BENZENE", "TOLUENE"});
                 },
                 true,
                 {"the component list has no WATER", "FLASHBASIS \"ProcedurePH\""}},
           Cause{"PROPS_FLASH2",
                 [] {
                   json c = flash2test::FlashCase("PROPS_FLASH2", Basis("ProcedurePH"));
                   // Far beyond any enthalpy the flash can reach, but an ordinary number when the
                   // structure is built, so the case is accepted and fails only on evaluation. The
                   // expected words stop at the opening bracket, which leaves the limits
                   // themselves unchecked.
                   c["fix"]["H"] = 1000.0;
                   return c;
                 },
                 false,
                 {"the enthalpy 1000 GJ/kmol is outside what the flash reaches at 1 bar within its components' data ("},
                 true},
           Cause{"PROPS_FLASH2W", [&] { return waterId("BENZENE"); }, false, {"WATERID \"BENZENE\" is not water"}},
           Cause{"PROPS_FLASH2W",
                 [&] {
                   json c = waterId("BENZENE");
                   // The same identifier under a procedure basis must give the longer message. The
                   // words of the case above are only its beginning and would match either one.
                   c["set"]["FLASHBASIS"] = "Procedure";
                   return c;
                 },
                 false,
                 {"WATERID \"BENZENE\" is not water; the procedure forms' flash routines form the free-water liquid "
                  "from WATER"}},
           Cause{"PROPS_FLASH2W", [&] { return waterId("water"); }, false, {}},
       }) {
    const json c = k.make();
    SCOPED_TRACE(std::string(k.model) + " " + c.dump());
    qvtest::ModelSystem s(k.model, c);
    EXPECT_EQ(s.Ok(), !k.refused) << s.Error();
    std::string evaluation;
    if (k.evaluated) {
      try {
        // Has to throw. If it returns, the failure is recorded and the loop goes on with an empty
        // text, so the word checks below fail as well.
        s.Residuals();
        ADD_FAILURE() << "evaluated without a failure";
      } catch (const std::exception& e) {
        evaluation = e.what();
      }
    }
    // The words are looked for in the exception's text for a cause found on evaluation, and in the
    // system's messages for the others.
    for (const char* word : k.words)
      EXPECT_TRUE(k.evaluated ? evaluation.find(word) != std::string::npos : s.HasMessage(word))
          << word << " in: " << s.Error() << evaluation;
    // Only the lower-case "water" case has no words: it must be accepted as water, so what is
    // checked is that the complaint is absent.
    if (k.words.empty()) {
      EXPECT_FALSE(s.HasMessage("is not water"));
    }
  }
}

}  // namespace
}  // namespace flash2wtest
