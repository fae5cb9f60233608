// External calibration of the V22A on a simulated PXI-V22A whose EEPROM the
// framework stand-in keeps: the linearization adjustment with a scripted
// tracker, a report in a temporary file and a recording measuring road; the
// resistance references; restore, user text, queries and the engineering
// exports, with an external calibration opened by the test (the attribute,
// a held reservation and an image).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/engineeringExports.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "gel/tChangedMap.h"
#include "log/tCalibrationReport.h"
#include "qxdmm25/extcal.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxrt/codes.h"
#include "v22aSession.h"

namespace extcaltest {
namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
namespace layout = nQXDMMCAPS000::layoutPosition;
namespace table = nQXDMMCAPS000::addressTablePosition;

// ---- test doubles

// A tracker whose answers the test scripts and whose calls it records.
class tFakeTracker : public iCalibrationTracker {
 public:
  // Equality compares the operation, both kinds and every value exactly, so expected doubles must
  // be bit-identical. The needed and complete calls are recorded with an empty value list, so a
  // test cannot check the range and z passed to them.
  struct tCall {
    std::string operation;
    int32_t kind;
    int32_t subKind;
    std::vector<double> values;
    bool operator==(const tCall&) const = default;
  };
  void addMeasurement(int32_t kind, int32_t subKind, tStatus2&, double range, double z, double measured,
                      double reference) override {
    calls.push_back({"add", kind, subKind, {range, z, measured, reference}});
  }
  // Hands out a pointer into this object's own vector, which stays valid only until points is
  // reassigned. The data is flat x, y pairs, so a count of 11 goes with 22 doubles.
  void getPoints(int32_t kind, int32_t subKind, const double** out, tStatus2&, double range, double z) override {
    calls.push_back({"points", kind, subKind, {range, z}});
    *out = givesNoPoints ? nullptr : points.data();
  }
  // The count is scripted on its own: addMeasurement does not raise it and points.size() does not
  // feed it. A test that sets count to 11 must also supply 11 pairs or set givesNoPoints.
  int32_t getPointCount(int32_t kind, int32_t subKind, tStatus2&, double range, double z) override {
    calls.push_back({"count", kind, subKind, {range, z}});
    return count;
  }
  int32_t isAdjustmentNeeded(int32_t kind, int32_t subKind, tStatus2&, double, double) override {
    calls.push_back({"needed", kind, subKind, {}});
    return needed;
  }
  int32_t isAdjustmentComplete(int32_t kind, int32_t subKind, tStatus2&, double, double) override {
    calls.push_back({"complete", kind, subKind, {}});
    return complete;
  }
  void markAdjustmentComplete(int32_t kind, int32_t subKind, tStatus2&, double range, double z) override {
    calls.push_back({"mark", kind, subKind, {range, z}});
  }
  // Looks for the operation name only, whatever the kinds and values were.
  bool called(const std::string& operation) const {
    for (const tCall& c : calls) {
      if (c.operation == operation) return true;
    }
    return false;
  }

  int32_t count = 0;
  int32_t needed = 0;
  int32_t complete = 0;
  bool givesNoPoints = false;
  std::vector<double> points;
  std::vector<tCall> calls;
};

// The measuring road the adjustment runs on: records its entry points and
// fetches the scripted samples.
struct tRoad {
  // The function table holds plain function pointers without a context argument, so the record and
  // the script have to be static. They outlive each test, which is why SetUp clears both.
  static inline std::vector<std::string> calls;
  static inline std::vector<double> samples;
  static ViStatus abort(ViSession) {
    calls.push_back("abort");
    return 0;
  }
  static ViStatus initiate(ViSession) {
    calls.push_back("initiate");
    return 0;
  }
  static ViStatus reset(ViSession) {
    calls.push_back("reset");
    return 0;
  }
  static ViStatus fetch(ViSession, ViInt32 maximumTime, ViInt32 count, ViReal64* readings, ViInt32* actual) {
    calls.push_back("fetch " + std::to_string(maximumTime) + " " + std::to_string(count));
    ViInt32 n = 0;
    // Stops at the smaller of the requested count and the scripted samples. With 8 asked for and 3
    // scripted, actual becomes 3 and readings from index 3 on keep what the caller had there.
    for (; n < count && n < static_cast<ViInt32>(samples.size()); ++n) readings[n] = samples[static_cast<size_t>(n)];
    *actual = n;
    return 0;
  }
  static qxdmmSublibFuncs table() {
    // Value-initialized first, so the entries not assigned below hold no function. An adjustment
    // that starts to use another entry needs a double for it here.
    qxdmmSublibFuncs t{};
    t.abort = abort;
    t.initiate = initiate;
    t.fetchMultiPoint = fetch;
    t.resetConfigurationAttributes = reset;
    return t;
  }
};

// The engine's slot for the object it owns beside the device, which no
// product code fills.
struct tEngineAuxiliarySlot : tQXGEL {
  // Deriving from tQXGEL gives access to the protected member. The member pointer formed this way
  // has the type of a tQXGEL member, so it applies to the real engine object without casting it to
  // this type.
  static iAuxiliaryStream*& of(tQXGEL& engine) { return engine.*(&tEngineAuxiliarySlot::_auxiliaryStream); }
};

// Fixture with one simulated V22A session per test. Tests opt in to an open calibration and to a
// report, and TearDown undoes both, so a test that stops at a failed assertion still leaves the
// engine without pointers into the fixture.
class ExtCal : public v22atest::V22ATest {
 protected:
  void SetUp() override {
    V22ATest::SetUp();
    ASSERT_TRUE(session.ready());
    caps = getCapsPtr(vi());
    ASSERT_NE(caps, nullptr);
    tRoad::calls.clear();
    tRoad::samples.clear();
  }
  // The calibration and the report are taken off the engine while the session is still alive; both
  // steps do nothing harmful when the test never set them up.
  void TearDown() override {
    closeExtCal();
    detachReport();
    V22ATest::TearDown();
  }
  ViSession vi() const { return session.vi(); }
  tQXGEL& engine() { return session.engine(); }
  uint32_t entry(uint32_t position) const { return caps->eepromAddressTable[position]; }
  uint32_t activeBase() const { return entry(table::kActiveAreaBase); }
  uint32_t storedBase() const { return entry(table::kStoredAreaBase); }
  uint32_t areaSize() const { return entry(table::kAreaLength); }

