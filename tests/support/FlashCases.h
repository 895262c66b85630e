// What the flash tests share beyond the harness: cases built from option
// settings as a case file gives them, the expected names and groups of a
// setting's rows, the example cases solved, two solved flashes compared, and
// the stage that lends its stream to an external-reference flash.
//
//   const flashtest::Stream kStream{{"WATER", "TOLUENE"}, ...};
//   flashtest::Options local;
//   local.rigorous = false;
//   qvtest::ModelSystem s("PROPS_FLASH3", flashtest::FlashCase("PROPS_FLASH3", kStream, local));
#pragma once

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "containers/Containers.h"
#include "frame/Protocol.h"
#include "identity/ModelIdentity.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"
#include "types/Types.h"

namespace flashtest {

using nlohmann::json;
using Names = std::vector<std::string>;

// Over the components, the values in their order.
json Each(const Names& components, const std::vector<double>& values);

// A flash's option settings: "Rigorous" or "Local" (the global's default),
// FLASHBASIS, POLYMERPROP, EFFTYPE, PROPDAMPING, LLSTABILITYCHECK, KEYCOMPS
// and the global sets. An option left at its default is not given, so that
// a model without it can take the setting.
struct Options {
  bool rigorous = true;
  std::string basis = "Equation";
  bool polymer = false;
  bool murphree = false;
  bool damping = false;
  bool stability = false;
  Names noncondensibles, nonvolatiles, keys;

  bool Equations() const { return basis == "Equation" || basis == "SmoothEquation"; }
  std::string Label() const;
};

// A feed near a flash's solution: the components and their amounts, the
// vapour entering a Murphree stage, the state (T, P, VF, H) and the start
// values of the rest.
struct Stream {
  Names components;
  std::vector<double> z, yin;
  double t, p, vf, h;
  json guess;
};

// The case of `model` under `o`: Z given, YIN on a Murphree stage (which an
// equation uses and nothing computes), and the pair of the state the
// formulation is given: T and P, P and H, P and VF or T and VF; the other
// two are guessed.
json FlashCase(const std::string& model, const Stream& stream, const Options& o);

// The protocol checks with the tolerance of forward differences: the
// procedures without derivatives of their own (molar weights, flash calls,
// fits, polymer K-values) are differenced forward.
qvtest::ProtocolOptions Differenced();

// ---- the rows a setting makes ---------------------------------------------------

Names Repeat(const std::string& name, int k);
// An array output's equations: base[output_1] ... base[output_k].
Names Elements(const std::string& base, int k, int output = 1);
Names Concat(std::initializer_list<Names> parts);
// The equations of calls with one scalar output each: name[1].
Names Calls(std::initializer_list<const char*> names);
// A flash call's equations: `lead` scalar outputs, `phases` compositions of
// n components, then `trail` scalar outputs.
Names FlashCall(const std::string& name, int lead, int phases, int n, int trail);
// The groups: one for each of the `leading` rows from `first`, the next for
// all the rest.
std::vector<int> Leading(int first, int leading, int rows);

// A setting of a model's table with its own checks: the rows' names (none
// given: not checked), their number (-1: not checked), their groups.
qvtest::Setting Named(const std::string& label, const json& setup, const Names& names, int count, int first,
                      int leading);

// ---- checks every flash passes ---------------------------------------------------

// `c` (a smooth-form case) with FLASHSMOOTHTOL 0 at `kink`, start values
// where a phase factor equals its fraction: the residuals stay finite, and
// the Jacobian, which has no value there, fails with a message instead of
// handing the solver an infinity.
void ExpectNoDerivativeAtTheKink(const std::string& model, json c, const json& kink);

// POLYMERPROP other than "No" and "Yes" (an enclosing model's statement) is
// the polymer path for the equations, and so for PROPMODE too (`c`: a case
// of the rigorous path).
void ExpectAnyPolymerpropButNoIsThePolymerPath(const std::string& model, json c);

// FLASHBASIS outside the six (an enclosing model's statement): the
// procedure branch without a flash call, said once (`c`: a case of a
// procedure form).
void ExpectUnknownFlashBasisSaidOnce(const std::string& model, json c);

// ---- example cases solved ---------------------------------------------------------

#ifdef QV_SOURCE_DIR
// examples/<name>.json, for the test programs, which know the source tree.
inline json Example(const std::string& name) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/" + name + ".json");
  EXPECT_TRUE(in.good()) << name;
  return json::parse(in);
}

// The examples' gas reactor with the methanol reactions of
// examples/shared, `on` alone switched on, its vapour of composition
// `vapour` (CO, water, CO2, H2, methanol) and no start of its own. Given a
// `liquid` too, the liquid of that composition holds what reacts in it
// (LIQMEOH) and the vapour the rest.
inline json MethanolReactor(const std::string& on, const std::vector<double>& vapour,
                            const std::vector<double>& liquid = {}) {
  json c = Example("reaction-gas-reactor");
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/shared/methanol-reactions.json");
  c["structures"] = json::parse(in);
  c.erase("guess");
  for (const char* r : {"WGS", "MEOH", "CO2H", "LIQMEOH"})
    c["set"]["IRXNCFGMODEL.1.RXNSTATUS"][r] = r == on ? "On" : "Off";
  const char* names[] = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "METHANOL"};
  for (std::size_t i = 0; i < 5; ++i) {
    c["fix"]["IRXNMODEL"]["Z"][std::string("Vapor,") + names[i]] = vapour[i];
    if (!liquid.empty()) c["fix"]["IRXNMODEL"]["Z"][std::string("Liquid,") + names[i]] = liquid[i];
  }
  if (!liquid.empty()) {
    const bool inLiquid = on == "LIQMEOH";
    c["fix"]["IRXNMODEL"]["HOLDUP"] = {{"Vapor", inLiquid ? 0.0 : 0.8}, {"Liquid", inLiquid ? 0.8 : 0.0}};
  }
  return c;
}
#endif

