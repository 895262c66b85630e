#include "orvexp/Containable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "Internal.h"
#include "orvexp/Container.h"
#include "orvexp/Host.h"
#include "orvexp/Matrix.h"
#include "orvexp/Memory.h"
#include "orvexp/VarParam.h"
#include "qvcompat/CastByClass.h"

using orvexp_detail::DupText;
using orvexp_detail::FreeText;

namespace {
constexpr long kNotImplemented = -1;
}

// ---------------------------------------------------------------- QV_PtrVectorObject

QV_PtrVectorObject::QV_PtrVectorObject() : refCount_(0) {}
QV_PtrVectorObject::QV_PtrVectorObject(const QV_PtrVectorObject&) : refCount_(0) {}
QV_PtrVectorObject& QV_PtrVectorObject::operator=(const QV_PtrVectorObject&) { return *this; }
QV_PtrVectorObject::~QV_PtrVectorObject() = default;

long QV_PtrVectorObject::QueryInterface(const void*, void** object) {
  if (object == nullptr) return kNotImplemented;
  *object = this;
  AddRef();
  return 0;
}

unsigned long QV_PtrVectorObject::AddRef() { return ++refCount_; }

unsigned long QV_PtrVectorObject::Release() {
  // Only a reference actually held may be given back; an object nobody
  // referenced (a member, a stack object) is never deleted here.
  if (refCount_ == 0) return 0;
  if (--refCount_ == 0) {
    Destroy();
    return 0;
  }
  return refCount_;
}

long QV_PtrVectorObject::GetTypeInfoCount(unsigned int* count) {
  if (count != nullptr) *count = 0;
  return 0;
}

long QV_PtrVectorObject::GetTypeInfo(unsigned int, unsigned long, void** info) {
  if (info != nullptr) *info = nullptr;
  return kNotImplemented;
}

long QV_PtrVectorObject::GetIDsOfNames(const void*, char**, unsigned int, unsigned long, long*) {
  return kNotImplemented;
}

long QV_PtrVectorObject::Invoke(long, const void*, unsigned long, unsigned short, void*, void*, void*, unsigned int*) {
  return kNotImplemented;
}

void QV_PtrVectorObject::Destroy() { delete this; }

void* QV_PtrVectorObject::operator new(std::size_t size) noexcept { return MyAllocate(size); }
void QV_PtrVectorObject::operator delete(void* block) noexcept { MyFree(block); }

// ---------------------------------------------------------------- QV_Containable

// An object's texts. Every object is named, so the name lives in the
// record's own block, after it: naming costs one allocation, and a new
// name that fits takes the old one's room.
struct QV_Containable::Texts {
  char* description = nullptr;
  char* fullName = nullptr;
  std::size_t room = 0;  // bytes for the name after the record
  bool named = false;
  // One of the records that all objects of a common name share (Shared);
  // never changed: an object that changes its texts takes its own.
  bool shared = false;

  Texts() = default;
  Texts(const Texts&) = delete;
  Texts& operator=(const Texts&) = delete;
  ~Texts() {
    FreeText(description);
    FreeText(fullName);
  }
  const char* Name() const { return named ? reinterpret_cast<const char*>(this + 1) : nullptr; }
  // The name, or none for null; false when it does not fit the room.
  bool Rename(const char* name) {
    if (name == nullptr) {
      named = false;
      return true;
    }
    const std::size_t n = std::strlen(name) + 1;
    if (n > room) return false;
    std::memmove(reinterpret_cast<char*>(this + 1), name, n);
    named = true;
    return true;
  }
  static Texts* Make(const char* name) {
    const std::size_t n = name != nullptr ? std::strlen(name) + 1 : 0;
    Texts* texts = new (::operator new(sizeof(Texts) + n)) Texts;
    texts->room = n;
    texts->Rename(name);
    return texts;
  }
  static void Free(Texts* texts) {
    if (texts == nullptr || texts->shared) return;
    texts->~Texts();
    ::operator delete(texts);
  }
  // The shared record of a name that every variable gives four of its
  // attributes, or null.
  static Texts* Shared(const char* name) {
    static Texts* const names[] = {MakeShared("SPEC"), MakeShared("LOWER"), MakeShared("UPPER"), MakeShared("VALID")};
    if (name != nullptr)
      for (Texts* texts : names)
        if (std::strcmp(texts->Name(), name) == 0) return texts;
    return nullptr;
  }
  static Texts* MakeShared(const char* name) {
    Texts* texts = Make(name);
    texts->shared = true;
    return texts;
  }
};