  // Gives the EEPROM address of one element, with i, j and k as its indices (mode, range and
  // impedance for a gain). The calculation needs a reservation, so one is taken and given back
  // here; the balanced pair lets tests call this with or without an open calibration.
  uint32_t address(uint32_t area, uint32_t field, uint32_t i = 0, uint32_t j = 0, uint32_t k = 0) {
    tStatus2 status;
    engine().reserveEEPROM(status);
    const uint32_t a = engine().calculateEEPROMAddr(caps->eepromLayout[area], caps->eepromLayout[field], i, j, k,
                                                    status);
    engine().releaseEEPROM(status);
    EXPECT_EQ(status.code, 0);
    return a;
  }
  // Reads the simulated device itself and not the engine's working copy, so a write that stopped
  // in the working copy shows up as a difference.
  std::vector<uint8_t> device(uint32_t at, uint32_t length) {
    return qxmrl_test::readEEPROM(session.session().device(), at, length);
  }

  // An open external calibration: the attribute, the reservation it holds,
  // its image and tracker.
  void openExtCal() {
    // This reservation is held until closeExtCal, since an open calibration keeps the EEPROM for
    // its whole duration.
    tStatus2 status;
    engine().reserveEEPROM(status);
    ASSERT_EQ(status.code, 0);
    // The image covers one area, byte 0 being the active base. The head keeps a raw pointer to the
    // vector's storage, so tests may overwrite bytes while the calibration is open but must not
    // resize the vector.
    image.assign(areaSize(), 0);
    head.image = image.data();
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CHANGED_MAP, 0, &head), VI_SUCCESS);
    // The attribute carries an untyped address, so the pointer is converted to the interface type
    // first. Whoever reads it back as iCalibrationTracker then gets the right subobject.
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_DEPENDENCY_TRACKER, 0,
                                     static_cast<iCalibrationTracker*>(&tracker)),
              VI_SUCCESS);
    // Raised last, when the image and the tracker are already in place, so the calibration never
    // counts as open without them.
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE),
              VI_SUCCESS);
    _open = true;
  }
  void closeExtCal() {
    // The flag makes a second call a no-op, which keeps the release at the end matched with the
    // one reservation taken by openExtCal.
    if (!_open) return;
    _open = false;
    // The valid flag goes down before the two addresses are cleared, the reverse of the opening
    // order.
    EXPECT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE),
              VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CHANGED_MAP, 0, nullptr), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_DEPENDENCY_TRACKER, 0, nullptr), VI_SUCCESS);
    tStatus2 status;
    engine().releaseEEPROM(status);
  }
  // The engine's report, writing into a temporary file.
  void attachReport() {
    // mkstemp replaces the six X characters in place, so the pattern has to be a writable array.
    // It also creates the file, which reserves the name until fopen opens it again for writing.
    char pattern[] = "/tmp/qxextcal-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    _reportPath = pattern;
    tStatus2 made;
    // Allocated with new because it passes into the engine's slot as a raw pointer; detachReport
    // deletes it.
    auto* report = new tCalibrationReport(made);
    ASSERT_EQ(made.code, 0);
    report->attachFile(std::fopen(_reportPath.c_str(), "w"));
    tEngineAuxiliarySlot::of(engine()) = report;
  }
  void detachReport() {
    // A reference to the slot, so that setting it to null below changes the engine's own pointer
    // and leaves nothing dangling. Deleting a null slot is harmless, which covers tests without a
    // report.
    iAuxiliaryStream*& slot = tEngineAuxiliarySlot::of(engine());
    delete slot;
    slot = nullptr;
    if (!_reportPath.empty()) std::remove(_reportPath.c_str());
    _reportPath.clear();
  }
  // The report's lines so far, without the time line.
  std::vector<std::string> reportLines() {
    // The report still has the file open for writing at this point, so only lines it has already
    // flushed are seen.
    std::ifstream in(_reportPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // The time differs from run to run. Dropping its line also fixes the positions the tests
      // index, such as lines[1] for the function name.
      if (line.find("Time = ") == std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  float imageF32(uint32_t eepromAddress) const {
    // The address must lie in the active area, with four bytes left before its end; a lower one
    // would wrap around in the unsigned subtraction.
    const uint32_t at = eepromAddress - activeBase();
    // Bytes are stored lowest first: 00 00 C0 3F becomes 0x3FC00000, which is 1.5f. Assembling by
    // shifts keeps this independent of the host's byte order, and memcpy moves the bits into the
    // float without an aliasing violation.
    const uint32_t bits = uint32_t{image[at]} | uint32_t{image[at + 1]} << 8 | uint32_t{image[at + 2]} << 16 |
                          uint32_t{image[at + 3]} << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The inverse of imageF32: 1.5f is written as 00 00 C0 3F. It changes the image only, so the
  // device does not see the value.
  void setImageF32(uint32_t eepromAddress, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (uint32_t b = 0; b < 4; ++b) image[eepromAddress - activeBase() + b] = static_cast<uint8_t>(bits >> (8 * b));
  }

  // Declared before the tracker and the image, so it is destroyed after them. The attributes
  // pointing at those two must therefore be cleared in TearDown and not left to the destructors.
  v22atest::tV22ASession session{qxtest::kV22AModels[qxtest::kModelPxiV22A]};
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  tFakeTracker tracker;
  std::vector<uint8_t> image;
  tChangedMapHead head{nullptr};
  qxdmmSublibFuncs road = tRoad::table();

 private:
  bool _open = false;
  std::string _reportPath;
};

// ---- the linearization adjustment

TEST_F(ExtCal, AnAdjustmentNeedsAnOpenCalibrationAReportAndATracker) {
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), kExtCalNotOpen);
  EXPECT_TRUE(v22atest::getBoolean(vi(), QXDMM_ATTR_EXTCAL_STARTED)) << "set before anything is checked";
  openExtCal();
  // The exported entry point takes no road argument. It can be called here because the missing
  // report stops it before any measurement.
  EXPECT_EQ(qxdmm25_CalAdjustLinearization(vi(), 1, 1.0, 1e10, 0.5), kMissingObject) << "no report";
  attachReport();
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_DEPENDENCY_TRACKER, 0, nullptr), VI_SUCCESS);
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), kMissingObject) << "no tracker";
  EXPECT_TRUE(tRoad::calls.empty());
}

