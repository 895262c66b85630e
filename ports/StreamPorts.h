// The stream ports: a molar stream (QV_MAINPORT), the same with molar volume
// (QV_MOLEFRACTIONPORT), and the unit-less form that faces the external
// flowsheet simulator (QV_MOLEFRACTIONPORT_SI). Ports have no equations of
// their own and no factory; they live in models, arrays, multiports and
// holders.
#pragma once

#include "containers/Containers.h"
#include "frame/Export.h"
#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

class QVMODELS_API QV_MAINPORT : public qv::Described<QV_MAINPORT, QV_GENERICPORT> {
 public:
  explicit QV_MAINPORT(bool reg = true);
  ~QV_MAINPORT() override;
  static const char* QV_ContainerId();
  QV_MAINPORT& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  void Describe(qv::Walker&) {}

  QV_FLOW_MOL F;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ENTH_MOL H;
};

class QVMODELS_API QV_MOLEFRACTIONPORT : public qv::Described<QV_MOLEFRACTIONPORT, QV_MAINPORT> {
 public:
  explicit QV_MOLEFRACTIONPORT(bool reg = true);
  ~QV_MOLEFRACTIONPORT() override;
  static const char* QV_ContainerId();
  QV_MOLEFRACTIONPORT& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  void Describe(qv::Walker&) {}

  QV_VOL_MOL V;
};

class QVMODELS_API QV_MOLEFRACTIONPORT_SI : public qv::Described<QV_MOLEFRACTIONPORT_SI, QV_GENERICPORT> {
 public:
  explicit QV_MOLEFRACTIONPORT_SI(bool reg = true);
  ~QV_MOLEFRACTIONPORT_SI() override;
  static const char* QV_ContainerId();
  QV_MOLEFRACTIONPORT_SI& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  void Describe(qv::Walker&) {}

  QV_EXPORTPARAM EXPORTAS;
  QV_NOTYPE F;
  QV_NOTYPE T;
  QV_NOTYPE P;
  QV_NOTYPE H;
  QV_NOTYPE V;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> Z;
};

QV_DECLARE_MULTIPORT_VARIANTS(MAINPORT)
QV_DECLARE_MULTIPORT_VARIANTS(MOLEFRACTIONPORT)
QV_DECLARE_MULTIPORT_VARIANTS(MOLEFRACTIONPORT_SI)
