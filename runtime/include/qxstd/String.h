/*
 * Holds a movable, non-copyable text as buffer, size, capacity and failure flag. Every growth goes
 * through reserve(), which fills a new buffer before it frees the old one, so a failed allocation
 * changes nothing but the flag. Callers can chain several edits and test failed() once at the end,
 * since later successful edits leave the flag set. Copying is explicit, through assign(), because
 * it can fail.
 */
#pragma once
// The runtime's standard strings: storage from memAllocate, never throws. A
// growth that fails sets a sticky failure flag and keeps the old text; the
// owner reports it (usually -50352). Exceeding the maximum length is the one
// case that halts the process.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "qxrt/memory.h"

namespace qxstd {

template <class CharT>
class basic_string {
 public:
  // Half the addressable count, so that neither the growth by one half nor the byte count with the
  // terminator can overflow size_t.
  static constexpr size_t kMaxSize = (SIZE_MAX / sizeof(CharT)) / 2;

  basic_string() noexcept = default;
  basic_string(const basic_string&) = delete;
  basic_string& operator=(const basic_string&) = delete;
  basic_string(basic_string&& other) noexcept { swap(other); }
  // The source receives this string's old text, buffer and failure flag, and frees the buffer when
  // it is destroyed.
  basic_string& operator=(basic_string&& other) noexcept {
    swap(other);
    return *this;
  }
  ~basic_string() { memFree(_data); }

  const CharT* c_str() const noexcept { return _data != nullptr ? _data : emptyText(); }
  const CharT* data() const noexcept { return c_str(); }
  // Writable characters [0, size()); a string never allocated gives a read-only "".
  CharT* data() noexcept { return _data != nullptr ? _data : const_cast<CharT*>(emptyText()); }
  size_t size() const noexcept { return _size; }
  size_t length() const noexcept { return _size; }
  size_t capacity() const noexcept { return _capacity; }
  bool empty() const noexcept { return _size == 0; }
  bool failed() const noexcept { return _failed; }
  void clearFailure() noexcept { _failed = false; }
  // Reads the buffer without the fallback of c_str(): the string must have been allocated and i be
  // at most size().
  CharT operator[](size_t i) const noexcept { return _data[i]; }

  // Room for n characters and the terminator.
  bool reserve(size_t n) noexcept {
    if (n > kMaxSize) haltOnStringLengthError();
    // The null test makes even reserve(0) allocate, since assign() writes a terminator afterwards.
    if (_data != nullptr && n <= _capacity) return true;
    size_t grown = _capacity + _capacity / 2;
    // Growth by half keeps repeated appends cheap: from capacity 10, a request for 11 gives 15, a
    // request for 40 gives 40.
    size_t want = n > grown ? n : grown;
    if (want > kMaxSize) want = n;
    auto* p = static_cast<CharT*>(memAllocate((want + 1) * sizeof(CharT)));
    if (p == nullptr) {
      _failed = true;
      return false;
    }
    if (_size != 0) std::memcpy(p, _data, _size * sizeof(CharT));
    p[_size] = CharT();
    memFree(_data);
    _data = p;
    _capacity = want;
    return true;
  }

  // New characters are NUL; shrinking keeps the buffer.
  bool resize(size_t n) noexcept {
    if (n > _size) {
      if (!reserve(n)) return false;
      std::memset(_data + _size, 0, (n - _size) * sizeof(CharT));
    }
    _size = n;
    if (_data != nullptr) _data[n] = CharT();
    return true;
  }

  bool assign(const CharT* text, size_t n) noexcept {
    if (n > kMaxSize) haltOnStringLengthError();
    if (_data != nullptr && n <= _capacity) {
      // memmove, because the text may be part of this string.
      std::memmove(_data, text, n * sizeof(CharT));
      _data[n] = CharT();
      _size = n;
      return true;
    }
    basic_string fresh;
    if (!fresh.reserve(n)) {
      _failed = true;
      return false;
    }
    if (n != 0) std::memcpy(fresh._data, text, n * sizeof(CharT));
    fresh._data[n] = CharT();
    fresh._size = n;
    // swap() exchanges the flags too; without this line a successful assign would clear an earlier
    // failure.
    fresh._failed = _failed;
    swap(fresh);
    return true;
  }
  bool assign(const CharT* text) noexcept { return assign(text, lengthOf(text)); }

  bool append(const CharT* text, size_t n) noexcept {
    if (n > kMaxSize - _size) haltOnStringLengthError();
    if (n == 0) return true;
    // The source may lie inside this string's buffer.
    const CharT* old = _data;
    bool inside = old != nullptr && text >= old && text < old + _capacity + 1;
    // reserve() may free the buffer the source lies in, so its position is kept as an offset. With
    // "abcd" at capacity 4, appending 2 characters from offset 1 moves to capacity 6 and gives
    // "abcdbc".
    size_t offset = inside ? static_cast<size_t>(text - old) : 0;
    if (!reserve(_size + n)) return false;
    const CharT* src = inside ? _data + offset : text;
    std::memmove(_data + _size, src, n * sizeof(CharT));
    _size += n;
    _data[_size] = CharT();
    return true;
  }
  bool append(const CharT* text) noexcept { return append(text, lengthOf(text)); }
  bool push_back(CharT c) noexcept { return append(&c, 1); }

  // Keeps the buffer for reuse and, unlike resize(0), also resets the failure flag.
  void clear() noexcept {
    _size = 0;
    _failed = false;
    if (_data != nullptr) _data[0] = CharT();
  }

  void swap(basic_string& other) noexcept {
    CharT* d = _data;
    _data = other._data;
    other._data = d;
    size_t s = _size;
    _size = other._size;
    other._size = s;
    size_t c = _capacity;
    _capacity = other._capacity;
    other._capacity = c;
    bool f = _failed;
    _failed = other._failed;
    other._failed = f;
  }

 private:
  static const CharT* emptyText() noexcept {
    static const CharT kEmpty[1] = {CharT()};
    return kEmpty;
  }
  static size_t lengthOf(const CharT* text) noexcept {
    // A null text counts as empty.
    if (text == nullptr) return 0;
    size_t n = 0;
    while (text[n] != CharT()) ++n;
    return n;
  }

  CharT* _data = nullptr;
  size_t _size = 0;
  // Characters that fit, without the terminator; the buffer holds one more.
  size_t _capacity = 0;
  bool _failed = false;
};

using string = basic_string<char>;
using wstring = basic_string<wchar_t>;

}  // namespace qxstd
