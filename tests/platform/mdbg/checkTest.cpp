/*
 * Checks that a failed check reaches both the check capture and the trace capture, and that a
 * description subclass defined outside the library keeps its kind in a copy but not through a
 * stream. A capture has to exist before the failure is traced, since it is read afterwards. The
 * last test hands a description to a status, then looks at it once through a copied status and
 * once through one written to memory and read back.
 */
#include <gtest/gtest.h>

#include "qxmdbg/tCheck.h"
#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxmdbg/testing.h"
#include "qxorb/tMemoryStreams.h"

namespace {

using nQXMDBG100::tStatus2Description;

TEST(CheckTrace, DeliversTheFailedCheckToTheCaptureAndTheTraceStream) {
  nQXMDBG100::testing::tCheckCapture checks;
  nQXMDBG100::testing::tTraceCapture lines;
  nQXMDBG100::traceCheckFailure(nQXMDBG100::kCheckWarning, "CHECK(palStatusIsNonfatal(status))", "qxsldu",
                                "source/version", 119, "failed with status = %d for '%s'", -50253, "qxdmm20");
  auto captured = checks.checks();
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].level, nQXMDBG100::kCheckWarning);
  EXPECT_EQ(captured[0].check, "CHECK(palStatusIsNonfatal(status))");
  EXPECT_EQ(captured[0].message, "failed with status = -50253 for 'qxdmm20'");
  EXPECT_EQ(captured[0].component, "qxsldu");
  EXPECT_EQ(captured[0].file, "source/version");
  EXPECT_EQ(captured[0].line, 119);
  auto traced = lines.lines();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].text, "CHECK(palStatusIsNonfatal(status)): failed with status = -50253 for 'qxdmm20'");
  EXPECT_EQ(traced[0].component, "qxsldu");
  EXPECT_EQ(traced[0].line, 119u);
  EXPECT_EQ(traced[0].level, nQXMDBG100::kCheckTraceLevel);
}

TEST(CheckTrace, NullTextsTraceAsEmptyAfterTheCaptureEnded) {
  {
    nQXMDBG100::testing::tCheckCapture checks;
    checks.clear();
  }
  // The check capture has already been destroyed here, and the trace line must still arrive
  // without it.
  nQXMDBG100::testing::tTraceCapture lines;
  nQXMDBG100::traceCheckFailure(nQXMDBG100::kCheckError, nullptr, nullptr, nullptr, -1, nullptr);
  ASSERT_EQ(lines.lines().size(), 1u);
  // With a null check text and a null format only the separator is left. The line number -1 is
  // traced as 0 rather than wrapping to a huge unsigned value.
  EXPECT_EQ(lines.lines()[0].text, ": ");
  EXPECT_EQ(lines.lines()[0].line, 0u);
}

// A library's own description: an item list plus a value it keeps aside.
class tDeviceDescription final : public tStatus2Description {
 public:
  explicit tDeviceDescription(int32_t device) noexcept : _device(device) {}
  int32_t kind() const noexcept override { return kFirstSubclassKind + 7; }
  tStatus2Description* clone() const noexcept override {
    auto* copy = new tDeviceDescription(_device);
    // Null stands for failure. A copy whose items could not be copied is deleted, so the caller
    // gets a complete description or none.
    if (copy != nullptr && copy->copyItemsFrom(*this)) return copy;
    delete copy;
    return nullptr;
  }
  bool equals(const tStatus2Description& other) const noexcept override {
    // The base comparison must come first: it turns down a description of another kind, and only
    // then is the cast valid.
    return tStatus2Description::equals(other) && static_cast<const tDeviceDescription&>(other)._device == _device;
  }
  int32_t device() const noexcept { return _device; }

 private:
  int32_t _device;
};

TEST(DescriptionSubclass, CopiesWithTheStatusAndTravelsAsItsReportItems) {
  auto* description = new tDeviceDescription(42);
  ASSERT_TRUE(description->addReportItem(1, L"device 42"));
  nQXMDBG100::tStatus2 status;
  // The status takes ownership of the description, so the test does not delete it.
  status._allocateImplementationObject(-50352, "qxsldu", "file", 192, description);

  nQXMDBG100::tStatus2 copy(status);
  ASSERT_NE(copy.getDescription(), nullptr);
  EXPECT_EQ(copy.getDescription()->kind(), tStatus2Description::kFirstSubclassKind + 7);
  EXPECT_EQ(static_cast<const tDeviceDescription*>(copy.getDescription())->device(), 42);
  EXPECT_TRUE(copy.equals(status));

  nQXORB100::tMemoryWriter writer;
  int32_t code = 0;
  status.writeExternal(writer, code);
  ASSERT_EQ(code, 0);
  nQXORB100::tMemoryReader reader(writer.data(), writer.size());
  nQXMDBG100::tStatus2 restored;
  restored.readExternal(reader, code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(restored.code, -50352);
  EXPECT_EQ(restored.getLine(), 192);
  ASSERT_NE(restored.getDescription(), nullptr);
  // The stream carries the report items but not the subclass. The item with key 1 comes back in a
  // plain item list, and the device value 42 kept beside the items is lost.
  EXPECT_EQ(restored.getDescription()->kind(), tStatus2Description::kReportItems);
  ASSERT_EQ(restored.getDescription()->getReportItemCount(), 1u);
  EXPECT_EQ(restored.getDescription()->getReportItemKey(0), 1);
}

}  // namespace
