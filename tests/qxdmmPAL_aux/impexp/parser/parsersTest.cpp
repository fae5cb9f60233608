// Parsing, validation and the checks of an imported document against the
// session.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "impexp/parser/parsers.h"
#include "impexpTestSupport.h"

namespace {

using namespace qxtest::impexp;
using ::impexp::kErrCorruptedFormat;
using ::impexp::kErrIncompatibleModelNumber;
using ::impexp::kErrInvalidSchema;
using ::impexp::kErrInvalidVersionFormat;
using ::impexp::kErrLibraryOutOfDate;

// The three names say which stage is expected to refuse an import, and expectFailure takes one of
// them as its third argument. In the cases here syntax and schema failures belong to the string
// parser, versions, models and header values to the document parser, and the elements of the
// attribute list to the attribute parser.
constexpr char kStringParser[] = "impexp/parser/JSONStringParser";
constexpr char kDocumentParser[] = "impexp/parser/JSONDocumentParser";
constexpr char kAttributeParser[] = "impexp/parser/AttributeJSONParser";

// Tests judge a refused import from two sides: importFailure gives what was thrown, and
// sessionState, taken before and after, shows whether any attribute moved on the way to the
// refusal.
class Parsers : public ImpexpTest {
 protected:
  // The size passed leaves out the terminating NUL. An accepted text comes back with thrown false
  // and code 0, and by then it has really changed the session, so rows that expect success must
  // allow for the written values.
  tFailure importFailure(const std::string& text) {
    return failureOf([&] {
      importerExporter().importFromBuffer(static_cast<int32_t>(text.size()), text.c_str());
    });
  }
  tFailure importFailure(const tDocument& document) { return importFailure(document.text()); }

  // The attributes of the session as a text, to see that nothing changed.
  std::string sessionState() {
    // std::to_string writes the real with six decimals, so a smaller change of it would not show.
    // The address attribute, kAddrId, is not part of the text either.
    return std::to_string(engine.getInt32(kInt32Id)) + "|" + std::to_string(engine.getInt64()) + "|" +
           std::to_string(engine.getReal64()) + "|" + engine.getString() + "|" +
           std::to_string(engine.getSession()) + "|" + std::to_string(engine.getBoolean());
  }
};

// The names the engine fixture gives its attributes.
std::string attributeName(ViInt32 id) {
  // These names are compared with the name item of a refused value. An id not listed, kAddrId
  // among them, gives an empty name, so a new refusal row for such an attribute needs a case here
  // first.
  switch (id) {
    case kInt32Id:
      return "INT32_ATTR";
    case kInt64Id:
      return "INT64_ATTR";
    case kReal64Id:
      return "REAL64_ATTR";
    case kStringId:
      return "STRING_ATTR";
    case kSessionId:
      return "SESSION_ATTR";
    case kBooleanId:
      return "BOOLEAN_ATTR";
    default:
      return "";
  }
}

// The opening brackets come first, then as many closing ones: nested(3) is [[[]]], well formed at
// any depth, so only the depth limit can refuse it.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(Parsers, MalformedTextsAreCorrupted) {
  // nested(65) is one level past the deepest text that NestingUpToTheLimitParses accepts, and the
  // bracketed nested(70) is 71 levels deep. The document followed by {} fails for its second root
  // value, and 1e400 because it overflows a double. Texts with an array as root would also break
  // the schema's type rule, yet the syntax error must win.
  const std::string cases[] = {"", " \t\r\n", tDocument().text() + " {}", "{\"a\": 1,}", "[NaN]", nested(65),
                               nested(200000), "{\"formatVersion\": 1e400}",
                               // A schema violation does not hide a malformed rest.
                               "[1, 2", "{\"formatVersion\": \"1\", }", "[" + nested(70) + "]",
                               "{\"formatVersion\": 1.5, \"x\": 1e400}"};
  for (const std::string& text : cases) {
    // The trace shows the first 40 characters only, since nested(200000) alone is 400000
    // characters long.
    SCOPED_TRACE(text.substr(0, 40));
    expectFailure(importFailure(text), kErrCorruptedFormat, kStringParser, {comment("Invalid JSON File!!!")});
  }
}

