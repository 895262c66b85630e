// qvhost: the stand-in host program. It opens the model library by path,
// hands it an initialisation record, builds and solves flowsheets from case
// files and reports as JSON. `qvhost help` lists the commands.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "orvexp/Initialization.h"
#include "qvcompat/Platform.h"
#include "qvcompat/StandardOutput.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/Names.h"
#include "qvhost/Numbers.h"
#include "qvhost/Output.h"
#include "qvhost/RunCase.h"
#include "qvhost/Sink.h"
#include "qvhost/SolveCase.h"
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

const char* const kVersion = "0.1.0";

// What the program is doing, for a message when memory runs out.
const char* g_doing = "starting";

const char* const kUsage =
    "usage: qvhost info [--library PATH] [--record-version N]\n"
    "       qvhost demo-message [--library PATH]\n"
    "       qvhost list [--library PATH]\n"
    "       qvhost run CASE.json [--library PATH] [--routines DIR] [--check-jacobian [--tolerance X]]\n"
    "       qvhost help | --help | --version\n";

const char* const kHelp =
    "\n"
    "  info          load the model library, initialise it, list its entry points\n"
    "  demo-message  a message formatted by the library's formatter\n"
    "  list          the models a case can run; the parts of models and the structures\n"
    "                a case gives under \"structures\"\n"
    "  run           build the model of a case file and solve it with Newton's method;\n"
    "                --check-jacobian compares the Jacobian with differences of the\n"
    "                residuals at the case's start point instead of solving\n"
    "\n"
    "  --library PATH     the model library (default: beside qvhost); a bare name is a\n"
    "                     file in the working directory\n"
    "  --routines DIR     where the routine libraries are (default: beside qvhost)\n"
    "  --tolerance X      the Jacobian check's relative tolerance (default 1e-6); only\n"
    "                     with --check-jacobian\n"
    "  --record-version N the initialisation record's version for info (default 3)\n"
    "\n"
    "Case files give temperatures in C, pressures in bar, flows in kmol/hr and\n"
    "enthalpies in GJ/kmol (see the README); output is JSON on standard output,\n"
    "an error one line on standard error.\n";

// A usage error: one line, with where the usage is.
const char* const kSeeHelp = " (qvhost help shows the usage)";

int Usage() { return 2; }

bool ParseNumber(const char* text, double* out) {
  char* end = nullptr;
  double x = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(x > 0) || x > 1) return false;
  *out = x;
  return true;
}

