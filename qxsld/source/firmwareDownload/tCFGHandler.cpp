#include "qxsld/tCFGHandler.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codes.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxerr/translatorBlock.h"
#include "qxneutral/regularFile.h"
#include "qxstreams/tByteStreamReader.h"
#include "qxrt/component.h"
#include "qxrt/errnoRecord.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "includes/qxdriverutils/cfg/tCFGHandler";

enum tSourceLine : int32_t {
  kLineOpen = 67,
  kLineFormat = 86,
  kLineVersion = 95,
  kLineW4 = 111,
  kLineNotParsed = 159,
  kLinePayloadShort = 179,
  kLineShortWord = 419,
  // Lines of the path's and the payload's copies: failures the unit reports
  // of its own, numbered apart from the lines above.
  kLinePathCopy = 60,
  kLinePayloadCopy = 175,
};

constexpr uint32_t kFormatMark = 0xDFC0;

constexpr qxrt::tUnitStatus setCode{kSourceFile};

// A firmware file that cannot be used, found at `line`: the code, with the
// file, why and, when given, what to do as items for the driver's translator.
void reportFile(nQXMDBG100::tStatus2& status, int32_t line, const char* path, const char* reason,
                const char* remedy) noexcept {
  qxerr::Status items;
  if (items.setError(kFirmwareFileInvalid, {kSourceFile, static_cast<uint32_t>(line), qxrt::kComponent, nullptr},
                     nullptr)) {
    tElaborationWriter writer = initElaborationWithTranslator(kDriverTranslator, items);
    addSetupItems(writer, "Firmware file", path, reason, remedy);
    qxerr::statusToMdbgStatus(items, status);
  }
  // Without room for the items the code still comes through.
  if (status.code != kFirmwareFileInvalid) setCode(status, kFirmwareFileInvalid, line);
}

// A firmware file that cannot be opened: `error` the errno of the open, or
// `notAFile` what the path names instead of a file.
void reportUnopened(nQXMDBG100::tStatus2& status, const char* path, const tErrnoRecord& error, const char* notAFile,
                    const char* remedy) noexcept {
  char reason[320] = "not found";
  if (notAFile != nullptr) {
    std::snprintf(reason, sizeof reason, "%s", notAFile);
  } else if (error.code != ENOENT && error.text != nullptr) {
    std::snprintf(reason, sizeof reason, "cannot be opened: %s", error.text);
  } else if (error.code != ENOENT) {
    std::snprintf(reason, sizeof reason, "cannot be opened: errno %d", error.code);
  }
  reportFile(status, kLineOpen, path, reason, remedy);
}

// A regular file opened for binary reading, close-on-exec, closed when it
// goes. The open never waits (a FIFO would hold the session table's lock).
class tFile {
 public:
  tFile(const char* path, nQXMDBG100::tStatus2& status, const char* remedy = nullptr) noexcept
      : _path(path), _remedy(remedy) {
    const char* notAFile = nullptr;
    _file = qxneutral::openRegularFileStream(path, notAFile);
    if (_file != nullptr) return;
    tErrnoRecord error;
    captureErrno(error);
    reportUnopened(status, path, error, notAFile, remedy);
  }
  ~tFile() {
    if (_file != nullptr) std::fclose(_file);
  }
  tFile(const tFile&) = delete;
  tFile& operator=(const tFile&) = delete;

  FILE* get() const noexcept { return _file; }

  // The file holds less than its header says.
  void reportCut(nQXMDBG100::tStatus2& status, int32_t line, const char* reason) const noexcept {
    reportFile(status, line, _path, reason, _remedy);
  }

 private:
  FILE* _file = nullptr;
  const char* _path;
  const char* _remedy;
};

// One big-endian header word; 0 on an error status or a short read.
uint32_t readWord(const tFile& file, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return 0;
  uint8_t bytes[4];
  if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) {
    file.reportCut(status, kLineShortWord, "cut short: it ends inside its header");
    return 0;
  }
  int32_t decoded = 0;
  return qxdmmPAL::tByteStreamReader(bytes, sizeof bytes).readU32(decoded);
}

bool fileSize(FILE* file, uint64_t& size) noexcept {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || info.st_size < 0) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

}  // namespace

tCFGHandler::~tCFGHandler() = default;

void tCFGHandler::parse(const char* path, nQXMDBG100::tStatus2& status, const char* remedy) {
  if (status.isFatal()) return;
  _parsed = 0;
  _formatWord = _payloadOffset = _payloadLength = _w3 = _w8 = 0;
  _hasW4 = 0;
  std::memset(_w4To7, 0, sizeof _w4To7);
  if (path == nullptr) path = "";
  if (!_path.assign(path)) return setCode(status, qxrt::kStatus2MemoryFull, kLinePathCopy);

  tFile file(_path.c_str(), status, remedy);
  if (status.isFatal()) return;
  _formatWord = readWord(file, status);
  _payloadOffset = readWord(file, status);
  _payloadLength = readWord(file, status);
  if (_formatWord >> 16 != kFormatMark) return setCode(status, kFirmwareFileInvalid, kLineFormat);
  const uint32_t version = _formatWord & 0xFFFFF;
  if (version == 0) return setCode(status, kFirmwareFileInvalid, kLineVersion);
  _w3 = readWord(file, status);
  if (version > 3) {
    _hasW4 = 1;
    _w4To7[0] = readWord(file, status);
    if ((_w4To7[0] & 0xFFFFF) > 1) return setCode(status, kFirmwareFileInvalid, kLineW4);
  }
  if (version > 5) {
    for (uint32_t i = 1; i < 4; ++i) _w4To7[i] = readWord(file, status);
    const uint32_t w8 = readWord(file, status);
    _w8 = w8 == 256 || w8 == 512 || w8 == 768 ? w8 : 0;
  }
  _parsed = 1;
}

void tCFGHandler::readPayload(qxrt::ByteBuffer& out, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_parsed == 0) return setCode(status, kFirmwareNotParsed, kLineNotParsed);
  tFile file(_path.c_str(), status);
  if (status.isFatal()) return;
  // The header is outside input: a length beyond the file would otherwise
  // allocate up to 4 GiB of zeros before the read fails.
  uint64_t size = 0;
  const uint64_t end = static_cast<uint64_t>(_payloadOffset) + _payloadLength;
  if (!fileSize(file.get(), size)) return setCode(status, kFirmwareFileInvalid, kLinePayloadShort);
  if (end > size) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "cut short: it holds %llu bytes, its header promises %u bytes at offset %u",
                  static_cast<unsigned long long>(size), _payloadLength, _payloadOffset);
    return file.reportCut(status, kLinePayloadShort, reason);
  }
  if (std::fseek(file.get(), static_cast<long>(_payloadOffset), SEEK_SET) != 0) {
    return setCode(status, kFirmwareFileInvalid, kLinePayloadShort);
  }
  out.end = out.begin;
  out.failed = false;
  if (_payloadLength == 0) return;
  out.insertFill(_payloadLength, 0);
  if (out.failed) return setCode(status, qxrt::kStatus2MemoryFull, kLinePayloadCopy);
  if (std::fread(out.begin, 1, _payloadLength, file.get()) != _payloadLength) {
    file.reportCut(status, kLinePayloadShort, "cut short: it ended while it was read");
  }
}

}  // namespace nQXSLD110
