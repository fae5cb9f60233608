// The device lookup of SystemAPIDeviceInformationRetriever.
#include <cstdio>
#include <cstring>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxrt/sysApiString.h"
#include "qxslid/DeviceInformation.h"
#include "qxslid/SysAPIFrameworkMgr.h"
#include "qxsysapi/sysapi.h"

namespace {

// Looks up a device by its alias through the system API and collects its identity, product number,
// simulation flag and serial number. getDeviceInformation converts the framework list and the
// alias to UTF-16, starts the frameworks, searches, and then reads the properties of the item
// found. The framework start must come before the search, and the item is released only after the
// last read. Errors travel in the caller's Status: a failed search returns an all-zero result,
// while a failed property read leaves its own value zero and the other reads still run.
constexpr char kFile[] = "SystemAPIDeviceInformationRetriever";
constexpr char kTranslator[] = "mxlator_qxDMM";

// Properties of a found device.
constexpr uint32_t kPropertyIdentity = 0x1022000;
constexpr uint32_t kPropertyComposed = 0x1002000;
constexpr uint32_t kPropertyPart0 = 0x1018000;
constexpr uint32_t kPropertyPart1 = 0x1019000;
constexpr uint32_t kPropertyPart2 = 0x101A000;
constexpr uint32_t kPropertyProduct = 0x103E000;
constexpr uint32_t kPropertyLegacyProduct = 0x1005000;
constexpr uint32_t kPropertySimulated = 0x1009000;
constexpr uint32_t kPropertySerial = 0x1007000;
// The composed identity exists only when its flag property reads this.
constexpr uint32_t kComposedIdentityFlag = 1;

// Fixed numbers reported as the position of an error, independent of where the code stands in the
// file. kLineNotFound serves both an unknown alias and a search that ran out of memory.
enum tLine : uint32_t {
  kLineConvert = 40,
  kLineNotFound = 60,
  kLineNotComposable = 95,
  kLineRead = 120,
};

// The whole UTF-8 text as UTF-16 on the runtime's allocator (code points
// above U+FFFF as surrogate pairs); null when memory is short.
char16_t* toUtf16(const char* text) {
  size_t length = std::strlen(text);
  // Room for the worst case: each pass of the loop consumes at least one byte and writes at most
  // two units, and one more unit holds the terminator.
  auto* out = static_cast<char16_t*>(memAllocate((2 * length + 1) * sizeof(char16_t)));
  if (out == nullptr) return nullptr;
  size_t n = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    uint32_t c = bytes[i];
    // The lead byte tells how many continuation bytes follow, and the mask keeps its payload bits.
    // For E2 82 AC, extra is 2 and the mask 0x0F, so c goes 0x2, 0x82, 0x20AC.
    size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra != 0) c &= 0x3F >> extra;
    ++i;
    for (size_t k = 0; k < extra && i < length; ++k, ++i) c = (c << 6) | (bytes[i] & 0x3F);
    if (c >= 0x10000) {
      // U+1F600 becomes 0xF600 here, which splits into 0xD83D and 0xDE00.
      c -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(c);
    }
  }
  out[n] = 0;
  return out;
}

void readFailed(qxerr::Status& status, int32_t code) { qxslid::recordApiError(status, code, kFile, kLineRead); }

// A failed read is recorded in the status and gives 0, so a caller that must tell it from a real 0
// has to look at the status.
uint32_t readInteger(qxsys::iItem* item, uint32_t property, qxerr::Status& status) {
  uint32_t value = 0;
  qxsys::tResult result = item->getInteger(property, &value);
  if (result != 0) readFailed(status, result);
  return result == 0 ? value : 0;
}

// Shifts make the byte order independent of the host: 0x01020304 is stored as 04 03 02 01.
void putLittleEndian(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

nQXORB100::tGUID readIdentity(qxsys::iItem* item, qxerr::Status& status) {
  uint8_t bytes[16] = {};
  // A failed read and a nil identity are treated alike: neither is recorded as an error, and both
  // lead to the composed identity.
  if (item->getGUID(kPropertyIdentity, bytes) == 0) {
    nQXORB100::tGUID identity = nQXORB100::tGUID::fromBytes(bytes);
    if (!identity.isNil()) return identity;
  }
  // Devices without an identity of their own get one composed of three
  // numbers of the configuration.
  uint32_t flag = 0;
  qxsys::tResult result = item->getInteger(kPropertyComposed, &flag);
  if (result != 0) {
    readFailed(status, result);
    return nQXORB100::tGUID();
  }
  if (flag != kComposedIdentityFlag) {
    if (status.setError(qxrt::kSoftwareFault, tApalSourceLocation{kFile, kLineNotComposable, qxrt::kComponent,
                                                                  qxrt::kSoftwareFaultConstant},
                        nullptr)) {
      tElaborationWriter writer;
      attachTranslatorInfo(writer, kTranslator, status);
      writer.addUsageElaboration(qxrt::kSoftwareFaultConstant);
    }
    return nQXORB100::tGUID();
  }
  // Layout of the composed identity: part 0 in bytes 0 to 3, part 1 in 4 to 7, part 2 in 10 to 13,
  // and zero in 8, 9, 14 and 15. The gaps are written explicitly because getGUID was given the
  // same buffer. A part that cannot be read counts as 0 and leaves its error in the status.
  putLittleEndian(bytes, readInteger(item, kPropertyPart0, status));
  putLittleEndian(bytes + 4, readInteger(item, kPropertyPart1, status));
  bytes[8] = bytes[9] = 0;
  putLittleEndian(bytes + 10, readInteger(item, kPropertyPart2, status));
  bytes[14] = bytes[15] = 0;
  return nQXORB100::tGUID::fromBytes(bytes);
}

// One word for the whole process: each lookup, whichever retriever makes it, passes its address to
// the framework start.
int64_t gFrameworkOpened = 0;

// A refused allocation, by the runtime or by the API: no answer about the
// alias.
bool isMemoryFailure(int32_t code) { return code == qxrt::kMemoryFull || code == qxsys::kOutOfMemory; }

}  // namespace