TEST_F(Parsers, ANullTextIsANullPointer) {
  ::impexp::JSONStringParser parser("{}");
  // The parser is called directly because importFailure takes a std::string, which cannot stand
  // for a null pointer. The comment item is the same as for a malformed text; only the error code
  // tells the two apart.
  expectFailure(failureOf([&] { parser.parse(nullptr); }), ::impexp::kErrNullPtr, kStringParser,
                {comment("Invalid JSON File!!!")});
}

TEST_F(Parsers, NestingUpToTheLimitParses) {
  ::impexp::JSONStringParser parser("{}");
  // 64 levels are the last accepted depth; MalformedTextsAreCorrupted holds the other side with
  // 65.
  EXPECT_NO_THROW(parser.parse(nested(64).c_str()));
  // Brackets inside strings do not count.
  std::string text = "[\"" + std::string(100, '[') + "\\\"\"]";
  // The real depth is 1, but counting the 100 brackets in the string would give 101 and a refusal.
  // The escaped quote after them must not end the string: a scan that took it for the end would
  // read the closing quote as the start of another string.
  EXPECT_NO_THROW(parser.parse(text.c_str()));
}

TEST_F(Parsers, TheTextEndsAtItsFirstNul) {
  engine.setAll();
  std::string text = tDocument().text();
  // The size given to the import covers the NUL and the garbage after it, so success shows that
  // the NUL ends the text and not the length.
  text.push_back('\0');
  text += "garbage {";
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(text.size()),
                                                            text.data()),
            VI_SUCCESS);
}

TEST_F(Parsers, SchemaViolationsNameRuleKeywordAndPlace) {
  tDocument noTimeStamp;
  // An emptied member is expected to be absent from the text, not present with an empty value,
  // which is why these rows name the keyword required.
  noTimeStamp.timeStamp.clear();
  tDocument noModel;
  noModel.devices = R"([{"alias": "r"}])";
  tDocument realVersion;
  // 1.0 has a whole value but is written as a real, and the schema's type rule for the version
  // refuses it by its form.
  realVersion.formatVersion = "1.0";
  tDocument noAttributes;
  noAttributes.attributes.clear();
  tDocument noValue;
  noValue.attributes = R"([{"id": 1150001, "name": "n", "channel": ""}])";
  const struct {
    // schema points into the schema and place into the document, so the same spot reads
    // differently in each: the rule at #/properties/devices/items is broken by the element
    // #/devices/0. A missing member is reported at the object that lacks it, as there is no place
    // for the member itself.
    std::string text;
    const char* schema;
    const char* keyword;
    const char* place;
  } cases[] = {
      {"[]", "#", "type", "#"},
      {"5", "#", "type", "#"},
      {noTimeStamp.text(), "#", "required", "#"},
      {noModel.text(), "#/properties/devices/items", "required", "#/devices/0"},
      {realVersion.text(), "#/properties/formatVersion", "type", "#/formatVersion"},
      {noAttributes.text(), "#", "required", "#"},
      {noValue.text(), "#/properties/attributes/items", "required", "#/attributes/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectFailure(importFailure(c.text), kErrInvalidSchema, kStringParser,
                  {usageText("impexp_kUsageTypeSchemaRuleViolation", c.schema),
                   usageText("impexp_kUsageTypeSchemaViolationType", c.keyword),
                   usageText("impexp_kUsageTypeSchemaErrorPath", c.place)});
  }
}

TEST_F(Parsers, OptionalMembersMayBeMissing) {
  tDocument document;
  // The session leaves out resourceName, the device below its alias and the attribute its name.
  // Reading 9 back afterwards shows that the attribute is found by its id alone.
  document.session = R"({"channels": "", "optionString": ""})";
  document.devices = R"([{"modelNumber": 28816}])";
  document.attributes = R"([{"id": 1150001, "channel": "", "value": 9}])";
  EXPECT_EQ(importText(document.text()), VI_SUCCESS);
  EXPECT_EQ(engine.getInt32(kInt32Id), 9);
}

