/*
 * Checks how translator information is added to a status detail and how items are then appended to
 * its ordered_data list. Attaching finds or creates the translator block and gives a writer placed
 * at the end of the list. Each item added through the writer leaves the detail as complete JSON,
 * so the tests can compare the whole text after any step. If the block cannot be attached, the
 * writer is null and later steps through it change nothing, which lets callers chain calls without
 * checking each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxrt/codes.h"

namespace {

constexpr char kName[] = "mxlator_qxDMM";

// Turns down every request for room, so no detail can ever be created.
bool refuseAnyResize(qxerr::Status&, uint32_t capacity) { return capacity == 0; }

struct AttachCase {
  const char* name;
  const char* before;  // null: no detail
  const char* after;   // detail after attaching and adding one elaboration item
  bool writerValid;
};

// Only missing parts are added, behind what is already there: an info block holding just a version
// keeps it in first place and gains is_debug and ordered_data after it. Existing items stay ahead
// of the new one. A block owned by another translator is left untouched and yields no valid
// writer.
const AttachCase kAttachCases[] = {
    {"fresh detail", nullptr,
     R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"elaboration","usage":"k"}]}})",
     true},
    {"after other keys", R"({"file":"f","line":3})",
     R"({"file":"f","line":3,"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"elaboration","usage":"k"}]}})",
     true},
    {"items already there",
     R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"comment","comment":"c"}]}})",
     R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"comment","comment":"c"},{"type":"elaboration","usage":"k"}]}})",
     true},
    {"info without ordered_data", R"({"translator":"mxlator_qxDMM","translator_info":{"version":1}})",
     R"({"translator":"mxlator_qxDMM","translator_info":{"version":1,"is_debug":"0","ordered_data":[{"type":"elaboration","usage":"k"}]}})",
     true},
    {"same translator without info", R"({"translator":"mxlator_qxDMM"})",
     R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"elaboration","usage":"k"}]}})",
     true},
    {"another translator", R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"AA"}})",
     R"({"translator":"mdbg","translator_info":{"tStatus2_base64":"AA"}})", false},
};

TEST(AttachTranslatorInfo, AddsWhatIsMissingAndPointsAtTheEndOfTheItems) {
  for (const auto& c : kAttachCases) {
    SCOPED_TRACE(c.name);
    qxerr::Status status;
    // The code is merged before the detail is set, since a code taken afterwards would reset that
    // detail to an empty object.
    status.mergeCode(-1);
    if (c.before != nullptr) status.resetDetail(c.before);
    tElaborationWriter writer;
    attachTranslatorInfo(writer, kName, status);
    EXPECT_EQ(writer.valid(), c.writerValid);
    // Called for the invalid writer as well, where it must leave the detail as it was.
    writer.addUsageElaboration("k");
    EXPECT_STREQ(status.detail, c.after);
    EXPECT_EQ(status.code, -1);
  }
}

// Losing the elaboration must not cost the error itself: the code stays although no detail could
// be made.
TEST(AttachTranslatorInfo, RefusedGrowthGivesANullWriterAndWritesNothing) {
  qxerr::Status status(refuseAnyResize);
  status.mergeCode(-1);
  tElaborationWriter writer = initElaborationWithTranslator(kName, status);
  EXPECT_FALSE(writer.valid());
  writer.addUsageElaboration("k");
  EXPECT_EQ(status.detail, nullptr);
  EXPECT_EQ(status.code, -1);
}

TEST(AttachTranslatorInfo, GrowsAFullDetail) {
  qxerr::Status status;
  std::string filler(490, 'f');
  // The text is 8 + 490 + 2 = 500 characters, so it fits the 512-byte buffer but leaves no room
  // for the translator block. Attaching has to double the capacity to 1024 and place the writer in
  // the grown buffer.
  status.resetDetail(("{\"pad\":\"" + filler + "\"}").c_str());
  ASSERT_EQ(status.detailCapacity, 512u);
  tElaborationWriter writer = initElaborationWithTranslator(kName, status);
  ASSERT_TRUE(writer.valid());
  addCommentItem(writer, "grown");
  EXPECT_EQ(std::string(status.detail),
            "{\"pad\":\"" + filler +
                R"(","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,)"
                R"("ordered_data":[{"type":"comment","comment":"grown"}]}})");
  EXPECT_EQ(status.detailCapacity, 1024u);
}

// The lock-file failure of the cross-process mutex, as its callers write it.
TEST(TranslatorItems, ReproduceTheLockFileElaboration) {
  qxerr::Status status;
  status.setError(-52006, {"MutexCrossProcess", 57, "qxdmmPAL", "qxapalerr_resourceNotFound"}, nullptr);
  tElaborationWriter writer;
  attachTranslatorInfo(writer, kName, status);
  writer.addUsageElaboration("kSidlInvalidFileHandle");
  addUsageItem(writer, "kUsageTypeFilePath", "/var/local/quorvex/qx-dmm/lock/qxdmmPALSessionInformationMutex");
  // The argument's type picks the overload and with it the value_type text, so the braces around
  // the number matter.
  addUsageItem(writer, "kSidlUsageTypeErrno", int32_t{2});
  EXPECT_STREQ(status.detail,
               R"({"error_constant":"qxapalerr_resourceNotFound","file":"MutexCrossProcess","line":57,)"
               R"("component":"qxdmmPAL","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0",)"
               R"("version":1,"ordered_data":[{"type":"elaboration","usage":"kSidlInvalidFileHandle"},)"
               R"({"type":"usage","usage":"kUsageTypeFilePath",)"
               R"("value":"/var/local/quorvex/qx-dmm/lock/qxdmmPALSessionInformationMutex","value_type":"string"},)"
               R"({"type":"usage","usage":"kSidlUsageTypeErrno","value":2,"value_type":"int32_t"}]}})");
}

// A 32-bit value is written as a plain number, but a 64-bit one as a quoted string. Readers that
// keep JSON numbers as doubles are exact only up to 2^53, and 18446744073709551615 is far beyond
// that. Quotes inside a comment are escaped.
TEST(TranslatorItems, NumberKindsAndComments) {
  qxerr::Status status;
  status.mergeCode(-1);
  tElaborationWriter writer = initElaborationWithTranslator(kName, status);
  addUsageItem(writer, "u32", uint32_t{4000000000u});
  addUsageItem(writer, "u64", uint64_t{18446744073709551615u});
  addCommentItem(writer, "say \"why\"");
  EXPECT_STREQ(status.detail,
               R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
               R"({"type":"usage","usage":"u32","value":4000000000,"value_type":"uint32_t"},)"
               R"({"type":"usage","usage":"u64","value":"18446744073709551615","value_type":"uint64_t"},)"
               R"({"type":"comment","comment":"say \"why\""}]}})");
}

TEST(ElaborationWriter, StepsAfterANullPositionDoNothing) {
  qxerr::Status status(refuseAnyResize);
  status.mergeCode(-3);
  tElaborationWriter writer = beginStatusElaboration(status);
  EXPECT_FALSE(writer.valid());
  // Every step on a null writer returns one that can still be chained, so the whole sequence runs
  // through without touching the code or creating a detail.
  writer.beginObject("x").addString("a", "b").addInt32("n", 1).endObject();
  EXPECT_EQ(status.code, -3);
  EXPECT_EQ(status.detail, nullptr);
}

}  // namespace