SystemAPIDeviceInformationRetriever::SystemAPIDeviceInformationRetriever(const char* frameworkList,
                                                                         int32_t errorCodeIfAliasNotFound) noexcept
    : _frameworkList(frameworkList), _errorCodeIfAliasNotFound(errorCodeIfAliasNotFound) {}

SystemAPIDeviceInformationRetriever::~SystemAPIDeviceInformationRetriever() = default;

qxslid::DeviceInformation SystemAPIDeviceInformationRetriever::getDeviceInformation(const char* utf8Name,
                                                                                    qxerr::Status& status) {
  qxslid::DeviceInformation information{};
  if (status.isError()) return information;
  char16_t* frameworks = toUtf16(_frameworkList);
  // A null alias is searched for as an empty one.
  char16_t* name = toUtf16(utf8Name != nullptr ? utf8Name : "");
  if (frameworks == nullptr || name == nullptr) {
    memFree(frameworks);
    memFree(name);
    status.setError(qxrt::kMemoryFull,
                    tApalSourceLocation{kFile, kLineConvert, qxrt::kComponent, qxrt::kMemoryFullConstant}, nullptr);
    return information;
  }
  qxslid::SysAPIFrameworkMgr::start(&gFrameworkOpened, frameworks, status);
  memFree(frameworks);
  qxsys::iItem* item = nullptr;
  int32_t search = qxslid::SysAPIFrameworkMgr::findDevice(name, &item, status);
  memFree(name);
  // The status is not tested between start and findDevice, so this branch sorts out the failures
  // of both.
  if (item == nullptr) {
    // The shortage may show in the status or only in the search's return value, so both are
    // checked.
    const bool memoryShort = isMemoryFailure(status.code) || isMemoryFailure(search);
    if (memoryShort && status.code == qxrt::kMemoryFull) return information;
    // Only a search that ends without exactly one device says that the alias
    // is unknown. Any other failure (no thread for the framework's worker, a
    // framework that could not be opened, a failed walk) keeps its own status.
    const bool notFound = !status.isError() || status.code == qxslid::kAmbiguousDevice;
    if (!memoryShort && !notFound) return information;
    // The search's own error is cleared first, so that the code set below starts from an empty
    // status.
    status.code = 0;
    status.resetDetail(nullptr);
    if (memoryShort) {
      status.setError(qxrt::kMemoryFull,
                      tApalSourceLocation{kFile, kLineNotFound, qxrt::kComponent, qxrt::kMemoryFullConstant}, nullptr);
      return information;
    }
    // With a configured code of 0, an unknown alias is no error: the caller gets an all-zero
    // result and a cleared status.
    if (_errorCodeIfAliasNotFound != 0 &&
        status.setCodeAt(_errorCodeIfAliasNotFound, tApalSourceLocation{kFile, kLineNotFound, qxrt::kComponent, nullptr},
                         nullptr)) {
      // The text needs at most 28 bytes: 16 for the prefix, 11 for the longest int32_t and the
      // NUL.
      char comment[64];
      std::snprintf(comment, sizeof comment, "Original error: %d", search);
      tElaborationWriter writer;
      attachTranslatorInfo(writer, kTranslator, status);
      writer.addUsageElaboration("errorCodeIfAliasNotFound");
      addCommentItem(writer, comment);
    }
    return information;
  }

  information.identity = readIdentity(item, status);
  uint32_t product = 0;
  qxsys::tResult result = item->getInteger(kPropertyProduct, &product);
  // Only a missing property leads to the legacy one; another failure is reported as it is.
  if (result == qxsys::kNoSuchProperty) result = item->getInteger(kPropertyLegacyProduct, &product);
  if (result != 0) readFailed(status, result);
  information.productNumber = result == 0 ? static_cast<int32_t>(product) : 0;
  int16_t simulated = 0;
  result = item->getBool(kPropertySimulated, &simulated);
  if (result != 0) readFailed(status, result);
  information.simulated = result == 0 && simulated == 1 ? 1 : 0;
  tSysApiString serial = nullptr;
  result = item->getString(kPropertySerial, sysApiStringOutPtr(serial));
  if (result != 0) {
    readFailed(status, result);
  } else if (sysApiStringLength(serial) != 0) {
    uint32_t number = 0;
    comStringToInteger(serial, number, status);
    // An empty serial text is no error and leaves 0. So does an error that the status already
    // holds from an earlier read, even if this text converts.
    if (!status.isError()) information.serialNumber = number;
  }
  sysApiStringFree(serial);
  // The early returns above need no release, since they are taken only while item is null.
  item->release();
  return information;
}

namespace qxslid {

// One retriever shared by all callers, which reports an unknown alias as kDeviceNotFound.
SystemAPIDeviceInformationRetriever& driverDeviceRetriever() noexcept {
  static SystemAPIDeviceInformationRetriever retriever(kDriverFrameworkList, qxrt::kDeviceNotFound);
  return retriever;
}

namespace {
// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gRetrieverBuiltAtLoad = (driverDeviceRetriever(), true);
}  // namespace

}  // namespace qxslid
