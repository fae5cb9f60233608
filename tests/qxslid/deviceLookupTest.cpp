// The device lookup through the system configuration API: aliases that name
// one, none or several devices, the identity and its composed form, product
// and serial numbers, the worker that opens the framework and the objects it
// leaves behind, and failures that are not an unknown alias.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "allocationSweep.h"
#include "ownProcess.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/threadControllerTesting.h"
#include "qxslid/DeviceInformation.h"
#include "qxslid/SysAPIFrameworkMgr.h"
#include "qxsysapi/testing.h"

namespace {

using qxsysapi_test::tDevice;

// The identity is 16 consecutive bytes starting at first, so 0x10 gives 0x10 up to 0x1F and a test
// can recognise a device by byte 0 alone. The serial number is text that the lookup reads as
// hexadecimal, here 0x1A2B3C. Fields not set here keep the defaults of tDevice until a test
// changes them.
tDevice lookupDevice(const char* alias, uint8_t first, uint32_t product) {
  tDevice d;
  d.alias = alias;
  for (int i = 0; i < 16; ++i) d.guid[i] = static_cast<uint8_t>(first + i);
  d.productNumber = product;
  d.serialNumber = "1A2B3C";
  return d;
}

// A status without detail gives an empty string, so the searches below can run on it and simply
// find nothing.
std::string lookupDetail(const qxerr::Status& status) { return status.detail != nullptr ? status.detail : ""; }

// The simulated API is state shared by all tests of the process, so it is reset on both sides of
// each test. The live objects are counted before the second reset, while the test's own leftovers
// can still be seen.
class DeviceLookup : public ::testing::Test {
 protected:
  void SetUp() override { qxsysapi_test::reset(); }
  void TearDown() override {
    // Only the framework stays with the manager.
    EXPECT_LE(qxsysapi_test::counters().liveObjects, 1);
    qxsysapi_test::reset();
  }
  static qxslid::DeviceInformation lookUp(const char* name, qxerr::Status& status) {
    return qxslid::driverDeviceRetriever().getDeviceInformation(name, status);
  }
};

TEST_F(DeviceLookup, AnAliasOfOnePresentDeviceGivesItsFacts) {
  tDevice simulated = lookupDevice("Sim", 0x20, 28886);
  simulated.simulated = true;
  simulated.serialNumber = "";
  qxsysapi_test::setDevices({lookupDevice("Dev1", 0x10, 11728), simulated});
  qxerr::Status status;
  qxslid::DeviceInformation dev1 = lookUp("Dev1", status);
  ASSERT_EQ(status.code, 0) << lookupDetail(status);
  EXPECT_EQ(dev1.identity.getBytes()[0], 0x10);
  EXPECT_EQ(dev1.identity.getBytes()[15], 0x1F);
  EXPECT_EQ(dev1.productNumber, 11728);
  EXPECT_EQ(dev1.simulated, 0);
  EXPECT_EQ(dev1.serialNumber, 0x1A2B3Cu);
  qxslid::DeviceInformation sim = lookUp("Sim", status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(sim.simulated, 1);
  EXPECT_EQ(sim.serialNumber, 0u);
  // The same framework list has to appear again as the last part of the search path, after the
  // host.
  EXPECT_EQ(qxsysapi_test::lastFrameworkList(), "qxdmmscx,kaptrix");
  EXPECT_EQ(qxsysapi_test::lastSearchPath(), "//localhost/qxdmmscx,kaptrix");
}

// A device that yields gives way to one of the same alias that does not, in whichever order they
// are listed: "Yields" has the yielding one first, "LaterYields" has it second. If both yield, or
// neither does, no single device is left and the lookup fails.
TEST_F(DeviceLookup, AliasesWithoutExactlyOneAcceptableDeviceAreNotFound) {
  auto absent = lookupDevice("Absent", 1, 11728);
  absent.present = false;
  auto yieldingA = lookupDevice("Yields", 2, 11728);
  yieldingA.yields = true;
  auto yieldingB = lookupDevice("Yields", 3, 28886);
  auto bothYieldA = lookupDevice("BothYield", 4, 11728);
  bothYieldA.yields = true;
  // The copy also takes over the yielding flag; only byte 0 of the identity changes, from 4 to 5,
  // so that these are two distinct devices.
  auto bothYieldB = bothYieldA;
  bothYieldB.guid[0] = 5;
  auto laterYields = lookupDevice("LaterYields", 6, 11728);
  auto laterYieldsB = lookupDevice("LaterYields", 7, 28886);
  laterYieldsB.yields = true;
  // Three absent devices are listed before a present one of the same alias. The present one is not
  // picked out of them: the row for "Many" expects the ambiguous error.
  auto hidden = lookupDevice("Many", 8, 11728);
  hidden.present = false;
  qxsysapi_test::setDevices({lookupDevice("Twice", 9, 11728), lookupDevice("Twice", 10, 11728), absent, yieldingA,
                             yieldingB, bothYieldA, bothYieldB, laterYields, laterYieldsB, hidden, hidden, hidden,
                             lookupDevice("Many", 11, 11728)});
  // The field first is compared only in rows that are found. An alias without a device has
  // original error 1, while one whose devices do not settle on a single one has kAmbiguousDevice.
  const struct {
    const char* alias;
    int32_t originalError;  // 0: found
    uint8_t first;
  } rows[] = {
      {"Nobody", 1, 0},
      {"Twice", qxslid::kAmbiguousDevice, 0},
      {"Absent", qxslid::kAmbiguousDevice, 0},
      {"Yields", 0, 3},
      {"LaterYields", 0, 6},
      {"BothYield", qxslid::kAmbiguousDevice, 0},
      {"Many", qxslid::kAmbiguousDevice, 0},
  };
  for (const auto& row : rows) {
    qxerr::Status status;
    qxslid::DeviceInformation information = lookUp(row.alias, status);
    if (row.originalError == 0) {
      EXPECT_EQ(status.code, 0) << row.alias << lookupDetail(status);
      EXPECT_EQ(information.identity.getBytes()[0], row.first) << row.alias;
      continue;
    }
    // Both kinds of failure come out as the same code, so the original error can be told only from
    // the detail.
    EXPECT_EQ(status.code, qxrt::kDeviceNotFound) << row.alias;
    EXPECT_TRUE(information.identity.isNil()) << row.alias;
    EXPECT_EQ(information.productNumber, 0) << row.alias;
    // For "Nobody" this gives "comment":"Original error: 1" with the closing quote included, so
    // that a longer number beginning with the same digits does not match.
    std::string comment = "\"comment\":\"Original error: " + std::to_string(row.originalError) + "\"";
    EXPECT_NE(lookupDetail(status).find(comment), std::string::npos) << row.alias << lookupDetail(status);
    EXPECT_NE(lookupDetail(status).find(R"({"type":"elaboration","usage":"errorCodeIfAliasNotFound"})"),
              std::string::npos)
        << lookupDetail(status);
  }
}

TEST_F(DeviceLookup, DevicesWithoutIdentityGetTheComposedOne) {
  auto composed = lookupDevice("Composed", 0, 11728);
  // An identity of 16 zero bytes counts as none and is replaced by one composed from the three
  // parts.
  std::memset(composed.guid, 0, 16);
  composed.hasParts = true;
  composed.parts[0] = 0x04030201;
  composed.parts[1] = 0x08070605;
  composed.parts[2] = 0x0D0C0B0A;
  // Here the identity cannot be read at all, instead of being read as zeros; both ways must lead
  // to the same composed bytes.
  auto noGuid = composed;
  noGuid.alias = "NoGuid";
  noGuid.hasGUID = false;
  auto notComposable = composed;
  notComposable.alias = "NotComposable";
  // With this flag value the parts are not used, and the lookup ends in a software fault with a
  // nil identity.
  notComposable.compositionFlag = 2;
  auto legacy = lookupDevice("Legacy", 0x30, 29492);
  // The product number is offered under the legacy property instead, and the lookup must still
  // deliver it.
  legacy.productAsLegacyProperty = true;
  auto badSerial = lookupDevice("BadSerial", 0x40, 11728);
  badSerial.serialNumber = "xyz";
  qxsysapi_test::setDevices({composed, noGuid, notComposable, legacy, badSerial});
  // Each part is laid out lowest byte first: 0x04030201 becomes 1, 2, 3, 4 in bytes 0 to 3, the
  // second part fills bytes 4 to 7, and the third fills bytes 10 to 13. Bytes 8, 9, 14 and 15 stay
  // zero.
  const uint8_t expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0};
  for (const char* alias : {"Composed", "NoGuid"}) {
    qxerr::Status status;
    qxslid::DeviceInformation information = lookUp(alias, status);
    EXPECT_EQ(status.code, 0) << alias;
    EXPECT_EQ(std::memcmp(information.identity.getBytes(), expected, 16), 0) << alias;
  }
  qxerr::Status refused;
  qxslid::DeviceInformation none = lookUp("NotComposable", refused);
  EXPECT_EQ(refused.code, qxrt::kSoftwareFault);
  EXPECT_TRUE(none.identity.isNil());
  EXPECT_NE(lookupDetail(refused).find("qxapalerr_softwareFaultAPALInternalUseOnly"), std::string::npos);

  qxerr::Status legacyStatus;
  EXPECT_EQ(lookUp("Legacy", legacyStatus).productNumber, 29492);
  EXPECT_EQ(legacyStatus.code, 0);

  // A separate status is needed for each lookup, because one that already holds an error stops the
  // next lookup from delivering facts.
  qxerr::Status serialStatus;
  qxslid::DeviceInformation bad = lookUp("BadSerial", serialStatus);
  EXPECT_EQ(serialStatus.code, qxrt::kSoftwareFault);
  EXPECT_NE(lookupDetail(serialStatus).find("Integer not found in string!"), std::string::npos);
  EXPECT_EQ(bad.serialNumber, 0u);
}

TEST_F(DeviceLookup, FailingReadsAreReportedWithTheirCode) {
  qxsysapi_test::setDevices({lookupDevice("Dev1", 0x10, 11728)});
  qxsysapi_test::failProperty(0x1009000, -77, 1);
  qxerr::Status status;
  // One failing read does not empty the result: the product number is still delivered beside the
  // error, and the simulated flag stays 0.
  qxslid::DeviceInformation information = lookUp("Dev1", status);
  EXPECT_EQ(status.code, -77);
  EXPECT_NE(lookupDetail(status).find(R"({"type":"elaboration","usage":"error"})"), std::string::npos);
  EXPECT_EQ(information.productNumber, 11728);
  EXPECT_EQ(information.simulated, 0);

  // A status that comes in with an error keeps it, and the information returned has no facts, even
  // though the alias exists.
  qxerr::Status held;
  held.mergeCode(-1);
  information = lookUp("Dev1", held);
  EXPECT_EQ(held.code, -1);
  EXPECT_EQ(information.productNumber, 0);
}

TEST_F(DeviceLookup, ARefusedAllocationIsReportedAsSuchNotAsAnUnknownAlias) {
  qxsysapi_test::setDevices({lookupDevice("Dev1", 0x10, 11728)});
  // The framework first: it is opened once per process.
  qxerr::Status warm;
  ASSERT_EQ(lookUp("Dev1", warm).productNumber, 11728);
  ASSERT_EQ(warm.code, 0);
  // Only allocations between arm and disarm can be refused, which leaves the checks and the status
  // outside the sweep. The codes listed at the end are the accepted failures; kDeviceNotFound is
  // not among them, so a refusal that passed for an unknown alias would fail the test.
  qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        fail.arm();
        qxslid::DeviceInformation information = lookUp("Dev1", status);
        fail.disarm();
        // A run that reports success must also have the right facts, otherwise a swallowed refusal
        // would go unnoticed.
        if (status.code == 0) {
          EXPECT_EQ(information.productNumber, 11728);
        }
        return status.code;
      },
      // The serial number's conversion reports its own refusal as a
      // software fault.
      {qxrt::kMemoryFull, qxrt::kSoftwareFault});
  // Guards against a sweep that passes because hardly any refusal ever reached the lookup.
  EXPECT_GT(result.failedRuns, 2u);
}

