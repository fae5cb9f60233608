// The native modules and the environment of a translator state, driven from
// Lua through a probe translator whose getDynamicDesc runs the text it gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "luaTestSupport.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlatorlua/luaModules.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

namespace {

using qxtest::tShareTree;

constexpr char kProbe[] = R"(
local probe = {}
function probe.getStaticDesc(code, language, environment)
  return string.format("%d %d %d", code, language, environment)
end
function probe.getDynamicDesc(chunk)
  return tostring(assert(loadstring(chunk))())
end
return probe
)";

constexpr char kProbeSettings[] = R"({"qxxlatorlua_xlator":"probe","qxxlatorlua_path":"a;$_tempDir/b\\c/"})";

// TMPDIR for one test.
class tTempDirScope {
 public:
  explicit tTempDirScope(const char* value) {
    const char* old = std::getenv("TMPDIR");
    _had = old != nullptr;
    if (_had) _old = old;
    setenv("TMPDIR", value, 1);
  }
  ~tTempDirScope() {
    if (_had) {
      setenv("TMPDIR", _old.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool _had;
  std::string _old;
};

class LuaModules : public ::testing::Test {
 protected:
  void SetUp() override {
    probe = qxtest::script("probe.lua", kProbe);
    qxtest::tScripts list = qxtest::with(qxtest::v22aScripts(), {&probe});
    translator = createLuaXlator(kLuaXlatorName, kProbeSettings, {list.data(), list.size()}, &createStatus);
    ASSERT_NE(translator, nullptr) << qxtest::detail(createStatus);
  }
  void TearDown() override {
    if (translator != nullptr) translator->destroy(translator);
  }
  std::string run(const std::string& chunk) {
    qxerr::Status status;
    std::string answer = qxtest::dynamicDesc(translator, chunk.c_str(), 0, "json1", status);
    EXPECT_EQ(status.code, 0) << qxtest::detail(status);
    return answer;
  }

  tTempDirScope temp{"/tmp/qxprobe"};
  tShareTree tree;
  tEmbeddedScript probe;
  qxerr::Status createStatus;
  tXlatorInterface* translator = nullptr;
};

TEST_F(LuaModules, FlagsReachTheScriptsUnchanged) {
  qxerr::Status status;
  EXPECT_EQ(qxtest::staticDesc(translator, -52006, 0xF09, status), "-52006 9 15");
}

TEST_F(LuaModules, SearchPathsAndLoadedLibraries) {
  EXPECT_EQ(run("return package.path .. '|' .. package.cpath"), "a/?.lua;/tmp/qxprobe/b/c/?.lua|");
  EXPECT_EQ(run("return qxxlatorlua_name"), "mxlator_qxDMM");
  // Debian's lfs opener leaves package.loaded alone; the state fills it.
  EXPECT_EQ(run("for _, name in ipairs({'lfs', 'stdint', 'qxxlatorluautils', 'json'}) do "
                "  if type(require(name)) ~= 'table' then return name end "
                "end return 'all'"),
            "all");
  EXPECT_EQ(run("return tostring(pcall(require, 'errors_eng'))"), "false");
  // lua-cjson ends the process when its malloc is refused: a state offers it
  // nowhere.
  EXPECT_EQ(run("return tostring(pcall(require, 'cjson'))"), "false");
}

TEST_F(LuaModules, Stdint) {
  const char* const kCases = R"(
    local u64, i64 = stdint.u64, stdint.i64
    local INT64_MIN = i64("-9223372036854775808")
    local function raises(f, message)
      local ok, err = pcall(f)
      return not ok and string.find(err, message, 1, true) ~= nil
    end
    local cases = {
      { tostring(u64("18446744073709551615")), "18446744073709551615" },
      { u64("18446744073709551615"):hexstring(), "ffffffffffffffff" },
      { tostring(i64("-5")), "-5" },
      { i64("-5"):hexstring(), "fffffffffffffffb" },
      { i64("0x10") == i64(16), true },
      { tostring(u64()), "0" },
      { tostring(u64(1, 2)), "0" },
      { tostring(u64(0) - 1), "18446744073709551615" },
      { u64(1) < u64(0) - 1, true },
      { i64(1) < i64(0) - 1, false },
      { tostring(u64(7) / 2), "3" },
      { tostring(i64(-7) / 2), "-3" },
      { tostring(i64(-7) % 2), "-1" },
      { tostring(2 * u64(3) + 1), "7" },
      { tostring(-u64(1)), "18446744073709551615" },
      { tostring(i64("9223372036854775807") + 1), "-9223372036854775808" },
      { tostring(INT64_MIN / -1), "-9223372036854775808" },
      { tostring(INT64_MIN % -1), "0" },
      { tostring(-INT64_MIN), "-9223372036854775808" },
      { raises(function() return u64({}) end, "u64 constructor arg must be a number or a string"), true },
      { raises(function() return i64(true) end, "i64 constructor arg must be a number or a string"), true },
      { raises(function() return u64("abc") end, 'Unable to parse a number out of "abc"'), true },
      { raises(function() return u64(1) + i64(1) end, "u64 expected, got userdata"), true },
      { raises(function() return i64(1) + "x" end, "Can't get a i64 from argument"), true },
      { raises(function() return u64(1) / 0 end, "u64 division by zero"), true },
      { raises(function() return i64(1) % u64(0) end, "i64 expected, got userdata"), true },
      { raises(function() return i64(1) % 0 end, "i64 modulo by zero"), true },
    }
    local failed = {}
    for index, case in ipairs(cases) do
      if case[1] ~= case[2] then
        table.insert(failed, index .. ": " .. tostring(case[1]))
      end
    end
    return table.concat(failed, "; ")
  )";
  EXPECT_EQ(run(kCases), "");
}

// The folders of the libraries' sources.
constexpr const char* kSourceFolders[] = {"runtime", "qxdmmPAL", "qxdmmPAL_aux", "qxsidl",  "qxslid",  "qxsld",
                                          "qxslgen", "qxsldd",   "qxslsdc",      "dmmcaps", "neutral", "common"};

// Calls `read` with the path and text of every source file of the libraries.
template <class Read>
void forEachSource(Read&& read) {
  namespace fs = std::filesystem;
  for (const char* folder : kSourceFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QX_SOURCE_ROOT) / folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      read(entry.path(), text.str());
    }
  }
}

