// Signal-conditioning (KVEL) capabilities and their communication children.
#include <iterator>
#include <optional>
#include <type_traits>

#include "children.h"
#include "persistentClasses.h"

namespace {

// The communication integers in declaration order; the fourth keeps the
// value its base gave it.
constexpr std::optional<int64_t> kCommunicationValues[] = {1, 1, 1, std::nullopt, 2, 3, 1, 1, 1, 1};
// The loop in addCommunication uses one index for both arrays, so they must have equal length.
static_assert(std::size(kCommunicationValues) ==
              std::extent_v<decltype(CQXHWDBKVELCommunicationCapabilities::integers)>);

// Creates one communication object, fills it and points the given relation at it. The relation is
// a parameter because the PCI and PXI classes keep their objects in different members.
void addCommunication(CNeoPersist& parent, int flag, CNeoIDSwizzler& relation) {
  CNeoSwizzler child;
  qxsldd::createChild(parent, qxsldd::childClass<CQXHWDBKVELCommunicationCapabilities>(), flag, child);
  auto& communication = *static_cast<CQXHWDBKVELCommunicationCapabilities*>(child.get());
  for (std::size_t i = 0; i < std::size(kCommunicationValues); ++i) {
    // The empty entry skips integers[3]; integers[4] and integers[5] become 2 and 3.
    if (kCommunicationValues[i]) communication.integers[i] = *kCommunicationValues[i];
  }
  relation.assign(child.get());
}

}  // namespace

int CQXSLPCIDMMKVELCapabilities::InitializeInstance(CNeoPersist* object, int flag, long tagCount, const long* tags) {
  const qxsldd::tTagList list(tagCount, tags);
  tBase::InitializeInstance(object, flag, list.count(), list.tags());
  auto& kvel = *static_cast<CQXSLPCIDMMKVELCapabilities*>(object);
  kvel.first = 1;
  qxsldd::emptyBlobs(kvel.blobs);
  // Both conditions must hold: the list allows children at all, and it does not name this member.
  if (list.createsChildren() && !list.contains(qxsldd::kTagKVELCommunication)) {
    addCommunication(kvel, flag, kvel.communication);
  }
  qxsldd::setClassGuids<CQXSLPCIDMMKVELCapabilities>(kvel);
  return 0;
}

// The base call already does the PCI class's work, its communication object included. This class
// adds a second one under a tag of its own, so either can be suppressed without the other.
int CQXSLPXIDMMKVELCapabilities::InitializeInstance(CNeoPersist* object, int flag, long tagCount, const long* tags) {
  const qxsldd::tTagList list(tagCount, tags);
  tBase::InitializeInstance(object, flag, list.count(), list.tags());
  auto& kvel = *static_cast<CQXSLPXIDMMKVELCapabilities*>(object);
  if (list.createsChildren() && !list.contains(qxsldd::kTagPXIKVELCommunication)) {
    addCommunication(kvel, flag, kvel.pxiCommunication);
  }
  // Follows the base's call, which has set the GUIDs for the PCI class.
  qxsldd::setClassGuids<CQXSLPXIDMMKVELCapabilities>(kvel);
  return 0;
}
