#pragma once
// Every test leaves the process as it found it: a test program that links
// processLeftovers.cpp (as objects: qx_add_gtest and the hand-made programs)
// notes, before each test, what the process holds that a later test of the
// same run would meet (the environment, the current directory, the process
// locale, the resource limits, the signal dispositions and mask, the file
// mode mask, and what the program's support units watch) and fails the test
// that ends with any of it changed, naming what changed.
//
// A unit that keeps process-wide state of its own (a stand-in's switch, a
// language) watches it with
//
//   inline const bool gWatched = qxtest::watchForLeftovers("what", [] { return text of the state; });
//
// at namespace scope; the text is read before and after every test.

#include <string>

namespace qxtest {

using tLeftoverProbe = std::string (*)();

// Always true (for an initializer at namespace scope).
bool watchForLeftovers(const char* what, tLeftoverProbe probe);

}  // namespace qxtest
