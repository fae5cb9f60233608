#pragma once
// What every InitializeInstance shares: the tag list it is given, the
// creation of child objects in the parent's database, new instance GUIDs and
// UTF-32 text blobs.

#include <cstddef>
#include <vector>

#include "identities.h"
#include "ozs/blob.h"
#include "ozs/persist.h"
#include "ozs/records.h"
#include "ozs/swizzlers.h"

namespace qxsldd {

// A tag list as InitializeInstance receives it. A negative count asks for no
// children at all (every count below -1 counts as -1); a null list with a
// positive count is empty; entries past the count are never read.
class tTagList {
 public:
  tTagList(long count, const long* tags) noexcept;
  bool createsChildren() const noexcept { return fCount >= 0; }
  bool contains(long tag) const noexcept;
  long count() const noexcept { return fCount; }
  const long* tags() const noexcept { return fTags; }

 private:
  long fCount;
  const long* fTags;
};

// A copy of a list that creates children, with one tag appended, for a base
// that must not create the children the tag stands for.
class tTagListWith {
 public:
  tTagListWith(const tTagList& list, long tag);
  long count() const noexcept { return static_cast<long>(fTags.size()); }
  const long* tags() const noexcept { return fTags.data(); }

 private:
  std::vector<long> fTags;
};

struct tChildClass {
  int32_t classID;
  tOzsInitializeInstance initializeInstance;
};

template <class T>
constexpr tChildClass childClass() {
  return {classIdOf<T>(), &T::InitializeInstance};
}

// Creates a child of `childClass` in the parent's database, with the parent's
// flag, and initializes it with its own children and a new instance GUID;
// `child` then holds it. Failures of the database propagate; `child` releases
// what it holds, and an added child stays in the database.
void createChild(const CNeoPersist& parent, const tChildClass& childClass, int flag, CNeoSwizzler& child);

// Sets `guid` from the database's utility library, found at the first use
// that finds it; until then the GUID stays as it was.
void setNewGuid(OzsGUID& guid);

// The text in 4-byte characters with its terminator.
void writeText(ENeoBlob& blob, const char32_t* text);

template <std::size_t N>
void emptyBlobs(ENeoBlob (&blobs)[N]) noexcept {
  for (ENeoBlob& blob : blobs) blob.setBlob(nullptr, 0);
}

// The class GUIDs of an object: its own class and that class's direct base.
template <class Self>
void setClassGuids(CNeoPersist& object) noexcept {
  object.classGUID = Self::ID;
  object.parentClassGUID = Self::tBase::ID;
}

}  // namespace qxsldd
