#include "orvexp/Container.h"

#include <algorithm>
#include <vector>

#include "Internal.h"

namespace {
// A property's term in the host's change stamp: which, and where.
unsigned long long Term(const QV_Container* container, const QV_Containable* property, std::size_t at) {
  return orvexp_detail::Mixed(orvexp_detail::LinkTerm(container, property, nullptr), at);
}
}  // namespace

struct QV_Container::Registry {
  std::vector<QV_Containable*> properties;  // registration order; not owned
  // Beside each property, PropertyIsLeaf's answer, asked when it is added:
  // the property is whole then, and what it is never changes.
  std::vector<bool> leaves;
};

QV_Container::QV_Container() : registry_(new Registry) {}
QV_Container::QV_Container(const QV_Container& other) : QV_Type(other), registry_(new Registry) {}
QV_Container& QV_Container::operator=(const QV_Container& other) {
  QV_Type::operator=(other);
  return *this;
}
QV_Container::~QV_Container() {
  // Its properties leave the host's change stamp with it.
  if (orvexp_detail::watching) {
    auto& list = registry_->properties;
    for (std::size_t i = 0; i < list.size(); ++i) orvexp_detail::Toggle(Term(this, list[i], i));
  }
  delete registry_;
}

void QV_Container::AddPropertyToContainer(QV_Containable* property) {
  if (property == nullptr) return;
  auto& list = registry_->properties;
  if (std::find(list.begin(), list.end(), property) != list.end()) return;
  if (orvexp_detail::watching) orvexp_detail::Toggle(Term(this, property, list.size()));
  list.push_back(property);
  registry_->leaves.push_back(orvexp_detail::IsLeaf(*property));
}

QV_Containable* QV_Container::FindProperty(const char* name) const {
  if (name == nullptr) return nullptr;
  for (QV_Containable* p : registry_->properties)
    if (orvexp_detail::SameText(p->Name(), name)) return p;
  return nullptr;
}

int QV_Container::PropertyCount() const { return static_cast<int>(registry_->properties.size()); }

QV_Containable* QV_Container::PropertyAt(int index) const {
  if (index < 0 || index >= PropertyCount()) return nullptr;
  return registry_->properties[static_cast<std::size_t>(index)];
}

bool QV_Container::PropertyIsLeaf(int index) const {
  return index >= 0 && index < PropertyCount() && registry_->leaves[static_cast<std::size_t>(index)];
}

// Both passes write the set as a statement of the model: the second pass
// picks up counts that the first pass's statements changed.
int QV_Container::InitialiseInternalIndexSet(QV_Set& set, QV_Value* value, int) { return set.Assign(value); }
