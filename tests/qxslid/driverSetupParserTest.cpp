// The driver-setup parser: items, registered and unknown tags, typed values,
// the driver-setup text of an option string and the language item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "localeScope.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxslid/DriverSetupParser.h"
#include "qxslid/parserStringUtils.h"

namespace {

using qxslid::DriverSetupParser;
using qxslid::kBadOptionValue;

// A null detail becomes an empty string, so a search for a key in the detail of a status without
// one fails the expectation instead of reading through a null pointer.
std::string detailOf(const qxerr::Status& status) { return status.detail != nullptr ? status.detail : ""; }
std::string textOf(const qxhtl::String& text) { return std::string(text.c_str(), text.size()); }

// The parser with the plug-in's tags.
void registerPlugInTags(DriverSetupParser& parser, qxerr::Status& status) {
  // The one status runs through all the calls, so a caller that later finds code 0 knows that the
  // registrations succeeded too. The sweep test at the end counts on these eleven tags in its
  // total.
  for (const char* tag : {"Model", "BoardType", "Bus", "DebugSession", "AutoCloseBehavior", "Priority", "Token0",
                          "Token1", "Token2", "Token3", "Language"})
    parser.addTag(tag, status);
}

// Reads with a status of its own, so an error the caller already holds cannot mix in. The returned
// length must match the text in the buffer: for an absent tag that rules out a length of 0 beside
// the old "untouched". A value must fit 512 bytes with its terminator, because a value too long
// for the buffer returns the size it needs and leaves the buffer alone.
std::string valueOf(DriverSetupParser& parser, const char* tag) {
  qxerr::Status status;
  char buffer[512] = "untouched";
  bool found = true;
  size_t length = parser.getString(tag, buffer, sizeof buffer, found, status);
  EXPECT_EQ(status.code, 0) << tag;
  EXPECT_EQ(length, std::strlen(buffer));
  return found ? buffer : "<absent>";
}

TEST(DriverSetupParse, ItemsTagsAndValuesFollowTheGrammar) {
  struct tRow {
    const char* text;
    bool strict;
    int32_t code;
    const char* key;  // the elaboration or usage the failure carries, or null
    const char* model;
    const char* boardType;
  };
  // An item splits at its first colon, so "Model:a:b" gives the value "a:b". One closing semicolon
  // is allowed, but a second makes an empty item and fails. "Colour:=;" has both an unknown tag
  // and an equal sign and must report the equal sign, which fixes the order of the two checks.
  const tRow rows[] = {
      {"Model:V31A", true, 0, nullptr, "V31A", "<absent>"},
      {"Model:V31A;", true, 0, nullptr, "V31A", "<absent>"},
      {" model : V31A ; boardtype:PXI ", true, 0, nullptr, "V31A", "PXI"},
      {"Model:a:b;BoardType:c", true, 0, nullptr, "a:b", "c"},
      {"", true, 0, nullptr, "<absent>", "<absent>"},
      {" \t\r\n", true, 0, nullptr, "<absent>", "<absent>"},
      {"Model:V31A;;", true, kBadOptionValue, nullptr, nullptr, nullptr},
      {"Model", true, kBadOptionValue, "kSidlSetupNotParsed", nullptr, nullptr},
      {"Model:V31A;BoardType", true, kBadOptionValue, nullptr, nullptr, nullptr},
      {":V31A", true, kBadOptionValue, nullptr, nullptr, nullptr},
      {"Model:", true, kBadOptionValue, nullptr, nullptr, nullptr},
      {"Model: ;BoardType:PXI", true, kBadOptionValue, nullptr, nullptr, nullptr},
      {"Model:V31A;Model:V22A", true, kBadOptionValue, "kSidlRepeatedTag", nullptr, nullptr},
      {"Model:V31A;MODEL:V22A", true, kBadOptionValue, "kSidlRepeatedTag", nullptr, nullptr},
      {"Colour:red", true, kBadOptionValue, "kSidlInvalidTag", nullptr, nullptr},
      {"Colour:red;Model:V31A", false, 0, nullptr, "V31A", "<absent>"},
      {"Model=V31A", true, kBadOptionValue, "kSidlSetupContainsEqual", nullptr, nullptr},
      {"Colour:=;", true, kBadOptionValue, "kSidlSetupContainsEqual", nullptr, nullptr},
  };
  for (const tRow& row : rows) {
    // Each row gets a new parser and status, because a repeated registration is a fault and an
    // earlier row's error would stay in the status.
    DriverSetupParser parser;
    qxerr::Status status;
    registerPlugInTags(parser, status);
    parser.parse(row.text, row.strict, status);
    EXPECT_EQ(status.code, row.code) << row.text;
    EXPECT_EQ(parser.parsed(), row.code == 0) << row.text;
    // Rows that fail without a key pin only the code and the common fields below, not the
    // particular elaboration.
    if (row.key != nullptr) {
      EXPECT_NE(detailOf(status).find(row.key), std::string::npos) << detailOf(status);
    }
    if (row.code != 0) {
      EXPECT_NE(detailOf(status).find("\"error_constant\":\"ivierrors::ERR_BAD_OPTION_VALUE\""), std::string::npos);
      EXPECT_NE(detailOf(status).find("\"translator\":\"mxlator_qxDMM\""), std::string::npos);
      EXPECT_NE(detailOf(status).find("\"component\":\"qxdmmPAL\""), std::string::npos);
      // A failing row stops here: its expected values are null, which cannot be compared with a
      // std::string, and reading from a parser that has not parsed is itself a fault.
      continue;
    }
    EXPECT_EQ(valueOf(parser, "Model"), row.model) << row.text;
    // The odd casing is deliberate: each passing row also shows that a read ignores the case in
    // which the tag was registered.
    EXPECT_EQ(valueOf(parser, "boardTYPE"), row.boardType) << row.text;
  }
}

TEST(DriverSetupParse, FailuresNameTheTagOrTheFailingText) {
  DriverSetupParser parser;
  qxerr::Status status;
  registerPlugInTags(parser, status);
  parser.parseStrict("Model:V31A;Colour:red", status);
  // The whole usage entry is matched, so the value must be the tag "Colour" alone, without its
  // ":red".
  EXPECT_NE(detailOf(status).find(
                R"({"type":"usage","usage":"kSidlInvalidTag","value":"Colour","value_type":"string"})"),
            std::string::npos)
      << detailOf(status);
  EXPECT_NE(detailOf(status).find("\"file\":\"DriverSetupParser\""), std::string::npos);

  DriverSetupParser equal;
  qxerr::Status equalStatus;
  registerPlugInTags(equal, equalStatus);
  // The equal sign is refused inside a value as well, not just in place of the colon.
  equal.parseStrict("Model:V31A=", equalStatus);
  EXPECT_NE(detailOf(equalStatus).find(R"({"type":"elaboration","usage":"kSidlSetupContainsEqual"})"),
            std::string::npos)
      << detailOf(equalStatus);
}

TEST(DriverSetupParse, MisuseIsASoftwareFault) {
  qxerr::Status status;
  DriverSetupParser empty;
  // With no tag registered, even a well-formed text is a fault of the calling code and not a bad
  // option value.
  empty.parseStrict("Model:V31A", status);
  EXPECT_EQ(status.code, qxrt::kSoftwareFault);

  DriverSetupParser parser;
  qxerr::Status registration;
  // Blanks around a tag are trimmed when it is registered, and the trimmed tag is what "MODEL"
  // then collides with, whatever its case.
  parser.addTag(" Model ", registration);
  EXPECT_EQ(registration.code, 0);
  parser.addTag("MODEL", registration);
  EXPECT_EQ(registration.code, qxrt::kSoftwareFault);
  qxerr::Status emptyTag;
  // Trimming leaves nothing of this tag, and an empty tag is refused.
  parser.addTag(" \t", emptyTag);
  EXPECT_EQ(emptyTag.code, qxrt::kSoftwareFault);

  char buffer[8];
  bool found = true;
  qxerr::Status beforeParse;
  // The tag is registered here, so the fault can come only from reading before a parse.
  parser.getString("Model", buffer, sizeof buffer, found, beforeParse);
  EXPECT_EQ(beforeParse.code, qxrt::kSoftwareFault);
  qxerr::Status parse;
  // Parsing an empty text succeeds and counts as a parse. The next read therefore fails because
  // "Bus" is unregistered, not because nothing was parsed.
  parser.parseStrict("", parse);
  EXPECT_EQ(parse.code, 0);
  qxerr::Status unregistered;
  parser.getString("Bus", buffer, sizeof buffer, found, unregistered);
  EXPECT_EQ(unregistered.code, qxrt::kSoftwareFault);
  EXPECT_NE(detailOf(unregistered).find("qxapalerr_softwareFaultAPALInternalUseOnly"), std::string::npos);
}

// Defers to the default growth, but as a resize of its own it has the
// parser write a failure's detail in full rather than copy it.
bool resizeOfItsOwn(qxerr::Status& status, uint32_t capacity) {
  return qxerr::Status::defaultResize(status, capacity);
}

TEST(DriverSetupParse, EveryFailedReadRecordsTheWholeDetailOfItsFault) {
  // Builds the complete detail, in which only the "line" field varies. Comparing it whole catches
  // a missing, added or reordered field that a search for one key would let through.
  auto expected = [](int line) {
    return std::string(R"({"error_constant":"qxapalerr_softwareFaultAPALInternalUseOnly","file":"DriverSetupParser",)") +
           R"("line":)" + std::to_string(line) + R"(,"component":")" + qxrt::kComponent +
           R"(","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[]}})";
  };
  DriverSetupParser unparsed;
  DriverSetupParser parsed;
  qxerr::Status setup;
  unparsed.addTag("Model", setup);
  parsed.addTag("Model", setup);
  parsed.parseStrict("Model:V31A", setup);
  ASSERT_EQ(setup.code, 0);
  const struct {
    DriverSetupParser* parser;
    const char* tag;
    // Must equal the "line" value the parser puts in its detail: 190 for a read before a parse,
    // 196 for a tag that is not registered. A change in the parser that shifts those values has to
    // be followed here.
    int line;
  } reads[] = {{&unparsed, "Model", 190}, {&parsed, "Bus", 196}, {&parsed, " token0 ", 196}};
  for (const auto& read : reads) {
    // The second round repeats the same fault, so a detail produced on a later read is held to the
    // same text as the first.
    for (int round = 0; round < 2; ++round) {
      qxerr::Status fresh;
      qxerr::Status warned;
      // This status starts with a warning and a detail from elsewhere. The fault has to replace
      // both, leaving no trace of the old text.
      warned.mergeCode(88800);
      warned.resetDetail(R"({"translator":"other","x":1})");
      qxerr::Status ownResize(resizeOfItsOwn);
      // ownResize goes first because its capacity is the measure for the other two: the detail
      // must take the same capacity whichever way it was written.
      for (qxerr::Status* status : {&ownResize, &fresh, &warned}) {
        int32_t value = 7;
        // Starts as true, so the check below proves that a failed read clears it.
        bool found = true;
        read.parser->getInt32(read.tag, value, found, *status);
        EXPECT_EQ(status->code, qxrt::kSoftwareFault) << read.tag;
        EXPECT_EQ(detailOf(*status), expected(read.line)) << read.tag << " round " << round;
        EXPECT_EQ(status->detailCapacity, ownResize.detailCapacity) << read.tag;
        EXPECT_FALSE(found);
      }
    }
  }
}

