// A small generic model whose equations are procedure-call sites, driven
// through the model protocol in the host's order: counts, pattern (names,
// rows, columns), residuals and the Jacobian. Its variables are the library's
// own types, each given a value by a model statement (a default assignment),
// and the solver columns go to the variables that are not fixed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Protocol.h"
#include "orvexp/Host.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "qvcompat/Platform.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

namespace eqt {

using Vec = std::vector<QV_VarParam*>;

// Gives a procedure its arguments: variables by reference, vectors as
// one-dimensional arrays, numbers and texts as constants.
template <class P>
void Give(P&) {}
template <class P, class... Rest>
void Give(P& p, QV_VarParam& v, Rest&&... rest);
template <class P, class... Rest>
void Give(P& p, const Vec& v, Rest&&... rest);
template <class P, class... Rest>
void Give(P& p, int c, Rest&&... rest);
template <class P, class... Rest>
void Give(P& p, double c, Rest&&... rest);
template <class P, class... Rest>
void Give(P& p, const char* c, Rest&&... rest);

template <class P, class... Rest>
void Give(P& p, QV_VarParam& v, Rest&&... rest) {
  p.Argument(v);
  Give(p, std::forward<Rest>(rest)...);
}
template <class P, class... Rest>
void Give(P& p, const Vec& v, Rest&&... rest) {
  p.Argument();
  p.SetDimensionSize(static_cast<int>(v.size()));
  for (QV_VarParam* e : v) p.Element(*e);
  Give(p, std::forward<Rest>(rest)...);
}
template <class P, class... Rest>
void Give(P& p, int c, Rest&&... rest) {
  p.Argument(c);
  Give(p, std::forward<Rest>(rest)...);
}
template <class P, class... Rest>
void Give(P& p, double c, Rest&&... rest) {
  p.Argument(c);
  Give(p, std::forward<Rest>(rest)...);
}
template <class P, class... Rest>
void Give(P& p, const char* c, Rest&&... rest) {
  p.Argument(c);
  Give(p, std::forward<Rest>(rest)...);
}

class SiteModel : public qv::Described<SiteModel, QV_GENERICMODEL> {
 public:
  SiteModel() : qv::Described<SiteModel, QV_GENERICMODEL>(true) {}

  static constexpr int kGroup = 7;
  // The sites, in order; each calls w.Procedure<...>(...) or w.Eq(...). They
  // stand in group kGroup unless `groups` is set, which opens its own.
  std::function<void(qv::Walker&)> sites;
  std::function<void(qv::Walker&)> groups;
  // Whatever the sites refer to beyond the variables (bundles of references).
  std::vector<std::shared_ptr<void>> keep;
  void Describe(qv::Walker& w) {
    if (groups) {
      groups(w);
      return;
    }
    w.Group(kGroup, [&] {
      if (sites) sites(w);
    });
  }

  QV_COMPONENTLISTNAME* List() { return &ComponentList(); }
  std::vector<std::string> Components() {
    std::vector<std::string> names;
    const QV_SetValue& set = ComponentList().v();
    for (int i = 0; i < set.SetSize(); ++i) names.push_back(set.String(i));
    return names;
  }

  // A variable of type T holding `value` from a model statement.
  template <class T>
  T& Var(double value) {
    auto v = std::make_unique<T>(true);
    T& ref = *v;
    QV_Value assigned(value, 0u, 1, ++ordinal_);
    ref.Assign(&assigned);
    vars_.push_back(std::move(v));
    return ref;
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
    auto v = std::make_unique<T>(true);
    T& ref = *v;
    QV_Value assigned(text, 0u, 1, ++ordinal_);
    ref.Assign(&assigned);
    params_.push_back(std::move(v));
    return ref;
  }
  static void Fix(QV_VarParam& v) {
    QV_Value fixed(QV_SPEC_FIXED, 0u, 1, 0);
    v.SPEC().Assign(&fixed);
  }
  static void Fix(const Vec& v) {
    for (QV_VarParam* e : v) Fix(*e);
  }
  static void Free(QV_VarParam& v) {
    QV_Value free(QV_SPEC_FREE, 0u, 1, 0);
    v.SPEC().Assign(&free);
  }
  static void Free(const Vec& v) {
    for (QV_VarParam* e : v) Free(*e);
  }
  void FixAll() {
    for (auto& v : vars_) Fix(*v);
  }

