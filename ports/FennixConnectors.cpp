#include "ports/FennixConnectors.h"

#include "identity/ModelExports.h"
#include "ports/Elements.h"

namespace {
namespace fennix {

using qv::EquationRow;
using qv::kUnnamed;
using qv::formula::V;

// The nearest double to 1/3600: kmol/hr to kmol/s is a multiplication.
constexpr double kPerHourToPerSecond = 0.0002777777777777778;

// Both connectors' list of equations: one per stream quantity, then one per
// common component.
enum class At { Flow = 1, Temperature, Pressure, Enthalpy, Volume, Component };
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::Flow, kUnnamed),     EquationRow(At::Temperature, kUnnamed), EquationRow(At::Pressure, kUnnamed),
    EquationRow(At::Enthalpy, kUnnamed), EquationRow(At::Volume, kUnnamed),      EquationRow(At::Component, kUnnamed),
};
constexpr qv::Sites<At> kSites{kRows};

// Group 6: Z(c) of `from` against Z(c) of `to` for every component that
// both carry, in the order of `from`'s list; the set is built anew in every
// pass, so the equations follow the lists as they are now.
template <class From, class To>
void ComponentEquations(qv::Walker& w, From& from, To& to) {
  QV_StrSetValue common(from.ComponentList().fv());
  common *= to.ComponentList().fv();
  QV_StringSetIter c(common);
  while (c.Next()) w.Eq(kSites[At::Component], V(from.Z(c.fv())) - V(to.Z(c.fv())));
}

// How a connector carries its stream across: F, P and H are scaled, T is
// shifted, V and the mole fractions pass as they are.
struct Units {
  double flow;
  double temperature;
  double pressure;
  double enthalpy;
};

// Groups 1 to 5: FROM·scale = TO for F, P, H and V, FROM + shift = TO for T;
// group 6: the components.
template <class From, class To>
void DescribeConnector(qv::Walker& w, From& from, To& to, const Units& u) {
  w.Group(1, [&] { w.Eq(kSites[At::Flow], V(from.F) * u.flow - V(to.F)); });
  w.Group(2, [&] { w.Eq(kSites[At::Temperature], V(from.T) + u.temperature - V(to.T)); });
  w.Group(3, [&] { w.Eq(kSites[At::Pressure], V(from.P) * u.pressure - V(to.P)); });
  w.Group(4, [&] { w.Eq(kSites[At::Enthalpy], V(from.H) * u.enthalpy - V(to.H)); });
  w.Group(5, [&] { w.Eq(kSites[At::Volume], V(from.V) * 1.0 - V(to.V)); });
  w.Group(6, [&] { ComponentEquations(w, from, to); });
}

}  // namespace fennix
}  // namespace

// ------------------------------------------------------------ QV_FENNIXPRODUCT

QV_FENNIXPRODUCT::QV_FENNIXPRODUCT(bool reg)
    : Described(false), FLASHTYPE(true), VALIDPHASES(true), PROD(true), EXPORT(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_FENNIXPRODUCT, QV_GENERICMODEL, "Model FENNIXPRODUCT")

void QV_FENNIXPRODUCT::Construct() {
  QV_GENERICMODEL::Construct();
  FLASHTYPE.AddProperty(this, "FLASHTYPE", "Flash type for the Fennix stream to be attached to this port", 0, false);
  VALIDPHASES.AddProperty(this, "VALIDPHASES", "Valid phases", 0, false);
  PROD.AddProperty(this, "PROD", nullptr, 4, false)->HostPortType(0);
  EXPORT.AddProperty(this, "EXPORT", nullptr, 8, false)->HostPortType(0);
}

void QV_FENNIXPRODUCT::SetDims() { QV_GENERICMODEL::SetDims(); }

long QV_FENNIXPRODUCT::ExecuteAssignments(int level, int second) {
  return QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
}

// kmol/hr, °C, bar and GJ/kmol to the simulator's units.
void QV_FENNIXPRODUCT::Describe(qv::Walker& w) {
  fennix::DescribeConnector(w, PROD, EXPORT, {fennix::kPerHourToPerSecond, 273.15, 100000.0, 1e9});
}

// --------------------------------------------------------------- QV_FENNIXFEED

QV_FENNIXFEED::QV_FENNIXFEED(bool reg) : Described(false), EXPORT(true), FEED(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_FENNIXFEED, QV_GENERICMODEL, "Model FENNIXFEED")

void QV_FENNIXFEED::Construct() {
  QV_GENERICMODEL::Construct();
  EXPORT.AddProperty(this, "EXPORT", nullptr, 4, false)->HostPortType(0);
  FEED.AddProperty(this, "FEED", nullptr, 8, false)->HostPortType(0);
}

void QV_FENNIXFEED::SetDims() { QV_GENERICMODEL::SetDims(); }

// The export side is fixed, every component of its own list included; the
// feed stream follows from it.
long QV_FENNIXFEED::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  int ordinal = 1;
  for (QV_VarParam* quantity : {&EXPORT.F, &EXPORT.T, &EXPORT.P, &EXPORT.H, &EXPORT.V})
    assign.Spec(*quantity, QV_SPEC_FIXED, ordinal++);
  QV_StringSetIter c(EXPORT.ComponentList().fv());
  while (c.Next())
    if (QV_NOTYPE* z = qv::HeldElement(EXPORT.Z, c.fv())) assign.Spec(*z, QV_SPEC_FIXED, 6);
  return result;
}

// The simulator's units back to kmol/hr, °C, bar and GJ/kmol.
void QV_FENNIXFEED::Describe(qv::Walker& w) {
  fennix::DescribeConnector(w, EXPORT, FEED, {3600.0, -273.15, 1e-5, 1e-9});
}

QV_EXPORT_MODEL(FENNIXPRODUCT)
QV_EXPORT_MODEL(FENNIXFEED)
