// The two-phase flash through the host, one option setting at a time: the
// rows each setting makes, with their names and groups as the flash's list
// of equations gives them, and the protocol (counts, pattern, single groups,
// derivatives against differences) on each.
#include <string>
#include <vector>

#include "Cases.h"
#include "orvexp/ModelRecord.h"

namespace flash2test {
namespace {

// Joins three lists in the order given. The first is taken by value, so the appends work on a copy
// and the caller's list stays as it was. The dew and bubble test builds its expected groups with
// it, {3, 3, 3}, {4} and {5} giving 3, 3, 3, 4, 5.
std::vector<int> Concat3(std::vector<int> a, const std::vector<int>& b, const std::vector<int>& c) {
  a.insert(a.end(), b.begin(), b.end());
  a.insert(a.end(), c.begin(), c.end());
  return a;
}

// Number of components, from which the per-component rows are counted. The three-value
// compositions in the dew and bubble cases have to keep the same length.
const int n = 3;

// Head of the equation and local settings, 3 + n + 1 = 7 rows. The procedure settings use a
// shorter head without the Comp_constraint and Equilibrium2 rows.
const Names kHead =
    Concat({{"Phase_fractions", "Required_VF", "Enth_constraint"}, Repeat("Comp_constraint", n), {"Equilibrium2"}});
// Three rows here against two in kSmooth, so the smooth form is one row shorter than the same
// setting with phase factors: 19 rows against 20.
const Names kFactors = {"Equilibrium3[1]", "Equilibrium4[1]", "Equilibrium5"};
const Names kSmooth = {"Equilibrium3", "Equilibrium4"};
// Rows the rigorous settings share with and without the polymer option. The liquid's enthalpy and
// density are left out because that option puts other rows in their place.
const Names kRigorousVapour = {"Rig_enth_mol_vap[1]", "Rig_dens_mol_vap[1]", "Rig_mole_dens_liq", "Rig_MW_liq[1]",
                               "Rig_MW_vap[1]"};
// The local path's property rows, 7 + n = 10, which come after its equilibrium rows. The entropy
// flash cannot share them: there the names are Loc_MW_liq[1] and Loc_kvalues, without the 1 that
// ends them here.
const Names kLocal = Concat({{"Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Loc_enth_mol_liq[1]",
                              "Loc_dens_mass_liq[1]", "Loc_MW_liq1[1]", "Loc_mole_dens_liq", "Loc_MW_vap[1]"},
                             Elements("Loc_kvalues1", n)});
// Rows after the flash call, 1 + n + 4 = 8. kPolymerTail has the same length and order and differs
// only in the names of the liquid density and K-value rows.
const Names kProcedureTail =
    Concat({{"Proc_dens_mol_liq[1]"},
            Elements("Proc_kvalues", n),
            {"Proc_dens_mol_vap[1]", "Proc_mole_dens_liq", "Proc_MW_liq[1]", "Proc_MW_vap[1]"}});
const Names kPolymerTail = Concat({{"Proc_dens_mol_liqPol[1]"},
                                   Elements("Proc_kvaluesPol", n),
                                   {"Proc_dens_mol_vap[1]", "Proc_mole_dens_liq", "Proc_MW_liq[1]", "Proc_MW_vap[1]"}});

// The flash call's equations: its scalar outputs before the compositions
// (`lead`), the compositions Y and X, then `trail`.
Names FlashCall(const std::string& name, int lead, int trail) { return flashtest::FlashCall(name, lead, 2, n, trail); }

// An option setting with the names of its rows in the order the model makes them. Order counts as
// much as spelling, so a row moved in the model's list has to move here too.
struct Case {
  Options setting;
  Names names;
};

// The default setting and fourteen changes from it. Each Options starts from the defaults and gets
// only the fields assigned below, and the four procedure bases appear both with and without the
// polymer option.
std::vector<Case> Cases() {
  // Enth_constraint is left out because it depends on the basis: the PH settings have no such row,
  // while the others add it straight after this head. The totals still agree: PH has 5 + 10 + 8 =
  // 23 rows, PV has 5 + 1 + 9 + 8 = 23.
  const Names procHead = {"Phase_fractions", "Required_VF", "Equilibrium3[1]", "Equilibrium4[1]", "Equilibrium5"};
  Options smooth, murphree, polymer, polymerMurphree, local, localMurphree, ph, pv, tvPol, pt, phPol, pvPol, tv, ptPol;
  smooth.basis = "SmoothEquation";
  murphree.murphree = true;
  polymer.polymer = true;
  polymer.noncondensibles = {"N-HEXANE"};
  polymer.nonvolatiles = {"TOLUENE"};
  polymerMurphree.polymer = polymerMurphree.murphree = true;
  // Hexane gets no zero row here, unlike in the plain polymer setting: with Murphree on, the
  // expected list has a Rig_Equilibrium1b row for each of the three components.
  polymerMurphree.noncondensibles = {"N-HEXANE"};
  local.rigorous = false;
  localMurphree.rigorous = false;
  // Damping adds no row: the list is as long as the plain local one, 24 rows, with
  // Loc_Equilibrium1b in place of Loc_Equilibrium1a.
  localMurphree.murphree = localMurphree.damping = true;
  ph.basis = "ProcedurePH";
  pv.basis = "ProcedurePV";
  tvPol.basis = "ProcedureTV";
  tvPol.polymer = true;
  pt.basis = "Procedure";
  pt.rigorous = false;  // the procedure forms never read PROPMODE
  phPol.basis = "ProcedurePH";
  pvPol.basis = "ProcedurePV";
  tv.basis = "ProcedureTV";
  ptPol.basis = "Procedure";
  phPol.polymer = pvPol.polymer = ptPol.polymer = true;
  const Names plainLiquid = {"Rig_enth_mol_liq[1]", "Rig_dens_mol_liq[1]"};
  // Takes the place of the two plainLiquid rows with 2 + n = 5, so the polymer setting has 23 rows
  // where the default has 20.
  const Names polymerLiquid = Concat({{"QV_Eqn20[1]", "QV_Eqn21[1]"}, Elements("QV_Eqn22", n)});
  return {
      {Options(), Concat({kHead, kFactors, kRigorousVapour, plainLiquid, Elements("Rig_Equilibrium1a", n)})},
      {smooth, Concat({kHead, kSmooth, kRigorousVapour, plainLiquid, Elements("Rig_Equilibrium1a", n)})},
      {murphree, Concat({kHead, kFactors, kRigorousVapour, plainLiquid, Elements("Rig_Equilibrium1b", n)})},
      // Benzene alone is volatile and condensible; hexane is
      // non-condensible and toluene non-volatile, each with its zero row.
      {polymer,
       Concat({kHead, kFactors, kRigorousVapour, polymerLiquid, {"Rig_Equilibrium1a", "QV_Eqn24", "QV_Eqn25"}})},
      {polymerMurphree, Concat({kHead, kFactors, kRigorousVapour, polymerLiquid, Repeat("Rig_Equilibrium1b", n)})},
      {local, Concat({kHead, kFactors, {"Loc_flash2_par[1]"}, Repeat("Loc_Equilibrium1a[1]", n), kLocal})},
      {localMurphree, Concat({kHead, kFactors, {"Loc_flash2_par[1]"}, Repeat("Loc_Equilibrium1b[1]", n), kLocal})},
      {ph, Concat({procHead, FlashCall("Proc_flashPH", 2, 2), kProcedureTail})},
      {pv, Concat({procHead, {"Enth_constraint"}, FlashCall("Proc_flashPV", 1, 2), kProcedureTail})},
      {tvPol, Concat({procHead, {"Enth_constraint"}, FlashCall("Proc_flashTVOL", 1, 2), kPolymerTail})},
      {pt, Concat({procHead, {"Enth_constraint"}, FlashCall("Proc_flash", 0, 3), kProcedureTail})},
      {phPol, Concat({procHead, FlashCall("Proc_flashPHPol", 2, 2), kPolymerTail})},
      {pvPol, Concat({procHead, {"Enth_constraint"}, FlashCall("Proc_flashPVOL", 1, 2), kPolymerTail})},
      {tv, Concat({procHead, {"Enth_constraint"}, FlashCall("Proc_flashTV", 1, 2), kProcedureTail})},
      {ptPol, Concat({procHead, {"Enth_constraint"}, FlashCall("Proc_flashPol", 0, 3), kPolymerTail})},
  };
}

// A setting of the table whose rows are `names` (none given: not checked),
// in groups first, first + 1, ... for the `leading` rows and the next group
// for the rest.
qvtest::Setting Named(const std::string& model, const Options& o, const Names& names, int first, int leading) {
  return flashtest::Named(o.Label(), FlashCase(model, o), names, -1, first, leading);
}

TEST(Flash2, RowsFollowTheOptions) {
  std::vector<qvtest::Setting> table;
  // With first 11 and two leading rows, Phase_fractions is expected in group 11, Required_VF in 12
  // and the remaining rows in 13.
  for (const Case& c : Cases()) table.push_back(Named("PROPS_FLASH2", c.setting, c.names, 11, 2));
  qvtest::ExpectTable("PROPS_FLASH2", table, Differenced());
}

}  // namespace
}  // namespace flash2test

