// The three-phase flashes through the host, one option setting at a time:
// the rows each setting makes, with their names and groups as the flash's
// list of equations gives them, the count of every setting, and the protocol
// (counts, pattern, single groups, derivatives against differences) on each.
#include <functional>
#include <string>
#include <vector>

#include "Cases.h"
#include "models/flash/PropsFlash3Ext.h"

namespace flash3test {
namespace {

const int n = 3;

// The equations of the three-phase flash call: its scalar outputs before the
// compositions (`lead`), Y, X1, X2, then `trail` scalar outputs.
Names FlashCall(const std::string& name, int lead, int trail) { return flashtest::FlashCall(name, lead, 3, n, trail); }
Names Elements(const std::string& base) { return flashtest::Elements(base, n); }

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
  return flashtest::Named(c.setting.Label(), setup, c.names, c.equations, first, leading);
}

const Names kHead = Concat({{"Phase_fractions", "Required_VF", "Enth_constraint"},
                            Repeat("Comp_constraint", n),
                            {"Equilibrium3", "Equilibrium4"}});
const Names kFactors = {"Equilibrium5[1]", "Equilibrium6[1]", "Equilibrium7[1]", "Equilibrium8"};
const Names kSmooth = {"Equilibrium5", "Equilibrium6", "Equilibrium7"};
const Names kFit = {"Loc_flash3_par[1]", "Loc_flash3_par[2]", "Loc_flash3_par[3]"};
const Names kProcHead = {"Phase_fractions", "Required_VF",     "Equilibrium5[1]",
                         "Equilibrium6[1]", "Equilibrium7[1]", "Equilibrium8"};

std::vector<Case> Flash3Cases() {
  Options plain, smooth, murphree, polymer, polymerMurphree, local, localMurphree, ph, pvPol, tv, ptPol;
  plain.stability = smooth.stability = murphree.stability = true;
  smooth.basis = "SmoothEquation";
  smooth.damping = true;
  murphree.murphree = true;
  polymer.polymer = polymerMurphree.polymer = true;
  polymer.stability = true;  // no fit on the polymer path
  polymer.noncondensibles = {"BENZENE"};
  polymer.nonvolatiles = {"TOLUENE"};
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
  const Names weights =
      Concat({{"Rig_mole_dens_liq1", "Rig_mole_dens_liq2"}, Calls({"Rig_MW_liq1", "Rig_MW_liq2", "Rig_MW_vap"})});
  const Names plainLiquids =
      Concat({Calls({"Rig_enth_mol_liq1", "Rig_dens_mol_liq1", "Rig_enth_mol_liq2", "Rig_dens_mol_liq2"}),
              Elements("Rig_kvalues1"), Elements("Rig_kvalues2")});
  const Names polymerLiquids =
      Concat({Calls({"QV_Eqn35", "QV_Eqn36", "QV_Eqn37", "QV_Eqn38"}), Elements("QV_Eqn39"), Elements("QV_Eqn40")});
  const Names localRows =
      Concat({Calls({"Loc_enth_mol_vap", "Loc_dens_mol_vap", "Loc_enth_mol_liq1", "Loc_dens_mass_liq1", "Loc_MW_liq1"}),
              {"Loc_mole_dens_liq1"},
              Calls({"Loc_enth_mol_liq2", "Loc_dens_mass_liq2", "Loc_MW_liq2"}),
              {"Loc_mole_dens_liq2"},
              Calls({"Loc_MW_vap"}),
              Elements("Loc_kvalues1"),
              Elements("Loc_kvalues2")});
  Names paired, pairedMurphree;
  for (int i = 0; i < n; ++i) {
    paired.insert(paired.end(), {"Loc_Equilibrium1a[1]", "Loc_Equilibrium2a[1]"});
    pairedMurphree.insert(pairedMurphree.end(), {"Loc_Equilibrium1b[1]", "Loc_Equilibrium2b[1]"});
  }
  const Names procTail = Concat({Calls({"Proc_dens_mol_liq1"}), Elements("Proc_kvalues1"),
                                 Calls({"Proc_dens_mol_liq2"}), Elements("Proc_kvalues2")});
  const Names polTail = Concat({Calls({"QV_Eqn86"}), Elements("QV_Eqn87"), Calls({"QV_Eqn88"}), Elements("QV_Eqn89")});
  const Names procProps = Concat({Calls({"Proc_dens_mol_vap"}),
                                  {"Proc_mole_dens_liq1", "Proc_mole_dens_liq2"},
                                  Calls({"Proc_MW_liq1", "Proc_MW_liq2", "Proc_MW_vap"})});
  return {
      {unlocked, 5 * n + 22,
       Concat({kHead,
               kFactors,
               {"QV_Eqn16", "QV_Eqn17"},
               vapour,
               weights,
               plainLiquids,
               Elements("Rig_Equilibrium1a"),
               Elements("Rig_Equilibrium2a")})},
      {plain, 5 * n + 23,
       Concat({kHead, kFactors, kFit, vapour, weights, plainLiquids, Elements("Rig_Equilibrium1a"),
               Elements("Rig_Equilibrium2a")})},
      {smooth, 5 * n + 22,
       Concat({kHead, kSmooth, kFit, vapour, weights, plainLiquids, Elements("Rig_Equilibrium1a"),
               Elements("Rig_Equilibrium2a")})},
      {murphree, 5 * n + 23, {}},
      // Benzene stays out of the liquids and toluene out of the vapour;
      // water's equilibrium with both liquids; toluene's share of the two
      // liquids is settled by its distribution between them.
      {polymer, 2 + n + 7 + 13 + 2 * n + 2 * 1 + 2 * 1 + 1 + 1,
       Concat({kHead,
               kFactors,
               {"QV_Eqn16", "QV_Eqn17"},
               vapour,
               weights,
               polymerLiquids,
               {"QV_Eqn41", "QV_Eqn42", "QV_Eqn43", "QV_Eqn44", "QV_Eqn45", "Rig_Equilibrium3"}})},
      {polymerMurphree, 5 * n + 22,
       Concat({kHead,
               kFactors,
               {"QV_Eqn16", "QV_Eqn17"},
               vapour,
               weights,
               polymerLiquids,
               Repeat("QV_Eqn46", n),
               Repeat("QV_Eqn47", n)})},
      {local, 5 * n + 23, Concat({kHead, kFactors, kFit, paired, localRows})},
      {localMurphree, 5 * n + 23, Concat({kHead, kFactors, kFit, pairedMurphree, localRows})},
      {ph, 5 * n + 20, Concat({kProcHead, FlashCall("Proc_flashPH", 2, 4), procTail, procProps})},
      {pvPol, 5 * n + 20,
       Concat({kProcHead, {"Enth_constraint"}, FlashCall("Proc_flashPVPol", 1, 4), polTail, procProps})},
      {tv, 5 * n + 20, Concat({kProcHead, {"Enth_constraint"}, FlashCall("Proc_flashTV", 1, 4), procTail, procProps})},
      {ptPol, 5 * n + 20,
       Concat({kProcHead, {"Enth_constraint"}, FlashCall("Proc_flashPol", 0, 5), polTail, procProps})},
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

// The entropy flash: the same rows in its own order and groups, the entropy
// balance in a group of its own, an entropy on every path (fitted sets on the
// local one).
TEST(Flash3Entropy, RowsFollowTheOptions) {
  const Names head = Concat({{"Phase_fractions", "Required_VF", "Entr_constraint", "Enth_constraint"},
                             Repeat("Comp_constraint", n),
                             {"Equilibrium3", "Equilibrium4"}});
  const Names procHead = {"Phase_fractions", "Required_VF",     "Entr_constraint", "Equilibrium5[1]",
                          "Equilibrium6[1]", "Equilibrium7[1]", "Equilibrium8"};
  const Names vapour = Concat({Calls({"Rig_enth_mol_vap", "Rig_entr_mol_vap", "Rig_dens_mol_vap"}),
                               {"Rig_mole_dens_liq1", "Rig_mole_dens_liq2"},
                               Calls({"Rig_MW_liq1", "Rig_MW_liq2", "Rig_MW_vap"})});
  Names paired;
  for (int i = 0; i < n; ++i) paired.insert(paired.end(), {"Loc_Equilibrium1a[1]", "Loc_Equilibrium2a[1]"});
  const Names local = Concat(
      {kFit,
       paired,
       Calls({"Loc_entr_liq1_par", "Loc_entr_liq2_par", "Loc_entr_vap_par", "Loc_enth_mol_vap", "Loc_entr_mol_vap",
              "Loc_dens_mol_vap", "Loc_enth_mol_liq1", "Loc_entr_mol_liq1", "Loc_dens_mass_liq1", "Loc_MW_liq1"}),
       {"Loc_mole_dens_liq1"},
       Calls({"Loc_enth_mol_liq2", "Loc_entr_mol_liq2", "Loc_dens_mass_liq2", "Loc_MW_liq2"}),
       {"Loc_mole_dens_liq2"},
       Calls({"Loc_MW_vap"}),
       Elements("Loc_kvalues1"),
       Elements("Loc_kvalues2")});
  const Names procProps = Concat({Calls({"Proc_dens_mol_vap"}),
                                  {"Proc_mole_dens_liq1", "Proc_mole_dens_liq2"},
                                  Calls({"Proc_entr_mol_vap", "Proc_MW_liq1", "Proc_MW_liq2", "Proc_MW_vap"})});
  Options unlocked, checked, smooth, murphree, polymer, polymerMurphree, local1, localMurphree, ph, pvPol, tv, ptPol,
      phPol, pv, tvPol, pt;
  checked.stability = smooth.stability = murphree.stability = true;
  smooth.basis = "SmoothEquation";
  checked.damping = true;
  murphree.murphree = polymerMurphree.murphree = localMurphree.murphree = true;
  polymer.polymer = polymerMurphree.polymer = pvPol.polymer = ptPol.polymer = phPol.polymer = tvPol.polymer = true;
  polymer.noncondensibles = {"BENZENE"};
  polymer.nonvolatiles = {"TOLUENE"};
  local1.rigorous = localMurphree.rigorous = false;
  localMurphree.damping = true;
  ph.basis = phPol.basis = "ProcedurePH";
  pv.basis = pvPol.basis = "ProcedurePV";
  tv.basis = tvPol.basis = "ProcedureTV";
  pt.basis = ptPol.basis = "Procedure";
  const std::vector<Case> cases = {
      {unlocked, 5 * n + 26,
       Concat({head,
               kFactors,
               {"QV_Eqn17", "QV_Eqn18"},
               vapour,
               Calls({"Rig_enth_mol_liq1", "Rig_entr_mol_liq1", "Rig_dens_mol_liq1", "Rig_enth_mol_liq2",
                      "Rig_entr_mol_liq2", "Rig_dens_mol_liq2"}),
               Elements("Rig_kvalues1"),
               Elements("Rig_kvalues2"),
               Elements("Rig_Equilibrium1a"),
               Elements("Rig_Equilibrium2a")})},
      {checked, 5 * n + 27, {}},
      {smooth, 5 * n + 26, {}},
      {murphree, 5 * n + 27, {}},
      {polymer, 3 + n + 7 + 16 + 2 * n + 2 + 2 + 1 + 1,
       Concat({head,
               kFactors,
               {"QV_Eqn17", "QV_Eqn18"},
               vapour,
               Calls({"QV_Eqn39", "QV_Eqn40", "QV_Eqn41", "QV_Eqn42", "QV_Eqn43", "QV_Eqn44"}),
               Elements("QV_Eqn45"),
               Elements("QV_Eqn46"),
               {"QV_Eqn47", "QV_Eqn48", "QV_Eqn49", "QV_Eqn50", "QV_Eqn51", "Rig_Equilibrium3"}})},
      {polymerMurphree, 5 * n + 26, {}},
      {local1, 5 * n + 30, Concat({head, kFactors, local})},
      {localMurphree, 5 * n + 30, {}},
      {ph, 5 * n + 24, {}},
      {pvPol, 5 * n + 24, {}},
      {tv, 5 * n + 24, {}},
      {ptPol, 5 * n + 24,
       Concat({procHead,
               {"Enth_constraint"},
               FlashCall("Proc_flashPol", 0, 5),
               Calls({"QV_Eqn100"}),
               Elements("QV_Eqn101"),
               Calls({"QV_Eqn102", "QV_Eqn103"}),
               Elements("QV_Eqn104"),
               Calls({"QV_Eqn105"}),
               procProps})},
      {phPol, 5 * n + 24, {}},
      {pv, 5 * n + 24, {}},
      {tvPol, 5 * n + 24, {}},
      {pt, 5 * n + 24,
       Concat({procHead,
               {"Enth_constraint"},
               FlashCall("Proc_flash", 0, 5),
               Calls({"Proc_dens_mol_liq1"}),
               Elements("Proc_kvalues1"),
               Calls({"Proc_entr_mol_liq1", "Proc_dens_mol_liq2"}),
               Elements("Proc_kvalues2"),
               Calls({"Proc_entr_mol_liq2"}),
               procProps})},
  };
  std::vector<qvtest::Setting> table;
  for (const Case& c : cases) table.push_back(Named("PROPS_FLASH3_ENTR", c, 15, 3));
  qvtest::ExpectTable("PROPS_FLASH3_ENTR", table, Differenced());
}

// ---- the flash of an enclosing model's stream ---------------------------------

using Stage = ThreePhaseStage<QV_PROPS_FLASH3_EXT>;

// The stage's case: the flash's own settings under FLASH, the stream at the
// stage.
json StageCase(json c) { return flashtest::StageCase(c, Stage::Lent()); }

TEST(Flash3External, FlashesTheEnclosingModelsStream) {
  qvtest::RegisterModel("FLASH3_STAGE", &Stage::Make);
  const Names head = kHead;
  Options unlocked, checked, murphree, smooth, local, localMurphree, ph, pv, tv, pt;
  checked.stability = murphree.stability = smooth.stability = true;
  checked.damping = true;
  murphree.murphree = localMurphree.murphree = true;
  smooth.basis = "SmoothEquation";
  local.rigorous = localMurphree.rigorous = false;
  localMurphree.damping = true;
  ph.basis = "ProcedurePH";
  pv.basis = "ProcedurePV";
  tv.basis = "ProcedureTV";
  pt.basis = "Procedure";
  const Names liquid1 = Concat({Calls({"Rig_enth_mol_liq1", "Rig_dens_mol_liq1"}), {"Rig_mole_dens_liq1"}});
  const Names liquid2 = Concat({Calls({"Rig_enth_mol_liq2", "Rig_dens_mol_liq2"}), {"Rig_mole_dens_liq2"}});
  const std::vector<Case> cases = {
      // The equilibrium first, each liquid's relation after its density, the
      // molar weights last.
      {unlocked, 5 * n + 22,
       Concat({head,
               kFactors,
               {"QV_Eqn16", "QV_Eqn17"},
               Elements("Rig_Equilibrium1a"),
               Elements("Rig_Equilibrium2a"),
               Calls({"Rig_enth_mol_vap", "Rig_dens_mol_vap"}),
               liquid1,
               liquid2,
               Elements("Rig_kvalues1"),
               Elements("Rig_kvalues2"),
               Calls({"Rig_MW_liq1", "Rig_MW_liq2", "Rig_MW_vap"})})},
      {checked, 5 * n + 23, {}},
      {murphree, 5 * n + 23, {}},
      {smooth, 5 * n + 22, {}},
      {local, 5 * n + 23, {}},
      {localMurphree, 5 * n + 23, {}},
      {ph, 5 * n + 20, Concat({kProcHead, FlashCall("QV_Eqn58", 2, 4), {}})},
      {pv, 5 * n + 20, {}},
      {tv, 5 * n + 20, {}},
      // The flash, then RHOV, RHOL1 and its relation, RHOL2 and its
      // relation, the molar weights, the K-values.
      {pt, 5 * n + 20,
       Concat({kProcHead,
               {"Enth_constraint"},
               FlashCall("QV_Eqn64", 0, 5),
               Calls({"Proc_dens_mol_vap", "Proc_dens_mol_liq1"}),
               {"Proc_mole_dens_liq1"},
               Calls({"Proc_dens_mol_liq2"}),
               {"Proc_mole_dens_liq2"},
               Calls({"Proc_MW_liq1", "Proc_MW_liq2", "Proc_MW_vap"}),
               Elements("Proc_kvalues1"),
               Elements("Proc_kvalues2")})},
  };
  std::vector<qvtest::Setting> table;
  for (const Case& c : cases) {
    Case k = c;
    if (c.setting.basis == "ProcedurePH") k.names.clear();  // checked below, in part
    table.push_back(Named("PROPS_FLASH3_EXT", k, 10, 2, StageCase));
  }
  qvtest::ExpectTable("FLASH3_STAGE", table, Differenced());
  // The overall composition sums to 1 whatever the number of components.
  ExpectUniformFeed("FLASH3_STAGE", StageCase(FlashCase("PROPS_FLASH3_EXT", unlocked)), Components());
  // The PH flash is the unnamed entry: the enclosing model's T and VF are
  // its first two equations.
  json phCase = StageCase(FlashCase("PROPS_FLASH3_EXT", ph));
  qvtest::ModelSystem p("FLASH3_STAGE", phCase);
  ASSERT_TRUE(p.Ok()) << p.Error();
  const Names names = p.EquationNames();
  EXPECT_EQ(Names(names.begin() + 6, names.begin() + 8), (Names{"QV_Eqn58[1]", "QV_Eqn58[2]"}));
}

}  // namespace
}  // namespace flash3test
