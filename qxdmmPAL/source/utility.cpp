#include "utility.h"

#include "gel/familySeam.h"

namespace nQXDMM220 {

namespace {

// Usage types of the device's self test and the messages that explain them:
// each row maps types first..last onto consecutive message ids.
struct tUsageRow {
  int32_t firstType;
  int32_t lastType;
  int32_t firstMessageId;
};

constexpr tUsageRow kSelfTestUsages[] = {
    {101, 105, 3019},
    {201, 201, 3024},
    {211, 213, 3025},
    {222, 222, 3028},
    {301, 311, 3029},
    {401, 403, 3040},
    {411, 414, 3043},
    {501, 501, 3047},
    {601, 601, 3048},
    {701, 702, 3049},
    {900, 900, 3051},
};

}  // namespace

void getSelfTestUsageMessageId(int32_t usageType, int32_t& messageId) noexcept {
  for (const tUsageRow& row : kSelfTestUsages) {
    if (usageType >= row.firstType && usageType <= row.lastType) {
      messageId = row.firstMessageId + (usageType - row.firstType);
      return;
    }
  }
  messageId = kSelfTestDefaultMessageId;
}

}  // namespace nQXDMM220
