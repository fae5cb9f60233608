// A test program whose libraries come from directories of the build tree (a
// double with a product library's SONAME, stand-ins the code loads by name)
// needs those directories in front of LD_LIBRARY_PATH, which the loader reads
// only when a program starts. ctest starts it so; a program started by hand
// without them starts again at once with them in front, so that it loads
// what a ctest run loads. QX_TEST_LIBRARY_PATH names the directories.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether `path` begins with the directories `front`, as a whole entry.
bool beginsWith(const char* path, const char* front) {
  const size_t length = std::strlen(front);
  return std::strncmp(path, front, length) == 0 && (path[length] == '\0' || path[length] == ':');
}

// Runs before every other initializer of the program, and takes no storage
// from the allocator, which the program's own operators replace.
__attribute__((constructor(101))) void startWithTheTestLibraries(int, char** argv, char**) {
  const char* current = std::getenv("LD_LIBRARY_PATH");
  if (current != nullptr && beginsWith(current, QX_TEST_LIBRARY_PATH)) return;
  static char path[16384];
  const int written = current != nullptr && current[0] != '\0'
                          ? std::snprintf(path, sizeof path, "%s:%s", QX_TEST_LIBRARY_PATH, current)
                          : std::snprintf(path, sizeof path, "%s", QX_TEST_LIBRARY_PATH);
  if (written < 0 || static_cast<size_t>(written) >= sizeof path || setenv("LD_LIBRARY_PATH", path, 1) != 0) {
    std::fprintf(stderr, "cannot put the test libraries (%s) on LD_LIBRARY_PATH\n", QX_TEST_LIBRARY_PATH);
    return;
  }
  execv("/proc/self/exe", argv);
  std::perror("starting again with the test libraries on LD_LIBRARY_PATH");
}

}  // namespace
