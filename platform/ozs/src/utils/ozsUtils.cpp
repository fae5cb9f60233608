// The database's utility library as plug-ins load it by name: ozsCreateGuid
// gives a deterministic sequence of distinct GUIDs (see ozs/testing.h).
#include <atomic>
#include <cstdint>

#include "ozs/records.h"
#include "ozs/testing.h"

namespace {
std::atomic<uint64_t> gCalls{0};
}

extern "C" __attribute__((visibility("default"))) void ozsCreateGuid(OzsGUID* guid) {
  const uint64_t n = gCalls.fetch_add(1) + 1;
  if (guid != nullptr) *guid = ozs_test::createdGuid(n);
}

extern "C" __attribute__((visibility("default"))) uint64_t ozsCreateGuidCalls() { return gCalls.load(); }
