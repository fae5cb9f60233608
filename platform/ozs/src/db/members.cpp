/*
 * Links member descriptions into chains and manages the malloc'ed bytes of a blob, which the blob
 * frees itself.
 */
#include "ozs/members.h"

#include <cstdlib>
#include <cstring>

#include "operations.h"
#include "ozs/blob.h"
#include "ozs/persist.h"

CNeoRecordMember::CNeoRecordMember(const char* memberName, long tag)
    : fMemberName(memberName != nullptr ? memberName : ""), fTag(tag) {}

CNeoRecordMember* CNeoRecordMember::JoinMembers(CNeoRecordMember* own, CNeoRecordMember* members) noexcept {
  if (own == nullptr) return members;
  // Walks to the end of `own`, so the cost grows with its length; `members` follows its last node.
  CNeoRecordMember* last = own;
  while (last->fNext != nullptr) last = last->fNext;
  last->fNext = members;
  return own;
}

ENeoBlob::~ENeoBlob() { std::free(fBytes); }

void ENeoBlob::createBlob(const void* bytes, long length, bool) {
  ozs_internal::countOperation("createBlob");
  if (length < 0 || (length > 0 && bytes == nullptr)) throw CNeoFailure("bad blob");
  // Allocates one byte for an empty blob, so null means failure only. The old bytes are freed
  // after the copy, so a failure keeps them.
  auto* copy = static_cast<uint8_t*>(std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1));
  if (copy == nullptr) throw CNeoFailure("out of memory");
  if (length > 0) std::memcpy(copy, bytes, static_cast<std::size_t>(length));
  std::free(fBytes);
  fBytes = copy;
  fLength = length;
}

// Takes ownership without copying; `bytes` must come from malloc, because free releases it.
void ENeoBlob::setBlob(void* bytes, long length) noexcept {
  std::free(fBytes);
  fBytes = static_cast<uint8_t*>(bytes);
  fLength = bytes != nullptr && length > 0 ? length : 0;
}
