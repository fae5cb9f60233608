// Two libraries that each link the records carry separate, initialised copies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace {

using tFind = void* (*)(int32_t);

// Owns one loaded library and the lookup function found in it. Records returned by find() live in
// that library, so they must not be used after this object is gone.
class LoadedCopy {
 public:
  // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later, so the second copy
  // cannot bind to the first. If loading or the symbol lookup fails, _find stays null and loaded()
  // reports both cases.
  explicit LoadedCopy(const char* path) : _handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (_handle != nullptr) _find = reinterpret_cast<tFind>(dlsym(_handle, "qxdmmcapsCopy_findDMMCaps"));
  }
  ~LoadedCopy() {
    if (_handle != nullptr) dlclose(_handle);
  }
  // A copy would close the same handle a second time.
  LoadedCopy(const LoadedCopy&) = delete;
  LoadedCopy& operator=(const LoadedCopy&) = delete;

  bool loaded() const { return _find != nullptr; }
  // Calls through _find without a test, so loaded() must be true first; the test asserts that.
  const nQXDMMCAPS000::tDMMCaps* find(int32_t id) const {
    return static_cast<const nQXDMMCAPS000::tDMMCaps*>(_find(id));
  }

 private:
  void* _handle;
  tFind _find = nullptr;
};

TEST(SeparateCopies, EachLibraryHasItsOwnInitialisedRecords) {
  LoadedCopy a(QX_DMMCAPS_COPY_A);
  LoadedCopy b(QX_DMMCAPS_COPY_B);
  ASSERT_TRUE(a.loaded()) << dlerror();
  ASSERT_TRUE(b.loaded()) << dlerror();

  for (int32_t id : {0x2DD0, 0x24A0, 0x70D6}) {
    const nQXDMMCAPS000::tDMMCaps* inA = a.find(id);
    const nQXDMMCAPS000::tDMMCaps* inB = b.find(id);
    const nQXDMMCAPS000::tDMMCaps* here = nQXDMMCAPS000::findDMMCaps(id);
    ASSERT_NE(inA, nullptr);
    ASSERT_NE(inB, nullptr);
    EXPECT_NE(inA, inB);
    EXPECT_NE(inA, here);
    EXPECT_NE(inB, here);
    // The inner table and the function must differ too, or two records could still share their
    // contents.
    EXPECT_NE(inA->deviceInfo, inB->deviceInfo);
    EXPECT_NE(inA->getRowIndex, inB->getRowIndex);
    for (const nQXDMMCAPS000::tDMMCaps* caps : {inA, inB}) {
      EXPECT_EQ(caps->deviceInfo->deviceId, static_cast<uint32_t>(id));
      EXPECT_EQ(caps->deviceInfo->adcRateHz, 1.8e6);
      EXPECT_EQ(caps->selfCalConfigCount, id == 0x24A0 ? 0u : 38u);
      EXPECT_EQ(caps->deviceInfo->timingConstant1.seconds, caps->deviceInfo->timingConstant1.ticks / 2.88e7);
      EXPECT_EQ(caps->getRowIndex(0, 6, 2), here->getRowIndex(0, 6, 2));
    }
  }
}

}  // namespace
