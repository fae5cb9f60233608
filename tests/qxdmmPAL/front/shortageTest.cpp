// What ran short, said by a failed open: the shortage a library load tells
// (the loader's message, the platform loader's memory code), the words a
// failed open's error gets for the shortage the thread noted, and a noted
// shortage that a later call does not take for its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "driverCommon/qxdmmCodes.h"
#include "frontFixture.h"
#include "noDescriptorFree.h"
#include "qxivi/engine.h"
#include "qxpalu/library.h"
#include "qxrt/codes.h"
#include "qxrt/shortage.h"
#include "setupElaboration.h"

namespace fronttest {
namespace {

using qxrt::tShortage;

// The advice a caller hands in for the case that no shortage is told. Only the row with the
// missing library expects it back unchanged.
constexpr char kOtherwise[] = "put the directory that holds it on LD_LIBRARY_PATH";
constexpr char kDescriptorRemedy[] =
    "close the descriptors the process no longer needs, or raise its limit of open files (RLIMIT_NOFILE, ulimit -n)";
constexpr char kMemoryRemedy[] =
    "close sessions and programs that are not needed, or raise the process's memory limit (RLIMIT_AS, ulimit -v), "
    "and try again";

// The reason comes from strerror, as in a real loader message, so the rows hold whatever wording
// the C library gives each errno. With ENOENT the result ends in ": " and the text for a missing
// file.
std::string withReason(const char* message, int error) { return std::string(message) + ": " + std::strerror(error); }

struct tLoadRow {
  const char* name;
  std::string loaderMessage;
  int32_t loadStatus;
  const char* remedy;  // what to do about the library
  // What the call must leave noted on the thread; kNone means that the failure counts as no
  // shortage.
  tShortage noted;
};

// Each row pairs a loader message with a load status. Descriptor rows differ only in EMFILE
// against ENFILE, and so in whose limit the remedy names. One memory row has neither an errno text
// nor the usual status: there the status is kLibMemoryFull. The last row has the same message form
// as the first, but its ENOENT is no shortage.
TEST(LibraryLoadRemedy, ALibraryThatRanShortIsNotCalledMissing) {
  const tLoadRow rows[] = {
      {.name = "no free descriptor in the process",
       .loaderMessage = withReason("libqxdmm.so: cannot open shared object file", EMFILE),
       .loadStatus = kLibLoadFailed,
       .remedy = kDescriptorRemedy,
       .noted = tShortage::kProcessDescriptors},
      {.name = "no free descriptor in the system",
       .loaderMessage = withReason("libqxdmm.so: cannot open shared object file", ENFILE),
       .loadStatus = kLibLoadFailed,
       .remedy = "close files that programs no longer need, or raise the system's limit of open files (fs.file-max)",
       .noted = tShortage::kSystemDescriptors},
      {.name = "no memory for the loader",
       .loaderMessage = withReason("libqxdmm20.so: cannot create shared object descriptor", ENOMEM),
       .loadStatus = kLibLoadFailed,
       .remedy = kMemoryRemedy,
       .noted = tShortage::kMemory},
      {.name = "no address space for a segment",
       .loaderMessage = "libqxdmm20.so: failed to map segment from shared object",
       .loadStatus = kLibLoadFailed,
       .remedy = kMemoryRemedy,
       .noted = tShortage::kMemory},
      {.name = "no memory for the platform loader's records",
       .loaderMessage = "no memory for the library object",
       .loadStatus = kLibMemoryFull,
       .remedy = kMemoryRemedy,
       .noted = tShortage::kMemory},
      {.name = "a library it needs is missing",
       .loaderMessage = withReason("libneeded.so: cannot open shared object file", ENOENT),
       .loadStatus = kLibLoadFailed,
       .remedy = kOtherwise,
       .noted = tShortage::kNone},
  };
  for (const tLoadRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this the last row would still find the kMemory noted by the row before it, where it
    // expects kNone.
    qxrt::clearShortageNote();
    // Declared outside the call so that it outlives the comparison, whether or not the returned
    // text lies in it.
    char buffer[256];
    EXPECT_STREQ(qxdmmPAL::loadRemedy(row.loaderMessage.c_str(), row.loadStatus, kOtherwise, buffer), row.remedy);
    EXPECT_EQ(qxrt::notedShortage(), row.noted);
  }
  qxrt::clearShortageNote();
}

// One error as it stands before nameShortage runs, the shortage noted by then, and what must be
// left of the error afterwards.
struct tNamedRow {
  const char* name;
  tShortage noted;
  ViStatus primary;
  ViStatus secondary;
  const char* elaboration;
  // For descriptor rows this is only a part to be found in the text, unless it equals the remedy
  // itself; for the others it is the whole text.
  std::string expected;         // the thread's elaboration afterwards
  ViStatus expectedSecondary;   // the secondary code afterwards
  bool noDescriptorFree = false;  // the process's limit of open files reached while it runs
};

TEST(FailedOpenShortage, TheErrorSaysWhatRanShortFirstWithWhatToDo) {
  // Just the beginning of the reason. It is compared as a prefix, so the words after "all" are
  // left open.
  const std::string descriptors = "Reason: this process has no free file descriptor: all";
  const std::string memory =
      std::string("Reason: not enough memory was available to this process\nWhat to do: ") + kMemoryRemedy;
  // The third and the last row start with the same secondary code. With descriptors noted it is
  // reset to 0, and with nothing noted it stays, as does the elaboration. A memory code in the
  // secondary is kept too, because it says the same as the reason.
  const tNamedRow rows[] = {
      {.name = "descriptors noted, a text without them",
       .noted = tShortage::kProcessDescriptors,
       .primary = qxdmm::kIviError,
       .secondary = 0,
       .elaboration = "Family driver library: libqxdmm20.so",
       .expected = "\nWhat to do: " + std::string(kDescriptorRemedy) + "\n\nFamily driver library: libqxdmm20.so",
       .expectedSecondary = 0},
      {.name = "descriptors noted, a text that says them already",
       .noted = tShortage::kProcessDescriptors,
       .primary = qxdmm::kIviError,
       .secondary = 0,
       .elaboration = kDescriptorRemedy,
       .expected = kDescriptorRemedy,
       .expectedSecondary = 0},
      {.name = "descriptors noted, a secondary code that would come first and says something else",
       .noted = tShortage::kProcessDescriptors,
       .primary = static_cast<ViStatus>(0xBFFA4006),
       .secondary = qxrt::kInvalidParameter,
       .elaboration = kDescriptorRemedy,
       .expected = kDescriptorRemedy,
       .expectedSecondary = 0},
      {.name = "nothing noted, a memory code",
       .noted = tShortage::kNone,
       .primary = static_cast<ViStatus>(0xBFFA4006),
       .secondary = qxrt::kMemoryFull,
       .elaboration = "",
       .expected = memory,
       .expectedSecondary = qxrt::kMemoryFull},
      {.name = "nothing noted, no descriptor free when the call ends",
       .noted = tShortage::kNone,
       .primary = static_cast<ViStatus>(0xBFFA0004),
       .secondary = 0,
       .elaboration = "Could not retrieve error description.",
       .expected = "\nWhat to do: " + std::string(kDescriptorRemedy) + "\n\nCould not retrieve error description.",
       .expectedSecondary = 0,
       .noDescriptorFree = true},
      {.name = "nothing noted, another failure",
       .noted = tShortage::kNone,
       .primary = qxdmm::kDriverLoadFailed,
       .secondary = qxrt::kInvalidParameter,
       .elaboration = "Family driver library: libqxdmm20.so",
       .expected = "Family driver library: libqxdmm20.so",
       .expectedSecondary = qxrt::kInvalidParameter},
  };
  for (const tNamedRow& row : rows) {
    SCOPED_TRACE(row.name);
    Ivi_ClearErrorInfo(0);
    // Session 0 stands for the thread's own error, and VI_TRUE overwrites what is there. An empty
    // elaboration is passed as null, so that row starts without a text.
    Ivi_SetErrorInfo(0, VI_TRUE, row.primary, row.secondary, row.elaboration[0] != '\0' ? row.elaboration : nullptr);
    qxrt::clearShortageNote();
    // Noted last, right before the call under test. The clear above it makes a kNone row start
    // from nothing, whatever noting kNone does.
    qxrt::noteShortage(row.noted);
    {
      // Its scope ends right after nameShortage, so descriptors are short only during that call
      // and the checks below run under the normal limit.
      std::optional<qxtest::tNoDescriptorFree> full;
      if (row.noDescriptorFree) {
        // If the limit could not be lowered, the row would prove nothing, so the test stops here.
        ASSERT_TRUE(full.emplace().lowered());
      }
      qxdmmPAL::nameShortage();
    }
    char elaboration[1024] = "";
    Ivi_GetAttributeViString(0, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, sizeof elaboration, elaboration);
    const std::string text = elaboration;
    // The descriptor words are due for a noted shortage of the process and also when nothing was
    // noted but no descriptor is free at the time of the call.
    const bool descriptorsNamed = row.noted == tShortage::kProcessDescriptors || row.noDescriptorFree;
    // A text that already holds the remedy must stay exactly as it was, so those rows go to the
    // full comparison, which would show a remedy added twice.
    if (descriptorsNamed && row.expected != kDescriptorRemedy) {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // text begins with the reason.
      EXPECT_EQ(text.rfind(descriptors, 0), 0u) << text;
      EXPECT_NE(text.find(row.expected), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, row.expected);
    }
    ViStatus primary = 0;
    ViStatus secondary = 0;
    Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary);
    Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary);
    // The primary code is never replaced: what ran short goes only into the elaboration and, at
    // times, the secondary code.
    EXPECT_EQ(primary, row.primary);
    EXPECT_EQ(secondary, row.expectedSecondary);
  }
  Ivi_ClearErrorInfo(0);
  qxrt::clearShortageNote();
}

