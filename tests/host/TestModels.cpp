/*
 * Defines small equation models with known solutions, plus one whose behaviour can be spoiled on
 * demand, and registers the models by name during static initialisation. In each class Construct
 * publishes the members as properties, ExecuteAssignments supplies defaults and bounds, and
 * Describe states the equations to a walker. Setup, pattern and residual calls go through the
 * Described base, so equations are written once rather than per call. HostBad overrides some of
 * those calls to misreport, steered by a global switch that the other models ignore.
 */
#include "host/TestModels.h"

#include <cmath>

#include "frame/JtPrint.h"
#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"

namespace qvtest {

// Read afresh on each call, so changing it also affects HostBad instances that already exist, and
// it stays in force until set back.
HostBadFault g_hostBadFault = HostBadFault::None;

namespace {

using qv::EquationRow;
using qv::kUnnamed;
using qv::formula::Entry;
using qv::formula::Listed;
using qv::formula::Square;
using qv::formula::V;

// With the defaults the residual of SUM starts at 0.5 + 1.0 - 3.0 = -1.5.
class HostPair : public qv::Described<HostPair, QV_GENERICMODEL> {
 public:
  explicit HostPair(bool reg) : Described(false), A(true), X(true), Y(true), Z(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    A.AddProperty(this, "A", "Sum", 0, false);
    X.AddProperty(this, "X", nullptr, 0, false);
    Y.AddProperty(this, "Y", nullptr, 0, false);
    Z.AddProperty(this, "Z", nullptr, 0, false);
  }
  long ExecuteAssignments(int level, int second) override {
    long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
    qv::Assigner assign(level, second);
    assign(A, 3.0, 1);
    assign(X, 0.5, 2);
    assign(Y, 1.0, 3);
    return result;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] { w.Eq(EquationRow(1, "SUM"), V(X) + V(Y) - V(A)); });
    w.Group(2, [&] {
      // Exactly one branch emits an equation, so the group keeps one equation for Z whichever way
      // X falls. The branches meet smoothly: at X = 1 both give Z = 1 with slope 2. The default X
      // = 0.5 starts in the linear branch, giving Z = 0.
      w.Conditional(
          X.Real() > 1.0, [&] { w.Eq(EquationRow(2, kUnnamed), V(Z) - Square(V(X))); },
          [&] { w.Eq(EquationRow(3, kUnnamed), V(Z) - (2.0 * V(X) - 1.0)); });
    });
  }

  QV_REALPARAMETER A;
  QV_REALVARIABLE X, Y, Z;
};

class VariableArray : public QV_BASE_I {
 public:
  QV_Type* NewElement() override { return new QV_REALVARIABLE(true); }
};

class HostPort : public qv::Described<HostPort, QV_GENERICPORT> {
 public:
  explicit HostPort(bool reg) : Described(false), F(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICPORT::Construct();
    F.AddProperty(this, "F", "Flow", 0, false);
  }
  long ExecuteAssignments(int level, int second) override {
    long result = QV_GENERICPORT::ExecuteAssignments(level - 1, second);
    qv::Assigner assign(level, second);
    // F squared = 9 has roots 3 and -3; the zero lower bound leaves only 3 admissible.
    assign(F.LOWER(), 0.0, 1);
    assign(F, 1.0, 2);
    return result;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] { w.Eq(EquationRow(1, "PORTF"), Square(V(F)) - 9.0); });
  }

  QV_REALVARIABLE F;
};

class GainReference : public QV_GlobalBase {
 public:
  GainReference() : QV_GlobalBase(nullptr) {}
  QV_Containable* NewDefaultGlobal() override { return new QV_REALPARAMETER(true); }
};

class HostTree : public qv::Described<HostTree, QV_GENERICMODEL> {
 public:
  explicit HostTree(bool reg) : Described(false), N(true), P(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    GAIN.AddProperty(this, "HOSTGAIN", nullptr, 0, false);
    N.AddProperty(this, "N", nullptr, 0, false);
    SET.AddProperty(this, "QV_V_SET1", nullptr, 0, false);
    V.AddProperty(this, "V", nullptr, 0, false);
    P.AddProperty(this, "P", nullptr, 4, false);
  }
  void SetDims() override {
    // V takes its extent from SET, so the binding is made before the base class handles
    // dimensions.
    V.SetDim(SET);
    QV_GENERICMODEL::SetDims();
  }
  long ExecuteAssignments(int level, int second) override {
    long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
    qv::Assigner assign(level, second);
    // The set depends on N, which is assigned inside the same loop. Pass 0 offers the set and then
    // assigns N and the gain; pass 1 offers the set again, with its upper end reread from N, and
    // stops. Once N is 2 the range is 1 to 2.
    for (int pass = 0; pass < 2; ++pass) {
      assign.InitialiseSet(*this, SET, QV_IntSetValue(1, N.v()), 1, pass);
      if (pass != 0) break;
      assign(N, 2, 2);
      // The gain lives in a linked global object, not in this model, so its default is skipped
      // when the link is absent or of another type.
      if (auto* gain = dynamic_cast<QV_VarParamProp*>(GAIN.GlobalLink())) assign(*gain, 2.0, 3);
    }
    return result;
  }
  void Describe(qv::Walker& w) {
    // The link is checked before any equation is emitted, since every row of the group multiplies
    // by the gain.
    auto* gain = dynamic_cast<QV_VarParam*>(GAIN.GlobalLink());
    if (gain == nullptr) {
      w.Fail(-2, "HOSTGAIN is not linked");
      return;
    }
    w.Group(3, [&] {
      for (int i = 1; i <= N.Integer(); ++i) {
        auto* v = dynamic_cast<QV_VarParam*>(V.Find(i));
        if (v == nullptr) {
          w.Fail(-2, "V(%d) is missing", i);
          return;
        }
        using qv::formula::V;  // the class's own V is the array
        // Each element gets its own equation under the same row number. With gain 2 and the port's
        // F solved to 3, V(1) = 6 and V(2) = 12.
        w.Eq(EquationRow(1, kUnnamed), V(*v) - i * V(*gain) * V(P.F));
      }
    });
  }

