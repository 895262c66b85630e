/*
 * Runs an example case from file to solution inside a constructor and keeps the solved system for
 * lookups by dotted path. A failed library load, a thrown exception or a Newton stop short of
 * convergence becomes text in error_, so a test checks Error() before it reads values. A lookup
 * that finds nothing records a test failure and still returns.
 */
#include "Examples.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qvhost/Case.h"
#include "support/Harness.h"

namespace casestest {

namespace {

std::string ExamplesDirectory() { return std::string(QV_SOURCE_DIR) + "/examples"; }

}  // namespace

json ExampleFile(const std::string& name) { return qvhost::ReadCase(ExamplesDirectory() + "/" + name); }

Example::Example(const std::string& name, const json& change) {
  qvhost::Loader& library = qvtest::Library();
  if (!library.IsOpen()) {
    error_ = std::string("cannot load the model library: ") + library.Error();
    return;
  }
  try {
    json document = ExampleFile(name + ".json");
    // A merge patch goes member by member through objects but replaces arrays whole, and a null
    // inside `change` deletes the member it names.
    if (!change.is_null()) document.merge_patch(change);
    system_.reset(new qvhost::System(library));
    qvhost::SetUpCase(*system_, document, "", ExamplesDirectory());
    system_->Build();
    system_->TakeFittedIdentifiers();
    const qvhost::NewtonResult solved = qvhost::SolveNewton(*system_);
    if (!solved.converged)
      error_ = "not converged (" + std::string(qvhost::StopName(solved.stop)) + "): " + solved.message;
  } catch (const std::exception& e) {
    error_ = e.what();
  }
}

Example::~Example() = default;

double Example::operator()(const std::string& path) {
  auto* value = system_ ? dynamic_cast<QV_VarParam*>(system_->Find(path)) : nullptr;
  if (value == nullptr) {
    ADD_FAILURE() << "no value at " << path;
    return NAN;
  }
  return value->Real();
}

std::string Example::Text(const std::string& path) {
  auto* value = system_ ? dynamic_cast<QV_VarParam*>(system_->Find(path)) : nullptr;
  if (value == nullptr) {
    ADD_FAILURE() << "no value at " << path;
    return "";
  }
  return value->Value().ToText();
}

}  // namespace casestest
