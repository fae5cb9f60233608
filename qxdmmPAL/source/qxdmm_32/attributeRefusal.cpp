#include "attributeRefusal.h"

#include <cstdio>
#include <string>

#include "driverCommon/qxdmmCodes.h"
#include "qxivi/engine.h"
#include "statusMapping.h"

namespace qxdmmPAL {
namespace {

// Attribute names are read into buffers of this size.
constexpr ViInt32 kAttributeNameSize = 256;
// A channel text is shown up to this many bytes.
constexpr size_t kShownChannelBytes = 64;

// The channel as given, quoted, readable whatever its bytes are.
void appendChannel(std::string& text, ViConstString channel) {
  text += ", channel \"";
  const char* bytes = channel != nullptr ? channel : "";
  size_t shown = 0;
  for (; bytes[shown] != '\0' && shown < kShownChannelBytes; ++shown) {
    const unsigned char byte = static_cast<unsigned char>(bytes[shown]);
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  text += '"';
  if (bytes[shown] != '\0') text += "...";
}

}  // namespace

ViStatus nameAttributeRefusal(const tExportSession& caller, ViConstString channel, ViAttr id,
                              ViStatus status) noexcept {
  if (status >= 0) return status;
  if (status == kInvalidSession) return withSessionRecorded(caller, status);
  try {
    ViChar name[kAttributeNameSize] = "";
    std::string text;
    if (Ivi_GetAttributeName(caller.handle, id, kAttributeNameSize, name) >= 0) {
      text = name;
    } else {
      text = "attribute ID " + std::to_string(id);
    }
    if (status == kBadChannelName) appendChannel(text, channel);
    recordErrorInfo(caller.handle, VI_FALSE, status, 0, text.c_str());
  } catch (...) {
    // Without memory for the text the refusal is still recorded.
    recordErrorInfo(caller.handle, VI_FALSE, status, 0, nullptr);
  }
  return status;
}

}  // namespace qxdmmPAL
