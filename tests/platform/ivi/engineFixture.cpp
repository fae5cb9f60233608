/*
 * Gives each engine test a fresh session and an emptied recorder, plus shared attribute setup and
 * checked reads. The recorder is shared between tests, so it is cleared before and after each one.
 * The read helpers report a failed call themselves and still return a value, so the test carries
 * on.
 */
#include "engineFixture.h"

namespace ivitest {

void EngineTest::SetUp() {
  recorder.clear();
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
  ASSERT_NE(vi, 0u);
}

void EngineTest::TearDown() {
  // Disposal must succeed, so a test built on this fixture must not dispose vi itself.
  EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
  recorder.clear();
}

void EngineTest::addRecordedAttributes(ViInt32 flags) {
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kInt, "INT", 1, flags, nullptr, recordWriteInt32, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(vi, kInt, recordCheckInt32), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttrCoerceCallbackViInt32(vi, kInt, recordCoerceInt32), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal, "REAL", 1.5, flags, recordReadReal64, recordWriteReal64, nullptr, 0),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViString(vi, kText, "TEXT", "start", flags, nullptr, recordWriteString), VI_SUCCESS);
}

ViInt32 EngineTest::getInt(ViAttr id, ViConstString channel) {
  ViInt32 value = -999;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, channel, id, 0, &value), VI_SUCCESS);
  return value;
}

ViReal64 EngineTest::getReal(ViAttr id, ViConstString channel) {
  ViReal64 value = -999;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, channel, id, 0, &value), VI_SUCCESS);
  return value;
}

std::string EngineTest::getText(ViAttr id, ViConstString channel) {
  // A text longer than 511 characters would return its needed size instead of success and fail the
  // check.
  ViChar buffer[512] = "";
  EXPECT_EQ(Ivi_GetAttributeViString(vi, channel, id, 0, sizeof buffer, buffer), VI_SUCCESS);
  return buffer;
}

}  // namespace ivitest
