// The routine side of the 14-argument interface: argument access by the
// routine's own declaration, the derivative array, the failure flag, the
// component list of the bracketed call and the test hooks every module
// exports.
//
// A routine declares its arguments as two strings, inputs and outputs, one
// letter per argument in call order:
//   r  real scalar       a  real array (one dimension)
//   i  integer scalar    s  string scalar (64 blank-padded characters)
//   S  string array (one dimension)
//   2  real array of two dimensions   3  real array of three dimensions
// Slots are 8 bytes; argument k starts at slot offset[k] - 1 (base index 1).
// Each array takes its sizes from the dimension table in argument order.
// Under the C binding (kCBinding) offsets count from 0, texts end with a NUL
// and a string array starts with a table of one address per element.
#pragma once

#include <string>
#include <vector>

#include "Mixture.h"
#include "qvcompat/Platform.h"

namespace qvr {

struct RawCall {
  double* block;
  int* dims;
  int* inputOffsets;
  int* outputOffsets;
  int* ifail;
  double* derivs;
  int* derivLength;
  double* work;
  int* outputCount;
  int* inputCount;
  int* callType;
  int* auxInteger;  // the procedure's mode number
};

// A routine's declaration, read once: how many dimensions each argument
// takes, so that laying out a call only reads the host's offsets and sizes.
// Its call counter and pending failures for the test hooks live here too.
struct Hook;
class Declaration {
 public:
  static constexpr int kMaxArgs = 24;
  Declaration(const char* name, const char* inputs, const char* outputs, int flags);

  const char* name;
  int flags;
  Hook* hook;
  // Dimensions per argument (0 to 3); false when a side has more than
  // kMaxArgs arguments, which no call can then satisfy.
  bool valid = true;
  int nIn = 0, nOut = 0;
  signed char inDims[kMaxArgs] = {}, outDims[kMaxArgs] = {};
};

class Call {
 public:
  Call(const RawCall& raw, const Declaration& declaration);

  // The layout agrees with the declaration (counts, sizes, offsets).
  bool Valid() const { return valid_; }
  int Type() const { return type_; }
  const void* Owner() const { return raw_.block; }

  // Inputs, by argument number from 0.
  double Real(int arg) const { return *Slot(in_, arg); }
  const double* Array(int arg) const { return Slot(in_, arg); }
  double* MutableArray(int arg) { return Slot(in_, arg); }
  void SetReal(int arg, double v) { *Slot(in_, arg) = v; }
  int Size(int arg) const { return in_[arg].size; }
  // Size d (from 0) of a multi-dimensional array argument.
  int Dim(int arg, int d) const { return raw_.dims[in_[arg].dim + d]; }
  // Element e of string array `arg`, trailing blanks removed. False under
  // the C binding when the element's address in the table is not its own
  // text in the argument's slots.
  bool Text(int arg, int e, std::string& text) const;
  int Integer(int arg) const;
  std::string String(int arg) const;  // trailing blanks removed
  // First input element of the argument, for the derivative layout.
  int Element(int arg) const { return in_[arg].element; }
  int InputElements() const { return nIn_; }

  // Outputs, by output number from 0.
  double& Out(int arg) { return *Slot(out_, arg); }
  double* OutArray(int arg) { return Slot(out_, arg); }
  int OutSize(int arg) const { return out_[arg].size; }
  int OutDim(int arg, int d) const { return raw_.dims[out_[arg].dim + d]; }
  int OutElement(int arg) const { return out_[arg].element; }
  int OutputElements() const { return nOut_; }

  // Derivatives are wanted (call type 4 with an array); D() writes
  // d(output element o)/d(input element m).
  bool Derivatives() const { return derivs_ != nullptr; }
  void D(int o, int m, double v) {
    if (derivs_) derivs_[static_cast<std::size_t>(o) * nIn_ + m] = v;
  }

  // The host's work array (null when none): kept between calls, zeroed
  // before each pre-call. Its length is the host's; a routine uses only its
  // first kWorkEntries entries.
  double* Work() const { return raw_.work; }
  static constexpr int kWorkEntries = 16;
  // The mode number the model gave the procedure (argument 8).
  int Mode() const { return raw_.auxInteger ? *raw_.auxInteger : 0; }

