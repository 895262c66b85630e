// The call numbers the host's declarations give the call sites of the
// property and flash models, checked through the host: each model is built
// under the options that make a declared site, and the calls whose equations
// carry the site's name must be in the site's group under its number. Every
// other call of those models keeps a number of the project's own that no
// declaration gives, and no two calls of a model share one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "models/flash/PropsFlash2Ext.h"
#include "models/flash/PropsFlash2WExt.h"
#include "models/flash/PropsFlash3Ext.h"
#include "orvexp/ModelRecord.h"
#include "support/FlashCases.h"
#include "support/Harness.h"

namespace callnumbers {
namespace {

using nlohmann::json;

// A declared site: the model, the options that make it (the case's "set"),
// the name its equations carry, its group and its number.
struct Declared {
  // The model's own name, also for the three that are built inside a stage; the test looks the
  // stage up in kStaged, so a row names the flash model and not the stage.
  const char* model;
  // JSON text, parsed when the builds are grouped. Options left out stay at whatever the model
  // takes by default, so "{}" builds it with nothing set.
  const char* set;
  // The equation name up to its "[". The test adds the bracket itself, so a row gives the bare
  // name, as Proc_flash.
  const char* site;
  // Not a function of the model alone: PROPS_LWE has its Equilibrium sites in group 11 and its
  // other sites in 13, and PROPS_LLE uses 26 and 27. Nor does a group belong to one model, since
  // 14 serves both PROPS_FLASH2_ENTR and PROPS_FLASH2W.
  int group;
  // Checked twice: against callKey of the built call, and against callNumber among the rows of the
  // model's call lists.
  int number;
};

// A site's name does not settle its number; the options do as well. Equilibrium3 of PROPS_FLASH2
// is 122208488 under Equation but 122233720 under ProcedurePH, and Loc_flash3_par of PROPS_FLASH3
// has four numbers, one for each pairing of the liquid-liquid stability check and damping. A row
// must therefore carry the options that make its own variant of the site, or the test finds the
// name under another number. The order of the rows does not matter, since the test groups them by
// model and setting.
const Declared kDeclared[] = {
    {"PROPS_FLASH2", R"({"FLASHBASIS": "Equation"})", "Equilibrium3", 13, 122208488},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "Equation"})", "Equilibrium4", 13, 122209088},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium3", 13, 122233720},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium4", 13, 122234320},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 13, 122235912},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 13, 122237368},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 13, 122239496},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVOL", 13, 122240872},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 13, 122242984},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVOL", 13, 122244360},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 13, 122246472},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 13, 122247840},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "Off"})", "Loc_flash2_par", 13, 122224064},
    {"PROPS_FLASH2", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "On"})", "Loc_flash2_par", 13, 122225624},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium3", 9, 122285328},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium4", 9, 122285928},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium3", 9, 122310520},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium4", 9, 122311120},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 9, 122312712},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 9, 122314168},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 9, 122316296},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVOL", 9, 122317672},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 9, 122319776},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVOL", 9, 122321152},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 9, 122323256},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 9, 122324624},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "Off"})", "Loc_flash2_par", 9, 122300912},
    {"PROPS_FLASH2_EXT", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "On"})", "Loc_flash2_par", 9, 122302472},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium3", 14, 122370056},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium4", 14, 122370656},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium3", 14, 122399904},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium4", 14, 122400504},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 14, 122402096},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 14, 122403552},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 14, 122405680},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVOL", 14, 122407056},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 14, 122409160},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVOL", 14, 122410536},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 14, 122412640},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 14, 122414008},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "Off"})", "Loc_flash2_par", 14, 122387496},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "On"})", "Loc_flash2_par", 14, 122389048},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_entr_liq_par", 14, 122397136},
    {"PROPS_FLASH2_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_entr_mol_liq", 14, 122399272},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "Equation"})", "Equilibrium5", 14, 122844960},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "Equation"})", "Equilibrium6", 14, 122845568},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "Equation"})", "Equilibrium7", 14, 122846120},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium5", 14, 122881352},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium6", 14, 122881960},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium7", 14, 122882512},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 14, 122884440},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 14, 122886152},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 14, 122888848},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVPol", 14, 122890472},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 14, 122893144},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVPol", 14, 122894768},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 14, 122897440},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 14, 122899056},
    {"PROPS_FLASH2W", R"({"FLASHBASIS": "Equation"})", "Loc_flash2w_par", 14, 122873136},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium5", 9, 122944168},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium6", 9, 122944776},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium7", 9, 122945328},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium5", 9, 122973144},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium6", 9, 122973752},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium7", 9, 122974312},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "QV_Eqn54", 9, 122976088},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 9, 122978616},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 9, 122981112},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "Procedure"})", "QV_Eqn60", 9, 122983608},
    {"PROPS_FLASH2W_EXT", R"({"FLASHBASIS": "Equation"})", "Loc_flash2w_par", 9, 122964936},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium5", 15, 123036312},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium6", 15, 123036920},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium7", 15, 123037472},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium5", 15, 123075544},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium6", 15, 123076152},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium7", 15, 123076712},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 15, 123078640},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 15, 123080352},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 15, 123083048},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVPol", 15, 123084672},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 15, 123087352},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVPol", 15, 123088984},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 15, 123091656},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 15, 123093272},
    {"PROPS_FLASH2W_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_flash2w_par", 15, 123067328},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Equation"})", "Equilibrium5", 17, 122472152},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Equation"})", "Equilibrium6", 17, 122472760},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Equation"})", "Equilibrium7", 17, 122473312},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium5", 17, 122522776},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium6", 17, 122523384},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium7", 17, 122523936},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 17, 122525864},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 17, 122527576},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 17, 122530272},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVPol", 17, 122531896},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 17, 122534568},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVPol", 17, 122536192},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 17, 122538864},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 17, 122540488},
    {"PROPS_FLASH3",
     R"({"FLASHBASIS": "Equation", "PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On", "PROPDAMPING": "Off"})",
     "Loc_flash3_par", 17, 122479248},
    {"PROPS_FLASH3",
     R"({"FLASHBASIS": "Equation", "PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On", "PROPDAMPING": "On"})",
     "Loc_flash3_par", 17, 122481816},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "Off"})", "Loc_flash3_par", 17, 122506856},
    {"PROPS_FLASH3", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "On"})", "Loc_flash3_par", 17, 122509424},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium5", 12, 122594040},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium6", 12, 122594648},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "Equation"})", "Equilibrium7", 12, 122595200},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium5", 12, 122634808},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium6", 12, 122635416},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium7", 12, 122635968},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "ProcedurePH"})", "QV_Eqn58", 12, 122637744},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 12, 122640264},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 12, 122642760},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "Procedure"})", "QV_Eqn64", 12, 122645256},
    {"PROPS_FLASH3_EXT",
     R"({"FLASHBASIS": "Equation", "PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On", "PROPDAMPING": "Off"})",
     "Loc_flash3_par", 12, 122601136},
    {"PROPS_FLASH3_EXT",
     R"({"FLASHBASIS": "Equation", "PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On", "PROPDAMPING": "On"})",
     "Loc_flash3_par", 12, 122603704},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "Off"})", "Loc_flash3_par", 12, 122618904},
    {"PROPS_FLASH3_EXT", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "On"})", "Loc_flash3_par", 12, 122621472},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium5", 18, 122704752},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium6", 18, 122705360},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Equilibrium7", 18, 122705912},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium5", 18, 122763536},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium6", 18, 122764144},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Equilibrium7", 18, 122764696},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePH"})", "Proc_flashPH", 18, 122766624},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePH", "POLYMERPROP": "Yes"})", "Proc_flashPHPol", 18, 122768336},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePV"})", "Proc_flashPV", 18, 122771032},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedurePV", "POLYMERPROP": "Yes"})", "Proc_flashPVPol", 18, 122772656},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedureTV"})", "Proc_flashTV", 18, 122775336},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "ProcedureTV", "POLYMERPROP": "Yes"})", "Proc_flashTVPol", 18, 122776960},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Procedure"})", "Proc_flash", 18, 122779632},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Procedure", "POLYMERPROP": "Yes"})", "Proc_flashPol", 18, 122781248},
    {"PROPS_FLASH3_ENTR",
     R"({"FLASHBASIS": "Equation", "PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On", "PROPDAMPING": "Off"})",
     "Loc_flash3_par", 18, 122711848},
    {"PROPS_FLASH3_ENTR",
     R"({"FLASHBASIS": "Equation", "PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On", "PROPDAMPING": "On"})",
     "Loc_flash3_par", 18, 122714416},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "Off"})", "Loc_flash3_par", 18, 122743360},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation", "PROPDAMPING": "On"})", "Loc_flash3_par", 18, 122745928},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_entr_liq1_par", 18, 122751360},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_entr_liq2_par", 18, 122752040},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_entr_mol_liq1", 18, 122756320},
    {"PROPS_FLASH3_ENTR", R"({"FLASHBASIS": "Equation"})", "Loc_entr_mol_liq2", 18, 122759216},
    {"PROPS_DEW2", R"({})", "Local_flash2_par", 5, 123334480},
    {"PROPS_BUB2", R"({})", "Local_flash2_par", 5, 123308776},
    {"PROPS_LIQUID", R"({})", "Loc_Params", 3, 122127832},
    {"PROPS_LIQ_ENTR", R"({})", "Loc_Params", 3, 122149064},
    {"PROPS_LIQ_ENTR", R"({})", "Loc_entr_par", 3, 122149768},
    {"PROPS_LIQ_ENTR", R"({})", "Loc_entr_mol_liq", 3, 122152736},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Liquid-Only"})", "Local_Property_Params", 5, 123264976},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Liquid-Only"})", "Local_Entropy", 5, 123265664},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid"})", "Local_Property_Params_l", 5, 123269680},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid"})", "Local_Entropy_l", 5, 123270344},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-FreeWater"})", "Local_Property_Params_l1", 5, 123275608},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-FreeWater"})", "Local_Entropy_l1", 5, 123276280},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-FreeWater"})", "Local_Property_Params_l2", 5, 123276872},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-FreeWater"})", "Local_Entropy_l2", 5, 123277496},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-Liquid"})", "Local_Property_Params_l1", 5, 123283056},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-Liquid"})", "Local_Entropy_l1", 5, 123283728},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-Liquid"})", "Local_Property_Params_l2", 5, 123284408},
    {"PROPS_ENTR", R"({"VALIDPHASES": "Vapor-Liquid-Liquid"})", "Local_Entropy_l2", 5, 123285096},
    {"PROPS_LWE", R"({"FLASHBASIS": "Equation"})", "Equilibrium3", 11, 123140208},
    {"PROPS_LWE", R"({"FLASHBASIS": "Equation"})", "Equilibrium4", 11, 123140816},
    {"PROPS_LWE", R"({"PROPMODE": "Rigorous"})", "Rig_klwvalues", 13, 123146048},
    {"PROPS_LWE", R"({"POLYMERPROP": "Yes"})", "QV_Eqn23", 13, 123148912},
    {"PROPS_LWE", R"({})", "Loc_lwe_par", 13, 123150520},
    {"PROPS_LWE", R"({})", "Loc_klwvalues", 13, 123154984},
    {"PROPS_LLE", R"({"FLASHBASIS": "Equation"})", "Equilibrium3", 26, 123212680},
    {"PROPS_LLE", R"({"FLASHBASIS": "Equation"})", "Equilibrium4", 26, 123213288},
    {"PROPS_LLE", R"({"PROPMODE": "Rigorous", "KLLSPEC": "Property method"})", "Rig_kllvalues", 27, 123221896},
    {"PROPS_LLE", R"({"POLYMERPROP": "Yes"})", "QV_Eqn26", 27, 123224536},
    {"PROPS_LLE", R"({"KLLSPEC": "Property method"})", "Loc_kllvalues", 27, 123235704},
    {"PROPS_LLE", R"({"KLLSPEC": "Property method, rigorous"})", "Rig_kllvalues", 27, 123236728},
    {"PROPS_LLE", R"({"PROPMODE": "Rigorous", "LLSTABILITYCHECK": "On"})", "Loc_lle_par", 27, 123215792},
    {"PROPS_LLE", R"({})", "Loc_lle_par", 27, 123230368},
};