TEST(DriverSetupParse, NonStrictKeepsUnknownTagsInTheOrderTheyAppear) {
  DriverSetupParser parser;
  qxerr::Status status;
  parser.addTag("Model", status);
  // "Zeta" stands before "Alpha" in the text, so the expected order cannot come from sorting.
  // Registered tags keep the first places, and unknown ones follow.
  parser.parse("Zeta:1;Model:V22A;Alpha:2", false, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_EQ(parser.tagCount(), 3u);
  EXPECT_STREQ(parser.tagAt(0), "Model");
  EXPECT_STREQ(parser.tagAt(1), "Zeta");
  EXPECT_STREQ(parser.tagAt(2), "Alpha");
  EXPECT_STREQ(parser.valueAt(2), "2");
  // An unknown tag taken in by a non-strict parse can be read like a registered one, again
  // whatever its case.
  EXPECT_EQ(valueOf(parser, "alpha"), "2");
}

TEST(DriverSetupParse, ATagIsFoundUnderFullCaseFoldingWhateverItsScript) {
  // Folding can change a text's length: in UTF-8 the ligature form of "Offset" has 7 bytes and the
  // plain one 6, so comparing lengths before folding would miss the match. In the last row each
  // character differs from its partner by 0x20, as "A" does from "a", yet these are not letters
  // and must not match.
  const struct {
    const char* registered;
    const char* read;
    bool found;
  } rows[] = {
      {"Token0", "TOKEN0", true},         {"Token0", "Token", false},
      {"Token", "Token0", false},         {"Token0", "Tokeno", false},
      {"Offset", "O\uFB00set", true},      // the ligature ff folds to "ff"
      {"Stra\u00DFe", "STRASSE", true},   // sharp s folds to "ss"
      {"strasse", "Stra\u00DFe", true},  {"Strasse", "\u017Ftrasse", true},  // long s folds to "s"
      {"Stra\u00DFe", "Strase", false},  {"@[`{", "@[`{", true},
      {"@[`{", "`{@[", false},
  };
  for (const auto& row : rows) {
    DriverSetupParser parser;
    qxerr::Status status;
    parser.addTag(row.registered, status);
    // The empty text makes reading legal while giving no tag a value. Success of the read below
    // then means just that the tag is known.
    parser.parse("", true, status);
    char buffer[8];
    bool found = true;
    parser.getString(row.read, buffer, sizeof buffer, found, status);
    EXPECT_EQ(status.code == 0, row.found) << row.registered << " / " << row.read;
    qxerr::Status again;
    // Registration must judge sameness as the lookup does: a tag that can be read under this
    // spelling is refused as a duplicate, and any other is accepted.
    parser.addTag(row.read, again);
    EXPECT_EQ(again.code == qxrt::kSoftwareFault, row.found) << row.registered << " / " << row.read;
  }
}

TEST(DriverSetupParse, ManyTagsKeepTheirTextsAsTheyGrow) {
  DriverSetupParser parser;
  qxerr::Status status;
  std::vector<std::string> tags;
  // Forty long texts make the parser's storage grow repeatedly, so a tag left pointing into
  // outgrown memory would show up in the comparisons below.
  for (int i = 0; i < 40; ++i) tags.push_back("RatherLongTagNumber" + std::to_string(i));
  for (const std::string& tag : tags) parser.addTag(tag.c_str(), status);
  // A tag taken from the parser's own texts: the tail of the first one.
  parser.addTag(parser.tagAt(0) + 6, status);
  std::string items;
  // Every third tag gets its index as value, from 0 to 39, and the rest stay absent. A value that
  // slipped to a neighbouring tag would be noticed.
  for (size_t i = 0; i < tags.size(); i += 3) items += tags[i] + ":" + std::to_string(i) + ";";
  parser.parse((items + "Unknown:u").c_str(), false, status);
  ASSERT_EQ(status.code, 0);
  // The two extra tags are the tail of the first one, at index 40, and "Unknown", which the parse
  // adds at index 41.
  ASSERT_EQ(parser.tagCount(), tags.size() + 2);
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_STREQ(parser.tagAt(i), tags[i].c_str());
    EXPECT_EQ(valueOf(parser, tags[i].c_str()), i % 3 == 0 ? std::to_string(i) : "<absent>");
  }
  EXPECT_STREQ(parser.tagAt(tags.size()), "LongTagNumber0");
  EXPECT_STREQ(parser.tagAt(tags.size() + 1), "Unknown");
  EXPECT_EQ(valueOf(parser, "unknown"), "u");
}

