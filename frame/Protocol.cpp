/*
 * Carries out the parts of a walk that lie outside the inline evaluation path: opening and closing
 * groups, registering equations and non-zeros, refusing bad sites or values, and forming the
 * result. The constructor fixes the pass, and one cursor then runs through the whole description.
 * The first failure sets a negative result and stops the walk. Finish reads that state, so it
 * comes after the description has run.
 */
#include "frame/Protocol.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "frame/JtPrint.h"

namespace qv {

// A table built at run time (never the models' own, which the compiler
// checks) reports what the compiler would have refused.
void SiteTableRowsAreNotInOrder() { ReportFault("a site table's rows are not in the order of their ordinals"); }
void SiteTableCallNumberRepeats() { ReportFault("a site table repeats a call number"); }
void SiteTableExplicitEquationHasCallData() {
  ReportFault("a site table gives an explicit equation a call number, mode or flag");
}

// The fault count is sampled at construction, so earlier faults do not fail this walk, while one
// reported during it does, even without a call to Fail.
Walker::Walker(QV_ModelType& model, int count)
    : pass_(Pass::Count),
      model_(&model),
      values_(nullptr),
      rows_(nullptr),
      cols_(nullptr),
      requested_(0),
      group_(0),
      cursor_(count),
      result_(0),
      faultsAtStart_(FaultCount()),
      stopped_(false),
      done_(false),
      skipping_(false) {}

// Keeps the addresses of the caller's two pointers, so each later use reads their current values.
Walker::Walker(QV_ModelType& model, int*& rows, int*& cols, int index)
    : pass_(Pass::Pattern),
      model_(&model),
      values_(nullptr),
      rows_(&rows),
      cols_(&cols),
      requested_(0),
      group_(0),
      cursor_(index),
      result_(0),
      faultsAtStart_(FaultCount()),
      stopped_(false),
      done_(false),
      skipping_(false) {}

Walker::Walker(Pass pass, QV_ModelType& model, double* values, int group, int start)
    : pass_(pass),
      model_(&model),
      values_(values),
      rows_(nullptr),
      cols_(nullptr),
      requested_(group),
      group_(0),
      cursor_(start),
      result_(0),
      faultsAtStart_(FaultCount()),
      stopped_(false),
      done_(false),
      skipping_(false) {}

// Evaluating covers the Jacobian pass too, and nothing here matches the pattern pass.
bool Walker::In(When when) const {
  switch (when) {
    case When::Counting:
      return pass_ == Pass::Count;
    case When::Evaluating:
      return pass_ == Pass::Residuals || pass_ == Pass::Jacobian;
    case When::Differentiating:
      return pass_ == Pass::Jacobian;
  }
  return false;
}

bool Walker::BeginAnyGroup(int group) {
  // A fault ends the operation: the groups after it would only say it again.
  if (!stopped_ && FaultCount() != faultsAtStart_) stopped_ = true;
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
      // With group 2 requested, group 1 is only passed to the host with the cursor; its body does
      // not run.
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

// Stops the walk at the end of the requested group's first block, so a later block with the same
// number is not evaluated.
void Walker::EndGroup(int group) {
  if (stopped_) return;
  if ((pass_ == Pass::Residuals || pass_ == Pass::Jacobian) && requested_ != 0 && requested_ == group) {
    done_ = true;
    stopped_ = true;
  }
}

// The result may point into buffer and then lives no longer than it. An unnamed site with ordinal
// 7 gives QV_Eqn7.
const char* Walker::SiteName(const SiteRow& row, char* buffer, std::size_t size) {
  if (row.name != nullptr) return row.name;
  std::snprintf(buffer, size, "QV_Eqn%d", row.ordinal);
  return buffer;
}

const SiteRow* Walker::RowOfEquation(const Site& site) {
  const SiteRow* row = site.Row();
  if (row == nullptr) {
    Fail(kFaultResult, "an equation names a site outside its model's table");
  } else if (row->call) {
    Fail(kFaultResult, "site %d is a procedure call, not an explicit equation", row->ordinal);
    row = nullptr;
  }
  return row;
}

// RowOfCall has already rejected the row, so one that is not null must be an equation.
const SiteRow* Walker::NotACall(const Site& site) {
  const SiteRow* row = site.Row();
  if (row == nullptr)
    Fail(kFaultResult, "a procedure call names a site outside its model's table");
  else
    Fail(kFaultResult, "site %d is an explicit equation, not a procedure call", row->ordinal);
  return nullptr;
}

bool Walker::CountEquation(const Site& site) {
  if (RowOfEquation(site) == nullptr) return false;
  model_->SetGroupLimits(group_);
  ++cursor_;
  return true;
}

bool Walker::NameEquation(const Site& site, int* row) {
  const SiteRow* r = RowOfEquation(site);
  if (r == nullptr) return false;
  Observe(site);
  char buffer[32];
  model_->AddEquation(SiteName(*r, buffer, sizeof buffer), cursor_, group_);
  // The host takes the index as AddEquation left it.
  *row = cursor_;
  return true;
}

void Walker::Count(QV_VarParam& variable) { model_->AddNonZero(variable); }

void Walker::List(QV_VarParam& variable, int row) { model_->AddNonZero(variable, *rows_, *cols_, row); }

void Walker::LostProcedure(const SiteRow& call) {
  Fail(kFaultResult, "the host has no procedure object for site %d (call %d)", call.ordinal, call.callNumber);
}

// If calls_ was 3 before the site's code and 5 after it, the message reports 2.
void Walker::RefuseOneCall(const Site& site) {
  const SiteRow* row = site.Row();
  Fail(kFaultResult, "site %d was taken for one procedure call and made %d", row != nullptr ? row->ordinal : 0,
       calls_ - callsBefore_);
}

// A refused value is not stored and the cursor stays where it was.
void Walker::WriteResidual(const Site& site, double value) {
  if (stopped_) return;
  if (!std::isfinite(value)) {
    char buffer[32];
    Fail(kFaultResult, "the residual of %s is not a finite number", SiteName(*site.Row(), buffer, sizeof buffer));
    return;
  }
  values_[cursor_++] = value;
}

// Only the first variable with a bad entry is remembered; the walk goes on, so the equation's
// remaining entries and messages still come before RefuseNonFinite.
void Walker::WriteDerivative(QV_VarParam& variable, double value, const char* message) {
  if (stopped_) return;
  if (message != nullptr) Say(message);
  if (!std::isfinite(value)) {
    if (nonFinite_ == nullptr) nonFinite_ = &variable;
    value = 0.0;
  }
  values_[cursor_++] = value;
}

void Walker::RefuseNonFinite() {
  if (nonFinite_ == nullptr) return;
  const char* name = nonFinite_->Name();
  nonFinite_ = nullptr;
  Fail(kFaultResult, "a derivative with respect to %s is not a finite number", name ? name : "a variable");
}

// A guarded rule's message is its own format, without arguments.
void Walker::Say(const char* message) {
  // The message is parsed as a format with no arguments behind it, so a literal percent sign must
  // be doubled.
  if (!stopped_) JtPrint(0, message);
}

// The first code wins: -3 followed by -5 leaves -3, though both messages are reported. A null
// format ends the walk silently, as Evaluate does to pass on a procedure's own code.
void Walker::Fail(int code, const char* format, ...) {
  if (format != nullptr) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed as an argument, so a percent sign in an inserted name is not read as a conversion.
    ReportFault("%s", text);
  }
  if (result_ >= 0) result_ = code < 0 ? code : kFaultResult;
  stopped_ = true;
}

int Walker::Finish() {
  // Checked before the fault count, so a specific failure code is not replaced by the general one.
  if (result_ < 0) return result_;
  if (FaultCount() != faultsAtStart_) return kFaultResult;
  switch (pass_) {
    case Pass::Count:
      return model_->SetLocalEqnCount(cursor_);
    case Pass::Pattern:
      return cursor_;
    case Pass::Residuals:
    case Pass::Jacobian:
      // The -1 also makes a derived class's operation return at once, since Described stops on a
      // negative base result.
      return done_ ? -1 : cursor_;
  }
  return cursor_;
}

}  // namespace qv
