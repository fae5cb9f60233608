/*
 * Builds the part of a status's JSON detail that tells a translator what to say: a "translator"
 * name and a "translator_info" object whose "ordered_data" array holds the items. Opening it
 * reuses what is already there, creates what is missing, and returns a writer placed inside the
 * array. The item functions then append through that writer, one object per call. Since every
 * write may move the detail, pointers into it are looked up again or kept as offsets.
 */
#include "qxerr/translatorBlock.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "qxerr/Status.h"

namespace {

// True when the raw string value at `value` is exactly `name` (same length and
// bytes).
bool stringValueIs(const char* value, const char* name) {
  size_t length = 0;
  const char* raw = jsonGetString(value, nullptr, &length, nullptr);
  return raw != nullptr && length == std::strlen(name) && std::memcmp(raw, name, length) == 0;
}

// "is_debug":"0" and "version":1, each where the existing object lacks it.
void fillTranslatorInfo(tElaborationWriter& info, const char* existing) {
  // Decide before writing: a write may move the buffer `existing` points into.
  bool needDebug = existing == nullptr || jsonFindMember(existing, "is_debug") == nullptr;
  bool needVersion = existing == nullptr || jsonFindMember(existing, "version") == nullptr;
  if (needDebug) info.addString("is_debug", "0");
  if (needVersion) info.addInt32("version", 1);
}

}  // namespace

tElaborationWriter beginStatusElaboration(qxerr::Status& status) noexcept { return tElaborationWriter(status); }

// Returns an empty writer when the detail cannot grow, another translator already owns it, or an
// existing member has the wrong type.
tElaborationWriter openTranslatorOrderedData(qxerr::Status& status, const char* translatorName,
                                             tTranslatorInfoFill fill) noexcept {
  // Comes first because it also makes sure that a detail exists for the lookups below.
  tElaborationWriter top(status);
  if (!top.valid()) return {};

  const char* translator = jsonFindMember(status.detail, "translator");
  if (translator != nullptr) {
    // Items of two translators must not mix in one array, so a different name ends the call.
    if (!stringValueIs(translator, translatorName)) return {};
  } else if (!top.addString("translator", translatorName).valid()) {
    return {};
  }

  // Every insertion may move the detail: positions are looked up afresh.
  char* info = jsonFindMember(status.detail, "translator_info");
  if (info == nullptr) {
    tElaborationWriter writer(status);
    writer.beginObject("translator_info");
    // The object is new, so the fill gets null and adds all its members.
    if (writer.valid() && fill != nullptr) fill(writer, nullptr);
    return writer.beginArray("ordered_data");
  }
  if (*info != '{') return {};

  char* ordered = jsonFindMember(info, "ordered_data");
  if (ordered == nullptr) {
    // New members of the existing object go in at its closing brace.
    char* close = jsonSkipContainer(info);
    if (close == nullptr) return {};
    tElaborationWriter writer(close, status);
    if (fill != nullptr) {
      // The fill may grow the detail; the object it inspects is found again.
      size_t offset = static_cast<size_t>(info - status.detail);
      fill(writer, writer.valid() ? status.detail + offset : nullptr);
    }
    return writer.beginArray("ordered_data");
  }
  if (*ordered != '[') return {};
  // The array exists already: new items go in before its closing bracket, after the earlier ones.
  char* close = jsonSkipContainer(ordered);
  if (close == nullptr) return {};
  return tElaborationWriter(close, status);
}

void attachTranslatorInfo(tElaborationWriter& out, const char* translatorName, qxerr::Status& status) noexcept {
  // Replaces whatever `out` held; a failure shows as a writer that is not valid.
  out = openTranslatorOrderedData(status, translatorName, fillTranslatorInfo);
}

tElaborationWriter initElaborationWithTranslator(const char* translatorName, qxerr::Status& status) noexcept {
  tElaborationWriter writer;
  attachTranslatorInfo(writer, translatorName, status);
  return writer;
}

// "value_type" names the type the value had, so a reader can tell a number sent as text from a
// real string.
tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, const char* value) noexcept {
  return writer.beginObject(nullptr)
      .addString("type", "usage")
      .addString("usage", usage)
      .addString("value", value)
      .addString("value_type", "string")
      .endObject();
}

tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, int32_t value) noexcept {
  return writer.beginObject(nullptr)
      .addString("type", "usage")
      .addString("usage", usage)
      .addInt32("value", value)
      .addString("value_type", "int32_t")
      .endObject();
}

tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, uint32_t value) noexcept {
  return writer.beginObject(nullptr)
      .addString("type", "usage")
      .addString("usage", usage)
      .addUInt32("value", value)
      .addString("value_type", "uint32_t")
      .endObject();
}

tElaborationWriter& addUsageItem(tElaborationWriter& writer, const char* usage, uint64_t value) noexcept {
  // JSON readers may hold numbers as doubles; 64-bit values travel as text.
  char text[24];
  std::snprintf(text, sizeof text, "%" PRIu64, value);
  return writer.beginObject(nullptr)
      .addString("type", "usage")
      .addString("usage", usage)
      .addString("value", text)
      .addString("value_type", "uint64_t")
      .endObject();
}

tElaborationWriter& addCommentItem(tElaborationWriter& writer, const char* text) noexcept {
  return writer.beginObject(nullptr).addString("type", "comment").addString("comment", text).endObject();
}

// The subject is always written; a null reason or remedy leaves out its item. The order of the
// calls is the order in the array.
tElaborationWriter& addSetupItems(tElaborationWriter& writer, const char* subjectLabel, const char* subject,
                                  const char* reason, const char* remedy) noexcept {
  addUsageItem(writer, subjectLabel, subject);
  if (reason != nullptr) addUsageItem(writer, kUsageReason, reason);
  if (remedy != nullptr) addUsageItem(writer, kUsageRemedy, remedy);
  return writer;
}
