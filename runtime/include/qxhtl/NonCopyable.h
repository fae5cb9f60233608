#pragma once
// Non-copyable base of the in-house containers' helper classes; the type
// parameter gives each user a base of its own.

#include "qx/noncopyable.h"

namespace qxhtl {

template <class T>
class NonCopyableT : private qx::no_adl::noncopyable {
 protected:
  constexpr NonCopyableT() noexcept = default;
  ~NonCopyableT() = default;
};

}  // namespace qxhtl
