#pragma once
// Holders of persistent objects and metaclasses, and the relation that refers
// to an object by its ID.

#include "ozs/export.h"

class CNeoPersist;
class CNeoMetaClassBase;

// Holds one reference to a persistent object and drops it when destroyed.
class OZSDB_API CNeoSwizzler {
 public:
  CNeoSwizzler() noexcept = default;
  CNeoSwizzler(const CNeoSwizzler&) = delete;
  CNeoSwizzler& operator=(const CNeoSwizzler&) = delete;
  ~CNeoSwizzler();

  // Refers to `object` (one reference taken) and drops the previous one.
  void assign(CNeoPersist* object) noexcept;
  CNeoPersist* get() const noexcept { return fObject; }
  CNeoPersist* operator->() const noexcept { return fObject; }

 private:
  CNeoPersist* fObject = nullptr;
};

// Owns a metaclass. Constant-initialised, so a class's static holder exists
// before any initializer runs; destroying it destroys the metaclass.
class OZSDB_API CNeoMetaSwizzler {
 public:
  constexpr CNeoMetaSwizzler() noexcept = default;
  CNeoMetaSwizzler(const CNeoMetaSwizzler&) = delete;
  CNeoMetaSwizzler& operator=(const CNeoMetaSwizzler&) = delete;
  ~CNeoMetaSwizzler();

  // Takes ownership of `metaClass`; a metaclass held before is destroyed.
  void setObject2(CNeoMetaClassBase* metaClass) noexcept;
  CNeoMetaClassBase* get() const noexcept { return fMetaClass; }

 private:
  CNeoMetaClassBase* fMetaClass = nullptr;
};

// A relation to one object, kept as the object's ID (0: none).
class OZSDB_API CNeoIDSwizzler {
 public:
  void assign(const CNeoPersist* object) noexcept;
  long getID() const noexcept { return fObjectID; }

 private:
  long fObjectID = 0;
};
