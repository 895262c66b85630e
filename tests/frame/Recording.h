// A message sink and an options handler that remember what reached them.
#pragma once

#include <string>
#include <vector>

#include "frame/Init.h"

class RecordingSink final : public MessageSink {
 public:
  int WriteLine(const char* line) override {
    lines.emplace_back(line);
    return 0;
  }
  int EndMessage(int severity) override {
    severities.push_back(severity);
    return end_result;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& line : lines) all += line;
    return all;
  }

  std::vector<std::string> lines;
  std::vector<int> severities;
  int end_result = 77;
};

class RecordingHandler final : public OptionsHandler {
 public:
  explicit RecordingHandler(int answer) : answer_(answer) {}
  int Request(int code, int* answer, int* pair, char** text) override {
    ++calls;
    last_code = code;
    last_answer = answer;
    last_pair = pair;
    last_text = text;
    return answer_;
  }

  int calls = 0;
  int last_code = 0;
  int* last_answer = nullptr;
  int* last_pair = nullptr;
  char** last_text = nullptr;

 private:
  int answer_;
};

// Back to the state at load: no sink, no handler, no service, a zero record.
inline void ResetFrame() {
  DLLInitializationData clear = {1, nullptr, nullptr, nullptr};
  ZDInitialize(&clear);
  *GetDLLInitializationData() = DLLInitializationData{0, nullptr, nullptr, nullptr};
}
