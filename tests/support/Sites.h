// The tests' one site model: a generic model whose equations are the
// procedure-call sites and formulas a test describes, over variables and
// parameters it makes (each registered under a name, its start value given by
// a model statement). The host builds and drives it like any model, through
// the harness (support/Harness.h):
//
//   qvtest::SiteModel m;
//   auto& T = m.Var<QV_TEMPERATURE>(50.0);
//   qvtest::Vec x = m.Vector<QV_MOLEFRACTION>({0.4, 0.6});
//   auto& h = m.Var<QV_ENTH_MOL>(0.0);
//   m.sites = [&](qv::Walker& w) { m.Call<QVProc_PENTH_MOL>(w, qv::CallRow(1, "H", 1), T, 1.0, x, h); };
//   qvtest::ModelSystem s(m, {{"components", {"WATER", "METHANOL"}}});
//   EXPECT_TRUE(qvtest::DerivativesMatch(s));
//
// Also: giving a procedure its arguments, and the routine libraries' test
// hooks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Protocol.h"
#include "models/common/Arguments.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"
#include "types/Types.h"

namespace qvtest {

using Vec = std::vector<QV_VarParam*>;

// A multi-dimensional array argument: its sizes, first dimension first, and
// its elements in the order the routine reads them.
struct Shaped {
  std::vector<int> dims;
  Vec elements;
};

// One argument: variables, parameters and constants as the models give them;
// vectors and shaped arrays element by element.
using qv::props::GiveOne;
template <class P>
void GiveOne(P& p, const Vec& v) {
  p.Argument();
  p.SetDimensionSize(static_cast<int>(v.size()));
  for (QV_VarParam* e : v) p.Element(*e);
}
template <class P>
void GiveOne(P& p, const Shaped& a) {
  p.Argument();
  for (int d : a.dims) p.SetDimensionSize(d);
  for (QV_VarParam* e : a.elements) p.Element(*e);
}

// A call row with the equation flag `flag` (0 or 1).
inline qv::SiteRow Flagged(qv::SiteRow row, int flag) { return flag == 1 ? row.Fit() : row; }

// H = VF·HV + (1 - VF)·HL, VF once: the enthalpy balance of a flash of the
// tests, its four entries written by hand.
inline auto FlashEnthalpy(QV_VarParam& H, QV_VarParam& VF, QV_VarParam& HV, QV_VarParam& HL) {
  using qv::formula::Entry;
  return qv::formula::Listed([&] { return H.Real() - (VF.Real() * HV.Real() + (1 - VF.Real()) * HL.Real()); },
                             Entry(H, [] { return 1.0; }), Entry(VF, [&] { return -(HV.Real() - HL.Real()); }),
                             Entry(HV, [&] { return -VF.Real(); }), Entry(HL, [&] { return -(1 - VF.Real()); }));
}

// Gives a procedure its arguments in declaration order.
template <class P, class... A>
void Give(P& p, A&&... args) {
  static_cast<void>(p);  // no arguments at all is a valid site
  (GiveOne(p, args), ...);
}

// The site model. A test makes it (on the stack or as a member) and keeps it:
// the host that builds it only borrows it. A factory of the tests makes one
// for the host to own (`hostOwned`), which its last release deletes. Its
// variables are the library's own types; the host gives solver columns to
// those not fixed, in the order they were made.
class SiteModel : public qv::Described<SiteModel, QV_GENERICMODEL> {
 public:
  explicit SiteModel(bool hostOwned = false);
  ~SiteModel() override;
  SiteModel(const SiteModel&) = delete;
  SiteModel& operator=(const SiteModel&) = delete;
  void Destroy() override {
    if (hostOwned_) QV_GENERICMODEL::Destroy();
  }

