#include "frame/Protocol.h"

#include <cstdarg>
#include <cstdio>

#include "frame/JtPrint.h"

namespace qv {

Walker::Walker(QV_ModelType& model, int count)
    : pass_(Pass::Count), model_(&model), values_(nullptr), rows_(nullptr), cols_(nullptr), requested_(0),
      group_(0), cursor_(count), result_(0), faultsAtStart_(FaultCount()), stopped_(false), done_(false),
      skipping_(false) {}

Walker::Walker(QV_ModelType& model, int*& rows, int*& cols, int index)
    : pass_(Pass::Pattern), model_(&model), values_(nullptr), rows_(&rows), cols_(&cols), requested_(0),
      group_(0), cursor_(index), result_(0), faultsAtStart_(FaultCount()), stopped_(false), done_(false),
      skipping_(false) {}

Walker::Walker(Pass pass, QV_ModelType& model, double* values, int group, int start)
    : pass_(pass), model_(&model), values_(values), rows_(nullptr), cols_(nullptr), requested_(group), group_(0),
      cursor_(start), result_(0), faultsAtStart_(FaultCount()), stopped_(false), done_(false), skipping_(false) {}

bool Walker::BeginGroup(int group) {
  if (stopped_) return false;
  group_ = group;
  switch (pass_) {
    case Pass::Count:
      return true;
    case Pass::Pattern:
      // Also tells the host the group of a call that registers no equation.
      model_->SetGroupLimits(group);
      return true;
    case Pass::Residuals:
      if (requested_ != 0 && requested_ != group) {
        model_->AddEqnsInGroup(group, cursor_);
        return false;
      }
      return true;
    case Pass::Jacobian:
      if (requested_ != 0 && requested_ != group) {
        model_->AddNZsInGroup(group, cursor_);
        return false;
      }
      return true;
  }
  return false;
}

void Walker::EndGroup(int group) {
  if (stopped_) return;
  if (Evaluating() && requested_ != 0 && requested_ == group) {
    done_ = true;
    stopped_ = true;
  }
}

const char* Walker::SiteName(int site, const char* name, char* buffer, std::size_t size) {
  if (name != nullptr) return name;
  std::snprintf(buffer, size, "QV_Eqn%d", site);
  return buffer;
}

Walker::Equation Walker::Begin(int site, const char* name, double residual) {
  if (stopped_) return Equation(nullptr, 0);
  switch (pass_) {
    case Pass::Count:
      model_->SetGroupLimits(group_);
      ++cursor_;
      return Equation(this, 0);
    case Pass::Pattern: {
      char buffer[32];
      model_->AddEquation(SiteName(site, name, buffer, sizeof buffer), cursor_, group_);
      // The host takes the index as AddEquation left it.
      return Equation(this, cursor_);
    }
    case Pass::Residuals:
      if (!skipping_) Write(residual, site, name);
      return Equation(this, 0);
    case Pass::Jacobian:
      return Equation(this, 0);
  }
  return Equation(nullptr, 0);
}

Walker::Equation& Walker::Equation::Occurs(QV_VarParam& variable, double derivative) {
  Walker* w = walker_;
  if (w == nullptr || w->stopped_) return *this;
  switch (w->pass_) {
    case Pass::Count:
      w->model_->AddNonZero(variable);
      break;
    case Pass::Pattern:
      w->model_->AddNonZero(variable, *w->rows_, *w->cols_, row_);
      break;
    case Pass::Residuals:
      break;
    case Pass::Jacobian:
      if (!w->skipping_) w->Write(derivative, -1, variable.Name());
      break;
  }
  return *this;
}

void Walker::Write(double value, int site, const char* name) {
  if (!std::isfinite(value)) {
    char buffer[32];
    if (pass_ == Pass::Residuals)
      Fail(kFaultResult, "the residual of %s is not a finite number", SiteName(site, name, buffer, sizeof buffer));
    else
      Fail(kFaultResult, "a derivative with respect to %s is not a finite number", name ? name : "a variable");
    return;
  }
  values_[cursor_++] = value;
}

void Walker::Fail(int code, const char* format, ...) {
  if (format != nullptr) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ReportFault("%s", text);
  }
  if (result_ >= 0) result_ = code < 0 ? code : kFaultResult;
  stopped_ = true;
}

int Walker::Finish() {
  if (result_ < 0) return result_;
  if (FaultCount() != faultsAtStart_) return kFaultResult;
  switch (pass_) {
    case Pass::Count:
      return model_->SetLocalEqnCount(cursor_);
    case Pass::Pattern:
      return cursor_;
    case Pass::Residuals:
    case Pass::Jacobian:
      return done_ ? -1 : cursor_;
  }
  return cursor_;
}

}  // namespace qv
