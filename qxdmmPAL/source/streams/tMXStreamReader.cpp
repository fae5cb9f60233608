/*
 * Reads words from a runtime buffer input stream into an owned buffer and turns the stream's
 * outcomes into driver codes. The stream is looked up on first use by bind(), from the runtime and
 * the buffer stream ID, and kept until reset(); the ID therefore has to be set before the first
 * read or status query. Both read() and getAcqStatus() go through bind(). The status query may
 * itself call read(), so it can also create or use the buffer. Words are handed out in place, and
 * a later read overwrites them.
 */
#include "streams/tMXStreamReader.h"

#include "driverCommon/qxdmmCodes.h"
#include "qxmsrl/bufferInputStream.h"
#include "streams/streamSupport.h"
#include "streams/tFIFOReader.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tMXStreamReader"};
constexpr int32_t kLineNoRuntime = 40;
constexpr int32_t kLineNotAStream = 55;
constexpr int32_t kLineBuffer = 80;
constexpr int32_t kLineRequestTooLarge = 85;
constexpr int32_t kLineOverflow = 100;
constexpr int32_t kLineShort = 105;

// Every buffer holds at least this many words.
constexpr uint32_t kSmallestBuffer = 16;
// The wait of the read that pumps an empty stream.
constexpr uint32_t kPumpTimeout = 10;

}  // namespace

tMXStreamReader::~tMXStreamReader() { delete[] _buffer; }

void tMXStreamReader::reset(nQXMDBG100::tStatus2&) {
  // The stream is let go even when a reservation keeps the buffer, so the next use looks it up
  // again with the current ID.
  _stream = nullptr;
  if (_reserved != 0) return;
  delete[] _buffer;
  _buffer = nullptr;
  _capacity = 0;
}

bool tMXStreamReader::hold(uint32_t count, nQXMDBG100::tStatus2& status) noexcept {
  if (_buffer != nullptr && _capacity >= count) return true;
  delete[] _buffer;
  _capacity = 0;
  // The minimum gives the zero-word pump read a real buffer too: a count of 0 allocates 16 words,
  // and a count of 100 allocates 100.
  const uint32_t words = count > kSmallestBuffer ? count : kSmallestBuffer;
  int32_t slot = 0;
  _buffer = new (tMemAllocationFlags{0}, &slot) uint32_t[words];
  if (_buffer == nullptr) {
    setCode(status, slot < 0 ? slot : qxrt::kMemoryFull, kLineBuffer);
    return false;
  }
  _capacity = words;
  return true;
}

void tMXStreamReader::reserve(uint32_t words, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || words == 0) return;
  // The byte size must fit in 32 bits, so the largest request is 1073741823 words; read() applies
  // the same limit.
  if (uint64_t{words} * sizeof(uint32_t) > UINT32_MAX) {
    setCode(status, kInvalidValue, kLineRequestTooLarge);
    return;
  }
  if (hold(words, status)) _reserved = words;
}

bool tMXStreamReader::bind(nQXMDBG100::tStatus2& status) {
  // Once bound, a newly set stream ID has no effect until reset() clears the pointer.
  if (_stream != nullptr) return true;
  if (status.isFatal()) return false;
  if (_runtime == nullptr) {
    setCode(status, kUnsupportedMode, kLineNoRuntime);
    return false;
  }
  nQXORB100::tObject* supervisor = _runtime->getSupervisor(_bufferStreamID, status);
  if (status.isFatal()) return false;
  auto* streamSupervisor = supervisor == nullptr
                               ? nullptr
                               : static_cast<nQXMSRL100::iBufferInputStreamPrimitiveSupervisor*>(
                                     supervisor->___CPPKRLDynamicCast(
                                         &nQXMSRL100::iBufferInputStreamPrimitiveSupervisor::___classID));
  // Reached both when the runtime gives no supervisor and when the one it gives is not for a
  // buffer input stream.
  if (streamSupervisor == nullptr) {
    setCode(status, kNoConnection, kLineNotAStream);
    return false;
  }
  _stream = streamSupervisor->getBufferInputStream(status);
  return _stream != nullptr;
}

uint32_t tMXStreamReader::read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || !bind(status)) return 0;
  if (uint64_t{count} * sizeof(uint32_t) > UINT32_MAX) {
    setCode(status, kInvalidValue, kLineRequestTooLarge);
    return 0;
  }
  if (!hold(count, status)) return 0;
  // Limited to the words requested, not to the buffer's capacity, which may be larger from an
  // earlier read or the minimum size.
  nQXMSRL100::tArrayWriter2 writer(_buffer, uint64_t{count} * sizeof(uint32_t));
  uint32_t n = _stream->read(count, timeout, writer, status);
  if (n > count) n = count;
  *buffer = _buffer;
  // The stream's code is cleared first so that the driver's own code takes its place. The words
  // that did arrive are still counted in the return value.
  if (status.code == nQXMSRL100::kStreamBufferOverflow) {
    status.clear();
    setCode(status, kStreamOverflow, kLineOverflow);
  } else if (status.code == nQXMSRL100::kStreamTimeout || status.code == nQXMSRL100::kStreamEnded ||
             (status.isNotFatal() && n < count)) {
    // A time-out, an ended stream and a short read without an error all become the same code: 7
    // words for a request of 10 returns 7 with kMaxTimeExceeded.
    status.clear();
    setCode(status, kMaxTimeExceeded, kLineShort);
  }
  return n;
}

void tMXStreamReader::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || !bind(status)) return;
  // Taken before the pump below, so words that the pump brings in show up in a later call, not in
  // this one.
  uint64_t count = _stream->getAvailable(status);
  // Only the state comes from the device here; the count is the stream's own, hence the null
  // pointer.
  readAcquisitionStatus(_runtime, _acqStatusID, state, nullptr, status);
  if (count == 0 && status.isNotFatal()) {
    // An empty stream is pumped by a read of nothing; its time-out is no error.
    nQXMDBG100::tStatus2 pump;
    uint32_t* words = nullptr;
    // Uses its own status so that the expected time-out can be dropped, while any other code is
    // merged into the caller's.
    read(&words, 0, kPumpTimeout, pump);
    if (pump.code != kMaxTimeExceeded) status.merge(pump);
  }
  // The stream counts in 64 bits, so a larger count saturates instead of losing its upper bits.
  if (available != nullptr) *available = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

void tMXStreamReader::setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _acqStatusID = id;
}

void tMXStreamReader::setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _bufferStreamID = id;
}

}  // namespace nQXDMM220
