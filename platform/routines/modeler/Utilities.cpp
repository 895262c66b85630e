// The utility routines of modeler: a dead band with backlash, a limiter, the
// log-mean temperature difference, a manual/automatic station, a
// pseudo-random binary sequence, copies, the Gaussian, the integer part and
// the solution and run modes. Units are the caller's. The work array (kept
// between calls, zeroed by the procedure before each pre-call) holds what a
// routine remembers within one run.
#include <cmath>
#include <string>

#include "Routine.h"
#include "qvcompat/Platform.h"

namespace {

using qvr::Call;

bool Finite(double x) { return std::isfinite(x); }

bool Is(const std::string& text, const char* word) { return qvcompat::StrICmp(text.c_str(), word) == 0; }

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The run mode the host set for this library (QV_ModelerSetRunMode).
int g_runMode = 0;

// Dead zone of half-width w around 0, its corners rounded over a width s
// (s = 0: sharp): e - w above the band, e + w below it, 0 inside.
double DeadZone(double e, double w, double s) {
  if (s == 0.0) return e > w ? e - w : (e < -w ? e + w : 0.0);
  const double up = e - w, down = e + w;
  return 0.5 * (up + std::sqrt(up * up + s * s)) + 0.5 * (down - std::sqrt(down * down + s * s));
}

// The log-mean of two positive differences a and b, with its derivatives.
void LogMean(double a, double b, double& l, double& la, double& lb) {
  const double t = std::log(a / b);
  if (std::fabs(t) < 1e-4) {
    // Series about a = b: exact to rounding for |t| this small.
    l = b * (1.0 + t / 2.0 + t * t / 6.0 + t * t * t / 24.0);
    la = 0.5 - t / 6.0 + t * t / 24.0 - t * t * t / 120.0;
    lb = 0.5 + t / 6.0 + t * t / 24.0 + t * t * t / 120.0;
    return;
  }
  l = (a - b) / t;
  la = (t - 1.0 + b / a) / (t * t);
  lb = (a / b - 1.0 - t) / (t * t);
}

// One clock of the 7-bit register with feedback x^7 + x^6 + 1: a maximal
// sequence of period 127.
int Clock(int s) {
  const int bit = ((s >> 6) ^ (s >> 5)) & 1;
  return ((s << 1) | bit) & 0x7f;
}

}  // namespace

// Dead band with backlash: U (signal), W (half-width, >= 0), G (gain), B
// (bias), S (corner rounding, >= 0) -> B + G (h + D(U - h)), D the dead zone.
// h, the position the band is centred on, is 0 until a pre-call holds the
// signal of that moment (work[0] = 1, work[1] = h): within a run the output
// then stays put until the signal leaves the band, and follows it beyond.
QVR_ROUTINE(JT55IF_spdband, "rrrrr", "r", qvr::kPrecall) {
  const double u = call.Real(0), w = call.Real(1), g = call.Real(2), b = call.Real(3), s = call.Real(4);
  if (!(w >= 0.0) || !(s >= 0.0)) return false;
  double* work = call.Work();
  if (call.Type() == 1 && work) {
    work[0] = 1.0;
    work[1] = u;
  }
  const double h = work && work[0] == 1.0 ? work[1] : 0.0;
  call.Out(0) = b + g * (h + DeadZone(u - h, w, s));
  return true;
}

// Limiter: U, LO, HI (LO <= HI) -> U limited to [LO, HI], with its
// derivatives (by U inside the limits, by the limit that holds outside).
QVR_ROUTINE(JT55IF_splim, "rrr", "r", qvr::kPlain) {
  const double u = call.Real(0), lo = call.Real(1), hi = call.Real(2);
  if (!(lo <= hi)) return false;
  call.Out(0) = Clamp(u, lo, hi);
  const int m = u < lo ? 1 : (u > hi ? 2 : 0);
  call.D(0, call.Element(m), 1.0);
  return true;
}

// Log-mean temperature difference: THI, THO (hot side in, out), TCI, TCO
// (cold side in, out), the flow direction ("COUNTER"/"COUNTERCURRENT", or
// "CO"/"COCURRENT"/"PARALLEL") -> LMTD, with its derivatives. Both terminal
// differences must be positive.
QVR_ROUTINE(JT55IF_splmtd, "rrrrs", "r", qvr::kPlain) {
  const double thi = call.Real(0), tho = call.Real(1), tci = call.Real(2), tco = call.Real(3);
  const std::string flow = call.String(4);
  bool counter;
  if (Is(flow, "COUNTER") || Is(flow, "COUNTERCURRENT"))
    counter = true;
  else if (Is(flow, "CO") || Is(flow, "COCURRENT") || Is(flow, "PARALLEL"))
    counter = false;
  else
    return false;
  // a: the difference at the hot inlet's end, b: at the hot outlet's end.
  const double a = counter ? thi - tco : thi - tci;
  const double b = counter ? tho - tci : tho - tco;
  if (!(a > 0.0) || !(b > 0.0)) return false;
  double l, la, lb;
  LogMean(a, b, l, la, lb);
  call.Out(0) = l;
  call.D(0, call.Element(0), la);
  call.D(0, call.Element(1), lb);
  call.D(0, call.Element(2), counter ? -lb : -la);
  call.D(0, call.Element(3), counter ? -la : -lb);
  return true;
}

