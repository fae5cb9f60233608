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

// A simulated V31A session, its error information cleared. A fixture may
// open another model or give the fake family a configuration attribute set.
class SessionExports : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    fake().attributeSet = attributeSet();
    _vi = openSimulated(model());
    ASSERT_NE(_vi, 0u);
    Ivi_ClearErrorInfo(_vi);
  }
  void TearDown() override {
    if (_vi != 0) {
      EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    }
    FrontTest::TearDown();
  }
  virtual int32_t attributeSet() const { return qxtest::kFakeSetNone; }
  virtual const char* model() const { return "Model:V31A;BoardType:PXI"; }
  // The family library the model loads.
  virtual qxtest::tFakeFamily& family() { return _fake20; }
  qxtest::tFakeFamilyControl& fake() { return family().control(); }
  // The export left the session lock as it found it: this thread holds none.
  void expectUnlocked() { EXPECT_EQ(Ivi_UnlockSession(_vi, nullptr), static_cast<ViStatus>(0xBFFA0016)); }

  ViSession _vi = 0;
};

}  // namespace fronttest
