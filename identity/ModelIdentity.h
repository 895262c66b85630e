// The part every generated model and port class has in common: what its header
// needs, the operations the host calls on every container, its identity and
// the registration of its own properties.
//
//   class QVMODELS_API QV_X : public qv::Described<QV_X, Base> {
//     QV_CONTAINER_PROTOCOL(QV_X)
//     void Describe(qv::Walker& w);
//     ...members...
//   };
//   QV_DECLARE_MODEL(X)
//
// and in the source QV_DEFINE_CONTAINER_IDENTITY(QV_X, Base, "Model X") and
// QV_EXPORT_MODEL(X) (a port: QV_DECLARE_HOLDERS(QV_X) and
// QV_DEFINE_HOLDERS(QV_X)); the class still defines its constructor,
// Construct, SetDims and ExecuteAssignments.
#pragma once

#include <initializer_list>

#include "containers/Containers.h"
#include "frame/Export.h"
#include "frame/Protocol.h"
#include "identity/ModelExports.h"
#include "qvcompat/Platform.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

namespace qv {

// Container identifiers compare without case; a null one names nothing.
// Asked in every pass (which model a reference reaches), so the compare is
// inline: a class asked for its own identifier matches by address, and the
// letters fold as qvcompat::StrICmp folds them (ASCII) without a call each.
inline bool IsContainerId(const char* id, const char* own) {
  if (id == nullptr) return false;
  if (id == own) return true;
  for (;; ++id, ++own) {
    unsigned char a = static_cast<unsigned char>(*id), b = static_cast<unsigned char>(*own);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + ('a' - 'A'));
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + ('a' - 'A'));
    if (a != b) return false;
    if (a == 0) return true;
  }
}

// One property a container registers as its own: direction 0, flag false.
struct Owned {
  Owned(QV_Type& p, const char* n, const char* d = nullptr) : property(p), name(n), description(d) {}
  QV_Type& property;
  const char* name;
  const char* description;  // null: none
};

// Registers own properties in the order given.
inline void Own(QV_Containable* owner, std::initializer_list<Owned> properties) {
  for (const Owned& p : properties) p.property.AddProperty(owner, p.name, p.description, 0, false);
}

}  // namespace qv

// In the class body, first: the constructor (reg: register the properties),
// the identity, the dereference the host's generic code uses, and the
// container operations. Leaves the class in its public section.
#define QV_CONTAINER_PROTOCOL(CLASS)                        \
 public:                                                    \
  explicit CLASS(bool reg = true);                          \
  ~CLASS() override;                                        \
  static const char* QV_ContainerId();                      \
  CLASS& operator*() { return *this; }                      \
  void Construct();                                         \
  void SetDims() override;                                  \
  const char* QV_DefaultDESCRIPTION() const override;       \
  bool ContainerDerivesFrom(const char* id) const override; \
  long ExecuteAssignments(int level, int second) override;

// In the source: the destructor and the identity. ID is the container
// identifier and the default description; the class derives from ID (in any
// case) and from whatever BASE derives from.
#define QV_DEFINE_CONTAINER_IDENTITY(CLASS, BASE, ID)                                 \
  CLASS::~CLASS() = default;                                                          \
  const char* CLASS::QV_ContainerId() { return ID; }                                  \
  const char* CLASS::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }       \
  bool CLASS::ContainerDerivesFrom(const char* id) const {                            \
    return qv::IsContainerId(id, QV_ContainerId()) || BASE::ContainerDerivesFrom(id); \
  }