// Nothing is measured for another function, range or input resistance, nor
// for an expected value that is no finite number.
TEST_F(ExtCal, OnlyDCVoltsOnTheOneVoltRangeAtHighInputResistanceIsAdjusted) {
  // Calibration, report and tracker are all present, so each refusal below comes from the
  // arguments alone.
  openExtCal();
  attachReport();
  struct tCase {
    ViInt32 function;
    double range;
    double inputResistance;
    double expected;
    ViStatus code;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Each row departs from the accepted combination (function 1, range 1.0, 1e10 ohms, finite
  // expected value) in exactly one argument. The NAN range shows that a comparison with NAN does
  // not let it through.
  const tCase cases[] = {
      {.function = 3, .range = 1.0, .inputResistance = 1e10, .expected = 0.5, .code = kAdjustmentNotSupported},
      {.function = 1, .range = 10.0, .inputResistance = 1e10, .expected = 0.5, .code = kAdjustmentNotSupported},
      {.function = 1, .range = 1.0, .inputResistance = 1e7, .expected = 0.5, .code = kAdjustmentNotSupported},
      {.function = 1, .range = NAN, .inputResistance = 1e10, .expected = 0.5, .code = kAdjustmentNotSupported},
      {.function = 1, .range = 1.0, .inputResistance = 1e10, .expected = NAN, .code = kInvalidValue},
      {.function = 1, .range = 1.0, .inputResistance = 1e10, .expected = inf, .code = kInvalidValue},
      {.function = 1, .range = 1.0, .inputResistance = 1e10, .expected = -inf, .code = kInvalidValue},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(adjustLinearization(vi(), c.function, c.range, c.inputResistance, c.expected, road), c.code)
        << c.function << " " << c.range << " " << c.inputResistance << " " << c.expected;
  }
  EXPECT_TRUE(tRoad::calls.empty());
  EXPECT_TRUE(tracker.calls.empty());
  const std::vector<std::string> lines = reportLines();
  // Guards the fixed indices below, the highest being 6. They all belong to the first case, whose
  // code is printed both as hex and as the signed value of the same 32 bits.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[1], "Function: qxdmm25_CalAdjustLinearization()");
  EXPECT_EQ(lines[2], "  Function = 3 (DC_CURRENT)");
  EXPECT_EQ(lines[6], "  Returned = 0xBFFA420A (-1074118134)");
}

// A forced value replaces every sample; the tracker gets the mean and the
// expected value on the 2-unit span.
TEST_F(ExtCal, AForcedMeasurementGivesItsValueAndTheReference) {
  openExtCal();
  attachReport();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, 0.25), VI_SUCCESS);
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.4, road), VI_SUCCESS);
  // With a forced value there is no fetch; the started acquisition is ended by a second abort
  // instead.
  EXPECT_EQ(tRoad::calls, (std::vector<std::string>{"abort", "reset", "initiate", "abort"}));
  ASSERT_FALSE(tracker.calls.empty());
  // The expected value 0.4 on a range of 1.0 is passed on as 0.4 * 2 = 0.8, while the measured
  // 0.25 is passed unscaled. Doubling is exact in binary, so comparing with == is sound.
  EXPECT_EQ(tracker.calls[0], (tFakeTracker::tCall{"add", 5, 1, {1.0, 1e10, 0.25, 0.8}}));
  // Eight samples are two for settling and six for the mean.
  EXPECT_EQ(v22atest::getInt32(vi(), QXDMM_ATTR_SAMPLE_COUNT), 8);
  EXPECT_EQ(v22atest::getInt32(vi(), QXDMM_ATTR_V22A_SCALING_TYPE), 4);
  EXPECT_NEAR(v22atest::getReal64(vi(), QXDMM_ATTR_APERTURE_TIME), 0.145, 1e-3) << "as the aperture coerces it";
  const std::vector<std::string> lines = reportLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  ExtCalMeasure = 2.500000000e-01"), lines.end());
}

