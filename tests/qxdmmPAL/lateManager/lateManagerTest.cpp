/*
 * Checks that a session remembers a translator lookup that failed because the library file was
 * absent, while a new session looks again and finds it. The one test removes the library copy,
 * fails a lookup, puts the copy in place and asks both sessions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxxlator/session.h"

namespace {

TEST(LateManager, AFailedLoadIsNotRetriedWithinASession) {
  const std::filesystem::path copy = std::filesystem::path(QX_LATE_MANAGER_DIR) / "libqxxlator.so.1";
  std::filesystem::remove(copy);
  qxerr::Status status;
  qxxlator::Session* session = qxxlator::createSession(status);
  ASSERT_NE(session, nullptr);

  qxerr::Status first;
  EXPECT_EQ(qxxlator::findTranslator(*session, "mxlator_qxDMM", first), nullptr);
  EXPECT_EQ(first.code, qxrt::kInvalidParameter);

  // From here on a new attempt would succeed, so the null below can only come from the first
  // failure.
  std::filesystem::copy_file(QX_MANAGER_FILE, copy);
  qxerr::Status again;
  EXPECT_EQ(qxxlator::findTranslator(*session, "mxlator_qxDMM", again), nullptr);
  EXPECT_STREQ(again.detail, first.detail);
  qxxlator::destroySession(session);

  qxxlator::Session* fresh = qxxlator::createSession(status);
  qxerr::Status found;
  EXPECT_NE(qxxlator::findTranslator(*fresh, "mxlator_qxDMM", found), nullptr)
      << (found.detail != nullptr ? found.detail : "");
  qxxlator::destroySession(fresh);
  std::filesystem::remove(copy);
}

}  // namespace
