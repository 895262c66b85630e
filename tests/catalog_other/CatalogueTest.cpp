// The whole procedure catalogue of the library against a list of its 140
// declarations written out here: names, shapes, bindings, routines,
// libraries, options and every exported bIsVar, nDims and iTypes table byte
// by byte; and the catalogue's totals (bindings, lists, libraries, option
// combinations) against counts stated apart from the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "procedures/Catalog.h"
#include "support/Declarations.h"

namespace {

using namespace qvtest::options;
using qvtest::Declaration;

// clang-format off
const Declaration kDeclarations[] = {
  {"PDENS_MOL_VAP", 3, 1, 1, true, true, "JT55IF_gpidvmx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTH_MOL_VAP", 3, 1, 1, true, true, "JT55IF_gpidvhx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTR_MOL_VAP", 3, 1, 1, true, true, "JT55IF_gpidvsx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDENS_MOL_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlmx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTH_MOL_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlhx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDENS_MOL_WAT", 2, 1, 0, true, true, "JT55IF_gpidlmw", "gpp", D, "1 1", "0 0 0", "4 4 4"},
  {"PENTH_MOL_WAT", 2, 1, 0, true, true, "JT55IF_gpidlhw", "gpp", D, "1 1", "0 0 0", "4 4 4"},
  {"PMOLWEIGHT", 1, 1, 1, true, true, "JT55IF_gpi0wx", "gpp", 0, "1", "1 0", "4 4"},
  {"PDENS_MOL_VAPP", 6, 1, 2, true, true, "JT55IF_gpipdenv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PENTH_MOL_VAPP", 6, 1, 2, true, true, "JT55IF_gpipenthv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PDENS_MOL_LIQP", 6, 1, 2, true, true, "JT55IF_gpipden", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PENTH_MOL_LIQP", 6, 1, 2, true, true, "JT55IF_gpipenth", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PDENS_MOL_VAPL", 3, 1, 0, true, false, "JT55IF_gppvmx", "QVPropMod", D | A, "1 1 1", "0 0 0 0", "4 4 4 4"},
  {"PENTH_MOL_VAPL", 4, 1, 1, true, false, "JT55IF_gppvex", "QVPropMod", D | A, "1 1 1 1", "0 0 1 0 0", "4 4 4 4 4"},
  {"PENTR_MOL_VAPL", 4, 1, 1, true, false, "JT55IF_gppvsx", "QVPropMod", D | A, "1 1 1 1", "0 0 1 0 0", "4 4 4 4 4"},
  {"PDENS_MASS_LIQL", 3, 1, 0, true, false, "JT55IF_gppldx", "QVPropMod", D | A, "1 1 0", "0 0 0 0", "4 4 2 4"},
  {"PENTH_MOL_LIQL", 4, 1, 1, true, false, "JT55IF_gpplex", "QVPropMod", D | A, "1 1 1 0", "0 1 0 0 0", "4 4 4 2 4"},
  {"PDENS_MASS_WATL", 2, 1, 0, true, false, "JT55IF_gppwdx", "QVPropMod", D | A, "1 1", "0 0 0", "4 4 4"},
  {"PENTH_MOL_WATL", 2, 1, 0, true, false, "JT55IF_gppwex", "QVPropMod", D | A, "1 1", "0 0 0", "4 4 4"},
  {"PMOLWEIGHTL", 2, 1, 1, true, false, "JT55IF_gpp0wx", "QVPropMod", D | A, "1 1", "1 0 0", "4 4 4"},
  {"PVAPOR_PAR", 3, 1, 1, true, true, "JT55IF_gplvpr", "QVPropMod", A | P | PRE | POST, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PVAP_ENTR_PAR", 3, 1, 1, true, true, "JT55IF_gplvsp", "QVPropMod", A | P | PRE | POST, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTR_MOL_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlsx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTR_MOL_LIQP", 6, 1, 2, true, true, "JT55IF_gpipent", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PENTR_MOL_WAT", 2, 1, 0, true, true, "JT55IF_gpidlsw", "gpp", D, "1 1", "0 0 0", "4 4 4"},
  {"PENTR_MOL_LIQL", 3, 1, 1, true, false, "JT55IF_gpplsx", "QVPropMod", D | A, "1 1 1", "0 1 0 0", "4 4 4 4"},
  {"PENTR_MOL_WATL", 2, 1, 0, true, false, "JT55IF_gppwsx", "QVPropMod", D | A, "1 1", "0 0 0", "4 4 4"},
  {"PLIQUID_PAR", 3, 1, 1, true, true, "JT55IF_gpllpr", "QVPropMod", A | P | PRE | POST, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PLIQ_ENTR_PAR", 3, 1, 1, true, true, "JT55IF_gpllsp", "QVPropMod", A | P | PRE | POST, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PWAT_ENTR_PAR", 2, 1, 0, true, true, "JT55IF_gplwsp", "QVPropMod", A | P | PRE | POST, "1 1", "0 0 0", "4 4 4"},
  {"PKVALUES", 4, 1, 3, true, true, "JT55IF_gpid0kx", "gpp", D, "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
  {"PKVALUESL", 4, 1, 1, true, false, "JT55IF_gpp0kx", "QVPropMod", D | A, "1 1 1 0", "0 0 0 0 1", "4 4 4 2 4"},
  {"PKVALUESP_MOL", 7, 1, 4, true, true, "JT55IF_gpipkvl", "gpp", 0, "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 1", "4 4 4 4 4 4 4 4"},
  {"PKVALUES_WAT", 4, 2, 2, true, true, "JT55IF_gpikvw", "gpp", 0, "1 1 1 1", "0 0 1 1 0 0", "4 4 4 4 4 4"},
  {"PKVALUES_WATL", 3, 1, 0, true, false, "JT55IF_gpp0kw", "QVPropMod", D | A, "1 1 1", "0 0 0 0", "4 4 4 4"},
  {"PKVALUESP_WAT", 7, 2, 3, true, true, "JT55IF_gpipkvw", "gpp", 0, "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PKLWVALUES", 3, 1, 1, true, true, "JT55IF_gpiklw", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PKLWVALUESP", 6, 1, 2, true, true, "JT55IF_gpipklw", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PKLWVALUEL", 2, 1, 0, true, false, "JT55IF_gppklw", "QVPropMod", D | A, "1 1", "0 0 0", "4 4 4"},
  {"PKLLVALUES", 4, 1, 3, true, true, "JT55IF_gpidkll", "gpp", D, "1 1 1 1", "0 0 1 1 1", "4 4 4 4 4"},
  {"PKLLVALUESP_MOL", 7, 1, 4, true, true, "JT55IF_gpipkll", "gpp", 0, "1 1 1 1 1 1 1", "0 0 1 0 1 0 1 1", "4 4 4 4 4 4 4 4"},
  {"PKLLVALUESL", 2, 1, 1, true, false, "JT55IF_gppkll", "QVPropMod", D | A, "1 1", "0 0 1", "4 4 4"},
  {"PPHASEFAC", 2, 1, 0, true, false, "JT55IF_spphasef", "QVPropMod", D, "1 1", "0 0 0", "4 4 4"},
  {"PYKX", 6, 1, 4, true, true, "JT55IF_spykxD", "QVPropMod", D, "1 1 1 0 1 1", "1 1 1 0 0 0 1", "4 4 4 4 4 4 4"},
  {"PYKX_MURPHREE", 7, 1, 5, true, true, "JT55IF_spykx_murphreeD", "QVPropMod", D, "1 1 1 0 1 1 1", "1 1 1 0 1 0 0 1", "4 4 4 4 4 4 4 4"},
  {"PYKX_WAT", 5, 1, 4, true, true, "JT55IF_spykxw", "QVPropMod", 0, "1 1 1 1 1", "1 1 1 0 0 1", "4 4 4 4 4 4"},
  {"PYKX_MURPHREE_WAT", 6, 1, 5, true, true, "JT55IF_spykx_murphreew", "QVPropMod", 0, "1 1 1 1 1 1", "1 1 1 1 0 0 1", "4 4 4 4 4 4 4"},
  {"PYKXL", 9, 1, 0, true, true, "JT55IF_spykxl", "QVPropMod", D | A, "1 1 1 0 1 1 0 0 0", "0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 5 4 2 4"},
  {"PYKX_MURPHREEL", 10, 1, 0, true, true, "JT55IF_spykx_murphreel", "QVPropMod", D | A, "1 1 1 0 1 1 1 0 0 0", "0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 5 4 2 4"},
  {"PFLASH", 3, 5, 3, true, true, "JT55IF_gpi2fe", "gpp", P, "1 1 1", "0 0 1 1 1 0 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHP_MOL", 6, 5, 4, true, true, "JT55IF_gpipfl2", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 1 1 0 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHPH", 3, 6, 3, true, true, "JT55IF_gpi2ph", "gpp", P, "1 1 1", "0 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PFLASHPHP", 6, 6, 4, true, true, "JT55IF_gpip2ph", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHPV", 3, 5, 3, true, true, "JT55IF_gpi2pv", "gpp", P, "1 1 1", "0 0 1 0 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHPVP", 6, 5, 4, true, true, "JT55IF_gpip2pv", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASHTV", 3, 5, 3, true, true, "JT55IF_gpi2tv", "gpp", P, "1 1 1", "0 0 1 0 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PFLASHTVP", 6, 5, 4, true, true, "JT55IF_gpip2tv", "gpp", P, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3", 4, 8, 4, true, true, "JT55IF_gpi3fh", "gpp", P, "1 1 1 0", "0 0 1 0 1 1 1 0 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3P_MOL", 6, 8, 5, true, true, "JT55IF_gpipfl3", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 1 1 1 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PH", 4, 9, 4, true, true, "JT55IF_gpi3ph", "gpp", P, "1 1 1 0", "0 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PHP", 6, 9, 5, true, true, "JT55IF_gpip3ph", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3PV", 4, 8, 4, true, true, "JT55IF_gpi3pv", "gpp", P, "1 1 1 0", "0 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3PVP", 6, 8, 5, true, true, "JT55IF_gpip3pv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH3TV", 4, 8, 4, true, true, "JT55IF_gpi3tv", "gpp", P, "1 1 1 0", "0 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4"},
  {"PFLASH3TVP", 6, 8, 5, true, true, "JT55IF_gpip3tv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 1 1 1 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PFLASH2_PAR", 13, 1, 3, true, true, "JT55IF_gpl2pf", "QVPropMod", A | P | S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 0", "0 0 1 1 0 1 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 2 4"},
  {"PFLASH2W_PAR", 18, 1, 3, true, true, "JT55IF_gpl2pw", "QVPropMod", S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PLWE_PAR", 13, 1, 1, true, true, "JT55IF_gpllwe", "QVPropMod", S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PLLEKC_PAR", 17, 3, 4, true, true, "JT55IF_gplllekc", "QVPropMod", A | P | S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 1 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 5 5 4 4 4"},
  {"PFLASH3KC_PAR", 23, 3, 6, true, true, "JT55IF_gpl3pfkc", "QVPropMod", A | P | S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 0 1", "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 2 5 5 4 4 4"},
  {"PBUBT", 2, 1, 1, true, true, "JT55IF_gpibtx", "gpp", 0, "1 1", "0 1 0", "4 4 4"},
  {"PCOND_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlkx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PCOND_VAP", 3, 1, 1, true, true, "JT55IF_gpidvkx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PCP_MOL_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlcp", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PCP_MOL_LIQP", 6, 1, 2, true, true, "JT55IF_gpipcp", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PCP_MOL_VAP", 3, 1, 1, true, true, "JT55IF_gpidvcp", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PCV_MOL_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlcv", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PCV_MOL_VAP", 3, 1, 1, true, true, "JT55IF_gpidvcv", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDENS_MASS_LIQ", 3, 1, 1, true, true, "JT55IF_gpidldx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDENS_MASS_SOL", 3, 1, 1, true, true, "JT55IF_gpisdx", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDENS_MASS_VAP", 3, 1, 1, true, true, "JT55IF_gpidvdx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDENS_MOL_SOL", 3, 1, 1, true, true, "JT55IF_gpismx", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PDEWT", 2, 1, 1, true, true, "JT55IF_gpidtx", "gpp", 0, "1 1", "0 1 0", "4 4 4"},
  {"PDIFFUS_LIQ", 3, 1, 2, true, true, "JT55IF_gpidldc", "gpp", D, "1 1 1", "0 0 1 1", "4 4 4 4"},
  {"PDIFFUS_VAP", 3, 1, 2, true, true, "JT55IF_gpidvdc", "gpp", D, "1 1 1", "0 0 1 1", "4 4 4 4"},
  {"PENTH_MOL", 3, 1, 1, true, true, "JT55IF_gpi2ex", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTH_MOL_SOL", 3, 1, 1, true, true, "JT55IF_gpisex", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTR_MOL", 3, 1, 1, true, true, "JT55IF_gpi2sx", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PENTR_MOL_SOL", 3, 1, 1, true, true, "JT55IF_gpissx", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PFUGA_MOL_LIQP", 6, 1, 3, true, true, "JT55IF_gpipful", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 1", "4 4 4 4 4 4 4"},
  {"PFUGA_MOL_VAPP", 6, 1, 3, true, true, "JT55IF_gpipfuv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 1", "4 4 4 4 4 4 4"},
  {"PFUGA_SOL", 3, 1, 2, true, true, "JT55IF_gpisfu", "gpp", 0, "1 1 1", "0 0 1 1", "4 4 4 4"},
  {"PGIBB_MOL_SOL", 3, 1, 1, true, true, "JT55IF_gpisgx", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PGIBBS_MOL_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlgx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PGIBBS_MOL_SOL", 3, 1, 1, true, true, "JT55IF_gpisgx", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PGIBBS_MOL_VAP", 3, 1, 1, true, true, "JT55IF_gpidvgx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PLOG_RATIO_LIQ", 6, 2, 2, true, true, "JT55IF_gpiplrl", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0", "4 4 4 4 4 4 4 4"},
  {"PLOG_RATIO_VAP", 6, 2, 2, true, true, "JT55IF_gpiplrv", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0 0", "4 4 4 4 4 4 4 4"},
  {"PMOLWEIGHTS", 0, 1, 1, true, true, "JT55IF_gpizw0", "gpp", 0, nullptr, "1", "4"},
  {"PMOLWEIGHTS_SEG", 0, 1, 1, true, true, "JT55IF_gpizsp", "gpp", 0, nullptr, "1", "4"},
  {"PPH", 3, 1, 1, true, true, "JT55IF_gpiph", "gpp", 0, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PPROPZ", 2, 1, 1, true, true, "JT55IF_gpipz", "gpp", 0, "0 1", "0 1 0", "5 4 4"},
  {"PPROPZPCT", 3, 1, 1, true, true, "JT55IF_gpipzu", "gpp", 0, "0 1 1", "0 1 0 0", "5 4 4 4"},
  {"PPROPZPPCT", 4, 1, 1, true, true, "JT55IF_gpipzpu", "gpp", 0, "0 1 1 1", "0 1 0 0 0", "5 4 4 4 4"},
  {"PPROPZTP", 4, 1, 2, true, true, "JT55IF_gpipztp", "gpp", 0, "0 1 1 1", "0 1 0 0 1", "5 4 4 4 4"},
  {"PSURF_TENS", 3, 1, 1, true, true, "JT55IF_gpidltx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PSURF_TENSY", 4, 1, 2, true, true, "JT55IF_gpiltxy", "gpp", 0, "1 1 1 1", "0 0 1 1 0", "4 4 4 4 4"},
  {"PVAP_PRESSURE", 2, 1, 1, true, true, "JT55IF_gpi0px", "gpp", 0, "1 1", "0 1 0", "4 4 4"},
  {"PVAP_PRESSURES", 1, 1, 1, true, true, "JT55IF_gpizp0", "gpp", 0, "1", "0 1", "4 4"},
  {"PVISC_LIQ", 3, 1, 1, true, true, "JT55IF_gpidlvx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PVISC_MOL_LIQP", 6, 1, 2, true, true, "JT55IF_gpipvisc", "gpp", 0, "1 1 1 1 1 1", "0 0 1 0 1 0 0", "4 4 4 4 4 4 4"},
  {"PVISC_VAP", 3, 1, 1, true, true, "JT55IF_gpidvvx", "gpp", D, "1 1 1", "0 0 1 0", "4 4 4 4"},
  {"PFLASHTH", 3, 6, 3, true, true, "JT55IF_gpi2th", "gpp", P, "1 1 1", "0 0 1 0 0 1 1 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PFLASH3TH", 4, 9, 4, true, true, "JT55IF_gpi3th", "gpp", P, "1 1 1 0", "0 0 1 0 0 0 1 1 1 0 0 0 0", "4 4 4 5 4 4 4 4 4 4 4 4 4"},
  {"PTRUECOMP", 3, 3, 2, true, true, "JT55IF_gpitru", "gpp", 0, "1 1 1", "0 0 1 1 0 0", "4 4 4 4 4 4"},
  {"PTRUECMP2", 3, 5, 4, true, true, "JT55IF_gpitr2", "gpp", 0, "1 1 1", "0 0 1 1 1 1 0 0", "4 4 4 4 4 4 4 4"},
  {"PTRUECMPVLS", 3, 6, 4, true, true, "JT55IF_gpitrvls", "gpp", 0, "1 1 1", "0 0 1 1 1 1 0 0 0", "4 4 4 4 4 4 4 4 4"},
  {"PFLASH3_PAR", 21, 3, 5, true, true, "JT55IF_gpl3pf", "QVPropMod", A | P | S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0", "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 2 4 4 4"},
  {"PLLE_PAR", 15, 3, 3, true, true, "JT55IF_gpllle", "QVPropMod", A | P | S | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0", "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"},
  {"PWAT_PAR", 2, 1, 0, true, true, "JT55IF_gplwpr", "QVPropMod", A | P | PRE | POST, "1 1", "0 0 0", "4 4 4"},
  {"PREACTIONP_MOL", 6, 3, 9, true, true, "JT55IF_gpiprxn", "gpp", PRE, "1 1 1 1 1 1", "0 0 1 1 2 1 1 1 2", "4 4 4 4 4 5 4 4 4"},
  {"PREACTIONPIO_MOL", 7, 4, 17, true, true, "JT55IF_gpiprio", "gpp", 0, "1 1 1 1 1 1 1", "0 0 1 2 3 2 1 1 2 3 2", "4 4 4 4 4 4 5 4 4 4 4"},
  {"PREACTIONPZN_MOL", 8, 5, 19, true, true, "JT55IF_gpiprzn", "gpp", 0, "1 1 1 1 1 1 1 1", "0 0 1 2 3 1 2 1 1 2 3 1 2", "4 4 4 4 4 4 4 5 4 4 4 4 4"},
  {"PTARVIK", 12, 1, 10, false, false, "sptarv", "Tarvikif", P | PRE | POST, "1 1 1 1 1 1 1 1 1 1 1 0", "0 1 1 1 1 1 1 1 1 1 0 0 1", "5 5 5 5 5 5 5 4 4 4 2 4 4"},
  {"PDBAND", 5, 1, 0, true, false, "JT55IF_spdband", "modeler", PRE, "1 1 1 1 1", "0 0 0 0 0 0", "4 4 4 4 4 4"},
  {"PLIMIT", 3, 1, 0, true, false, "JT55IF_splim", "modeler", D | P, "1 0 0", "0 0 0 0", "4 4 4 4"},
  {"PLMTD", 5, 1, 0, true, false, "JT55IF_splmtd", "modeler", D, "1 1 1 1 0", "0 0 0 0 0 0", "4 4 4 4 5 4"},
  {"PMANW", 12, 3, 0, true, false, "JT55IF_spmanw", "modeler", PRE, "1 1 1 1 1 1 1 1 1 1 1 0", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "5 5 4 4 4 4 4 4 4 4 4 5 4 4 4"},
  {"PPRBS", 6, 1, 0, true, false, "JT55IF_spprbs", "modeler", P | PRE, "1 1 1 1 1 0", "0 0 0 0 0 0 0", "5 4 4 4 4 4 4"},
  {"PCOPY1", 1, 1, 0, true, false, "JT55IF_spcopy1", "modeler", 0, "0", "0 0", "4 4"},
  {"PCOPYZ", 1, 1, 2, true, false, "JT55IF_spcopyz", "modeler", 0, "1", "1 1", "4 4"},
  {"PGAUSS", 1, 1, 0, true, false, "JT55IF_spgauss", "modeler", 0, "0", "0 0", "4 4"},
  {"PINT", 1, 1, 0, true, false, "JT55IF_spint", "modeler", 0, "1", "0 0", "4 4"},
  {"PSOLMODE", 0, 1, 0, true, false, "JT55IF_spsolmod", "modeler", 0, nullptr, "0", "4"},
  {"PSPRMOD", 0, 1, 0, true, false, "JT55IF_sprmod", "modeler", 0, nullptr, "0", "4"},
  {"PGIBBS_MOL_IDLGAS", 2, 1, 2, true, true, "JT55IF_gpizgx_idlgas", "gpp", 0, "1 1", "0 1 1", "4 4 4"},
  {"PKEQ_ELEC", 2, 1, 1, true, true, "JT55IF_gpikeq_elec", "gpp", 0, "1 1", "0 1 0", "4 4 4"},
  {"PACT_COEFF_LIQ", 3, 1, 2, true, true, "JT55IF_gpilax", "gpp", 0, "1 1 1", "0 0 1 1", "4 4 4 4"},
  {"PFUGA_LIQ", 3, 1, 2, true, true, "JT55IF_gpidlfu", "gpp", D, "1 1 1", "0 0 1 1", "4 4 4 4"},
  {"PFUGA_VAP", 3, 1, 2, true, true, "JT55IF_gpidvfu", "gpp", D, "1 1 1", "0 0 1 1", "4 4 4 4"},
};
// clang-format on

TEST(Catalogue, HoldsExactlyTheListedDeclarations) {
  // The array length comes from sizeof, so a row added to or dropped from the list changes this
  // number without further edits. Dividing works because kDeclarations is a true array in this
  // scope; through a pointer the same expression would give a meaningless count.
  constexpr int kCount = static_cast<int>(sizeof kDeclarations / sizeof kDeclarations[0]);
  // A fatal assertion: with the wrong number of rows the test stops here, before the comparisons
  // below can print a long list of follow-on mismatches. Adding or removing a procedure means
  // changing its row, this number, the two other counts of 140 in this test and the totals in the
  // last test.
  ASSERT_EQ(kCount, 140);
  // A set is used because the order of the rows carries no meaning here: the test compares which
  // names exist, not where they stand, so procedures may be reordered in their lists without
  // failing it.
  std::set<std::string> expected;
  // Rows hold the bare procedure name while catalogue entries carry the class prefix, so the
  // prefix is added before comparing: the row PDENS_MOL_VAP becomes QVProc_PDENS_MOL_VAP. Without
  // it no catalogue name would match a row.
  for (const Declaration& d : kDeclarations) expected.insert(std::string("QVProc_") + d.name);
  // The set swallows repeated names silently, so its size is what exposes them. With 140 rows
  // already asserted, one name written twice would leave 139 elements and fail here.
  EXPECT_EQ(expected.size(), 140u) << "the list names each class once";

  // Filled while walking the catalogue and used twice: during the loop it reveals a name that was
  // already seen, and after the loop it tells which listed names did not turn up.
  std::set<std::string> present;
  for (int i = 0; i < qv::ProcedureCount(); ++i) {
    const std::string name = qv::ProcedureAt(i).name;
    // insert() returns a pair whose second member is false when the name was already there, so one
    // call both records the entry and detects a duplicate. The name has to be the key, since a
    // routine may serve two procedures: PGIBB_MOL_SOL and PGIBBS_MOL_SOL are both bound to
    // JT55IF_gpisgx.
    EXPECT_TRUE(present.insert(name).second) << name << " twice in the catalogue";
    // First half of the set comparison: each catalogue entry must be in the list. It catches a
    // procedure that was added to the library but has no row here, and which would otherwise go
    // without a check of its shape and tables.
    EXPECT_EQ(expected.count(name), 1u) << name << " is not a listed declaration";
  }
  // Second half of the comparison, in the other direction: each listed name must have been found
  // in the catalogue. It catches a procedure that was dropped, or a group of procedures that was
  // not added to the catalogue, and names each absentee instead of only reporting a wrong total.
  for (const std::string& name : expected) EXPECT_EQ(present.count(name), 1u) << name << " is missing";
  // Counts entries rather than distinct names, so it also fails when a duplicate makes the
  // catalogue longer while the set of names still matches the list.
  EXPECT_EQ(qv::ProcedureCount(), 140);
}

// The fixture needs no state of its own; it exists to give TEST_P a Declaration as its parameter.
// GetParam() returns the row for which the current test instance was made.
class Declarations : public ::testing::TestWithParam<Declaration> {};

// Run once per row, so a wrong table in one procedure fails that procedure's test and leaves the
// other rows to be checked on their own. The expectations themselves sit in the shared helper,
// which gets the whole row.
TEST_P(Declarations, ShapeAndTables) { qvtest::ExpectCatalogueEntry(GetParam()); }

// The generator replaces GoogleTest's numeric suffixes with the procedure name, giving for example
// All/Declarations.ShapeAndTables/PDENS_MOL_VAP, which can be picked with a filter. GoogleTest
// accepts only letters, digits and underscores in such names and requires them to be unique, so a
// row's name must stay a plain identifier and may not repeat.
INSTANTIATE_TEST_SUITE_P(All, Declarations, ::testing::ValuesIn(kDeclarations),
                         [](const ::testing::TestParamInfo<Declaration>& p) { return std::string(p.param.name); });

// The catalogue's totals over all 140 declarations (bindings, lists,
// libraries, argument counts, option combinations), a check that does not
// lean on the list above.
TEST(Catalogue, TotalsOfTheWholeCatalogue) {
  // The maxima can start at zero because they are taken over counts, which are not negative. An
  // empty catalogue would leave all of these at zero and fail the expectations below rather than
  // pass unnoticed.
  int fortran = 0, lists = 0, jt55 = 0, withoutInputs = 0, maxIn = 0, maxOut = 0, maxK = 0;
  // The tallies are maps keyed by what the catalogue holds, not by a fixed set of choices, so an
  // unforeseen library or option mask gets an entry of its own instead of being lost.
  std::map<std::string, int> libraries;
  std::map<unsigned, int> combinations;
  std::map<unsigned, int> options;
  std::set<int> typeCodes;
  for (int i = 0; i < qv::ProcedureCount(); ++i) {
    const qv::ProcedureInfo& p = qv::ProcedureAt(i);
    fortran += p.fortran ? 1 : 0;
    lists += p.takesList ? 1 : 0;
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test that does not search the rest of the string. JT55IF_gpidvmx counts; sptarv, the routine
    // of PTARVIK, does not.
    jt55 += std::string(p.routine).rfind("JT55IF_", 0) == 0 ? 1 : 0;
    withoutInputs += p.nIn == 0 ? 1 : 0;
    maxIn = std::max(maxIn, p.nIn);
    maxOut = std::max(maxOut, p.nOut);
    maxK = std::max(maxK, p.k);
    ++libraries[p.library];
    // The complete mask is the key here, so each procedure is counted exactly once and the values
    // add up to the size of the catalogue. The loop below splits the same mask into its separate
    // options.
    ++combinations[p.options];
    // A procedure is counted under each option it has, so these counts overlap and add up to more
    // than 140. PFLASH2_PAR, with A, P, S, PRE and POST, raises five of them; a procedure with no
    // options raises none.
    for (unsigned bit : {D, A, P, S, PRE, POST})
      if (p.options & bit) ++options[bit];
    // iTypes holds the inputs first and the outputs straight after them, so it must have nIn +
    // nOut entries. For PDENS_MASS_LIQL, with 3 inputs and 1 output, the codes are 4 4 2 4:
    // indices 0 to 2 are inputs and index 3 is the output. With no inputs, as in PMOLWEIGHTS,
    // index 0 is already an output.
    for (int j = 0; j < p.nIn + p.nOut; ++j) {
      typeCodes.insert(p.iTypes[j]);
      if (j >= p.nIn) {
        EXPECT_EQ(p.iTypes[j], 4) << p.name << ": every output is real";
      }
    }
  }
  // The single procedure outside this count is PTARVIK, which is also the one whose routine lacks
  // the JT55IF_ prefix. That is why this total and the prefix total below are both 139.
  EXPECT_EQ(fortran, 139);
  EXPECT_EQ(lists, 113);
  EXPECT_EQ(jt55, 139);
  // These are PMOLWEIGHTS, PMOLWEIGHTS_SEG, PSOLMODE and PSPRMOD. Their rows in the list give
  // nullptr in place of a bIsVar table, because there is no input for it to describe.
  EXPECT_EQ(withoutInputs, 4);
  // The largest values come from different procedures: 23 inputs from PFLASH3KC_PAR, 9 outputs
  // from PFLASH3PH and its relatives, and 19 from PREACTIONPZN_MOL. A new procedure that exceeds
  // one of them has to raise the number here.
  EXPECT_EQ(maxIn, 23);
  EXPECT_EQ(maxOut, 9);
  EXPECT_EQ(maxK, 19);
  // operator[] on a missing key inserts zero, so a misspelt or vanished library shows up as a
  // count of 0 and not as an exception. The four counts add up to 140, so with that catalogue size
  // a fifth library would have to take entries from one of these and fail.
  EXPECT_EQ(libraries["gpp"], 94);
  EXPECT_EQ(libraries["QVPropMod"], 34);
  EXPECT_EQ(libraries["modeler"], 11);
  EXPECT_EQ(libraries["Tarvikif"], 1);
  // Comparing the whole set rejects a new code as well as the loss of an old one. Since the loop
  // requires 4 for outputs, codes 2 and 5 can come only from inputs.
  EXPECT_EQ(typeCodes, (std::set<int>{2, 4, 5}));
  // Each of these six counts can be derived from the combination table below by adding the rows
  // that contain the option: D is 32 + 16 + 1 = 49, and S is 5 + 2 = 7. A change to one
  // procedure's options therefore usually touches both places.
  EXPECT_EQ(options[D], 49);
  EXPECT_EQ(options[A], 27);
  EXPECT_EQ(options[P], 28);
  EXPECT_EQ(options[S], 7);
  EXPECT_EQ(options[PRE], 18);
  EXPECT_EQ(options[POST], 14);
  // The counts add up to 140, one for each procedure, with key 0 standing for those without
  // options. Separate option counts could stay the same if two procedures exchanged options; this
  // table notices when such an exchange changes the combinations.
  const std::map<unsigned, int> expected = {
      {0, 59},
      {D, 32},
      {D | A, 16},
      {P, 14},
      {A | P | PRE | POST, 6},
      {A | P | S | PRE | POST, 5},
      {PRE, 3},
      {S | PRE | POST, 2},
      {D | P, 1},
      {P | PRE | POST, 1},
      {P | PRE, 1},
  };
  // Map equality compares keys as well as counts, so an unlisted combination fails even if it
  // occurs once. Do not read combinations with operator[] before this line: looking up an absent
  // mask would insert it with count 0 and break the equality.
  EXPECT_EQ(combinations, expected);
}

}  // namespace
