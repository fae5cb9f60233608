// The analog self-test of the V31B: its own test paths, the pair (9, 10),
// path 12 for information only, and the decay; no path 14. A test that is
// not verbose measures nothing.
#include <cstddef>

#include "analogSelftest/analogSelfTestRun.h"
#include "qxdmm20/calibrationServices.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/analogSelftest/tPXIV31BAnalogSelfTest"};

// Positions in kPaths.
// clang-format off
enum tRow : size_t { kPath1, kPath2, kPath3, kPath4, kPath5, kPath6, kPath7, kPath8, kPath9, kPath10, kPath12, kPath13 };
// clang-format on

// Pair paths (9, 10) take their code from the pair's mask; path 12 only
// adds its detail line.
// clang-format off
constexpr tAnalogSelfTestPath kPaths[] = {
    // path  upper       lower       auto-zero  function  settle (s)  failure code
    {1,      0.2f,       -0.2f,      0,         100052,   0.001f,     1000},
    {2,      0.0006f,    -0.0006f,   0,         100043,   0.001f,     1001},  // minus path 1
    {3,      7.7f,       6.3f,       1,         100049,   0.001f,     1002},
    {4,      0.8085f,    0.7315f,    1,         100050,   0.001f,     1003},
    {5,      0.8085f,    0.7315f,    1,         100051,   0.001f,     1004},
    {6,      10500.0f,   9500.0f,    1,         100004,   0.005f,     1005},
    {7,      105000.0f,  95000.0f,   1,         100002,   0.025f,     1006},
    {8,      1050.0f,    950.0f,     1,         100006,   0.001f,     1007},
    {9,      11000000.0f, 9000000.0f, 1,        100009,   0.25f,      0},
    {10,     110000.0f,  90000.0f,   1,         100012,   0.25f,      0},
    {12,     110000.0f,  90000.0f,   1,         100011,   0.1f,       0},
    {13,     0.3f,       0.15f,      0,         100010,   0.075f,     1012},  // decay ratio
};
// clang-format on

constexpr int32_t kPathNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
static_assert(pathNumbersAre(kPaths, kPathNumbers));

constexpr tDecayTiming kDecay{500, 0.5};

}  // namespace

void runV31BAnalogSelfTest(ViSession vi, ViInt16& result, ViChar* message, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tAnalogSelfTestRun run(vi, result, status, setCode);
  if (run.readVerbose()) {
    run.configure();
    run.runAgainst(kPaths[kPath2], run.run(kPaths[kPath1]));
    for (size_t row = kPath3; row <= kPath8; ++row) run.run(kPaths[row]);
    run.runPair(kPaths[kPath9], kPaths[kPath10], tPathPair::paths9And10);
    run.note(kPaths[kPath12], run.measure(kPaths[kPath12]));
    run.runDecay(kPaths[kPath13], kDecay);
    run.buildMessage(message, true);
  }
  run.recordSetup();
}

}  // namespace nQXDMM220
