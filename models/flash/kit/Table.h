// The one form of a flash model's list of equations. Each row names the role
// the kit plays there; one walker per formulation goes down the model's
// rows in the model's order and performs the rows the options in force
// select. Names, call numbers, groups and order are the model's; formulas,
// argument orders and which options select a role are the kit's.
//
//   constexpr RoleRow<TwoPhaseRole> kRows[] = {
//       EquationRow(R::PhaseFractions, "Phase_fractions"),
//       CallRow(R::FactorLiq, "Equilibrium3", 122208488).Mode(20),
//       EquationRow(R::PolNonVolatile, Unnamed{25}),
//       ...
//   };
//   constexpr RoleTable kTable{kRows};
//
// The table is checked where it is defined, at compile time: the rows are
// numbered by their place and an unnamed row states that place (its name is
// "QV_Eqn<ordinal>", so a row left out or moved before it stops the build
// instead of renaming it); a role stands once; call numbers are unique; and
// a table that has one role of a feature (entropies, the polymer path) has
// every role the walker needs for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "frame/Sites.h"
#include "models/flash/kit/Flash.h"

namespace qv {
namespace flash {

// ---- which options walk a row ---------------------------------------------------

// The options of one pass, tested once.
struct Now {
  Form form;
  bool equations, rigorous, local, procedure;
  bool polymer, murphree, damped, stability;
};
// NowOf gives what ReadNow reads, kept while the options keep their values.
Now NowOf(const Flash& f);
Now ReadNow(const Flash& f);

// The branch a row belongs to. Lead rows stand at the head of a table, each
// in a group of its own, and are always walked; Head rows under both
// equation forms, Equation and Smooth under one of them; Rigorous and Local
// by PROPMODE under the equation forms; Procedure under the other forms;
// Partner rows are walked by the row they belong with.
enum class Path : std::uint8_t { Lead, Head, Equation, Smooth, Rigorous, Local, Procedure, Partner };
// A condition on one option: any setting, the first or the second.
enum class Is : std::uint8_t { Any, Off, On };

// The four options a row may be conditioned on, a bit each in the order
// POLYMERPROP, EFFTYPE, PROPDAMPING, the stability check.
constexpr unsigned OptionBits(const Now& now) {
  return (now.polymer ? 1u : 0u) | (now.murphree ? 2u : 0u) | (now.damped ? 4u : 0u) | (now.stability ? 8u : 0u);
}

// When a row is walked: its path, then POLYMERPROP (On: the polymer path),
// EFFTYPE (On: Murphree), PROPDAMPING, the stability check, and for a flash
// call the form it belongs to (Form::None: any form). The four conditions
// are kept as the option bits they test and the values those must have, so
// that a walk tests each row with one comparison.
struct When {
  constexpr When(Path p, Is polymer = Is::Any, Is murphree = Is::Any, Is damped = Is::Any, Is stability = Is::Any,
                 Form f = Form::None)
      : path(p),
        form(f),
        tested(Bit(polymer, 1u) | Bit(murphree, 2u) | Bit(damped, 4u) | Bit(stability, 8u)),
        wanted((polymer == Is::On ? 1u : 0u) | (murphree == Is::On ? 2u : 0u) | (damped == Is::On ? 4u : 0u) |
               (stability == Is::On ? 8u : 0u)) {}
  Path path;
  Form form;
  unsigned char tested;  // OptionBits a condition tests
  unsigned char wanted;  // and the values it asks of them

