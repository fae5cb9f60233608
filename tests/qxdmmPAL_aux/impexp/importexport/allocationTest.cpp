// Every operation with the nth allocation refused, n = 1, 2, ... until it
// succeeds: each attempt gives success or 0xBFFA0056, leaks nothing, and the
// next call works.
#include <gtest/gtest.h>

#include <atomic>

#include "allocationCountdown.h"
#include "impexpTestSupport.h"

namespace {

using namespace qxtest::impexp;

constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056u);
constexpr uint64_t kMostAttempts = 20000;

template <class Call>
void sweep(const char* what, Call&& call, const std::function<void()>& afterFailure = {}) {
  SCOPED_TRACE(what);
  for (uint64_t nth = 1; nth < kMostAttempts; ++nth) {
    qxtest::countdown::arm(nth);
    ViStatus result = call();
    qxtest::countdown::disarm();
    if (result == VI_SUCCESS && qxtest::countdown::refusedSinceArmed() == 0) {
      // The operation allocates, so the sweep refused something first.
      EXPECT_GT(nth, 1u);
      return;
    }
    ASSERT_TRUE(result == VI_SUCCESS || result == kOutOfMemory) << nth << ": " << std::hex << result;
    if (result != VI_SUCCESS && afterFailure) afterFailure();
  }
  FAIL() << "never succeeded";
}

TEST(ImpexpAllocation, EveryOperationSurvivesARefusedAllocation) {
  tEngineSession engine;
  engine.setAll();
  tFixedTime time;
  std::vector<ViInt32> ids = tEngineSession::orderedIds();
  auto initialize = [&] {
    return auxInitialize(engine.vi, 0, kResourceName, kOptionString, kModelNumber, ids.data(), ids.size(), &time);
  };
  sweep("Initialize", initialize, [&] {
    // Nothing registered.
    EXPECT_EQ(qxdmmPAL_aux_Close(engine.vi), static_cast<ViStatus>(0xBFFA1190u));
  });
  // Whatever a sweep step registered, a fresh session for the rest.
  qxdmmPAL_aux_Close(engine.vi);
  ASSERT_EQ(initialize(), VI_SUCCESS);

  std::string text(100000, '\0');
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(text.size()),
                                                            text.data()),
            VI_SUCCESS);
  std::string scratch(text.size(), '\0');
  sweep("export", [&] {
    return qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(scratch.size()),
                                                           scratch.data());
  });
  sweep("import", [&] {
    return qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(text.size()),
                                                           text.c_str());
  });
  sweep("save", [&] { return qxdmmPAL_aux_SaveAttributes(engine.vi); });
  sweep("restore", [&] { return qxdmmPAL_aux_RestoreAttributes(engine.vi); });
  // The session still works and still holds what it held.
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(scratch.size()),
                                                            scratch.data()),
            VI_SUCCESS);
  EXPECT_EQ(scratch, text);
  EXPECT_EQ(qxdmmPAL_aux_Close(engine.vi), VI_SUCCESS);
}

// The program links with --wrap=malloc and --wrap=realloc: the C
// allocations of its own objects, the library's and rapidjson's among them,
// pass through here. Armed, the nth one of the watched size (of any size for
// kAnySize) from the arming on is refused.
constexpr size_t kAnySize = 0;
std::atomic<uint64_t> gRefusedMalloc{0};
std::atomic<uint64_t> gWatchedMallocs{0};
std::atomic<size_t> gWatchedSize{0};
std::atomic<uint64_t> gMallocRefusals{0};

void armMalloc(size_t size, uint64_t nth) {
  gWatchedMallocs = 0;
  gMallocRefusals = 0;
  gWatchedSize = size;
  gRefusedMalloc = nth;
}

void disarmMalloc() { gRefusedMalloc = 0; }

bool refuseMalloc(size_t size) {
  uint64_t nth = gRefusedMalloc.load();
  if (nth == 0 || (gWatchedSize != kAnySize && size != gWatchedSize) || ++gWatchedMallocs != nth) return false;
  ++gMallocRefusals;
  return true;
}

