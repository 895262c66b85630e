// Reading a case: its file, checked before it is parsed and built as it is
// parsed; the file of its structures, which stays below the case's
// directory; and that directory.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CaseSetUp.h"
#include "CaseText.h"
#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"

namespace qvhost {

using casetext::Fail;
using casetext::Folded;
using namespace casesetup;

namespace {

// Case files are read whole up to this size; nesting past this depth is no
// case's.
const std::size_t kLargestCaseFile = std::size_t(32) << 20;
const std::size_t kDeepestNesting = 64;
// The most objects and lists a case file holds: a case whose sizes the
// limits accept holds a few tens of thousands.
const std::size_t kMostContainers = 1000000;
// The longest file name a structures section may give, and the longest
// part of it between separators.
const std::size_t kLongestPath = 4096;
const std::size_t kLongestPathPart = 255;

// A text as a message shows it: a NUL as \0.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

struct TextPosition {
  std::size_t line = 1, column = 1;
};

TextPosition PositionOf(const std::string& text, std::size_t at) {
  TextPosition p;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// Before parsing: objects and lists nested deeper than any case needs (the
// parser's values are destroyed and copied recursively), more of them than
// any case holds (each costs some 50 bytes of the document or more, past 20
// times its text), and numbers past the range of a double, each by line and
// column.
void ScanText(const std::string& path, const std::string& text) {
  std::size_t depth = 0, containers = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    auto at = [&](std::size_t where) {
      const TextPosition p = PositionOf(text, where);
      return "case: " + path + ": line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": ";
    };
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kDeepestNesting)
        throw HostError(at(i) + "objects and lists nest more than " + std::to_string(kDeepestNesting) + " levels deep");
      if (++containers > kMostContainers)
        throw HostError(at(i) + "the file holds more than " + std::to_string(kMostContainers) +
                        " objects and lists, more than any case needs");
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) != nullptr && text[end] != '\0') ++end;
      const std::string number = text.substr(i, end - i);
      if (!std::isfinite(std::strtod(number.c_str(), nullptr)))
        throw HostError(at(i) + "the number " + number + " is out of range");
      i = end - 1;
    }
  }
}

// Builds the document from the parser's events, refusing a key given twice
// in one object and a key or a text holding a NUL (the host's names end at
// one). Each value is placed as it comes, so that reading costs about the
// size of the text (the parser's callback form searched an object's members
// at the end of each member object).
class CaseBuilder {
 public:
  CaseBuilder(std::string path, const std::string& text) : path_(std::move(path)), text_(text) {}
  json Take() { return std::move(root_); }

