/*
 * Exercises loading a shared library, looking up a symbol in it and closing it, with results
 * reported through a status. A failure has to leave an error code and a JSON detail that includes
 * the loader's own message, and must take that message out of dlerror. The load and lookup are
 * skipped when the status already holds an error, while a warning gives way to a new failure.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "qxdynlib/dynload.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "runtimeCopy.h"

namespace {

TEST(Dynload, LoadsAndBindsAndCloses) {
  qxerr::Status status;
  void* library = qxdynlib_load("libc.so.6", RTLD_NOW, status);
  ASSERT_NE(library, nullptr);
  void* address = qxdynlib_symbol(library, "strlen", status);
  EXPECT_NE(address, nullptr);
  EXPECT_EQ(dynlibClose(library), 0);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.detail, nullptr);
}

TEST(Dynload, FailedLoadDescribesItselfAndClearsTheLoaderError) {
  qxerr::Status status;
  EXPECT_EQ(qxdynlib_load("libqxnosuchlibrary.so.7", RTLD_NOW, status), nullptr);
  EXPECT_EQ(status.code, qxrt::kInvalidParameter);
  // The whole detail is compared, including the file and line members and the wording of the
  // system loader, so a change to either shows up here.
  EXPECT_STREQ(status.detail,
               R"({"error_constant":"qxapalerr_invalidParameter","file":"includes/qxdynlib/dynload","line":38,)"
               R"("component":")" QX_TEST_COMPONENT R"(",)"
               R"("qxdynlib_debug":{"debug":"failed to qxdynlib_load library","path":"libqxnosuchlibrary.so.7"},)"
               R"("internal_error":{"api":"dlerror","string":"libqxnosuchlibrary.so.7: cannot open shared object )"
               R"(file: No such file or directory"}})");
  // dlerror returns a pending message once and then clears it. Null here shows that the failed
  // load has already fetched it, so it cannot be mistaken for the error of a later call.
  EXPECT_EQ(dlerror(), nullptr);
}

TEST(Dynload, FailedSymbolDescribesItselfAndClearsTheLoaderError) {
  qxerr::Status status;
  void* library = qxdynlib_load("libc.so.6", RTLD_NOW, status);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(qxdynlib_symbol(library, "qxNoSuchSymbol", status), nullptr);
  // The library is closed before the detail is read, so the detail must not depend on the library
  // staying loaded.
  dynlibClose(library);
  EXPECT_EQ(status.code, qxrt::kInvalidParameter);
  std::string detail = status.detail;
  const std::string head =
      R"({"error_constant":"qxapalerr_invalidParameter","file":"includes/qxdynlib/dynload","line":58,)"
      R"("component":")" QX_TEST_COMPONENT R"(",)"
      R"("qxdynlib_debug":{"debug":"failed to get symbol","qxdynlib_symbol":"qxNoSuchSymbol"},)"
      R"("internal_error":{"api":"dlerror","string":")";
  // Only the start and end are compared, because the loader puts the path of the library in
  // between and that differs between systems.
  EXPECT_EQ(detail.substr(0, head.size()), head);
  EXPECT_NE(detail.find("undefined symbol: qxNoSuchSymbol\"}}"), std::string::npos) << detail;
  EXPECT_EQ(dlerror(), nullptr);
}

TEST(Dynload, AHeldErrorSkipsTheLoaderAndIsKept) {
  qxerr::Status status;
  status.mergeCode(qxrt::kOsFault);
  EXPECT_EQ(qxdynlib_load("libc.so.6", RTLD_NOW, status), nullptr);
  // strlen can be found through RTLD_DEFAULT, so a null result can only come from the held error.
  EXPECT_EQ(qxdynlib_symbol(RTLD_DEFAULT, "strlen", status), nullptr);
  EXPECT_EQ(status.code, qxrt::kOsFault);
  EXPECT_STREQ(status.detail, nullptr);
}

TEST(Dynload, AWarningGivesWayToTheFailure) {
  qxerr::Status status;
  // A positive code is a warning. Unlike the held error in the test above, it does not stop the
  // load and is replaced by the failure's code.
  status.mergeCode(88800);
  EXPECT_EQ(qxdynlib_load("libqxnosuchlibrary.so.7", RTLD_NOW, status), nullptr);
  EXPECT_EQ(status.code, qxrt::kInvalidParameter);
  // rfind with position 0 tests for a prefix only.
  EXPECT_EQ(std::string(status.detail).rfind(R"({"error_constant":"qxapalerr_invalidParameter")", 0), 0u);
}

TEST(Dynload, ClosingNothingFails) { EXPECT_NE(dynlibClose(nullptr), 0); }

}  // namespace
