#include "orvexp/VarParam.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Internal.h"
#include "PropertyStack.h"
#include "orvexp/Host.h"
#include "orvexp/PropertyContext.h"

// ---------------------------------------------------------------- QV_VarParam

namespace {
// Which defaults initialisation gave (QV_VarParam::defaults_).
enum : unsigned char { kGivenSpec = 1, kGivenLower = 2, kGivenUpper = 4, kGivenValid = 8 };
}  // namespace

struct QV_VarParam::Props {
  QV_VarParamProp spec{QV_VT_SPEC};
  QV_VarParamProp lower{QV_VT_REAL};
  QV_VarParamProp upper{QV_VT_REAL};
  QV_VarParamProp valid{QV_VT_STRSET};

  void Attach(QV_VarParam* owner) {
    spec.SetOwnerAndName(owner, "SPEC");
    lower.SetOwnerAndName(owner, "LOWER");
    upper.SetOwnerAndName(owner, "UPPER");
    valid.SetOwnerAndName(owner, "VALID");
    // From now on their writes keep the variable's copies in step; the
    // attributes of a variable the walks do not meet stay out of the stamp.
    const unsigned char unwatched = owner->attribute_ & QV_VarParamProp::kUnwatched;
    spec.attribute_ = QV_VarParamProp::kSpec | unwatched;
    lower.attribute_ = QV_VarParamProp::kLower | unwatched;
    upper.attribute_ = QV_VarParamProp::kUpper | unwatched;
    valid.attribute_ = QV_VarParamProp::kValid | unwatched;
    spec.Written();
    lower.Written();
    upper.Written();
  }

  // The attributes' terms in the settling's change stamp, in or out: each
  // by how its value differs from the content a property starts with
  // (AttributeTerm), under its variable and its place. Their names never
  // change and go with their variable's.
  void Toggle() const {
    if (!orvexp_detail::watching) return;
    for (const QV_VarParamProp* a : {&spec, &lower, &upper, &valid})
      if (!(a->attribute_ & QV_VarParamProp::kUnwatched))
        orvexp_detail::Toggle(orvexp_detail::AttributeTerm(a->StampKey(), a->kind_, a->value_));
  }
};

namespace {
// The attributes are made and go with their variable, whose own making and
// going move the settling's change stamp. A block made at the first use
// holds what the stamp already counts for it (the type's defaults, in
// DefaultsTerm), so that it changes nothing the stamp sees; its writes move
// it as any other's. The flag is written only while the host watches (it
// settles on one thread), never from an evaluation.
struct Quiet {
  const bool was = orvexp_detail::watching;
  Quiet() {
    if (was) orvexp_detail::watching = false;
  }
  ~Quiet() {
    if (was) orvexp_detail::watching = true;
  }
};
}  // namespace

QV_VarParam::QV_VarParam(unsigned short kind)
    : QV_Type(kind),
      props_(nullptr),
      initialized_(false),
      defaults_(0),
      column_(-1),
      validDefault_(nullptr),
      quantity_(nullptr),
      unit_(nullptr),
      scale_(1.0) {}

QV_VarParam::QV_VarParam(const QV_VarParam& other)
    : QV_Type(other),
      props_(nullptr),
      initialized_(other.initialized_),
      defaults_(other.defaults_),
      column_(-1),
      validDefault_(other.validDefault_),
      quantity_(other.quantity_),
      unit_(other.unit_),
      scale_(other.scale_) {
  if (other.props_ == nullptr) {
    ToggleDefaults();  // in
    return;
  }
  {
    Quiet quiet;
    props_ = new Props(*other.props_);
    props_->Attach(this);
  }
  props_->Toggle();  // copied values, in
}

QV_VarParam& QV_VarParam::operator=(const QV_VarParam& other) {
  QV_Type::operator=(other);
  if (this == &other) return *this;
  quantity_ = other.quantity_;
  unit_ = other.unit_;
  scale_ = other.scale_;
  if (props_ != nullptr || other.props_ != nullptr) {
    Props& mine = Attributes();
    const Props& theirs = other.Attributes();
    mine.spec = theirs.spec;
    mine.lower = theirs.lower;
    mine.upper = theirs.upper;
    mine.valid = theirs.valid;
    return *this;
  }
  ToggleDefaults();  // out
  defaults_ = other.defaults_;
  validDefault_ = other.validDefault_;
  ownSpec_ = other.ownSpec_;
  lower_ = other.lower_;
  upper_ = other.upper_;
  ToggleDefaults();  // in
  return *this;
}

