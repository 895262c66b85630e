#include "Site.h"

#include "frame/Allocation.h"

namespace cot {

namespace {

Layout& Current() {
  static Layout layout;
  return layout;
}

QV_ModelType* Factory() {
  SiteModel* model = qv::New<SiteModel>(true);
  if (model != nullptr) model->AddRef();
  return model;
}

struct Registration {
  Registration() { qvtest::RegisterModel("OTHERSITE", &Factory); }
} const registration;

}  // namespace

void UseLayout(const Layout& layout) { Current() = layout; }

SiteModel::SiteModel(bool reg) : Described(false), layout_(Current()) {
  for (const Layout::Item& item : layout_.items) {
    switch (item.kind) {
      case Layout::kVariable: objects_.emplace_back(new QV_REALVARIABLE(true)); break;
      case Layout::kReal: objects_.emplace_back(new QV_REALPARAMETER(true)); break;
      case Layout::kInteger: objects_.emplace_back(new QV_INTEGERPARAMETER(true)); break;
      case Layout::kText: objects_.emplace_back(new QV_STRINGPARAMETER(true)); break;
    }
  }
  if (reg) Construct();
}

void SiteModel::Construct() {
  QV_GENERICMODEL::Construct();
  for (std::size_t i = 0; i < objects_.size(); ++i)
    objects_[i]->AddProperty(this, layout_.items[i].name.c_str(), nullptr, 0, false);
}

long SiteModel::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const Layout::Item& item = layout_.items[i];
    const int ordinal = static_cast<int>(i) + 1;
    switch (item.kind) {
      case Layout::kVariable:
      case Layout::kReal: assign(*objects_[i], item.value, ordinal); break;
      case Layout::kInteger: assign(*objects_[i], static_cast<int>(item.value), ordinal); break;
      case Layout::kText: assign(*objects_[i], item.text.c_str(), ordinal); break;
    }
  }
  return result;
}

void SiteModel::Describe(qv::Walker& w) {
  w.Group(kGroup, [&] {
    if (layout_.sites) layout_.sites(w, *this);
  });
}

QV_VarParam& SiteModel::operator[](const std::string& name) {
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (layout_.items[i].name == name) return *objects_[i];
  ADD_FAILURE() << "the site model has no " << name;
  return *objects_.at(0);
}

Vec SiteModel::V(const std::string& prefix, int n) {
  Vec v;
  for (int i = 1; i <= n; ++i) v.push_back(&(*this)[prefix + std::to_string(i)]);
  return v;
}

Built::Built(const Layout& layout, const nlohmann::json& setup)
    : system((UseLayout(layout), "OTHERSITE"), setup) {}

SiteModel& Built::model() { return dynamic_cast<SiteModel&>(system.system().Top()); }

QV_ProcedureType* Built::Procedure(int k) {
  std::vector<QV_ProcedureSlot>& calls = model().Record().procedures;
  if (k < 0 || k >= static_cast<int>(calls.size())) return nullptr;
  return calls[static_cast<std::size_t>(k)].procedure;
}

std::vector<std::vector<double>> Built::Dense() {
  qvhost::System& s = system.system();
  const std::vector<double> values = s.JacobianValues();
  std::vector<std::vector<double>> d(static_cast<std::size_t>(s.Equations()),
                                     std::vector<double>(static_cast<std::size_t>(s.Unknowns()), 0.0));
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int c = s.Cols()[k];
    if (c >= 0) d[static_cast<std::size_t>(s.Rows()[k])][static_cast<std::size_t>(c)] += values[k];
  }
  return d;
}

int Built::Column(const std::string& name) {
  qvhost::System& s = system.system();
  for (int c = 0; c < s.Unknowns(); ++c)
    if (&s.Unknown(c) == &model()[name]) return c;
  return -1;
}

}  // namespace cot
