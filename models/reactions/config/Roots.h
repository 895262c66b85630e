// The roots of the reaction-configuration structures: the empty root every
// configuration structure derives from, and the root that adds the kinetic
// class name. Structures have properties and assignments, no equations.
#pragma once

#include "identity/ModelIdentity.h"
#include "models/reactions/base/Assignments.h"

class QVMODELS_API QV_KORRXNATTRDEF : public qv::rxn::NoEquations<QV_KORRXNATTRDEF, QV_GENERICSTRUCTURE> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNATTRDEF)
};
QV_DECLARE_STRUCTURE(KORRXNATTRDEF)

class QVMODELS_API QV_RXNCLSDEFSTRUCT : public qv::rxn::NoEquations<QV_RXNCLSDEFSTRUCT, QV_KORRXNATTRDEF> {
  QV_CONTAINER_PROTOCOL(QV_RXNCLSDEFSTRUCT)
  // The kinetic class; the configuration copies it in.
  QV_RXNCLASSDEF RXNCLASS;
};
QV_DECLARE_STRUCTURE(RXNCLSDEFSTRUCT)
