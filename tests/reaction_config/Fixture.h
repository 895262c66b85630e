// Reaction configurations and reactors as a case gives them to the host: the
// configuration as the case's "structures" (the host creates it by its
// factory, applies the values in passes and settles it, sub-objects before
// their owner, round after round until nothing changes), the container
// with its holders chosen; and a configuration or structure the host holds
// for a test that drives library objects itself.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "containers/FaultCapture.h"
#include "models/reactions/config/Lookups.h"
#include "models/reactions/configmodels/ConfigurationModels.h"
#include "orvexp/Host.h"
#include "qvhost/System.h"
#include "support/Harness.h"

namespace rxncfgtest {

using nlohmann::json;

// A fresh host with the default component list `components`, which the
// structures made from now on are made over; the systems that held the
// structures made before go.
void FreshHost(const std::vector<std::string>& components = {"A", "B", "C"});

// The structure `values` describes, written as the tests write it (settings
// and data together, in the dotted form of the case files), as a case's
// "structures" entry `name` of class `cls`: its variables (kinetic data,
// exponents, coefficients, activities) under "fix", the rest under "set".
json Structures(const json& values, const std::string& name = "IRXNCFG", const std::string& cls = "KORRXNCFG");

// A case whose host holds the configuration `values` as IRXNCFG; its model
// `model` over `components`, `extra`'s sections merged over it.
json ConfigurationCase(const std::string& model, const std::vector<std::string>& components, const json& values,
                       const json& extra = json::object());

// A reactor as a case gives it: the container over `components` with the
// configuration `values`, its reaction model a KORRXNMODEL and one
// KORRXNCFGMODEL (IMAXCFGS and ICFG 1); `extra`'s sections merged over it.
json ReactorCase(const std::vector<std::string>& components, const json& values, const json& extra = json::object());

// A structure the host made from a case and settled, over the components of
// FreshHost, kept until the next FreshHost: of class `cls` under its class
// name, and the configuration IRXNCFG. The case failing to set up fails the
// test.
QV_ModelType& Made(const std::string& cls, const json& values = json::object());
QV_KORRXNCFG& Configuration(const json& values);
// The host of the structure made last, for a test that changes it and
// settles again.
qvhost::System& LastHost();

// Runs `code` and tells how many faults it reported and what the host of
// the structure made last collected meanwhile (Watch for library objects
// that a host's structure serves: the host's sink takes their messages).
template <class F>
FaultsSeen Watched(F&& code) {
  qvhost::System& host = LastHost();
  const std::size_t before = host.Messages().size();
  const long faults = qv::FaultCount();
  code();
  const std::vector<std::string> all = host.Messages();
  std::string text;
  for (std::size_t k = before; k < all.size(); ++k) text += all[k] + "\n";
  return {qv::FaultCount() - faults, text};
}

// The variable, parameter or set at a dotted path; fails the test when
// there is none.
QV_VarParam& At(QV_ModelType& top, const std::string& path);

}  // namespace rxncfgtest
