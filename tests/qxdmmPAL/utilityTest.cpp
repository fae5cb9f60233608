// The utilities the family drivers share.
#include <gtest/gtest.h>

#include <vector>

#include "gel/familySeam.h"
#include "qxmsg/messageLookup.h"
#include "shareTree.h"
#include "utility.h"

namespace {

// The id starts at -1, which no test expects, so a lookup that writes nothing shows up.
int32_t usageMessage(int32_t usageType) {
  int32_t id = -1;
  nQXDMM220::getSelfTestUsageMessageId(usageType, id);
  return id;
}

// The self-test usage types the device reports, in their order.
const std::vector<int32_t> kUsageTypes = {101, 102, 103, 104, 105, 201, 211, 212, 213, 222, 301,
                                          302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 401,
                                          402, 403, 411, 412, 413, 414, 501, 601, 701, 702};

// Message ids follow the position in the list, not the type's number: 101 gives 3019, 105 gives
// 3023, 201 gives 3024 and 702, the last of 32, gives 3050. Reordering the list breaks the match.
TEST(SelfTestUsage, EachReportedTypeHasItsOwnMessageWithAText) {
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  ASSERT_EQ(kUsageTypes.size(), 32u);
  int32_t expected = 3019;
  for (int32_t type : kUsageTypes) {
    EXPECT_EQ(usageMessage(type), expected) << type;
    qxstd::string text;
    EXPECT_EQ(getMessageText(expected, 0, "qxDMM", text), 0) << expected;
    EXPECT_FALSE(text.empty()) << expected;
    ++expected;
  }
  EXPECT_EQ(expected, 3051);
}

// Many of these lie just outside a run of known types, such as 100 and 106 around 101 to 105, or
// 312 after 311.
TEST(SelfTestUsage, AnyOtherTypeGivesTheGeneralMessage) {
  for (int32_t type : {900, 0, -1, 100, 106, 200, 214, 221, 312, 404, 415, 703, 901}) {
    EXPECT_EQ(usageMessage(type), nQXDMM220::kSelfTestDefaultMessageId) << type;
  }
}

}  // namespace
