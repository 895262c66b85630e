// What the host says of a reaction case beyond its solve: the warnings of
// a set-up case (molar weights far from the property data, coefficients
// whose signs contradict their sides or that do not balance mass), those
// of a solved one (what the case left at a default that makes a rate or an
// equilibrium mean nothing) and the causes of a failed one that its stop
// does not name.
#include "qvhost/ReactionWarnings.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaseText.h"
#include "Components.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/Models.h"
#include "qvhost/Solver.h"

namespace qvhost {

using casetext::Folded;

namespace {

// What the configurations hold of each reaction under RXNPARAM(r), by its
// folded name, in the order met.
struct Reaction {
  std::string name, structure;
  double preExp = 0.0, actEnergy = 0.0;
  std::map<std::string, std::string> texts;  // folded parameter -> value
  std::vector<std::string> participants;     // REACTANTS, then PRODUCTS
  int keqCoefficients = 0, exponents = 0;
  bool keqGiven = false;

  bool Is(const char* parameter, const char* text) const {
    auto found = texts.find(parameter);
    return found != texts.end() && qvcompat::StrICmp(found->second.c_str(), text) == 0;
  }
  // Its RXNCLASS in the table of models; null where it names none.
  const ReactionClass* Class() const {
    auto found = texts.find("rxnclass");
    return found == texts.end() ? nullptr : FindReactionClass(found->second);
  }
  bool Kinetic() const { return Class() != nullptr && Class()->kinetic; }
  bool HeldAtEquilibrium() const { return Class() != nullptr && !Class()->kinetic; }
  std::string At() const { return structure + ".RXNPARAM." + name; }
  // KEQ is 1 whatever the temperature: the correlation with every
  // coefficient left at its default 0.
  bool KeqLeftAtOne() const { return Is("keqmethod", "Correlation") && keqCoefficients > 0 && !keqGiven; }
};

// A PRE_EXP met in a configuration, in walk order.
struct PreExp {
  std::string reaction, structure;
  bool left = false;  // at its default 0
};

struct Configurations {
  std::map<std::string, Reaction> reactions;
  std::vector<std::string> order;            // folded names, as met
  std::map<std::string, bool> coefficients;  // reaction -> some coefficient given or not 0
  std::vector<std::string> coefficientOrder;
  std::vector<PreExp> preExps;
};

Configurations ReadConfigurations() {
  Configurations out;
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
        auto made = out.reactions.emplace(Folded(name), Reaction());
        if (made.second) {
          made.first->second.name = name;
          made.first->second.structure = structure;
          out.order.push_back(made.first->first);
        }
        return &made.first->second;
      };
      if (n >= 3 && value.Kind() == QV_VT_TEXT) {
        if (Reaction* r = reactionAt(3)) r->texts[Folded(keys.back())] = value.String() ? value.String() : "";
        return;
      }
      if (n >= 3 && value.Kind() == QV_VT_STRSET) {
        const std::string name = Folded(keys.back());
        if (name != "reactants" && name != "products") return;
        if (Reaction* r = reactionAt(3))
          for (int k = 0; k < value.Value().SetSize(); ++k) r->participants.push_back(value.Value().String(k));
        return;
      }
      if (n < 3 || value.Kind() != QV_VT_REAL) return;
      const bool left = value.Source() != QV_SOURCE_USER && value.Real() == 0.0;
      const std::string name = Folded(keys.back());
      if (name == "pre_exp" && Folded(keys[n - 3]) == "rxnparam") {
        reactionAt(3)->preExp = value.Real();
        out.preExps.push_back({keys[n - 2], structure, left});
      } else if (name == "act_energy") {
        if (Reaction* r = reactionAt(3)) r->actEnergy = value.Real();
      } else if (Folded(keys[n - 2]) == "coef" && n >= 4 && Folded(keys[n - 4]) == "cstoich") {
        const std::string reaction = keys.back();
        if (out.coefficients.emplace(reaction, !left).second)
          out.coefficientOrder.push_back(reaction);
        else
          out.coefficients[reaction] = out.coefficients[reaction] || !left;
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
  return out;
}

// A path as the host prints it.
std::string Dotted(const std::vector<std::string>& keys, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count && k < keys.size(); ++k) out += (k == 0 ? "" : ".") + keys[k];
  return out;
}

// The rate constants and rates the solve gave, by reaction: K(r) and
// RATE(r) anywhere in the tree. A reaction without K (held at
// equilibrium) takes no PRE_EXP.
struct SolvedRates {
  std::map<std::string, double> constants, rates;
};

SolvedRates ReadSolvedRates(System& system) {
  SolvedRates solved;
  TreeVisitor models;
  models.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (keys.size() < 2 || value.Kind() != QV_VT_REAL) return;
    const std::string array = Folded(keys[keys.size() - 2]);
    if (array == "rate") solved.rates[Folded(keys.back())] = value.Real();
    if (array == "k") solved.constants[Folded(keys.back())] = value.Real();
  };
  WalkTree(system.Top(), models);
  return solved;
}

