// The single-phase property procedures against the real routine libraries:
// every declaration built on a small model, its counts, names and flags, its
// residual and its Jacobian against central differences of the residuals;
// the local chain (a local-parameter fit, then the local-model calls reading
// its identifier) reproducing the rigorous values at the fit point; and
// Newton solutions against independent results.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "procedures/Catalog.h"
#include "procedures/thermo/ThermoProcedures.h"
#include "routines/Data.h"
#include "types/VariableTypes.h"

namespace {

constexpr int kComponents = 3;
constexpr int kSegments = 2;

// The model's variables, as the property models pass them.
struct Vars {
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_MOLEFRACTION X[kComponents];
  QV_ZMOM_MASS Z;
  QV_SEG_MASS S[kSegments];
  QV_SMOM_MASS M;
  QV_NOTYPE D;
  QV_REALVARIABLE out, twin, mw;

  Vars() {
    pt::Set(T, 60.0);
    pt::Set(P, 1.5);
    const double x[kComponents] = {0.5, 0.3, 0.2};
    for (int i = 0; i < kComponents; ++i) pt::Set(X[i], x[i]);
    pt::Set(Z, 0.02);
    pt::Set(S[0], 12.0);
    pt::Set(S[1], 30.0);
    pt::Set(M, 8.0);
    pt::Set(D, 0.0);
  }
  std::vector<QV_VarParam*> All() {
    std::vector<QV_VarParam*> v{&T, &P};
    for (auto& x : X) v.push_back(&x);
    v.push_back(&Z);
    for (auto& s : S) v.push_back(&s);
    for (QV_VarParam* q : std::vector<QV_VarParam*>{&M, &D, &out, &twin, &mw}) v.push_back(q);
    return v;
  }
};

// Gives the arguments named by `kinds` in order, then the output:
// T, P, X (composition), Z (ZMOMC), S (SFLOWC), M (SMOMC), D (set
// identifier), L (liquid number 1).
template <class P>
void Give(P& p, Vars& v, const char* kinds, QV_VarParam& out) {
  for (const char* k = kinds; *k != '\0'; ++k) {
    switch (*k) {
      case 'T':
        p.Argument(v.T);
        break;
      case 'P':
        p.Argument(v.P);
        break;
      case 'X':
        p.Argument();
        p.SetDimensionSize(kComponents);
        for (auto& x : v.X) p.Element(x);
        break;
      case 'Z':
        p.Argument(v.Z);
        break;
      case 'S':
        p.Argument();
        p.SetDimensionSize(kSegments);
        for (auto& s : v.S) p.Element(s);
        break;
      case 'M':
        p.Argument(v.M);
        break;
      case 'D':
        p.Argument(v.D);
        break;
      case 'L':
        p.Argument(1);
        break;
      default:
        ADD_FAILURE() << "unknown argument kind " << *k;
    }
  }
  p.Argument(out);
}

struct SiteSpec {
  const char* name;
  int callNumber;
  int mode;
  int flag;
  const char* kinds;
};

using SiteFn = void (*)(qv::Walker&, Vars&, QV_COMPONENTLISTNAME*, const SiteSpec&, QV_VarParam&);

template <class P>
void SiteOf(qv::Walker& w, Vars& v, QV_COMPONENTLISTNAME* list, const SiteSpec& s, QV_VarParam& out) {
  w.Procedure<P>(qvtest::Flagged(qv::CallRow(1, s.name, s.callNumber).Mode(s.mode), s.flag), list,
                 [&](P& p) { Give(p, v, s.kinds, out); });
}

struct Case {
  const char* name;
  SiteFn site;
  const char* kinds;
  SiteFn fit;  // the local-parameter call that gives the identifier
  const char* fitKinds;
  SiteFn rigorous;  // the rigorous twin of a local-model procedure
  const char* rigorousKinds;
  // The twin gives a molar density: times the mixture's molar weight (1,
  // from a molar-weight call) or water's (2).
  int massDensity;
  // The options the procedure answers true: D derivatives, A always called,
  // P preset outputs, N pre-call and post-call notifications.
  const char* options;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

#define SITE(NAME) &SiteOf<QVProc_##NAME>

const Case kCases[] = {
    {"PDENS_MOL_VAP", SITE(PDENS_MOL_VAP), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PENTH_MOL_VAP", SITE(PENTH_MOL_VAP), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PENTR_MOL_VAP", SITE(PENTR_MOL_VAP), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PDENS_MOL_LIQ", SITE(PDENS_MOL_LIQ), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PENTH_MOL_LIQ", SITE(PENTH_MOL_LIQ), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PENTR_MOL_LIQ", SITE(PENTR_MOL_LIQ), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PDENS_MOL_WAT", SITE(PDENS_MOL_WAT), "TP", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PENTH_MOL_WAT", SITE(PENTH_MOL_WAT), "TP", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PENTR_MOL_WAT", SITE(PENTR_MOL_WAT), "TP", nullptr, nullptr, nullptr, nullptr, 0, "D"},
    {"PMOLWEIGHT", SITE(PMOLWEIGHT), "X", nullptr, nullptr, nullptr, nullptr, 0, ""},
    {"PDENS_MOL_VAPP", SITE(PDENS_MOL_VAPP), "TPXZSM", nullptr, nullptr, nullptr, nullptr, 0, ""},
    {"PENTH_MOL_VAPP", SITE(PENTH_MOL_VAPP), "TPXZSM", nullptr, nullptr, nullptr, nullptr, 0, ""},
    {"PDENS_MOL_LIQP", SITE(PDENS_MOL_LIQP), "TPXZSM", nullptr, nullptr, nullptr, nullptr, 0, ""},
    {"PENTH_MOL_LIQP", SITE(PENTH_MOL_LIQP), "TPXZSM", nullptr, nullptr, nullptr, nullptr, 0, ""},
    {"PENTR_MOL_LIQP", SITE(PENTR_MOL_LIQP), "TPXZSM", nullptr, nullptr, nullptr, nullptr, 0, ""},
    {"PVAPOR_PAR", SITE(PVAPOR_PAR), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "APN"},
    {"PVAP_ENTR_PAR", SITE(PVAP_ENTR_PAR), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "APN"},
    {"PLIQUID_PAR", SITE(PLIQUID_PAR), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "APN"},
    {"PLIQ_ENTR_PAR", SITE(PLIQ_ENTR_PAR), "TPX", nullptr, nullptr, nullptr, nullptr, 0, "APN"},
    {"PWAT_ENTR_PAR", SITE(PWAT_ENTR_PAR), "TP", nullptr, nullptr, nullptr, nullptr, 0, "APN"},
    {"PDENS_MOL_VAPL", SITE(PDENS_MOL_VAPL), "TPD", SITE(PVAPOR_PAR), "TPX", SITE(PDENS_MOL_VAP), "TPX", 0, "DA"},
    {"PENTH_MOL_VAPL", SITE(PENTH_MOL_VAPL), "TPXD", SITE(PVAPOR_PAR), "TPX", SITE(PENTH_MOL_VAP), "TPX", 0, "DA"},
    {"PENTR_MOL_VAPL", SITE(PENTR_MOL_VAPL), "TPXD", SITE(PVAP_ENTR_PAR), "TPX", SITE(PENTR_MOL_VAP), "TPX", 0, "DA"},
    {"PDENS_MASS_LIQL", SITE(PDENS_MASS_LIQL), "TDL", SITE(PLIQUID_PAR), "TPX", SITE(PDENS_MOL_LIQ), "TPX", 1, "DA"},
    {"PENTH_MOL_LIQL", SITE(PENTH_MOL_LIQL), "TXDL", SITE(PLIQUID_PAR), "TPX", SITE(PENTH_MOL_LIQ), "TPX", 0, "DA"},
    {"PENTR_MOL_LIQL", SITE(PENTR_MOL_LIQL), "TXD", SITE(PLIQ_ENTR_PAR), "TPX", SITE(PENTR_MOL_LIQ), "TPX", 0, "DA"},
    {"PDENS_MASS_WATL", SITE(PDENS_MASS_WATL), "TD", SITE(PLIQUID_PAR), "TPX", SITE(PDENS_MOL_WAT), "TP", 2, "DA"},
    {"PENTH_MOL_WATL", SITE(PENTH_MOL_WATL), "TD", SITE(PLIQUID_PAR), "TPX", SITE(PENTH_MOL_WAT), "TP", 0, "DA"},
    {"PENTR_MOL_WATL", SITE(PENTR_MOL_WATL), "TD", SITE(PWAT_ENTR_PAR), "TP", SITE(PENTR_MOL_WAT), "TP", 0, "DA"},
    {"PMOLWEIGHTL", SITE(PMOLWEIGHTL), "XD", SITE(PLIQUID_PAR), "TPX", SITE(PMOLWEIGHT), "X", 0, "DA"},
};

// Free input elements a kinds string passes (the liquid number is a constant).
int FreeInputs(const char* kinds) {
  int n = 0;
  for (const char* k = kinds; *k != '\0'; ++k) n += *k == 'X' ? kComponents : *k == 'S' ? kSegments : *k == 'L' ? 0 : 1;
  return n;
}

bool IsFit(const char* name) { return std::string(name).find("_PAR") != std::string::npos; }

class ThermoProcedures : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    pt::ResetHost({"WATER", "METHANOL", "ETHANOL"}, {"SEG-A", "SEG-B"});
    QV_Host::Instance().ClearMessages();
  }
  QV_COMPONENTLISTNAME list{true};
  pt::SiteModel model;
};

