// The README's reaction cases as the README prints them, and a case's set-up
// error, for tests that quote what a user reads and what they are told.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "qvhost/Case.h"
#include "qvhost/System.h"
#include "support/Harness.h"

namespace qvtest {

// The README's first reaction case: the methanol synthesis alone, in the
// vapour.
inline nlohmann::json ReadmeReactionCase() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/README.md");
  std::string line, block;
  while (std::getline(in, line)) {
    if (block.empty() && line.rfind("    {\"model\": \"KORRXNCONTAINER\"", 0) != 0) continue;
    if (line.rfind("    ", 0) != 0) break;
    block += line.substr(4) + "\n";
  }
  return nlohmann::json::parse(block);
}

// The README's first reaction in the liquid on the fugacity basis at 60 C
// and 1 bar: the liquid's fugacity coefficients of CO and H2 (some 1,200
// and 900) lie far past their type's upper bound 5.
inline nlohmann::json ReadmeReactionOnTheLiquidsFugacity() {
  std::string text = ReadmeReactionCase().dump();
  for (std::size_t at = 0; (at = text.find("Vapor", at)) != std::string::npos;) text.replace(at, 5, "Liquid");
  nlohmann::json c = nlohmann::json::parse(text);
  c["structures"]["IRXNCFG"]["set"]["ACTIVECONCTYPE"]["1,2"] = "Fugacity";
  c["structures"]["IRXNCFG"]["set"]["RXNPARAM"]["MEOH"]["PHASE"] = "Liquid";
  c["fix"]["IRXNMODEL"]["T"] = 60.0;
  c["fix"]["IRXNMODEL"]["P"] = 1.0;
  return c;
}

// The README's reaction case whose configuration's classes include `kind`
// ("GLHHW", "Equil"), or null.
inline nlohmann::json ReadmeReactionOfClass(const std::string& kind) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/README.md");
  std::string line, block;
  auto holds = [&kind](const std::string& text) {
    if (text.rfind("{\"model\": \"KORRXNCONTAINER\"", 0) != 0) return false;
    const nlohmann::json c = nlohmann::json::parse(text);
    const nlohmann::json::json_pointer classes("/structures/IRXNCFG/set/ACTIVECLS");
    if (!c.contains(classes)) return false;
    for (const auto& cls : c[classes].items())
      if (cls.value() == kind) return true;
    return false;
  };
  while (std::getline(in, line)) {
    if (line.rfind("    ", 0) == 0) {
      block += line.substr(4) + "\n";
      continue;
    }
    if (holds(block)) return nlohmann::json::parse(block);
    block.clear();
  }
  return nullptr;
}

// The error of setting up the case, or "" where it was set up.
inline std::string SetUpError(const nlohmann::json& document) {
  qvhost::System system(Library());
  try {
    qvhost::CheckComponentNames(document);
    qvhost::SetUpCase(system, document);
  } catch (const qvhost::HostError& error) {
    return error.what();
  }
  return "";
}

}  // namespace qvtest
