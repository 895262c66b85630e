#include "orvexp/Matrix.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Internal.h"
#include "qvcompat/Platform.h"

namespace {

enum ExportState { kExportUntouched, kExportPortType, kExportUnset };

// Position of `index` (a text or an integer) among the set's members, or -1.
int IndexIn(const QV_SetValue& set, const JTValue& index) {
  switch (index.ValueType()) {
    case QV_VT_TEXT:
      return set.IndexOf(index.String());
    case QV_VT_INTEGER:
      return set.IndexOf(index.Integer());
    default:
      return -1;
  }
}

// Index members compare without regard to case, as set members do: the
// elements are found by the lower-case form of their indices, in constant
// time, so that an array of n elements is made and walked in about n.
std::string FoldedKey(const std::pair<std::string, std::string>& key) {
  return orvexp_detail::Folded(key.first + '\0' + key.second);
}

}  // namespace

// Aligned to a cache line, whose first line holds what a lookup in a loop
// over the array's own set reads (ElementOfRow): the sets, the first one's
// stamp, the row found last, the rows' texts and the elements by position.
struct alignas(64) QV_Matrix::Rep {
  QV_Set* first = nullptr;
  QV_Set* second = nullptr;
  // The stamps the sets had when the position table was made (0: none).
  unsigned long long firstStamp = 0;
  // The row found last: loops walk a set in order, so the next lookup is
  // most often of the row after it.
  int lastRow = -1;
  // The texts of the rows' members, for a one-index array over a set of
  // texts: a lookup by name compares against them without a call per
  // member. They stay where they are while the set keeps its stamp (every
  // change, appends too, takes a new one).
  std::vector<const char*> rowTexts;
  // The elements of the current members by position (row * Cols() + col),
  // filled as they are reached, so that a pass over the array finds each one
  // without building or hashing a key. Valid while both sets carry the
  // stamps they had when it was made.
  std::vector<QV_Type*> byPosition;
  unsigned long long secondStamp = 0;
  // By FoldedKey, with the members' spelling in their sets; elements of
  // members that have left a set stay here until the array goes.
  struct Entry {
    std::pair<std::string, std::string> key;
    QV_Type* element;
  };
  std::unordered_map<std::string, Entry> elements;
  std::vector<QV_Type*> created;  // creation order, for destruction
  // Rows found away from the last one, by the address of the text asked
  // with (a loop over another set asks with the same texts every pass): a
  // small open table, each hit checked against the row's text, so that an
  // address reused for another text finds nothing wrong. Emptied with the
  // table above.
  std::vector<std::pair<const char*, int>> byAddress;
  bool directionSet = false;
  ExportState exportState = kExportUntouched;
  bool leavesOnly = true;  // ElementsAreLeaves

  // The position table, emptied when a set changed since it was made.
  std::vector<QV_Type*>& Positions(const QV_SetValue& rows, const QV_SetValue* cols) {
    const unsigned long long a = rows.ContentStamp(), b = cols ? cols->ContentStamp() : 0;
    if (a != firstStamp || b != secondStamp) {
      firstStamp = a;
      secondStamp = b;
      lastRow = -1;
      byPosition.assign(static_cast<std::size_t>(rows.SetSize()) * static_cast<std::size_t>(cols ? cols->SetSize() : 1),
                        nullptr);
      rowTexts.clear();
      byAddress.clear();
      if (cols == nullptr && rows.IsStringSet())
        for (int i = 0, n = rows.SetSize(); i < n; ++i) rowTexts.push_back(rows.String(i));
    }
    return byPosition;
  }

  // The row of `member` by the texts above: the row after the last one found,
  // then that row itself; -1 when neither (or the rows are not texts).
  int RowNearLast(const char* member) const {
    const int n = static_cast<int>(rowTexts.size());
    const int next = lastRow + 1;
    if (next < n && orvexp_detail::SameMember(rowTexts[static_cast<std::size_t>(next)], member)) return next;
    if (lastRow >= 0 && lastRow < n && orvexp_detail::SameMember(rowTexts[static_cast<std::size_t>(lastRow)], member))
      return lastRow;
    return -1;
  }

