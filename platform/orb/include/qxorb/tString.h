#pragma once
// Strings of the object broker's serialization interfaces. Storage comes from
// the platform allocator; a growth that fails sets `failed` and leaves the text
// as it was, so a reader can report the failure instead of crashing.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qxpalu/memory.h"

namespace nQXORB100 {

template <class CharT>
class tBasicString {
 public:
  tBasicString() noexcept = default;
  tBasicString(const tBasicString&) = delete;
  tBasicString& operator=(const tBasicString&) = delete;
  tBasicString(tBasicString&& other) noexcept { swap(other); }
  tBasicString& operator=(tBasicString&& other) noexcept {
    if (this != &other) {
      tBasicString gone;
      swap(other);
      gone.swap(other);
    }
    return *this;
  }
  ~tBasicString() { _memDelete(_data); }

  void swap(tBasicString& other) noexcept {
    CharT* data = _data;
    size_t size = _size;
    size_t capacity = _capacity;
    bool failed = _failed;
    _data = other._data;
    _size = other._size;
    _capacity = other._capacity;
    _failed = other._failed;
    other._data = data;
    other._size = size;
    other._capacity = capacity;
    other._failed = failed;
  }

  const CharT* data() const noexcept { return _data != nullptr ? _data : empty(); }
  size_t size() const noexcept { return _size; }
  bool failed() const noexcept { return _failed; }

  // Makes room for n characters plus a terminator; false (and `failed`) when
  // the storage cannot be had.
  bool reserve(size_t n) noexcept {
    if (n < _capacity) return true;
    if (n >= SIZE_MAX / sizeof(CharT) - 1) return fail();
    auto* p = static_cast<CharT*>(_memNewUsingCRT((n + 1) * sizeof(CharT), 0, nullptr));
    if (p == nullptr) return fail();
    if (_size != 0) std::memcpy(p, _data, _size * sizeof(CharT));
    p[_size] = CharT();
    _memDelete(_data);
    _data = p;
    _capacity = n + 1;
    return true;
  }

  bool push_back(CharT c) noexcept {
    if (_size + 1 >= _capacity && !reserve(_capacity < 8 ? 8 : _capacity * 2)) return false;
    _data[_size++] = c;
    _data[_size] = CharT();
    return true;
  }

  bool assign(const CharT* text, size_t length) noexcept {
    if (!reserve(length)) return false;
    if (length != 0) std::memmove(_data, text, length * sizeof(CharT));
    _size = length;
    _data[_size] = CharT();
    return true;
  }

  void clear() noexcept {
    _size = 0;
    if (_data != nullptr) _data[0] = CharT();
  }

 private:
  static const CharT* empty() noexcept {
    static const CharT kEmpty[1] = {CharT()};
    return kEmpty;
  }
  bool fail() noexcept {
    _failed = true;
    return false;
  }

  CharT* _data = nullptr;
  size_t _size = 0;
  size_t _capacity = 0;
  bool _failed = false;
};

using tString = tBasicString<char>;
using tWString = tBasicString<wchar_t>;

}  // namespace nQXORB100
