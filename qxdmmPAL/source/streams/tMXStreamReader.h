#pragma once
// Source of a DMA pipeline: reads a buffer input stream of the platform's
// buffer-stream service, which the device fills by DMA. The stream is the
// one of the user-mode buffer-stream primitive's supervisor, bound on first
// use after construction or reset. The reader's buffer is kept between reads
// and only grows; a pipeline reserves it for the reads it plans when it is
// built, so that no read needs to allocate.

#include "qxmrl/runtime.h"
#include "streams/iStreamWordReader.h"

namespace nQXMSRL100 {
class iBufferInputStream;
}

namespace nQXDMM220 {

// A supervisor that is no buffer input stream gives kNoConnection, an
// overflow of the stream's buffer kStreamOverflow (qxdmmCodes.h).
class tMXStreamReader final : public iStreamWordReader {
 public:
  tMXStreamReader(uint32_t wordsPerPoint, nQXMRL110::iRuntime* runtime) noexcept
      : _wordsPerPoint(wordsPerPoint), _runtime(runtime) {}
  ~tMXStreamReader() override;
  tMXStreamReader(const tMXStreamReader&) = delete;
  tMXStreamReader& operator=(const tMXStreamReader&) = delete;

  // Forgets the stream and frees the buffer, unless words were reserved:
  // then it is kept.
  void reset(nQXMDBG100::tStatus2& status) override;
  // Makes the buffer hold reads of up to `words` words now and keeps it
  // across resets; an allocation failure is recorded in the status.
  void reserve(uint32_t words, nQXMDBG100::tStatus2& status) noexcept;
  // Reads `count` samples; an overflow of the stream gives 0xBFFA4015, a
  // time-out, an ended acquisition or a short read 0xBFFA2003.
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;
  void setDataPrimitiveID(uint32_t, nQXMDBG100::tStatus2&) override {}
  void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override;
  void setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2& status) override;

  uint32_t wordsPerPoint() const noexcept { return _wordsPerPoint; }
  uint32_t capacity() const noexcept { return _capacity; }
  uint32_t reserved() const noexcept { return _reserved; }
  bool bound() const noexcept { return _stream != nullptr; }

 private:
  bool bind(nQXMDBG100::tStatus2& status);
  // A buffer for reads of `count` words; false (the failure in the status)
  // when it cannot be had.
  bool hold(uint32_t count, nQXMDBG100::tStatus2& status) noexcept;

  uint32_t* _buffer = nullptr;
  uint32_t _capacity = 0;
  uint32_t _reserved = 0;
  uint32_t _wordsPerPoint;
  uint32_t _bufferStreamID = 0xFFFFFFFF;
  uint32_t _acqStatusID = 0xFFFFFFFF;
  nQXMRL110::iRuntime* _runtime;
  nQXMSRL100::iBufferInputStream* _stream = nullptr;
};

}  // namespace nQXDMM220
