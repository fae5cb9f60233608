// The catalogue against the libraries it describes: the dictionary plug-in's
// classes and what their InitializeInstance produces, and the scan-list
// device library's registered class names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalogueLibrary.h"
#include "ozs/testing.h"
#include "pluginFixture.h"
#include "qxhwdbdd/classes.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"

namespace {

using qxsldd_test::addObject;
using qxsldd_test::classNameOf;

struct tAttribute {
  const void* value = nullptr;
  int32_t type = 0;
  int32_t count = 0;
};

// A null value in the result means that the class is unknown or lacks the attribute.
tAttribute attribute(const tCatalogueLibrary& catalogue, const void* guid, uint32_t id) {
  tAttribute a;
  a.value = catalogue.getClassAttribute(guid, nullptr, id, &a.type, &a.count);
  return a;
}

// The marker keeps a missing attribute distinct from an empty text, which the catalogue also uses.
std::u32string textOf(const tAttribute& a) {
  return a.value != nullptr ? std::u32string(*static_cast<const char32_t* const*>(a.value)) : U"<absent>";
}

// Takes the blob as four-byte characters and drops one terminator if there is one. "PXI-V31A"
// stored with its terminator is 36 bytes: nine characters, of which eight remain.
std::u32string blobText(const ENeoBlob& blob) {
  std::u32string text(static_cast<std::size_t>(blob.size()) / 4, U'\0');
  std::memcpy(text.data(), blob.data(), text.size() * 4);
  if (!text.empty() && text.back() == U'\0') text.pop_back();
  return text;
}

TEST(CrossLibrary, TheCatalogueDescribesTheDictionarysClassesAndWhatTheyCreate) {
  tCatalogueLibrary catalogue;
  qxsldd_test::tPlugin plugin;
  ASSERT_TRUE(catalogue.ready());
  ASSERT_TRUE(plugin.ready());

  uint32_t count = kCatalogueClassCount;
  std::vector<uint8_t> listed(kCatalogueGuidRoom);
  catalogue.getAllClasses(&count, listed.data());
  // GUIDs are kept as raw 16-byte strings, zero bytes included, so that whole sets can be compared
  // at the end.
  std::set<std::string> catalogueGuids, dictionaryGuids;
  for (std::size_t c = 0; c < kCatalogueClassCount; ++c) {
    catalogueGuids.insert(std::string(listed.begin() + 16 * c, listed.begin() + 16 * (c + 1)));
  }

  for (const ClassDataRecord* cls : plugin.classes()) {
    const std::string name = classNameOf(cls->classID);
    SCOPED_TRACE(name);
    dictionaryGuids.insert(std::string(cls->id->bytes, cls->id->bytes + 16));
    // The catalogue is searched with the dictionary's own GUID. The class must be found, and 10688
    // and 10689 must repeat its GUID and its parent's.
    const tAttribute own = attribute(catalogue, cls->id->bytes, 10688);
    ASSERT_NE(own.value, nullptr) << "the catalogue lacks the class";
    EXPECT_EQ(std::memcmp(own.value, cls->id->bytes, 16), 0);
    const tAttribute parent = attribute(catalogue, cls->id->bytes, 10689);
    ASSERT_NE(parent.value, nullptr);
    EXPECT_EQ(std::memcmp(parent.value, cls->parent->id->bytes, 16), 0);

    const int32_t productNumber = *static_cast<const int32_t*>(attribute(catalogue, cls->id->bytes, 8989).value);
    const std::u32string displayName = textOf(attribute(catalogue, cls->id->bytes, 10690));
    const auto* busClass = static_cast<const uint8_t*>(attribute(catalogue, cls->id->bytes, 10746).value);
    ASSERT_NE(busClass, nullptr);
    const OzsGUID noGuid{};

    CNeoDatabase database;
    CNeoPersist* top = addObject(database, *cls);
    // Runs the plug-in's initializer on a fresh object, so that the values it sets can be held
    // against the catalogue's.
    cls->initializeInstance(top, 0, 0, nullptr);
    // Null when the object is not a measurement device, as for a bus class.
    const auto* device = dynamic_cast<const CQXHWDBHWDBMeasurementDevice*>(top);
    // Product number 0 marks a class that is no product: its display name is empty and its bus
    // GUID all zero. The checks after this branch need a product.
    if (productNumber == 0) {
      EXPECT_EQ(displayName, U"");
      EXPECT_EQ(std::memcmp(busClass, noGuid.bytes, 16), 0);
      if (device != nullptr) {
        EXPECT_EQ(device->bus.getID(), 0) << "a device class creates no bus";
      }
      continue;
    }
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->productNumber, productNumber);
    EXPECT_EQ(blobText(device->productName), displayName);
    ozs_test::tMetaClassView view;
    ASSERT_TRUE(ozs_test::metaClassView(cls->classID, view));
    EXPECT_EQ(std::u32string(view.displayName.begin(), view.displayName.end()), displayName);
    // The device refers to its bus by ID. Finding that ID in the database gives the object the
    // initializer created, whose class must be the one the catalogue names in 10746.
    const CNeoPersist* bus = database.find(device->bus.getID());
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(std::memcmp(bus->classGUID.bytes, busClass, 16), 0) << classNameOf(bus->getClassID());
  }
  // The loop covers only the dictionary's classes; comparing the sets also catches a class that
  // only the catalogue has.
  EXPECT_EQ(catalogueGuids, dictionaryGuids);
}