// A whole number that fits an int, and nothing after it.
bool ParseWholeNumber(const char* text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

// False with a message on standard error where the options parsed do not
// go together; the paths not given get their defaults.
bool OptionsAgree(bool toleranceGiven, Options* options) {
  // The tolerance is the Jacobian check's: alone it would change nothing.
  if (toleranceGiven && !options->check_jacobian) {
    std::fprintf(stderr, "qvhost: --tolerance is the Jacobian check's tolerance: give it with --check-jacobian%s\n",
                 kSeeHelp);
    return false;
  }
  if (options->command == "run" && options->casePath.empty()) {
    std::fprintf(stderr, "qvhost: run needs a case file%s\n", kSeeHelp);
    return false;
  }
  if (options->library.empty()) options->library = qvhost::Loader::DefaultLibraryPath();
  if (options->routines.empty()) options->routines = qvhost::Loader::ProgramDirectory();
  return true;
}

// False with a message on standard error when the arguments do not parse.
bool ParseArguments(int argc, char** argv, Options* options) {
  if (argc < 2) {
    std::fprintf(stderr, "qvhost: no command given%s\n", kSeeHelp);
    return false;
  }
  options->command = argv[1];
  bool toleranceGiven = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    const bool takesValue =
        arg == "--library" || arg == "--routines" || arg == "--tolerance" || arg == "--record-version";
    if (takesValue && (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)) {
      std::fprintf(stderr, "qvhost: %s needs a value%s\n", arg.c_str(), kSeeHelp);
      return false;
    }
    // An empty path would silently mean the default.
    if ((arg == "--library" || arg == "--routines") && argv[i + 1][0] == '\0') {
      std::fprintf(stderr, "qvhost: %s needs a value, not an empty one%s\n", arg.c_str(), kSeeHelp);
      return false;
    }
    if (arg == "--library") {
      options->library = argv[++i];
    } else if (arg == "--routines") {
      options->routines = argv[++i];
    } else if (arg == "--check-jacobian") {
      options->check_jacobian = true;
    } else if (arg == "--tolerance") {
      toleranceGiven = true;
      if (!ParseNumber(argv[++i], &options->tolerance)) {
        std::fprintf(stderr, "qvhost: --tolerance needs a number above 0 and at most 1, not '%s'%s\n", argv[i],
                     kSeeHelp);
        return false;
      }
    } else if (arg == "--record-version") {
      if (!ParseWholeNumber(argv[++i], &options->record_version)) {
        std::fprintf(stderr, "qvhost: --record-version needs a whole number from %d to %d, not '%s'%s\n", INT_MIN,
                     INT_MAX, argv[i], kSeeHelp);
        return false;
      }
    } else if (options->command == "run" && options->casePath.empty() && arg.rfind("--", 0) != 0) {
      options->casePath = arg;
    } else {
      std::fprintf(stderr, "qvhost: unknown argument '%s'%s\n", arg.c_str(), kSeeHelp);
      return false;
    }
  }
  return OptionsAgree(toleranceGiven, options);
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
    return qvhost::Fail("cannot load the model library %s: %s", options.library.c_str(), session->loader.Error());
  session->initialize = session->loader.FindAs<ZDInitializeFn>("ZDInitialize");
  if (session->initialize == nullptr) return qvhost::Fail("%s has no export ZDInitialize", options.library.c_str());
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
  g_doing = "loading the model library";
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
  g_doing = "loading the model library";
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

int List(const Options& options) {
  std::vector<std::string> exported;
  std::string error;
  g_doing = "reading the library's export table";
  if (!qvhost::ExportedModels(options.library.c_str(), &exported, &error))
    return qvhost::Fail("cannot list the models of %s: %s", options.library.c_str(), error.c_str());
  // A case runs a model; a structure it can only give under "structures".
  g_doing = "loading the model library";
  qvhost::Loader loader;
  if (!loader.Open(options.library.c_str()))
    return qvhost::Fail("cannot load the model library %s: %s", options.library.c_str(), loader.Error());
  qvhost::System system(loader);
  std::vector<std::string> models, parts, structures, classes;
  for (const std::string& name : exported)
    (qvhost::IsStructureClass(loader, name) ? structures : classes).push_back(name);
  const std::vector<std::string> partClasses = system.PartClasses(classes);
  for (const std::string& name : classes)
    (std::find(partClasses.begin(), partClasses.end(), name) != partClasses.end() ? parts : models).push_back(name);
  nlohmann::ordered_json document;
  document["library"] = options.library;
  document["models"] = models;
  // Models that run inside another, reaching its properties.
  document["parts"] = parts;
  document["structures"] = structures;
  qvhost::PrintJson(document);
  return 0;
}

nlohmann::ordered_json MessagesJson(const qvhost::System& system) {
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  for (const std::string& line : system.Messages()) messages.push_back(line);
  return messages;
}

// The directory of a case file: that of the real file, through any link.
std::string CaseDirectory(const std::string& casePath) { return qvhost::CaseDirectoryOf(casePath); }

// Run's Jacobian check in place of the solve: every row's worst entry
// against differences at the case's start point, printed with the case's
// counts; it fails when any row is over its allowance.
int CheckJacobianAtStart(qvhost::System& system, const Options& options, nlohmann::ordered_json& out) {
  qvhost::JacobianCheckOptions checkOptions;
  checkOptions.tolerance = options.tolerance;
  qvhost::JacobianCheck check = qvhost::CheckJacobian(system, checkOptions);
  system.Postcall();
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  int failed = 0;
  for (const qvhost::JacobianRowCheck& row : check.rows) {
    nlohmann::ordered_json entry;
    entry["row"] = row.row;
    entry["name"] = row.name;
    entry["worst_error"] = row.worstError;
    entry["allowance"] = row.allowance;
    entry["variable"] = system.UnknownName(row.worstColumn);
    entry["analytic"] = row.analytic;
    entry["difference"] = row.difference;
    entry["forward_differences"] = row.forwardDifferences;
    entry["passed"] = row.passed;
    rows.push_back(entry);
    if (!row.passed) ++failed;
  }
  out["checked"] =
      "the Jacobian at the case's start point, not solved, against central differences of the residuals; "
      "an entry fails when its relative error exceeds both the tolerance and its allowance (rounding, and "
      "the truncation error of rows from forward differences)";
  out["passed"] = check.passed;
  out["tolerance"] = options.tolerance;
  out["worst_error"] = check.worstError;
  out["allowance"] = check.allowance;
  out["rows"] = rows;
  out["skipped"] = check.skipped;
  out["messages"] = MessagesJson(system);
  qvhost::PrintJson(out);
  if (!check.passed)
    return qvhost::Fail(
        "Jacobian check at the start point failed: %d of %d equations over the tolerance %g and their allowance "
        "(worst %.3e, allowance %.3e, in %s)",
        failed, system.Equations(), options.tolerance, check.worstError, check.allowance,
        check.rows[static_cast<std::size_t>(check.worstRow)].name.c_str());
  return 0;
}

// The solve's part of the result: its warnings, start and verification,
// the outcome and its history, and the values it leaves.
void WriteSolve(qvhost::System& system, const qvhost::CaseSolve& solve, const qvhost::NewtonResult& result,
                const std::vector<qvhost::Statement>& solveWarnings, nlohmann::ordered_json& out) {
  for (const qvhost::Statement& warning : solveWarnings) out["warnings"].push_back(warning.text);
  if (!solve.start.from.empty()) out["start"] = qvhost::ProcedureStartJson(solve.start);
  if (solve.verification.checked || !solve.restartedFrom.empty()) out["verified"] = qvhost::VerificationJson(solve);
  out["converged"] = result.converged;
  out["iterations"] = result.iterations;
  // null when the last point could not be evaluated: no norm to report.
  out["residual_norm"] =
      std::isfinite(result.residualNorm) ? nlohmann::ordered_json(result.residualNorm) : nlohmann::ordered_json();
  out["stop"] = qvhost::StopName(result.stop);
  if (!result.message.empty()) out["error"] = result.message;
  // The residual norm at the start and after each iteration.
  nlohmann::ordered_json history = nlohmann::ordered_json::array();
  for (double norm : result.history)
    history.push_back(std::isfinite(norm) ? nlohmann::ordered_json(norm) : nlohmann::ordered_json());
  out["history"] = history;
  // The unknowns the solve determined, by path.
  std::vector<std::string> solved;
  for (int j = 0; j < system.Unknowns(); ++j) solved.push_back(system.UnknownName(j));
  out["solved"] = solved;
  out["variables"] = qvhost::VariablesJson(system);
  out["units"] = qvhost::UnitsJson(system);
  out["messages"] = MessagesJson(system);
}

// A run that did not converge fails with its reason; a failed evaluation's
// reason may be only among the messages (a routine library that cannot be
// loaded): the first two not told yet go with it.
int NotConverged(qvhost::System& system, const qvhost::NewtonResult& result) {
  std::string why = result.message;
  int added = 0;
  if (result.stop == qvhost::Stop::kEvaluation)
    for (const std::string& line : system.Messages())
      if (added < 2 && !line.empty() && why.find(line) == std::string::npos) {
        why += "; " + line;
        ++added;
      }
  return qvhost::Fail("not converged: %s", why.c_str());
}

// What a result says of the system before anything is solved.
nlohmann::ordered_json ResultHead(qvhost::System& system, const std::vector<qvhost::Statement>& warnings) {
  nlohmann::ordered_json out;
  out["model"] = system.ModelName();
  out["equations"] = system.Equations();
  out["unknowns"] = system.Unknowns();
  // Free variables that no equation uses: left at their values.
  out["unused"] = system.Unused();
  out["warnings"] = nlohmann::ordered_json::array();
  for (const qvhost::Statement& warning : warnings) out["warnings"].push_back(warning.text);
  return out;
}

// The case solved, its result written after `out`'s head; the exit status.
int SolveAndWrite(qvhost::Loader& loader, const nlohmann::json& document, const std::string& directory,
                  qvhost::RunOfCase& run, nlohmann::ordered_json& out) {
  if (!qvhost::SolveRun(loader, document, directory, run)) return qvhost::Fail("%s", run.refused.c_str());
  for (const qvhost::Statement& warning : run.solveWarnings)
    std::fprintf(stderr, "qvhost: warning: %s\n", warning.text.c_str());
  run.doing = "writing the result";
  WriteSolve(*run.system, run.solve, run.result, run.solveWarnings, out);
  qvhost::PrintJson(out);
  if (!run.result.converged) return NotConverged(*run.system, run.result);
  return 0;
}

int Run(const Options& options) {
  qvhost::Loader loader;
  if (!loader.Open(options.library.c_str()))
    return qvhost::Fail("cannot load the model library %s: %s", options.library.c_str(), loader.Error());
  // Routine libraries come from this directory only, by their plain names.
  QV_Host::Instance().SetRoutineDirectory(options.routines.c_str());
  qvhost::RunOfCase run;
  try {
    run.doing = "reading the case";
    const nlohmann::json document = qvhost::ReadCase(options.casePath);
    const std::string directory = CaseDirectory(options.casePath);
    if (!qvhost::SetUpRun(loader, document, directory, run)) return qvhost::Fail("%s", run.refused.c_str());
    qvhost::System& system = *run.system;
    // A system that is not square is refused with the models' messages
    // first: the same lines as warnings before it would say it twice.
    if (system.SquareProblem().empty())
      for (const qvhost::Statement& warning : run.caseWarnings)
        std::fprintf(stderr, "qvhost: warning: %s\n", warning.text.c_str());

    nlohmann::ordered_json out = ResultHead(system, run.caseWarnings);
    if (options.check_jacobian) {
      run.doing = "checking the Jacobian";
      return CheckJacobianAtStart(system, options, out);
    }
    return SolveAndWrite(loader, document, directory, run, out);
  } catch (const qvhost::HostError& error) {
    return qvhost::Fail("%s", error.what());
  } catch (const std::bad_alloc&) {
    return qvhost::Fail("out of memory while %s", run.doing);
  } catch (const std::exception& error) {
    return qvhost::Fail("%s", error.what());
  }
}

int Main(int argc, char** argv) {
  if (argc == 2 &&
      (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    // One text: written whole or not at all.
    qvhost::PrintText((std::string(kUsage) + kHelp).c_str());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    qvhost::PrintText((std::string("qvhost ") + kVersion + "\n").c_str());
    return 0;
  }
  // A command mistyped is named as such, not by the argument after it.
  const std::vector<std::string> commands = {"info", "demo-message", "list", "run",
                                             "help", "--help",       "-h",   "--version"};
  if (argc >= 2 && std::find(commands.begin(), commands.end(), argv[1]) == commands.end()) {
    // The commands are written in lower case: "Run" is named as such.
    std::string near;
    for (const std::string& command : commands)
      if (qvcompat::StrICmp(command.c_str(), argv[1]) == 0)
        near = "; did you mean " + command + "? (commands are written in lower case)";
    if (near.empty()) near = qvhost::DidYouMean(argv[1], commands);
    std::fprintf(stderr, "qvhost: unknown command '%s'%s\n", argv[1], near.empty() ? kSeeHelp : near.c_str());
    return Usage();
  }
  Options options;
  if (!ParseArguments(argc, argv, &options)) return Usage();
  if (options.command == "info") return Info(options);
  if (options.command == "demo-message") return DemoMessage(options);
  if (options.command == "list") return List(options);
  if (options.command == "run") return Run(options);
  std::fprintf(stderr, "qvhost: %s takes no arguments%s\n", options.command.c_str(), kSeeHelp);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit (EFBIG), or to a pipe whose reader has
  // gone (EPIPE), then fails and is reported as any other failed write is,
  // rather than ending the program without a word.
  qvcompat::ReportFailedWrites();
  int status;
  try {
    status = Main(argc, argv);
  } catch (const std::bad_alloc&) {
    status = qvhost::Fail("out of memory while %s", g_doing);
  }
  return qvhost::FinishOutput(status);
}
