#pragma once
// Pieces the export-family tests share: an open V31A session over the fake
// family and a check that no export left its session locked.

#include <chrono>
#include <future>
#include <thread>

#include "frontFixture.h"

namespace fronttest {

// Another thread takes and releases the session's lock; false when it is
// still held after a generous bound (the thread is left waiting then).
inline bool lockableFromAnotherThread(ViSession vi) {
  std::packaged_task<ViStatus()> task([vi] {
    ViStatus status = Ivi_LockSession(vi, nullptr);
    if (status >= 0) Ivi_UnlockSession(vi, nullptr);
    return status;
  });
  std::future<ViStatus> locked = task.get_future();
  std::thread(std::move(task)).detach();
  if (locked.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return false;
  return locked.get() >= 0;
}

// A simulated V31A session, its error information cleared.
class SessionExports : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    _vi = openSimulated("Model:V31A;BoardType:PXI");
    ASSERT_NE(_vi, 0u);
    Ivi_ClearErrorInfo(_vi);
  }
  void TearDown() override {
    if (_vi != 0) {
      EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    }
    FrontTest::TearDown();
  }
  qxtest::tFakeFamilyControl& fake() { return _fake20.control(); }

  ViSession _vi = 0;
};

}  // namespace fronttest
