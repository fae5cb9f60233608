// The calibration framework's side, played by a program: it loads the
// plug-in, creates the calibration manager by name, binds it to a simulated
// PXI-V31A of the real V31x library and runs the framework's calls. Each call
// is printed with its result and what was expected; the program exits 0 only
// when every row matched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "childProcess.h"
#include "dataRoot.h"
#include "eepromSeed.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxdmmPAL.h"
#include "qxdmmcaps/positions.h"
#include "qxhost/testing.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/driverProxy.h"
#include "qxmrl/testing.h"
#include "qxorb/tClass.h"
#include "qxorb/testing.h"
#include "qxpalu/standin.h"
#include "qxpalu/testing.h"
#include "qxsld/iDMMCalibrationManager.h"
#include "sharedStateDir.h"
#include "simulatedDevice.h"
#include "timeZone.h"

namespace {

// Both globals are initialized before main, so the share directory is in the environment before
// the test body runs.
const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
const bool gShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

using nQXMDBG100::tStatus2;

constexpr const char* kDevice = "CalHarness";
constexpr uint32_t kPxiV31A = 11728;
constexpr int32_t kSelfTestFailure = -200020;
constexpr int32_t kNotOffered = -200445;
// 55 s of simulated self-calibration.
constexpr uint64_t kSelfCalNanoseconds = 55ULL * 1000000000ULL;

// Shared by every row and the test at the end; a mismatch is counted and the run goes on, so one
// run shows all the differences.
int gMismatches = 0;

// Compares plain strings, so a caller packs everything it wants checked into one text, such as "0
// ops 256" for a code and the operations it led to.
void row(const std::string& call, const std::string& result, const std::string& expected) {
  const bool match = result == expected;
  if (!match) ++gMismatches;
  std::printf("%-58s -> %-34s %s\n", call.c_str(), result.c_str(),
              match ? "ok" : ("MISMATCH, expected " + expected).c_str());
}

// True only when the first report item has key 1, is a GUID and equals the device's 16 bytes. The
// kind is tested before the cast, which is unchecked.
bool namesDevice(const tStatus2& status, const nQXORB100::tGUID& device) {
  const nQXMDBG100::tStatus2Description* d = status.getDescription();
  if (d == nullptr || d->getReportItemCount() == 0 || d->getReportItemKey(0) != 1) return false;
  const nQXMDBG100::iReportable* item = d->getReportItemValue(0);
  if (item->kind() != nQXMDBG100::iReportable::kGUID) return false;
  const uint8_t* bytes = static_cast<const nQXMDBG100::tGUIDReportable*>(item)->bytes();
  return std::equal(bytes, bytes + 16, device.getBytes());
}

// "code" or "code +device" when report item 1 names the device.
std::string outcome(const tStatus2& status, const nQXORB100::tGUID& device) {
  return std::to_string(status.code) + (namesDevice(status, device) ? " +device" : "");
}

// One character out for each one in, with '?' for anything beyond ASCII, so such a character shows
// up in the row instead of being dropped.
std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Returns the first item that has key 7 and is wide text. It is copied by its length, not up to a
// null. A status with no description gives the same marker as one without the item.
std::wstring itemSeven(const tStatus2& status) {
  const nQXMDBG100::tStatus2Description* d = status.getDescription();
  for (size_t i = 0; d != nullptr && i < d->getReportItemCount(); ++i) {
    if (d->getReportItemKey(i) != 7 || d->getReportItemValue(i)->kind() != nQXMDBG100::iReportable::kWideText) {
      continue;
    }
    const auto* text = static_cast<const nQXMDBG100::tWideTextReportable*>(d->getReportItemValue(i));
    return std::wstring(text->text(), text->length());
  }
  return L"<none>";
}

std::vector<uint32_t> operationsSince() {
  std::vector<uint32_t> codes;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::primitiveControl && e.supervisor == "nQXDMM220::tCalibrationSupervisor") {
      codes.push_back(e.code);
    }
  }
  qxmrl_test::clearEvents();
  return codes;
}
// For example "ops 256" for one code, "ops 256,258" for two and "ops none" for an empty list.
std::string list(const std::vector<uint32_t>& codes) {
  std::string text;
  for (uint32_t c : codes) text += (text.empty() ? "" : ",") + std::to_string(c);
  return "ops " + (text.empty() ? std::string("none") : text);
}

