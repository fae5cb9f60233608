#pragma once
// A test-only IVI engine, generated from the engine's function table, for
// test programs that link it instead of libivi (it is never installed and is
// not named like the engine). Every function answers its scripted result (0
// unless set; pointer results are the number as an address) and records its
// name and, where the function takes one, the session; Ivi_SetErrorInfo also
// records its arguments. It keeps its records on malloc, so allocation
// countdowns of the program never reach them.

#include <cstdint>
#include <string>
#include <vector>

#include "qxivi/engine.h"

namespace qxtest::fakeIvi {

struct tCall {
  std::string name;
  bool withSession;
  ViSession session;  // 0 for a function without a session
};

struct tErrorInfo {
  ViSession session;
  ViBoolean overwrite;
  ViStatus primary;
  ViStatus secondary;
  bool withText;
  std::string text;
};

// Forgets the calls and the scripted results.
void reset();
// Every later call of the function answers `result`.
void setResult(const std::string& function, int64_t result);

std::vector<tCall> calls();
std::vector<tErrorInfo> errorInfoCalls();

}  // namespace qxtest::fakeIvi