  static constexpr std::size_t kProbes = 4;
  std::size_t Slot(const char* member) const {
    const auto a = reinterpret_cast<std::uintptr_t>(member);
    return static_cast<std::size_t>((a >> 4) ^ (a >> 13)) & (byAddress.size() - 1);
  }
  int RowByAddress(const char* member) const {
    if (byAddress.empty()) return -1;
    const std::size_t mask = byAddress.size() - 1;
    for (std::size_t k = 0, at = Slot(member); k < kProbes; ++k, at = (at + 1) & mask) {
      const auto& entry = byAddress[at];
      if (entry.first == member)
        return orvexp_detail::SameMember(rowTexts[static_cast<std::size_t>(entry.second)], member) ? entry.second : -1;
      if (entry.first == nullptr) return -1;
    }
    return -1;
  }
  void RememberAddress(const char* member, int row) {
    if (rowTexts.empty()) return;
    if (byAddress.empty()) {
      std::size_t size = 8;
      while (size < 2 * rowTexts.size() && size < 4096) size *= 2;
      byAddress.assign(size, {nullptr, 0});
    }
    const std::size_t mask = byAddress.size() - 1, first = Slot(member);
    for (std::size_t k = 0, at = first; k < kProbes; ++k, at = (at + 1) & mask)
      if (byAddress[at].first == nullptr || byAddress[at].first == member) {
        byAddress[at] = {member, row};
        return;
      }
    byAddress[first] = {member, row};  // a full run: the newest wins
  }

  int Rows() const { return first ? first->v().SetSize() : 0; }
  int Cols() const { return second ? second->v().SetSize() : 1; }
  std::pair<std::string, std::string> Key(int row, int col) const {
    return {first->v().String(row), second ? second->v().String(col) : std::string()};
  }
};

namespace {
// Whether two pairs of index sets give an array the same elements in the
// same order: the same count, and the same member texts (its keys).
bool SameKeys(QV_Set* a1, QV_Set* a2, QV_Set* b1, QV_Set* b2) {
  const QV_SetValue none;
  const QV_SetValue& ar = a1 ? a1->v() : none;
  const QV_SetValue& br = b1 ? b1->v() : none;
  const int aCols = a2 ? a2->v().SetSize() : 1, bCols = b2 ? b2->v().SetSize() : 1;
  if (ar.SetSize() * aCols != br.SetSize() * bCols) return false;
  if (ar.SetSize() * aCols == 0) return true;
  auto same = [](const QV_SetValue& x, const QV_SetValue& y) {
    if (x.SetSize() != y.SetSize()) return false;
    for (int i = 0; i < x.SetSize(); ++i)
      if (std::strcmp(x.String(i), y.String(i)) != 0) return false;
    return true;
  };
  if (!same(ar, br)) return false;
  if (a2 == nullptr || b2 == nullptr) return a2 == b2;
  return same(a2->v(), b2->v());
}
}  // namespace

QV_Matrix::QV_Matrix() : rep_(new Rep) {}
QV_Matrix::QV_Matrix(const QV_Matrix& other) : QV_Type(other), rep_(new Rep) {}
QV_Matrix& QV_Matrix::operator=(const QV_Matrix& other) {
  QV_Type::operator=(other);
  return *this;
}

QV_Matrix::~QV_Matrix() {
  for (auto it = rep_->created.rbegin(); it != rep_->created.rend(); ++it) (*it)->Destroy();
  delete rep_;
}

const char* QV_Matrix::QV_ContainerId() { return "Array"; }
bool QV_Matrix::IsAnArray() const { return true; }
const char* QV_Matrix::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

QV_Type* QV_Matrix::NewElement() { return nullptr; }

int QV_Matrix::NewElements() {
  std::size_t before = rep_->created.size();
  int rows = rep_->Rows();
  int cols = rep_->Cols();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) ElementFor(r, c);
  return static_cast<int>(rep_->created.size() - before);
}

QV_Type* QV_Matrix::CreateMissingArrayElement(const JTValue& index1, const JTValue& index2) {
  return FindElement(index1, rep_->second ? &index2 : nullptr);
}

