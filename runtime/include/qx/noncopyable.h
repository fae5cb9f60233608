#pragma once
// A base that makes a class non-copyable. It lives in a namespace of its own,
// so deriving from it brings no functions into argument-dependent lookup.

namespace qx::no_adl {

class noncopyable {
 protected:
  constexpr noncopyable() noexcept = default;
  ~noncopyable() = default;

 public:
  noncopyable(const noncopyable&) = delete;
  noncopyable& operator=(const noncopyable&) = delete;
};

}  // namespace qx::no_adl
