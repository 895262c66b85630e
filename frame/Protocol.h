// The generated model protocol, written once.
//
// A model states its equations once, in a member `void Describe(qv::Walker&)`:
// groups, explicit equations as formulas (frame/Formula.h), conditional
// equations on variables, and procedure-call sites with their arguments, each
// at a site of the model's table (frame/Sites.h). The walker runs that
// description in four passes: counting (SetUpEquations), naming and listing
// non-zeros (JacPattern), residuals and Jacobian values, calling the host's
// bookkeeping in the same order every time, so that the four can never
// disagree. It asks a formula only for what its pass needs: its occurrences
// while counting and naming, its value for the residuals, its per-occurrence
// derivatives for the Jacobian. qv::Described<Self, Base> supplies the four
// protocol operations of a class from its Describe.
//
// Conditions on parameters are plain `if`s in Describe: they are read anew in
// every pass. A model never asks which pass runs: what belongs to one pass
// only (a message once per structure, a check of a derivative) goes through
// At().
#pragma once

#include <type_traits>
#include <utility>

#include "frame/Allocation.h"
#include "frame/Export.h"
#include "frame/Faults.h"
#include "frame/Formula.h"
#include "frame/Sites.h"
#include "orvexp/orvexp.h"

namespace qv {

class QVMODELS_API Walker {
 public:
  enum class Pass { Count, Pattern, Residuals, Jacobian };
  // Where a model's own check or message belongs: once per structure (the
  // counting pass), in every evaluation, or in every Jacobian evaluation.
  enum class When { Counting, Evaluating, Differentiating };

  // SetUpEquations: counts from `count` (the base's result).
  Walker(QV_ModelType& model, int count);
  // JacPattern: names equations from row `index` and lists non-zeros.
  Walker(QV_ModelType& model, int*& rows, int*& cols, int index);
  // Residuals (values, group, offset) or Jacobian (values, group, position).
  Walker(Pass pass, QV_ModelType& model, double* values, int group, int start);

  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // True once the operation has ended: a failure, or the one requested group
  // has been written.
  bool Stopped() const { return stopped_; }

  // A group of equations. The body runs unless the group is skipped (another
  // single group was asked for) or the operation has ended.
  template <class Body>
  void Group(int group, Body&& body) {
    if (BeginGroup(group)) {
      body();
      // Only a single requested group ends the operation at its end.
      if (requested_ != 0) EndGroup(group);
    }
  }

  // An explicit equation at `site`: its residual (left side minus right side)
  // as a formula, whose occurrences are the equation's non-zeros.
  template <class Formula>
  void Eq(const Site& site, const Formula& formula) {
    if (stopped_) return;
    // The evaluations first; the structure passes and a refusal lie out of
    // line, so that an evaluation's equation needs no frame for them.
    if (pass_ == Pass::Residuals) {
      if (skipping_) return;
      const double value = formula.Value();
      // Most residuals: finite, written while the operation runs.
      if (IsFinite(value)) {
        values_[cursor_++] = value;
        return;
      }
      RefuseResidual(site, formula, value);
    } else if (pass_ == Pass::Jacobian) {
      if (!skipping_) Differentiate(formula);
    } else {
      Structure(site, formula);
    }
  }

  // `count` explicit equations at one site, the k-th `term(k)` (a formula),
  // as `count` calls of Eq: the pass is asked once, and each formula is
  // evaluated in the loop rather than through a call per equation.
  template <class Term>
  void Eqs(const Site& site, int count, Term&& term) {
    if (stopped_) return;
    switch (pass_) {
      case Pass::Count:
      case Pass::Pattern:
        for (int k = 0; k < count && !stopped_; ++k) Eq(site, term(k));
        break;
      case Pass::Residuals:
        if (skipping_) break;
        for (int k = 0; k < count; ++k) {
          const auto formula = term(k);
          const double value = formula.Value();
          if (IsFinite(value)) {
            values_[cursor_++] = value;
            continue;
          }
          Eq(site, formula);
          return;  // a residual that is not finite ends the operation
        }
        break;
      case Pass::Jacobian:
        if (skipping_) break;
        for (int k = 0; k < count && !stopped_; ++k) Differentiate(term(k));
        break;
    }
  }