  // Solver columns for the variables that are not fixed, in creation order.
  std::vector<QV_VarParam*> Columns() {
    std::vector<QV_VarParam*> columns;
    for (auto& v : vars_) {
      if (v->IsSolverVariable()) {
        v->SetColumn(static_cast<int>(columns.size()));
        columns.push_back(v.get());
      } else {
        v->SetColumn(-1);
      }
    }
    return columns;
  }
  const std::vector<std::unique_ptr<QV_VarParam>>& Variables() const { return vars_; }

 private:
  std::vector<std::unique_ptr<QV_VarParam>> vars_;
  std::vector<std::unique_ptr<QV_VarParam>> params_;
  int ordinal_ = 0;
};

// The protocol in the host's order over one SiteModel.
struct Driven {
  explicit Driven(SiteModel& m) : model(m) {
    columns = model.Columns();
    equations = model.SetUpEquations();
    nonZeros = model.NonZeros();
    rows.assign(static_cast<std::size_t>(nonZeros > 0 ? nonZeros : 1), -1);
    cols = rows;
    int* r = rows.data();
    int* c = cols.data();
    patternEnd = model.JacPattern(r, c, nullptr);
    written = static_cast<int>(r - rows.data());
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const QV_EquationRow& e : model.Record().equations) names.push_back(e.names.empty() ? "" : e.names[0]);
    return names;
  }
  // The columns of row i, in pattern order.
  std::vector<int> RowColumns(int i) const {
    std::vector<int> c;
    for (int k = 0; k < written; ++k)
      if (rows[static_cast<std::size_t>(k)] == i) c.push_back(cols[static_cast<std::size_t>(k)]);
    return c;
  }
  int Residuals(std::vector<double>& r) {
    r.assign(static_cast<std::size_t>(equations > 0 ? equations : 1), 0.0);
    return model.Residuals(r.data(), 0, 0);
  }
  int Jacobian(std::vector<double>& j) {
    j.assign(static_cast<std::size_t>(nonZeros > 0 ? nonZeros : 1), 0.0);
    return model.Jacobian(j.data(), 0, 0);
  }
  // The Jacobian as a dense equations x columns matrix.
  std::vector<std::vector<double>> Dense(const std::vector<double>& j) const {
    std::vector<std::vector<double>> d(static_cast<std::size_t>(equations), std::vector<double>(columns.size(), 0.0));
    for (int k = 0; k < written; ++k) {
      // A fixed output still has its entry, without a column.
      if (cols[static_cast<std::size_t>(k)] < 0) continue;
      d[static_cast<std::size_t>(rows[k])][static_cast<std::size_t>(cols[k])] += j[static_cast<std::size_t>(k)];
    }
    return d;
  }

  // Every variable's value, to put back after an evaluation that writes
  // inputs back.
  std::vector<double> Snapshot() const {
    std::vector<double> s;
    for (const auto& v : model.Variables()) s.push_back(v->Real());
    return s;
  }
  void Restore(const std::vector<double>& s) {
    const auto& vars = model.Variables();
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i]->Real() != s[i]) vars[i]->SetCurrentValue(s[i]);
  }

  // Central differences of the residuals with respect to column c.
  std::vector<double> CentralColumn(int c, double relStep = 1e-6) {
    QV_VarParam& v = *columns[static_cast<std::size_t>(c)];
    std::vector<double> base = Snapshot();
    const double x = v.Real();
    double h = relStep * std::max(1.0, std::fabs(x));
    double up = x + h, down = x - h;
    if (up > v.QV_UPPERValue()) up = x;
    if (down < v.QV_LOWERValue()) down = x;
    std::vector<double> rUp, rDown;
    v.SetCurrentValue(up);
    int a = Residuals(rUp);
    Restore(base);
    v.SetCurrentValue(down);
    int b = Residuals(rDown);
    Restore(base);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    std::vector<double> col(rUp.size());
    for (std::size_t i = 0; i < col.size(); ++i) col[i] = (rUp[i] - rDown[i]) / (up - down);
    return col;
  }

  SiteModel& model;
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
inline void ExpectJacobianMatchesDifferences(Driven& d, double tolerance, double floor = 1e-3) {
  std::vector<double> r, j;
  ASSERT_GE(d.Residuals(r), 0);
  ASSERT_GE(d.Jacobian(j), 0);
  const std::vector<std::vector<double>> analytic = d.Dense(j);
  for (std::size_t c = 0; c < d.columns.size(); ++c) {
    std::vector<double> diff = d.CentralColumn(static_cast<int>(c));
    for (std::size_t i = 0; i < diff.size(); ++i) {
      const double a = analytic[i][c];
      const double scale = std::max({std::fabs(a), std::fabs(diff[i]), floor});
      EXPECT_LE(std::fabs(a - diff[i]) / scale, tolerance) << "row " << i << " (" << d.Names()[i] << "), column " << c
                                                           << ": analytic " << a << ", differences " << diff[i];
    }
  }
}

