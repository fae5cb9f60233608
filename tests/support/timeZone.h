#pragma once
// Sets the process's time zone (TZ) for a scope and puts the old one back.

#include <cstdlib>
#include <ctime>
#include <string>

namespace qxtest {

class tTimeZoneScope {
 public:
  explicit tTimeZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    _had = old != nullptr;
    if (_had) _old = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~tTimeZoneScope() {
    if (_had) {
      setenv("TZ", _old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  tTimeZoneScope(const tTimeZoneScope&) = delete;
  tTimeZoneScope& operator=(const tTimeZoneScope&) = delete;

 private:
  bool _had = false;
  std::string _old;
};

}  // namespace qxtest
