// The host's side of the library's initialisation record: a message sink that
// keeps every finished line, and a solver-options handler with a table of
// answers.
#pragma once

#include "orvexp/Initialization.h"

namespace qvhost {

class CollectingSink final : public MessageSink {
 public:
  CollectingSink();
  ~CollectingSink();
  CollectingSink(const CollectingSink&) = delete;
  CollectingSink& operator=(const CollectingSink&) = delete;

  int WriteLine(const char* line) override;
  // Returns the number of lines the message wrote.
  int EndMessage(int severity) override;

  int LineCount() const;
  const char* Line(int i) const;
  int MessageCount() const;
  int MessageSeverity(int i) const;
  // The first line of message i (its lines run to the next one's first).
  int MessageFirstLine(int i) const;
  void Clear();
  // Drops the lines from the lines-th on and the messages from the
  // messages-th on (counts taken between two messages).
  void Rewind(int lines, int messages);

 private:
  struct Rep;
  Rep* rep_;
};

class TableOptionsHandler final : public OptionsHandler {
 public:
  TableOptionsHandler();
  ~TableOptionsHandler();
  TableOptionsHandler(const TableOptionsHandler&) = delete;
  TableOptionsHandler& operator=(const TableOptionsHandler&) = delete;

  // Answers `code` with `answer` from now on.
  void Set(int code, int answer);
  // The table's answer (written to *answer too), or -1 for an unknown code.
  int Request(int code, int* answer, int* pair, char** text) override;
  int RequestCount() const;

 private:
  struct Rep;
  Rep* rep_;
};

}  // namespace qvhost