TEST(DriverSetupValues, GetStringCopiesOnlyWhatFits) {
  DriverSetupParser parser;
  qxerr::Status status;
  parser.addTag("Model", status);
  parser.parseStrict("Model:V31A", status);
  // "V31A" needs five bytes with its terminator, so this buffer fits exactly. The returned length,
  // 4, leaves the terminator out.
  char buffer[5] = "xxxx";
  bool found = false;
  EXPECT_EQ(parser.getString("Model", buffer, 5, found, status), 4u);
  EXPECT_TRUE(found);
  EXPECT_STREQ(buffer, "V31A");
  char small[4] = "xyz";
  // One byte too few: the call returns 5, the size needed with the terminator, and leaves the
  // buffer as it was. The status stays at 0, so a caller has to compare the result with its buffer
  // size to notice.
  EXPECT_EQ(parser.getString("Model", small, 4, found, status), 5u);
  EXPECT_STREQ(small, "xyz");
  EXPECT_EQ(status.code, 0);
}

TEST(DriverSetupValues, IntegersBooleansAndKeywordsConvertOrFailWithTheirUsage) {
  struct tRow {
    const char* value;
    int32_t int32Code;
    int32_t int32Value;
    int32_t uint32Code;
    uint32_t uint32Value;
    int32_t boolCode;
    bool boolValue;
  };
  const int32_t bad = kBadOptionValue;
  // The limits are tried on both sides: 2147483648 is too big for int32 but fits uint32.
  // 18446744073709551617 is 2^64 + 1 and would pass as 1 if the conversion wrapped. A refused
  // value leaves 0 or false in the output.
  const tRow rows[] = {
      {"0", 0, 0, 0, 0u, 0, false},
      {"1", 0, 1, 0, 1u, 0, true},
      {"-5", 0, -5, bad, 0u, bad, false},
      {"+5", bad, 0, bad, 0u, bad, false},
      {"-", bad, 0, bad, 0u, bad, false},
      {"12abc", bad, 0, bad, 0u, bad, false},
      {"2147483647", 0, 2147483647, 0, 2147483647u, bad, false},
      {"2147483648", bad, 0, 0, 2147483648u, bad, false},
      {"-2147483648", 0, INT32_MIN, bad, 0u, bad, false},
      {"-2147483649", bad, 0, bad, 0u, bad, false},
      {"4294967295", bad, 0, 0, 4294967295u, bad, false},
      {"4294967296", bad, 0, bad, 0u, bad, false},
      {"18446744073709551617", bad, 0, bad, 0u, bad, false},
      {"VI_TRUE", bad, 0, bad, 0u, 0, true},
      {"false", bad, 0, bad, 0u, 0, false},
      {"TRUE", bad, 0, bad, 0u, bad, false},
  };
  for (const tRow& row : rows) {
    DriverSetupParser parser;
    qxerr::Status status;
    parser.addTag("Value", status);
    std::string text = std::string("Value:") + row.value;
    parser.parseStrict(text.c_str(), status);
    ASSERT_EQ(status.code, 0) << row.value;
    bool found = false;
    // No row expects 77, so a conversion that leaves the output unwritten is caught even when it
    // fails with the right code.
    int32_t int32Value = 77;
    qxerr::Status int32Status;
    parser.getInt32("Value", int32Value, found, int32Status);
    EXPECT_EQ(int32Status.code, row.int32Code) << row.value;
    EXPECT_EQ(int32Value, row.int32Value) << row.value;
    if (row.int32Code != 0) {
      std::string usage = std::string(R"({"type":"usage","usage":"kSidlNotInteger","value":")") + row.value + "\"";
      EXPECT_NE(detailOf(int32Status).find(usage), std::string::npos) << detailOf(int32Status);
    }
    uint32_t uint32Value = 77;
    qxerr::Status uint32Status;
    parser.getUInt32("Value", uint32Value, found, uint32Status);
    EXPECT_EQ(uint32Status.code, row.uint32Code) << row.value;
    EXPECT_EQ(uint32Value, row.uint32Value) << row.value;
    // Starts as true because a refused value must come back as false.
    bool boolValue = true;
    qxerr::Status boolStatus;
    parser.getBool("Value", boolValue, found, boolStatus);
    EXPECT_EQ(boolStatus.code, row.boolCode) << row.value;
    EXPECT_EQ(boolValue, row.boolValue) << row.value;
    if (row.boolCode != 0) {
      EXPECT_NE(detailOf(boolStatus).find("kSidlNotBoolean"), std::string::npos);
    }
  }
}

