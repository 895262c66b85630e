// What the procedure tests share: a model whose equations are procedure-call
// sites given by the test, a small host driver that runs the protocol in the
// host's order (counts, pattern, residuals, Jacobian) and reads the host's
// record, central differences and a Newton solver over the model's free
// variables, the recording routine module, and the fixtures over them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/Protocol.h"
#include "orvexp/Host.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "qvcompat/Platform.h"
#include "Recorder.h"
#include "support/Sites.h"

namespace pt {

// A model whose Describe is the test's.
class SiteModel : public qv::Described<SiteModel, QV_ModelType> {
 public:
  std::function<void(qv::Walker&)> body;
  void Describe(qv::Walker& w) {
    if (body) body(w);
  }
};

inline void SetSpec(QV_VarParam& v, QV_SpecType spec) {
  JTValue value;
  value.SetSpec(spec);
  ASSERT_EQ(v.SPEC().AssignUser(value), 0);
}
inline void Fix(QV_VarParam& v) { SetSpec(v, QV_SPEC_FIXED); }
inline void SetUser(QV_VarParam& v, double x) {
  JTValue value;
  value.SetReal(x);
  ASSERT_EQ(v.AssignUser(value), 0);
}
inline void SetText(QV_VarParam& v, const char* text) {
  JTValue value;
  value.SetText(text);
  ASSERT_EQ(v.AssignUser(value), 0);
}
inline void SetBounds(QV_VarParam& v, double lower, double upper) {
  JTValue value;
  value.SetReal(lower);
  ASSERT_EQ(v.LOWER().AssignUser(value), 0);
  value.SetReal(upper);
  ASSERT_EQ(v.UPPER().AssignUser(value), 0);
}
// A value that keeps the variable's default record (as the solver writes it).
inline void Set(QV_VarParam& v, double x) { ASSERT_TRUE(v.SetCurrentValue(x)); }

// Runs the protocol on one model, as the host does, over the variables the
// test names (each free one gets the next solver column).
class Driver {
 public:
  Driver(QV_ModelType& model, std::vector<QV_VarParam*> variables)
      : model_(model), variables_(std::move(variables)) {}

  // SetUpEquations; the columns are given first.
  int Count() {
    columns_ = 0;
    for (QV_VarParam* v : variables_) v->SetColumn(v->IsSolverVariable() ? columns_++ : -1);
    equations_ = model_.SetUpEquations();
    return equations_;
  }
  int NonZeros() const { return model_.NonZeroTally(); }
  int Columns() const { return columns_; }
  int Equations() const { return equations_; }

  // JacPattern into lists of the counted size.
  int Pattern() {
    rows_.assign(static_cast<std::size_t>(NonZeros() > 0 ? NonZeros() : 1), -7);
    cols_.assign(rows_.size(), -7);
    int* rows = rows_.data();
    int* cols = cols_.data();
    int result = model_.JacPattern(rows, cols, nullptr);
    written_ = static_cast<int>(rows - rows_.data());
    return result;
  }
  // Count and pattern; both must succeed.
  void Build() {
    ASSERT_GE(Count(), 0);
    ASSERT_EQ(Pattern(), model_.Record().firstRow + Equations());
    ASSERT_EQ(written_, NonZeros());
    ASSERT_EQ(model_.Record().errorCount, 0) << Errors();
  }

  int Residuals(std::vector<double>& r, int group = 0) {
    r.assign(static_cast<std::size_t>(equations_ > 0 ? equations_ : 1), kUnwritten);
    model_.Record().valueCapacity = static_cast<int>(r.size());
    return model_.Residuals(r.data(), group, 0);
  }
  int Jacobian(std::vector<double>& j, int group = 0) {
    j.assign(static_cast<std::size_t>(NonZeros() > 0 ? NonZeros() : 1), kUnwritten);
    model_.Record().valueCapacity = static_cast<int>(j.size());
    return model_.Jacobian(j.data(), group, 0);
  }

  const std::vector<int>& Rows() const { return rows_; }
  const std::vector<int>& Cols() const { return cols_; }
  const QV_ModelRecord& Record() const { return model_.Record(); }
  std::string Name(int row) const {
    for (const auto& e : model_.Record().equations)
      if (e.row == row) return e.names.empty() ? "" : e.names[0];
    return "";
  }
  const QV_ProcedureEquationType* Equation(int row) const {
    for (const auto& e : model_.Record().equations)
      if (e.row == row) return dynamic_cast<const QV_ProcedureEquationType*>(e.equation);
    return nullptr;
  }
  std::string Errors() const {
    std::string all;
    for (const auto& e : model_.Record().errors) all += e + "\n";
    return all;
  }