TEST_P(ThermoProcedures, CountsNamesResidualsAndJacobian) {
  const Case& c = GetParam();
  const bool fit = IsFit(c.name);
  Vars v;
  const SiteSpec fitSpec{"Loc_par", 100, 5, 1, c.fitKinds};
  const SiteSpec spec{"Proc", 200, fit ? 5 : 0, fit ? 1 : 0, c.kinds};
  const SiteSpec twinSpec{"Rig", 300, 0, 0, c.rigorousKinds};
  const SiteSpec mwSpec{"Rig_mw", 400, 0, 0, "X"};
  QV_VarParam& idOut = fit ? static_cast<QV_VarParam&>(v.D) : v.out;
  model.groups = [&](qv::Walker& w) {
    w.Group(3, [&] {
      if (c.fit != nullptr) c.fit(w, v, &list, fitSpec, v.D);
      c.site(w, v, &list, spec, idOut);
      if (c.rigorous != nullptr) c.rigorous(w, v, &list, twinSpec, v.twin);
      if (c.massDensity == 1) SiteOf<QVProc_PMOLWEIGHT>(w, v, &list, mwSpec, v.mw);
    });
  };
  pt::Adopt(model, v.All());
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();

  // One equation per call, named by the base name and [1]; non-zeros: the
  // output and every free input element.
  const int sites = 1 + (c.fit ? 1 : 0) + (c.rigorous ? 1 : 0) + (c.massDensity == 1 ? 1 : 0);
  ASSERT_EQ(d.Equations(), sites);
  int row = 0;
  int nonZeros = 0;
  if (c.fit != nullptr) {
    EXPECT_EQ(d.Host().EquationName(row), "Loc_par[1]");
    EXPECT_EQ(pt::EquationOf(d, row)->Flag(), 1);
    nonZeros += 1 + FreeInputs(c.fitKinds);
    ++row;
  }
  const int own = row;
  EXPECT_EQ(d.Host().EquationName(own), "Proc[1]");
  EXPECT_EQ(pt::EquationOf(d, own)->Flag(), fit ? 1 : 0);
  EXPECT_EQ(pt::EquationOf(d, own)->CallKey(), 200);
  nonZeros += 1 + FreeInputs(c.kinds);
  if (c.rigorous != nullptr) nonZeros += 1 + FreeInputs(c.rigorousKinds);
  if (c.massDensity == 1) nonZeros += 1 + kComponents;
  EXPECT_EQ(d.NonZeros(), nonZeros);

  // The catalogue agrees with the class.
  const qv::ProcedureInfo* info = qv::FindProcedure(c.name);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->nIn, static_cast<int>(std::string(c.kinds).size()));

  // Settle the identifier (the fit's equation is linear in it) and put each
  // output on its computed value.
  // (The first evaluation of a local model fails: no set is named yet.)
  std::vector<double> r;
  int first = d.Residuals(r);
  if (c.fit == nullptr) {
    ASSERT_EQ(first, sites) << pt::LastHostMessage();
  }
  if (fit) pt::Set(v.D, v.D.Real() - r[static_cast<std::size_t>(own)]);
  if (c.fit != nullptr) pt::Set(v.D, v.D.Real() - r[0]);
  ASSERT_EQ(d.Residuals(r), sites) << pt::LastHostMessage();
  if (!fit) pt::Set(v.out, v.out.Real() - r[static_cast<std::size_t>(own)]);
  if (c.rigorous != nullptr) pt::Set(v.twin, v.twin.Real() - r[static_cast<std::size_t>(own + 1)]);
  if (c.massDensity == 1) pt::Set(v.mw, v.mw.Real() - r[static_cast<std::size_t>(own + 2)]);
  // Call policy: the options, and what they make the template do at an
  // unchanged point.
  const std::string options = c.options;
  auto has = [&](char o) { return options.find(o) != std::string::npos; };
  EXPECT_EQ((info->options & qv::kOptDerivatives) != 0, has('D'));
  EXPECT_EQ((info->options & qv::kOptAlways) != 0, has('A'));
  EXPECT_EQ((info->options & qv::kOptPreset) != 0, has('P'));
  EXPECT_EQ((info->options & qv::kOptPrecall) != 0, has('N'));
  EXPECT_EQ((info->options & qv::kOptPostcall) != 0, has('N'));
  EXPECT_EQ(info->options & qv::kOptPostset, 0u);
  QV_ProcedureType* object = d.Record().procedures.at(static_cast<std::size_t>(own)).procedure;
  ASSERT_NE(object, nullptr);
  int calls = object->RoutineCalls();
  ASSERT_EQ(d.Residuals(r), sites);
  for (int e = 0; e < sites; ++e) EXPECT_NEAR(r[static_cast<std::size_t>(e)], 0.0, 1e-12) << e;
  EXPECT_EQ(object->RoutineCalls() - calls, has('A') ? 1 : 0);
  std::vector<double> j;
  calls = object->RoutineCalls();
  ASSERT_EQ(d.Jacobian(j), d.NonZeros()) << pt::LastHostMessage();
  EXPECT_EQ(object->RoutineCalls() - calls, (has('A') ? 1 : 0) + (has('D') ? 0 : FreeInputs(c.kinds)));
  if (!fit) {
    EXPECT_TRUE(std::isfinite(v.out.Real()) && v.out.Real() != 0.0);
  }

  // The Jacobian against central differences of the residuals, over every
  // free variable but the identifier (a name, not a number: the host leaves
  // the outputs of flagged fits out).
  EXPECT_TRUE(qvtest::DerivativesMatch(d, qvtest::Tolerance(1e-5, 1.0, 1e-5)));
}

