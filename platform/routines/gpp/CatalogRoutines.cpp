// The catalogue property routines of gpp: caloric, transport and interfacial
// properties of fluid phases, solid-phase and segment-based properties,
// densities, phase boundaries, vapour pressures, molar weights, pH and the
// properties chosen by name. The physics is in CatalogModels.cpp and
// common/Transport.cpp. Units at the interface: C, bar, kJ/kmol/K, GJ/kmol,
// kJ/kmol/K, kg/m3, kmol/m3, cP, W/m/K, N/m, cm2/s, kg/kmol.
#include <cmath>
#include <string>
#include <vector>

#include "CatalogModels.h"
#include "Routine.h"
#include "Transport.h"

namespace {

using qvr::Call;
using qvr::Mixture;
using qvr::Prop;
namespace cat = qvr::catalog;

bool Finite(double v) { return std::isfinite(v); }

// The mixture of the call's list for a composition argument of n elements.
bool ListOf(int n, const Mixture*& list) {
  list = qvr::ListMixture(n);
  return list != nullptr;
}

bool Conditions(double tC, double pBar, double& T, double& P) {
  T = qvr::Kelvin(tC);
  P = pBar * qvr::kBarToPa;
  return T > 0.0 && P > 0.0 && Finite(T) && Finite(P);
}

// Writes output `out` and, when the call wants them, its derivatives with
// respect to T (input tArg), P (input pArg, -1 for none) and the
// composition (input xArg); the derivatives of p are per K, per Pa and per
// mole fraction, in SI, scaled like the value.
void Put(Call& call, int outElement, const Prop& p, double scale, int tArg, int pArg, int xArg) {
  if (!call.Derivatives()) return;
  call.D(outElement, call.Element(tArg), p.dT * scale);
  if (pArg >= 0) call.D(outElement, call.Element(pArg), p.dP * scale * qvr::kBarToPa);
  for (std::size_t j = 0; j < p.dx.size(); ++j)
    call.D(outElement, call.Element(xArg) + static_cast<int>(j), p.dx[j] * scale);
}

// T, P, composition (arguments 0, 1, 2) to one value.
bool Scalar(Call& call, const char* name) {
  const cat::ScalarProperty* sp = cat::FindScalar(name);
  double T, P;
  const Mixture* list = nullptr;
  if (!sp || !Conditions(call.Real(0), call.Real(1), T, P) || !ListOf(call.Size(2), list)) return false;
  const Mixture& m = *list;
  const Prop p = sp->eval(m, T, P, call.Array(2));
  if (!Finite(p.v)) return false;
  call.Out(0) = p.v * sp->scale;
  Put(call, 0, p, sp->scale, 0, 1, 2);
  return true;
}

// T, P, composition to one value per component (output 0).
bool Vector(Call& call, const char* name) {
  const cat::VectorProperty* vp = cat::FindVector(name);
  double T, P;
  const Mixture* list = nullptr;
  const int n = call.Size(2);
  if (!vp || call.OutSize(0) != n || !Conditions(call.Real(0), call.Real(1), T, P) || !ListOf(n, list)) return false;
  const Mixture& m = *list;
  const std::vector<Prop> v = vp->eval(m, T, P, call.Array(2));
  for (const Prop& p : v)
    if (!Finite(p.v)) return false;
  for (int i = 0; i < n; ++i) {
    call.OutArray(0)[i] = v[static_cast<std::size_t>(i)].v * vp->scale;
    Put(call, call.OutElement(0) + i, v[static_cast<std::size_t>(i)], vp->scale, 0, 1, 2);
  }
  return true;
}

// The polymer forms: T, P, composition, ZMOMC, SFLOWC over SEGMENTS, SMOMC.
// The component data hold no polymer, so the segment attributes add
// nothing and the result is the property of the composition, as for the
// other polymer routines of gpp.
bool PolymerScalar(Call& call, const char* name) { return Scalar(call, name); }
bool PolymerVector(Call& call, const char* name) { return Vector(call, name); }

// The log-ratio pair of a phase: ln of the number-average chain length,
// ln(SMOMC / ZMOMC), and the phase's distance from its saturation boundary:
// ln(P_bubble / P) of the liquid, ln(P / P_dew) of the vapour (the
// boundaries of BubblePressure and DewPressure at T). Each is 0 at its
// reference and negative where the phase is stable.
bool LogRatios(Call& call, bool liquid) {
  double T, P;
  const Mixture* list = nullptr;
  if (!Conditions(call.Real(0), call.Real(1), T, P) || !ListOf(call.Size(2), list)) return false;
  const Mixture& m = *list;
  const double chain = cat::LogChainLength(call.Real(3), call.Real(5));
  double boundary;
  if (liquid) {
    boundary = std::log(cat::BubblePressure(m, T, call.Array(2)) / P);
  } else {
    double pd;
    if (!cat::DewPressure(m, T, call.Array(2), pd)) return false;
    boundary = std::log(P / pd);
  }
  if (!Finite(chain) || !Finite(boundary)) return false;
  call.Out(0) = chain;
  call.Out(1) = boundary;
  return true;
}

// Phase boundaries: P (bar) and a composition to a temperature (C).
bool Boundary(Call& call, bool bubble) {
  const Mixture* list = nullptr;
  const double P = call.Real(0) * qvr::kBarToPa;
  if (!(P > 0.0) || !Finite(P) || !ListOf(call.Size(1), list)) return false;
  const Mixture& m = *list;
  double T;
  const bool ok = bubble ? cat::BubbleTemperature(m, P, call.Array(1), T) : cat::DewTemperature(m, P, call.Array(1), T);
  if (!ok) return false;
  call.Out(0) = T - qvr::kCToK;
  return true;
}

// T (C) and a composition to the bubble pressure (bar): the vapour
// pressure of the liquid mixture.
bool MixtureVapourPressure(Call& call) {
  const Mixture* list = nullptr;
  const double T = qvr::Kelvin(call.Real(0));
  if (!(T > 0.0) || !ListOf(call.Size(1), list)) return false;
  const double p = cat::BubblePressure(*list, T, call.Array(1));
  if (!Finite(p)) return false;
  call.Out(0) = p / qvr::kBarToPa;
  return true;
}

// T (C) to the vapour pressure of each component of the list (bar).
bool ComponentVapourPressures(Call& call) {
  const Mixture* list = nullptr;
  const double T = qvr::Kelvin(call.Real(0));
  const int n = call.OutSize(0);
  if (!(T > 0.0) || !Finite(T) || !ListOf(n, list)) return false;
  const Mixture& m = *list;
  for (int i = 0; i < n; ++i) call.OutArray(0)[i] = std::exp(qvr::LnPsat(m.Comp(i), T).v) / qvr::kBarToPa;
  return true;
}

// The molar weight of each component of the list.
bool ComponentWeights(Call& call) {
  const Mixture* list = nullptr;
  const int n = call.OutSize(0);
  if (!ListOf(n, list)) return false;
  const Mixture& m = *list;
  for (int i = 0; i < n; ++i) call.OutArray(0)[i] = m.Comp(i).mw;
  return true;
}

// The molar weight of each member of the list's SEGMENTS option.
bool SegmentWeights(Call& call) {
  std::vector<double> w;
  if (!cat::SegmentWeights(w) || static_cast<int>(w.size()) != call.OutSize(0)) return false;
  for (std::size_t i = 0; i < w.size(); ++i) call.OutArray(0)[i] = w[i];
  return true;
}

// The surface tension against a vapour: T, P, liquid composition, vapour
// composition (Macleod and Sugden, see common/Transport.cpp).
bool SurfaceTensionY(Call& call) {
  double T, P;
  const Mixture* list = nullptr;
  const int n = call.Size(2);
  if (call.Size(3) != n || !Conditions(call.Real(0), call.Real(1), T, P) || !ListOf(n, list)) return false;
  const double s = qvr::SurfaceTensionMix(*list, T, P, call.Array(2), call.Array(3));
  if (!Finite(s)) return false;
  call.Out(0) = s;
  return true;
}

// ------------------------------------------------------------- by name
//
// The property name is the first input (a blank-padded string); it is
// compared without regard to case, blanks, hyphens and underscores. Each
// by-name routine stands for the routines whose arguments follow its name:
//
//   gpipz   (name, x):        "MOLWEIGHT" (kg/kmol), as gpi0wx.
//   gpipzu  (name, x, u):     "BUBT" and "DEWT" with u the pressure (bar),
//                             giving C, as gpibtx and gpidtx;
//                             "VAP_PRESSURE" with u the temperature (C),
//                             giving bar, as gpi0px.
//   gpipzpu (name, x, T, P):  the phase properties of temperature, pressure
//                             and composition, in the units of their own
//                             routines: "CP_MOL_LIQ", "CP_MOL_VAP",
//                             "CV_MOL_LIQ", "CV_MOL_VAP", "ENTH_MOL",
//                             "ENTR_MOL", "GIBBS_MOL_LIQ", "GIBBS_MOL_VAP",
//                             "COND_LIQ", "COND_VAP", "VISC_LIQ", "VISC_VAP",
//                             "SURF_TENS", "DENS_MASS_LIQ", "DENS_MASS_VAP",
//                             "PH", "DENS_MASS_SOL", "DENS_MOL_SOL",
//                             "ENTH_MOL_SOL", "ENTR_MOL_SOL", "GIBB_MOL_SOL",
//                             "GIBBS_MOL_SOL", "DENS_MOL_VAP", "ENTH_MOL_VAP",
//                             "ENTR_MOL_VAP", "DENS_MOL_LIQ", "ENTH_MOL_LIQ",
//                             "ENTR_MOL_LIQ".
//   gpipztp (name, x, T, P):  one value per component (the output has as
//                             many elements as the list): "DIFFUS_LIQ",
//                             "DIFFUS_VAP", "FUGA_SOL", "FUGA_MOL_LIQP",
//                             "FUGA_MOL_VAPP", "VAP_PRESSURES" (bar; P not
//                             used), "MOLWEIGHTS" (T and P not used).
//
// Any other name fails the call. No derivatives: the procedures difference
// these routines.

bool ByName(Call& call, int realInputs) {
  const std::string name = call.String(0);
  const int n = call.Size(1);
  const double* x = call.Array(1);
  const Mixture* list = nullptr;
  if (!ListOf(n, list)) return false;
  const Mixture& m = *list;
  const std::string key = qvr::NormalizeName(name.c_str());
  double value = std::nan("");
  if (realInputs == 0) {
    if (key != "MOLWEIGHT") return false;
    value = m.MolarWeight(x).v;
  } else if (realInputs == 1) {
    const double u = call.Real(2);
    double T;
    if (key == "BUBT" || key == "DEWT") {
      const double P = u * qvr::kBarToPa;
      const bool ok = key == "BUBT" ? cat::BubbleTemperature(m, P, x, T) : cat::DewTemperature(m, P, x, T);
      if (!ok) return false;
      value = T - qvr::kCToK;
    } else if (key == "VAPPRESSURE") {
      T = qvr::Kelvin(u);
      if (!(T > 0.0)) return false;
      value = cat::BubblePressure(m, T, x) / qvr::kBarToPa;
    } else {
      return false;
    }
  } else {
    const cat::ScalarProperty* sp = cat::FindScalar(name.c_str());
    double T, P;
    if (!sp || !Conditions(call.Real(2), call.Real(3), T, P)) return false;
    value = sp->eval(m, T, P, x).v * sp->scale;
  }
  if (!Finite(value)) return false;
  call.Out(0) = value;
  return true;
}

bool ByNameVector(Call& call) {
  const cat::VectorProperty* vp = cat::FindVector(call.String(0).c_str());
  const int n = call.Size(1);
  double T, P;
  const Mixture* list = nullptr;
  if (!vp || call.OutSize(0) != n || !Conditions(call.Real(2), call.Real(3), T, P) || !ListOf(n, list)) return false;
  const std::vector<Prop> v = vp->eval(*list, T, P, call.Array(1));
  for (const Prop& p : v)
    if (!Finite(p.v)) return false;
  for (int i = 0; i < n; ++i) call.OutArray(0)[i] = v[static_cast<std::size_t>(i)].v * vp->scale;
  return true;
}

}  // namespace

