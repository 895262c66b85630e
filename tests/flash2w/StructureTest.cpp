// The free-water flashes through the host, one option setting at a time: the
// rows each setting makes, with their names and groups as each model's list
// of equations gives them, their number as the counts of the models give it,
// and the protocol (counts, pattern, single groups, derivatives against
// differences) on each.
#include <string>
#include <vector>

#include "Cases.h"

namespace flash2wtest {
namespace {

const int n = 3;  // the components; the water is one of them
const int m = 2;  // the others

Names Elements(const std::string& base) { return flashtest::Elements(base, n); }

// A three-phase flash call's equations: `lead` scalar outputs, the
// compositions Y, X1 and X2, then `trail` scalar outputs.
Names FlashCall(const std::string& name, int lead, int trail) { return flashtest::FlashCall(name, lead, 3, n, trail); }

// One setting: its rows' names (none given: not checked), their number, and
// their groups from `first` with `leading` rows in groups of their own.
struct Case {
  Options options;
  int count;
  Names names;
};

void ExpectModel(const std::string& model, const std::vector<Case>& cases, int first, int leading) {
  std::vector<qvtest::Setting> table;
  for (const Case& c : cases)
    table.push_back(Named(c.options.Label(), FlashCase(model, c.options), c.names, c.count, first, leading));
  qvtest::ExpectTable(model, table, Differenced());
}

// The settings that reach every row of a model that owns its stream.
struct Settings {
  Options smoothMurphree, polymer, polymerMurphree, local, smoothLocalMurphree, ph, phPol, pv, pvPol, tv, tvPol, pt,
      ptPol;
  Settings() {
    smoothMurphree.basis = smoothLocalMurphree.basis = "SmoothEquation";
    smoothMurphree.murphree = polymerMurphree.murphree = smoothLocalMurphree.murphree = true;
    polymer.polymer = polymerMurphree.polymer = phPol.polymer = pvPol.polymer = tvPol.polymer = ptPol.polymer = true;
    // Toluene stays out of liquid 1 and benzene out of the vapour: the
    // vaporization rows then cover the water alone.
    polymer.noncondensibles = {"TOLUENE"};
    polymer.nonvolatiles = {"BENZENE"};
    local.rigorous = smoothLocalMurphree.rigorous = false;
    ph.basis = phPol.basis = "ProcedurePH";
    pv.basis = pvPol.basis = "ProcedurePV";
    tv.basis = tvPol.basis = "ProcedureTV";
    pt.basis = ptPol.basis = "Procedure";
    pt.rigorous = false;  // the procedure forms never read PROPMODE
  }
};

const Names kExistence = {"Equilibrium5[1]", "Equilibrium6[1]", "Equilibrium7[1]", "Equilibrium8"};
const Names kLocalAfterFit =
    Concat({{"Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Loc_enth_mol_liq1[1]", "Loc_dens_mass_liq1[1]",
             "Loc_molewt_liq1[1]", "Loc_mole_dens_liq1", "Loc_enth_mol_liq2[1]", "Loc_dens_mass_liq2[1]",
             "Loc_mole_dens_liq2", "Loc_molewt_vap[1]"},
            Elements("Loc_kvalues1"),
            {"Loc_K1W", "Loc_kvalues2[1]"}});
const Names kLocal =
    Concat({Repeat("Loc_Equilibrium1a[1]", n), {"Loc_Equilibrium2a", "Loc_flash2w_par[1]"}, kLocalAfterFit});

// The equation forms' rows after the leading ones: balances, existence by
// calls, the free-water constraint over the two other components.
Names Head(const Names& leading) {
  return Concat({leading,
                 {"Enth_constraint"},
                 Repeat("Mole_fractions", n),
                 {"Equilibrium3", "Equilibrium4"},
                 kExistence,
                 Repeat("FW_Constraint", m)});
}

TEST(FreeWaterFlash, RowsFollowTheOptions) {
  const Settings s;
  const Names leading = {"Phase_fractions", "Required_VF", "QV_Eqn3"};
  const Names rigorous =
      Concat({{"Rig_dens_mol_vap[1]", "Rig_mole_dens_liq1", "Rig_mole_dens_liq2", "Rig_MW_liq1[1]", "Rig_MW_vap[1]",
               "Rig_enth_mol_vap[1]", "Rig_dens_mol_liq2[1]", "Rig_enth_mol_liq2[1]"}});
  const Names procTail = {"Proc_dens_mol_vap[1]", "Proc_dens_mol_liq2[1]", "Proc_mole_dens_liq1",
                          "Proc_mole_dens_liq2",  "Proc_MW_liq1[1]",       "Proc_MW_vap[1]"};
  const int equations = 3 + (1 + n + 2 + 4 + m) + 13 + 2 * n;  // rigorous "Equation"
  const int procedure = 3 + 4 * n + 19;
  ExpectModel("PROPS_FLASH2W",
              {
                  {Options(), equations,
                   Concat({Head(leading),
                           rigorous,
                           {"Rig_dens_mol_liq1[1]", "Rig_enth_mol_liq1[1]"},
                           Elements("Rig_kvalues1"),
                           {"Rig_kvalues2[1]", "Rig_kvalues2[2]"},
                           Elements("Rig_Equilibrium1a"),
                           {"Rig_Equilibrium2a"}})},
                  {s.smoothMurphree, equations - 1, {}},
                  // Water alone is volatile and condensible.
                  {s.polymer, equations,
                   Concat({Head(leading),
                           rigorous,
                           {"QV_Eqn32[1]", "QV_Eqn33[1]"},
                           Elements("QV_Eqn34"),
                           {"QV_Eqn35[1]", "QV_Eqn35[2]", "QV_Eqn36", "QV_Eqn37", "QV_Eqn38", "QV_Eqn39"}})},
                  {s.polymerMurphree, equations, {}},
                  {s.local, equations + 1, Concat({Head(leading), kLocal})},
                  {s.smoothLocalMurphree, equations, {}},
                  {s.ph, procedure,
                   Concat({leading,
                           kExistence,
                           FlashCall("Proc_flashPH", 2, 4),
                           procTail,
                           {"Proc_dens_mol_liq1[1]"},
                           Elements("Proc_kvalues1"),
                           {"Proc_kvalues2[1]", "Proc_kvalues2[2]"}})},
                  {s.phPol, procedure, {}},
                  {s.pv, procedure, {}},
                  {s.pvPol, procedure, {}},
                  {s.tv, procedure, {}},
                  {s.tvPol, procedure, {}},
                  {s.pt, procedure, {}},
                  {s.ptPol, procedure,
                   Concat({leading,
                           kExistence,
                           {"Enth_constraint"},
                           FlashCall("Proc_flashPol", 0, 5),
                           procTail,
                           {"QV_Eqn84[1]"},
                           Elements("QV_Eqn85"),
                           {"QV_Eqn86[1]", "QV_Eqn86[2]"}})},
              },
              11, 3);
}

// The entropy flash: the free-water flash's rows in its own order, with the
// entropy balance in a group of its own and an entropy of each phase on
// every path; on the local path the three from local entropy sets.
TEST(FreeWaterFlashEntropy, RowsFollowTheOptions) {
  const Settings s;
  const Names leading = {"Phase_fractions", "Required_VF", "Entr_constraint", "QV_Eqn4"};
  const int equations = 27 + 3 * n + m;
  const int procedure = 26 + 4 * n;
  const Names localEntropy = {"Loc_entr_liq1_par[1]", "Loc_entr_liq2_par[1]", "Loc_entr_vap_par[1]",
                              "Loc_entr_mol_vap[1]",  "Loc_entr_mol_liq1[1]", "Loc_entr_mol_liq2[1]"};
  ExpectModel(
      "PROPS_FLASH2W_ENTR",
      {
          {Options(), equations,
           Concat({Head(leading),
                   {"Rig_dens_mol_vap[1]", "Rig_mole_dens_liq1", "Rig_mole_dens_liq2", "Rig_MW_liq1[1]",
                    "Rig_MW_vap[1]", "Rig_enth_mol_vap[1]", "Rig_dens_mol_liq2[1]", "Rig_enth_mol_liq2[1]",
                    "Rig_entr_mol_vap[1]", "Rig_entr_mol_liq2[1]", "Rig_dens_mol_liq1[1]", "Rig_enth_mol_liq1[1]"},
                   Elements("Rig_kvalues1"),
                   {"Rig_kvalues2[1]", "Rig_kvalues2[2]", "Rig_entr_mol_liq1[1]"},
                   Elements("Rig_Equilibrium1a"),
                   {"Rig_Equilibrium2a"}})},
          {s.smoothMurphree, equations - 1, {}},
          {s.polymer, 27 + 2 * n + m + 1 + 1 + 1,
           Concat({Head(leading),
                   {"Rig_dens_mol_vap[1]", "Rig_mole_dens_liq1", "Rig_mole_dens_liq2", "Rig_MW_liq1[1]",
                    "Rig_MW_vap[1]", "Rig_enth_mol_vap[1]", "Rig_dens_mol_liq2[1]", "Rig_enth_mol_liq2[1]",
                    "Rig_entr_mol_vap[1]", "Rig_entr_mol_liq2[1]", "QV_Eqn36[1]", "QV_Eqn37[1]"},
                   Elements("QV_Eqn38"),
                   {"QV_Eqn39[1]", "QV_Eqn39[2]", "QV_Eqn40[1]", "QV_Eqn41", "QV_Eqn42", "QV_Eqn43", "QV_Eqn44"}})},
          {s.polymerMurphree, equations, {}},
          // Part of the counts' local path, and the six entropy rows.
          {s.local, 25 + 3 * n + m + 6, Concat({Head(leading), kLocal, localEntropy})},
          {s.smoothLocalMurphree, 24 + 3 * n + m + 6, {}},
          {s.ph, procedure, {}},
          {s.phPol, procedure, {}},
          {s.pv, procedure, {}},
          {s.pvPol, procedure, {}},
          {s.tv, procedure, {}},
          {s.tvPol, procedure, {}},
          {s.pt, procedure,
           Concat({{"Phase_fractions", "Required_VF", "Entr_constraint", "QV_Eqn4"},
                   kExistence,
                   {"Enth_constraint"},
                   FlashCall("Proc_flash", 0, 5),
                   {"Proc_dens_mol_vap[1]", "Proc_dens_mol_liq2[1]", "Proc_mole_dens_liq1", "Proc_mole_dens_liq2",
                    "Proc_MW_liq1[1]", "Proc_MW_vap[1]", "Proc_entr_mol_vap[1]", "Proc_entr_mol_liq2[1]",
                    "Proc_dens_mol_liq1[1]"},
                   Elements("Proc_kvalues1"),
                   {"Proc_kvalues2[1]", "Proc_kvalues2[2]", "Proc_entr_mol_liq1[1]"}})},
          {s.ptPol, procedure, {}},
      },
      11, 4);
}

}  // namespace
}  // namespace flash2wtest