TEST_F(Parsers, FormatVersions) {
  const struct {
    const char* format;
    const char* oldest;
    // Format 1 with oldest compatible 2 contradicts itself and is corrupted. Format 3 with oldest
    // 2 is consistent but asks for a newer library. Format 5 with oldest 1 is accepted, so a
    // higher format number alone never refuses a document here; the oldest compatible version
    // decides. Code 0 stands for an accepted import.
    int32_t code;
  } cases[] = {{"1", "2", kErrCorruptedFormat.code}, {"3", "2", kErrLibraryOutOfDate.code}, {"5", "1", 0}};
  for (const auto& c : cases) {
    tDocument document;
    document.formatVersion = c.format;
    document.oldestCompatibleFormatVersion = c.oldest;
    tFailure failure = importFailure(document);
    EXPECT_EQ(failure.code, c.code) << c.format << "/" << c.oldest;
    if (c.code == kErrLibraryOutOfDate.code) {
      // The items are checked for this row only: the first carries 1 and the second 2, the oldest
      // compatible version that the row's document asks for.
      expectFailure(failure, kErrLibraryOutOfDate, kDocumentParser,
                    {usageInt32("impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion", 1),
                     usageInt32("impexp_kUsageTypeAttributeConfigurationExpectedVersion", 2)});
    } else if (c.code != 0) {
      expectFailure(failure, kErrCorruptedFormat, kDocumentParser, {});
    }
  }
}

TEST_F(Parsers, EveryDeviceMustBeOfTheSessionsModel) {
  const struct {
    const char* devices;
    // One foreign model refuses the document whether it stands first or last, so the check may not
    // stop at the first match. An empty list is refused as well, although no device in it differs.
    bool accepted;
  } cases[] = {
      {R"([{"modelNumber": 1}])", false},
      {R"([{"modelNumber": 28816}, {"modelNumber": 1}])", false},
      {R"([{"modelNumber": 1}, {"modelNumber": 28816}])", false},
      {R"([{"modelNumber": 28816}, {"alias": "other", "modelNumber": 28816}])", true},
      {"[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.devices);
    // The value is set anew for each row because the accepted row leaves 11 behind. Without this
    // the empty list, which comes after it, would find 11 where the check expects 7.
    ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 7), VI_SUCCESS);
    tDocument document;
    document.devices = c.devices;
    // Attributes that would fit are not read.
    document.attributes = "[" + element(kInt32Id, "11") + "]";
    tFailure failure = importFailure(document);
    if (c.accepted) {
      EXPECT_FALSE(failure.thrown);
      EXPECT_EQ(engine.getInt32(kInt32Id), 11);
    } else {
      expectFailure(failure, kErrIncompatibleModelNumber, kDocumentParser, {});
      EXPECT_EQ(engine.getInt32(kInt32Id), 7);
    }
  }
}

TEST_F(Parsers, GeneratorVersionGrammar) {
  // The accepted texts mark the upper bounds, 255.15.15 and build 16383, and the four phase
  // letters a, b, d and f. Text after the build number is allowed, as in 22.5.0f58xyz.
  for (const char* text : {"22.5.0f58", "0.0.0a0", "255.15.15d16383", "22.5.0f58xyz", "1.2.3b4"}) {
    EXPECT_TRUE(::impexp::isValidGeneratorVersion(text)) << text;
  }
  // Each number is tried just past its bound: 256, 16 and 16384. A leading zero is refused (05 and
  // 058) though a plain 0 is fine, the phase letter must be lower case, and the thirty-digit
  // number must be refused rather than wrap round to a small one.
  for (const char* text : {"22.05.0f58", "256.0.0f1", "22.16.0f1", "22.5.0c58", "22.5.0F58", "22.5.0f16384", "22.5",
                           "", "22.5.0f", "22.5.0f058", "123456789012345678901234567890.5.0f58", "22.5.16f1",
                           "-1.5.0f5"}) {
    EXPECT_FALSE(::impexp::isValidGeneratorVersion(text)) << text;
  }
  tDocument document;
  document.generatedBy = R"({"name": "x", "version": "22.5"})";
  // The refused version comes back in the item exactly as the document wrote it.
  expectFailure(importFailure(document), kErrInvalidVersionFormat, kDocumentParser,
                {usageText("impexp_kUsageTypeAttributeConfigurationVersion", "22.5")});
}

