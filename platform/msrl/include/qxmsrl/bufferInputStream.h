#pragma once
// The user-mode buffer input stream a host reads a DMA-filled buffer from,
// and the supervisor object the runtime keeps for a deployed user-mode
// buffer-stream primitive (nQXMRL110::iRuntime::getSupervisor). The
// supervisor is registered by name, so callers reach its interface through
// the class registry's cast (iBufferInputStreamPrimitiveSupervisor's
// ___classID).
//
// The stream's samples are 32-bit aggregates. Its data and outcomes come
// from the tests (qxmsrl/testing.h).

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmsrl/export.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXMSRL100 {

// The stream could not deliver: its buffer overflowed.
inline constexpr int32_t kStreamBufferOverflow = -200279;
// The stream timed out before the count arrived.
inline constexpr int32_t kStreamTimeout = -200284;
// The acquisition ended before the count arrived.
inline constexpr int32_t kStreamEnded = -200278;
// A write past the end of an array writer's bytes (a warning; nothing of it
// is written).
inline constexpr int32_t kWritePastEnd = 88800;

// Writes 32-bit samples into the caller's bytes, in host order.
class QXMSRL_API tArrayWriter2 {
 public:
  tArrayWriter2(void* bytes, uint64_t size) noexcept : _bytes(static_cast<uint8_t*>(bytes)), _size(size) {}

  // Appends the samples; past the end nothing is written and a clean status
  // takes kWritePastEnd. Nothing on an error status.
  void writeU32s(const uint32_t* samples, uint32_t count, nQXMDBG100::tStatus2& status) noexcept;

  uint64_t size() const noexcept { return _size; }
  uint64_t written() const noexcept { return _written; }

 private:
  uint8_t* _bytes;
  uint64_t _size;
  uint64_t _written = 0;
};

class QXMSRL_API iBufferInputStream {
 public:
  virtual ~iBufferInputStream();
  // Samples waiting in the buffer.
  virtual uint64_t getAvailable(nQXMDBG100::tStatus2& status) = 0;
  // Reads up to `count` samples into the writer within `timeout` ms and
  // returns how many it wrote. Nothing on an error status.
  virtual uint32_t read(uint32_t count, uint32_t timeout, tArrayWriter2& writer, nQXMDBG100::tStatus2& status) = 0;
};

class QXMSRL_API iBufferInputStreamPrimitiveSupervisor : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iBufferInputStreamPrimitiveSupervisor)

 public:
  ~iBufferInputStreamPrimitiveSupervisor() override;
  // The stream of the primitive; null on an error status.
  virtual iBufferInputStream* getBufferInputStream(nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXMSRL100
