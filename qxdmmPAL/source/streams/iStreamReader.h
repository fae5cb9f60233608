#pragma once
// The head of a session's measurement pipeline, as the device engine and the
// family drivers reach it through QXDMM_ATTR_DATA_TRANSFER_STREAM. A head's
// read fills doubles; the word readers behind it keep the same slot order.
//
// Virtual slots, in order: reset, read, getAcqStatus, setDataPrimitiveID,
// setAcqStatusPrimitiveID, setBufferStreamID, the two destructors. The engine
// hands over the runtime primitive IDs of the FIFO (slot 3), the scan-list
// controller (slot 4) and the user-mode buffer input stream (slot 5) while it
// deploys the primitive settings. Every operation does nothing when the
// status already holds an error.

#include <cstdint>

#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

class iStreamReader {
 public:
  // Prepares for a new acquisition.
  virtual void reset(nQXMDBG100::tStatus2& status) = 0;
  // Up to `count` values within `timeout` ms; the number written.
  virtual uint32_t read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) = 0;
  // The acquisition state and how much is waiting, in this reader's units.
  virtual void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) = 0;
  virtual void setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual ~iStreamReader() = default;
};

}  // namespace nQXDMM220
