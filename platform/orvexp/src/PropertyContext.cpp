#include "orvexp/PropertyContext.h"

#include <string>
#include <utility>
#include <vector>

#include "orvexp/Host.h"
#include "qvcompat/Platform.h"

namespace {

struct Frame {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::vector<std::string>>> options;
};

std::vector<Frame>& Stack() {
  static std::vector<Frame> stack;
  return stack;
}

const std::vector<std::string>* FindOption(const char* option) {
  if (Stack().empty() || option == nullptr) return nullptr;
  for (auto& entry : Stack().back().options)
    if (qvcompat::StrICmp(entry.first.c_str(), option) == 0) return &entry.second;
  return nullptr;
}

}  // namespace

extern "C" {

int QV_PropertyComponentCount() { return Stack().empty() ? 0 : static_cast<int>(Stack().back().names.size()); }

const char* QV_PropertyComponentName(int i) {
  if (Stack().empty() || i < 0 || i >= static_cast<int>(Stack().back().names.size())) return nullptr;
  return Stack().back().names[static_cast<std::size_t>(i)].c_str();
}

int QV_PropertyOptionSize(const char* option) {
  const auto* members = FindOption(option);
  return members ? static_cast<int>(members->size()) : 0;
}

const char* QV_PropertyOptionMember(const char* option, int i) {
  const auto* members = FindOption(option);
  if (!members || i < 0 || i >= static_cast<int>(members->size())) return nullptr;
  return (*members)[static_cast<std::size_t>(i)].c_str();
}

void QV_PropertyReport(const char* text) {
  if (text != nullptr) QV_Host::Instance().Message("%s", text);
}

void QV_PropertyContextPush(int count, const char* const* names) {
  Frame frame;
  for (int i = 0; i < count; ++i) frame.names.emplace_back(names[i] ? names[i] : "");
  Stack().push_back(std::move(frame));
}

void QV_PropertyContextSetOption(const char* option, int count, const char* const* members) {
  if (Stack().empty() || option == nullptr) return;
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.emplace_back(members[i] ? members[i] : "");
  for (auto& entry : Stack().back().options)
    if (qvcompat::StrICmp(entry.first.c_str(), option) == 0) {
      entry.second = std::move(values);
      return;
    }
  Stack().back().options.emplace_back(option, std::move(values));
}

void QV_PropertyContextPop() {
  if (!Stack().empty()) Stack().pop_back();
}

}  // extern "C"