// Without a forced value the fetch measures; the first two samples settle.
TEST_F(ExtCal, TheMeanLeavesOutTheFirstTwoSamples) {
  openExtCal();
  attachReport();
  // The mean of the last six is 21 / 6 = 3.5. The first two cancel in a sum, but averaging all
  // eight would give 21 / 8 = 2.625, so including them would still be noticed.
  tRoad::samples = {100, -100, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), VI_SUCCESS);
  EXPECT_EQ(tRoad::calls, (std::vector<std::string>{"abort", "reset", "initiate", "fetch -1 8"}));
  ASSERT_FALSE(tracker.calls.empty());
  EXPECT_EQ(tracker.calls[0].values[2], 3.5);
  const std::vector<std::string> lines = reportLines();
  // The report lists single samples, here the last one, and not just the mean.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  ExtCalMeasure = 6.000000000e+00"), lines.end());
}

// Eleven points on y = -x + 2e-5 x^3.
std::vector<double> linearPoints(double slope, double cubic) {
  // Pairs are stored flat as x, y, with x running from -1 to 1 in steps of 0.2. For slope -1 and
  // cubic 2e-5 the first pair is -1 and 1 - 2e-5 = 0.99998.
  std::vector<double> points;
  for (int k = 0; k < 11; ++k) {
    const double x = -1.0 + 0.2 * k;
    points.push_back(x);
    points.push_back(slope * x + cubic * x * x * x);
  }
  return points;
}

TEST_F(ExtCal, ElevenPointsWriteTheFittedCoefficientsToImageAndDevice) {
  openExtCal();
  attachReport();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, 0.25), VI_SUCCESS);
  // Eleven is the smallest count in these tests that starts a fit; the next test stops at ten.
  tracker.count = 11;
  tracker.points = linearPoints(-1.0, 2e-5);
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), VI_SUCCESS);
  const uint32_t at = address(layout::kSelfCalArea, layout::kV22ALinearizationField);
  // Coefficients in rising order of power: constant, slope, square, cube. The field holds sixteen,
  // and the loop expects the remaining twelve to be written as zero.
  const float want[4] = {0.0f, -1.0f, 0.0f, 2e-5f};
  tStatus2 status;
  for (uint32_t i = 0; i < 16; ++i) {
    const float expected = i < 4 ? want[i] : 0.0f;
    EXPECT_NEAR(imageF32(at + 4 * i), expected, 1e-9) << i;
    // A value no coefficient here can have, so a read that leaves its output untouched fails the
    // comparison.
    float stored = -7.0f;
    engine().getEEPROMF32(static_cast<uint16_t>(at + 4 * i), &stored, status);
    EXPECT_EQ(stored, imageF32(at + 4 * i)) << "the controller holds what the image holds, " << i;
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(tracker.called("mark"));
  const std::vector<std::string> lines = reportLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Polynomial15 = 0.000000000e+00"), lines.end());
}

