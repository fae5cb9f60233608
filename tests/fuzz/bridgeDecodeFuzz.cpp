// The status bridge's decoding on arbitrary input: once as the detail text of
// a status, once as the bytes an "mdbg" detail carries in base64. Nothing may
// crash or read out of range; the code always arrives; a restored status
// travels through the bridge and back unchanged; every detail the bridge
// builds is one JSON object.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxerr/tElaborationWriter.h"
#include "qxjson/json.h"
#include "qxmdbg/tStatus2.h"

extern "C" {
#include <b64/cencode.h>
}

namespace {

using nQXMDBG100::tStatus2;
using nQXMDBG100::tStatus2Description;

constexpr int32_t kDefaultCode = -7;

void check(bool condition) {
  if (!condition) std::abort();
}

std::string base64(const uint8_t* data, size_t size) {
  std::string out(size / 3 * 4 + size / 54 + 16, '\0');
  base64_encodestate state;
  base64_init_encodestate(&state);
  int n = base64_encode_block(reinterpret_cast<const char*>(data), static_cast<int>(size), out.data(), &state);
  n += base64_encode_blockend(out.data() + n, &state);
  out.resize(static_cast<size_t>(n));
  std::string kept;
  for (char c : out) {
    if (c != '\n') kept.push_back(c);
  }
  return kept;
}

bool isOneObject(const char* text) {
  jsonValueInfo info;
  const char* end = jsonParseValue(text, &info);
  if (end == nullptr || info.kind != kJsonObject) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  return *end == '\0';
}

// The JSON form of `s` is well formed, and a carried status comes back equal.
void checkForward(const tStatus2& s) {
  qxerr::Status json;
  qxerr::mdbgStatusToStatus(s, json);
  check(json.code == s.code);
  if (s.code == 0) return;
  check(json.detail != nullptr && isOneObject(json.detail));
  const tStatus2Description* description = s.getDescription();
  if (description != nullptr && description->kind() == tStatus2Description::kJSON) return;
  tStatus2 again;
  check(qxerr::statusToMdbgStatus(json, again));
  check(again.equals(s));
}

void decodeDetail(const char* detail, int32_t code) {
  qxerr::Status status;
  status.mergeCode(code);
  status.resetDetail(detail);
  tStatus2 out;
  qxerr::statusToMdbgStatus(status, out);
  check(out.code == code);
  checkForward(out);

  // A held warning gives way to the error; a held error never does.
  tStatus2 warning;
  warning.setCode(3, "w", "w", 1);
  qxerr::statusToMdbgStatus(status, warning);
  check(warning.code == code || (code > 0 && warning.code == 3));
  tStatus2 error;
  error.setCode(-1, "e", "e", 1);
  qxerr::statusToMdbgStatus(status, error);
  check(error.code == -1 && std::strcmp(error.getComponent(), "e") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The code a serialized status carries (after its version byte), so that
  // well-formed input is restored.
  int32_t code = kDefaultCode;
  if (size >= 5) code = static_cast<int32_t>(uint32_t{data[1]} << 24 | data[2] << 16 | data[3] << 8 | data[4]);
  if (code == 0) code = kDefaultCode;

  std::string text(reinterpret_cast<const char*>(data), size);
  decodeDetail(text.c_str(), code);

  std::string carried = base64(data, size);
  qxerr::Status status;
  status.mergeCode(code);
  tElaborationWriter writer(status);
  writer.addString("translator", "mdbg").beginObject("translator_info").addString("tStatus2_base64", carried.c_str());
  check(writer.valid());
  tStatus2 restored;
  qxerr::statusToMdbgStatus(status, restored);
  check(restored.code == code);
  checkForward(restored);
  return 0;
}