QV_VarParam::~QV_VarParam() {
  if (props_ == nullptr) {
    ToggleDefaults();  // out
    return;
  }
  props_->Toggle();  // out
  Quiet quiet;
  delete props_;
}

// Most variables keep the attributes their type gave them: the block of
// four (more than half a variable's memory) is made when one is first asked
// for, holding those defaults.
QV_VarParam::Props& QV_VarParam::Attributes() const {
  if (props_ == nullptr) {
    Quiet quiet;
    auto* self = const_cast<QV_VarParam*>(this);
    auto* props = new Props;
    // Before Attach, which copies the block's numbers into those in place.
    QV_VarParamProp* const at[] = {nullptr, &props->spec, &props->lower, &props->upper, &props->valid};
    EachDefault(
        [&](unsigned char place, unsigned short, const JTValue& value) { at[place]->AssignTypeDefault(value); });
    props->Attach(self);
    props_ = props;
  }
  return *props_;
}

// The defaults held in place, each with its attribute's place and kind and
// as the value that attribute takes: what a block made now would hold.
template <class F>
void QV_VarParam::EachDefault(F&& f) const {
  JTValue value;
  if (defaults_ & kGivenSpec) {
    value.SetSpec(CurrSpec());
    f(kSpec, QV_VT_SPEC, value);
  }
  if (defaults_ & kGivenLower) {
    value.SetReal(lower_);
    f(kLower, QV_VT_REAL, value);
  }
  if (defaults_ & kGivenUpper) {
    value.SetReal(upper_);
    f(kUpper, QV_VT_REAL, value);
  }
  if (defaults_ & kGivenValid) f(kValid, QV_VT_STRSET, *validDefault_);
}

// What the block of four would add to the stamp, made from the defaults.
unsigned long long QV_VarParam::DefaultsTerm() const {
  unsigned long long term = 0;
  EachDefault([&](unsigned char place, unsigned short kind, const JTValue& value) {
    term ^= orvexp_detail::AttributeTerm(QV_VarParamProp::AttributeKey(this, place), kind, value);
  });
  return term;
}

void QV_VarParam::ToggleDefaults() const {
  if (orvexp_detail::watching && defaults_ != 0 && !(attribute_ & kUnwatched)) orvexp_detail::Toggle(DefaultsTerm());
}

// Real() of any other kind than a real.
double QV_VarParam::ConvertedReal() const { return value_.Real(); }
int QV_VarParam::Integer() const { return Value().Integer(); }
const char* QV_VarParam::String() const { return Value().String(); }

bool QV_VarParam::SetCurrentValue(double x) {
  // The procedures' outputs come here at every evaluation, and a forward
  // difference twice per step: a free real that stays a real takes the
  // number and the next stamp of its block in place, before any frame is
  // set up. Everything else, the question put to a fixed variable among it,
  // is the general write out of line.
  // While the host settles, every write goes the general way, which keeps
  // its change stamp (orvexp_detail::inPlaceStamps).
  if (Kind() == QV_VT_REAL && !IsFixed() && value_.kind_ == QV_VT_REAL) {
    const unsigned long long next = value_.stamp_ + 1;
    if ((static_cast<unsigned>(next) & orvexp_detail::inPlaceStamps) != 0) {
      value_.integer_ = 0;
      value_.real_ = x;
      value_.stamp_ = next;
      return true;
    }
  }
  auto general = [this](double number) __attribute__((noinline)) {
    if (Kind() == QV_VT_REAL) {
      // Only a fixed variable may refuse: the virtual question is asked of
      // those alone.
      if (IsFixed() && !AcceptCalculated()) return false;
      // A real stays a real: the number and a new stamp, without the call.
      StampReal(number);
      if (value_.kind_ == QV_VT_REAL) {
        value_.integer_ = 0;
        value_.real_ = number;
        value_.stamp_ = JTValue::Rep::NextStamp(value_.stamp_);
      } else {
        value_.SetReal(number);
      }
      return true;
    }
    JTValue value;
    value.SetReal(number);
    return WriteCalculated(value);
  };
  return general(x);
}

