/*
 * Stores char or wchar_t text in one heap block that grows on demand and ends with a terminator.
 * Errors travel through the caller's Status: an operation given one that already holds an error
 * changes nothing, and a new overflow or allocation failure is reported there while the old text
 * stays. In this code reserve does the allocating, and append, assign and insert build on it. A
 * string without a block reads as a shared empty text.
 */
#include "qxhtl/BasicString.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "qxerr/Status.h"
#include "qxhtl/allocatorReports.h"
#include "qxrt/memory.h"

namespace qxhtl {

namespace {

// Largest capacity: one character is added for the terminator, and a wide
// size above 2^62 - 1 characters counts as overflow.
template <class CharT>
constexpr size_t maxCapacity() {
  if constexpr (sizeof(CharT) == 1) {
    return SIZE_MAX - 1;
  } else {
    return (size_t{1} << 62) - 1;
  }
}

template <class CharT>
size_t textLength(const CharT* text) {
  // Null counts as empty text, because strlen and wcslen must not be given a null pointer.
  if (text == nullptr) return 0;
  if constexpr (sizeof(CharT) == 1) {
    return std::strlen(text);
  } else {
    return std::wcslen(text);
  }
}

template <class CharT>
const CharT kEmpty[1] = {CharT()};

}  // namespace

template <class CharT>
BasicString<CharT>::BasicString(const CharT* text, qxerr::Status& status) noexcept {
  size_t n = textLength(text);
  // Even empty text gets a block here, since reserve allocates whenever the capacity is 0. On
  // failure the string is left without text.
  if (!reserve(n, status)) return;
  if (n != 0) std::memcpy(_data, text, n * sizeof(CharT));
  _length = n;
  _data[n] = CharT();
}

template <class CharT>
BasicString<CharT>::BasicString(BasicString&& other) noexcept {
  swap(other);
}

template <class CharT>
BasicString<CharT>& BasicString<CharT>::operator=(BasicString&& other) noexcept {
  // The old block passes to other and is freed with it, not here. Moving a string onto itself
  // changes nothing.
  swap(other);
  return *this;
}

template <class CharT>
BasicString<CharT>::~BasicString() {
  memFree(_data);
  _data = nullptr;
  _capacity = 0;
  _length = 0;
}

template <class CharT>
const CharT* BasicString<CharT>::c_str() const noexcept {
  return _data != nullptr ? _data : kEmpty<CharT>;
}

// Makes room for n characters plus the terminator; text and length stay as they are.
template <class CharT>
bool BasicString<CharT>::reserve(size_t n, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  if (_capacity >= n && _capacity != 0) return true;
  constexpr size_t kMax = maxCapacity<CharT>();
  if (n > kMax) {
    reportAllocatorOverflow(status);
    return false;
  }
  // A block holds at least 127 characters, and growing by half saves repeated appends from
  // reallocating each time. From capacity 127, a request for 128 gives 127 + 63 = 190, while a
  // request for 300 gives 300.
  size_t capacity = n > 127 ? n : 127;
  if (_capacity <= kMax - _capacity / 2) {
    size_t grown = _capacity + _capacity / 2;
    if (grown > capacity) capacity = grown;
  }
  auto* fresh = static_cast<CharT*>(memAllocate((capacity + 1) * sizeof(CharT)));
  if (fresh == nullptr) {
    reportAllocatorMemoryFull(status);
    return false;
  }
  // The extra character carries the terminator along; a first block gets its own, so a block is
  // never left without one.
  if (_data != nullptr) {
    std::memcpy(fresh, _data, (_length + 1) * sizeof(CharT));
  } else {
    fresh[0] = CharT();
  }
  memFree(_data);
  _data = fresh;
  _capacity = capacity;
  return true;
}

template <class CharT>
bool BasicString<CharT>::append(const CharT* text, qxerr::Status& status) noexcept {
  return append(text, text + textLength(text), status);
}

template <class CharT>
bool BasicString<CharT>::append(const CharT* first, const CharT* last, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  size_t n = static_cast<size_t>(last - first);
  if (n == 0) return true;
  // Subtracting from the maximum avoids the wrap that _length + n could have.
  if (_length > maxCapacity<CharT>() - n) {
    reportAllocatorOverflow(status);
    return false;
  }
  // A source inside this string is read from its new place after growth.
  bool inside = _data != nullptr && first >= _data && first <= _data + _length;
  // The offset must be taken before reserve, which may free the block that first points into.
  size_t offset = inside ? static_cast<size_t>(first - _data) : 0;
  if (!reserve(_length + n, status)) return false;
  const CharT* source = inside ? _data + offset : first;
  std::memmove(_data + _length, source, n * sizeof(CharT));
  _length += n;
  _data[_length] = CharT();
  return true;
}

template <class CharT>
bool BasicString<CharT>::assign(const CharT* text, qxerr::Status& status) noexcept {
  return assign(text, text + textLength(text), status);
}

template <class CharT>
bool BasicString<CharT>::assign(const CharT* text, size_t length, qxerr::Status& status) noexcept {
  return assign(text, text + length, status);
}

template <class CharT>
bool BasicString<CharT>::assign(const CharT* first, const CharT* last, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  size_t n = static_cast<size_t>(last - first);
  if (n == 0) {
    clear();
    return true;
  }
  // The source may be part of this string, such as its own tail, so the move must allow overlap.
  if (_data != nullptr && _capacity >= n) {
    std::memmove(_data, first, n * sizeof(CharT));
    _length = n;
    _data[n] = CharT();
    return true;
  }
  // Copy and swap: a failure leaves the old text.
  BasicString fresh;
  if (!fresh.append(first, last, status)) return false;
  // The old block goes to fresh, whose destructor frees it on return.
  swap(fresh);
  return true;
}

template <class CharT>
bool BasicString<CharT>::assign(const BasicString& other, qxerr::Status& status) noexcept {
  // Assigning a string to itself copies nothing but still returns false for a status already in
  // error.
  if (this == &other) return !status.isError();
  return assign(other.c_str(), other.c_str() + other._length, status);
}

template <class CharT>
bool BasicString<CharT>::insert(size_t position, const CharT* first, const CharT* last,
                                qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  size_t n = static_cast<size_t>(last - first);
  if (n == 0) return true;
  if (position > _length) position = _length;
  if (_length > maxCapacity<CharT>() - n) {
    reportAllocatorOverflow(status);
    return false;
  }
  // Opening the gap would shift or free the source, so a copy is inserted. It lies outside this
  // block, so the nested call skips this branch.
  if (_data != nullptr && first >= _data && first <= _data + _length) {
    BasicString copy;
    if (!copy.append(first, last, status)) return false;
    return insert(position, copy._data, copy._data + n, status);
  }
  if (!reserve(_length + n, status)) return false;
  // The extra character moves the terminator too. Inserting "XY" at 1 in "abcd" moves four
  // characters, "bcd" and the terminator, from index 1 to index 3.
  std::memmove(_data + position + n, _data + position, (_length - position + 1) * sizeof(CharT));
  std::memcpy(_data + position, first, n * sizeof(CharT));
  _length += n;
  return true;
}

// Keeps the block and its capacity, so later text can reuse them.
template <class CharT>
CharT* BasicString<CharT>::clear() noexcept {
  _length = 0;
  if (_data == nullptr) return const_cast<CharT*>(kEmpty<CharT>);
  _data[0] = CharT();
  return _data;
}

template <class CharT>
void BasicString<CharT>::swap(BasicString& other) noexcept {
  CharT* data = _data;
  _data = other._data;
  other._data = data;
  size_t capacity = _capacity;
  _capacity = other._capacity;
  other._capacity = capacity;
  size_t length = _length;
  _length = other._length;
  other._length = length;
}

template class BasicString<char>;
template class BasicString<wchar_t>;

}  // namespace qxhtl
