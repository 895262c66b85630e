#include "support/Sites.h"

#include <algorithm>
#include <cmath>

#include "orvexp/Host.h"
#include "qvcompat/Platform.h"
#include "qvhost/Loader.h"

namespace qvtest {

SiteModel::SiteModel() : qv::Described<SiteModel, QV_GENERICMODEL>(true) {}

void SiteModel::Describe(qv::Walker& w) {
  if (groups) {
    groups(w);
    return;
  }
  w.Group(kGroup, [&] {
    if (sites) sites(w);
  });
}

std::vector<std::string> SiteModel::Components() {
  std::vector<std::string> names;
  const QV_SetValue& set = ComponentList().v();
  for (int i = 0; i < set.SetSize(); ++i) names.push_back(set.String(i));
  return names;
}

void SiteModel::Fix(QV_VarParam& v) {
  QV_Value fixed(QV_SPEC_FIXED, 0u, 1, 0);
  v.SPEC().Assign(&fixed);
}

void SiteModel::Fix(const Vec& v) {
  for (QV_VarParam* e : v) Fix(*e);
}

void SiteModel::Free(QV_VarParam& v) {
  QV_Value free(QV_SPEC_FREE, 0u, 1, 0);
  v.SPEC().Assign(&free);
}

void SiteModel::Free(const Vec& v) {
  for (QV_VarParam* e : v) Free(*e);
}

void SiteModel::FixAll() {
  for (auto& v : vars_) Fix(*v);
}

std::vector<QV_VarParam*> SiteModel::Columns() {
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

Driven::Driven(SiteModel& m, Differencing steps) : model(m), differencing(steps) {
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

std::vector<std::string> Driven::Names() const {
  std::vector<std::string> names;
  for (const QV_EquationRow& e : model.Record().equations) names.push_back(e.names.empty() ? "" : e.names[0]);
  return names;
}

std::vector<int> Driven::RowColumns(int i) const {
  std::vector<int> c;
  for (int k = 0; k < written; ++k)
    if (rows[static_cast<std::size_t>(k)] == i) c.push_back(cols[static_cast<std::size_t>(k)]);
  return c;
}

int Driven::Residuals(std::vector<double>& r) {
  r.assign(static_cast<std::size_t>(equations > 0 ? equations : 1), 0.0);
  return model.Residuals(r.data(), 0, 0);
}

int Driven::Jacobian(std::vector<double>& j) {
  j.assign(static_cast<std::size_t>(nonZeros > 0 ? nonZeros : 1), 0.0);
  return model.Jacobian(j.data(), 0, 0);
}

std::vector<std::vector<double>> Driven::Dense(const std::vector<double>& j) const {
  std::vector<std::vector<double>> d(static_cast<std::size_t>(equations), std::vector<double>(columns.size(), 0.0));
  for (int k = 0; k < written; ++k) {
    // A fixed output still has its entry, without a column.
    if (cols[static_cast<std::size_t>(k)] < 0) continue;
    d[static_cast<std::size_t>(rows[k])][static_cast<std::size_t>(cols[k])] += j[static_cast<std::size_t>(k)];
  }
  return d;
}

std::vector<double> Driven::Snapshot() const {
  std::vector<double> s;
  for (const auto& v : model.Variables()) s.push_back(v->Real());
  return s;
}

void Driven::Restore(const std::vector<double>& s) {
  const auto& vars = model.Variables();
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (vars[i]->Real() != s[i]) vars[i]->SetCurrentValue(s[i]);
}

std::vector<double> Driven::CentralColumn(int c) {
  QV_VarParam& v = *columns[static_cast<std::size_t>(c)];
  std::vector<double> base = Snapshot();
  const double x = v.Real();
  const double h = differencing.relative * std::max(1.0, std::fabs(x));
  double up = x + h, down = x - h;
  if (differencing.clampAtBounds) {
    up = std::min(up, v.QV_UPPERValue());
    down = std::max(down, v.QV_LOWERValue());
  } else {
    if (up > v.QV_UPPERValue()) up = x;
    if (down < v.QV_LOWERValue()) down = x;
  }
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

void ExpectJacobianMatchesDifferences(Driven& d, double tolerance, double floor) {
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

bool Newton(Driven& d, double tolerance, int maxIterations) {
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

namespace {

template <class F>
F* Hook(void* handle, const char* name) {
  return reinterpret_cast<F*>(qvcompat::FindSymbol(handle, name));
}

}  // namespace

Routines::Routines() {
  const std::string directory = qvhost::Loader::ProgramDirectory();
  for (const char* name : {"gpp", "QVPropMod", "modeler", "Tarvikif"}) {
    const std::string path = directory + name + qvcompat::ModuleSuffix();
    void* handle = qvcompat::OpenLibrary(path.c_str());
    EXPECT_NE(handle, nullptr) << path;
    if (handle != nullptr) handles_.push_back(handle);
  }
  QV_Host::Instance().SetRoutineDirectory(directory.c_str());
  Reset();
}

Routines::~Routines() {
  for (void* h : handles_) qvcompat::CloseLibrary(h);
}

void* Routines::Symbol(const char* name) const {
  for (void* h : handles_)
    if (void* symbol = qvcompat::FindSymbol(h, name)) return symbol;
  return nullptr;
}

int Routines::Calls(const char* routine) const {
  int calls = 0;
  for (void* h : handles_)
    if (auto f = Hook<int(const char*)>(h, "QV_RoutineTestCallCount")) calls += f(routine);
  return calls;
}

void Routines::FailNext(const char* routine, int count) const {
  for (void* h : handles_)
    if (auto f = Hook<void(const char*, int)>(h, "QV_RoutineTestFailNext")) f(routine, count);
}

void Routines::Reset() const {
  for (void* h : handles_)
    if (auto f = Hook<void()>(h, "QV_RoutineTestReset")) f();
}

void Routines::SetRunMode(int mode) const {
  for (void* h : handles_)
    if (auto f = Hook<void(int)>(h, "QV_ModelerSetRunMode")) f(mode);
}

}  // namespace qvtest
