// qvhost: the stand-in host program. It opens the model library by path,
// hands it an initialisation record, builds and solves flowsheets from case
// files and reports as JSON.
//
//   qvhost info [--library PATH] [--record-version N]
//   qvhost demo-message [--library PATH]
//   qvhost list [--library PATH]
//   qvhost run CASE.json [--library PATH] [--routines DIR] [--check-jacobian [--tolerance X]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/Init.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/Output.h"
#include "qvhost/Sink.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace {

using ZDInitializeFn = int (*)(const DLLInitializationData*);
using GetDataFn = DLLInitializationData* (*)();
using JtPrintFn = int (*)(int, const char*, ...);

const char* const kEntryPoints[] = {"ZDInitialize", "GetDLLInitializationData", "RegisterDummyOptionsHandler",
                                    "JtPrint"};

struct Options {
  std::string command;
  std::string library;
  std::string routines;
  std::string casePath;
  int record_version = 3;
  bool check_jacobian = false;
  double tolerance = 1e-6;
};

int Usage() {
  std::fputs(
      "usage: qvhost info [--library PATH] [--record-version N]\n"
      "       qvhost demo-message [--library PATH]\n"
      "       qvhost list [--library PATH]\n"
      "       qvhost run CASE.json [--library PATH] [--routines DIR] [--check-jacobian [--tolerance X]]\n",
      stderr);
  return 2;
}

bool ParseNumber(const char* text, double* out) {
  char* end = nullptr;
  double x = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(x > 0) || x > 1) return false;
  *out = x;
  return true;
}

// False with a message on standard error when the arguments do not parse.
bool ParseArguments(int argc, char** argv, Options* options) {
  if (argc < 2) return false;
  options->command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) {
      options->library = argv[++i];
    } else if (arg == "--routines" && i + 1 < argc) {
      options->routines = argv[++i];
    } else if (arg == "--check-jacobian") {
      options->check_jacobian = true;
    } else if (arg == "--tolerance" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], &options->tolerance)) {
        std::fprintf(stderr, "qvhost: --tolerance needs a number above 0 and at most 1, not '%s'\n", argv[i]);
        return false;
      }
    } else if (arg == "--record-version" && i + 1 < argc) {
      char* end = nullptr;
      long version = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0') {
        std::fprintf(stderr, "qvhost: --record-version needs a number, not '%s'\n", argv[i]);
        return false;
      }
      options->record_version = static_cast<int>(version);
    } else if (options->command == "run" && options->casePath.empty() && arg.rfind("--", 0) != 0) {
      options->casePath = arg;
    } else {
      std::fprintf(stderr, "qvhost: unknown argument '%s'\n", arg.c_str());
      return false;
    }
  }
  if (options->command == "run" && options->casePath.empty()) {
    std::fputs("qvhost: run needs a case file\n", stderr);
    return false;
  }
  if (options->library.empty()) options->library = qvhost::Loader::DefaultLibraryPath();
  if (options->routines.empty()) options->routines = qvhost::Loader::ProgramDirectory();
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

// Every NAME the library exports with all three of NAMEFactory,
// NAMEPropertyInfo and _JacDataNAME, read from the file's export table.
int List(const Options& options) {
  std::vector<std::string> names;
  std::string error;
  if (!qvcompat::ListExports(options.library.c_str(), &names, &error))
    return qvhost::Fail("cannot read the exports of %s: %s", options.library.c_str(), error.c_str());
  const std::set<std::string> exported(names.begin(), names.end());
  const std::string suffix = "Factory";
  std::set<std::string> models;
  for (const std::string& name : exported) {
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string base = name.substr(0, name.size() - suffix.size());
    if (exported.count(base + "PropertyInfo") != 0 && exported.count("_JacData" + base) != 0) models.insert(base);
  }
  nlohmann::ordered_json document;
  document["library"] = options.library;
  document["models"] = std::vector<std::string>(models.begin(), models.end());
  qvhost::PrintJson(document);
  return 0;
}

nlohmann::ordered_json MessagesJson(const qvhost::System& system) {
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  for (const std::string& line : system.Messages()) messages.push_back(line);
  return messages;
}

int Run(const Options& options) {
  qvhost::Loader loader;
  if (!loader.Open(options.library.c_str()))
    return qvhost::Fail("cannot load the model library %s: %s", options.library.c_str(), loader.Error());
  // Routine libraries come from this directory only, by their plain names.
  QV_Host::Instance().SetRoutineDirectory(options.routines.c_str());
  try {
    nlohmann::json document = qvhost::ReadCase(options.casePath);
    qvhost::System system(loader);
    qvhost::SetUpCase(system, document);
    system.Build();

    nlohmann::ordered_json out;
    out["model"] = system.ModelName();
    out["equations"] = system.Equations();
    out["unknowns"] = system.Unknowns();

    if (options.check_jacobian) {
      qvhost::JacobianCheckOptions checkOptions;
      checkOptions.tolerance = options.tolerance;
      qvhost::JacobianCheck check = qvhost::CheckJacobian(system, checkOptions);
      system.Postcall();
      nlohmann::ordered_json rows = nlohmann::ordered_json::array();
      int failed = 0;
      const qvhost::JacobianRowCheck* worst = nullptr;
      for (const qvhost::JacobianRowCheck& row : check.rows) {
        nlohmann::ordered_json entry;
        entry["row"] = row.row;
        entry["name"] = row.name;
        entry["worst_error"] = row.worstError;
        entry["variable"] = system.UnknownName(row.worstColumn);
        entry["analytic"] = row.analytic;
        entry["difference"] = row.difference;
        entry["passed"] = row.passed;
        rows.push_back(entry);
        if (!row.passed) ++failed;
        if (worst == nullptr || row.worstError > worst->worstError) worst = &row;
      }
      out["passed"] = check.passed;
      out["tolerance"] = options.tolerance;
      out["worst_error"] = check.worstError;
      out["rows"] = rows;
      out["skipped"] = check.skipped;
      out["messages"] = MessagesJson(system);
      qvhost::PrintJson(out);
      if (!check.passed)
        return qvhost::Fail("Jacobian check failed: %d of %d equations over %g (worst %.3e in %s)", failed,
                            system.Equations(), options.tolerance, worst->worstError, worst->name.c_str());
      return 0;
    }

    qvhost::NewtonResult result = qvhost::SolveNewton(system);
    out["converged"] = result.converged;
    out["iterations"] = result.iterations;
    out["residual_norm"] = result.residualNorm;
    out["stop"] = result.stop;
    if (!result.message.empty()) out["error"] = result.message;
    out["variables"] = qvhost::VariablesJson(system);
    out["messages"] = MessagesJson(system);
    qvhost::PrintJson(out);
    if (!result.converged) return qvhost::Fail("not converged: %s", result.message.c_str());
    return 0;
  } catch (const qvhost::HostError& error) {
    return qvhost::Fail("%s", error.what());
  } catch (const std::exception& error) {
    return qvhost::Fail("%s", error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, &options)) return Usage();
  if (options.command == "info") return Info(options);
  if (options.command == "demo-message") return DemoMessage(options);
  if (options.command == "list") return List(options);
  if (options.command == "run") return Run(options);
  std::fprintf(stderr, "qvhost: unknown command '%s'\n", options.command.c_str());
  return Usage();
}
