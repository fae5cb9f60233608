// This program carries the error handlers without their registration unit.
#include <gtest/gtest.h>

#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxsecm/errorHandlers.h"

namespace {

TEST(ErrorHandlers, AProgramWithoutTheRegistrationUnitRegistersNone) {
  int32_t status = 0;
  EXPECT_FALSE(nQXORB100::tClass::forName("nQXSECM100::tNullErrorHandler", status).hasImplementation());
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
  int32_t clean = 0;
  EXPECT_FALSE(nQXSECM100::tNullErrorHandler::staticGetClass(clean).hasImplementation());
  nQXSECM100::tNullErrorHandler handler;
  EXPECT_FALSE(handler.getClass(clean).hasImplementation());
  EXPECT_EQ(clean, 0);
}

}  // namespace
