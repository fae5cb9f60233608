#pragma once
// Source of a programmed-I/O pipeline: reads the device FIFO through the
// runtime's primitive action. The request is {U32 count + 1, U32 timeout};
// the reply is a U32 word count followed by the words. The reply block lies
// over the reader's own buffer, which is kept between reads and only grows,
// so steady-state reads allocate nothing; a pipeline reserves it for the
// reads it plans when it is built, so that no read needs to allocate.

#include "qxmrl/runtime.h"
#include "streams/iStreamWordReader.h"

namespace nQXDMM220 {

class tFIFOReader final : public iStreamWordReader {
 public:
  // The runtime belongs to the device engine.
  tFIFOReader(uint32_t wordsPerPoint, nQXMRL110::iRuntime* runtime) noexcept
      : _runtime(runtime), _wordsPerPoint(wordsPerPoint) {}
  ~tFIFOReader() override;
  tFIFOReader(const tFIFOReader&) = delete;
  tFIFOReader& operator=(const tFIFOReader&) = delete;

  // Frees the buffer, unless words were reserved: then it is kept.
  void reset(nQXMDBG100::tStatus2& status) override;
  // Makes the buffer hold reads of up to `words` words now and keeps it
  // across resets; an allocation failure is recorded in the status.
  void reserve(uint32_t words, nQXMDBG100::tStatus2& status) noexcept;
  // Returns at most `count` words; a reply whose count differs from the
  // request leaves -223908 in the status (its words up to `count` still count).
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  // State word and words waiting, from the scan-list controller.
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;
  void setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override;
  void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override;
  void setBufferStreamID(uint32_t, nQXMDBG100::tStatus2&) override {}

  uint32_t capacity() const noexcept { return _capacity; }
  uint32_t reserved() const noexcept { return _reserved; }
  uint32_t dataPrimitiveID() const noexcept { return _dataID; }
  uint32_t acqStatusPrimitiveID() const noexcept { return _acqStatusID; }
  uint32_t wordsPerPoint() const noexcept { return _wordsPerPoint; }

 private:
  // A buffer for reads of `count` words; false (the failure in the status)
  // when it cannot be had.
  bool hold(uint32_t count, nQXMDBG100::tStatus2& status) noexcept;

  // The reply's count word, then room for `_capacity` words.
  uint32_t* _buffer = nullptr;
  uint32_t _capacity = 0;
  uint32_t _reserved = 0;
  nQXMRL110::iRuntime* _runtime;
  uint32_t _dataID = 0xFFFFFFFF;
  uint32_t _acqStatusID = 0xFFFFFFFF;
  uint32_t _wordsPerPoint;
};

// Reads the acquisition state word and the available count of a scan-list
// controller: two U32 in an 8-byte reply.
void readAcquisitionStatus(nQXMRL110::iRuntime* runtime, uint32_t acqStatusID, int16_t* state, uint32_t* available,
                           nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
