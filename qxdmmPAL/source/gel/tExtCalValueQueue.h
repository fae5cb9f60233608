#pragma once
// The values an external calibration forces on the measurement, first in,
// first out. Storage comes from the platform allocator in blocks of 16
// values; a push that cannot grow the storage keeps what is queued and sets a
// sticky failure flag.

#include <cstdint>
#include <cstring>

#include "qxpalu/memory.h"

namespace nQXDMM220 {

class tExtCalValueQueue {
 public:
  static constexpr uint32_t kGrowth = 16;

  tExtCalValueQueue() noexcept = default;
  tExtCalValueQueue(const tExtCalValueQueue&) = delete;
  tExtCalValueQueue& operator=(const tExtCalValueQueue&) = delete;
  ~tExtCalValueQueue() { _memDelete(_values); }

  bool push(double value) noexcept {
    if (_end == _capacity && !makeRoom()) return false;
    _values[_end++] = value;
    return true;
  }
  // False when the queue is empty.
  bool pop(double& value) noexcept {
    if (_begin == _end) return false;
    value = _values[_begin++];
    if (_begin == _end) _begin = _end = 0;
    return true;
  }
  uint32_t size() const noexcept { return _end - _begin; }
  bool failed() const noexcept { return _failed; }

 private:
  // Moves the queued values to the front, and grows by a block when that
  // frees nothing.
  bool makeRoom() noexcept {
    uint32_t count = _end - _begin;
    if (_begin != 0) {
      std::memmove(_values, _values + _begin, count * sizeof(double));
      _begin = 0;
      _end = count;
      return true;
    }
    if (_capacity > UINT32_MAX - kGrowth) {
      _failed = true;
      return false;
    }
    uint32_t grown = _capacity + kGrowth;
    auto* p = static_cast<double*>(_memNewUsingCRT(static_cast<size_t>(grown) * sizeof(double), 0, nullptr));
    if (p == nullptr) {
      _failed = true;
      return false;
    }
    if (count != 0) std::memcpy(p, _values, count * sizeof(double));
    _memDelete(_values);
    _values = p;
    _capacity = grown;
    return true;
  }

  double* _values = nullptr;
  uint32_t _begin = 0;
  uint32_t _end = 0;
  uint32_t _capacity = 0;
  bool _failed = false;
};

}  // namespace nQXDMM220
