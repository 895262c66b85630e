#include "AdviceTrial.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "BoundAdvice.h"
#include "qvhost/DataRange.h"

namespace qvhost {

namespace {

// The system as the stop left it, given back whatever the trials did:
// its values, the bounds they widened, and the models' and the host's
// messages (a trial's lines are not the case's).
class Kept {
 public:
  explicit Kept(System& system)
      : system_(system),
        values_(system.Values()),
        lines_(system.Sink().LineCount()),
        messages_(system.Sink().MessageCount()),
        hostMessages_(QV_Host::Instance().MessageCount()) {}
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() {
    for (auto& [side, bound] : bounds_) Property(side) = bound;
    system_.SetValues(values_);
    system_.Sink().Rewind(lines_, messages_);
    QV_Host::Instance().DropMessagesFrom(hostMessages_);
  }

  // The advised bounds in place of the stop's, as a case's "bounds" gives
  // them, over the others as the stop had them.
  void Apply(const std::vector<AdvisedBound>& advice) {
    for (auto& [side, bound] : bounds_) Property(side) = bound;
    for (const AdvisedBound& a : advice) {
      const Side side{a.column, a.lower};
      QV_VarParamProp& property = Property(side);
      bounds_.emplace(side, property);
      JTValue number;
      number.SetReal(a.value);
      property.AssignUser(number);
    }
  }

 private:
  using Side = std::pair<int, bool>;
  QV_VarParamProp& Property(const Side& side) {
    QV_VarParam& variable = system_.Unknown(side.first);
    return side.second ? variable.LOWER() : variable.UPPER();
  }

  System& system_;
  const std::vector<double> values_;
  const int lines_, messages_, hostMessages_;
  std::map<Side, QV_VarParamProp> bounds_;
};

bool SameSide(const AdvisedBound& a, const AdvisedBound& b) { return a.column == b.column && a.lower == b.lower; }

// The stop's first clause, for what a trial ended in.
std::string FirstClause(const NewtonResult& r) {
  std::string text = std::string("\"") + StopName(r.stop) + "\"";
  const std::string first = r.message.substr(0, r.message.find("; "));
  return first.empty() ? text : text + ": " + first;
}

// Stops that a narrower bound of the case's own may cause, where no advice
// names it: a stall, the iterations spent, a point its bounds leave loose.
bool OwnBoundsMayHold(Stop stop) {
  return stop == Stop::kIterations || stop == Stop::kStalled || stop == Stop::kUndetermined;
}

// The trial over the case's own narrower bounds (`own`, as the stop had
// them): widened to their types' with the entry, and where that converges,
// only those the answer lies past, each past the answer as a stop widens
// one, tried in turn. `entry` gets the bounds that converged; false where
// none did.
bool TryOwnBounds(System& system, const std::vector<AdvisedBound>& own, const std::function<NewtonResult()>& solve,
                  Kept& kept, std::vector<AdvisedBound>& entry, NewtonResult& last) {
  const std::size_t given = entry.size();
  std::vector<AdvisedBound> all = entry;
  for (const AdvisedBound& b : own)
    if (std::none_of(entry.begin(), entry.end(), [&](const AdvisedBound& a) { return SameSide(a, b); }))
      all.push_back(b);
  if (all.size() == given) return false;
  kept.Apply(all);
  last = solve();
  if (!last.converged) return false;
  const std::vector<double> answer = system.Values();
  const std::vector<DataReach> data = UnknownsDataReach(system);
  std::vector<AdvisedBound> needed(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(given));
  for (std::size_t k = given; k < all.size(); ++k) {
    AdvisedBound a = all[k];
    const std::size_t j = static_cast<std::size_t>(a.column);
    if (!(a.lower ? answer[j] < a.bound : answer[j] > a.bound)) continue;
    double wider = a.value;
    if (WidenPast(system.Unknown(a.column), a.lower, a.bound, answer[j], &data[j], &wider))
      a.value = a.lower ? std::max(wider, a.value) : std::min(wider, a.value);
    needed.push_back(a);
  }
  entry = all;
  // Where the answer lies past none of them, the path to it crosses them,
  // and all of them are advised.
  if (needed.size() == given) return true;
  kept.Apply(needed);
  NewtonResult narrower = solve();
  if (narrower.converged) {
    entry = needed;
    last = narrower;
  }
  return true;
}

}  // namespace

void TryAdvice(System& system, const std::function<NewtonResult()>& solve, NewtonResult& result) {
  if (result.converged) return;
  const std::vector<AdvisedBound> own =
      OwnBoundsMayHold(result.stop) ? CaseNarrowedBounds(system) : std::vector<AdvisedBound>();
  if (result.advice.empty() && own.empty()) return;
  std::vector<AdvisedBound> entry = result.advice;
  NewtonResult last;
  bool converged = false;
  {
    Kept kept(system);
    if (!entry.empty()) {
      kept.Apply(entry);
      last = solve();
      converged = last.converged;
    }
    if (!converged) converged = TryOwnBounds(system, own, solve, kept, entry, last);
  }
  if (entry.empty()) return;
  const bool ownLead =
      converged && std::any_of(entry.begin(), entry.end(), [](const AdvisedBound& a) { return a.caseBound; });
  const std::string tried =
      converged ? " (tried from this solve's start: with them the solve converges)"
                : " (tried from this solve's start: with them the solve stops too, " + FirstClause(last) + ")";
  const std::string sentence = WidenedSentence(entry) + tried;
  std::string& message = result.message;
  const std::size_t at = result.adviceSentence.empty() ? std::string::npos : message.find(result.adviceSentence);
  if (ownLead) {
    // The case's own bounds hold the answer out: the stop leads with them.
    if (at != std::string::npos) message.erase(at >= 2 ? at - 2 : at, result.adviceSentence.size() + (at >= 2 ? 2 : 0));
    message =
        "the case's own bounds (\"bounds\") hold the answer out: " + sentence + (message.empty() ? "" : "; " + message);
  } else if (at != std::string::npos) {
    message.replace(at, result.adviceSentence.size(), sentence);
  } else {
    message += (message.empty() ? "" : "; ") + sentence;
  }
  result.advice = entry;
  result.adviceSentence = sentence;
  result.adviceTried = converged ? AdviceTried::kConverged : AdviceTried::kStopped;
}

void LeadWithTriedAdvice(NewtonResult& stop, const NewtonResult& earlier, const std::string& earlierName) {
  if (stop.converged || earlier.converged || earlier.adviceTried != AdviceTried::kConverged ||
      stop.adviceTried == AdviceTried::kConverged)
    return;
  const bool own =
      std::any_of(earlier.advice.begin(), earlier.advice.end(), [](const AdvisedBound& a) { return a.caseBound; });
  // Its trial ran from its own start, not this solve's.
  std::string sentence = earlier.adviceSentence;
  const std::string from = "tried from this solve's start";
  const std::size_t at = sentence.find(from);
  if (at != std::string::npos) sentence.replace(at, from.size(), "tried from its start");
  stop.message = earlierName + ", whose answer would have started this solve, stopped on " +
                 (own ? "the case's own bounds (\"bounds\")" : "bounds") + " that hold the answer out: " + sentence +
                 (stop.message.empty() ? "" : "; " + stop.message);
  stop.advice = earlier.advice;
  stop.adviceSentence = sentence;
  stop.adviceTried = earlier.adviceTried;
}

}  // namespace qvhost