// The configuration's rate constants and coefficients that the case left
// at their defaults (0): a rate constant of 0 makes the rate 0, and with
// every coefficient 0 the reaction changes no species.
void LeftDefaultWarnings(Configurations& c, const SolvedRates& solved, std::vector<std::string>& warnings) {
  const std::map<std::string, double>& constants = solved.constants;
  const std::map<std::string, double>& rates = solved.rates;
  for (const PreExp& p : c.preExps) {
    auto rate = rates.find(Folded(p.reaction));
    auto constant = constants.find(Folded(p.reaction));
    if (p.left && rate != rates.end() && rate->second == 0.0 && constant != constants.end() && constant->second == 0.0)
      warnings.push_back("reaction " + p.reaction +
                         ": PRE_EXP was left at its default 0, so its rate constant and "
                         "its RATE are 0: fix " +
                         p.structure + ".RXNPARAM." + p.reaction + ".PRE_EXP");
  }
  for (const std::string& reaction : c.coefficientOrder)
    if (!c.coefficients[reaction])
      warnings.push_back("reaction " + reaction + ": every coefficient CSTOICH(phase, component).COEF(" + reaction +
                         ") was left at its default 0, so it changes no species' rate (COMPRATE): fix them under "
                         "the configuration's \"fix\"");
  // A reaction no CSTOICH(phase, component).ACTIVERXN names has no
  // coefficient at all: as with every one left at 0, it changes nothing.
  std::set<std::string> stated;
  for (const std::string& reaction : c.coefficientOrder) stated.insert(Folded(reaction));
  for (const std::string& key : c.order)
    if (stated.count(key) == 0) {
      const std::string& reaction = c.reactions[key].name;
      warnings.push_back("reaction " + reaction +
                         ": no CSTOICH(phase, component) lists it in ACTIVERXN, so it has "
                         "no coefficient COEF(" +
                         reaction +
                         ") and changes no species' rate (COMPRATE): list it "
                         "under the configuration's \"set\" and fix its coefficients under its \"fix\"");
    }
}