  // The Jacobian as a map (row, column) -> value, entries of one place added.
  std::map<std::pair<int, int>, double> Dense(const std::vector<double>& j) const {
    std::map<std::pair<int, int>, double> m;
    for (int p = 0; p < NonZeros(); ++p) m[{rows_[p], cols_[p]}] += j[static_cast<std::size_t>(p)];
    return m;
  }

  // Central differences of the residuals with respect to every free
  // variable not in `skip`: (row, column) -> derivative.
  std::map<std::pair<int, int>, double> CentralDifferences(const std::vector<QV_VarParam*>& skip = {},
                                                           double relative = 1e-5) {
    std::map<std::pair<int, int>, double> m;
    std::vector<double> plus, minus;
    for (QV_VarParam* v : variables_) {
      if (v->Column() < 0) continue;
      bool skipped = false;
      for (QV_VarParam* s : skip) skipped = skipped || s == v;
      if (skipped) continue;
      const double x = v->Real();
      const double h = relative * (std::fabs(x) > 1.0 ? std::fabs(x) : 1.0);
      v->SetCurrentValue(x + h);
      int a = Residuals(plus);
      v->SetCurrentValue(x - h);
      int b = Residuals(minus);
      v->SetCurrentValue(x);
      EXPECT_GE(a, 0) << v->Name();
      EXPECT_GE(b, 0) << v->Name();
      for (int r = 0; r < equations_; ++r) {
        double d = (plus[static_cast<std::size_t>(r)] - minus[static_cast<std::size_t>(r)]) / (2.0 * h);
        m[{model_.Record().firstRow + r, v->Column()}] = d;
      }
    }
    return m;
  }

  // Newton on the free variables until the residuals vanish; the number of
  // iterations, or -1 when it does not converge.
  int Newton(int maxIterations = 30, double tolerance = 1e-10) {
    std::vector<double> r, j;
    for (int it = 0; it < maxIterations; ++it) {
      if (Residuals(r) < 0) return -1;
      double norm = 0;
      for (int e = 0; e < equations_; ++e) norm = std::fmax(norm, std::fabs(r[static_cast<std::size_t>(e)]));
      if (norm < tolerance) return it;
      if (Jacobian(j) < 0) return -1;
      const int n = equations_;
      if (n != columns_) return -1;
      std::vector<double> a(static_cast<std::size_t>(n * n), 0.0), b(static_cast<std::size_t>(n));
      for (int p = 0; p < NonZeros(); ++p)
        if (cols_[p] >= 0)  // a fixed output has no column
          a[static_cast<std::size_t>((rows_[p] - model_.Record().firstRow) * n + cols_[p])] +=
              j[static_cast<std::size_t>(p)];
      for (int e = 0; e < n; ++e) b[static_cast<std::size_t>(e)] = -r[static_cast<std::size_t>(e)];
      if (!Solve(a, b, n)) return -1;
      for (QV_VarParam* v : variables_)
        if (v->Column() >= 0) v->SetCurrentValue(v->Real() + b[static_cast<std::size_t>(v->Column())]);
    }
    return -1;
  }

  static constexpr double kUnwritten = -12345.678;

 private:
  static bool Solve(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int c = 0; c < n; ++c) {
      int pivot = c;
      for (int r = c + 1; r < n; ++r)
        if (std::fabs(a[static_cast<std::size_t>(r * n + c)]) > std::fabs(a[static_cast<std::size_t>(pivot * n + c)]))
          pivot = r;
      if (a[static_cast<std::size_t>(pivot * n + c)] == 0.0) return false;
      for (int k = 0; k < n; ++k) std::swap(a[static_cast<std::size_t>(c * n + k)], a[static_cast<std::size_t>(pivot * n + k)]);
      std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(pivot)]);
      for (int r = 0; r < n; ++r) {
        if (r == c) continue;
        double f = a[static_cast<std::size_t>(r * n + c)] / a[static_cast<std::size_t>(c * n + c)];
        for (int k = c; k < n; ++k) a[static_cast<std::size_t>(r * n + k)] -= f * a[static_cast<std::size_t>(c * n + k)];
        b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(c)];
      }
    }
    for (int r = 0; r < n; ++r) b[static_cast<std::size_t>(r)] /= a[static_cast<std::size_t>(r * n + r)];
    return true;
  }

  QV_ModelType& model_;
  std::vector<QV_VarParam*> variables_;
  std::vector<int> rows_, cols_;
  int columns_ = 0;
  int equations_ = 0;
  int written_ = 0;
};