  bool OutputsFinite() const;
  bool DerivativesFinite() const;

 private:
  // Where an argument starts in the block, its element count, its first
  // element among its side's elements and its first size in the dimension
  // table.
  struct Arg {
    int offset, size, element, dim;
  };
  double* Slot(const Arg* side, int arg) const { return raw_.block + side[arg].offset; }
  bool Layout(const signed char* dims, int count, const int* offsets, Arg* args, int& dim, int& total);

  RawCall raw_;
  int inArgs_ = 0, outArgs_ = 0;
  bool valid_ = false;
  int type_ = -1;
  int nIn_ = 0, nOut_ = 0;
  double* derivs_ = nullptr;
  bool cBinding_ = false;
  Arg in_[Declaration::kMaxArgs], out_[Declaration::kMaxArgs];
};

// How a routine takes the call types besides 0 and 4.
enum RoutineFlags {
  kPlain = 0,
  kPrecall = 1,        // a pre-call (type 1) runs the body too (the fits refit)
  kNoDerivatives = 2,  // the routine cannot give derivatives: type 4 fails
  kCBinding = 4        // the C binding's layout (see above)
};

using RoutineBody = bool (*)(Call&);

// Counts the call, applies a failure the test hooks ask for, checks the
// layout, clears the derivative array, runs the body for call types 0 and 4
// (and 1 with kPrecall) and sets the failure flag to 0 when the body
// succeeds and every output (and derivative) is finite. A pre- or post-call
// that the routine does not use succeeds without touching anything.
void RunRoutine(const Declaration& declaration, RoutineBody body, const RawCall& raw);

// The component list of the bracketed call as a Mixture (the components'
// places in the data, the NRTL pairs); null, with the reason reported, when
// there is no list, its size is not `n`, or a component is unknown. Kept from
// call to call for the lists met last under the list's stamp, so that a call
// on a list met before compares no names and allocates nothing; the mixture stays
// valid until the routine returns.
const Mixture* ListMixture(int n);

// Scratch arrays of a routine call, one per use so that a body's arrays and
// the activity model's it calls are apart; grown by their user, and found
// grown by the next call on the thread. Valid until the routine returns.
enum class Scratch { kActivity, kBody };
std::vector<double>& ScratchArray(Scratch use);

// What the activity model's scratch holds the temperature terms of: the
// list's pairs (their serial, 0 for none) and the temperature's bits. Calls
// at one temperature on one list (the stability search's trials, a routine's
// difference steps in the compositions) find them there, kept with the
// scratch from call to call.
struct ActivityTerms {
  unsigned long long pairs = 0;
  unsigned long long temperature = 0;
};
ActivityTerms& ActivityScratchHolds();

// Unit conversions at the routine boundary.
constexpr double kCToK = 273.15;
constexpr double kBarToPa = 1.0e5;
constexpr double kJmolToGJkmol = 1.0e-6;
inline double Kelvin(double tC) { return tC + kCToK; }

}  // namespace qvr

// Defines an exported routine of the 14-argument interface whose body is the
// block that follows the macro: bool body(qvr::Call& call).
#define QVR_ROUTINE(NAME, INPUTS, OUTPUTS, FLAGS)                                                                     \
  static bool NAME##_body(qvr::Call& call);                                                                           \
  extern "C" QV_DECL_EXPORT void QV_STDCALL NAME(double* block, int* dims, double* /*block2*/, int* /*outputDims*/,   \
                                                 int* inputOffsets, int* outputOffsets, int* ifail, int* auxInteger,  \
                                                 double* auxReals, int* auxParameter, double* work, int* outputCount, \
                                                 int* inputCount, int* callType) {                                    \
    static const qvr::Declaration declaration(#NAME, INPUTS, OUTPUTS, FLAGS);                                         \
    qvr::RunRoutine(declaration, NAME##_body,                                                                         \
                    qvr::RawCall{block, dims, inputOffsets, outputOffsets, ifail, auxReals, auxParameter, work,       \
                                 outputCount, inputCount, callType, auxInteger});                                     \
  }                                                                                                                   \
  static bool NAME##_body(qvr::Call& call)
