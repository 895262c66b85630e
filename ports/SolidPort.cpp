/*
 * Extends the molar stream port with solid data whose sizes and defaults come from options of the
 * component list. A table built by Attributes drives the fifteen component attribute arrays:
 * Construct registers them from it, SetDims dimensions them and ExecuteAssignments fills their
 * index sets, so the three stay in step. The particle-size data follow a chain of lookups, from
 * substream name to PSDNAME, from there to the number of intervals, and last to the interval
 * sizes.
 */
#include "ports/SolidPort.h"

#include "frame/ValueHelpers.h"
#include "ports/Elements.h"

namespace {
namespace solid_port {

// Element names of the analyses and of the user attributes.
const char* const kProximate = "ASH\"FC\"MOISTURE\"VM\"";
// In these lists a quotation mark closes each name, the last one included, and the names stand in
// text order.
const char* const kUltimate = "ASH\"CARBON\"CHLORINE\"HYDROGEN\"NITROGEN\"OXYGEN\"SULFUR\"";
const char* const kSulfur = "ORGANIC\"PYRITIC\"SULFATE\"";
// Twenty names; text order puts ELEM10 to ELEM19 before ELEM2, and ELEM20 before ELEM3.
const char* const kGeneral =
    "ELEM1\"ELEM10\"ELEM11\"ELEM12\"ELEM13\"ELEM14\"ELEM15\"ELEM16\"ELEM17\"ELEM18\"ELEM19\"ELEM2\"ELEM20\"ELEM3\""
    "ELEM4\"ELEM5\"ELEM6\"ELEM7\"ELEM8\"ELEM9\"";
// Ten names, given to CAUSRELEMENTS by statement 30 and so the second index of each attribute
// array that has no second set of its own.
const char* const kUserElements = "ELEM1\"ELEM10\"ELEM2\"ELEM3\"ELEM4\"ELEM5\"ELEM6\"ELEM7\"ELEM8\"ELEM9\"";

}  // namespace solid_port
}  // namespace

QV_SOLIDPORT::QV_SOLIDPORT(bool reg)
    : Described(false),
      SUBSTREAMTYPE(true),
      SUBSTREAMNAME(true),
      FM(true),
      VM(true),
      HM(true),
      PSDNAME(true),
      NINTERVALS(true),
      CAUSRELEMENTS(true),
      QV_CAUSR1_SET1(true),
      QV_CAUSR2_SET1(true),
      QV_CAUSR3_SET1(true),
      QV_CAUSR4_SET1(true),
      QV_CAUSR5_SET1(true),
      QV_CAUSRA_SET1(true),
      QV_CAUSRB_SET1(true),
      QV_CAUSRC_SET1(true),
      QV_CAUSRD_SET1(true),
      QV_CAUSRE_SET1(true),
      QV_CACLASS0_SET1(true),
      QV_PROXANAL_SET1(true),
      QV_PROXANAL_SET2(true),
      QV_ULTANAL_SET1(true),
      QV_ULTANAL_SET2(true),
      QV_SULFANAL_SET1(true),
      QV_SULFANAL_SET2(true),
      QV_GENANAL_SET1(true),
      QV_GENANAL_SET2(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_SOLIDPORT, QV_MOLEFRACTIONPORT, "Port SOLIDPORT")