QV_VarParamProp& QV_VarParam::SPEC() { return Attributes().spec; }
QV_VarParamProp& QV_VarParam::LOWER() { return Attributes().lower; }
QV_VarParamProp& QV_VarParam::UPPER() { return Attributes().upper; }
QV_VarParamProp& QV_VarParam::VALID() { return Attributes().valid; }
const QV_VarParamProp& QV_VarParam::SPEC() const { return Attributes().spec; }
const QV_VarParamProp& QV_VarParam::LOWER() const { return Attributes().lower; }
const QV_VarParamProp& QV_VarParam::UPPER() const { return Attributes().upper; }
const QV_VarParamProp& QV_VarParam::VALID() const { return Attributes().valid; }

// A forward difference reads both bounds at every step.
const QV_SetValue& QV_VarParam::QV_VALIDValue() const {
  // VALID is a set property: its content is held as a set value. Without
  // one the block is made only for a valid set with members.
  if (props_ == nullptr && (!(defaults_ & kGivenValid) || validDefault_->SetSize() == 0)) {
    static const QV_SetValue none;  // an empty set of texts, as VALID starts
    return none;
  }
  return static_cast<const QV_SetValue&>(Attributes().valid.Value());
}
// Asked for every input of every procedure call: read in place.
QV_SpecType QV_VarParam::CurrSpec() const { return static_cast<QV_SpecType>(ownSpec_); }

const QV_Value* QV_VarParam::QV_DefaultVALUE() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultSPEC() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultLOWER() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultUPPER() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultPHYSICALQUANTITY() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultBASEUOMNAME() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultSCALE() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultVALID() const { return nullptr; }
const QV_Value* QV_VarParam::QV_DefaultTAG() const { return nullptr; }
int QV_VarParam::QV_PQRow() const { return 0; }
int QV_VarParam::QV_PQCol() const { return 0; }

namespace {
// A default that converts to its attribute's kind as it is (the others go
// through the attribute, which says what it takes).
bool PlainSpec(const QV_Value* v) {
  const unsigned short kind = v->ValueType();
  return (kind == QV_VT_SPEC || kind == QV_VT_INTEGER) && v->Integer() >= QV_SPEC_NONE && v->Integer() <= QV_SPEC_FIXED;
}
bool PlainBound(const QV_Value* v) { return v->ValueType() == QV_VT_REAL || v->ValueType() == QV_VT_INTEGER; }
bool PlainValid(const QV_Value* v) { return v->ValueType() == QV_VT_STRSET; }
}  // namespace

void QV_VarParam::InitializeSystemAttributes() {
  // Virtual calls: the most derived type's defaults are read.
  if (const QV_Value* v = QV_DefaultVALUE()) AssignTypeDefault(*v);
  const QV_Value* spec = QV_DefaultSPEC();
  const QV_Value* lower = QV_DefaultLOWER();
  const QV_Value* upper = QV_DefaultUPPER();
  const QV_Value* valid = QV_DefaultVALID();
  if (props_ == nullptr && (!spec || PlainSpec(spec)) && (!lower || PlainBound(lower)) &&
      (!upper || PlainBound(upper)) && (!valid || PlainValid(valid))) {
    // Kept in place, as an attribute would take them.
    ToggleDefaults();  // out
    if (spec) {
      ownSpec_ = spec->Integer();
      defaults_ |= kGivenSpec;
    }
    if (lower) {
      lower_ = lower->Real();
      defaults_ |= kGivenLower;
    }
    if (upper) {
      upper_ = upper->Real();
      defaults_ |= kGivenUpper;
    }
    if (valid) {
      validDefault_ = valid;
      defaults_ |= kGivenValid;
    }
    ToggleDefaults();  // in
  } else {
    if (spec) Attributes().spec.AssignTypeDefault(*spec);
    if (lower) Attributes().lower.AssignTypeDefault(*lower);
    if (upper) Attributes().upper.AssignTypeDefault(*upper);
    if (valid) Attributes().valid.AssignTypeDefault(*valid);
  }
  if (const QV_Value* v = QV_DefaultPHYSICALQUANTITY()) quantity_ = v->String();
  if (const QV_Value* v = QV_DefaultBASEUOMNAME()) unit_ = v->String();
  if (const QV_Value* v = QV_DefaultSCALE()) scale_ = v->Real();
  initialized_ = true;
}

