// The stream ports: a molar stream (QV_MAINPORT), the same with molar volume
// (QV_MOLEFRACTIONPORT), and the unit-less form that faces the external
// flowsheet simulator (QV_MOLEFRACTIONPORT_SI). Ports have no equations of
// their own and no factory; they live in models, arrays, multiports and
// holders.
#pragma once

#include "frame/ModelIdentity.h"

class QVMODELS_API QV_MAINPORT : public qv::Described<QV_MAINPORT, QV_GENERICPORT> {
  QV_CONTAINER_PROTOCOL(QV_MAINPORT)
  void Describe(qv::Walker&) {}

  QV_FLOW_MOL F;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ENTH_MOL H;
};

class QVMODELS_API QV_MOLEFRACTIONPORT : public qv::Described<QV_MOLEFRACTIONPORT, QV_MAINPORT> {
  QV_CONTAINER_PROTOCOL(QV_MOLEFRACTIONPORT)
  void Describe(qv::Walker&) {}

  QV_VOL_MOL V;
};

class QVMODELS_API QV_MOLEFRACTIONPORT_SI : public qv::Described<QV_MOLEFRACTIONPORT_SI, QV_GENERICPORT> {
  QV_CONTAINER_PROTOCOL(QV_MOLEFRACTIONPORT_SI)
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
