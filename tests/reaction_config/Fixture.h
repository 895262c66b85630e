// The reaction configuration set up as the host will set it up: the user's
// values applied by path, the structure tree settled (sub-objects before
// their owner, round after round until nothing changes), the configuration
// registered as the host's IRXNCFG; and models built through the host with
// such a configuration in place.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "containers/FaultCapture.h"
#include "models/reactions/ConfigurationModels.h"
#include "models/reactions/kit/Lookups.h"
#include "orvexp/Host.h"
#include "qvhost/System.h"

namespace rxncfgtest {

using nlohmann::json;

// A fresh host with the default component list `components`.
void FreshHost(const std::vector<std::string>& components = {"A", "B", "C"});

// Settles a tree: ExecuteAssignments(0, 0) and SetDims on every model and
// structure of it, sub-objects first, until a round changes no value and
// makes no object (at most 12 rounds). Returns the rounds it took; the
// negative results of the last round, by model, go to `failures`.
int Settle(QV_ModelType& top, std::vector<std::string>* failures = nullptr);

// The user's values below `top`, in the dotted form of the case files
// (arrays keyed by index, "first,second" for two indices, elements that are
// structures as nested objects). Numbers given to variables are fixed.
// Entries whose path does not exist yet land after the next settle; the
// test fails on one that never does.
void Apply(QV_ModelType& top, const json& values);

// A configuration made by its factory, given `values` and settled; the host
// owns it as IRXNCFG.
QV_KORRXNCFG& Configuration(const json& values);

// The configuration the systems built from now on get as IRXNCFG, and the
// test factories that put it in place before they make the model:
// "CFG_KORRXNCFGMODEL", "CFG_KORRXNBASEMODEL", "CFG_KORRXNCONTAINER".
void UseConfiguration(const json& values);

// The variable, parameter or set at a dotted path; fails the test when
// there is none.
QV_VarParam& At(QV_ModelType& top, const std::string& path);

}  // namespace rxncfgtest
