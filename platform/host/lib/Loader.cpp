#include "qvhost/Loader.h"

#include <string>

#include "qvcompat/Platform.h"

namespace qvhost {

struct Loader::Rep {
  void* handle = nullptr;
  std::string path;
  std::string error;
};

Loader::Loader() : rep_(new Rep) {}

Loader::~Loader() {
  qvcompat::CloseLibrary(rep_->handle);
  delete rep_;
}

bool Loader::Open(const char* path) {
  qvcompat::CloseLibrary(rep_->handle);
  rep_->handle = nullptr;
  rep_->path = path != nullptr ? path : "";
  rep_->error.clear();
  if (rep_->path.empty()) {
    rep_->error = "no library path given";
    return false;
  }
  rep_->handle = qvcompat::OpenLibrary(rep_->path.c_str());
  if (rep_->handle == nullptr) {
    rep_->error = qvcompat::LastError();
    return false;
  }
  return true;
}

bool Loader::IsOpen() const { return rep_->handle != nullptr; }
const char* Loader::Path() const { return rep_->path.c_str(); }
const char* Loader::Error() const { return rep_->error.c_str(); }

void* Loader::Find(const char* name) {
  if (rep_->handle == nullptr) {
    rep_->error = "no library is open";
    return nullptr;
  }
  void* address = qvcompat::FindSymbol(rep_->handle, name);
  if (address == nullptr) rep_->error = std::string("no export ") + name + " in " + rep_->path;
  return address;
}

const char* Loader::DefaultLibraryPath() {
  static std::string path;
  path = std::string(ProgramDirectory()) + "qvmodels" + qvcompat::ModuleSuffix();
  return path.c_str();
}

const char* Loader::ProgramDirectory() {
  static std::string directory;
  directory = qvcompat::ModuleDirectory(reinterpret_cast<const void*>(&Loader::ProgramDirectory));
  return directory.c_str();
}

}  // namespace qvhost