  GainReference GAIN;
  QV_INTEGERPARAMETER N;
  QV_INTEGERSET SET;
  VariableArray V;
  HostPort P;
};

// With no fault selected the equations are X + Y = 3 and X - Y = 1, solved by X = 2, Y = 1.
class HostBad : public qv::Described<HostBad, QV_GENERICMODEL> {
 public:
  explicit HostBad(bool reg) : Described(false), X(true), Y(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    X.AddProperty(this, "X", nullptr, 0, false);
    Y.AddProperty(this, "Y", nullptr, 0, false);
  }
  long ExecuteAssignments(int level, int second) override {
    long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
    if (g_hostBadFault == HostBadFault::NeverSettles) {
      qv::Assigner assign(level, second);
      // The value is derived from X itself, so every applied assignment asks for one more next
      // time and repeated passes reach no fixed point.
      assign(X, X.Real() + 1.0, 1);
    }
    return result;
  }
  int SetUpEquations() override {
    // Returns before the base call, so no equations are set up in this mode.
    if (g_hostBadFault == HostBadFault::NegativeCount) return -3;
    return Described::SetUpEquations();
  }
  // The broken pattern lists ONE without Y.
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override {
    // Raised only around the base call, which lets Describe tell pattern collection from other
    // walks.
    patterning_ = true;
    const int result = Described::JacPattern(rows, cols, equations);
    patterning_ = false;
    return result;
  }
  int Residuals(double* values, int group, int offset) override {
    if (g_hostBadFault == HostBadFault::FailWithMessage) {
      JtPrint(-1, "HOSTBAD cannot evaluate");
      return -2;
    }
    // A nonzero group is evaluated as group 0 and then reported as -1, unless the base already
    // failed, in which case its own code is passed on. A request for group 0 takes the normal path
    // below.
    if (g_hostBadFault == HostBadFault::IgnoresGroup && group != 0) {
      int end = Described::Residuals(values, 0, offset);
      return end < 0 ? end : -1;
    }
    int end = Described::Residuals(values, group, offset);
    // A negative end is an error code, not an index, so the extra write is skipped then.
    if (g_hostBadFault == HostBadFault::WritePastRows && end >= 0) values[end] = 1.0;
    return end;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] {
      // Residual and derivatives are listed by hand here, which allows them to disagree; equation
      // TWO uses V expressions and stays consistent under every fault.
      auto residual = [&] { return X.Real() + Y.Real() - 3.0; };
      auto one = [] { return 1.0; };
      if (patterning_ && g_hostBadFault == HostBadFault::PatternShort)
        w.Eq(EquationRow(1, "ONE"), Listed(residual, Entry(X, one)));
      else
        w.Eq(EquationRow(1, "ONE"), Listed(residual, Entry(X, one), Entry(Y, [] {
                                             // The true derivative of the residual with respect to
                                             // Y is 1.
                                             return g_hostBadFault == HostBadFault::WrongDerivative ? 2.0 : 1.0;
                                           })));
    });
    w.Group(2, [&] { w.Eq(EquationRow(2, "TWO"), V(X) - V(Y) - 1.0); });
  }

  QV_REALVARIABLE X, Y;

 private:
  bool patterning_ = false;
};

class HostRoot : public qv::Described<HostRoot, QV_GENERICMODEL> {
 public:
  explicit HostRoot(bool reg) : Described(false), C(true), P(true) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    C.AddProperty(this, "C", nullptr, 0, false);
    P.AddProperty(this, "P", nullptr, 0, false);
  }
  long ExecuteAssignments(int level, int second) override {
    long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
    qv::Assigner assign(level, second);
    assign(C, 0.2, 1);
    // Keeps P above zero, where the derivative's power of -0.75 would be infinite; a negative P
    // would make both powers NaN. A plain Newton step from P = 1 would go there: 1 - 0.8 / 0.25 =
    // -2.2.
    assign(P.LOWER(), 1e-30, 2);
    assign(P, 1.0, 3);
    return result;
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] {
      // The solution is P = 0.2 to the fourth power, 0.0016, far below the starting value of 1.
      w.Eq(EquationRow(1, "ROOT"), Listed([&] { return std::pow(P.Real(), 0.25) - C.Real(); },
                                          Entry(P, [&] { return 0.25 * std::pow(P.Real(), -0.75); })));
    });
  }

  QV_REALPARAMETER C;
  QV_REALVARIABLE P;
};

// Passing true makes the constructor run Construct, so the model arrives with its properties
// added. The reference is taken here on the caller's behalf; a failed creation returns null.
template <class M>
QV_ModelType* Factory() {
  M* model = qv::New<M>(true);
  if (model != nullptr) model->AddRef();
  return model;
}

// The constructor of the single namespace-scope object does the registering, so no explicit call
// is needed. HostPort is not listed because it exists only as a member of HostTree.
struct Registration {
  Registration() {
    RegisterModel("HOSTPAIR", &Factory<HostPair>);
    RegisterModel("HOSTTREE", &Factory<HostTree>);
    RegisterModel("HOSTBAD", &Factory<HostBad>);
    RegisterModel("HOSTROOT", &Factory<HostRoot>);
  }
} const registration;

}  // namespace

}  // namespace qvtest
