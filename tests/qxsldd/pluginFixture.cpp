/*
 * Loads the plug-in with dlopen, looks up its entry points and turns the objects it leaves in a
 * database into names and lists that tests can compare. The tPlugin constructor ends by fetching
 * the dictionary, which the class lookups then read, so tests check ready() before using them.
 * Once a top object has been added and initialized, topLevel and relatedIDs separate its children
 * from its grandchildren by object ID. Both childTree and guidOrder build on that split, one for
 * names and one for GUID order.
 */
#include "pluginFixture.h"

#include <dlfcn.h>

#include <map>
#include <set>

#include "ozs/testing.h"
#include "qxhwdbdd/classes.h"

namespace qxsldd_test {

tPlugin::tPlugin() {
  // RTLD_NOW resolves every function symbol at once, so an unresolved one is reported here and not
  // in the middle of a test.
  handle = dlopen(QXSLDD_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    ADD_FAILURE() << dlerror();
    return;
  }
  getComponentInfoCount = reinterpret_cast<tOzsGetComponentInfoCount>(dlsym(handle, "ozsGetComponentInfoCount"));
  getComponentInfo = reinterpret_cast<tOzsGetComponentInfo>(dlsym(handle, "ozsGetComponentInfo"));
  getAsComponent = reinterpret_cast<tOzsGetAsComponent>(dlsym(handle, "ozsGetAsComponent"));
  getDictionary = reinterpret_cast<tOzsGetDictionary>(dlsym(handle, "ozsGetDictionary"));
  getVersionStrings =
      reinterpret_cast<const char* const* (*)()>(dlsym(handle, "nQXVersion_QXSLDD_getVersionStringArray"));
  // Returning before getDictionary leaves dictionary null, so ready() is false.
  if (getComponentInfoCount == nullptr || getComponentInfo == nullptr || getAsComponent == nullptr ||
      getDictionary == nullptr || getVersionStrings == nullptr) {
    ADD_FAILURE() << "an entry point is missing";
    return;
  }
  if (getDictionary(&dictionary) != kOzsOK) ADD_FAILURE() << "no dictionary";
}

tPlugin::~tPlugin() {
  // The class records belong to the library, so pointers and references obtained from classes() or
  // classNamed() must not be used after this.
  if (handle != nullptr) dlclose(handle);
}

std::vector<const ClassDataRecord*> tPlugin::classes() const {
  std::vector<const ClassDataRecord*> list;
  for (const ClassDataRecord* const* entry = dictionary->classes; *entry != nullptr; ++entry) list.push_back(*entry);
  return list;
}

const ClassDataRecord& tPlugin::classNamed(const std::string& name) const {
  for (const ClassDataRecord* cls : classes()) {
    if (classNameOf(cls->classID) == name) return *cls;
  }
  ADD_FAILURE() << "no class " << name;
  // The function has to return a reference even after a failure; a static record keeps it valid.
  static const ClassDataRecord kNone{};
  return kNone;
}

std::string classNameOf(int classID) {
  ozs_test::tMetaClassView view;
  return ozs_test::metaClassView(classID, view) ? view.className : std::string();
}

CNeoPersist* addObject(CNeoDatabase& database, const ClassDataRecord& cls) {
  CNeoSwizzler held;
  CNeoPersistBase::GetByClassID(held, cls.classID);
  // The returned pointer outlives held only because the database keeps the object, so the add must
  // come before the return.
  database.add(held.get(), true, 0);
  return held.get();
}

std::string shortName(const CNeoPersist& object) {
  static const std::map<std::string, std::string> kShort = {
      {"CQXSLDMMPCIBus", "PCIBus"},
      {"CQXSLDMMPXIBus", "PXIBus"},
      {"CQXSLDMMPCIeBus", "PCIeBus"},
      {"CQXSLDMMUSBBus", "USBBus"},
      {"CQXSLGuardCardPXIBus", "GuardCardBus"},
      {"CQXSLPCIDMMKVELCapabilities", "PCIKVEL"},
      {"CQXSLPXIDMMKVELCapabilities", "PXIKVEL"},
      {"CQXHWDBKVELCommunicationCapabilities", "Comm"},
      {"CQXHWDBHWDBCalibrationDisplayCapabilities", "CalDisp"},
      {"CQXHWDBHWDBSelfTestPreferences", "SelfTest"},
      {"CQXHWDBHWDBDocumentationDisplayCapabilities", "Doc"},
      {"CQXHWDBHWDBWDMCapabilities", "WDM"},
      {"CQXHWDBHWDBOfflineDeviceCapabilities", "Offline"},
      {"CQXHWDBHWDBDriverFinalizerCapabilities", "Finalizer"},
  };
  const std::string name = classNameOf(object.getClassID());
  auto it = kShort.find(name);
  // A class missing from the table keeps its full name behind a question mark, as in
  // "?CQXSLDMMV22ABus", and so stands out in a failed comparison.
  return it != kShort.end() ? it->second : "?" + name;
}

namespace {

// Objects a KVEL object refers to, in the order of its two relations.
std::vector<long> relatedIDs(const CNeoPersist& object) {
  const auto* kvel = dynamic_cast<const CQXHWDBKVELCapabilities*>(&object);
  if (kvel == nullptr) return {};
  std::vector<long> ids;
  for (long id : {kvel->communication.getID(), kvel->pxiCommunication.getID()}) {
    if (id != 0) ids.push_back(id);
  }
  // Ascending IDs decide the order, whichever relation holds which object.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The objects after `top` that no other child refers to.
std::vector<const CNeoPersist*> topLevel(const CNeoDatabase& database, const CNeoPersist& top) {
  std::set<long> nested;
  for (const CNeoPersist* object : database.objects()) {
    // The top object's own relations are left out. Otherwise the Comm children of a KVEL object
    // under test would count as nested and vanish from the result.
    if (object == &top) continue;
    for (long id : relatedIDs(*object)) nested.insert(id);
  }
  std::vector<const CNeoPersist*> children;
  for (const CNeoPersist* object : database.objects()) {
    // Relies on objects added after the top one having higher IDs.
    if (object->getObjectID() > top.getObjectID() && nested.count(object->getObjectID()) == 0) {
      children.push_back(object);
    }
  }
  return children;
}

}  // namespace

std::string childTree(const CNeoDatabase& database, const CNeoPersist& top) {
  std::string tree;
  for (const CNeoPersist* child : topLevel(database, top)) {
    if (!tree.empty()) tree += "; ";
    tree += shortName(*child);
    const std::vector<long> nested = relatedIDs(*child);
    if (nested.empty()) continue;
    tree += "{";
    for (std::size_t i = 0; i < nested.size(); ++i) {
      const CNeoPersist* grandchild = database.find(nested[i]);
      tree += (i > 0 ? "," : "") + (grandchild != nullptr ? shortName(*grandchild) : std::string("missing"));
    }
    tree += "}";
  }
  return tree;
}

std::vector<const CNeoPersist*> guidOrder(const CNeoDatabase& database, const CNeoPersist& top) {
  std::vector<const CNeoPersist*> order;
  for (const CNeoPersist* child : topLevel(database, top)) {
    for (long id : relatedIDs(*child)) order.push_back(database.find(id));
    order.push_back(child);
  }
  return order;
}

}  // namespace qxsldd_test