const char* QV_VarParam::PhysicalQuantity() const { return quantity_ ? quantity_ : ""; }
const char* QV_VarParam::BaseUnit() const { return unit_ ? unit_ : ""; }
double QV_VarParam::Scale() const { return scale_; }

bool QV_VarParam::IsRealVariable() const { return false; }
bool QV_VarParam::HasValue() const { return true; }
bool QV_VarParam::IsValue() const { return true; }

bool QV_VarParam::Convert(const JTValue& value, JTValue& out) const { return QV_Type::Convert(value, out); }

bool QV_VarParam::AcceptUser(const JTValue& value) const {
  const unsigned short kind = value.ValueType();
  if (kind == QV_VT_REAL || kind == QV_VT_INTEGER) {
    double x = value.Real();
    if (std::isnan(x)) return false;
    const bool lower = props_ ? props_->lower.Source() != QV_SOURCE_NONE : (defaults_ & kGivenLower) != 0;
    const bool upper = props_ ? props_->upper.Source() != QV_SOURCE_NONE : (defaults_ & kGivenUpper) != 0;
    if (lower && x < QV_LOWERValue()) return false;
    if (upper && x > QV_UPPERValue()) return false;
    return true;
  }
  if (kind == QV_VT_TEXT) {
    const QV_SetValue& valid = QV_VALIDValue();
    return valid.SetSize() == 0 || valid.Contains(value.String());
  }
  return true;
}

// A fixed variable keeps its specified value.
bool QV_VarParam::AcceptCalculated() const { return !(IsRealVariable() && IsFixed()); }

// ---------------------------------------------------------------- root types

QV_Variable::QV_Variable(bool reg) : QV_VarParam(QV_VT_REAL) {
  if (reg) InitializeSystemAttributes();
}
bool QV_Variable::IsSolverVariable() const { return !IsFixed(); }
bool QV_Variable::IsRealVariable() const { return true; }

QV_REALVARIABLE::QV_REALVARIABLE(bool reg) : QV_Variable(false) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_REALVARIABLE::QV_ContainerId() { return "RealVariable"; }
const QV_Value* QV_REALVARIABLE::QV_DefaultVALUE() const {
  static const QV_Value value(0.0);
  return &value;
}
const QV_Value* QV_REALVARIABLE::QV_DefaultSPEC() const {
  static const QV_Value value(QV_SPEC_FREE);
  return &value;
}
const QV_Value* QV_REALVARIABLE::QV_DefaultLOWER() const {
  static const QV_Value value(-1e37);
  return &value;
}
const QV_Value* QV_REALVARIABLE::QV_DefaultUPPER() const {
  static const QV_Value value(1e37);
  return &value;
}

QV_REALPARAMETER::QV_REALPARAMETER(bool reg) : QV_VarParam(QV_VT_REAL) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_REALPARAMETER::QV_ContainerId() { return "RealParameter"; }
const QV_Value* QV_REALPARAMETER::QV_DefaultVALUE() const {
  static const QV_Value value(0.0);
  return &value;
}
const QV_Value* QV_REALPARAMETER::QV_DefaultLOWER() const {
  static const QV_Value value(-1e37);
  return &value;
}
const QV_Value* QV_REALPARAMETER::QV_DefaultUPPER() const {
  static const QV_Value value(1e37);
  return &value;
}

QV_INTEGERPARAMETER::QV_INTEGERPARAMETER(bool reg) : QV_VarParam(QV_VT_INTEGER) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_INTEGERPARAMETER::QV_ContainerId() { return "IntegerParameter"; }
const QV_Value* QV_INTEGERPARAMETER::QV_DefaultVALUE() const {
  static const QV_Value value(0);
  return &value;
}
const QV_Value* QV_INTEGERPARAMETER::QV_DefaultLOWER() const {
  static const QV_Value value(static_cast<double>(INT_MIN));
  return &value;
}
const QV_Value* QV_INTEGERPARAMETER::QV_DefaultUPPER() const {
  static const QV_Value value(static_cast<double>(INT_MAX));
  return &value;
}

QV_STRINGPARAMETER::QV_STRINGPARAMETER(bool reg) : QV_VarParam(QV_VT_TEXT) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_STRINGPARAMETER::QV_ContainerId() { return "StringParameter"; }
const QV_Value* QV_STRINGPARAMETER::QV_DefaultVALUE() const {
  static const QV_Value value("");
  return &value;
}
const QV_Value* QV_STRINGPARAMETER::QV_DefaultVALID() const {
  static const QV_Value value(QV_SetValue(static_cast<unsigned short>(QV_VT_STRSET)));
  return &value;
}

