#pragma once
// Metaclasses: what the database knows of a persistent class. A metaclass
// registers its class ID while it lives; GetByClassID creates objects through
// the latest registration of an ID.

#include <cstdint>

#include "ozs/export.h"

class CNeoDatabase;
class CNeoRecordMember;
class CNeoSwizzler;

using tNeoNewFunction = void (*)(CNeoSwizzler& out);
using tNeoMetaCallback = void (*)(void* object, uint32_t value, const void* first, const void* second,
                                  const void* third);

class OZSDB_API CNeoMetaClassBase {
 public:
  // `className` must outlive the metaclass; `members` is the class's member
  // chain pointer. The callback, database and flag are kept but not used.
  CNeoMetaClassBase(int classID, int parentClassID, const char* className, CNeoRecordMember*& members,
                    tNeoNewFunction newFunction, tNeoMetaCallback callback, CNeoDatabase* database, bool flag);
  CNeoMetaClassBase(const CNeoMetaClassBase&) = delete;
  CNeoMetaClassBase& operator=(const CNeoMetaClassBase&) = delete;
  virtual ~CNeoMetaClassBase();

  int getClassID() const noexcept { return fClassID; }
  int getParentClassID() const noexcept { return fParentClassID; }
  const char* getClassName() const noexcept { return fClassName; }
  // `name` must outlive the metaclass or the next call.
  void setDisplayName(const char* name) noexcept { fDisplayName = name; }
  const char* getDisplayName() const noexcept { return fDisplayName; }
  CNeoRecordMember* getMembers() const noexcept { return fMembers; }
  void createObject(CNeoSwizzler& out) const;

 private:
  int fClassID;
  int fParentClassID;
  const char* fClassName;
  const char* fDisplayName = "";
  CNeoRecordMember*& fMembers;
  tNeoNewFunction fNew;
};

class OZSDB_API CNeoMetaClass : public CNeoMetaClassBase {
 public:
  using CNeoMetaClassBase::CNeoMetaClassBase;
  ~CNeoMetaClass() override;
};
