// A process-wide object made at its first use is made under a guard that no
// fork waits for: a child forked while another thread was inside such a
// construction waits on the guard for ever (inside an open it does so holding
// the machine-wide session table, and every process on the machine waits
// with it). Every such object of the shipped libraries and their stand-ins
// must therefore be made while its library loads: once the libraries are
// loaded, every guard variable they hold is found done.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace builtatload {
namespace {

// The objects made at their first use under a lock that every fork holds,
// so that no fork meets their construction under way: the path table (the
// load lock), the status-string store (its own lock), the auxiliary
// library's sessions and language (its load-time locks) and the JSON
// parser's keyword tables (the parser's first-use lock).
constexpr const char* kMadeUnderForkHeldLocks[] = {
    "guard variable for stdpathTable::instance(",
    "guard variable for (anonymous namespace)::store()::instance",
    "guard variable for qxpalu_standin::createImmortal<(anonymous namespace)::tTextStore>()",
    "guard variable for getLanguageAccessor()::holder",
    "guard variable for (anonymous namespace)::sessionRegistry()::holder",
    "guard variable for auxSessionRegistry()::holder",
    "guard variable for rapidjson::",
};

struct tGuard {
  std::string name;
  uintptr_t offset;
};

std::string demangled(const char* symbol) {
  int status = 0;
  char* text = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  std::string name = status == 0 && text != nullptr ? text : symbol;
  std::free(text);
  return name;
}

// The guard variables a library file defines (its symbol table), without the
// guards of thread-local objects, which are each thread's own.
std::vector<tGuard> guardsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<tGuard> guards;
  if (file.size() < sizeof(Elf64_Ehdr)) return guards;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_SYMTAB) continue;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
    const char* names = file.data() + sections[sections[i].sh_link].sh_offset;
    for (size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s) {
      const Elf64_Sym& symbol = symbols[s];
      const char* name = names + symbol.st_name;
      if (std::strncmp(name, "_ZGV", 4) != 0 || symbol.st_shndx == SHN_UNDEF) continue;
      if (ELF64_ST_TYPE(symbol.st_info) == STT_TLS) continue;
      guards.push_back({demangled(name), symbol.st_value});
    }
  }
  return guards;
}

struct tLoaded {
  std::string path;
  uintptr_t base;
};

// The libraries of this build loaded into the process.
std::vector<tLoaded> loadedLibrariesOfTheBuild() {
  std::vector<tLoaded> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (path.rfind(QX_BINARY_DIR "/", 0) == 0 && path.find("/tests/") == std::string::npos) {
          static_cast<std::vector<tLoaded>*>(out)->push_back({path, info->dlpi_addr});
        }
        return 0;
      },
      &loaded);
  return loaded;
}

TEST(BuiltAtLoad, EveryProcessWideObjectOfTheLibrariesIsMadeWhileTheyLoad) {
  for (const char* library : {QX_SHIPPED_LIBRARIES}) {
    ASSERT_NE(dlopen(library, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
  }
  const std::vector<tLoaded> loaded = loadedLibrariesOfTheBuild();
  ASSERT_GE(loaded.size(), 7u) << "the shipped libraries were not found loaded";
  int guards = 0;
  for (const tLoaded& library : loaded) {
    for (const tGuard& guard : guardsOf(library.path)) {
      ++guards;
      const bool exempt = std::any_of(std::begin(kMadeUnderForkHeldLocks), std::end(kMadeUnderForkHeldLocks),
                                      [&](const char* prefix) { return guard.name.rfind(prefix, 0) == 0; });
      if (exempt) continue;
      const auto* done = reinterpret_cast<const volatile unsigned char*>(library.base + guard.offset);
      EXPECT_NE(*done, 0) << library.path << ": " << guard.name << " is made at its first use";
    }
  }
  // The check reads real guards: the libraries hold some.
  EXPECT_GT(guards, 0);
}

}  // namespace
}  // namespace builtatload
