// The port of a solid substream: the molar stream of QV_MOLEFRACTIONPORT with
// the substream's type and name, a mass basis, a particle-size distribution
// and the component attributes, all sized from options of the component list.
#pragma once

#include "ports/StreamPorts.h"

class QVMODELS_API QV_SOLIDPORT : public qv::Described<QV_SOLIDPORT, QV_MOLEFRACTIONPORT> {
  QV_CONTAINER_PROTOCOL(QV_SOLIDPORT)
  void Describe(qv::Walker&) {}

  using AttributeArray = QV_ARRAY_SS<QV_COMPONENTATTRIBUTE, QV_COMPONENTATTRIBUTE>;

  QV_SUBSTREAMTYPES SUBSTREAMTYPE;
  QV_SUBSTREAMNAMESTYPE SUBSTREAMNAME;
  QV_FLOW_MASS FM;
  QV_ARRAY_S<QV_MASSFRACTION, QV_MASSFRACTION> ZM;
  QV_VOL_MASS VM;
  QV_ENTH_MASS HM;
  QV_STRINGPARAMETER PSDNAME;
  QV_INTEGERPARAMETER NINTERVALS;
  QV_INTEGERSET INTERVALS;
  QV_INTEGERSET INTERVALS1;
  QV_ARRAY_I<QV_LENGTHPARAMETER, QV_LENGTHPARAMETER> SIZES;
  QV_ARRAY_I<QV_FRACTION, QV_FRACTION> PSDZW;
  QV_STRINGSET CAUSRELEMENTS;
  AttributeArray CAUSR1;
  QV_STRINGSET QV_CAUSR1_SET1;
  AttributeArray CAUSR2;
  QV_STRINGSET QV_CAUSR2_SET1;
  AttributeArray CAUSR3;
  QV_STRINGSET QV_CAUSR3_SET1;
  AttributeArray CAUSR4;
  QV_STRINGSET QV_CAUSR4_SET1;
  AttributeArray CAUSR5;
  QV_STRINGSET QV_CAUSR5_SET1;
  AttributeArray CAUSRA;
  QV_STRINGSET QV_CAUSRA_SET1;
  AttributeArray CAUSRB;
  QV_STRINGSET QV_CAUSRB_SET1;
  AttributeArray CAUSRC;
  QV_STRINGSET QV_CAUSRC_SET1;
  AttributeArray CAUSRD;
  QV_STRINGSET QV_CAUSRD_SET1;
  AttributeArray CAUSRE;
  QV_STRINGSET QV_CAUSRE_SET1;
  AttributeArray CACLASS0;
  QV_STRINGSET QV_CACLASS0_SET1;
  AttributeArray PROXANAL;
  QV_STRINGSET QV_PROXANAL_SET1;
  QV_STRINGSET QV_PROXANAL_SET2;
  AttributeArray ULTANAL;
  QV_STRINGSET QV_ULTANAL_SET1;
  QV_STRINGSET QV_ULTANAL_SET2;
  AttributeArray SULFANAL;
  QV_STRINGSET QV_SULFANAL_SET1;
  QV_STRINGSET QV_SULFANAL_SET2;
  AttributeArray GENANAL;
  QV_STRINGSET QV_GENANAL_SET1;
  QV_STRINGSET QV_GENANAL_SET2;

 private:
  // One attribute array with its internal sets: the first set holds the
  // components that carry the attribute (the list option of the array's
  // name); the second is CAUSRELEMENTS for the user attributes, or a fixed
  // set of element names (its literal) for the analyses.
  struct Attribute {
    const char* name;
    AttributeArray* array;
    QV_STRINGSET* set1;
    const char* set1Name;
    QV_STRINGSET* set2;  // null: CAUSRELEMENTS
    const char* set2Name;
    const char* elements;
  };
  static constexpr int kAttributes = 15;
  void Attributes(Attribute (&table)[kAttributes]);
};

QV_DECLARE_HOLDERS(QV_SOLIDPORT)
QV_DECLARE_MULTIPORT_VARIANTS(SOLIDPORT)
