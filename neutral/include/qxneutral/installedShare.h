#pragma once
// Where an installed library finds the data installed with it. The install
// step lays a prefix out as <prefix>/lib/ (the libraries) beside
// <prefix>/share/ (their data), and the prefix may be moved as a whole, so a
// library looks for its data beside the folder it was loaded from, not at a
// path fixed when it was built. Both steps work in fixed buffers and
// allocate nothing.

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxneutral {

using tPathBuffer = char[PATH_MAX];

// The real path of the shared library that holds `address` into `out`.
// False for an address of the program itself, whose folder says nothing of
// an installation, and for one the loader cannot place.
inline bool libraryPathOf(const void* address, tPathBuffer& out) noexcept {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return false;
  // The loader names the program "".
  if (map->l_name == nullptr || map->l_name[0] == '\0') return false;
  return realpath(map->l_name, out) != nullptr;
}

// The real path of the shared library that holds `address`, found when it is
// made; empty for the program. A library keeps one in a function-local
// static, made from the address of one of its own hidden functions, so every
// library answers for itself; a plain buffer, so a lookup while the process
// exits still finds it.
struct tLibraryPath {
  tPathBuffer path{};
  explicit tLibraryPath(const void* address) noexcept {
    if (!libraryPathOf(address, path)) path[0] = '\0';
  }
};

// "<prefix>/share" into `out` for a library at <prefix>/<folder>/<file>
// when <prefix>/share/<holding> is a directory. False otherwise: a library
// in the build tree or in a system folder has no such neighbour, so it keeps
// the lookups it had.
inline bool shareBeside(const char* libraryPath, const char* holding, tPathBuffer& out) noexcept {
  const char* file = std::strrchr(libraryPath, '/');
  if (file == nullptr || file == libraryPath) return false;
  const char* folder = file - 1;
  while (folder > libraryPath && *folder != '/') --folder;
  if (*folder != '/') return false;
  const int prefixLength = static_cast<int>(folder - libraryPath);
  const int length = std::snprintf(out, sizeof out, "%.*s/share/%s", prefixLength, libraryPath, holding);
  struct stat info = {};
  if (length < 0 || length >= static_cast<int>(sizeof out) || stat(out, &info) != 0 || !S_ISDIR(info.st_mode)) {
    out[0] = '\0';
    return false;
  }
  out[prefixLength + static_cast<int>(sizeof "/share") - 1] = '\0';
  return true;
}

}  // namespace qxneutral
