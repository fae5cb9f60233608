#pragma once
// The identity of one registered session: the key of its record in the
// session table and of its auto-close watcher. Ordered field by field.

#include <compare>
#include <cstdint>

namespace qxslid {

struct tSessionKey {
  uint64_t session;  // the 32-bit session handle, zero-extended
  uint64_t ownerProcessId;
  uint64_t ownerStartTime;
  uint64_t registrarProcessId;
  uint64_t registrarStartTime;

  auto operator<=>(const tSessionKey&) const = default;
};

}  // namespace qxslid
