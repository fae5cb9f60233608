// Error information, the size protocol, messages, value helpers, the
// session lock, and the small queues and stores of a session.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engineFixture.h"

namespace ivitest {
namespace {

// ---- Error records ---------------------------------------------------------

struct OverwriteCase {
  // Status recorded before the case starts; 0 means that the record is left empty.
  ViStatus held;
  ViBoolean overwrite;
  ViStatus incoming;
  // Primary status expected afterwards, while the elaboration below tells which of the two calls
  // supplied the surviving text.
  ViStatus after;
  const char* elaboration;
};

// The top bit makes this value negative as a signed status, which marks an error; the warnings
// below lack that bit and are positive.
const ViStatus kError = static_cast<ViStatus>(0xBFFA4000);
const ViStatus kOtherError = static_cast<ViStatus>(0xBFFA4001);
const ViStatus kWarning = 0x3FFA4000;
const ViStatus kOtherWarning = 0x3FFA4001;

// Without overwrite, an error replaces a warning or an empty record, and a warning fills only an
// empty one. With overwrite the incoming status wins, even a warning over an error or success over
// a warning.
const OverwriteCase kOverwriteCases[] = {
    {0, VI_FALSE, kError, kError, "incoming"},
    {0, VI_FALSE, kWarning, kWarning, "incoming"},
    {kWarning, VI_FALSE, kError, kError, "incoming"},
    {kWarning, VI_FALSE, kOtherWarning, kWarning, "held"},
    {kError, VI_FALSE, kOtherError, kError, "held"},
    {kError, VI_FALSE, kWarning, kError, "held"},
    {kError, VI_TRUE, kOtherError, kOtherError, "incoming"},
    {kError, VI_TRUE, kWarning, kWarning, "incoming"},
    {kWarning, VI_TRUE, 0, 0, "incoming"},
};

TEST_F(EngineTest, ErrorInfoOverwriteRules) {
  for (const OverwriteCase& c : kOverwriteCases) {
    SCOPED_TRACE(std::to_string(c.held) + " then " + std::to_string(c.incoming));
    // Each case runs on the real session and on session 0, because both records must follow the
    // same rules.
    for (ViSession session : {vi, ViSession{0}}) {
      // The record of session 0 outlives a single test, so whatever an earlier one left there has
      // to go first.
      ASSERT_EQ(Ivi_ClearErrorInfo(session), VI_SUCCESS);
      if (c.held != 0) {
        ASSERT_EQ(Ivi_SetErrorInfo(session, VI_FALSE, c.held, 1, "held"), VI_SUCCESS);
      }
      EXPECT_EQ(Ivi_SetErrorInfo(session, c.overwrite, c.incoming, 2, "incoming"), VI_SUCCESS);
      // No case expects 1, so an output that the call fails to write is noticed.
      ViStatus primary = 1;
      ViStatus secondary = 1;
      ViChar elaboration[256];
      EXPECT_EQ(Ivi_GetErrorInfo(session, &primary, &secondary, elaboration), VI_SUCCESS);
      EXPECT_EQ(primary, c.after);
      EXPECT_STREQ(elaboration, c.elaboration);
    }
  }
}

// Two ways to read one record: the attributes leave it in place, so the primary error can be read
// twice, while Ivi_GetErrorInfo empties it.
TEST_F(EngineTest, GetErrorInfoTakesAndClearsWhileAttributesOnlyRead) {
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, kError, kOtherError, "why"), VI_SUCCESS);
  EXPECT_EQ(getInt(IVI_ATTR_PRIMARY_ERROR), kError);
  EXPECT_EQ(getInt(IVI_ATTR_SECONDARY_ERROR), kOtherError);
  EXPECT_EQ(getText(IVI_ATTR_ERROR_ELABORATION), "why");
  EXPECT_EQ(getInt(IVI_ATTR_PRIMARY_ERROR), kError);  // still there
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", IVI_ATTR_PRIMARY_ERROR, 0, 0), IVI_ERROR_ATTR_NOT_WRITABLE);
  // The record is taken even though nothing is delivered, as the two empty reads after it show.
  EXPECT_EQ(Ivi_GetErrorInfo(vi, nullptr, nullptr, nullptr), VI_SUCCESS);  // null outputs are accepted
  EXPECT_EQ(getInt(IVI_ATTR_PRIMARY_ERROR), 0);
  EXPECT_EQ(getText(IVI_ATTR_ERROR_ELABORATION), "");
}

