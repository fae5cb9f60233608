// The status mapping at the plug-in's boundary: every row at both of its
// boundaries, the values just outside them, and what is recorded.
#include <gtest/gtest.h>

#include <climits>

#include "driverCommon/qxdmmCodes.h"
#include "qxdmmPALCodes.h"
#include "qxivi/engine.h"
#include "statusMapping.h"

namespace fronttest {
namespace {

// Patterns such as 0xBFFA4006 do not fit a signed 32-bit status as positive numbers, and a braced
// initializer would reject the narrowing. The cast keeps the bits, so 0xBFFA4006 becomes
// -1074118650.
constexpr ViStatus code(uint32_t pattern) { return static_cast<ViStatus>(pattern); }

// One input with the pair it must map to. Where the primary is a general code shared by many
// inputs, the secondary keeps the input so that the cause is not lost.
struct tMappingRow {
  ViStatus input;
  ViStatus primary;
  // True expects the input itself as secondary, false expects 0. For -4 the pair is 0xBFFA4388 and
  // -4, for -50410 it is 0xBFFA4015 and 0.
  bool inputAsSecondary;
};

// Expected values written from the mapping's definition, not from the code.
const tMappingRow kMappingCases[] = {
    // IVI and driver ranges pass unchanged.
    {code(0xBFFA0000), code(0xBFFA0000), false},
    {code(0xBFFA7FFF), code(0xBFFA7FFF), false},
    {code(0x3FFA0000), code(0x3FFA0000), false},
    {code(0x3FFA7FFF), code(0x3FFA7FFF), false},
    {code(0x3FFF0000), code(0x3FFF0000), false},
    {code(0x3FFFFFFF), code(0x3FFFFFFF), false},
    {code(0xBFFF0000), code(0xBFFF0000), false},
    {code(0xBFFFFFFF), code(0xBFFFFFFF), false},
    // Just outside them: other negative codes, other positive codes.
    {code(0xBFFA8000), code(0xBFFA4006), true},
    {code(0xBFF9FFFF), code(0xBFFA4006), true},
    {code(0xBFFEFFFF), code(0xBFFA4006), true},
    {code(0x3FFA8000), code(0x3FFA8000), false},
    // The device-engine block.
    {-223999, code(0xBFFA4006), true},
    {-223980, code(0xBFFA4006), true},
    {-224000, code(0xBFFA4006), true},
    {-223911, code(0xBFFA4006), true},
    {-223979, code(0xBFFA436F), false},
    {-223910, code(0xBFFA432A), false},
    {-223900, code(0xBFFA4320), false},
    {-223899, code(0xBFFA4006), true},
    {223900, code(0x3FFA4320), false},
    // The calibration block.
    {-233905, code(0xBFFA4384), true},
    {-233904, -233900, true},
    {-233979, code(0xBFFA43D3), false},
    {-233910, code(0xBFFA438E), false},
    {-233900, code(0xBFFA4384), false},
    {-233980, code(0xBFFA4006), true},
    {-233899, code(0xBFFA4006), true},
    {233900, code(0xBFFA4320), false},
    {233910, code(0xBFFA432A), false},
    {233979, code(0xBFFA436F), false},
    {233899, 233899, false},
    {233980, 233980, false},
    // Single codes.
    {-200020, code(0xBFFA4017), false},
    {-13, code(0xBFFA4013), true},
    {-7, code(0xBFFA4013), true},
    {-20, code(0xBFFA4323), true},
    {-4, code(0xBFFA4388), true},
    {-3, code(0xBFFA401F), true},
    {-24, code(0xBFFA401F), true},
    {-1, code(0xBFFA4384), true},
    {-2, code(0xBFFA4384), true},
    {-5, code(0xBFFA4384), true},
    {-6, code(0xBFFA4384), true},
    {-14, code(0xBFFA4384), true},
    {-19, code(0xBFFA4384), true},
    {-21, code(0xBFFA4384), true},
    {-23, code(0xBFFA4384), true},
    {-25, code(0xBFFA4006), true},
    {-88705, code(0xBFFA4014), false},
    {-50410, code(0xBFFA4015), false},
    {-200608, code(0xBFFA4022), false},
    // The block that passes unchanged.
    {-89199, -89199, false},
    {-89150, -89150, false},
    {-89100, -89100, false},
    {-89201, code(0xBFFA4006), true},
    {-89099, code(0xBFFA4006), true},
    // Everything else.
    {-223908, code(0xBFFA4328), false},
    {-50150, code(0xBFFA4006), true},
    {INT32_MIN, code(0xBFFA4006), true},
    {0, 0, false},
    {1, 1, false},
    {INT32_MAX, INT32_MAX, false},
};

// Within the blocks the distance from the base is added to a base code. -223910 lies 10 beyond
// -223900, so it gives 0xBFFA4320 + 10 = 0xBFFA432A, and -233979 gives 0xBFFA4384 + 79 =
// 0xBFFA43D3. Positive calibration codes count from 0xBFFA4320 instead, so 233910 also ends at
// 0xBFFA432A. A few codes inside the blocks leave this rule, such as -233904, which becomes
// -233900 with the input as secondary.
TEST(StatusMapping, EveryRowAtItsBoundaries) {
  for (const tMappingRow& row : kMappingCases) {
    qxdmmPAL::tMappedStatus mapped = qxdmmPAL::mapStatus(row.input);
    // The cast to unsigned prints a negative input as its bit pattern, which can be matched with
    // the hex values in the table.
    EXPECT_EQ(mapped.primary, row.primary) << std::hex << "input 0x" << static_cast<uint32_t>(row.input);
    EXPECT_EQ(mapped.secondary, row.inputAsSecondary ? row.input : 0)
        << std::hex << "input 0x" << static_cast<uint32_t>(row.input);
  }
}

// The device engine's codes a caller can get back become the codes the
// public header names.
TEST(StatusMapping, TheEngineCodesACallerGetsAreThePublicOnes) {
  // Ties the engine's internal constants to the public header's. If either side is renumbered
  // alone, the mapped value no longer matches and the row fails.
  const struct {
    ViStatus internal;
    ViStatus published;
  } rows[] = {
      {nQXDMM220::kEEPROMFieldNotSupported, QXDMM_ERROR_EEPROM_FIELD_NOT_SUPPORTED},
      {nQXDMM220::kScanListTooLong, QXDMM_ERROR_SCAN_LIST_TOO_LONG},
      {nQXDMM220::kFifoCountMismatch, QXDMM_ERROR_FIFO_COUNT_MISMATCH},
      {nQXDMM220::kAveragingNeedsAutoZero, QXDMM_ERROR_AVERAGING_NEEDS_AUTO_ZERO},
      {nQXDMM220::kTimingAboveLimit, QXDMM_ERROR_TIMING_ABOVE_LIMIT},
      {nQXDMM220::kAutomaticAveragingNeedsAutoZero, QXDMM_ERROR_AUTOMATIC_AVERAGING_NEEDS_AUTO_ZERO},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(qxdmmPAL::mapStatus(row.internal).primary, row.published) << row.internal;
    // A secondary of 0 means that the engine's code was translated on its own. The general code
    // 0xBFFA4006 would have kept the input here, as it does in each of its rows above.
    EXPECT_EQ(qxdmmPAL::mapStatus(row.internal).secondary, VI_SUCCESS) << row.internal;
  }
}

// The status is passed by reference and replaced by the mapped primary, and the same pair is
// recorded for session 0, which stands for the calling thread.
TEST(StatusMapping, RewritesTheStatusAndRecordsThePairWithoutElaboration) {
  // Three kinds of result: -5 becomes 0xBFFA4384 with -5 as secondary, -50410 becomes 0xBFFA4015
  // with 0, and -89150 stays as it is with 0.
  for (ViStatus input : {ViStatus{-5}, ViStatus{-50410}, ViStatus{-89150}}) {
    // Clears the record of the round before, so that each round reads back only what its own call
    // recorded.
    Ivi_ClearErrorInfo(0);
    ViStatus status = input;
    qxdmmPAL::setIviErrorFromStatus(0, status);
    qxdmmPAL::tMappedStatus expected = qxdmmPAL::mapStatus(input);
    EXPECT_EQ(status, expected.primary);
    ViStatus primary = 0;
    ViStatus secondary = 0;
    // Starts as "x" so that the empty elaboration expected below has to be written by the call.
    char elaboration[256] = "x";
    // Only a negative status is a failure, so a positive one passes. Without the recorded pair the
    // checks below would mean nothing, hence the assert.
    ASSERT_GE(Ivi_GetErrorInfo(0, &primary, &secondary, elaboration), 0);
    EXPECT_EQ(primary, expected.primary);
    EXPECT_EQ(secondary, expected.secondary);
    EXPECT_STREQ(elaboration, "");
  }
}

}  // namespace
}  // namespace fronttest
