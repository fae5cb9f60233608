#pragma once
// Strings whose growth failures are reported into a qxerr::Status. The text is
// always NUL-terminated; one character more is allocated than the capacity.
// Every operation does nothing when the status already holds an error, and a
// failed growth keeps the old text.

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace qxerr {
class Status;
}

namespace qxhtl {

template <class CharT>
class BasicString {
 public:
  BasicString() noexcept = default;
  BasicString(const CharT* text, qxerr::Status& status) noexcept;
  BasicString(BasicString&& other) noexcept;
  BasicString& operator=(BasicString&& other) noexcept;
  BasicString(const BasicString&) = delete;
  BasicString& operator=(const BasicString&) = delete;
  ~BasicString();

  const CharT* c_str() const noexcept;
  CharT* data() noexcept { return _data; }
  size_t size() const noexcept { return _length; }
  size_t length() const noexcept { return _length; }
  size_t capacity() const noexcept { return _capacity; }
  bool empty() const noexcept { return _length == 0; }

  bool reserve(size_t n, qxerr::Status& status) noexcept;
  bool append(const CharT* text, qxerr::Status& status) noexcept;
  bool append(const CharT* first, const CharT* last, qxerr::Status& status) noexcept;
  bool assign(const CharT* text, qxerr::Status& status) noexcept;
  bool assign(const CharT* text, size_t length, qxerr::Status& status) noexcept;
  bool assign(const CharT* first, const CharT* last, qxerr::Status& status) noexcept;
  bool assign(const BasicString& other, qxerr::Status& status) noexcept;
  bool insert(size_t position, const CharT* first, const CharT* last, qxerr::Status& status) noexcept;
  // Inserts the elements of a forward range; a pointer range may lie inside
  // this string.
  template <std::forward_iterator Iterator>
  bool insertRange(size_t position, Iterator first, Iterator last, qxerr::Status& status) noexcept;
  // Removes [first, last) of this string's characters; returns first.
  CharT* erase(CharT* first, CharT* last) noexcept;
  // Length 0, NUL at the start; returns the text.
  CharT* clear() noexcept;
  // Frees the buffer; the string is then as if never allocated.
  void release() noexcept;
  void swap(BasicString& other) noexcept;

 private:
  // Opens `count` characters at `position`; *gap points at them.
  bool openGap(size_t position, size_t count, CharT** gap, qxerr::Status& status) noexcept;

  CharT* _data = nullptr;
  size_t _capacity = 0;
  size_t _length = 0;
};

template <class CharT>
template <std::forward_iterator Iterator>
bool BasicString<CharT>::insertRange(size_t position, Iterator first, Iterator last, qxerr::Status& status) noexcept {
  if constexpr (std::is_pointer_v<Iterator>) {
    return insert(position, first, last, status);
  } else {
    CharT* gap = nullptr;
    if (!openGap(position, static_cast<size_t>(std::distance(first, last)), &gap, status)) return false;
    for (; first != last; ++first) *gap++ = static_cast<CharT>(*first);
    return true;
  }
}

extern template class BasicString<char>;
extern template class BasicString<wchar_t>;

using String = BasicString<char>;
using WString = BasicString<wchar_t>;

}  // namespace qxhtl
