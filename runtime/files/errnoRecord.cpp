#include "qxrt/errnoRecord.h"

#include <cerrno>
#include <cstring>

namespace {

// strerror_r comes in two shapes: GNU returns the text (maybe not in the
// buffer), XSI fills the buffer and returns 0.
[[maybe_unused]] const char* pickText(char* returned, char*) { return returned; }
[[maybe_unused]] const char* pickText(int result, char* buffer) { return result == 0 ? buffer : nullptr; }

}  // namespace

void captureErrno(tErrnoRecord& record) noexcept {
  record.code = errno;
  record.buffer[0] = '\0';
  const char* text = pickText(strerror_r(record.code, record.buffer, sizeof record.buffer), record.buffer);
  record.text = text != nullptr && text[0] != '\0' ? text : nullptr;
}

tElaborationWriter& writeErrnoElaboration(tElaborationWriter& writer, const tErrnoRecord& record) noexcept {
  writer.beginObject("internal_error").addString("api", "errno").addInt32("code", record.code);
  if (record.text != nullptr) writer.addString("string", record.text);
  return writer.endObject();
}
