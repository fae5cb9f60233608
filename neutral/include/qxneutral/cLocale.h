#pragma once
// The "C" locale for the C library's _l conversions, whatever the process
// locale. Each library that includes this has its own: made while the
// library loads (a child forked while another thread was making it at a
// first use would wait on its guard for ever) and freed when the library
// unloads, so loads and unloads leave nothing behind.

#include <locale.h>

namespace qxneutral {

class tCLocale {
 public:
  // Forks: the C library hands out and takes back its own "C" locale object
  // without its locale lock, which a fork does not renew.
  tCLocale() noexcept : _handle(newlocale(LC_ALL_MASK, "C", locale_t{})) {}
  ~tCLocale() {
    // Forks: as when it is made.
    if (_handle != locale_t{}) freelocale(_handle);
  }
  tCLocale(const tCLocale&) = delete;
  tCLocale& operator=(const tCLocale&) = delete;

  locale_t handle() const noexcept { return _handle; }

 private:
  locale_t _handle;
};

inline locale_t cLocale() noexcept {
  static const tCLocale locale;
  return locale.handle();
}

[[maybe_unused]] inline const bool gCLocaleBuiltAtLoad = (cLocale(), true);

}  // namespace qxneutral
