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

// The program links with --wrap=malloc: the C allocations of its own
// objects, the library's among them, pass through here. Armed, the nth one of
// the watched size from the arming on is refused.
std::atomic<uint64_t> gRefusedMalloc{0};
std::atomic<uint64_t> gWatchedMallocs{0};
std::atomic<size_t> gWatchedSize{0};

void armMalloc(size_t size, uint64_t nth) {
  gWatchedMallocs = 0;
  gWatchedSize = size;
  gRefusedMalloc = nth;
}

void disarmMalloc() { gRefusedMalloc = 0; }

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

}  // namespace

extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size) {
  uint64_t nth = gRefusedMalloc.load();
  if (nth != 0 && size == gWatchedSize && ++gWatchedMallocs == nth) return nullptr;
  return __real_malloc(size);
}
