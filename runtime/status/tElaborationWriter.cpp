/*
 * Writes JSON members into a status's detail through chained calls. Each add inserts at the
 * current position and takes the new one from the JSON function. When space runs out, that
 * function calls the grow handler, which enlarges the detail through the status. A null position
 * makes the adds do nothing, so a chain can be written without checks and tested once at its end.
 * The status must outlive the writer.
 */
#include "qxerr/tElaborationWriter.h"

#include "qxerr/Status.h"

// The JSON functions know only a plain pointer, which must be the status whose detail holds
// `position`.
char* elaborationGrowHandler(char* position, void* status) {
  return static_cast<qxerr::Status*>(status)->growDetail(position);
}

tElaborationWriter::tElaborationWriter(qxerr::Status& status) noexcept
    : position(status.reserveDetail(2)), handler{elaborationGrowHandler, &status} {}

// `at` must lie in this status's own detail, since growing turns it into an offset from the start
// of that buffer.
tElaborationWriter::tElaborationWriter(char* at, qxerr::Status& status) noexcept
    : position(at), handler{elaborationGrowHandler, &status} {}

tElaborationWriter& tElaborationWriter::addUsageElaboration(const char* usage) noexcept {
  return beginObject(nullptr).addString("type", "elaboration").addString("usage", usage).endObject();
}

tElaborationWriter& tElaborationWriter::beginObject(const char* key) noexcept {
  if (position != nullptr) position = jsonAddObject(position, key, &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::beginArray(const char* key) noexcept {
  if (position != nullptr) position = jsonAddArray(position, key, &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::addString(const char* key, const char* value) noexcept {
  // A null value is written as an empty string, so the member is still there.
  if (position != nullptr) position = jsonAddString(position, key, value != nullptr ? value : "", &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::addInt32(const char* key, int32_t value) noexcept {
  if (position != nullptr) position = jsonAddInt32(position, key, value, &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::addUInt32(const char* key, uint32_t value) noexcept {
  if (position != nullptr) position = jsonAddUInt32(position, key, value, &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::addUInt64(const char* key, uint64_t value) noexcept {
  if (position != nullptr) position = jsonAddUInt64(position, key, value, &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::addBool(const char* key, bool value) noexcept {
  if (position != nullptr) position = jsonAddBool(position, key, value, &handler);
  return *this;
}

tElaborationWriter& tElaborationWriter::endObject() noexcept {
  position = jsonEndObject(position);
  return *this;
}

tElaborationWriter& tElaborationWriter::endArray() noexcept {
  position = jsonEndArray(position);
  return *this;
}
