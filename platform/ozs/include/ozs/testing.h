#pragma once
// Test control of the configuration-database stand-in: injected failures,
// counters, and a view of the metaclass registry. Never included by product
// code. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ozs/export.h"
#include "ozs/records.h"

namespace ozs_test {

// Counted framework operations: allocations through CNeoPersistBase's
// operator new, GetByClassID, CNeoDatabase::add and ENeoBlob::createBlob.
// The k-th operation from now raises CNeoFailure (1: the next one); 0
// disarms. A raised failure disarms.
OZSDB_API void failOperation(uint64_t k) noexcept;
OZSDB_API uint64_t operationCount() noexcept;

// Persistent objects alive, and the references all of them hold.
OZSDB_API long liveObjects() noexcept;
OZSDB_API long references() noexcept;

// The size the last deleting destructor passed to the sized delete.
OZSDB_API std::size_t lastDeletedSize() noexcept;

struct tMetaClassView {
  int classID = 0;
  int parentClassID = 0;
  std::string className;
  std::string displayName;
};

// The live metaclass registered last for `classID`; false when none is.
OZSDB_API bool metaClassView(int classID, tMetaClassView& view);
// Metaclasses of `classID` constructed so far in this process.
OZSDB_API int metaClassConstructions(int classID) noexcept;
// Class IDs of the metaclasses destroyed so far, in order.
OZSDB_API std::vector<int> destroyedMetaClasses();

}  // namespace ozs_test

// The utility library's GUIDs (libozsutils.so, reached only by name): the
// n-th call of ozsCreateGuid (1, 2, ...) writes createdGuid(n); the exported
// "ozsCreateGuidCalls" (uint64_t(), C linkage) counts the calls.
namespace ozs_test {

inline constexpr const char* kCreateGuidCallsSymbol = "ozsCreateGuidCalls";

constexpr OzsGUID createdGuid(uint64_t n) noexcept {
  OzsGUID guid = {{0x6F, 0x7A, 0x73, 0x75, 0x74, 0x69, 0x6C, 0x73}};
  for (int i = 0; i < 8; ++i) guid.bytes[8 + i] = static_cast<uint8_t>(n >> (8 * (7 - i)));
  return guid;
}

}  // namespace ozs_test
