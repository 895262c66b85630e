// Running a property model through the host: a case (as the JSON of a case
// file) set up and built by the host's System, and the checks every model
// gets: names and groups of its rows, the single-group protocol, analytic
// derivatives against central differences of the residuals, and Newton.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvexp/Host.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"
#include "qvhost/Case.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"
#include "support/Harness.h"

namespace propstest {

using nlohmann::json;

inline void TakeFittedIdentifiers(qvhost::System& s);

// One model set up from a case and built, the fitted identifiers taken.
class ModelRun {
 public:
  explicit ModelRun(const json& document, bool build = true) : system_(qvtest::Library()) {
    qvhost::SetUpCase(system_, document);
    if (build) Build();
  }

  qvhost::System& system() { return system_; }
  QV_ModelType& model() { return system_.Top(); }
  const QV_ModelRecord& record() { return system_.Top().Record(); }

  // The variable or parameter at a dotted path ("Y.NITROGEN").
  QV_VarParam& Var(const std::string& path) {
    auto* v = dynamic_cast<QV_VarParam*>(system_.Find(path));
    if (v == nullptr) throw qvhost::HostError("no variable " + path);
    return *v;
  }
  double Value(const std::string& path) { return Var(path).Real(); }

  // A statement of an enclosing model (a level above the model's own), which
  // wins over the model's statements and, unlike the user's input, is not
  // held to the valid set: the way to reach PROPMODE "Local" by hand.
  void Enclosing(const std::string& path, const char* text) {
    QV_Value value(text, 0u, 9, 1);
    Var(path).Assign(&value);
  }
  // The user's specification that frees a variable the assignments fix.
  void Free(const std::string& path) {
    JTValue free;
    free.SetSpec(QV_SPEC_FREE);
    EXPECT_EQ(Var(path).SPEC().AssignUser(free), 0) << path;
  }

  void Build() {
    system_.Build();
    TakeFittedIdentifiers(system_);
  }

