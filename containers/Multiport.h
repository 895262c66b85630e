// Multiports. Part of containers/Containers.h; include that.
#pragma once

#if !defined(QV_CONTAINERS_INSIDE)
#error "include containers/Containers.h"
#endif

// A port that takes any number of connections, one port of class P per
// connection name. The base keeps the connection-name set and connects and
// disconnects; CONNECTION, sized over that set, holds the ports. The host
// enumerates the multiport itself at index 0 and its connection ports after it.
template <class P>
class QV_MULTIPORT : public QV_MULTIPORT_BaseType {
 public:
  // Always registers CONNECTION: a multiport has no unregistered form.
  QV_MULTIPORT();

  ~QV_MULTIPORT() override;
  QV_INLINE_API QV_MULTIPORT& operator*() { return *this; }

  // The port for a new connection `name`. The array takes the multiport's
  // direction and export setting first; then the name joins the set, which
  // gives the array its port. Null when the set did not take the name.
  QV_PortType* CreateConnectionPort(const char* name, unsigned int u) override;
  // The port of connection `name`; null for a name that is not connected.
  QV_PortType* FindConnectionPort(const char* name) override;

  // The multiport counts itself once besides its connection ports.
  int PortCount(bool flag) override;
  QV_Type* GetPort(int& index, bool flag) override;
  QV_INLINE_API void DumpStructure() override { QV_PortType::DumpStructure(); }

  QV_ARRAY_S<P, P> CONNECTION;
};

template <class P>
QV_MULTIPORT<P>::QV_MULTIPORT() {
  CONNECTION.AddProperty(this, "CONNECTION", "Active Multiport connections", 0, false);
  CONNECTION.SetDim(ConnectionNames());
}

template <class P>
QV_MULTIPORT<P>::~QV_MULTIPORT() = default;

template <class P>
QV_PortType* QV_MULTIPORT<P>::CreateConnectionPort(const char* name, unsigned int u) {
  CONNECTION.SetDirection(Direction());
  if (IsToBeExported()) {
    CONNECTION.HostPortType(HostPortType());
  } else {
    CONNECTION.UnsetIsToBeExported();
  }
  QV_StrSetValue names(ConnectionNames().fv());
  names += name;
  QV_Value value(names, u);
  ConnectionNames().Assign(&value);
  return FindConnectionPort(name);
}

template <class P>
QV_PortType* QV_MULTIPORT<P>::FindConnectionPort(const char* name) {
  // The raw lookup: a missing port is an answer here, not a fault.
  return static_cast<P*>(CONNECTION.Find(name));
}

template <class P>
int QV_MULTIPORT<P>::PortCount(bool) {
  return CONNECTION.PortCount(false) + 1;
}

template <class P>
QV_Type* QV_MULTIPORT<P>::GetPort(int& index, bool) {
  --index;
  if (index < 0) return this;
  return CONNECTION.GetPort(index, false);
}

// The multiport variants over port class QV_<P>: QV_QV_MI<P>, QV_QV_MO<P> and
// QV_QV_MIO<P> differ only in their names. The port's header declares them
// with QV_DECLARE_MULTIPORT_VARIANTS(MAINPORT), after the port's own holders;
// its source defines them with QV_DEFINE_MULTIPORT_VARIANTS(MAINPORT). With
// them come the array over the port (the multiport's CONNECTION), the
// multiport class and the variants' holders.
#define QV_DECLARE_MULTIPORT_VARIANT(NAME, PORT)        \
  class QVMODELS_API NAME : public QV_MULTIPORT<PORT> { \
   public:                                              \
    NAME();                                             \
    ~NAME() override;                                   \
    NAME& operator*() { return *this; }                 \
  };                                                    \
  QV_DECLARE_HOLDERS(NAME)
#define QV_DEFINE_MULTIPORT_VARIANT(NAME) \
  NAME::NAME() = default;                 \
  NAME::~NAME() = default;                \
  QV_DEFINE_HOLDERS(NAME)

#define QV_DECLARE_MULTIPORT_VARIANTS(P)                   \
  QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_S, QV_##P)             \
  extern template class QVMODELS_API QV_MULTIPORT<QV_##P>; \
  QV_DECLARE_MULTIPORT_VARIANT(QV_QV_MI##P, QV_##P)        \
  QV_DECLARE_MULTIPORT_VARIANT(QV_QV_MO##P, QV_##P)        \
  QV_DECLARE_MULTIPORT_VARIANT(QV_QV_MIO##P, QV_##P)
#define QV_DEFINE_MULTIPORT_VARIANTS(P)       \
  QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_S, QV_##P) \
  template class QV_MULTIPORT<QV_##P>;        \
  QV_DEFINE_MULTIPORT_VARIANT(QV_QV_MI##P)    \
  QV_DEFINE_MULTIPORT_VARIANT(QV_QV_MO##P)    \
  QV_DEFINE_MULTIPORT_VARIANT(QV_QV_MIO##P)