// The terms of the translator's dictionaries that the libraries' code names
// as texts and that the translator's scripts name.
std::set<std::string> termsTheCodeNames() {
  const std::regex quoted(R"re("(k(?:UsageType|Sidl|Impexp|Driver|AuxTerm)[A-Za-z0-9_]*)")re");
  const std::regex bare(R"re(\b(k(?:UsageType|Sidl|Impexp|Driver|AuxTerm)[A-Za-z0-9_]*)\b)re");
  std::set<std::string> terms;
  forEachSource([&](const std::filesystem::path& path, const std::string& source) {
    const std::string name = path.filename().string();
    const std::string extension = path.extension().string();
    const bool script = extension == ".lua" && name.rfind("commonTerms_", 0) != 0;
    if (!(script || extension == ".cpp" || extension == ".h")) return;
    for (std::sregex_iterator it(source.begin(), source.end(), script ? bare : quoted), end; it != end; ++it) {
      terms.insert((*it)[1].str());
    }
  });
  return terms;
}

// The arguments of the call whose "(" stands at `open`, as written and
// trimmed; commas inside brackets and literals do not divide them.
std::vector<std::string> callArguments(const std::string& source, size_t open) {
  std::vector<std::string> arguments;
  std::string current;
  int depth = 0;
  for (size_t i = open + 1; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < source.size() && source[i] != c; ++i) {
        if (source[i] == '\\') ++i;
      }
      current += source.substr(start, i - start + 1);
      continue;
    }
    if (depth == 0 && (c == ',' || c == ')')) {
      const size_t first = current.find_first_not_of(" \t\n");
      const size_t last = current.find_last_not_of(" \t\n");
      arguments.push_back(first == std::string::npos ? "" : current.substr(first, last - first + 1));
      current.clear();
      if (c == ')') break;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    current += c;
  }
  return arguments;
}