TEST_F(ExtCal, TenPointsWriteNothingButTheReferencesAreAskedFor) {
  openExtCal();
  attachReport();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, 0.25), VI_SUCCESS);
  // The points themselves lie on an acceptable line, so only the count can be what prevents the
  // fit.
  tracker.count = 10;
  tracker.points = linearPoints(-1.0, 0);
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), VI_SUCCESS);
  EXPECT_EQ(image, std::vector<uint8_t>(areaSize(), 0));
  EXPECT_FALSE(tracker.called("points"));
  // These two queries belong to the resistance reference step, which runs even when no
  // coefficients were fitted.
  EXPECT_TRUE(tracker.called("complete"));
  EXPECT_TRUE(tracker.called("needed"));
}

// Coefficients outside their bands, or not finite, never reach image or
// device; a tracker without points is refused.
TEST_F(ExtCal, ImplausibleCoefficientsAreRefusedBeforeAnythingIsWritten) {
  struct tCase {
    const char* what;
    std::vector<double> points;
    bool noPoints;
    ViStatus code;
  };
  // Eleven different y values at the same x leave the polynomial undetermined, so the fit cannot
  // yield finite coefficients.
  std::vector<double> sameX;
  for (int k = 0; k < 11; ++k) {
    sameX.push_back(0.5);
    sameX.push_back(k);
  }
  // The rejected cubic term of 1e-3 is fifty times the 2e-5 accepted in the test above, and the
  // slope of -0.5 is half the accepted -1.
  const tCase cases[] = {
      {"a slope of -0.5", linearPoints(-0.5, 0), false, kLinearizationOutOfBounds},
      {"a wild cubic term", linearPoints(-1.0, 1e-3), false, kLinearizationOutOfBounds},
      {"one x value: no finite fit", sameX, false, kLinearizationOutOfBounds},
      {"no points", {}, true, kMissingObject},
  };
  openExtCal();
  attachReport();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, 0.25), VI_SUCCESS);
  const uint32_t at = address(layout::kSelfCalArea, layout::kV22ALinearizationField);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place, so the tracker keeps the address the attribute holds; only its script and
    // record start afresh.
    tracker = tFakeTracker{};
    tracker.count = 11;
    tracker.points = c.points;
    tracker.givesNoPoints = c.noPoints;
    EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), c.code);
    EXPECT_EQ(image, std::vector<uint8_t>(areaSize(), 0));
    tStatus2 status;
    float stored = -7.0f;
    // Offset 4 is the slope coefficient, which would be nonzero if a rejected fit such as the one
    // with slope -0.5 had been written.
    engine().getEEPROMF32(static_cast<uint16_t>(at + 4), &stored, status);
    EXPECT_EQ(stored, 0.0f);
    EXPECT_FALSE(tracker.called("mark"));
  }
}