TEST(DriverSetupValues, SixtyFourBitValuesNeverWrap) {
  DriverSetupParser parser;
  qxerr::Status status;
  parser.addTag("Big", status);
  parser.addTag("Max", status);
  parser.addTag("Min", status);
  // Big is 2^64 + 1, which would wrap to 1. Max is the largest uint64 and so too big for int64.
  // Min is one above the smallest int64.
  parser.parseStrict("Big:18446744073709551617;Max:18446744073709551615;Min:-9223372036854775807", status);
  ASSERT_EQ(status.code, 0);
  bool found = false;
  uint64_t big = 5;
  // Reads that are meant to fail get a status of their own, so the shared one can show at the end
  // that the others succeeded.
  qxerr::Status bigStatus;
  parser.getUInt64("Big", big, found, bigStatus);
  EXPECT_EQ(bigStatus.code, kBadOptionValue);
  EXPECT_EQ(big, 0u);
  EXPECT_NE(detailOf(bigStatus).find("kSidlNotInteger"), std::string::npos);
  uint64_t max = 0;
  parser.getUInt64("Max", max, found, status);
  EXPECT_EQ(max, UINT64_MAX);
  int64_t min = 0;
  parser.getInt64("Min", min, found, status);
  EXPECT_EQ(min, -INT64_MAX);
  int64_t tooBig = 0;
  qxerr::Status tooBigStatus;
  parser.getInt64("Max", tooBig, found, tooBigStatus);
  EXPECT_EQ(tooBigStatus.code, kBadOptionValue);
  EXPECT_EQ(status.code, 0);
}

