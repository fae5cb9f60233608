#pragma once
// Byte vector whose growth failures are reported into a qxerr::Status.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace qxerr {
class Status;
}

namespace qxhtl {

template <class T>
class Vector {
 public:
  Vector() noexcept = default;
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;
  ~Vector();

  T* data() noexcept { return _data; }
  const T* data() const noexcept { return _data; }
  size_t size() const noexcept { return _length; }
  size_t capacity() const noexcept { return _capacity; }

  // Inserts [first, last) or `count` copies of `value` before `position`.
  // Grows to the largest of 8, 1.5 x the capacity and the needed size.
  bool insert(size_t position, const T* first, const T* last, qxerr::Status& status) noexcept;
  bool insert(size_t position, size_t count, const T& value, qxerr::Status& status) noexcept;
  // Inserts the elements of a forward range with the same growth; a pointer
  // range may lie inside this vector.
  template <std::forward_iterator Iterator>
  bool insertRange(size_t position, Iterator first, Iterator last, qxerr::Status& status) noexcept;
  // Removes [first, last) of this vector's elements; returns first.
  T* erase(T* first, T* last) noexcept;
  void clear() noexcept { _length = 0; }
  // Frees the storage; the vector is then as if never allocated.
  void release() noexcept;

 private:
  bool makeGap(size_t position, size_t count, qxerr::Status& status) noexcept;
  static bool holdsError(const qxerr::Status& status) noexcept;

  T* _data = nullptr;
  size_t _capacity = 0;
  size_t _length = 0;
};

template <class T>
template <std::forward_iterator Iterator>
bool Vector<T>::insertRange(size_t position, Iterator first, Iterator last, qxerr::Status& status) noexcept {
  if constexpr (std::is_pointer_v<Iterator>) {
    return insert(position, first, last, status);
  } else {
    if (holdsError(status)) return false;
    size_t count = static_cast<size_t>(std::distance(first, last));
    if (count == 0) return true;
    if (position > _length) position = _length;
    if (!makeGap(position, count, status)) return false;
    for (T* out = _data + position; first != last; ++first) *out++ = static_cast<T>(*first);
    return true;
  }
}

extern template class Vector<char>;
extern template class Vector<uint64_t>;
extern template class Vector<const unsigned char*>;

}  // namespace qxhtl