// Caloric properties: T, P, composition.
QVR_ROUTINE(JT55IF_gpidlcp, "rra", "r", qvr::kPlain) { return Scalar(call, "CP_MOL_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvcp, "rra", "r", qvr::kPlain) { return Scalar(call, "CP_MOL_VAP"); }
QVR_ROUTINE(JT55IF_gpidlcv, "rra", "r", qvr::kPlain) { return Scalar(call, "CV_MOL_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvcv, "rra", "r", qvr::kPlain) { return Scalar(call, "CV_MOL_VAP"); }
QVR_ROUTINE(JT55IF_gpi2ex, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "ENTH_MOL"); }
QVR_ROUTINE(JT55IF_gpi2sx, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "ENTR_MOL"); }
QVR_ROUTINE(JT55IF_gpidlgx, "rra", "r", qvr::kPlain) { return Scalar(call, "GIBBS_MOL_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvgx, "rra", "r", qvr::kPlain) { return Scalar(call, "GIBBS_MOL_VAP"); }

// Transport and interfacial properties.
QVR_ROUTINE(JT55IF_gpidlkx, "rra", "r", qvr::kPlain) { return Scalar(call, "COND_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvkx, "rra", "r", qvr::kPlain) { return Scalar(call, "COND_VAP"); }
QVR_ROUTINE(JT55IF_gpidlvx, "rra", "r", qvr::kPlain) { return Scalar(call, "VISC_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvvx, "rra", "r", qvr::kPlain) { return Scalar(call, "VISC_VAP"); }
QVR_ROUTINE(JT55IF_gpidltx, "rra", "r", qvr::kPlain) { return Scalar(call, "SURF_TENS"); }
QVR_ROUTINE(JT55IF_gpidldc, "rra", "a", qvr::kPlain) { return Vector(call, "DIFFUS_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvdc, "rra", "a", qvr::kPlain) { return Vector(call, "DIFFUS_VAP"); }
QVR_ROUTINE(JT55IF_gpiltxy, "rraa", "r", qvr::kNoDerivatives) { return SurfaceTensionY(call); }

// Solid phase.
QVR_ROUTINE(JT55IF_gpisdx, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "DENS_MASS_SOL"); }
QVR_ROUTINE(JT55IF_gpismx, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "DENS_MOL_SOL"); }
QVR_ROUTINE(JT55IF_gpisex, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "ENTH_MOL_SOL"); }
QVR_ROUTINE(JT55IF_gpissx, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "ENTR_MOL_SOL"); }
// Both solid Gibbs-energy declarations call this one.
QVR_ROUTINE(JT55IF_gpisgx, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "GIBBS_MOL_SOL"); }
QVR_ROUTINE(JT55IF_gpisfu, "rra", "a", qvr::kNoDerivatives) { return Vector(call, "FUGA_SOL"); }

// Polymer forms.
QVR_ROUTINE(JT55IF_gpipcp, "rrarar", "r", qvr::kNoDerivatives) { return PolymerScalar(call, "CP_MOL_LIQ"); }
QVR_ROUTINE(JT55IF_gpipvisc, "rrarar", "r", qvr::kNoDerivatives) { return PolymerScalar(call, "VISC_LIQ"); }
QVR_ROUTINE(JT55IF_gpipful, "rrarar", "a", qvr::kNoDerivatives) { return PolymerVector(call, "FUGA_MOL_LIQP"); }
QVR_ROUTINE(JT55IF_gpipfuv, "rrarar", "a", qvr::kNoDerivatives) { return PolymerVector(call, "FUGA_MOL_VAPP"); }
QVR_ROUTINE(JT55IF_gpiplrl, "rrarar", "rr", qvr::kNoDerivatives) { return LogRatios(call, true); }
QVR_ROUTINE(JT55IF_gpiplrv, "rrarar", "rr", qvr::kNoDerivatives) { return LogRatios(call, false); }
QVR_ROUTINE(JT55IF_gpizsp, "", "a", qvr::kNoDerivatives) { return SegmentWeights(call); }

// Densities, pH, boundaries, vapour pressures, molar weights.
QVR_ROUTINE(JT55IF_gpidldx, "rra", "r", qvr::kPlain) { return Scalar(call, "DENS_MASS_LIQ"); }
QVR_ROUTINE(JT55IF_gpidvdx, "rra", "r", qvr::kPlain) { return Scalar(call, "DENS_MASS_VAP"); }
QVR_ROUTINE(JT55IF_gpiph, "rra", "r", qvr::kNoDerivatives) { return Scalar(call, "PH"); }
QVR_ROUTINE(JT55IF_gpibtx, "ra", "r", qvr::kNoDerivatives) { return Boundary(call, true); }
QVR_ROUTINE(JT55IF_gpidtx, "ra", "r", qvr::kNoDerivatives) { return Boundary(call, false); }
QVR_ROUTINE(JT55IF_gpi0px, "ra", "r", qvr::kNoDerivatives) { return MixtureVapourPressure(call); }
QVR_ROUTINE(JT55IF_gpizp0, "r", "a", qvr::kNoDerivatives) { return ComponentVapourPressures(call); }
QVR_ROUTINE(JT55IF_gpizw0, "", "a", qvr::kNoDerivatives) { return ComponentWeights(call); }

// Properties by name.
QVR_ROUTINE(JT55IF_gpipz, "sa", "r", qvr::kNoDerivatives) { return ByName(call, 0); }
QVR_ROUTINE(JT55IF_gpipzu, "sar", "r", qvr::kNoDerivatives) { return ByName(call, 1); }
QVR_ROUTINE(JT55IF_gpipzpu, "sarr", "r", qvr::kNoDerivatives) { return ByName(call, 2); }
QVR_ROUTINE(JT55IF_gpipztp, "sarr", "a", qvr::kNoDerivatives) { return ByNameVector(call); }
