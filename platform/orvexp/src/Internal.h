// Storage shared by the sources of orvexp; never seen by a model library.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvexp/Containable.h"
#include "orvexp/Value.h"

namespace orvexp_detail {

// A copy of `text` on orvexp's heap (null reads as ""); free with FreeText.
char* DupText(const char* text);
void FreeText(char* text);

// Whole-text parse of a decimal integer; false when `text` is not one.
bool ParseInt(const char* text, int* out);

// Changes whenever what a component list property resolves to, or the
// members of that list, may change: an owner or name set, a list name set, a
// host list added, changed or made the default, the host reset. A property
// keeps the list it found while this stays the same (never 0).
extern unsigned long listLinks;  // read through ListLinks()
inline unsigned long ListLinks() { return listLinks; }
void ListLinksChanged();

// The host's settling reads this instead of writing the trees out at every
// round. While it watches, the stamp is a digest of what a walk of the trees
// reads: every object's name and owner, every property's value (a number by
// its bits, a text as spelled, a set's members in order), every container's
// properties, every array's index sets and every holder's link, each term
// hashed with the object's address and XORed in when the object is made and
// out when it goes, and out and in again at every write. A value written
// again with what it holds, or changed and changed back within a round (a
// default, then the statement that overrides it), or an object made and
// dropped within it, leaves the stamp as it was; any other change moves it
// (but for a 64-bit collision). What is never undone (a structure added, the
// scope changed) moves it for good. Models never read it.
extern QV_DECL_HIDDEN bool watching;
extern QV_DECL_HIDDEN unsigned long long treeStamp;
// What SetCurrentValue's write in place tests a value's next stamp with: the
// block's bits while the host does not watch (the block's end goes the
// general way), 0 while it does, so that every write then goes the general
// way, which keeps the stamp, at no cost to the write in place.
extern QV_DECL_HIDDEN unsigned inPlaceStamps;
inline void Toggle(unsigned long long term) { treeStamp ^= term; }
void MovedForGood();
unsigned long long Mixed(unsigned long long a, unsigned long long b);
inline unsigned long long Address(const void* object) {
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object));
}
// A real's term, as ValueTerm gives it for a value holding `x`.
inline unsigned long long RealTerm(const void* object, double x) {
  unsigned long long bits;
  std::memcpy(&bits, &x, sizeof bits);
  return Mixed(Address(object) ^ 0x5245414cULL, bits);
}
unsigned long long ValueTerm(const void* object, const JTValue& value);
// The content a property of `kind` holds before anything is written to it.
void InitialContent(unsigned short kind, JTValue& value);
// A variable's attribute is in the stamp by how its value differs from the
// content a property starts with (VarParam.cpp), under the attribute's
// StampKey: a type's defaults count the same before the attribute is made.
unsigned long long AttributeTerm(const void* object, unsigned short kind, const JTValue& value);
unsigned long long NameTerm(const void* object, const void* owner, const char* name);
// An object met through another owner or under another name, in the stamp.
inline void Renamed(const void* object, const void* owner, const char* name, const void* newOwner,
                    const char* newName) {
  if (watching) Toggle(NameTerm(object, owner, name) ^ NameTerm(object, newOwner, newName));
}
inline unsigned long long LinkTerm(const void* object, const void* first, const void* second) {
  return Mixed(Mixed(Address(object) ^ 0x4c494e4bULL, Address(first)), Address(second));
}

// SameText for two non-null texts, inline for the lookups of every pass:
// set members compare as SameText compares, folding ASCII letters only.
inline bool SameMember(const char* a, const char* b) {
  // A pass over an array's own index set hands back the set's own texts.
  if (a == b) return true;
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x != y) {
      const unsigned char fx = (x >= 'A' && x <= 'Z') ? static_cast<unsigned char>(x + 32) : x;
      const unsigned char fy = (y >= 'A' && y <= 'Z') ? static_cast<unsigned char>(y + 32) : y;
      if (fx != fy) return false;
    } else if (x == 0) {
      return true;
    }
  }
}

// Neither a reference, an array nor a model: nothing of the trees hangs
// below it (QV_Container::PropertyIsLeaf, QV_Matrix::ElementsAreLeaves).
inline bool IsLeaf(const QV_Containable& object) {
  return !object.IsReference() && !object.IsAnArray() && !object.IsModel();
}

// The routine library of that plain name from the routine directory, loaded
// once and kept for the life of the process; null with `why` (and the
// system's `detail`) where it cannot be loaded.
void* RoutineLibrary(const char* library, const char** why, std::string* detail);

// A text as SameMember folds it (ASCII letters to lower case): the key of a
// hashed look-up that finds what SameText would.
inline std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return text;
}

// Case-insensitive text equality (null reads as ""), as SameMember folds:
// inline, since every lookup of a property by name compares through it.
inline bool SameText(const char* a, const char* b) { return SameMember(a ? a : "", b ? b : ""); }

}  // namespace orvexp_detail

// What a value holds beyond its kind and number (which JTValue keeps in
// place): a text, a set's members and what is derived from them. `kind`
// follows the value's kind at every change; the set helpers read it here.
struct JTValue::Rep {
  std::string text;
  unsigned short kind = QV_VT_NONE;
  std::vector<std::string> texts;  // members of a set of texts
  std::vector<int> ints;           // members of a set of integers
  // Decimal renderings of `ints`, made when a member is read as text.
  mutable std::vector<std::string> intTexts;
  mutable bool intTextsValid = false;
  mutable std::string rendering;
  // Positions of the members, made at the first lookup in a set of more than
  // a few and kept up as members are appended, so that building and searching
  // a set of n members costs about n: texts by their lower-case form,
  // integers (and texts that are integers) by value, the first one kept.
  // Most values are never searched: a copy starts without one. The texts are
  // found by a hash of their lower-case form in an open table of positions
  // (position + 1, 0 for a free slot), so that a lookup folds and allocates
  // nothing.
  struct Index {
    std::vector<int> texts;  // a power of two long
    int textCount = 0;
    std::unordered_map<int, int> ints;
  };
  mutable std::unique_ptr<Index> index;

  // Stamps never repeat, so that two readings of the same stamp saw the
  // same content (see JTValue::ContentStamp). A value takes a block of its
  // own from one counter when it is made and counts through it at every
  // change, taking a new block at the block's end: a write (a forward
  // difference makes two per step) then costs no locked operation, and two
  // values never share a stamp.
  static constexpr int kStampBits = 20;
  static unsigned long long NewStamp();
  static unsigned long long NextStamp(unsigned long long stamp) {
    const unsigned long long next = stamp + 1;
    return (next & ((1ULL << kStampBits) - 1)) != 0 ? next : NewStamp();
  }

  Rep() = default;
  Rep(const Rep& other) : text(other.text), kind(other.kind), texts(other.texts), ints(other.ints) {}
  Rep& operator=(const Rep& other) {
    if (this != &other) {
      kind = other.kind;
      text = other.text;
      texts = other.texts;
      ints = other.ints;
      Changed();
    }
    return *this;
  }

  void Clear();
  bool Empty() const { return text.empty() && texts.empty() && ints.empty(); }
  // Any change but an append: the derived data is made again when needed.
  void Changed() {
    intTextsValid = false;
    index.reset();
  }
};
