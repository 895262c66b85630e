// Water under any name the host resolves to it (its formula, its CAS number,
// in any letter case) is water to the free-water models, to the routines
// that form and price the free water, and to what qvhost says: a case that
// names it so gives what the case naming it WATER gives, to the last digit
// and word. A WATERID that names another component is still said.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvexp/Host.h"
#include "platform/routines/common/Components.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"

namespace water_names {

using nlohmann::json;

// `name` written as WATER wherever it stands as a word of its own (a key, a
// path's step, a word of a message), so that two runs compare as one.
std::string AsWater(const std::string& text, const std::string& name) {
  const auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(name, at)) != std::string::npos; at = found + name.size()) {
    const std::size_t end = found + name.size();
    const bool word = (found == 0 || !inWord(text[found - 1])) && (end == text.size() || !inWord(text[end]));
    out += text.substr(at, found - at) + (word ? "WATER" : name);
  }
  return out + text.substr(at);
}

// A case of `model` with water under `water` first in its components, and
// WATERID naming it so.
json WithWater(const char* model, const std::string& water, const std::vector<std::string>& others,
               const std::vector<double>& z, const json& set, const json& fix) {
  json c = {{"model", model}, {"globals", {{"WATERID", water}}}, {"set", set}, {"fix", fix}};
  c["components"] = json::array({water});
  c["fix"]["Z"][water] = z[0];
  for (std::size_t i = 0; i < others.size(); ++i) {
    c["components"].push_back(others[i]);
    c["fix"]["Z"][others[i]] = z[i + 1];
  }
  return c;
}

struct Form {
  const char* what;
  const char* model;
  std::vector<std::string> others;
  std::vector<double> z;
  json set, fix;
};