// In a process in which no lookup ran yet: the first lookup starts the worker.
TEST_F(DeviceLookup, OneWorkerOpensTheFrameworkAndTheFirstLookupWaitsForIt) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  // The delay keeps the framework from being ready at once, so the first lookup gets its facts
  // only if it really waits for the worker.
  qxsysapi_test::setInstantiationDelay(30);
  qxsysapi_test::setDevices({lookupDevice("Dev1", 0x10, 11728)});
  // The counter is compared by difference: three lookups may raise it by one only.
  uint64_t before = qxslid::SysAPIFrameworkMgr::workersStarted();
  for (int i = 0; i < 3; ++i) {
    qxerr::Status status;
    EXPECT_EQ(lookUp("Dev1", status).productNumber, 11728);
    EXPECT_EQ(status.code, 0);
  }
  EXPECT_EQ(qxslid::SysAPIFrameworkMgr::workersStarted() - before, 1u);
  EXPECT_EQ(qxsysapi_test::counters().instantiations, 1u);
  EXPECT_EQ(qxsysapi_test::counters().liveObjects, 1);
}

// Only a search that finds no single device is an unknown alias: a lookup
// that fails for another reason keeps its own code and says why. The
// framework is opened once per process, so the test needs a process in which
// no lookup ran yet; a worker that could not start leaves no framework, and
// the next lookup opens it (here refused by the API).
TEST_F(DeviceLookup, ALookupThatFailsForAnotherReasonKeepsItsOwnStatus) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxsysapi_test::setDevices({lookupDevice("Dev1", 0x10, 11728)});
  struct tCase {
    const char* what;
    bool threadsRefused;
    int32_t instantiationFailure;  // 0: none
    int32_t code;
    const char* detail;
  };
  // The order of the rows matters. The first leaves no framework behind, so the second still has
  // to open one and can meet the refusal; an open that had succeeded would keep it from being
  // reached.
  const tCase cases[] = {
      {"no thread for the worker", true, 0, qxrt::kOsFault, R"("value":"no thread could be started")"},
      {"the framework refused", false, -88, -88, R"({"type":"elaboration","usage":"error"})"},
  };
  for (const tCase& c : cases) {
    refuseThreadStartsForTesting(c.threadsRefused);
    if (c.instantiationFailure != 0) qxsysapi_test::failInstantiation(c.instantiationFailure, 1);
    qxerr::Status status;
    const qxslid::DeviceInformation information = lookUp("Dev1", status);
    // Lifted before the checks, so that the next row can start threads again whatever the checks
    // find.
    refuseThreadStartsForTesting(false);
    EXPECT_TRUE(information.identity.isNil()) << c.what;
    EXPECT_EQ(information.productNumber, 0) << c.what;
    EXPECT_EQ(status.code, c.code) << c.what;
    EXPECT_NE(lookupDetail(status).find(c.detail), std::string::npos) << c.what << ": " << lookupDetail(status);
    // This mark is what an unknown alias leaves in the detail, so its absence shows that the
    // failure was not turned into one.
    EXPECT_EQ(lookupDetail(status).find("errorCodeIfAliasNotFound"), std::string::npos) << c.what;
  }
}

}  // namespace