namespace flash2test {
namespace {

// The entropy flash makes the flash's rows in its own groups, with the
// entropy balance in a group of its own and an entropy call on each path.
TEST(Flash2Entropy, RowsFollowTheOptions) {
  const Names plainLiquid = {"Rig_enth_mol_liq[1]", "Rig_dens_mol_liq[1]", "Rig_entr_mol_liq[1]"};
  // Entr_constraint has to stay third, within the leading rows, for the balance to get a group of
  // its own. Enth_constraint after it opens the group of the rest.
  const Names head = Concat({{"Phase_fractions", "Required_VF", "Entr_constraint", "Enth_constraint"},
                             Repeat("Comp_constraint", n),
                             {"Equilibrium2"}});
  const Names rigorous = Concat({kRigorousVapour, {"Rig_entr_mol_vap[1]"}});
  // Written out instead of taken from kLocal because the molecular weight row's name differs. The
  // K-value and entropy rows are added where the case is put together.
  const Names local = {"Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Loc_enth_mol_liq[1]", "Loc_dens_mass_liq[1]",
                       "Loc_MW_liq[1]",       "Loc_mole_dens_liq",   "Loc_MW_vap[1]"};
  const Names procHead = {"Phase_fractions", "Required_VF",     "Entr_constraint",
                          "Equilibrium3[1]", "Equilibrium4[1]", "Equilibrium5"};
  Options polymer, local1, ph, ptPol;
  polymer.polymer = true;
  polymer.noncondensibles = {"N-HEXANE"};
  polymer.nonvolatiles = {"TOLUENE"};
  local1.rigorous = false;
  ph.basis = "ProcedurePH";
  ptPol.basis = "Procedure";
  ptPol.polymer = true;
  // Five settings with their names written out. The default has three rows more than in the plain
  // flash (the balance and one entropy call per phase), 23 against 20; the local one has five
  // more, 29 against 24. QV_ numbers don't carry over between the models: QV_Eqn24 is a
  // component's zero row in the plain flash and a liquid property call here.
  const std::vector<Case> cases = {
      {Options(), Concat({head, kFactors, rigorous, plainLiquid, Elements("Rig_Equilibrium1a", n)})},
      {polymer, Concat({head,
                        kFactors,
                        rigorous,
                        {"QV_Eqn23[1]", "QV_Eqn24[1]", "QV_Eqn25[1]"},
                        Elements("QV_Eqn26", n),
                        {"Rig_Equilibrium1a", "QV_Eqn28", "QV_Eqn29"}})},
      {local1, Concat({head,
                       kFactors,
                       {"Loc_flash2_par[1]"},
                       Repeat("Loc_Equilibrium1a[1]", n),
                       local,
                       Elements("Loc_kvalues", n),
                       {"Loc_entr_liq_par[1]", "Loc_entr_vap_par[1]", "Loc_entr_mol_vap[1]", "Loc_entr_mol_liq[1]"}})},
      {ph, Concat({procHead,
                   FlashCall("Proc_flashPH", 2, 2),
                   {"Proc_dens_mol_liq[1]"},
                   Elements("Proc_kvalues", n),
                   {"Proc_entr_mol_liq[1]"},
                   {"Proc_dens_mol_vap[1]", "Proc_mole_dens_liq", "Proc_MW_liq[1]", "Proc_MW_vap[1]",
                    "Proc_entr_mol_vap[1]"}})},
      {ptPol, Concat({procHead,
                      {"Enth_constraint"},
                      FlashCall("Proc_flashPol", 0, 3),
                      {"Proc_dens_mol_liqPol[1]"},
                      Elements("Proc_kvaluesPol", n),
                      {"Proc_entr_mol_pol[1]"},
                      {"Proc_dens_mol_vap[1]", "Proc_mole_dens_liq", "Proc_MW_liq[1]", "Proc_MW_vap[1]",
                       "Proc_entr_mol_vap[1]"}})},
  };
  // The rest of the rows, their names as the flash's.
  Options smooth, murphree, polymerMurphree, localMurphree, phPol, pv, pvPol, tv, tvPol, pt;
  smooth.basis = "SmoothEquation";
  murphree.murphree = polymerMurphree.murphree = localMurphree.murphree = true;
  polymerMurphree.polymer = phPol.polymer = pvPol.polymer = tvPol.polymer = true;
  localMurphree.rigorous = false;
  localMurphree.damping = true;
  phPol.basis = "ProcedurePH";
  pv.basis = pvPol.basis = "ProcedurePV";
  tv.basis = tvPol.basis = "ProcedureTV";
  pt.basis = "Procedure";
  std::vector<qvtest::Setting> table;
  auto add = [&](const Options& o, const Names& names) {
    // Three leading rows, one more than in the plain flash: groups 11, 12 and 13, then 14 for the
    // remaining rows.
    qvtest::Setting setting = Named("PROPS_FLASH2_ENTR", o, names, 11, 3);
    // The model fixes YIN itself.
    setting.setup["fix"].erase("YIN");
    table.push_back(setting);
  };
  for (const Case& c : cases) add(c.setting, c.names);
  // The empty list skips the comparison of names, but these ten settings still go into the table
  // and through the checks made on it. A renamed row that only they make would not be noticed
  // here.
  for (const Options& o : {smooth, murphree, polymerMurphree, localMurphree, phPol, pv, pvPol, tv, tvPol, pt})
    add(o, {});
  qvtest::ExpectTable("PROPS_FLASH2_ENTR", table, Differenced());
}

// Dew and bubble points: Y = K·X per component, the closing sum, then the
// properties of the path; the two models differ only in the sum.
TEST(DewBubble, RowsFollowThePath) {
  // Ten rows, 5 + n + 2. With the n equilibrium rows and the closing sum they make the 14 expected
  // below.
  const Names rigorous = Concat({{"Rig_enth_mol_vap[1]", "Rig_dens_mol_vap[1]", "Rig_dens_mol_liq[1]",
                                  "Rig_mole_dens_liq", "Rig_enth_mol_liq1[1]"},
                                 Elements("Rig_kvalues", n),
                                 {"Rig_molweight1[1]", "Rig_molweight2[1]"}});
  // Eleven rows, 8 + n. Loc_mole_dens_liq has a shorter prefix than its neighbours and must keep
  // it, since the names are compared exactly.
  const Names local =
      Concat({{"Local_flash2_par[1]", "Local_enth_mol_vap[1]", "Local_dens_mol_vap[1]", "Local_enth_mol_liq1[1]",
               "Local_dens_mass_liq1[1]", "Loc_mole_dens_liq", "Local_molewt_liq1[1]", "Local_molewt_vap[1]"},
              Elements("Local_kvalues1", n)});
  for (const char* model : {"PROPS_DEW2", "PROPS_BUB2"}) {
    const bool dew = std::string(model) == "PROPS_DEW2";
    std::vector<qvtest::Setting> table;
    for (bool rig : {true, false}) {
      // The dew point is given the vapour composition and guesses the liquid's; the bubble point
      // does the reverse. Pressure is fixed and temperature guessed in both, and both compositions
      // sum to 1.
      json setup = {{"components", Components()},
                    {"fix", {{"P", 1.0}, {dew ? "Y" : "X", Each({0.4, 0.4, 0.2})}}},
                    {"guess", {{"T", 90.0}, {dew ? "X" : "Y", Each({0.3, 0.6, 0.1})}}}};
      // The local setting leaves PROPMODE unset and still expects the local rows, so the test also
      // holds these two models to local as their default.
      if (rig) setup["set"] = {{"PROPMODE", "Rigorous"}};
      const Names names = Concat({Repeat("Equilibrium1", n), {"Equilibrium2"}, rig ? rigorous : local});
      // The check is stored in the table and runs after this turn of the loop has ended, so it has
      // to hold its own copies of names and rig; references would dangle.
      table.emplace_back(rig ? "rigorous" : "local", setup, nullptr, [names, rig](qvtest::ModelSystem& s) {
        EXPECT_EQ(s.EquationNames(), names);
        // 2 * 3 + 8 = 14 rows on the rigorous path and 2 * 3 + 9 = 15 on the local one.
        EXPECT_EQ(s.Equations(), 2 * n + (rig ? 8 : 9));
        std::vector<int> groups = s.Groups();
        // Looks at the first n + 2 = 5 rows: the equilibrium rows share group 3, the closing sum
        // is alone in 4, and the first property row opens 5. Groups of later rows are not compared
        // here.
        EXPECT_EQ(std::vector<int>(groups.begin(), groups.begin() + n + 2), Concat3(std::vector<int>(n, 3), {4}, {5}));
      });
    }
    qvtest::ExpectTable(model, table, Differenced());
  }
}

}  // namespace
}  // namespace flash2test
