// A small control model: of NSIGNAL input signals it passes the one numbered
// SELSIG (the nearest signal number, within 0.4) to OUTPUT_; every signal has
// a copy SIG(i) that is its input when selected and zero otherwise.
#pragma once

#include "containers/Containers.h"
#include "frame/Export.h"
#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

class QVMODELS_API QV_SIGNALSELECTOR : public qv::Described<QV_SIGNALSELECTOR, QV_GENERICMODEL> {
 public:
  explicit QV_SIGNALSELECTOR(bool reg = true);
  ~QV_SIGNALSELECTOR() override;
  static const char* QV_ContainerId();
  QV_SIGNALSELECTOR& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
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