QV_Containable::Texts& QV_Containable::OwnTexts() const {
  if (texts_ == nullptr)
    texts_ = Texts::Make(nullptr);
  else if (texts_->shared)
    texts_ = Texts::Make(texts_->Name());
  return *texts_;
}

// While the host watches, every object's name and owner is a term of its
// change stamp, from the object's making to its end.
QV_Containable::QV_Containable() : owner_(nullptr), texts_(nullptr) {
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::NameTerm(this, owner_, ""));
}

QV_Containable::QV_Containable(QV_Containable* owner) : owner_(owner), texts_(nullptr) {
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::NameTerm(this, owner_, ""));
}

// A copy is a new, unregistered object: it keeps the name and description
// for diagnostics but belongs to no owner.
QV_Containable::QV_Containable(const QV_Containable& other)
    : QV_PtrVectorObject(other), owner_(nullptr), texts_(nullptr) {
  if (other.texts_ != nullptr) {
    texts_ = Texts::Make(other.texts_->Name());
    if (other.texts_->description != nullptr) texts_->description = DupText(other.texts_->description);
  }
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::NameTerm(this, owner_, QV_Containable::Name()));
}

// Assignment copies content, never identity: name, owner and description stay.
QV_Containable& QV_Containable::operator=(const QV_Containable& other) {
  QV_PtrVectorObject::operator=(other);
  return *this;
}

QV_Containable::~QV_Containable() {
  if (orvexp_detail::watching) orvexp_detail::Toggle(orvexp_detail::NameTerm(this, owner_, QV_Containable::Name()));
  Texts::Free(texts_);
}

const char* QV_Containable::Name() const { return texts_ != nullptr && texts_->named ? texts_->Name() : ""; }

void QV_Containable::SetDescription(const char* description) {
  if (description == nullptr && texts_ == nullptr) return;
  Texts& texts = OwnTexts();
  FreeText(texts.description);
  texts.description = description ? DupText(description) : nullptr;
}

const char* QV_Containable::Description() const {
  return texts_ != nullptr && texts_->description ? texts_->description : "";
}

const char* QV_Containable::FullName() const {
  std::string full;
  if (owner_ == nullptr) {
    full = Name();
  } else if (owner_->IsAnArray()) {
    // An element: the array's full name with the element's index appended.
    full = owner_->FullName();
    const char* index = std::strchr(Name(), '(');
    full += index ? index : Name();
  } else if (owner_->Owner() == nullptr) {
    full = Name();
  } else {
    full = owner_->FullName();
    full += '.';
    full += Name();
  }
  Texts& texts = OwnTexts();
  FreeText(texts.fullName);
  texts.fullName = DupText(full.c_str());
  return texts.fullName;
}

void QV_Containable::SetOwnerAndName(QV_Containable* owner, const char* name) {
  // A walk reads the name (an element's key from it) and meets the object
  // through its owner; null and "" read alike.
  orvexp_detail::Renamed(this, owner_, QV_Containable::Name(), owner, name ? name : "");
  owner_ = owner;
  orvexp_detail::ListLinksChanged();
  // A common name without a description or a full name made yet shares
  // its record: every variable names four attributes.
  if (Texts* shared = Texts::Shared(name))
    if (texts_ == nullptr || texts_->shared || (texts_->description == nullptr && texts_->fullName == nullptr)) {
      Texts::Free(texts_);
      texts_ = shared;
      return;
    }
  if (texts_ == nullptr ? name == nullptr : !texts_->shared && texts_->Rename(name)) return;
  Texts* texts = Texts::Make(name);
  if (texts_ != nullptr) {
    std::swap(texts->description, texts_->description);
    std::swap(texts->fullName, texts_->fullName);
    Texts::Free(texts_);
  }
  texts_ = texts;
}

