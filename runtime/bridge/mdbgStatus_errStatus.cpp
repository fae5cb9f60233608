/*
 * Converts between tStatus2 and Status in both directions. Going out, a JSON description becomes
 * the detail directly; otherwise the whole tStatus2 is serialized, encoded as base64 and placed in
 * the detail under the translator mark. Coming back, that mark selects decoding through
 * readCarried, and a detail without it is attached as a JSON description. The member names and
 * nesting written by writeCarried must match those read in statusToMdbgStatus.
 */
#include "base64.h"
#include "qxstreams/tByteStreamReader.h"
#include "qxstreams/tByteStreamWriter.h"
#include "qxerr/detailText.h"
#include "qxerr/statusBridge.h"
#include "qxerr/tElaborationWriter.h"
#include "qxjson/json.h"
#include "qxrt/ByteBuffer.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"

namespace qxerr {

namespace {

using nQXMDBG100::tJSONStatusDescription;
using nQXMDBG100::tStatus2;
using nQXMDBG100::tStatus2Description;

constexpr char kTranslator[] = "mdbg";
constexpr char kEmptyDetailFile[] = "json empty mdbgStatus_errStatus";
constexpr size_t kInitialBytes = 1024;
// Raw characters kept of the detail's texts, from their end.
constexpr size_t kComponentKept = 23;
constexpr size_t kFileKept = 100;

// True when `text` is exactly one JSON object, white space around it allowed.
bool isOneObject(const char* text) {
  // The parser returns the end of the first value, so what follows has to be checked too: {"a":1}
  // followed by spaces passes, followed by a second value it fails.
  jsonValueInfo info;
  const char* end = jsonParseValue(text, &info);
  if (end == nullptr || info.kind != kJsonObject) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  return *end == '\0';
}

// Writes the carried form; false when any part could not be written.
bool writeCarried(const tStatus2& status, Status& out) {
  qxstd::string base64;
  // Encoded before the writer is set up on out, so a failure here leaves no partial detail.
  if (!mdbgStatusToBase64(status, base64)) return false;
  tElaborationWriter writer(out);
  writer.addString("file", status.getFile()).addInt32("line", status.getLine());
  if (status.getComponent()[0] != '\0') writer.addString("component", status.getComponent());
  writer.addString("translator", kTranslator)
      .beginObject("translator_info")
      .addString("tStatus2_base64", base64.c_str())
      .endObject();
  return writer.valid();
}

// Restores `out` from the base64 text held raw (escapes kept) in a detail.
// The carried status must hold the code it came with: a forged or stale one
// must not replace it, least of all an error by success.
bool readCarried(const char* raw, size_t rawLength, int32_t code, tStatus2& out) {
  char* text = static_cast<char*>(memAllocate(rawLength + 1));
  if (text == nullptr) return false;
  char* textEnd = jsonUnescape(raw, rawLength, text);
  qxrt::ByteBuffer bytes;
  bool decoded = textEnd != nullptr && qxrt::base64Decode(text, static_cast<size_t>(textEnd - text), bytes);
  // Freed before the result is tested, so that both outcomes release it.
  memFree(text);
  if (!decoded || bytes.size() > UINT32_MAX) return false;
  qxdmmPAL::tByteStreamReader reader(bytes.begin, static_cast<uint32_t>(bytes.size()));
  int32_t status = 0;
  // Read into a separate object, so a failed read or a differing code leaves out as the caller had
  // it.
  tStatus2 restored;
  restored.readExternal(reader, status);
  if (status != 0 || restored.code != code) return false;
  out._assign(restored);
  // The call to _assign yields no result here, so the comparison is what tells the caller whether
  // out now holds the restored status.
  return out.equals(restored);
}

bool attachDescription(const char* json, tStatus2& out) {
  auto* description = new tJSONStatusDescription();
  if (description == nullptr) return false;
  if (!description->setJSON(json)) {
    delete description;
    return false;
  }
  out.setDescription(description);
  return true;
}

}  // namespace

bool mdbgStatusToBase64(const tStatus2& status, qxstd::string& out) noexcept {
  qxrt::ByteBuffer bytes;
  // A failed reservation is handed to writeExternal as the starting code. The test afterwards
  // treats negative values alone as failure.
  int32_t code = bytes.reserve(kInitialBytes) ? 0 : qxrt::kStatus2MemoryFull;
  qxdmmPAL::tByteStreamWriter writer(bytes);
  status.writeExternal(writer, code);
  if (code < 0) return false;
  return qxrt::base64Encode(bytes.begin, bytes.size(), out);
}

void mdbgStatusToStatus(const tStatus2& status, Status& out) noexcept {
  if (status.code == 0) return;
  // Built apart and merged in one step at the end, so out never holds the new code with a
  // half-built detail.
  Status converted;
  converted.mergeCode(status.code);
  const tStatus2Description* description = status.getDescription();
  if (description != nullptr && description->kind() == tStatus2Description::kJSON) {
    const char* json = static_cast<const tJSONStatusDescription*>(description)->getJSON();
    // A text that is not one object would break every later reader and
    // writer of the detail.
    converted.resetDetail(isOneObject(json) ? json : nullptr);
  } else if (!writeCarried(status, converted)) {
    // When the carried form cannot be written, the code still goes over, without a detail.
    converted.resetDetail(nullptr);
  }
  out.mergeFromMove(converted, nullptr);
}

bool statusToMdbgStatus(const Status& status, tStatus2& out) noexcept {
  // With no code to convert, or an error already in out, out is kept as it is; both cases count as
  // success.
  if (status.code == 0 || out.code < 0) return true;
  const char* detail = status.detail;
  if (!qxrt::takesCode(out.code, status.code)) return true;
  // Unescaping never lengthens a text.
  char component[kComponentKept + 1];
  char file[kFileKept + 1];
  if (detail != nullptr) {
    readDetailText(detail, "component", kComponentKept, true, component, sizeof component);
    readDetailText(detail, "file", kFileKept, true, file, sizeof file);
    int32_t line = jsonGetInt32(jsonFindMember(detail, "line"), 0, nullptr);
    // Sets the code and the place before the translator is looked at, so out still has them if
    // restoring the carried status fails and the result is false.
    out._allocateImplementationObject(status.code, component, file, line, nullptr);
  } else {
    out._allocateImplementationObject(status.code, qxrt::kComponent, kEmptyDetailFile, 0, nullptr);
  }

  size_t translatorLength = 0;
  const char* translator = jsonGetString(jsonFindMember(detail, "translator"), nullptr, &translatorLength, nullptr);
  if (translator != nullptr && jsonStringEquals(kTranslator, translator, translatorLength)) {
    jsonValueInfo info;
    const char* infoText = jsonFindMember(detail, "translator_info");
    if (jsonParseValue(infoText, &info) == nullptr) return false;
    size_t length = 0;
    const char* base64 = info.kind == kJsonObject
                             ? jsonGetString(jsonFindMember(infoText, "tStatus2_base64"), nullptr, &length, nullptr)
                             : nullptr;
    // A mark whose info is not an object, or whose base64 is absent or empty, falls through to the
    // last line, which attaches the whole detail as a JSON description.
    if (base64 != nullptr && length != 0) return readCarried(base64, length, status.code, out);
  }
  return attachDescription(detail != nullptr ? detail : "{}", out);
}

}  // namespace qxerr
