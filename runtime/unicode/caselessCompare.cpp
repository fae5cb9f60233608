#include "qxrt/caselessCompare.h"

#include <cstddef>
#include <cstring>

#include "qxrt/caseFold.h"

namespace {

// Decodes UTF-8 by its lead bytes alone and hands out folded code points.
class tUtf8FoldCursor {
 public:
  tUtf8FoldCursor(const char* begin, const char* end)
      : _p(reinterpret_cast<const unsigned char*>(begin)), _end(reinterpret_cast<const unsigned char*>(end)) {}

  // The next folded code point into `out`; false at the end of the text.
  bool next(uint32_t& out) {
    if (_next == _count) {
      if (_p == _end) return false;
      _count = caseFoldCodePoint(decode(), _folded);
      _next = 0;
    }
    out = _folded[_next++];
    return true;
  }

 private:
  uint32_t decode() {
    uint32_t lead = *_p++;
    size_t more = 0;
    uint32_t bits = lead;
    if ((lead & 0xE0) == 0xC0) {
      more = 1;
      bits = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      bits = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3;
      bits = lead & 0x07;
    }
    // A sequence cut short by the end of the text: it and every byte after it
    // stand alone.
    if (more == 0 || _loose || static_cast<size_t>(_end - _p) < more) {
      _loose = _loose || more != 0;
      return lead;
    }
    for (size_t i = 0; i < more; ++i) bits = (bits << 6) | (*_p++ & 0x3Fu);
    return bits;
  }

  const unsigned char* _p;
  const unsigned char* _end;
  bool _loose = false;
  uint32_t _folded[3] = {};
  int _count = 0;
  int _next = 0;
};

class tUtf32FoldCursor {
 public:
  tUtf32FoldCursor(const char32_t* begin, const char32_t* end) : _p(begin), _end(end) {}

  bool next(char32_t& out) {
    if (_next == _count) {
      if (_p == _end) return false;
      _count = caseFoldUtf32(*_p++, _folded);
      _next = 0;
    }
    out = _folded[_next++];
    return true;
  }

 private:
  const char32_t* _p;
  const char32_t* _end;
  char32_t _folded[3] = {};
  int _count = 0;
  int _next = 0;
};

template <class Cursor, class CodePoint>
int32_t compareFolded(Cursor a, Cursor b) {
  for (;;) {
    CodePoint x = 0;
    CodePoint y = 0;
    bool hasA = a.next(x);
    bool hasB = b.next(y);
    if (!hasA) return hasB ? -1 : 0;
    if (!hasB) return 1;
    if (x != y) return x < y ? -1 : 1;
  }
}

// How a code point's folded form meets the text at `other`.
enum tFoldMatch { kDoesNotFold, kNoMatch, kMatch };

tFoldMatch matchFolded(char32_t codePoint, const char32_t* other, const char32_t* otherEnd, size_t& length) {
  char32_t folded[3];
  int count = caseFoldUtf32(codePoint, folded);
  if (count == 1 && folded[0] == codePoint) return kDoesNotFold;
  length = static_cast<size_t>(count);
  if (static_cast<size_t>(otherEnd - other) < length) return kNoMatch;
  for (size_t i = 0; i < length; ++i) {
    if (other[i] != folded[i]) return kNoMatch;
  }
  return kMatch;
}

}  // namespace

int32_t utf8CaseInsensitiveCompare(const char* first, const char* firstEnd, const char* second,
                                   const char* secondEnd) noexcept {
  size_t firstLength = static_cast<size_t>(firstEnd - first);
  // memcmp, not strncmp: an embedded NUL must not end the comparison.
  if (firstLength == static_cast<size_t>(secondEnd - second) &&
      (firstLength == 0 || std::memcmp(first, second, firstLength) == 0)) {
    return 0;
  }
  return compareFolded<tUtf8FoldCursor, uint32_t>(tUtf8FoldCursor(first, firstEnd), tUtf8FoldCursor(second, secondEnd));
}

int32_t unicodeCaselessCompareUtf32(const char32_t* a, const char32_t* aEnd, const char32_t* b,
                                    const char32_t* bEnd) noexcept {
  // Fast path over texts that are equal or match by simple foldings; the
  // first place it cannot decide goes to the full compare.
  while (b != bEnd) {
    if (a == aEnd) return -1;
    if (*a == *b) {
      ++a;
      ++b;
      continue;
    }
    bool aSmaller = *a < *b;
    const char32_t*& small = aSmaller ? a : b;
    const char32_t*& large = aSmaller ? b : a;
    const char32_t* smallEnd = aSmaller ? aEnd : bEnd;
    const char32_t* largeEnd = aSmaller ? bEnd : aEnd;
    size_t length = 0;
    tFoldMatch match = matchFolded(*small, large, largeEnd, length);
    if (match == kMatch) {
      ++small;
      large += length;
      continue;
    }
    if (match == kDoesNotFold && matchFolded(*large, small, smallEnd, length) == kMatch) {
      ++large;
      small += length;
      continue;
    }
    return compareFolded<tUtf32FoldCursor, char32_t>(tUtf32FoldCursor(a, aEnd), tUtf32FoldCursor(b, bEnd));
  }
  return a != aEnd ? 1 : 0;
}