int QV_Matrix::ElementCount() { return rep_->Rows() * rep_->Cols(); }
bool QV_Matrix::ElementsAreLeaves() const { return rep_->leavesOnly; }

QV_Type* QV_Matrix::ElementAt(int i) {
  int cols = rep_->Cols();
  if (i < 0 || cols <= 0 || i >= ElementCount()) return nullptr;
  return ElementFor(i / cols, i % cols);
}

int QV_Matrix::Dimensions() const {
  if (rep_->first == nullptr) return 0;
  return rep_->second ? 2 : 1;
}

int QV_Matrix::PropertyCount() const { return const_cast<QV_Matrix*>(this)->ElementCount(); }

QV_Containable* QV_Matrix::PropertyAt(int index) const { return const_cast<QV_Matrix*>(this)->ElementAt(index); }

// Finds an element already made, by its index ("Water", "COAL,ELEM1") or by
// its name ("Z(Water)"). A lookup by name never makes an element.
QV_Containable* QV_Matrix::FindProperty(const char* name) const {
  if (name == nullptr || rep_->first == nullptr) return nullptr;
  std::string text(name);
  std::size_t open = text.find('(');
  if (open != std::string::npos) {
    std::size_t close = text.rfind(')');
    if (close == std::string::npos || close < open) return nullptr;
    text = text.substr(open + 1, close - open - 1);
  }
  std::string a = text;
  std::string b;
  if (rep_->second != nullptr) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos) return nullptr;
    a = text.substr(0, comma);
    b = text.substr(comma + 1);
  }
  int row = rep_->first->v().IndexOf(a.c_str());
  int col = rep_->second ? rep_->second->v().IndexOf(b.c_str()) : 0;
  if (row < 0 || col < 0) return nullptr;
  auto it = rep_->elements.find(FoldedKey(rep_->Key(row, col)));
  return it == rep_->elements.end() ? nullptr : it->second.element;
}

int QV_Matrix::PortCount(bool) {
  int ports = 0;
  int n = ElementCount();
  for (int i = 0; i < n; ++i) {
    QV_Type* element = ElementAt(i);
    if (element != nullptr && element->IsAPort()) ++ports;
  }
  return ports;
}

QV_Type* QV_Matrix::GetPort(int& index, bool) {
  if (index < 0) return nullptr;
  int seen = 0;
  int n = ElementCount();
  for (int i = 0; i < n; ++i) {
    QV_Type* element = ElementAt(i);
    if (element == nullptr || !element->IsAPort()) continue;
    if (seen++ == index) return element;
  }
  return nullptr;
}

void QV_Matrix::SetDirection(QV_Direction direction) {
  QV_Type::SetDirection(direction);
  rep_->directionSet = true;
  for (QV_Type* element : rep_->created) element->SetDirection(direction);
}

void QV_Matrix::HostPortType(int type) {
  QV_Type::HostPortType(type);
  rep_->exportState = kExportPortType;
  for (QV_Type* element : rep_->created) element->HostPortType(type);
}

void QV_Matrix::UnsetIsToBeExported() {
  QV_Type::UnsetIsToBeExported();
  rep_->exportState = kExportUnset;
  for (QV_Type* element : rep_->created) element->UnsetIsToBeExported();
}

void QV_Matrix::SetIndexSets(QV_Set* first, QV_Set* second) {
  second = first ? second : nullptr;
  // A walk meets the elements of the sets' members, in their order: other
  // sets with the same members (a set given for none, both empty) change
  // nothing it sees. A change of a set's members moves the stamp through the
  // set's own value.
  if (orvexp_detail::watching && (first != rep_->first || second != rep_->second) &&
      !SameKeys(rep_->first, rep_->second, first, second))
    orvexp_detail::MovedForGood();
  // The same sets again (a model sets its dimensions at every round of a
  // settling) keep the position table: it stands while their stamps do, and
  // finding every element again by its key would cost a hash lookup each.
  if (first == rep_->first && second == rep_->second) return;
  rep_->first = first;
  rep_->second = second;
  // The position table is made again for the new sets (no set's stamp is
  // 0), so a table that matches the first set's stamp while there is no
  // second set was made without one.
  rep_->firstStamp = 0;
  rep_->secondStamp = 0;
}

