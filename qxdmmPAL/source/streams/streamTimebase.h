#pragma once
// The platform's millisecond timebase, which the stream sources pace and
// wait with. Under the
// platform's test clock it is the test's counter, so nothing waits in real
// time.

#include <cstdint>

#include "qxpalu/timer.h"

namespace nQXDMM220 {

struct tStreamTimebase {
  static constexpr tTimerTimeUnit kUnit = tTimerTimebaseEfficient::kTickUnit;
  // The counter in kUnit; 0 and a failure code in `status` when it cannot be read.
  static uint64_t counter(int32_t& status) noexcept {
    const tTimerTimebaseEfficient timebase;
    return timebase.getCounter(status);
  }
  // The smallest step of the counter, in kUnit.
  static uint64_t resolution() noexcept { return tTimerTimebaseEfficient().getResolution(); }
};

}  // namespace nQXDMM220
