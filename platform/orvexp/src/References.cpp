/*
 * Finds the object that a named reference stands for and keeps the answer for later calls. Global
 * and structure references ask the host by name and tie the kept link to the host's generation.
 * External references climb the chain of owners instead and keep what they find until the link is
 * reset, while virtual holders point at an instance they were given or make one on first use. When
 * a search ends on another reference, Target resolves that one through its own lookup, so one call
 * can run through several holders.
 */
#include "orvexp/References.h"

#include "Internal.h"
#include "orvexp/Host.h"
#include "orvexp/Matrix.h"

namespace {

// What a reference found by name stands for: references are followed to
// their targets, anything else is the target itself.
QV_Containable* Target(QV_Containable* found) {
  // Null and plain objects leave before the casts. A known kind of reference that cannot be
  // resolved gives null rather than itself, so the caller can tell "not yet" from "found".
  if (found == nullptr || !found->IsReference()) return found;
  if (auto* external = dynamic_cast<QV_ExternalBase*>(found)) return external->ExternalLink();
  if (auto* global = dynamic_cast<QV_GlobalBase*>(found)) return global->GlobalLink();
  if (auto* holder = dynamic_cast<QV_VirtualBase*>(found)) return holder->VirtualLink();
  if (auto* structure = dynamic_cast<QV_GlobalStructureRefBase*>(found)) return structure->Dereference();
  return found;
}

// Whether `target` is an object of the class whose container identifier is
// `id`: a host root type's by its class, an array by being one, a model's,
// port's or structure's by its own answer. No identifier: any object.
bool OfKind(QV_Containable& target, const char* id) {
  if (id == nullptr || id[0] == '\0') return true;
  auto same = [id](const char* root) { return orvexp_detail::SameText(id, root); };
  if (same(QV_Matrix::QV_ContainerId())) return target.IsAnArray();
  if (same(QV_REALVARIABLE::QV_ContainerId())) return dynamic_cast<QV_REALVARIABLE*>(&target) != nullptr;
  if (same(QV_REALPARAMETER::QV_ContainerId())) return dynamic_cast<QV_REALPARAMETER*>(&target) != nullptr;
  if (same(QV_INTEGERPARAMETER::QV_ContainerId())) return dynamic_cast<QV_INTEGERPARAMETER*>(&target) != nullptr;
  if (same(QV_STRINGPARAMETER::QV_ContainerId())) return dynamic_cast<QV_STRINGPARAMETER*>(&target) != nullptr;
  if (same(QV_LOGICALPARAMETER::QV_ContainerId())) return dynamic_cast<QV_LOGICALPARAMETER*>(&target) != nullptr;
  if (same(QV_STRINGSET::QV_ContainerId())) return dynamic_cast<QV_STRINGSET*>(&target) != nullptr;
  if (same(QV_INTEGERSET::QV_ContainerId())) return dynamic_cast<QV_INTEGERSET*>(&target) != nullptr;
  if (same(QV_COMPONENTLISTNAME::QV_ContainerId())) return dynamic_cast<QV_COMPONENTLISTNAME*>(&target) != nullptr;
  // For any other identifier only a QV_Type can answer; an object that is not one is refused.
  auto* type = dynamic_cast<QV_Type*>(&target);
  return type != nullptr && type->ContainerDerivesFrom(id);
}

}  // namespace

// ---------------------------------------------------------------- globals

QV_GlobalBase::QV_GlobalBase(QV_Containable* owner) : link_(nullptr), linkGeneration_(0) {
  // Renamed takes the old owner as well as the new one, so it has to run before owner_ is
  // overwritten. The name is passed twice because only the owner changes here.
  orvexp_detail::Renamed(static_cast<QV_Containable*>(this), owner_, QV_Containable::Name(), owner,
                         QV_Containable::Name());
  owner_ = owner;
  orvexp_detail::ListLinksChanged();
}
QV_GlobalBase::~QV_GlobalBase() = default;
bool QV_GlobalBase::IsReference() const { return true; }

QV_GlobalBase* QV_GlobalBase::AddProperty(QV_Containable* owner, const char* name, const char* description,
                                          QV_Direction direction, bool flag) {
  QV_Type::AddProperty(owner, name, description, direction, flag);
  // The lookup goes by name, and the name may just have changed. Clearing the link is enough:
  // GlobalLink tests it before it looks at the generation.
  link_ = nullptr;
  return this;
}

QV_Containable* QV_GlobalBase::GlobalLink() {
  QV_Host& host = QV_Host::Instance();
  // A kept link counts only while the host's generation is the one it was found in; after a change
  // the pointer is not used and the name is looked up again.
  if (link_ != nullptr && linkGeneration_ == host.Generation()) return link_;
  link_ = nullptr;
  const char* name = Name();
  if (name[0] == '\0') return nullptr;
  QV_Containable* global = host.FindGlobal(name);
  if (global == nullptr) {
    // The first reference to an unknown name creates the global and registers it, so later
    // references of that name find the same object. It gets the name but no owner.
    global = NewDefaultGlobal();
    if (global == nullptr) return nullptr;
    global->SetOwnerAndName(nullptr, name);
    host.AddGlobal(name, global);
  }
  link_ = global;
  // Read after AddGlobal, so that a generation moved by the registration would not void the link
  // just made.
  linkGeneration_ = host.Generation();
  return link_;
}

