// The generated model protocol, written once.
//
// A model states its equations once, in a member `void Describe(qv::Walker&)`:
// groups, explicit equations with their residual and the derivative of every
// occurrence, conditional equations on variables, and procedure-call sites with
// their arguments. The walker runs that description in four passes: counting
// (SetUpEquations), naming and listing non-zeros (JacPattern), residuals and
// Jacobian values, calling the host's bookkeeping in the same order every time,
// so that the four can never disagree. qv::Described<Self, Base> supplies the
// four protocol operations of a class from its Describe.
//
// Conditions on parameters are plain `if`s in Describe: they are read anew in
// every pass. Equation names are given by the model; an unnamed site is named
// "QV_Eqn" followed by its site ordinal, the position of the site among all the
// class's equation and procedure-call sites (so the model passes the ordinal).
#pragma once

#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "frame/Allocation.h"
#include "frame/Export.h"
#include "frame/Faults.h"
#include "orvexp/orvexp.h"

namespace qv {

// One occurrence of a variable or parameter in an explicit equation, with the
// derivative of (left side - right side) with respect to it.
struct Term {
  Term(QV_VarParam& v, double d) : var(&v), derivative(d) {}
  QV_VarParam* var;
  double derivative;
};

// A procedure-call site: its site ordinal, its name (null: "QV_Eqn<site>"), its
// call number, the procedure's mode number and the equation flag (1 for the
// local-parameter calls).
struct CallSite {
  int site;
  const char* name;
  int callNumber;
  int mode;
  int flag;
};

class QVMODELS_API Walker {
 public:
  enum class Pass { Count, Pattern, Residuals, Jacobian };

  // SetUpEquations: counts from `count` (the base's result).
  Walker(QV_ModelType& model, int count);
  // JacPattern: names equations from row `index` and lists non-zeros.
  Walker(QV_ModelType& model, int*& rows, int*& cols, int index);
  // Residuals (values, group, offset) or Jacobian (values, group, position).
  Walker(Pass pass, QV_ModelType& model, double* values, int group, int start);

  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  Pass pass() const { return pass_; }
  bool Evaluating() const { return pass_ == Pass::Residuals || pass_ == Pass::Jacobian; }
  // True once the operation has ended: a failure, or the one requested group
  // has been written.
  bool Stopped() const { return stopped_; }

  // A group of equations. The body runs unless the group is skipped (another
  // single group was asked for) or the operation has ended.
  template <class Body>
  void Group(int group, Body&& body) {
    if (BeginGroup(group)) {
      body();
      EndGroup(group);
    }
  }

  // An explicit equation built term by term.
  class QVMODELS_API Equation {
   public:
    Equation& Occurs(QV_VarParam& variable, double derivative);
    Equation& Occurs(const Term& term) { return Occurs(*term.var, term.derivative); }

   private:
    friend class Walker;
    Equation(Walker* walker, int row) : walker_(walker), row_(row) {}
    Walker* walker_;
    int row_;
  };

  // Starts an explicit equation with its residual (left side - right side).
  Equation Begin(int site, const char* name, double residual);
  // An explicit equation with all its occurrences at once.
  void Eq(int site, const char* name, double residual, std::initializer_list<Term> terms) {
    Equation e = Begin(site, name, residual);
    for (const Term& t : terms) e.Occurs(t);
  }

  // A conditional equation on a variable: both branches are declared, the one
  // that holds is evaluated. Each branch holds one equation site.
  template <class First, class Second>
  void Conditional(bool holds, First&& first, Second&& second) {
    if (stopped_) return;
    switch (pass_) {
      case Pass::Count: {
        int saved = cursor_;
        first();
        model_->AddConditional();
        cursor_ = saved;
        second();
        model_->AddConditional();
        break;
      }
      case Pass::Pattern: {
        int saved = cursor_;
        first();
        model_->AddConditional();
        cursor_ = saved;
        second();
        model_->AddConditional();
        break;
      }
      case Pass::Residuals:
        if (skipping_) break;
        if (holds)
          first();
        else
          second();
        break;
      case Pass::Jacobian: {
        bool outer = skipping_;
        skipping_ = outer || !holds;
        first();
        model_->SetConditionalNZCount(values_, cursor_);
        skipping_ = outer || holds;
        second();
        model_->SetConditionalNZCount(values_, cursor_);
        skipping_ = outer;
        break;
      }
    }
  }

  // A procedure-call site. `arguments(p)` gives the call's arguments to the
  // procedure object p in declaration order (Argument, SetDimensionSize,
  // Element ...), without LastArgument. `list` is the model's component list;
  // it is passed to procedures whose constructor takes one.
  template <class P, class Arguments>
  void Procedure(const CallSite& call, QV_COMPONENTLISTNAME* list, Arguments&& arguments) {
    if (stopped_) return;
    switch (pass_) {
      case Pass::Count: {
        CountingObject<P> counting(call.mode, list);
        arguments(counting.object);
        model_->AddNonZeroCount(counting.object.NZAndEqnContribution(model_, group_, cursor_));
        break;
      }
      case Pass::Pattern: {
        P* p = MakeProcedure<P>(call.mode, list);
        if (p == nullptr) {
          Fail(kFaultResult, "no memory for the procedure of site %d", call.site);
          return;
        }
        arguments(*p);
        p->LastArgument();
        arguments(*p);
        p->LastArgument();
        char name[32];
        p->CreateEquationsAndSetGroup(group_, call.callNumber, *rows_, *cols_, cursor_, model_,
                                      SiteName(call.site, call.name, name, sizeof name), call.flag);
        break;
      }
      case Pass::Residuals:
      case Pass::Jacobian: {
        if (skipping_) {
          if (pass_ == Pass::Jacobian) model_->ProcedureEquation(0, 0);
          return;
        }
        QV_ProcedureType* object = pass_ == Pass::Residuals ? model_->ProcedureEquation(cursor_ + 1, call.callNumber)
                                                            : model_->ProcedureEquation(0, 0);
        if (object == nullptr) {
          // Only a call without output elements registers no object; for any
          // other the host lost it, and every later entry would shift.
          CountingObject<P> counting(call.mode, list);
          arguments(counting.object);
          if (counting.object.OutputElementCount() > 0)
            Fail(kFaultResult, "the host has no procedure object for site %d (call %d)", call.site,
                 call.callNumber);
          return;
        }
        int r = pass_ == Pass::Residuals ? object->Residuals(values_, cursor_) : object->Jacobian(values_, cursor_);
        if (r < 0) Fail(r, nullptr);
        break;
      }
    }
  }

