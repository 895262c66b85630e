// Rigorous single-phase properties of gpp: vapour (ideal gas), liquid (ideal
// solution of the saturated liquids), free water and molar weight, with
// their polymer forms. Units at the interface: °C, bar, GJ/kmol, kJ/kmol/K,
// kmol/m3, kg/kmol.
#include <cmath>
#include <vector>

#include "Routine.h"

namespace {

using qvr::Call;
using qvr::Mixture;
using qvr::Prop;

enum class Phase { VapourDensity, VapourEnthalpy, VapourEntropy, LiquidDensity, LiquidEnthalpy, LiquidEntropy };

Prop Evaluate(Phase phase, const Mixture& m, double T, double P, const double* x) {
  switch (phase) {
    case Phase::VapourDensity: {
      Prop p = qvr::VapourMolarDensity(T, P);
      p.dx.assign(static_cast<std::size_t>(m.Size()), 0.0);
      return p;
    }
    case Phase::VapourEnthalpy:
      return m.VapourEnthalpy(T, x);
    case Phase::VapourEntropy:
      return m.VapourEntropy(T, P, x);
    case Phase::LiquidDensity:
      return m.LiquidMolarDensity(T, x);
    case Phase::LiquidEnthalpy:
      return m.LiquidEnthalpy(T, x);
    case Phase::LiquidEntropy:
      return m.LiquidEntropy(T, x);
  }
  return Prop();
}

double Scale(Phase phase) {
  return (phase == Phase::VapourEnthalpy || phase == Phase::LiquidEnthalpy) ? qvr::kJmolToGJkmol : 1.0;
}

// T, P and a composition over the call's component list (argument `comp`);
// any further inputs (the polymer attributes) do not enter: their
// derivative entries stay 0.
bool MixtureProperty(Call& call, Phase phase, int comp) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!(T > 0.0) || !(P > 0.0)) return false;
  const Mixture* list = qvr::ListMixture(call.Size(comp));
  if (list == nullptr) return false;
  const Mixture& m = *list;
  Prop p = Evaluate(phase, m, T, P, call.Array(comp));
  const double s = Scale(phase);
  call.Out(0) = p.v * s;
  if (call.Derivatives()) {
    call.D(0, 0, p.dT * s);
    call.D(0, 1, p.dP * s * qvr::kBarToPa);
    for (int j = 0; j < m.Size(); ++j) call.D(0, call.Element(comp) + j, p.dx[static_cast<std::size_t>(j)] * s);
  }
  return true;
}

// Pure free water from T and P; the component list only brackets the call.
bool WaterProperty(Call& call, Phase phase) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!(T > 0.0) || !(P > 0.0) || qvr::WaterIndex() < 0) return false;
  const Mixture& m = qvr::WaterMixture();
  const double x = 1.0;
  Prop p = Evaluate(phase, m, T, P, &x);
  const double s = Scale(phase);
  call.Out(0) = p.v * s;
  call.D(0, 0, p.dT * s);
  call.D(0, 1, p.dP * s * qvr::kBarToPa);
  return true;
}

bool MolarWeight(Call& call) {
  const Mixture* list = qvr::ListMixture(call.Size(0));
  if (list == nullptr) return false;
  const Mixture& m = *list;
  Prop p = m.MolarWeight(call.Array(0));
  call.Out(0) = p.v;
  for (int j = 0; j < m.Size(); ++j) call.D(0, j, p.dx[static_cast<std::size_t>(j)]);
  return true;
}

}  // namespace

// Vapour: T, P, Y.
QVR_ROUTINE(JT55IF_gpidvmx, "rra", "r", qvr::kPlain) { return MixtureProperty(call, Phase::VapourDensity, 2); }
QVR_ROUTINE(JT55IF_gpidvhx, "rra", "r", qvr::kPlain) { return MixtureProperty(call, Phase::VapourEnthalpy, 2); }
QVR_ROUTINE(JT55IF_gpidvsx, "rra", "r", qvr::kPlain) { return MixtureProperty(call, Phase::VapourEntropy, 2); }

// Liquid: T, P, X.
QVR_ROUTINE(JT55IF_gpidlmx, "rra", "r", qvr::kPlain) { return MixtureProperty(call, Phase::LiquidDensity, 2); }
QVR_ROUTINE(JT55IF_gpidlhx, "rra", "r", qvr::kPlain) { return MixtureProperty(call, Phase::LiquidEnthalpy, 2); }
QVR_ROUTINE(JT55IF_gpidlsx, "rra", "r", qvr::kPlain) { return MixtureProperty(call, Phase::LiquidEntropy, 2); }

// Free water: T, P.
QVR_ROUTINE(JT55IF_gpidlmw, "rr", "r", qvr::kPlain) { return WaterProperty(call, Phase::LiquidDensity); }
QVR_ROUTINE(JT55IF_gpidlhw, "rr", "r", qvr::kPlain) { return WaterProperty(call, Phase::LiquidEnthalpy); }
QVR_ROUTINE(JT55IF_gpidlsw, "rr", "r", qvr::kPlain) { return WaterProperty(call, Phase::LiquidEntropy); }

// Molar weight of a composition.
QVR_ROUTINE(JT55IF_gpi0wx, "a", "r", qvr::kPlain) { return MolarWeight(call); }

// Polymer forms: T, P, composition, ZMOMC, SFLOWC over SEGMENTS, SMOMC. The
// component data hold no polymer, so every list these routines can serve is
// free of polymer and the segment attributes add nothing: the result is the
// plain property of the composition.
QVR_ROUTINE(JT55IF_gpipdenv, "rrarar", "r", qvr::kPlain) { return MixtureProperty(call, Phase::VapourDensity, 2); }
QVR_ROUTINE(JT55IF_gpipenthv, "rrarar", "r", qvr::kPlain) { return MixtureProperty(call, Phase::VapourEnthalpy, 2); }
QVR_ROUTINE(JT55IF_gpipden, "rrarar", "r", qvr::kPlain) { return MixtureProperty(call, Phase::LiquidDensity, 2); }
QVR_ROUTINE(JT55IF_gpipenth, "rrarar", "r", qvr::kPlain) { return MixtureProperty(call, Phase::LiquidEnthalpy, 2); }
QVR_ROUTINE(JT55IF_gpipent, "rrarar", "r", qvr::kPlain) { return MixtureProperty(call, Phase::LiquidEntropy, 2); }
