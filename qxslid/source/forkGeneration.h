#pragma once
// Objects that hold descriptors, locks or threads remember the fork
// generation that made them. A forked child (a later generation) inherits
// copies of them but owns nothing: it reopens lock files instead of sharing
// the parent's open file descriptions, never unlocks an inherited descriptor
// and never stops or joins the parent's threads.

#include <cstdint>

namespace qxslid {

// 0 in the process that loaded the library, one more in each forked child.
uint32_t forkGeneration() noexcept;

// Serialises the adoption of inherited objects by a child's threads. It is
// reset in every child, so a fork never inherits it held.
class tAdoptionGuard {
 public:
  tAdoptionGuard() noexcept;
  ~tAdoptionGuard();
  tAdoptionGuard(const tAdoptionGuard&) = delete;
  tAdoptionGuard& operator=(const tAdoptionGuard&) = delete;
};

}  // namespace qxslid
