// A flash's or liquid split's answer read once from its system: the model's
// kind (as the table of models, qvhost/Models.h, says it), T and P, the phases it states with their fractions and
// compositions, and the routines' mixture of its components. The checks
// after a solve, the starts before one and the procedure form's answer
// put into an equation form (FlashStart.h) read an answer only through it.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Mixture.h"
#include "Stability.h"
#include "qvhost/Models.h"
#include "qvhost/System.h"

namespace qvhost {

// Below this fraction a phase is absent; the smooth form leaves absent
// phases a share of their fraction, FLASHSMOOTHTOL over their factor.
constexpr double kPresent = 1e-5;
constexpr double kPresentSmooth = 1e-3;

// What the model states.
enum class FlashKind {
  kVapourLiquid,    // a vapour and one liquid (X)
  kFreeWater,       // a vapour, liquid 1 and free water
  kTwoLiquids,      // a vapour and two liquids (the liquid-liquid check)
  kFreeWaterSplit,  // liquid 1 beside free water, no vapour
  kLiquidSplit,     // two liquids, no vapour
  kSaturation,      // a bubble or dew point: one phase and an incipient one
};

struct AnswerPhase {
  std::string name;  // "the vapour", "liquid 1", "free water" ...
  bool vapour = false;
  bool freeWater = false;
  double fraction = 0;
  std::vector<double> x;  // normalised; pure water for free water
  std::string xPath, factorPath, fractionPath;
  std::string lockPath;  // a liquid's lock, where the model's fit sets one
  // As the answer holds them: the factor and the lock (NaN where the model
  // has none or they are not finite), the composition's sum unnormalised
  // (NaN where an element is missing or not finite), and whether the case
  // fixes any element of it.
  double factor = std::nan(""), lock = std::nan(""), rawSum = std::nan("");
  bool fixed = false;
};

struct FlashAnswer {
  FlashKind kind = FlashKind::kVapourLiquid;
  std::string at;  // the path of the flash's variables, "" or "FLASH."
  std::vector<std::string> names;
  std::vector<int> indices;  // the components in the routines' data
  double t = 0, p = 0;       // K, Pa
  std::vector<AnswerPhase> phases;
  int slots = 1;  // liquids the model can hold besides free water
  bool smooth = false;
  bool fitted = false;  // LLSTABILITYCHECK On: the model's fit sets the locks
  double present = kPresent;
  std::vector<double> lnPsat;
  int ref = -1;           // of phases: the largest present liquid, else the vapour
  std::vector<double> d;  // d_i = ln x_i gamma_i of the reference against pure liquid i
  std::vector<double> z;  // the feed, normalised; empty where it has none
  bool hasZ = false;      // the model states a feed
  double zRawSum = std::nan("");
  bool zFixed = false;

  bool Split() const { return kind == FlashKind::kFreeWaterSplit || kind == FlashKind::kLiquidSplit; }
  bool Saturation() const { return kind == FlashKind::kSaturation; }
  qvr::Mixture Mixture() const { return qvr::Mixture(indices); }
  const AnswerPhase& Ref() const { return phases[static_cast<std::size_t>(ref)]; }
  const AnswerPhase* FreeWater() const;
  const AnswerPhase* Named(const std::string& name) const;
  // The stationary point's W of an ideal-gas vapour against the reference:
  // W_i = exp(d_i) Psat_i / P.
  std::vector<double> VapourW() const;
};

// A real scalar of a flash as its system holds it now.
struct FlashValue {
  bool real = false;  // the model has it, a real variable or parameter
  double value = std::nan("");
  bool fixed = false;
  bool FixedAt(double bound) const { return real && fixed && value == bound; }
};

// A real variable or parameter of a system by its path, as it holds it now.
FlashValue ReadFlashValue(System& system, const std::string& path);

// What a flash states and its scalars now, read without the routines'
// data: T, P, H, the fractions, the required vapour fraction and the
// phases' factors, which arrays it has, and its settings' texts.
struct FlashState {
  FlashValue t, p, h, vf, vfr, lf, lf1, lf2;
  FlashValue vFactor, lFactor, l1Factor, l2Factor;
  bool statesVf = false, statesVfr = false;  // any kind of VF, VFR
  bool statesY = false, statesX = false, statesX1 = false, statesX2 = false;
  std::string basis;         // FLASHBASIS, empty where none
  bool liquidCheck = false;  // LLSTABILITYCHECK, a text
  std::string liquidCheckText;
  const ModelRow* model = nullptr;  // the table's row of the model, null where it has none
  // A liquid split: two liquids, no vapour.
  bool Split() const { return model != nullptr && model->Split(); }
  // A bubble or dew point: its phases without fractions.
  bool Saturation() const { return model != nullptr && model->incipient; }
  // T, P, VF, LF, LF1 or LF2 by name; null for any other.
  const FlashValue* Named(const std::string& name) const;
};
FlashState ReadFlashState(System& system);

// False where the table knows the model as none of the kinds above, the
// routines' data lack a component, a value is missing or no phase is present.
bool ReadFlashAnswer(System& system, FlashAnswer* answer);

// A liquid split's feed before a solve: where its variables are, its
// components, T in K and Z normalised. False where the table knows the
// model as no liquid split or the routines cannot use them.
struct SplitFeed {
  std::string at;
  std::vector<std::string> names;
  std::vector<int> indices;
  double t = 0;
  std::vector<double> z;
  bool decant = false;  // liquid 2 is free water
};
bool ReadSplitFeed(System& system, SplitFeed* feed);

// The organic liquid beside free water at t: the feed's others in a liquid
// whose water is at unit activity. False where that iteration does not
// converge or leaves no water to decant (`organic` then undefined).
bool OrganicBesideFreeWater(const qvr::Mixture& mixture, double t, const std::vector<double>& z,
                            std::vector<double>* organic);

// The feed's split into two liquids from the trial deepest below its
// tangent plane; false where it does not split.
bool SplitOfFeed(const qvr::Mixture& mixture, double t, const std::vector<double>& z, qvr::LiquidSplit* split);

}  // namespace qvhost
