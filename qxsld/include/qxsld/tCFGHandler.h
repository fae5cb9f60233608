#pragma once
// tCFGHandler: the reader of a firmware container (".cfg"). The file starts
// with a header of big-endian 32-bit words:
//
//   offset  word  meaning
//   0       w0    bits 31-16: 0xDFC0; bits 19-0: the format version, not 0
//   4       w1    payload offset
//   8       w2    payload length
//   12      w3    kept, not interpreted
//   16      w4    versions above 3: bits 19-0 are 0 or 1
//   20-28   w5-7  versions above 5: kept, not interpreted
//   32      w8    versions above 5: kept when 256, 512 or 768, else kept as 0
//
// The payload (w2 bytes at w1) may lie anywhere in the file and goes to the
// device unchanged. parse checks the header and remembers where the payload
// lies; readPayload reads it. Both return at once on an error status, and
// every file they open is closed before they return.

#include <cstdint>

#include "qxsld/export.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/ByteBuffer.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

class QXSLD_API tCFGHandler {
 public:
  tCFGHandler() noexcept = default;
  virtual ~tCFGHandler();
  tCFGHandler(const tCFGHandler&) = delete;
  tCFGHandler& operator=(const tCFGHandler&) = delete;

  // Reads and checks the header of the file. A file that cannot be opened,
  // a path that names no regular file (a FIFO or a device is never waited
  // on), a short header or a header that is not a container's gives
  // kFirmwareFileInvalid. A short read after the checks of the format word
  // still marks the header as parsed, with the error in the status. A file
  // that cannot be opened, names no regular file or is cut short is
  // described for the driver's translator: the file ("Firmware file"), why
  // ("Reason": "not found", the system's reason, what the path names, or
  // "cut short" and where) and, when `remedy` is given, what to do ("What to
  // do").
  void parse(const char* path, nQXMDBG100::tStatus2& status, const char* remedy = nullptr);
  // Replaces `out` with the payload: kFirmwareNotParsed before a parse that
  // passed the checks, kFirmwareFileInvalid when the file cannot be opened or
  // holds fewer bytes than the header promises (then nothing is allocated),
  // described as by parse, without what to do.
  // Callers do not read `out` after an error.
  void readPayload(qxrt::ByteBuffer& out, nQXMDBG100::tStatus2& status);

  bool isParsed() const noexcept { return _parsed != 0; }
  const char* getPath() const noexcept { return _path.c_str(); }
  uint32_t getFormatWord() const noexcept { return _formatWord; }
  uint32_t getPayloadOffset() const noexcept { return _payloadOffset; }
  uint32_t getPayloadLength() const noexcept { return _payloadLength; }
  uint32_t getW3() const noexcept { return _w3; }
  bool hasW4() const noexcept { return _hasW4 != 0; }
  // w4 to w7 by index 0 to 3.
  uint32_t getW4To7(uint32_t index) const noexcept { return index < 4 ? _w4To7[index] : 0; }
  uint32_t getW8() const noexcept { return _w8; }

 private:
  int32_t _parsed = 0;
  qxstd::string _path;
  uint32_t _formatWord = 0;
  uint32_t _payloadOffset = 0;
  uint32_t _payloadLength = 0;
  uint32_t _w3 = 0;
  int32_t _hasW4 = 0;
  uint32_t _w4To7[4] = {};
  uint32_t _w8 = 0;
};

}  // namespace nQXSLD110
