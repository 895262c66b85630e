// The catalogue of what qvhost says (Statements.h): each kind of the list
// with its check, which each kind must define (StatementChecks.cpp).
#include <stdexcept>

#include "qvhost/Statements.h"

namespace qvhost {

// A kind listed without its Check function fails at link, since the table below takes its address.
#define QVHOST_STATEMENT_CHECK(kind, level, state) std::string Check##kind(const Statement&, StatementState&);
QVHOST_STATEMENT_KINDS(QVHOST_STATEMENT_CHECK)
#undef QVHOST_STATEMENT_CHECK

const std::vector<StatementKindInfo>& StatementCatalogue() {
  // Built at the first call and kept, so references into it stay valid. A kind Refused gives
  // kRefused, "Refused" and &CheckRefused.
  static const std::vector<StatementKindInfo> kinds = {
#define QVHOST_STATEMENT_ROW(kind, level, state) \
  {StatementKind::k##kind, #kind, StatementLevel::level, state, &Check##kind},
      QVHOST_STATEMENT_KINDS(QVHOST_STATEMENT_ROW)
#undef QVHOST_STATEMENT_ROW
  };
  return kinds;
}

const StatementKindInfo& KindInfo(StatementKind kind) {
  for (const StatementKindInfo& info : StatementCatalogue())
    if (info.kind == kind) return info;
  throw std::logic_error("a statement kind outside the catalogue");
}

const char* TriedName(Tried tried) {
  switch (tried) {
    case Tried::kConverged:
      return "converged";
    case Tried::kStopped:
      return "stopped too";
    case Tried::kStructural:
      return "structurally possible";
    case Tried::kNotTried:
      break;
  }
  return "not tried";
}

// Returns the first complaint found; the rules shared by all kinds run before the kind's own
// check.
std::string CheckStatement(const Statement& statement, StatementState& state) {
  if (statement.text.empty()) return "nothing said";
  const StatementKindInfo& info = KindInfo(statement.kind);
  const bool patched = info.level == StatementLevel::kAdvice || info.level == StatementLevel::kName;
  // Equal means a mismatch: both true is advice lacking its patch, both false a patch on a
  // statement of another level.
  if (patched == statement.patch.is_null())
    return patched ? "advice with no patch to the case" : "a patch beside no advice";
  // Past this line only kRefused and kNearName can reach their check with a null system.
  if (state.system == nullptr && info.kind != StatementKind::kRefused && info.kind != StatementKind::kNearName)
    return "said of a case that has no system";
  return info.check(statement, state);
}

}  // namespace qvhost
