#pragma once
// The runtime's status record: a code and a JSON detail (the "elaboration").

#include <cstddef>
#include <cstdint>

// Where a code was set. `component` may be null.
struct tApalSourceLocation {
  const char* file;
  uint32_t line;
  const char* component;
  const char* errorConstant;
};

namespace qxerr {

class Status {
 public:
  // Grows the detail buffer to at least `capacity` bytes, or frees it for 0.
  using ResizeFn = bool (*)(Status& status, uint32_t capacity);

  Status() noexcept;
  explicit Status(ResizeFn resize) noexcept;
  ~Status();
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  bool isError() const noexcept { return code < 0; }

  // Takes `c` under the merge rule; a taken code resets an existing detail to "{}".
  bool mergeCode(int32_t c) noexcept;
  // mergeCode, then writes "error_constant", "file", "line" and "component".
  // `ok` (optional) turns false when the detail could not be written.
  bool setError(int32_t c, const tApalSourceLocation& where, bool* ok) noexcept;
  // As setError, without "error_constant".
  bool setCodeAt(int32_t c, const tApalSourceLocation& where, bool* ok) noexcept;
  bool mergeFrom(const Status& other, bool* ok) noexcept;
  // Moves the other's detail buffer when both share a resize callback.
  bool mergeFromMove(Status& other, bool* ok) noexcept;
  // Copies the other's detail (false, code untouched, when that fails), then
  // takes its code unconditionally.
  bool assign(const Status& other) noexcept;

  // Detail text positions: the closing brace of the top-level object.
  char* resetDetail(const char* text) noexcept;
  char* reserveDetail(size_t n) noexcept;
  char* growDetail(char* position) noexcept;

  static bool defaultResize(Status& status, uint32_t capacity) noexcept;

  int32_t code;
  uint32_t detailCapacity;
  ResizeFn resize;
  char* detail;
};

}  // namespace qxerr