// The places where `word` stands in `source` as a whole identifier.
std::vector<size_t> wordsIn(const std::string& source, const std::string& word) {
  auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::vector<size_t> places;
  for (size_t at = source.find(word); at != std::string::npos; at = source.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !inWord(source[at - 1])) && (end == source.size() || !inWord(source[end]))) places.push_back(at);
  }
  return places;
}

// The value assigned at `at` ("= value;", trimmed), or "" when no
// assignment stands there.
std::string assignedAt(const std::string& source, size_t at) {
  const size_t equals = source.find_first_not_of(" \t\n", at);
  if (equals == std::string::npos || source[equals] != '=' || source.compare(equals, 2, "==") == 0) return "";
  const size_t first = source.find_first_not_of(" \t\n", equals + 1);
  const size_t end = source.find(';', equals);
  if (first == std::string::npos || end == std::string::npos || first >= end) return "";
  const size_t last = source.find_last_not_of(" \t\n", end - 1);
  return source.substr(first, last - first + 1);
}

// What the sources record as usages of the translator's items (the
// "usage" of a usage item or of an elaboration), read where a call records
// one: a literal, or a named constant of the sources.
struct tRecordedUsages {
  std::set<std::string> usages;
  // Arguments in a usage's place that are neither: the walk cannot tell
  // what they record.
  std::set<std::string> unread;
};

