/*
 * Implements the reference count that decides an object's lifetime, and creation of objects by
 * class ID. A new object has count 0 and belongs to nobody until a holder or database references
 * it; the unreference that brings the count back to 0 deletes it. Constructors, reference changes
 * and allocations also feed the process-wide counters.
 */
#include "ozs/persist.h"

#include <new>

#include "operations.h"
#include "ozs/metaClass.h"
#include "ozs/swizzlers.h"

const char* CNeoFailure::what() const noexcept { return fWhat; }

CNeoRefCntBase::CNeoRefCntBase() noexcept { ozs_internal::objectCreated(); }
CNeoRefCntBase::~CNeoRefCntBase() { ozs_internal::objectDestroyed(); }
int CNeoRefCntBase::getClassID() const { return 0; }
void CNeoRefCntBase::destruct() { delete this; }

void CNeoRefCntBase::reference() noexcept {
  ++fRefCount;
  ozs_internal::referenceTaken();
}

void CNeoRefCntBase::unreference() noexcept {
  // Needs a count of at least 1. Going from 1 to 0 deletes the object, so destruct comes last and
  // nothing may touch the object after it.
  --fRefCount;
  ozs_internal::referenceDropped();
  if (fRefCount == 0) destruct();
}

CNeoPersistBase::~CNeoPersistBase() = default;

void* CNeoPersistBase::operator new(std::size_t size) {
  // Counted before memory is taken, so an injected failure leaks nothing.
  ozs_internal::countOperation("allocation");
  return ::operator new(size);
}

// The destructor is virtual, so `size` is that of the most derived class, even when destruct
// deletes through the base.
void CNeoPersistBase::operator delete(void* object, std::size_t size) noexcept {
  ozs_internal::recordDeletedSize(size);
  ::operator delete(object);
}

void CNeoPersistBase::purge() {}
void CNeoPersistBase::setID() {}
CNeoDatabase* CNeoPersistBase::getDatabase() const { return fDatabase; }
void CNeoPersistBase::setDirty() {}
void CNeoPersistBase::getValue() {}
void CNeoPersistBase::setValue() {}
void CNeoPersistBase::adopt() {}
void CNeoPersistBase::getRelative() {}
void CNeoPersistBase::getRelativeCount() {}
void CNeoPersistBase::getTagDataType() {}
void CNeoPersistBase::getTagName() {}
void CNeoPersistBase::getTagType() {}
void CNeoPersistBase::getMemberInfoByTag() {}
void CNeoPersistBase::getTag() {}
void CNeoPersistBase::getUniqueKey() {}
void CNeoPersistBase::getValueInfo() {}
void CNeoPersistBase::getValuePtr() {}
void CNeoPersistBase::commit() {}
void CNeoPersistBase::readObject() {}
void CNeoPersistBase::writeObject() {}
void CNeoPersistBase::add() {}
void CNeoPersistBase::isDifferentValue() {}
void CNeoPersistBase::remove() {}
void CNeoPersistBase::revert() {}
void CNeoPersistBase::update() {}
void CNeoPersistBase::doUntil() {}
void CNeoPersistBase::convert() {}
CNeoRecordMember** CNeoPersistBase::getMembers() const { return nullptr; }

void CNeoPersistBase::GetByClassID(CNeoSwizzler& out, int classID, CNeoDatabase*) {
  ozs_internal::countOperation("GetByClassID");
  // If several live metaclasses share the ID, the one registered last creates the object.
  // InitializeInstance is not run here.
  const CNeoMetaClassBase* meta = ozs_internal::findMetaClass(classID);
  if (meta == nullptr) throw CNeoFailure("unknown class ID");
  meta->createObject(out);
}

CNeoPersist::~CNeoPersist() = default;
