// The connectors between a flowsheet of this library and a stream of the
// external flowsheet simulator Fennix. QV_FENNIXPRODUCT states a flowsheet
// stream (PROD) on the export port in the simulator's units (kmol/s, K, Pa,
// J/kmol); QV_FENNIXFEED takes a fixed export port and gives it to the
// flowsheet as a stream (FEED). Only the components both ports carry are
// connected.
#pragma once

#include "ports/StreamPorts.h"

class QVMODELS_API QV_FENNIXPRODUCT : public qv::Described<QV_FENNIXPRODUCT, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_FENNIXPRODUCT)
  void Describe(qv::Walker& w);

  QV_EXPORTFLASHTYPE FLASHTYPE;
  QV_VALIDPHASETYPE VALIDPHASES;
  QV_MOLEFRACTIONPORT PROD;
  QV_MOLEFRACTIONPORT_SI EXPORT;
};
QV_DECLARE_MODEL(FENNIXPRODUCT)

class QVMODELS_API QV_FENNIXFEED : public qv::Described<QV_FENNIXFEED, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_FENNIXFEED)
  void Describe(qv::Walker& w);

  QV_MOLEFRACTIONPORT_SI EXPORT;
  QV_MOLEFRACTIONPORT FEED;
};
QV_DECLARE_MODEL(FENNIXFEED)
