// Arbitrary bytes as a firmware container file through tCFGHandler::parse
// and readPayload. A payload that is delivered must be exactly the bytes the
// header locates; a header that promises more than the file holds must fail
// before anything is allocated.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qxsld/tCFGHandler.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/ByteBuffer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// One in-memory file for the whole run, rewritten for every input.
int containerFile() {
  static int fd = memfd_create("cfg_parse", 0);
  check(fd >= 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = containerFile();
  check(ftruncate(fd, 0) == 0);
  check(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  nQXSLD110::tCFGHandler handler;
  nQXMDBG100::tStatus2 status;
  handler.parse(path.c_str(), status);
  qxrt::ByteBuffer payload;
  handler.readPayload(payload, status);
  if (status.code != 0) return 0;
  const uint64_t offset = handler.getPayloadOffset();
  const uint64_t length = handler.getPayloadLength();
  check(offset + length <= size);
  check(payload.size() == length);
  check(length == 0 || std::memcmp(payload.begin, data + offset, length) == 0);
  return 0;
}
