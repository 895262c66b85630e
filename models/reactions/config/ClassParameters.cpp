/*
 * Registers, sizes and initialises three nested parameter blocks: a kinetic class holds subclass
 * blocks, and a subclass block holds adsorption terms. Sets drive the sizes: SetDims binds each
 * array to its index sets, and the statements write only elements that exist. An array not sized
 * yet is passed over quietly, and its values arrive when the host runs the assignments again. None
 * of the blocks adds equations.
 */
#include "models/reactions/config/ClassParameters.h"

#include "identity/ModelExports.h"

using qv::rxn::Range;

// ---- QV_ADSPARAM ------------------------------------------------------------------

QV_ADSPARAM::QV_ADSPARAM(bool reg) : NoEquations(false), ACTIVECOMPS(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_ADSPARAM, QV_GENERICSTRUCTURE, "Structure ADSPARAM")

void QV_ADSPARAM::Construct() {
  QV_GENERICSTRUCTURE::Construct();
  qv::Own(this, {{ACTIVECOMPS, "ACTIVECOMPS", "Active adsorption component"},
                 {EXPONENT, "EXPONENT", "Exponent for active adsorption components"}});
}

void QV_ADSPARAM::SetDims() {
  EXPONENT.SetDim(ACTIVECOMPS);
  QV_GENERICSTRUCTURE::SetDims();
}

long QV_ADSPARAM::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICSTRUCTURE>(*this, level, second, [&](const qv::Assigner& a) {
    // With ACTIVECOMPS holding A and B, EXPONENT(A) and EXPONENT(B) become 0 and are then fixed;
    // an empty set writes nothing.
    qv::rxn::ValueEach(a, 1, 0, EXPONENT, ACTIVECOMPS.fv());
    qv::rxn::FixEach(a, 2, EXPONENT, ACTIVECOMPS.fv());
  });
}

QV_EXPORT_STRUCTURE(ADSPARAM)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_ADSPARAM)

// ---- QV_GLHHWCLSPARAM -------------------------------------------------------------

QV_GLHHWCLSPARAM::QV_GLHHWCLSPARAM(bool reg)
    : NoEquations(false), PHASE(true), CBASIS(true), QV_ADSORPTION_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_GLHHWCLSPARAM, QV_KORRXNATTRDEF, "Structure GLHHWCLSPARAM")

void QV_GLHHWCLSPARAM::Construct() {
  QV_KORRXNATTRDEF::Construct();
  qv::Own(this, {{PHASE, "PHASE"}, {CBASIS, "CBASIS"}});
  qv::rxn::OwnAdsorption(*this, "Set for adsorption terms");
}

void QV_GLHHWCLSPARAM::SetDims() {
  // ADSTERMSET indexes both KADSCOEF and ADSPARAM, so a term's coefficients and its component
  // block share one number.
  qv::rxn::SizeAdsorption(*this);
  QV_KORRXNATTRDEF::SetDims();
}

long QV_GLHHWCLSPARAM::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_KORRXNATTRDEF>(*this, level, second, [&](const qv::Assigner& a) {
    // By default NADSTERM is 1, so ADSTERMSET is 1:1 and four coefficients are set to 0; two terms
    // would give eight.
    qv::rxn::AroundInternalSets([&](int pass) { qv::rxn::AdsorptionSet(a, *this, pass); },
                                [&] { qv::rxn::AdsorptionStatements(a, *this); });
  });
}

QV_EXPORT_STRUCTURE(GLHHWCLSPARAM)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_GLHHWCLSPARAM)

// ---- QV_KORCLSPARAMUNION ----------------------------------------------------------

QV_KORCLSPARAMUNION::QV_KORCLSPARAMUNION(bool reg) : NoEquations(false), NSUBCLS(true), QV_GLHHW_SET1(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORCLSPARAMUNION, QV_RXNCLSDEFSTRUCT, "Structure KORCLSPARAMUNION")

void QV_KORCLSPARAMUNION::Construct() {
  QV_RXNCLSDEFSTRUCT::Construct();
  qv::Own(this, {{NSUBCLS, "NSUBCLS", "number of subclass"}, {QV_GLHHW_SET1, "QV_GLHHW_SET1"}, {GLHHW, "GLHHW"}});
}

void QV_KORCLSPARAMUNION::SetDims() {
  GLHHW.SetDim(QV_GLHHW_SET1);
  QV_RXNCLSDEFSTRUCT::SetDims();
}

long QV_KORCLSPARAMUNION::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_RXNCLSDEFSTRUCT>(*this, level, second, [&](const qv::Assigner& a) {
    // One GLHHW block per subclass, for a "GLHHW" class only; a count below 1
    // gives none.
    qv::rxn::AroundInternalSets(
        [&](int pass) {
          // With NSUBCLS at 1, "GLHHW" gives 1 * 1 and the set 1:1, while "PowerLaw" gives 0 * 1
          // and an empty set. RXNCLASS is copied in from ACTIVECLS by the configuration's
          // ClassStatements, so the set depends on that having run.
          a.InitialiseSet(*this, QV_GLHHW_SET1, Range(qv::rxn::Truth("GLHHW" == RXNCLASS) * NSUBCLS.fv()), 1, pass);
        },
        [&] {
          // Pass 0 above reads NSUBCLS as it stood before this statement, pass 1 as it stands
          // after.
          a(NSUBCLS, 1, 2);
          a(NSUBCLS.LOWER(), 1, 3);
          a(NSUBCLS.UPPER(), 1, 4);
        });
  });
}

QV_EXPORT_STRUCTURE(KORCLSPARAMUNION)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORCLSPARAMUNION)
