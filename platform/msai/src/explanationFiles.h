#pragma once
// Reading explanation files. Storage comes from the C allocator and a
// shortage throws std::bad_alloc, which the exported functions catch; the
// files' texts never depend on the allocation operators of the process.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace qxmsai {

template <class T>
struct tCrtAllocator {
  using value_type = T;
  tCrtAllocator() noexcept = default;
  template <class U>
  tCrtAllocator(const tCrtAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = std::malloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  template <class U>
  bool operator==(const tCrtAllocator<U>&) const noexcept {
    return true;
  }
};

using tText = std::basic_string<char, std::char_traits<char>, tCrtAllocator<char>>;
using tWideText = std::basic_string<wchar_t, std::char_traits<wchar_t>, tCrtAllocator<wchar_t>>;

// The first explanation file of `directory` (in name order) that describes
// `code`; false when none does or the directory cannot be read.
bool findInDirectory(const tText& directory, int32_t code, tWideText& text);

// UTF-8 both ways; an invalid sequence becomes U+FFFD.
tWideText decodeUtf8(const tText& text);
tText encodeUtf8(const wchar_t* text);

}  // namespace qxmsai
