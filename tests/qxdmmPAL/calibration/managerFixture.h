#pragma once
// The calibration manager as the calibration framework and the driver
// clients reach it: created by name, initialized with a driver proxy of a
// device the stand-ins know, used through its interfaces. The supervisor it
// deploys runs over the fake family unless a test takes the real V31x
// library.

#include <memory>
#include <string>

#include "calibrationFixture.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/driverProxy.h"
#include "qxsld/iDMMCalibrationManager.h"

namespace calibrationtest {

using tManager = tByName<nQXSLD110::iDMMCalibrationManager>;

inline constexpr int32_t kTranslatedFailure = -223911;
inline constexpr int32_t kSelfTestFailure = -200020;
inline constexpr int32_t kNotOffered = -200445;
inline constexpr int32_t kNoRuntime = -50150;

// A manager made by name and initialized with a proxy of the device.
inline std::unique_ptr<tManager> initializedManager(const nQXORB100::tGUID& device, const std::string& name,
                                                    uint32_t flag, tStatus2& status) {
  auto manager = std::make_unique<tManager>(nQXDMM220::kCalibrationManagerClassName);
  EXPECT_NE(manager->get(), nullptr);
  nQXMRL120::tDriverProxy proxy(device, name.c_str());
  if (manager->get() != nullptr) manager->get()->initialize(proxy, flag, status);
  return manager;
}

inline nQXCAL100::iCalibrationTemperature* temperatureOf(const tManager& manager) {
  return static_cast<nQXCAL100::iCalibrationTemperature*>(
      manager.object()->___CPPKRLDynamicCast(&nQXCAL100::iCalibrationTemperature::___classID));
}

// Whether report item 1 of the status names the device.
inline bool namesDevice(const tStatus2& status, const nQXORB100::tGUID& device) {
  const nQXMDBG100::tStatus2Description* d = status.getDescription();
  if (d == nullptr || d->getReportItemCount() == 0 || d->getReportItemKey(0) != 1) return false;
  const nQXMDBG100::iReportable* item = d->getReportItemValue(0);
  if (item->kind() != nQXMDBG100::iReportable::kGUID) return false;
  const uint8_t* bytes = static_cast<const nQXMDBG100::tGUIDReportable*>(item)->bytes();
  return std::equal(bytes, bytes + 16, device.getBytes());
}

// Report item 7 as text ("<none>" without one, "<int N>" for an integer).
inline std::wstring detailOf(const tStatus2& status) {
  const nQXMDBG100::tStatus2Description* d = status.getDescription();
  if (d == nullptr) return L"<none>";
  for (size_t i = 0; i < d->getReportItemCount(); ++i) {
    if (d->getReportItemKey(i) != 7) continue;
    const nQXMDBG100::iReportable* item = d->getReportItemValue(i);
    if (item->kind() == nQXMDBG100::iReportable::kInt32) {
      return L"<int " + std::to_wstring(static_cast<const nQXMDBG100::tInt32Reportable*>(item)->value()) + L">";
    }
    const auto* text = static_cast<const nQXMDBG100::tWideTextReportable*>(item);
    return std::wstring(text->text(), text->length());
  }
  return L"<none>";
}

// The primitive operations the runtimes ran since the last clearEvents.
inline std::vector<uint32_t> operationsRun() {
  std::vector<uint32_t> codes;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::primitiveControl) codes.push_back(e.code);
  }
  return codes;
}

inline int64_t liveManagers() { return qxorb_test::liveInstanceCount(nQXDMM220::kCalibrationManagerClassName); }
inline int64_t liveV31AClients() { return qxorb_test::liveInstanceCount("nQXSLD110::tV31ADriverClient"); }
inline int64_t liveV22AClients() { return qxorb_test::liveInstanceCount("nQXSLD110::tV22ADriverClient"); }
inline int64_t liveG50AClients() { return qxorb_test::liveInstanceCount("nQXSLD110::tG50ADriverClient"); }

// Nothing a manager acquires is left.
inline void expectNothingLive() {
  EXPECT_EQ(liveManagers(), 0);
  EXPECT_EQ(liveV31AClients(), 0);
  EXPECT_EQ(liveV22AClients(), 0);
  EXPECT_EQ(liveG50AClients(), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);
  EXPECT_EQ(qxmhwcf_test::openSessions(), 0);
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

}  // namespace calibrationtest
