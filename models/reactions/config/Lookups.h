// Checked reads of the reaction configuration and of the configuration
// models, for every model and structure that reads them. What is asked for
// and is not there (a reaction outside RXNSET, a class outside CLSSET, a
// phase outside ACTIVEPHASE, a component outside the component list, a
// coefficient of a reaction outside ACTIVERXN, a configuration model outside
// IRXNCFGMODEL or of the wrong kind) is a fault whose message names it and
// who asked; the answer is then null, and the operation that met it ends
// with a negative result. Nothing missing is ever dereferenced.
#pragma once

#include "containers/Placeholder.h"
#include "models/reactions/config/Configuration.h"

namespace qv {
namespace rxn {

// A name for messages: an object's path, else its class identifier (a copy,
// as every name in a message).
ShownName Label(const QV_Type& object);

// Who asks, and through what (for messages): "RXNLIST(2)", "IRXN"; null when
// the index is the asker's own business.
struct Asker {
  const QV_Type& object;
  const char* what = nullptr;
};

// Reads during the assignments skip, quietly, an array that is not sized
// yet (the host sizes it and runs them again); during an evaluation that is
// a fault like any other miss.
enum class Asking { Evaluating, Assigning };

// The element of `array` at `index`, or null: quietly while the array is
// not sized and `asking` is Assigning, else with a fault naming the array
// and the index.
template <class Array, class... Index>
auto Element(Array& array, Asking asking, Index... index) -> std::remove_reference_t<decltype(array(index...))>* {
  if (asking == Asking::Assigning) return Target(array, index...);
  QV_Type* element = array.Find(index...);
  if (element == nullptr) ReportMissingElement(array, index...);
  return static_cast<std::remove_reference_t<decltype(array(index...))>*>(element);
}

// The configuration a reference reaches: null, with a fault naming the
// reference, when it reaches none (no structure of that name can be made,
// or the one there is of another class).
void ReportUnresolved(const QV_GlobalStructureRefBase& reference, const Asker& asker);
template <class T>
T* ConfigurationOf(QV_GLOBALSTRUCTUREREFNAME<T>& reference, const Asker& asker) {
  if (reference.Dereference() == nullptr) {
    ReportUnresolved(reference, asker);
    return nullptr;
  }
  return &*reference;
}

// The lookups below carry QVMODELS_API because the configuration tests call
// them, and the configuration-model template below calls two of them from a
// test binary; the rest of the kit stays inside the library.

// RXNPARAM(reaction) of the configuration.
QVMODELS_API QV_KORRXNPARAMUNION* ReactionParameters(QV_KORRXNCFG& cf, const char* reaction, const Asker& asker,
                                                     Asking asking = Asking::Evaluating);
// The reaction's parameters during the assignments: null, quietly, while
// the model is not placed under a reaction yet (no IRXN, or an empty one) or
// the configuration's RXNPARAM is not sized.
template <class M>
QV_KORRXNPARAMUNION* AssignedReaction(M& m) {
  if (m.IRXNCFG.Dereference() == nullptr || m.IRXN.ExternalLink() == nullptr) return nullptr;
  const char* name = (*m.IRXN).fv();
  if (name == nullptr || *name == '\0') return nullptr;
  return ReactionParameters(*m.IRXNCFG, name, Asker{m, "IRXN"}, Asking::Assigning);
}

// CLSPARAM(cls).
QVMODELS_API QV_KORCLSPARAMUNION* ClassParameters(QV_KORRXNCFG& cf, int cls, const Asker& asker,
                                                  Asking asking = Asking::Evaluating);
// CLSPARAM(cls).GLHHW(subclass): the class must be a "GLHHW" class and the
// subclass one of its subclasses.
QVMODELS_API QV_GLHHWCLSPARAM* SubclassParameters(QV_KORRXNCFG& cf, int cls, int subclass, const Asker& asker,
                                                  Asking asking = Asking::Evaluating);
// CSTOICH(phase, component).
QVMODELS_API QV_CSTOICHPARAM* Stoichiometry(QV_KORRXNBASECFG& cf, const char* phase, const char* component,
                                            const Asker& asker, Asking asking = Asking::Evaluating);
// CSTOICH(phase, component).COEF(reaction). During the assignments an
// ACTIVERXN not given yet (empty) is quiet, as an array not sized yet is.
QVMODELS_API QV_REALVARIABLE* Coefficient(QV_KORRXNBASECFG& cf, const char* phase, const char* component,
                                          const char* reaction, const Asker& asker, Asking asking = Asking::Evaluating);

// DTEQ(1) and KEQCOEF(1, k) of a reaction's parameters. They exist only
// where the reaction holds an equilibrium constant (an equilibrium
// reaction, or a reversible one whose reverse data are derived), KEQCOEF
// under the correlation method only: elsewhere a fault says why.
QVMODELS_API QV_TEMP_DIFF* TemperatureApproach(QV_KORRXNPARAMUNION& prx, const Asker& asker,
                                               Asking asking = Asking::Evaluating);
QVMODELS_API QV_REALVARIABLE* EquilibriumCoefficient(QV_KORRXNPARAMUNION& prx, int k, const Asker& asker,
                                                     Asking asking = Asking::Evaluating);

// The array of configuration models an IRXNCFGMODEL reference reaches (an
// integer-indexed array, whatever its element class), and its element
// `icfg`; null with a fault when the reference reaches no such array or the
// array no such element.
QV_BASE_I* ConfigurationModels(QV_ExternalBase& irxncfgmodel, const Asker& asker);
QVMODELS_API QV_Type* ConfigurationModelAt(QV_ExternalBase& irxncfgmodel, int icfg, const Asker& asker);
// Reports that element `icfg` is not a `wanted` (a container identifier).
QVMODELS_API void ReportConfigurationModelKind(const QV_Type& element, int icfg, const char* wanted,
                                               const Asker& asker);

// IRXNCFGMODEL(ICFG) as a Wanted: QV_KORRXNBASECFGMODEL for MWS, BEDVOIDAGE
// and CATDENSITY, QV_KORRXNCFGMODEL for TOTALACT and RXNSTATUS. The element
// is taken through the array base and its kind checked before it is used as
// a Wanted, so an array of base models (the container's default) or one the
// host made serves as well as the library's own.
template <class Wanted>
Wanted* ConfigurationModel(QV_ExternalBase& irxncfgmodel, int icfg, const Asker& asker) {
  QV_Type* element = ConfigurationModelAt(irxncfgmodel, icfg, asker);
  if (element == nullptr) return nullptr;
  Wanted* model = element->ContainerDerivesFrom(Wanted::QV_ContainerId()) ? dynamic_cast<Wanted*>(element) : nullptr;
  if (model == nullptr) ReportConfigurationModelKind(*element, icfg, Wanted::QV_ContainerId(), asker);
  return model;
}

}  // namespace rxn
}  // namespace qv