void QV_SOLIDPORT::Attributes(Attribute (&table)[kAttributes]) {
  // The row order fixes the statement numbers in ExecuteAssignments. The eleven rows with one set
  // take 1 to 11 and the four analyses two each, for example 12 and 13 for PROXANAL, which ends at
  // 19. A further set would run into statement 20, and a row too few would leave null pointers
  // that the loops dereference.
  const Attribute rows[kAttributes] = {
      {"CAUSR1", &CAUSR1, &QV_CAUSR1_SET1, "QV_CAUSR1_SET1", nullptr, nullptr, nullptr},
      {"CAUSR2", &CAUSR2, &QV_CAUSR2_SET1, "QV_CAUSR2_SET1", nullptr, nullptr, nullptr},
      {"CAUSR3", &CAUSR3, &QV_CAUSR3_SET1, "QV_CAUSR3_SET1", nullptr, nullptr, nullptr},
      {"CAUSR4", &CAUSR4, &QV_CAUSR4_SET1, "QV_CAUSR4_SET1", nullptr, nullptr, nullptr},
      {"CAUSR5", &CAUSR5, &QV_CAUSR5_SET1, "QV_CAUSR5_SET1", nullptr, nullptr, nullptr},
      {"CAUSRA", &CAUSRA, &QV_CAUSRA_SET1, "QV_CAUSRA_SET1", nullptr, nullptr, nullptr},
      {"CAUSRB", &CAUSRB, &QV_CAUSRB_SET1, "QV_CAUSRB_SET1", nullptr, nullptr, nullptr},
      {"CAUSRC", &CAUSRC, &QV_CAUSRC_SET1, "QV_CAUSRC_SET1", nullptr, nullptr, nullptr},
      {"CAUSRD", &CAUSRD, &QV_CAUSRD_SET1, "QV_CAUSRD_SET1", nullptr, nullptr, nullptr},
      {"CAUSRE", &CAUSRE, &QV_CAUSRE_SET1, "QV_CAUSRE_SET1", nullptr, nullptr, nullptr},
      {"CACLASS0", &CACLASS0, &QV_CACLASS0_SET1, "QV_CACLASS0_SET1", nullptr, nullptr, nullptr},
      {"PROXANAL", &PROXANAL, &QV_PROXANAL_SET1, "QV_PROXANAL_SET1", &QV_PROXANAL_SET2, "QV_PROXANAL_SET2",
       solid_port::kProximate},
      {"ULTANAL", &ULTANAL, &QV_ULTANAL_SET1, "QV_ULTANAL_SET1", &QV_ULTANAL_SET2, "QV_ULTANAL_SET2",
       solid_port::kUltimate},
      {"SULFANAL", &SULFANAL, &QV_SULFANAL_SET1, "QV_SULFANAL_SET1", &QV_SULFANAL_SET2, "QV_SULFANAL_SET2",
       solid_port::kSulfur},
      {"GENANAL", &GENANAL, &QV_GENANAL_SET1, "QV_GENANAL_SET1", &QV_GENANAL_SET2, "QV_GENANAL_SET2",
       solid_port::kGeneral},
  };
  // The entries point at members of this object, so a table serves only the port that filled it
  // and only while that port lives.
  for (int k = 0; k < kAttributes; ++k) table[k] = rows[k];
}

void QV_SOLIDPORT::Construct() {
  QV_MOLEFRACTIONPORT::Construct();
  qv::Own(this, {{SUBSTREAMTYPE, "SUBSTREAMTYPE", "Substream type"},
                 {SUBSTREAMNAME, "SUBSTREAMNAME", "Substream Name"},
                 {FM, "FM", "Mass flow rate"},
                 {ZM, "ZM", "Mass fractions"},
                 {VM, "VM", "Mass specific volume"},
                 {HM, "HM", "Mass specific enthalpy"},
                 {PSDNAME, "PSDNAME", "Name of the PSD"},
                 {NINTERVALS, "NINTERVALS", "Number of PSD intervals"},
                 {INTERVALS, "INTERVALS"},
                 {INTERVALS1, "INTERVALS1"},
                 {SIZES, "SIZES", "PSD size range"},
                 {PSDZW, "PSDZW", "PSD weight fractions"},
                 {CAUSRELEMENTS, "CAUSRELEMENTS", "Names of Comp. Attr. Elements"}});
  // Each internal set just before the array over it.
  Attribute table[kAttributes];
  // CAUSRELEMENTS is registered above, before the arrays that use it as their second index.
  Attributes(table);
  for (const Attribute& a : table) {
    a.set1->AddProperty(this, a.set1Name, nullptr, 0, false);
    if (a.set2 != nullptr) a.set2->AddProperty(this, a.set2Name, nullptr, 0, false);
    a.array->AddProperty(this, a.name, a.name, 0, false);
  }
}

void QV_SOLIDPORT::SetDims() {
  ZM.SetDim(*ComponentList());
  // Intervals are described by their boundaries, one more than there are intervals: with
  // NINTERVALS = 3, SIZES runs over 1 to 4 and PSDZW over 1 to 3.
  SIZES.SetDim(INTERVALS1);
  PSDZW.SetDim(INTERVALS);
  Attribute table[kAttributes];
  Attributes(table);
  for (const Attribute& a : table) a.array->SetDim(*a.set1, a.set2 != nullptr ? *a.set2 : CAUSRELEMENTS);
  QV_MOLEFRACTIONPORT::SetDims();
}