// The recording routine module, loaded from the bin directory as the host
// loads it.
class Recorder {
 public:
  Recorder() {
    std::string path = std::string(QV_BINARY_DIR) + "/bin/qvprocrec" + qvcompat::ModuleSuffix();
    handle_ = qvcompat::OpenLibrary(path.c_str());
    if (handle_ == nullptr) return;
    auto state = reinterpret_cast<RecStateFn>(qvcompat::FindSymbol(handle_, "QVREC_State"));
    reset_ = reinterpret_cast<RecResetFn>(qvcompat::FindSymbol(handle_, "QVREC_Reset"));
    state_ = state != nullptr ? state() : nullptr;
  }
  ~Recorder() {
    if (handle_ != nullptr) qvcompat::CloseLibrary(handle_);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool Loaded() const { return state_ != nullptr && reset_ != nullptr; }
  void Reset() { reset_(); }
  rec::State& State() { return *state_; }
  int Calls() const { return state_->callCount; }
  const rec::Call& Call(int i) const { return state_->calls[i]; }  // from 0
  const rec::Call& Last() const { return state_->calls[state_->callCount - 1]; }
  void Term(int output, int slot, double coefficient) {
    rec::State& s = *state_;
    s.terms[output][s.termCount[output]++] = rec::Term{slot, coefficient};
  }

 private:
  void* handle_ = nullptr;
  RecResetFn reset_ = nullptr;
  rec::State* state_ = nullptr;
};

// Every test starts from a clean host with a component list of `names` as
// the default list, routine libraries from the bin directory.
inline void ResetHost(const std::vector<std::string>& names, const std::vector<std::string>& segments = {}) {
  QV_Host& host = QV_Host::Instance();
  host.Reset();
  host.SetRoutineDirectory(QV_BINARY_DIR "/bin/");
  QV_ComponentList* list = host.AddList("TESTLIST");
  for (const auto& n : names) list->AddComponent(n.c_str());
  if (!segments.empty()) {
    QV_SetValue set;
    for (const auto& s : segments) set += s.c_str();
    list->SetOption("SEGMENTS", set);
  }
  host.SetDefaultList("TESTLIST");
}

inline std::string LastHostMessage() {
  QV_Host& host = QV_Host::Instance();
  return host.MessageCount() > 0 ? host.MessageAt(host.MessageCount() - 1) : "";
}

using qvtest::Give;
using qvtest::Vec;

// A test over one model of call sites: a clean host with a water-methanol
// default list, the recording module reset, and a list for the sites.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rec.Loaded());
    ResetHost({"WATER", "METHANOL"});
    rec.Reset();
  }

  Recorder rec;
  QV_COMPONENTLISTNAME list{true};
  SiteModel model;
};

// One call site, `name` with running number `callNumber`, in group 1, over
// the variables T, X[0..2], out and out2.
class SiteTest : public RecordingTest {
 protected:
  SiteTest(const char* name, int callNumber) : name_(name), callNumber_(callNumber) {}

  // The site of P whose arguments `give` hands over.
  template <class P, class G>
  void Site(G give, int mode = 0, int flag = 0) {
    model.body = [this, give, mode, flag](qv::Walker& w) {
      w.Group(1, [&] { w.Procedure<P>(qvtest::Flagged(qv::CallRow(1, name_, callNumber_).Mode(mode), flag), &list, give); });
    };
  }
  // The procedure object of the i-th site.
  QV_ProcedureType* Object(Driver& d, int i = 0) {
    return d.Record().procedures.at(static_cast<std::size_t>(i)).procedure;
  }

  // X[0..n-1] as one array argument.
  Vec Xs(int n) {
    Vec v;
    for (int i = 0; i < n; ++i) v.push_back(&X[i]);
    return v;
  }

  QV_REALVARIABLE T, X[3], out, out2;

 private:
  const char* name_;
  int callNumber_;
};

}  // namespace pt