bool operator==(const char* literal, const QV_STRINGPARAMETER& parameter) {
  return std::strcmp(literal ? literal : "", parameter.String()) == 0;
}
bool operator!=(const char* literal, const QV_STRINGPARAMETER& parameter) { return !(literal == parameter); }

QV_LOGICALPARAMETER::QV_LOGICALPARAMETER(bool reg) : QV_VarParam(QV_VT_LOGICAL) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_LOGICALPARAMETER::QV_ContainerId() { return "LogicalParameter"; }
const QV_Value* QV_LOGICALPARAMETER::QV_DefaultVALUE() const {
  static const QV_Value value(0);
  return &value;
}

// ---------------------------------------------------------------- sets

QV_Set::QV_Set(unsigned short kind) : QV_VarParam(kind) {}
QV_Set::QV_Set(const QV_Set& other) : QV_VarParam(other) {}
QV_Set& QV_Set::operator=(const QV_Set& other) {
  QV_VarParam::operator=(other);
  return *this;
}

const QV_SetValue& QV_Set::v() const {
  // A component list reads as the members of the host's list it resolves to,
  // also where it is held as a plain set (an array's index set).
  if (listProperty_) static_cast<const QV_COMPONENTLISTNAME*>(this)->Refresh();
  return value_;
}

int QV_Set::Size() const { return v().SetSize(); }
bool QV_Set::Contains(const char* member) const { return v().Contains(member); }
bool QV_Set::Contains(int member) const { return v().Contains(member); }

QV_STRINGSET::QV_STRINGSET(bool reg) : QV_Set(QV_VT_STRSET) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_STRINGSET::QV_ContainerId() { return "StringSet"; }
const QV_Value* QV_STRINGSET::QV_DefaultVALUE() const {
  static const QV_Value value(QV_SetValue(static_cast<unsigned short>(QV_VT_STRSET)));
  return &value;
}

QV_INTEGERSET::QV_INTEGERSET() : QV_INTEGERSET(true) {}
QV_INTEGERSET::QV_INTEGERSET(bool reg) : QV_Set(QV_VT_INTSET) {
  if (reg) InitializeSystemAttributes();
}
const char* QV_INTEGERSET::QV_ContainerId() { return "IntegerSet"; }
const QV_Value* QV_INTEGERSET::QV_DefaultVALUE() const {
  static const QV_Value value(QV_SetValue(static_cast<unsigned short>(QV_VT_INTSET)));
  return &value;
}

// ---------------------------------------------------------------- component lists

QV_ComponentListOption::QV_ComponentListOption(const JTValue& value) : value_(value) {}
QV_ComponentListOption::QV_ComponentListOption(const QV_ComponentListOption& other) : value_(other.value_) {}
QV_ComponentListOption& QV_ComponentListOption::operator=(const QV_ComponentListOption& other) {
  value_ = other.value_;
  return *this;
}
QV_ComponentListOption::~QV_ComponentListOption() = default;

QV_ComponentListOptionArray::QV_ComponentListOptionArray(const QV_ComponentList* list) : list_(list) {}

QV_ComponentListOption QV_ComponentListOptionArray::operator()(const char* name) const {
  if (list_ == nullptr) return QV_ComponentListOption(QV_SetValue());
  return QV_ComponentListOption(list_->Option(name));
}

QV_COMPONENTLISTNAME::QV_COMPONENTLISTNAME(bool reg)
    : QV_STRINGSET(false),
      components_(false),
      listName_(nullptr),
      cachedList_(nullptr),
      cachedVersion_(0),
      linkedList_(nullptr),
      linksSeen_(0),
      refreshedAt_(0) {
  listProperty_ = true;
  if (reg) InitializeSystemAttributes();
}

QV_COMPONENTLISTNAME::QV_COMPONENTLISTNAME(const QV_COMPONENTLISTNAME& other)
    : QV_STRINGSET(other),
      components_(false),
      listName_(other.listName_ ? orvexp_detail::DupText(other.listName_) : nullptr),
      cachedList_(nullptr),
      cachedVersion_(0),
      linkedList_(nullptr),
      linksSeen_(0),
      refreshedAt_(0) {
  listProperty_ = true;
}

