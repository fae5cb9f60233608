// Refusals of the attribute exports on simulated sessions of both families:
// for every type and every reason (a value, an id the session does not know,
// a channel, an attribute the caller may not write or read, a type that does
// not match) the error information names the attribute, and the channel
// where the channel is the reason.
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "realFamily.h"

namespace fronttest {
namespace {

// Runs calls that must fail against simulated sessions and compares the returned code and the
// error record with what each row expects. The first test walks the table from refusals(). The
// second crosses four exports with a list of unusable channels. Both open one session per family
// and use it for every row, so a refusal that damaged the session would show up in later rows. The
// record is cleared before each table row and each channel case, so an old error can't stand in
// for a missing one.
constexpr ViStatus kNotWritable = static_cast<ViStatus>(0xBFFA000D);
constexpr ViStatus kNotReadable = static_cast<ViStatus>(0xBFFA000E);
constexpr ViStatus kUnknownAttribute = static_cast<ViStatus>(0xBFFA000C);
constexpr ViStatus kTypesDoNotMatch = static_cast<ViStatus>(0xBFFA0015);
constexpr ViStatus kBadChannel = static_cast<ViStatus>(0xBFFA0020);
constexpr ViStatus kCannotLeaveSimulation = static_cast<ViStatus>(0xBFFA0062);
// The error information can't name an attribute it doesn't know, so it gives this number in
// decimal: "attribute ID 1159999".
constexpr ViAttr kUnknownId = 1159999;

// One refused call with its expected outcome. A row should break a single rule, so that the code
// and the elaboration can have just one cause.
struct tRefusal {
  const char* what;
  std::function<ViStatus(ViSession)> call;
  // Expected both as the return value and as the primary code of the error record.
  ViStatus code;
  // Compared for equality, not searched for, so extra text in the record fails the row. It is a
  // std::string because one row builds its text by concatenation.
  std::string elaboration;
};

// The table is built on the first call and then shared, and the reference stays valid for the rest
// of the run.
const std::vector<tRefusal>& refusals() {
  // Static because the lambda of one row uses it without a capture and runs after this function
  // has returned. Its 100 characters exceed the 64 that the error information shows.
  static const std::string longChannel(100, 'c');
  static const std::vector<tRefusal> rows = {
      // ViInt32
      {.what = "Int32 set: a value outside the table",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, INT_MIN); },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_FUNCTION"},
      {.what = "Int32 check: a value outside the table",
       .call = [](ViSession vi) { return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, INT_MAX); },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_FUNCTION"},
      {.what = "Int32 set: an unknown id",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", kUnknownId, 1); },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      {.what = "Int32 get: an unknown id",
       .call =
           [](ViSession vi) {
             // A real output is passed so that the null check can't answer before the id is looked
             // up. The other get rows do the same.
             ViInt32 v = 0;
             return qxdmmPAL_GetAttributeViInt32(vi, "", kUnknownId, &v);
           },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      {.what = "Int32 set: an unknown channel",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "NoSuchChannel", QXDMM_ATTR_FUNCTION, 1); },
       .code = kBadChannel,
       .elaboration = "QXDMM_ATTR_FUNCTION, channel \"NoSuchChannel\""},
      {.what = "Int32 get: a channel longer than is shown",
       .call =
           [](ViSession vi) {
             ViInt32 v = 0;
             // The channel is cut to its first 64 characters. The dots follow the closing quote,
             // so they can't be read as part of the name.
             return qxdmmPAL_GetAttributeViInt32(vi, longChannel.c_str(), QXDMM_ATTR_FUNCTION, &v);
           },
       .code = kBadChannel,
       .elaboration = "QXDMM_ATTR_FUNCTION, channel \"" + std::string(64, 'c') + "\"..."},
      {.what = "Int32 set: read-only",
       .call =
           [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION, 9); },
       .code = kNotWritable,
       .elaboration = "IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION"},
      {.what = "Int32 set: a real attribute",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_RANGE, 1); },
       .code = kTypesDoNotMatch,
       .elaboration = "QXDMM_ATTR_RANGE"},
      // ViReal64
      {.what = "Real64 set: NaN",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, std::nan("")); },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_RANGE"},
      {.what = "Real64 get: an unknown channel",
       .call =
           [](ViSession vi) {
             ViReal64 r = 0;
             // The attribute exists and matches the type, so the channel is the sole reason and
             // has to appear in the text.
             return qxdmmPAL_GetAttributeViReal64(vi, "NoSuchChannel", QXDMM_ATTR_RANGE, &r);
           },
       .code = kBadChannel,
       .elaboration = "QXDMM_ATTR_RANGE, channel \"NoSuchChannel\""},
      {.what = "Real64 check: an unknown id",
       .call = [](ViSession vi) { return qxdmmPAL_CheckAttributeViReal64(vi, "", kUnknownId, 1.0); },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      {.what = "Real64 set: read-only",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_AUTO_RANGE_VALUE, 1.0); },
       .code = kNotWritable,
       .elaboration = "QXDMM_ATTR_AUTO_RANGE_VALUE"},
      // ViString
      {.what = "String set: not UTF-8",
       .call =
           [](ViSession vi) {
             // The bytes FF and FE never occur in UTF-8, so the value is refused whatever trigger
             // names the driver accepts.
             return qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "\xff\xfe");
           },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE"},
      {.what = "String check: not UTF-8",
       .call =
           [](ViSession vi) {
             // Check must give the same code and text as the set above for the same bytes.
             return qxdmmPAL_CheckAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "\xff\xfe");
           },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE"},
      {.what = "String get: a channel that is not UTF-8",
       .call =
           [](ViSession vi) {
             char t[64];
             // The channel has three bytes: FF, FE and a double quote. Each is shown as an escape,
             // the quote as \x22, since a plain one would look like the end of the quoted name.
             return qxdmmPAL_GetAttributeViString(vi, "\xff\xfe\"", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, sizeof t, t);
           },
       .code = kBadChannel,
       .elaboration = "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, channel \"\\xFF\\xFE\\x22\""},
      {.what = "String get: an unknown id",
       .call =
           [](ViSession vi) {
             char t[64];
             // The buffer and its size are valid, so the unknown id is what gets refused and not
             // the output.
             return qxdmmPAL_GetAttributeViString(vi, "", kUnknownId, sizeof t, t);
           },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      {.what = "String set: read-only",
       .call =
           [](ViSession vi) { return qxdmmPAL_SetAttributeViString(vi, "", IVI_ATTR_SPECIFIC_DRIVER_REVISION, "9"); },
       .code = kNotWritable,
       .elaboration = "IVI_ATTR_SPECIFIC_DRIVER_REVISION"},
      // ViBoolean
      {.what = "Boolean set: a simulated session cannot leave simulation",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViBoolean(vi, "", IVI_ATTR_SIMULATE, VI_FALSE); },
       .code = kCannotLeaveSimulation,
       .elaboration = "IVI_ATTR_SIMULATE"},
      {.what = "Boolean set: not user-writable",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, VI_TRUE); },
       .code = kNotWritable,
       .elaboration = "QXDMM_ATTR_EXTCAL_VALID"},
      {.what = "Boolean get: not user-readable",
       .call =
           [](ViSession vi) {
             ViBoolean b = 0;
             // This attribute is closed to the caller in both directions. Writing it gives the
             // not-writable code in the row above, and reading it gives a code of its own.
             return qxdmmPAL_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, &b);
           },
       .code = kNotReadable,
       .elaboration = "QXDMM_ATTR_EXTCAL_VALID"},
      {.what = "Boolean check: an unknown channel",
       .call =
           [](ViSession vi) {
             // VI_TRUE is a valid value for this attribute, so the channel alone causes the
             // refusal, and Check reports it as Set and Get do.
             return qxdmmPAL_CheckAttributeViBoolean(vi, "NoSuchChannel", IVI_ATTR_RECORD_COERCIONS, VI_TRUE);
           },
       .code = kBadChannel,
       .elaboration = "IVI_ATTR_RECORD_COERCIONS, channel \"NoSuchChannel\""},
      {.what = "Boolean get: an unknown id",
       .call =
           [](ViSession vi) {
             ViBoolean b = 0;
             return qxdmmPAL_GetAttributeViBoolean(vi, "", kUnknownId, &b);
           },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      // ViSession: neither family has an attribute of that type.
      {.what = "Session set: an Int32 attribute",
       .call = [](ViSession vi) { return qxdmmPAL_SetAttributeViSession(vi, "", QXDMM_ATTR_FUNCTION, 1); },
       .code = kTypesDoNotMatch,
       .elaboration = "QXDMM_ATTR_FUNCTION"},
      {.what = "Session check: an unknown id",
       .call = [](ViSession vi) { return qxdmmPAL_CheckAttributeViSession(vi, "", kUnknownId, 1); },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      {.what = "Session get: an unknown id",
       .call =
           [](ViSession vi) {
             ViSession s = 0;
             // With no attribute of this type in either family, a session get can't succeed on a
             // known id. The unknown id still has to be reported as unknown and not as a type
             // mismatch.
             return qxdmmPAL_GetAttributeViSession(vi, "", kUnknownId, &s);
           },
       .code = kUnknownAttribute,
       .elaboration = "attribute ID 1159999"},
      // The older entry points that set one attribute.
      {.what = "SetAutoZero: a value outside the table",
       .call = [](ViSession vi) { return qxdmmPAL_SetAutoZero(vi, INT_MIN); },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_AUTO_ZERO"},
      {.what = "SetPowerlineFrequency: NaN",
       .call = [](ViSession vi) { return qxdmmPAL_SetPowerlineFrequency(vi, std::nan("")); },
       .code = kInvalidValue,
       .elaboration = "QXDMM_ATTR_POWERLINE_FREQ"},
  };
  return rows;
}

using AttributeRefusals = RealFamily;

// The table is the same for both families, so a row belongs in it only if both refuse the call
// with the same code and the same text.
TEST_F(AttributeRefusals, NameTheAttributeAndTheChannelThatIsTheReason) {
  for (const tFamily& family : kFamilies) {
    SCOPED_TRACE(family.setup);
    const ViSession vi = open(family);
    // Stops here when the open failed. With handle 0 the rows would fail for the handle and hide
    // the real cause.
    ASSERT_NE(vi, 0u);
    for (const tRefusal& row : refusals()) {
      SCOPED_TRACE(row.what);
      // Without this, a call that returned the right code but recorded nothing could pass on the
      // record of an earlier row.
      Ivi_ClearErrorInfo(vi);
      EXPECT_EQ(row.call(vi), row.code);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.code);
      // A row whose channel is "" expects the attribute alone. The channel part appears just where
      // the channel is the reason.
      EXPECT_EQ(info.elaboration, row.elaboration);
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// Channels no attribute of either family has, and an id the session does
// not know: every attribute export that takes a channel refuses them the
// same way, AttributeWasSetByUser as the typed set, check and get, with the
// attribute and the channel named. "" names the attribute itself, and the
// answer is whether the user set it.
TEST_F(AttributeRefusals, EveryExportThatTakesAChannelRefusesTheSameChannels) {
  const std::string longName(300, 'c');
  // Channels that must be refused, each with the form in which the error information shows it.
  const struct {
    const char* what;
    std::string channel;
    // Printable characters stay as they are, spaces and commas included, while other bytes become
    // escapes: octal \300\200 is shown as \xC0\x80. The 300-byte row already carries its closing
    // quote and dots after 64 characters.
    std::string shown;
  } channels[] = {
      {"a space", " ", " "},
      {"a list", "1,2", "1,2"},
      {"a control byte", "\x01", "\\x01"},
      {"300 bytes", longName, std::string(64, 'c') + "\"..."},
      {"leading spaces", "  ch1", "  ch1"},
      {"not UTF-8", "a\300\200b", "a\\xC0\\x80b"},
  };
  using tChannelCall = std::function<ViStatus(ViSession, const char*, ViAttr)>;
  // Wraps exports with different parameters in one signature, so each can be run against each
  // channel. The set and check wrappers pass the fixed value 1.
  const struct {
    const char* name;
    tChannelCall call;
  } exports[] = {
      {"SetAttributeViInt32",
       [](ViSession vi, const char* c, ViAttr id) { return qxdmmPAL_SetAttributeViInt32(vi, c, id, 1); }},
      {"CheckAttributeViInt32",
       [](ViSession vi, const char* c, ViAttr id) { return qxdmmPAL_CheckAttributeViInt32(vi, c, id, 1); }},
      {"GetAttributeViInt32",
       [](ViSession vi, const char* c, ViAttr id) {
         ViInt32 value = 0;
         return qxdmmPAL_GetAttributeViInt32(vi, c, id, &value);
       }},
      {"AttributeWasSetByUser",
       [](ViSession vi, const char* c, ViAttr id) { return qxdmmPAL_AttributeWasSetByUser(vi, c, id); }},
  };
  constexpr ViStatus kUnknownAttribute = static_cast<ViStatus>(0xBFFA000C);
  for (const tFamily& family : kFamilies) {
    SCOPED_TRACE(family.setup);
    const ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    for (const auto& e : exports) {
      for (const auto& c : channels) {
        SCOPED_TRACE(std::string(e.name) + ", " + c.what);
        Ivi_ClearErrorInfo(vi);
        // The attribute is a known Int32 one, so nothing but the channel can be refused.
        EXPECT_EQ(e.call(vi, c.channel.c_str(), QXDMM_ATTR_FUNCTION), kBadChannel);
        const tErrorInfo info = takeError(vi);
        EXPECT_EQ(info.primary, kBadChannel);
        // Adds the closing quote unless the shown text ends in dots and so has it already. For
        // "1,2" the result is QXDMM_ATTR_FUNCTION, channel "1,2".
        EXPECT_EQ(info.elaboration,
                  "QXDMM_ATTR_FUNCTION, channel \"" + c.shown + (c.shown.ends_with("...") ? "" : "\""));
      }
      SCOPED_TRACE(std::string(e.name) + ", an unknown id");
      // The empty channel is valid, so the id is the reason and the text has no channel part. For
      // AttributeWasSetByUser this means an error code and not a plain VI_FALSE.
      EXPECT_EQ(e.call(vi, "", kUnknownId), kUnknownAttribute);
      EXPECT_EQ(takeError(vi).elaboration, "attribute ID 1159999");
    }
    // Has to come before the set below: it shows that the attribute starts as not set by the user,
    // which makes the later VI_TRUE meaningful.
    EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", QXDMM_ATTR_TRIGGER_SLOPE), VI_FALSE);
    ASSERT_EQ(qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SLOPE, 1), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", QXDMM_ATTR_TRIGGER_SLOPE), VI_TRUE);
    // A null channel and "" mean the same thing, the attribute itself.
    EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, nullptr, QXDMM_ATTR_TRIGGER_SLOPE), VI_TRUE);
    // None of the three answers, neither the VI_FALSE nor the two VI_TRUE, may leave an error on
    // the session.
    EXPECT_EQ(takeError(vi).primary, 0);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
