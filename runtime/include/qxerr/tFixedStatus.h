#pragma once
// Fixed-size C status record of the lowest-level runtime code.

#include <cstddef>
#include <cstdint>

namespace qxerr {
class Status;
}

struct tFixedStatus {
  uint64_t size;  // as allocated by the caller; 216 for the full record
  int64_t code;
  char component[10];
  char file[101];
  uint64_t line;
  uint64_t extra;  // cleared whenever a code is taken
  unsigned char reserved[72];

  static constexpr uint64_t kFullSize = 216;

  // A record of the full size with code 0 and empty texts.
  static tFixedStatus make() noexcept;

  bool isError() const noexcept { return code < 0; }
  // Takes the code under the merge rule; a full record also stores the
  // source. A path over 100 characters keeps its first 49, "..", and its last 49.
  bool setCode(int64_t c, const char* componentText, const char* fileText, uint64_t lineNumber) noexcept;
  // setCode with the other record's code, component, file and line (the code
  // alone when `from` is shorter than the full record). When taken and both
  // records are full, the words from `extra` to the end follow, up to the
  // first zero word. False when the code was not taken.
  bool merge(const tFixedStatus& from) noexcept;
};

static_assert(sizeof(tFixedStatus) == 216);
static_assert(offsetof(tFixedStatus, line) == 128);

// A record's component and file, ended within their fields even when the
// record's writer left them unterminated.
struct tFixedStatusTexts {
  char component[sizeof tFixedStatus::component];
  char file[sizeof tFixedStatus::file];
};
tFixedStatusTexts boundedTexts(const tFixedStatus& fixed) noexcept;

// The code and source of a status, read back from its detail.
tFixedStatus statusToFixedStatus(const qxerr::Status& status) noexcept;

// Takes the record's code under the merge rule; the fresh detail then gets
// "file" and "line" when the record names a file, and "component" when it
// names one. False when the code was not taken.
bool fixedStatusToStatus(const tFixedStatus& fixed, qxerr::Status& status) noexcept;
