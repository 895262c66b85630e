// Opens the model library by path and finds its exports by name.
#pragma once

#include <string>
#include <vector>

namespace qvhost {

// Every NAME a library file exports with all three of NAMEFactory,
// NAMEPropertyInfo and _JacDataNAME, read from the file's export table,
// sorted. False, with `error` set, when the file fails the check a library
// passes before it is loaded (one cut short), the table cannot be read, or
// the library is not a model library (no ZDInitialize).
bool ExportedModels(const char* path, std::vector<std::string>* models, std::string* error);

class Loader {
 public:
  Loader();
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // False when the library cannot be opened; Error() then says why. A bare
  // name is a file in the working directory (never a search of the
  // system's libraries), checked as every library file is.
  bool Open(const char* path);
  bool IsOpen() const;
  const char* Path() const;
  const char* Error() const;

  // The address of an export, or null (Error() then names it).
  void* Find(const char* name);
  template <class F>
  F FindAs(const char* name) {
    return reinterpret_cast<F>(Find(name));
  }

  // The model library beside the running program (qvmodels.so, qvmodels.dll).
  static const char* DefaultLibraryPath();
  // The directory of the running program, with a trailing separator.
  static const char* ProgramDirectory();

 private:
  struct Rep;
  Rep* rep_;
};

}  // namespace qvhost
