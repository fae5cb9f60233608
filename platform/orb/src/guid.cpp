/*
 * Makes identifiers and converts them to text and to external streams. A new one takes random
 * bytes from the kernel, or bytes mixed from clock and counter when those cannot be had, and then
 * gets its version and variant bits. The external form is the bytes in order, one U8 each.
 */
#include <sys/random.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "qxorb/codes.h"
#include "qxorb/iDataReader.h"
#include "qxorb/iDataWriter.h"
#include "qxorb/tGUID.h"

namespace nQXORB100 {

namespace {

std::atomic<uint64_t> gFallbackCounter{0};

// Every step can be undone (adding, xoring in a shift, an odd multiplier), so different inputs
// give different results.
uint64_t splitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Only when the kernel has no randomness to give: unique within the process,
// which is all an identity made here needs.
void fallbackBytes(uint8_t* bytes) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t seed = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
  // The counter differs on each call, so calls that read the same clock value still get different
  // bytes.
  uint64_t a = splitMix(seed ^ gFallbackCounter.fetch_add(1));
  uint64_t b = splitMix(a ^ reinterpret_cast<uintptr_t>(&gFallbackCounter));
  std::memcpy(bytes, &a, 8);
  std::memcpy(bytes + 8, &b, 8);
}

}  // namespace

tGUID::tGUID(const uint8_t (&bytes)[kSize]) noexcept { std::memcpy(_bytes, bytes, kSize); }

tGUID tGUID::fromBytes(const void* bytes) noexcept {
  tGUID guid;
  if (bytes != nullptr) std::memcpy(guid._bytes, bytes, kSize);
  return guid;
}

tGUID tGUID::createNew(uint32_t) noexcept {
  tGUID guid;
  // GRND_NONBLOCK turns a wait for an unready kernel pool into an error; an error or a short count
  // has the fallback fill the bytes.
  if (getrandom(guid._bytes, kSize, GRND_NONBLOCK) != static_cast<ssize_t>(kSize)) fallbackBytes(guid._bytes);
  // The high four bits become 4, the version of random identifiers, and below the top two bits of
  // byte 8 become 10, the variant: 0xAB turns into 0x4B here, 0xFF into 0xBF there.
  guid._bytes[6] = static_cast<uint8_t>((guid._bytes[6] & 0x0F) | 0x40);
  guid._bytes[8] = static_cast<uint8_t>((guid._bytes[8] & 0x3F) | 0x80);
  return guid;
}

bool tGUID::isNil() const noexcept {
  for (uint8_t b : _bytes) {
    if (b != 0) return false;
  }
  return true;
}

void tGUID::toString(tString& text, int32_t& status) const noexcept {
  if (status < 0) return;
  static const char kHex[] = "0123456789abcdef";
  char buffer[kTextLength];
  size_t n = 0;
  for (size_t i = 0; i < kSize; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) buffer[n++] = '-';
    buffer[n++] = kHex[_bytes[i] >> 4];
    buffer[n++] = kHex[_bytes[i] & 0xF];
  }
  if (!text.assign(buffer, kTextLength)) status = kMemoryFull;
}

void tGUID::writeExternal(iDataWriter& writer, int32_t& status) const {
  for (size_t i = 0; i < kSize && status >= 0; ++i) writer.writeU8(_bytes[i], status);
}

void tGUID::readExternal(iDataReader& reader, int32_t& status) {
  if (status < 0) return;
  uint8_t bytes[kSize];
  // After an error the remaining bytes are 0 instead of unset.
  for (size_t i = 0; i < kSize; ++i) bytes[i] = status >= 0 ? reader.readU8(status) : 0;
  std::memcpy(_bytes, bytes, kSize);
}

}  // namespace nQXORB100
