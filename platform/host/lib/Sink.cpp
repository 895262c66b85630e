/*
 * Keeps written lines in memory for reading back, and answers option requests from a table filled
 * beforehand. Lines gather until EndMessage closes them into one message, stored as a severity and
 * the index of its first line. An index out of range gets a fallback value, not an error.
 */
#include "qvhost/Sink.h"

#include <map>
#include <string>
#include <vector>

namespace qvhost {

struct CollectingSink::Rep {
  std::vector<std::string> lines;
  std::vector<int> severities;
  std::vector<int> firstLines;
  int lines_in_message = 0;
};

CollectingSink::CollectingSink() : rep_(new Rep) {}
CollectingSink::~CollectingSink() { delete rep_; }

int CollectingSink::WriteLine(const char* line) {
  rep_->lines.emplace_back(line != nullptr ? line : "");
  ++rep_->lines_in_message;
  return 0;
}

int CollectingSink::EndMessage(int severity) {
  rep_->severities.push_back(severity);
  int written = rep_->lines_in_message;
  rep_->firstLines.push_back(LineCount() - written);
  rep_->lines_in_message = 0;
  return written;
}

int CollectingSink::LineCount() const { return static_cast<int>(rep_->lines.size()); }
const char* CollectingSink::Line(int i) const {
  return i >= 0 && i < LineCount() ? rep_->lines[static_cast<std::size_t>(i)].c_str() : nullptr;
}
int CollectingSink::MessageCount() const { return static_cast<int>(rep_->severities.size()); }
int CollectingSink::MessageSeverity(int i) const {
  return i >= 0 && i < MessageCount() ? rep_->severities[static_cast<std::size_t>(i)] : 0;
}
int CollectingSink::MessageFirstLine(int i) const {
  // Past the last message this is the line count, so the next message's first line also ends
  // message i.
  return i >= 0 && i < MessageCount() ? rep_->firstLines[static_cast<std::size_t>(i)] : LineCount();
}
void CollectingSink::Clear() {
  rep_->lines.clear();
  rep_->severities.clear();
  rep_->firstLines.clear();
  rep_->lines_in_message = 0;
}

// Only shortens: a negative or too large count leaves its list as it is. The two cuts are
// independent, so pass counts taken at the same moment.
void CollectingSink::Rewind(int lines, int messages) {
  if (lines >= 0 && lines < LineCount()) rep_->lines.resize(static_cast<std::size_t>(lines));
  if (messages >= 0 && messages < MessageCount()) {
    rep_->severities.resize(static_cast<std::size_t>(messages));
    rep_->firstLines.resize(static_cast<std::size_t>(messages));
  }
  rep_->lines_in_message = 0;
}

struct TableOptionsHandler::Rep {
  std::map<int, int> answers;
  int requests = 0;
};

TableOptionsHandler::TableOptionsHandler() : rep_(new Rep) {}
TableOptionsHandler::~TableOptionsHandler() { delete rep_; }

void TableOptionsHandler::Set(int code, int answer) { rep_->answers[code] = answer; }

// An unknown code is still counted, returns -1 and leaves `*answer` untouched.
int TableOptionsHandler::Request(int code, int* answer, int*, char**) {
  ++rep_->requests;
  auto found = rep_->answers.find(code);
  if (found == rep_->answers.end()) return -1;
  if (answer != nullptr) *answer = found->second;
  return found->second;
}

int TableOptionsHandler::RequestCount() const { return rep_->requests; }

}  // namespace qvhost