// Manual/automatic station: MODE ("AUTO"/"MANUAL"), ACTION ("REVERSE":
// the output rises as PV falls below SP; "DIRECT"), PV, SP, OPMAN (manual
// output), KC (gain, output per % of span), BIAS, OPLO, OPHI (output limits),
// PVLO, PVHI (measurement span), TAG (a label) -> OP, ERR (% of span),
// AUTO (1 in automatic, 0 in manual).
// AUTO: OP = BIAS + KC ERR; MANUAL: OP = OPMAN; both limited to [OPLO, OPHI].
// A pre-call notes the mode, the error and OPMAN of that moment (work[0..3]);
// a run that started in manual and is switched to automatic continues from
// that manual output (OP = OPMAN0 + KC (ERR - ERR0)), without a bump.
QVR_ROUTINE(JT55IF_spmanw, "ssrrrrrrrrrs", "rrr", qvr::kPrecall) {
  const std::string mode = call.String(0), action = call.String(1);
  bool automatic, reverse;
  if (Is(mode, "AUTO"))
    automatic = true;
  else if (Is(mode, "MANUAL"))
    automatic = false;
  else
    return false;
  if (Is(action, "REVERSE"))
    reverse = true;
  else if (Is(action, "DIRECT"))
    reverse = false;
  else
    return false;
  const double pv = call.Real(2), sp = call.Real(3), opman = call.Real(4), kc = call.Real(5), bias = call.Real(6);
  const double oplo = call.Real(7), ophi = call.Real(8), pvlo = call.Real(9), pvhi = call.Real(10);
  if (!(pvhi > pvlo) || !(oplo <= ophi)) return false;
  const double err = 100.0 * (reverse ? sp - pv : pv - sp) / (pvhi - pvlo);
  double* work = call.Work();
  if (call.Type() == 1 && work) {
    work[0] = 1.0;
    work[1] = automatic ? 1.0 : 0.0;
    work[2] = err;
    work[3] = opman;
  }
  double op = opman;
  if (automatic) {
    const bool bumpless = work && work[0] == 1.0 && work[1] == 0.0;
    op = bumpless ? work[3] + kc * (err - work[2]) : bias + kc * err;
  }
  call.Out(0) = Clamp(op, oplo, ophi);
  call.Out(1) = err;
  call.Out(2) = automatic ? 1.0 : 0.0;
  return true;
}

// Pseudo-random binary sequence: MODE ("ON", "OFF", "HOLD"), BIAS, AMPL,
// TIME, PERIOD (> 0, the clock period in TIME's units), SEED (1 to 127) ->
// ON: BIAS + AMPL (2 b_k - 1), with b_k the low bit of the 7-bit register
// after k = floor(TIME / PERIOD) clocks from SEED (period 127); OFF: BIAS;
// HOLD: the output keeps the value its variable has (the procedure presets
// it). The register at the last clock count is kept in work[0..2] and
// recomputed after a pre-call.
QVR_ROUTINE(JT55IF_spprbs, "srrrrr", "r", qvr::kPrecall) {
  const std::string mode = call.String(0);
  const double bias = call.Real(1), ampl = call.Real(2), time = call.Real(3), period = call.Real(4);
  const double seed = call.Real(5);
  if (Is(mode, "HOLD")) return true;
  if (Is(mode, "OFF")) {
    call.Out(0) = bias;
    return true;
  }
  if (!Is(mode, "ON")) return false;
  if (!(period > 0.0) || seed != std::floor(seed) || seed < 1.0 || seed > 127.0) return false;
  const double clocks = std::floor(time / period);
  if (!Finite(clocks)) return false;
  int k = static_cast<int>(std::fmod(clocks, 127.0));
  if (k < 0) k += 127;
  double* work = call.Work();
  int s = static_cast<int>(seed), at = 0;
  if (work && work[0] == seed && work[1] <= k) {
    at = static_cast<int>(work[1]);
    s = static_cast<int>(work[2]);
  }
  for (; at < k; ++at) s = Clock(s);
  if (work) {
    work[0] = seed;
    work[1] = k;
    work[2] = s;
  }
  call.Out(0) = bias + ampl * ((s & 1) ? 1.0 : -1.0);
  return true;
}

// Copies: X -> X.
QVR_ROUTINE(JT55IF_spcopy1, "r", "r", qvr::kPlain) {
  call.Out(0) = call.Real(0);
  return true;
}

// X (n) -> Y (m): the first min(n, m) elements copied, the rest of Y 0.
QVR_ROUTINE(JT55IF_spcopyz, "a", "a", qvr::kPlain) {
  const int n = call.Size(0), m = call.OutSize(0);
  for (int i = 0; i < m; ++i) call.OutArray(0)[i] = i < n ? call.Array(0)[i] : 0.0;
  return true;
}

// The Gaussian: the standard normal density exp(-x^2 / 2) / sqrt(2 pi).
QVR_ROUTINE(JT55IF_spgauss, "r", "r", qvr::kPlain) {
  const double x = call.Real(0);
  call.Out(0) = std::exp(-0.5 * x * x) / std::sqrt(2.0 * 3.14159265358979323846);
  return true;
}

// The integer part, towards zero.
QVR_ROUTINE(JT55IF_spint, "r", "r", qvr::kPlain) {
  call.Out(0) = std::trunc(call.Real(0));
  return true;
}

// The solution mode: the mode number the calling model gave its procedure.
QVR_ROUTINE(JT55IF_spsolmod, "", "r", qvr::kPlain) {
  call.Out(0) = call.Mode();
  return true;
}

// Its companion, the run mode: the number the host set for this library
// with QV_ModelerSetRunMode (0 until then).
QVR_ROUTINE(JT55IF_sprmod, "", "r", qvr::kPlain) {
  call.Out(0) = g_runMode;
  return true;
}

extern "C" {

// The run mode JT55IF_sprmod answers with, for the whole process.
QV_DECL_EXPORT void QV_ModelerSetRunMode(int mode) { g_runMode = mode; }

}  // extern "C"
