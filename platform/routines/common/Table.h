// A table embedded at build time from a tab-separated file of data/: column
// names, then the cells row by row. Each cell keeps its text; a cell that
// reads as a number also carries its value.
#pragma once

namespace qvr {

struct TableCell {
  const char* text;
  double value;
  bool numeric;
};

struct Table {
  int columns;
  int rows;
  const char* const* names;
  const TableCell* cells;

  // Column index by name, or -1.
  int Column(const char* name) const;
  const TableCell& Cell(int row, int column) const { return cells[row * columns + column]; }
};

extern const Table kComponentTable;
extern const Table kNrtlTable;

}  // namespace qvr
