// References a model holds to objects it does not own: global parameters,
// properties of an enclosing model, virtual sub-objects the host chooses, and
// global structures. The host links each by the name it was registered under.
#pragma once

#include "orvexp/Container.h"

// A reference to a global parameter. On first use it links to the host's
// global of that name; when the host has none, it makes one with
// NewDefaultGlobal and the host keeps it.
class ORVEXP_API QV_GlobalBase : public QV_Type {
 public:
  explicit QV_GlobalBase(QV_Containable* owner);
  ~QV_GlobalBase() override;
  bool IsReference() const override;
  QV_GlobalBase* AddProperty(QV_Containable* owner, const char* name, const char* description, QV_Direction direction,
                             bool flag);
  QV_Containable* GlobalLink();
  virtual QV_Containable* NewDefaultGlobal();

 private:
  QV_Containable* link_;
  unsigned long linkGeneration_;
};

// A reference to a property of an enclosing model: linked on first use to
// the property of the same name of the nearest enclosing model that has one.
class ORVEXP_API QV_ExternalBase : public QV_Type {
 public:
  explicit QV_ExternalBase(QV_Containable* owner);
  ~QV_ExternalBase() override;
  bool IsReference() const override;
  QV_ExternalBase* AddProperty(QV_Containable* owner, const char* name, const char* description, QV_Direction direction,
                               bool flag);
  QV_Containable* ExternalLink();
  // Host side: link explicitly (null unlinks and resolves again by name).
  void SetExternalLink(QV_Containable* target);
  virtual const char* ExternalTypeName() const;

 private:
  QV_Containable* link_;
  bool resolved_;
};

// A holder of a sub-object whose class the host chooses. Its value (a text)
// names the chosen class; when nothing is linked on first use it links the
// default instance from NewDefaultVirtual, which it then owns.
class ORVEXP_API QV_VirtualBase : public QV_STRINGPARAMETER {
 public:
  explicit QV_VirtualBase(QV_Type* type);
  QV_VirtualBase(const QV_VirtualBase& other);  // the copy links nothing
  QV_VirtualBase& operator=(const QV_VirtualBase& other);
  ~QV_VirtualBase() override;
  bool IsReference() const override;
  QV_Type* AddProperty(QV_Containable* owner, const char* name, const char* description, QV_Direction direction,
                       bool flag);
  QV_Type* VirtualLink();
  // Host side: link an instance; `owned` hands it to the holder.
  void SetVirtualLink(QV_Type* instance, bool owned);
  virtual void PropertyChanged(bool flag);
  virtual QV_Type* NewDefaultVirtual();
  virtual const char* VirtualBaseType() const;

 private:
  QV_Type* link_;
  bool owned_;
};

class QV_ModelType;

// A named reference to a global structure. Its value names the structure; on
// first use it links to the host's structure of that name (or of the
// property's name when the value is empty), making one with
// CreateDummyInstance when the host has none.
class ORVEXP_API QV_GlobalStructureRefBase : public QV_STRINGPARAMETER {
 public:
  explicit QV_GlobalStructureRefBase(QV_ModelType* owner);
  QV_GlobalStructureRefBase(const QV_GlobalStructureRefBase& other);  // the copy links nothing
  QV_GlobalStructureRefBase& operator=(const QV_GlobalStructureRefBase& other);
  ~QV_GlobalStructureRefBase() override;
  bool IsReference() const override;
  QV_Type* AddProperty(QV_Containable* owner, const char* name, const char* description, QV_Direction direction,
                       bool flag);
  QV_ModelType* Dereference();
  virtual QV_ModelType* CreateDummyInstance();
  virtual bool CheckCompatibleStructureType(QV_ModelType* candidate);

 private:
  QV_ModelType* link_;
  char* linkName_;  // the name link_ was resolved from
  unsigned long linkGeneration_;
};
