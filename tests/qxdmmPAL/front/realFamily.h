#pragma once
// Simulated sessions of the plug-in over the family libraries the build
// made, on the test clock, and the models a table row applies to.

#include <dlfcn.h>

#include "frontFixture.h"

namespace fronttest {

inline constexpr const char* kV31aSetup = "Model:V31A;BoardType:PXI";
inline constexpr const char* kV31bSetup = "Model:V31B;BoardType:PXI";
inline constexpr const char* kV31cSetup = "Model:V31C;BoardType:PXI";
inline constexpr const char* kV22aSetup = "Model:V22A;BoardType:PXI";

struct tFamily {
  const char* setup;
  const char* library;
};

inline const tFamily kFamilies[] = {{kV31aSetup, QX_V31X_LIBRARY_PATH}, {kV22aSetup, QX_V22A_LIBRARY_PATH}};

// The models a row applies to.
enum tModelBits : unsigned {
  kV31A = 1,
  kV31C = 2,
  kV22A = 4,
  kV31B = 8,
  kV31x = kV31A | kV31B | kV31C,
  kAllModels = kV31x | kV22A
};

struct tModel {
  const char* setup;
  unsigned bit;
};

inline const tModel kV31aModel{kV31aSetup, kV31A};
inline const tModel kV31bModel{kV31bSetup, kV31B};
inline const tModel kV31cModel{kV31cSetup, kV31C};
inline const tModel kV22aModel{kV22aSetup, kV22A};

// The library stays loaded for the rest of the program: a family library
// unloaded after its thread-local blocks were used leaves stale entries in
// the thread's table, which the leak checker's scan at exit trips over.
inline bool libraryHasItsTable(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  return library != nullptr && dlsym(library, "getFunctionPtrs") != nullptr;
}

// Sessions over the family libraries the build made, on the test clock: a
// simulated point falls due a millisecond after the one before at most, and
// no wait takes real time.
class RealFamily : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    qxpalu_test::resetLibrarySearchPath();
    qxpalu_test::installTestClock(qxpalu_test::tTestClock{});
  }

  ViSession open(const tFamily& family) {
    EXPECT_TRUE(libraryHasItsTable(family.library)) << family.library;
    return openSimulated(family.setup);
  }
  // A model's session over the library of its family.
  ViSession open(const tModel& model) {
    return open(tFamily{model.setup, model.bit == kV22A ? QX_V22A_LIBRARY_PATH : QX_V31X_LIBRARY_PATH});
  }

  static ViAddr head(ViSession vi) {
    ViAddr value = nullptr;
    EXPECT_EQ(Ivi_GetAttributeViAddr(vi, nullptr, QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &value), VI_SUCCESS);
    return value;
  }
  static ViInt32 int32Of(ViSession vi, ViAttr id) {
    ViInt32 value = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, nullptr, id, 0, &value), VI_SUCCESS) << id;
    return value;
  }
  static ViReal64 real64Of(ViSession vi, ViAttr id) {
    ViReal64 value = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, nullptr, id, 0, &value), VI_SUCCESS) << id;
    return value;
  }
};

}  // namespace fronttest
