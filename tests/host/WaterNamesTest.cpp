// A component's identity as the host answers it: water under any name the
// routines resolve to it (its formula, its CAS number, in any letter case).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "orvexp/Host.h"
#include "platform/routines/common/Components.h"
#include "support/Harness.h"

namespace water_names {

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
