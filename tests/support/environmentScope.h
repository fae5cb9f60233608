#pragma once
// Sets an environment variable (or removes it: null) for a scope and puts
// back what it was, so that the test leaves the environment as it found it.

#include <cstdlib>
#include <optional>
#include <string>

namespace qxtest {

class tEnvironmentScope {
 public:
  tEnvironmentScope(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~tEnvironmentScope() {
    if (_old) {
      setenv(_name.c_str(), _old->c_str(), 1);
    } else {
      unsetenv(_name.c_str());
    }
  }
  tEnvironmentScope(const tEnvironmentScope&) = delete;
  tEnvironmentScope& operator=(const tEnvironmentScope&) = delete;

 private:
  std::string _name;
  std::optional<std::string> _old;
};

}  // namespace qxtest
