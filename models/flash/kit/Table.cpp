#include "models/flash/kit/Table.h"

#include <cstdint>

#include "models/common/Composition.h"
#include "models/common/Messages.h"

namespace qv {
namespace flash {

void FlashTableRoleRepeats() {}
void FlashTableLacksRole() {}
void FlashTableUnnamedRowMoved() {}

Now ReadNow(const Flash& f) {
  Now n{};
  n.form = FormOf(f.options.flashbasis);
  n.equations = IsEquationForm(n.form);
  n.rigorous = n.equations && props::IsRigorous(f.options.propmode);
  n.local = n.equations && !n.rigorous;
  n.procedure = !n.equations;
  n.polymer = f.Polymer();
  n.murphree = f.Murphree();
  n.damped = f.Damping() != 0;
  n.stability = f.StabilityCheck();
  return n;
}

namespace {
namespace kit_table {

// The options a pass reads are texts a pointer or two away from their
// parameters, compared with literals; their values' stamps lie in the
// parameters, change with every write and never repeat. So what they gave
// is kept per thread against their addresses and stamps, and a pass that
// finds them all unchanged reads the outcome instead of the texts.
constexpr int kOptionCount = 6;
struct KeptNow {
  const QV_VarParam* options[kOptionCount];
  unsigned long long stamps[kOptionCount];
  Now now;
};
constexpr unsigned kKeptBits = 3;  // 8 models evaluated in turn, by address
constexpr unsigned kKeptNows = 1u << kKeptBits;

}  // namespace kit_table
}  // namespace

Now NowOf(const Flash& f) {
  using namespace kit_table;
  const QV_VarParam* const options[kOptionCount] = {&f.options.flashbasis,  &f.options.propmode,   &f.options.effType,
                                                    &f.options.propdamping, f.options.polymerprop, f.stabilityCheck};
  unsigned long long stamps[kOptionCount];
  for (int i = 0; i < kOptionCount; ++i) stamps[i] = options[i] != nullptr ? options[i]->Value().ContentStamp() : 0;
  thread_local KeptNow kept[kKeptNows] = {};
  // Models lie a multiple of a line apart: the address is mixed, not masked.
  const std::uint64_t slot =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(options[0])) * 0x9e3779b97f4a7c15ull >>
      (64 - kKeptBits);
  // The thread's table is found once: each mention of it would ask for it.
  KeptNow* const table = kept;
  KeptNow& k = table[slot];
  // Every option compared, without a branch per option.
  std::uint64_t differs = 0;
  for (int i = 0; i < kOptionCount; ++i)
    differs |= (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(k.options[i])) ^
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(options[i]))) |
               (k.stamps[i] ^ stamps[i]);
  if (differs == 0 && k.options[0] != nullptr) return k.now;
  const Now now = ReadNow(f);
  for (int i = 0; i < kOptionCount; ++i) {
    k.options[i] = options[i];
    k.stamps[i] = stamps[i];
  }
  k.now = now;
  return now;
}

namespace {
namespace kit_table {

// X = 0 over NONCONDENSIBLES and Y = 0 over NONVOLATILES: a component in both
// would be in no phase, and its balance could not hold.
bool SetsAreApart(Walker& w, const Flash& f, const QV_Containable& model, const char* containerId) {
  QV_StrSetValue both(f.noncondensibles->fv());
  both *= f.nonvolatiles->fv();
  if (both.SetSize() == 0) return true;
  w.Fail(kFaultResult,
         "%s: \"%s\" is in both NONCONDENSIBLES and NONVOLATILES; a component can be in one of them at most "
         "(it would be held out of the liquid and out of the vapour)",
         props::Label(model, containerId).text, both.String(0));
  return false;
}

}  // namespace kit_table
}  // namespace

bool FlashIsReady(Walker& w, const Flash& f, const Now& now, const QV_Containable& model, const char* containerId) {
  using namespace kit_table;
  if (f.Components().SetSize() == 0) {
    w.Fail(kFaultResult, "%s: its component list is empty; a flash needs at least one component",
           props::Label(model, containerId).text);
    return false;
  }
  if (now.rigorous && now.polymer && !now.murphree &&
      (!MembersAreComponents(w, f, *f.noncondensibles, "NONCONDENSIBLES", model, containerId) ||
       !MembersAreComponents(w, f, *f.nonvolatiles, "NONVOLATILES", model, containerId) ||
       !SetsAreApart(w, f, model, containerId)))
    return false;
  if (now.form == Form::None) ReportNoFlashCall(w, f, model, containerId);
  return true;
}

bool FeedSumsToOne(Walker& w, const Flash& f, const QV_Containable& model, const char* containerId) {
  return props::FixedCompositionSumsToOne(w, f.Components(), f.Z, model, containerId);
}

bool RefuseTable(Walker& w, TableProblem problem, const QV_Containable& model, const char* containerId) {
  const char* what = nullptr;
  switch (problem) {
    case TableProblem::kSound:
      return true;
    case TableProblem::kRoleRepeats:
      what = "a role stands twice";
      break;
    case TableProblem::kLacksRole:
      what = "a role its formulation needs is missing";
      break;
    case TableProblem::kUnnamedRowMoved:
      what = "an unnamed row is not at the ordinal it states";
      break;
  }
  w.Fail(kFaultResult, "%s: its list of equations is faulty: %s", props::Label(model, containerId).text, what);
  return false;
}

}  // namespace flash
}  // namespace qv
