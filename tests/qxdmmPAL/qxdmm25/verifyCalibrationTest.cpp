// The plausibility checks of the V22A calibration constants and the
// verification text over a simulated device's EEPROM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxdmm25/extcal.h"
#include "qxdmm25/verifyCalibration.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxrt/codes.h"
#include "v22aSession.h"

namespace verifytest {
namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using v22atest::tV22ASession;

// Tests the plausibility checks for calibration constants in two ways. The V22AChecks tests call
// the check functions directly with chosen constants and compare the status code. The Verification
// tests write constants into a simulated device's EEPROM through the session's engine, run
// qxdmm25_VerifyCalibration and compare its return code and text. Both kSeededModes and lineOf
// serve the second group: seed writes the rows to the device and lineOf renders the same rows as
// the expected text. EEPROM addresses can only be calculated while a reservation is held, so the
// helpers pair reserve and release, and several tests end by proving that none is left.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each check alone on a clean status: the bands of the linearization, the
// DC, AC and resistance gains, the offsets and the reference resistances.
TEST(V22AChecks, TheBandsOfEveryCheck) {
  // Selects which check function the loop below calls for a case; fields that the chosen check
  // does not take keep their defaults.
  enum tCheck { kLinearization, kDCGain, kOffset, kAC, kResistance };
  struct tCase {
    const char* what = "";
    tCheck check = kLinearization;
    ViInt32 function = 0;
    double range = 0;
    double gain = 0;
    double offset = 0;
    double third = 0;  // offsetRMS or the reference resistance
    std::vector<float> coefficients = {};
    ViStatus code = 0;
  };
  // The coefficients are floats, so they need a float NaN beside the double kNaN used for gains
  // and offsets.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The DC gain cases follow 2 x gain / reference - 1, where the reference may differ from the
  // range: 580 on the 300 V range gives 2 x 0.58 - 1 = 0.16 and passes, while 600 against 1000
  // gives 0.2 and fails. The AC cases follow gain / reference - 1: 5.5 against 5 gives 0.1 and
  // passes. For resistance 100, a gain of 0.02 is nominal, so 0.03 is 50 % too high.
  const tCase cases[] = {
      {.what = "the nominal polynomial", .check = kLinearization, .coefficients = {0, -1, 0, 0}, .code = 0},
      {.what = "a slope outside its band", .check = kLinearization, .coefficients = {0, -0.85f, 0, 0},
       .code = kLinearizationOutOfBounds},
      {.what = "a coefficient not a number", .check = kLinearization, .coefficients = {0, -1, nan, 0},
       .code = kLinearizationOutOfBounds},
      {.what = "a wild cubic term", .check = kLinearization, .coefficients = {0, -1, 0, 1e-3f},
       .code = kLinearizationOutOfBounds},
      {.what = "a cubic term inside its band", .check = kLinearization, .coefficients = {0, -1, 0, 4e-5f}, .code = 0},
      {.what = "16 coefficients, the last outside", .check = kLinearization,
       .coefficients = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f}, .code = kLinearizationOutOfBounds},
      {.what = "DC volts 10, gain 4: 2 x 0.4 - 1 = -0.2", .check = kDCGain, .function = 1, .range = 10, .gain = 4.0,
       .code = 0},
      {.what = "DC volts 10, gain 6: 0.2", .check = kDCGain, .function = 1, .range = 10, .gain = 6.0,
       .code = kVerifyOutOfBounds},
      {.what = "DC volts 10, gain 0: a cleared constant", .check = kDCGain, .function = 1, .range = 10, .gain = 0.0,
       .code = kVerifyOutOfBounds},
      {.what = "DC volts, gain not a number", .check = kDCGain, .function = 1, .range = 10, .gain = kNaN,
       .code = kVerifyOutOfBounds},
      {.what = "DC volts 1000 reads against 1000", .check = kDCGain, .function = 1, .range = 1000, .gain = 600,
       .code = kVerifyOutOfBounds},
      {.what = "DC volts 300 reads against 1000 too", .check = kDCGain, .function = 1, .range = 300, .gain = 580,
       .code = 0},
      {.what = "DC current 0.05 reads against 0.1", .check = kDCGain, .function = 3, .range = 0.05, .gain = 0.058,
       .code = 0},
      {.what = "DC current 0.05, gain 0.06", .check = kDCGain, .function = 3, .range = 0.05, .gain = 0.06,
       .code = kVerifyOutOfBounds},
      {.what = "DC current 3 reads against 10", .check = kDCGain, .function = 3, .range = 3, .gain = 5.8, .code = 0},
      {.what = "a DC gain of AC volts", .check = kDCGain, .function = 2, .range = 10, .gain = 4,
       .code = kInternalDriverError},
      {.what = "AC volts 700, gain 230: 0.15", .check = kAC, .function = 2, .range = 700, .gain = 230, .code = 0},
      {.what = "AC volts 700, gain 235: 0.175", .check = kAC, .function = 2, .range = 700, .gain = 235,
       .code = kVerifyOutOfBounds},
      {.what = "AC current 3 against 5", .check = kAC, .function = 4, .range = 3, .gain = 5.5, .code = 0},
      {.what = "AC volts, offsetRMS 0.46", .check = kAC, .function = 2, .range = 2, .gain = 2, .third = 0.46,
       .code = kVerifyOffsetTooLarge},
      {.what = "AC constants of DC volts", .check = kAC, .function = 1, .range = 2, .gain = 2,
       .code = kInternalDriverError},
      {.what = "resistance 1e8, gain 9e-8, reference 5e6", .check = kResistance, .function = 5, .range = 1e8,
       .gain = 9e-8, .third = 5e6, .code = kReferenceResistanceOutOfBounds},
      {.what = "resistance 1e8, gain 9e-8, reference 9e6", .check = kResistance, .function = 5, .range = 1e8,
       .gain = 9e-8, .third = 9e6, .code = 0},
      {.what = "resistance 100, gain 0.02, reference 2e8", .check = kResistance, .function = 101, .range = 100,
       .gain = 0.02, .third = 2e8, .code = kReferenceResistanceOutOfBounds},
      {.what = "resistance 100, gain 0.02, no reference", .check = kResistance, .function = 101, .range = 100,
       .gain = 0.02, .third = 0, .code = 0},
      {.what = "resistance 1e6 has its own factor", .check = kResistance, .function = 5, .range = 1e6, .gain = 1e-6,
       .code = 0},
      {.what = "resistance 100, gain 0.03: 50 %", .check = kResistance, .function = 5, .range = 100, .gain = 0.03,
       .code = kVerifyOutOfBounds},
      {.what = "offset 0.46", .check = kOffset, .function = 1, .range = 10, .offset = 0.46,
       .code = kVerifyOffsetTooLarge},
      {.what = "offset -0.45", .check = kOffset, .function = 1, .range = 10, .offset = -0.45, .code = 0},
      {.what = "offset not a number", .check = kOffset, .function = 1, .range = 10, .offset = kNaN,
       .code = kVerifyOffsetTooLarge},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own status, because the checks do nothing once a status carries an error
    // and one refused case would hide the next.
    tStatus2 status;
    switch (c.check) {
      case kLinearization:
        // The count comes from the case itself, so the same check is exercised with 4 and with 16
        // coefficients.
        checkLinearizationCoefficients(static_cast<int32_t>(c.coefficients.size()), c.coefficients.data(), status);
        break;
      case kDCGain:
        checkDCGain(c.function, status, c.range, c.gain);
        break;
      case kOffset:
        checkOffset(c.function, status, c.range, c.offset);
        break;
      case kAC:
        // Here the third constant is the RMS offset; the resistance check below receives the
        // reference resistance in the same position.
        checkACConstants(c.function, status, c.range, c.gain, c.offset, c.third);
        break;
      case kResistance:
        checkResistanceConstants(c.function, status, c.range, c.gain, c.offset, c.third);
        break;
    }
    // A failed expectation does not stop the loop, so one run reports every case that deviates,
    // each under its traced description.
    EXPECT_EQ(status.code, c.code);
  }
}

