#include "attributeRefusal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "qxivi/engine.h"
#include "statusMapping.h"

namespace qxdmmPAL {
namespace {

// Attribute names are read into buffers of this size.
constexpr ViInt32 kAttributeNameSize = 256;
// A channel text is shown up to this many bytes.
constexpr size_t kShownChannelBytes = 64;
// The name, the channel's bytes each as \xNN at most, and the words around
// them.
constexpr size_t kTextSize = kAttributeNameSize + 4 * kShownChannelBytes + 32;

// A text made in a fixed buffer: a refusal may come from memory running
// short.
class tText {
 public:
  void append(const char* piece) {
    const size_t size = std::min(std::strlen(piece), sizeof _text - 1 - _used);
    std::memcpy(_text + _used, piece, size);
    _used += size;
    _text[_used] = '\0';
  }
  const char* c_str() const { return _text; }

 private:
  char _text[kTextSize] = "";
  size_t _used = 0;
};

// The channel as given, quoted, readable whatever its bytes are.
void appendChannel(tText& text, ViConstString channel) {
  text.append(", channel \"");
  const char* bytes = channel != nullptr ? channel : "";
  size_t shown = 0;
  for (; bytes[shown] != '\0' && shown < kShownChannelBytes; ++shown) {
    const unsigned char byte = static_cast<unsigned char>(bytes[shown]);
    char piece[8];
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
      piece[0] = static_cast<char>(byte);
      piece[1] = '\0';
    } else {
      std::snprintf(piece, sizeof piece, "\\x%02X", byte);
    }
    text.append(piece);
  }
  text.append("\"");
  if (bytes[shown] != '\0') text.append("...");
}

}  // namespace

ViStatus nameAttributeRefusal(const tExportSession& caller, ViConstString channel, ViAttr id,
                              ViStatus status) noexcept {
  if (status >= 0) return status;
  if (status == kInvalidSession) return withSessionRecorded(caller, status);
  ViChar name[kAttributeNameSize] = "";
  tText text;
  if (Ivi_GetAttributeName(caller.handle, id, kAttributeNameSize, name) >= 0) {
    text.append(name);
  } else {
    char unknown[40];
    std::snprintf(unknown, sizeof unknown, "attribute ID %d", static_cast<int>(id));
    text.append(unknown);
  }
  if (status == kBadChannelName) appendChannel(text, channel);
  recordErrorInfo(caller.handle, VI_FALSE, status, 0, text.c_str());
  return status;
}

}  // namespace qxdmmPAL
