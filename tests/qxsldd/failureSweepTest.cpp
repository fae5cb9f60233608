// Database failures inside InitializeInstance: the k-th framework operation
// fails, for every k until the call completes. The failure reaches the
// caller, every reference taken on the way is released, and the children
// added before the failure stay in the database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ozs/testing.h"
#include "pluginFixture.h"

namespace {

using qxsldd_test::addObject;
using qxsldd_test::tPlugin;

TEST(FailureSweep, EachFailurePropagatesReleasesItsReferencesAndKeepsEarlierChildren) {
  tPlugin plugin;
  ASSERT_TRUE(plugin.ready());
  for (const char* name : {"CQXSLPXIV31A", "CQXSLPCIV31A", "CQXSLPXIV31B", "CQXSLPXIV31C", "CQXSLPXIG50A",
                           "CQXSLPCIV22A", "CQXSLPXIV22A", "CQXSLPCIeV22A", "CQXSLUSBV22A", "CQXSLUSBDMMLoader"}) {
    SCOPED_TRACE(name);
    const ClassDataRecord& cls = plugin.classNamed(name);
    // Class IDs from an undisturbed run, in the order of the database's object list and including
    // the top object. Each failing run must match a prefix of this.
    std::vector<int> complete;
    {
      CNeoDatabase database;
      cls.initializeInstance(addObject(database, cls), 1, 0, nullptr);
      for (const CNeoPersist* object : database.objects()) complete.push_back(object->getClassID());
    }
    for (uint64_t k = 1;; ++k) {
      // Stops the sweep if the armed failure never ceases to occur.
      ASSERT_LT(k, 1000u) << "the call never completed";
      SCOPED_TRACE("operation " + std::to_string(k) + " fails");
      // Both baselines are taken before the database exists, so the differences count only what
      // this round creates.
      const long live = ozs_test::liveObjects();
      const long references = ozs_test::references();
      bool failed = false;
      {
        CNeoDatabase database;
        CNeoPersist* top = addObject(database, cls);
        // Armed only after the top object was added, so the failure falls inside
        // initializeInstance.
        ozs_test::failOperation(k);
        try {
          cls.initializeInstance(top, 1, 0, nullptr);
        } catch (const CNeoFailure&) {
          failed = true;
        }
        // Disarmed before the database is inspected and destroyed, so that neither step can meet
        // the failure.
        ozs_test::failOperation(0);
        const auto& objects = database.objects();
        // With one reference per stored object, the database is the only holder left. A reference
        // leaked on the error path would make the difference larger.
        EXPECT_EQ(ozs_test::references() - references, static_cast<long>(objects.size()));
        EXPECT_EQ(ozs_test::liveObjects() - live, static_cast<long>(objects.size()));
        ASSERT_LE(objects.size(), complete.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
          EXPECT_EQ(objects[i]->getRefCount(), 1);
          EXPECT_EQ(objects[i]->getClassID(), complete[i]) << "an earlier child is missing";
        }
        if (!failed) {
          EXPECT_EQ(objects.size(), complete.size());
        }
      }
      // The database is gone by now, so a surviving object was leaked.
      EXPECT_EQ(ozs_test::liveObjects(), live);
      if (!failed) {
        // The first k that doesn't fail is one more than the number of operations, so this demands
        // at least as many operations as there are objects.
        EXPECT_GT(k, complete.size()) << "every add is an operation that can fail";
        break;
      }
    }
  }
}

}  // namespace
