// Slots and helpers that every family shares.
#include <cerrno>
#include <cmath>

#include "data/sharedBlocks.h"
#include "family/digits.h"
#include "family/tableSlots.h"
#include "family/trace.h"
#include "family/v31xSlots.h"
#include "qxdmmcaps/compareToDigits.h"
#include "qxmdbg/tTrace.h"

namespace nQXDMMCAPS000 {

tDigitsComparison compareToDigits(int32_t n, double a, double b) noexcept {
  if (a == b) return {0, a};
  // The difference is relative to a, or absolute when a is 0. With n = 5 the tolerance is 1e-4:
  // 6.5 and 6.5004 differ by about 6e-5 and count as equal, 6.5 and 6.501 do not.
  const double r = a != 0 ? std::fabs(a - b) / std::fabs(a) : std::fabs(b);
  // Cleared first because pow does not reset errno, and an old error would look like a failed
  // power. The caller's errno is lost.
  errno = 0;
  const double t = std::pow(10.0, 1.0 - static_cast<double>(n));
  const bool powerFailed = errno != 0;
  if (t > r && !powerFailed) return {0, t};
  // A NaN fails both comparisons and is reported as 1, so digitsAbove and digitsNotBelow answer
  // true for it.
  return {a < b ? -1 : 1, t};
}

namespace family {

namespace {

// Neither the version nor the block type of these lines is read by anyone.
constexpr uint32_t kTraceVersion = 0;
constexpr int32_t kTraceBlockContinues = 0;

constexpr auto kConstantEInverse = build::invert(data::kConstantsG, data::kConstantsG.size());
constexpr auto kConstantFInverse = build::invert(data::kConstantsI, data::kConstantsI.size());

}  // namespace

void traceLine(const char* source, uint32_t line, const char* text) noexcept {
  nQXMDBG100::tTrace::getInstance()
      .putPrefix(kTraceComponent, kTraceVersion, source, line, kTraceBlockContinues)
      .put(text)
      .endl();
}

int32_t getConstantE(uint32_t value) noexcept { return kConstantEInverse.find(value); }
int32_t getConstantF(uint32_t value) noexcept { return kConstantFInverse.find(value); }

// Reports failure and leaves the caller's struct untouched.
int32_t noSelfCalTiming(uint32_t, tDMMCapsSelfCalTiming*) noexcept { return -1; }

void noExtraTable(int32_t* count, const tDMMCapsExtraEntry** table) noexcept {
  if (count != nullptr) *count = 0;
  if (table != nullptr) *table = nullptr;
}

int32_t noRowLCWord(uint32_t, uint32_t, uint32_t) noexcept { return 0; }
float noRowLCValue(uint32_t, uint32_t, uint32_t) noexcept { return 0.0f; }

int32_t v31xResolutionCode(uint32_t mode, uint32_t, uint32_t, uint32_t kind, double digits, double,
                           double aperture) noexcept {
  int32_t r = 0;
  if (kind == 1 || kind == 2) {
    // Kind 1 ends with this aperture code. For kind 2 it is the answer in modes such as 0, while
    // the modes listed first below replace it with 2: an aperture of 0.001 gives 1 in mode 0 and 2
    // in mode 1.
    if (aperture > 5e-6) r = aperture <= 0.002 ? 1 : 0;
    if (kind == 1) return r;
  }
  if (mode < 12) {
    switch (mode) {
      case 1:
      case 2:
      case 3:
      case 7:
      case 8:
      case 10:
      case 11:
        return 2;
      case 0:
      case 4:
      case 5:
      case 6:
      case 9:
        if (kind != 2) return digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 2 : 1;
        break;
      default:
        break;
    }
  }
  return r;
}

void noTransition(tDMMCapsTransition*) noexcept {}

}  // namespace family
}  // namespace nQXDMMCAPS000
