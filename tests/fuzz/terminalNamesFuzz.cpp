// Terminal-name lookups on arbitrary bytes. The first byte picks where the
// rest splits into the two texts of the caseless compare. Every text has its
// exact size, so the sanitizer catches a read past it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driverCommon/terminalUtils.h"

namespace {

[[noreturn]] void fail(int line, const char* condition) {
  std::fprintf(stderr, "terminal names fuzz: line %d: %s\n", line, condition);
  std::abort();
}

#define CHECK(...) ((__VA_ARGS__) ? void() : fail(__LINE__, #__VA_ARGS__))

std::unique_ptr<char[]> textOf(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> text(new char[size + 1]);
  if (size != 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';
  return text;
}

bool isTableValue(int32_t value) {
  for (const nQXDMM220::tTerminalRow& row : nQXDMM220::kPxiTerminalTable) {
    if (row.value == value && std::strcmp(row.name, "--LAST--") != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<char[]> whole = textOf(data, size);

  const char* stripped = nQXDMM220::stripTerminalPath(whole.get());
  CHECK(std::strchr(stripped, '/') == nullptr);
  CHECK(stripped >= whole.get() && stripped <= whole.get() + std::strlen(whole.get()));

  const int32_t value = nQXDMM220::terminalValueFromName(whole.get());
  CHECK(value == -1 || isTableValue(value));
  // The value of a name is that of its stripped form.
  CHECK(nQXDMM220::terminalValueFromName(stripped) == value);

  const size_t split = size == 0 ? 0 : data[0] % size;
  const std::unique_ptr<char[]> first = textOf(data, split);
  const std::unique_ptr<char[]> second = textOf(data + split, size - split);
  const int32_t order = nQXDMM220::caselessEquals(first.get(), second.get());
  CHECK((order == 0) == (nQXDMM220::caselessEquals(second.get(), first.get()) == 0));
  CHECK(nQXDMM220::caselessEquals(first.get(), first.get()) == 0);
  return 0;
}
