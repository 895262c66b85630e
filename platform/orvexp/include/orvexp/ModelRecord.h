// What the host keeps of one model's equations: read by the host program and
// the tests, never by a model library. Indices are global: rows are equation
// indices of the whole system, positions index the non-zero list of the whole
// system.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "orvexp/Container.h"

struct QV_ConditionalMark {
  int group = 0;
  int nzEnd = 0;  // non-zeros of the model (from its first) at the end of the branch
};

struct QV_EquationRow {
  int row = -1;
  int group = 0;
  std::vector<std::string> names;  // a conditional equation has one per branch
  // The table entry of the row's first equation object (null for a named
  // equation). The record releases every object handed over (see
  // QV_ModelRecord::equationObjects); do not delete it here.
  QV_EquationType* equation = nullptr;
};

// Aligned to a cache line, whose first line holds what every evaluation
// reads and writes: a large system's evaluation visits every model's record.
// Its procedure slots and their cursors come first (QV_ProcedureCalls).
struct alignas(64) QV_ModelRecord : QV_ProcedureCalls {
  enum Phase { PhaseNone = 0, PhaseCounting = 1, PhasePattern = 2, PhaseEvaluation = 3 };
  Phase phase = PhaseNone;
  // Evaluation: the host's array size, and the cursors of the current pass
  int valueCapacity = 0;  // entries in the values array the host passed
  int firstPosition = 0;
  int conditionalCursor = 0;
  // Protocol errors the host found (a write past its arrays, a count that
  // disagrees); the host program reports them. Only the first ones are kept
  // (errors, below), errorCount counts them all.
  int errorCount = 0;
  std::vector<QV_ConditionalMark> conditionals;

  // SetUpEquations
  int currentGroup = 0;
  int countedEquations = 0;  // SetLocalEqnCount
  int countedNonZeros = 0;   // AddNonZero(variable) + AddNonZeroCount
  int countedConditionals = 0;
  std::vector<int> groups;  // in first-seen order
  bool counted = false;

  // JacPattern: limits the host hands out, and what was recorded
  int firstRow = 0;
  int rowCapacity = 0;      // rows the model may use (0: the counted equations)
  int* rowsBase = nullptr;  // null: the row list as JacPattern received it
  int* colsBase = nullptr;
  int nzCapacity = 0;  // 0: the counted non-zeros
  std::vector<QV_EquationRow> equations;
  std::vector<int> nzGroup;  // group of every non-zero, in pattern order
  bool patterned = false;

  // Every equation object handed over with AddEquation, in order; released
  // with the next pattern or the model.
  std::vector<QV_EquationType*> equationObjects;
  // Per group: rows and non-zeros of the pattern.
  std::map<int, int> rowsInGroup;
  std::map<int, int> nonZerosInGroup;
  // Where the current pattern's lists started (used when rowsBase/colsBase
  // are unset).
  int* patternRows = nullptr;
  int* patternCols = nullptr;
  // The procedure call being registered: its first equation's row and call
  // number, and the non-zeros before it.
  bool callOpen = false;
  int callFirstRow = -1;
  int callKey = 0;
  int callNzStart = 0;

  std::vector<std::string> errors;

  int EquationsInGroup(int group) const {
    auto it = rowsInGroup.find(group);
    return it == rowsInGroup.end() ? 0 : it->second;
  }
  int NonZerosInGroup(int group) const {
    auto it = nonZerosInGroup.find(group);
    return it == nonZerosInGroup.end() ? 0 : it->second;
  }
};
