// The controller interface of Tarvikif: "sptarv", a multivariable
// proportional controller configured by tag names, on the C binding (offsets
// from 0, NUL-terminated texts, each string array led by a table of its
// elements' addresses, which the routine reads its texts through).
//
// Arguments, in order:
//   0  NAME      the controller's name (not blank)
//   1  PVTAGS    names of the measurements          7  PV   their values
//   2  SPTAGS    names of the controlled measurements, each one of PVTAGS
//                                                   8  SP   their setpoints
//   3  OPTAGS    names of the outputs, one per output element
//   4  MODES     per output "AUTO" or "MANUAL"
//   5  GAINOUT   per gain, the output (one of OPTAGS) it acts on
//   6  GAININ    per gain, the setpoint (one of SPTAGS) whose error it takes
//                                                   9  GAINS the gains
//   10 ACTION    +1 reverse (error SP - PV), -1 direct (PV - SP)
//   11 BIAS
//   output OP: in AUTO, BIAS + the sum of gain x error over the output's
//   gains; in MANUAL the output keeps the value its variable has (the
//   procedure presets it).
// Names match without regard to case or surrounding blanks. A pre-call
// checks the configuration (and computes); a post-call has nothing to do.
// work[0] counts the evaluations since the last pre-call, work[1] is 1 once
// a pre-call found the configuration sound.
#include <cmath>
#include <string>
#include <vector>

#include "Routine.h"
#include "qvcompat/Platform.h"

namespace {

using qvr::Call;

bool Texts(const Call& call, int arg, std::vector<std::string>& out) {
  out.clear();
  for (int e = 0; e < call.Size(arg); ++e) {
    std::string text;
    if (!call.Text(arg, e, text)) return false;
    out.push_back(text);
  }
  return true;
}

int Find(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (qvcompat::StrICmp(names[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

QVR_ROUTINE(sptarv, "sSSSSSSaaair", "a", qvr::kPrecall | qvr::kCBinding) {
  if (call.String(0).empty()) return false;
  std::vector<std::string> pvTags, spTags, opTags, modes, gainOut, gainIn;
  if (!Texts(call, 1, pvTags) || !Texts(call, 2, spTags) || !Texts(call, 3, opTags) || !Texts(call, 4, modes) ||
      !Texts(call, 5, gainOut) || !Texts(call, 6, gainIn))
    return false;
  const int p = call.OutSize(0);
  if (call.Size(7) != call.Size(1) || call.Size(8) != call.Size(2) || call.Size(3) != p || call.Size(4) != p ||
      call.Size(5) != call.Size(9) || call.Size(6) != call.Size(9))
    return false;
  const int action = call.Integer(10);
  if (action != 1 && action != -1) return false;
  const double bias = call.Real(11);

  // The error of each setpoint.
  std::vector<double> err(spTags.size());
  for (std::size_t k = 0; k < spTags.size(); ++k) {
    const int m = Find(pvTags, spTags[k]);
    if (m < 0) return false;
    err[k] = action * (call.Array(8)[k] - call.Array(7)[m]);
  }
  std::vector<bool> automatic(static_cast<std::size_t>(p));
  for (int o = 0; o < p; ++o) {
    const std::string& mode = modes[static_cast<std::size_t>(o)];
    if (qvcompat::StrICmp(mode.c_str(), "AUTO") == 0)
      automatic[static_cast<std::size_t>(o)] = true;
    else if (qvcompat::StrICmp(mode.c_str(), "MANUAL") != 0)
      return false;
  }
  std::vector<double> op(static_cast<std::size_t>(p), bias);
  for (int g = 0; g < call.Size(9); ++g) {
    const int o = Find(opTags, gainOut[static_cast<std::size_t>(g)]);
    const int k = Find(spTags, gainIn[static_cast<std::size_t>(g)]);
    if (o < 0 || k < 0) return false;
    op[static_cast<std::size_t>(o)] += call.Array(9)[g] * err[static_cast<std::size_t>(k)];
  }
  for (int o = 0; o < p; ++o)
    if (automatic[static_cast<std::size_t>(o)]) call.OutArray(0)[o] = op[static_cast<std::size_t>(o)];

  if (double* work = call.Work()) {
    if (call.Type() == 1)
      work[1] = 1.0;
    else
      work[0] += 1.0;
  }
  return true;
}
