// A small control model: of NSIGNAL input signals it passes the one numbered
// SELSIG (the nearest signal number, within 0.4) to OUTPUT_; every signal has
// a copy SIG(i) that is its input when selected and zero otherwise.
#pragma once

#include "identity/ModelIdentity.h"

class QVMODELS_API QV_SIGNALSELECTOR : public qv::Described<QV_SIGNALSELECTOR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_SIGNALSELECTOR)
  void Describe(qv::Walker& w);

  // The sum of SIG(i), i = 1 ... NSIGNAL.
  double Sigma124007536();

  QV_INTEGERPARAMETER NSIGNAL;
  QV_POSITIVE SELSIG;
  QV_ARRAY_I<QV_CONTROL_SIGNAL, QV_CONTROL_SIGNAL> INPUT_;
  QV_INTEGERSET QV_INPUT__SET1;
  QV_CONTROL_SIGNAL OUTPUT_;
  QV_ARRAY_I<QV_NOTYPE, QV_NOTYPE> SIG;
  QV_INTEGERSET QV_SIG_SET1;
};
QV_DECLARE_MODEL(SIGNALSELECTOR)
