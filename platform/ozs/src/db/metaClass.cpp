/*
 * Ties a metaclass's registration to its lifetime: the constructor enters it in the registry, the
 * destructor removes it, and createObject forwards to the class's New function.
 */
#include "ozs/metaClass.h"

#include "operations.h"
#include "ozs/persist.h"

CNeoMetaClassBase::CNeoMetaClassBase(int classID, int parentClassID, const char* className, CNeoRecordMember*& members,
                                     tNeoNewFunction newFunction, tNeoMetaCallback, CNeoDatabase*, bool)
    : fClassID(classID),
      fParentClassID(parentClassID),
      fClassName(className != nullptr ? className : ""),
      fMembers(members),
      fNew(newFunction) {
  // Runs last because the registry reads the class ID, which the initializers above have set.
  ozs_internal::registerMetaClass(this);
}

CNeoMetaClassBase::~CNeoMetaClassBase() { ozs_internal::unregisterMetaClass(this); }

void CNeoMetaClassBase::createObject(CNeoSwizzler& out) const {
  if (fNew == nullptr) throw CNeoFailure("class without New");
  fNew(out);
}

CNeoMetaClass::~CNeoMetaClass() = default;
