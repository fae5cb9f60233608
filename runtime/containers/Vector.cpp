/*
 * Keeps elements in one heap block and moves them as raw bytes, so an element type must be
 * trivially copyable. Both insert forms check the status, limit the position to the end, let
 * makeGap open a hole and then fill it. A failed insert reports to the status and leaves the
 * elements unchanged.
 */
#include "qxhtl/Vector.h"

#include <cstdint>
#include <cstring>

#include "qxerr/Status.h"
#include "qxhtl/allocatorReports.h"
#include "qxrt/memory.h"

namespace qxhtl {

template <class T>
Vector<T>::~Vector() {
  memFree(_data);
}

template <class T>
bool Vector<T>::holdsError(const qxerr::Status& status) noexcept {
  return status.isError();
}

template <class T>
T* Vector<T>::erase(T* first, T* last) noexcept {
  if (_data == nullptr || first >= last) return first;
  // Closes the hole by moving the tail down; the capacity stays. Erasing elements 1 and 2 of 5
  // moves the last two and leaves a length of 3.
  std::memmove(first, last, static_cast<size_t>(_data + _length - last) * sizeof(T));
  _length -= static_cast<size_t>(last - first);
  return first;
}

template <class T>
void Vector<T>::release() noexcept {
  memFree(_data);
  _data = nullptr;
  _capacity = 0;
  _length = 0;
}

// Expects a position no greater than _length and a status without an error. On success the length
// already counts the gap, whose elements the caller must fill.
template <class T>
bool Vector<T>::makeGap(size_t position, size_t count, qxerr::Status& status) noexcept {
  constexpr size_t kMax = SIZE_MAX / sizeof(T);
  if (_length > kMax - count) {
    reportAllocatorOverflow(status);
    return false;
  }
  size_t needed = _length + count;
  if (needed > _capacity) {
    // Starts at 8 and grows by half unless more is needed: capacity 8 becomes 12 for 9 elements,
    // but 40 for 40.
    size_t capacity = 8;
    if (_capacity <= kMax - _capacity / 2 && _capacity + _capacity / 2 > capacity) capacity = _capacity + _capacity / 2;
    if (needed > capacity) capacity = needed;
    auto* fresh = static_cast<T*>(memAllocate(capacity * sizeof(T)));
    if (fresh == nullptr) {
      reportAllocatorMemoryFull(status);
      return false;
    }
    if (_length != 0) std::memcpy(fresh, _data, _length * sizeof(T));
    memFree(_data);
    _data = fresh;
    _capacity = capacity;
  }
  std::memmove(_data + position + count, _data + position, (_length - position) * sizeof(T));
  _length = needed;
  return true;
}

template <class T>
bool Vector<T>::insert(size_t position, const T* first, const T* last, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  size_t count = static_cast<size_t>(last - first);
  if (count == 0) return true;
  if (position > _length) position = _length;
  if (_data != nullptr && first >= _data && first < _data + _length) {
    // The range moves with the growth and the gap: insert a copy.
    auto* copy = static_cast<T*>(memAllocate(count * sizeof(T)));
    if (copy == nullptr) {
      reportAllocatorMemoryFull(status);
      return false;
    }
    std::memcpy(copy, first, count * sizeof(T));
    // The copy lies outside this vector, so the nested call goes straight to makeGap.
    bool done = insert(position, copy, copy + count, status);
    memFree(copy);
    return done;
  }
  if (!makeGap(position, count, status)) return false;
  std::memcpy(_data + position, first, count * sizeof(T));
  return true;
}

template <class T>
bool Vector<T>::insert(size_t position, size_t count, const T& value, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  if (count == 0) return true;
  if (position > _length) position = _length;
  T fill = value;  // `value` may live in this vector
  if (!makeGap(position, count, status)) return false;
  for (size_t i = 0; i < count; ++i) _data[position + i] = fill;
  return true;
}

template class Vector<char>;
template class Vector<uint64_t>;
template class Vector<const unsigned char*>;

}  // namespace qxhtl
