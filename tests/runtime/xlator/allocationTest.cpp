// Refused platform allocations across translator and session creation,
// table growth and lookups: each run ends in a memory-class status or a
// documented null, and leaks nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "allocationSweep.h"
#include "fakeXlators.h"
#include "luaTestSupport.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlator/defaultTranslator.h"
#include "qxxlator/mxlate.h"
#include "qxxlator/session.h"
#include "qxxlatorlua/luaXlator.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

namespace {

using qxtest::tFailPoint;
using qxtest::tFakeBehaviour;
using qxtest::tFakeXlators;
using qxtest::tShareTree;

constexpr char kWorkedExample[] =
    R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
    R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001}]},"component":"qxdmmPAL","line":12})";

TEST(XlatorAllocation, LuaTranslatorCreateAndDescriptions) {
  tShareTree tree;
  tree.write("errors/English/e.txt", tShareTree::explanation("5", "five"));
  qxtest::tScripts list = qxtest::v22aScripts();
  for (bool andLater : {false, true}) {
    // A refusal inside a protected search reads as "not found"; one inside
    // a native call the script does not protect fails the call with -52003.
    qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](tFailPoint& fail) {
          // No std::string while armed: its allocations would be refused too.
          qxerr::Status status;
          fail.arm();
          tXlatorInterface* translator = qxtest::createLua(list, status);
          char* dynamic = nullptr;
          char* text = nullptr;
          if (translator != nullptr) {
            dynamic = translator->getDynamicDesc(translator, kWorkedExample, 1, "json1", qxxlator::xlatorRealloc,
                                                 nullptr, &status);
            text = translator->getStaticDesc(translator, 5, 1, qxxlator::xlatorRealloc, nullptr, &status);
          }
          fail.disarm();
          if (translator != nullptr) translator->destroy(translator);
          if (status.code == 0) {
            EXPECT_NE(dynamic, nullptr);
            EXPECT_NE(text, nullptr);
          }
          qxtest::takeText(dynamic);
          qxtest::takeText(text);
          return status.code;
        },
        {qxrt::kMemoryFull, qxrt::kSoftwareFault}, andLater);
    EXPECT_GT(result.failedRuns, 0u);
  }
}

// The interpreter's own memory does not come from the platform allocator: a
// state allocator that refuses its n-th growth stands in for a full heap.
class tRefusingLuaMemory {
 public:
  explicit tRefusingLuaMemory(uint64_t refuse) : _refuse(refuse) {}
  static void* allocate(void* user, void* block, size_t oldSize, size_t newSize) {
    auto& self = *static_cast<tRefusingLuaMemory*>(user);
    if (newSize == 0) {
      if (block != nullptr) --self.live;
      std::free(block);
      return nullptr;
    }
    if ((block == nullptr || newSize > oldSize) && ++self.growths == self._refuse) {
      self.refused = true;
      return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved != nullptr && block == nullptr) ++self.live;
    return moved;
  }
  uint64_t growths = 0;
  int64_t live = 0;
  bool refused = false;

 private:
  uint64_t _refuse;
};

// The file a descriptor refers to; {0, 0} when it is not open.
std::pair<dev_t, ino_t> fileOf(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? std::pair{info.st_dev, info.st_ino} : std::pair<dev_t, ino_t>{0, 0};
}

// Every refusal fails the call with a status and frees all the interpreter
// took; none closes the process's standard streams (an io library stopped
// halfway leaves their handles closing them when collected).
TEST(XlatorAllocation, ARefusedInterpreterAllocationFailsCleanly) {
  const std::pair<dev_t, ino_t> standard[] = {fileOf(0), fileOf(1), fileOf(2)};
  tShareTree tree;
  tree.write("errors/English/e.txt", tShareTree::explanation("5", "five"));
  qxtest::tScripts list = qxtest::v22aScripts();
  auto run = [&](tRefusingLuaMemory& memory) {
    qxerr::Status status;
    tXlatorInterface* translator = createLuaXlatorWith(kLuaXlatorName, kLuaXlatorSettings, {list.data(), list.size()},
                                                       &tRefusingLuaMemory::allocate, &memory, &status);
    if (translator != nullptr) {
      qxtest::takeText(translator->getDynamicDesc(translator, kWorkedExample, 1, "json1", qxxlator::xlatorRealloc,
                                                  nullptr, &status));
      qxtest::takeText(translator->getStaticDesc(translator, 5, 1, qxxlator::xlatorRealloc, nullptr, &status));
      translator->destroy(translator);
    }
    EXPECT_EQ(memory.live, 0);
    return status.code;
  };
  tRefusingLuaMemory whole(0);
  ASSERT_EQ(run(whole), 0);
  ASSERT_GT(whole.growths, 100u);
  // The first growths (the state itself, the libraries), then a spread over
  // the rest up to the last one.
  std::vector<uint64_t> refusals;
  for (uint64_t n = 1; n <= 40; ++n) refusals.push_back(n);
  for (uint64_t n = 41; n <= whole.growths; n += whole.growths / 97 + 1) refusals.push_back(n);
  refusals.push_back(whole.growths);
  // The interpreter hashes some table keys by address, so a run's count of
  // growths varies by a few with the heap's layout: a refusal among the last
  // ones may lie beyond a run that then simply works.
  const uint64_t surelyReached = whole.growths - whole.growths / 100;
  for (uint64_t n : refusals) {
    SCOPED_TRACE(n);
    tRefusingLuaMemory memory(n);
    const int32_t code = run(memory);
    if (n <= surelyReached) {
      EXPECT_TRUE(memory.refused);
    }
    if (!memory.refused) {
      EXPECT_EQ(code, 0);
    }
    EXPECT_TRUE(code == 0 || code == qxrt::kMemoryFull || code == qxrt::kSoftwareFault) << code;
  }
  tRefusingLuaMemory first(1);
  EXPECT_EQ(run(first), qxrt::kMemoryFull);  // no state at all
  for (int fd = 0; fd <= 2; ++fd) {
    EXPECT_EQ(fileOf(fd), standard[fd]) << "descriptor " << fd;
  }
}

