// The error exports: the recorded information with its text, buffer sizes,
// the thread's records for no session, code texts and the wrappers that
// return a description.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "allocationSweep.h"
#include "frontFixture.h"
#include "localeScope.h"

namespace fronttest {
namespace {

using ErrorExports = FrontTest;

constexpr ViStatus kSomeDriverError = static_cast<ViStatus>(0xBFFA4002);
// The message service's warning for a code it has no text for.
constexpr ViStatus kUnknownStatus = static_cast<ViStatus>(0x3FFF0085);

std::string getErrorText(ViSession vi, ViInt32 size, ViStatus* result, ViStatus* code = nullptr) {
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 2048, '#');
  ViStatus ignored = 0;
  *result = qxdmmPAL_GetError(vi, code != nullptr ? code : &ignored, size, size == 0 ? nullptr : buffer.data());
  return size == 0 ? std::string() : std::string(buffer.c_str());
}

TEST_F(ErrorExports, SizeZeroPeeksAndOtherSizesTake) {
  Ivi_SetErrorInfo(0, VI_FALSE, kSomeDriverError, 0, "the elaboration");
  ViStatus needed = 0;
  ViStatus code = 0;
  getErrorText(0, 0, &needed, &code);
  ASSERT_GT(needed, 1);
  EXPECT_EQ(code, kSomeDriverError);
  ViStatus again = 0;
  getErrorText(0, 0, &again);
  EXPECT_EQ(again, needed);

  // Short: the cut text and the size still needed; the information is taken.
  ViStatus result = 0;
  std::string cut = getErrorText(0, 10, &result, &code);
  EXPECT_EQ(result, needed);
  EXPECT_EQ(cut.size(), 9u);
  EXPECT_EQ(code, kSomeDriverError);
  getErrorText(0, 0, &result, &code);
  EXPECT_EQ(code, 0);

  // Exact: the whole text and 0.
  Ivi_SetErrorInfo(0, VI_FALSE, kSomeDriverError, 0, "the elaboration");
  std::string whole = getErrorText(0, needed, &result);
  EXPECT_EQ(result, VI_SUCCESS);
  EXPECT_EQ(whole.size(), static_cast<size_t>(needed - 1));
  EXPECT_EQ(whole.compare(0, cut.size(), cut), 0);
  EXPECT_NE(whole.find("the elaboration"), std::string::npos) << whole;

  // Negative: everything, whatever its length.
  Ivi_SetErrorInfo(0, VI_FALSE, kSomeDriverError, 0, "the elaboration");
  EXPECT_EQ(getErrorText(0, -1, &result), whole);
  EXPECT_EQ(result, VI_SUCCESS);
}

TEST_F(ErrorExports, LongTextsAreCutTo1023Characters) {
  std::string elaboration(5000, 'e');
  Ivi_SetErrorInfo(0, VI_FALSE, kSomeDriverError, 0, elaboration.c_str());
  ViStatus needed = 0;
  getErrorText(0, 0, &needed);
  EXPECT_EQ(needed, 1024);
  ViStatus result = 0;
  EXPECT_EQ(getErrorText(0, -1, &result).size(), 1023u);
  EXPECT_EQ(result, VI_SUCCESS);
}

TEST_F(ErrorExports, ANullBufferIsRefusedAndRecordsNothing) {
  Ivi_SetErrorInfo(0, VI_FALSE, kSomeDriverError, 7, "kept");
  ViStatus code = 0;
  EXPECT_EQ(qxdmmPAL_GetError(0, &code, 16, nullptr), kNullPointer);
  tErrorInfo info = takeError(0);
  EXPECT_EQ(info.primary, kSomeDriverError);
  EXPECT_EQ(info.secondary, 7);
  EXPECT_EQ(info.elaboration, "kept");
}

TEST_F(ErrorExports, RecordsWithoutASessionBelongToTheirThread) {
  Ivi_SetErrorInfo(0, VI_FALSE, kSomeDriverError, 0, "main thread");
  ViStatus otherCode = 1;
  std::thread other([&] {
    ViStatus result = 0;
    getErrorText(0, 0, &result, &otherCode);
  });
  other.join();
  EXPECT_EQ(otherCode, 0);
  EXPECT_EQ(takeError(0).primary, kSomeDriverError);
}

TEST_F(ErrorExports, ASessionsErrorIsTakenFromTheSession) {
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Read(vi, -2, &reading), kInvalidValue);
  ViStatus result = 0;
  ViStatus code = 0;
  std::string text = getErrorText(vi, -1, &result, &code);
  EXPECT_EQ(code, kInvalidValue);
  EXPECT_NE(text.find("Maximum Time"), std::string::npos) << text;
  getErrorText(vi, 0, &result, &code);
  EXPECT_EQ(code, 0);