// Seconds since 1904 of a UTC minute.
int64_t since1904(int year, int month, int day, int hour, int minute) {
  // timegm reads the fields as UTC whatever the time zone. The constant is the 24107 days from
  // 1904 to 1970 in seconds, so 2022-07-15 13:30 is 1657891800 + 2082844800 = 3740736600.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return static_cast<int64_t>(timegm(&t)) + 2082844800LL;
}

// Returns 1 only when there is no manager to call; any other difference is counted by row and the
// run still returns 0.
int run() {
  // The host driver the plug-in finds loaded by its name.
  qxhost_test::reset();
  qxtest::installAllFirmware();
  // Must be in place before selfCalibrate, whose 55 s wait would otherwise not be on this clock.
  qxpalu_test::installTestClock(qxpalu_test::tTestClock());
  // Stays in force for the whole run, so the dates read back can be compared with values worked
  // out in UTC.
  qxtest::tTimeZoneScope zone("UTC0");
  qxtest::tSimulatedDevice device = qxtest::registerSimulatedDevice(kDevice, kPxiV31A, 0x36);
  const nQXORB100::tGUID guid = device.guid();
  {
    // 2021-03-04 05:06 in the self-calibration section, 2022-07-15 13:30 in
    // the external one (BCD, as the sections store them), with their
    // temperatures.
    using namespace nQXDMMCAPS000::layoutPosition;
    // The two sections get different dates, so an answer taken from the wrong area cannot match.
    qxtest::seedEEPROMField(kPxiV31A, guid, kSelfCalArea, kCalDateField, {0x04, 0x03, 0x20, 0x21, 0x05, 0x06});
    qxtest::seedEEPROMField(kPxiV31A, guid, kExtCalArea, kCalDateField, {0x15, 0x07, 0x20, 0x22, 0x13, 0x30});
    qxtest::seedEEPROMField(kPxiV31A, guid, kSelfCalArea, kCalTemperatureField, {0x00, 0x25, 0x34, 0x50});
    qxtest::seedEEPROMField(kPxiV31A, guid, kExtCalArea, kCalTemperatureField, {0x00, 0x23, 0x10, 0x00});
  }

  int32_t lookup = 0;
  const nQXORB100::tClass cls = nQXORB100::tClass::forName("nQXDMM220::tCalibrationManager", lookup);
  row("tClass::forName(\"nQXDMM220::tCalibrationManager\")", std::to_string(lookup), "0");
  nQXORB100::tObject* object = cls.newInstance(lookup);
  row("newInstance", object != nullptr ? "object" : "null", "object");
  // Without an object there is nothing to cast or call, so the run ends here.
  if (object == nullptr) return 1;
  // Both pointers are views of the one object. Neither is deleted; the object goes back through
  // its class at the end.
  auto* manager = static_cast<nQXSLD110::iDMMCalibrationManager*>(
      object->___CPPKRLDynamicCast(&nQXSLD110::iDMMCalibrationManager::___classID));
  auto* temperature = static_cast<nQXCAL100::iCalibrationTemperature*>(
      object->___CPPKRLDynamicCast(&nQXCAL100::iCalibrationTemperature::___classID));
  row("cast to iDMMCalibrationManager, iCalibrationTemperature",
      std::string(manager != nullptr ? "manager" : "null") + ", " + (temperature != nullptr ? "temperature" : "null"),
      "manager, temperature");
  if (manager == nullptr || temperature == nullptr) return 1;

  tStatus2 status;
  {
    // The proxy ends with this block, before the first call on the manager, which therefore must
    // not need it after initialize.
    nQXMRL120::tDriverProxy proxy(guid, kDevice);
    manager->initialize(proxy, 1, status);
  }
  row("initialize(proxy, 1)", outcome(status, guid), "0");

  qxmrl_test::clearEvents();
  qxmrl_test::clearEvents();

  // Cleared before each call, here and below, so that a row shows that call's outcome and not an
  // error left by an earlier one.
  status.clear();
  manager->selfTest(status);
  row("selfTest", outcome(status, guid) + " " + list(operationsSince()), "0 ops 256");

  const struct {
    nQXCAL100::tCalibrationArea area;
    int64_t expected;
  } dates[] = {{nQXCAL100::kCalibrationAreaSelf, since1904(2021, 3, 4, 5, 6)},
               {nQXCAL100::kCalibrationAreaExternal, since1904(2022, 7, 15, 13, 30)}};
  for (const auto& d : dates) {
    status.clear();
    const nQXCAL100::tAbsoluteTime time = manager->getLastCalibrationDateAndTime(d.area, status);
    row("getLastCalibrationDateAndTime(area " + std::to_string(d.area) + ")",
        outcome(status, guid) + " {" + std::to_string(time.fraction) + ", " + std::to_string(time.seconds) + "}",
        "0 {0, " + std::to_string(d.expected) + "}");
  }

  // The user text through a plug-in session that is closed again.
  for (const std::string& text : {std::string(24, 'u'), std::string(30, 'v')}) {
    ViSession vi = 0;
    ViStatus opened = qxdmmPAL_init(kDevice, VI_FALSE, VI_FALSE, &vi);
    // A failed open takes the place of the set's result, so the row shows why nothing was written.
    ViStatus set = opened < 0 ? opened : qxdmmPAL_SetCalUserDefinedInfo(vi, text.c_str());
    // Closed before the manager reads, so the text must come from the device and not from a
    // session still open.
    if (vi != 0) qxdmmPAL_close(vi);
    // A text longer than the field is cut to it; the plug-in drops the
    // driver's warning about the cut.
    row("qxdmmPAL_SetCalUserDefinedInfo(" + std::to_string(text.size()) + " characters), closed", std::to_string(set),
        "0");
    status.clear();
    nQXORB100::tWString info = manager->getUserDefinedInfo(status);
    row("getUserDefinedInfo", outcome(status, guid) + " \"" + narrow(std::wstring(info.data(), info.size())) + "\"",
        "0 \"" + text.substr(0, 24) + "\"");
  }
  status.clear();
  // Agrees with the cut above: 24 characters is what the field holds.
  const uint32_t maxSize = manager->getUserDefinedInfoMaxSize(status);
  row("getUserDefinedInfoMaxSize", outcome(status, guid) + " " + std::to_string(maxSize), "0 24");
  status.clear();
  row("getRecommendedExternalCalibrationInterval",
      std::to_string(manager->getRecommendedExternalCalibrationInterval(status)), "24");
  status.clear();
  // Zero is expected although a temperature was seeded for this area: a simulated device does not
  // report the stored value.
  const double lastTemperature = manager->getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaExternal, status);
  row("getLastCalibrationTemperature(area 1), simulated", outcome(status, guid) + " " + std::to_string(lastTemperature),
      "0 0.000000");
  status.clear();
  const double present = temperature->getCalibrationTemperature(status);
  row("iCalibrationTemperature::getCalibrationTemperature", outcome(status, guid) + " " + std::to_string(present),
      "0 0.000000");

  status.clear();
  // Two clocks are read around the call: the test clock shows how long the calibration believed it
  // waited, the steady clock how long it really took.
  const uint64_t clockBefore = qxpalu_standin::clockNow();
  const auto wallBefore = std::chrono::steady_clock::now();
  manager->selfCalibrate(status);
  const uint64_t clockTaken = qxpalu_standin::clockNow() - clockBefore;
  const auto wallTaken = std::chrono::steady_clock::now() - wallBefore;
  row("selfCalibrate", outcome(status, guid), "0");
  // The simulated self-calibration waits its 55 s on the platform's test
  // clock, not in real time.
  const double wallSeconds = std::chrono::duration<double>(wallTaken).count();
  // A limit that is met is printed as the limit, not as the measured time, so the text is the same
  // on every run; a missed one prints the actual seconds.
  row("  its wait: test clock >= 55 s, wall < 10 s",
      std::string(clockTaken >= kSelfCalNanoseconds ? ">= 55 s" : std::to_string(clockTaken / 1e9) + " s") + ", " +
          (wallSeconds < 10.0 ? "< 10 s" : std::to_string(wallSeconds) + " s"),
      ">= 55 s, < 10 s");
  status.clear();
  // Reflects the 1 passed to initialize.
  row("isSelfCalibrationSupported", std::to_string(manager->isSelfCalibrationSupported(status)), "1");

  {
    nQXORB100::tWString text;
    // Starts at a value of its own, so "out 7" at the end shows that the refused calls left it
    // alone.
    uint32_t out = 7;
    // One status per call, so that each refusal is seen by itself and none is the echo of an
    // earlier error.
    tStatus2 s1, s2, s3, s4, s5;
    manager->initializeExternalCalibration(text, out, s1);
    manager->closeExternalCalibration(nQXCAL100::kEndCalActionCommit, out, s2);
    manager->changeExtCalPassword(text, text, s3);
    manager->setUserDefinedInfo(text, s4);
    manager->restoreLastExternalCalibrationConstants(s5);
    const std::string offered = outcome(s1, guid) + "," + outcome(s2, guid) + "," + outcome(s3, guid) + "," +
                                outcome(s4, guid) + "," + outcome(s5, guid) + " out " + std::to_string(out);
    const std::string refused = std::to_string(kNotOffered) + " +device";
    row("external calibration, password, setUserDefinedInfo, restore", offered,
        refused + "," + refused + "," + refused + "," + refused + "," + refused + " out 7");
  }

  // A device another process holds (auto-close within the same process only).
  {
    // The first pipe brings the child's open result to this process; the second tells the child to
    // let go of the device.
    qxtest::tPipe ready;
    qxtest::tPipe release;
    qxtest::tChild holder([&] {
      ViSession vi = 0;
      const ViStatus opened = qxdmmPAL_init(kDevice, VI_FALSE, VI_FALSE, &vi);
      ready.sendValue(opened);
      // The timeout bounds the wait, so the child closes and ends even if the parent never sends.
      release.receive(qxtest::kChildTimeoutMs);
      if (vi != 0) qxdmmPAL_close(vi);
      return opened < 0 ? 1 : 0;
    });
    // Starts as a failure value, so a result that never arrives cannot pass for a successful open.
    ViStatus held = -1;
    // Waiting for this value also fixes the order: the child has tried its open before this
    // process tries one.
    ready.receiveValue(held);
    row("a forked process opens the device and holds it", std::to_string(held), "0");
    // The description the supervisor gives, as the plug-in's own exports
    // give it for this open.
    ViSession vi = 0;
    const ViStatus refusedOpen = qxdmmPAL_init(kDevice, VI_FALSE, VI_TRUE, &vi);
    ViStatus code = 0;
    // The first call, with no buffer, only asks for the size; the second fills a buffer of that
    // size. VI_NULL is used because the refused open left no session to ask.
    const ViInt32 size = qxdmmPAL_GetError(VI_NULL, &code, 0, nullptr);
    // At least one character, so there is always a null for the strlen below to stop at.
    std::string description(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    qxdmmPAL_GetError(VI_NULL, &code, static_cast<ViInt32>(description.size()), description.data());
    description.resize(std::strlen(description.c_str()));
    status.clear();
    manager->selfTest(status);
    const std::wstring item = itemSeven(status);
    // The expected item is the same text widened character by character, with a carriage return
    // added.
    const std::wstring expected = std::wstring(description.begin(), description.end()) + L"\r";
    row("selfTest while held: code, item 7 = qxdmmPAL_GetError text + CR",
        outcome(status, guid) + (item == expected ? " item 7 ok" : " item 7 \"" + narrow(item) + "\""),
        std::to_string(kSelfTestFailure) + " +device item 7 ok");
    // The "3054" is printed when the phrase is found in the text; no code is read here.
    row("  the refused open's text names the reservation and the device",
        std::to_string(refusedOpen < 0) +
            (description.find("reserved by another session") != std::string::npos ? " 3054" : " ?") +
            (description.find(kDevice) != std::string::npos ? " name" : " ?"),
        "1 3054 name");
    // Sent before the child's result is asked for, since the child stays in its wait until then.
    release.send();
    row("the holder closes and ends", holder.succeeded() ? "0" : "failed", "0");
  }

  // Deleted through the class that made it. The counts are taken only afterwards: all six must be
  // zero, so the manager may leave nothing behind.
  cls.deleteInstance(object, lookup);
  const qxmrl_test::tLiveObjects live = qxmrl_test::liveObjects();
  row("deleteInstance: managers, runtimes, change lists, proxies, IDs, sessions",
      std::to_string(qxorb_test::liveInstanceCount("nQXDMM220::tCalibrationManager")) + " " +
          std::to_string(live.runtimes) + " " + std::to_string(live.changeLists) + " " + std::to_string(live.proxies) +
          " " + std::to_string(live.allocatedIDs) + " " + std::to_string(qxmhwcf_test::openSessions()),
      "0 0 0 0 0 0");
  qxpalu_test::removeTestClock();
  return 0;
}

// One run under the test framework, whose environments give the program its
// data root.
TEST(CalibrationFrameworkHarness, EveryCallGivesWhatTheFrameworkExpects) {
  (void)gState;
  (void)gShare;
  // A run cut short is counted as well, so the summary cannot say PASS for it.
  if (run() != 0) ++gMismatches;
  std::printf("%s: %d mismatch(es)\n", gMismatches == 0 ? "PASS" : "FAIL", gMismatches);
  EXPECT_EQ(gMismatches, 0);
}

}  // namespace

// The program brings its own main; the result of the tests is its exit code, which is 0 only when
// no row differed.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