QV_COMPONENTLISTNAME& QV_COMPONENTLISTNAME::operator=(const QV_COMPONENTLISTNAME& other) {
  QV_STRINGSET::operator=(other);
  if (this != &other) SetListName(other.listName_);
  return *this;
}

QV_COMPONENTLISTNAME::~QV_COMPONENTLISTNAME() {
  orvexp_detail::ForgetBracket(this);
  orvexp_detail::FreeText(listName_);
}

const char* QV_COMPONENTLISTNAME::QV_ContainerId() { return "ComponentListName"; }

QV_STRINGSET& QV_COMPONENTLISTNAME::operator*() {
  Refresh();
  return *this;
}

const QV_SetValue& QV_COMPONENTLISTNAME::v() const { return QV_Set::v(); }

bool QV_COMPONENTLISTNAME::IsComponentListName() const { return true; }

const QV_ComponentList* QV_COMPONENTLISTNAME::List() const {
  // Asked at every reading of the members (each array lookup over them):
  // the list found is kept until a link it followed may have changed.
  const unsigned long links = orvexp_detail::ListLinks();
  if (linksSeen_ == links) return linkedList_;
  const QV_ComponentList* list = nullptr;
  QV_Host& host = QV_Host::Instance();
  if (listName_ != nullptr && listName_[0] != '\0') {
    list = host.FindList(listName_);
  } else {
    // Unnamed: the list of the nearest enclosing model or port, skipping
    // the object this list belongs to.
    QV_Containable* above = owner_ ? owner_->Owner() : nullptr;
    QV_COMPONENTLISTNAME* outer = above != nullptr ? above->FindComponentList() : nullptr;
    list = outer != nullptr && outer != this ? outer->List() : host.DefaultList();
  }
  linkedList_ = list;
  linksSeen_ = links;
  return list;
}

const char* QV_COMPONENTLISTNAME::ListName() const { return listName_ ? listName_ : ""; }

void QV_COMPONENTLISTNAME::SetListName(const char* name) {
  char* copy = (name && *name) ? orvexp_detail::DupText(name) : nullptr;
  orvexp_detail::FreeText(listName_);
  listName_ = copy;
  orvexp_detail::ListLinksChanged();
}

void QV_COMPONENTLISTNAME::Refresh() const {
  const unsigned long links = orvexp_detail::ListLinks();
  if (refreshedAt_ == links) return;
  refreshedAt_ = links;
  const QV_ComponentList* list = List();
  unsigned long version = list ? list->Version() : 0;
  if (list == cachedList_ && version == cachedVersion_) return;
  cachedList_ = list;
  cachedVersion_ = version;
  QV_SetValue members = list ? list->Components() : QV_SetValue();
  // The members follow the host's list whenever they are read: a cache of
  // what the list holds, not a change of the property's own content (but a
  // walk reads them).
  const QV_VarParamProp* self = this;
  const QV_VarParamProp* components = &components_;
  const bool watching = orvexp_detail::watching;
  if (watching)
    orvexp_detail::Toggle(orvexp_detail::ValueTerm(self, value_) ^
                          orvexp_detail::ValueTerm(components, components_.value_));
  static_cast<JTValue&>(const_cast<QV_SetValue&>(value_)) = members;
  static_cast<JTValue&>(components_.value_) = members;
  if (watching)
    orvexp_detail::Toggle(orvexp_detail::ValueTerm(self, value_) ^
                          orvexp_detail::ValueTerm(components, components_.value_));
}

QV_ComponentListOptionArray QV_COMPONENTLISTNAME::OptionArray() const { return QV_ComponentListOptionArray(List()); }

void QV_COMPONENTLISTNAME::BeginPropertiesCall() {
  // Every property call brackets: while the links stay, the list and its
  // arrays do, and the bracket made before is pushed as it is.
  if (orvexp_detail::PushKeptBracket(this)) return;
  const QV_ComponentList* list = List();
  if (list == nullptr) {
    // No list: a stamp of its own at every bracket, so never kept.
    QV_PropertyContextPushShared(0, nullptr, 0, nullptr);
    return;
  }
  list->PushPropertyContext();
  orvexp_detail::KeepTopBracket(this);
}

void QV_COMPONENTLISTNAME::EndPropertiesCall() { QV_PropertyContextPop(); }