TEST(XlatorAllocation, DefaultTranslator) {
  tShareTree tree;
  tree.write("errors/French/f.txt", tShareTree::explanation("4", "quatre"));
  tree.write("errors/English/e.txt", tShareTree::explanation("5", "five"));
  tXlatorInterface* translator = defaultXlatorRegistration().create(kDefaultXlatorName, "{}", nullptr);
  ASSERT_NE(translator, nullptr);
  auto run = [&](int32_t code, const char* expected) {
    return [=](tFailPoint& fail) {
      qxerr::Status status;
      fail.arm();
      char* text = translator->getStaticDesc(translator, code, 1, qxxlator::xlatorRealloc, nullptr, &status);
      fail.disarm();
      if (status.code == 0) {
        EXPECT_EQ(qxtest::takeText(text), expected);
      }
      return status.code;
    };
  };
  qxtest::sweepAllocationFailures(run(5, "five"), {qxrt::kMemoryFull}, true);
  // A failure in French is dropped for the English retry, which lacks code 4.
  qxtest::sweepAllocationFailures(run(4, "quatre"), {qxrt::kMemoryFull, qxrt::kResourceNotFound});
}

TEST(XlatorAllocation, SessionsTablesAndNestedTranslation) {
  tShareTree tree;
  std::vector<tFakeBehaviour> fakes;
  for (int i = 0; i < 9; ++i) {
    fakes.push_back(
        {"t" + std::to_string(i), "static %d", 0, R"({"dynamic":[{"type":"usage","key":"k","value":"v"}]})"});
  }
  tFakeXlators registered{fakes};
  std::string detail = R"({"translator":"t0","nested_error":[)";
  for (int i = 1; i < 9; ++i) {
    detail += std::string(i > 1 ? "," : "") + R"({"translator":"t)" + std::to_string(i) + R"(","code":)" +
              std::to_string(i) + "}";
  }
  detail += "]}";
  qxerr::Status status;
  status.mergeCode(-1);
  status.resetDetail(detail.c_str());
  for (bool andLater : {false, true}) {
    qxtest::sweepAllocationFailures(
        [&](tFailPoint& fail) {
          qxerr::Status own;
          qxhtl::String out;
          fail.arm();
          qxxlator::mxlateStatusToText(status, 0, 0x4000000F, out, own);
          fail.disarm();
          // A failed translation never hands out the status's record.
          EXPECT_EQ(std::strstr(out.c_str(), detail.c_str()), nullptr);
          return own.code;
        },
        {qxrt::kMemoryFull, qxrt::kInvalidParameter}, andLater);
  }
  for (const tFakeBehaviour& b : fakes) {
    EXPECT_EQ(registered.counts(b.name).creates, registered.counts(b.name).destroys) << b.name;
  }
}

TEST(XlatorAllocation, ARefusingResizeCallbackKeepsTheCode) {
  auto refusing = [](qxerr::Status& status, uint32_t capacity) {
    return capacity == 0 ? qxerr::Status::defaultResize(status, 0) : false;
  };
  tShareTree tree;
  tree.makeDirectories("errors/English");
  tXlatorInterface* translator = defaultXlatorRegistration().create(kDefaultXlatorName, "{}", nullptr);
  qxerr::Status status(refusing);
  EXPECT_EQ(qxtest::staticDesc(translator, 77, 0, status), "<null>");
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  EXPECT_EQ(status.detail, nullptr);

  qxerr::Status translated;
  translated.mergeCode(-1);
  translated.resetDetail(R"({"translator":"mxlator_qxDMM"})");
  qxerr::Status own(refusing);
  qxhtl::String out;
  qxxlator::mxlateStatusToText(translated, 0, 0x40000002, out, own);
  EXPECT_EQ(own.code, qxrt::kInvalidParameter);
  EXPECT_STREQ(out.c_str(), "");
}

}  // namespace