// The driver classes the catalogue names for initializers, clients and
// finalizers: the scan-list device library registers all but the two USB
// ones, which no part of this system builds.
TEST(CrossLibrary, TheScanListLibraryRegistersTheNamedDriverClassesButTheUSBOnes) {
  tCatalogueLibrary catalogue;
  ASSERT_TRUE(catalogue.ready());
  uint32_t count = kCatalogueClassCount;
  std::vector<uint8_t> listed(kCatalogueGuidRoom);
  catalogue.getAllClasses(&count, listed.data());
  std::set<std::string> named;
  for (std::size_t c = 0; c < kCatalogueClassCount; ++c) {
    // Initializer, client and finalizer names, in that order. Classes without the attribute are
    // skipped, as are products whose finalizer is an empty text.
    for (uint32_t id : {10818u, 10819u, 12281u}) {
      const tAttribute a = attribute(catalogue, listed.data() + 16 * c, id);
      if (a.value == nullptr) continue;
      const std::u32string text = textOf(a);
      // The names are plain ASCII, so each character fits a char. The set merges repeats: both
      // V22A device classes name the same client, and eight different names remain.
      if (!text.empty()) named.insert(std::string(text.begin(), text.end()));
    }
  }
  const std::set<std::string> registered = {"nQXSLD110::tV31ADriverInitializer", "nQXSLD110::tV31ADriverClient",
                                            "nQXSLD110::tV22ADriverInitializer", "nQXSLD110::tV22ADriverClient",
                                            "nQXSLD110::tV22ADriverFinalizer",   "nQXSLD110::tG50ADriverClient"};
  const std::set<std::string> missing = {"nQXSLD110::tUSBV22ADriverInitializer", "nQXSLD110::tUSBV22ADriverFinalizer"};
  std::set<std::string> all = registered;
  all.insert(missing.begin(), missing.end());
  EXPECT_EQ(named, all);

  // Has to stay loaded while the names below are looked up, because the classes are registered by
  // this library.
  void* scanList = dlopen(QXSLDU_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(scanList, nullptr) << dlerror();
  for (const std::string& name : registered) {
    int32_t status = 0;
    EXPECT_TRUE(nQXORB100::tClass::forName(name.c_str(), status).hasImplementation()) << name;
    EXPECT_EQ(status, 0) << name;
  }
  for (const std::string& name : missing) {
    int32_t status = 0;
    // Only the status matters here; the returned class object is dropped.
    nQXORB100::tClass::forName(name.c_str(), status);
    EXPECT_EQ(status, nQXORB100::kClassNotFound) << name;
  }
  EXPECT_EQ(dlclose(scanList), 0);
}

}  // namespace
