// Start values that follow from others (qvhost/BlockStart.h).
#include "qvhost/BlockStart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvexp/Host.h"
#include "qvhost/SolverParts.h"

namespace qvhost {

namespace {

bool Is(const char* text, const char* name) { return text != nullptr && std::strcmp(text, name) == 0; }

// Evaluations of one stage's equations: a step, or a halving of it.
const int kEvaluations = 60;
// A step this small against the unknown's value is rounding: the equation
// holds. Against its type's typical size, a rate constant of 5e-16 ended
// as the rounding of the first step from its default of 1.
const double kSettled = 1e-13;

// The blocks of the matched graph in order, each after those it uses
// (Tarjan's algorithm, without recursion). `uses[j]`: the unknowns the
// equation matched to unknown j uses besides j. `block[j]` gets j's
// block; returns the blocks' sizes in that order.
std::vector<int> Blocks(const std::vector<std::vector<int>>& uses, std::vector<int>* block) {
  const int n = static_cast<int>(uses.size());
  std::vector<int> index(static_cast<std::size_t>(n), -1), low(static_cast<std::size_t>(n), 0);
  std::vector<char> onStack(static_cast<std::size_t>(n), 0);
  std::vector<int> stack, sizes;
  block->assign(static_cast<std::size_t>(n), -1);
  int next = 0;
  struct Frame {
    int v;
    std::size_t edge;
  };
  for (int root = 0; root < n; ++root) {
    if (index[static_cast<std::size_t>(root)] >= 0) continue;
    std::vector<Frame> frames = {{root, 0}};
    index[static_cast<std::size_t>(root)] = low[static_cast<std::size_t>(root)] = next++;
    stack.push_back(root);
    onStack[static_cast<std::size_t>(root)] = 1;
    while (!frames.empty()) {
      Frame& f = frames.back();
      const std::size_t v = static_cast<std::size_t>(f.v);
      if (f.edge < uses[v].size()) {
        const int w = uses[v][f.edge++];
        const std::size_t u = static_cast<std::size_t>(w);
        if (index[u] < 0) {
          index[u] = low[u] = next++;
          stack.push_back(w);
          onStack[u] = 1;
          frames.push_back({w, 0});
        } else if (onStack[u]) {
          low[v] = std::min(low[v], index[u]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        int size = 0;
        int w = -1;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[static_cast<std::size_t>(w)] = 0;
          (*block)[static_cast<std::size_t>(w)] = static_cast<int>(sizes.size());
          ++size;
        } while (w != f.v);
        sizes.push_back(size);
      }
      const int done = f.v;
      frames.pop_back();
      if (!frames.empty()) {
        const std::size_t parent = static_cast<std::size_t>(frames.back().v);
        low[parent] = std::min(low[parent], low[static_cast<std::size_t>(done)]);
      }
    }
  }
  return sizes;
}

// A block: its unknowns, each with its equation.
struct Block {
  std::vector<int> columns, rows;
};

// The blocks of the equations `rows` matched to the unknowns `columns`
// (the others taken as given), in order, each after those it uses.
// `complete` gets whether every unknown was matched; one left unmatched
// (more unknowns than equations) is left out.
std::vector<Block> Ordered(const std::vector<std::vector<int>>& columnsOfRow, const std::vector<int>& rows,
                           const std::vector<int>& columns, bool* complete) {
  std::vector<int> local(columnsOfRow.size(), -1);
  for (std::size_t c = 0; c < columns.size(); ++c) local[static_cast<std::size_t>(columns[c])] = static_cast<int>(c);
  std::vector<std::vector<int>> sub(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int j : columnsOfRow[static_cast<std::size_t>(rows[r])])
      if (local[static_cast<std::size_t>(j)] >= 0) sub[r].push_back(local[static_cast<std::size_t>(j)]);
  const std::vector<int> rowOf = MatchColumns(sub, static_cast<int>(columns.size()));
  *complete = true;
  std::vector<std::vector<int>> uses(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (rowOf[c] < 0) {
      *complete = false;
      continue;
    }
    for (int k : sub[static_cast<std::size_t>(rowOf[c])])
      if (k != static_cast<int>(c) && rowOf[static_cast<std::size_t>(k)] >= 0) uses[c].push_back(k);
  }
  std::vector<int> blockOf;
  const std::vector<int> sizes = Blocks(uses, &blockOf);
  std::vector<Block> blocks(sizes.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (rowOf[c] < 0) continue;
    Block& b = blocks[static_cast<std::size_t>(blockOf[c])];
    b.columns.push_back(columns[c]);
    b.rows.push_back(rows[static_cast<std::size_t>(rowOf[c])]);
  }
  blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.columns.empty(); }),
               blocks.end());
  return blocks;
}

