#pragma once
// A text cursor over storage the caller owns: appends never write beyond the
// storage's last byte, and the text stays NUL-terminated once something was
// written. A cut text shows only in append's result.

#include <cstddef>
#include <cstring>

class BoundedTextBuffer {
 public:
  // Binds `capacity` bytes at `storage` (the NUL included); writes nothing.
  BoundedTextBuffer(char* storage, size_t capacity) noexcept : _data(storage), _capacity(capacity), _length(0) {}

  size_t length() const noexcept { return _length; }

  // True when all of `text` was appended. Storage of capacity 0 is never
  // written.
  bool append(const char* text) noexcept {
    size_t n = std::strlen(text);
    if (n == 0) return true;
    if (_capacity == 0 || _length + 1 >= _capacity) return false;
    size_t room = _capacity - _length - 1;
    size_t k = n < room ? n : room;
    std::memcpy(_data + _length, text, k);
    _length += k;
    _data[_length] = '\0';
    return n <= room;
  }

 private:
  char* _data;
  size_t _capacity;
  size_t _length;
};
