// The analog self-test of the V31A (also run for the V31C): the front end's
// internal test paths measured through the driver's entry points and held
// against fixed limits. The first failing path or pair gives the result code
// and the message.
#include <cstddef>

#include "analogSelftest/analogSelfTestRun.h"
#include "qxdmm20/calibrationServices.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/analogSelftest/tPXIV31AAnalogSelfTest"};

// Positions in kPaths.
// clang-format off
enum tRow : size_t {
  kPath1, kPath2, kPath3, kPath4, kPath5, kPath6, kPath7, kPath8, kPath9, kPath10, kPath11, kPath12, kPath13,
  kPathMinus1, kPath14Full, kPath14Quick,
};
// clang-format on

// Pair paths (9 to 12) take their code from the pair's mask.
// clang-format off
constexpr tAnalogSelfTestPath kPaths[] = {
    // path  upper       lower       auto-zero  function  settle (s)  failure code
    {1,      0.2f,       -0.2f,      0,         100053,   0.001f,     1000},
    {2,      0.0006f,    -0.0006f,   0,         100044,   0.001f,     1001},  // minus path 1
    {3,      7.7f,       6.3f,       1,         100050,   0.001f,     1002},
    {4,      0.8085f,    0.7315f,    1,         100051,   0.001f,     1003},
    {5,      0.8085f,    0.7315f,    1,         100052,   0.001f,     1004},
    {6,      10500.0f,   9500.0f,    1,         100004,   0.005f,     1005},
    {7,      105000.0f,  95000.0f,   1,         100002,   0.025f,     1006},
    {8,      1050.0f,    950.0f,     1,         100006,   0.001f,     1007},
    {9,      11000000.0f, 9000000.0f, 1,        100009,   0.25f,      0},
    {10,     110000.0f,  90000.0f,   1,         100013,   0.25f,      0},
    {11,     1100000.0f, 900000.0f,  1,         100011,   0.1f,       0},
    {12,     11000.0f,   9000.0f,    1,         100012,   0.1f,       0},
    {13,     3.0f,       1.5f,       0,         100010,   0.75f,      1012},  // decay ratio
    {-1,     0.0f,       0.0f,       1,         3,        0.0001f,    0},     // base of path 14
    {14,     0.0005f,    0.0002f,    1,         100049,   0.0001f,    1013},  // full test, minus path -1
    {14,     0.2f,       0.00001f,   1,         100049,   0.0001f,    1013},  // quick test, minus path -1
};
// clang-format on

constexpr int32_t kPathNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, 14, 14};
static_assert(pathNumbersAre(kPaths, kPathNumbers));

constexpr tDecayTiming kDecay{1000, 1.0};
constexpr ViInt16 kQuickPathCode = 1013;

}  // namespace

void runV31AAnalogSelfTest(ViSession vi, ViInt16& result, ViChar* message, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tAnalogSelfTestRun run(vi, result, status, setCode);
  const bool verbose = run.readVerbose();
  run.configure();
  if (verbose) {
    run.runAgainst(kPaths[kPath2], run.run(kPaths[kPath1]));
    for (size_t row = kPath3; row <= kPath8; ++row) run.run(kPaths[row]);
    run.runPair(kPaths[kPath9], kPaths[kPath10], tPathPair::paths9And10);
    run.runPair(kPaths[kPath11], kPaths[kPath12], tPathPair::paths11And12);
    run.runDecay(kPaths[kPath13], kDecay);
  } else {
    run.setAperture(1.0);
  }
  run.runAgainst(kPaths[verbose ? kPath14Full : kPath14Quick], run.measure(kPaths[kPathMinus1]));
  if (verbose || run.result() == kQuickPathCode) run.buildMessage(message, verbose);
  run.recordSetup();
}

}  // namespace nQXDMM220
