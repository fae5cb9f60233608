#pragma once
// A reader of 32-bit device words: a source that moves words from the device,
// or a reader that looks at or regroups the words of its upstream reader. Same
// slot order as the head (iStreamReader); only `read` differs.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "streams/hardwareReport.h"

namespace nQXDMM220 {

class iStreamWordReader {
 public:
  virtual void reset(nQXMDBG100::tStatus2& status) = 0;
  // Reads at most `count` words and returns how many the buffer now holds.
  // The buffer belongs to the source reader and stays valid until its next
  // read; no reader returns more words than asked.
  virtual uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) = 0;
  // Waiting data in the reader's own units (words, points).
  virtual void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) = 0;
  virtual void setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  // A reader owns its upstream reader and destroys it.
  virtual ~iStreamWordReader() = default;
  // Reads as `read` does and hands back in `report` what the device reported
  // with the words; only a reader that decodes it (the status extractor)
  // fills it.
  virtual uint32_t readReporting(uint32_t** buffer, uint32_t count, uint32_t timeout, tHardwareReport& report,
                                 nQXMDBG100::tStatus2& status) {
    (void)report;
    return read(buffer, count, timeout, status);
  }
};

}  // namespace nQXDMM220