// The resistance references scale three gains by (d + R) / R; a reference
// that is not positive and finite, or that would scale a gain beyond the
// float range, leaves its modes' gains and is recorded.
TEST_F(ExtCal, TheResistanceReferencesTweakThreeGains) {
  using namespace nQXDMMCAPS000;
  const auto mode = [&](uint32_t p) { return static_cast<uint32_t>(caps->modeConstants[p]); };
  const auto range = [&](uint32_t p) { return static_cast<uint32_t>(caps->rangeConstants[p]); };
  const uint32_t none = static_cast<uint32_t>(caps->impedanceConstants[impedancePosition::kImpedanceNone]);
  const uint32_t twoWire = mode(modePosition::kMode2WireResistance);
  const uint32_t fourWire = mode(modePosition::kMode4WireResistance);
  struct tCase {
    const char* what;
    float twoWireReference;
    float fourWireReference;
    ViStatus code;
    float gains[3];
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The scale factor is (d + R) / R, with d the nominal range. For R = 1e9 the 1M gain goes from
  // 1e-6 to 1.001e-6 and the 100k gain from 2e-5 to 2.0002e-5; for R = 2e9 the 4-wire gain goes
  // from 3e-5 to 3.00015e-5. A bad reference in one mode leaves the other mode's scaling in
  // effect.
  const tCase cases[] = {
      {"both references", 1e9f, 2e9f, 0,
       {static_cast<float>(1e-6 * (1e6 + 1e9) / 1e9), static_cast<float>(2e-5 * (1e5 + 1e9) / 1e9),
        static_cast<float>(3e-5 * (1e5 + 2e9) / 2e9)}},
      {"no 2-wire reference", 0.0f, 2e9f, kReferenceResistanceOutOfBounds,
       {1e-6f, 2e-5f, static_cast<float>(3e-5 * (1e5 + 2e9) / 2e9)}},
      {"a negative 4-wire reference", 1e9f, -2e9f, kReferenceResistanceOutOfBounds,
       {static_cast<float>(1e-6 * (1e6 + 1e9) / 1e9), static_cast<float>(2e-5 * (1e5 + 1e9) / 1e9), 3e-5f}},
      {"a 2-wire reference not a number", nan, 2e9f, kReferenceResistanceOutOfBounds,
       {1e-6f, 2e-5f, static_cast<float>(3e-5 * (1e5 + 2e9) / 2e9)}},
      // Positive and finite, but the scaled gains are beyond the float range.
      {"a 2-wire reference too small for a finite gain", std::numeric_limits<float>::denorm_min(), 2e9f,
       kReferenceResistanceOutOfBounds, {1e-6f, 2e-5f, static_cast<float>(3e-5 * (1e5 + 2e9) / 2e9)}},
  };
  openExtCal();
  attachReport();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, 0.25), VI_SUCCESS);
  // The first two gains follow the 2-wire reference and the third the 4-wire one, the order used
  // by the gains in each case.
  const uint32_t gains[3] = {address(layout::kSelfCalArea, layout::kSlopeField, twoWire, range(rangePosition::kRange1M), none),
                             address(layout::kSelfCalArea, layout::kSlopeField, twoWire, range(rangePosition::kRange100k), none),
                             address(layout::kSelfCalArea, layout::kSlopeField, fourWire, range(rangePosition::kRange100k), none)};
  const uint32_t references[3] = {
      address(layout::kSelfCalArea, layout::kV22AOffsetField, twoWire, range(rangePosition::kRange10M), none),
      address(layout::kSelfCalArea, layout::kV22AOffsetField, twoWire, range(rangePosition::kRange1M), none),
      address(layout::kSelfCalArea, layout::kV22AOffsetField, fourWire, range(rangePosition::kRange1M), none)};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The gains are scaled in place in the image, so without this reset a case would scale the
    // results of the one before it.
    std::fill(image.begin(), image.end(), 0);
    setImageF32(gains[0], 1e-6f);
    setImageF32(gains[1], 2e-5f);
    setImageF32(gains[2], 3e-5f);
    // Both 2-wire gains are scaled from this single entry, stored under the 10M range; the 4-wire
    // reference sits under 1M.
    setImageF32(references[0], c.twoWireReference);
    setImageF32(references[2], c.fourWireReference);
    tracker = tFakeTracker{};
    // Needed without complete is what makes the scaling run. The count stays 0, so no fit
    // interferes with the image.
    tracker.needed = 1;
    EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), c.code);
    for (int g = 0; g < 3; ++g) EXPECT_FLOAT_EQ(imageF32(gains[g]), c.gains[g]) << g;
    // The step is marked complete as the last call even when a reference was refused, so an error
    // code does not mean that it is still pending.
    EXPECT_EQ(tracker.calls.back(), (tFakeTracker::tCall{"mark", 6, 0, {0.0, 0.0}}));
  }
  // The report of the first case: mode, range, gain before and after.
  const std::vector<std::string> lines = reportLines();
  char modified[64];
  std::snprintf(modified, sizeof modified, "     modifiedGain = %1.9e", static_cast<double>(cases[0].gains[0]));
  // The float nearest to 1e-6 prints as 9.999999975e-07 with nine decimals, hence the odd initial
  // gain. std::search requires the four lines to be adjacent and in this order.
  const std::vector<std::string> first = {"  TweakMode = " + std::to_string(twoWire),
                                          "  TweakRange = " + std::to_string(range(rangePosition::kRange1M)),
                                          "     initialGain = 9.999999975e-07", modified};
  const auto at = std::search(lines.begin(), lines.end(), first.begin(), first.end());
  EXPECT_NE(at, lines.end());

  // Once the tracker has it complete, nothing is tweaked.
  tracker = tFakeTracker{};
  tracker.needed = 1;
  // Complete outranks needed: with both set, the step is skipped and the zeroed references, which
  // would otherwise be refused, give no error.
  tracker.complete = 1;
  std::fill(image.begin(), image.end(), 0);
  EXPECT_EQ(adjustLinearization(vi(), 1, 1.0, 1e10, 0.5, road), VI_SUCCESS);
  EXPECT_FALSE(tracker.called("mark"));
}

// ---- restore, user text, queries

