/*
 * Turns a Layout into a model with a host system on top: the items become named model objects, the
 * procedure calls wait in a callback, and the protocol check runs on a freshly built pair.
 */
#include "Site.h"

namespace cot {

LaidOut::LaidOut(const Layout& layout) : layout(layout) {
  for (const Layout::Item& item : layout.items) {
    const char* name = item.name.c_str();
    switch (item.kind) {
      case Layout::kVariable:
        model.Named<QV_REALVARIABLE>(name, item.value);
        break;
      case Layout::kReal:
        model.Named<QV_REALPARAMETER>(name, item.value);
        break;
      case Layout::kInteger:
        model.NamedInteger<QV_INTEGERPARAMETER>(name, static_cast<int>(item.value));
        break;
      case Layout::kText:
        model.NamedText<QV_STRINGPARAMETER>(name, item.text.c_str());
        break;
    }
  }
  // Inside the lambda the plain name would mean the constructor's parameter, which is not
  // captured, hence this->layout. The captured pointer also means the object must stay at its
  // address while the model may call back.
  model.sites = [this](qv::Walker& w) {
    if (this->layout.sites) this->layout.sites(w, model);
  };
}

// The base is constructed first, so the model is already filled when the system receives it.
Built::Built(const Layout& layout, const nlohmann::json& setup) : LaidOut(layout), system(model, setup) {}

QV_ProcedureType* Built::Procedure(int k) {
  const std::vector<QV_ProcedureSlot>& calls = system.Record().procedures;
  // An index out of range gives null, which callers have to test for.
  if (k < 0 || k >= static_cast<int>(calls.size())) return nullptr;
  return calls[static_cast<std::size_t>(k)].procedure;
}

::testing::AssertionResult ProtocolHolds(const Layout& layout, const nlohmann::json& setup,
                                         const qvtest::ProtocolOptions& options) {
  Built b(layout, setup);
  return qvtest::ProtocolHolds(b.system, options);
}

}  // namespace cot
