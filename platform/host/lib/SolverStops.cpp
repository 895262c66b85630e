// Why Newton's solve stops, as the result says it: the stops' names, a
// singular Jacobian named structural or numerical with the equations and
// unknowns at fault, no convergence, no step, and the bounds a stop is held
// at.
#include "qvhost/Solver.h"

#include "BoundAdvice.h"
#include "Newton.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvexp/Host.h"
#include "qvhost/DataRange.h"
#include "qvhost/Numbers.h"

namespace qvhost {

using namespace newton;

namespace newton {

std::string Some(const std::vector<std::string>& names) { return NameSome(names, 8); }

}  // namespace newton

namespace {

std::string EquationLabel(const System& system, int row) {
  return system.EquationName(row) + " (row " + std::to_string(row) + ")";
}

// Structure: equations that use no unknown, and what a maximum matching
// leaves over. Empty when the pattern alone can be regular.
std::string StructuralSingularity(const System& system, const std::vector<std::vector<int>>& columnsOfRow) {
  const int m = system.Equations(), n = system.Unknowns();
  std::vector<int> matchOfColumn = MatchColumns(columnsOfRow, n);
  std::vector<char> rowMatched(static_cast<std::size_t>(m), 0);
  std::vector<std::string> unmatchedColumns, emptyRows, unmatchedRows;
  for (int j = 0; j < n; ++j) {
    const int row = matchOfColumn[static_cast<std::size_t>(j)];
    if (row < 0)
      unmatchedColumns.push_back(system.UnknownName(j));
    else
      rowMatched[static_cast<std::size_t>(row)] = 1;
  }
  for (int i = 0; i < m; ++i) {
    if (columnsOfRow[static_cast<std::size_t>(i)].empty())
      emptyRows.push_back(EquationLabel(system, i) + system.OnlyFixedNote(i));
    else if (!rowMatched[static_cast<std::size_t>(i)])
      unmatchedRows.push_back(EquationLabel(system, i));
  }
  if (unmatchedColumns.empty() && emptyRows.empty() && unmatchedRows.empty()) return std::string();
  std::string text = "the Jacobian is structurally singular";
  std::string sep = ": ";
  if (!emptyRows.empty()) {
    text += sep + "no unknown appears in " + Some(emptyRows);
    sep = "; ";
  }
  if (!unmatchedRows.empty()) {
    text += sep + "the unknowns of " + Some(unmatchedRows) + " are all determined by other equations";
    sep = "; ";
  }
  if (!unmatchedColumns.empty()) text += sep + "no equation is left to determine " + Some(unmatchedColumns);
  return text;
}

// Values: an equation or an unknown whose derivatives all vanish here,
// appended to text; sep becomes "; " when one is named.
void ZeroDerivatives(const System& system, const std::vector<double>& rowSize, const std::vector<double>& colSize,
                     std::string& text, std::string& sep) {
  std::vector<std::string> zeroRows, zeroColumns;
  for (int i = 0; i < system.Equations(); ++i)
    if (rowSize[static_cast<std::size_t>(i)] == 0.0) zeroRows.push_back(EquationLabel(system, i));
  for (int j = 0; j < system.Unknowns(); ++j)
    if (colSize[static_cast<std::size_t>(j)] == 0.0) zeroColumns.push_back(system.UnknownName(j));
  if (!zeroRows.empty()) {
    text += sep + "every derivative of " + Some(zeroRows) + " is zero";
    sep = "; ";
  }
  if (!zeroColumns.empty()) {
    text += sep + "every derivative with respect to " + Some(zeroColumns) + " is zero";
    sep = "; ";
  }
}

// The composition each unknown is an element of, numbered: mole or mass
// fractions over the components, a one-index array's or each phase's row of
// a two-index one. -1 for the other unknowns.
std::vector<int> CompositionOfUnknowns(const System& system) {
  std::vector<int> of(static_cast<std::size_t>(system.Unknowns()), -1);
  const QV_ComponentList* list = QV_Host::Instance().DefaultList();
  if (list == nullptr) return of;
  auto component = [list](const std::string& name) { return list->Components().Contains(name.c_str()); };
  std::map<std::pair<const QV_Containable*, std::string>, int> numbers;
  for (int j = 0; j < system.Unknowns(); ++j) {
    const QV_VarParam& unknown = system.Unknown(j);
    const std::string quantity = unknown.PhysicalQuantity() != nullptr ? unknown.PhysicalQuantity() : "";
    const auto* array = dynamic_cast<const QV_Matrix*>(unknown.Owner());
    if (array == nullptr || (quantity != "MoleFraction" && quantity != "MassFraction")) continue;
    const std::string key = ElementKey(unknown);
    std::string phase;
    if (array->Dimensions() == 1) {
      if (!component(key)) continue;
    } else {
      const std::size_t comma = key.find(',');
      if (array->Dimensions() != 2 || comma == std::string::npos) continue;
      const std::string first = key.substr(0, comma), second = key.substr(comma + 1);
      if (component(second))
        phase = first;
      else if (component(first))
        phase = second;
      else
        continue;
    }
    of[static_cast<std::size_t>(j)] =
        numbers.emplace(std::make_pair(array, phase), static_cast<int>(numbers.size())).first->second;
  }
  return of;
}

// Whether the entries of columns j and k in row i are, but for their sign,
// the values of elements of two different compositions that the row holds:
// what multiplies them there is the compositions of two phases (VF and LF
// in a component balance, multiplied by Y and X).
bool PhasesMultiply(const Eigen::MatrixXd& dense, int i, int j, int k, const std::vector<double>& x,
                    const std::vector<int>& composition) {
  auto compositionsValued = [&](int column) {
    std::set<int> found;
    const double entry = dense(i, column);
    for (int p = 0; p < dense.cols(); ++p) {
      const std::size_t u = static_cast<std::size_t>(p);
      if (p != j && p != k && dense(i, p) != 0.0 && composition[u] >= 0 &&
          std::fabs(std::fabs(x[u]) - std::fabs(entry)) <= 1e-12 * std::fabs(entry))
        found.insert(composition[u]);
    }
    return found;
  };
  const std::set<int> ofJ = compositionsValued(j), ofK = compositionsValued(k);
  for (int a : ofJ)
    for (int b : ofK)
      if (a != b) return true;
  return false;
}

// Among the unknowns that change together, those whose columns are equal in
// most rows that hold both (more than one): they act alike on those
// equations (the phase fractions of two phases whose compositions start
// equal, in the component balances, say), and different start values
// separate them. `phases` tells whether in a row where two are equal the
// compositions of two phases multiply them.
std::vector<std::string> AlikeColumns(const System& system, const Eigen::MatrixXd& dense,
                                      const std::vector<int>& together, bool* phases) {
  std::vector<std::string> alike;
  const std::vector<double> x = system.Values();
  const std::vector<int> composition = CompositionOfUnknowns(system);
  *phases = false;
  for (std::size_t a = 0; a < together.size(); ++a)
    for (std::size_t b = a + 1; b < together.size(); ++b) {
      const int j = together[a], k = together[b];
      int shared = 0, equal = 0;
      bool multiplied = false;
      for (int i = 0; i < dense.rows(); ++i) {
        if (dense(i, j) == 0.0 || dense(i, k) == 0.0) continue;
        ++shared;
        if (std::fabs(dense(i, j) - dense(i, k)) > 1e-12 * std::max(std::fabs(dense(i, j)), std::fabs(dense(i, k))))
          continue;
        ++equal;
        multiplied = multiplied || PhasesMultiply(dense, i, j, k, x, composition);
      }
      if (equal > 1 && 2 * equal > shared) {
        alike.push_back(system.UnknownName(j) + " and " + system.UnknownName(k) + " (equal in " +
                        std::to_string(equal) + " of the " + std::to_string(shared) + " equations that hold both)");
        *phases = *phases || multiplied;
      }
    }
  return alike;
}

// Columns that depend on the others, from a rank-revealing factorisation of
// the square Jacobian taken densely: the text to append after sep, empty
// when the factorisation finds full rank.
std::string DependentColumns(const System& system, const std::vector<double>& jacobian, const std::string& sep) {
  const int m = system.Equations(), n = system.Unknowns();
  const std::vector<int>& rows = system.Rows();
  const std::vector<int>& cols = system.Cols();
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(m, n);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k)
    if (cols[k] >= 0) dense(rows[k], cols[k]) += jacobian[k];
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(dense);
  const int rank = static_cast<int>(qr.rank());
  std::vector<std::string> dependent;
  for (int k = rank; k < n; ++k) dependent.push_back(system.UnknownName(qr.colsPermutation().indices()[k]));
  if (dependent.empty()) return std::string();
  // The unknowns that can change together without changing any residual
  // (to first order): a vector of the null space, from the factorisation.
  const Eigen::Index r = rank;
  const Eigen::MatrixXd rr = qr.matrixR().topLeftCorner(r, r).triangularView<Eigen::Upper>();
  Eigen::VectorXd null = Eigen::VectorXd::Zero(n);
  if (r > 0) null.head(r) = rr.triangularView<Eigen::Upper>().solve(qr.matrixR().block(0, r, r, 1));
  null[r] = -1.0;
  const Eigen::VectorXd direction = qr.colsPermutation() * null;
  const double largest = direction.cwiseAbs().maxCoeff();
  std::vector<int> together;
  for (int j = 0; j < n; ++j)
    if (std::fabs(direction[j]) > 1e-8 * largest) together.push_back(j);
  bool phases = false;
  const std::vector<std::string> alike = AlikeColumns(system, dense, together, &phases);
  std::vector<std::string> names;
  for (int j : together) names.push_back(system.UnknownName(j));
  std::string text = sep + "the columns of " + Some(dependent) +
                     " depend on those of the other unknowns: " + Some(names) +
                     " can change together without changing any residual";
  if (!alike.empty())
    text += "; the columns of " + NameSome(alike, 3) +
            " are alike: those equations cannot tell these unknowns apart at these values, because the "
            "compositions or properties that multiply them are equal; start those " +
            (phases ? "(the compositions of different phases, say) " : "") + "at different values";
  return text;
}

}  // namespace

