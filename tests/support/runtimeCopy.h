#pragma once
// The tests of the runtime's shared units are built twice: against the test
// copy of the full runtime (component "qxdmmPAL", the default profile) and
// against that of the auxiliary library's set (component "qxdmmPAL_aux", the
// aux profile, the standard operators with the allocation countdown).
// Expectations that differ between the two name the copy.

// QX_TEST_FIXED_COMPONENT is the component as a tFixedStatus keeps it (at
// most 9 characters).
#ifdef QX_TEST_AUX_RUNTIME
#define QX_TEST_COMPONENT "qxdmmPAL_aux"
#define QX_TEST_FIXED_COMPONENT "qxdmmPAL_"
inline constexpr bool kAuxRuntime = true;
#else
#define QX_TEST_COMPONENT "qxdmmPAL"
#define QX_TEST_FIXED_COMPONENT "qxdmmPAL"
inline constexpr bool kAuxRuntime = false;
#endif
