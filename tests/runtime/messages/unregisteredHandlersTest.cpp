// This program carries the runtime without the error handlers.
#include <gtest/gtest.h>

#include "qxorb/codes.h"
#include "qxorb/tClass.h"

namespace {

// forName still returns an object for an unknown name, so absence shows in hasImplementation() and
// the status. The status starts at 0 for each name, so an earlier failure cannot carry over.
TEST(ErrorHandlers, TheRuntimeAloneRegistersNone) {
  for (const char* name : {"nQXSECM100::iErrorHandler", "nQXSECM100::tNullErrorHandler",
                           "nQXSECM100::tGenericErrorHandler", "nQXSECM100::tErrorNotRegisteredHandler"}) {
    int32_t status = 0;
    EXPECT_FALSE(nQXORB100::tClass::forName(name, status).hasImplementation()) << name;
    EXPECT_EQ(status, nQXORB100::kClassNotFound);
  }
}

}  // namespace