  static constexpr int kGroup = 7;
  // The sites, in order; each calls Call(...) or w.Procedure<...>(...) or
  // w.Eq(...). They stand in group kGroup unless `groups` is set, which
  // opens its own.
  std::function<void(qv::Walker&)> sites;
  std::function<void(qv::Walker&)> groups;
  // Whatever the sites refer to beyond the variables (bundles of references).
  std::vector<std::shared_ptr<void>> keep;
  void Describe(qv::Walker& w);

  QV_COMPONENTLISTNAME* List() { return &ComponentList(); }
  std::vector<std::string> Components();

  // A call site of P over the model's list, `args` given in order.
  template <class P, class... A>
  void Call(qv::Walker& w, const qv::Site& site, A&&... args) {
    w.Procedure<P>(site, List(), [&](auto& p) { Give(p, args...); });
  }

  // A variable of type T holding `value` from a model statement, registered
  // as "V<n>".
  template <class T>
  T& Var(double value) {
    return Named<T>(("V" + std::to_string(vars_.size() + 1)).c_str(), value);
  }
  template <class T>
  Vec Vector(const std::vector<double>& values) {
    Vec v;
    for (double x : values) v.push_back(&Var<T>(x));
    return v;
  }
  // The same under `name` ("Z_1", "Z_2" ... for a vector).
  template <class T>
  T& Named(const char* name, double value) {
    return Make<T>(name, value);
  }
  template <class T>
  Vec NamedVector(const char* name, const std::vector<double>& values) {
    Vec v;
    for (std::size_t i = 0; i < values.size(); ++i)
      v.push_back(&Named<T>((std::string(name) + "_" + std::to_string(i + 1)).c_str(), values[i]));
    return v;
  }
  // A parameter of type T holding `text` (a string parameter) or `i`.
  template <class T>
  T& Text(const char* text) {
    return Make<T>(("V" + std::to_string(vars_.size() + 1)).c_str(), text);
  }
  template <class T>
  T& NamedText(const char* name, const char* text) {
    return Make<T>(name, text);
  }
  template <class T>
  T& NamedInteger(const char* name, int i) {
    return Make<T>(name, i);
  }
  // A variable the test owns, registered under `name`.
  QV_VarParam& Adopt(QV_VarParam& variable, const char* name);

  // A registered variable or parameter by name; PREFIX1 ... PREFIXn.
  QV_VarParam& operator[](const std::string& name);
  Vec V(const std::string& prefix, int n);

  static void Fix(QV_VarParam& v);
  static void Fix(const Vec& v);
  static void Free(QV_VarParam& v);
  static void Free(const Vec& v);
  void FixAll();

 private:
  // A new T registered as `name`, assigned `value` by the next statement.
  template <class T, class V>
  T& Make(const char* name, V value) {
    auto v = std::make_unique<T>(true);
    T& ref = *v;
    QV_Value assigned(value, 0u, 1, ++ordinal_);
    ref.Assign(&assigned);
    ref.AddProperty(this, name, nullptr, 0, false);
    vars_.push_back(std::move(v));
    all_.push_back(&ref);
    return ref;
  }

  std::vector<std::unique_ptr<QV_VarParam>> vars_;
  std::vector<QV_VarParam*> all_;  // made and adopted, in registration order
  int ordinal_ = 0;
  bool hostOwned_;
};

// The component list (and its SEGMENTS option, each member followed by '"')
// that the next site systems are built with, as a case: pass SiteCase() to
// ModelSystem.
void UseComponents(const std::vector<const char*>& names, const char* segments = nullptr);
const json& SiteCase();

// The routine libraries beside the test program (gpp, QVPropMod, modeler,
// Tarvikif), which also become the host's routine directory; their test
// hooks count calls per routine and fail calls on demand.
class Routines {
 public:
  Routines();
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // The first library's export of that name, for direct calls.
  void* Symbol(const char* name) const;
  int Calls(const char* routine) const;
  void FailNext(const char* routine, int count) const;
  void Reset() const;
  // modeler's run mode (JT55IF_sprmod).
  void SetRunMode(int mode) const;

 private:
  std::vector<void*> handles_;
};

}  // namespace qvtest
