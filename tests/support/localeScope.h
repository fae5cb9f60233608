#pragma once
// Switches the locale for one test and restores it afterwards: the process
// locale (setlocale), or the calling thread's own (uselocale).

#include <locale.h>

#include <clocale>
#include <string>

namespace qxtest {

// Whose "I" does not lower to "i": the system's own words must hold in it.
inline constexpr char kTurkishLocale[] = "tr_TR.UTF-8";

class tLocaleScope {
 public:
  explicit tLocaleScope(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    _saved = current != nullptr ? current : "C";
    _active = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~tLocaleScope() { std::setlocale(LC_ALL, _saved.c_str()); }
  tLocaleScope(const tLocaleScope&) = delete;
  tLocaleScope& operator=(const tLocaleScope&) = delete;

  bool active() const { return _active; }

 private:
  std::string _saved;
  bool _active;
};

// The calling thread's locale; the process locale and other threads keep
// theirs.
class tThreadLocaleScope {
 public:
  explicit tThreadLocaleScope(const char* name) : _locale(newlocale(LC_ALL_MASK, name, locale_t{})) {
    if (_locale != locale_t{}) _previous = uselocale(_locale);
  }
  ~tThreadLocaleScope() {
    if (_locale == locale_t{}) return;
    uselocale(_previous);
    freelocale(_locale);
  }
  tThreadLocaleScope(const tThreadLocaleScope&) = delete;
  tThreadLocaleScope& operator=(const tThreadLocaleScope&) = delete;

  bool active() const { return _locale != locale_t{}; }

 private:
  locale_t _locale;
  locale_t _previous{};
};

}  // namespace qxtest
