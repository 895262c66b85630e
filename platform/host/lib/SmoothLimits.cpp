// What the SmoothEquation forms cannot reach (SmoothLimits.h).
#include "SmoothLimits.h"

#include <string>

#include "FlashAnswer.h"
#include "qvhost/Numbers.h"

namespace qvhost {

std::string SmoothFreeWaterLimit(System& system) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f) || !f.smooth) return "";
  if (f.kind != FlashKind::kFreeWater && f.kind != FlashKind::kFreeWaterSplit) return "";
  const AnswerPhase* water = f.FreeWater();
  const int k = f.Mixture().Water();
  if (water == nullptr || k < 0 || !(water->fraction > f.present)) return "";
  const std::string path = water->xPath + "." + f.names[static_cast<std::size_t>(k)];
  const FlashValue x = ReadFlashValue(system, path);
  if (!x.real || !(x.value >= 1.0)) return "";
  const std::string name = path.substr(f.at.size());
  return name + " is held at its upper bound 1 with free water present (" + water->fractionPath.substr(f.at.size()) +
         " " + Short(water->fraction) + "): the SmoothEquation free-water form's smoothed equations need " + name +
         " above 1 at this state, which its bound does not allow; the Equation form solves it";
}

std::string WithSmoothLimit(const std::string& message, const std::string& limit) {
  const std::size_t held = message.find("; held at bounds");
  if (limit.empty() || held == std::string::npos) return message;
  return message.substr(0, held) + ": " + limit;
}

}  // namespace qvhost
