// A utility library of the expected name that lacks ozsCreateGuid.
extern "C" __attribute__((visibility("default"))) int ozsUtilsWithoutCreateGuid() { return 0; }
