/*
 * Reads words from the device by running a primitive operation whose reply block lies directly
 * over the reader's buffer. Word 0 of that buffer receives the reply's count and the data follows,
 * so callers get a pointer into the buffer and nothing is copied. That pointer stays good until a
 * later read, reserve, reset or destruction overwrites or frees the buffer. The primitive IDs must
 * be set before reading, as they select the operation that is run. The acquisition-status query is
 * a free function because the buffered stream reader uses it too.
 */
#include "streams/tFIFOReader.h"

#include <bit>
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "streams/primitiveOperation.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tFIFOReader"};
constexpr int32_t kLineRequestTooLarge = 60;
constexpr int32_t kLineBuffer = 70;
constexpr int32_t kLineCountMismatch = 95;
constexpr int32_t kLineNoRuntime = 110;

// The reply's words are handed out where the block put them: block words are
// little-endian, which is the host's order.
static_assert(std::endian::native == std::endian::little);

}  // namespace

tFIFOReader::~tFIFOReader() { delete[] _buffer; }

void tFIFOReader::reset(nQXMDBG100::tStatus2&) {
  // A reservation turns reset into a no-op, so the planned reads after it still find their buffer.
  if (_reserved != 0) return;
  delete[] _buffer;
  _buffer = nullptr;
  _capacity = 0;
}

bool tFIFOReader::hold(uint32_t count, nQXMDBG100::tStatus2& status) noexcept {
  if (_buffer != nullptr && _capacity >= count) return true;
  // The old words are dropped, not copied, because a read refills the buffer from scratch.
  // Capacity goes to 0 first, so a failed allocation leaves a null buffer with a matching
  // capacity.
  delete[] _buffer;
  _capacity = 0;
  int32_t slot = 0;
  // One word more than asked, for the count at the front; the 64-bit sum keeps the largest count
  // from wrapping to 0.
  _buffer = new (tMemAllocationFlags{0}, &slot) uint32_t[uint64_t{count} + 1];
  if (_buffer == nullptr) {
    setCode(status, slot < 0 ? slot : qxrt::kMemoryFull, kLineBuffer);
    return false;
  }
  _capacity = count;
  return true;
}

void tFIFOReader::reserve(uint32_t words, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || words == 0) return;
  // Keeps the whole reply's byte size within 32 bits: words + 1 may be at most 1073741823, which
  // is 4294967292 bytes.
  if (uint64_t{words} + 1 > UINT32_MAX / 4) {
    setCode(status, kInvalidValue, kLineRequestTooLarge);
    return;
  }
  if (hold(words, status)) _reserved = words;
}

uint32_t tFIFOReader::read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (_runtime == nullptr) {
    setCode(status, kUnsupportedMode, kLineNoRuntime);
    return 0;
  }
  // A request for 4 words gives (4 + 1) * 4 = 20 bytes. The 64-bit arithmetic lets the check below
  // see an overflow, and passing that check also means count + 1 cannot wrap.
  const uint64_t replyBytes = (uint64_t{count} + 1) * 4;
  if (replyBytes > UINT32_MAX) {
    setCode(status, kInvalidValue, kLineRequestTooLarge);
    return 0;
  }
  if (!hold(count, status)) return 0;

  uint32_t request[2] = {0, 0};
  nQXMRL100::tFixedSizeControlParameterBlock in(request, sizeof request);
  in.writeU32(count + 1, status);
  in.writeU32(timeout, status);
  // The words a reply does not write are handed out as 0, never as an earlier
  // read's words or unwritten memory: a failed operation leaves a count of 0,
  // and a reply whose count word claims more than it carries leaves the rest
  // zero.
  std::memset(_buffer, 0, static_cast<size_t>(replyBytes));
  nQXMRL100::tFixedSizeControlParameterBlock out(_buffer, static_cast<uint32_t>(replyBytes));
  runPrimitiveOperation(*_runtime, _dataID, kPrimitiveAction, &in, &out, status);
  // Takes the count from word 0, the word just before the data handed to the caller.
  const uint32_t n = out.readU32(status);
  if (n != count && status.isNotFatal()) setCode(status, kFifoCountMismatch, kLineCountMismatch);
  *buffer = _buffer + 1;
  // The reply's count is clamped, so a count word of 9 for a request of 4 still returns 4.
  return n < count ? n : count;
}

void readAcquisitionStatus(nQXMRL110::iRuntime* runtime, uint32_t acqStatusID, int16_t* state, uint32_t* available,
                           nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (runtime == nullptr) {
    setCode(status, kUnsupportedMode, kLineNoRuntime);
    return;
  }
  uint32_t reply[2] = {0, 0};
  nQXMRL100::tFixedSizeControlParameterBlock out(reply, sizeof reply);
  runPrimitiveOperation(*runtime, acqStatusID, kPrimitiveAction, nullptr, &out, status);
  // After a failed operation the caller's outputs stay as they were. Either output may also be
  // null when the caller does not need it.
  if (status.isFatal()) return;
  const uint32_t word = out.readU32(status);
  const uint32_t count = out.readU32(status);
  // The low 16 bits of the first word are the state; the upper half is dropped.
  if (state != nullptr) *state = static_cast<int16_t>(word);
  if (available != nullptr) *available = count;
}

void tFIFOReader::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  readAcquisitionStatus(_runtime, _acqStatusID, state, available, status);
}

void tFIFOReader::setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _dataID = id;
}

void tFIFOReader::setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _acqStatusID = id;
}

}  // namespace nQXDMM220