// The models whose stream is an enclosing model's, each inside a stage that
// lends it one.
const std::map<std::string, std::string> kStaged = {
    {"PROPS_FLASH2_EXT", "CALLS_STAGE2"}, {"PROPS_FLASH2W_EXT", "CALLS_STAGE2W"}, {"PROPS_FLASH3_EXT", "CALLS_STAGE3"}};

// A case of `model` under the options `set`: water and two aromatics, one
// segment for the polymer paths; a staged model's options under FLASH.
json SettingCase(const std::string& model, const json& set) {
  // The case carries no "model" entry, because the test hands the name to ModelSystem separately.
  // The segment is given to every model, polymer path or not, so one case shape serves all rows.
  const json c = {
      {"components", {"WATER", "TOLUENE", "BENZENE"}}, {"component_options", {{"SEGMENTS", {"S1"}}}}, {"set", set}};
  // The test decides by the same kStaged lookup which name to build, so the shape of the case and
  // the model built from it change together. A model added to kStaged also needs its stage
  // registered at the head of the test.
  return kStaged.count(model) ? flashtest::StageCase(c, {}) : c;
}

// Every call list a built model walks, by model.
std::map<std::string, std::set<const qv::SiteList*>> g_lists;
// Set by the test before each build and read by Observe, which is a plain function and can learn
// by no other way which row's model is under construction.
std::string g_building;
// The reporting model's type is ignored: a list is filed under the model being tested, even when
// the stage around it or a model inside it reports the list. The set keeps one entry for a list
// reported again under another setting. The pointers are followed only after the ModelSystem that
// led to them is gone, so the lists have to outlive the models.
void Observe(const QV_ModelType&, const qv::SiteList& list, int) { g_lists[g_building].insert(&list); }

