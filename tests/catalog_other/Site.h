// The catalogue tests' sites: a layout of named variables and parameters and
// the sites that use them, turned into the one site model of the harness
// (support/Sites.h) and built by the host; and a view of a procedure
// object's inner tables.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/Protocol.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"
#include "support/Sites.h"

namespace cot {

using qvtest::Give;
using qvtest::Routines;
using qvtest::Shaped;
using qvtest::Vec;

using qvtest::SiteModel;

// What a site model of these tests holds: real variables, real, integer and
// string parameters (each registered under its name, upper case, with its
// start value as a model statement), and the sites.
struct Layout {
  enum Kind { kVariable, kReal, kInteger, kText };
  struct Item {
    Kind kind;
    std::string name;
    double value;
    std::string text;
  };
  std::vector<Item> items;
  std::function<void(qv::Walker&, SiteModel&)> sites;

  Layout& Var(const std::string& name, double x) { return Add(kVariable, name, x, ""); }
  // NAME1, NAME2 ... with the given values.
  Layout& Vars(const std::string& prefix, const std::vector<double>& x) {
    for (std::size_t i = 0; i < x.size(); ++i) Var(prefix + std::to_string(i + 1), x[i]);
    return *this;
  }
  Layout& Real(const std::string& name, double x) { return Add(kReal, name, x, ""); }
  Layout& Integer(const std::string& name, int i) { return Add(kInteger, name, i, ""); }
  Layout& Text(const std::string& name, const std::string& text) { return Add(kText, name, 0.0, text); }
  Layout& Texts(const std::string& prefix, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) Text(prefix + std::to_string(i + 1), texts[i]);
    return *this;
  }

 private:
  Layout& Add(Kind kind, const std::string& name, double x, const std::string& text) {
    items.push_back({kind, name, x, text});
    return *this;
  }
};

// A site model made from a layout.
struct LaidOut {
  explicit LaidOut(const Layout& layout);
  Layout layout;
  SiteModel model;
};

// One built system of a layout, and its procedure objects.
struct Built : LaidOut {
  Built(const Layout& layout, const nlohmann::json& setup);
  bool Ok() const { return system.Ok(); }
  QV_VarParam& operator[](const std::string& name) { return model[name]; }
  // The procedure object of the k-th call site (in pattern order).
  QV_ProcedureType* Procedure(int k = 0);
  template <class T>
  T* As(int k = 0) {
    return dynamic_cast<T*>(Procedure(k));
  }
  std::vector<double> Residuals() { return system.Residuals(); }
  std::vector<double> Jacobian() { return system.Jacobian(); }
  std::vector<std::vector<double>> Dense() { return system.Dense(); }
  int Column(const std::string& name) { return system.Column(model[name]); }

  qvtest::ModelSystem system;
};

// The harness's protocol checks on a fresh build of a layout.
::testing::AssertionResult ProtocolHolds(const Layout& layout, const nlohmann::json& setup,
                                         const qvtest::ProtocolOptions& options = qvtest::ProtocolOptions());

// A user's setting of a parameter (it outranks every model statement).
inline void SetText(QV_VarParam& v, const char* text) {
  JTValue value;
  value.SetText(text);
  EXPECT_GE(v.AssignUser(value), 0);
}
inline void SetInteger(QV_VarParam& v, int i) {
  JTValue value;
  value.SetInteger(i);
  EXPECT_GE(v.AssignUser(value), 0);
}

// The inner tables of a procedure object, for the tests that check what the
// routine receives.
template <class P>
class Peek : public P {
 public:
  using P::dimSizes;
  using P::outputDimsStart;
  using P::P;
  using QV_ProcedureType::freeInputCount;
  using QV_ProcedureType::inputElementCount;
  using QV_ProcedureType::inputVarCount;
  using QV_ProcedureType::outputCount;
  using QV_ProcedureType::outputSlotCount;
};

}  // namespace cot
