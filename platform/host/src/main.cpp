// qvhost: the stand-in host program. It opens the model library by path,
// hands it an initialisation record and reports what it saw as JSON.
//
//   qvhost info [--library PATH] [--record-version N]
//   qvhost demo-message [--library PATH]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Init.h"
#include "qvhost/Loader.h"
#include "qvhost/Output.h"
#include "qvhost/Sink.h"

namespace {

using ZDInitializeFn = int (*)(const DLLInitializationData*);
using GetDataFn = DLLInitializationData* (*)();
using JtPrintFn = int (*)(int, const char*, ...);

const char* const kEntryPoints[] = {"ZDInitialize", "GetDLLInitializationData", "RegisterDummyOptionsHandler",
                                    "JtPrint"};

struct Options {
  std::string command;
  std::string library;
  int record_version = 3;
};

int Usage() {
  std::fputs(
      "usage: qvhost info [--library PATH] [--record-version N]\n"
      "       qvhost demo-message [--library PATH]\n",
      stderr);
  return 2;
}

// False with a message on standard error when the arguments do not parse.
bool ParseArguments(int argc, char** argv, Options* options) {
  if (argc < 2) return false;
  options->command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) {
      options->library = argv[++i];
    } else if (arg == "--record-version" && i + 1 < argc) {
      char* end = nullptr;
      long version = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0') {
        std::fprintf(stderr, "qvhost: --record-version needs a number, not '%s'\n", argv[i]);
        return false;
      }
      options->record_version = static_cast<int>(version);
    } else {
      std::fprintf(stderr, "qvhost: unknown argument '%s'\n", arg.c_str());
      return false;
    }
  }
  if (options->library.empty()) options->library = qvhost::Loader::DefaultLibraryPath();
  return true;
}

// The model library, opened and initialised with the host's sink and handler.
struct Session {
  qvhost::Loader loader;
  qvhost::CollectingSink sink;
  qvhost::TableOptionsHandler handler;
  ZDInitializeFn initialize = nullptr;
  GetDataFn get_data = nullptr;
};

int Open(const Options& options, Session* session) {
  if (!session->loader.Open(options.library.c_str()))
    return qvhost::Fail("cannot load the model library %s: %s", options.library.c_str(),
                        session->loader.Error());
  session->initialize = session->loader.FindAs<ZDInitializeFn>("ZDInitialize");
  if (session->initialize == nullptr)
    return qvhost::Fail("%s has no export ZDInitialize", options.library.c_str());
  session->get_data = session->loader.FindAs<GetDataFn>("GetDLLInitializationData");
  if (session->get_data == nullptr)
    return qvhost::Fail("%s has no export GetDLLInitializationData", options.library.c_str());
  return 0;
}

int Initialize(const Options& options, int version, Session* session) {
  DLLInitializationData record = {version, &session->sink, &session->handler, nullptr};
  if (session->initialize(&record) != 1)
    return qvhost::Fail("%s refused the initialisation record (version %d)", options.library.c_str(), version);
  return 0;
}

int Info(const Options& options) {
  Session session;
  if (int status = Open(options, &session)) return status;

  const DLLInitializationData* copy = session.get_data();
  bool empty_at_load = copy != nullptr && copy->version == 0 && copy->sink == nullptr && copy->handler == nullptr &&
                       copy->service == nullptr;
  if (int status = Initialize(options, options.record_version, &session)) return status;
  copy = session.get_data();

  nlohmann::json entry_points = nlohmann::json::array();
  for (const char* name : kEntryPoints)
    if (session.loader.Find(name) != nullptr) entry_points.push_back(name);

  nlohmann::json document;
  document["library"] = options.library;
  document["record_empty_at_load"] = empty_at_load;
  document["initialized"] = true;
  document["record"] = {
      {"version", copy->version},
      {"sink_is_host", copy->sink == &session.sink},
      {"handler_is_host", copy->handler == &session.handler},
      {"service", copy->service != nullptr},
  };
  document["entry_points"] = entry_points;
  qvhost::PrintJson(document);
  return 0;
}

int DemoMessage(const Options& options) {
  Session session;
  if (int status = Open(options, &session)) return status;
  JtPrintFn print = session.loader.FindAs<JtPrintFn>("JtPrint");
  if (print == nullptr) return qvhost::Fail("%s has no export JtPrint", options.library.c_str());
  if (int status = Initialize(options, 3, &session)) return status;

  // The formatter takes every argument by address.
  const char* model = "FLASH2";
  int equations = 42;
  double residual = 1.25e-9;
  std::vector<int> results;
  results.push_back(print(0, "Model %s: %d equations, residual norm %.3e", model, &equations, &residual));
  results.push_back(print(1, "Check \"FEED STREAM\" settings\\nthen run again (%d%% done)", &equations));

  nlohmann::json lines = nlohmann::json::array();
  for (int i = 0; i < session.sink.LineCount(); ++i) lines.push_back(session.sink.Line(i));
  nlohmann::json severities = nlohmann::json::array();
  for (int i = 0; i < session.sink.MessageCount(); ++i) severities.push_back(session.sink.MessageSeverity(i));

  nlohmann::json document;
  document["library"] = options.library;
  document["lines"] = lines;
  document["severities"] = severities;
  document["results"] = results;
  qvhost::PrintJson(document);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, &options)) return Usage();
  if (options.command == "info") return Info(options);
  if (options.command == "demo-message") return DemoMessage(options);
  std::fprintf(stderr, "qvhost: unknown command '%s'\n", options.command.c_str());
  return Usage();
}
