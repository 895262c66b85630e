// The three-phase flashes through the host, one option setting at a time:
// the rows each setting makes, with their names and groups as the flash's
// list of equations gives them, the count of every setting, and the protocol
// (counts, pattern, single groups, derivatives against differences) on each.
#include <algorithm>
#include <string>
#include <vector>

#include "Cases.h"
#include "models/flash/PropsFlash3Ext.h"

namespace flash3test {
namespace {

using Names = std::vector<std::string>;

const int n = 3;

Names Repeat(const std::string& name, int k) { return Names(static_cast<std::size_t>(k), name); }
Names Elements(const std::string& base, int k = n, int output = 1) {
  Names names;
  for (int i = 1; i <= k; ++i) names.push_back(base + "[" + std::to_string(output) + "_" + std::to_string(i) + "]");
  return names;
}
Names Concat(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// The equations of a call with the scalar outputs [1] ... of `names`.
Names Calls(std::initializer_list<const char*> names) {
  Names all;
  for (const char* c : names) all.push_back(std::string(c) + "[1]");
  return all;
}
// The equations of the three-phase flash call: its scalar outputs before the
// compositions (`lead`), Y, X1, X2, then `trail` scalar outputs.
Names FlashCall(const std::string& name, int lead, int trail) {
  Names names;
  int k = 1;
  for (; k <= lead; ++k) names.push_back(name + "[" + std::to_string(k) + "]");
  for (int c = 0; c < 3; ++c, ++k) {
    const Names e = Elements(name, n, k);
    names.insert(names.end(), e.begin(), e.end());
  }
  for (int t = 0; t < trail; ++t, ++k) names.push_back(name + "[" + std::to_string(k) + "]");
  return names;
}

// The groups: one for each leading row, the last for all the rest.
std::vector<int> Leading(int first, int leading, int rows) {
  std::vector<int> groups;
  for (int r = 0; r < rows; ++r) groups.push_back(first + (r < leading ? r : leading));
  return groups;
}

struct Case {
  Options setting;
  int equations;  // in all groups
  Names names;    // none: not checked here
};

// A setting of a table: its rows' names where given, its count, its groups.
qvtest::Setting Named(const std::string& model, const Case& c, int first, int leading,
                      std::function<json(json)> adapt = nullptr) {
  json setup = FlashCase(model, c.setting);
  // The efficiency routines take the lock as no variable input (their
  // declaration): with the lock held at 0 by its own equation, EFF 0 keeps
  // the derivative check off a column the rows do not list.
  if (c.setting.rigorous && !c.setting.polymer && !c.setting.stability && c.setting.Equations())
    setup["fix"].update({{"EFF1", Each({0, 0, 0})}, {"EFF2", Each({0, 0, 0})}});
  if (adapt) setup = adapt(setup);
  const Names names = c.names;
  const int equations = c.equations;
  return qvtest::Setting(c.setting.Label(), setup, nullptr, [names, equations, first, leading](qvtest::ModelSystem& s) {
    if (!names.empty()) {
      EXPECT_EQ(s.EquationNames(), names);
    }
    EXPECT_EQ(s.Equations(), equations);
    const std::vector<int> groups = s.Groups();
    EXPECT_EQ(groups, Leading(first, leading, static_cast<int>(groups.size())));
  });
}

const Names kHead = Concat({{"Phase_fractions", "Required_VF", "Enth_constraint"}, Repeat("Comp_constraint", n),
                            {"Equilibrium3", "Equilibrium4"}});
const Names kFactors = {"Equilibrium5[1]", "Equilibrium6[1]", "Equilibrium7[1]", "Equilibrium8"};
const Names kSmooth = {"Equilibrium5", "Equilibrium6", "Equilibrium7"};
const Names kFit = {"Loc_flash3_par[1]", "Loc_flash3_par[2]", "Loc_flash3_par[3]"};
const Names kProcHead = {"Phase_fractions", "Required_VF", "Equilibrium5[1]", "Equilibrium6[1]", "Equilibrium7[1]",
                         "Equilibrium8"};

std::vector<Case> Flash3Cases() {
  Options plain, smooth, murphree, polymer, overlap, polymerMurphree, local, localMurphree, ph, pvPol, tv, ptPol;
  plain.stability = smooth.stability = murphree.stability = true;
  smooth.basis = "SmoothEquation";
  smooth.damping = true;
  murphree.murphree = true;
  polymer.polymer = overlap.polymer = polymerMurphree.polymer = true;
  polymer.stability = true;  // no fit on the polymer path
  polymer.noncondensibles = {"BENZENE"};
  polymer.nonvolatiles = {"TOLUENE"};
  overlap.noncondensibles = {"BENZENE"};
  overlap.nonvolatiles = {"BENZENE", "TOLUENE"};
  polymerMurphree.murphree = true;
  polymerMurphree.noncondensibles = {"BENZENE"};
  local.rigorous = localMurphree.rigorous = false;
  localMurphree.murphree = localMurphree.damping = true;
  localMurphree.keys = {"TOLUENE"};
  ph.basis = "ProcedurePH";
  pvPol.basis = "ProcedurePV";
  tv.basis = "ProcedureTV";
  tv.rigorous = false;  // the procedure forms never read PROPMODE
  ptPol.basis = "Procedure";
  pvPol.polymer = ptPol.polymer = true;
  Options unlocked;  // the defaults of the rigorous path: no stability fit
  const Names vapour = Calls({"Rig_enth_mol_vap", "Rig_dens_mol_vap"});
  const Names weights = Concat({{"Rig_mole_dens_liq1", "Rig_mole_dens_liq2"}, Calls({"Rig_MW_liq1", "Rig_MW_liq2",
                                                                                      "Rig_MW_vap"})});
  const Names plainLiquids =
      Concat({Calls({"Rig_enth_mol_liq1", "Rig_dens_mol_liq1", "Rig_enth_mol_liq2", "Rig_dens_mol_liq2"}),
              Elements("Rig_kvalues1"), Elements("Rig_kvalues2")});
  const Names polymerLiquids = Concat({Calls({"QV_Eqn35", "QV_Eqn36", "QV_Eqn37", "QV_Eqn38"}), Elements("QV_Eqn39"),
                                       Elements("QV_Eqn40")});
  const Names localRows = Concat({Calls({"Loc_enth_mol_vap", "Loc_dens_mol_vap", "Loc_enth_mol_liq1",
                                         "Loc_dens_mass_liq1", "Loc_MW_liq1"}),
                                  {"Loc_mole_dens_liq1"},
                                  Calls({"Loc_enth_mol_liq2", "Loc_dens_mass_liq2", "Loc_MW_liq2"}),
                                  {"Loc_mole_dens_liq2"}, Calls({"Loc_MW_vap"}), Elements("Loc_kvalues1"),
                                  Elements("Loc_kvalues2")});
  Names paired, pairedMurphree;
  for (int i = 0; i < n; ++i) {
    paired.insert(paired.end(), {"Loc_Equilibrium1a[1]", "Loc_Equilibrium2a[1]"});
    pairedMurphree.insert(pairedMurphree.end(), {"Loc_Equilibrium1b[1]", "Loc_Equilibrium2b[1]"});
  }
  const Names procTail = Concat({Calls({"Proc_dens_mol_liq1"}), Elements("Proc_kvalues1"),
                                 Calls({"Proc_dens_mol_liq2"}), Elements("Proc_kvalues2")});
  const Names polTail = Concat({Calls({"QV_Eqn86"}), Elements("QV_Eqn87"), Calls({"QV_Eqn88"}), Elements("QV_Eqn89")});
  const Names procProps = Concat({Calls({"Proc_dens_mol_vap"}), {"Proc_mole_dens_liq1", "Proc_mole_dens_liq2"},
                                  Calls({"Proc_MW_liq1", "Proc_MW_liq2", "Proc_MW_vap"})});
  return {
      {unlocked, 5 * n + 22,
       Concat({kHead, kFactors, {"QV_Eqn16", "QV_Eqn17"}, vapour, weights, plainLiquids,
               Elements("Rig_Equilibrium1a"), Elements("Rig_Equilibrium2a")})},
      {plain, 5 * n + 23,
       Concat({kHead, kFactors, kFit, vapour, weights, plainLiquids, Elements("Rig_Equilibrium1a"),
               Elements("Rig_Equilibrium2a")})},
      {smooth, 5 * n + 22, Concat({kHead, kSmooth, kFit, vapour, weights, plainLiquids, Elements("Rig_Equilibrium1a"),
                                   Elements("Rig_Equilibrium2a")})},
      {murphree, 5 * n + 23, {}},
      // Benzene stays out of the liquids and toluene out of the vapour;
      // water's equilibrium with both liquids; toluene's share of the two
      // liquids is settled by its distribution between them.
      {polymer, 2 + n + 7 + 13 + 2 * n + 2 * 1 + 2 * 1 + 1 + 1,
       Concat({kHead, kFactors, {"QV_Eqn16", "QV_Eqn17"}, vapour, weights, polymerLiquids,
               {"QV_Eqn41", "QV_Eqn42", "QV_Eqn43", "QV_Eqn44", "QV_Eqn45", "Rig_Equilibrium3"}})},
      // Benzene in both sets gets all three zero rows and no distribution.
      {overlap, 2 + n + 7 + 13 + 2 * n + 2 * 1 + 2 * 1 + 2 + 1, {}},
      {polymerMurphree, 5 * n + 22,
       Concat({kHead, kFactors, {"QV_Eqn16", "QV_Eqn17"}, vapour, weights, polymerLiquids, Repeat("QV_Eqn46", n),
               Repeat("QV_Eqn47", n)})},
      {local, 5 * n + 23, Concat({kHead, kFactors, kFit, paired, localRows})},
      {localMurphree, 5 * n + 23, Concat({kHead, kFactors, kFit, pairedMurphree, localRows})},
      {ph, 5 * n + 20, Concat({kProcHead, FlashCall("Proc_flashPH", 2, 4), procTail, procProps})},
      {pvPol, 5 * n + 20,
       Concat({kProcHead, {"Enth_constraint"}, FlashCall("Proc_flashPVPol", 1, 4), polTail, procProps})},
      {tv, 5 * n + 20, Concat({kProcHead, {"Enth_constraint"}, FlashCall("Proc_flashTV", 1, 4), procTail, procProps})},
      {ptPol, 5 * n + 20,
       Concat({kProcHead, {"Enth_constraint"},
               [] {
                 Names c = FlashCall("Proc_flashPol", 0, 5);
                 return c;
               }(),
               polTail, procProps})},
  };
}

TEST(Flash3, RowsFollowTheOptions) {
  std::vector<qvtest::Setting> table;
  for (const Case& c : Flash3Cases()) table.push_back(Named("PROPS_FLASH3", c, 15, 2));
  // The remaining flash forms and their polymer twins.
  Options pv, phPol, tvPol, pt, damped;
  pv.basis = "ProcedurePV";
  phPol.basis = "ProcedurePH";
  tvPol.basis = "ProcedureTV";
  pt.basis = "Procedure";
  phPol.polymer = tvPol.polymer = true;
  damped.rigorous = false;
  damped.damping = true;
  for (const Options& o : {pv, phPol, tvPol, pt, damped})
    table.push_back(Named("PROPS_FLASH3", {o, o.Equations() ? 5 * n + 23 : 5 * n + 20, {}}, 15, 2));
  qvtest::ExpectTable("PROPS_FLASH3", table, Differenced());
}

}  // namespace
}  // namespace flash3test