// The routine libraries' test hooks: calls per routine, failures on demand.
class Routines {
 public:
  Routines() {
    for (const char* name : {"gpp", "QVPropMod"}) {
      std::string path = std::string(QV_BINARY_DIR) + "/bin/" + name + qvcompat::ModuleSuffix();
      void* handle = qvcompat::OpenLibrary(path.c_str());
      EXPECT_NE(handle, nullptr) << path;
      handles_.push_back(handle);
    }
    QV_Host::Instance().SetRoutineDirectory(QV_BINARY_DIR "/bin/");
    Reset();
  }
  ~Routines() {
    for (void* h : handles_) qvcompat::CloseLibrary(h);
  }
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  int Calls(const char* routine) const {
    int calls = 0;
    for (void* h : handles_) {
      auto f = reinterpret_cast<int (*)(const char*)>(qvcompat::FindSymbol(h, "QV_RoutineTestCallCount"));
      if (f) calls += f(routine);
    }
    return calls;
  }
  void FailNext(const char* routine, int count) const {
    for (void* h : handles_) {
      auto f = reinterpret_cast<void (*)(const char*, int)>(qvcompat::FindSymbol(h, "QV_RoutineTestFailNext"));
      if (f) f(routine, count);
    }
  }
  void Reset() const {
    for (void* h : handles_) {
      auto f = reinterpret_cast<void (*)()>(qvcompat::FindSymbol(h, "QV_RoutineTestReset"));
      if (f) f();
    }
  }

 private:
  std::vector<void*> handles_;
};

// Newton's method on a square SiteModel from its variables' current values:
// true when the residuals fall below `tolerance`.
inline bool Newton(Driven& d, double tolerance = 1e-10, int maxIterations = 30) {
  const std::size_t n = d.columns.size();
  if (static_cast<int>(n) != d.equations) {
    ADD_FAILURE() << "not square: " << d.equations << " equations, " << n << " unknowns";
    return false;
  }
  for (int it = 0; it < maxIterations; ++it) {
    std::vector<double> r, j;
    if (d.Residuals(r) < 0) return false;
    double norm = 0;
    for (double x : r) norm = std::max(norm, std::fabs(x));
    if (norm < tolerance) return true;
    if (d.Jacobian(j) < 0) return false;
    std::vector<std::vector<double>> a = d.Dense(j);
    // Solve a dx = -r by elimination with partial pivoting.
    std::vector<double> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = -r[i];
    for (std::size_t c = 0; c < n; ++c) {
      std::size_t p = c;
      for (std::size_t i = c + 1; i < n; ++i)
        if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
      if (a[p][c] == 0.0) return false;
      std::swap(a[p], a[c]);
      std::swap(b[p], b[c]);
      for (std::size_t i = c + 1; i < n; ++i) {
        double f = a[i][c] / a[c][c];
        for (std::size_t k = c; k < n; ++k) a[i][k] -= f * a[c][k];
        b[i] -= f * b[c];
      }
    }
    for (std::size_t c = n; c-- > 0;) {
      double s = b[c];
      for (std::size_t k = c + 1; k < n; ++k) s -= a[c][k] * b[k];
      b[c] = s / a[c][c];
    }
    for (std::size_t c = 0; c < n; ++c) d.columns[c]->SetCurrentValue(d.columns[c]->Real() + b[c]);
  }
  return false;
}

}  // namespace eqt
