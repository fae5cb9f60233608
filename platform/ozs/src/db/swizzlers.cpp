/*
 * Implements the holders: one counts references, one owns a metaclass, one keeps only an ID.
 */
#include "ozs/swizzlers.h"

#include "ozs/metaClass.h"
#include "ozs/persist.h"

CNeoSwizzler::~CNeoSwizzler() { assign(nullptr); }

void CNeoSwizzler::assign(CNeoPersist* object) noexcept {
  // Referencing the new object first keeps it alive when it is also the held one with count 1.
  if (object != nullptr) object->reference();
  CNeoPersist* previous = fObject;
  fObject = object;
  if (previous != nullptr) previous->unreference();
}

CNeoMetaSwizzler::~CNeoMetaSwizzler() { setObject2(nullptr); }

void CNeoMetaSwizzler::setObject2(CNeoMetaClassBase* metaClass) noexcept {
  CNeoMetaClassBase* previous = fMetaClass;
  fMetaClass = metaClass;
  // Setting the same metaclass again must not delete it.
  if (previous != metaClass) delete previous;
}

void CNeoIDSwizzler::assign(const CNeoPersist* object) noexcept {
  fObjectID = object != nullptr ? object->getObjectID() : 0;
}
