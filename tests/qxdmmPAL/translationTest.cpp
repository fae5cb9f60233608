/*
 * Checks the path from a recorded driver failure to its text: a status is filled with an error and
 * a translator's usage items, and the translation turns it into French, German, Korean and other
 * wordings. One group of tests goes through mxlateStatusToText. Another opens a driver library by
 * itself and walks its list of registrations, and a third calls the manager's exported functions
 * directly. The last sweep repeats the manager's calls and a whole translation while allocations
 * are refused. Translators belong to a library or to a session, so each is used only while that
 * owner is still open.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <lua5.1/lua.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "libraryLoads.h"
#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlatormgr/manager.h"
#include "qxxlator/mxlate.h"
#include "qxxlator/session.h"

namespace {

constexpr int32_t kFrench = 1;
constexpr int32_t kKorean = 4;

// The status of the driver's attribute check, as the drivers write it.
void attributeStatus(qxerr::Status& status) {
  // The error goes in first, then the translator's name, then the item that translator is to word.
  // The id is written as a number, and the French text shows it in hexadecimal: 1150001 is
  // 0x00118C31.
  status.setError(static_cast<int32_t>(0xBFFA4011u), {"attributes", 12, "qxdmm25", nullptr}, nullptr);
  tElaborationWriter writer;
  attachTranslatorInfo(writer, "mxlator_qxDMM", status);
  addUsageItem(writer, "kUsageTypeAttributeId", int32_t{1150001});
}

TEST(Translation, EndToEndInFrench) {
  qxerr::Status status;
  attributeStatus(status);
  // The translation's own outcome is kept apart from the failure being translated, so a problem in
  // translating never overwrites the code under test.
  qxerr::Status own;
  qxhtl::String out;
  // With these flags the answer is the usage item alone. The call with 0x40000007 below puts the
  // component, file and line after it.
  qxxlator::mxlateStatusToText(status, kFrench, 0x40000002, out, own);
  EXPECT_EQ(own.code, 0) << (own.detail != nullptr ? own.detail : "");
  EXPECT_STREQ(out.c_str(), "ID d'attribut: 0x00118C31");

  out.clear();
  qxxlator::mxlateStatusToText(status, kFrench, 0x40000007, out, own);
  EXPECT_EQ(own.code, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // what follows the line number is left open.
  std::string text = out.c_str();
  // No catalogue here describes the code: the text is the report alone.
  EXPECT_EQ(text.rfind("ID d'attribut: 0x00118C31\n\nComponent: qxdmm25\nFile: attributes\nLine: 12\n", 0), 0u)
      << text;
}

// The open records a refused driver setup with this translation, the items
// alone: it names what the parser refused, in the session's language. A term
// the dictionaries write as a sentence or a label ("...integer.", a
// full-width colon) gives up its closing mark for the separator.
TEST(Translation, ADriverSetupFailureNamesTheTagOrValue) {
  constexpr int32_t kEnglish = 0;
  constexpr int32_t kGerman = 2;
  constexpr int32_t kJapanese = 3;
  constexpr int32_t kChinese = 5;
  // Each row is one usage item in one language with the exact text expected. A usage that is plain
  // words, such as the AutoCloseBehavior one, is expected to come out as it stands, followed by
  // the separator and the value.
  const struct {
    int32_t language;
    const char* usage;
    const char* value;
    const char* text;
  } rows[] = {
      {.language = kEnglish, .usage = "kSidlInvalidTag", .value = "Foo", .text = "Invalid DriverSetup tag: Foo"},
      {.language = kEnglish, .usage = "kSidlRepeatedTag", .value = "Model", .text = "Repeated DriverSetup tag: Model"},
      {.language = kEnglish,
       .usage = "kSidlNotInteger",
       .value = "abc",
       .text = "DriverSetup value is not an integer: abc"},
      {.language = kEnglish,
       .usage = "kSidlUsageTypeErrno",
       .value = "13",
       .text = "Value of errno from system call: 13"},
      {.language = kEnglish,
       .usage = "Invalid value for AutoCloseBehavior",
       .value = "Sometimes",
       .text = "Invalid value for AutoCloseBehavior: Sometimes"},
      {.language = kFrench,
       .usage = "kSidlNotInteger",
       .value = "abc",
       .text = "La valeur de DriverSetup n'est pas un entier: abc"},
      {.language = kFrench, .usage = "kSidlRepeatedTag", .value = "Model", .text = "Tag DriverSetup répété: Model"},
      {.language = kGerman,
       .usage = "kSidlNotInteger",
       .value = "abc",
       .text = "DriverSetup-Wert ist keine ganze Zahl: abc"},
      {.language = kJapanese,
       .usage = "kSidlNotInteger",
       .value = "abc",
       .text = "ドライバセットアップの値が整数ではありません: abc"},
      {.language = kKorean, .usage = "kUsageTypeInvalidValue", .value = "x", .text = "유효하지 않은 값: x"},
      {.language = kChinese, .usage = "kUsageTypeAffectedAttribute", .value = "v", .text = "受影响的属性: v"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.usage);
    // A fresh status for each row keeps the items of earlier rows out of the text, which is
    // compared whole.
    qxerr::Status status;
    status.setError(static_cast<int32_t>(0xBFFA004Cu), {"DriverSetupParser", 156, "qxdmmPAL", nullptr}, nullptr);
    tElaborationWriter writer;
    attachTranslatorInfo(writer, "mxlator_qxDMM", status);
    addUsageItem(writer, row.usage, row.value);
    qxerr::Status own;
    qxhtl::String out;
    qxxlator::mxlateStatusToText(status, row.language, qxxlator::kTranslateStatus, out, own);
    EXPECT_EQ(own.code, 0) << (own.detail != nullptr ? own.detail : "");
    EXPECT_STREQ(out.c_str(), row.text) << row.language;
  }
}

// A driver library opened on its own, as the manager opens it.
class tDriver {
 public:
  // RTLD_NOW makes an unresolved symbol fail here instead of in a later call, and RTLD_LOCAL keeps
  // one driver's symbols from serving another library. A failed open leaves a null handle, which
  // the destructor skips.
  explicit tDriver(const char* file) : _handle(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
  ~tDriver() {
    if (_handle != nullptr) dlclose(_handle);
  }
  // A copy would close the same handle a second time.
  tDriver(const tDriver&) = delete;
  tDriver& operator=(const tDriver&) = delete;

  // Gives the head of the driver's registration list, or null when the library does not export the
  // accessor. The list belongs to the library, so it is good only while this object lives.
  const tXlatorRegistration* registrations() const {
    auto accessor = reinterpret_cast<tXlatorRegistrationsAccessor>(dlsym(_handle, kXlatorRegistrationsAccessorName));
    return accessor != nullptr ? accessor() : nullptr;
  }
  // The list is circular and its head is only a marker: the walk starts at head->next and ends on
  // coming back to the head, so an empty list gives no names. A null head is not handled; the test
  // asserts on registrations() first.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    const tXlatorRegistration* head = registrations();
    for (const tXlatorRegistration* r = head->next; r != head; r = r->next) out.push_back(r->name);
    return out;
  }
  // Makes a translator from the first registration of that name, with the settings stored there.
  // An unknown name gives null and leaves the status untouched. The caller must call the
  // translator's destroy before this object closes the library that holds its code.
  tXlatorInterface* create(const char* name, qxerr::Status& status) const {
    const tXlatorRegistration* head = registrations();
    for (const tXlatorRegistration* r = head->next; r != head; r = r->next) {
      if (std::string(r->name) == name) return r->create(r->name, r->settings, &status);
    }
    return nullptr;
  }

 private:
  void* _handle;
};

// The manager, opened as the plug-in's sessions open it.
struct tManager {
  // Looks up the four entry points by their exported names. Nothing is reported from here, so a
  // test checks the handle before calling through the pointers.
  tManager() : handle(dlopen(kXlatorManagerLibrary, RTLD_NOW)) {
    createSession = reinterpret_cast<tXlatorMgrCreateSession>(dlsym(handle, "qxxlatormgr_createSession"));
    destroySession = reinterpret_cast<tXlatorMgrDestroySession>(dlsym(handle, "qxxlatormgr_destroySession"));
    createXlator = reinterpret_cast<tXlatorMgrCreateXlator>(dlsym(handle, "qxxlatormgr_createXlator"));
    destroyXlator = reinterpret_cast<tXlatorMgrDestroyXlator>(dlsym(handle, "qxxlatormgr_destroyXlator"));
  }
  // Sessions must be destroyed before this runs, since destroySession is reached through the
  // handle closed here.
  ~tManager() { dlclose(handle); }
  tManager(const tManager&) = delete;
  tManager& operator=(const tManager&) = delete;

  void* handle;
  tXlatorMgrCreateSession createSession;
  tXlatorMgrDestroySession destroySession;
  tXlatorMgrCreateXlator createXlator;
  tXlatorMgrDestroyXlator destroyXlator;
};

// The modules a translator's state holds in package.preload.
std::set<std::string> preloads(tXlatorInterface* translator) {
  auto* state = static_cast<lua_State*>(translator->state);
  std::set<std::string> names;
  lua_getglobal(state, "package");
  lua_getfield(state, -1, "preload");
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    lua_pop(state, 1);
    names.insert(lua_tostring(state, -1));
  }
  // The last lua_next has taken the key away, so only package and preload are left; removing both
  // leaves the translator's stack as it was found.
  lua_pop(state, 2);
  return names;
}

// Asks the translator itself, without mxlateStatusToText, for the Korean wording of one item and
// returns its JSON answer. A null answer becomes "<null>", so a failed call shows as a mismatch
// instead of a crash.
std::string koreanElaboration(tXlatorInterface* translator) {
  const char* json =
      R"({"translator":"mxlator_qxDMM","translator_info":{"ordered_data":[{"type":"elaboration","usage":"kImpexpPathIsFolder"}]}})";
  qxerr::Status status;
  char* text =
      translator->getDynamicDesc(translator, json, kKorean, "json1", qxxlator::xlatorRealloc, nullptr, &status);
  std::string answer = text != nullptr ? text : "<null>";
  // The text came from the reallocator passed to getDynamicDesc, so it goes back through the same
  // one with size 0, after its copy was taken.
  qxxlator::xlatorRealloc(text, 0, nullptr, nullptr);
  return answer;
}

TEST(Translation, TheDriversCarryTheirOwnScriptLists) {
  // The sets are compared whole, so a script added to a driver or lost from it fails the test. The
  // first driver has two more term lists than the second, Korean and Chinese; without the Korean
  // one the second answers a Korean request in English.
  const std::set<std::string> common = {
      "json",    "commonTerms_eng", "commonTerms_jpn", "commonTerms_fra", "commonTerms_deu", "qxmxl_defaultAttrTable",
      "mxlator", "qxmxl_utilities", "qxxlatorlua"};
  std::set<std::string> v22a = common;
  v22a.insert({"commonTerms_kor", "commonTerms_chs"});
  struct {
    const char* file;
    std::set<std::string> scripts;
    const char* korean;
  } const drivers[] = {
      {"libqxdmm25.so", v22a, "\"value\":\"이 경로는 파일이 아니라 폴더를 가리킵니다.\""},
      {"libqxdmm20.so", common, R"("value":"The path names a folder, not a file.")"},
  };
  for (const auto& d : drivers) {
    SCOPED_TRACE(d.file);
    tDriver driver(d.file);
    ASSERT_NE(driver.registrations(), nullptr);
    EXPECT_EQ(driver.names(), (std::vector<std::string>{"mxlator_qxDMM", "qxxlator_default"}));
    qxerr::Status status;
    tXlatorInterface* translator = driver.create("mxlator_qxDMM", status);
    ASSERT_NE(translator, nullptr) << (status.detail != nullptr ? status.detail : "");
    EXPECT_EQ(preloads(translator), d.scripts);
    EXPECT_NE(koreanElaboration(translator).find(d.korean), std::string::npos) << koreanElaboration(translator);
    // The translator goes first: the driver declared above it closes the library at the end of
    // this round.
    translator->destroy(translator);
  }
}

// The manager serves the V22A driver's translator; the library stays loaded
// when the session that loaded it ends, so the next session's translator
// loads nothing.
TEST(Translation, TheManagerServesTheV22aDriverAndKeepsItLoaded) {
  tManager manager;
  ASSERT_NE(manager.handle, nullptr);
  qxerr::Status status;
  void* session = manager.createSession(&status);
  ASSERT_NE(session, nullptr);
  tXlatorInterface* translator = manager.createXlator(session, "mxlator_qxDMM", &status, 0);
  ASSERT_NE(translator, nullptr) << (status.detail != nullptr ? status.detail : "");
  EXPECT_EQ(preloads(translator).count("commonTerms_kor"), 1u);
  // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process. A
  // handle obtained this way still counts as a reference, hence the dlclose after it.
  void* loaded = dlopen("libqxdmm25.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded != nullptr) dlclose(loaded);

  // A name no library registers gives null and an error in the status, while the session and its
  // first translator stay usable.
  EXPECT_EQ(manager.createXlator(session, "mdbg", &status, 0), nullptr);
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  EXPECT_NE(
      std::string(status.detail).find(R"("qxxlatormgr_debug":{"debug":"unknown translator","xlatorName":"mdbg"})"),
      std::string::npos)
      << status.detail;
  // The session still holds the translator; destroying the session ends it.
  manager.destroySession(session);
  loaded = dlopen("libqxdmm25.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded != nullptr) dlclose(loaded);

  // The count is taken after the first session has ended, so an equal count later shows that the
  // second translator reused what was loaded.
  const unsigned long long loads = qxtest::libraryLoads();
  // The earlier status still carries the error for the unknown name, so the second session gets a
  // new one.
  qxerr::Status again;
  session = manager.createSession(&again);
  ASSERT_NE(session, nullptr);
  EXPECT_NE(manager.createXlator(session, "mxlator_qxDMM", &again, 0), nullptr)
      << (again.detail != nullptr ? again.detail : "");
  EXPECT_EQ(qxtest::libraryLoads(), loads);
  manager.destroySession(session);
}

// Memory refused by the platform allocator, then memory of the manager's own
// records running short: the manager's calls, and a failure's whole text
// through it, end in a status, never an abort.
TEST(Translation, ManagerAllocationFailures) {
  tManager manager;
  ASSERT_NE(manager.handle, nullptr);
  // A provider stays loaded once loaded, with what its initializers took:
  // it is loaded before the sweep counts blocks.
  {
    qxerr::Status status;
    void* session = manager.createSession(&status);
    ASSERT_NE(manager.createXlator(session, "mxlator_qxDMM", &status, 0), nullptr);
    manager.destroySession(session);
  }
  for (const bool standIns : {false, true}) {
    SCOPED_TRACE(standIns ? "the manager's own memory" : "the platform allocator");
    // Filled only in the second round, and then alive across both sweeps below; it ends with the
    // round.
    std::optional<qxtest::tStandInBookkeepingSweeps> bookkeeping;
    if (standIns) bookkeeping.emplace();
    const qxtest::tSweepResult calls = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          qxerr::Status status;
          // Refusals begin after the status exists and stop before the expectations, so that the
          // test framework's own allocations are not refused.
          fail.arm();
          void* session = manager.createSession(&status);
          // The calls go on after a failure, perhaps with a null session and a status already in
          // error, and the manager has to bear both.
          tXlatorInterface* first = manager.createXlator(session, "mxlator_qxDMM", &status, 0);
          tXlatorInterface* second = manager.createXlator(session, "qxxlator_default", &status, 0);
          manager.destroyXlator(session, first);
          fail.disarm();
          // A run must either report an error or deliver both translators; a null one under a
          // clean status fails.
          EXPECT_TRUE(status.isError() || (first != nullptr && second != nullptr));
          manager.destroySession(session);
          return status.code;
        },
        {qxrt::kMemoryFull});
    // Without a single failed run the sweep would have proved nothing.
    EXPECT_GT(calls.failedRuns, 0u);
    const qxtest::tSweepResult text = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          qxerr::Status status;
          // The failure to be translated is built before arming, so only the translation itself
          // meets refusals.
          attributeStatus(status);
          qxerr::Status own;
          qxhtl::String out;
          fail.arm();
          qxxlator::mxlateStatusToText(status, kFrench, qxxlator::kTranslateStatus, out, own);
          fail.disarm();
          // Success with an empty text would hide a shortage, so a clean outcome must come with
          // words.
          if (own.code == 0) {
            EXPECT_FALSE(out.empty()) << fail.nth();
          }
          return own.code;
        },
        // A translator's name that cannot be copied is an invalid parameter.
        {qxrt::kMemoryFull, qxrt::kStatus2MemoryFull, qxrt::kInvalidParameter});
    EXPECT_GT(text.failedRuns, 0u);
  }
}

}  // namespace