// An earlier error must survive the checks. The arguments include values that a clean status would
// have refused, such as a DC gain of 0 and an offset of 5, so a check that ignored the status
// would replace the -7.
TEST(V22AChecks, NothingOnAnErrorStatus) {
  tStatus2 status;
  status.setCode(-7, "test", "test", 1);
  const float wild[4] = {1, 1, 1, 1};
  checkLinearizationCoefficients(4, wild, status);
  checkDCGain(1, status, 10, 0);
  checkOffset(1, status, 10, 5);
  checkACConstants(9, status, 10, 0, 0, 0);
  checkResistanceConstants(5, status, 10, 0, 0, 1);
  EXPECT_EQ(status.code, -7);
  // Needs a clean status, since on the one above the call would return early whatever the count.
  // With a count of 0 the values in the array must not matter.
  tStatus2 clean;
  checkLinearizationCoefficients(0, wild, clean);
  EXPECT_EQ(clean.code, 0) << "no coefficient, no check";
}

// The constants of one calibration mode as the test seeds them, and the
// line the verification gives for them.
struct tModeRow {
  // Also the index of the mode's constants in the EEPROM tables: seed places them 4 bytes per mode
  // apart.
  int32_t mode;
  ViInt32 function;
  double range;
  float gain;
  float offset;
  float offsetRMS;
  // Status expected at the end of this mode's line. It describes the constants of this row, so
  // changing a gain or offset may require changing it too.
  ViStatus status;
};