// The behaviour keywords' rows, in the locale of the calling thread.
void expectBehaviourKeywordsAreCaseless() {
  struct tRow {
    const char* text;
    // The rows fix the codes: 0 for Never, 1 for SameProcess and 2 for AnyProcess. An absent item
    // gives 1, and so does an invalid keyword, although that also fails.
    int32_t autoClose;
    // 0 stands for RespectAutoCloseBehavior, which is also the result for an absent item, and 1
    // for AllowSessionOverlapSameProcess.
    int32_t coexistence;
    int32_t code;
    const char* usage;
  };
  const tRow rows[] = {
      {"", 1, 0, 0, nullptr},
      {"AutoCloseBehavior:Never;Coexistence:AllowSessionOverlapSameProcess", 0, 1, 0, nullptr},
      {"AutoCloseBehavior:anyprocess;Coexistence:respectautoclosebehavior", 2, 0, 0, nullptr},
      {"AutoCloseBehavior:SAMEPROCESS", 1, 0, 0, nullptr},
      {"AutoCloseBehavior:NEVER;Coexistence:ALLOWSESSIONOVERLAPSAMEPROCESS", 0, 1, 0, nullptr},
      // Tags are found whatever their case: an "I" among them too.
      {"AUTOCLOSEBEHAVIOR:Never;COEXISTENCE:AllowSessionOverlapSameProcess", 0, 1, 0, nullptr},
      {"autoclosebehavior:never;coexistence:allowsessionoverlapsameprocess", 0, 1, 0, nullptr},
      {"AutoCloseBehavior:Always", 1, 0, kBadOptionValue, "Invalid value for AutoCloseBehavior"},
      {"Coexistence:Sometimes", 1, 0, kBadOptionValue, "Invalid value for CoexistenceBehavior"},
  };
  for (const tRow& row : rows) {
    DriverSetupParser parser;
    qxerr::Status status;
    parser.addTag("AutoCloseBehavior", status);
    parser.addTag("Coexistence", status);
    parser.parseStrict(row.text, status);
    ASSERT_EQ(status.code, 0) << row.text;
    // Neither getter has -1 as a result, so the defaults must really be written when the item is
    // absent.
    int32_t autoClose = -1;
    int32_t coexistence = -1;
    bool found = false;
    parser.getAutoCloseBehavior("AutoCloseBehavior", autoClose, found, status);
    parser.getCoexistenceBehavior("Coexistence", coexistence, found, status);
    EXPECT_EQ(status.code, row.code) << row.text;
    EXPECT_EQ(autoClose, row.autoClose) << row.text;
    // Both getters share one status. Once the first has failed, the second starts with an error
    // already set, so its output is checked only in rows without a failure.
    if (row.code == 0) {
      EXPECT_EQ(coexistence, row.coexistence) << row.text;
    }
    if (row.usage != nullptr) {
      EXPECT_NE(detailOf(status).find(row.usage), std::string::npos) << detailOf(status);
    }
  }
}