using FramedShortage = FrontTest;

// A shortage the thread noted before a call is not the call's: an export
// that refuses a bad value says nothing of it.
TEST_F(FramedShortage, AShortageNotedBeforeTheCallIsNotNamedByItsRefusal) {
  const ViSession vi = openSimulated();
  ASSERT_NE(vi, 0u);
  for (const tShortage noted : {tShortage::kMemory, tShortage::kProcessDescriptors, tShortage::kSystemDescriptors}) {
    qxrt::tShortageWords words;
    // The words are fetched from the library itself, so the search below looks for exactly the
    // text that naming this shortage would use.
    qxrt::describeShortage(noted, words);
    SCOPED_TRACE(words.reason);
    qxrt::noteShortage(noted);
    ViReal64 reading = 0;
    // The value -5 makes the export refuse the call; the shortage noted just above must play no
    // part in the answer.
    EXPECT_EQ(qxdmmPAL_Read(vi, -5, &reading), kInvalidValue);
    ViStatus code = 0;
    char text[2048] = "";
    EXPECT_EQ(qxdmmPAL_GetError(vi, &code, sizeof text, text), VI_SUCCESS);
    EXPECT_EQ(code, kInvalidValue);
    // An empty reason or remedy would make strstr return the text itself and fail, so these checks
    // also need both words to be filled.
    EXPECT_EQ(std::strstr(text, words.reason), nullptr) << text;
    EXPECT_EQ(std::strstr(text, words.remedy), nullptr) << text;
    // Keeps the note from reaching the next round or the close below.
    qxrt::clearShortageNote();
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace fronttest
