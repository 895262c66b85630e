/*
 * Builds the JSON configuration and state of a reactor case and finds a model's equation rows in
 * the built system. OneReaction, WorkedReaction and State start from complete defaults and lay the
 * caller's `extra` over them last, so the caller's entries win. The first two replace whole
 * entries with `update`, while State merges nested objects with `merge_patch`. NamesOf and RowOf
 * both rest on the path match in RowsOf, whose row numbers index the system's list of equation
 * names.
 */
#include "Reactor.h"

namespace ratetest {

json OneReaction(const char* kind, const json& reaction, const json& extra) {
  json c = {{"RXNSET", {"R1"}},
            {"NCLS", 1},
            {"NCONCTYPE", 1},
            {"RXNLIST", {{"1", "R1"}}},
            {"ACTIVECLS", {{"1", kind}}},
            {"RXNCLS", {{"R1,1", 1}, {"R1,2", 1}}},
            {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
            {"CLSCONCTYPE", {{"1", 1}}},
            {"RXNCONCTYPE", {{"R1", 1}}},
            {"RXNPARAM", {{"R1", reaction}}}};
  c.update(extra);
  return c;
}

json WorkedReaction(const json& extra) {
  json r = {{"ACTIVECOMPS", {"A", "B"}},
            {"EXPONENT", {{"A", 1.0}, {"B", 2.0}}},
            {"PRE_EXP", 2.0},
            {"ACT_ENERGY", 0.01},
            {"TEMP_EXP", 0.5}};
  // An EXPONENT in `extra` replaces the default pair as a whole, so it must list each exponent the
  // reaction needs.
  r.update(extra);
  return r;
}

json Vapour(const std::vector<std::string>& components, double rho, const std::vector<double>& z) {
  json fractions = json::object(), conc = json::object();
  // `z` is indexed unchecked and needs at least one entry per component.
  for (std::size_t j = 0; j < components.size(); ++j) {
    fractions["Vapor," + components[j]] = z[j];
    conc[components[j]] = rho * z[j];
  }
  return {{"fix", {{"IRXNMODEL", {{"RHO", {{"Vapor", rho}}}, {"Z", fractions}}}}},
          {"guess", {{"IRXNMODEL", {{"DRVFORCE", {{"1", {{"CONC", conc}, {"RHO", rho}}}}}}}}}};
}

json State(const json& extra) {
  const std::vector<std::string> components = extra.contains("components")
                                                  ? extra["components"].get<std::vector<std::string>>()
                                                  : std::vector<std::string>{"A", "B", "C"};
  json weights = json::object();
  for (std::size_t j = 0; j < components.size(); ++j) weights[components[j]] = 10.0 * static_cast<double>(j + 1);
  json c = {{"components", components},
            {"fix",
             {{"IRXNMODEL", {{"T", 100.0}, {"P", 1.0}, {"HOLDUP", {{"Vapor", 1.0}}}}},
              {"IRXNCFGMODEL", {{"1", {{"MWS", weights}}}}}}}};
  // The three fractions fit only a list of three: 8 times 0.25, 0.375 and 0.125 gives 2, 3 and 1.
  // For another count there is no vapour unless `extra` brings it.
  if (components.size() == 3) c.merge_patch(Vapour(components, 8.0, {0.25, 0.375, 0.125}));
  c.merge_patch(extra);
  return c;
}

std::vector<int> RowsOf(qvtest::ModelSystem& s, const std::string& path) {
  std::vector<int> rows;
  // The path must end or go on with a dot after the prefix, so a path ending in R1 does not take
  // in R10.
  for (const qvhost::ModelSlot& slot : s.Host().Slots())
    if (slot.path.compare(0, path.size(), path) == 0 &&
        (slot.path.size() == path.size() || slot.path[path.size()] == '.'))
      for (int r = 0; r < slot.equations; ++r) rows.push_back(slot.firstRow + r);
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> NamesOf(qvtest::ModelSystem& s, const std::string& path) {
  const std::vector<std::string> all = s.EquationNames();
  std::vector<std::string> names;
  for (int r : RowsOf(s, path)) names.push_back(all[static_cast<std::size_t>(r)]);
  return names;
}

int RowOf(qvtest::ModelSystem& s, const std::string& path, const std::string& name) {
  const std::vector<std::string> all = s.EquationNames();
  for (int r : RowsOf(s, path))
    if (all[static_cast<std::size_t>(r)] == name) return r;
  return -1;
}

}  // namespace ratetest
