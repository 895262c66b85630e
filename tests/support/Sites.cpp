/*
 * Keeps a registry of the variables a test makes or adopts, which lookup by name and FixAll work
 * through, and hands the model's description over to the test's own callbacks. Apart from the
 * model, one component case is held for the whole process: UseComponents replaces it and SiteCase
 * reads it, so it has to be set before a system is built from it. Routines opens the routine
 * libraries, passes each hook call on to those that export the hook, and closes them when it is
 * destroyed.
 */
#include "support/Sites.h"

#include <algorithm>
#include <cmath>

#include "orvexp/Host.h"
#include "qvcompat/Platform.h"
#include "qvhost/Loader.h"

namespace qvtest {

SiteModel::SiteModel(bool hostOwned) : qv::Described<SiteModel, QV_GENERICMODEL>(true), hostOwned_(hostOwned) {}

SiteModel::~SiteModel() = default;

void SiteModel::Describe(qv::Walker& w) {
  // A set groups takes over completely: sites is then not run, even if the test filled it too.
  if (groups) {
    groups(w);
    return;
  }
  w.Group(kGroup, [&] {
    if (sites) sites(w);
  });
}

std::vector<std::string> SiteModel::Components() {
  std::vector<std::string> names;
  const QV_SetValue& set = ComponentList().v();
  for (int i = 0; i < set.SetSize(); ++i) names.push_back(set.String(i));
  return names;
}

QV_VarParam& SiteModel::Adopt(QV_VarParam& variable, const char* name) {
  variable.AddProperty(this, name, nullptr, 0, false);
  all_.push_back(&variable);
  return variable;
}

QV_VarParam& SiteModel::operator[](const std::string& name) {
  // The search runs in registration order, so the first of two entries with the same name answers.
  for (QV_VarParam* v : all_)
    if (name == v->Name()) return *v;
  // The failure is recorded without leaving the function, so some reference still has to be
  // returned; at(0) throws if nothing is registered.
  ADD_FAILURE() << "the site model has no " << name;
  return *all_.at(0);
}

Vec SiteModel::V(const std::string& prefix, int n) {
  Vec v;
  for (int i = 1; i <= n; ++i) v.push_back(&(*this)[prefix + std::to_string(i)]);
  return v;
}

void SiteModel::Fix(QV_VarParam& v) {
  QV_Value fixed(QV_SPEC_FIXED, 0u, 1, 0);
  v.SPEC().Assign(&fixed);
}

void SiteModel::Fix(const Vec& v) {
  for (QV_VarParam* e : v) Fix(*e);
}

void SiteModel::Free(QV_VarParam& v) {
  QV_Value free(QV_SPEC_FREE, 0u, 1, 0);
  v.SPEC().Assign(&free);
}

void SiteModel::Free(const Vec& v) {
  for (QV_VarParam* e : v) Free(*e);
}

void SiteModel::FixAll() {
  for (QV_VarParam* v : all_) Fix(*v);
}

namespace {

json& Case() {
  static json c = {{"components", json::array()}};
  return c;
}

}  // namespace

void UseComponents(const std::vector<const char*>& names, const char* segments) {
  json c = {{"components", json::array()}};
  for (const char* n : names) c["components"].push_back(n);
  if (segments != nullptr) {
    json members = json::array();
    std::string member;
    // A quote closes a member and is not part of it: A"B" gives A and B, and a last member without
    // its quote is added after the loop.
    for (const char* p = segments; *p != '\0'; ++p) {
      if (*p == '"') {
        members.push_back(member);
        member.clear();
      } else {
        member += *p;
      }
    }
    if (!member.empty()) members.push_back(member);
    c["component_options"] = {{"SEGMENTS", members}};
  }
  Case() = c;
}

const json& SiteCase() { return Case(); }

namespace {

template <class F>
F* Hook(void* handle, const char* name) {
  return reinterpret_cast<F*>(qvcompat::FindSymbol(handle, name));
}

}  // namespace

Routines::Routines() {
  const std::string directory = qvhost::Loader::ProgramDirectory();
  for (const char* name : {"gpp", "QVPropMod", "modeler", "Tarvikif"}) {
    const std::string path = directory + name + qvcompat::ModuleSuffix();
    void* handle = qvcompat::OpenLibrary(path.c_str());
    EXPECT_NE(handle, nullptr) << path;
    // A library that did not open fails the test here and is left out, so the loops below meet no
    // null handle.
    if (handle != nullptr) handles_.push_back(handle);
  }
  QV_Host::Instance().SetRoutineDirectory(directory.c_str());
  Reset();
}

Routines::~Routines() {
  for (void* h : handles_) qvcompat::CloseLibrary(h);
}

void* Routines::Symbol(const char* name) const {
  for (void* h : handles_)
    if (void* symbol = qvcompat::FindSymbol(h, name)) return symbol;
  return nullptr;
}

int Routines::Calls(const char* routine) const {
  int calls = 0;
  // A library without the hook yields null and is skipped; the counts of the others add up.
  for (void* h : handles_)
    if (auto f = Hook<int(const char*)>(h, "QV_RoutineTestCallCount")) calls += f(routine);
  return calls;
}

void Routines::FailNext(const char* routine, int count) const {
  for (void* h : handles_)
    if (auto f = Hook<void(const char*, int)>(h, "QV_RoutineTestFailNext")) f(routine, count);
}

void Routines::Reset() const {
  for (void* h : handles_)
    if (auto f = Hook<void()>(h, "QV_RoutineTestReset")) f();
}

void Routines::SetRunMode(int mode) const {
  for (void* h : handles_)
    if (auto f = Hook<void(int)>(h, "QV_ModelerSetRunMode")) f(mode);
}

}  // namespace qvtest
