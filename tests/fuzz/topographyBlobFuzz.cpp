// The route services' decompression and parse of a topography blob, as the
// device library hands them its compressed topographies. What comes back is
// checked against an independent inflate and parse of the same bytes.
//
// Input: byte 0 picks the mode.
//   bit 0 clear: bytes 1-4 are the size word (little-endian; below 65536
//                unless bit 7 of byte 4 is set), the rest is the blob;
//   bit 0 set:   the rest is an expanded topography, compressed here; bits 1-2
//                add 0-3 to its length in the size word.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qxmru/tDecompressor.h"
#include "qxmru/testing.h"
#include "qxpalu/tSSVersion.h"

namespace {

[[noreturn]] void fail(int line, const char* condition) {
  std::fprintf(stderr, "topography blob fuzz: line %d: %s\n", line, condition);
  std::abort();
}

#define CHECK(...) ((__VA_ARGS__) ? void() : fail(__LINE__, #__VA_ARGS__))

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

struct tTerminalText {
  std::vector<uint8_t> name;
  uint32_t id;
};

// 1, 0, count, {length, name, id} x count, then two or more graph words.
bool parseIndependently(const std::vector<uint8_t>& bytes, std::vector<tTerminalText>& terminals,
                        std::vector<uint32_t>& graph) {
  if (bytes.size() < 12 || wordAt(bytes, 0) != 1 || wordAt(bytes, 4) != 0) return false;
  const uint64_t count = wordAt(bytes, 8);
  size_t at = 12;
  for (uint64_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 4) return false;
    const uint64_t length = wordAt(bytes, at);
    if (length + 8 > bytes.size() - at) return false;
    terminals.push_back({std::vector<uint8_t>(bytes.begin() + at + 4, bytes.begin() + at + 4 + length),
                         wordAt(bytes, at + 4 + length)});
    at += 8 + length;
  }
  const size_t graphBytes = bytes.size() - at;
  if (graphBytes < 8 || graphBytes % 4 != 0) return false;
  for (; at < bytes.size(); at += 4) graph.push_back(wordAt(bytes, at));
  return true;
}

// The blob inflated to exactly `size` bytes, or false.
bool inflateIndependently(const std::vector<uint8_t>& blob, uint32_t size, std::vector<uint8_t>& out) {
  out.assign(size_t{size} + 1, 0);
  uLongf produced = static_cast<uLongf>(out.size());
  uLong consumed = static_cast<uLong>(blob.size());
  if (uncompress2(out.data(), &produced, blob.data(), &consumed) != Z_OK) return false;
  if (consumed != blob.size() || produced != size) return false;
  out.resize(size);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  std::vector<uint8_t> blob;
  uint32_t sizeWord = 0;
  if ((data[0] & 1) == 0) {
    sizeWord = uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16 | uint32_t{data[4]} << 24;
    if ((data[4] & 0x80) == 0) sizeWord &= 0xFFFF;
    blob.assign(data + 5, data + size);
  } else {
    const std::vector<uint8_t> expanded(data + 1, data + size);
    uLongf length = compressBound(static_cast<uLong>(expanded.size()));
    blob.resize(length);
    CHECK(compress2(blob.data(), &length, expanded.data(), static_cast<uLong>(expanded.size()), 9) == Z_OK);
    blob.resize(length);
    sizeWord = static_cast<uint32_t>(expanded.size()) + ((data[0] >> 1) & 3);
  }

  qxmru_test::reset();
  const unsigned int ids[] = {1, 2};
  const char* const names[] = {"PXI", nullptr};
  void* handle = &blob;
  int32_t status = 0;
  const nQXMRU210::tTopographyInformation* information = nQXMRU230::tDecompressor::decompressTopography(
      tSSVersion(0x01004012), sizeWord, blob.data(), static_cast<unsigned int>(blob.size()), ids, 2, names, handle,
      status);

  std::vector<uint8_t> expanded;
  std::vector<tTerminalText> terminals;
  std::vector<uint32_t> graph;
  const bool sound = sizeWord <= (16u << 20) && inflateIndependently(blob, sizeWord, expanded) &&
                     parseIndependently(expanded, terminals, graph);
  if (!sound) {
    CHECK(information == nullptr && status < 0 && handle == &blob);
    CHECK(qxmru_test::liveExpansions() == 0);
    return 0;
  }
  CHECK(information != nullptr && status == 0 && handle != &blob);
  CHECK(information->getTerminalCount() == terminals.size());
  for (uint32_t i = 0; i < terminals.size(); ++i) {
    const nQXMRU210::tTerminal* t = information->getTerminal(i);
    CHECK(t != nullptr && t->id == terminals[i].id && t->nameLength == terminals[i].name.size());
    CHECK(t->nameLength == 0 || std::memcmp(t->name, terminals[i].name.data(), t->nameLength) == 0);
  }
  CHECK(information->getTerminal(static_cast<uint32_t>(terminals.size())) == nullptr);
  CHECK(information->getGraphWordCount() == graph.size());
  CHECK(std::memcmp(information->getGraphWords(), graph.data(), graph.size() * 4) == 0);

  int32_t cleanup = 0;
  nQXMRU230::tDecompressor::cleanupTopographyDecompression(information, handle, cleanup);
  CHECK(cleanup == 0 && information == nullptr && handle == nullptr);
  CHECK(qxmru_test::liveExpansions() == 0);
  return 0;
}
