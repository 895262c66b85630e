// A small generic model whose equations are procedure-call sites, driven
// through the model protocol in the host's order (counts, pattern,
// residuals, Jacobian), with the component list from the host's default
// list and the routine libraries from the build's bin directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Protocol.h"
#include "orvexp/Host.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/Procedure.h"
#include "orvexp/PropertyContext.h"
#include "orvexp/orvexp.h"
#include "qvcompat/Platform.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

namespace catt {

using Vec = std::vector<QV_VarParam*>;

// Makes `names` the host's default component list, with an optional
// SEGMENTS option (a string-set literal, each member followed by '"').
inline void UseComponents(const std::vector<const char*>& names, const char* segments = nullptr) {
  QV_Host& host = QV_Host::Instance();
  host.Reset();
  QV_ComponentList* list = host.AddList("CATLIST");
  for (const char* n : names) list->AddComponent(n);
  if (segments) list->SetOption("SEGMENTS", QV_StrSetValue(segments));
}

class SiteModel : public qv::Described<SiteModel, QV_GENERICMODEL> {
 public:
  SiteModel() : qv::Described<SiteModel, QV_GENERICMODEL>(true) {}

  static constexpr int kGroup = 3;
  std::function<void(qv::Walker&)> sites;
  void Describe(qv::Walker& w) {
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
  int RowNonZeros(int i) const { return static_cast<int>(std::count(rows.begin(), rows.begin() + written, i)); }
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
      if (cols[static_cast<std::size_t>(k)] < 0) continue;  // a fixed output keeps its entry, without a column
      d[static_cast<std::size_t>(rows[k])][static_cast<std::size_t>(cols[k])] += j[static_cast<std::size_t>(k)];
    }
    return d;
  }

  // Central differences of the residuals with respect to column c.
  std::vector<double> CentralColumn(int c, double relStep = 1e-5) {
    QV_VarParam& v = *columns[static_cast<std::size_t>(c)];
    const double x = v.Real();
    const double h = relStep * std::max(1.0, std::fabs(x));
    double up = std::min(x + h, v.QV_UPPERValue()), down = std::max(x - h, v.QV_LOWERValue());
    std::vector<double> rUp, rDown;
    v.SetCurrentValue(up);
    int a = Residuals(rUp);
    v.SetCurrentValue(down);
    int b = Residuals(rDown);
    v.SetCurrentValue(x);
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
// column; the error of an entry is relative to max(|analytic|,
// |difference|, floor).
inline void ExpectJacobianMatchesDifferences(Driven& d, double tolerance, double floor) {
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

// The gpp routine library, opened beside the host's loading, for its test
// hooks (calls per routine, failures on demand) and direct calls.
class Gpp {
 public:
  Gpp() {
    std::string path = std::string(QV_BINARY_DIR) + "/bin/gpp" + qvcompat::ModuleSuffix();
    handle_ = qvcompat::OpenLibrary(path.c_str());
    EXPECT_NE(handle_, nullptr) << path;
    QV_Host::Instance().SetRoutineDirectory(QV_BINARY_DIR "/bin/");
    Reset();
  }
  ~Gpp() {
    if (handle_) qvcompat::CloseLibrary(handle_);
  }
  Gpp(const Gpp&) = delete;
  Gpp& operator=(const Gpp&) = delete;

  void* Symbol(const char* name) const { return handle_ ? qvcompat::FindSymbol(handle_, name) : nullptr; }
  int Calls(const char* routine) const {
    auto f = reinterpret_cast<int (*)(const char*)>(Symbol("QV_RoutineTestCallCount"));
    return f ? f(routine) : -1;
  }
  void FailNext(const char* routine, int count) const {
    auto f = reinterpret_cast<void (*)(const char*, int)>(Symbol("QV_RoutineTestFailNext"));
    if (f) f(routine, count);
  }
  void Reset() const {
    auto f = reinterpret_cast<void (*)()>(Symbol("QV_RoutineTestReset"));
    if (f) f();
  }

 private:
  void* handle_ = nullptr;
};

// One argument of a direct routine call: a real, a real array or a text.
struct In {
  In(double v) : values{v} {}  // NOLINT: a real scalar reads best bare
  In(std::vector<double> v) : values(std::move(v)), array(true) {}
  In(const char* t) : text(t) {}
  std::vector<double> values;
  bool array = false;
  const char* text = nullptr;
};

// A gpp routine called directly through the 14-argument interface, its
// call bracketed by `components` (and a SEGMENTS option); `outputs` gives
// each output's element count, -n for an array of n. With `derivatives`
// the call is of type 4 and they come back there (output-major), else of
// type 0. The outputs, or an empty vector when the routine fails.
inline std::vector<double> CallRoutine(const Gpp& gpp, const char* routine, const std::vector<In>& inputs,
                                       const std::vector<int>& outputs, const std::vector<const char*>& components,
                                       const std::vector<const char*>& segments = {},
                                       std::vector<double>* derivatives = nullptr) {
  std::vector<double> block;
  std::vector<int> dims, inOff, outOff;
  int inputCount = 0, outputCount = 0;
  for (const In& a : inputs) {
    inOff.push_back(static_cast<int>(block.size()) + 1);
    if (a.text) {
      std::string s(a.text);
      s.resize(QV_STRING_WIDTH, ' ');
      std::size_t at = block.size();
      block.resize(at + QV_STRING_WIDTH / 8);
      std::memcpy(&block[at], s.data(), QV_STRING_WIDTH);
      inputCount += 1;
      continue;
    }
    if (a.array) dims.push_back(static_cast<int>(a.values.size()));
    block.insert(block.end(), a.values.begin(), a.values.end());
    inputCount += static_cast<int>(a.values.size());
  }
  const std::size_t inputDims = dims.size(), firstOutput = block.size();
  for (int o : outputs) {
    outOff.push_back(static_cast<int>(block.size()) + 1);
    if (o < 0) dims.push_back(-o);
    const int count = o < 0 ? -o : o;
    block.resize(block.size() + static_cast<std::size_t>(count), 0.0);
    outputCount += count;
  }
  block.push_back(0.0);
  dims.push_back(0);
  inOff.push_back(0);
  auto f = reinterpret_cast<QV_RoutinePointer>(gpp.Symbol(routine));
  EXPECT_NE(f, nullptr) << routine;
  if (!f) return {};
  std::vector<double> work(64, 0.0);
  int ifail = 1, aux = 0, auxParameter = 0, type = derivatives ? 4 : 0;
  if (derivatives) {
    derivatives->assign(static_cast<std::size_t>(inputCount * outputCount), 0.0);
    auxParameter = inputCount * outputCount;
  }
  QV_PropertyContextPush(static_cast<int>(components.size()), components.data());
  if (!segments.empty()) QV_PropertyContextSetOption("SEGMENTS", static_cast<int>(segments.size()), segments.data());
  f(block.data(), dims.data(), block.data(), dims.data() + inputDims, inOff.data(), outOff.data(), &ifail, &aux,
    derivatives ? derivatives->data() : nullptr, &auxParameter, work.data(), &outputCount, &inputCount, &type);
  QV_PropertyContextPop();
  if (ifail != 0) return {};
  return std::vector<double>(block.begin() + static_cast<long>(firstOutput),
                             block.begin() + static_cast<long>(firstOutput) + outputCount);
}

// Newton's method on a square SiteModel from its variables' current values:
// true when the largest residual falls below `tolerance`.
inline bool Newton(Driven& d, double tolerance = 1e-10, int maxIterations = 40) {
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

}  // namespace catt