std::string SingularJacobian(const System& system, const std::vector<double>& jacobian) {
  const int m = system.Equations(), n = system.Unknowns();
  const std::vector<int>& rows = system.Rows();
  const std::vector<int>& cols = system.Cols();
  std::vector<std::vector<int>> columnsOfRow(static_cast<std::size_t>(m));
  std::vector<double> rowSize(static_cast<std::size_t>(m), 0.0), colSize(static_cast<std::size_t>(n), 0.0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (cols[k] < 0) continue;
    columnsOfRow[static_cast<std::size_t>(rows[k])].push_back(cols[k]);
    const double v = k < jacobian.size() ? std::fabs(jacobian[k]) : 0.0;
    rowSize[static_cast<std::size_t>(rows[k])] = std::max(rowSize[static_cast<std::size_t>(rows[k])], v);
    colSize[static_cast<std::size_t>(cols[k])] = std::max(colSize[static_cast<std::size_t>(cols[k])], v);
  }
  const std::string structural = StructuralSingularity(system, columnsOfRow);
  if (!structural.empty()) return structural;

  std::string text = "the Jacobian is numerically singular at this point";
  std::string sep = ": ";
  ZeroDerivatives(system, rowSize, colSize, text, sep);
  if (sep == "; ") return text;

  // Otherwise the dependent columns, for systems small enough to factor
  // densely.
  const int kDenseLimit = 2000;
  if (n > kDenseLimit || m != n) return text;
  return text + DependentColumns(system, jacobian, sep);
}

