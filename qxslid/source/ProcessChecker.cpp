#include "qxslid/ProcessChecker.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "forkGeneration.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

// Field 22 is the 20th field after the command name.
constexpr int kFieldsAfterName = 20;
constexpr int64_t kMaxProcessId = 0x7FFFFFFF;
constexpr tErrorSite kStatUnreadable{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, "ProcessCheckerLinux", 87};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The bytes of "/proc/<pid>/stat" into `line` (a longer file is cut); 0
// when it cannot be read.
size_t readStatLine(int64_t processId, char (&line)[1024]) {
  char path[50];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(processId));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t length = 0;
  while (length < sizeof line) {
    const ssize_t n = read(fd, line + length, sizeof line - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<size_t>(n);
  }
  close(fd);
  return length;
}

// A process that has ended but is not yet reaped by its parent (a zombie,
// or one being reaped) still has its id, but runs nothing: no watcher of
// its sessions answers, and a sweep takes its channel objects away.
bool hasEnded(int64_t processId) {
  char line[1024];
  const char state = parseStatState(line, readStatLine(processId, line));
  return state == 'Z' || state == 'X';
}

bool exists(int64_t processId) {
  if (processId <= 0 || processId > kMaxProcessId) return false;
  if (kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM) return false;
  return !hasEnded(processId);
}

// Just past the last ")", where field 3 follows; null without one.
const char* afterName(const char* bytes, size_t length) {
  const char* close = nullptr;
  for (const char* p = bytes; p < bytes + length; ++p) {
    if (*p == ')') close = p;
  }
  return close != nullptr ? close + 1 : nullptr;
}

// The identity of this process, cached per fork generation: the tag is
// published last, so a reader that sees its generation's tag sees its values.
std::atomic<uint32_t> gIdentityTag{0};  // generation + 1; 0: none
std::atomic<int64_t> gIdentityId{0};
std::atomic<uint64_t> gIdentityStart{0};

}  // namespace

char parseStatState(const char* bytes, size_t length) noexcept {
  if (bytes == nullptr) return 0;
  const char* end = bytes + length;
  const char* p = afterName(bytes, length);
  if (p == nullptr) return 0;
  while (p < end && isBlank(*p)) ++p;
  if (p == end || (p + 1 < end && !isBlank(p[1]))) return 0;
  return *p;
}

uint64_t parseStatStartTime(const char* bytes, size_t length) noexcept {
  if (bytes == nullptr) return 0;
  const char* end = bytes + length;
  const char* p = afterName(bytes, length);
  if (p == nullptr) return 0;
  for (int field = 1; field <= kFieldsAfterName; ++field) {
    while (p < end && isBlank(*p)) ++p;
    if (p == end) return 0;
    const char* start = p;
    while (p < end && !isBlank(*p)) ++p;
    if (field < kFieldsAfterName) continue;
    uint64_t value = 0;
    for (const char* digit = start; digit < p; ++digit) {
      if (*digit < '0' || *digit > '9') return 0;
      const auto d = static_cast<uint64_t>(*digit - '0');
      if (value > (UINT64_MAX - d) / 10) return 0;
      value = value * 10 + d;
    }
    return value;
  }
  return 0;
}

uint64_t processStartTime(int64_t processId) noexcept {
  if (processId <= 0 || processId > kMaxProcessId) return 0;
  // The fields up to the start time fit easily; a longer line is cut.
  char line[1024];
  return parseStatStartTime(line, readStatLine(processId, line));
}

ProcessCheckerLinux::ProcessCheckerLinux(tStartTimeReader readStartTime) noexcept
    : _readStartTime(readStartTime != nullptr ? readStartTime : &processStartTime) {}

bool ProcessCheckerLinux::isAlive(int64_t processId, uint64_t startTime, qxerr::Status& status) noexcept {
  if (status.isError()) return true;
  if (!exists(processId)) return false;
  // A process that exists but hides its stat file (a hidepid mount of /proc,
  // a non-dumpable process) keeps its records.
  const uint64_t actual = _readStartTime(processId);
  return actual == 0 || actual == startTime;
}

int64_t ProcessCheckerLinux::currentProcessId() noexcept { return getpid(); }

tProcessIdentity ProcessCheckerLinux::currentIdentity(qxerr::Status& status) noexcept {
  if (status.isError()) return {0, 0};
  const uint32_t tag = forkGeneration() + 1;
  if (gIdentityTag.load(std::memory_order_acquire) == tag) {
    return {gIdentityId.load(std::memory_order_relaxed), gIdentityStart.load(std::memory_order_relaxed)};
  }
  const int64_t id = currentProcessId();
  const uint64_t start = processStartTime(id);
  if (start == 0) {
    tElaborationWriter items = recordError(status, kStatUnreadable);
    items.addUsageElaboration("Can't read STAT file for current process.");
    return {0, 0};
  }
  gIdentityId.store(id, std::memory_order_relaxed);
  gIdentityStart.store(start, std::memory_order_relaxed);
  gIdentityTag.store(tag, std::memory_order_release);
  return {id, start};
}

bool isAliveLow32(int32_t processId, int32_t startTime, tStartTimeReader readStartTime) noexcept {
  if (!exists(processId)) return false;
  const uint64_t actual = (readStartTime != nullptr ? readStartTime : &processStartTime)(processId);
  return actual == 0 || static_cast<uint32_t>(actual) == static_cast<uint32_t>(startTime);
}

}  // namespace qxslid
