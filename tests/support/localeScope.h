#pragma once
// Switches the process locale for one test and restores it afterwards.

#include <clocale>
#include <string>

namespace qxtest {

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

}  // namespace qxtest
