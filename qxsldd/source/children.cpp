/*
 * Supplies the steps that object initializers share: normalizing tag lists, creating children, and
 * filling GUIDs and text blobs. createChild ties them together and ends by calling setNewGuid.
 */
#include "children.h"

#include <dlfcn.h>

#include <atomic>
#include <string_view>

#include "ozs/database.h"
#include "ozs/utils.h"

namespace qxsldd {

namespace {

// Found once per process, never released: the utility library stays open.
std::atomic<tOzsCreateGuid> gCreateGuid{nullptr};

}  // namespace

// fTags depends on fCount, which is declared first and so initialized first. A count of 3 with a
// null list gives 0 and null.
tTagList::tTagList(long count, const long* tags) noexcept
    : fCount(count < 0 ? -1 : (tags == nullptr ? 0 : count)), fTags(fCount > 0 ? tags : nullptr) {}

bool tTagList::contains(long tag) const noexcept {
  for (long i = 0; i < fCount; ++i) {
    if (fTags[i] == tag) return true;
  }
  return false;
}

tTagListWith::tTagListWith(const tTagList& list, long tag) {
  // count() is at least 0 here, so the size cannot wrap.
  const auto count = static_cast<std::size_t>(list.count());
  fTags.reserve(count + 1);
  fTags.assign(list.tags(), list.tags() + count);
  fTags.push_back(tag);
}

void createChild(const CNeoPersist& parent, const tChildClass& childClass, int flag, CNeoSwizzler& child) {
  CNeoPersistBase::GetByClassID(child, childClass.classID);
  child->setPersistent(flag != 0);
  parent.getDatabase()->add(child.get(), true, 0);
  // A tag count of 0, unlike -1, lets the child create its own children.
  childClass.initializeInstance(child.get(), flag, 0, nullptr);
  setNewGuid(child->instanceGUID);
}

void setNewGuid(OzsGUID& guid) {
  tOzsCreateGuid create = gCreateGuid.load();
  if (create == nullptr) {
    if (void* utilities = dlopen(kOzsUtilsLibrary, RTLD_NOW)) {
      create = reinterpret_cast<tOzsCreateGuid>(dlsym(utilities, kOzsCreateGuidSymbol));
      // A failed symbol lookup stores null, so the next call tries again.
      gCreateGuid.store(create);
    }
  }
  if (create != nullptr) create(&guid);
}

void writeText(ENeoBlob& blob, const char32_t* text) {
  const std::u32string_view view(text);
  // The added 1 covers the terminator just past the view: two characters give 12 bytes.
  blob.createBlob(view.data(), static_cast<long>((view.size() + 1) * sizeof(char32_t)), false);
}

}  // namespace qxsldd
