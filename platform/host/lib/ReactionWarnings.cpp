// The warnings of a solved reaction case: what the case left at a default
// that makes a rate or an equilibrium mean nothing.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/Case.h"

namespace qvhost {

namespace {

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

// A name as the host compares names: ASCII letters folded.
std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<std::string> ZeroRateWarnings(System& system) {
  system.Activate();
  // The rate constants and rates the solve gave, by reaction: K(r) and
  // RATE(r) anywhere in the tree. A reaction without K (held at
  // equilibrium) takes no PRE_EXP.
  std::map<std::string, double> constants, rates;
  TreeVisitor models;
  models.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (keys.size() < 2 || value.Kind() != QV_VT_REAL) return;
    const std::string array = Folded(keys[keys.size() - 2]);
    if (array == "rate") rates[Folded(keys.back())] = value.Real();
    if (array == "k") constants[Folded(keys.back())] = value.Real();
  };
  WalkTree(system.Top(), models);
  // The configuration's rate constants and coefficients that the case left
  // at their defaults (0): a rate constant of 0 makes the rate 0, and with
  // every coefficient 0 the reaction changes no species.
  std::vector<std::string> warnings;
  std::map<std::string, bool> coefficients;  // reaction -> some coefficient given or not 0
  std::vector<std::string> order;
  // What the configuration holds of each reaction under RXNPARAM(r), by its
  // folded name, in the order met.
  struct Reaction {
    std::string name, structure;
    double preExp = 0.0, actEnergy = 0.0;
    std::map<std::string, std::string> texts;  // folded parameter -> value
    int keqCoefficients = 0, exponents = 0;
    bool keqGiven = false;
  };
  std::map<std::string, Reaction> reactions;
  std::vector<std::string> reactionOrder;
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.StructureCount(); ++i) {
    const std::string structure = host.StructureName(i);
    TreeVisitor visitor;
    visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
      const std::size_t n = keys.size();
      // The reaction whose RXNPARAM(r) holds the value `depth` keys up.
      auto reactionAt = [&](std::size_t depth) -> Reaction* {
        if (n < depth || Folded(keys[n - depth]) != "rxnparam") return nullptr;
        const std::string& name = keys[n - depth + 1];
        auto made = reactions.emplace(Folded(name), Reaction());
        if (made.second) {
          made.first->second.name = name;
          made.first->second.structure = structure;
          reactionOrder.push_back(made.first->first);
        }
        return &made.first->second;
      };
      if (n >= 3 && value.Kind() == QV_VT_TEXT) {
        if (Reaction* r = reactionAt(3)) r->texts[Folded(keys.back())] = value.String() ? value.String() : "";
        return;
      }
      if (n < 3 || value.Kind() != QV_VT_REAL) return;
      const bool left = value.Source() != QV_SOURCE_USER && value.Real() == 0.0;
      const std::string name = Folded(keys.back());
      if (name == "pre_exp" && Folded(keys[n - 3]) == "rxnparam") {
        const std::string reaction = keys[n - 2];
        reactionAt(3)->preExp = value.Real();
        auto rate = rates.find(Folded(reaction));
        auto constant = constants.find(Folded(reaction));
        if (left && rate != rates.end() && rate->second == 0.0 && constant != constants.end() &&
            constant->second == 0.0)
          warnings.push_back("reaction " + reaction +
                             ": PRE_EXP was left at its default 0, so its rate constant and "
                             "its RATE are 0: fix " +
                             structure + ".RXNPARAM." + reaction + ".PRE_EXP");
      } else if (name == "act_energy") {
        if (Reaction* r = reactionAt(3)) r->actEnergy = value.Real();
      } else if (Folded(keys[n - 2]) == "coef" && n >= 4 && Folded(keys[n - 4]) == "cstoich") {
        const std::string reaction = keys.back();
        if (coefficients.emplace(reaction, !left).second)
          order.push_back(reaction);
        else
          coefficients[reaction] = coefficients[reaction] || !left;
      } else if (Folded(keys[n - 2]) == "keqcoef") {
        if (Reaction* r = reactionAt(4)) {
          ++r->keqCoefficients;
          r->keqGiven = r->keqGiven || value.Source() == QV_SOURCE_USER;
        }
      } else if (Folded(keys[n - 2]) == "exponent") {
        if (Reaction* r = reactionAt(4)) ++r->exponents;
      }
    };
    WalkTree(*host.StructureAt(i), visitor);
  }
  for (const std::string& reaction : order)
    if (!coefficients[reaction])
      warnings.push_back("reaction " + reaction + ": every coefficient CSTOICH(phase, component).COEF(" + reaction +
                         ") was left at its default 0, so it changes no species' rate (COMPRATE): fix them under "
                         "the configuration's \"fix\"");
  // Answers the defaults or the units made: a rate constant whose
  // exponential underflowed (an activation energy in kJ/mol where GJ/kmol is
  // meant), an equilibrium constant of 1 from a correlation with no
  // coefficients, a rate of zero order because no component drives it.
  for (const std::string& key : reactionOrder) {
    const Reaction& r = reactions[key];
    auto is = [&](const char* parameter, const char* text) {
      auto found = r.texts.find(parameter);
      return found != r.texts.end() && qvcompat::StrICmp(found->second.c_str(), text) == 0;
    };
    const std::string at = r.structure + ".RXNPARAM." + r.name;
    auto constant = constants.find(key);
    if (constant != constants.end() && std::fabs(constant->second) < DBL_MIN && r.preExp != 0.0 && r.actEnergy > 0.0) {
      auto rate = rates.find(key);
      const bool noRate = rate != rates.end() && rate->second == 0.0;
      warnings.push_back("reaction " + r.name + ": its rate constant K is " + Number(constant->second) +
                         (noRate ? " and its RATE 0" : "") + ", as exp(-ACT_ENERGY/(R T)) underflows at ACT_ENERGY " +
                         Number(r.actEnergy) + " GJ/kmol (activation energies are in GJ/kmol: " + Number(r.actEnergy) +
                         " kJ/mol is " + Number(r.actEnergy / 1000.0) + "): check " + at + ".ACT_ENERGY");
    }
    const bool ownConstant = (is("reversible", "Yes") && is("revparamcalc", "Automatic")) || is("rxnclass", "Equil");
    if (ownConstant && is("keqmethod", "Correlation") && r.keqCoefficients > 0 && !r.keqGiven)
      warnings.push_back("reaction " + r.name +
                         ": its equilibrium constant KEQ is 1, from the correlation with every coefficient KEQCOEF "
                         "left at its default 0: fix " +
                         at + ".KEQCOEF, or set KEQMETHOD \"Rigorous\"");
    const bool kinetic = is("rxnclass", "PowerLaw") || is("rxnclass", "LHHW") || is("rxnclass", "GLHHW");
    // Without a rate constant the order does not show.
    const bool rated = constant != constants.end() && constant->second != 0.0;
    if (kinetic && rated && r.exponents == 0)
      warnings.push_back("reaction " + r.name +
                         ": no EXPONENT was given, as ACTIVECOMPS names no component, so its rate is of zero order "
                         "(K alone): set " +
                         at + ".ACTIVECOMPS and fix their EXPONENT");
  }
  return warnings;
}

std::vector<std::string> ReactionStopCauses(System&) { return {}; }

}  // namespace qvhost
