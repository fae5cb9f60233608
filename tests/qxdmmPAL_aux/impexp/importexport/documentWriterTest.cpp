// The document's exact text: the golden document, string escapes, numbers
// and the schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "impexp/importexport/documentWriter.h"
#include "impexpTestSupport.h"

namespace {

using namespace qxtest::impexp;

// Written by hand from the layout rules.
const char kGoldenDocument[] = R"({
   "formatVersion": 1,
   "oldestCompatibleFormatVersion": 1,
   "timeStamp": "2026-01-02T03:04:05",
   "session": {
      "resourceName": "PXI1Slot\"2\\/\u0001x",
      "channels": "",
      "optionString": "Simulate=1"
   },
   "generatedBy": {
      "name": "libqxdmmPAL_aux.so.22.5.0",
      "version": "22.5.0f58"
   },
   "devices": [
      {
         "alias": "PXI1Slot\"2\\/\u0001x",
         "modelNumber": 28816
      }
   ],
   "attributes": [
      {
         "id": 1150001,
         "name": "INT32_ATTR",
         "channel": "",
         "value": -5
      },
      {
         "id": 1150002,
         "name": "INT64_ATTR",
         "channel": "",
         "value": 5000000000123
      },
      {
         "id": 1150003,
         "name": "REAL64_ATTR",
         "channel": "",
         "value": 2083.0322947900847
      },
      {
         "id": 1150004,
         "name": "STRING_ATTR",
         "channel": "",
         "value": "a\"b\\c\td\u0001/)"
                              "\xc3\xa9"
                              R"("
      },
      {
         "id": 1150006,
         "name": "SESSION_ATTR",
         "channel": "",
         "value": 4000000000
      },
      {
         "id": 1150007,
         "name": "BOOLEAN_ATTR",
         "channel": "",
         "value": true
      }
   ]
})";

using DocumentWriter = ImpexpTest;

// The comparison covers layout, escapes, member order and the time stamp alike, so a change in any
// of them fails here. Ids run from 1150001 to 1150007 without 1150005, since an attribute that is
// not written leaves no gap or placeholder in the array.
TEST_F(DocumentWriter, TheGoldenDocumentByteForByte) {
  engine.setAll();
  EXPECT_EQ(exportText(), kGoldenDocument);
}

TEST_F(DocumentWriter, OnlyAttributesSetByTheUserAreWritten) {
  // Nothing set: an empty array on one line, last.
  std::string text = exportText();
  // The expected tail is 18 characters long, counting the newline and the closing brace. The size
  // check comes first because size() - 18 would wrap around on a shorter text and substr would
  // throw.
  EXPECT_TRUE(text.size() > 18 && text.substr(text.size() - 18) == "\"attributes\": []\n}") << text;

  engine.setAll();
  // A reset takes back the set-by-user state, so INT32_ATTR has to vanish from the next export
  // while its neighbour INT64_ATTR stays.
  ASSERT_EQ(Ivi_ResetAttribute(engine.vi, "", kInt32Id), VI_SUCCESS);
  text = exportText();
  EXPECT_EQ(text.find("INT32_ATTR"), std::string::npos);
  EXPECT_NE(text.find("INT64_ATTR"), std::string::npos);
  // These two stay out even after setAll, so the export follows the state of each attribute and
  // not just the list of ids.
  EXPECT_EQ(text.find("NOT_SET_ATTR"), std::string::npos);
  EXPECT_EQ(text.find("ADDR_ATTR"), std::string::npos);
}

// A non-finite real has no JSON number: the document stays strict JSON with
// a null, which an import refuses, naming the attribute, and the session
// keeps its configuration.
TEST_F(DocumentWriter, ANonFiniteRealIsWrittenAsNullWhichAnImportRefuses) {
  // The engine itself accepts the NaN; the null first appears when the document is rendered.
  ASSERT_EQ(Ivi_SetAttributeViReal64(engine.vi, "", kReal64Id, 0, std::numeric_limits<double>::quiet_NaN()),
            VI_SUCCESS);
  std::string text = exportText();
  EXPECT_NE(text.find("\"value\": null"), std::string::npos);
  // A finite value replaces the NaN, so the check at the end can tell an untouched attribute from
  // an overwritten one. NaN would not do, since it never compares equal to itself.
  ASSERT_EQ(Ivi_SetAttributeViReal64(engine.vi, "", kReal64Id, 0, 2.5), VI_SUCCESS);
  // The sets above may have left events of their own; from here on only the import can add one.
  engine.recorder.events.clear();
  // Calling the importer directly keeps the thrown failure with its items, where the exported C
  // function returns only a status. The size is the text's length without its terminator.
  tFailure failure = failureOf(
      [&] { importerExporter().importFromBuffer(static_cast<int32_t>(text.size()), text.c_str()); });
  ASSERT_TRUE(failure.thrown);
  EXPECT_EQ(failure.code, ::impexp::kErrCorruptedFormat.code);
  // Each item is searched for on its own, so the failure may carry further items, in whatever
  // order, without breaking the test.
  for (const std::string& named : {usageUint32("kUsageTypeAttributeId", static_cast<uint32_t>(kReal64Id)),
                                   usageText("kUsageTypeAttributeName", "REAL64_ATTR")}) {
    EXPECT_NE(std::find(failure.items.begin(), failure.items.end(), named), failure.items.end()) << named;
  }
  EXPECT_EQ(engine.getReal64(), 2.5);
  EXPECT_TRUE(engine.recorder.events.empty());
}

