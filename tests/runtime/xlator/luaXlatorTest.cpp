/*
 * Runs the Lua translator end to end: each case builds a translator from embedded scripts, asks
 * for the text of a status, and compares the answer and the error code. Dynamic requests pass a
 * JSON status through statusJson and tTranslator, and items flattens the answer into
 * "type|key|value" strings that can be compared as a list. Static requests pass a number, whose
 * text comes from an errors table among the scripts or from files written to a tShareTree. The
 * later tests cover failure: bad JSON or format, Lua errors, refused memory, chunks that do not
 * compile and settings that do not work.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "luaTestSupport.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

namespace {

using qxtest::items;
using qxtest::tScripts;
using qxtest::tShareTree;
using Items = std::vector<std::string>;

// Languages sit in the low bits of the flags and 0 gives English. The environment starts at bit 8,
// so 0x100 | kFrench asks for French in environment 1.
constexpr int32_t kFrench = 1;
constexpr int32_t kGerman = 2;
constexpr int32_t kKorean = 4;
constexpr int32_t kChinese = 5;

// orderedData is the inside of an array, so several items are joined by commas without brackets.
// rest is pasted after a comma as bare members, so it must not be empty.
std::string statusJson(const std::string& orderedData,
                       const std::string& rest = R"("component":"qxdmmPAL","line":12)") {
  return R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[)" +
         orderedData + "]}," + rest + "}";
}

// The id is decimal here and comes out as eight upper-case hex digits: 1150001 is 0x118C31, shown
// as 0x00118C31.
constexpr char kAttributeId[] = R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001})";
// An elaboration carries no value: its translated text lands in the answer's value and the key is
// missing, which items prints as "elaboration|-|text".
constexpr char kInvalidTag[] = R"({"type":"elaboration","usage":"kSidlInvalidTag"})";

// Owns a translator for one test.
class tTranslator {
 public:
  explicit tTranslator(const tScripts& list, const char* settings = kLuaXlatorSettings)
      : _translator(qxtest::createLua(list, _createStatus, settings)) {}
  // Creation may fail and leave a null pointer, which the failure tests expect, so only a
  // translator that exists is destroyed.
  ~tTranslator() {
    if (_translator != nullptr) _translator->destroy(_translator);
  }
  // A copy would hold the same pointer and destroy the translator a second time.
  tTranslator(const tTranslator&) = delete;
  tTranslator& operator=(const tTranslator&) = delete;

  tXlatorInterface* get() const { return _translator; }
  const qxerr::Status& createStatus() const { return _createStatus; }

  std::string dynamic(const std::string& json, int32_t flags, qxerr::Status& status, const char* format = "json1") {
    return qxtest::dynamicDesc(_translator, json.c_str(), flags, format, status);
  }
  // For requests that must succeed. It uses EXPECT rather than ASSERT because a fatal assertion
  // can only return from a void function, and this one returns the answer.
  std::string dynamic(const std::string& json, int32_t flags) {
    qxerr::Status status;
    std::string answer = dynamic(json, flags, status);
    EXPECT_EQ(status.code, 0) << qxtest::detail(status);
    return answer;
  }
  std::string staticText(int32_t code, int32_t flags, qxerr::Status& status) {
    return qxtest::staticDesc(_translator, code, flags, status);
  }

 private:
  // Must stay declared before _translator: members are initialised in declaration order, and
  // createLua writes into this status while _translator is being initialised.
  qxerr::Status _createStatus;
  tXlatorInterface* _translator;
};

// Compares the whole text, since the driver name and the two directories in it steer the lookups
// the other tests rely on.
TEST(LuaXlator, SettingsText) {
  EXPECT_STREQ(kLuaXlatorSettings,
               R"({"qxxlatorlua_xlator":"mxlator","qxxlatorlua_settings":{"driverName":"qxDMM",)"
               R"("qxSharedErrorsDir":"$_qxShared32Dir/errors","MWErrorsDir":"$_qxShared32Dir/mwerrors"}})");
}

TEST(LuaXlator, WorkedExample) {
  tTranslator translator(qxtest::v22aScripts());
  ASSERT_NE(translator.get(), nullptr) << qxtest::detail(translator.createStatus());
  EXPECT_EQ(translator.get()->size, kXlatorInterfaceSize);
  std::string answer = translator.dynamic(statusJson(kAttributeId), 0);
  EXPECT_EQ(items(answer, "dynamic"), Items{"usage|Attribute Id|0x00118C31"});
  // Component and line move from the status into the debug list, and what is left over, here just
  // the translator name, follows as rest_of_input_json. The extra parentheses keep the macro from
  // splitting the braced list at its commas.
  EXPECT_EQ(items(answer, "debug"), (Items{"usage|Component|qxdmmPAL", "usage|Line|12",
                                           R"(usage|rest_of_input_json|{"translator":"mxlator_qxDMM"})"}));
}

// One request and the items expected in its "dynamic" list; v22a chooses between the two driver
// libraries' scripts in the test below.
struct tDynamicCase {
  const char* what;
  bool v22a;
  int32_t flags;
  std::string orderedData;
  Items dynamic;
};

TEST(LuaXlator, DynamicDescriptions) {
  // Together the rows fix the fallback order: a term missing in the asked language is given in
  // English, and a key without any term is shown itself. Languages 7 and 9 give English too. In an
  // id array each element is formatted on its own, so [1,255] becomes [0x00000001,0x000000FF].
  const tDynamicCase cases[] = {
      {"French", true, kFrench, kAttributeId, {"usage|ID d'attribut|0x00118C31"}},
      {"German elaboration", true, kGerman, kInvalidTag, {"elaboration|-|Ungültiges DriverSetup-Tag"}},
      {"Korean has no kSidl terms: the English ones stand", true, kKorean, kInvalidTag,
       {"elaboration|-|Invalid DriverSetup tag"}},
      {"Korean usage type", true, kKorean, kAttributeId, {"usage|속성 ID|0x00118C31"}},
      {"Chinese usage type",
       true,
       kChinese,
       R"({"type":"usage","usage":"kUsageTypeAffectedAttribute","value":"v"})",
       {"usage|受影响的属性：|v"}},
      {"without Korean terms English answers", false, kKorean, kInvalidTag, {"elaboration|-|Invalid DriverSetup tag"}},
      {"German errno text",
       false,
       kGerman,
       R"({"type":"elaboration","usage":"kSidlUsageTypeErrno"})",
       {"elaboration|-|Wert \"errno\" vom Systemaufruf."}},
      {"an unknown key is shown as such",
       true,
       kFrench,
       R"({"type":"usage","usage":"kUsageTypeSchemaErrorPath","value":"p"})",
       {"usage|kUsageTypeSchemaErrorPath|p"}},
      {"language 7", true, 7, kAttributeId, {"usage|Attribute Id|0x00118C31"}},
      {"language 9", true, 9, kAttributeId, {"usage|Attribute Id|0x00118C31"}},
      {"environment 15 counts as none", true, 0xF00 | kFrench, kAttributeId, {"usage|ID d'attribut|0x00118C31"}},
      {"headers, empty lines; other types skipped",
       true,
       0,
       R"({"type":"header","usage":"kUsageTypeValue"},{"type":"empty"},{"type":"comment","comment":"c"})",
       {"header|-|Value", "empty|-|-"}},
      {"arrays and numbers as text",
       true,
       0,
       R"({"type":"usage","usage":"kUsageTypeChannelName","value":["a",2,1.5]},)"
       R"({"type":"usage","usage":"kUsageTypeValue","value":7,"value_type":"int32_t"})",
       {"usage|Channel Name|[a,2,1.5]", "usage|Value|7"}},
      {"an id array",
       true,
       0,
       R"({"type":"usage","usage":"kUsageTypeConflictingAttr","value":[1,255]})",
       {"usage|Conflicting Properties|[0x00000001,0x000000FF]"}},
  };
  // Both translators serve all their rows, so a request must leave nothing behind that changes the
  // answer to a later one in another language.
  tTranslator v22a(qxtest::v22aScripts());
  tTranslator v31x(qxtest::v31xScripts());
  for (const tDynamicCase& c : cases) {
    SCOPED_TRACE(c.what);
    tTranslator& translator = c.v22a ? v22a : v31x;
    EXPECT_EQ(items(translator.dynamic(statusJson(c.orderedData), c.flags), "dynamic"), c.dynamic);
  }
}

// Ids are looked up as eight-digit hex strings without 0x, and enumeration values as strings too:
// 1150001 finds "00118C31", and its value 2 finds "AC Volts".
constexpr char kAttributesEng[] = R"(
local t = { encoding = "utf-8" }
local attributes = {
  ["00118C31"] = { shortName = "QXDMM_ATTR_FUNCTION", enums = { ["1"] = "DC Volts", ["2"] = "AC Volts" } },
}
function t.getAttribute(id) return attributes[id] end
return t
)";
// Answers every id with the same name, so FONCTION_JW in an answer proves that this table was
// consulted.
constexpr char kAttributesFraJw[] = R"(
local t = { encoding = "utf-8" }
function t.getAttribute(id) return { shortName = "FONCTION_JW", enums = {} } end
return t
)";

// The file name decides when a table is used: language first, then an optional environment suffix.
// Only English and French in jw exist here, so every other combination in the cases has to end at
// the English table.
TEST(LuaXlator, AttributeTablesAndEnumerations) {
  const tEmbeddedScript eng = qxtest::script("qxDMM_attributes_eng.lua", kAttributesEng);
  const tEmbeddedScript fraJw = qxtest::script("qxDMM_attributes_fra_jw.lua", kAttributesFraJw);
  tTranslator translator(qxtest::with(qxtest::v22aScripts(), {&eng, &fraJw}));
  // In the first item 1 becomes "DC Volts", while 3 has no entry and stays a number. The last item
  // has a value_type object that is not an enumeration, so its answer has no value and member
  // gives "-".
  const char* kEnum =
      R"({"type":"usage","usage":"kUsageTypeValue","value":[1,3],"value_type":{"type":"enum","id":1150001}},)"
      R"({"type":"usage","usage":"kUsageTypeValue","value":2,"value_type":{"type":"enum","id":1150001}},)"
      R"({"type":"usage","usage":"kUsageTypeValue","value":2,"value_type":{"type":"range"}})";
  const tDynamicCase cases[] = {
      {"French falls back to the English table",
       true,
       kFrench,
       kAttributeId,
       {"usage|ID d'attribut|QXDMM_ATTR_FUNCTION"}},
      {"French in jw has its own", true, 0x100 | kFrench, kAttributeId, {"usage|ID d'attribut|FONCTION_JW"}},
      {"German in jw falls back to English",
       true,
       0x100 | kGerman,
       kAttributeId,
       {"usage|Attribut-ID|QXDMM_ATTR_FUNCTION"}},
      {"environment 15 counts as none",
       true,
       0xF00 | kFrench,
       kAttributeId,
       {"usage|ID d'attribut|QXDMM_ATTR_FUNCTION"}},
      {"enumerations", true, 0, kEnum, {"usage|Value|[DC Volts,3]", "usage|Value|AC Volts", "usage|Value|-"}},
  };
  for (const tDynamicCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(items(translator.dynamic(statusJson(c.orderedData), c.flags), "dynamic"), c.dynamic);
  }
}

TEST(LuaXlator, WithoutAnyAttributeTableIdsStayNumbersAndTheDebugListSaysSo) {
  tScripts list = qxtest::v22aScripts();
  // Erases by pointer value, so the list must hold the address of this very script object for the
  // removal to take effect.
  std::erase(list, &qxLuaScript_qxmxl_defaultAttrTable);
  tTranslator translator(list);
  std::string answer = translator.dynamic(statusJson(kAttributeId, R"("file":"f.cpp")"), 0);
  EXPECT_EQ(items(answer, "dynamic"), Items{"usage|Attribute Id|0x00118C31"});
  // The missing table is no error for the caller: the status stays 0, and the load failure shows
  // up only as an internal_error_string between the file and the leftover input.
  EXPECT_EQ(items(answer, "debug"),
            (Items{"usage|File|f.cpp", "usage|internal_error_string|Cannot load qxmxl_defaultAttrTable\n",
                   R"(usage|rest_of_input_json|{"translator":"mxlator_qxDMM"})"}));
}

TEST(LuaXlator, OnlyJson1IsAFormat) {
  tTranslator translator(qxtest::v22aScripts());
  qxerr::Status status;
  EXPECT_EQ(translator.dynamic(statusJson(kAttributeId), 0, status, "xml"), "<null>");
  EXPECT_EQ(status.code, qxrt::kUnsupportedFormat);
  // Compares the complete detail, including the line number and the order of the members, unlike
  // the tests that search for a fragment.
  EXPECT_STREQ(status.detail, R"({"file":"qxxlatorlua/qxxlatorlua","line":271,"component":"qxdmmPAL",)"
                              R"("qxxlatorlua_debug":{"debug":"failed to get dynamic desc"}})");
}

TEST(LuaXlator, UndecodableJsonFailsTheCall) {
  tTranslator translator(qxtest::v22aScripts());
  // Covers truncated input, valid JSON that is not an object (a number and null), and a complete
  // object followed by a second one.
  for (const char* json : {"{\"translator\":", "5", "null", "{\"translator\":\"mxlator_qxDMM\"} {}"}) {
    qxerr::Status status;
    EXPECT_EQ(translator.dynamic(json, 0, status), "<null>");
    EXPECT_EQ(status.code, qxrt::kSoftwareFault);
    EXPECT_NE(qxtest::detail(status).find(R"("qxxlatorlua_debug":{"debug":"failed to get dynamic desc"})"),
              std::string::npos);
  }
}

constexpr char kRaisingErrors[] = R"(
return { encoding = "utf-8", getString = function(code) error("no table for " .. code) end }
)";
constexpr char kLatinErrors[] = R"(return { encoding = "latin1", getString = function() return "x" end })";
// Gives nil for any code but -52006, which lets the tests tell a table that does not know a code
// from one that fails.
constexpr char kErrorsTable[] = R"(
return { encoding = "utf-8", getString = function(code) if code == -52006 then return "from the table" end end }
)";

TEST(LuaXlator, ScriptErrorsCarryTheTraceback) {
  const tEmbeddedScript raising = qxtest::script("errors_eng.lua", kRaisingErrors);
  tTranslator translator(qxtest::with(qxtest::v22aScripts(), {&raising}));
  qxerr::Status status;
  EXPECT_EQ(translator.staticText(-52006, 0, status), "<null>");
  EXPECT_EQ(status.code, qxrt::kSoftwareFault);
  std::string detail = qxtest::detail(status);
  // Code 2 is Lua's runtime error status. The detail is JSON, so the quotes and the newline before
  // the traceback are expected in escaped form, as the raw string spells them.
  EXPECT_NE(detail.find(R"("internal_error":{"api":"lua","code":2,"string":"[string \"errors_eng.lua\"]:2: )"
                        R"(no table for -52006\nstack traceback:)"),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find(R"("qxxlatorlua_debug":{"debug":"failed to get static desc"})"), std::string::npos);
}

TEST(LuaXlator, ErrorsTablesComeFirstAndMustBeUtf8) {
  const tEmbeddedScript table = qxtest::script("errors_eng.lua", kErrorsTable);
  const tEmbeddedScript latin = qxtest::script("errors_fra.lua", kLatinErrors);
  tShareTree tree;
  tree.write("errors/English/e.txt", tShareTree::explanation("-52006", "from the file"));
  tTranslator translator(qxtest::with(qxtest::v22aScripts(), {&table, &latin}));
  qxerr::Status status;
  // There is no German table, so the English one answers, and it does so before the file that
  // describes the same code.
  EXPECT_EQ(translator.staticText(-52006, kGerman, status), "from the table");
  EXPECT_EQ(status.code, 0);
  // A table in the wrong encoding fails the call. The search does not move on to the English
  // table, although that one knows the code.
  EXPECT_EQ(translator.staticText(-52006, kFrench, status), "<null>");
  EXPECT_EQ(status.code, qxrt::kSoftwareFault);
  EXPECT_NE(qxtest::detail(status).find("Unsupported encoding"), std::string::npos);
}

TEST(LuaXlator, StaticSearchOrder) {
  tShareTree tree;
  // The order of this array is the search order under test: driver files before shared ones,
  // French before English, and the file directly in errors between those two.
  const char* const files[] = {
      "mwerrors/qxDMM/French/a.txt", "mwerrors/qxDMM/English/a.txt", "errors/French/a.txt", "errors/a.txt",
      "errors/English/a.txt",
  };
  // Each file describes the same code with its own path as the text, so the answer names the file
  // it came from.
  for (const char* file : files) tree.write(file, tShareTree::explanation("0xBFFA4011", file));
  tTranslator translator(qxtest::v22aScripts());
  for (const char* file : files) {
    qxerr::Status status;
    EXPECT_EQ(translator.staticText(static_cast<int32_t>(0xBFFA4011u), kFrench, status), file);
    EXPECT_EQ(status.code, 0);
    // Removing the file that just answered makes the next one in the array the expected winner.
    // The translator stays the same, so it must notice the change between calls.
    tree.remove(file);
  }
}

// A code no table and no file describes has no text: the call fails as the
// default translator's does, naming the code, so no words stand in for a
// description, whatever the language and however the search ended.
TEST(LuaXlator, ACodeWithoutADescriptionHasNoText) {
  const tEmbeddedScript table = qxtest::script("errors_eng.lua", kErrorsTable);
  tShareTree tree;
  tree.write("errors/English/e.txt", tShareTree::explanation("-52006", "from the file"));
  tTranslator withTable(qxtest::with(qxtest::v22aScripts(), {&table}));
  tTranslator withFiles(qxtest::v22aScripts());
  const struct {
    const char* what;
    // A reference, because tTranslator cannot be copied and the rows share two instances.
    tTranslator& translator;
    int32_t code;
    int32_t language;
  } rows[] = {
      {"errors table, German", withTable, -52005, kGerman},
      {"files only, English", withFiles, -52005, 0},
      {"files only, French", withFiles, static_cast<int32_t>(0xBFFA4011u), kFrench},
      {"files only, language 9", withFiles, static_cast<int32_t>(0xBFFA4011u), 9},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    qxerr::Status status;
    EXPECT_EQ(row.translator.staticText(row.code, row.language, status), "<null>");
    EXPECT_EQ(status.code, qxrt::kResourceNotFound);
    // The code is named in signed decimal: 0xBFFA4011 as an int32_t appears as -1074118639.
    EXPECT_NE(qxtest::detail(status).find(R"("debug":"no description of the code","code":)" +
                                          std::to_string(row.code)),
              std::string::npos)
        << qxtest::detail(status);
    // The state stays usable: a known code still has its text.
    qxerr::Status known;
    // The only German row is the one using the errors table, so the language tells which source
    // must answer. A German row for withFiles would need another way to choose the expected text.
    EXPECT_EQ(row.translator.staticText(-52006, 0, known), row.language == kGerman ? "from the table" : "from the file");
    EXPECT_EQ(known.code, 0);
  }
}

TEST(LuaXlator, AnAllocatorRefusalReachesTheCaller) {
  tShareTree tree;
  // The code needs a description, otherwise the call would fail as not found before asking for
  // memory.
  tree.write("errors/English/e.txt", tShareTree::explanation("1", "described"));
  tTranslator translator(qxtest::v22aScripts());
  // Reports its own error, which must reach the caller with the allocator's "refusing" location
  // intact.
  auto refusing = [](void*, size_t, void*, qxerr::Status* status) -> void* {
    status->setError(qxrt::kMemoryFull, {"refusing", 1, nullptr, qxrt::kMemoryFullConstant}, nullptr);
    return nullptr;
  };
  // Returns null without touching the status, so the translator itself has to report kMemoryFull
  // and add "allocate failed".
  auto silent = [](void*, size_t, void*, qxerr::Status*) -> void* { return nullptr; };
  qxerr::Status status;
  EXPECT_EQ(translator.get()->getStaticDesc(translator.get(), 1, 0, refusing, nullptr, &status), nullptr);
  EXPECT_EQ(status.code, qxrt::kMemoryFull);
  EXPECT_NE(qxtest::detail(status).find(R"("file":"refusing")"), std::string::npos);

  qxerr::Status quiet;
  EXPECT_EQ(translator.get()->getDynamicDesc(translator.get(), statusJson(kAttributeId).c_str(), 0, "json1", silent,
                                             nullptr, &quiet),
            nullptr);
  EXPECT_EQ(quiet.code, qxrt::kMemoryFull);
  EXPECT_NE(qxtest::detail(quiet).find(R"("qxxlatorlua_debug":{"debug":"allocate failed"})"), std::string::npos);
}

TEST(LuaXlator, BrokenChunksAreReportedAndFailTheState) {
  const tEmbeddedScript broken = qxtest::script("broken.lua", "return {");
  const tEmbeddedScript alsoBroken = qxtest::script("alsoBroken.lua", "x = = 1");
  const tEmbeddedScript notLua = qxtest::script("notes.txt", "not compiled");
  // Capturing has to start before the translator is built, because the chunks are compiled, and
  // the messages printed, during creation.
  testing::internal::CaptureStderr();
  qxerr::Status status;
  tTranslator translator(qxtest::with(qxtest::v22aScripts(), {&broken, &notLua, &alsoBroken}));
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(translator.get(), nullptr);
  EXPECT_EQ(translator.createStatus().code, qxrt::kSoftwareFault);
  // Loading carries on after the first broken chunk, so both are printed in list order. notes.txt
  // is passed over without a message although its text is not valid Lua.
  EXPECT_EQ(printed,
            "ERROR: Failed to load \"broken.lua\": [string \"broken.lua\"]:1: unexpected symbol near '<eof>'\n"
            "ERROR: Failed to load \"alsoBroken.lua\": [string \"alsoBroken.lua\"]:1: unexpected symbol near '='\n");
  std::string detail = qxtest::detail(translator.createStatus());
  // Of the two failures the status keeps the first, broken.lua. Code 3 is Lua's syntax error
  // status.
  EXPECT_NE(detail.find(R"("internal_error":{"api":"lua","code":3,"string":"[string \"broken.lua\"]:1:)"),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find(R"("qxxlatorlua_debug":{"debug":"failed to add embedded modules to preload table"})"),
            std::string::npos);
}

TEST(LuaXlator, AFailingSetupNamesTheRegistration) {
  // The first settings text is valid JSON naming a module that does not exist, the second does not
  // parse. Both must end in the same error, which names the registered translator and not the
  // module asked for.
  for (const char* settings : {R"({"qxxlatorlua_xlator":"nosuchmodule"})", "not json"}) {
    tTranslator translator(qxtest::v22aScripts(), settings);
    EXPECT_EQ(translator.get(), nullptr);
    EXPECT_EQ(translator.createStatus().code, qxrt::kSoftwareFault);
    EXPECT_NE(qxtest::detail(translator.createStatus()).find(R"("debug":"lua setupEnv failed","name":"mxlator_qxDMM")"),
              std::string::npos)
        << qxtest::detail(translator.createStatus());
  }
  // A status that already holds an error stops the creation, and the earlier code is kept rather
  // than replaced.
  qxerr::Status held;
  held.mergeCode(qxrt::kOsFault);
  EXPECT_EQ(qxtest::createLua(qxtest::v22aScripts(), held), nullptr);
  EXPECT_EQ(held.code, qxrt::kOsFault);
}

}  // namespace
