/* A library for the loader's tests: it tells which directory it was built
   for. */
#if defined(__GNUC__)
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

PROBE_EXPORT const char* probeDirectory(void) { return PROBE_DIRECTORY; }