const char* StopName(Stop stop) {
  switch (stop) {
    case Stop::kNone:
      return "";
    case Stop::kResidual:
      return "residual";
    case Stop::kIterations:
      return "iterations";
    case Stop::kSingular:
      return "singular";
    case Stop::kStalled:
      return "stalled";
    case Stop::kEvaluation:
      return "evaluation";
    case Stop::kInconsistent:
      return "inconsistent";
    case Stop::kUndetermined:
      return "undetermined";
    case Stop::kComposition:
      return "composition";
    case Stop::kUnstable:
      return "unstable";
    case Stop::kAlike:
      return "alike";
  }
  return "";
}

std::ostream& operator<<(std::ostream& out, Stop stop) { return out << StopName(stop); }

namespace newton {

namespace {

// The structural part of SingularJacobian: whether the pattern alone leaves
// an equation or an unknown unmatched.
bool StructurallySingular(const System& system) {
  const int m = system.Equations(), n = system.Unknowns();
  std::vector<std::vector<int>> columnsOfRow(static_cast<std::size_t>(m));
  for (std::size_t k = 0; k < system.Rows().size(); ++k)
    if (system.Cols()[k] >= 0) columnsOfRow[static_cast<std::size_t>(system.Rows()[k])].push_back(system.Cols()[k]);
  const std::vector<int> matchOfColumn = MatchColumns(columnsOfRow, n);
  int matched = 0;
  for (int row : matchOfColumn) matched += row >= 0;
  return matched < std::min(m, n) || m != n;
}

}  // namespace

bool Newton::StopStructurallySingular(const std::vector<double>& x, const Here& here, const Trial& trial) {
  // A Jacobian singular by its pattern alone stops the solve; one
  // singular by its values at this point takes the damped step.
  if (trial.singular && structural_ < 0) structural_ = StructurallySingular(system_) ? 1 : 0;
  if (!trial.singular || structural_ != 1) return false;
  system_.SetValues(x);
  result_.stop = Stop::kSingular;
  result_.message = SingularJacobian(system_, here.jacobian);
  return true;
}

void Newton::StopAtIterations(const std::vector<double>& x, const std::vector<double>& f, const Here& here) {
  result_.stop = Stop::kIterations;
  result_.message = "no convergence in " + std::to_string(options_.maxIterations) + " iterations (residual norm " +
                    Sci(result_.residualNorm) + ")";
  const std::string held = HeldText(x, f, here);
  if (!held.empty()) result_.message += "; " + held;
  result_.message +=
      "; " + LargestResiduals(f, JudgedScales(system_.Rows(), system_.Cols(), here.jacobian, x, result_.rowScales));
  if (!unpinned_.empty()) result_.message += "; " + unpinned_;
}

void Newton::StopWithoutStep(const std::vector<double>& x, const std::vector<double>& f, const Here& here,
                             bool singular) {
  system_.SetValues(x);
  const std::string held = HeldText(x, f, here);
  if (singular) {
    result_.stop = Stop::kSingular;
    result_.message = SingularJacobian(system_, here.jacobian);
    if (!held.empty()) result_.message += "; " + held;
    return;
  }
  result_.stop = Stop::kStalled;
  result_.message = "no step lowers the residuals (scaled residual norm " + Sci(result_.residualNorm) + ")";
  if (!held.empty()) result_.message += "; " + held;
  result_.message +=
      "; " + LargestResiduals(f, JudgedScales(system_.Rows(), system_.Cols(), here.jacobian, x, result_.rowScales));
  if (!unpinned_.empty()) result_.message += "; " + unpinned_;
  if (!lastFailure_.empty()) result_.message += "; the last point tried failed: " + lastFailure_;
}

std::string Newton::HeldText(const std::vector<double>& x, const std::vector<double>& f, const Here& here) {
  std::vector<double> floor(n_), step;
  for (std::size_t j = 0; j < n_; ++j) floor[j] = Floor(j);
  Eigen::VectorXd d;
  if (here.factored && lu_.Solve(-here.r, d)) step.assign(d.data(), d.data() + d.size());
  const std::vector<DataReach> data = UnknownsDataReach(system_);
  const StopPoint at{system_, x, f, here.jacobian, here.scale, lower_, upper_, floor, step.empty() ? nullptr : &step,
                     &data};
  BoundsAtStop found = HeldAtBounds(at);
  result_.advice = std::move(found.advice);
  result_.adviceSentence = std::move(found.widened);
  return found.text;
}

std::string Newton::LargestResiduals(const std::vector<double>& f, const std::vector<double>& scale) const {
  std::vector<std::size_t> order(f.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto size = [&](std::size_t i) { return std::fabs(f[i]) / scale[i]; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  std::string text = "largest scaled residuals: ";
  for (std::size_t k = 0; k < order.size() && k < 3; ++k) {
    if (size(order[k]) == 0.0) break;
    if (k) text += ", ";
    const int row = static_cast<int>(order[k]);
    text += system_.EquationName(row) + " (row " + std::to_string(row) + ") " + Sci(size(order[k]));
  }
  return text;
}

}  // namespace newton

}  // namespace qvhost