  ViInt32 errorCode = 5;
  char message[256] = "x";
  EXPECT_EQ(qxdmmPAL_error_query(vi, &errorCode, message), VI_SUCCESS);
  EXPECT_EQ(errorCode, 0);
  ViStatus primary = 0;
  ViStatus secondary = 0;
  EXPECT_EQ(qxdmmPAL_GetErrorInfo(vi, nullptr, &secondary, message), kNullPointer);
  EXPECT_EQ(qxdmmPAL_GetErrorInfo(vi, &primary, &secondary, message), VI_SUCCESS);
  EXPECT_EQ(primary, kNullPointer);
  EXPECT_EQ(qxdmmPAL_ClearErrorInfo(vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

TEST_F(ErrorExports, CodeTextsComeFromTheCatalogueOrTheDriver) {
  char text[256] = "";
  EXPECT_EQ(qxdmmPAL_error_message(0, static_cast<ViStatus>(0xBFFA0000), text), VI_SUCCESS);
  EXPECT_STREQ(text, "An internal software error occurred.");
  EXPECT_EQ(qxdmmPAL_GetErrorMessage(0, kSomeDriverError, sizeof text, text), VI_SUCCESS);
  EXPECT_NE(std::string(text).find("no supported product"), std::string::npos) << text;
  // An IVI code nobody knows: without a session no driver knows more.
  const ViStatus unknown = static_cast<ViStatus>(0xBFFA7FF0);
  EXPECT_EQ(qxdmmPAL_GetErrorMessage(0, unknown, sizeof text, text), kUnknownStatus);
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(qxdmmPAL_GetErrorMessage(vi, unknown, sizeof text, text), VI_SUCCESS);
  EXPECT_EQ(std::string(text), "Fake text of " + std::to_string(unknown));
  EXPECT_EQ(_fake20.calls(6), 1u);
  // A null buffer with a size names the buffer at its position.
  EXPECT_EQ(qxdmmPAL_GetErrorMessage(vi, kSomeDriverError, 10, nullptr), kNullPointer);
  EXPECT_EQ(takeError(vi).secondary, Ivi_ParamPositionError(4));
  // A negative size is a bad size, with a buffer or without.
  for (ViChar* buffer : {text, static_cast<ViChar*>(nullptr)}) {
    EXPECT_EQ(qxdmmPAL_GetErrorMessage(vi, kSomeDriverError, -1, buffer), kInvalidValue);
    const tErrorInfo info = takeError(vi);
    EXPECT_EQ(info.primary, kInvalidValue);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(3));
    EXPECT_EQ(info.elaboration, "Buffer Size");
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

TEST_F(ErrorExports, ACodeWithoutATextOfItsOwnIsDescribedWithoutFailing) {
  // Outside the IVI ranges, and no library of the system returns it.
  const ViStatus unknown = 1;
  char text[256] = "";
  EXPECT_EQ(qxdmmPAL_error_message(0, unknown, text), VI_SUCCESS);
  EXPECT_NE(text[0], '\0');
  text[0] = '\0';
  EXPECT_EQ(qxdmmPAL_GetErrorMessage(0, unknown, sizeof text, text), kUnknownStatus);
  EXPECT_NE(text[0], '\0');
  // With a session the family driver has its say.
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(qxdmmPAL_GetErrorMessage(vi, unknown, sizeof text, text), VI_SUCCESS);
  EXPECT_EQ(std::string(text), "Fake text of 1");
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// A recorded code no catalogue has a text for, as primary or secondary
// error, is said to have none, with its number, never in the translator's
// words for a text it did not find.
TEST_F(ErrorExports, ARecordedCodeWithoutAnyTextIsSaidToHaveNone) {
  const ViStatus unknown = static_cast<ViStatus>(0xBFFA7FF0);
  for (ViStatus secondary : {ViStatus{0}, unknown}) {
    SCOPED_TRACE(secondary);
    Ivi_SetErrorInfo(0, VI_FALSE, secondary == 0 ? unknown : kInvalidValue, secondary, "the elaboration");
    ViStatus result = 0;
    const std::string text = getErrorText(0, -1, &result);
    EXPECT_EQ(text.find("Error description not found"), std::string::npos) << text;
    EXPECT_NE(text.find("No text is known for status code 0xBFFA7FF0."), std::string::npos) << text;
    EXPECT_NE(text.find("the elaboration"), std::string::npos) << text;
  }
}

TEST_F(ErrorExports, EveryErrorTheFrontEndReturnsHasAText) {
  const ViStatus codes[] = {kDriverLoadFailed, kNullPointer,     kInvalidValue,   kNotSupported,
                            kBadOption,        kInvalidSession,  kMaxTimeExceeded, kDeviceNotFound,
                            kUnknownModel,     kInternalError,   kReserved,        kWrongMode,
                            static_cast<ViStatus>(0xBFFA4001),   static_cast<ViStatus>(0xBFFA0056)};
  for (ViStatus code : codes) {
    char text[256] = "";
    EXPECT_EQ(qxdmmPAL_GetErrorMessage(0, code, sizeof text, text), VI_SUCCESS) << std::hex << code;
    EXPECT_NE(text[0], '\0') << std::hex << code;
  }
}

// A program that never sets its locale runs in "C", which cannot encode the
// French texts: the code texts still arrive, as the UTF-8 bytes that
// qxdmmPAL_GetError gives, and a UTF-8 locale gets the same bytes.
class FrenchCodeTexts : public FrontTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    // An open writes the process's language: English again for later tests.
    ViSession english = openSimulated("Language:en");
    EXPECT_EQ(qxdmmPAL_close(english), VI_SUCCESS);
    FrontTest::TearDown();
  }
};

TEST_P(FrenchCodeTexts, ArriveInEveryLocale) {
  qxtest::tLocaleScope locale(GetParam());
  ASSERT_TRUE(locale.active()) << GetParam();
  const std::string french =
      "Une valeur n'est pas valide : elle sort de la plage autoris\xc3\xa9"
      "e ou ne correspond \xc3\xa0 aucune des valeurs autoris\xc3\xa9"
      "es.";
  ViSession vi = openSimulated("Model:V31A;Language:fr");
  ASSERT_NE(vi, 0u);
  // With the session its language, without one the process's, which the
  // open set.
  for (ViSession session : {vi, ViSession{0}}) {
    char text[512];
    std::memset(text, 0, sizeof text);
    EXPECT_EQ(qxdmmPAL_error_message(session, kInvalidValue, text), VI_SUCCESS) << session;
    EXPECT_EQ(std::string(text), french) << session;
    std::memset(text, 0, sizeof text);
    EXPECT_EQ(qxdmmPAL_GetErrorMessage(session, kInvalidValue, sizeof text, text), VI_SUCCESS) << session;
    EXPECT_EQ(std::string(text), french) << session;
    EXPECT_EQ(qxdmmPAL_GetErrorMessage(session, kInvalidValue, 0, nullptr), static_cast<ViStatus>(french.size() + 1))
        << session;
  }
  Ivi_SetErrorInfo(vi, VI_FALSE, kInvalidValue, 0, nullptr);
  ViStatus result = 1;
  EXPECT_NE(getErrorText(vi, -1, &result).find(french), std::string::npos);
  EXPECT_EQ(result, VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Locales, FrenchCodeTexts, ::testing::Values("C", "C.UTF-8"));

// A code text is given, or the call fails: never success and no text.
// A text that memory ran short for fails with the driver's code, recorded
// with the runtime's memory code as the secondary error, which says why.
TEST_F(ErrorExports, ACodeTextThatCannotBeMadeIsAFailure) {
  constexpr ViStatus kMemoryFull = -52000;
  constexpr ViStatus kStringMemoryFull = -50352;
  // The message directory and the texts are read once, before the sweep.
  char first[256] = "";
  ASSERT_EQ(qxdmmPAL_GetErrorMessage(0, kInvalidValue, sizeof first, first), VI_SUCCESS);
  qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        char text[256] = "";
        fail.arm();
        ViStatus status = qxdmmPAL_GetErrorMessage(0, kInvalidValue, sizeof text, text);
        fail.disarm();
        if (status >= 0) {
          EXPECT_NE(text[0], '\0') << fail.nth();
        } else {
          const tErrorInfo recorded = takeError(0);
          EXPECT_EQ(recorded.primary, status) << fail.nth();
          EXPECT_TRUE(recorded.secondary == kMemoryFull || recorded.secondary == kStringMemoryFull)
              << fail.nth() << ": " << recorded.secondary;
        }
        return status;
      },
      {kInternalError});
  EXPECT_GT(sweep.failedRuns, 0u);
}

TEST_F(ErrorExports, TheWrappersDescribeAFailure) {
  char description[1024] = "";
  ViSession vi = 9;
  EXPECT_EQ(JW_qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V99Z", &vi,
                                        sizeof description, description),
            kUnknownModel);
  EXPECT_EQ(vi, 0u);
  // The description took the thread's error information.
  EXPECT_EQ(takeError(0).primary, 0);
  description[0] = '\0';
  EXPECT_EQ(JW_qxdmmPAL_InitExtCal("Dev1", "pw", &vi, sizeof description, description), kNotSupported);
  EXPECT_EQ(takeError(0).primary, 0);
  ASSERT_EQ(JW_qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1", &vi, sizeof description,
                                        description),
            VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_CloseExtCal(vi, 0), kNotSupported);
  EXPECT_EQ(JW_qxdmmPAL_close(vi, sizeof description, description), VI_SUCCESS);
}

