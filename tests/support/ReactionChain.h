// A chain of N reactions as qvhost reads it, for tests and benchmarks that
// need a reaction case of any size: each irreversible power-law reaction
// turns one of ten components into the next (as much of it as keeps the
// mass) on the vapour's molarity.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qvtest {

constexpr int kChainComponents = 10;

// The chain's i-th component: names the routines know, for a case qvhost
// runs, or C1..C10 for a model tree of a benchmark's own.
inline std::string ChainComponent(int i, bool known = true) {
  static const char* const names[kChainComponents] = {"WATER",   "METHANOL", "ETHANOL",  "1-BUTANOL", "ACETONE",
                                                      "BENZENE", "TOLUENE",  "N-HEXANE", "N-HEPTANE", "METHANE"};
  return known ? names[i % kChainComponents] : "C" + std::to_string(i % kChainComponents + 1);
}
inline std::string ChainReaction(int r) { return "R" + std::to_string(r + 1); }
// The molecular weights of the routines' data for the chain's components,
// which its MWS give: a case's molar weights far from them draw a warning.
inline double ChainMolarWeight(int i) {
  static const double mws[kChainComponents] = {18.015, 32.042, 46.069, 74.123,  58.08,
                                               78.114, 92.141, 86.178, 100.205, 16.043};
  return mws[i % kChainComponents];
}