TEST_F(ExtCal, RestoreWritesTheStoredAreaThroughToTheActiveOne) {
  std::vector<uint8_t> stored(areaSize());
  // Seven is odd, so the bytes (1, 8, 15 and so on, modulo 256) repeat only after 256 positions. A
  // shifted or partial copy therefore cannot match.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.session().device(), storedBase(), stored));
  // A successful restore answers with its own code, not with VI_SUCCESS.
  EXPECT_EQ(qxdmm25_RestoreLastExtCalConstants(vi()), kExtCalRestored);
  EXPECT_EQ(device(activeBase(), areaSize()), stored) << "the device holds the copy, not only a working copy";
  tStatus2 status;
  // Used as a probe: the calculation is refused without a reservation, so this code shows that the
  // restore gave its own back.
  engine().calculateEEPROMAddr(0, 0, 0, 0, 0, status);
  EXPECT_EQ(status.code, kEEPROMNotReserved) << "the EEPROM is released";

  openExtCal();
  EXPECT_EQ(qxdmm25_RestoreLastExtCalConstants(vi()), kRestoreInExtCal);
}

TEST_F(ExtCal, TheUserTextGoesToBothAreasZeroPadded) {
  const uint32_t active = address(layout::kSelfCalArea, layout::kUserInfoField);
  const uint32_t stored = address(layout::kExtCalArea, layout::kUserInfoField);
  std::vector<uint8_t> abc(24, 0);
  abc[0] = 'A';
  abc[1] = 'B';
  abc[2] = 'C';
  // Filled with x first, so the 21 bytes after ABC are zero only if the write really pads the
  // whole field.
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.session().device(), active, std::vector<uint8_t>(24, 'x')));
  EXPECT_EQ(qxdmm25_SetCalUserDefinedInfo(vi(), "ABC"), VI_SUCCESS);
  EXPECT_EQ(device(active, 24), abc);
  EXPECT_EQ(device(stored, 24), abc);
  EXPECT_TRUE(v22atest::getBoolean(vi(), QXDMM_ATTR_EXTCAL_STARTED));

  char buffer[32];
  // When the text does not fit or the buffer is null, the result is the size needed: three
  // characters and the terminator make 4. A size of 5 would be enough, but the null buffer still
  // turns it into a size query.
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfo(vi(), 0, buffer), 4);
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfo(vi(), 5, nullptr), 4);
  std::memset(buffer, 'z', sizeof buffer);
  // Two bytes hold one character and the terminator, so the text is cut to A and the needed size
  // is returned all the same.
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfo(vi(), 2, buffer), 4);
  EXPECT_STREQ(buffer, "A");
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfo(vi(), -5, buffer), 4) << "a negative size writes nothing";
  EXPECT_STREQ(buffer, "A");
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfo(vi(), sizeof buffer, buffer), VI_SUCCESS);
  EXPECT_STREQ(buffer, "ABC");

  const std::string thirty(30, 'q');
  // The truncation code is a notice and not a refusal: the first 24 characters are written to both
  // areas.
  EXPECT_EQ(qxdmm25_SetCalUserDefinedInfo(vi(), thirty.c_str()), kUserInfoTruncated);
  EXPECT_EQ(device(active, 24), std::vector<uint8_t>(24, 'q'));
  EXPECT_EQ(device(stored, 24), std::vector<uint8_t>(24, 'q'));
  // A full field has no room for a terminator, so the read has to add one after 24 characters; the
  // 32-byte buffer leaves space for it.
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfo(vi(), sizeof buffer, buffer), VI_SUCCESS);
  EXPECT_EQ(std::string(buffer), std::string(24, 'q'));

  // Inside an external calibration the image takes the bytes too.
  openExtCal();
  EXPECT_EQ(qxdmm25_SetCalUserDefinedInfo(vi(), "Z"), VI_SUCCESS);
  EXPECT_EQ(image[active - activeBase()], 'Z');
  EXPECT_EQ(image[active - activeBase() + 1], 0);
}

TEST_F(ExtCal, QueriesStubsAndTheVerboseFlag) {
  ViInt32 value = 0;
  EXPECT_EQ(qxdmm25_GetExtCalRecommendedInterval(vi(), &value), VI_SUCCESS);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(qxdmm25_GetCalUserDefinedInfoMaxSize(vi(), &value), VI_SUCCESS);
  EXPECT_EQ(value, 24);
  EXPECT_EQ(qxdmm25_GetExtCalRecommendedInterval(vi(), nullptr), kNullPointer);

  // An arbitrary start value that shows the unsupported call leaves its output alone.
  ViSession calibration = 77;
  EXPECT_EQ(qxdmm25_InitExtCal(vi(), "", &calibration), kFunctionNotSupported);
  EXPECT_EQ(calibration, 77);
  EXPECT_EQ(qxdmm25_CloseExtCal(vi(), 0), kFunctionNotSupported);
  EXPECT_EQ(qxdmm25_CalAdjustGain(vi(), 1, 1, 1, 1), kFunctionNotSupported);
  EXPECT_EQ(qxdmm25_CalAdjustOffset(vi(), 1, 1, 1), kFunctionNotSupported);
  EXPECT_EQ(qxdmm25_CalAdjustMisc(vi(), 1), kFunctionNotSupported);
  EXPECT_EQ(qxdmm25_CalAdjustACFilter(vi(), 1, 1, 1, 1), kFunctionNotSupported);
  EXPECT_EQ(qxdmm25_SetCalPassword(vi(), "a", "b"), kFunctionNotSupported);

  EXPECT_EQ(qxDMM_SetSelfTestVerbose(vi(), 1), VI_SUCCESS);
  EXPECT_TRUE(v22atest::getBoolean(vi(), QX_DMM_ATTR_SELFTEST_VERBOSE));
}