// The 30 modes of the V22A records (all their own canonical mode) with
// plausible constants; mode 2 carries an offset beyond its limit.
// clang-format off
const tModeRow kSeededModes[] = {
    {0, 1, 300, 400, 0.001f, 0, 0},      {1, 1, 100, 40, -0.001f, 0, 0},
    {2, 1, 10, 4, 0.46f, 0, static_cast<ViStatus>(0xBFFA420F)},
    {3, 1, 1, 0.4f, 0, 0, 0},            {4, 1, 0.1, 0.04f, 0, 0, 0},
    {5, 2, 300, 200, 0.01f, 0.02f, 0},   {6, 2, 20, 20, 0, 0, 0},
    {7, 2, 2, 2, 0, 0, 0},               {8, 2, 0.2, 0.2f, 0, 0, 0},
    {9, 5, 1e8, 9.009009e-8f, 0, 9e6f, 0}, {10, 5, 1e7, 1e-7f, 0, 0, 0},
    {11, 5, 1e6, 1e-6f, 0, 0, 0},        {12, 5, 1e5, 2e-5f, 0, 0, 0},
    {13, 5, 1e4, 2e-4f, 0, 0, 0},        {14, 5, 1e3, 2e-3f, 0, 0, 0},
    {15, 5, 100, 2e-2f, 0, 0, 0},        {16, 101, 1e6, 1e-6f, 0, 0, 0},
    {17, 101, 1e5, 2e-5f, 0, 0, 0},      {18, 101, 1e4, 2e-4f, 0, 0, 0},
    {19, 101, 1e3, 2e-3f, 0, 0, 0},      {20, 101, 100, 2e-2f, 0, 1e9f, 0},
    {21, 3, 3, 4, 0, 0, 0},              {22, 3, 1, 0.4f, 0, 0, 0},
    {23, 3, 0.1, 0.08f, 0, 0, 0},        {24, 3, 0.01, 0.008f, 0, 0, 0},
    {25, 4, 3, 5, 0, 0, 0},              {26, 4, 0.5, 0.5f, 0, 0, 0},
    {27, 4, 0.1, 0.1f, 0, 0, 0},         {28, 4, 0.01, 0.01f, 0, 0, 0},
    {29, 1050, 0, 50, -50, 0, 0},
};
// clang-format on

std::string lineOf(const tModeRow& r) {
  // Rows hold floats because the EEPROM does; widening them here prints the value that is read
  // back. Mode 2, for example, yields "Mode[2] (func=1, range=1.0e+01): gain=4.000000e+00,
  // offset=4.600000e-01, offsetRMS=0.000000e+00 : Status = BFFA420F" and a newline.
  char line[256];
  std::snprintf(line, sizeof line,
                "Mode[%d] (func=%d, range=%1.1e): gain=%1.6e, offset=%1.6e, offsetRMS=%1.6e : Status = %08X\n", r.mode,
                r.function, r.range, static_cast<double>(r.gain), static_cast<double>(r.offset),
                static_cast<double>(r.offsetRMS), static_cast<unsigned>(r.status));
  return line;
}

// A simulated PXI-V22A whose active area the test writes through its engine.
class Verification : public v22atest::V22ATest {
 protected:
  void SetUp() override {
    V22ATest::SetUp();
    // Stops here if the session could not be built, because the engine and the capability record
    // are used without further checks afterwards.
    ASSERT_TRUE(session.ready());
    caps = nQXDMM220::getCapsPtr(vi());
    ASSERT_NE(caps, nullptr);
  }
  ViSession vi() const { return session.vi(); }
  tQXGEL& engine() { return session.engine(); }

