/*
 * Keeps added objects alive with one reference each and numbers them from 1 in order of addition,
 * so an ID is the object's index plus one.
 */
#include "ozs/database.h"

#include "operations.h"
#include "ozs/persist.h"

CNeoDatabase::~CNeoDatabase() {
  while (!fObjects.empty()) {
    CNeoPersist* object = fObjects.back();
    fObjects.pop_back();
    object->unreference();
  }
}

void CNeoDatabase::add(CNeoPersist* object, bool flag, long value) {
  ozs_internal::countOperation("add");
  if (object == nullptr) throw CNeoFailure("null object");
  // Both reservations come before the object is touched, so running out of memory cannot leave it
  // numbered but not stored.
  fObjects.reserve(fObjects.size() + 1);
  fAdditions.reserve(fAdditions.size() + 1);
  object->fObjectID = static_cast<long>(fObjects.size()) + 1;
  object->fDatabase = this;
  object->reference();
  fObjects.push_back(object);
  fAdditions.push_back({object->fObjectID, object->getClassID(), flag, value});
}

CNeoPersist* CNeoDatabase::find(long objectID) const noexcept {
  if (objectID < 1 || objectID > static_cast<long>(fObjects.size())) return nullptr;
  return fObjects[static_cast<std::size_t>(objectID - 1)];
}