// The evaluations the start makes are not the case's: their messages go.
class MessagesKept {
 public:
  explicit MessagesKept(System& system)
      : system_(system),
        lines_(system.Sink().LineCount()),
        messages_(system.Sink().MessageCount()),
        hostMessages_(QV_Host::Instance().MessageCount()) {}
  MessagesKept(const MessagesKept&) = delete;
  MessagesKept& operator=(const MessagesKept&) = delete;
  ~MessagesKept() {
    system_.Sink().Rewind(lines_, messages_);
    QV_Host::Instance().DropMessagesFrom(hostMessages_);
  }

 private:
  System& system_;
  const int lines_, messages_, hostMessages_;
};

// One equation solved for one unknown: the pair, the Jacobian's entries
// of the pair, and where its Newton's method stands.
struct Single {
  int column = 0, row = 0;
  std::vector<std::size_t> entries;
  double x = 0, residual = 0, step = 0;
  bool settled = false, moved = false;
};

// The system's pattern and bounds, and the values as the start has them.
struct Start {
  System& system;
  std::vector<std::vector<int>> columnsOfRow;
  std::vector<std::vector<std::size_t>> entriesOfRow;
  // What each equation is written for: its first variable (an equation
  // states what it gives minus what gives it, a procedure's output comes
  // first); -1 where that is fixed (a value the case gives: a rate it
  // fixes).
  std::vector<int> gives;
  std::vector<double> lower, upper;
  std::vector<double> x;

  Single Make(int column, int row) const {
    Single s;
    s.column = column, s.row = row;
    for (std::size_t k : entriesOfRow[static_cast<std::size_t>(row)])
      if (system.Cols()[k] == column) s.entries.push_back(k);
    return s;
  }

  // Newton's method on each equation of one stage at once (they use none
  // of each other's unknowns): a step that does not lower its residual is
  // halved, up to the evaluations allowed.
  void Solve(std::vector<Single>& stage) {
    std::vector<double> f = system.Residuals(), jacobian = system.JacobianValues();
    auto newtonStep = [&](Single& s) {
      double d = 0;
      for (std::size_t k : s.entries) d += jacobian[k];
      const std::size_t j = static_cast<std::size_t>(s.column);
      s.step = s.residual == 0 || !(std::fabs(d) > 0) || !std::isfinite(d) ? 0.0 : -s.residual / d;
      // Within the bounds: a step past one ends on it.
      s.step = std::min(upper[j], std::max(lower[j], s.x + s.step)) - s.x;
      s.settled = !(std::fabs(s.step) > kSettled * std::fabs(s.x));
    };
    for (Single& s : stage) {
      s.x = x[static_cast<std::size_t>(s.column)];
      s.residual = f[static_cast<std::size_t>(s.row)];
      newtonStep(s);
    }
    for (int evaluation = 0; evaluation < kEvaluations; ++evaluation) {
      std::vector<double> trial = x;
      bool any = false;
      for (const Single& s : stage)
        if (!s.settled) {
          trial[static_cast<std::size_t>(s.column)] = s.x + s.step;
          any = true;
        }
      if (!any) break;
      system.SetValues(trial);
      bool evaluated = true;
      try {
        f = system.Residuals();
      } catch (const HostError&) {
        evaluated = false;
      }
      bool moved = false;
      for (Single& s : stage) {
        s.moved = false;
        if (s.settled) continue;
        const double r = evaluated ? f[static_cast<std::size_t>(s.row)] : std::nan("");
        if (std::fabs(r) < std::fabs(s.residual)) {
          s.x += s.step;
          s.residual = r;
          x[static_cast<std::size_t>(s.column)] = s.x;
          s.moved = moved = true;
        } else {
          s.step /= 2;
          s.settled = !(std::fabs(s.step) > kSettled * std::fabs(s.x));
        }
      }
      system.SetValues(x);
      if (!moved) continue;
      jacobian = system.JacobianValues();
      for (Single& s : stage)
        if (s.moved) newtonStep(s);
    }
    system.SetValues(x);
  }
};

