/*
 * Produces a text digest of a device's calibration EEPROM: SHA-256 over three ranges of one area,
 * in base64 without the padding character. The factory creates a digest object just for the listed
 * products. computeDigest checks the caller's buffer, looks up the product's record, turns entries
 * of its address table into a layout, reads the whole area into memory and hashes the ranges in
 * order. Failures travel through the status, and the text is written only if the read succeeded.
 */
#include "qxsld/tCalEEPROMDigest.h"

#include <cstring>

#include "codes.h"
#include "digest/base64.h"
#include "digest/sha256.h"
#include "qxdmmcaps/lookups.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxsld/tRegiNamedResource.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/digest/tCalEEPROMDigest";
constexpr const char* kResourceName = "CalEEPROM";

// Fixed numbers handed to setCode to tell the failures apart; they do not follow the position of
// the code.
enum tSourceLine : int32_t {
  kLineNoText = 61,
  kLineShortText = 64,
  kLineNoRecord = 80,
  kLineBadRanges = 86,
  kLineBufferMemory = 93,
};

constexpr uint32_t kDigestProducts[] = {11712, 11728, 28886, 28938};

// Entries of eepromAddressTable the digest reads.
enum tAddressEntry : uint32_t {
  kEntryRange3Start = 2,
  kEntryAreaOffset = 12,
  kEntryAreaSize = 31,
  kEntryRange2Start = 33,
  kEntryRange2End = 46,
  kEntryRange1End = 47,
};

struct tRange {
  uint32_t start;
  uint32_t end;
};

struct tLayout {
  uint32_t offset;
  uint32_t size;
  tRange ranges[3];
};

constexpr qxrt::tUnitStatus setCode{kSourceFile};

// The area and its ranges; false when the record's entries do not describe
// ranges inside an area of the EEPROM.
bool readLayout(const nQXDMMCAPS000::tDMMCaps& caps, tLayout& layout) noexcept {
  const uint32_t* table = caps.eepromAddressTable;
  if (table == nullptr) return false;
  layout.offset = table[kEntryAreaOffset];
  layout.size = table[kEntryAreaSize];
  // Range bounds count from the start of the area, not of the EEPROM. The first range begins at 0
  // and the third runs to the end of the area.
  layout.ranges[0] = tRange{0, table[kEntryRange1End]};
  layout.ranges[1] = tRange{table[kEntryRange2Start], table[kEntryRange2End]};
  layout.ranges[2] = tRange{table[kEntryRange3Start], layout.size};
  // The size is tested first so that 65536 - size cannot wrap, and no sum is formed that could
  // overflow. With size 600 the largest offset accepted is 64936.
  if (layout.size > 65536 || layout.offset > 65536 - layout.size) return false;
  for (const tRange& range : layout.ranges) {
    // An empty range passes. The first test keeps end - start from wrapping in computeDigest, the
    // second keeps the hash inside the image buffer.
    if (range.start > range.end || range.end > layout.size) return false;
  }
  return true;
}

}  // namespace

// Being noexcept, this reports exhausted memory as null; the new expression then skips the
// constructor and yields null, which callers must test for.
void* iCalEEPROMDigest::operator new(size_t size) noexcept { return memAllocate(size); }
void iCalEEPROMDigest::operator delete(void* p) noexcept { memFree(p); }
iCalEEPROMDigest::~iCalEEPROMDigest() = default;

tCalEEPROMDigest::~tCalEEPROMDigest() = default;

void tCalEEPROMDigest::computeDigest(char* text, uint32_t capacity, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (text == nullptr) {
    setCode(status, qxrt::kSoftwareFault, kLineNoText);
    return;
  }
  if (capacity < kTextCapacity) {
    setCode(status, qxrt::kBufferTooShort, kLineShortText);
    return;
  }
  tRegiNamedResource resource(_device, kResourceName, status);
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(_productNumber));
  if (status.isFatal()) return;
  if (caps == nullptr) {
    setCode(status, kMissingResource, kLineNoRecord);
    return;
  }
  tLayout layout;
  if (!readLayout(*caps, layout)) {
    setCode(status, kEEPROMFieldNotSupported, kLineBadRanges);
    return;
  }
  // An empty area still asks for one byte, so that null can be taken to mean that memory ran out.
  auto* image = static_cast<uint8_t*>(memAllocate(layout.size != 0 ? layout.size : 1));
  if (image == nullptr) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineBufferMemory);
    return;
  }
  // Bytes that the read might leave unwritten then hash as zero, not as leftover memory.
  std::memset(image, 0, layout.size);
  resource.readCalibration(layout.offset, layout.size, tByteVector{image, layout.size}, status);
  if (status.isNotFatal()) {
    digest::tSHA256 hash;
    for (const tRange& range : layout.ranges) hash.update(image + range.start, range.end - range.start);
    uint8_t sum[digest::tSHA256::kDigestSize];
    hash.finish(sum);
    // The 32 bytes of the sum make 44 base64 characters, the last of them '=', and one more place
    // holds the terminator.
    char encoded[digest::base64Length(sizeof sum) + 1];
    digest::encodeBase64(sum, sizeof sum, encoded);
    // The one padding character goes: 43 characters.
    std::memcpy(text, encoded, kTextCapacity - 2);
    text[kTextCapacity - 2] = '\0';
  }
  memFree(image);
}

tCalEEPROMDigestFactory::~tCalEEPROMDigestFactory() = default;

bool tCalEEPROMDigestFactory::hasDigest(uint32_t productNumber) noexcept {
  for (uint32_t product : kDigestProducts) {
    if (product == productNumber) return true;
  }
  return false;
}

iCalEEPROMDigest* tCalEEPROMDigestFactory::createDigest(uint32_t productNumber, const nQXORB100::tGUID& device,
                                                        nQXMDBG100::tStatus2& status) const noexcept {
  // An unlisted product gives null without setting the status, so the caller has to tell that case
  // from a lack of memory, for instance by asking hasDigest first.
  if (status.isFatal() || !hasDigest(productNumber)) return nullptr;
  return new tCalEEPROMDigest(device, productNumber);
}

}  // namespace nQXSLD110