 private:
  static constexpr unsigned char Bit(Is condition, unsigned bit) {
    return static_cast<unsigned char>(condition == Is::Any ? 0u : bit);
  }
};
constexpr bool PathWalks(Path path, const Now& now) {
  switch (path) {
    case Path::Lead:
      return true;
    case Path::Head:
      return now.equations;
    case Path::Equation:
      return now.form == Form::Equation;
    case Path::Smooth:
      return now.form == Form::Smooth;
    case Path::Rigorous:
      return now.rigorous;
    case Path::Local:
      return now.local;
    case Path::Procedure:
      return now.procedure;
    case Path::Partner:
      return false;
  }
  return false;
}
// The paths walked now, a bit each: a table walk tests most rows by that bit
// alone.
constexpr unsigned PathsWalked(const Now& now) {
  unsigned paths = 0;
  for (unsigned p = 0; p <= static_cast<unsigned>(Path::Partner); ++p)
    if (PathWalks(static_cast<Path>(p), now)) paths |= 1u << p;
  return paths;
}
// Whether a row is walked, given PathsWalked and OptionBits of the options
// now: the test a table's plans are laid out from.
inline bool Walks(const When& when, unsigned paths, unsigned options, Form form) {
  return ((paths >> static_cast<unsigned>(when.path)) & 1u) != 0 && (options & when.tested) == when.wanted &&
         (when.form == Form::None || when.form == form);
}
inline bool Walks(const When& when, const Now& now) { return Walks(when, PathsWalked(now), OptionBits(now), now.form); }

// The rows after the leading ones that a walk performs depend only on the
// form, PROPMODE and the four option bits: a table lays them out once for
// every such setting, a bit per row (plans, below), and a walk reads the
// bits of its own.
constexpr int kFormCount = static_cast<int>(Form::None) + 1;
constexpr int kSettings = kFormCount * 2 * 16;
// The setting of `now`: what NowOf gives for the same options.
constexpr int SettingOf(const Now& now) {
  return (static_cast<int>(now.form) * 2 + (now.rigorous ? 1 : 0)) * 16 + static_cast<int>(OptionBits(now));
}
constexpr Now NowOfSetting(int setting) {
  Now n{};
  n.form = static_cast<Form>(setting / 32);
  n.equations = IsEquationForm(n.form);
  n.rigorous = n.equations && (setting / 16) % 2 == 1;
  n.local = n.equations && !n.rigorous;
  n.procedure = !n.equations;
  n.polymer = (setting & 1) != 0;
  n.murphree = (setting & 2) != 0;
  n.damped = (setting & 4) != 0;
  n.stability = (setting & 8) != 0;
  return n;
}
// The position of the lowest bit set in x (x not 0): the compiler's count
// of trailing zeros (one instruction) where it has one, else a de Bruijn
// sequence, portable and without a loop over the bits.
constexpr std::uint64_t kDeBruijn = 0x03f79d71b4cb0a89ull;
// A byte a position: the table is one cache line, which every walk reads.
struct alignas(64) BitPositions {
  unsigned char at[64];
};
constexpr BitPositions MakeBitPositions() {
  BitPositions p{};
  for (int i = 0; i < 64; ++i) p.at[((std::uint64_t{1} << i) * kDeBruijn) >> 58] = static_cast<unsigned char>(i);
  return p;
}
constexpr BitPositions kBitPositions = MakeBitPositions();
inline int LowestBit(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(x);
#else
  return kBitPositions.at[((x & (~x + 1)) * kDeBruijn) >> 58];
#endif
}

// A row's When as the table lays out its plans.
struct RowTest {
  Path path;
  unsigned char tested;
  unsigned char wanted;
  Form form;
};

// ---- rows -----------------------------------------------------------------------

// What a role belongs to besides the plain flash; a role's features are a
// mask of these.
enum Feature : unsigned { kPlain = 0, kEntropy = 1, kPolymer = 2 };

// An unnamed row, named after the ordinal it states.
struct Unnamed {
  int ordinal;
};

template <class Role>
struct RoleRow {
  Role role;
  SiteRow site;

  constexpr RoleRow Mode(int m) const { return RoleRow{role, site.Mode(m)}; }
  constexpr RoleRow Fit() const { return RoleRow{role, site.Fit()}; }
};

// An explicit equation; a procedure call with its call number.
template <class Role>
constexpr RoleRow<Role> EquationRow(Role role, const char* name) {
  return RoleRow<Role>{role, SiteRow{0, name, false, 0, 0, 0}};
}
template <class Role>
constexpr RoleRow<Role> EquationRow(Role role, Unnamed u) {
  return RoleRow<Role>{role, SiteRow{u.ordinal, kUnnamed, false, 0, 0, 0}};
}
template <class Role>
constexpr RoleRow<Role> CallRow(Role role, const char* name, int callNumber) {
  return RoleRow<Role>{role, SiteRow{0, name, true, callNumber, 0, 0}};
}
template <class Role>
constexpr RoleRow<Role> CallRow(Role role, Unnamed u, int callNumber) {
  return RoleRow<Role>{role, SiteRow{u.ordinal, kUnnamed, true, callNumber, 0, 0}};
}

// Reached only while a table is checked in a constant expression: they stop
// the build. A table built at run time keeps its problem, and the walker
// refuses it.
void FlashTableRoleRepeats();
void FlashTableLacksRole();
void FlashTableUnnamedRowMoved();

enum class TableProblem { kSound, kRoleRepeats, kLacksRole, kUnnamedRowMoved };

// A model's table as the walker takes it. Role enums end in kCount, and the
// kit gives each role its features with `constexpr unsigned FeaturesOf(Role)`
// and the options that walk it with `constexpr When WhenOf(Role)`.
template <class Role>
struct RoleList {
  const SiteList& sites;
  const Site* at;  // the site of each row, in list order
  const Role* roles;
  const RowTest* tests;
  // Per setting (SettingOf), `words` words of a bit per row (bit k of word
  // i: the row of ordinal 64·i + k + 1), set for the rows after the leading
  // ones that the setting walks.
  const std::uint64_t* plans;
  int words;
  unsigned features;
  TableProblem problem;

