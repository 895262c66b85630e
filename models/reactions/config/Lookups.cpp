/*
 * Turns a name or number held by a model into the matching entry of a reaction configuration, or
 * into null with a message saying who asked for what. A configuration lookup tests the index
 * against its set first and fetches through Element only after that. SubclassParameters builds on
 * ClassParameters, and Coefficient on Stoichiometry, passing an inner null on without a second
 * message. Other lookups read one reaction's equilibrium data or reach a configuration model
 * through an untyped link. Callers must test the result for null.
 */
#include "models/reactions/config/Lookups.h"

#include <cstdio>

#include "models/common/Messages.h"

namespace qv {
namespace rxn {

namespace {

// "<asker>: <what> names <kind> <shown>, which is not in <set> of <owner>",
// or without a `what`, "<asker>: <kind> <shown> is not in <set> of <owner>".
void ReportNotIn(const Asker& asker, const char* kind, const char* shown, const char* set, const QV_Type& owner) {
  if (asker.what != nullptr)
    ReportFault("%s: %s names %s %s, which is not in %s of %s", Label(asker.object).text, asker.what, kind, shown, set,
                Label(owner).text);
  else
    ReportFault("%s: %s %s is not in %s of %s", Label(asker.object).text, kind, shown, set, Label(owner).text);
}

// A name in quotes (an empty one shows as ""), a number as it is.
struct Shown {
  // A null name prints like an empty one. The buffer leaves 93 characters for the name beside two
  // quotes and the terminator, and snprintf cuts a longer one short. Callers read text within the
  // same full expression, while the temporary is still alive.
  explicit Shown(const char* name) { std::snprintf(text, sizeof text, "\"%s\"", name != nullptr ? name : ""); }
  explicit Shown(int number) { std::snprintf(text, sizeof text, "%d", number); }
  char text[96];
};

bool Has(const QV_Set& set, const char* member) { return member != nullptr && set.Contains(member); }

}  // namespace

ShownName Label(const QV_Type& object) { return NameOf(object, object.QV_DefaultDESCRIPTION()); }

void ReportUnresolved(const QV_GlobalStructureRefBase& reference, const Asker& asker) {
  const char* named = reference.String();
  ReportFault("%s: %s reaches no reaction configuration (%s)", Label(asker.object).text, reference.Name(),
              named != nullptr && *named != '\0' ? named : "none of its name");
}

QV_KORRXNPARAMUNION* ReactionParameters(QV_KORRXNCFG& cf, const char* reaction, const Asker& asker, Asking asking) {
  // A reaction outside RXNSET is a fault in both modes; asking matters only at Element below,
  // where an array not sized yet is passed over quietly while assigning.
  if (!Has(cf.RXNSET, reaction)) {
    ReportNotIn(asker, "reaction", Shown(reaction).text, "RXNSET", cf);
    return nullptr;
  }
  return Element(cf.RXNPARAM, asking, reaction);
}

QV_KORCLSPARAMUNION* ClassParameters(QV_KORRXNCFG& cf, int cls, const Asker& asker, Asking asking) {
  if (!cf.CLSSET.Contains(cls)) {
    ReportNotIn(asker, "class", Shown(cls).text, "CLSSET", cf);
    return nullptr;
  }
  return Element(cf.CLSPARAM, asking, cls);
}

QV_GLHHWCLSPARAM* SubclassParameters(QV_KORRXNCFG& cf, int cls, int subclass, const Asker& asker, Asking asking) {
  QV_KORCLSPARAMUNION* parameters = ClassParameters(cf, cls, asker, asking);
  if (parameters == nullptr) return nullptr;
  // The kind is tested before the subclass set, so a class of another kind is reported for its
  // kind and not for a missing subclass.
  if ("GLHHW" != parameters->RXNCLASS) {
    ReportFault("%s: class %d of %s is of kind \"%s\", which has no subclass blocks", Label(asker.object).text, cls,
                Label(cf).text, parameters->RXNCLASS.fv());
    return nullptr;
  }
  if (!parameters->QV_GLHHW_SET1.Contains(subclass)) {
    ReportFault("%s: class %d of %s has no subclass %d (NSUBCLS is %d)", Label(asker.object).text, cls, Label(cf).text,
                subclass, parameters->NSUBCLS.fv());
    return nullptr;
  }
  return Element(parameters->GLHHW, asking, subclass);
}

QV_CSTOICHPARAM* Stoichiometry(QV_KORRXNBASECFG& cf, const char* phase, const char* component, const Asker& asker,
                               Asking asking) {
  if (!Has(cf.ACTIVEPHASE, phase)) {
    ReportNotIn(asker, "phase", Shown(phase).text, "ACTIVEPHASE", cf);
    return nullptr;
  }
  if (!Has(cf.Components(), component)) {
    ReportNotIn(asker, "component", Shown(component).text, "the component list", cf);
    return nullptr;
  }
  return Element(cf.CSTOICH, asking, phase, component);
}

QV_REALVARIABLE* Coefficient(QV_KORRXNBASECFG& cf, const char* phase, const char* component, const char* reaction,
                             const Asker& asker, Asking asking) {
  QV_CSTOICHPARAM* stoichiometry = Stoichiometry(cf, phase, component, asker, asking);
  if (stoichiometry == nullptr) return nullptr;
  // With ACTIVERXN holding R1 and R2, asking for R3 is a fault in both modes. With ACTIVERXN
  // empty, it is a fault while evaluating but a quiet null while assigning.
  if (!Has(stoichiometry->ACTIVERXN, reaction)) {
    // An ACTIVERXN not given yet sizes COEF over nothing: during the
    // assignments, an array not sized yet (the case gives a phase's
    // stoichiometry only once the phase is active).
    if (asking == Asking::Assigning && stoichiometry->ACTIVERXN.fv().SetSize() == 0) return nullptr;
    ReportFault("%s: CSTOICH(%s, %s) of %s holds no coefficient of reaction %s (not in its ACTIVERXN)",
                Label(asker.object).text, phase, component, Label(cf).text, Shown(reaction).text);
    return nullptr;
  }
  return Element(stoichiometry->COEF, asking, reaction);
}

namespace {

// Why a reaction holds no equilibrium-constant data, or null when it does.
const char* NoEquilibriumData(const QV_KORRXNPARAMUNION& prx) {
  // The test holds for a derived reverse or an "Equil" class. Once it fails, REVERSIBLE at "Yes"
  // can only mean that REVPARAMCALC is not "Automatic", so the next test need not read
  // REVPARAMCALC.
  if (prx.HasEquilibriumConstant()) return nullptr;
  if ("Yes" == prx.REVERSIBLE) return "its reverse data are user-specified (REVPARAMCALC)";
  return "it is neither reversible nor an equilibrium reaction";
}

}  // namespace

QV_TEMP_DIFF* TemperatureApproach(QV_KORRXNPARAMUNION& prx, const Asker& asker, Asking asking) {
  if (const char* why = NoEquilibriumData(prx)) {
    ReportFault("%s: %s holds no temperature approach DTEQ(1): %s", Label(asker.object).text, Label(prx).text, why);
    return nullptr;
  }
  return Element(prx.DTEQ, asking, 1);
}

QV_REALVARIABLE* EquilibriumCoefficient(QV_KORRXNPARAMUNION& prx, int k, const Asker& asker, Asking asking) {
  // HasCorrelation includes HasEquilibriumConstant, so it is asked only once the constant is known
  // to exist, and its failure then comes from KEQMETHOD alone. The range of k is not tested here:
  // while evaluating, Element reports a k that has no element.
  const char* why = NoEquilibriumData(prx);
  if (why == nullptr && !prx.HasCorrelation()) why = "its KEQMETHOD is not \"Correlation\"";
  if (why != nullptr) {
    ReportFault("%s: %s holds no coefficient KEQCOEF(1, %d): %s", Label(asker.object).text, Label(prx).text, k, why);
    return nullptr;
  }
  return Element(prx.KEQCOEF, asking, 1, k);
}

QV_BASE_I* ConfigurationModels(QV_ExternalBase& irxncfgmodel, const Asker& asker) {
  QV_Containable* linked = irxncfgmodel.ExternalLink();
  // The cast gives null for an array that is not a QV_BASE_I, so a missing link, a link to
  // something else and an array of another shape all end in the same message.
  auto* array = linked != nullptr && linked->IsAnArray() ? dynamic_cast<QV_BASE_I*>(linked) : nullptr;
  if (array == nullptr)
    ReportFault("%s: IRXNCFGMODEL reaches no array of configuration models", Label(asker.object).text);
  return array;
}

QV_Type* ConfigurationModelAt(QV_ExternalBase& irxncfgmodel, int icfg, const Asker& asker) {
  QV_BASE_I* array = ConfigurationModels(irxncfgmodel, asker);
  if (array == nullptr) return nullptr;
  QV_Type* element = array->Find(icfg);
  if (element == nullptr)
    ReportFault(
        "%s: ICFG is %d, which is not an index of IRXNCFGMODEL (%d configuration models); "
        "set the container's IMAXCFGS and the reaction model's ICFG",
        Label(asker.object).text, icfg, array->ElementCount());
  return element;
}

void ReportConfigurationModelKind(const QV_Type& element, int icfg, const char* wanted, const Asker& asker) {
  ReportFault("%s: IRXNCFGMODEL(%d) is a %s, where a %s is needed", Label(asker.object).text, icfg,
              element.QV_DefaultDESCRIPTION(), wanted);
}

}  // namespace rxn
}  // namespace qv