// Answers the defaults or the units made: a rate constant whose
// exponential underflowed (an activation energy in kJ/mol where GJ/kmol is
// meant), an equilibrium constant of 1 from a correlation with no
// coefficients, a rate of zero order because no component drives it.
void AnswerWarnings(const Reaction& r, const std::string& key, const SolvedRates& solved,
                    std::vector<std::string>& warnings) {
  const std::map<std::string, double>& constants = solved.constants;
  const std::map<std::string, double>& rates = solved.rates;
  const std::string at = r.At();
  auto constant = constants.find(key);
  if (constant != constants.end() && std::fabs(constant->second) < DBL_MIN && r.preExp != 0.0 && r.actEnergy > 0.0) {
    auto rate = rates.find(key);
    const bool noRate = rate != rates.end() && rate->second == 0.0;
    warnings.push_back("reaction " + r.name + ": its rate constant K is " + Exact(constant->second) +
                       (noRate ? " and its RATE 0" : "") + ", as exp(-ACT_ENERGY/(R T)) underflows at ACT_ENERGY " +
                       Exact(r.actEnergy) + " GJ/kmol (activation energies are in GJ/kmol: " + Exact(r.actEnergy) +
                       " kJ/mol is " + Exact(r.actEnergy / 1000.0) + "): check " + at + ".ACT_ENERGY");
  }
  const bool ownConstant = (r.Is("reversible", "Yes") && r.Is("revparamcalc", "Automatic")) || r.HeldAtEquilibrium();
  if (ownConstant && r.KeqLeftAtOne())
    warnings.push_back("reaction " + r.name +
                       ": its equilibrium constant KEQ is 1, from the correlation with every coefficient KEQCOEF "
                       "left at its default 0: fix " +
                       at + ".KEQCOEF, or set KEQMETHOD \"Rigorous\"");
  const bool kinetic = r.Kinetic();
  // Without a rate constant the order does not show.
  const bool rated = constant != constants.end() && constant->second != 0.0;
  if (kinetic && rated && r.exponents == 0)
    warnings.push_back("reaction " + r.name +
                       ": no EXPONENT was given, as ACTIVECOMPS names no component, so its rate is of zero order "
                       "(K alone): set " +
                       at + ".ACTIVECOMPS and fix their EXPONENT");
}

}  // namespace

std::vector<std::string> ZeroRateWarnings(System& system) {
  system.Activate();
  const SolvedRates solved = ReadSolvedRates(system);
  Configurations c = ReadConfigurations();
  std::vector<std::string> warnings;
  LeftDefaultWarnings(c, solved, warnings);
  for (const std::string& key : c.order) AnswerWarnings(c.reactions[key], key, solved, warnings);
  return warnings;
}

