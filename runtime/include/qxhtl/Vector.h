#pragma once
// Byte vector whose growth failures are reported into a qxerr::Status.

#include <cstddef>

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
  void clear() noexcept { _length = 0; }

 private:
  bool makeGap(size_t position, size_t count, qxerr::Status& status) noexcept;

  T* _data = nullptr;
  size_t _capacity = 0;
  size_t _length = 0;
};

extern template class Vector<char>;

}  // namespace qxhtl