  // A conditional equation on a variable: both branches are declared, the one
  // that holds is evaluated. Each branch holds one equation site.
  template <class First, class Second>
  void Conditional(bool holds, First&& first, Second&& second) {
    if (stopped_) return;
    switch (pass_) {
      case Pass::Count:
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
  void Procedure(const Site& site, QV_COMPONENTLISTNAME* list, Arguments&& arguments) {
    if (stopped_) return;
    const SiteRow* call = RowOfCall(site);
    if (call == nullptr) return;
    // Every evaluation: the host's object for the call, evaluated; asked
    // for once, when OneCall has asked already.
    if ((pass_ == Pass::Residuals || pass_ == Pass::Jacobian) && !skipping_) {
      if (sought_) {
        sought_ = false;
      } else if (QV_ProcedureType* object = FindProcedure(*call)) {
        Evaluate(*object);
        return;
      }
    }
    ProcedureOtherwise<P>(site, *call, list, arguments);
  }

  // A site whose code states exactly one procedure call, asked before that
  // code runs: in an evaluation pass the call's object is found and
  // evaluated here, before its arguments are gathered, and true says the
  // site is done. Otherwise the code runs, its call does not ask for the
  // object again, and OneCallDone(site) follows it; the counting pass then
  // refuses a site that did not make one call.
  QV_HOT_INLINE bool OneCall(const Site& site) {
    if (pass_ == Pass::Residuals || pass_ == Pass::Jacobian) {
      if (stopped_ || skipping_) return false;
      const SiteRow* row = site.Row();
      if (row == nullptr || !row->call) return false;
      if (QV_ProcedureType* object = FindProcedure(*row)) {
        Evaluate(*object);
        return true;
      }
      sought_ = true;
      return false;
    }
    callsBefore_ = calls_;
    return false;
  }
  void OneCallDone(const Site& site) {
    sought_ = false;
    if (pass_ == Pass::Count && !stopped_ && calls_ != callsBefore_ + 1) RefuseOneCall(site);
  }

 private:
  // The structure passes, a skipped branch, and a lost object.
  template <class P, class Arguments>
  QV_RARE void ProcedureOtherwise(const Site& site, const SiteRow& row, QV_COMPONENTLISTNAME* list,
                                  Arguments& arguments) {
    const SiteRow* call = &row;
    switch (pass_) {
      case Pass::Count: {
        ++calls_;
        CountingObject<P> counting(call->mode, list);
        arguments(counting.object);
        model_->AddNonZeroCount(counting.object.NZAndEqnContribution(model_, group_, cursor_));
        break;
      }
      case Pass::Pattern: {
        P* p = MakeProcedure<P>(call->mode, list);
        if (p == nullptr) {
          Fail(kFaultResult, "no memory for the procedure of site %d", call->ordinal);
          return;
        }
        arguments(*p);
        p->LastArgument();
        arguments(*p);
        p->LastArgument();
        Observe(site);
        char name[32];
        p->CreateEquationsAndSetGroup(group_, call->callNumber, *rows_, *cols_, cursor_, model_,
                                      SiteName(*call, name, sizeof name), call->flag);
        break;
      }
      case Pass::Residuals:
      case Pass::Jacobian: {
        if (skipping_) {
          if (pass_ == Pass::Jacobian) model_->ProcedureEquation(0, 0);
          return;
        }
        // Only a call without output elements registers no object; for any
        // other the host lost it, and every later entry would shift.
        CountingObject<P> counting(call->mode, list);
        arguments(counting.object);
        if (counting.object.OutputElementCount() > 0) LostProcedure(*call);
        return;
      }
    }
  }

 public:
  // Runs `body` only in the passes `when` names, unless the operation has
  // ended: how a model says something once per structure, or checks what
  // only one pass computes.
  template <class Body>
  void At(When when, Body&& body) {
    if (!stopped_ && In(when)) body();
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

  // The name of a site: its own, or "QV_Eqn<ordinal>" written into buffer.
  static const char* SiteName(const SiteRow& row, char* buffer, std::size_t size);

 private:
  template <class P>
  struct CountingObject {
    template <class Q = P,
              typename std::enable_if<std::is_constructible<Q, bool, int, QV_COMPONENTLISTNAME*>::value, int>::type = 0>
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

  bool In(When when) const;
  // Most groups: every group walked, no fault since the operation began.
  bool BeginGroup(int group) {
    if (requested_ == 0 && !stopped_ && FaultCount() == faultsAtStart_ &&
        (pass_ == Pass::Residuals || pass_ == Pass::Jacobian)) {
      group_ = group;
      return true;
    }
    return BeginAnyGroup(group);
  }
  bool BeginAnyGroup(int group);
  void EndGroup(int group);
  // The row of a site, checked to be of the kind asked for; null (and the
  // operation failed) otherwise.
  const SiteRow* RowOfEquation(const Site& site);
  // A call site's row: inline, as every pass asks it of every call.
  const SiteRow* RowOfCall(const Site& site) {
    const SiteRow* row = site.Row();
    return row != nullptr && row->call ? row : NotACall(site);
  }
  const SiteRow* NotACall(const Site& site);
  void Observe(const Site& site);
  bool CountEquation(const Site& site);
  bool NameEquation(const Site& site, int* row);
  void Count(QV_VarParam& variable);
  void List(QV_VarParam& variable, int row);
  QV_HOT_INLINE QV_ProcedureType* FindProcedure(const SiteRow& call) {
    return pass_ == Pass::Residuals ? model_->ProcedureEquation(cursor_ + 1, call.callNumber)
                                    : model_->ProcedureEquation(0, 0);
  }
  void LostProcedure(const SiteRow& call);
  void RefuseOneCall(const Site& site);
  QV_HOT_INLINE void Evaluate(QV_ProcedureType& procedure) {
    const int r =
        pass_ == Pass::Residuals ? procedure.Residuals(values_, cursor_) : procedure.Jacobian(values_, cursor_);
    if (r < 0) Fail(r, nullptr);
  }
  // One equation's Jacobian entries. Most are finite and say nothing: they
  // are written as they come and judged once, by the sum of d - d (0 unless
  // an entry is not finite). Otherwise the equation is walked again entry
  // by entry, so that the guarded entries give 0.0 and say their messages
  // before an entry that is not finite ends the operation.
  template <class Formula>
  QV_HOT_INLINE void Differentiate(const Formula& formula) {
    double* const out = values_ + cursor_;
    int n = 0;
    double check = 0.0;
    bool said = false;
    formula.Partials(formula::Callbacks{[&](QV_VarParam&, double d, const char* message) {
                                          out[n++] = d;
                                          check += d - d;
                                          said = said || message != nullptr;
                                        },
                                        [&](const char*) { said = true; }},
                     formula::Outer{1.0});
    if (check == 0.0 && !said) {
      cursor_ += n;
      return;
    }
    DifferentiateAgain(formula);
  }
  // Counting and naming: the formula's occurrences.
  template <class Formula>
  QV_RARE void Structure(const Site& site, const Formula& formula) {
    if (pass_ == Pass::Count) {
      if (!CountEquation(site)) return;
      formula.Occurrences([this](QV_VarParam& v) { Count(v); });
    } else {
      int row = 0;
      if (!NameEquation(site, &row)) return;
      formula.Occurrences([this, row](QV_VarParam& v) { List(v, row); });
    }
  }
  // A residual that is not finite is refused; the guarded rule's messages,
  // which name the cause (a power of a zero or negative base), come first.
  template <class Formula>
  QV_RARE void RefuseResidual(const Site& site, const Formula& formula, double value) {
    formula.Partials(formula::Callbacks{[this](QV_VarParam&, double, const char* message) {
                                          if (message != nullptr) Say(message);
                                        },
                                        [this](const char* message) { Say(message); }},
                     formula::Outer{1.0});
    WriteResidual(site, value);
  }
  template <class Formula>
  QV_RARE void DifferentiateAgain(const Formula& formula) {
    formula.Partials(
        formula::Callbacks{[this](QV_VarParam& v, double d, const char* message) { WriteDerivative(v, d, message); },
                           [this](const char* message) { Say(message); }},
        formula::Outer{1.0});
    if (nonFinite_ != nullptr) RefuseNonFinite();
  }
  void WriteResidual(const Site& site, double value);
  void WriteDerivative(QV_VarParam& variable, double value, const char* message);
  // Ends the operation when the equation just written had an entry that is
  // not finite (never handed to the host).
  void RefuseNonFinite();
  void Say(const char* message);
  // Not infinite and not NaN: x - x is 0 for every other double.
  static bool IsFinite(double value) { return value - value == 0.0; }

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
  bool skipping_;                     // inside a branch that does not hold (Jacobian)
  QV_VarParam* nonFinite_ = nullptr;  // the first entry of the equation that is not finite
  bool sought_ = false;               // OneCall asked for the object and found none
  int calls_ = 0;                     // procedure sites met (counting)
  int callsBefore_ = 0;               // calls_ where OneCall was asked (counting)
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