  // Looks up one entry of the record's address table. The entries are a base address or offsets to
  // be added to it, as seed does.
  uint32_t table(uint32_t position) const { return caps->eepromAddressTable[position]; }
  uint32_t linearizationAddress(uint32_t f, uint32_t r, uint32_t i) {
    tStatus2 status;
    // The calculation is refused with kEEPROMNotReserved unless a reservation is held, even though
    // nothing is read or written here.
    engine().reserveEEPROM(status);
    const uint32_t a = engine().calculateEEPROMAddr(caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kSelfCalArea],
                                                    caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kV22ALinearizationField],
                                                    f, r, i, status);
    // Released before the status is examined, so a failed calculation cannot leave the reservation
    // behind and upset a later expectNoReservation.
    engine().releaseEEPROM(status);
    EXPECT_EQ(status.code, 0);
    return a;
  }
  void writeF32(uint32_t at, float value) {
    tStatus2 status;
    // Each float gets its own reservation, so seeding leaves none open between writes or at its
    // end.
    engine().reserveEEPROM(status);
    engine().writeEEPROMF32(static_cast<uint16_t>(at), value, status);
    engine().releaseEEPROM(status);
    ASSERT_EQ(status.code, 0);
  }
  void seed(const std::vector<float>& polynomial) {
    using namespace nQXDMMCAPS000::addressTablePosition;
    // Selectors of all ones are the unsigned form of the (-1, -1, -1) that the verification uses
    // for the one linearization field.
    const uint32_t lin = linearizationAddress(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (size_t i = 0; i < polynomial.size(); ++i) writeF32(lin + 4 * static_cast<uint32_t>(i), polynomial[i]);
    for (const tModeRow& r : kSeededModes) {
      // Each constant has its own table of floats indexed by mode. The offset of mode 2 therefore
      // lies at the active area's base + 8 + the offset table's offset.
      const uint32_t at = table(kActiveAreaBase) + 4 * static_cast<uint32_t>(r.mode);
      writeF32(at + table(kGainTableOffset), r.gain);
      writeF32(at + table(kOffsetTableOffset), r.offset);
      writeF32(at + table(kOffsetRMSTableOffset), r.offsetRMS);
    }
  }
  // No EEPROM reservation is left: an address needs one.
  void expectNoReservation() {
    tStatus2 status;
    // The zero arguments do not matter: without a reservation the call must fail with
    // kEEPROMNotReserved, and any other code means that one is still held.
    engine().calculateEEPROMAddr(0, 0, 0, 0, 0, status);
    EXPECT_EQ(status.code, kEEPROMNotReserved);
  }

  // Built with the defaults: simulated, and with the V22A attribute set added.
  tV22ASession session{qxtest::kV22AModels[qxtest::kModelPxiV22A]};
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
};

TEST_F(Verification, TheTextListsThePolynomialAndEveryModeWithItsStatus) {
  seed({0, -1, 0, 0});
  std::string want = "Polynomial: [0]:0.000000000e+00, [1]:-1.000000000e+00, [2]:0.000000000e+00, "
                     "[3]:0.000000000e+00, : Status = 0x00000000\n";
  for (const tModeRow& r : kSeededModes) want += lineOf(r);
  // Filled with 'x' and 100 bytes longer than the text, so the final check can tell zeroed bytes
  // from untouched ones.
  std::vector<char> text(want.size() + 100, 'x');
  // Mode 2 is the only seeded row with an error, so its offset error becomes the return value.
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 1, text.data(), static_cast<ViInt32>(text.size())), kVerifyOffsetTooLarge);
  EXPECT_EQ(std::string(text.data()), want);
  EXPECT_EQ(text.back(), '\0') << "the rest of the buffer is zeroed";
  expectNoReservation();
}

