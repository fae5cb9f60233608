#pragma once
// Whether the kernel is a real-time one: "/sys/kernel/realtime" reads '1'.
// Probed once per process (per library copy); concurrent first callers wait
// for the one probe.

namespace Kodrel {

bool isRealtimeKernel() noexcept;

#ifdef QX_RUNTIME_TESTING
namespace testing {
// Replaces the flag file for this process; null restores the real one.
void setRealtimeFlagPath(const char* path) noexcept;
// How often the flag file was read.
unsigned realtimeProbeCount() noexcept;
// Forgets the answer and the count, as in a fresh process (for a forked child
// of a process that has probed already).
void resetRealtimeProbe() noexcept;
}  // namespace testing
#endif

}  // namespace Kodrel
