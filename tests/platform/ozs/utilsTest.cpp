// The utility library as plug-ins load it by name, and its look-alike without
// ozsCreateGuid.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "ozs/testing.h"
#include "ozs/utils.h"

namespace {

TEST(Utils, CreatesTheDocumentedSequenceOfDistinctGuidsAndCountsTheCalls) {
  void* library = dlopen(OZS_UTILS_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // Resolved by name at run time, so the test uses the same route as a plug-in and fails if the
  // exported name changes.
  auto create = reinterpret_cast<tOzsCreateGuid>(dlsym(library, kOzsCreateGuidSymbol));
  auto calls = reinterpret_cast<uint64_t (*)()>(dlsym(library, ozs_test::kCreateGuidCallsSymbol));
  ASSERT_NE(create, nullptr);
  ASSERT_NE(calls, nullptr);

  // The count belongs to the library and may not start at 0. With i starting at 1, the first call
  // here must give createdGuid(before + 1).
  const uint64_t before = calls();
  // Keyed by the 16 bytes, so a repeated GUID would leave fewer than 300 entries.
  std::set<std::vector<uint8_t>> seen;
  for (uint64_t i = 1; i <= 300; ++i) {
    OzsGUID guid{};
    create(&guid);
    EXPECT_EQ(guid, ozs_test::createdGuid(before + i));
    seen.insert(std::vector<uint8_t>(guid.bytes, guid.bytes + 16));
  }
  EXPECT_EQ(seen.size(), 300u);
  EXPECT_EQ(calls() - before, 300u);
  dlclose(library);
}

// The library loads without error and lacks the symbol, so a caller has to check dlsym's result as
// well as dlopen's.
TEST(Utils, TheLookAlikeHasNoCreateGuid) {
  void* library = dlopen(OZS_UTILS_WITHOUT_GUID_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(dlsym(library, kOzsCreateGuidSymbol), nullptr);
  dlclose(library);
}

}  // namespace
