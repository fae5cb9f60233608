/*
 * Checks that errno is captured with its system text, and that such a record is written into a
 * status detail as an "internal_error" JSON object.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "qxerr/Status.h"
#include "qxrt/errnoRecord.h"

namespace {

TEST(ErrnoRecord, CapturesTheCodeAndItsText) {
  errno = ENOENT;
  tErrnoRecord record;
  captureErrno(record);
  EXPECT_EQ(record.code, ENOENT);
  ASSERT_NE(record.text, nullptr);
  EXPECT_STREQ(record.text, std::strerror(ENOENT));
}

TEST(ErrnoRecord, WritesTheInternalErrorObject) {
  qxerr::Status status;
  status.mergeCode(-52008);
  tElaborationWriter writer(status);
  // The text is given by hand, so the expected JSON does not depend on the system's wording.
  tErrnoRecord record{EACCES, "Permission denied", {}};
  writeErrnoElaboration(writer, record);
  EXPECT_STREQ(status.detail,
               R"({"internal_error":{"api":"errno","code":13,"string":"Permission denied"}})");

  qxerr::Status bare;
  bare.mergeCode(-52008);
  tElaborationWriter bareWriter(bare);
  // A null text leaves the "string" member out instead of writing it empty.
  tErrnoRecord silent{5, nullptr, {}};
  writeErrnoElaboration(bareWriter, silent);
  EXPECT_STREQ(bare.detail, R"({"internal_error":{"api":"errno","code":5}})");
}

}  // namespace