TEST(DriverSetupValues, BehaviourKeywordsAreCaseless) { expectBehaviourKeywordsAreCaseless(); }

// The driver-setup text's rows, in the locale of the calling thread.
void expectTheDriverSetupIsFoundInTheOptionString() {
  // The setup runs from the equal sign after the option name to the next comma, with trailing
  // blanks cut but leading ones kept. A string without any equal sign is taken whole as the setup,
  // and blanks at both ends go. That is why a bare "DriverSetup" yields itself while "Simulate=1"
  // yields nothing.
  const struct {
    const char* options;
    const char* setup;
  } rows[] = {
      {"Simulate=1,DriverSetup=Model:V31A;BoardType:PXI", "Model:V31A;BoardType:PXI"},
      {"DriverSetup=Model:V31A, Simulate=1", "Model:V31A"},
      {"  driversetup = Model:V31A ", " Model:V31A"},
      {"SIMULATE=1,DRIVERSETUP=Model:V31A", "Model:V31A"},
      {"Model:V31A;BoardType:PXI", "Model:V31A;BoardType:PXI"},
      {"  Model:V31A  ", "Model:V31A"},
      {"Simulate=1", ""},
      {"DriverSetup=", ""},
      {"DriverSetup", "DriverSetup"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& row : rows) {
    DriverSetupParser parser;
    qxerr::Status status;
    // The old text must be replaced in every row, including those where no setup is found or the
    // options are null.
    qxhtl::String text("stale", status);
    parser.extractDriverSetup(row.options, text, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(textOf(text), row.setup) << (row.options != nullptr ? row.options : "(null)");
  }
}

TEST(DriverSetupText, IsFoundInTheOptionString) { expectTheDriverSetupIsFoundInTheOptionString(); }

// Option names, tags and keywords are the system's own words: a thread's
// Turkish locale, whose "I" does not lower to "i", changes none of them.
TEST(DriverSetupText, TheWordsHoldUnderATurkishLocale) {
  qxtest::tThreadLocaleScope turkish(qxtest::kTurkishLocale);
  // Without the locale the rows would run under the usual one and prove nothing, so its absence
  // fails the test instead of passing unnoticed.
  ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
  expectTheDriverSetupIsFoundInTheOptionString();
  expectBehaviourKeywordsAreCaseless();
}

TEST(DriverSetupLanguage, TheItemComesOutOfTheOptionString) {
  // The item goes together with the semicolon after it, while one before it stays:
  // "Model:V31A;Language:de" leaves "Model:V31A;". If nothing else is in the setup, "DriverSetup="
  // goes too, with a comma that follows it. An item without a value is not taken, and neither is
  // "Language" inside a value or as part of a longer tag.
  const struct {
    const char* options;
    const char* language;
    const char* remainder;
  } rows[] = {
      {"Simulate=1,DriverSetup=Language:fr; Model:V31A", "fr", "Simulate=1,DriverSetup= Model:V31A"},
      {"Simulate=1,DriverSetup=Model:V31A;Language:de", "de", "Simulate=1,DriverSetup=Model:V31A;"},
      {"Simulate=1,DriverSetup=Model:V31A; ;Language : jp ;BoardType:PXI", "jp",
       "Simulate=1,DriverSetup=Model:V31A; ;BoardType:PXI"},
      {"Simulate=1,DriverSetup=Language:fr", "fr", "Simulate=1,"},
      {"DriverSetup=Language:fr,Simulate=1", "fr", "Simulate=1"},
      {" Language:French ", "French", ""},
      {"DriverSetup=Model:Language:fr", "", "DriverSetup=Model:Language:fr"},
      {"DriverSetup=Model:V31A;XLanguage:fr", "", "DriverSetup=Model:V31A;XLanguage:fr"},
      {"DriverSetup=Language=fr", "", "DriverSetup=Language=fr"},
      {"DriverSetup=Language x:fr", "", "DriverSetup=Language x:fr"},
      {"DriverSetup=Language:", "", "DriverSetup=Language:"},
      // The item is found by its tag, whatever the values before it hold.
      {"Simulate=1,DriverSetup=DebugSession:MyLanguageTest;Language:fr", "fr",
       "Simulate=1,DriverSetup=DebugSession:MyLanguageTest;"},
      {"DriverSetup=DebugSession:x;Language;Language:de", "de", "DriverSetup=DebugSession:x;Language;"},
      // Only the item goes, not the options after the driver setup.
      {"DriverSetup=Model:V31A;Language:de,Simulate=1", "de", "DriverSetup=Model:V31A;,Simulate=1"},
      {"  Simulate=1  ", "", "Simulate=1"},
      {nullptr, "", ""},
  };
  for (const auto& row : rows) {
    DriverSetupParser parser;
    qxerr::Status status;
    qxhtl::String language("stale", status);
    qxhtl::String remainder("stale", status);
    parser.splitLanguage(row.options, language, &remainder, status);
    const char* name = row.options != nullptr ? row.options : "(null)";
    EXPECT_EQ(status.code, 0) << name;
    EXPECT_EQ(textOf(language), row.language) << name;
    EXPECT_EQ(textOf(remainder), row.remainder) << name;
    if (row.options != nullptr) {
      // Splitting only takes text away, so the remainder cannot outgrow the options.
      EXPECT_LE(remainder.size(), std::strlen(row.options));
    }
  }
}

TEST(DriverSetupLanguage, BuffersCutTheirTexts) {
  DriverSetupParser parser;
  qxerr::Status status;
  // The text before "DriverSetup=" has 8 + 600 + 3 = 611 characters, and all of it belongs to the
  // remainder. The cut has to fall within it, or comparing with the start of the options below
  // would not hold.
  std::string options = "Cache=0," + std::string(600, 'x') + "=1,DriverSetup=Language:abcdefghijklmnopqrstuvwxyz";
  char language[qxslid::kLanguageBufferSize];
  char remainder[qxslid::kRemainderBufferSize];
  parser.splitLanguageToBuffers(options.c_str(), language, remainder, status);
  // Cutting is not an error: unlike getString, this call fills the buffer as far as it goes and
  // ends it with a terminator.
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(language, "abcdefghijklmno");
  EXPECT_EQ(std::strlen(remainder), qxslid::kRemainderBufferSize - 1);
  EXPECT_EQ(std::string(remainder), options.substr(0, qxslid::kRemainderBufferSize - 1));
  // A caller that wants only the language may pass null for the remainder.
  parser.splitLanguageToBuffers("DriverSetup=Language:en", language, nullptr, status);
  EXPECT_STREQ(language, "en");
}

TEST(DriverSetupParse, RefusedAllocationsEndInMemoryFullWithNothingLeft) {
  auto result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        DriverSetupParser parser;
        qxerr::Status status;
        qxhtl::String language;
        qxhtl::String remainder;
        // The objects are built before the fail point is armed and the checks run after it is
        // disarmed, because the test's own strings and messages allocate as well.
        fail.arm();
        registerPlugInTags(parser, status);
        // The calls go on without looking at the status, so after a refused allocation the later
        // ones must cope with an error that is already set.
        parser.parse("Model:V31A;BoardType:PXI;A:1;B:2;C:3;D:4;E:5;F:6;G:7", false, status);
        parser.splitLanguage("Simulate=1,DriverSetup=Language:fr;Model:V31A", language, &remainder, status);
        fail.disarm();
        if (status.code == 0) {
          // Eleven registered tags and the seven unknown ones, A to G, make 18. The results are
          // checked only when the run ended without an error.
          EXPECT_EQ(parser.tagCount(), 18u);
          EXPECT_EQ(textOf(remainder), "Simulate=1,DriverSetup=Model:V31A");
        }
        return status.code;
      },
      {qxrt::kMemoryFull});
  // Guards against a sweep that proves little: with so many tags and texts, more than ten
  // different allocations must have been refused.
  EXPECT_GT(result.failedRuns, 10u);
}

}  // namespace