const json kRigorous = {{"PROPMODE", "Rigorous"}};
json Rigorous(const char* basis) { return {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", basis}}; }

// The forms that hold free water: the liquid split and both free-water
// flashes, rigorous and local, equation and procedure forms.
std::vector<Form> FreeWaterForms() {
  const std::vector<std::string> toluene = {"TOLUENE"}, alkanes = {"N-HEXANE", "N-HEPTANE"};
  const std::vector<double> z2 = {0.5, 0.5}, z3 = {0.5, 0.25, 0.25};
  const json tp25 = {{"T", 25.0}, {"P", 1.0}}, tp60 = {{"T", 60.0}, {"P", 1.0}};
  const json tv = {{"T", 60.0}, {"VF", 0.2}}, ph = {{"P", 1.0}, {"H", -0.15}};
  // clang-format off
  return {
      {"the liquid split",                      "PROPS_LWE",          toluene, z2, kRigorous,              tp25},
      {"the liquid split, local",               "PROPS_LWE",          toluene, z2, json::object(),         tp25},
      {"the liquid split, procedure form",      "PROPS_LWE",          toluene, z2, Rigorous("Procedure"),   tp25},
      {"the free-water flash",                  "PROPS_FLASH2W",      alkanes, z3, kRigorous,              tp60},
      {"the free-water flash, local",           "PROPS_FLASH2W",      alkanes, z3, json::object(),         tp60},
      {"the free-water flash, procedure form",  "PROPS_FLASH2W",      alkanes, z3, Rigorous("Procedure"),   tp60},
      {"the free-water flash at T and VF",      "PROPS_FLASH2W",      alkanes, z3, Rigorous("ProcedureTV"), tv},
      {"with entropies",                        "PROPS_FLASH2W_ENTR", alkanes, z3, kRigorous,              tp60},
      {"with entropies, at P and H",            "PROPS_FLASH2W_ENTR", alkanes, z3, kRigorous,              ph},
  };
  // clang-format on
}

// Written WATER, the liquid split and the free-water flash give the organic
// liquid beside free water (and no vapour at 60 C): the answers every other
// name is held to.
TEST(WaterNames, WrittenWaterTheSplitAndTheFlashSolve) {
  struct Expected {
    Form form;
    double lf1, lf2;
  };
  const std::vector<Form> forms = FreeWaterForms();
  for (const Expected& e : {Expected{forms.front(), 0.5012030, 0.4987970}, Expected{forms[3], 0.50043, 0.49957}}) {
    const Form& f = e.form;
    SCOPED_TRACE(f.what);
    const qvtest::ProgramRun run = qvtest::RunQvhost(WithWater(f.model, "WATER", f.others, f.z, f.set, f.fix), "water");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json v = json::parse(run.out)["variables"];
    EXPECT_NEAR(v["LF1"].get<double>(), e.lf1, 5e-6);
    EXPECT_NEAR(v["LF2"].get<double>(), e.lf2, 5e-6);
    if (v.contains("VF")) {
      EXPECT_EQ(v["VF"].get<double>(), 0.0);
    }
  }
}

// Every name of water, in every form that holds free water, gives what
// WATER gives: the same status, the same answer to the last digit, the same
// words, and no word that it is not water.
TEST(WaterNames, EveryNameOfWaterIsWater) {
  for (const Form& f : FreeWaterForms()) {
    const qvtest::ProgramRun written =
        qvtest::RunQvhost(WithWater(f.model, "WATER", f.others, f.z, f.set, f.fix), "water");
    ASSERT_EQ(written.status, 0) << f.what << ": " << written.err;
    for (const char* name : {"H2O", "7732-18-5", "h2o", "Water"}) {
      SCOPED_TRACE(std::string(f.what) + " with water as " + name);
      const qvtest::ProgramRun run = qvtest::RunQvhost(WithWater(f.model, name, f.others, f.z, f.set, f.fix), "water");
      EXPECT_EQ(run.status, written.status) << run.err;
      EXPECT_EQ(AsWater(run.out, name), written.out);
      EXPECT_EQ(AsWater(run.err, name), written.err);
      EXPECT_EQ(run.out.find("is not water"), std::string::npos) << run.out;
    }
  }
}

// A WATERID that names another component is said as before, whatever the
// list calls its water; the procedure forms name the water their routines
// decant by the list's name for it.
TEST(WaterNames, AWaterIdThatIsNotWaterIsSaid) {
  const std::vector<std::string> alkanes = {"N-HEXANE", "N-HEPTANE"};
  const std::vector<double> z3 = {0.5, 0.25, 0.25};
  const json tp60 = {{"T", 60.0}, {"P", 1.0}};
  const char* priced = "the free-water liquid holds it with water's properties (MWW and the water routines)";
  const char* decanted = "the procedure forms' flash routines form the free-water liquid from ";
  struct Said {
    Form form;
    const char* id;
    const char* words;
    bool namesWater = false;  // the words go on with the list's water
  };
  for (const char* water : {"WATER", "H2O"})
    for (const Said& s : {
             Said{{"the liquid split", "PROPS_LWE", {"TOLUENE"}, {0.5, 0.5}, kRigorous, {{"T", 25.0}, {"P", 1.0}}},
                  "TOLUENE",
                  "liquid 2 holds it with water's properties (MWW and the water routines)"},
             Said{{"the free-water flash", "PROPS_FLASH2W", alkanes, z3, kRigorous, tp60}, "N-HEXANE", priced},
             Said{{"its procedure form", "PROPS_FLASH2W", alkanes, z3, Rigorous("Procedure"), tp60},
                  "N-HEPTANE",
                  decanted,
                  true},
             Said{{"with entropies", "PROPS_FLASH2W_ENTR", alkanes, z3, Rigorous("Procedure"), tp60},
                  "N-HEXANE",
                  decanted,
                  true},
         }) {
      const Form& f = s.form;
      SCOPED_TRACE(std::string(f.what) + " beside " + water);
      json c = WithWater(f.model, water, f.others, f.z, f.set, f.fix);
      c["globals"]["WATERID"] = s.id;
      const qvtest::ProgramRun run = qvtest::RunQvhost(c, "water");
      std::string said = std::string("WATERID \"") + s.id + "\" is not water; " + s.words;
      if (s.namesWater) said += std::string(water) + " whatever WATERID names";
      EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
}

// The host's answer is the routines' own resolution: for every name, formula
// and CAS number of the data (and names the data do not hold), water exactly
// where the routines find water.
TEST(WaterNames, TheHostAnswersAsTheRoutinesResolve) {
  qvtest::Library();
  QV_Host& host = QV_Host::Instance();
  int waters = 0;
  for (const qvr::Component& c : qvr::Components())
    for (const std::string& name : {c.name, c.formula, c.cas}) {
      std::string lower = name;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (const std::string& written : {name, lower}) {
        const int species = qvr::FindComponent(written.c_str());
        if (species < 0) continue;
        const bool water = species == qvr::WaterIndex();
        waters += water ? 1 : 0;
        EXPECT_EQ(host.IsWater(written.c_str()), water ? QV_Water::kYes : QV_Water::kNo) << written;
      }
    }
  EXPECT_EQ(waters, 6);  // WATER, H2O and 7732-18-5, each as written and in lower case
  for (const char* unknown : {"", "STEAM", "H2O2", "HEAVY-WATER"})
    EXPECT_EQ(host.IsWater(unknown), QV_Water::kUnknown) << unknown;
  EXPECT_EQ(host.IsWater(nullptr), QV_Water::kUnknown);
}

}  // namespace water_names