// The text of one value as the document writer writes it.
template <class Write>
std::string written(Write&& write) {
  ::impexp::json::StringBuffer buffer;
  ::impexp::PrettyJsonWriter writer(buffer);
  // These settings matter to the cases below: the three spaces are part of the head that gets cut
  // off, and a low limit on decimal places would cut tiny reals such as 5e-324 down to zero.
  writer.SetIndent(' ', 3);
  writer.SetMaxDecimalPlaces(324);
  ::impexp::WriterHelper helper(&writer);
  helper.startObject();
  write(helper);
  helper.endObject();
  std::string text = buffer.GetString();
  // With 5.0 as the value the buffer holds the 10 characters of this head, then "5.0", then a
  // newline and a brace. Of the 15 characters substr(10, 3) leaves just the value.
  const std::string head = "{\n   \"v\": ";
  // No JSON value starts with a question mark, so a text with another frame cannot match an
  // expected value by chance, and the whole text shows up in the failure message.
  if (text.compare(0, head.size(), head) != 0 || text.size() < head.size() + 2) return "?" + text;
  return text.substr(head.size(), text.size() - head.size() - 2);
}

TEST(DocumentWriterTables, StringEscapes) {
  const struct {
    std::string value;
    std::string text;
  } cases[] = {
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01", R"("\u0001")"},
      {"\x1f", R"("\u001F")"},
      {"\x7f", "\"\x7f\""},
      {"/", R"("/")"},
      {"\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},
      {std::string("cut\0here", 8), R"("cut")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeString("v", &c.value); }), c.text);
  }
}

// Reals get the shortest digits that read back as the same double, and a whole number keeps ".0"
// so that it still looks like a real. The rows at 1e20 and 1e21 stand on either side of the switch
// to an exponent.
TEST(DocumentWriterTables, Reals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e-7, "1e-7"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {5, "5.0"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e21"},
      {12.34, "12.34"},
      {0.001234, "0.001234"},
      {1.234e33, "1.234e33"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeReal64("v", &c.value); }), c.text);
  }
}

TEST(DocumentWriterTables, IntegersAndBooleans) {
  // Written as a subtraction because 2147483648 does not fit an int, so the negated literal would
  // have a wider type.
  int32_t negative = -2147483647 - 1;
  int64_t wide = INT64_MIN;
  // The largest 32-bit value would come out as -1 if it went through a signed type.
  uint32_t id = 4294967295u;
  // The value 2 shows that a boolean is true for a non-zero number other than 1 and is written as
  // a JSON word, not as the number.
  uint16_t two = 2, zero = 0;
  EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeInt32("v", &negative); }), "-2147483648");
  EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeInt64("v", &wide); }), "-9223372036854775808");
  EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeUInt32("v", &id); }), "4294967295");
  EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeBool("v", &two); }), "true");
  EXPECT_EQ(written([&](::impexp::WriterHelper& w) { w.writeBool("v", &zero); }), "false");
}

TEST(DocumentWriterTables, TheTimeStampHasTheIsoExtendedForm) {
  std::string stamp = ::impexp::UTCTimeGetter().getTime();
  // An assertion and not an expectation, because the loop below relies on the fixed positions of a
  // 19-character stamp such as 2026-01-02T03:04:05.
  ASSERT_EQ(stamp.size(), 19u) << stamp;
  for (size_t i = 0; i < stamp.size(); ++i) {
    // Dashes belong at 4 and 7, the T at 10 and colons at 13 and 16; '0' stands for a digit at the
    // other positions.
    char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
    if (expected == '0') {
      EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
    } else {
      EXPECT_EQ(stamp[i], expected) << stamp;
    }
  }
}

TEST(DocumentWriterTables, TheSchemaListsAttributesLast) {
  ::impexp::JSONSchemaGenerator generator;
  generator.addSchema("attributes", ::impexp::kAttributesSchema, true);
  ::impexp::json::Document schema;
  // Parse copies the strings into the document, so the temporary returned by serialize() may end
  // with this statement.
  schema.Parse(generator.serialize().c_str());
  ASSERT_TRUE(schema.IsObject());
  const ::impexp::json::Value& properties = schema["properties"];
  // Members keep the order of the parsed text, so the one before the end iterator is the one the
  // schema wrote last.
  auto last = properties.MemberEnd();
  --last;
  EXPECT_STREQ(last->name.GetString(), "attributes");
  EXPECT_EQ(compact(last->value),
            R"({"type":"array","items":{"properties":{"id":{"type":"integer"},"channel":{"type":"string"},)"
            R"("value":{}},"required":["id","channel","value"]}})");
  // The required names follow the order in which the golden document writes its top-level members.
  EXPECT_EQ(compact(schema["required"]),
            R"(["formatVersion","oldestCompatibleFormatVersion","timeStamp","session","generatedBy","devices",)"
            R"("attributes"])");
  // Compact: no white space outside strings.
  EXPECT_EQ(generator.serialize().find_first_of(" \n"), std::string::npos);
}

}  // namespace