  int Count() const { return sites.Count(); }
  Role RoleAt(int ordinal) const { return roles[ordinal - 1]; }
  bool Has(unsigned feature) const { return (features & feature) == feature; }
  // The site of a role, or a site without a row where the table has none.
  Site Of(Role role) const {
    for (int k = 1; k <= Count(); ++k)
      if (roles[k - 1] == role) return Site(sites, k);
    return Site(sites, 0);
  }
};

// What is wrong with `count` rows, if anything: an unnamed row not at the
// ordinal it states (or a named row stating one), a role standing twice, a
// role missing that the table's features need.
template <class Role>
constexpr TableProblem CheckRoleRows(const RoleRow<Role>* rows, std::size_t count) {
  unsigned features = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const SiteRow& s = rows[i].site;
    if (s.name == kUnnamed ? s.ordinal != static_cast<int>(i + 1) : s.ordinal != 0)
      return TableProblem::kUnnamedRowMoved;
    for (std::size_t j = 0; j < i; ++j)
      if (rows[j].role == rows[i].role) return TableProblem::kRoleRepeats;
    features |= FeaturesOf(rows[i].role);
  }
  for (int r = 0; r < static_cast<int>(Role::kCount); ++r) {
    const Role role = static_cast<Role>(r);
    if ((FeaturesOf(role) & ~features) != 0) continue;
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) found = found || rows[i].role == role;
    if (!found) return TableProblem::kLacksRole;
  }
  return TableProblem::kSound;
}

template <class Role, std::size_t N>
class RoleTable {
 public:
  constexpr RoleTable(const RoleRow<Role> (&rows)[N])  // NOLINT: a table is made from its rows
      : rows_(Numbered(rows)),
        roles_(RolesOf(rows)),
        tests_(TestsOf(rows)),
        plans_(PlansOf(tests_)),
        list_(rows_.r),
        sites_(SitesOf(list_, rows_, std::make_index_sequence<N>())),
        features_(FeaturesOfTable(rows)),
        problem_(Check(rows)) {
    switch (problem_) {
      case TableProblem::kSound:
        break;
      case TableProblem::kRoleRepeats:
        FlashTableRoleRepeats();
        break;
      case TableProblem::kLacksRole:
        FlashTableLacksRole();
        break;
      case TableProblem::kUnnamedRowMoved:
        FlashTableUnnamedRowMoved();
        break;
    }
  }

  // Its rows' sites point at its own site list: a copy would point at this one.
  RoleTable(const RoleTable&) = delete;
  RoleTable& operator=(const RoleTable&) = delete;

  constexpr const SiteList& Sites() const { return list_; }
  operator RoleList<Role>() const {  // NOLINT: a table is the list the walker takes
    return RoleList<Role>{list_, sites_.s, roles_.r, tests_.r, plans_.w[0], kWords, features_, problem_};
  }

  static constexpr TableProblem Check(const RoleRow<Role> (&rows)[N]) { return CheckRoleRows(rows, N); }

 private:
  struct Rows {
    SiteRow r[N];
  };
  struct Roles {
    Role r[N];
  };
  static constexpr Rows Numbered(const RoleRow<Role> (&rows)[N]) {
    Rows out{};
    for (std::size_t i = 0; i < N; ++i) {
      out.r[i] = rows[i].site;
      out.r[i].ordinal = static_cast<int>(i + 1);
    }
    return out;
  }
  static constexpr Roles RolesOf(const RoleRow<Role> (&rows)[N]) {
    Roles out{};
    for (std::size_t i = 0; i < N; ++i) out.r[i] = rows[i].role;
    return out;
  }
  struct Tests {
    RowTest r[N];
  };
  static constexpr Tests TestsOf(const RoleRow<Role> (&rows)[N]) {
    Tests out{};
    for (std::size_t i = 0; i < N; ++i) {
      const When when = WhenOf(rows[i].role);
      out.r[i] = RowTest{when.path, when.tested, when.wanted, when.form};
    }
    return out;
  }
  static constexpr int kWords = static_cast<int>((N + 63) / 64);
  struct Plans {
    std::uint64_t w[kSettings][kWords];
  };
  static constexpr Plans PlansOf(const Tests& tests) {
    Plans out{};
    std::size_t first = 0;
    while (first < N && tests.r[first].path == Path::Lead) ++first;
    for (int setting = 0; setting < kSettings; ++setting) {
      const Now now = NowOfSetting(setting);
      const unsigned paths = PathsWalked(now), options = OptionBits(now);
      for (std::size_t i = first; i < N; ++i) {
        const RowTest& t = tests.r[i];
        if (((paths >> static_cast<unsigned>(t.path)) & 1u) != 0 && (options & t.tested) == t.wanted &&
            (t.form == Form::None || t.form == now.form))
          out.w[setting][i / 64] |= std::uint64_t{1} << (i % 64);
      }
    }
    return out;
  }
  // Each row's site, made once: a walk hands a row's site to its role
  // rather than building one at every row and pass.
  struct RowSites {
    Site s[N];
  };
  template <std::size_t... I>
  static constexpr RowSites SitesOf(const SiteList& list, const Rows& rows, std::index_sequence<I...>) {
    return RowSites{{Site(list, rows.r[I])...}};
  }
  static constexpr unsigned FeaturesOfTable(const RoleRow<Role> (&rows)[N]) {
    unsigned features = 0;
    for (std::size_t i = 0; i < N; ++i) features |= FeaturesOf(rows[i].role);
    return features;
  }

