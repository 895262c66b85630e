// A scratch folder of a test's own under the temporary directory, made empty
// and removed after the test: files and links to lay out a case beside.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/Harness.h"

namespace qvtest {

struct ScratchTree {
  // `prefix` and this process's tag name it, so parallel runs keep apart.
  explicit ScratchTree(const std::string& prefix)
      : root(std::filesystem::temp_directory_path() / (prefix + qvtest::ProcessTag())) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    root = std::filesystem::canonical(root);  // as a case's directory is found
  }
  ~ScratchTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << text;
  }
  // False where links cannot be made (Windows without the right).
  bool Link(const std::string& name, const std::string& target) const {
    std::error_code failed;
    std::filesystem::create_directories((root / name).parent_path(), failed);
    std::filesystem::create_symlink(target, root / name, failed);
    return !failed;
  }
  std::string Path(const std::string& name) const { return (root / name).lexically_normal().string(); }

  std::filesystem::path root;
};

}  // namespace qvtest