namespace {

// An MWS off the property data's molecular weight by more than this share
// is no rounding of it (hydrogen's 2.016 typed as 2 is 0.8% off).
const double kFarMolarWeight = 0.02;
// The property data's molecular weights are sums of atomic weights to
// 0.001 kg/kmol, so a reaction that keeps its atoms sums to 0 by them. Past
// this (kg per kmol of reaction) it does not, at any size: a participant
// left out or a coefficient one off is a molecule's weight, hydrogen's
// 2.016 the least; coefficients typed to three decimals stay within it (a
// third of oxygen's 32 as 0.333 is 0.011 off).
const double kDataUnbalanced = 0.1;
// Where the data lack a participant, a reaction's Σ COEF · MWS beyond this
// share of the mass it turns over (half of Σ |COEF| · MWS) is no rounding
// of the molar weights as typed (28, 2 and 32.04 for CO, H2 and methanol
// are 0.13% off); a participant left out or a coefficient one off is
// (hydrogen's alone is 0.7% of a turnover of 300 kg/kmol).
const double kUnbalanced = 5e-3;

// A coefficient as a message shows it: with its sign.
std::string Signed(double x) { return (x > 0 ? "+" : "") + Exact(x); }

// The elements of the array `name` of `owner` (none where it has no such
// array), each with its key.
template <typename F>
void EachElement(QV_Containable* owner, const char* name, const F& f) {
  QV_Containable* found = owner != nullptr ? FindChild(*owner, name) : nullptr;
  auto* array = dynamic_cast<QV_Matrix*>(found);
  const int n = array != nullptr ? array->ElementCount() : 0;
  for (int i = 0; i < n; ++i)
    if (QV_Type* element = array->ElementAt(i)) f(*element, ElementKey(*element));
}

bool Among(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (qvcompat::StrICmp(n.c_str(), name.c_str()) == 0) return true;
  return false;
}

// A reaction as its configuration states it: its coefficients by element
// ("Vapor,CARBON-MONOXIDE"), its REACTANTS and PRODUCTS.
struct Stoichiometry {
  std::string name;
  std::vector<std::pair<std::string, double>> coefficients;  // component, COEF
  std::vector<std::string> reactants, products;
};

// A configuration model's molar weights MWS that the case gave.
struct MolarWeights {
  std::string path;                                             // "IRXNCFGMODEL.1.MWS"
  std::map<std::string, std::pair<std::string, double>> given;  // folded component -> as keyed, MWS
};

// The molar weights MWS the case gave, by configuration model.
std::vector<MolarWeights> GivenMolarWeights(System& system) {
  std::vector<MolarWeights> weights;
  EachElement(&system.Top(), "IRXNCFGMODEL", [&](QV_Type& model, const std::string& index) {
    MolarWeights w{"IRXNCFGMODEL." + index + ".MWS", {}};
    EachElement(&model, "MWS", [&](QV_Type& element, const std::string& component) {
      auto* value = dynamic_cast<QV_VarParam*>(&element);
      if (value != nullptr && value->Kind() == QV_VT_REAL && value->Source() == QV_SOURCE_USER)
        w.given[Folded(component)] = {component, value->Real()};
    });
    if (!w.given.empty()) weights.push_back(std::move(w));
  });
  return weights;
}

// Each reaction's coefficients, in the order met, with the REACTANTS and
// PRODUCTS of the reactions that have coefficients.
std::vector<Stoichiometry> ReadStoichiometry() {
  std::vector<Stoichiometry> reactions;
  std::map<std::string, std::size_t> at;  // folded name -> its place in reactions
  auto reaction = [&](const std::string& name) -> Stoichiometry& {
    auto made = at.emplace(Folded(name), reactions.size());
    if (made.second) reactions.push_back({name, {}, {}, {}});
    return reactions[made.first->second];
  };
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.StructureCount(); ++i) {
    QV_ModelType* structure = host.StructureAt(i);
    EachElement(structure, "CSTOICH", [&](QV_Type& element, const std::string& key) {
      const std::size_t comma = key.find(',');
      const std::string component = comma == std::string::npos ? key : key.substr(comma + 1);
      EachElement(&element, "COEF", [&](QV_Type& coefficient, const std::string& name) {
        auto* value = dynamic_cast<QV_VarParam*>(&coefficient);
        if (value != nullptr && value->Kind() == QV_VT_REAL && value->Real() != 0.0)
          reaction(name).coefficients.emplace_back(component, value->Real());
      });
    });
    EachElement(structure, "RXNPARAM", [&](QV_Type& parameters, const std::string& name) {
      if (at.count(Folded(name)) == 0) return;
      Stoichiometry& r = reaction(name);
      for (const char* side : {"REACTANTS", "PRODUCTS"}) {
        auto* set = dynamic_cast<QV_VarParam*>(FindChild(parameters, side));
        if (set == nullptr || set->Kind() != QV_VT_STRSET) continue;
        for (int k = 0; k < set->Value().SetSize(); ++k)
          (side[0] == 'R' ? r.reactants : r.products).push_back(set->Value().String(k));
      }
    });
  }
  return reactions;
}

// Molar weights far from the data's: another unit (kg/mol) or another
// component's. Marks each in far (path.component), which the mass balance
// leaves out.
void FarMolarWeightWarnings(const std::vector<MolarWeights>& weights, std::map<std::string, bool>& far,
                            std::vector<std::string>& warnings) {
  for (const MolarWeights& w : weights)
    for (const auto& item : w.given) {
      const int known = qvr::FindComponent(item.first.c_str());
      if (known < 0) continue;
      const double data = qvr::Components()[static_cast<std::size_t>(known)].mw, mws = item.second.second;
      if (std::fabs(mws - data) <= kFarMolarWeight * data) continue;
      far[w.path + "." + item.first] = true;
      const std::string place = w.path + "." + item.second.first;
      const bool perMol = std::fabs(1000.0 * mws - data) <= kFarMolarWeight * data;
      warnings.push_back("component " + item.second.first + ": its molar weight " + place + " is " + Exact(mws) +
                         ", far from the " + Exact(data) + " kg/kmol of the property data" +
                         (perMol ? ", as if given in kg/mol (molar weights are in kg/kmol)" : "") + ": fix " + place +
                         " at " + Exact(data));
    }
}

