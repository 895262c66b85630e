// Doubles held in the object up to kInline, on the heap beyond, with the
// few operations of std::vector the routines use: the arrays one call
// makes (a property's derivatives by mole fraction, a list's scratch) then
// allocate nothing for the usual lists, as a routine's work arrays would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace qvr {

class Buffer {
 public:
  static constexpr std::size_t kInline = 32;

  Buffer() = default;
  explicit Buffer(std::size_t n) { resize(n); }
  Buffer(const Buffer& o) { CopyFrom(o); }
  Buffer& operator=(const Buffer& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }

  // New elements are 0.0, as a vector's are.
  void resize(std::size_t n) {
    Reserve(n);
    if (n > n_) std::fill(data_ + n_, data_ + n, 0.0);
    n_ = n;
  }
  void assign(std::size_t n, double v) {
    Reserve(n);
    std::fill(data_, data_ + n, v);
    n_ = n;
  }
  std::size_t size() const { return n_; }
  double* data() { return data_; }
  const double* data() const { return data_; }
  double& operator[](std::size_t i) { return data_[i]; }
  double operator[](std::size_t i) const { return data_[i]; }
  double* begin() { return data_; }
  double* end() { return data_ + n_; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + n_; }

 private:
  void Reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::unique_ptr<double[]> grown(new double[n]);
    std::copy(data_, data_ + n_, grown.get());
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = n;
  }
  void CopyFrom(const Buffer& o) {
    Reserve(o.n_);
    std::copy(o.data_, o.data_ + o.n_, data_);
    n_ = o.n_;
  }

  double inline_[kInline];
  std::unique_ptr<double[]> heap_;
  double* data_ = inline_;
  std::size_t n_ = 0, capacity_ = kInline;
};

}  // namespace qvr