// Works in two passes. The first builds each model under each declared setting, finds the declared
// calls by the names of their equations and compares number and group, while Observe collects the
// call lists. The second needs no model: it goes through the collected lists row by row, so it
// also judges calls that no declaration names. The order matters, since the second pass has just
// what the observer gathered during the first.
TEST(CallNumbers, DeclaredSitesCarryTheirNumbers) {
  // The stages must be registered before the first build, under exactly the names kStaged gives,
  // as ModelSystem is given those names. The free-water flash goes in the three-phase stage, like
  // PROPS_FLASH3_EXT.
  qvtest::RegisterModel("CALLS_STAGE2W", &flashtest::ThreePhaseStage<QV_PROPS_FLASH2W_EXT>::Make);
  qvtest::RegisterModel("CALLS_STAGE3", &flashtest::ThreePhaseStage<QV_PROPS_FLASH3_EXT>::Make);
  // The one staged flash with a single liquid, hence the two-phase stage.
  qvtest::RegisterModel("CALLS_STAGE2", &flashtest::TwoPhaseStage<QV_PROPS_FLASH2_EXT>::Make);
  // One build per model and setting, its declared sites together.
  std::map<std::pair<std::string, std::string>, std::vector<const Declared*>> builds;
  // Parsing and dumping again makes the key independent of spacing and of the order in which a row
  // writes its options. Rows that share a setting need not be adjacent: the Equation build of
  // PROPS_FLASH3_ENTR gathers Equilibrium5 to Equilibrium7 and, from further down the table, the
  // four Loc_entr sites. The loop variable must stay a reference, since its address is kept and
  // has to point into kDeclared.
  for (const Declared& d : kDeclared) builds[{d.model, json::parse(d.set).dump()}].push_back(&d);
  // Must come before the first build: a list walked earlier would be missing from g_lists, and the
  // second pass would not see its rows.
  qv::ObserveSites(&Observe);
  for (const auto& build : builds) {
    const std::string& model = build.first.first;
    // Failure messages below name just the site, and the same site occurs in many builds; the
    // trace adds which model and setting it was.
    SCOPED_TRACE(model + " " + build.first.second);
    auto staged = kStaged.find(model);
    // Has to precede the construction of the ModelSystem, during which Observe files lists under
    // this name. It is the flash model's name even for a staged build, so that the lists can be
    // matched with declaredOf later.
    g_building = model;
    // A staged model is built through its stage, the others directly. The setting is parsed back
    // from the key, which holds the same options as the rows did.
    qvtest::ModelSystem s(staged == kStaged.end() ? model : staged->second,
                          SettingCase(model, json::parse(build.first.second)));
    // Without a built model there are no slots to search, so this ends the whole test, the second
    // pass included, and gives the host's reason. The checks on single sites below are EXPECTs, so
    // one run reports every wrong site.
    ASSERT_TRUE(s.Ok()) << s.Error();
    for (const Declared* d : build.second) {
      // Counts the matches, because the expectations inside the loops are not evaluated at all
      // when no equation carries the name.
      int calls = 0;
      // Goes through every model slot of the host, not just the first, since a staged flash is a
      // model inside the one that was built.
      for (const qvhost::ModelSlot& slot : s.Host().Slots())
        for (const QV_ProcedureSlot& p : slot.model->Record().procedures) {
          // A negative firstRow means there is no equation to name the call by, and it must be
          // tested before it is used as an index. The rfind from position 0 is a prefix test, and
          // the bracket closes the name: "Proc_flash[" does not match an equation of Proc_flashPol
          // or Proc_flashPH.
          if (p.firstRow < 0 || s.Host().EquationName(p.firstRow).rfind(std::string(d->site) + "[", 0) != 0) continue;
          ++calls;
          // One site may match several calls; each of them must carry the declared number and
          // group.
          EXPECT_EQ(p.callKey, d->number) << d->site;
          EXPECT_EQ(p.group, d->group) << d->site;
        }
      // A misspelt site, or options that do not make it, fails here.
      EXPECT_GT(calls, 0) << "no call " << d->site;
    }
  }
  // Takes the observer off, so that models built by later tests in the same program are not filed
  // under the last name in g_building. From here on g_lists is only read.
  qv::ObserveSites(nullptr);
  // The other calls: numbers of the project's own, none repeated.
  std::set<int> declared;
  // Two views of the declarations are needed: a number found in a model's lists may be one of that
  // model's own, but not one declared for another model.
  std::map<std::string, std::set<int>> declaredOf;
  for (const Declared& d : kDeclared) {
    declared.insert(d.number);
    declaredOf[d.model].insert(d.number);
  }
  for (const auto& model : g_lists) {
    // A set, because two lists may share a base. Walked once per list, the shared base would offer
    // its numbers twice, and the check for repeats would fail on calls that are not repeated.
    std::set<const qv::SiteList*> lists;  // with the bases of those walked
    // Base leads from a list to the one it builds on, and null ends the chain.
    for (const qv::SiteList* list : model.second)
      for (const qv::SiteList* l = list; l != nullptr; l = l->Base()) lists.insert(l);
    // Starts empty for each model: numbers must differ within a model, across all its lists
    // together.
    std::set<int> seen;
    // Rows count from 1, so Count itself is the last valid index; k is also the site number given
    // in the message.
    for (const qv::SiteList* l : lists)
      for (int k = 1; k <= l->Count(); ++k) {
        const qv::SiteRow& row = l->RowAt(k);
        // A row that is not a call is passed over, and its callNumber is not read.
        if (!row.call) continue;
        // The insertion does two jobs: its result is false when the number was there already, and
        // it fills the set that the inclusion check below needs.
        EXPECT_TRUE(seen.insert(row.callNumber).second) << model.first << ": " << row.callNumber << " twice";
        // For example, 122208488 is declared for PROPS_FLASH2. In that model's lists it passes
        // here; in those of PROPS_FLASH2_EXT it is not the model's own, yet it is in the full set,
        // so it fails.
        if (!declaredOf[model.first].count(row.callNumber)) {
          EXPECT_FALSE(declared.count(row.callNumber)) << model.first << " site " << k << ": " << row.callNumber;
        }
      }
    // The opposite direction: every number declared for the model must occur in its lists, where
    // the first pass looked at built calls. std::includes needs both ranges sorted, which std::set
    // guarantees; another container would have to be sorted first.
    EXPECT_TRUE(std::includes(seen.begin(), seen.end(), declaredOf[model.first].begin(), declaredOf[model.first].end()))
        << model.first;
  }
}

}  // namespace
}  // namespace callnumbers
