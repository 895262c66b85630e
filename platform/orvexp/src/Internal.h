// Storage shared by the sources of orvexp; never seen by a model library.
#pragma once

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

// Case-insensitive text equality (null reads as "").
bool SameText(const char* a, const char* b);

// Changes whenever what a component list property resolves to, or the
// members of that list, may change: an owner or name set, a list name set, a
// host list added, changed or made the default, the host reset. A property
// keeps the list it found while this stays the same (never 0).
extern unsigned long listLinks;  // read through ListLinks()
inline unsigned long ListLinks() { return listLinks; }
void ListLinksChanged();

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
  // Any change but an append: the derived data is made again when needed.
  void Changed() {
    intTextsValid = false;
    index.reset();
  }
};