TEST_F(EngineTest, LongElaborationsAreKeptWholeAndEveryReadIsBounded) {
  // With its NUL this text needs 5001 bytes, the size that the attribute reads below must report.
  const std::string text(5000, 'e');
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, kError, 0, text.c_str()), VI_SUCCESS);
  // The attribute gives the whole text through the size protocol.
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, 0, nullptr), 5001);
  std::string whole(5001, '\0');
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, 5001, whole.data()), VI_SUCCESS);
  // The string object holds 5001 characters including the NUL that the engine wrote, so it is
  // compared through c_str() to leave that one out.
  EXPECT_EQ(whole.c_str(), text);
  // A 1024-byte reader gets 1023 characters.
  ViChar reader[1024 + 8];
  // Eight bytes beyond the size passed in keep a known pattern, so writing past the 1024 allowed
  // bytes shows up at index 1024.
  std::fill(std::begin(reader), std::end(reader), 'x');
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, 1024, reader), 5001);
  EXPECT_EQ(std::string(reader).size(), 1023u);
  EXPECT_EQ(reader[1024], 'x');
  // Ivi_GetErrorInfo writes at most 255 characters and a NUL.
  ViChar guarded[256 + 8];
  std::fill(std::begin(guarded), std::end(guarded), 'x');
  EXPECT_EQ(Ivi_GetErrorInfo(vi, nullptr, nullptr, guarded), VI_SUCCESS);
  EXPECT_EQ(std::string(guarded), std::string(255, 'e'));
  // Index 256 is the first byte behind the 255 characters and their NUL.
  EXPECT_EQ(guarded[256], 'x');

  // The same holds for the record of session 0.
  ASSERT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, kError, 0, text.c_str()), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViString(0, "", IVI_ATTR_ERROR_ELABORATION, 0, 0, nullptr), 5001);
  std::fill(std::begin(guarded), std::end(guarded), 'x');
  // The attribute read above left the record in place; this call takes it, so nothing remains on
  // this thread for later tests.
  EXPECT_EQ(Ivi_GetErrorInfo(0, nullptr, nullptr, guarded), VI_SUCCESS);
  EXPECT_EQ(std::string(guarded).size(), 255u);
}

TEST(IviErrorRecords, SessionZeroKeepsOneRecordPerThread) {
  // The main thread's record may still hold something from an earlier test, and without overwrite
  // an old error would block the new one.
  ASSERT_EQ(Ivi_ClearErrorInfo(0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, kError, 0, "main thread"), VI_SUCCESS);
  ViStatus seen = 1;
  std::string seenText = "?";
  std::thread other([&] {
    ViChar text[256];
    ViInt32 primary = 1;
    // A new thread must start with an empty record although the main thread already holds an
    // error.
    EXPECT_EQ(Ivi_GetAttributeViInt32(0, "", IVI_ATTR_PRIMARY_ERROR, 0, &primary), VI_SUCCESS);
    EXPECT_EQ(primary, 0);
    EXPECT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, kOtherError, 0, "other thread"), VI_SUCCESS);
    EXPECT_EQ(Ivi_GetErrorInfo(0, &seen, nullptr, text), VI_SUCCESS);
    seenText = text;
  });
  // Joining first makes the other thread's writes to seen and seenText visible here.
  other.join();
  EXPECT_EQ(seen, kOtherError);
  EXPECT_EQ(seenText, "other thread");
  ViInt32 primary = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(0, "", IVI_ATTR_PRIMARY_ERROR, 0, &primary), VI_SUCCESS);
  // The main thread still has its own error, although the other thread has set and taken one on
  // session 0 as well.
  EXPECT_EQ(primary, kError);
  ViReal64 real = 0;
  // Session 0 answers only for its error record. Asking with the wrong type, or for an attribute
  // outside that record, is treated as an invalid handle.
  EXPECT_EQ(Ivi_GetAttributeViReal64(0, "", IVI_ATTR_PRIMARY_ERROR, 0, &real), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_GetAttributeViInt32(0, "", IVI_ATTR_CACHE, 0, &primary), IVI_ERROR_INVALID_SESSION_HANDLE);
  ASSERT_EQ(Ivi_ClearErrorInfo(0), VI_SUCCESS);
}

