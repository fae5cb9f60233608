/*
 * Reads one string member of a JSON detail into a fixed buffer, keeping its start or its end when
 * it is too long. The cut is made on the escaped text, between whole units, before unescaping.
 */
#include "qxerr/detailText.h"

#include <cstring>

#include "qxjson/json.h"

namespace {

// Length of the escape sequence or plain character at raw[i].
size_t unitLength(const char* raw, size_t i, size_t length) {
  if (raw[i] != '\\') return 1;
  size_t n = (i + 1 < length && raw[i + 1] == 'u') ? 6 : 2;
  return i + n <= length ? n : length - i;
}

}  // namespace

void readDetailText(const char* detail, const char* key, size_t limit, bool fromEnd, char* out,
                    size_t outSize) noexcept {
  out[0] = '\0';
  const char* value = jsonFindMember(detail, key);
  if (value == nullptr) return;
  size_t length = 0;
  const char* raw = jsonGetString(value, nullptr, &length, nullptr);
  if (raw == nullptr) return;
  size_t first = 0;
  size_t last = length;
  if (length > limit) {
    size_t cut = fromEnd ? length - limit : limit;
    size_t i = 0;
    while (i < length) {
      size_t n = unitLength(raw, i, length);
      // With a limit of 9, a two-byte escape at 8 would end at 10, so the text stops at 8. From
      // the end, 120 bytes with a limit of 100 give a cut of 20; a six-byte escape at 18 is
      // dropped whole and the text starts at 24.
      if (fromEnd ? i >= cut : i + n > cut) break;
      i += n;
    }
    if (fromEnd) {
      first = i;
    } else {
      last = i;
    }
  }
  char buffer[512];
  size_t n = last - first;
  if (n >= sizeof buffer) n = sizeof buffer - 1;
  if (jsonUnescape(raw + first, n, buffer) == nullptr) return;
  size_t kept = strnlen(buffer, outSize - 1);
  std::memcpy(out, buffer, kept);
  out[kept] = '\0';
}