// Without a default, an unknown name gives null. That failure is not kept, so a global added later
// is found by the next call.
QV_Containable* QV_GlobalBase::NewDefaultGlobal() { return nullptr; }

// ---------------------------------------------------------------- externals

QV_ExternalBase::QV_ExternalBase(QV_Containable* owner) : link_(nullptr), resolved_(false) {
  orvexp_detail::Renamed(static_cast<QV_Containable*>(this), owner_, QV_Containable::Name(), owner,
                         QV_Containable::Name());
  owner_ = owner;
  orvexp_detail::ListLinksChanged();
}
QV_ExternalBase::~QV_ExternalBase() = default;
bool QV_ExternalBase::IsReference() const { return true; }

QV_ExternalBase* QV_ExternalBase::AddProperty(QV_Containable* owner, const char* name, const char* description,
                                              QV_Direction direction, bool flag) {
  QV_Type::AddProperty(owner, name, description, direction, flag);
  // A new owner or name means a different search, so the old answer, a refusal included, is
  // dropped.
  SetExternalLink(nullptr);
  return this;
}

QV_Containable* QV_ExternalBase::ExternalLink() {
  // resolved_ also covers a refused target, where link_ is null: the refusal is returned without
  // searching again. A search that found nothing leaves resolved_ false and is repeated at the
  // next call.
  if (resolved_) return link_;
  const char* name = Name();
  // The climb starts at the owner's owner. For a holder T in block B inside flowsheet F, F is
  // asked first; a T that belongs to B itself is not considered.
  if (name[0] == '\0') return nullptr;
  // The nearest enclosing container that has a property of this name, other
  // than this holder, decides; a reference found there is followed. An
  // array's elements are named by their indices, not properties: a reaction
  // named T is no temperature.
  for (QV_Containable* level = owner_ ? owner_->Owner() : nullptr; level != nullptr; level = level->Owner()) {
    if (level->IsAnArray()) continue;
    QV_Containable* found = level->FindProperty(name);
    if (found == nullptr || found == this) continue;
    QV_Containable* target = Target(found);
    // The nearest match decides even when it leads nowhere yet: the search does not go on
    // outwards, which could link to a more distant object of the same name. resolved_ stays false,
    // so a later call tries again. A chain that ends at this holder counts as unresolved too.
    if (target == nullptr || target == this) return nullptr;
    // The library takes the link as its declared class: one of another kind
    // is refused, once, and stays unlinked.
    resolved_ = true;
    if (!OfKind(*target, ExternalTypeName())) {
      QV_Host::Instance().Message("External reference %s finds %s, which is not a %s", FullName(), target->FullName(),
                                  ExternalTypeName());
      link_ = nullptr;
      return nullptr;
    }
    link_ = target;
    return link_;
  }
  return nullptr;
}

void QV_ExternalBase::SetExternalLink(QV_Containable* target) {
  // A link set here is taken without the kind check that ExternalLink makes. Null does not mean
  // "linked to nothing": it reopens the search by name.
  link_ = target;
  resolved_ = target != nullptr;
}

// An empty class name makes OfKind accept any object.
const char* QV_ExternalBase::ExternalTypeName() const { return ""; }

// ---------------------------------------------------------------- virtual holders

// The link is a term of the host's change stamp while it watches.
QV_VirtualBase::QV_VirtualBase(QV_Type* type) : QV_STRINGPARAMETER(false), link_(type), owned_(false) {
  // The term is toggled once here and once more, with the link held by then, in the destructor. A
  // change of link in between has to swap the old term for the new one, or the two would not
  // match.
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::LinkTerm(this, link_, nullptr));
  InitializeSystemAttributes();
}

// The copy starts without a link. Sharing an owned instance would have both holders destroy it;
// instead VirtualLink makes the copy its own default when first asked.
QV_VirtualBase::QV_VirtualBase(const QV_VirtualBase& other) : QV_STRINGPARAMETER(other), link_(nullptr), owned_(false) {
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::LinkTerm(this, link_, nullptr));
}

QV_VirtualBase& QV_VirtualBase::operator=(const QV_VirtualBase& other) {
  // Only the parameter's value is assigned; this holder keeps its own link and ownership.
  QV_STRINGPARAMETER::operator=(other);
  return *this;
}

QV_VirtualBase::~QV_VirtualBase() {
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::LinkTerm(this, link_, nullptr));
  if (owned_ && link_ != nullptr) link_->Destroy();
}

bool QV_VirtualBase::IsReference() const { return true; }

QV_Type* QV_VirtualBase::AddProperty(QV_Containable* owner, const char* name, const char* description,
                                     QV_Direction direction, bool flag) {
  QV_Type::AddProperty(owner, name, description, direction, flag);
  // An owned instance moves along with its holder. A borrowed one keeps the owner and name it has
  // elsewhere.
  if (owned_ && link_ != nullptr) link_->SetOwnerAndName(owner_, Name());
  return this;
}

