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

#include "Recorder.h"
#include "frame/Protocol.h"
#include "orvexp/Host.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "qvcompat/Platform.h"
#include "support/Sites.h"

namespace pt {

using qvtest::SiteModel;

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

// Registers the variables a test made (in that order, each once) with its
// site model, so that the host finds them: the free ones become the solver's
// columns in that order.
inline void Adopt(SiteModel& model, const std::vector<QV_VarParam*>& variables) {
  for (QV_VarParam* v : variables) {
    bool known = false;
    for (int i = 0; i < model.PropertyCount() && !known; ++i) known = model.PropertyAt(i) == v;
    if (!known) model.Adopt(*v, ("A" + std::to_string(model.PropertyCount())).c_str());
  }
}

// The procedure equation of a row, or null.
inline const QV_ProcedureEquationType* EquationOf(qvtest::ModelSystem& d, int row) {
  for (const QV_EquationRow& e : d.Record().equations)
    if (e.row == row) return dynamic_cast<const QV_ProcedureEquationType*>(e.equation);
  return nullptr;
}

// The protocol errors the host recorded for the model.
inline std::string Errors(qvtest::ModelSystem& d) {
  std::string all;
  for (const std::string& e : d.Record().errors) all += e + "\n";
  return all;
}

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
  QV_Host::Instance().SetRoutineDirectory(QV_BINARY_DIR "/bin/");
  std::vector<const char*> components;
  for (const auto& n : names) components.push_back(n.c_str());
  std::string literal;
  for (const auto& s : segments) literal += s + "\"";
  qvtest::UseComponents(components, segments.empty() ? nullptr : literal.c_str());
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
    model.groups = [this, give, mode, flag](qv::Walker& w) {
      w.Group(1, [&] {
        w.Procedure<P>(qvtest::Flagged(qv::CallRow(1, name_, callNumber_).Mode(mode), flag), &list, give);
      });
    };
  }
  // The procedure object of the i-th site.
  QV_ProcedureType* Object(qvtest::ModelSystem& d, int i = 0) {
    return d.Record().procedures.at(static_cast<std::size_t>(i)).procedure;
  }

  // X[0..n-1] as one array argument.
  Vec Xs(int n) {
    Vec v;
    for (int i = 0; i < n; ++i) v.push_back(&X[i]);
    return v;
  }

  QV_REALVARIABLE T, X[4], out, out2;

 private:
  const char* name_;
  int callNumber_;
};

}  // namespace pt
