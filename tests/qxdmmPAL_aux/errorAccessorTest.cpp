// The error accessor over the engine stand-in, with message texts from a
// scripted translator wrapper, and the load-time accessor with the
// library's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "atat/translateException/Exception.h"
#include "auxTestSupport.h"
#include "mwivi/erroraccessor/ErrorAccessor.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "qxivi/engine.h"
#include "shareTree.h"

namespace {

// Both values have the top bit set, so they are negative as ViStatus and count as errors; the
// casts only reinterpret the unsigned literals.
constexpr ViStatus kPrimary = static_cast<ViStatus>(0xBFFA4011u);
constexpr ViStatus kSecondary = static_cast<ViStatus>(0xBFFA000Cu);
// The whole record is compared, including the line number, so moving the throwing statement in
// ErrorAccessor means changing this text too. The constant's expression is the code the tests
// expect: 0x80000000 + 0x3FFA0000 + 0x58 = 0xBFFA0058.
constexpr char kNullParameterDetail[] =
    R"x({"error_constant":"(((-2147483647L-1) + 0x3FFA0000L) + 0x58)",)x"
    R"("file":"includes/mwivi/erroraccessor/ErrorAccessor","line":71,"component":"qxdmmPAL_aux",)"
    R"("translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,)"
    R"("ordered_data":[{"type":"comment","comment":"Null parameter received."}]}})";

// Texts "message <code in hex>"; code 0x3FFA0001 cannot be translated, and
// a status of code 0 gives no text, as with the library's translation.
class tCodeMxl : public mwivi::MxlWrapper {
 public:
  // The first status is the one to describe and is only read. A failure of the translation itself
  // goes into own, which lets the accessor tell "no text" from "could not translate".
  void translate(const qxerr::Status& status, int32_t, uint32_t flags, qxhtl::String& text,
                 qxerr::Status& own) override {
    seenFlags = flags;
    if (status.code == 0) return;
    if (status.code == 0x3FFA0001) {
      // The text is left as it came in; the negative code in own is the only sign of the failure.
      own.mergeCode(-52006);
      return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "message %08X", static_cast<uint32_t>(status.code));
    text.assign(buffer, own);
  }
  // Holds the flags of the latest call only. They are stored before the early returns, so a call
  // that gives no text updates them as well.
  uint32_t seenFlags = 0;
};

// Uses the same format as tCodeMxl::translate, so the two have to change together: kPrimary gives
// "message BFFA4011".
std::string messageOf(ViStatus code) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "message %08X", static_cast<uint32_t>(code));
  return buffer;
}

class ErrorAccessor : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running without a session. These tests need an
  // engine that really keeps and clears a session's error record, not one that only logs calls.
  void SetUp() override { ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS); }
  void TearDown() override { EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS); }

  // Reads the attribute because that leaves the record in place, so a test can look at it between
  // two steps. The start value of -1 keeps an attribute that was not written from passing as 0,
  // which means no error.
  ViStatus recordedPrimary() {
    ViInt32 primary = -1;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_PRIMARY_ERROR, 0, &primary), VI_SUCCESS);
    return primary;
  }

  ViSession vi = 0;
  tCodeMxl mxl;
  // Holds the address of mxl, which is therefore declared before it: members are built in order
  // and destroyed in reverse.
  mwivi::ErrorAccessor accessor{&mxl};
};