long QV_SOLIDPORT::ExecuteAssignments(int level, int second) {
  long result = QV_MOLEFRACTIONPORT::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  Attribute table[kAttributes];
  Attributes(table);

  for (int pass = 0; pass < 2; ++pass) {
    // 1-19: the internal sets. Every value is read now: a statement of pass 0
    // may have changed what pass 1 builds from.
    const QV_ComponentListOptionArray options = ComponentList().OptionArray();
    // Counts on through both sets of a row and starts again in each pass, so a set keeps the same
    // statement number in pass 0 and pass 1.
    int ordinal = 0;
    for (const Attribute& a : table) {
      // The option with the array's own name lists the components that carry the attribute; the
      // product with the component list keeps only names that are in that list.
      QV_StrSetValue carriers(options(a.name).fv());
      carriers *= ComponentList().fv();
      assign.InitialiseSet(*this, *a.set1, carriers, ++ordinal, pass);
      if (a.set2 != nullptr) assign.InitialiseSet(*this, *a.set2, QV_StrSetValue(a.elements), ++ordinal, pass);
    }
    // Pass 1 ends here, so statements 20 to 30 run once per call.
    if (pass != 0) break;

    // 20
    assign(SUBSTREAMNAME.VALID(), options("SUBSTREAM-NAMES").fv(), 20);
    // 21
    {
      QV_StringSetIter i(ComponentList().fv());
      while (i.Next())
        if (QV_MASSFRACTION* z = qv::HeldElement(ZM, i.fv())) assign(*z, 1.0 / ValueSetSize(ComponentList().fv()), 21);
    }
    // 22: the PSD of the current substream name.
    {
      // The option name is built from the substream name: a substream named S1 would look up
      // S1_PSDNAME. The result decides which options statements 24 and 29 read, so this has to
      // come before them.
      QV_ComponentListOption psd = options(QV_Concat(SUBSTREAMNAME.fv(), "_PSDNAME"));
      assign(PSDNAME, ValueAsText(psd.fv()), 22);
    }
    // 23, 24
    assign(NINTERVALS, 0, 23);
    // Replaces the 0 of statement 23 only if the test on PSDNAME holds. Otherwise NINTERVALS stays
    // at its default, and with 0 INTERVALS1 still gets the single member 1.
    if ("" != PSDNAME) assign(NINTERVALS, ValueAsInteger(options(QV_Concat(PSDNAME.fv(), "_INTERVALS")).fv()), 24);
    // 25, 26
    assign(INTERVALS, QV_IntSetValue(1, NINTERVALS.fv()), 25);
    assign(INTERVALS1, QV_IntSetValue(1, NINTERVALS.fv() + 1), 26);
    // 27, 28
    {
      QV_IntegerSetIter i(INTERVALS1);
      while (i.Next())
        if (QV_LENGTHPARAMETER* size = qv::HeldElement(SIZES, i.fv())) assign(size->LOWER(), 0, 27);
    }
    {
      QV_IntegerSetIter i(INTERVALS1);
      while (i.Next())
        if (QV_LENGTHPARAMETER* size = qv::HeldElement(SIZES, i.fv())) assign(size->UPPER(), 10, 28);
    }
    // 29: SIZES(i) from the option <PSDNAME>_SIZEOFINTERVAL_<i>.
    if ("" != PSDNAME) {
      QV_IntegerSetIter i(INTERVALS1);
      while (i.Next()) {
        // For a PSDNAME of PSD1 and i = 3 the option is PSD1_SIZEOFINTERVAL_3. The loop runs over
        // the boundaries, so the list needs one size option more than there are intervals.
        QV_Concat prefix(PSDNAME.fv(), "_SIZEOFINTERVAL_");
        QV_Concat name(prefix, IntegerToText(i.fv()));
        if (QV_LENGTHPARAMETER* size = qv::HeldElement(SIZES, i.fv()))
          assign(*size, ValueAsReal(options(name).fv()), 29);
      }
    }
    // 30
    assign(CAUSRELEMENTS, QV_StrSetValue(solid_port::kUserElements), 30);
  }
  return result;
}

QV_DEFINE_HOLDERS(QV_SOLIDPORT)
QV_DEFINE_MULTIPORT_VARIANTS(SOLIDPORT)