  // The operation's result: the count (through SetLocalEqnCount), the running
  // row index, the offset or position; -1 after a single requested group; a
  // negative code after a failure or a reported fault.
  int Finish();

  // Ends the operation with a negative result; a message (printf form) goes
  // through JtPrint when given.
  void Fail(int code, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;

  // The name of a site: its own, or "QV_Eqn<site>" written into buffer.
  static const char* SiteName(int site, const char* name, char* buffer, std::size_t size);

 private:
  template <class P>
  struct CountingObject {
    template <class Q = P, typename std::enable_if<std::is_constructible<Q, bool, int, QV_COMPONENTLISTNAME*>::value,
                                                   int>::type = 0>
    CountingObject(int mode, QV_COMPONENTLISTNAME* list) : object(true, mode, list) {}
    template <class Q = P, typename std::enable_if<!std::is_constructible<Q, bool, int, QV_COMPONENTLISTNAME*>::value,
                                                   int>::type = 0>
    CountingObject(int mode, QV_COMPONENTLISTNAME*) : object(true, mode) {}
    P object;
  };

  template <class P>
  static P* MakeProcedure(int mode, QV_COMPONENTLISTNAME* list) {
    if constexpr (std::is_constructible<P, bool, int, QV_COMPONENTLISTNAME*>::value)
      return New<P>(false, mode, list);
    else
      return New<P>(false, mode);
  }

  bool BeginGroup(int group);
  void EndGroup(int group);
  void Write(double value, int site, const char* name);

  Pass pass_;
  QV_ModelType* model_;
  double* values_;
  int** rows_;
  int** cols_;
  int requested_;  // the group asked for; 0 for all
  int group_;      // the group being walked
  int cursor_;     // count, row index, offset or position
  int result_;
  long faultsAtStart_;
  bool stopped_;
  bool done_;
  bool skipping_;  // inside a branch that does not hold (Jacobian)
};

// The four protocol operations of a class, from its Describe. A class derives
// from Described<itself, its base> and keeps its base's protocol first.
template <class Self, class Base>
class Described : public Base {
 public:
  using Base::Base;

  int SetUpEquations() override {
    int start = Base::SetUpEquations();
    if (start < 0) return start;
    Walker w(*this, start);
    static_cast<Self*>(this)->Describe(w);
    return w.Finish();
  }

  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override {
    int index = Base::JacPattern(rows, cols, equations);
    if (index < 0) return index;
    Walker w(*this, rows, cols, index);
    static_cast<Self*>(this)->Describe(w);
    return w.Finish();
  }

  int Residuals(double* values, int group, int offset) override {
    if (!this->ContainsGroup(group)) return this->EqnCount() + offset;
    int start = Base::Residuals(values, group, offset);
    if (start < 0) return start;
    Walker w(Walker::Pass::Residuals, *this, values, group, start);
    static_cast<Self*>(this)->Describe(w);
    return w.Finish();
  }

  int Jacobian(double* values, int group, int position) override {
    if (!this->ContainsGroup(group)) return this->NonZeros() + position;
    int start = Base::Jacobian(values, group, position);
    if (start < 0) return start;
    Walker w(Walker::Pass::Jacobian, *this, values, group, start);
    static_cast<Self*>(this)->Describe(w);
    return w.Finish();
  }
};

// Default assignments: each value carries the caller's second number, the
// assignment level and the statement's ordinal; statuses are not read.
class QVMODELS_API Assigner {
 public:
  Assigner(int level, int second) : level_(level), second_(static_cast<unsigned>(second)) {}
  int Level() const { return level_; }
  unsigned Second() const { return second_; }

  template <class V>
  void operator()(QV_VarParamProp& target, const V& value, int ordinal) const {
    QV_Value v(value, second_, level_, ordinal);
    target.Assign(&v);
  }
  void operator()(QV_VarParamProp& target, const JTValue& value, int ordinal) const {
    QV_Value v(value, second_, level_, ordinal);
    target.Assign(&v);
  }
  void Spec(QV_VarParam& variable, QV_SpecType spec, int ordinal) const { (*this)(variable.SPEC(), spec, ordinal); }
  void Lower(QV_VarParam& variable, double x, int ordinal) const { (*this)(variable.LOWER(), x, ordinal); }
  void Upper(QV_VarParam& variable, double x, int ordinal) const { (*this)(variable.UPPER(), x, ordinal); }
  // An internal index set, from its defining value, in the given pass.
  void InitialiseSet(QV_Container& owner, QV_Set& set, const QV_SetValue& value, int ordinal, int pass) const {
    QV_Value v(value, second_, level_, ordinal);
    owner.InitialiseInternalIndexSet(set, &v, pass);
  }

 private:
  int level_;
  unsigned second_;
};

}  // namespace qv
