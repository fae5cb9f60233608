// Runs without CAP_SYS_NICE and with RLIMIT_RTPRIO 0 (see CMakeLists.txt): a
// real-time priority is then refused by the system itself.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "qxrt/codes.h"
#include "qxrt/tThreadController.h"

namespace {

// The bit number of CAP_SYS_NICE in the kernel's capability masks.
constexpr int kCapSysNice = 23;

bool effectiveCapability(int capability) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return false;
  char line[256];
  unsigned long long mask = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    // CapEff is a hexadecimal mask with one bit per capability. For capability 23 a mask of 800000
    // gives 1 after the shift, which binds tighter than the &.
    if (std::sscanf(line, "CapEff: %llx", &mask) == 1) break;
  }
  std::fclose(f);
  return (mask >> capability & 1) != 0;
}

class tNothing final : public tThreadRunnable {
 public:
  void run() override { ran = true; }
  bool ran = false;
};

TEST(ThreadControllerPrivilege, RealTimePriorityWithoutThePrivilegeFails) {
  ASSERT_FALSE(effectiveCapability(kCapSysNice)) << "run through the ctest entry, which drops CAP_SYS_NICE";
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &limit), 0);
  // Either the capability or a nonzero limit would let the kernel grant the priority, so both must
  // be absent for the refusal below.
  ASSERT_EQ(limit.rlim_cur, 0u);

  tNothing runnable;
  tThreadController controller;
  tFixedStatus status = tFixedStatus::make();
  controller.start(&runnable, 10, "rr", status);
  EXPECT_EQ(status.code, qxrt::kOsFault);
  EXPECT_STREQ(status.component, "qxdmmPAL");
  EXPECT_STREQ(status.file, "thread");
  EXPECT_FALSE(controller.running());
  EXPECT_FALSE(controller.started());
  // After a refused start there is no thread to wait for, so join returns at once.
  controller.join();
  EXPECT_FALSE(runnable.ran);

  // Priority 0 is no privilege.
  tFixedStatus normal = tFixedStatus::make();
  // The same controller can be used again after a refusal. The join must come before ran is read,
  // since the thread writes it without a lock.
  controller.start(&runnable, 0, "normal", normal);
  EXPECT_EQ(normal.code, 0);
  controller.join();
  EXPECT_TRUE(runnable.ran);
}

}  // namespace