// A coefficient's sign says which side a component is on; one on both
// sides (a catalyst that the reaction makes, say) may take either.
void SignWarning(const Stoichiometry& r, std::vector<std::string>& warnings) {
  std::vector<std::string> contradicted;
  for (const auto& k : r.coefficients) {
    const bool reactant = Among(r.reactants, k.first), product = Among(r.products, k.first);
    if (reactant == product) continue;
    if ((reactant && k.second > 0.0) || (product && k.second < 0.0))
      contradicted.push_back(k.first + " (" + Signed(k.second) + (reactant ? ", a reactant)" : ", a product)"));
  }
  if (!contradicted.empty())
    warnings.push_back("reaction " + r.name + ": the sign of its COEF contradicts its REACTANTS and PRODUCTS for " +
                       NameSome(contradicted, contradicted.size()) +
                       ": a reactant's coefficient is negative, a product's positive; check its "
                       "CSTOICH(phase, component).COEF(" +
                       r.name + ")");
}

std::string UnbalancedText(const Stoichiometry& r, const std::string& weights, double sum) {
  return "reaction " + r.name + ": its coefficients do not balance mass: the sum of COEF times " + weights + " is " +
         Exact(sum) + " kg per kmol of reaction, not 0 (it " + (sum < 0.0 ? "loses " : "makes ") +
         Exact(std::fabs(sum)) + " kg per kmol): check its CSTOICH(phase, component).COEF(" + r.name + ")";
}

// Σ COEF · the property data's molecular weight over the participants;
// false where the data lack one.
bool DataMassSum(const Stoichiometry& r, double* sum) {
  *sum = 0.0;
  for (const auto& k : r.coefficients) {
    const int known = qvr::FindComponent(k.first.c_str());
    if (known < 0) return false;
    *sum += k.second * qvr::Components()[static_cast<std::size_t>(known)].mw;
  }
  return true;
}

// A reaction's mass balance, for each configuration model that gave every
// participant's molar weight: by the property data's molecular weights
// where the data hold every participant (whatever the case typed), else by
// the molar weights given (none of them far from the data).
void MassBalanceWarnings(const Stoichiometry& r, const std::vector<MolarWeights>& weights,
                         const std::map<std::string, bool>& far, std::vector<std::string>& warnings) {
  double data = 0.0;
  const bool known = DataMassSum(r, &data);
  for (const MolarWeights& w : weights) {
    double sum = 0.0, turnover = 0.0;
    bool complete = true;
    for (const auto& k : r.coefficients) {
      const std::string component = Folded(k.first);
      auto mws = w.given.find(component);
      if (mws == w.given.end() || (!known && far.count(w.path + "." + component) != 0)) {
        complete = false;
        break;
      }
      sum += k.second * mws->second.second;
      turnover += 0.5 * std::fabs(k.second) * mws->second.second;
    }
    if (!complete) continue;
    if (known) {
      // One warning for the reaction: the data are the same for every model.
      if (std::fabs(data) > kDataUnbalanced)
        warnings.push_back(UnbalancedText(r, "the molecular weights of the property data", data));
      return;
    }
    if (std::fabs(sum) > kUnbalanced * turnover) warnings.push_back(UnbalancedText(r, w.path, sum));
  }
}

}  // namespace

// The configurations and the molar weights are reached by their names, not
// by walking every value: a case of thousands of reactions pays for its
// coefficients alone.
std::vector<std::string> ReactionBalanceWarnings(System& system) {
  system.Activate();
  const std::vector<MolarWeights> weights = GivenMolarWeights(system);
  const std::vector<Stoichiometry> reactions = ReadStoichiometry();
  std::vector<std::string> warnings;
  std::map<std::string, bool> far;  // path.component -> far from the data
  FarMolarWeightWarnings(weights, far, warnings);
  for (const Stoichiometry& r : reactions) {
    SignWarning(r, warnings);
    MassBalanceWarnings(r, weights, far, warnings);
  }
  return warnings;
}

