// Declarations of the tests' own, in the library's row form, all bound to the
// recording routine. They stay inside the test program.
#pragma once

#include "procedures/thermo/Declaration.h"

// A single table holds the test procedures as rows, and expanding it with a macro passed as X
// turns each row into a declaration. The rows differ in argument counts, binding, list use and
// options but share one library, and all except REC_MISSING name the same routine, so a test
// varies the declaration and not the code behind it.
#define REC_ROUTINE "QVREC_record"
// Each row must agree with itself: the first two numbers are inputs and outputs, VARS has one
// entry per input, and the last two groups have one entry per input and output. The third number
// is the sum of the first of those groups. REC_LAYOUT_F has 5 + 2 = 7 entries, and 0+0+2+0+1+0+1
// gives its 4.
#define REC_LIBRARY "qvprocrec"

// clang-format off
#define REC_PROCEDURES(X) \
  X(REC_LAYOUT_F,    5, 2, 4, F, LIST,   REC_ROUTINE, REC_LIBRARY, (), VARS(1, 0, 1, 0, 1), (0, 0, 2, 0, 1, 0, 1), (4, 2, 4, 5, 5, 4, 4)) \
  X(REC_LAYOUT_C,    5, 2, 4, C, LIST,   REC_ROUTINE, REC_LIBRARY, (), VARS(1, 0, 1, 0, 1), (0, 0, 2, 0, 1, 0, 1), (4, 2, 4, 5, 5, 4, 4)) \
  X(REC_EMPTY,       1, 1, 2, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (), VARS(1), (1, 1), (4, 4)) \
  X(REC_OUT2D,       1, 1, 2, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (), VARS(1), (0, 2), (4, 4)) \
  X(REC_PLAIN,       2, 1, 1, F, LIST,   REC_ROUTINE, REC_LIBRARY, (), VARS(1, 1), (0, 1, 0), (4, 4, 4)) \
  X(REC_NOINPUT,     0, 1, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (), NOVARS, (0), (4)) \
  X(REC_ALWAYS,      2, 1, 1, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_ALWAYS), VARS(1, 1), (0, 1, 0), (4, 4, 4)) \
  X(REC_DERIV,       4, 2, 1, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_DERIVATIVES), VARS(1, 0, 1, 1), (0, 0, 1, 0, 0, 0), (4, 2, 4, 4, 4, 4)) \
  X(REC_DERIV1,      4, 1, 1, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_DERIVATIVES), VARS(1, 0, 1, 1), (0, 0, 1, 0, 0), (4, 2, 4, 4, 4)) \
  X(REC_PRESET,      1, 1, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_PRESET), VARS(1), (0, 0), (4, 4)) \
  X(REC_NOTIFY,      1, 1, 0, F, LIST,   REC_ROUTINE, REC_LIBRARY, (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), VARS(1), (0, 0), (4, 4)) \
  X(REC_POSTSET,     5, 1, 1, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_POSTSET), VARS(1, 0, 1, 1, 0), (0, 0, 1, 0, 0, 0), (4, 2, 4, 5, 4, 4)) \
  X(REC_IDENT,       2, 1, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_IDENTIFIERS(0, 1)), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(REC_IDENT_DERIV, 2, 1, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_DERIVATIVES QV_OPT_IDENTIFIERS(0, 1)), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(REC_IDENT_ROWS,  3, 2, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (QV_OPT_DERIVATIVES QV_OPT_IDENTIFIERS(0, 1, 0)), VARS(1, 1, 1), (0, 0, 0, 0, 0), (4, 4, 4, 4, 4)) \
  X(REC_MISSING,     1, 1, 0, F, LIST,   "QVREC_missing", REC_LIBRARY, (), VARS(1), (0, 0), (4, 4)) \
  X(REC_FD3,         3, 2, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (), VARS(1, 1, 1), (0, 0, 0, 0, 0), (4, 4, 4, 4, 4)) \
  X(REC_ONE,         1, 1, 0, F, NOLIST, REC_ROUTINE, REC_LIBRARY, (), VARS(1), (0, 0), (4, 4))
// clang-format on

#define REC_DECLARE(...) QV_DECLARE_PROCEDURE_API(, __VA_ARGS__)
// The parentheses keep each group's commas inside one macro argument.
REC_PROCEDURES(REC_DECLARE)
#undef REC_DECLARE
