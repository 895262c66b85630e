// The three examples over one configuration of methanol reactions (a
// reversible power-law shift, a catalytic LHHW synthesis from CO, a GLHHW
// synthesis from CO2 and a synthesis held at equilibrium in the liquid),
// which each reads from the same file beside it: the gas reactor, the liquid
// at equilibrium and the reactor with every reaction on. Each solved case is
// held against the rates and the equilibrium worked here from the case's
// data: concentrations, Arrhenius constants, the shift's constant from its
// correlation and the automatic reverse exponents, the adsorption factors
// and the catalyst bed, and for the liquid the temperature at which its
// composition is at equilibrium.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Examples.h"
#include "models/reactions/config/Configuration.h"

namespace casestest {
namespace {

constexpr double kR = 8.31433, kCToK = 273.15, kHrToS = 3600.0;
const std::vector<std::string> kSpecies = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN", "METHANOL"};
enum { CO, H2O, CO2, H2, MEOH };

// The configuration's fixed data, as the examples read it.
const json& Configuration() {
  static const json c = ExampleFile("shared/methanol-reactions.json")["IRXNCFG"]["fix"];
  return c;
}
double Data(const std::string& pointer) { return Configuration()[json::json_pointer(pointer)].get<double>(); }

double Arrhenius(const char* reaction, double tk) {
  const std::string r = std::string("/RXNPARAM/") + reaction;
  return Data(r + "/PRE_EXP") * std::exp(-Data(r + "/ACT_ENERGY") * 1e6 / (kR * tk));
}

// What a case fixes of a reactor: temperature (unless solved), the vapour's
// composition and density, the holdups and the catalyst bed.
struct Reactor {
  double t = 0.0, rho = 0.0, holdup = 0.0, voidage = 0.0, catalyst = 0.0;
  double z[5] = {};
};
Reactor Fixed(const json& c, double t) {
  const json& fix = c["fix"]["IRXNMODEL"];
  Reactor r;
  r.t = t;
  r.rho = fix["RHO"]["Vapor"];
  r.holdup = fix["HOLDUP"]["Vapor"];
  r.voidage = c["fix"]["IRXNCFGMODEL.1"]["BEDVOIDAGE"];
  r.catalyst = c["fix"]["IRXNCFGMODEL.1"]["CATDENSITY"];
  for (int j = 0; j < 5; ++j) r.z[j] = fix["Z"]["Vapor," + kSpecies[static_cast<std::size_t>(j)]];
  return r;
}

// The vapour rates by hand, kmol/hr/m3: the shift per reactor volume with
// KREV = K / KEQ over CO2 and H2 (the reverse exponents the configuration
// derives: forward exponent plus coefficient), the two syntheses per
// catalyst weight over their adsorption factors and the holdup.
struct Rates {
  double wgs, meoh, co2h;
};
Rates ByHand(const Reactor& r) {
  const double tk = r.t + kCToK, bed = (1.0 - r.voidage) * r.catalyst * kHrToS / r.holdup;
  double c[5];
  for (int j = 0; j < 5; ++j) c[j] = r.rho * r.z[j];
  const double kw = Arrhenius("WGS", tk);
  const double keq = std::exp(Data("/RXNPARAM/WGS/KEQCOEF/1,1") + Data("/RXNPARAM/WGS/KEQCOEF/1,2") / tk);
  const std::string lhhw = "/RXNPARAM/MEOH/LHHW/1/KADSCOEF/2,";
  const double methanolAdsorption = 1.0 + std::exp(Data(lhhw + "1") + Data(lhhw + "2") / tk) * c[MEOH];
  const std::string glhhw = "/CLSPARAM/3/GLHHW/1/KADSCOEF/2,";
  const double waterAdsorption = std::pow(1.0 + std::exp(Data(glhhw + "1") + Data(glhhw + "2") / tk) * c[H2O], 2.0);
  return {kHrToS * (kw * c[CO] * c[H2O] - kw / keq * c[CO2] * c[H2]),
          bed * Arrhenius("MEOH", tk) * c[CO] * c[H2] * c[H2] / methanolAdsorption,
          bed * Arrhenius("CO2H", tk) * c[CO2] * std::pow(c[H2], 1.5) / waterAdsorption};
}

// The vapour's generation rates: HOLDUP · Σ COEF · RATE.
void ExpectGeneration(Example& s, const Reactor& r, const Rates& rates) {
  const double coef[5][3] = {{-1, -1, 0}, {-1, 0, 1}, {1, 0, -1}, {1, -2, -3}, {0, 1, 1}};
  for (int j = 0; j < 5; ++j) {
    const double g = r.holdup * (coef[j][0] * rates.wgs + coef[j][1] * rates.meoh + coef[j][2] * rates.co2h);
    EXPECT_NEAR(s("IRXNMODEL.COMPRATE.Vapor," + kSpecies[static_cast<std::size_t>(j)]), g, 1e-8 * std::fabs(g) + 1e-15)
        << kSpecies[static_cast<std::size_t>(j)];
  }
}

// The liquid's temperature at equilibrium: ln K(T + DTEQ) = c1 + c2 / T_K
// from the correlation equals ln (x_MeOH / (x_CO · x_H2²)).
struct Liquid {
  double x[5] = {}, t = 0.0, lnk = 0.0;
};
Liquid AtEquilibrium(const json& c) {
  Liquid l;
  for (int j = 0; j < 5; ++j) l.x[j] = c["fix"]["IRXNMODEL"]["Z"]["Liquid," + kSpecies[static_cast<std::size_t>(j)]];
  l.lnk = std::log(l.x[MEOH]) - std::log(l.x[CO]) - 2.0 * std::log(l.x[H2]);
  const double teq = Data("/RXNPARAM/LIQMEOH/KEQCOEF/1,2") / (l.lnk - Data("/RXNPARAM/LIQMEOH/KEQCOEF/1,1"));
  l.t = teq - kCToK - Data("/RXNPARAM/LIQMEOH/DTEQ/1");
  return l;
}

void ExpectEquilibrium(Example& s, const json& c) {
  const Liquid l = AtEquilibrium(c);
  EXPECT_NEAR(s("IRXNMODEL.T"), l.t, 1e-9 * l.t);
  EXPECT_NEAR(s("IRXNMODEL.LNKEQ.LIQMEOH"), l.lnk, 1e-10 * l.lnk);
  EXPECT_NEAR(s("IRXNMODEL.KEQ.LIQMEOH"), std::exp(l.lnk), 1e-9 * std::exp(l.lnk));
  const std::string equil = "IRXNMODEL.RXNDIST.LIQMEOH.EQUIL.1.";
  EXPECT_NEAR(s(equil + "LNDRVFORCEFWD"), std::log(l.x[CO]) + 2.0 * std::log(l.x[H2]), 1e-12);
  EXPECT_NEAR(s(equil + "LNDRVFORCEREV"), std::log(l.x[MEOH]), 1e-12);
  // The rate is the flowsheet's; the liquid's generation follows it.
  const double rate = c["fix"]["IRXNMODEL"]["RATE"]["LIQMEOH"], holdup = c["fix"]["IRXNMODEL"]["HOLDUP"]["Liquid"];
  const double coef[5] = {-1, 0, 0, -2, 1};
  for (int j = 0; j < 5; ++j)
    EXPECT_NEAR(s("IRXNMODEL.COMPRATE.Liquid," + kSpecies[static_cast<std::size_t>(j)]), holdup * coef[j] * rate,
                1e-12);
}

// Two reactions on, the GLHHW and the liquid one switched off by the
// configuration model: the README's rates, the others none.
TEST(MethanolExamples, GasReactor) {
  const json c = ExampleFile("reaction-gas-reactor.json");
  Example s("reaction-gas-reactor");
  ASSERT_EQ(s.Error(), "");
  const Reactor r = Fixed(c, c["fix"]["IRXNMODEL"]["T"]);
  const Rates rates = ByHand(r);
  EXPECT_NEAR(s("IRXNMODEL.RATE.WGS"), rates.wgs, 1e-9 * rates.wgs);
  EXPECT_NEAR(s("IRXNMODEL.RATE.MEOH"), rates.meoh, 1e-8 * rates.meoh);
  EXPECT_EQ(s("IRXNMODEL.RATE.CO2H"), 0.0);
  EXPECT_EQ(s("IRXNMODEL.RATE.LIQMEOH"), 0.0);
  ExpectGeneration(s, r, {rates.wgs, rates.meoh, 0.0});
  double mw = 0.0;
  for (int j = 0; j < 5; ++j)
    mw += r.z[j] * c["fix"]["IRXNCFGMODEL.1"]["MWS"][kSpecies[static_cast<std::size_t>(j)]].get<double>();
  EXPECT_NEAR(s("IRXNMODEL.MW.Vapor"), mw, 1e-12 * mw);
}

// The liquid's synthesis held at equilibrium: the temperature solved is the
// one at which its composition satisfies the constant's correlation.
TEST(MethanolExamples, LiquidAtEquilibrium) {
  const json c = ExampleFile("reaction-liquid-equilibrium.json");
  Example s("reaction-liquid-equilibrium");
  ASSERT_EQ(s.Error(), "");
  ExpectEquilibrium(s, c);
  for (const char* gas : {"WGS", "MEOH", "CO2H"}) EXPECT_EQ(s(std::string("IRXNMODEL.RATE.") + gas), 0.0) << gas;
}

// Every reaction on, in a reactor of both phases: each reaction has the
// rate model its class names, the liquid fixes the temperature, and the
// vapour's rates at that temperature are the ones by hand.
TEST(MethanolExamples, EveryClassInOneReactor) {
  const json c = ExampleFile("reaction-all-classes.json");
  Example s("reaction-all-classes");
  ASSERT_EQ(s.Error(), "");
  struct Held {
    const char* reaction;
    const char* cls;
    const char* model;  // the dispatcher's array that holds it
  };
  for (const Held& h : {Held{"WGS", "PowerLaw", "POWERLAW"}, Held{"MEOH", "LHHW", "LHHW"},
                        Held{"CO2H", "GLHHW", "GLHHW"}, Held{"LIQMEOH", "Equil", "EQUIL"}}) {
    const std::string dispatcher = std::string("IRXNMODEL.RXNDIST.") + h.reaction;
    EXPECT_EQ(s.Text(dispatcher + ".RXNCLASS"), h.cls);
    EXPECT_NE(s.Host().Find(dispatcher + "." + h.model + ".1"), nullptr) << h.reaction;
  }
  EXPECT_NE(s.Host().Find("IRXNMODEL.CLSDIST.3.GLHHW.1.ADSEXPRESS"), nullptr);
  ExpectEquilibrium(s, c);
  const Reactor r = Fixed(c, AtEquilibrium(c).t);
  const Rates rates = ByHand(r);
  EXPECT_NEAR(s("IRXNMODEL.RATE.WGS"), rates.wgs, 1e-9 * rates.wgs);
  EXPECT_NEAR(s("IRXNMODEL.RATE.MEOH"), rates.meoh, 1e-8 * rates.meoh);
  EXPECT_NEAR(s("IRXNMODEL.RATE.CO2H"), rates.co2h, 1e-9 * rates.co2h);
  EXPECT_GT(rates.co2h, 0.1 * rates.meoh);
  ExpectGeneration(s, r, rates);
}

// The three read one file: changing it would change all three. Each case
// names it, and the configuration each built is the same.
TEST(MethanolExamples, OneConfigurationFileForAll) {
  for (const char* name : {"reaction-gas-reactor", "reaction-liquid-equilibrium", "reaction-all-classes"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ExampleFile(std::string(name) + ".json")["structures"], "shared/methanol-reactions.json");
    Example s(name);
    ASSERT_EQ(s.Error(), "");
    auto* cf = dynamic_cast<QV_KORRXNCFG*>(QV_Host::Instance().FindStructure("IRXNCFG"));
    ASSERT_NE(cf, nullptr);
    EXPECT_STREQ(cf->RXNSET.fv().ToText(), "{WGS, MEOH, CO2H, LIQMEOH}");
    EXPECT_STREQ(cf->ACTIVEPHASE.fv().ToText(), "{Vapor, Liquid}");
    EXPECT_EQ(cf->RXNPARAM("WGS").PRE_EXP.Real(), Data("/RXNPARAM/WGS/PRE_EXP"));
  }
}

}  // namespace
}  // namespace casestest