  bool null() { return Place(json()); }
  bool boolean(bool value) { return Place(value); }
  bool number_integer(json::number_integer_t value) { return Place(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Place(value); }
  bool number_float(json::number_float_t value, const json::string_t&) { return Place(value); }
  bool string(json::string_t& value) {
    if (value.find('\0') != std::string::npos) Refuse("the text holds a NUL character");
    return Place(std::move(value));
  }
  bool binary(json::binary_t&) { return Place(json()); }
  bool start_object(std::size_t) {
    Open(json::object());
    return true;
  }
  bool start_array(std::size_t) {
    Open(json::array());
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool end_array() { return end_object(); }
  bool key(json::string_t& key) {
    Frame& frame = open_.back();
    frame.key = std::move(key);
    if (frame.key.find('\0') != std::string::npos) Refuse("a key holds a NUL character");
    // The member is made here, its value placed when it comes: one search
    // of the object per key.
    auto made = frame.value->get_ref<json::object_t&>().emplace(frame.key, nullptr);
    if (!made.second) Refuse("the key is given twice");
    frame.member = &made.first->second;
    return true;
  }
  [[noreturn]] bool parse_error(std::size_t byte, const std::string&, const std::exception& error) {
    // The parser counts bytes; a person counts lines and columns.
    const TextPosition position = PositionOf(text_, std::min<std::size_t>(byte > 0 ? byte - 1 : 0, text_.size()));
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ...": keep the reason.
    const std::size_t reason = what.find(": ");
    if (reason != std::string::npos) what = what.substr(reason + 2);
    throw HostError("case: " + path_ + " is not valid JSON: line " + std::to_string(position.line) + ", column " +
                    std::to_string(position.column) + ": " + what);
  }

 private:
  struct Frame {
    json* value;
    std::string key;         // an object's current key
    json* member = nullptr;  // and its member
  };
  // The new value's place: the root, the end of the open list or the open
  // object's current key.
  json& Slot(json&& value) {
    if (open_.empty()) return root_ = std::move(value);
    Frame& frame = open_.back();
    if (frame.value->is_array()) {
      frame.value->push_back(std::move(value));
      return frame.value->back();
    }
    return *frame.member = std::move(value);
  }
  bool Place(json&& value) {
    Slot(std::move(value));
    return true;
  }
  void Open(json&& value) { open_.push_back({&Slot(std::move(value)), {}, nullptr}); }
  [[noreturn]] void Refuse(const std::string& what) const {
    std::string place;
    for (const Frame& frame : open_)
      if (frame.value->is_object()) place += (place.empty() ? "" : ".") + Printable(frame.key);
    throw HostError("case: " + path_ + ": " + (place.empty() ? "" : place + ": ") + what);
  }

  std::string path_;
  const std::string& text_;
  json root_;
  std::vector<Frame> open_;
};

// A case file near the name given: one that differs only in letter case
// (file names are compared as written), else those whose name before its
// extension is the one given but for letter case ("flash" or "flash.jsn" of
// flash.json, beside flush.json), else those whose name before its
// extension is near the one given ("GOOD.JSON" is not near "loop.json").
std::string NearFile(const std::string& given, const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (Folded(file) == Folded(given))
      return "; did you mean " + file + "? (file names are compared in their letter case)";
  auto stem = [](const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  };
  std::vector<std::string> stems;
  for (const std::string& file : files) stems.push_back(stem(file));
  std::vector<std::string> near;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (Folded(stems[i]) == Folded(stem(given))) near.push_back(files[i]);
  if (near.empty())
    for (const std::string& name : NearNames(stem(given), stems))
      for (std::size_t i = 0; i < files.size(); ++i)
        if (stems[i] == name && std::find(near.begin(), near.end(), files[i]) == near.end()) near.push_back(files[i]);
  if (near.empty()) return "";
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < near.size(); ++i) text += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
  return text + "?";
}

// Why the structures file `name` below `directory` is no regular file, as
// the case file's own read says it (a loop of links, a FIFO, a directory),
// naming the directory searched: through a link to the case, that of the
// file the link names. A link to nothing names what it points at.
std::string NotAFile(const std::string& directory, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code failed;
  fs::path where = directory.empty() ? fs::current_path(failed) : fs::path(directory);
  const std::string path = (where / fs::path(name)).lexically_normal().string();
  const fs::file_status link = fs::symlink_status(path, failed);
  if (!failed && fs::is_symlink(link)) {
    const fs::file_status target = fs::status(path, failed);
    if (failed == std::errc::no_such_file_or_directory || (!failed && !fs::exists(target))) {
      std::error_code unread;
      const fs::path points = fs::read_symlink(path, unread);
      return path + " is a link to " + (unread ? std::string("a file") : points.string()) + ", which does not exist";
    }
  }
  std::string text, error;
  if (qvcompat::ReadRegularFile(path.c_str(), kLargestCaseFile, &text, &error)) return path + " changed while read";
  return error;
}

// The "structures" section: an object, or the name of a file beside the case
// that holds one. The name stays below the case's directory: no absolute
// path, no "..", a regular file.
// A structures object that is one structure ({"class": ...}) in place of
// structures keyed by their names.
void CheckNotOneStructure(const json& structures, const std::string& place) {
  auto cls = structures.find("class");
  if (cls == structures.end() || !cls->is_string()) return;
  const std::string& name = cls->get_ref<const std::string&>();
  // The reaction models look for their configuration as IRXNCFG.
  const bool reaction = Folded(name) == "korrxncfg";
  Fail(place, "holds one structure (of class " + name +
                  ") where structures keyed by their names are wanted: give it under the name the models look for, "
                  "as {\"" +
                  (reaction ? "IRXNCFG" : "NAME") + "\": {\"class\": \"" + name + "\", ...}}");
}

}  // namespace