// A cleared area verifies no DC mode: a gain of 0 is no calibration.
TEST_F(Verification, AZeroedAreaFailsItsDCModes) {
  // Nothing is seeded, so the constants are read as zeros.
  char text[8192] = {};
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 1, text, sizeof text), kVerifyOutOfBounds);
  for (const tModeRow& r : kSeededModes) {
    // Only DC volts (1) and DC current (3) are compared; the test makes no statement about the
    // lines of the other functions.
    if (r.function != 1 && r.function != 3) continue;
    // Keeps the mode, function and range of the seeded row but takes the zeros that the device
    // holds, so lineOf gives the exact line to look for.
    tModeRow zero{r.mode, r.function, r.range, 0, 0, 0, kVerifyOutOfBounds};
    EXPECT_NE(std::strstr(text, lineOf(zero).c_str()), nullptr) << lineOf(zero);
  }
  EXPECT_NE(std::strstr(text, ": Status = 0xBFFA420E\n"), nullptr) << "a zero slope is outside its band";
  expectNoReservation();
}

// The cubic term is checked like the others.
TEST_F(Verification, AWildCubicTermFailsThePolynomial) {
  // The float nearest to 1e-3 prints with nine decimals as 1.000000047e-03, which is why the text
  // expected below is not a round number.
  seed({0, -1, 0, 1e-3f});
  char text[8192] = {};
  // The return value is still mode 2's offset error, although the polynomial fails as well; the
  // polynomial's own status shows only in the first line of the text.
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 1, text, sizeof text), kVerifyOffsetTooLarge);
  EXPECT_EQ(std::string(text).substr(0, std::string(text).find('\n')),
            "Polynomial: [0]:0.000000000e+00, [1]:-1.000000000e+00, [2]:0.000000000e+00, "
            "[3]:1.000000047e-03, : Status = 0xBFFA420E");
}

// The buffer takes what fits and a terminator; without one the status is
// still computed; another calibration type leaves it alone.
TEST_F(Verification, TheBufferTakesWhatFits) {
  seed({0, -1, 0, 0});
  char one[1] = {'x'};
  // A single byte has room for the terminator alone, yet the return value is the same as with a
  // full buffer.
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 1, one, 1), kVerifyOffsetTooLarge);
  EXPECT_EQ(one[0], '\0');
  // A null buffer must not be written even though the size claims 100 bytes.
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 1, nullptr, 100), kVerifyOffsetTooLarge);
  char five[5] = {'x', 'x', 'x', 'x', 'x'};
  // Five bytes take the four characters "Poly" and the terminator.
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 1, five, 5), kVerifyOffsetTooLarge);
  EXPECT_STREQ(five, "Poly");
  char untouched[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(qxdmm25_VerifyCalibration(vi(), 2, untouched, 4), kInternalDriverError);
  // The length is passed explicitly because the untouched buffer has no terminator.
  EXPECT_EQ(std::string(untouched, 4), "abcd");
  expectNoReservation();
}

// The linearization field is one for every selector: the verification's
// (-1, -1, -1) and every mode's selectors reach the same 16 floats.
TEST_F(Verification, TheLinearizationFieldIgnoresItsSelectors) {
  const uint32_t any = linearizationAddress(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  for (const tModeRow& r : kSeededModes) {
    int32_t mode = 0, range = 0, third = 0, bits = 0;
    // Supplies the selectors that the record stores for this mode; they are signed, and the cast
    // below turns a -1 into the all-ones form.
    caps->getRowSettings(static_cast<uint32_t>(r.mode), &mode, &range, &third, &bits);
    EXPECT_EQ(linearizationAddress(static_cast<uint32_t>(mode), static_cast<uint32_t>(range),
                                   static_cast<uint32_t>(third)),
              any)
        << r.mode;
  }
}

// A refused allocation ends in the memory code of the step that needed it
// (-50352 for the text and the controller, the framework's own for what
// the stand-in allocates), with the EEPROM released and nothing leaked.
TEST_F(Verification, ARefusedAllocationGivesTheMemoryCode) {
  seed({0, -1, 0, 0});
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        char text[8192] = {};
        // Armed only around the driver call, so that allocations made by the test's own checks are
        // not refused.
        fail.arm();
        const ViStatus r = qxdmm25_VerifyCalibration(vi(), 1, text, sizeof text);
        fail.disarm();
        expectNoReservation();
        // The offset error of mode 2 is the normal result of this seed, so it counts as success;
        // any other code is handed on to be held against the two memory codes below.
        return r == kVerifyOffsetTooLarge ? 0 : r;
      },
      {qxrt::kStatus2MemoryFull, qxrt::kMemoryFull});
}

}  // namespace
}  // namespace verifytest