// The wrappers of the closes answer with their own failure, recorded on the
// session or not recorded at all, never with success or with an older error
// of the thread; the description takes the error information.
TEST_F(ErrorExports, TheCloseWrappersAnswerWithTheirOwnFailure) {
  char formatted[2][64];
  auto recordOlderError = [&] {
    EXPECT_EQ(qxdmmPAL_FormatMeas(1, 10.0, 5.5, 1.0, nullptr, formatted[0], formatted[1]), kNullPointer);
  };
  char description[1024] = "";
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  recordOlderError();
  EXPECT_EQ(JW_qxdmmPAL_CloseExtCal(vi, 0, sizeof description, description), kNotSupported);
  EXPECT_EQ(takeError(0).primary, 0);
  EXPECT_EQ(takeError(vi).primary, 0);

  // A close after the driver side is gone fails; its wrapper says so.
  ViSession other = openSimulated("Model:V31A");
  ASSERT_NE(other, 0u);
  ASSERT_EQ(qxdmmPAL_IviClose(other), VI_SUCCESS);
  const ViStatus closeResult = qxdmmPAL_close(other);
  ASSERT_LT(closeResult, 0);
  ASSERT_NE(closeResult, kNullPointer);
  ASSERT_EQ(qxdmmPAL_IviClose(vi), VI_SUCCESS);
  recordOlderError();
  EXPECT_EQ(JW_qxdmmPAL_close(vi, sizeof description, description), closeResult);
  EXPECT_EQ(takeError(0).primary, 0);
  EXPECT_EQ(qxivi_testLiveSessionCount(), _sessionsBefore);
}