// Which unknowns are temperatures or pressures, which are given (the
// case's starts, the fits' identifiers), and how deep in the model tree
// each lies (the dots of its path).
struct Parts {
  const std::vector<char>& state;
  const std::vector<char>& given;
  const std::vector<int>& depth;
};

// A block solved in stages. One unknown alone: its equation. Several with
// given ones (the case's starts): from those, each stage the equations that
// hold one unknown not yet given, which they give in turn: the values the
// case's start implies. Several with none given: its temperature or
// pressure nearest the top of the model (a reactor's T before the
// equilibrium temperature it gives) at its start, and the rest matched to
// its equations, ordered and taken apart again. A block with neither keeps
// its starts. Matched to its equations, the rest of a block with its T
// given ran the other way from the case's start: from the rate the case
// fixes back through the reverse rate constant to an equilibrium
// temperature of 784 C, 0.5 K off the answer.
void TakeApart(Start& start, const Block& block, const Parts& parts, std::vector<std::string>* moved,
               std::vector<std::string>* taken) {
  auto solve = [&](std::vector<Single>& stage) {
    const std::vector<double> before = start.x;
    start.Solve(stage);
    for (const Single& s : stage)
      if (start.x[static_cast<std::size_t>(s.column)] != before[static_cast<std::size_t>(s.column)])
        moved->push_back(start.system.UnknownName(s.column));
  };
  if (block.columns.size() == 1) {
    if (parts.given[static_cast<std::size_t>(block.columns[0])]) return;
    std::vector<Single> one = {start.Make(block.columns[0], block.rows[0])};
    solve(one);
    return;
  }
  std::set<int> open;
  for (int j : block.columns)
    if (!parts.given[static_cast<std::size_t>(j)]) open.insert(j);
  if (open.size() == block.columns.size()) {
    int pick = -1;
    for (int j : block.columns)
      if (parts.state[static_cast<std::size_t>(j)] &&
          (pick < 0 || parts.depth[static_cast<std::size_t>(j)] < parts.depth[static_cast<std::size_t>(pick)]))
        pick = j;
    if (pick < 0) return;
    open.erase(pick);
    taken->push_back(start.system.UnknownName(pick));
    bool complete = false;
    for (const Block& inner :
         Ordered(start.columnsOfRow, block.rows, std::vector<int>(open.begin(), open.end()), &complete))
      TakeApart(start, inner, parts, moved, taken);
    return;
  }
  std::vector<char> used(block.rows.size(), 0);
  while (!open.empty()) {
    std::vector<Single> stage;
    std::set<int> busy;
    // The equations that give what they are written for first; another
    // only where none does.
    for (int pass = 0; pass < 2 && stage.empty(); ++pass)
      for (std::size_t r = 0; r < block.rows.size(); ++r) {
        const std::size_t row = static_cast<std::size_t>(block.rows[r]);
        if (used[r]) continue;
        int only = -1, count = 0;
        for (int k : start.columnsOfRow[row])
          if (open.count(k)) only = k, ++count;
        if (count != 1 || busy.count(only) || (pass == 0 && start.gives[row] != only)) continue;
        busy.insert(only);
        used[r] = 1;
        stage.push_back(start.Make(only, block.rows[r]));
      }
    if (stage.empty()) return;
    solve(stage);
    for (const Single& s : stage) open.erase(s.column);
  }
}

}  // namespace

