#pragma once
// The "translator" member of a status JSON, unescaped.

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxjson/json.h"
#include "qxrt/memory.h"

namespace qxxlator {

enum class tNameRead { kAbsent, kFound, kCopyFailed };

// kAbsent for a null JSON, no member, a member that is no string or an empty
// one; kCopyFailed when the text cannot be copied (memory, a bad escape).
inline tNameRead readTranslatorName(const char* statusJson, qxhtl::String& name) noexcept {
  size_t length = 0;
  const char* raw = jsonGetString(jsonFindMember(statusJson, "translator"), nullptr, &length, nullptr);
  if (raw == nullptr || length == 0) return tNameRead::kAbsent;
  // Unescaping never lengthens the text.
  auto* buffer = static_cast<char*>(memAllocate(length + 1));
  if (buffer == nullptr) return tNameRead::kCopyFailed;
  char* end = jsonUnescape(raw, length, buffer);
  qxerr::Status copyStatus;
  bool copied = end != nullptr && name.assign(buffer, end, copyStatus);
  memFree(buffer);
  return copied ? tNameRead::kFound : tNameRead::kCopyFailed;
}

}  // namespace qxxlator