TEST_F(Parsers, ReadBoundedDecimalStopsAtTheLimit) {
  ::impexp::BoundedDecimal read = ::impexp::readBoundedDecimal("99999999999999999999", 0, 255);
  // Two digits give 99, still within 255; the third gives 999 and ends the read. next is therefore
  // 3, just after the digit that went over, and the remaining seventeen digits cannot overflow the
  // sum.
  EXPECT_FALSE(read.valid);
  EXPECT_EQ(read.next, 3u);
  // Reading starts at index 1, after the x. The limit itself is still valid, and next is 4, the
  // index of the point, so a caller can go on from there.
  read = ::impexp::readBoundedDecimal("x255.", 1, 255);
  EXPECT_TRUE(read.valid);
  EXPECT_EQ(read.value, 255u);
  EXPECT_EQ(read.next, 4u);
}

// Values of the wrong kind or range are refused with their place, and a
// value with the attribute it was meant for, before anything is set; null
// is of the wrong kind for every type.
TEST_F(Parsers, UntrustedValuesAreCheckedBeforeTheyAreRead) {
  engine.setAll();
  const std::string before = sessionState();
  const struct {
    // The ids lie one past what 32 bits hold, signed or unsigned: cut to 32 bits, 4294967296 would
    // turn into 0. Rows with a good element before the bad one show that the whole list is checked
    // first, since a walk that wrote as it went would already have set the first value. The
    // element 5 gets past the schema because required applies to objects only, so the attribute
    // parser has to refuse it.
    std::string attributes;
    const char* place;
    ViInt32 attribute = 0;  // the attribute a refused value was meant for; 0: no value refused
  } refused[] = {
      {.attributes = "[5]", .place = "#/attributes/0"},
      {.attributes = "[" + element(kInt32Id, "1") + ", 5]", .place = "#/attributes/1"},
      {.attributes = R"([{"id": 4294967296, "channel": "", "value": 1}])", .place = "#/attributes/0/id"},
      {.attributes = R"([{"id": -2147483649, "channel": "", "value": 1}])", .place = "#/attributes/0/id"},
      {.attributes = R"([{"id": 1150001, "name": 5, "channel": "", "value": 1}])", .place = "#/attributes/0/name"},
      {.attributes = "[" + element(kInt32Id, "4294967296") + "]",
       .place = "#/attributes/0/value",
       .attribute = kInt32Id},
      {.attributes = "[" + element(kInt32Id, "1.5") + "]", .place = "#/attributes/0/value", .attribute = kInt32Id},
      {.attributes = "[" + element(kInt32Id, "\"1\"") + "]", .place = "#/attributes/0/value", .attribute = kInt32Id},
      {.attributes = "[" + element(kInt32Id, "true") + "]", .place = "#/attributes/0/value", .attribute = kInt32Id},
      {.attributes = "[" + element(kInt32Id, "null") + "]", .place = "#/attributes/0/value", .attribute = kInt32Id},
      {.attributes = "[" + element(kInt64Id, "9223372036854775808") + "]",
       .place = "#/attributes/0/value",
       .attribute = kInt64Id},
      {.attributes = "[" + element(kInt64Id, "1.0") + "]", .place = "#/attributes/0/value", .attribute = kInt64Id},
      {.attributes = "[" + element(kInt64Id, "null") + "]", .place = "#/attributes/0/value", .attribute = kInt64Id},
      {.attributes = "[" + element(kReal64Id, "\"1\"") + "]", .place = "#/attributes/0/value", .attribute = kReal64Id},
      {.attributes = "[" + element(kReal64Id, "[]") + "]", .place = "#/attributes/0/value", .attribute = kReal64Id},
      {.attributes = "[" + element(kReal64Id, "null") + "]", .place = "#/attributes/0/value", .attribute = kReal64Id},
      {.attributes = "[" + element(kReal64Id, "2") + ", " + element(kReal64Id, "null") + "]",
       .place = "#/attributes/1/value",
       .attribute = kReal64Id},
      {.attributes = "[" + element(kStringId, "5") + "]", .place = "#/attributes/0/value", .attribute = kStringId},
      {.attributes = "[" + element(kStringId, "null") + "]", .place = "#/attributes/0/value", .attribute = kStringId},
      {.attributes = "[" + element(kSessionId, "-1") + "]", .place = "#/attributes/0/value", .attribute = kSessionId},
      {.attributes = "[" + element(kSessionId, "4294967296") + "]",
       .place = "#/attributes/0/value",
       .attribute = kSessionId},
      {.attributes = "[" + element(kSessionId, "{}") + "]", .place = "#/attributes/0/value", .attribute = kSessionId},
      {.attributes = "[" + element(kSessionId, "null") + "]", .place = "#/attributes/0/value", .attribute = kSessionId},
      {.attributes = "[" + element(kBooleanId, "1") + "]", .place = "#/attributes/0/value", .attribute = kBooleanId},
      {.attributes = "[" + element(kBooleanId, "\"true\"") + "]",
       .place = "#/attributes/0/value",
       .attribute = kBooleanId},
      {.attributes = "[" + element(kBooleanId, "null") + "]", .place = "#/attributes/0/value", .attribute = kBooleanId},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.attributes);
    tDocument document;
    document.attributes = c.attributes;
    std::vector<std::string> items{usageText("impexp_kUsageTypeSchemaErrorPath", c.place)};
    // A refusal of the element, its id or its name reports the place alone. Once a value is
    // refused, the attribute it was meant for is known, and its id and name are added.
    if (c.attribute != 0) {
      items.push_back(usageUint32("kUsageTypeAttributeId", static_cast<uint32_t>(c.attribute)));
      items.push_back(usageText("kUsageTypeAttributeName", attributeName(c.attribute)));
    }
    expectFailure(importFailure(document), kErrCorruptedFormat, kAttributeParser, items);
    EXPECT_EQ(sessionState(), before);
  }
  const struct {
    tDocument document;
    // An empty place marks the row that the schema refuses before the document parser runs; the
    // other rows pass the schema and fail on kind or range.
    const char* place;
  } header[] = {
      {[] { tDocument d; d.formatVersion = "4294967296"; return d; }(), "#/formatVersion"},
      {[] { tDocument d; d.oldestCompatibleFormatVersion = "-2147483649"; return d; }(),
       "#/oldestCompatibleFormatVersion"},
      {[] { tDocument d; d.devices = "[5]"; return d; }(), "#/devices/0"},
      {[] { tDocument d; d.devices = R"([{"modelNumber": 4294967296}])"; return d; }(), "#/devices/0/modelNumber"},
      {[] { tDocument d; d.session = "5"; return d; }(), ""},
  };
  for (const auto& c : header) {
    SCOPED_TRACE(c.document.text());
    tFailure failure = importFailure(c.document);
    // For the schema row only the code is checked; its items have their own test in
    // SchemaViolationsNameRuleKeywordAndPlace.
    if (*c.place == '\0') {
      EXPECT_EQ(failure.code, kErrInvalidSchema.code);
    } else {
      expectFailure(failure, kErrCorruptedFormat, kDocumentParser,
                    {usageText("impexp_kUsageTypeSchemaErrorPath", c.place)});
    }
    EXPECT_EQ(sessionState(), before);
  }
}