// ---- The size protocol -------------------------------------------------------

struct SizedSource {
  const char* name;
  bool queue;  // a queue drops its record once it went out whole
  // Called only for queues, so the other sources leave it null.
  std::function<void(ViSession)> refill;
  std::function<ViStatus(ViSession, ViInt32, ViChar*)> read;
  // The full text expected from read; the needed size and the truncated text are both derived from
  // it.
  std::string text;
};

// One table of buffer sizes runs against five functions that return text, to show that they share
// a single protocol. Two of them read from queues, which adds the rule about when a record is
// dropped.
TEST_F(EngineTest, SizeProtocolHoldsForEverySizeReturningFunction) {
  ASSERT_EQ(Ivi_AddAttributeViString(vi, kText, "NAME_OF_TEN", "stored text", 0, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kInt, "INT", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttrCoerceCallbackViInt32(vi, kInt, recordCoerceInt32), VI_SUCCESS);
  // Adding 1 turns the refill value 4 into 5, which gives the expected record its wording "from 4
  // to 5".
  recorder.scripts[kInt].coerceTo = [](double v) { return v + 1; };
  // Recording has to be switched on before the refills, as the coercion source reads what they
  // leave in the queue.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, 0, VI_TRUE), VI_SUCCESS);
  ViChar message[256];
  // The localized source asks for language 3 but is expected to answer with this English text.
  ASSERT_EQ(Ivi_GetErrorMessage(IVI_ERROR_INVALID_VALUE, message), VI_SUCCESS);

  const SizedSource sources[] = {
      {"attribute value", false, nullptr,
       [](ViSession s, ViInt32 n, ViChar* b) { return Ivi_GetAttributeViString(s, "", kText, 0, n, b); },
       "stored text"},
      {"attribute name", false, nullptr,
       [](ViSession s, ViInt32 n, ViChar* b) { return Ivi_GetAttributeName(s, kText, n, b); }, "NAME_OF_TEN"},
      {"coercion record", true, [](ViSession s) { Ivi_SetAttributeViInt32(s, "", kInt, 1, 4); },
       [](ViSession s, ViInt32 n, ViChar* b) { return Ivi_GetNextCoercionString(s, n, b); },
       "Attribute INT (1200001) was coerced from 4 to 5."},
      {"interchange warning", true, [](ViSession s) { Ivi_LogInterchangeWarning2(s, "ch1", "odd"); },
       [](ViSession s, ViInt32 n, ViChar* b) { return Ivi_GetNextInterchangeCheckString(s, n, b); }, "ch1: odd"},
      {"localized message", false, nullptr,
       [](ViSession, ViInt32 n, ViChar* b) { return Ivi_GetErrorMessageLocalized(IVI_ERROR_INVALID_VALUE, 3, n, b); },
       message},
  };

  for (const SizedSource& source : sources) {
    SCOPED_TRACE(source.name);
    // One more than the characters, for the NUL: "ch1: odd" has 8 characters and needs 9 bytes.
    const ViInt32 needed = static_cast<ViInt32>(source.text.size() + 1);
    struct Row {
      ViInt32 size;
      bool nullBuffer;
      ViStatus result;
      const char* written;  // null: the buffer stays untouched
      // True if the row delivers the complete text, the one case in which a queue gives up its
      // record.
      bool whole;
    };
    // What fits when the buffer is one byte short: 8 bytes for "ch1: odd" hold "ch1: od" and the
    // NUL.
    const std::string cut = source.text.substr(0, source.text.size() - 1);
    // Size 0 only asks for the length, even with a null buffer. A short buffer gets a terminated
    // beginning and the needed size as result. A size of -1 sets no limit, and a null buffer with
    // a nonzero size is an error.
    const Row rows[] = {
        {0, false, needed, nullptr, false},
        {1, false, needed, "", false},
        {needed - 1, false, needed, cut.c_str(), false},
        {needed, false, VI_SUCCESS, source.text.c_str(), true},
        {needed + 10, false, VI_SUCCESS, source.text.c_str(), true},
        {-1, false, VI_SUCCESS, source.text.c_str(), true},
        {5, true, IVI_ERROR_NULL_POINTER, nullptr, false},
        {0, true, needed, nullptr, false},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE("size " + std::to_string(row.size) + (row.nullBuffer ? " with a null buffer" : ""));
      // A needed size of 1 is just the NUL, so the queue is empty. Refilling only then keeps a
      // single record queued; a second one would spoil the check for an empty queue after a whole
      // read.
      if (source.queue && source.read(vi, 0, nullptr) == 1) source.refill(vi);
      // Sixteen spare bytes cover the row that passes needed + 10, and the filler reveals a write
      // to a buffer that should stay untouched.
      std::string buffer(static_cast<size_t>(needed) + 16, '#');
      EXPECT_EQ(source.read(vi, row.size, row.nullBuffer ? nullptr : buffer.data()), row.result);
      if (row.written == nullptr) {
        EXPECT_EQ(buffer, std::string(buffer.size(), '#'));
      } else {
        EXPECT_EQ(std::string(buffer.c_str()), row.written);
      }
      // Only a queue that delivered its whole text is now empty and answers 1. After a length
      // query, a truncated read or a null buffer, the record must still be there.
      EXPECT_EQ(source.read(vi, 0, nullptr), source.queue && row.whole ? 1 : needed);
    }
  }

  // Logical-name lists are empty, so every index is out of range.
  ViAddr list = nullptr;
  ViInt32 count = -1;
  ASSERT_EQ(Ivi_GetLogicalNamesList(&list, &count), VI_SUCCESS);
  EXPECT_EQ(count, 0);
  ViChar name[8] = "#######";
  // An index out of range fails, yet the name buffer is emptied so that no old text stays behind.
  EXPECT_EQ(Ivi_GetNthLogicalName(list, 1, sizeof name, name), IVI_ERROR_INVALID_VALUE);
  EXPECT_STREQ(name, "");
  // The order of the checks matters: a bad index also fails a pure length query, while a null
  // buffer with a nonzero size is reported ahead of the index.
  EXPECT_EQ(Ivi_GetNthLogicalName(list, 1, 0, nullptr), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetNthLogicalName(list, 1, 5, nullptr), IVI_ERROR_NULL_POINTER);
  EXPECT_EQ(Ivi_DisposeLogicalNamesList(list), VI_SUCCESS);
  // Even an empty list has a handle that must be disposed, and it counts as valid only until the
  // first disposal.
  EXPECT_EQ(Ivi_DisposeLogicalNamesList(list), IVI_ERROR_INVALID_VALUE);
}

// ---- Messages and helpers ------------------------------------------------------

TEST(IviMessages, KnownCodesHaveTextsAndUnknownOnesAnEmptyOne) {
  const ViStatus known[] = {VI_SUCCESS,
                            IVI_ERROR_BASE,
                            IVI_ERROR_INVALID_ATTRIBUTE,
                            IVI_ERROR_ATTR_NOT_WRITABLE,
                            IVI_ERROR_ATTR_NOT_READABLE,
                            IVI_ERROR_NULL_POINTER,
                            IVI_ERROR_INVALID_VALUE,
                            IVI_ERROR_FUNCTION_NOT_SUPPORTED,
                            IVI_ERROR_ATTRIBUTE_EXISTS,
                            IVI_ERROR_TYPES_DO_NOT_MATCH,
                            IVI_ERROR_LOCK_NOT_HELD,
                            IVI_ERROR_RANGE_TABLE_IN_USE,
                            IVI_ERROR_BAD_CHANNEL_NAME,
                            IVI_ERROR_BAD_OPTION_NAME,
                            IVI_ERROR_BAD_OPTION_VALUE,
                            IVI_ERROR_OUT_OF_MEMORY,
                            IVI_ERROR_INVALID_SESSION_HANDLE,
                            IVI_WARN_UNKNOWN_STATUS};
  std::set<std::string> texts;
  for (ViStatus code : known) {
    ViChar text[256] = "";
    ViChar localized[256] = "";
    // The list includes IVI_WARN_UNKNOWN_STATUS itself. Asking for its text returns success,
    // whereas an unknown code returns that warning as the result.
    EXPECT_EQ(Ivi_GetErrorMessage(code, text), VI_SUCCESS) << code;
    EXPECT_EQ(Ivi_GetErrorMessageLocalized(code, 1, sizeof localized, localized), VI_SUCCESS) << code;
    EXPECT_STREQ(text, localized);
    EXPECT_NE(text[0], '\0');
    texts.insert(text);
  }
  // Equal sizes mean that no two known codes share a text.
  EXPECT_EQ(texts.size(), std::size(known));

  for (ViStatus unknown : {static_cast<ViStatus>(0xBFFA4006), 12345, static_cast<ViStatus>(0xBFFA0001)}) {
    ViChar text[256] = "stale";
    EXPECT_EQ(Ivi_GetErrorMessage(unknown, text), IVI_WARN_UNKNOWN_STATUS);
    EXPECT_STREQ(text, "");
    // The call before emptied the buffer, so it needs old text again to show that the localized
    // variant clears it too.
    std::strcpy(text, "stale");
    EXPECT_EQ(Ivi_GetErrorMessageLocalized(unknown, 1, sizeof text, text), IVI_WARN_UNKNOWN_STATUS);
    EXPECT_STREQ(text, "");
    // For an unknown code the length query returns the warning and not the size 1 of an empty
    // text.
    EXPECT_EQ(Ivi_GetErrorMessageLocalized(unknown, 1, 0, nullptr), IVI_WARN_UNKNOWN_STATUS);
  }
  EXPECT_EQ(Ivi_GetErrorMessage(0, nullptr), IVI_ERROR_NULL_POINTER);
}

TEST(IviMessages, LocalizedTextsByLanguageWithEnglishForTheRest) {
  const struct {
    ViStatus code;
    // The expected texts show 2 as French, 3 as German and 4 as Japanese. Other numbers fall back
    // to English, and so does a listed language that lacks a text for the code, as in the last
    // row.
    ViInt32 language;
    const char* expected;  // null: the English text
  } cases[] = {
      {IVI_ERROR_NULL_POINTER, 2, "Pointeur nul passé pour un paramètre qui attend une adresse."},
      {IVI_ERROR_NULL_POINTER, 3, "Nullzeiger für einen Parameter übergeben, der eine Adresse erwartet."},
      {IVI_ERROR_INVALID_SESSION_HANDLE, 4, "無効なセッションハンドルです。"},
      {IVI_ERROR_NULL_POINTER, 1, nullptr},
      {IVI_ERROR_NULL_POINTER, 5, nullptr},
      {IVI_ERROR_NULL_POINTER, -1, nullptr},
      {IVI_ERROR_INVALID_VALUE, 2, nullptr},
  };
  for (const auto& c : cases) {
    ViChar english[256] = "";
    ASSERT_EQ(Ivi_GetErrorMessage(c.code, english), VI_SUCCESS);
    ViChar text[1024] = "";
    EXPECT_EQ(Ivi_GetErrorMessageLocalized(c.code, c.language, sizeof text, text), VI_SUCCESS);
    EXPECT_STREQ(text, c.expected != nullptr ? c.expected : english) << c.code << " in " << c.language;
  }
}

TEST(IviMessages, ParameterPositionsHaveNineDistinctCodes) {
  std::set<ViStatus> codes;
  for (ViInt32 position = 1; position <= 9; ++position) {
    ViStatus code = Ivi_ParamPositionError(position);
    EXPECT_LT(code, 0);
    ViChar text[256] = "";
    EXPECT_EQ(Ivi_GetErrorMessage(code, text), VI_SUCCESS);
    // The message must name the position, so the text for position 3 has to contain "3".
    EXPECT_NE(std::string(text).find(std::to_string(position)), std::string::npos);
    codes.insert(code);
    // The value 2 is neither VI_TRUE nor VI_FALSE, so the check fails and must return the code of
    // the position it was given.
    EXPECT_EQ(Ivi_CheckBooleanRange(2, position), code);
  }
  EXPECT_EQ(codes.size(), 9u);
  // Positions outside 1 to 9 have no code of their own and fall back to the general invalid-value
  // error.
  EXPECT_EQ(Ivi_ParamPositionError(0), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_ParamPositionError(10), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_CheckBooleanRange(VI_TRUE, 2), VI_SUCCESS);
  EXPECT_EQ(Ivi_CheckBooleanRange(VI_FALSE, 3), VI_SUCCESS);
}

TEST(IviValueHelpers, RealValueClasses) {
  struct ClassCase {
    double value;
    ViInt32 type;
  };
  // Everything finite counts as normal, including negative zero and the smallest denormal. A NaN
  // is recognised whatever its bits, so both the standard one and the library's own are tried.
  const ClassCase cases[] = {
      {0.0, IVI_VAL_TYPE_NORMAL},
      {-0.0, IVI_VAL_TYPE_NORMAL},
      {std::numeric_limits<double>::denorm_min(), IVI_VAL_TYPE_NORMAL},
      {-1e300, IVI_VAL_TYPE_NORMAL},
      {std::numeric_limits<double>::quiet_NaN(), IVI_VAL_TYPE_NAN},
      {*Ivi_GetPtrToSpecialViReal64Value(IVI_VAL_TYPE_NAN), IVI_VAL_TYPE_NAN},
      {HUGE_VAL, IVI_VAL_TYPE_PINF},
      {-HUGE_VAL, IVI_VAL_TYPE_NINF},
  };
  for (const ClassCase& c : cases) {
    ViInt32 type = -1;
    EXPECT_EQ(Ivi_GetViReal64Type(c.value, &type), VI_SUCCESS);
    EXPECT_EQ(type, c.type) << c.value;
  }
  // A NaN compares unequal even to itself, so its exact bit pattern is checked instead. Index 2
  // gives positive and 3 negative infinity, and the neighbours 0 and 4 give null.
  EXPECT_EQ(std::bit_cast<uint64_t>(*Ivi_GetPtrToSpecialViReal64Value(1)), 0xFFF8000000000001ull);
  EXPECT_EQ(*Ivi_GetPtrToSpecialViReal64Value(2), HUGE_VAL);
  EXPECT_EQ(*Ivi_GetPtrToSpecialViReal64Value(3), -HUGE_VAL);
  EXPECT_EQ(Ivi_GetPtrToSpecialViReal64Value(0), nullptr);
  EXPECT_EQ(Ivi_GetPtrToSpecialViReal64Value(4), nullptr);
  EXPECT_EQ(Ivi_GetViReal64Type(1.0, nullptr), IVI_ERROR_NULL_POINTER);

  ViBoolean coerced = 9;
  // 300 is nonzero but not VI_TRUE, so the result must be normalised to VI_TRUE and not passed
  // through.
  EXPECT_EQ(Ivi_CoerceBoolean(300, &coerced), VI_SUCCESS);
  EXPECT_EQ(coerced, VI_TRUE);
  EXPECT_EQ(Ivi_CheckNumericRange(5, 0, 10, kError), VI_SUCCESS);
  EXPECT_EQ(Ivi_CheckNumericRange(10.5, 0, 10, kError), kError);
  // A NaN compares false with both bounds, so a plain "below minimum or above maximum" test would
  // accept it; the caller's error code is required here.
  EXPECT_EQ(Ivi_CheckNumericRange(std::nan(""), 0, 10, kError), kError);
}

TEST(IviValueHelpers, StringTablesEndAtTheRowWithoutText) {
  // The first row has the value 0 and a text, so 0 cannot mark the end; only a null text does. The
  // value -10003 appears twice to show which row wins.
  const IviStringValueEntry table[] = {
      {0, "No error."}, {-10003, "invalidValueError"}, {-10003, "second"}, {0, nullptr}};
  ViConstString text = "stale";
  ViInt32 value = 1;
  EXPECT_EQ(Ivi_GetStringFromTable(table, 0, &text), VI_SUCCESS);
  EXPECT_STREQ(text, "No error.");
  EXPECT_EQ(Ivi_GetStringFromTable(table, -10003, &text), VI_SUCCESS);
  // A lookup by value returns the first match, so "second" can be reached only by searching for
  // its text.
  EXPECT_STREQ(text, "invalidValueError");
  EXPECT_EQ(Ivi_GetStringFromTable(table, 7, &text), IVI_ERROR_INVALID_VALUE);
  // A failed lookup sets the output to null, so the caller does not keep a text from an earlier
  // call.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(Ivi_GetValueFromTable(table, "second", &value), VI_SUCCESS);
  EXPECT_EQ(value, -10003);
  EXPECT_EQ(Ivi_GetValueFromTable(table, "none", &value), IVI_ERROR_INVALID_VALUE);
}

// ---- The session lock -------------------------------------------------------

// Number of holds the calling thread has: unlock until the lock refuses.
int holdsOf(ViSession vi) {
  // Counting gives up the holds: afterwards the calling thread no longer has the lock.
  int holds = 0;
  while (Ivi_UnlockSession(vi, nullptr) == VI_SUCCESS) ++holds;
  return holds;
}

TEST_F(EngineTest, CallerHasLockFlagDecidesWhatLockAndUnlockDo) {
  struct LockCase {
    bool lock;  // false: unlock
    // Yields either no flag at all or the address of the test's flag. Lambdas without captures
    // convert to this pointer type.
    ViBoolean* (*flag)(ViBoolean&);
    ViBoolean flagBefore;
    ViBoolean flagAfter;
    int holdsAfter;  // starting from one hold
  };
  auto none = [](ViBoolean&) -> ViBoolean* { return nullptr; };
  auto given = [](ViBoolean& f) -> ViBoolean* { return &f; };
  // A null flag makes the call unconditional. With a flag, locking acts only if it is false and
  // unlocking only if it is true, and the flag is updated to match. So locking with a true flag
  // leaves the single hold at 1, while a false flag raises it to 2.
  const LockCase cases[] = {
      {true, none, VI_FALSE, VI_FALSE, 2},  {true, given, VI_FALSE, VI_TRUE, 2},  {true, given, VI_TRUE, VI_TRUE, 1},
      {false, none, VI_FALSE, VI_FALSE, 0}, {false, given, VI_TRUE, VI_FALSE, 0}, {false, given, VI_FALSE, VI_FALSE, 1},
  };
  for (const LockCase& c : cases) {
    // The single hold from which the expected counts start; holdsOf at the end of the case drops
    // what is left of it.
    ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
    ViBoolean flag = c.flagBefore;
    ViStatus status = c.lock ? Ivi_LockSession(vi, c.flag(flag)) : Ivi_UnlockSession(vi, c.flag(flag));
    EXPECT_EQ(status, VI_SUCCESS);
    EXPECT_EQ(flag, c.flagAfter);
    EXPECT_EQ(holdsOf(vi), c.holdsAfter);
  }
  // The class variants are the same functions.
  ViBoolean flag = VI_FALSE;
  EXPECT_EQ(Ivi_LockSession_Class(vi, &flag), VI_SUCCESS);
  EXPECT_EQ(Ivi_UnlockSession_Class(vi, &flag), VI_SUCCESS);
  EXPECT_EQ(flag, VI_FALSE);
  // The class variants took one hold and gave it back, so nothing remains to unlock.
  EXPECT_EQ(Ivi_UnlockSession(vi, nullptr), IVI_ERROR_LOCK_NOT_HELD);
}

TEST_F(EngineTest, AForeignUnlockChangesNothing) {
  ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
  ViStatus foreign = 0;
  ViBoolean flag = VI_TRUE;
  // The lock belongs to a thread, so another one cannot release it, even with a flag claiming that
  // it holds the lock.
  std::thread other([&] { foreign = Ivi_UnlockSession(vi, &flag); });
  other.join();
  EXPECT_EQ(foreign, IVI_ERROR_LOCK_NOT_HELD);
  // A refused unlock leaves the flag alone; clearing it would tell the caller that the lock had
  // been released.
  EXPECT_EQ(flag, VI_TRUE);
  EXPECT_EQ(holdsOf(vi), 1);
}

// ---- Queues and stores of a session ----------------------------------------------

TEST_F(EngineTest, InstrumentErrorQueueIsFirstInFirstOut) {
  ASSERT_EQ(Ivi_QueueInstrSpecificError(vi, -1, "first"), VI_SUCCESS);
  // This message is longer than the 255 characters that the dequeue function delivers.
  ASSERT_EQ(Ivi_QueueInstrSpecificError(vi, -2, std::string(400, 'm').c_str()), VI_SUCCESS);
  ViInt32 size = 0;
  EXPECT_EQ(Ivi_InstrSpecificErrorQueueSize(vi, &size), VI_SUCCESS);
  EXPECT_EQ(size, 2);
  ViInt32 code = 0;
  ViChar message[256 + 8];
  std::fill(std::begin(message), std::end(message), 'x');
  EXPECT_EQ(Ivi_DequeueInstrSpecificError(vi, &code, message), VI_SUCCESS);
  EXPECT_EQ(code, -1);
  EXPECT_STREQ(message, "first");
  EXPECT_EQ(Ivi_DequeueInstrSpecificError(vi, &code, message), VI_SUCCESS);
  EXPECT_EQ(code, -2);
  // The message is cut to 255 characters, and the rest goes with its entry: the next call already
  // finds the queue empty.
  EXPECT_EQ(std::string(message).size(), 255u);
  EXPECT_EQ(message[256], 'x');
  // An empty queue is not an error. The call succeeds with code 0 and an empty message, so callers
  // must look at the code to see that nothing was left.
  EXPECT_EQ(Ivi_DequeueInstrSpecificError(vi, &code, message), VI_SUCCESS);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(message, "");
  // A null message is accepted, and the entry is there for the clear that follows.
  ASSERT_EQ(Ivi_QueueInstrSpecificError(vi, -3, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_ClearInstrSpecificErrorQueue(vi), VI_SUCCESS);
  EXPECT_EQ(Ivi_InstrSpecificErrorQueueSize(vi, &size), VI_SUCCESS);
  EXPECT_EQ(size, 0);
}

TEST_F(EngineTest, MemoryBlocksBelongToTheSession) {
  ViAddr a = nullptr;
  ViAddr b = nullptr;
  ASSERT_EQ(Ivi_Alloc(vi, 32, &a), VI_SUCCESS);
  ASSERT_EQ(Ivi_Alloc(vi, 0, &b), VI_SUCCESS);
  // The last byte of the block is checked because new memory must arrive zeroed over its full
  // size.
  EXPECT_EQ(static_cast<unsigned char*>(a)[31], 0);
  EXPECT_EQ(Ivi_Free(vi, a), VI_SUCCESS);
  // The session knows its own blocks, so releasing one twice is refused, while null is accepted
  // and does nothing.
  EXPECT_EQ(Ivi_Free(vi, a), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_Free(vi, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_Alloc(vi, -1, &a), IVI_ERROR_INVALID_VALUE);
  // A failed allocation sets the output to null, which replaces the old pointer to a block already
  // released.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(Ivi_FreeAll(vi), VI_SUCCESS);
  // Null would have been accepted, so this refusal also shows that the zero-byte request returned
  // a real pointer, which FreeAll then released.
  EXPECT_EQ(Ivi_Free(vi, b), IVI_ERROR_INVALID_VALUE);
  ASSERT_EQ(Ivi_Alloc(vi, 8, &b), VI_SUCCESS);  // Dispose frees this one
}

}  // namespace
}  // namespace ivitest