namespace {

// The unknowns that some maximum matching of equations to unknowns leaves
// without an equation: those reached from an unmatched unknown by
// alternating paths (an equation it appears in, the unknown matched to
// that equation, and on). Empty where the pattern is structurally regular.
std::vector<char> Undetermined(const System& system) {
  const int m = system.Equations(), n = system.Unknowns();
  const std::vector<int>& rows = system.Rows();
  const std::vector<int>& cols = system.Cols();
  std::vector<std::vector<int>> columnsOfRow(static_cast<std::size_t>(m)), rowsOfColumn(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < rows.size() && k < cols.size(); ++k) {
    if (cols[k] < 0 || cols[k] >= n || rows[k] < 0 || rows[k] >= m) continue;
    columnsOfRow[static_cast<std::size_t>(rows[k])].push_back(cols[k]);
    rowsOfColumn[static_cast<std::size_t>(cols[k])].push_back(rows[k]);
  }
  const std::vector<int> rowOfColumn = MatchColumns(columnsOfRow, n);
  std::vector<int> columnOfRow(static_cast<std::size_t>(m), -1);
  for (int j = 0; j < n; ++j)
    if (rowOfColumn[static_cast<std::size_t>(j)] >= 0)
      columnOfRow[static_cast<std::size_t>(rowOfColumn[static_cast<std::size_t>(j)])] = j;
  std::vector<char> loose(static_cast<std::size_t>(n), 0);
  std::deque<int> queue;
  for (int j = 0; j < n; ++j)
    if (rowOfColumn[static_cast<std::size_t>(j)] < 0) {
      loose[static_cast<std::size_t>(j)] = 1;
      queue.push_back(j);
    }
  while (!queue.empty()) {
    const int j = queue.front();
    queue.pop_front();
    for (int row : rowsOfColumn[static_cast<std::size_t>(j)]) {
      const int next = columnOfRow[static_cast<std::size_t>(row)];
      if (next >= 0 && !loose[static_cast<std::size_t>(next)]) {
        loose[static_cast<std::size_t>(next)] = 1;
        queue.push_back(next);
      }
    }
  }
  return loose;
}

// What the model tree holds of each reaction: its RATE element, the
// reaction model's T and compositions, and the configuration models'
// switches that turn it off.
struct ModelTree {
  struct Rate {
    QV_VarParam* value = nullptr;
    std::string path, model;  // RATE(r) and the model that holds it
  };
  std::map<std::string, Rate> rates;
  std::map<std::string, QV_VarParam*> fixed;  // fixed variables of the tree by path
  std::map<std::string, bool> off;
};

ModelTree ReadModelTree(System& system) {
  ModelTree tree;
  TreeVisitor models;
  models.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    const std::size_t n = keys.size();
    if (n < 2) return;
    const std::string array = Folded(keys[n - 2]);
    if (value.Kind() == QV_VT_TEXT) {
      if (array == "rxnstatus" && value.String() != nullptr && qvcompat::StrICmp(value.String(), "Off") == 0)
        tree.off[Folded(keys.back())] = true;
      return;
    }
    if (value.Kind() != QV_VT_REAL) return;
    if (value.IsFixed()) tree.fixed[Folded(Dotted(keys, n))] = &value;
    if (array == "rate") tree.rates[Folded(keys.back())] = {&value, Dotted(keys, n), Dotted(keys, n - 2)};
  };
  WalkTree(system.Top(), models);
  return tree;
}

// The reactions whose stop causes are told in full.
constexpr std::size_t kCausesShown = 6;

// What to free in place of the RATE an equilibrium leaves loose: its
// model's T, which the equilibrium then gives, where the case fixes it
// (with KEQ of 1 only once KEQCOEF is fixed, for a KEQ of 1 does not
// depend on T). A participant's fraction freed in its place does not
// solve: the equilibrium reads the logarithm of its concentration
// DRVFORCE(i).CONC, which a start of the fraction does not reach, and
// the solve stops held at 0 even from its answer.
std::string FreeAdvice(const std::string& prefix, bool keqOne, const std::map<std::string, QV_VarParam*>& fixed) {
  if (fixed.count(Folded(prefix + "T")) == 0) return "free a variable of the state its equilibrium reads";
  return "free " + prefix + "T" + (keqOne ? " once its KEQCOEF are fixed (above)" : "");
}