tRecordedUsages usagesTheCodeRecords() {
  // The calls that record a usage and the place of its argument, with the
  // functions that pass one on to them.
  struct tRecorder {
    const char* function;
    size_t index;
  };
  constexpr tRecorder kRecorders[] = {
      {"addUsageItem", 1},   {"addUsageElaboration", 0}, {"addSetupItems", 1},
      {"reportFault", 2},    {"setBadOptionValue", 3},   {"setBadOptionValue", 4},
      {"readFailure", 3},    {"writeRefused", 2},        {"replaceConversionFailure", 2},
      {"addRefusalItem", 0},
  };
  // The parameters and variables through which a usage is passed on: the
  // recorded usage is their callers' (for "kind": what kindOf gives).
  const std::set<std::string> passedOn = {"usage",           "elaboration", "cause",         "subjectLabel",
                                          "refusal.subject", "kind",        "items[i].usage", "refusal.remedy->term"};
  // Functions that give a usage, read from their return statements.
  constexpr const char* kGivers[] = {"kindOf"};
  std::vector<std::string> sources;
  forEachSource([&](const std::filesystem::path& path, const std::string& source) {
    const std::string extension = path.extension().string();
    if (extension == ".cpp" || extension == ".h") sources.push_back(source);
  });

  const std::regex literal(R"re(^"((?:[^"\\]|\\.)*)"$)re");
  const std::regex constant(R"re(^(?:\w+::)*(k\w+)$)re");

  std::vector<std::string> arguments;
  for (const std::string& source : sources) {
    // The label of a shared-state refusal, set apart from its recording call.
    for (size_t at : wordsIn(source, "subject")) {
      const std::string value = assignedAt(source, at + std::strlen("subject"));
      if (!value.empty()) arguments.push_back(value);
    }
    for (const tRecorder& recorder : kRecorders) {
      for (size_t at : wordsIn(source, recorder.function)) {
        const size_t open = source.find_first_not_of(" \t\n", at + std::strlen(recorder.function));
        if (open == std::string::npos || source[open] != '(') continue;
        const std::vector<std::string> given = callArguments(source, open);
        if (given.size() > recorder.index) arguments.push_back(given[recorder.index]);
      }
    }
  }

  // The values a constant of that name is defined with, or a giver returns.
  auto valuesOf = [&](const std::string& name, bool giver) {
    std::vector<std::string> values;
    for (const std::string& source : sources) {
      for (size_t at : wordsIn(source, name)) {
        size_t after = at + name.size();
        if (!giver) {
          if (source.compare(after, 2, "[]") == 0) after += 2;
          const std::string value = assignedAt(source, after);
          if (std::regex_match(value, literal) || std::regex_match(value, constant)) values.push_back(value);
          continue;
        }
        const size_t open = source.find_first_not_of(" \t\n", after);
        if (open == std::string::npos || source[open] != '(') continue;
        const size_t brace = source.find_first_not_of(" \t\n", source.find(')', open) + 1);
        if (brace == std::string::npos || source[brace] != '{') continue;  // a call, not the definition
        size_t close = brace + 1;
        for (int depth = 1; close < source.size() && depth > 0; ++close) {
          depth += source[close] == '{' ? 1 : source[close] == '}' ? -1 : 0;
        }
        const std::string body = source.substr(brace, close - brace);
        for (size_t r : wordsIn(body, "return")) {
          const size_t end = body.find(';', r);
          const size_t first = body.find_first_not_of(" \t\n", r + std::strlen("return"));
          if (end != std::string::npos && first < end) values.push_back(body.substr(first, end - first));
        }
      }
    }
    return values;
  };

  tRecordedUsages recorded;
  const std::regex call(R"re(^(\w+)\s*\(.*\)$)re");
  // A parameter of a declaration or definition, "const char* usage".
  const std::regex parameter(R"re(^(?:const\s+)?[\w:]+(?:\s*[*&]+\s*|\s+)\w+(?:\s*=.*)?$)re");
  std::function<void(const std::string&, int)> resolve = [&](const std::string& argument, int depth) {
    std::smatch match;
    std::vector<std::string> values;
    if (std::regex_match(argument, match, literal)) {
      recorded.usages.insert(match[1].str());
      return;
    }
    if (argument == "nullptr" || passedOn.count(argument) != 0 || std::regex_match(argument, parameter)) return;
    if (depth < 4 && std::regex_match(argument, match, constant)) {
      values = valuesOf(match[1].str(), false);
    } else if (depth < 4 && std::regex_match(argument, match, call) &&
               std::find(std::begin(kGivers), std::end(kGivers), match[1].str()) != std::end(kGivers)) {
      values = valuesOf(match[1].str(), true);
    }
    for (const std::string& value : values) resolve(value, depth + 1);
    if (values.empty()) recorded.unread.insert(argument);
  };
  for (const std::string& argument : arguments) resolve(argument, 0);
  return recorded;
}

// Whether a usage reads as the code's own word (an identifier: lower-case
// first, or with an underscore or a capital inside), which a user must not
// read in place of a label. A capitalized word or a phrase of words is its
// own English label, and a name in capitals (an environment variable's) is
// what the user sets.
bool readsAsCode(const std::string& usage) {
  static const std::regex identifier(R"re(^[A-Za-z_][A-Za-z0-9_]*$)re");
  static const std::regex word(R"re(^[A-Z][a-z]+$)re");
  static const std::regex capitals(R"re(^[A-Z][A-Z0-9_]*$)re");
  return std::regex_match(usage, identifier) && !std::regex_match(usage, word) && !std::regex_match(usage, capitals);
}

// Every term the code names has its text in every dictionary, so that no
// user reads a key in place of a sentence. The Korean and Chinese
// dictionaries hold no terms of the session-information layer ("kSidl...");
// there the English text stands.
TEST_F(LuaModules, EveryTermTheCodeNamesIsInEveryDictionary) {
  const std::set<std::string> terms = termsTheCodeNames();
  for (const char* known : {"kUsageTypeFilePath", "kSidlInvalidTag", "kImpexpDocumentInUse",
                            "kImpexpDocumentBeingWritten", "kImpexpPathIsFolder", "kUsageTypeAttributeIdentifier"}) {
    EXPECT_EQ(terms.count(known), 1u) << known << " not found in the sources";
  }
  struct tDictionary {
    const char* module;
    bool sessionInformation;  // holds the "kSidl..." terms
  };
  const tDictionary dictionaries[] = {{"commonTerms_eng", true},  {"commonTerms_fra", true},
                                      {"commonTerms_deu", true},  {"commonTerms_jpn", true},
                                      {"commonTerms_kor", false}, {"commonTerms_chs", false}};
  for (const tDictionary& dictionary : dictionaries) {
    SCOPED_TRACE(dictionary.module);
    std::string list;
    for (const std::string& term : terms) {
      if (dictionary.sessionInformation || term.rfind("kSidl", 0) != 0) list += "'" + term + "', ";
    }
    const std::string missing =
        run(std::string("local d = require('") + dictionary.module + "') local missing = {} for _, key in ipairs({" +
            list + "}) do if type(d.getString(key)) ~= 'string' then missing[#missing + 1] = key end end " +
            "return table.concat(missing, ' ')");
    EXPECT_EQ(missing, "") << "the terms without a text";
  }
}

// No usage the code records reaches a user's text as the code's word: each
// has its label or sentence, in each language the translator serves (a
// language's dictionary that lacks one gives the English one).
TEST_F(LuaModules, NoUsageTheCodeRecordsReachesATextRaw) {
  const tRecordedUsages recorded = usagesTheCodeRecords();
  std::string unread;
  for (const std::string& argument : recorded.unread) unread += argument + "; ";
  EXPECT_EQ(unread, "") << "usages the walk cannot read";
  for (const char* known :
       {"impexp_kUsageTypeSchemaRuleViolation", "impexp_kUsageTypeAttributeConfigurationVersion",
        "errorCodeIfAliasNotFound", "errorCode", "error", "kSidlNotInteger", "kImpexpPathIsFolder",
        "kUsageTypeParameterName", "String conversion failed", "Not opened", "Reason", "QXDMM_SHARED_STATE_DIR"}) {
    EXPECT_EQ(recorded.usages.count(known), 1u) << known << " not found in the sources";
  }
  std::string words;
  for (const std::string& usage : recorded.usages) {
    if (readsAsCode(usage)) words += "[[" + usage + "]], ";
  }
  const std::string raw =
      run("qxxlatorlua_settings = qxxlatorlua_settings or {} "
          "local json = require('json') local mxlator = require('mxlator') local raw = {} "
          "for _, word in ipairs({" +
          words +
          "}) do for language = 0, 5 do "
          "  local status = json.encode({translator_info = {ordered_data = {"
          "    {type = 'usage', usage = word, value = 'v'}, {type = 'elaboration', usage = word}}}}) "
          "  local dynamic = json.decode(mxlator.getDynamicDesc(status, language, 0, 'json1')).dynamic "
          "  if dynamic[1].key == word or dynamic[2].value == word then "
          "    raw[#raw + 1] = word .. ' (language ' .. language .. ')' end "
          "end end return table.concat(raw, ', ')");
  EXPECT_EQ(raw, "") << "usages shown as the code's words";
}

TEST_F(LuaModules, NativeFunctions) {
  tree.write("errors/English/a.txt", tShareTree::explanation("7", "seven"));
  EXPECT_EQ(run("local u = qxxlatorluautils return u.lookupVariable('n', '_qxShared32Dir') .. '|' .. "
                "u.lookupVariable('n', '_nosuch') .. '|' .. u.lookupVariable('n', '_commonAppDataDir') .. '|' .. "
                "u.lookupVariable('n', '_tempDir')"),
            tree.root() + "||/var/local/quorvex|/tmp/qxprobe");
  EXPECT_EQ(run("return qxxlatorluautils.convertLangToDir(5)"), "ChineseS");
  EXPECT_EQ(run("local ok, e = pcall(qxxlatorluautils.convertLangToDir, 6) return e"),
            R"({"error_constant":"qxapalerr_invalidParameter","file":"qxxlator/explanationFiles","line":40,)"
            R"("component":"qxdmmPAL","qxxlator_debug":{"jwerrorsparser":"invalid language","lang":6}})");
  EXPECT_EQ(run("local u = qxxlatorluautils return u.mbsToUtf8(1, 'é') .. tostring(u.mbsToUtf8(1, nil))"), "énil");
  EXPECT_EQ(run("return qxmxl_unmapErrorCode(3220848657)"), "-1074118639");
  const std::string errors = tree.path("errors");
  EXPECT_EQ(run("local u = qxxlatorluautils return u.findErrorDescriptionFromErrorsDir('" + errors +
                "', 7, 0) .. "
                "u.findErrorDescriptionFromFile('" +
                errors +
                "/English', 7) .. "
                "tostring(u.findErrorDescriptionFromDir('" +
                errors + "/English', 8))"),
            "sevensevennil");
  EXPECT_NE(run("local ok, e = pcall(qxxlatorluautils.findErrorDescriptionFromDir, '" + errors +
                "/Korean', 7) "
                "return e")
                .find(R"("debug":"open dir failed")"),
            std::string::npos);
}

struct tExpandCase {
  const char* path;
  std::string expanded;
  int32_t status;
  const char* debug;
};

TEST_F(LuaModules, PathExpansion) {
  const tExpandCase cases[] = {
      {"$_qxShared32Dir/errors", tree.root() + "/errors", 0, ""},
      {"$_tempDir/$_commonAppDataDir/x", "/tmp/qxprobe//var/local/quorvex/x", 0, ""},
      {"$nosuch/a", "/a", 0, ""},
      {"plain", "plain", 0, ""},
      {"x/$_tempDir", "", qxrt::kInvalidParameter,
       R"("qxxlator_debug":{"qxxlatordll":"plugin dll path invalid","dllPath":"x/$_tempDir"})"},
  };
  for (const tExpandCase& c : cases) {
    SCOPED_TRACE(c.path);
    qxerr::Status status;
    qxhtl::String out;
    qxxlatorlua::expandPath(c.path, out, status);
    EXPECT_EQ(status.code, c.status);
    if (c.status == 0) {
      EXPECT_EQ(std::string(out.c_str()), c.expanded);
    }
    EXPECT_NE(qxtest::detail(status).find(c.debug), std::string::npos) << qxtest::detail(status);
  }
  EXPECT_EQ(
      run("local ok, e = pcall(qxxlatorluautils.expandPath, 'n', '$_tempDir') return tostring(ok) .. e").find("false{"),
      0u);
}

TEST_F(LuaModules, AValueNamingAVariableEndsWithAnError) {
  tTempDirScope selfReferencing("$_tempDir/x");
  qxerr::Status status;
  qxhtl::String out;
  qxxlatorlua::expandPath("$_tempDir/y", out, status);
  EXPECT_EQ(status.code, qxrt::kInvalidParameter);
  EXPECT_NE(qxtest::detail(status).find(R"("qxxlatordll":"path expansion does not end","dllPath":"$_tempDir/y")"),
            std::string::npos)
      << qxtest::detail(status);

  // Through a translator whose errors directory lies under it.
  qxtest::tScripts list = qxtest::v22aScripts();
  qxerr::Status createStatus;
  tXlatorInterface* mxlator = createLuaXlator(
      kLuaXlatorName, R"({"qxxlatorlua_xlator":"mxlator","qxxlatorlua_settings":{"qxSharedErrorsDir":"$_tempDir/e"}})",
      {list.data(), list.size()}, &createStatus);
  ASSERT_NE(mxlator, nullptr);
  qxerr::Status callStatus;
  EXPECT_EQ(qxtest::staticDesc(mxlator, 1, 0, callStatus), "<null>");
  EXPECT_EQ(callStatus.code, qxrt::kSoftwareFault);
  EXPECT_NE(qxtest::detail(callStatus).find("path expansion does not end"), std::string::npos);
  mxlator->destroy(mxlator);
}

}  // namespace
