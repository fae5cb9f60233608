// parseExplanationFile on arbitrary file contents, read from a memory file
// through /proc/self/fd. The first four bytes are the requested code.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlator/explanationFiles.h"

namespace {

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "explanation file fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t code = 0;
  // Copied in the machine's byte order, so the same input requests another code on a machine of
  // other endianness.
  std::memcpy(&code, data, sizeof code);
  int fd = memfd_create("explanation", MFD_CLOEXEC);
  // Failing to get a memory file says nothing about the parser, so the input is skipped.
  if (fd < 0) return 0;
  size_t written = 0;
  // write may take fewer bytes than asked, so the loop resumes after those written. If it fails,
  // the parser sees a shorter file, which the checks below allow.
  while (written < size - 4) {
    ssize_t n = write(fd, data + 4 + written, size - 4 - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

  qxerr::Status status;
  qxhtl::String text;
  // The path names the open descriptor, so fd may be closed only after the parse.
  parseExplanationFile(path, code, text, status);
  close(fd);

  check(status.code == 0 || status.code == qxrt::kResourceNotFound || status.code == qxrt::kMemoryFull,
        "unexpected code");
  check(!status.isError() || text.empty(), "text kept after an error");
  size_t length = text.size();
  // The length is tested first because length - 1 would wrap around for an empty text.
  check(length == 0 || (text.c_str()[length - 1] != '\n' && text.c_str()[length - 1] != '\r'), "line break at the end");
  check(status.detail == nullptr || std::strchr(status.detail, '\0') == status.detail + std::strlen(status.detail),
        "detail");
  return 0;
}
