// Small port and structure classes for the container tests, written the way
// the library's generated classes are: members built with the flag, registered
// by Construct when the object is.
#pragma once

#include "containers/Containers.h"
#include "qvcompat/Platform.h"
#include "types/Types.h"

// Supplies the port, multiport and structure classes that the container tests put into arrays and
// holders. A constructor called with reg true runs Construct, which registers the members by name;
// with false they exist but FindProperty does not see them. ContainerDerivesFrom compares with the
// class's own id through SameId, which ignores case and refuses null, and then asks the base, so
// TestCfg also answers to the id of TestBaseCfg.
inline bool SameId(const char* id, const char* own) { return id != nullptr && qvcompat::StrICmp(id, own) == 0; }

class TestPort : public QV_PortType {
 public:
  explicit TestPort(bool reg = true) : F(true) {
    if (reg) Construct();
  }
  static const char* QV_ContainerId() { return "Port TESTPORT"; }
  void Construct() { F.AddProperty(this, "F", "Molar flow rate", 0, false); }
  bool ContainerDerivesFrom(const char* id) const override {
    return SameId(id, QV_ContainerId()) || QV_PortType::ContainerDerivesFrom(id);
  }
  QV_FLOW_MOL F;
};

class TestMultiport : public QV_MULTIPORT<TestPort> {};

class TestBaseCfg : public QV_StructureType {
 public:
  explicit TestBaseCfg(bool reg = true) : NRXN(true) {
    if (reg) Construct();
  }
  static const char* QV_ContainerId() { return "Structure TESTBASECFG"; }
  void Construct() { NRXN.AddProperty(this, "NRXN", nullptr, 0, false); }
  bool ContainerDerivesFrom(const char* id) const override {
    return SameId(id, QV_ContainerId()) || QV_StructureType::ContainerDerivesFrom(id);
  }
  QV_INTEGERPARAMETER0 NRXN;
};

class TestCfg : public TestBaseCfg {
 public:
  // The base is built with false because TestCfg::Construct calls the base's Construct itself.
  // Passing reg on would register NRXN twice.
  explicit TestCfg(bool reg = true) : TestBaseCfg(false), RXNCLASS(true) {
    if (reg) Construct();
  }
  static const char* QV_ContainerId() { return "Structure TESTCFG"; }
  void Construct() {
    TestBaseCfg::Construct();
    RXNCLASS.AddProperty(this, "RXNCLASS", nullptr, 0, false);
  }
  bool ContainerDerivesFrom(const char* id) const override {
    return SameId(id, QV_ContainerId()) || TestBaseCfg::ContainerDerivesFrom(id);
  }
  QV_RXNCLASSDEF RXNCLASS;
};
