/*
 * Checks what the qxsldu copy of the runtime reports: where its byte reader places a read past the
 * end, and how its bridge fills a status.
 */
#include <gtest/gtest.h>

#include "qxerr/Status.h"
#include "qxmdbg/tStatus2.h"

namespace qxprobe {
tApalSourceLocation readPastEndSource();
bool statusWithoutDetail(int32_t code, nQXMDBG100::tStatus2& out);
}  // namespace qxprobe

namespace {

TEST(DeliverableSldu, RuntimeCopyNamesItsComponentAndReaderSource) {
  tApalSourceLocation source = qxprobe::readPastEndSource();
  EXPECT_STREQ(source.file, "includes/qxmxsl/tArrayReader");
  EXPECT_EQ(source.line, 146u);
  EXPECT_STREQ(source.component, "qxsldu");

  nQXMDBG100::tStatus2 out;
  // Without a detail, file and line are placeholders, but the component still names this copy.
  EXPECT_TRUE(qxprobe::statusWithoutDetail(-52006, out));
  EXPECT_EQ(out.code, -52006);
  EXPECT_STREQ(out.getComponent(), "qxsldu");
  EXPECT_STREQ(out.getFile(), "json empty mdbgStatus_errStatus");
  EXPECT_EQ(out.getLine(), 0);
}

}  // namespace
