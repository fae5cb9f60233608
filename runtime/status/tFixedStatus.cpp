/*
 * Handles a status of fixed layout that holds code, component, file and line without allocating,
 * and converts it to and from the status with a JSON detail. `size` tells how much of the struct a
 * caller provides: a shorter one carries just the code, and nothing beyond that may be read or
 * written. Texts from another struct go through bounded copies first, since they need not end in
 * NUL.
 */
#include "qxerr/tFixedStatus.h"

#include <cstring>

#include "qxerr/Status.h"
#include "qxerr/detailText.h"
#include "qxerr/tElaborationWriter.h"
#include "qxjson/json.h"
#include "qxrt/codes.h"

namespace {

// Copies at most n bytes, NUL-fills the rest and forces the last byte to NUL.
void copyFixed(char* out, size_t n, const char* text) {
  size_t length = text != nullptr ? strnlen(text, n - 1) : 0;
  if (length > 0) std::memcpy(out, text, length);
  // Clearing the rest keeps leftovers of an earlier, longer text out of the struct.
  std::memset(out + length, 0, n - length);
}

}  // namespace

tFixedStatus tFixedStatus::make() noexcept {
  tFixedStatus s;
  std::memset(&s, 0, sizeof s);
  s.size = kFullSize;
  return s;
}

bool tFixedStatus::setCode(int64_t c, const char* componentText, const char* fileText, uint64_t lineNumber) noexcept {
  // The first nonzero code stays, except that a negative one replaces a positive one. With 5
  // stored, -7 is taken and 3 is refused; with -7 stored, nothing is taken.
  if (!((code == 0 && c != 0) || (c < 0 && code > 0))) return false;
  code = c;
  if (size < kFullSize) return true;
  copyFixed(component, sizeof component, componentText);
  size_t length = fileText != nullptr ? std::strlen(fileText) : 0;
  if (length > sizeof file - 1) {
    // First 49 characters, "..", last 49.
    std::memcpy(file, fileText, 49);
    std::memcpy(file + 49, "..", 2);
    // Of a 120-character path, characters 0 to 48 and 71 to 119 are kept: 49 + 2 + 49 = 100, with
    // the NUL at index 100.
    std::memcpy(file + 51, fileText + length - 49, 49);
    file[100] = '\0';
  } else {
    copyFixed(file, sizeof file, fileText);
  }
  line = lineNumber;
  // The old `extra` belonged to the replaced code; `merge` fills it again after this call.
  extra = 0;
  return true;
}

bool tFixedStatus::merge(const tFixedStatus& from) noexcept {
  // A short source has no texts to read, so a full target gets empty ones.
  if (from.size < kFullSize) return setCode(from.code, nullptr, nullptr, 0);
  tFixedStatusTexts texts = boundedTexts(from);
  if (!setCode(from.code, texts.component, texts.file, from.line)) return false;
  if (size < kFullSize) return true;
  // `extra` and the reserved bytes are ten words; a zero word ends them.
  constexpr size_t kWords = (kFullSize - offsetof(tFixedStatus, extra)) / sizeof(uint64_t);
  static_assert(kWords == 10);
  const auto* source = reinterpret_cast<const unsigned char*>(&from) + offsetof(tFixedStatus, extra);
  auto* target = reinterpret_cast<unsigned char*>(this) + offsetof(tFixedStatus, extra);
  for (size_t i = 0; i < kWords; ++i) {
    uint64_t word;
    std::memcpy(&word, source + i * sizeof word, sizeof word);
    // Words after the first zero are not copied; the target keeps its own there.
    if (word == 0) break;
    std::memcpy(target + i * sizeof word, &word, sizeof word);
  }
  return true;
}

// Copies one byte less than each array and ends it itself, so an unterminated text cannot run on.
tFixedStatusTexts boundedTexts(const tFixedStatus& fixed) noexcept {
  tFixedStatusTexts texts;
  std::memcpy(texts.component, fixed.component, sizeof texts.component - 1);
  texts.component[sizeof texts.component - 1] = '\0';
  std::memcpy(texts.file, fixed.file, sizeof texts.file - 1);
  texts.file[sizeof texts.file - 1] = '\0';
  return texts;
}

tFixedStatus statusToFixedStatus(const qxerr::Status& status) noexcept {
  tFixedStatus fixed = tFixedStatus::make();
  if (status.code == 0) return fixed;
  char component[sizeof fixed.component] = "";
  char file[sizeof fixed.file] = "";
  int32_t line = 0;
  if (status.detail != nullptr) {
    // The component keeps its start, the file its end, where the file name is.
    readDetailText(status.detail, "component", 9, false, component, sizeof component);
    readDetailText(status.detail, "file", 100, true, file, sizeof file);
    line = jsonGetInt32(jsonFindMember(status.detail, "line"), 0, nullptr);
  }
  // Widened through int64_t, so a negative line keeps its value when it is cut back to 32 bits.
  fixed.setCode(status.code, component, file, static_cast<uint64_t>(static_cast<int64_t>(line)));
  return fixed;
}

bool fixedStatusToStatus(const tFixedStatus& fixed, qxerr::Status& status) noexcept {
  auto code = static_cast<int32_t>(fixed.code);
  if (!status.mergeCode(code)) return false;
  if (fixed.size < tFixedStatus::kFullSize) return true;
  tFixedStatusTexts texts = boundedTexts(fixed);
  // Without file and component the line is dropped too, and no detail is created.
  if (texts.file[0] == '\0' && texts.component[0] == '\0') return true;
  tElaborationWriter writer(status);
  if (texts.file[0] != '\0') {
    writer.addString("file", texts.file).addUInt32("line", static_cast<uint32_t>(fixed.line));
  }
  if (texts.component[0] != '\0') writer.addString("component", texts.component);
  // True means that the code was taken; a detail that could not be written is not reported.
  return true;
}