QV_Type* QV_VirtualBase::VirtualLink() {
  if (link_ == nullptr) {
    // The default is made on first use, so a holder that is given an instance before that does not
    // build one. When none can be made, null is returned and the next call tries again.
    QV_Type* instance = NewDefaultVirtual();
    if (instance == nullptr) return nullptr;
    // The default instance stands where the holder stands.
    instance->SetOwnerAndName(owner_, Name());
    if (orvexp_detail::watching)
      orvexp_detail::Toggle(orvexp_detail::LinkTerm(this, link_, nullptr) ^
                            orvexp_detail::LinkTerm(this, instance, nullptr));
    link_ = instance;
    owned_ = true;
  }
  return link_;
}

void QV_VirtualBase::SetVirtualLink(QV_Type* instance, bool owned) {
  // Setting the same instance again changes only who owns it. Without this exit an owned instance
  // would be destroyed below and then kept as the link.
  if (instance == link_) {
    owned_ = instance != nullptr && owned;
    return;
  }
  if (owned_ && link_ != nullptr) link_->Destroy();
  if (orvexp_detail::watching)
    orvexp_detail::Toggle(orvexp_detail::LinkTerm(this, link_, nullptr) ^
                          orvexp_detail::LinkTerm(this, instance, nullptr));
  link_ = instance;
  owned_ = instance != nullptr && owned;
  if (owned_) instance->SetOwnerAndName(owner_, Name());
}

void QV_VirtualBase::PropertyChanged(bool) {}
QV_Type* QV_VirtualBase::NewDefaultVirtual() { return nullptr; }
const char* QV_VirtualBase::VirtualBaseType() const { return ""; }

// ---------------------------------------------------------------- structure references

QV_GlobalStructureRefBase::QV_GlobalStructureRefBase(QV_ModelType* owner)
    : QV_STRINGPARAMETER(false), link_(nullptr), linkName_(nullptr), linkGeneration_(0) {
  orvexp_detail::Renamed(static_cast<QV_Containable*>(this), owner_, QV_Containable::Name(), owner,
                         QV_Containable::Name());
  owner_ = owner;
  orvexp_detail::ListLinksChanged();
  InitializeSystemAttributes();
}

// The copy resolves its own link from the copied value. Taking over linkName_ would have both
// destructors free the same text.
QV_GlobalStructureRefBase::QV_GlobalStructureRefBase(const QV_GlobalStructureRefBase& other)
    : QV_STRINGPARAMETER(other), link_(nullptr), linkName_(nullptr), linkGeneration_(0) {}

QV_GlobalStructureRefBase& QV_GlobalStructureRefBase::operator=(const QV_GlobalStructureRefBase& other) {
  // The old link may stay: Dereference compares linkName_ with the current name and looks up again
  // when the assigned value names another structure.
  QV_STRINGPARAMETER::operator=(other);
  return *this;
}

QV_GlobalStructureRefBase::~QV_GlobalStructureRefBase() { orvexp_detail::FreeText(linkName_); }

bool QV_GlobalStructureRefBase::IsReference() const { return true; }

QV_Type* QV_GlobalStructureRefBase::AddProperty(QV_Containable* owner, const char* name, const char* description,
                                                QV_Direction direction, bool flag) {
  return QV_Type::AddProperty(owner, name, description, direction, flag);
}

QV_ModelType* QV_GlobalStructureRefBase::Dereference() {
  QV_Host& host = QV_Host::Instance();
  // The value names the structure; unset, the property's own name does.
  const char* name = String()[0] != '\0' ? String() : Name();
  if (name[0] == '\0') return nullptr;
  // The generation alone is not enough here, because the value can be set to another structure's
  // name while the host stays the same. The link is kept only if the name it was found under still
  // matches.
  if (link_ != nullptr && linkGeneration_ == host.Generation() && orvexp_detail::SameText(linkName_, name))
    return link_;
  link_ = nullptr;
  QV_ModelType* structure = host.FindStructure(name);
  if (structure != nullptr) {
    if (!CheckCompatibleStructureType(structure)) {
      host.Message("Structure %s does not fit the reference %s", name, FullName());
      return nullptr;
    }
  } else {
    structure = CreateDummyInstance();
    if (structure == nullptr) return nullptr;
    host.AddStandIn(name, structure);
    for (int i = 0; i < host.StructureCount(); ++i) {
      const char* given = host.StructureName(i);
      if (!host.IsStandIn(given) && CheckCompatibleStructureType(host.StructureAt(i))) {
        host.NoteFittingStructure(name, given);
        break;
      }
    }
  }
  // Copied before the old text is freed, so a failed allocation leaves linkName_ valid.
  char* copy = orvexp_detail::DupText(name);
  orvexp_detail::FreeText(linkName_);
  linkName_ = copy;
  link_ = structure;
  linkGeneration_ = host.Generation();
  return link_;
}

QV_ModelType* QV_GlobalStructureRefBase::CreateDummyInstance() { return nullptr; }
bool QV_GlobalStructureRefBase::CheckCompatibleStructureType(QV_ModelType*) { return true; }
