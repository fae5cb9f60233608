// Fake relocation service. Its answers come from the environment variable
// QXRELOCATIONS_FAKE, read at every call:
//   "<key>=<answer>;<key>=<answer>;..."
// with the answers
//   text:<directory>   the directory, terminated; returns its length
//   zero               returns 0
//   fail               returns -1
//   unterminated       fills the whole buffer with 'x' and no NUL; returns the size
// Keys that are not listed answer 0.

#include <atomic>
#include <cstdlib>
#include <cstring>

#define QXRELOCATIONS_FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> gCalls{0};

// Finds the answer for `key`: [begin, end) of the text after "=".
bool findAnswer(const char* config, const char* key, const char** begin, const char** end) {
  size_t keyLength = std::strlen(key);
  const char* entry = config;
  while (*entry != '\0') {
    const char* stop = std::strchr(entry, ';');
    if (stop == nullptr) stop = entry + std::strlen(entry);
    const char* equals = static_cast<const char*>(std::memchr(entry, '=', static_cast<size_t>(stop - entry)));
    if (equals != nullptr && static_cast<size_t>(equals - entry) == keyLength &&
        std::memcmp(entry, key, keyLength) == 0) {
      *begin = equals + 1;
      *end = stop;
      return true;
    }
    entry = *stop == ';' ? stop + 1 : stop;
  }
  return false;
}

bool is(const char* begin, const char* end, const char* word) {
  size_t n = std::strlen(word);
  return static_cast<size_t>(end - begin) == n && std::memcmp(begin, word, n) == 0;
}

}  // namespace

QXRELOCATIONS_FAKE_API int get_relocated_dir(const char* key, char* buffer, int size) {
  gCalls.fetch_add(1);
  const char* config = std::getenv("QXRELOCATIONS_FAKE");
  const char* begin = nullptr;
  const char* end = nullptr;
  if (config == nullptr || key == nullptr || buffer == nullptr || size <= 0 || !findAnswer(config, key, &begin, &end)) {
    return 0;
  }
  if (is(begin, end, "fail")) return -1;
  if (is(begin, end, "unterminated")) {
    std::memset(buffer, 'x', static_cast<size_t>(size));
    return size;
  }
  constexpr char kText[] = "text:";
  size_t prefix = sizeof kText - 1;
  if (static_cast<size_t>(end - begin) < prefix || std::memcmp(begin, kText, prefix) != 0) return 0;
  begin += prefix;
  size_t n = static_cast<size_t>(end - begin);
  if (n > static_cast<size_t>(size) - 1) n = static_cast<size_t>(size) - 1;
  std::memcpy(buffer, begin, n);
  buffer[n] = '\0';
  return n != 0 ? static_cast<int>(n) : 0;
}

// Calls of get_relocated_dir since this copy was loaded.
QXRELOCATIONS_FAKE_API int qxrelocations_fakeCalls(void) { return gCalls.load(); }
