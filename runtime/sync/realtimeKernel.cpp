/*
 * Tells whether the kernel is a realtime one by reading a single character from a flag file under
 * /sys. The first caller probes under a small spin lock, and the answer is kept for later calls,
 * which read it without locking.
 */
#include "Kodrel/realtimeKernel.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "qxneutral/monotonicSleep.h"
#include "qxneutral/regularFile.h"

namespace Kodrel {

namespace {

constexpr char kRealtimeFlagPath[] = "/sys/kernel/realtime";
constexpr long kLongestBackoffMs = 100;

std::atomic<uint32_t> gSpin{0};
std::atomic<bool> gDone{false};
std::atomic<bool> gRealtime{false};

#ifdef QX_RUNTIME_TESTING
std::atomic<const char*> gPathOverride{nullptr};
std::atomic<unsigned> gProbes{0};
#endif

// The one place the flag file is named.
const char* realtimeFlagPath() {
#ifdef QX_RUNTIME_TESTING
  gProbes.fetch_add(1, std::memory_order_relaxed);
  if (const char* path = gPathOverride.load(std::memory_order_acquire)) return path;
#endif
  return kRealtimeFlagPath;
}

bool probe() {
  const char* notAFile = nullptr;
  const int fd = qxneutral::openRegularFile(realtimeFlagPath(), notAFile);
  // A flag file that cannot be opened counts as an ordinary kernel.
  if (fd < 0) return false;
  char flag = 0;
  ssize_t n = ::read(fd, &flag, 1);
  ::close(fd);
  return n == 1 && flag == '1';
}

void sleepMs(long ms) { qxneutral::sleepFor(static_cast<uint64_t>(ms) * 1000000u); }

}  // namespace

bool isRealtimeKernel() noexcept {
  if (gDone.load(std::memory_order_acquire)) return gRealtime.load(std::memory_order_relaxed);
  // A previous value of 0 means this thread got the lock. Others sleep 0, 1, 2 and so on up to 100
  // ms between tries, leaving the processor to the prober.
  for (long backoff = 0; (gSpin.fetch_or(1, std::memory_order_acquire) & 1) != 0;) {
    sleepMs(backoff);
    if (backoff < kLongestBackoffMs) ++backoff;
  }
  // Another thread may have finished the probe while this one waited.
  if (!gDone.load(std::memory_order_relaxed)) {
    gRealtime.store(probe(), std::memory_order_relaxed);
    // Stored after gRealtime with release order, so whoever sees gDone set also sees the answer.
    gDone.store(true, std::memory_order_release);
  }
  gSpin.exchange(0, std::memory_order_release);
  return gRealtime.load(std::memory_order_relaxed);
}

#ifdef QX_RUNTIME_TESTING
namespace testing {
void setRealtimeFlagPath(const char* path) noexcept { gPathOverride.store(path, std::memory_order_release); }
unsigned realtimeProbeCount() noexcept { return gProbes.load(std::memory_order_relaxed); }
void resetRealtimeProbe() noexcept {
  gDone.store(false, std::memory_order_release);
  gRealtime.store(false, std::memory_order_relaxed);
  gProbes.store(0, std::memory_order_relaxed);
}
}  // namespace testing
#endif

}  // namespace Kodrel