  Rows rows_;
  Roles roles_;
  Tests tests_;
  Plans plans_;
  SiteList list_;
  RowSites sites_;
  unsigned features_;
  TableProblem problem_;
};

// The terms a kit's table of conditions is written in.
namespace when {
constexpr unsigned E = kEntropy, P = kPolymer, EP = kEntropy | kPolymer;
constexpr Is Off = Is::Off, On = Is::On, Any = Is::Any;
constexpr When kLead{Path::Lead}, kHead{Path::Head}, kEquation{Path::Equation}, kSmooth{Path::Smooth},
    kPartner{Path::Partner};
constexpr When Rig(Is polymer = Any, Is murphree = Any, Is damped = Any, Is stability = Any) {
  return When{Path::Rigorous, polymer, murphree, damped, stability};
}
constexpr When Loc(Is murphree = Any, Is damped = Any) { return When{Path::Local, Any, murphree, damped}; }
constexpr When Proc(Is polymer = Any, Form form = Form::None) {
  return When{Path::Procedure, polymer, Any, Any, Any, form};
}
}  // namespace when

// A role's condition, in a kit's table indexed by role.
template <class Role>
struct RoleWhen {
  Role role;
  When when;
  unsigned features = kPlain;
};
// Whether a kit's table lists every role once, in the order of the enum.
template <class Role, std::size_t N>
constexpr bool InRoleOrder(const RoleWhen<Role> (&table)[N]) {
  if (N != static_cast<std::size_t>(Role::kCount)) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].role) != i) return false;
  return true;
}

// Walks a model's list: the Lead rows at its head each in a group of its own
// from firstGroup on, then, in the group after them, `ready` (the checks the
// branch needs before any of its rows) and every other row the options
// select, in table order. perform(role, site) states a row.
template <class Role, class Ready, class Perform>
void WalkTable(Walker& w, const RoleList<Role>& list, const Now& now, int firstGroup, Ready&& ready,
               Perform&& perform) {
  const int n = list.Count();
  int k = 1;
  for (; k <= n && list.tests[k - 1].path == Path::Lead; ++k)
    w.Group(firstGroup + k - 1, [&] { perform(list.RoleAt(k), list.at[k - 1]); });
  w.Group(firstGroup + k - 1, [&] {
    if (!ready()) return;
    const std::uint64_t* plan = list.plans + SettingOf(now) * list.words;
    for (int i = 0; i < list.words; ++i)
      for (std::uint64_t bits = plan[i]; bits != 0; bits &= bits - 1) {
        const int j = 64 * i + LowestBit(bits);
        perform(list.roles[j], list.at[j]);
      }
  });
}

// A row whose role is one procedure call (`oneCall`) goes through the
// walker's OneCall, which evaluates the call's object in an evaluation
// without running `perform`; any other row runs `perform`.
template <class Perform>
QV_HOT_INLINE void PerformRow(Walker& w, bool oneCall, const Site& site, Perform&& perform) {
  if (!oneCall) return perform();
  if (w.OneCall(site)) return;
  perform();
  w.OneCallDone(site);
}

// What every formulation checks before the rows after its leading ones: a
// component list with members and, where the polymer vaporization rows are
// walked, NONCONDENSIBLES and NONVOLATILES of components and apart; a
// FLASHBASIS that names no flash call is said, not refused.
bool FlashIsReady(Walker& w, const Flash& f, const Now& now, const QV_Containable& model, const char* containerId);

// A feed Z the case fixes whole sums to 1 within rounding: every
// formulation's last check before its rows, so that what is wrong with the
// model's list or options is named before what is wrong with its values.
bool FeedSumsToOne(Walker& w, const Flash& f, const QV_Containable& model, const char* containerId);

// A table built at run time that failed its checks: refuses it by name.
bool RefuseTable(Walker& w, TableProblem problem, const QV_Containable& model, const char* containerId);
inline bool TableIsSound(Walker& w, TableProblem problem, const QV_Containable& model, const char* containerId) {
  return problem == TableProblem::kSound || RefuseTable(w, problem, model, containerId);
}

}  // namespace flash
}  // namespace qv