TEST_F(ErrorAccessor, ASizeQueryKeepsTheRecordAndABufferedReadClearsIt) {
  mwivi::IviWrapper wrapper(vi);
  int32_t primary = 0;
  // With nothing recorded the needed size is 0, not 1 for a lone terminator.
  EXPECT_EQ(accessor.getErrorInfoText(0, wrapper, false, &primary, 0, nullptr, 0), 0);
  EXPECT_EQ(primary, 0);

  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, kPrimary, kSecondary, "the elaboration"), VI_SUCCESS);
  const std::string text = messageOf(kPrimary) + "\n\n" + messageOf(kSecondary) + "\n\nthe elaboration";
  // The parts are 16 + 2 + 16 + 2 + 15 = 51 characters, so the query answers 52 with the
  // terminator.
  EXPECT_EQ(accessor.getErrorInfoText(0, wrapper, false, &primary, 0, nullptr, 0x40000000),
            static_cast<int32_t>(text.size() + 1));
  EXPECT_EQ(primary, kPrimary);
  // The caller's 0x40000000 is passed on, with the lowest bit added by the accessor.
  EXPECT_EQ(mxl.seenFlags, 0x40000001u);
  EXPECT_EQ(recordedPrimary(), kPrimary);

  char buffer[200];
  primary = 0;
  EXPECT_EQ(accessor.getErrorInfoText(0, wrapper, false, &primary, sizeof buffer, buffer, 0), 0);
  EXPECT_EQ(buffer, text);
  EXPECT_EQ(primary, kPrimary);
  // Reading into a buffer consumes the record, unlike the size query above, so a caller can ask
  // for the size first and then fetch the same text.
  EXPECT_EQ(recordedPrimary(), 0);

  // A short buffer gets the text cut; nothing recorded gives an empty text.
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, kPrimary, 0, nullptr), VI_SUCCESS);
  char shortBuffer[8];
  // Eight bytes hold "message" and the terminator. A cut text still returns 0 and still consumes
  // the record, which is why the next read finds nothing.
  EXPECT_EQ(accessor.getErrorInfoText(0, wrapper, false, &primary, sizeof shortBuffer, shortBuffer, 0), 0);
  EXPECT_STREQ(shortBuffer, "message");
  // The filler proves that the empty text is really written and not left over from before.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(accessor.getErrorInfoText(0, wrapper, false, &primary, sizeof buffer, buffer, 0), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(primary, 0);
}

TEST_F(ErrorAccessor, ParameterPositionCodesAreLeftOutWhenAsked) {
  mwivi::IviWrapper wrapper(vi);
  const ViStatus position3 = static_cast<ViStatus>(0xBFFC0003u);
  for (bool hide : {true, false}) {
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_TRUE, kPrimary, position3, nullptr), VI_SUCCESS);
    char buffer[200];
    int32_t primary = 0;
    EXPECT_EQ(accessor.getErrorInfoText(0, wrapper, hide, &primary, sizeof buffer, buffer, 0), 0);
    // When the position is hidden its separator goes as well, so the text ends right after the
    // primary message.
    EXPECT_EQ(buffer, hide ? messageOf(kPrimary) : messageOf(kPrimary) + "\n\n" + messageOf(position3));
  }
}

// A code without a text is said to have none, with its number, as the
// plug-in says it, never in a translator's words for a text it did not find.
TEST_F(ErrorAccessor, AnUntranslatableCodeIsSaidToHaveNone) {
  mwivi::IviWrapper wrapper(vi);
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, 0x3FFA0001, 0, "details"), VI_SUCCESS);
  char buffer[200];
  int32_t primary = 0;
  // The failed translation costs only its own part: the elaboration still follows after the usual
  // blank line.
  accessor.getErrorInfoText(0, wrapper, true, &primary, sizeof buffer, buffer, 0);
  EXPECT_STREQ(buffer, "No text is known for status code 0x3FFA0001.\n\ndetails");
}

TEST_F(ErrorAccessor, MissingBuffersAndNegativeSizesAreRefusedAndNothingIsWritten) {
  mwivi::IviWrapper wrapper(vi);
  char buffer[16] = "untouched";
  int32_t primary = 0;
  const struct {
    const char* what;
    // The lambdas capture the locals by reference, so all cases work on the same buffer and
    // primary, and one check after each call covers any write.
    std::function<void()> call;
    int32_t code;
  } cases[] = {
      {"message without buffer", [&] { accessor.getErrorMessage(0, kPrimary, nullptr, 0); },
       static_cast<int32_t>(0xBFFA0058u)},
      {"text without buffer", [&] { accessor.getErrorInfoText(0, wrapper, true, &primary, 10, nullptr, 0); },
       static_cast<int32_t>(0xBFFA0058u)},
      {"text without primary", [&] { accessor.getErrorInfoText(0, wrapper, true, nullptr, 10, buffer, 0); },
       static_cast<int32_t>(0xBFFA0058u)},
      {"a negative size", [&] { accessor.getErrorInfoText(0, wrapper, true, &primary, -1, buffer, 0); },
       static_cast<int32_t>(0xBFFA0010u)},
  };
  // Recorded before the cases so that the last check can show that no refused call consumed it.
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, kPrimary, 0, "kept"), VI_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "nothing thrown";
    } catch (const qxerr::Exception& failure) {
      EXPECT_EQ(failure.status.code, c.code);
      if (c.code == static_cast<int32_t>(0xBFFA0058u)) {
        // All three missing pointers give the identical detail, line number included. For the
        // negative size only the error constant is checked.
        EXPECT_STREQ(failure.what(), kNullParameterDetail);
      } else {
        EXPECT_NE(std::string(failure.what()).find(R"("error_constant":"ivierrors::ERR_INVALID_VALUE")"),
                  std::string::npos);
      }
    }
    EXPECT_STREQ(buffer, "untouched");
  }
  EXPECT_EQ(recordedPrimary(), kPrimary);
}

