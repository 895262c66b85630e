// Calls routines of the routine libraries through the 14-argument interface,
// as the host does: an argument block of 8-byte slots, the dimension table,
// 1-based slot offsets, the failure flag and the derivative array.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orvexp/PropertyContext.h"
#include "qvcompat/Platform.h"

namespace rt {

// The routine interface: 14 pointers, nothing returned.
typedef void(QV_STDCALL* RoutinePointer)(double* block, int* dims, double* block2, int* outputDims, int* inputOffsets,
                                         int* outputOffsets, int* ifail, int* auxInteger, double* auxReals,
                                         int* auxParameter, double* work, int* outputCount, int* inputCount,
                                         int* callType);

// One argument: a real scalar or array, an integer, a string or a string array.
struct Arg {
  char kind = 'r';  // r a i s S
  std::vector<double> reals;
  int integer = 0;
  std::vector<std::string> texts;

  int Elements() const {
    if (kind == 'a') return static_cast<int>(reals.size());
    if (kind == 'S') return static_cast<int>(texts.size());
    return 1;
  }
  int Slots() const {
    if (kind == 'a') return static_cast<int>(reals.size());
    if (kind == 's') return 8;
    if (kind == 'S') return 8 * static_cast<int>(texts.size());
    return 1;
  }
};

inline Arg R(double v) { return Arg{'r', {v}, 0, {}}; }
inline Arg A(std::vector<double> v) { return Arg{'a', std::move(v), 0, {}}; }
inline Arg I(int v) { return Arg{'i', {}, v, {}}; }
inline Arg S(std::string v) { return Arg{'s', {}, 0, {std::move(v)}}; }
inline Arg SA(std::vector<std::string> v) { return Arg{'S', {}, 0, std::move(v)}; }

// A loaded routine library with its test hooks.
class Module {
 public:
  explicit Module(const char* base) {
    std::string path = std::string(QV_BINARY_DIR) + "/bin/" + base + qvcompat::ModuleSuffix();
    handle_ = qvcompat::OpenLibrary(path.c_str());
    EXPECT_NE(handle_, nullptr) << qvcompat::LastError();
  }
  ~Module() { qvcompat::CloseLibrary(handle_); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  RoutinePointer Routine(const char* name) const {
    return reinterpret_cast<RoutinePointer>(qvcompat::FindSymbol(handle_, name));
  }
  void FailNext(const char* routine, int count) const {
    auto f = reinterpret_cast<void (*)(const char*, int)>(qvcompat::FindSymbol(handle_, "QV_RoutineTestFailNext"));
    ASSERT_NE(f, nullptr);
    f(routine, count);
  }
  int Calls(const char* routine) const {
    auto f = reinterpret_cast<int (*)(const char*)>(qvcompat::FindSymbol(handle_, "QV_RoutineTestCallCount"));
    return f ? f(routine) : -1;
  }

 private:
  void* handle_ = nullptr;
};

// The component list a call is bracketed with.
class List {
 public:
  explicit List(const std::vector<std::string>& names) {
    std::vector<const char*> p;
    for (const auto& n : names) p.push_back(n.c_str());
    QV_PropertyContextPush(static_cast<int>(p.size()), p.data());
  }
  ~List() { QV_PropertyContextPop(); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;
};

// One procedure's argument block, kept across calls as the host keeps it.
class Call {
 public:
  // outputs: element count per output, 0 for a scalar.
  Call(const Module& m, const char* routine, std::vector<Arg> inputs, std::vector<int> outputs)
      : routine_(m.Routine(routine)), name_(routine), in_(std::move(inputs)), outSizes_(std::move(outputs)) {
    EXPECT_NE(routine_, nullptr) << routine;
    int slot = 0;
    for (const Arg& a : in_) {
      inOff_.push_back(slot + 1);
      slot += a.Slots();
      inElements_ += a.Elements();
      if (a.kind == 'a' || a.kind == 'S') dims_.push_back(a.Elements());
    }
    firstOutDim_ = static_cast<int>(dims_.size());
    for (int n : outSizes_) {
      outOff_.push_back(slot + 1);
      slot += n > 0 ? n : 1;
      outElements_ += n > 0 ? n : 1;
      if (n > 0) dims_.push_back(n);
    }
    dims_.push_back(0);
    block_.assign(static_cast<std::size_t>(slot), 0.0);
    derivs_.assign(static_cast<std::size_t>(inElements_ * outElements_), 0.0);
    Pack();
  }

  // Calls with the call type; returns the failure flag as the routine left it.
  int Run(int type = 0) {
    Pack();
    int ifail = 1, aux = 0, auxLen = derivLength_ >= 0 ? derivLength_ : static_cast<int>(derivs_.size()), type2 = type;
    double work[256] = {};
    std::fill(derivs_.begin(), derivs_.end(), -12345.0);
    if (!routine_) return -1;
    routine_(block_.data(), dims_.data(), block_.data(), dims_.data() + firstOutDim_, inOff_.data(), outOff_.data(),
             &ifail, &aux, type == 4 ? derivs_.data() : nullptr, &auxLen, work, &outElements_, &inElements_, &type2);
    return ifail;
  }

  Arg& In(int k) { return in_[static_cast<std::size_t>(k)]; }
  double Out(int k, int e = 0) const { return block_[static_cast<std::size_t>(outOff_[k] - 1 + e)]; }
  std::vector<double> OutArray(int k) const {
    int n = outSizes_[static_cast<std::size_t>(k)];
    return std::vector<double>(block_.begin() + outOff_[k] - 1, block_.begin() + outOff_[k] - 1 + (n > 0 ? n : 1));
  }
  void SetOut(int k, double v, int e = 0) { block_[static_cast<std::size_t>(outOff_[k] - 1 + e)] = v; }
  // The input slot's value now (the routine may have written it).
  double InSlot(int k, int e = 0) const { return block_[static_cast<std::size_t>(inOff_[k] - 1 + e)]; }
  // d(output element o)/d(input element m) of the last call of type 4.
  double D(int o, int m) const { return derivs_[static_cast<std::size_t>(o * inElements_ + m)]; }
  // The length the host claims for the derivative array (default: its size).
  void SetDerivLength(int n) { derivLength_ = n; }
  int InputElements() const { return inElements_; }
  int OutputElements() const { return outElements_; }
  const double* Block() const { return block_.data(); }
  const char* Name() const { return name_.c_str(); }

 private:
  void Pack() {
    for (std::size_t k = 0; k < in_.size(); ++k) {
      const Arg& a = in_[k];
      double* s = block_.data() + inOff_[k] - 1;
      switch (a.kind) {
        case 'r':
        case 'a':
          for (std::size_t e = 0; e < a.reals.size(); ++e) s[e] = a.reals[e];
          break;
        case 'i': {
          std::int32_t v = a.integer;
          std::memcpy(s, &v, sizeof v);
          break;
        }
        default:
          for (std::size_t e = 0; e < a.texts.size(); ++e) {
            char* c = reinterpret_cast<char*>(s + 8 * e);
            std::memset(c, ' ', 64);
            std::memcpy(c, a.texts[e].data(), std::min<std::size_t>(64, a.texts[e].size()));
          }
      }
    }
  }

  RoutinePointer routine_;
  std::string name_;
  std::vector<Arg> in_;
  std::vector<int> outSizes_;
  std::vector<int> inOff_, outOff_, dims_;
  int firstOutDim_ = 0;
  int derivLength_ = -1;
  int inElements_ = 0, outElements_ = 0;
  std::vector<double> block_, derivs_;
};

}  // namespace rt