// The host's wrappers and their description: a description that holds the
// whole text takes it; a shorter one gets what fits and the thread keeps the
// whole text, as it does for size 0, so that qxdmmPAL_GetError still gives
// it; a negative size or a null description is refused at its position
// before the wrapper does anything.
struct tWrapper {
  const char* name;
  std::function<ViStatus(ViInt32 size, ViChar* description)> call;
  ViStatus failure;
  ViInt32 sizePosition;
};

TEST_F(ErrorExports, AWrapperKeepsTheWholeTextWhereItsDescriptionIsShort) {
  constexpr ViSession kNoSession = 0x7fff1234;
  const tWrapper wrappers[] = {
      {"JW_qxdmmPAL_init",
       [](ViInt32 n, ViChar* d) {
         ViSession vi = 5;
         return JW_qxdmmPAL_init("NoSuchDevice", VI_FALSE, VI_FALSE, &vi, n, d);
       },
       kDeviceNotFound, 5},
      {"JW_qxdmmPAL_InitWithOptions",
       [](ViInt32 n, ViChar* d) {
         ViSession vi = 5;
         return JW_qxdmmPAL_InitWithOptions("NoSuchDevice", VI_FALSE, VI_FALSE, "", &vi, n, d);
       },
       kDeviceNotFound, 6},
      {"JW_qxdmmPAL_close", [](ViInt32 n, ViChar* d) { return JW_qxdmmPAL_close(kNoSession, n, d); }, kInvalidSession,
       2},
      {"JW_qxdmmPAL_InitExtCal",
       [](ViInt32 n, ViChar* d) {
         ViSession vi = 5;
         return JW_qxdmmPAL_InitExtCal("Dev1", "password", &vi, n, d);
       },
       kNotSupported, 4},
      {"JW_qxdmmPAL_CloseExtCal", [](ViInt32 n, ViChar* d) { return JW_qxdmmPAL_CloseExtCal(0, 0, n, d); },
       kNotSupported, 3},
  };
  for (const tWrapper& w : wrappers) {
    SCOPED_TRACE(w.name);
    std::string whole(4096, '#');
    ASSERT_EQ(w.call(static_cast<ViInt32>(whole.size()), whole.data()), w.failure);
    whole.resize(std::strlen(whole.c_str()));
    ASSERT_GT(whole.size(), 10u);
    EXPECT_EQ(takeError(0).primary, 0);
    for (ViInt32 size : {0, 1, 10}) {
      SCOPED_TRACE(size);
      std::string description(16, '#');
      EXPECT_EQ(w.call(size, description.data()), w.failure);
      EXPECT_EQ(std::string(description.c_str()), size == 0 ? std::string(16, '#') : whole.substr(0, size - 1));
      ViStatus code = 0;
      ViStatus result = 0;
      EXPECT_EQ(getErrorText(0, -1, &result, &code), whole);
      EXPECT_EQ(code, w.failure);
    }
    for (ViInt32 size : {-1, INT_MIN}) {
      SCOPED_TRACE(size);
      std::string description(16, '#');
      EXPECT_EQ(w.call(size, description.data()), kInvalidValue);
      EXPECT_EQ(description, std::string(16, '#'));
      const tErrorInfo info = takeError(0);
      EXPECT_EQ(info.primary, kInvalidValue);
      EXPECT_EQ(info.secondary, Ivi_ParamPositionError(w.sizePosition));
      EXPECT_EQ(info.elaboration, "Description Size");
    }
    EXPECT_EQ(w.call(10, nullptr), kNullPointer);
    const tErrorInfo info = takeError(0);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(w.sizePosition + 1));
    EXPECT_EQ(info.elaboration, "Null address for Description");
  }
  // A refused description leaves the session open: the close has not run.
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  char description[64] = "";
  EXPECT_EQ(JW_qxdmmPAL_close(vi, -1, description), kInvalidValue);
  EXPECT_EQ(JW_qxdmmPAL_close(vi, sizeof description, description), VI_SUCCESS);
}

}  // namespace
}  // namespace fronttest
