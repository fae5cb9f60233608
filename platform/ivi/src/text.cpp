/*
 * Writes text into callers' character buffers, always ending it with a NUL, and takes option and
 * list strings apart through views that copy nothing until splitList stores a name.
 */
#include "text.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace qxivi {

// For "abc", size 0 returns 4 and writes nothing, size 3 writes "ab" and returns 4, and size 4
// writes it whole and returns 0. A negative size skips the length check, so the buffer must have
// room for everything.
ViStatus writeSized(const std::string& text, ViInt32 size, ViChar* buffer, bool* whole) {
  if (whole != nullptr) *whole = false;
  size_t limit = static_cast<size_t>(std::numeric_limits<ViInt32>::max());
  // Capped so that the length plus its NUL cannot overflow ViInt32.
  ViInt32 needed = text.size() >= limit ? std::numeric_limits<ViInt32>::max() : static_cast<ViInt32>(text.size() + 1);
  if (size == 0) return needed;
  if (buffer == nullptr) return IVI_ERROR_NULL_POINTER;
  if (size > 0 && size < needed) {
    std::memcpy(buffer, text.data(), static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
    return needed;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  if (whole != nullptr) *whole = true;
  return 0;
}

void copyBounded(std::string_view text, ViChar* buffer, size_t capacity) {
  if (capacity == 0) return;
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  // An empty view may hold a null pointer, which memcpy must not get.
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The result points into the caller's characters and must not outlive them.
std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> splitList(ViConstString list) {
  std::vector<std::string> names;
  std::string_view rest = list == nullptr ? std::string_view() : std::string_view(list);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    if (!item.empty()) names.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace qxivi