TEST_F(ExtCal, VersionKindsAndTheRefreshOfAV22AClient) {
  ViInt32 version = 5;
  // The kind is judged before the connection: kinds 3 and 7 are refused with their own codes, and
  // only kind 0 with a valid output gets as far as reporting that there is no connection.
  EXPECT_EQ(qxDMM_GetVersion(vi(), 3, &version), kFunctionNotSupported);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 7, &version), kNullPointer);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 0, nullptr), kNullPointer);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 0, &version), kNoConnection) << "the V22A client loads no program";
  EXPECT_EQ(version, 5);
}

// The image reads: only inside an external calibration, only inside an
// area, never through a null output.
TEST_F(ExtCal, TheEEPROMReadsTakeTheImageOfAnOpenCalibration) {
  // The reads take the layout code of a field, not an address, and find the place in the image
  // themselves.
  const uint32_t code = caps->eepromLayout[layout::kV22ALinearizationField];
  float value = -7.0f;
  ViUInt32 word = 7;
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), code, 0, 0, 0, &value), kExtCalNotOpen);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), code, 0, 0, 0, &word), kExtCalNotOpen);
  EXPECT_EQ(value, -7.0f) << "untouched";
  EXPECT_EQ(word, 7u);

  openExtCal();
  const uint32_t at = address(layout::kSelfCalArea, layout::kV22ALinearizationField);
  // Sets the neighbouring coefficient, so the 0.0 read next proves that indices 0, 0, 0 select the
  // first element and not the one after it.
  setImageF32(at + 4, -1.0f);
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), code, 0, 0, 0, &value), VI_SUCCESS);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), code, 0, 0, 0, &word), VI_SUCCESS);
  setImageF32(at, 1.5f);
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), code, 0, 0, 0, &value), VI_SUCCESS);
  EXPECT_EQ(value, 1.5f);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), code, 0, 0, 0, &word), VI_SUCCESS);
  EXPECT_EQ(word, 0x3FC00000u);
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), code, 0, 0, 0, nullptr), kNullPointer);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), code, 0, 0, 0, nullptr), kNullPointer);

  // No field of the records lies outside both areas; a record whose areas
  // hold 16 bytes puts the coefficients behind the last byte.
  nQXDMMCAPS000::tDMMCaps shortAreas = *caps;
  uint32_t addresses[56];
  std::memcpy(addresses, caps->eepromAddressTable, sizeof addresses);
  addresses[table::kAreaLength] = 16;
  shortAreas.eepromAddressTable = addresses;
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CAPS_PTR, 0, &shortAreas), VI_SUCCESS);
  value = -7.0f;
  word = 7;
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), code, 0, 0, 0, &value), kInternalDriverError);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), code, 0, 0, 0, &word), kInternalDriverError);
  EXPECT_EQ(value, -7.0f);
  EXPECT_EQ(word, 7u);
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CAPS_PTR, 0, const_cast<nQXDMMCAPS000::tDMMCaps*>(caps)),
            VI_SUCCESS);
}

// Refused allocations in the restore's copy and the user text's buffer:
// the memory code, the EEPROM released, nothing leaked.
TEST_F(ExtCal, ARefusedAllocationGivesTheMemoryCode) {
  // The unary plus turns each lambda into a plain function pointer. Both then have the same type,
  // which the braced list of the loop needs.
  for (auto operation : {+[](ViSession vi) { return qxdmm25_RestoreLastExtCalConstants(vi); },
                         +[](ViSession vi) {
                           char buffer[32];
                           return qxdmm25_GetCalUserDefinedInfo(vi, sizeof buffer, buffer);
                         }}) {
    const qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          fail.arm();
          const ViStatus r = operation(vi());
          // Disarmed before the checks, so allocations made by the probe below cannot be refused
          // or mistaken for the operation's own.
          fail.disarm();
          tStatus2 status;
          engine().calculateEEPROMAddr(0, 0, 0, 0, 0, status);
          EXPECT_EQ(status.code, kEEPROMNotReserved);
          // Maps the restore's success code to 0, so both operations report success to the sweep
          // in the same way; other codes pass through to be compared with the accepted memory
          // codes.
          return r == kExtCalRestored ? 0 : r;
        },
        {qxrt::kStatus2MemoryFull, qxrt::kMemoryFull});
    // Without at least one refused run the sweep would pass while having tested nothing.
    EXPECT_GT(sweep.failedRuns, 0u);
  }
}

}  // namespace
}  // namespace extcaltest
