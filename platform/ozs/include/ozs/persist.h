#pragma once
// The persistence bases of every object the configuration database stores:
// reference counting, the class allocation operators, the persistence flag,
// the object ID and the three GUIDs. The unnamed inline slots of the
// database's own bases are not modelled; the named virtual operations keep
// their relative order and do nothing where no caller needs them.
//
// Failures of the framework raise CNeoFailure. Single-threaded, like the
// database's use of its plug-ins.

#include <cstddef>
#include <exception>

#include "ozs/export.h"
#include "ozs/records.h"

class CNeoDatabase;
class CNeoRecordMember;
class CNeoSwizzler;

class OZSDB_API CNeoFailure : public std::exception {
 public:
  explicit CNeoFailure(const char* what) noexcept : fWhat(what) {}
  const char* what() const noexcept override;

 private:
  const char* fWhat;
};

class OZSDB_API CNeoRefCntBase {
 public:
  CNeoRefCntBase() noexcept;
  CNeoRefCntBase(const CNeoRefCntBase&) = delete;
  CNeoRefCntBase& operator=(const CNeoRefCntBase&) = delete;
  virtual ~CNeoRefCntBase();
  virtual int getClassID() const;
  // Runs when the last reference goes: deletes the object.
  virtual void destruct();

  void reference() noexcept;
  // Drops one reference; the last one destructs the object.
  void unreference() noexcept;
  long getRefCount() const noexcept { return fRefCount; }

 private:
  long fRefCount = 0;
};

class OZSDB_API CNeoPersistBase : public CNeoRefCntBase {
 public:
  CNeoPersistBase() noexcept = default;
  ~CNeoPersistBase() override;

  // Counted framework allocation (it may raise); the sized delete records the
  // size a deleting destructor passes.
  static void* operator new(std::size_t size);
  static void operator delete(void* object, std::size_t size) noexcept;

  virtual void purge();
  virtual void setID();
  virtual CNeoDatabase* getDatabase() const;
  virtual void setDirty();
  virtual void getValue();
  virtual void setValue();
  virtual void adopt();
  virtual void getRelative();
  virtual void getRelativeCount();
  virtual void getTagDataType();
  virtual void getTagName();
  virtual void getTagType();
  virtual void getMemberInfoByTag();
  virtual void getTag();
  virtual void getUniqueKey();
  virtual void getValueInfo();
  virtual void getValuePtr();
  virtual void commit();
  virtual void readObject();
  virtual void writeObject();
  virtual void add();
  virtual void isDifferentValue();
  virtual void remove();
  virtual void revert();
  virtual void update();
  virtual void doUntil();
  virtual void convert();
  virtual CNeoRecordMember** getMembers() const;

  // Creates an object of `classID` through its registered metaclass and hands
  // it to `out`. An unknown class ID raises. The database argument is not
  // used by this stand-in.
  static void GetByClassID(CNeoSwizzler& out, int classID, CNeoDatabase* database = nullptr);

  bool isPersistent() const noexcept { return fPersistent; }
  void setPersistent(bool persistent) noexcept { fPersistent = persistent; }
  // 0 until a database adds the object.
  long getObjectID() const noexcept { return fObjectID; }

  OzsGUID classGUID{};
  OzsGUID parentClassGUID{};
  OzsGUID instanceGUID{};

 private:
  friend class CNeoDatabase;
  bool fPersistent = false;
  long fObjectID = 0;
  CNeoDatabase* fDatabase = nullptr;
};

class OZSDB_API CNeoPersist : public CNeoPersistBase {
 public:
  CNeoPersist() noexcept = default;
  ~CNeoPersist() override;
};
