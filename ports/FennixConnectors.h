// The connectors between a flowsheet of this library and a stream of the
// external flowsheet simulator Fennix. QV_FENNIXPRODUCT states a flowsheet
// stream (PROD) on the export port in the simulator's units (kmol/s, K, Pa,
// J/kmol); QV_FENNIXFEED takes a fixed export port and gives it to the
// flowsheet as a stream (FEED). Only the components both ports carry are
// connected.
#pragma once

#include "ports/StreamPorts.h"

class QVMODELS_API QV_FENNIXPRODUCT : public qv::Described<QV_FENNIXPRODUCT, QV_GENERICMODEL> {
 public:
  explicit QV_FENNIXPRODUCT(bool reg = true);
  ~QV_FENNIXPRODUCT() override;
  static const char* QV_ContainerId();
  QV_FENNIXPRODUCT& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  void Describe(qv::Walker& w);

  QV_EXPORTFLASHTYPE FLASHTYPE;
  QV_VALIDPHASETYPE VALIDPHASES;
  QV_MOLEFRACTIONPORT PROD;
  QV_MOLEFRACTIONPORT_SI EXPORT;
};

class QVMODELS_API QV_FENNIXFEED : public qv::Described<QV_FENNIXFEED, QV_GENERICMODEL> {
 public:
  explicit QV_FENNIXFEED(bool reg = true);
  ~QV_FENNIXFEED() override;
  static const char* QV_ContainerId();
  QV_FENNIXFEED& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  void Describe(qv::Walker& w);

  QV_MOLEFRACTIONPORT_SI EXPORT;
  QV_MOLEFRACTIONPORT FEED;
};