// An equilibrium states how the state must stand, not what the rate is:
// with that state fixed, its RATE is left to no equation.
void UnheldRateCause(const Reaction& r, const std::string& key, bool keqOne, const ModelTree& tree,
                     const std::vector<char>& loose, std::vector<ReactionStopCause>& causes) {
  auto rate = tree.rates.find(key);
  if (rate == tree.rates.end()) return;
  const int column = rate->second.value->Column();
  if (column < 0 || static_cast<std::size_t>(column) >= loose.size() || !loose[static_cast<std::size_t>(column)])
    return;
  const std::string& model = rate->second.model;
  const std::string prefix = model.empty() ? "" : model + ".";
  const std::string what = FreeAdvice(prefix, keqOne, tree.fixed);
  ReactionStopCause cause;
  cause.text = "reaction " + r.name + " is held at equilibrium (RXNCLASS \"" + r.Class()->name +
               "\"): its equation ties the state of its phase, not its "
               "rate, and with that state fixed no equation is left for " +
               rate->second.path + ": fix " + rate->second.path + " and " + what + ", which the equilibrium then gives";
  // A swap the user can make as it stands: not while KEQ waits on its
  // coefficients, and only where there is a T to free.
  if (!keqOne && tree.fixed.count(Folded(prefix + "T")) != 0) {
    cause.rate = rate->second.path;
    cause.freed = prefix + "T";
  }
  causes.push_back(std::move(cause));
}

// An irreversible reaction runs forward only: its rate law gives no
// negative rate, so a case that fixes one below 0 asks the state for what
// it cannot give, whatever the stop then names.
void NegativeRateCause(const Reaction& r, const std::string& key, const ModelTree& tree,
                       std::vector<ReactionStopCause>& causes) {
  if (r.HeldAtEquilibrium() || !r.Is("reversible", "No")) return;
  auto rate = tree.rates.find(key);
  if (rate == tree.rates.end() || !rate->second.value->IsFixed() || !(rate->second.value->Real() < 0.0)) return;
  causes.push_back({"reaction " + r.name + " is irreversible (REVERSIBLE \"No\"): its rate never lies below 0, and " +
                        rate->second.path + " is fixed at " + Exact(rate->second.value->Real()) +
                        ": fix it at 0 or above, " +
                        "or make the reaction reversible (REVERSIBLE \"Yes\") to run it backwards",
                    "", ""});
}

}  // namespace

std::vector<ReactionStopCause> ReactionStopCauseValues(System& system) {
  system.Activate();
  Configurations c = ReadConfigurations();
  const ModelTree tree = ReadModelTree(system);

  const std::vector<char> loose = system.Built() ? Undetermined(system) : std::vector<char>();
  std::vector<ReactionStopCause> causes;
  std::vector<std::string> more;
  for (const std::string& key : c.order) {
    const Reaction& r = c.reactions[key];
    if (r.Is("status", "Off") || tree.off.count(key) != 0) continue;
    if (!r.HeldAtEquilibrium()) {
      if (causes.size() < kCausesShown) NegativeRateCause(r, key, tree, causes);
      continue;
    }
    // A few reactions' causes say what to do; a chain of thousands alike
    // names the rest, not thousands of paragraphs.
    if (causes.size() >= kCausesShown) {
      more.push_back(r.name);
      continue;
    }
    const bool keqOne = r.KeqLeftAtOne();
    if (keqOne)
      causes.push_back({"reaction " + r.name +
                            ": its equilibrium constant KEQ is 1, from the correlation with every coefficient KEQCOEF "
                            "left at its default 0, so its equilibrium does not depend on the temperature: fix " +
                            r.At() + ".KEQCOEF, or set KEQMETHOD \"Rigorous\"",
                        "", ""});
    UnheldRateCause(r, key, keqOne, tree, loose, causes);
  }
  if (!more.empty())
    causes.push_back({"and alike for " + std::to_string(more.size()) + " more equilibrium reaction" +
                          (more.size() == 1 ? "" : "s") + " (" + NameSome(more, 8) + ")",
                      "", ""});
  return causes;
}

std::vector<std::string> ReactionStopCauses(System& system) {
  std::vector<std::string> texts;
  for (ReactionStopCause& cause : ReactionStopCauseValues(system)) texts.push_back(std::move(cause.text));
  return texts;
}

}  // namespace qvhost
