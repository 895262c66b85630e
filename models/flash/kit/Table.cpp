#include "models/flash/kit/Table.h"

#include "models/common/Messages.h"

namespace qv {
namespace flash {

void FlashTableRoleRepeats() {}
void FlashTableLacksRole() {}
void FlashTableUnnamedRowMoved() {}

Now NowOf(const Flash& f) {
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

bool TableIsSound(Walker& w, TableProblem problem, const QV_Containable& model, const char* containerId) {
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
