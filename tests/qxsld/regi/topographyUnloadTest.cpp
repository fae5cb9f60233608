// Unloading libqxsldu hands back topography expansions still referenced and
// closes the topographies' locks. This program does not link the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "qxmru/iTopography.h"
#include "qxmru/testing.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxpalu/testing.h"

namespace {

// Two references are added and never released, so the unload finds the expansion still in use. The
// checks after dlclose then show that it was handed back and that the locks were closed.
TEST(TopographyUnload, ReleasesExpansionsStillReferencedAndClosesTheLocks) {
  qxmru_test::reset();
  // The counters run on across tests, so the checks below compare differences with these
  // snapshots.
  const qxpalu_test::tSyncCounters syncBefore = qxpalu_test::syncCounters();
  const qxpalu_test::tExitHandlerCounters exitBefore = qxpalu_test::exitHandlerCounters();
  // RTLD_LOCAL keeps the library's symbols out of global lookup, so the test reaches the
  // topography by class name and interface cast.
  void* library = dlopen(QXSLDU_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(qxpalu_test::syncCounters().opens - syncBefore.opens, 4u) << "one lock per topography class";

  int32_t status = 0;
  nQXORB100::tClass cls = nQXORB100::tClass::forName("nQXV31xPXITopography::tTopography", status);
  nQXORB100::tObject* object = cls.newInstance(status);
  ASSERT_NE(object, nullptr);
  auto* topography = static_cast<nQXMRU230::iReferenceCountingTopography*>(
      object->___CPPKRLDynamicCast(&nQXMRU230::iReferenceCountingTopography::___classID));
  ASSERT_NE(topography, nullptr);
  topography->addReference(status);
  topography->addReference(status);
  ASSERT_EQ(status, 0);
  // Deleting the object does not drop its references: the expansion stays live afterwards.
  cls.deleteInstance(object, status);
  ASSERT_EQ(qxmru_test::liveExpansions(), 1);

  ASSERT_EQ(dlclose(library), 0);
  EXPECT_EQ(qxmru_test::liveExpansions(), 0);
  ASSERT_EQ(qxmru_test::cleanups().size(), 1u);
  EXPECT_EQ(qxmru_test::cleanups()[0].result, 0);
  // The pointer handed to the cleanup must be the one the decompression produced.
  EXPECT_EQ(qxmru_test::cleanups()[0].information, qxmru_test::decompressions()[0].information);
  EXPECT_EQ(qxpalu_test::syncCounters().closes - syncBefore.closes, 4u);
  // A lower bound, since handlers other than the four for the locks may run too.
  EXPECT_GE(qxpalu_test::exitHandlerCounters().run - exitBefore.run, 4u);
  nQXORB100::tClass::forName("nQXV31xPXITopography::tTopography", status);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
}

TEST(TopographyUnload, LocksThatCouldNotBeOpenedAtLoadFailEveryReference) {
  constexpr int32_t kOpenFailure = -52000;
  qxmru_test::reset();
  const qxpalu_test::tSyncCounters syncBefore = qxpalu_test::syncCounters();
  // Armed before dlopen because the locks are opened while the library loads; the count of 4
  // covers one open per topography class.
  qxpalu_test::failSyncOpen(kOpenFailure, 4);
  void* library = dlopen(QXSLDU_PATH, RTLD_NOW | RTLD_LOCAL);
  qxpalu_test::failSyncOpen(0, 0);
  ASSERT_NE(library, nullptr) << dlerror();

  int32_t status = 0;
  nQXORB100::tClass cls = nQXORB100::tClass::forName("nQXV22ANoSYNQTopography::tTopography", status);
  nQXORB100::tObject* object = cls.newInstance(status);
  ASSERT_NE(object, nullptr);
  auto* topography = static_cast<nQXMRU230::iReferenceCountingTopography*>(
      object->___CPPKRLDynamicCast(&nQXMRU230::iReferenceCountingTopography::___classID));
  topography->addReference(status);
  EXPECT_EQ(status, kOpenFailure);
  // A fresh status shows that the release reports the open failure itself, not the code left by
  // addReference.
  int32_t releaseStatus = 0;
  topography->releaseReference(releaseStatus);
  EXPECT_EQ(releaseStatus, kOpenFailure);
  EXPECT_TRUE(qxmru_test::decompressions().empty());
  EXPECT_EQ(topography->getTopographyInformation(), nullptr);
  // Cleared so that the deletion does not start with the open failure.
  status = 0;
  cls.deleteInstance(object, status);

  ASSERT_EQ(dlclose(library), 0);
  EXPECT_TRUE(qxmru_test::cleanups().empty());
  // A lock that failed to open must not be waited on, either by the references above or by the
  // unload.
  EXPECT_EQ(qxpalu_test::syncCounters().waits, syncBefore.waits);
  EXPECT_EQ(qxpalu_test::syncCounters().closes, syncBefore.closes) << "no lock to close";
}

}  // namespace
