// Procedure-call sites in tests: giving a procedure its arguments, a small
// generic model whose equations are the sites a test describes, driven
// through the model protocol in the host's order (counts, pattern,
// residuals, Jacobian) with central differences and Newton's method over its
// free variables, and the routine libraries' test hooks.
//
//   qvtest::SiteModel m;
//   auto& T = m.Var<QV_TEMPERATURE>(50.0);
//   qvtest::Vec x = m.Vector<QV_MOLEFRACTION>({0.4, 0.6});
//   auto& h = m.Var<QV_ENTH_MOL>(0.0);
//   m.sites = [&](qv::Walker& w) { m.Call<QVProc_PENTH_MOL>(w, qv::CallRow(1, "H", 1), T, 1.0, x, h); };
//   qvtest::Driven d(m);
//   qvtest::ExpectJacobianMatchesDifferences(d, 1e-6);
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
  return qv::formula::Listed(
      [&] { return H.Real() - (VF.Real() * HV.Real() + (1 - VF.Real()) * HL.Real()); },
      Entry(H, [] { return 1.0; }), Entry(VF, [&] { return -(HV.Real() - HL.Real()); }),
      Entry(HV, [&] { return -VF.Real(); }), Entry(HL, [&] { return -(1 - VF.Real()); }));
}

// Gives a procedure its arguments in declaration order.
template <class P, class... A>
void Give(P& p, A&&... args) {
  static_cast<void>(p);  // no arguments at all is a valid site
  (GiveOne(p, args), ...);
}

// A generic model whose equations are the call sites a test describes. Its
// variables are the library's own types, each given a value by a model
// statement (a default assignment); the solver columns go to the variables
// that are not fixed.
class SiteModel : public qv::Described<SiteModel, QV_GENERICMODEL> {
 public:
  SiteModel();

  static constexpr int kGroup = 7;
  // The sites, in order; each calls w.Procedure<...>(...) (or Call) or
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

  // A variable of type T holding `value` from a model statement.
  template <class T>
  T& Var(double value) {
    return Make<T>(value, vars_);
  }
  template <class T>
  Vec Vector(const std::vector<double>& values) {
    Vec v;
    for (double x : values) v.push_back(&Var<T>(x));
    return v;
  }
  // The same, registered as properties of the model under `name` ("Z_1",
  // "Z_2" ... for a vector), so that the host finds them.
  template <class T>
  T& Named(const char* name, double value) {
    T& v = Var<T>(value);
    v.AddProperty(this, name, nullptr, 0, false);
    return v;
  }
  template <class T>
  Vec NamedVector(const char* name, const std::vector<double>& values) {
    Vec v;
    for (std::size_t i = 0; i < values.size(); ++i)
      v.push_back(&Named<T>((std::string(name) + "_" + std::to_string(i + 1)).c_str(), values[i]));
    return v;
  }
  // A string parameter of type T holding `text`.
  template <class T>
  T& Text(const char* text) {
    return Make<T>(text, params_);
  }
  static void Fix(QV_VarParam& v);
  static void Fix(const Vec& v);
  static void Free(QV_VarParam& v);
  static void Free(const Vec& v);
  void FixAll();

  // Solver columns for the variables that are not fixed, in creation order.
  std::vector<QV_VarParam*> Columns();
  const std::vector<std::unique_ptr<QV_VarParam>>& Variables() const { return vars_; }

 private:
  // A new T kept in `owner`, assigned `value` by the next model statement.
  template <class T, class V>
  T& Make(V value, std::vector<std::unique_ptr<QV_VarParam>>& owner) {
    auto v = std::make_unique<T>(true);
    T& ref = *v;
    QV_Value assigned(value, 0u, 1, ++ordinal_);
    ref.Assign(&assigned);
    owner.push_back(std::move(v));
    return ref;
  }

  std::vector<std::unique_ptr<QV_VarParam>> vars_;
  std::vector<std::unique_ptr<QV_VarParam>> params_;
  int ordinal_ = 0;
};

// How central differences step: `relative` times max(1, |x|). A step that
// would cross a bound stops at it when `clampAtBounds`, else that side is
// not stepped at all.
struct Differencing {
  double relative = 1e-6;
  bool clampAtBounds = false;
};

// The protocol in the host's order over one SiteModel.
struct Driven {
  explicit Driven(SiteModel& m, Differencing differencing = Differencing());

  std::vector<std::string> Names() const;
  // The columns of row i, in pattern order.
  std::vector<int> RowColumns(int i) const;
  int RowNonZeros(int i) const { return static_cast<int>(RowColumns(i).size()); }
  int Residuals(std::vector<double>& r);
  int Jacobian(std::vector<double>& j);
  // The Jacobian as a dense equations x columns matrix.
  std::vector<std::vector<double>> Dense(const std::vector<double>& j) const;

  // Every variable's value, to put back after an evaluation that writes
  // inputs back.
  std::vector<double> Snapshot() const;
  void Restore(const std::vector<double>& s);

  // Central differences of the residuals with respect to column c.
  std::vector<double> CentralColumn(int c);

  SiteModel& model;
  Differencing differencing;
  std::vector<QV_VarParam*> columns;
  int equations = 0;
  int nonZeros = 0;
  int patternEnd = 0;
  int written = 0;
  std::vector<int> rows, cols;
};

// The Jacobian against central differences of the residuals, column by
// column, at the variables' current values; the error of an entry is
// relative to max(|analytic|, |difference|, floor).
void ExpectJacobianMatchesDifferences(Driven& d, double tolerance, double floor = 1e-3);

// Newton's method on a square SiteModel from its variables' current values:
// true when the residuals fall below `tolerance`.
bool Newton(Driven& d, double tolerance = 1e-10, int maxIterations = 30);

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