QV_Type* QV_Matrix::FindElement(const JTValue& index1, const JTValue* index2) {
  if (rep_->first == nullptr) return nullptr;
  if ((index2 != nullptr) != (rep_->second != nullptr)) return nullptr;
  int row = IndexIn(rep_->first->v(), index1);
  if (row < 0) return nullptr;
  int col = 0;
  if (index2 != nullptr) {
    col = IndexIn(rep_->second->v(), *index2);
    if (col < 0) return nullptr;
  }
  return ElementFor(row, col);
}

namespace {
// The position of `member` in `set`, trying the member after `hint` and
// `hint` itself before the set's index.
int PositionOf(const QV_SetValue& set, const char* member, int hint) {
  const int n = set.SetSize();
  if (set.IsStringSet() && member != nullptr) {
    if (hint + 1 < n && hint + 1 >= 0 && orvexp_detail::SameMember(set.String(hint + 1), member)) return hint + 1;
    if (hint >= 0 && hint < n && orvexp_detail::SameMember(set.String(hint), member)) return hint;
  }
  return set.IndexOf(member);
}
int PositionOf(const QV_SetValue& set, int member, int hint) {
  const int n = set.SetSize();
  if (!set.IsStringSet()) {
    if (hint + 1 < n && hint + 1 >= 0 && set.Integer(hint + 1) == member) return hint + 1;
    if (hint >= 0 && hint < n && set.Integer(hint) == member) return hint;
  }
  return set.IndexOf(member);
}
}  // namespace

int QV_Matrix::RowOf(const char* member) {
  if (rep_->first == nullptr) return -1;
  const int row = PositionOf(rep_->first->v(), member, rep_->lastRow);
  if (row >= 0) rep_->lastRow = row;
  return row;
}
int QV_Matrix::RowOf(int member) {
  if (rep_->first == nullptr) return -1;
  const int row = PositionOf(rep_->first->v(), member, rep_->lastRow);
  if (row >= 0) rep_->lastRow = row;
  return row;
}
int QV_Matrix::ColOf(const char* member) { return rep_->second ? rep_->second->v().IndexOf(member) : -1; }
int QV_Matrix::ColOf(int member) { return rep_->second ? rep_->second->v().IndexOf(member) : -1; }

QV_Type* QV_Matrix::ElementAtPosition(int row, int col) {
  if (row < 0 || col < 0 || rep_->first == nullptr) return nullptr;
  if (rep_->second == nullptr && col != 0) return nullptr;
  // Each set read once: a component list's members are checked against the
  // host's list at every reading.
  const QV_SetValue& rows = rep_->first->v();
  const QV_SetValue* cols = rep_->second ? &rep_->second->v() : nullptr;
  if (row >= rows.SetSize() || col >= (cols ? cols->SetSize() : 1)) return nullptr;
  return ElementIn(rows, cols, row, col);
}

QV_Type* QV_Matrix::ElementOfRow(const char* member) {
  Rep& rep = *rep_;
  const QV_Set* set = rep.first;
  if (set == nullptr || rep.second != nullptr) return nullptr;
  // A loop over the array's own set: the member after the last one found
  // (the first after the last), asked with the set's own text, its element
  // in the table. The set is read as v() reads it, in place: a component
  // list's members only while they are in line with the host's list.
  const bool inLine =
      !set->listProperty_ || static_cast<const QV_COMPONENTLISTNAME*>(set)->refreshedAt_ == orvexp_detail::ListLinks();
  const QV_SetValue& rows = inLine ? set->value_ : set->v();
  std::size_t next = static_cast<std::size_t>(rep.lastRow + 1);
  if (next >= rep.rowTexts.size()) next = 0;
  if (member != nullptr && next < rep.rowTexts.size() && rep.rowTexts[next] == member &&
      rows.stamp_ == rep.firstStamp && rep.byPosition[next] != nullptr) {
    rep.lastRow = static_cast<int>(next);
    return rep.byPosition[next];
  }
  return SearchedElementOfRow(member, rows);
}