INSTANTIATE_TEST_SUITE_P(EveryDeclaration, ThermoProcedures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class ThermoSolve : public ::testing::Test {
 protected:
  void SetUp() override { pt::ResetHost({"NITROGEN", "METHANE", "CARBON-DIOXIDE"}); }
  QV_COMPONENTLISTNAME list{true};
  pt::SiteModel model;
};

// Ideal gas: the temperature at which the vapour has a given molar density
// is P / (R rho) whatever the composition.
TEST_F(ThermoSolve, TemperatureFromVapourDensity) {
  Vars v;
  pt::Set(v.T, 20.0);
  pt::SetUser(v.P, 3.0);
  pt::Fix(v.P);
  for (auto& x : v.X) pt::Fix(x);
  pt::SetUser(v.out, 0.1);  // kmol/m3
  pt::Fix(v.out);
  const SiteSpec spec{"Rig_dens_mol_vap", 1, 0, 0, "TPX"};
  model.groups = [&](qv::Walker& w) { w.Group(3, [&] { SiteOf<QVProc_PDENS_MOL_VAP>(w, v, &list, spec, v.out); }); };
  pt::Adopt(model, {&v.T, &v.P, &v.X[0], &v.X[1], &v.X[2], &v.out});
  qvtest::ModelSystem single(model, qvtest::SiteCase());
  ASSERT_TRUE(single.Ok()) << single.Error();
  ASSERT_EQ(single.Unknowns(), 1);
  ASSERT_TRUE(qvtest::Newton(single));
  const double R = 8.314462618;
  EXPECT_NEAR(v.T.Real(), 3.0e5 / (R * 0.1 * 1000.0) - 273.15, 1e-8);
}

// The temperature at which a vapour has a given enthalpy, by the local chain
// (fit, then the local model reading its identifier) and by the rigorous
// procedure: the fit follows each Newton step, so both reach one answer.
TEST_F(ThermoSolve, LocalChainSolvesToTheRigorousAnswer) {
  double answers[2] = {0, 0};
  for (int local = 0; local < 2; ++local) {
    Vars v;
    pt::SiteModel model;  // one model per pair of variables
    pt::Set(v.T, 25.0);
    pt::SetUser(v.P, 2.0);
    pt::Fix(v.P);
    for (auto& x : v.X) pt::Fix(x);
    pt::SetUser(v.out, 0.004);  // GJ/kmol
    pt::Fix(v.out);
    const SiteSpec fitSpec{"Loc_vapor_par", 1, 5, 1, "TPX"};
    const SiteSpec spec{local ? "Loc_enth_mol_vap" : "Rig_enth_mol_vap", 2, 0, 0, local ? "TPXD" : "TPX"};
    model.groups = [&](qv::Walker& w) {
      w.Group(3, [&] {
        if (local) {
          SiteOf<QVProc_PVAPOR_PAR>(w, v, &list, fitSpec, v.D);
          SiteOf<QVProc_PENTH_MOL_VAPL>(w, v, &list, spec, v.out);
        } else {
          SiteOf<QVProc_PENTH_MOL_VAP>(w, v, &list, spec, v.out);
        }
      });
    };
    std::vector<QV_VarParam*> vars{&v.T, &v.P, &v.X[0], &v.X[1], &v.X[2], &v.out};
    if (local) vars.push_back(&v.D);
    pt::Adopt(model, vars);
    qvtest::ModelSystem d(model, qvtest::SiteCase());
    ASSERT_TRUE(d.Ok()) << d.Error();
    ASSERT_EQ(d.Equations(), d.Unknowns());
    if (local) {  // name the fitted set first
      std::vector<double> r;
      d.Residuals(r);
      pt::Set(v.D, v.D.Real() - r[0]);
    }
    ASSERT_TRUE(qvtest::Newton(d)) << pt::LastHostMessage();
    answers[local] = v.T.Real();
  }
  EXPECT_NEAR(answers[1], answers[0], 1e-7);
  EXPECT_GT(answers[0], 25.0);
}

}  // namespace
