/*
 * Turns a finished self-test into the result code and message its caller receives; the status
 * decides first, then the test's own code.
 */
#include "driverCommon/selfTestReport.h"

#include <cstring>

#include "driverCommon/qxdmmValues.h"
#include "qxmsg/messageLookup.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

void copyMessage(ViChar* target, const char* text) noexcept {
  std::strncpy(target, text, kSelfTestMessageSize - 1);
  // strncpy writes no terminator when the text has 255 characters or more.
  target[kSelfTestMessageSize - 1] = '\0';
}

}  // namespace

void reportSelfTest(ViSession vi, int16_t code, const char* collected, ViInt16* result, ViChar* message,
                    const qxrt::tUnitStatus& setCode, nQXMDBG100::tStatus2& status) noexcept {
  *result = code;
  if (status.isFatal()) {
    // With an error but code 0, the result would read as a pass, so it becomes -1 and the message
    // stays untouched.
    if (code != 0) {
      copyMessage(message, collected);
    } else {
      *result = -1;
    }
    return;
  }
  qxstd::string text;
  setCode(status, getLocalizedMessage(vi, kMessageSelfTestPassed, text), kLineSelfTestPassed);
  if (status.isNotFatal()) copyMessage(message, text.c_str());
}

}  // namespace nQXDMM220