std::vector<std::string> StartFollowingUnknowns(System& system, const std::set<std::string>& kept,
                                                std::vector<std::string>* taken) {
  const int n = system.Unknowns();
  if (n == 0 || system.Equations() != n) return {};
  // Which unknowns are temperatures or pressures: where none is, nothing
  // to do (a case of many reactions at a fixed T is spared the ordering).
  std::vector<char> state(static_cast<std::size_t>(n), 0);
  bool any = false;
  for (int j = 0; j < n; ++j) {
    const char* quantity = system.Unknown(j).PhysicalQuantity();
    state[static_cast<std::size_t>(j)] = Is(quantity, "Temperature") || Is(quantity, "Pressure");
    any = any || state[static_cast<std::size_t>(j)];
  }
  if (!any) return {};
  Start start{system,
              std::vector<std::vector<int>>(static_cast<std::size_t>(n)),
              std::vector<std::vector<std::size_t>>(static_cast<std::size_t>(n)),
              std::vector<int>(static_cast<std::size_t>(n), -1),
              std::vector<double>(static_cast<std::size_t>(n)),
              std::vector<double>(static_cast<std::size_t>(n)),
              system.Values()};
  for (int j = 0; j < n; ++j) {
    start.lower[static_cast<std::size_t>(j)] = system.Unknown(j).QV_LOWERValue();
    start.upper[static_cast<std::size_t>(j)] = system.Unknown(j).QV_UPPERValue();
  }
  const std::vector<int>& rows = system.Rows();
  const std::vector<int>& cols = system.Cols();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (start.entriesOfRow[static_cast<std::size_t>(rows[k])].empty())
      start.gives[static_cast<std::size_t>(rows[k])] = cols[k];
    start.entriesOfRow[static_cast<std::size_t>(rows[k])].push_back(k);
    if (cols[k] >= 0) start.columnsOfRow[static_cast<std::size_t>(rows[k])].push_back(cols[k]);
  }
  for (std::vector<int>& c : start.columnsOfRow) {
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
  }
  std::vector<int> all(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) all[static_cast<std::size_t>(j)] = j;
  bool complete = false;
  const std::vector<Block> blocks = Ordered(start.columnsOfRow, all, all, &complete);
  if (!complete) return {};
  std::vector<int> blockOf(static_cast<std::size_t>(n), -1);
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (int j : blocks[b].columns) blockOf[static_cast<std::size_t>(j)] = static_cast<int>(b);
  std::set<int> identifiers;
  for (int column : system.IdentifierColumns()) identifiers.insert(column);
  std::vector<char> given(static_cast<std::size_t>(n), 0);
  std::vector<int> depth(static_cast<std::size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    const std::string name = system.UnknownName(j);
    given[static_cast<std::size_t>(j)] = identifiers.count(j) || kept.count(name);
    depth[static_cast<std::size_t>(j)] = static_cast<int>(std::count(name.begin(), name.end(), '.'));
  }
  const Parts parts{state, given, depth};
  // The blocks of the free temperatures and pressures, and those they use.
  std::vector<char> wanted(blocks.size(), 0);
  for (int j = 0; j < n; ++j) {
    if (!state[static_cast<std::size_t>(j)]) continue;
    const Block& own = blocks[static_cast<std::size_t>(blockOf[static_cast<std::size_t>(j)])];
    // One that fixed values alone give (a reaction's equilibrium
    // temperature, T plus a fixed offset) follows in Newton's first step.
    if (own.columns.size() == 1 && start.columnsOfRow[static_cast<std::size_t>(own.rows[0])].size() == 1) continue;
    std::vector<int> todo = {blockOf[static_cast<std::size_t>(j)]};
    while (!todo.empty()) {
      const std::size_t b = static_cast<std::size_t>(todo.back());
      todo.pop_back();
      if (wanted[b]) continue;
      wanted[b] = 1;
      for (int row : blocks[b].rows)
        for (int k : start.columnsOfRow[static_cast<std::size_t>(row)])
          todo.push_back(blockOf[static_cast<std::size_t>(k)]);
    }
  }
  // And what the case's start of such a temperature or pressure gives with
  // nothing else unknown (the rate and equilibrium constants of the other
  // reactions, an adsorption constant): left at their defaults where T's
  // start implies constants many decades off, Newton climbed the
  // exponentials a step at a time and stopped. What also uses another
  // unknown (a concentration) is left to Newton, as is what a start the
  // case did not give implies. `alone`: what follows from those starts
  // alone, block by block in order.
  std::vector<char> alone(static_cast<std::size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    alone[static_cast<std::size_t>(j)] = state[static_cast<std::size_t>(j)] && given[static_cast<std::size_t>(j)] &&
                                         wanted[static_cast<std::size_t>(blockOf[static_cast<std::size_t>(j)])] &&
                                         !identifiers.count(j);
  const std::vector<char> seed = alone;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    bool uses = false, only = true;
    for (int j : blocks[b].columns) only = only && !seed[static_cast<std::size_t>(j)];
    for (int row : blocks[b].rows)
      for (int k : start.columnsOfRow[static_cast<std::size_t>(row)]) {
        if (blockOf[static_cast<std::size_t>(k)] == static_cast<int>(b)) continue;
        uses = true;
        only = only && alone[static_cast<std::size_t>(k)];
      }
    if (!uses || !only) continue;
    wanted[b] = 1;
    for (int j : blocks[b].columns) alone[static_cast<std::size_t>(j)] = 1;
  }
  // Each block's stage: one past the deepest block it uses.
  std::vector<int> stageOf(blocks.size(), 0);
  int stages = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    for (int row : blocks[b].rows)
      for (int k : start.columnsOfRow[static_cast<std::size_t>(row)]) {
        const std::size_t c = static_cast<std::size_t>(blockOf[static_cast<std::size_t>(k)]);
        if (c != b) stageOf[b] = std::max(stageOf[b], stageOf[c] + 1);
      }
    if (wanted[b]) stages = std::max(stages, stageOf[b] + 1);
  }
  if (stages == 0) return {};
  const std::vector<double> before = start.x;
  // A start the case's own values cannot evaluate is the solve's to report,
  // with the messages it leaves.
  try {
    system.Residuals();
  } catch (const HostError&) {
    return {};
  }
  MessagesKept messages(system);
  std::vector<std::string> moved;
  try {
    for (int stage = 0; stage < stages; ++stage) {
      // The single unknowns' blocks of the stage at once.
      std::vector<Single> singles;
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        const int j = blocks[b].columns[0];
        if (wanted[b] && stageOf[b] == stage && blocks[b].columns.size() == 1 && !given[static_cast<std::size_t>(j)])
          singles.push_back(start.Make(j, blocks[b].rows[0]));
      }
      if (!singles.empty()) {
        const std::vector<double> was = start.x;
        start.Solve(singles);
        for (const Single& s : singles)
          if (start.x[static_cast<std::size_t>(s.column)] != was[static_cast<std::size_t>(s.column)])
            moved.push_back(system.UnknownName(s.column));
      }
      for (std::size_t b = 0; b < blocks.size(); ++b)
        if (wanted[b] && stageOf[b] == stage && blocks[b].columns.size() > 1)
          TakeApart(start, blocks[b], parts, &moved, taken);
    }
  } catch (const HostError&) {
    system.SetValues(before);
    return {};
  }
  system.SetValues(start.x);
  // What the start moved is of the case's values: the solve sizes it so.
  std::vector<double> derived(static_cast<std::size_t>(n), 0.0);
  for (std::size_t j = 0; j < derived.size(); ++j)
    if (start.x[j] != before[j]) derived[j] = start.x[j];
  system.SetDerivedStarts(std::move(derived));
  return moved;
}

}  // namespace qvhost