json ReadCase(const std::string& path) {
  std::string text, error;
  if (!qvcompat::ReadRegularFile(path.c_str(), kLargestCaseFile, &text, &error)) {
    // A file name mistyped: the case files near it in its directory.
    std::vector<std::string> files;
    std::error_code failed;
    const std::filesystem::path given(path);
    const std::filesystem::path directory = given.has_parent_path() ? given.parent_path() : ".";
    if (!std::filesystem::exists(given, failed))
      for (std::filesystem::directory_iterator it(directory, failed), end; !failed && it != end; it.increment(failed))
        if (it->path().extension() == ".json") files.push_back(it->path().filename().string());
    std::sort(files.begin(), files.end());
    throw HostError("case: " + error + NearFile(given.filename().string(), files));
  }
  ScanText(path, text);
  CaseBuilder builder(path, text);
  json::sax_parse(text, &builder);
  return builder.Take();
}

std::string CaseDirectoryOf(const std::string& casePath) {
  const std::size_t slash = casePath.find_last_of("/\\");
  const std::string given = slash == std::string::npos ? std::string() : casePath.substr(0, slash == 0 ? 1 : slash);
  // A case run through a link takes its structures from beside the file the
  // link names; where that cannot be found, from beside the name given.
  try {
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(casePath), failed);
    if (failed || !real.has_parent_path()) return given;
    return real.parent_path().string();
  } catch (const std::exception&) {
    return given;
  }
}

namespace casesetup {

const json* StructuresOf(const json& document, const std::string& caseDirectory, json* file) {
  auto found = document.find("structures");
  if (found == document.end()) return nullptr;
  if (found->is_object()) {
    CheckNotOneStructure(*found, "structures");
    return &*found;
  }
  if (!found->is_string()) Fail("structures", "needs an object, or the name of a file beside the case");
  const std::string& name = found->get_ref<const std::string&>();
  // Longer than a path or a name of a component may be (Linux's limits;
  // other systems refuse at their own): refused before any work on it, and
  // not quoted whole.
  std::size_t longestPart = 0;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    longestPart = std::max(longestPart, end - start);
    start = end + 1;
  }
  if (name.size() > kLongestPath || longestPart > kLongestPathPart)
    Fail("structures (" + name.substr(0, 40) + "...)",
         "the file name is " + std::to_string(name.size()) + " characters long" +
             (name.size() > kLongestPath ? ", past the " + std::to_string(kLongestPath) + " a path may have"
                                         : ", with a part past the " + std::to_string(kLongestPathPart) +
                                               " characters a file or directory name may have") +
             ": give the name of a file beside the case");
  const std::string place = "structures (" + name + ")";
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
    Fail(place, "needs a file name relative to the case's directory");
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
      Fail(place, "may not leave the case's directory");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Every link of every component resolved, and the file it ends at still
  // below the case's directory.
  const std::string given = caseDirectory.empty() ? name : caseDirectory + "/" + name;
  if (!qvcompat::IsRegularFile(given.c_str()))
    Fail(place, "is not a file beside the case: " + NotAFile(caseDirectory, name));
  std::string path, error;
  if (!qvcompat::ResolveBelow(caseDirectory, name, &path, &error)) Fail(place, error);
  *file = ReadCase(path);
  if (!file->is_object()) Fail(place, "needs an object of structures");
  // A case's own keys, whose values are no structures: the file is a case.
  for (const char* key : {"model", "structures", "components"}) {
    auto at = file->find(key);
    if (at != file->end() && !(at->is_object() && at->contains("class")))
      Fail(place, std::string("looks like a whole case file (it gives \"") + key +
                      "\"), not an object of structures: give a file that holds only the structures, each a name " +
                      "with its \"class\", as the case's \"structures\" object does");
  }
  CheckNotOneStructure(*file, place);
  return file;
}

}  // namespace casesetup

}  // namespace qvhost
