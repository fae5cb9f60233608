// What ran short, in words, and the tests that tell it: no state, so the
// auxiliary library's runtime set carries it too (the thread's note is
// shortage.cpp's, which needs thread-local storage).
#include "qxrt/shortage.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qxrt {

namespace {

// glibc's loader says this of a segment it cannot map, without the reason;
// the address space is what is short then.
constexpr char kUnmappedSegment[] = "failed to map segment from shared object";

// strerror_r comes in two shapes: GNU returns the text (maybe not in the
// buffer), XSI fills the buffer and returns 0.
[[maybe_unused]] const char* pickText(char* returned, char*) { return returned; }
[[maybe_unused]] const char* pickText(int result, char* buffer) { return result == 0 ? buffer : nullptr; }

bool endsWithReason(const char* message, size_t length, int error) {
  char buffer[128];
  const char* reason = pickText(strerror_r(error, buffer, sizeof buffer), buffer);
  if (reason == nullptr) return false;
  const size_t reasonLength = std::strlen(reason);
  return reasonLength != 0 && reasonLength <= length && std::strcmp(message + length - reasonLength, reason) == 0;
}

}  // namespace

tShortage shortageOfErrno(int error) noexcept {
  switch (error) {
    case ENOMEM:
      return tShortage::kMemory;
    case EMFILE:
      return tShortage::kProcessDescriptors;
    case ENFILE:
      return tShortage::kSystemDescriptors;
    default:
      return tShortage::kNone;
  }
}

tShortage shortageInLoaderMessage(const char* message) noexcept {
  if (message == nullptr) return tShortage::kNone;
  const size_t length = std::strlen(message);
  static constexpr int kErrors[] = {EMFILE, ENFILE, ENOMEM};
  for (int error : kErrors) {
    if (endsWithReason(message, length, error)) return shortageOfErrno(error);
  }
  return std::strstr(message, kUnmappedSegment) != nullptr ? tShortage::kMemory : tShortage::kNone;
}

tShortage descriptorShortageNow() noexcept {
  // A path descriptor needs no right to the folder, only a free slot.
  const int probe = open("/", O_PATH | O_CLOEXEC);
  if (probe < 0) return errno == EMFILE || errno == ENFILE ? shortageOfErrno(errno) : tShortage::kNone;
  close(probe);
  return tShortage::kNone;
}

void describeShortage(tShortage shortage, tShortageWords& words) noexcept {
  words.reason[0] = '\0';
  words.remedy[0] = '\0';
  switch (shortage) {
    case tShortage::kNone:
      return;
    case tShortage::kMemory:
      std::snprintf(words.reason, sizeof words.reason, "not enough memory was available to this process");
      std::snprintf(words.remedy, sizeof words.remedy,
                    "close sessions and programs that are not needed, or raise the process's memory limit "
                    "(RLIMIT_AS, ulimit -v), and try again");
      return;
    case tShortage::kProcessDescriptors: {
      rlimit limit{};
      char count[24] = "";
      if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::snprintf(count, sizeof count, " %llu", static_cast<unsigned long long>(limit.rlim_cur));
      }
      std::snprintf(words.reason, sizeof words.reason,
                    "this process has no free file descriptor: all%s its limit allows are open", count);
      std::snprintf(words.remedy, sizeof words.remedy,
                    "close the descriptors the process no longer needs, or raise its limit of open files "
                    "(RLIMIT_NOFILE, ulimit -n)");
      return;
    }
    case tShortage::kSystemDescriptors:
      std::snprintf(words.reason, sizeof words.reason,
                    "the system has no free file descriptor: its table of open files is full");
      std::snprintf(words.remedy, sizeof words.remedy,
                    "close files that programs no longer need, or raise the system's limit of open files "
                    "(fs.file-max)");
      return;
  }
}

}  // namespace qxrt
