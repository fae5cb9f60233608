#pragma once
// Bookkeeping shared by the framework's sources: counted operations with the
// injected failure, object and reference counters, the metaclass registry.

#include <cstddef>

class CNeoMetaClassBase;

namespace ozs_internal {

// Counts one framework operation; raises CNeoFailure when it is the one
// chosen to fail.
void countOperation(const char* what);

void objectCreated() noexcept;
void objectDestroyed() noexcept;
void referenceTaken() noexcept;
void referenceDropped() noexcept;
void recordDeletedSize(std::size_t size) noexcept;

void registerMetaClass(CNeoMetaClassBase* metaClass);
void unregisterMetaClass(CNeoMetaClassBase* metaClass) noexcept;
// The live metaclass registered last for `classID`, or null.
CNeoMetaClassBase* findMetaClass(int classID) noexcept;

}  // namespace ozs_internal
