#pragma once
// The head of a measurement pipeline: the object a fetch reads values from and
// the device engine hands the runtime primitive IDs to. The virtual operations
// keep this order (slots 0 to 7); both family drivers and the engine rely on it.
// Operations added since follow the destructors.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "streams/hardwareReport.h"

namespace nQXDMM220 {

class iStreamReader {
 public:
  // Prepares a new acquisition: clears partial points and per-acquisition
  // state, down the whole pipeline.
  virtual void reset(nQXMDBG100::tStatus2& status) = 0;
  // Writes at most `count` values (readings or samples) and returns how many
  // it wrote; `timeout` is the budget in milliseconds.
  virtual uint32_t read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) = 0;
  // The device's acquisition state word and how many values wait.
  virtual void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) = 0;
  // Runtime primitive IDs of the FIFO, the scan-list controller and the
  // user-mode buffer input stream; nothing on an error status.
  virtual void setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  // Destroys the upstream readers and the filter chain the head owns.
  virtual ~iStreamReader() = default;
  // Reads as `read` does and hands back in `report` what the device reported
  // with the values; a head that reads no device leaves it as it is.
  virtual uint32_t readReporting(double* values, uint32_t count, uint32_t timeout, tHardwareReport& report,
                                 nQXMDBG100::tStatus2& status) {
    (void)report;
    return read(values, count, timeout, status);
  }
};

}  // namespace nQXDMM220
