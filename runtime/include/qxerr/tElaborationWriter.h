#pragma once
// Cursor that appends members to a status detail. Bound to a status, it grows
// the detail through that status; once its position is null every step does
// nothing, so a chain of adds after a refused growth leaves the status as it was.

#include <cstdint>

#include "qxjson/json.h"

namespace qxerr {
class Status;
}

// Grow handler of a writer bound to a status (user = the status).
char* elaborationGrowHandler(char* position, void* status);

class tElaborationWriter {
 public:
  tElaborationWriter() noexcept : position(nullptr), handler{nullptr, nullptr} {}
  // Positioned at the closing brace of the status detail ("{}" when absent).
  explicit tElaborationWriter(qxerr::Status& status) noexcept;
  tElaborationWriter(char* at, qxerr::Status& status) noexcept;

  bool valid() const noexcept { return position != nullptr; }

  // Appends {"type":"elaboration","usage":usage}; the writer stands in an array.
  tElaborationWriter& addUsageElaboration(const char* usage) noexcept;

  tElaborationWriter& beginObject(const char* key) noexcept;
  tElaborationWriter& beginArray(const char* key) noexcept;
  tElaborationWriter& addString(const char* key, const char* value) noexcept;
  tElaborationWriter& addInt32(const char* key, int32_t value) noexcept;
  tElaborationWriter& addUInt32(const char* key, uint32_t value) noexcept;
  tElaborationWriter& addUInt64(const char* key, uint64_t value) noexcept;
  tElaborationWriter& addBool(const char* key, bool value) noexcept;
  tElaborationWriter& endObject() noexcept;
  tElaborationWriter& endArray() noexcept;

  char* position;
  jsonGrowHandler handler;
};

// Writer-level names of the first two steps.
inline tElaborationWriter& jsonWriterBeginObject(tElaborationWriter& writer, const char* key) noexcept {
  return writer.beginObject(key);
}
inline tElaborationWriter& jsonWriterAddString(tElaborationWriter& writer, const char* key,
                                               const char* value) noexcept {
  return writer.addString(key, value);
}
