#include "qvhost/Loader.h"

#include <set>
#include <string>

#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"

namespace qvhost {

bool ExportedModels(const char* path, std::vector<std::string>* models, std::string* error) {
  std::vector<std::string> names;
  // The check a library passes before it is loaded comes first, so that a
  // file cut short is refused alike by every command, for the same reason.
  // A file that is not regular is named by the export reader.
  if (path != nullptr && qvcompat::IsRegularFile(path) && !qvcompat::LibraryFileCovered(path, error)) return false;
  if (!qvcompat::ListExports(path, &names, error)) return false;
  const std::set<std::string> exported(names.begin(), names.end());
  // A library without the initialisation entry is no model library, though
  // it may export names of the same shape.
  if (exported.count("ZDInitialize") == 0) {
    *error = std::string(path) + " is not a model library (it does not export ZDInitialize)";
    return false;
  }
  const std::string suffix = "Factory";
  std::set<std::string> found;
  for (const std::string& name : exported) {
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::string base = name.substr(0, name.size() - suffix.size());
    if (exported.count(base + "PropertyInfo") != 0 && exported.count("_JacData" + base) != 0) found.insert(base);
  }
  models->assign(found.begin(), found.end());
  return true;
}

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
  // A bare name is a file in the working directory, as every other path the
  // host takes: given to the loader as it is, it would search the system's
  // libraries (and could load another of that name) and skip the checks a
  // file gets.
  if (rep_->path.find_first_of("/\\:") == std::string::npos) rep_->path = (QV_WINDOWS ? ".\\" : "./") + rep_->path;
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
