#pragma once
// A growable array of trivially copyable values (the generator keeps object
// pointers in it). Storage comes from the platform allocator; a growth that
// fails leaves the array as it was and sets a sticky failure flag instead of
// throwing. The array never owns what its values point to.
//
// It stays beside the runtime's qxhtl::Vector because the two fail
// differently: qxhtl::Vector writes -52000 with the runtime's component and
// allocator source into a qxerr::Status, while every generator failure is
// recorded by the generator itself into the caller's tStatus2 (-50352,
// component "qxslgen22u", the line of the step that grew the list). The array
// only keeps the flag, and the step reports it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "qxpalu/memory.h"

namespace nQXSLGEN300 {

template <class T>
class tGrowableArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  tGrowableArray() noexcept = default;
  tGrowableArray(const tGrowableArray&) = delete;
  tGrowableArray& operator=(const tGrowableArray&) = delete;
  tGrowableArray(tGrowableArray&& other) noexcept { swap(other); }
  tGrowableArray& operator=(tGrowableArray&& other) noexcept {
    swap(other);
    return *this;
  }
  ~tGrowableArray() { _memDelete(_data); }

  size_t size() const noexcept { return _size; }
  bool empty() const noexcept { return _size == 0; }
  bool failed() const noexcept { return _failed; }

  // Unchecked, like a built-in array: callers index below size().
  T& operator[](size_t i) noexcept { return _data[i]; }
  const T& operator[](size_t i) const noexcept { return _data[i]; }

  bool append(const T& value) noexcept {
    if (!makeRoom()) return false;
    _data[_size++] = value;
    return true;
  }

  bool insertFront(const T& value) noexcept {
    if (!makeRoom()) return false;
    std::memmove(static_cast<void*>(_data + 1), static_cast<const void*>(_data), _size * sizeof(T));
    _data[0] = value;
    ++_size;
    return true;
  }

  // Keeps the storage and the failure flag.
  void clear() noexcept { _size = 0; }
  // Drops the values from position n on; keeps the storage.
  void truncate(size_t n) noexcept {
    if (n < _size) _size = n;
  }

  void swap(tGrowableArray& other) noexcept {
    T* d = _data;
    _data = other._data;
    other._data = d;
    size_t n = _size;
    _size = other._size;
    other._size = n;
    n = _capacity;
    _capacity = other._capacity;
    other._capacity = n;
    bool f = _failed;
    _failed = other._failed;
    other._failed = f;
  }

 private:
  static constexpr size_t kMaxCapacity = SIZE_MAX / sizeof(T) / 2;

  bool makeRoom() noexcept {
    if (_size < _capacity) return true;
    if (_capacity >= kMaxCapacity) {
      _failed = true;
      return false;
    }
    size_t grown = _capacity < 4 ? 8 : _capacity * 2;
    if (grown > kMaxCapacity) grown = kMaxCapacity;
    auto* p = static_cast<T*>(_memNewUsingCRT(grown * sizeof(T), 0, nullptr));
    if (p == nullptr) {
      _failed = true;
      return false;
    }
    if (_size != 0) std::memcpy(static_cast<void*>(p), static_cast<const void*>(_data), _size * sizeof(T));
    _memDelete(_data);
    _data = p;
    _capacity = grown;
    return true;
  }

  T* _data = nullptr;
  size_t _size = 0;
  size_t _capacity = 0;
  bool _failed = false;
};

}  // namespace nQXSLGEN300
