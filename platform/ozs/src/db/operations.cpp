#include "operations.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "ozs/metaClass.h"
#include "ozs/persist.h"
#include "ozs/testing.h"

namespace {

uint64_t gOperations = 0;
uint64_t gFailAt = 0;  // 0: nothing armed
long gLiveObjects = 0;
long gReferences = 0;
std::size_t gLastDeletedSize = 0;

// Function-local statics: metaclasses of other libraries register from their
// static initializers and unregister from their exit handlers, which may run
// before or after this library's own.
std::vector<CNeoMetaClassBase*>& registry() {
  static auto* live = new std::vector<CNeoMetaClassBase*>();
  return *live;
}

std::map<int, int>& constructions() {
  static auto* counts = new std::map<int, int>();
  return *counts;
}

std::vector<int>& destructions() {
  static auto* order = new std::vector<int>();
  return *order;
}

// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gDestructionsBuiltAtLoad = (destructions(), true);

}  // namespace

namespace ozs_internal {

void countOperation(const char* what) {
  ++gOperations;
  if (gFailAt != 0 && gOperations == gFailAt) {
    gFailAt = 0;
    throw CNeoFailure(what);
  }
}

void objectCreated() noexcept { ++gLiveObjects; }
void objectDestroyed() noexcept { --gLiveObjects; }
void referenceTaken() noexcept { ++gReferences; }
void referenceDropped() noexcept { --gReferences; }
void recordDeletedSize(std::size_t size) noexcept { gLastDeletedSize = size; }

void registerMetaClass(CNeoMetaClassBase* metaClass) {
  registry().push_back(metaClass);
  ++constructions()[metaClass->getClassID()];
}

void unregisterMetaClass(CNeoMetaClassBase* metaClass) noexcept {
  auto& live = registry();
  live.erase(std::remove(live.begin(), live.end(), metaClass), live.end());
  destructions().push_back(metaClass->getClassID());
}

CNeoMetaClassBase* findMetaClass(int classID) noexcept {
  const auto& live = registry();
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    if ((*it)->getClassID() == classID) return *it;
  }
  return nullptr;
}

}  // namespace ozs_internal

namespace ozs_test {

void failOperation(uint64_t k) noexcept { gFailAt = k == 0 ? 0 : gOperations + k; }
uint64_t operationCount() noexcept { return gOperations; }
long liveObjects() noexcept { return gLiveObjects; }
long references() noexcept { return gReferences; }
std::size_t lastDeletedSize() noexcept { return gLastDeletedSize; }

bool metaClassView(int classID, tMetaClassView& view) {
  const CNeoMetaClassBase* meta = ozs_internal::findMetaClass(classID);
  if (meta == nullptr) return false;
  view.classID = meta->getClassID();
  view.parentClassID = meta->getParentClassID();
  view.className = meta->getClassName();
  view.displayName = meta->getDisplayName();
  return true;
}

int metaClassConstructions(int classID) noexcept {
  auto it = constructions().find(classID);
  return it == constructions().end() ? 0 : it->second;
}

std::vector<int> destroyedMetaClasses() { return destructions(); }

}  // namespace ozs_test