TEST_F(ErrorAccessor, MessagesFillAtMost256Bytes) {
  // Returns 300 characters whatever the code, more than a message may fill.
  class tLongMxl : public mwivi::MxlWrapper {
   public:
    void translate(const qxerr::Status&, int32_t, uint32_t, qxhtl::String& text, qxerr::Status& own) override {
      text.assign(std::string(300, 'm').c_str(), own);
    }
  } longMxl;
  mwivi::ErrorAccessor longAccessor(&longMxl);
  char buffer[300];
  std::memset(buffer, '#', sizeof buffer);
  longAccessor.getErrorMessage(0, kPrimary, buffer, 0);
  // 255 characters and the terminator make 256 bytes, so index 256 is the first one that must keep
  // its filler. getErrorMessage is given no size, so a caller has to offer at least 256 bytes.
  EXPECT_EQ(std::string(buffer), std::string(255, 'm'));
  EXPECT_EQ(buffer[256], '#');

  accessor.getErrorMessage(0, 0x3FFA0001, buffer, 0);
  EXPECT_STREQ(buffer, "No text is known for status code 0x3FFA0001.");
  accessor.getErrorMessage(0, 0, buffer, 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ErrorAccessor, PendingTextOfSessionZeroOnlyForTheExpectedCode) {
  mwivi::IviWrapperFactory factory;
  char buffer[200];
  for (bool expected : {true, false}) {
    ASSERT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, kPrimary, 0, "pending"), VI_SUCCESS);
    std::memset(buffer, '#', sizeof buffer);
    // Another code than the pending one writes an empty text over the filler. That differs from
    // the ignored calls further down, which leave the buffer as it was.
    accessor.getPendingErrorText(0, factory, expected ? kPrimary : kSecondary, sizeof buffer, buffer, 0);
    EXPECT_EQ(std::string(buffer), expected ? messageOf(kPrimary) + "\n\npending" : "");
  }
  // Expected code 0, or a buffer missing for a size: nothing happens.
  ASSERT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, kPrimary, 0, "still pending"), VI_SUCCESS);
  std::strcpy(buffer, "untouched");
  accessor.getPendingErrorText(0, factory, 0, sizeof buffer, buffer, 0);
  accessor.getPendingErrorText(0, factory, kPrimary, 10, nullptr, 0);
  EXPECT_STREQ(buffer, "untouched");
  ViStatus primary = 0;
  // Asks the engine itself, passing null for the parts not wanted, to show that neither ignored
  // call took the pending error.
  ASSERT_EQ(Ivi_GetErrorInfo(0, &primary, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(primary, kPrimary);
}

// The accessor built at load, with the library's translation: the code's
// static description from the explanation files (through the bare code, as
// the translator manager is not on this program's search path).
TEST(LoadTimeErrorAccessor, DescribesACodeFromTheExplanationFiles) {
  qxtest::tShareTree tree;
  // The key in the file is kPrimary written as text. The file has to exist before the message is
  // asked for, and tree must outlive the call.
  tree.write("errors/English/codes.err", qxtest::tShareTree::explanation("0xBFFA4011", "The device is busy."));
  char buffer[256];
  mwivi::errorAccessor().getErrorMessage(0, kPrimary, buffer, 0);
  EXPECT_STREQ(buffer, "The device is busy.");
}

}  // namespace