TEST(ImpexpAllocation, ARefusedSessionControlBlockFailsInitializeCleanly) {
  tEngineSession engine;
  tFixedTime time;
  std::vector<ViInt32> ids = tEngineSession::orderedIds();
  int controlBlockRefusals = 0;
  for (uint64_t nth = 1; nth < kMostAttempts; ++nth) {
    SCOPED_TRACE(nth);
    ASSERT_EQ(Ivi_ClearErrorInfo(VI_NULL), VI_SUCCESS);
    // The C allocations of a session's size: its control block among them.
    armMalloc(sizeof(tAuxSession::Storage), nth);
    ViStatus result =
        auxInitialize(engine.vi, 0, kResourceName, kOptionString, kModelNumber, ids.data(), ids.size(), &time);
    disarmMalloc();
    if (result == VI_SUCCESS) {
      ASSERT_GT(nth, 1u);
      break;
    }
    // The control block comes from C malloc: -52000, recorded without a
    // session; an object's allocation: the standard failure, 0xBFFA0056.
    ASSERT_TRUE(result == ::impexp::kErrMemoryFull.code || result == kOutOfMemory) << std::hex << result;
    if (result == ::impexp::kErrMemoryFull.code) {
      ++controlBlockRefusals;
      ViStatus primary = 0;
      ViStatus secondary = 0;
      ViChar description[4096] = "";
      ASSERT_EQ(Ivi_GetErrorInfo(VI_NULL, &primary, &secondary, description), VI_SUCCESS);
      EXPECT_EQ(primary, ::impexp::kErrMemoryFull.code);
      EXPECT_NE(std::string(description), "");
    }
    // Nothing registered; the session object went with the failure (LSan).
    EXPECT_EQ(qxdmmPAL_aux_Close(engine.vi), static_cast<ViStatus>(0xBFFA1190u));
  }
  EXPECT_EQ(controlBlockRefusals, 1);
  EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_aux_Close(engine.vi), VI_SUCCESS);
}

// Every C allocation of Initialize, an export or an import refused in turn
// (rapidjson's storage comes from C malloc and realloc, and so does operator
// new in this program): each attempt fails with 0xBFFA0056 (or the code named
// for it), never crashes, leaks nothing (LSan) and leaves the session as it
// was; then the operation ends as it does with the memory. A refusal that
// falls on the record of a failure keeps the failure's code.
class ImpexpHeapAllocation : public ImpexpTest {
 protected:
  template <class Call, class Check>
  void sweepHeap(const char* what, ViStatus outcome, Call&& call, Check&& unchanged,
                 ViStatus otherRefusal = kOutOfMemory) {
    SCOPED_TRACE(what);
    for (uint64_t nth = 1; nth < kMostAttempts; ++nth) {
      SCOPED_TRACE(nth);
      armMalloc(kAnySize, nth);
      ViStatus result = call();
      disarmMalloc();
      if (gMallocRefusals == 0) {
        EXPECT_EQ(result, outcome);
        // The operation allocates from the C heap, so the sweep refused something first.
        EXPECT_GT(nth, 1u);
        return;
      }
      ASSERT_TRUE(result == kOutOfMemory || result == otherRefusal || (result < 0 && result == outcome))
          << std::hex << result;
      unchanged();
    }
    FAIL() << "never finished";
  }
};

TEST_F(ImpexpHeapAllocation, ARefusedCAllocationFailsInitializeImportAndExportCleanly) {
  engine.setAll();
  const std::string saved = exportText();
  ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 7), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(engine.vi, "", kStringId, 0, "changed"), VI_SUCCESS);
  const std::string changed = exportText();
  ASSERT_NE(changed, saved);

  // The session is built with the schema document; its control block is
  // refused with -52000.
  qxdmmPAL_aux_Close(engine.vi);
  const std::vector<ViInt32> ids = tEngineSession::orderedIds();
  sweepHeap(
      "Initialize", VI_SUCCESS, [&] { return initialize(ids); },
      [&] { ASSERT_EQ(qxdmmPAL_aux_Close(engine.vi), static_cast<ViStatus>(0xBFFA1190u)); },
      ::impexp::kErrMemoryFull.code);

  // A refused export leaves the caller's buffer as it was.
  std::string buffer(changed.size() + 1, '#');
  sweepHeap(
      "export", VI_SUCCESS,
      [&] { return qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(buffer.size()),
                                                                    buffer.data()); },
      [&] { ASSERT_EQ(buffer, std::string(buffer.size(), '#')); });
  EXPECT_EQ(buffer, changed + '\0');

  // The schema's refusal reports its place (JSON pointers rapidjson builds).
  tDocument realVersion;
  realVersion.formatVersion = "1.0";
  const std::string refused = realVersion.text();
  auto sessionUnchanged = [&] { ASSERT_EQ(exportText(), changed); };
  sweepHeap("refused import", static_cast<ViStatus>(0xBFFA87B7u), [&] { return importText(refused); },
            sessionUnchanged);

  // The document is read whole before the first write, which the engine's
  // recording callbacks see; a refusal after it stops the import where it
  // is (writes are not rolled back).
  size_t refusedBeforeWriting = 0;
  sweepHeap("import", VI_SUCCESS, [&] {
    engine.recorder.events.clear();
    return importText(saved);
  }, [&] {
    if (!engine.recorder.events.empty()) return;
    ++refusedBeforeWriting;
    sessionUnchanged();
  });
  EXPECT_GT(refusedBeforeWriting, 10u);
  EXPECT_EQ(exportText(), saved);
}

}  // namespace

extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size) { return refuseMalloc(size) ? nullptr : __real_malloc(size); }
extern "C" void* __real_realloc(void* block, size_t size);
extern "C" void* __wrap_realloc(void* block, size_t size) {
  return refuseMalloc(size) ? nullptr : __real_realloc(block, size);
}