bool QV_Containable::IsTopObject() const { return owner_ == nullptr; }
bool QV_Containable::IsAnArray() const { return false; }
bool QV_Containable::IsAMultiport() const { return false; }
bool QV_Containable::IsAPort() const { return false; }
bool QV_Containable::IsComponentListName() const { return false; }
bool QV_Containable::IsStructureType() const { return false; }
bool QV_Containable::IsModel() const { return false; }
bool QV_Containable::IsReference() const { return false; }
bool QV_Containable::HasValue() const { return false; }
bool QV_Containable::IsValue() const { return false; }
bool QV_Containable::IsSolverVariable() const { return false; }
bool QV_Containable::IsActive() const { return true; }

QV_Containable* QV_Containable::FindProperty(const char*) const { return nullptr; }
int QV_Containable::PropertyCount() const { return 0; }
QV_Containable* QV_Containable::PropertyAt(int) const { return nullptr; }

QV_COMPONENTLISTNAME* QV_Containable::FindComponentList() { return owner_ ? owner_->FindComponentList() : nullptr; }

namespace {
void Dump(const QV_Containable& object, int depth) {
  const auto* value = dynamic_cast<const QV_VarParamProp*>(&object);
  std::fprintf(stderr, "%*s%s", depth * 2, "", object.Name()[0] ? object.Name() : "(unnamed)");
  if (value != nullptr && object.HasValue()) std::fprintf(stderr, " = %s", value->Value().ToText());
  std::fprintf(stderr, "\n");
  int n = object.PropertyCount();
  for (int i = 0; i < n; ++i)
    if (const QV_Containable* child = object.PropertyAt(i)) Dump(*child, depth + 1);
}
}  // namespace

void QV_Containable::DumpStructure() { Dump(*this, 0); }

// ---------------------------------------------------------------- QV_VarParamProp

// The content a property of `kind` holds before anything is written to it.
void orvexp_detail::InitialContent(unsigned short kind, JTValue& value) {
  switch (kind) {
    case QV_VT_REAL:
      value.SetReal(0.0);
      break;
    case QV_VT_INTEGER:
      value.SetInteger(0);
      break;
    case QV_VT_LOGICAL:
      value.SetLogical(false);
      break;
    case QV_VT_SPEC:
      value.SetSpec(QV_SPEC_NONE);
      break;
    case QV_VT_TEXT:
      value.SetText("");
      break;
    case QV_VT_STRSET:
      value.SetEmptySet(true);
      break;
    case QV_VT_INTSET:
      value.SetEmptySet(false);
      break;
    default:
      value = JTValue();
      break;
  }
}

unsigned long long orvexp_detail::AttributeTerm(const void* object, unsigned short kind, const JTValue& value) {
  JTValue initial;
  InitialContent(kind, initial);
  return ValueTerm(object, value) ^ ValueTerm(object, initial);
}