// The case: the configuration under "structures", the container's reaction
// and configuration models chosen, the vapour's state fixed.
inline nlohmann::json ReactionChainCase(int reactions, bool known = true) {
  using nlohmann::json;
  auto component = [known](int i) { return ChainComponent(i, known); };
  std::vector<std::string> components, names;
  json z = json::object(), mws = json::object();
  for (int j = 0; j < kChainComponents; ++j) {
    components.push_back(component(j));
    z["Vapor," + component(j)] = 1.0 / kChainComponents;
    mws[component(j)] = ChainMolarWeight(j);
  }
  json set = {{"NCLS", 1},
              {"NCONCTYPE", 1},
              {"ACTIVECLS", {{"1", "PowerLaw"}}},
              {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
              {"CLSCONCTYPE", {{"1", 1}}}};
  json fix = json::object();
  for (int r = 0; r < reactions; ++r) {
    const std::string name = ChainReaction(r);
    names.push_back(name);
    set["RXNLIST"][std::to_string(r + 1)] = name;
    set["RXNCLS"][name + ",1"] = 1;
    set["RXNCLS"][name + ",2"] = 1;
    set["RXNCONCTYPE"][name] = 1;
    set["RXNPARAM"][name] = {
        {"ACTIVECOMPS", {component(r)}}, {"REACTANTS", {component(r)}}, {"PRODUCTS", {component(r + 1)}}};
    fix["RXNPARAM"][name] = {{"PRE_EXP", 1.0 + 0.01 * r}, {"ACT_ENERGY", 0.01}};
    fix["CSTOICH"]["Vapor," + component(r)]["COEF"][name] = -1.0;
    // As much product as balances the reactant's mass.
    fix["CSTOICH"]["Vapor," + component(r + 1)]["COEF"][name] = ChainMolarWeight(r) / ChainMolarWeight(r + 1);
  }
  set["RXNSET"] = names;
  for (int j = 0; j < kChainComponents; ++j) {
    json taking = json::array();
    for (int r = 0; r < reactions; ++r)
      if (r % kChainComponents == j || (r + 1) % kChainComponents == j) taking.push_back(ChainReaction(r));
    set["CSTOICH"]["Vapor," + component(j)]["ACTIVERXN"] = taking;
  }
  return {
      {"model", "KORRXNCONTAINER"},
      {"components", components},
      {"structures", {{"IRXNCFG", {{"class", "KORRXNCFG"}, {"set", set}, {"fix", fix}}}}},
      {"choose", {{"IRXNMODEL", "KORRXNMODEL"}, {"IRXNCFGMODEL", "KORRXNCFGMODEL"}}},
      {"set", {{"IMAXCFGS", 1}, {"IRXNMODEL.ICFG", 1}}},
      {"fix",
       {{"IRXNMODEL", {{"T", 150.0}, {"P", 5.0}, {"Z", z}, {"RHO", {{"Vapor", 0.5}}}, {"HOLDUP", {{"Vapor", 1.0}}}}},
        {"IRXNCFGMODEL", {{"1", {{"MWS", mws}}}}}}}};
}

// The chain's reactions made reversible, each with an equilibrium constant
// of 2 from the correlation (ln K = KEQCOEF(1, 1)).
inline void MakeChainReversible(nlohmann::json& chain) {
  for (auto& reaction : chain["structures"]["IRXNCFG"]["set"]["RXNPARAM"].items()) {
    reaction.value()["REVERSIBLE"] = "Yes";
    chain["structures"]["IRXNCFG"]["fix"]["RXNPARAM"][reaction.key()]["KEQCOEF"] = {{"1,1", 0.6931471805599453}};
  }
}

// The chain under another kinetic class ("LHHW", "GLHHW"), reversible or not.
inline nlohmann::json RateLawChainCase(int reactions, const std::string& rateLaw, bool reversible) {
  nlohmann::json chain = ReactionChainCase(reactions);
  chain["structures"]["IRXNCFG"]["set"]["ACTIVECLS"]["1"] = rateLaw;
  if (reversible) MakeChainReversible(chain);
  return chain;
}

// The README's reaction, CO + 2 H2 -> CH3OH in the vapour, N times over its
// three components (reaction r's PRE_EXP 0.5 (1 + r/1000)), each species'
// ACTIVERXN listing every reaction: each species' net rate is a row over
// every reaction's rate. At the README's state, reaction r's rate is
// 0.0158301 (1 + r/1000) kmol/hr/m3.
inline nlohmann::json SharedReactionCase(int reactions) {
  using nlohmann::json;
  json c = ReactionChainCase(reactions);
  const std::vector<std::string> components = {"CARBON-MONOXIDE", "HYDROGEN", "METHANOL"};
  const double coefficients[] = {-1.0, -2.0, 1.0};
  c["components"] = components;
  json& set = c["structures"]["IRXNCFG"]["set"];
  json& fix = c["structures"]["IRXNCFG"]["fix"];
  set["CSTOICH"] = json::object();
  fix["CSTOICH"] = json::object();
  std::vector<std::string> names;
  for (int r = 0; r < reactions; ++r) {
    const std::string name = ChainReaction(r);
    names.push_back(name);
    set["RXNPARAM"][name] = {{"ACTIVECOMPS", {components[0], components[1]}},
                             {"REACTANTS", {components[0], components[1]}},
                             {"PRODUCTS", {components[2]}}};
    fix["RXNPARAM"][name] = {{"PRE_EXP", 0.5 * (1.0 + 0.001 * r)},
                             {"ACT_ENERGY", 0.05},
                             {"EXPONENT", {{components[0], 1.0}, {components[1], 2.0}}}};
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string species = "Vapor," + components[i];
    set["CSTOICH"][species]["ACTIVERXN"] = names;
    for (const std::string& name : names) fix["CSTOICH"][species]["COEF"][name] = coefficients[i];
  }
  json& state = c["fix"]["IRXNMODEL"];
  state["T"] = 250.0;
  state["P"] = 50.0;
  state["RHO"] = {{"Vapor", 2.0}};
  state["Z"] = {{"Vapor,CARBON-MONOXIDE", 0.3}, {"Vapor,HYDROGEN", 0.6}, {"Vapor,METHANOL", 0.1}};
  c["fix"]["IRXNCFGMODEL"] = {
      {"1", {{"MWS", {{"CARBON-MONOXIDE", 28.01}, {"HYDROGEN", 2.016}, {"METHANOL", 32.042}}}}}};
  return c;
}

}  // namespace qvtest
