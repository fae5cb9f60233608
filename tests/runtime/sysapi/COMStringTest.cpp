/*
 * Exercises the system configuration API's counted wide strings and their conversion to narrow
 * text and to integers. Input blocks are built by hand with malloc and go back through
 * sysApiStringFree, either from the holder's destructor or by a direct call. The two converters
 * report through a status, so the tests look at the output, the code and, for conversion faults,
 * the recorded detail together. Narrow conversion depends on the process-wide locale, which the
 * tests that need a particular one set first and the fixture resets afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "allocationSweep.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/sysApiString.h"

namespace {

// A string as the system configuration API hands it out.
tSysApiString makeSysApiString(const wchar_t* text) {
  uint32_t count = static_cast<uint32_t>(std::wcslen(text));
  // The count comes first, then the characters and their terminator, and the handle points past
  // the count. With a 4-byte wchar_t, L"abcd" takes 4 + 5 * 4 = 24 bytes, stores 4 and yields the
  // address of byte 4.
  auto* block = static_cast<char*>(std::malloc(sizeof count + (count + 1) * sizeof(wchar_t)));
  std::memcpy(block, &count, sizeof count);
  std::memcpy(block + sizeof count, text, (count + 1) * sizeof(wchar_t));
  return reinterpret_cast<tSysApiString>(block + sizeof count);
}

struct tSysApiStringHolder {
  explicit tSysApiStringHolder(const wchar_t* text) : handle(makeSysApiString(text)) {}
  ~tSysApiStringHolder() { sysApiStringFree(handle); }
  tSysApiString handle;
};

class COMString : public ::testing::Test {
 protected:
  // setlocale acts on the whole process, so a locale left behind would change later tests.
  // TearDown also runs when an ASSERT has ended the test early.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// The detail is compared as a whole string, so key order and spacing count, and so does the line
// number: the 41 and 77 passed by the callers must equal the lines the converters report.
std::string expectedFault(uint32_t line, const char* usage) {
  return std::string(R"({"error_constant":"qxapalerr_softwareFaultAPALInternalUseOnly","file":"COMString","line":)") +
         std::to_string(line) +
         R"(,"component":"qxdmmPAL","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,)"
         R"("ordered_data":[{"type":"elaboration","usage":")" +
         usage + R"("}]}})";
}

TEST_F(COMString, HandlesKnowTheirLengthAndFreeTheirBlock) {
  // A null handle counts as an empty string: its length is 0 and freeing it does nothing.
  tSysApiString handle = nullptr;
  EXPECT_EQ(sysApiStringLength(handle), 0u);
  sysApiStringFree(handle);
  EXPECT_EQ(sysApiStringOutPtr(handle), &handle);

  *sysApiStringOutPtr(handle) = makeSysApiString(L"abcd");
  EXPECT_EQ(sysApiStringLength(handle), 4u);
  // The block starts at the count; freeing the characters' address would fail
  // under the sanitizers.
  sysApiStringFree(handle);
  // Freeing also resets the caller's variable.
  EXPECT_EQ(handle, nullptr);

  handle = makeSysApiString(L"x");
  tSysApiString copy = handle;
  // Clear forgets the handle without freeing the block; the copy still owns it, and the free below
  // would otherwise be a second one.
  sysApiStringClear(handle);
  EXPECT_EQ(handle, nullptr);
  sysApiStringFree(copy);
}

TEST_F(COMString, ConvertsWholeMultibyteTexts) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  // The third narrow text is split before its last letter because a hex escape takes in every hex
  // digit that follows, and e is one.
  const struct {
    const wchar_t* wide;
    const char* narrow;
  } cases[] = {
      {L"", ""},
      {L"Dev1", "Dev1"},
      {L"Gr\u00fc\u00dfe",
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
      {L"\u20ac\u20ac\u20ac", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"},
      {L"\U0001F600 ok", "\xf0\x9f\x98\x80 ok"},
  };
  for (const auto& c : cases) {
    tSysApiStringHolder text(c.wide);
    qxerr::Status status;
    // The old text must be replaced, not appended to, even when the input is empty.
    qxhtl::String out("old", status);
    comStringToNarrow(text.handle, out, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(out.c_str(), c.narrow);
  }
  qxerr::Status status;
  qxhtl::String out("old", status);
  comStringToNarrow(nullptr, out, status);
  EXPECT_STREQ(out.c_str(), "");
}

TEST_F(COMString, AnUnrepresentableCharacterFailsAndKeepsTheOutput) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  // The first three characters could be converted, so finding "old" afterwards shows that no
  // partial "caf" reaches the output.
  tSysApiStringHolder text(L"caf\u00e9");
  qxerr::Status status;
  qxhtl::String out("old", status);
  comStringToNarrow(text.handle, out, status);
  EXPECT_EQ(status.code, qxrt::kSoftwareFault);
  EXPECT_EQ(std::string(status.detail), expectedFault(41, "String conversion failed"));
  EXPECT_STREQ(out.c_str(), "old");
}

TEST_F(COMString, ReadsHexadecimalIntegers) {
  // The prefix is optional, leading blanks are skipped and reading stops at the first character
  // that is no hex digit, so "  ff rest" gives 255. A failing text leaves the 7 that value started
  // with.
  const struct {
    const wchar_t* text;
    int32_t code;
    uint32_t value;
  } cases[] = {
      {L"1a2B", 0, 0x1A2B},           {L"0x10", 0, 16}, {L"  ff rest", 0, 0xFF}, {L"xyz", qxrt::kSoftwareFault, 7},
      {L"", qxrt::kSoftwareFault, 7},
  };
  for (const auto& c : cases) {
    tSysApiStringHolder text(c.text);
    qxerr::Status status;
    uint32_t value = 7;
    comStringToInteger(text.handle, value, status);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(value, c.value);
    if (c.code != 0) {
      EXPECT_EQ(std::string(status.detail), expectedFault(77, "Integer not found in string!"));
    }
  }
}

TEST_F(COMString, AHeldErrorLeavesBothOutputs) {
  tSysApiStringHolder text(L"1f");
  qxerr::Status status;
  qxhtl::String out("old", status);
  uint32_t value = 7;
  // With an error already held, both converters must return without work; otherwise value would
  // become 31.
  status.mergeCode(qxrt::kOsFault);
  comStringToNarrow(text.handle, out, status);
  comStringToInteger(text.handle, value, status);
  EXPECT_STREQ(out.c_str(), "old");
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(status.code, qxrt::kOsFault);
}

TEST_F(COMString, MemoryFullKeepsTheOutputs) {
  tSysApiStringHolder text(L"0xbeef");
  qxtest::sweepAllocationFailures(
      [&text](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::String out("old", status);
        uint32_t value = 7;
        fail.arm();
        comStringToNarrow(text.handle, out, status);
        comStringToInteger(text.handle, value, status);
        fail.disarm();
        if (status.code == 0) {
          EXPECT_STREQ(out.c_str(), "0xbeef");
          EXPECT_EQ(value, 0xBEEFu);
        } else {
          // Whichever conversion failed, value is untouched: a failure in the first is held in
          // status and makes the second do nothing.
          EXPECT_EQ(value, 7u);
        }
        return status.code;
      },
      // The conversion's own buffer reports its refusal as a software fault.
      {qxrt::kMemoryFull, qxrt::kSoftwareFault});
}

}  // namespace