QV_Type* QV_Matrix::SearchedElementOfRow(const char* member, const QV_SetValue& rows) {
  // The lookup of every pass: the member near the last one, its element
  // already in the table.
  const std::vector<QV_Type*>& positions = rep_->Positions(rows, nullptr);
  int row = -1;
  if (member != nullptr) {
    row = rep_->RowNearLast(member);
    if (row < 0) row = rep_->RowByAddress(member);
  }
  if (row >= 0) {
    rep_->lastRow = row;
    QV_Type* known = positions[static_cast<std::size_t>(row)];
    if (known != nullptr) return known;
  } else {
    row = PositionOf(rows, member, rep_->lastRow);
    if (row < 0) return nullptr;
    rep_->lastRow = row;
    if (member != nullptr) rep_->RememberAddress(member, row);
  }
  return ElementIn(rows, nullptr, row, 0);
}
QV_Type* QV_Matrix::ElementOfRow(int member) {
  if (rep_->first == nullptr || rep_->second != nullptr) return nullptr;
  const QV_SetValue& rows = rep_->first->v();
  const int row = PositionOf(rows, member, rep_->lastRow);
  if (row < 0) return nullptr;
  rep_->lastRow = row;
  return ElementIn(rows, nullptr, row, 0);
}

namespace {
std::string ElementName(const char* array, const std::pair<std::string, std::string>& key, bool twoIndices) {
  std::string name(array);
  name += '(';
  name += key.first;
  if (twoIndices) {
    name += ',';
    name += key.second;
  }
  name += ')';
  return name;
}
}  // namespace

QV_Type* QV_Matrix::ElementFor(int row, int col) {
  return ElementIn(rep_->first->v(), rep_->second ? &rep_->second->v() : nullptr, row, col);
}

QV_Type* QV_Matrix::ElementIn(const QV_SetValue& rows, const QV_SetValue* cols, int row, int col) {
  std::vector<QV_Type*>& positions = rep_->Positions(rows, cols);
  const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols ? cols->SetSize() : 1) +
                         static_cast<std::size_t>(col);
  if (at < positions.size() && positions[at] != nullptr) return positions[at];
  const unsigned long long a = rep_->firstStamp, b = rep_->secondStamp;
  QV_Type* element = KeyedElement(row, col);
  // Making the element may have read the sets again; the table is filled
  // only while it still stands for them.
  rep_->Positions(rep_->first->v(), rep_->second ? &rep_->second->v() : nullptr);
  if (rep_->firstStamp == a && rep_->secondStamp == b && at < positions.size()) positions[at] = element;
  return element;
}

QV_Type* QV_Matrix::KeyedElement(int row, int col) {
  auto key = rep_->Key(row, col);
  std::string folded = FoldedKey(key);
  auto it = rep_->elements.find(folded);
  if (it != rep_->elements.end()) return it->second.element;
  QV_Type* element = NewElement();
  if (element == nullptr) return nullptr;
  element->SetOwnerAndName(this, ElementName(Name(), key, rep_->second != nullptr).c_str());
  if (rep_->directionSet) element->SetDirection(Direction());
  if (rep_->exportState == kExportPortType)
    element->HostPortType(QV_Type::HostPortType());
  else if (rep_->exportState == kExportUnset)
    element->UnsetIsToBeExported();
  rep_->elements.emplace(std::move(folded), Rep::Entry{key, element});
  rep_->created.push_back(element);
  rep_->leavesOnly = rep_->leavesOnly && orvexp_detail::IsLeaf(*element);
  return element;
}

void QV_Matrix::RenameElements() {
  for (auto& entry : rep_->elements)
    entry.second.element->SetOwnerAndName(this, ElementName(Name(), entry.second.key, rep_->second != nullptr).c_str());
}

// ---------------------------------------------------------------- one-index bases

QV_BASE_S::QV_BASE_S() = default;

void QV_BASE_S::SetDim(QV_Set& set) { SetIndexSets(&set, nullptr); }

QV_Type* QV_BASE_S::Find(const char* index) { return ElementOfRow(index); }

QV_BASE_I::QV_BASE_I() = default;

void QV_BASE_I::SetDim(QV_Set& set) { SetIndexSets(&set, nullptr); }

QV_Type* QV_BASE_I::Find(int index) { return ElementOfRow(index); }
