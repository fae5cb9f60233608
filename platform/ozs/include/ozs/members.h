#pragma once
// Member records: one per property of a persistent class, chained from the
// most derived class's own members to the framework's.

#include <string>

#include "ozs/export.h"

class OZSDB_API CNeoRecordMember {
 public:
  CNeoRecordMember(const char* memberName, long tag);
  CNeoRecordMember(const CNeoRecordMember&) = delete;
  CNeoRecordMember& operator=(const CNeoRecordMember&) = delete;

  // `own` in front of `members`; without own members, `members` itself.
  static CNeoRecordMember* JoinMembers(CNeoRecordMember* own, CNeoRecordMember* members) noexcept;

  const std::string& getMemberName() const noexcept { return fMemberName; }
  long getTag() const noexcept { return fTag; }
  CNeoRecordMember* getNext() const noexcept { return fNext; }
  void setNext(CNeoRecordMember* next) noexcept { fNext = next; }
  // The label a class gives the chain it asked for; copied.
  void setName(const char* name) { fName = name != nullptr ? name : ""; }
  const std::string& getName() const noexcept { return fName; }

 private:
  std::string fMemberName;
  long fTag;
  std::string fName;
  CNeoRecordMember* fNext = nullptr;
};
