// Another math library, as far as a solve can tell: preloaded, exp, log,
// log10 and pow return, for about half of their arguments, the other double
// next to the exact value (where it is not one). Both are faithful roundings,
// as another C runtime's may be: a result that turns on which one a library
// returns depends on its last bits. QV_LASTBIT (a number) chooses which
// arguments move.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::uint64_t Seed() {
  static const std::uint64_t seed = [] {
    const char* text = std::getenv("QV_LASTBIT");
    return static_cast<std::uint64_t>(text != nullptr ? std::strtoul(text, nullptr, 10) : 1);
  }();
  return seed;
}

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// r, the system's result, or the other neighbour of `exact` (computed in
// long double): chosen by a hash of the arguments, so a point gives the same
// value every time.
double Other(double r, long double exact, double x, double y) {
  if (!std::isfinite(r) || !std::isfinite(exact) || exact == static_cast<long double>(r)) return r;
  std::uint64_t h = Bits(x) * 0x9E3779B97F4A7C15ull ^ Bits(y) * 0xC2B2AE3D27D4EB4Full ^ Seed() * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  if (h & 1) return r;
  return std::nextafter(r, exact > r ? HUGE_VAL : -HUGE_VAL);
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

double exp(double x) noexcept {
  static const auto next = Next<double (*)(double)>("exp");
  return Other(next(x), std::exp(static_cast<long double>(x)), x, 1);
}

double log(double x) noexcept {
  static const auto next = Next<double (*)(double)>("log");
  return Other(next(x), std::log(static_cast<long double>(x)), x, 2);
}

double log10(double x) noexcept {
  static const auto next = Next<double (*)(double)>("log10");
  return Other(next(x), std::log10(static_cast<long double>(x)), x, 3);
}

double pow(double x, double y) noexcept {
  static const auto next = Next<double (*)(double, double)>("pow");
  return Other(next(x, y), std::pow(static_cast<long double>(x), static_cast<long double>(y)), x, y);
}

}  // extern "C"
