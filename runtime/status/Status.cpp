/*
 * Keeps a status code together with an optional JSON detail text that tells where it arose. Each
 * setter first asks whether the new code may replace the old one and only then writes the detail,
 * so a refused code changes nothing. The buffer belongs to the status and is allocated, grown and
 * freed through its `resize` function alone. Growth may move it, so positions into it are carried
 * over as offsets.
 */
#include "qxerr/Status.h"

#include <cstdlib>
#include <cstring>

#include "qxerr/tElaborationWriter.h"
#include "qxjson/json.h"
#include "qxrt/codes.h"

namespace qxerr {

namespace {

// Longest detail text a status accepts.
constexpr size_t kMaxDetailText = 0x7FFFFFFD;

// Position of the closing brace of the top-level object.
char* closingBrace(char* detail) {
  char* p = detail + std::strlen(detail);
  while (p != detail) {
    --p;
    if (*p == '}') return p;
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return nullptr;
  }
  return nullptr;
}

// Writes the source members after a taken code; false when the detail could
// not hold them.
bool writeSource(Status& status, const tApalSourceLocation& where, bool withConstant) {
  // Drops the members of the previous code. If this returns null, the writer skips every add and
  // the failure shows in `valid()`.
  char* at = status.resetDetail(nullptr);
  tElaborationWriter writer(at, status);
  if (withConstant && where.errorConstant != nullptr) writer.addString("error_constant", where.errorConstant);
  writer.addString("file", where.file != nullptr ? where.file : "");
  writer.addUInt32("line", where.line);
  if (where.component != nullptr) writer.addString("component", where.component);
  return writer.valid();
}

void report(bool* ok, bool written) {
  if (ok != nullptr) *ok = written;
}

}  // namespace

Status::Status() noexcept : Status(&Status::defaultResize) {}

Status::Status(ResizeFn resizeFn) noexcept : code(0), detailCapacity(0), resize(resizeFn), detail(nullptr) {}

Status::~Status() {
  if (detail != nullptr) resize(*this, 0);
}

// The old detail described the replaced code, so it is reset to an empty object. This happens in
// the existing buffer and needs no memory.
bool Status::mergeCode(int32_t c) noexcept {
  if (!qxrt::takesCode(code, c)) return false;
  code = c;
  if (detail != nullptr) jsonInitBuffer(detail, detailCapacity, "{}");
  return true;
}

// The return value tells whether the code was taken; `ok` tells whether the detail was written as
// well, and stays untouched when the code was refused.
bool Status::setError(int32_t c, const tApalSourceLocation& where, bool* ok) noexcept {
  if (!mergeCode(c)) return false;
  report(ok, writeSource(*this, where, true));
  return true;
}

bool Status::setCodeAt(int32_t c, const tApalSourceLocation& where, bool* ok) noexcept {
  if (!mergeCode(c)) return false;
  report(ok, writeSource(*this, where, false));
  return true;
}

bool Status::mergeFrom(const Status& other, bool* ok) noexcept {
  if (this == &other || !mergeCode(other.code)) return false;
  bool written = other.detail == nullptr || resetDetail(other.detail) != nullptr;
  report(ok, written);
  return true;
}

bool Status::mergeFromMove(Status& other, bool* ok) noexcept {
  if (this == &other || !mergeCode(other.code)) return false;
  if (other.detail == nullptr) {
    report(ok, true);
    return true;
  }
  // A buffer may change hands only between statuses with the same resize function, because that
  // function will later free it. Otherwise the text is copied and `other` keeps its own.
  if (resize == other.resize) {
    if (detail != nullptr) resize(*this, 0);
    detail = other.detail;
    detailCapacity = other.detailCapacity;
    other.detail = nullptr;
    other.detailCapacity = 0;
    report(ok, true);
    return true;
  }
  report(ok, resetDetail(other.detail) != nullptr);
  return true;
}

// Unlike the merges, this replaces the code unconditionally. The code is stored last, so a failed
// copy of the detail leaves the old code in place.
bool Status::assign(const Status& other) noexcept {
  if (this == &other) return true;
  if (other.detail == nullptr) {
    if (detail != nullptr) resize(*this, 0);
  } else if (resetDetail(other.detail) == nullptr) {
    return false;
  }
  code = other.code;
  return true;
}

char* Status::resetDetail(const char* text) noexcept {
  const char* source = text != nullptr ? text : "{}";
  size_t length = std::strlen(source);
  if (length > kMaxDetailText) return nullptr;
  // The text may lie in this status's own buffer, which a growth moves.
  bool inside = detail != nullptr && source >= detail && source < detail + detailCapacity;
  size_t offset = inside ? static_cast<size_t>(source - detail) : 0;
  // The length limit keeps this sum at 0x7FFFFFFF or less, just under the size that
  // `defaultResize` refuses.
  if (!resize(*this, static_cast<uint32_t>(length + 2)) || detail == nullptr) return nullptr;
  if (inside) {
    // The offset finds the text again in the possibly moved buffer. Source and target may overlap,
    // hence memmove.
    std::memmove(detail, detail + offset, length + 1);
    return jsonInitBuffer(detail, detailCapacity, nullptr);
  }
  return jsonInitBuffer(detail, detailCapacity, source);
}

// Makes room for a text of `n` characters, keeping the current one, and returns the position of
// the final brace, where new members go.
char* Status::reserveDetail(size_t n) noexcept {
  if (n > kMaxDetailText) return nullptr;
  if (!resize(*this, static_cast<uint32_t>(n + 2)) || detail == nullptr) return nullptr;
  return closingBrace(detail);
}

char* Status::growDetail(char* position) noexcept {
  // 2 x capacity - 2 bytes; a status without a detail has nothing to double,
  // and the request then counts as an overflow.
  if (detail == nullptr || position == nullptr || detailCapacity < 2) return nullptr;
  size_t offset = static_cast<size_t>(position - detail);
  // For a capacity of 512 this is 1020; `reserveDetail` adds 2, and the default resize rounds 1022
  // up to 1024.
  uint64_t request = 2 * static_cast<uint64_t>(detailCapacity) - 4;
  if (request > kMaxDetailText) return nullptr;
  if (reserveDetail(static_cast<size_t>(request)) == nullptr) return nullptr;
  // The same place in the new buffer; the old `position` may point into freed memory.
  return detail + offset;
}

bool Status::defaultResize(Status& status, uint32_t capacity) noexcept {
  if (capacity == 0) {
    std::free(status.detail);
    status.detail = nullptr;
    status.detailCapacity = 0;
    return true;
  }
  // Never shrinks: a smaller request keeps the buffer and its text.
  if (status.detail != nullptr && capacity <= status.detailCapacity) return true;
  if (capacity >= 0x80000000u) return false;
  // Sizes are powers of two from 512, so a request for 600 gets 1024. The check above keeps the
  // shift from overflowing.
  uint32_t size = 512;
  while (size < capacity) size <<= 1;
  // The detail is not platform memory: it lives and dies with C malloc/free.
  char* fresh = static_cast<char*>(std::malloc(size));
  if (fresh == nullptr) return false;
  // The old buffer is freed only after its text has been copied, so a failure leaves the status
  // unchanged.
  if (jsonInitBuffer(fresh, size, status.detail != nullptr ? status.detail : "{}") == nullptr) {
    std::free(fresh);
    return false;
  }
  std::free(status.detail);
  status.detail = fresh;
  status.detailCapacity = size;
  return true;
}

}  // namespace qxerr