// A value of the right kind that the session refuses as it is written (out
// of its range): the session's status, with the place and the attribute the
// value was meant for; the walk ends there.
TEST_F(Parsers, AValueTheSessionRefusesNamesItsPlaceAndAttribute) {
  // The constant does not fit a positive int32_t, so the cast makes it the negative number by
  // which a driver status reports an error.
  constexpr int32_t kRefused = static_cast<int32_t>(0xBFFA0010u);
  const struct {
    ViAttr refusing;
    // Chooses the step that refuses, the check of the value or its write, so that both ways out of
    // the session are covered.
    bool inCheck;
  } cases[] = {{kInt32Id, true}, {kReal64Id, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(attributeName(c.refusing));
    engine.recorder.clear();
    // script refers to the entry inside the recorder, so the assignment below, through whichever
    // member the condition picks, takes effect for the import that follows.
    ivitest::Script& script = engine.recorder.scripts[c.refusing];
    (c.inCheck ? script.check : script.write) = kRefused;
    tDocument document;
    // The refused value stands in the middle, which gives the place index 1 and leaves the string
    // after it to show whether the walk went on. 99 is of the right kind for both attributes, as a
    // real also takes an integer.
    document.attributes = "[" + element(kBooleanId, "true") + ", " + element(c.refusing, "99") + ", " +
                          element(kStringId, "\"after\"") + "]";
    const tFailure failure = importFailure(document);
    ASSERT_TRUE(failure.thrown);
    EXPECT_EQ(failure.code, kRefused);
    EXPECT_EQ(failure.items, (std::vector<std::string>{
                                 usageText("impexp_kUsageTypeSchemaErrorPath", "#/attributes/1/value"),
                                 usageUint32("kUsageTypeAttributeId", static_cast<uint32_t>(c.refusing)),
                                 usageText("kUsageTypeAttributeName", attributeName(c.refusing))}));
    EXPECT_NE(engine.getString(), "after");
  }
  engine.recorder.clear();
}

TEST_F(Parsers, AcceptedValueForms) {
  tDocument document;
  // The numbers sit at the edges of their types: the lowest 32-bit and 64-bit integers and the
  // highest unsigned session handle. The real is written as an integer and the string is empty,
  // and both count as values.
  document.attributes = "[" + element(kInt32Id, "-2147483648") + ", " + element(kInt64Id, "-9223372036854775808") +
                        ", " + element(kReal64Id, "2") + ", " + element(kStringId, "\"\"") + ", " +
                        element(kSessionId, "4294967295") + ", " + element(kBooleanId, "false") + ", " +
                        element(kAddrId, "12345") + "]";
  ASSERT_EQ(importText(document.text()), VI_SUCCESS);
  EXPECT_EQ(engine.getInt32(kInt32Id), INT32_MIN);
  EXPECT_EQ(engine.getInt64(), INT64_MIN);
  EXPECT_EQ(engine.getReal64(), 2.0);
  EXPECT_EQ(engine.getString(), "");
  EXPECT_EQ(engine.getSession(), 4294967295u);
  EXPECT_EQ(engine.getBoolean(), 0);
  // The element for the address attribute does not fail the import, but its value is not applied:
  // the attribute still counts as never set by the user.
  EXPECT_EQ(Ivi_AttributeWasSetByUser(engine.vi, "", kAddrId), VI_FALSE);

  // The doubled backslash leaves the JSON escape for a NUL in the text. The document stays valid,
  // unlike one with a raw NUL, and the attribute's string ends at that character, which leaves x.
  document.attributes = "[" + element(kBooleanId, "true") + ", " + element(kStringId, "\"x\\u0000y\"") + "]";
  ASSERT_EQ(importText(document.text()), VI_SUCCESS);
  EXPECT_EQ(engine.getBoolean(), 1);
  EXPECT_EQ(engine.getString(), "x");

  // An id written signed or unsigned names the same attribute.
  document.attributes = R"([{"id": -1, "channel": "", "value": 1}])";
  // The id -1 is reported as 4294967295, the same 32 bits read unsigned. The refusal points at the
  // id, not the value, and carries no name.
  EXPECT_EQ(importFailure(document).items,
            (std::vector<std::string>{usageText("impexp_kUsageTypeSchemaErrorPath", "#/attributes/0/id"),
                                      usageUint32("kUsageTypeAttributeId", 4294967295u)}));
}

TEST_F(Parsers, ANonEmptyChannelListImportsTheSameWay) {
  tDocument document;
  document.session = R"({"resourceName": "r", "channels": "0,1", "optionString": ""})";
  document.attributes = "[" + element(kStringId, "\"kept\"") + "]";
  EXPECT_EQ(importText(document.text()), VI_SUCCESS);
  EXPECT_EQ(engine.getString(), "kept");
}

TEST(ExactNumbers, RealsReadBackToTheSameDouble) {
  // These values are the ones a shortened or carelessly rounded text would lose: fractions with no
  // finite binary form, the smallest subnormal 5e-324 and the largest finite double.
  const double values[] = {1.0 / 3, 1.0 / 600, 0.91872198684135509, 2083.0322947900847, 5e-324, DBL_MAX, 0.1,
                           -1e-300, 123456789.123456789};
  for (double value : values) {
    char text[64];
    ::impexp::json::StringBuffer buffer;
    ::impexp::json::Writer writer(buffer);
    writer.StartArray();
    writer.Double(value);
    writer.EndArray();
    std::snprintf(text, sizeof text, "%s", buffer.GetString());
    ::impexp::json::Document document;
    ASSERT_TRUE(::impexp::parseExactly(text, document)) << text;
    double read = document[0].GetDouble();
    // Comparing the bytes asks for the very same double, so an error in the last bit fails.
    EXPECT_EQ(std::memcmp(&read, &value, sizeof read), 0) << text;
  }
}

TEST(ExactNumbers, IntegersAreTypedLikeTheDefaultParse) {
  ::impexp::json::Document document;
  // The integers stand in pairs around each type's edge: 2147483647 is still an int and 2147483648
  // only unsigned, while 18446744073709551616, one past the largest 64-bit unsigned value, becomes
  // a double.
  ASSERT_TRUE(::impexp::parseExactly(
      "[0, -0, 2147483647, 2147483648, -2147483648, -2147483649, 4294967296, 18446744073709551615, "
      "18446744073709551616, -9223372036854775808, -9223372036854775809, 1e-400]",
      document));
  EXPECT_TRUE(document[0].IsInt());
  // -0 is typed as an integer, which has no negative zero, so its sign does not survive.
  EXPECT_TRUE(document[1].IsInt());
  EXPECT_TRUE(document[2].IsInt());
  EXPECT_TRUE(document[3].IsUint() && !document[3].IsInt());
  EXPECT_EQ(document[4].GetInt(), INT32_MIN);
  EXPECT_TRUE(document[5].IsInt64() && !document[5].IsInt());
  EXPECT_TRUE(document[6].IsUint64() && !document[6].IsUint());
  EXPECT_EQ(document[7].GetUint64(), UINT64_MAX);
  EXPECT_TRUE(document[8].IsDouble());
  EXPECT_EQ(document[9].GetInt64(), INT64_MIN);
  EXPECT_TRUE(document[10].IsDouble());
  // A number too small for a double becomes 0 and is accepted, whereas one too large, such as
  // 1.8e308 just above DBL_MAX, fails the parse below.
  EXPECT_EQ(document[11].GetDouble(), 0.0);
  EXPECT_FALSE(::impexp::parseExactly("[1.8e308]", document));
  EXPECT_FALSE(::impexp::parseExactly("[1e400]", document));
  EXPECT_FALSE(::impexp::parseExactly("[01]", document));
}

// Integers of up to 19 digits are read in one pass, longer ones by the
// general conversion; both type them like the default parse.
TEST(ExactNumbers, IntegersAroundTheOnePassLength) {
  const struct {
    const char* text;
    bool isUint64;
    bool isInt64;
    // magnitude is compared only when isUint64 is true and real only when it is false; the other
    // of the two is a filler 0. The lengths do not decide the type: 9999999999999999999 has 19
    // digits and exceeds a signed 64-bit integer, while 12345678901234567890 has 20 and still fits
    // an unsigned one.
    uint64_t magnitude;
    double real;
  } cases[] = {
      {.text = "1000000000000000000", .isUint64 = true, .isInt64 = true, .magnitude = 1000000000000000000u, .real = 0},
      {.text = "9999999999999999999", .isUint64 = true, .isInt64 = false, .magnitude = 9999999999999999999u, .real = 0},
      {.text = "12345678901234567890", .isUint64 = true, .isInt64 = false, .magnitude = 12345678901234567890u,
       .real = 0},
      {.text = "-9999999999999999999", .isUint64 = false, .isInt64 = false, .magnitude = 0,
       .real = -9999999999999999999.0},
      {.text = "99999999999999999999", .isUint64 = false, .isInt64 = false, .magnitude = 0,
       .real = 99999999999999999999.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ::impexp::json::Document document;
    // The text is a temporary that ends with this statement; the number read afterwards is held in
    // the document itself.
    ASSERT_TRUE(::impexp::parseExactly((std::string("[") + c.text + "]").c_str(), document));
    const ::impexp::json::Value& number = document[0];
    EXPECT_EQ(number.IsUint64(), c.isUint64);
    EXPECT_EQ(number.IsInt64(), c.isInt64);
    if (c.isUint64) {
      EXPECT_EQ(number.GetUint64(), c.magnitude);
    } else {
      // This row type must have fallen back to a double, as its integer fits neither 64-bit type,
      // and the bytes must equal those of the literal the compiler converted.
      ASSERT_TRUE(number.IsDouble());
      double read = number.GetDouble();
      EXPECT_EQ(std::memcmp(&read, &c.real, sizeof read), 0);
    }
  }
}

}  // namespace