  // The model's rows in order: names, groups, and the equation flag of
  // procedure rows (-1 for explicit ones).
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int r = 0; r < system_.Equations(); ++r) names.push_back(system_.EquationName(r));
    return names;
  }
  std::vector<int> Groups() {
    std::vector<int> groups(static_cast<std::size_t>(system_.Equations()), 0);
    for (const QV_EquationRow& e : record().equations) groups[static_cast<std::size_t>(e.row)] = e.group;
    return groups;
  }
  int Flag(int row) {
    for (const QV_EquationRow& e : record().equations)
      if (e.row == row) {
        auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
        return p == nullptr ? -1 : p->Flag();
      }
    return -2;
  }
  int Row(const std::string& name) {
    std::vector<std::string> names = Names();
    for (std::size_t r = 0; r < names.size(); ++r)
      if (names[r] == name) return static_cast<int>(r);
    return -1;
  }

  // The names of the columns a row lists, in pattern order (fixed entries,
  // column -1, as "-").
  std::vector<std::string> Columns(int row) {
    std::vector<std::string> names;
    const std::vector<int>& rows = system_.Rows();
    const std::vector<int>& cols = system_.Cols();
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (rows[k] == row) names.push_back(cols[k] < 0 ? "-" : system_.UnknownName(cols[k]));
    return names;
  }
  // The residual of a row and its Jacobian entries in pattern order.
  double Residual(int row) { return system_.Residuals().at(static_cast<std::size_t>(row)); }
  std::vector<double> JacobianRow(int row) {
    std::vector<double> values = system_.JacobianValues(), out;
    const std::vector<int>& rows = system_.Rows();
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (rows[k] == row) out.push_back(values[k]);
    return out;
  }

  std::vector<std::string> Messages() { return system_.Messages(); }
  bool HasMessage(const std::string& part) {
    for (const std::string& m : Messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  qvhost::System system_;
};

// Whether a column holds the identifier of a local parameter set: a label,
// not a quantity; the routines accept only the identifiers they handed out.
inline bool IsIdentifier(const std::string& name) { return name.rfind("DSID", 0) == 0; }

// Whether a row evaluates a local model from its set: its derivatives hold
// the set fixed, while the fit that runs before it in every evaluation
// follows the inputs it was fitted from. A column such a row does not list
// (a composition the set was fitted at) is not its derivative.
inline bool EvaluatesFromASet(const std::string& row) {
  return row.rfind("Loc_", 0) == 0 || row.rfind("Local_", 0) == 0;
}

// Every Jacobian entry against central differences of the residuals, every
// column but the set identifiers; the error is relative to
// max(|analytic|, |difference|, floor). Procedures without derivatives of
// their own give forward differences (step 1e-6), whose error on strongly
// curved activity terms reaches 1e-4 (platforms differ in the last bits of
// the differenced routine), hence the tolerance; a wrong sign or a
// missing term is off by far more.
inline void ExpectDerivativesMatch(qvhost::System& s, double tolerance = 5e-4, double floor = 1e-3) {
  std::vector<double> x = s.Values();
  std::vector<double> analytic = s.JacobianValues();
  const std::vector<int>& rows = s.Rows();
  const std::vector<int>& cols = s.Cols();
  int checked = 0;
  for (int j = 0; j < s.Unknowns(); ++j) {
    if (IsIdentifier(s.UnknownName(j))) continue;
    QV_VarParam& v = s.Unknown(j);
    const double h = 1e-6 * std::max(1.0, std::fabs(x[static_cast<std::size_t>(j)]));
    double lo = x[static_cast<std::size_t>(j)] - h, hi = x[static_cast<std::size_t>(j)] + h;
    // Stay inside the bounds: a one-sided difference where one is near.
    double a = std::max(lo, v.QV_LOWERValue()), b = std::min(hi, v.QV_UPPERValue());
    std::vector<double> xp = x, xm = x;
    xp[static_cast<std::size_t>(j)] = b;
    xm[static_cast<std::size_t>(j)] = a;
    s.SetValues(xp);
    std::vector<double> rp = s.Residuals();
    s.SetValues(xm);
    std::vector<double> rm = s.Residuals();
    s.SetValues(x);
    // Sum the entries of each row in this column (an occurrence per entry).
    std::vector<double> sum(static_cast<std::size_t>(s.Equations()), 0.0);
    std::vector<bool> listed(sum.size(), false);
    for (std::size_t k = 0; k < cols.size(); ++k)
      if (cols[k] == j) {
        sum[static_cast<std::size_t>(rows[k])] += analytic[k];
        listed[static_cast<std::size_t>(rows[k])] = true;
      }
    for (int r = 0; r < s.Equations(); ++r) {
      if (!listed[static_cast<std::size_t>(r)] && EvaluatesFromASet(s.EquationName(r))) continue;
      const double d = (rp[static_cast<std::size_t>(r)] - rm[static_cast<std::size_t>(r)]) / (b - a);
      const double an = sum[static_cast<std::size_t>(r)];
      const double error = std::fabs(an - d) / std::max({std::fabs(an), std::fabs(d), floor});
      EXPECT_LE(error, tolerance) << "row " << r << " " << s.EquationName(r) << ", column " << s.UnknownName(j)
                                  << (listed[static_cast<std::size_t>(r)] ? "" : " (not in the pattern)")
                                  << ": analytic " << an << ", difference " << d;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  std::vector<double> back = s.Values();
  EXPECT_EQ(back, x);
}

// The single-group protocol on the top model: each of its groups alone writes
// exactly that group's rows (its non-zeros) at their places in a full
// evaluation and returns -1; a group it does not hold writes nothing and
// returns its count plus the start.
inline void ExpectGroupsBehave(qvhost::System& s, int absentGroup = 99) {
  const QV_ModelRecord& rec = s.Top().Record();
  const std::vector<double> full = s.Residuals();
  const std::vector<double> fullJ = s.JacobianValues();
  const qvhost::ModelSlot& slot = s.Slots().front();
  std::vector<int> groups;
  for (const QV_EquationRow& e : rec.equations)
    if (std::find(groups.begin(), groups.end(), e.group) == groups.end()) groups.push_back(e.group);
  for (int g : groups) {
    qvhost::GuardedCall r = s.CallResiduals(0, g);
    EXPECT_EQ(r.result, -1) << "Residuals, group " << g;
    EXPECT_EQ(r.guardWrites, 0);
    for (const QV_EquationRow& e : rec.equations) {
      const std::size_t row = static_cast<std::size_t>(e.row);
      EXPECT_EQ(r.written[row] != 0, e.group == g) << "group " << g << ", row " << e.row;
      if (e.group == g) {
        EXPECT_EQ(r.values[row], full[row]) << "group " << g << ", row " << e.row;
      }
    }
    qvhost::GuardedCall jac = s.CallJacobian(0, g);
    EXPECT_EQ(jac.result, -1) << "Jacobian, group " << g;
    EXPECT_EQ(jac.guardWrites, 0);
    for (std::size_t k = 0; k < rec.nzGroup.size(); ++k) {
      const std::size_t at = static_cast<std::size_t>(slot.firstNonZero) + k;
      EXPECT_EQ(jac.written[at] != 0, rec.nzGroup[k] == g) << "group " << g << ", non-zero " << k;
      if (rec.nzGroup[k] == g) {
        EXPECT_EQ(jac.values[at], fullJ[at]) << "group " << g << ", non-zero " << k;
      }
    }
  }
  qvhost::GuardedCall none = s.CallResiduals(0, absentGroup);
  EXPECT_EQ(none.result, slot.firstRow + slot.equations);
  EXPECT_TRUE(none.WrittenEntries().empty());
  qvhost::GuardedCall noneJ = s.CallJacobian(0, absentGroup);
  EXPECT_EQ(noneJ.result, slot.firstNonZero + slot.nonZeros);
  EXPECT_TRUE(noneJ.WrittenEntries().empty());
}

// The outputs of the local-parameter equations (flag 1) take the values their
// fits return, as a host does before it iterates: an identifier variable
// still holding its default names no set of this model, and the evaluations
// that read it would work from another model's set, or fail. The fits come
// before the evaluations that read them, so their residuals are written even
// when a later call fails.
inline void TakeFittedIdentifiers(qvhost::System& s) {
  const QV_ModelRecord& rec = s.Top().Record();
  for (int pass = 0; pass < 2; ++pass) {
    qvhost::GuardedCall r = s.CallResiduals(0, 0);
    std::vector<double> x = s.Values();
    for (const QV_EquationRow& e : rec.equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      const std::size_t row = static_cast<std::size_t>(e.row);
      if (p == nullptr || p->Flag() != 1 || !r.written[row]) continue;
      for (std::size_t k = 0; k < s.Rows().size(); ++k)
        if (s.Rows()[k] == e.row) {
          if (s.Cols()[k] >= 0) x[static_cast<std::size_t>(s.Cols()[k])] -= r.values[row];
          break;  // the output is the row's first entry
        }
    }
    s.SetValues(x);
  }
}

// Newton from the current values.
inline qvhost::NewtonResult Solve(qvhost::System& s) {
  qvhost::NewtonResult result = qvhost::SolveNewton(s);
  EXPECT_TRUE(result.converged) << result.stop << ": " << result.message;
  return result;
}

// The ideal-gas molar density, kmol/m3, at T in °C and P in bar.
inline double IdealGasDensity(double tC, double pBar) { return pBar * 1e5 / (8.314462618 * (tC + 273.15)) / 1000.0; }

}  // namespace propstest