namespace {

bool IsSetKind(unsigned short kind) { return (kind & QV_VT_SET) != 0; }

void WriteRaw(QV_SetValue& to, const JTValue& value) { static_cast<JTValue&>(to) = value; }

// The same content to the bit and the letter: kind, number, spelling and the
// members' order, all that a walk of the trees writes out.
bool SameContent(const JTValue& a, const JTValue& b) {
  if (&a == &b) return true;
  const unsigned short kind = a.ValueType();
  if (kind != b.ValueType()) return false;
  switch (kind) {
    case QV_VT_NONE:
      return true;
    case QV_VT_REAL: {
      const double x = a.Real(), y = b.Real();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QV_VT_TEXT:
      return std::strcmp(a.String(), b.String()) == 0;
    case QV_VT_INTEGER:
    case QV_VT_LOGICAL:
    case QV_VT_SPEC:
      return a.Integer() == b.Integer();
    default:
      break;
  }
  const int n = a.SetSize();
  if (n != b.SetSize()) return false;
  const bool texts = a.IsStringSet();
  for (int i = 0; i < n; ++i)
    if (texts ? std::strcmp(a.String(i), b.String(i)) != 0 : a.Integer(i) != b.Integer(i)) return false;
  return true;
}

const char* Describe(const QV_Containable& object) {
  const char* full = object.FullName();
  return full[0] ? full : "(unnamed property)";
}

}  // namespace

QV_VarParamProp::QV_VarParamProp(unsigned short kind)
    : kind_(kind),
      attribute_(0),
      ownSpec_(QV_SPEC_NONE),
      lower_(0.0),
      upper_(0.0),
      source_(QV_SOURCE_NONE),
      level_(0),
      ordinal_(0),
      second_(0) {
  orvexp_detail::InitialContent(kind, value_);
  StampValue();
}

// The copy belongs to no variable: its owner makes it an attribute again.
QV_VarParamProp::QV_VarParamProp(const QV_VarParamProp& other)
    : QV_Containable(other),
      kind_(other.kind_),
      attribute_(0),
      ownSpec_(other.ownSpec_),
      value_(other.value_),
      lower_(other.lower_),
      upper_(other.upper_),
      source_(other.source_),
      level_(other.level_),
      ordinal_(other.ordinal_),
      second_(other.second_) {
  StampValue();
}

void QV_VarParamProp::Written() {
  if (attribute_ == 0) return;
  auto* owner = static_cast<QV_VarParam*>(owner_);
  switch (attribute_ & kWhich) {
    case kSpec:
      owner->ownSpec_ = value_.Spec();
      break;
    case kLower:
      owner->lower_ = value_.Real();
      break;
    case kUpper:
      owner->upper_ = value_.Real();
      break;
    default:
      break;
  }
}

QV_VarParamProp& QV_VarParamProp::operator=(const QV_VarParamProp& other) {
  QV_Containable::operator=(other);
  if (this != &other) {
    JTValue converted;
    if (Convert(other.value_, converted)) {
      Store(converted, other.source_, other.level_, other.ordinal_, other.second_);
    }
  }
  return *this;
}

QV_VarParamProp::~QV_VarParamProp() { StampValue(); }

void QV_VarParamProp::StampValue() const {
  if (orvexp_detail::watching && !(attribute_ & kUnwatched))
    orvexp_detail::Toggle(orvexp_detail::ValueTerm(StampKey(), value_));
}

void QV_VarParamProp::StampReal(double x) const {
  if (orvexp_detail::watching && !(attribute_ & kUnwatched)) {
    const void* key = StampKey();
    orvexp_detail::Toggle(orvexp_detail::ValueTerm(key, value_) ^ orvexp_detail::RealTerm(key, x));
  }
}

void QV_VarParamProp::Store(const JTValue& converted, QV_AssignSource source, int level, int ordinal, unsigned second) {
  // The settling runs every statement again at every round: a value written
  // with what it holds keeps its content stamp, so that what readers built
  // on it (an array's element positions) still stands.
  if (!SameContent(value_, converted)) {
    StampValue();
    WriteRaw(value_, converted);
    StampValue();
  }
  Written();
  source_ = source;
  level_ = level;
  ordinal_ = ordinal;
  second_ = second;
}

int QV_VarParamProp::Assign(QV_Value* value) {
  if (value == nullptr) return -1;
  if (value->Second() == QV_CALCULATED_TAG) return WriteCalculated(*value) ? 0 : -1;
  // A statement: the user's specification and higher-level statements win.
  if (source_ == QV_SOURCE_USER) return -2;
  if (source_ == QV_SOURCE_MODEL && level_ > value->Level()) return -3;
  // What a conversion wrote before converts to itself: a statement that
  // repeats it needs no converted copy (a set's members, a text).
  if (source_ != QV_SOURCE_NONE && SameContent(value_, *value)) {
    Store(value_, QV_SOURCE_MODEL, value->Level(), value->Ordinal(), value->Second());
    return 0;
  }
  JTValue converted;
  if (!Convert(*value, converted)) {
    QV_Host::Instance().Message("Assignment of %s to %s refused: wrong kind of value", value->ToText(),
                                Describe(*this));
    return -4;
  }
  Store(converted, QV_SOURCE_MODEL, value->Level(), value->Ordinal(), value->Second());
  return 0;
}

int QV_VarParamProp::AssignUser(const JTValue& value) {
  // A real's number for a real (the user moving a fixed variable): a real
  // converts to itself, so it is checked and written in place, without a
  // converted copy and its record.
  if (kind_ == QV_VT_REAL && value.ValueType() == QV_VT_REAL && value_.ValueType() == QV_VT_REAL) {
    if (!AcceptUser(value)) {
      QV_Host::Instance().Message("Specification %s of %s refused: outside the bounds or the valid values",
                                  value.ToText(), Describe(*this));
      return -2;
    }
    StampReal(value.Real());
    value_.SetReal(value.Real());
    Written();
    source_ = QV_SOURCE_USER;
    level_ = 0;
    ordinal_ = 0;
    second_ = 0;
    return 0;
  }
  JTValue converted;
  if (!Convert(value, converted)) {
    QV_Host::Instance().Message("Specification %s of %s refused: wrong kind of value", value.ToText(), Describe(*this));
    return -1;
  }
  if (!AcceptUser(converted)) {
    QV_Host::Instance().Message("Specification %s of %s refused: outside the bounds or the valid values",
                                converted.ToText(), Describe(*this));
    return -2;
  }
  // A text takes the spelling of the valid value it matched.
  if (converted.ValueType() == QV_VT_TEXT)
    if (const auto* owner = dynamic_cast<const QV_VarParam*>(this)) {
      const QV_SetValue& valid = owner->QV_VALIDValue();
      int at = valid.IndexOf(converted.String());
      if (at >= 0) converted.SetText(valid.String(at));
    }
  Store(converted, QV_SOURCE_USER, 0, 0, 0);
  return 0;
}

void QV_VarParamProp::AssignTypeDefault(const JTValue& value) {
  if (source_ == QV_SOURCE_USER || source_ == QV_SOURCE_MODEL) return;
  JTValue converted;
  if (!Convert(value, converted)) return;
  Store(converted, QV_SOURCE_TYPE, 0, 0, 0);
}

QV_AssignSource QV_VarParamProp::Source() const { return source_; }
int QV_VarParamProp::SourceLevel() const { return level_; }
int QV_VarParamProp::SourceOrdinal() const { return ordinal_; }
unsigned QV_VarParamProp::SourceSecond() const { return second_; }
bool QV_VarParamProp::IsReadOnly() const { return false; }
bool QV_VarParamProp::IsWEXOSupported() const { return false; }

bool QV_VarParamProp::Convert(const JTValue& value, JTValue& out) const {
  const unsigned short from = value.ValueType();
  switch (kind_) {
    case QV_VT_NONE:
      out = value;
      return true;
    case QV_VT_REAL:
      if (from == QV_VT_REAL || from == QV_VT_INTEGER) {
        out.SetReal(value.Real());
        return true;
      }
      return false;
    case QV_VT_INTEGER:
      if (from == QV_VT_INTEGER) {
        out.SetInteger(value.Integer());
        return true;
      }
      if (from == QV_VT_REAL) {
        double x = value.Real();
        if (std::floor(x) != x || x < -2147483648.0 || x > 2147483647.0) return false;
        out.SetInteger(static_cast<int>(x));
        return true;
      }
      return false;
    case QV_VT_LOGICAL:
      if (from == QV_VT_LOGICAL || from == QV_VT_INTEGER) {
        out.SetLogical(value.Integer() != 0);
        return true;
      }
      return false;
    case QV_VT_SPEC:
      if (from == QV_VT_SPEC || from == QV_VT_INTEGER) {
        int s = value.Integer();
        if (s < QV_SPEC_NONE || s > QV_SPEC_FIXED) return false;
        out.SetSpec(static_cast<QV_SpecType>(s));
        return true;
      }
      return false;
    case QV_VT_TEXT:
      if (from == QV_VT_TEXT) {
        out.SetText(value.String());
        return true;
      }
      return false;
    default:
      break;
  }
  if (!IsSetKind(kind_)) return false;
  // A set property takes sets; a single text or integer is a one-member set.
  if (!IsSetKind(from) && from != QV_VT_TEXT && from != QV_VT_INTEGER) return false;
  // A set of the property's own kind is taken as it is.
  if ((kind_ & 5) != 0) {
    if (from == QV_VT_STRSET)
      out = value;
    else
      out = QV_StrSetValue(value);
    return true;
  }
  if (from == QV_VT_INTSET) {
    out = value;
    return true;
  }
  QV_SetValue set(value);
  QV_SetValue ints(static_cast<unsigned short>(QV_VT_INTSET));
  for (int i = 0; i < set.SetSize(); ++i) {
    int member = 0;
    if (set.IsStringSet() && !orvexp_detail::ParseInt(set.String(i), &member)) return false;
    ints += set.IsStringSet() ? member : set.Integer(i);
  }
  out = ints;
  return true;
}

bool QV_VarParamProp::AcceptUser(const JTValue&) const { return true; }
bool QV_VarParamProp::AcceptCalculated() const { return true; }

bool QV_VarParamProp::WriteCalculated(const JTValue& value) {
  if (!AcceptCalculated()) return false;
  // A number into a real: written in place, as the conversion below would
  // leave it, without a value built and copied on every calculated write.
  if (kind_ == QV_VT_REAL && (value.ValueType() == QV_VT_REAL || value.ValueType() == QV_VT_INTEGER)) {
    const double x = value.Real();
    StampReal(x);
    value_.SetReal(x);
    Written();
    return true;
  }
  JTValue converted;
  if (!Convert(value, converted)) return false;
  StampValue();
  WriteRaw(value_, converted);
  StampValue();
  Written();
  return true;
}

// ---------------------------------------------------------------- QV_Type

QV_Type::QV_Type(unsigned short kind) : QV_VarParamProp(kind), direction_(0), toBeExported_(false), hostPortType_(0) {}

QV_Type::QV_Type(const QV_Type& other)
    : QV_VarParamProp(other),
      direction_(other.direction_),
      toBeExported_(other.toBeExported_),
      hostPortType_(other.hostPortType_) {}

QV_Type& QV_Type::operator=(const QV_Type& other) {
  QV_VarParamProp::operator=(other);
  return *this;
}

QV_Type::~QV_Type() = default;

QV_Type* QV_Type::AddProperty(QV_Containable* owner, const char* name, const char* description, QV_Direction direction,
                              bool) {
  // Every property a model makes passes here.
  if (auto* container = qvcompat::CastByClass<QV_Container>(owner)) container->AddPropertyToContainer(this);
  SetOwnerAndName(owner, name);
  SetDescription(description);
  SetDirection(direction);
  // Elements made before the array had its name take the new name. Only an
  // array answers IsAnArray.
  if (IsAnArray()) static_cast<QV_Matrix*>(this)->RenameElements();
  return this;
}

void QV_Type::SetDims() {}
QV_Direction QV_Type::Direction() const { return direction_; }
void QV_Type::SetDirection(QV_Direction direction) { direction_ = direction; }
bool QV_Type::IsToBeExported() const { return toBeExported_; }
void QV_Type::UnsetIsToBeExported() { toBeExported_ = false; }
void QV_Type::HostPortType(int type) {
  hostPortType_ = type;
  toBeExported_ = true;
}
int QV_Type::HostPortType() const { return hostPortType_; }
const char* QV_Type::QV_DefaultDESCRIPTION() const { return ""; }
bool QV_Type::ContainerDerivesFrom(const char*) const { return false; }
int QV_Type::PortCount(bool) { return 0; }
QV_Type* QV_Type::GetPort(int&, bool) { return nullptr; }
int QV_Type::JacPattern(int*&, int*&, QV_EquationType**) { return 0; }
int QV_Type::Jacobian(double*, int, int position) { return position; }
int QV_Type::Residuals(double*, int, int offset) { return offset; }
int QV_Type::Dimensions() const { return 0; }
