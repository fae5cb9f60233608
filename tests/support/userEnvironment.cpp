// Every test program starts without the variables by which a user moves the
// product's directories (QXDMM_SHARE_DIR: the message catalogue,
// QXDMM_SHARED_STATE_DIR: the session table), so that a test reads the trees
// it sets up and its verdict does not depend on the caller's environment. A
// program or a test that needs one sets it again: this runs before the
// program's own initializers, which may set one at namespace scope, and
// before the first test builds the standard-directory table, which reads
// QXDMM_SHARED_STATE_DIR once per process.
#include <cstdlib>

namespace {

__attribute__((constructor(101))) void startWithoutTheUsersDirectories() {
  unsetenv("QXDMM_SHARE_DIR");
  unsetenv("QXDMM_SHARED_STATE_DIR");
}

}  // namespace