// A case built and solved by Newton, with its iterations.
struct Solved {
  explicit Solved(const json& c);
  double operator()(const std::string& path) { return system.Value(path); }
  Names components;
  qvtest::ModelSystem system;
  qvhost::NewtonResult result;
};

// The same case by the routine's flash: FLASHBASIS `basis`.
json ByRoutine(json c, const std::string& basis);

// The vapour-liquid flash (PROPS_FLASH2, rigorous, FLASHBASIS `basis`) of a
// case's stream: its components, Z and the state it fixes.
json VapourLiquidFlash(const json& c, const std::string& basis, const json& guess);

// Two solved flashes agree on the `scalars` and on the compositions of the
// `phases` ("X", "Y", "X1" ...), within `tolerance`.
void ExpectSameFlash(Solved& a, Solved& b, const Names& scalars, const Names& phases, double tolerance);

// ---- a stage that lends its stream to its flash -------------------------------------

// The stage's case from the flash's: the `lent` properties at the stage, the
// rest under FLASH.
json StageCase(const json& flashCase, const Names& lent);

// A stage with a vapour and a liquid, owning the stream its two-phase flash
// `F` (an external-reference flash) refers to.
template <class F>
class TwoPhaseStage : public qv::Described<TwoPhaseStage<F>, QV_GENERICMODEL> {
 public:
  explicit TwoPhaseStage(bool reg)
      : qv::Described<TwoPhaseStage<F>, QV_GENERICMODEL>(false),
        EFFTYPE(true),
        HL(true),
        HV(true),
        LF(true),
        MWV(true),
        P(true),
        RHOV(true),
        T(true),
        VF(true),
        FLASH(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    qv::Own(this, {{EFFTYPE, "EFFTYPE"},
                   {HL, "HL"},
                   {HV, "HV"},
                   {LF, "LF"},
                   {MWV, "MWV"},
                   {P, "P"},
                   {RHOV, "RHOV"},
                   {T, "T"},
                   {VF, "VF"},
                   {X, "X"},
                   {Y, "Y"},
                   {FLASH, "FLASH"}});
  }
  void SetDims() override {
    for (auto* x : {&X, &Y}) x->SetDim(*this->ComponentList());
    QV_GENERICMODEL::SetDims();
  }
  void Describe(qv::Walker&) {}

  static Names Lent() { return {"EFFTYPE", "HL", "HV", "LF", "MWV", "P", "RHOV", "T", "VF", "X", "Y"}; }
  static QV_ModelType* Make() {
    auto* stage = new TwoPhaseStage(true);
    stage->AddRef();
    return stage;
  }

  QV_EFFICTYPE EFFTYPE;
  QV_ENTH_MOL_LIQ HL;
  QV_ENTH_MOL_VAP HV;
  QV_LIQFRACTION LF;
  QV_MOLWEIGHT MWV;
  QV_PRESSURE P;
  QV_DENS_MOL_VAP RHOV;
  QV_TEMPERATURE T;
  QV_VAPFRACTION VF;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X, Y;
  F FLASH;
};

// A stage with a vapour and two liquids, owning the stream its flash `F` (an
// external-reference flash) refers to.
template <class F>
class ThreePhaseStage : public qv::Described<ThreePhaseStage<F>, QV_GENERICMODEL> {
 public:
  explicit ThreePhaseStage(bool reg)
      : qv::Described<ThreePhaseStage<F>, QV_GENERICMODEL>(false),
        EFFTYPE(true),
        HL1(true),
        HL2(true),
        HV(true),
        LF1(true),
        LF2(true),
        MWV(true),
        P(true),
        RHOV(true),
        T(true),
        VF(true),
        FLASH(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    qv::Own(this, {{EFFTYPE, "EFFTYPE"},
                   {HL1, "HL1"},
                   {HL2, "HL2"},
                   {HV, "HV"},
                   {LF1, "LF1"},
                   {LF2, "LF2"},
                   {MWV, "MWV"},
                   {P, "P"},
                   {RHOV, "RHOV"},
                   {T, "T"},
                   {VF, "VF"},
                   {X1, "X1"},
                   {X2, "X2"},
                   {Y, "Y"},
                   {FLASH, "FLASH"}});
  }
  void SetDims() override {
    for (auto* x : {&X1, &X2, &Y}) x->SetDim(*this->ComponentList());
    QV_GENERICMODEL::SetDims();
  }
  void Describe(qv::Walker&) {}

  static Names Lent() {
    return {"EFFTYPE", "HL1", "HL2", "HV", "LF1", "LF2", "MWV", "P", "RHOV", "T", "VF", "X1", "X2", "Y"};
  }
  static QV_ModelType* Make() {
    auto* stage = new ThreePhaseStage(true);
    stage->AddRef();
    return stage;
  }

  QV_EFFICTYPE EFFTYPE;
  QV_ENTH_MOL_LIQ HL1, HL2;
  QV_ENTH_MOL_VAP HV;
  QV_LIQFRACTION LF1, LF2;
  QV_MOLWEIGHT MWV;
  QV_PRESSURE P;
  QV_DENS_MOL_VAP RHOV;
  QV_TEMPERATURE T;
  QV_VAPFRACTION VF;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X1, X2, Y;
  F FLASH;
};

// The stage model `stage` (registered) takes the overall composition its
// flash states by default, 1/n each, when the case gives none.
void ExpectUniformFeed(const std::string& stage, json stageCase, const Names& components);

}  // namespace flashtest
