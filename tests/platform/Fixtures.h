// Small host-side model shapes shared by the platform tests: typed arrays,
// holders and references written the way a model library writes them.
#pragma once

#include "orvexp/Host.h"
#include "orvexp/orvexp.h"
#include "stemvale/Stemvale.h"

namespace platform_test {

template <class T>
class ArrayS : public QV_BASE_S {
 public:
  QV_Type* NewElement() override { return new T(true); }
  T& operator()(const char* index) { return *static_cast<T*>(Find(index)); }
};

template <class T>
class ArrayI : public QV_BASE_I {
 public:
  QV_Type* NewElement() override { return new T(true); }
};

template <class T>
class ArraySS : public QV_BASE_SS {
 public:
  QV_Type* NewElement() override { return new T(true); }
};

template <class T>
class ArraySI : public QV_BASE_SI {
 public:
  QV_Type* NewElement() override { return new T(true); }
};

template <class T>
class ArrayII : public QV_BASE_II {
 public:
  QV_Type* NewElement() override { return new T(true); }
};

class External : public QV_ExternalBase {
 public:
  External() : QV_ExternalBase(nullptr) {}
};

template <class T>
class Global : public QV_GlobalBase {
 public:
  Global() : QV_GlobalBase(nullptr) {}
  QV_Containable* NewDefaultGlobal() override {
    ++made;
    return new T(true);
  }
  static int made;
};
template <class T>
int Global<T>::made = 0;

template <class T>
class Virtual : public QV_VirtualBase {
 public:
  Virtual() : QV_VirtualBase(nullptr) {}
  QV_Type* NewDefaultVirtual() override { return new T(true); }
  T& operator*() { return *static_cast<T*>(VirtualLink()); }
};

// An external reference declared for a real variable.
class RealExternal : public QV_ExternalBase {
 public:
  RealExternal() : QV_ExternalBase(nullptr) {}
  const char* ExternalTypeName() const override { return QV_REALVARIABLE::QV_ContainerId(); }
};

// A sub-model whose T and MODE are references to real variables.
class Typed : public QV_GENERICMODEL {
 public:
  explicit Typed(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    T.AddProperty(this, "T", nullptr, 0, false);
    MODE.AddProperty(this, "MODE", nullptr, 0, false);
  }
  RealExternal T;
  RealExternal MODE;
};

// A port with a flow and a mole-fraction array over its component list.
class Port : public QV_GENERICPORT {
 public:
  explicit Port(bool reg = true) : QV_GENERICPORT(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICPORT::Construct();
    F.AddProperty(this, "F", "Molar flow rate", 0, false);
    Z.AddProperty(this, "Z", "Mole fractions", 0, false);
  }
  void SetDims() override {
    Z.SetDim(*ComponentList());
    QV_GENERICPORT::SetDims();
  }
  QV_REALVARIABLE F{true};
  ArrayS<QV_REALVARIABLE> Z;
};

// A sub-model that reaches T and P of its enclosing models.
class Inner : public QV_GENERICMODEL {
 public:
  explicit Inner(bool reg = true) : QV_GENERICMODEL(false) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    P.AddProperty(this, "P", nullptr, 0, false);
    T.AddProperty(this, "T", nullptr, 0, false);
    H.AddProperty(this, "H", "Molar enthalpy", 0, false);
  }
  External P;
  External T;
  QV_REALVARIABLE H{true};
};

}  // namespace platform_test
