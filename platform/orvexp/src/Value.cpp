/*
 * Implements a value that can be nothing, a number, a logical, a specification, a text or a set,
 * along with the set values, iterators and text helpers built on it. Numbers live in the object
 * itself, while texts and members live in a separate record; Read gives that record or a shared
 * empty one, and Own creates it for writing. Mutators change the record first and then call Sync,
 * which copies the kind back and moves the stamp that marks a change. Set operations turn both
 * sides into sets, go through the add and filter helpers, and find members by scanning small sets
 * or through an index in larger ones.
 */
#include "orvexp/Value.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Internal.h"
#include "orvexp/Host.h"
#include "orvexp/VarParam.h"

namespace orvexp_detail {

// The caller owns the copy and releases it with FreeText, which matches the new[] here. Null
// becomes an empty text, so the result is not null.
char* DupText(const char* text) {
  if (text == nullptr) text = "";
  std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

void FreeText(char* text) { delete[] text; }

// The whole text must be one integer in int range: "12" and "-3" pass, while "", "12a" and
// "3000000000" fail. On failure *out is left as it was, which the parser of set literals relies
// on.
bool ParseInt(const char* text, int* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // Both range checks are needed: where long is 64 bits strtol accepts values beyond int, and
  // where it is 32 bits it reports them only by ERANGE.
  if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// The two arguments enter differently, so swapping them generally gives another result. That is
// what makes a chain of calls over a set's members depend on their order.
unsigned long long Mixed(unsigned long long a, unsigned long long b) {
  // The finaliser of splitmix64 over the two words.
  unsigned long long z = a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL + (a << 6) + (a >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

namespace {
unsigned long long TextTerm(unsigned long long h, const char* text) {
  // FNV-1a over the bytes, then mixed in: case counts, as a walk reads it.
  unsigned long long f = 0xcbf29ce484222325ULL;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    f = (f ^ static_cast<unsigned char>(*c)) * 0x100000001b3ULL;
  return Mixed(h, f);
}
}  // namespace

// The object's address goes into the term, so equal values in two objects contribute different
// terms. For the integer-like kinds the kind goes in as well, which keeps the integer 1 apart from
// the logical true.
unsigned long long ValueTerm(const void* object, const JTValue& value) {
  const unsigned short kind = value.ValueType();
  switch (kind) {
    case QV_VT_REAL:
      return RealTerm(object, value.Real());
    case QV_VT_TEXT:
      return TextTerm(Address(object) ^ 0x54455854ULL, value.String());
    case QV_VT_NONE:
    case QV_VT_INTEGER:
    case QV_VT_LOGICAL:
    case QV_VT_SPEC:
      return Mixed(Address(object) ^ (0x494e5400ULL + kind),
                   static_cast<unsigned long long>(static_cast<unsigned>(kind == QV_VT_NONE ? 0 : value.Integer())));
    default:
      break;
  }
  // A set: its kind and its members in order, as spelled.
  unsigned long long h = Mixed(Address(object) ^ 0x53455400ULL, kind);
  const int n = value.SetSize();
  const bool texts = value.IsStringSet();
  for (int i = 0; i < n; ++i)
    h = texts ? TextTerm(h, value.String(i)) : Mixed(h, static_cast<unsigned long long>(value.Integer(i)));
  return Mixed(h, static_cast<unsigned long long>(n));
}

unsigned long long NameTerm(const void* object, const void* owner, const char* name) {
  return TextTerm(Mixed(Address(object) ^ 0x4e414d45ULL, Address(owner)), name);
}

}  // namespace orvexp_detail

using orvexp_detail::ParseInt;
using orvexp_detail::SameText;

unsigned long long JTValue::Rep::NewStamp() {
  // Atomic, so values built on different threads draw different blocks. The shift leaves the low
  // kStampBits bits of a new stamp zero, and counting from one keeps the first stamp from being
  // zero.
  static std::atomic<unsigned long long> blocks{0};
  return ++blocks << kStampBits;
}

void JTValue::Rep::Clear() {
  // The kind ends as none, so callers that want another kind have to set it after Clear, not
  // before.
  kind = QV_VT_NONE;
  text.clear();
  texts.clear();
  ints.clear();
  Changed();
}

namespace {

using Rep = JTValue::Rep;

bool IsSetKind(unsigned short kind) { return (kind & QV_VT_SET) != 0; }
// A set flag without either of the bits in 5 means integers. The untyped kind 8 therefore counts
// as a set of integers until its first member arrives, and as it has no members it reads as empty.
bool IsTextSetKind(unsigned short kind) { return IsSetKind(kind) && (kind & 5) != 0; }

std::string DecimalText(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", i);
  return buf;
}

std::string RealText(double x) {
  char buf[40];
  // Fifteen digits keep decimal input readable: 0.1 gives "0.1", where seventeen would give
  // "0.10000000000000001".
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

// Drops the fraction towards zero, 2.9 to 2 and -2.9 to -2. NaN and numbers outside int are
// handled first because casting them is undefined in C++.
int TruncateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

int SetSizeOf(const Rep& r) {
  if (!IsSetKind(r.kind)) return 0;
  return static_cast<int>(IsTextSetKind(r.kind) ? r.texts.size() : r.ints.size());
}

// Sets this small are searched member by member.
const int kIndexedFrom = 8;

// Texts compare without regard to case, as SameText compares (ASCII).
unsigned char FoldedChar(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The hash must fold case as the comparison does. Otherwise "Water" and "WATER", equal as members,
// could start at different slots and both be stored.
std::size_t FoldedHash(const char* text) {
  std::size_t h = 2166136261u;
  if (text != nullptr)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
      h = (h ^ FoldedChar(*p)) * 16777619u;
  return h;
}

// The slot of `member` in the open table, or of the free slot it would take.
std::size_t TextSlot(const Rep& set, const std::vector<int>& table, const char* member) {
  // The table size is a power of two, 16 and then doubled, so the mask replaces a division. A slot
  // holds a position plus one, with 0 for free. The probe loop ends because InsertText keeps at
  // least half of the slots free.
  const std::size_t mask = table.size() - 1;
  std::size_t slot = FoldedHash(member) & mask;
  while (table[slot] != 0 &&
         !orvexp_detail::SameMember(set.texts[static_cast<std::size_t>(table[slot] - 1)].c_str(), member))
    slot = (slot + 1) & mask;
  return slot;
}

void InsertText(const Rep& set, Rep::Index& index, int position) {
  // Grows before the table would be more than half full. An empty table becomes 16 slots; with
  // eight texts in it the ninth gives 9 * 2 = 18 > 16, and the table goes to 32.
  if (static_cast<std::size_t>(index.textCount + 1) * 2 > index.texts.size()) {
    std::vector<int> old;
    old.swap(index.texts);
    index.texts.assign(old.empty() ? 16 : old.size() * 2, 0);
    // A slot depends on the table size, so the old entries must be placed anew. They are positions
    // into the set, so no text is copied.
    for (int entry : old) {
      if (entry == 0) continue;
      const char* member = set.texts[static_cast<std::size_t>(entry - 1)].c_str();
      index.texts[TextSlot(set, index.texts, member)] = entry;
    }
  }
  int& slot = index.texts[TextSlot(set, index.texts, set.texts[static_cast<std::size_t>(position)].c_str())];
  if (slot != 0) return;  // the first of equal members is kept
  slot = position + 1;
  ++index.textCount;
}

void IndexMember(const Rep& set, std::size_t i) {
  const int position = static_cast<int>(i);
  Rep::Index& index = *set.index;
  if (IsTextSetKind(set.kind)) {
    InsertText(set, index, position);
    int value = 0;
    // Texts that read as integers are also indexed by number, so an integer can be looked up in a
    // set of texts. emplace keeps the first: with "7" at 0 and "07" at 1, the number 7 gives 0.
    if (ParseInt(set.texts[i].c_str(), &value)) index.ints.emplace(value, position);
  } else {
    index.ints.emplace(set.ints[i], position);
  }
}

// The set's index (made now if the set is large enough), or null.
const Rep::Index* Indexed(const Rep& set) {
  // An existing index is used without a check, so whoever changes the members must call Appended
  // or Changed. The index can be built through a const set, since it only speeds up lookups.
  if (set.index) return set.index.get();
  const int n = SetSizeOf(set);
  if (n < kIndexedFrom) return nullptr;
  set.index.reset(new Rep::Index);
  for (int i = 0; i < n; ++i) IndexMember(set, static_cast<std::size_t>(i));
  return set.index.get();
}

// After one member was appended: the derived data grows with it.
void Appended(Rep& set) {
  // Call this after every single append: it indexes only the last member, so two appends with one
  // call would leave a member that lookups cannot find.
  if (set.index) IndexMember(set, static_cast<std::size_t>(SetSizeOf(set) - 1));
  if (set.intTextsValid && !IsTextSetKind(set.kind)) set.intTexts.push_back(DecimalText(set.ints.back()));
}

int Position(const std::unordered_map<int, int>& positions, int value) {
  auto it = positions.find(value);
  return it == positions.end() ? -1 : it->second;
}

int IndexOfText(const Rep& set, const char* member) {
  if (IsTextSetKind(set.kind)) {
    if (const Rep::Index* index = Indexed(set)) {
      if (member == nullptr) member = "";
      // A text that is not there ends on a free slot, whose 0 becomes the -1 for "not found".
      return index->texts[TextSlot(set, index->texts, member)] - 1;
    }
    for (std::size_t i = 0; i < set.texts.size(); ++i)
      if (SameText(set.texts[i].c_str(), member)) return static_cast<int>(i);
    return -1;
  }
  int value = 0;
  // In a set of integers the text is compared by number, so "07" finds 7, and a text that is no
  // integer cannot be a member.
  if (!ParseInt(member, &value)) return -1;
  if (const Rep::Index* index = Indexed(set)) return Position(index->ints, value);
  for (std::size_t i = 0; i < set.ints.size(); ++i)
    if (set.ints[i] == value) return static_cast<int>(i);
  return -1;
}

int IndexOfInt(const Rep& set, int member) {
  if (const Rep::Index* index = Indexed(set)) return Position(index->ints, member);
  if (IsTextSetKind(set.kind)) {
    for (std::size_t i = 0; i < set.texts.size(); ++i) {
      int value = 0;
      // Texts are compared by their number here, so 7 finds "07". This gives the same answer as
      // the index of a larger set.
      if (ParseInt(set.texts[i].c_str(), &value) && value == member) return static_cast<int>(i);
    }
    return -1;
  }
  for (std::size_t i = 0; i < set.ints.size(); ++i)
    if (set.ints[i] == member) return static_cast<int>(i);
  return -1;
}

// Turns a set of integers into a set of texts with the same members.
void PromoteToTexts(Rep& set) {
  set.texts.clear();
  // Members keep their order, so positions stay valid across the change of kind. The whole content
  // is replaced, hence Changed below rather than Appended, which handles one added member.
  for (int i : set.ints) set.texts.push_back(DecimalText(i));
  set.ints.clear();
  set.kind = QV_VT_STRSET;
  set.Changed();
}

void AddTextMember(Rep& set, const char* member) {
  if (member == nullptr) member = "";
  // An untyped set takes the kind of its first member.
  if (set.kind == QV_VT_SET) set.kind = set.ints.empty() ? QV_VT_STRSET : QV_VT_INTSET;
  // This test keeps members unique, which Equals depends on. It runs before any conversion, so
  // adding "07" to {7} changes nothing.
  if (IndexOfText(set, member) >= 0) return;
  if (!IsTextSetKind(set.kind)) {
    int value = 0;
    // A set of integers stays one as long as the new text is an integer: {1, 2} with "3" becomes
    // {1, 2, 3}. With "a" it is promoted first and becomes {"1", "2", "a"}.
    if (ParseInt(member, &value)) {
      set.ints.push_back(value);
      Appended(set);
      return;
    }
    PromoteToTexts(set);
  }
  set.texts.emplace_back(member);
  Appended(set);
}

void AddIntMember(Rep& set, int member) {
  if (set.kind == QV_VT_SET) set.kind = QV_VT_INTSET;
  if (IndexOfInt(set, member) >= 0) return;
  // A set of texts does not turn back into integers; the number joins it as decimal text.
  if (IsTextSetKind(set.kind))
    set.texts.push_back(DecimalText(member));
  else
    set.ints.push_back(member);
  Appended(set);
}

// The value as a set: a set stays itself, a scalar becomes a one-member set,
// nothing becomes the empty set of texts. A scalar's number is the value's
// own (`integer`, `real`).
Rep AsSet(const Rep& r, int integer, double real) {
  // The result is a copy even for a set. The set operators need that: in s -= s the right side
  // must not shrink while the left is filtered.
  if (IsSetKind(r.kind)) return r;
  Rep s;
  switch (r.kind) {
    case QV_VT_TEXT:
      s.kind = QV_VT_STRSET;
      s.texts.push_back(r.text);
      break;
    case QV_VT_INTEGER:
    case QV_VT_LOGICAL:
    case QV_VT_SPEC:
      s.kind = QV_VT_INTSET;
      s.ints.push_back(integer);
      break;
    case QV_VT_REAL:
      // A whole real within range becomes an integer member, so 3.0 gives {3} and 2.5 gives
      // {"2.5"}. NaN fails the first comparison and ends up as a text.
      if (std::floor(real) == real && std::fabs(real) <= static_cast<double>(INT_MAX)) {
        s.kind = QV_VT_INTSET;
        s.ints.push_back(static_cast<int>(real));
      } else {
        s.kind = QV_VT_STRSET;
        s.texts.push_back(RealText(real));
      }
      break;
    default:
      s.kind = QV_VT_STRSET;
      break;
  }
  return s;
}

// The lookup follows the kind of `from`, not of `set`, so the integer 1 is found in a set of texts
// that holds "1".
bool ContainsMemberOf(const Rep& set, const Rep& from, std::size_t i) {
  if (IsTextSetKind(from.kind)) return IndexOfText(set, from.texts[i].c_str()) >= 0;
  return IndexOfInt(set, from.ints[i]) >= 0;
}

// Keeps the members of `set` for which `keep(other contains it)` holds.
template <class Keep>
void Filter(Rep& set, const Rep& other, Keep keep) {
  // The kept members stay in the order they had in `set`. `other` must be a different record, as
  // the lookups read it while this one is being rebuilt.
  if (IsTextSetKind(set.kind)) {
    std::vector<std::string> kept;
    for (const std::string& m : set.texts)
      if (keep(IndexOfText(other, m.c_str()) >= 0)) kept.push_back(m);
    set.texts.swap(kept);
  } else {
    std::vector<int> kept;
    for (int m : set.ints)
      if (keep(IndexOfInt(other, m) >= 0)) kept.push_back(m);
    set.ints.swap(kept);
  }
  set.Changed();
}

void MakeSet(Rep& r, unsigned short preferred, int integer, double real) {
  if (IsSetKind(r.kind)) return;
  // Nothing turned into a set has no members and takes the kind the other operand prefers. A
  // scalar instead becomes the first member: 5 += "a" ends as {"5", "a"}.
  if (r.kind == QV_VT_NONE) {
    r.Clear();
    r.kind = IsSetKind(preferred) ? preferred : static_cast<unsigned short>(QV_VT_STRSET);
    return;
  }
  r = AsSet(r, integer, real);
}

const char* SpecName(int spec) {
  switch (spec) {
    case QV_SPEC_FREE:
      return "Free";
    case QV_SPEC_INITIAL:
      return "Initial";
    case QV_SPEC_RATEINITIAL:
      return "RateInitial";
    case QV_SPEC_FIXED:
      return "Fixed";
    default:
      return "None";
  }
}

}  // namespace

// ---------------------------------------------------------------- JTValue

// Most values are numbers, or sets that stay empty: the record of texts and
// members is made only when the value first holds one, so that a tree of
// variables (five values each) costs a fraction of the memory and of the
// allocations.
JTValue::JTValue() : kind_(QV_VT_NONE), integer_(0), real_(0.0), stamp_(Rep::NewStamp()), rep_(nullptr) {}
// The copy gets a stamp of its own rather than the other's. rep_ has to be null before Assign,
// which would otherwise write into whatever it points at.
JTValue::JTValue(const JTValue& other)
    : kind_(other.kind_), integer_(other.integer_), real_(other.real_), stamp_(Rep::NewStamp()), rep_(nullptr) {
  Assign(other.Read());
}
JTValue& JTValue::operator=(const JTValue& other) {
  if (this != &other) {
    Assign(other.Read());
    integer_ = other.integer_;
    real_ = other.real_;
    Sync();
  }
  return *this;
}
JTValue::~JTValue() { delete rep_; }

void JTValue::Sync() {
  // The helpers work on the record and may change its kind, for example by promoting integers to
  // texts; kind_ has to follow. Without a record kind_ is itself the authority.
  if (rep_ != nullptr) kind_ = rep_->kind;
  stamp_ = Rep::NextStamp(stamp_);
}

const JTValue::Rep& JTValue::Read() const {
  if (rep_ != nullptr) return *rep_;
  // An empty record of each kind: read only, and none of their derived
  // data is made for an empty set.
  static const Rep* const empty = [] {
    // One shared record per kind, chosen by the low four bits, so reading an empty value allocates
    // nothing. These must not be written through; a writer goes through Own.
    static Rep reps[16];
    for (unsigned short k = 0; k < 16; ++k) reps[k].kind = k;
    return reps;
  }();
  return empty[kind_ & 15];
}

JTValue::Rep& JTValue::Own() const {
  if (rep_ == nullptr) {
    // The new record takes over the current kind, otherwise the next Sync would reset the value to
    // none.
    rep_ = new Rep;
    rep_->kind = kind_;
  }
  return *rep_;
}

void JTValue::Assign(const Rep& from) {
  // A record already made is reused, even for an empty source. Without one, an empty source needs
  // only its kind.
  if (rep_ != nullptr)
    *rep_ = from;
  else if (!from.Empty())
    rep_ = new Rep(from);
  kind_ = from.kind;
}

unsigned short JTValue::ValueType() const { return kind_; }
bool JTValue::IsSet() const { return IsSetKind(kind_); }
bool JTValue::IsStringSet() const { return IsTextSetKind(kind_); }
bool JTValue::IsNone() const { return kind_ == QV_VT_NONE; }

double JTValue::Real() const {
  switch (kind_) {
    case QV_VT_REAL:
      return real_;
    case QV_VT_INTEGER:
    case QV_VT_LOGICAL:
    case QV_VT_SPEC:
      return static_cast<double>(integer_);
    default:
      return 0.0;
  }
}

// Texts and sets give 0, even a text such as "12": nothing is parsed here.
int JTValue::Integer() const {
  switch (kind_) {
    case QV_VT_REAL:
      return TruncateToInt(real_);
    case QV_VT_INTEGER:
    case QV_VT_LOGICAL:
    case QV_VT_SPEC:
      return integer_;
    default:
      return 0;
  }
}

// Only a text answers; a number gives "", and its printed form comes from ToText.
const char* JTValue::String() const { return kind_ == QV_VT_TEXT ? Read().text.c_str() : ""; }

bool JTValue::Logical() const {
  // A real is tested before truncation, so 0.5 is true although Integer() gives 0.
  if (kind_ == QV_VT_REAL) return real_ != 0.0;
  return Integer() != 0;
}

QV_SpecType JTValue::Spec() const {
  if (kind_ == QV_VT_SPEC || kind_ == QV_VT_INTEGER) {
    int s = integer_;
    // A plain integer is accepted as a specification if it lies in the enumeration's range;
    // anything else reads as none.
    if (s >= QV_SPEC_NONE && s <= QV_SPEC_FIXED) return static_cast<QV_SpecType>(s);
  }
  return QV_SPEC_NONE;
}

int JTValue::SetSize() const { return SetSizeOf(Read()); }

const char* JTValue::String(int index) const {
  // A member read means the set has members, and so its record.
  if (index < 0 || index >= SetSizeOf(Read())) return "";
  if (IsTextSetKind(rep_->kind)) return rep_->texts[static_cast<std::size_t>(index)].c_str();
  // The texts of integers are made on first request and kept in the record, so that the returned
  // pointer outlives this call. Treat it as valid only until the value changes.
  if (!rep_->intTextsValid) {
    rep_->intTexts.clear();
    for (int i : rep_->ints) rep_->intTexts.push_back(DecimalText(i));
    rep_->intTextsValid = true;
  }
  return rep_->intTexts[static_cast<std::size_t>(index)].c_str();
}

int JTValue::Integer(int index) const {
  if (index < 0 || index >= SetSizeOf(Read())) return 0;
  // atoi reads a leading number, so the member "12a" gives 12 and "abc" gives 0, while the lookups
  // by number accept only texts that are integers throughout.
  if (IsTextSetKind(rep_->kind)) return std::atoi(rep_->texts[static_cast<std::size_t>(index)].c_str());
  return rep_->ints[static_cast<std::size_t>(index)];
}

bool JTValue::Contains(const char* member) const { return IndexOf(member) >= 0; }
bool JTValue::Contains(int member) const { return IndexOf(member) >= 0; }

int JTValue::IndexOf(const char* member) const {
  // A scalar is searched as a temporary one-member set, so the integer 5 has "5" at index 0.
  if (!IsSetKind(kind_)) return IndexOfText(AsSet(Read(), integer_, real_), member);
  return IndexOfText(Read(), member);
}

int JTValue::IndexOf(int member) const {
  if (!IsSetKind(kind_)) return IndexOfInt(AsSet(Read(), integer_, real_), member);
  return IndexOfInt(Read(), member);
}

JTValue& JTValue::operator+=(const JTValue& other) {
  // `from` is taken before this value is touched, so adding a value to itself works.
  // MakeSet(Own()) then ensures that rep_ exists for the loops below.
  Rep from = AsSet(other.Read(), other.integer_, other.real_);
  MakeSet(Own(), from.kind, integer_, real_);
  if (IsTextSetKind(from.kind))
    for (const std::string& m : from.texts) AddTextMember(*rep_, m.c_str());
  else
    for (int m : from.ints) AddIntMember(*rep_, m);
  Sync();
  return *this;
}

JTValue& JTValue::operator+=(const char* member) {
  MakeSet(Own(), QV_VT_STRSET, integer_, real_);
  AddTextMember(*rep_, member);
  Sync();
  return *this;
}

JTValue& JTValue::operator+=(int member) {
  MakeSet(Own(), QV_VT_INTSET, integer_, real_);
  AddIntMember(*rep_, member);
  Sync();
  return *this;
}

JTValue& JTValue::operator-=(const JTValue& other) {
  // Subtracting from a value that holds nothing leaves an empty set of the other side's kind.
  Rep from = AsSet(other.Read(), other.integer_, other.real_);
  MakeSet(Own(), from.kind, integer_, real_);
  Filter(*rep_, from, [](bool inOther) { return !inOther; });
  Sync();
  return *this;
}

JTValue& JTValue::operator*=(const JTValue& other) {
  Rep from = AsSet(other.Read(), other.integer_, other.real_);
  MakeSet(Own(), from.kind, integer_, real_);
  // The order of the left side is kept: {3, 1, 2} *= {1, 3} gives {3, 1}.
  Filter(*rep_, from, [](bool inOther) { return inOther; });
  Sync();
  return *this;
}

bool JTValue::Equals(const JTValue& other) const {
  const Rep& a = Read();
  const Rep& b = other.Read();
  // Kinds must match first: the integer 1 differs from the real 1.0, and {1} from {"1"}.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case QV_VT_NONE:
      return true;
    case QV_VT_REAL:
      return real_ == other.real_;
    case QV_VT_TEXT:
      return a.text == b.text;
    case QV_VT_INTEGER:
    case QV_VT_LOGICAL:
    case QV_VT_SPEC:
      return integer_ == other.integer_;
    default:
      break;
  }
  // With equal sizes and unique members, finding each member of one in the other proves equality.
  // Order does not matter, and members compare without regard to case, unlike the single texts
  // above.
  if (SetSizeOf(a) != SetSizeOf(b)) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(SetSizeOf(a)); ++i)
    if (!ContainsMemberOf(b, a, i)) return false;
  return true;
}

// A set or a text is cleared first; a number is written in place.
void JTValue::Scalar(unsigned short kind, int integer, double real) {
  if (kind_ != kind) {
    if (rep_ != nullptr) {
      rep_->Clear();
      rep_->kind = kind;
    }
    kind_ = kind;
  }
  integer_ = integer;
  real_ = real;
  // The stamp moves even when the same number is written again; it marks a write, not a
  // difference.
  stamp_ = Rep::NextStamp(stamp_);
}

// A real that stays a real (the solver's and the procedures' writes) touches
// only the number and the stamp.
void JTValue::SetReal(double x) { Scalar(QV_VT_REAL, 0, x); }
void JTValue::SetInteger(int i) { Scalar(QV_VT_INTEGER, i, 0.0); }
void JTValue::SetLogical(bool b) { Scalar(QV_VT_LOGICAL, b ? 1 : 0, 0.0); }
void JTValue::SetSpec(QV_SpecType s) { Scalar(QV_VT_SPEC, static_cast<int>(s), 0.0); }

void JTValue::SetText(const char* s) {
  // An empty text needs no record (Read gives an empty one), as a copy of
  // one gets none: every text parameter starts empty.
  if (rep_ == nullptr && (s == nullptr || *s == '\0')) {
    Scalar(QV_VT_TEXT, 0, 0.0);
    return;
  }
  Rep& r = Own();
  r.Clear();
  r.kind = QV_VT_TEXT;
  r.text = s ? s : "";
  integer_ = 0;
  real_ = 0.0;
  Sync();
}

void JTValue::SetEmptySet(bool ofTexts) {
  kind_ = ofTexts ? QV_VT_STRSET : QV_VT_INTSET;
  if (rep_ != nullptr) {
    // Members go first and the kind second, since Clear resets it. Without a record kind_ says it
    // all, and none is made.
    rep_->Clear();
    rep_->kind = kind_;
  }
  integer_ = 0;
  real_ = 0.0;
  Sync();
}

const char* JTValue::ToText() const {
  // The text is built in this value's record, so the pointer returned is overwritten by the next
  // ToText on the same value. Own also ensures that rep_ can be used directly in the cases below,
  // even for a number.
  std::string& out = Own().rendering;
  switch (kind_) {
    case QV_VT_NONE:
      out.clear();
      break;
    case QV_VT_REAL:
      out = RealText(real_);
      break;
    case QV_VT_INTEGER:
      out = DecimalText(integer_);
      break;
    case QV_VT_LOGICAL:
      out = integer_ ? "true" : "false";
      break;
    case QV_VT_SPEC:
      out = SpecName(integer_);
      break;
    case QV_VT_TEXT:
      out = rep_->text;
      break;
    default: {
      out = "{";
      int n = SetSizeOf(*rep_);
      for (int i = 0; i < n; ++i) {
        if (i > 0) out += ", ";
        out += String(i);
      }
      out += "}";
      break;
    }
  }
  return out.c_str();
}

// ---------------------------------------------------------------- set values

QV_SetValue::QV_SetValue() {
  kind_ = QV_VT_STRSET;
  Sync();
}

// Kind 8 alone is a set whose member kind the first member decides.
QV_SetValue::QV_SetValue(unsigned short kind) {
  if (kind == QV_VT_SET)
    kind_ = QV_VT_SET;
  else
    kind_ = IsTextSetKind(static_cast<unsigned short>(kind | QV_VT_SET)) ? QV_VT_STRSET : QV_VT_INTSET;
  Sync();
}

QV_SetValue::QV_SetValue(const JTValue& other) {
  JTValue::operator=(other);
  // A scalar becomes a one-member set and nothing becomes the empty set of texts, so the object is
  // a set whatever it was built from.
  if (!IsSetKind(kind_)) Assign(AsSet(Read(), integer_, real_));
  Sync();
}
QV_SetValue::QV_SetValue(const QV_SetValue& other) : JTValue(other) {}
QV_SetValue& QV_SetValue::operator=(const QV_SetValue& other) {
  JTValue::operator=(other);
  return *this;
}
QV_SetValue::~QV_SetValue() = default;

QV_StrSetValue::QV_StrSetValue(const char* literal) {
  kind_ = QV_VT_STRSET;
  Sync();
  if (literal == nullptr) return;
  int previous = 0;
  bool previousIsInteger = false;
  const char* p = literal;
  while (*p != '\0') {
    // Members are separated by double quotes, and empty pieces are skipped, so a"b and "a""b" both
    // give a and b. A piece :5 right after an integer is a range: 1":5 adds 1, then 2 to 5.
    const char* end = std::strchr(p, '"');
    std::string member = end ? std::string(p, static_cast<std::size_t>(end - p)) : std::string(p);
    p = end ? end + 1 : p + member.size();
    if (member.empty()) continue;
    int last = 0;
    if (member[0] == ':' && previousIsInteger && ParseInt(member.c_str() + 1, &last)) {
      // A range: the members after the previous integer up to `last`.
      const long long members = static_cast<long long>(last) - previous + SetSizeOf(Read());
      // Checked before the loop, so an oversized range costs no memory. The count is the span plus
      // the members already there: for 1":5 it is 5 - 1 + 1 = 5. If it is too large, the host is
      // told and the set ends up empty, without the members read before.
      if (members > QV_LARGEST_SET) {
        QV_Host::Instance().RefuseSize(members);
        Own().Clear();
        rep_->kind = QV_VT_STRSET;
        Sync();
        return;
      }
      // The counter is wider than int, so the loop also ends when `last` is INT_MAX. A falling
      // range adds nothing.
      for (long long i = static_cast<long long>(previous) + 1; i <= last; ++i)
        AddTextMember(Own(), DecimalText(static_cast<int>(i)).c_str());
      // A range cannot be continued: in 1":3":5 the last piece is added as the text ":5".
      previousIsInteger = false;
      continue;
    }
    AddTextMember(Own(), member.c_str());
    previousIsInteger = ParseInt(member.c_str(), &previous);
  }
  Sync();
}

QV_StrSetValue::QV_StrSetValue(const JTValue& set) : QV_SetValue(set) {
  // Integers are rewritten as decimal texts, and an untyped set gets its kind here too.
  if (!IsTextSetKind(kind_)) PromoteToTexts(Own());
  Sync();
}
QV_StrSetValue::QV_StrSetValue(const QV_StrSetValue& other) : QV_SetValue(other) {}
QV_StrSetValue& QV_StrSetValue::operator=(const QV_StrSetValue& other) {
  QV_SetValue::operator=(other);
  return *this;
}
QV_StrSetValue::~QV_StrSetValue() = default;

QV_IntSetValue::QV_IntSetValue(int first, int last) : QV_SetValue(static_cast<unsigned short>(QV_VT_INTSET)) {
  // Computed in long long, since the span of two ints can exceed int. A refused range and one with
  // last < first both leave the empty set made by the base constructor.
  const long long members = static_cast<long long>(last) - first + 1;
  if (members > QV_LARGEST_SET) {
    QV_Host::Instance().RefuseSize(members);
    return;
  }
  if (members <= 0) return;
  Rep& r = Own();
  // A range is made for every interval set a statement writes: one block.
  r.ints.reserve(static_cast<std::size_t>(members));
  // Consecutive integers cannot repeat, so they skip the duplicate test of AddIntMember. That is
  // also why Changed follows once, in place of Appended for each.
  for (long long i = first; i <= last; ++i) r.ints.push_back(static_cast<int>(i));
  r.Changed();
  Sync();
}
QV_IntSetValue::QV_IntSetValue(const QV_IntSetValue& other) : QV_SetValue(other) {}
QV_IntSetValue& QV_IntSetValue::operator=(const QV_IntSetValue& other) {
  QV_SetValue::operator=(other);
  return *this;
}
QV_IntSetValue::~QV_IntSetValue() = default;

// ---------------------------------------------------------------- QV_Value

QV_Value::QV_Value(double x, unsigned second, int level, int ordinal)
    : second_(second), level_(level), ordinal_(ordinal) {
  SetReal(x);
}
QV_Value::QV_Value(int i, unsigned second, int level, int ordinal) : second_(second), level_(level), ordinal_(ordinal) {
  SetInteger(i);
}
QV_Value::QV_Value(const char* text, unsigned second, int level, int ordinal)
    : second_(second), level_(level), ordinal_(ordinal) {
  SetText(text);
}
QV_Value::QV_Value(QV_SpecType spec, unsigned second, int level, int ordinal)
    : second_(second), level_(level), ordinal_(ordinal) {
  SetSpec(spec);
}
QV_Value::QV_Value(const QV_SetValue& set, unsigned second, int level, int ordinal)
    : JTValue(set), second_(second), level_(level), ordinal_(ordinal) {}
QV_Value::QV_Value(const JTValue& value, unsigned second, int level, int ordinal)
    : JTValue(value), second_(second), level_(level), ordinal_(ordinal) {}
QV_Value::QV_Value(const QV_Value& other)
    : JTValue(other), second_(other.second_), level_(other.level_), ordinal_(other.ordinal_) {}
QV_Value& QV_Value::operator=(const QV_Value& other) {
  JTValue::operator=(other);
  second_ = other.second_;
  level_ = other.level_;
  ordinal_ = other.ordinal_;
  return *this;
}
QV_Value::~QV_Value() = default;

unsigned QV_Value::Second() const { return second_; }
int QV_Value::Level() const { return level_; }
int QV_Value::Ordinal() const { return ordinal_; }
// Replaces only the number: second_, level_ and ordinal_ stay. The value becomes a real whatever
// kind it had.
void QV_Value::ResetValue(double x) { SetReal(x); }

// ---------------------------------------------------------------- QV_Concat

QV_Concat::QV_Concat(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  std::size_t na = std::strlen(a);
  std::size_t nb = std::strlen(b);
  text_ = new char[na + nb + 1];
  std::memcpy(text_, a, na);
  // The extra byte brings the terminator of b along.
  std::memcpy(text_ + na, b, nb + 1);
}
QV_Concat::QV_Concat(const QV_Concat& other) : text_(orvexp_detail::DupText(other.text_)) {}
QV_Concat& QV_Concat::operator=(const QV_Concat& other) {
  if (this != &other) {
    // Copied before the old text is deleted, so a failed allocation leaves this object intact.
    char* copy = orvexp_detail::DupText(other.text_);
    delete[] text_;
    text_ = copy;
  }
  return *this;
}
QV_Concat::~QV_Concat() { delete[] text_; }

// ---------------------------------------------------------------- iterators

// A set is copied straight into the iterator: through a QV_SetValue it
// would be copied twice, and the models loop over sets at every settling
// round. A scalar iterates as the one-member set QV_SetValue makes of it.
QV_SetIter::QV_SetIter(const JTValue& set) : set_(set), position_(-1) {
  if (!set.IsSet()) set_ = QV_SetValue(set);
}
QV_SetIter::QV_SetIter(const QV_Set& set) : set_(set.v()), position_(-1) {}
QV_SetIter::QV_SetIter(const QV_SetIter& other) : set_(other.set_), position_(other.position_) {}
QV_SetIter& QV_SetIter::operator=(const QV_SetIter& other) {
  set_ = other.set_;
  position_ = other.position_;
  return *this;
}
QV_SetIter::~QV_SetIter() = default;

bool QV_SetIter::Next() {
  int n = set_.SetSize();
  // The iterator starts before the first member, so Next comes before the first read. For three
  // members it stops at 0, 1 and 2, then parks at 3, where String gives "" and Integer gives 0;
  // further calls stay there and return false.
  if (position_ + 1 < n) {
    ++position_;
    return true;
  }
  position_ = n;
  return false;
}

// Goes back to before the first member, so Next has to be called again before reading.
void QV_SetIter::Reset() { position_ = -1; }
int QV_SetIter::Elements() const { return set_.SetSize(); }
int QV_SetIter::Position() const { return position_; }
const char* QV_SetIter::String() const { return set_.String(position_); }
int QV_SetIter::Integer() const { return set_.Integer(position_); }
