#include "ports/FennixConnectors.h"

#include "frame/ModelExports.h"
#include "ports/Elements.h"
#include "qvcompat/Platform.h"

namespace {

bool SameId(const char* id, const char* own) { return id != nullptr && qvcompat::StrICmp(id, own) == 0; }

// The nearest double to 1/3600: kmol/hr to kmol/s is a multiplication.
constexpr double kPerHourToPerSecond = 0.0002777777777777778;

// Group 6: Z(c) of `from` against Z(c) of `to` for every component that
// both carry, in the order of `from`'s list; the set is built anew in every
// pass, so the equations follow the lists as they are now.
template <class From, class To>
void ComponentEquations(qv::Walker& w, From& from, To& to) {
  QV_StrSetValue common(from.ComponentList().v());
  common *= to.ComponentList().v();
  QV_StringSetIter c(common);
  while (c.Next()) {
    auto& a = from.Z(c.fv());
    auto& b = to.Z(c.fv());
    w.Eq(6, nullptr, a.fv() - b.fv(), {{a, 1.0}, {b, -1.0}});
  }
}

}  // namespace

// ------------------------------------------------------------ QV_FENNIXPRODUCT

QV_FENNIXPRODUCT::QV_FENNIXPRODUCT(bool reg)
    : Described(false), FLASHTYPE(true), VALIDPHASES(true), PROD(true), EXPORT(true) {
  if (reg) Construct();
}

QV_FENNIXPRODUCT::~QV_FENNIXPRODUCT() = default;

const char* QV_FENNIXPRODUCT::QV_ContainerId() { return "Model FENNIXPRODUCT"; }

void QV_FENNIXPRODUCT::Construct() {
  QV_GENERICMODEL::Construct();
  FLASHTYPE.AddProperty(this, "FLASHTYPE", "Flash type for the Fennix stream to be attached to this port", 0, false);
  VALIDPHASES.AddProperty(this, "VALIDPHASES", "Valid phases", 0, false);
  PROD.AddProperty(this, "PROD", nullptr, 4, false)->HostPortType(0);
  EXPORT.AddProperty(this, "EXPORT", nullptr, 8, false)->HostPortType(0);
}

void QV_FENNIXPRODUCT::SetDims() { QV_GENERICMODEL::SetDims(); }

const char* QV_FENNIXPRODUCT::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_FENNIXPRODUCT::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICMODEL::ContainerDerivesFrom(id);
}

long QV_FENNIXPRODUCT::ExecuteAssignments(int level, int second) {
  return QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
}

void QV_FENNIXPRODUCT::Describe(qv::Walker& w) {
  w.Group(1, [&] {
    w.Eq(1, nullptr, PROD.F.fv() * kPerHourToPerSecond - EXPORT.F.fv(),
         {{PROD.F, kPerHourToPerSecond}, {EXPORT.F, -1.0}});
  });
  w.Group(2, [&] { w.Eq(2, nullptr, PROD.T.fv() + 273.15 - EXPORT.T.fv(), {{PROD.T, 1.0}, {EXPORT.T, -1.0}}); });
  w.Group(3, [&] { w.Eq(3, nullptr, PROD.P.fv() * 100000.0 - EXPORT.P.fv(), {{PROD.P, 100000.0}, {EXPORT.P, -1.0}}); });
  w.Group(4, [&] { w.Eq(4, nullptr, PROD.H.fv() * 1e9 - EXPORT.H.fv(), {{PROD.H, 1e9}, {EXPORT.H, -1.0}}); });
  w.Group(5, [&] { w.Eq(5, nullptr, PROD.V.fv() - EXPORT.V.fv(), {{PROD.V, 1.0}, {EXPORT.V, -1.0}}); });
  w.Group(6, [&] { ComponentEquations(w, PROD, EXPORT); });
}

// --------------------------------------------------------------- QV_FENNIXFEED

QV_FENNIXFEED::QV_FENNIXFEED(bool reg) : Described(false), EXPORT(true), FEED(true) {
  if (reg) Construct();
}

QV_FENNIXFEED::~QV_FENNIXFEED() = default;

const char* QV_FENNIXFEED::QV_ContainerId() { return "Model FENNIXFEED"; }

void QV_FENNIXFEED::Construct() {
  QV_GENERICMODEL::Construct();
  EXPORT.AddProperty(this, "EXPORT", nullptr, 4, false)->HostPortType(0);
  FEED.AddProperty(this, "FEED", nullptr, 8, false)->HostPortType(0);
}

void QV_FENNIXFEED::SetDims() { QV_GENERICMODEL::SetDims(); }

const char* QV_FENNIXFEED::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_FENNIXFEED::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICMODEL::ContainerDerivesFrom(id);
}

// The export side is fixed, every component of its own list included; the
// feed stream follows from it.
long QV_FENNIXFEED::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  assign.Spec(EXPORT.F, QV_SPEC_FIXED, 1);
  assign.Spec(EXPORT.T, QV_SPEC_FIXED, 2);
  assign.Spec(EXPORT.P, QV_SPEC_FIXED, 3);
  assign.Spec(EXPORT.H, QV_SPEC_FIXED, 4);
  assign.Spec(EXPORT.V, QV_SPEC_FIXED, 5);
  QV_StringSetIter c(EXPORT.ComponentList().v());
  while (c.Next())
    if (QV_NOTYPE* z = qv::HeldElement(EXPORT.Z, c.v())) assign.Spec(*z, QV_SPEC_FIXED, 6);
  return result;
}

void QV_FENNIXFEED::Describe(qv::Walker& w) {
  w.Group(1, [&] { w.Eq(1, nullptr, EXPORT.F.fv() * 3600.0 - FEED.F.fv(), {{EXPORT.F, 3600.0}, {FEED.F, -1.0}}); });
  w.Group(2, [&] { w.Eq(2, nullptr, EXPORT.T.fv() + (-273.15) - FEED.T.fv(), {{EXPORT.T, 1.0}, {FEED.T, -1.0}}); });
  w.Group(3, [&] { w.Eq(3, nullptr, EXPORT.P.fv() * 1e-5 - FEED.P.fv(), {{EXPORT.P, 1e-5}, {FEED.P, -1.0}}); });
  w.Group(4, [&] { w.Eq(4, nullptr, EXPORT.H.fv() * 1e-9 - FEED.H.fv(), {{EXPORT.H, 1e-9}, {FEED.H, -1.0}}); });
  w.Group(5, [&] { w.Eq(5, nullptr, EXPORT.V.fv() - FEED.V.fv(), {{EXPORT.V, 1.0}, {FEED.V, -1.0}}); });
  w.Group(6, [&] { ComponentEquations(w, EXPORT, FEED); });
}

QV_EXPORT_MODEL(FENNIXPRODUCT)
QV_EXPORT_MODEL(FENNIXFEED)
