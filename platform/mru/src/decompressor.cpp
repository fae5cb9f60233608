/*
 * Expands zlib blobs into topographies and keeps a list of the expansions still in use. A call
 * first takes any injected failure, then inflates and parses without the lock, and finally enters
 * the result in the list under the lock. Each expansion is two memory blocks, the parsed
 * information and the raw bytes its names point into, which clean-up frees together after finding
 * the pair in the list. The same mutex guards the list, the recordings and the injected failures.
 * Recordings are only for tests and have no influence on results.
 */
#include "qxmru/tDecompressor.h"

#include <zlib.h>

#include <cstring>
#include <mutex>
#include <new>

#include "qxmru/codes.h"
#include "qxmru/testing.h"
#include "qxpalu/fork.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "routeServices.h"

namespace nQXMRU210 {

// The decompressor's way into the information's fields.
struct tTopographyInformationAccess {
  // The constructor is private, so only this friend can build the object in memory it is given.
  // Its fields are plain numbers and pointers, so freeing the block without a destructor call is
  // enough.
  static tTopographyInformation* construct(void* memory) { return new (memory) tTopographyInformation(); }
  static void fill(tTopographyInformation& information, uint32_t terminalCount, const tTerminal* terminals,
                   uint32_t graphWordCount, const uint32_t* graphWords) {
    information._terminalCount = terminalCount;
    information._terminals = terminals;
    information._graphWordCount = graphWordCount;
    information._graphWords = graphWords;
  }
};

}  // namespace nQXMRU210

namespace {

using nQXMRU210::tTerminal;
using nQXMRU210::tTopographyInformation;
using qxpalu_standin::tText;
using qxpalu_standin::tVector;

// No topography of a multimeter comes near this; a larger size word is refused
// before anything is allocated for it.
constexpr uint32_t kMaxExpandedSize = 16u << 20;

// A decompression as the stand-in keeps it: the test view's head, its lists
// on the stand-in's own allocator.
struct tDecompressionRecord : qxmru_test::tDecompressionHead {
  tVector<uint8_t> blob;
  tVector<uint32_t> terminalSetIDs;
  tVector<tText> terminalSetNames;
};

struct tCleanupRecord {
  uint64_t sequence;
  const void* information;
  const void* handle;
  int32_t result;
};

// The handle is the buffer of expanded bytes. The terminals' names point into it, so neither block
// may be freed without the other.
struct tExpansion {
  const tTopographyInformation* information;
  void* handle;
};

struct tState {
  // A session's routes are expanded from the topographies.
  tPalForkMutex mutex{"topography decompressor"};
  tVector<tDecompressionRecord> decompressions;
  tVector<tCleanupRecord> cleanups;
  tVector<tExpansion> live;
  int32_t failureCode = 0;
  uint32_t failures = 0;
};

tState& state() {
  static tState* s = qxpalu_standin::createImmortal<tState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (state(), true);

// An error is never replaced, and a positive status gives way only to an error: 5 merged with
// -243001 becomes -243001, 5 merged with 7 stays 5.
void merge(int32_t& status, int32_t code) {
  if ((status == 0 && code != 0) || (code < 0 && status > 0)) status = code;
}

// Built byte by byte, so the address needs no alignment and the host's byte order does not matter:
// 01 02 00 00 gives 513.
uint32_t wordAt(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Expands the whole blob into exactly `size` bytes; `out` holds size + 1, so
// that a longer stream shows.
int32_t inflateExactly(const unsigned char* blob, uint32_t blobLength, uint8_t* out, uint32_t size) {
  // zlib reads the allocator fields during inflateInit; zeroed, they select its default allocator.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return nQXMRU230::kMemoryFull;
  stream.next_in = const_cast<unsigned char*>(blob);
  stream.avail_in = blobLength;
  stream.next_out = out;
  // The spare byte separates two failures. With size 100, a stream cut off after its 100th byte
  // leaves one byte free and counts as corrupt; a 200-byte stream fills all 101 and counts as a
  // size mismatch. The caller's size limit keeps the sum from wrapping.
  stream.avail_out = size + 1;
  const int result = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  const uInt inputLeft = stream.avail_in;
  const uInt outputLeft = stream.avail_out;
  inflateEnd(&stream);
  if (result == Z_MEM_ERROR) return nQXMRU230::kMemoryFull;
  if (result == Z_STREAM_END && inputLeft != 0) return nQXMRU230::kTopographyCorrupt;
  if (result == Z_STREAM_END) return produced == size ? 0 : nQXMRU230::kTopographySizeMismatch;
  // Output full before the stream ended: it expands to more than the size word.
  if (result == Z_BUF_ERROR && outputLeft == 0) return nQXMRU230::kTopographySizeMismatch;
  return nQXMRU230::kTopographyCorrupt;
}

// Parses the expanded bytes; the names point into them.
int32_t parse(const uint8_t* bytes, uint32_t size, tTopographyInformation*& information) {
  if (size < 12 || wordAt(bytes) != 1 || wordAt(bytes + 4) != 0) return nQXMRU230::kTopographyMalformed;
  const uint32_t count = wordAt(bytes + 8);
  // A record takes at least 8 bytes, its length and its id, so 40 bytes can never hold more than
  // 5. This also bounds the allocation below.
  if (count > size / 8) return nQXMRU230::kTopographyMalformed;
  uint32_t position = 12;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - position < 4) return nQXMRU230::kTopographyMalformed;
    const uint32_t length = wordAt(bytes + position);
    // The length comes from the blob and may be huge, so it is compared with what is left instead
    // of being added to position, which could wrap. With size 40 and position 12, 24 bytes follow
    // the length word: length 20 leaves room for the id, 21 does not.
    if (length > size - position - 4 || size - position - 4 - length < 4) return nQXMRU230::kTopographyMalformed;
    position += 8 + length;
  }
  const uint32_t graphBytes = size - position;
  if (graphBytes < 8 || graphBytes % 4 != 0) return nQXMRU230::kTopographyMalformed;
  const uint32_t graphWords = graphBytes / 4;

  // One block holds the object, then the terminals, then the graph words, so one delete frees it
  // all. The parts with pointers come first, which keeps every part aligned.
  const size_t total = sizeof(tTopographyInformation) + size_t{count} * sizeof(tTerminal) + size_t{graphWords} * 4;
  void* memory = _memNewUsingCRT(total, 0, nullptr);
  if (memory == nullptr) return nQXMRU230::kMemoryFull;
  information = nQXMRU210::tTopographyInformationAccess::construct(memory);
  auto* terminals = reinterpret_cast<tTerminal*>(static_cast<uint8_t*>(memory) + sizeof(tTopographyInformation));
  auto* words = reinterpret_cast<uint32_t*>(terminals + count);
  position = 12;
  // This pass reads without bounds checks and relies on the first loop having walked the same
  // records.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = wordAt(bytes + position);
    terminals[i] =
        tTerminal{reinterpret_cast<const char*>(bytes + position + 4), length, wordAt(bytes + position + 4 + length)};
    position += 8 + length;
  }
  // Names are not padded, so the graph can start at an odd offset: one record with a 3-byte name
  // puts it at 23. Hence the words are copied, not pointed to.
  for (uint32_t i = 0; i < graphWords; ++i) words[i] = wordAt(bytes + position + 4 * i);
  nQXMRU210::tTopographyInformationAccess::fill(*information, count, terminals, graphWords, words);
  return 0;
}

int32_t expand(uint32_t sizeWord, const unsigned char* blob, uint32_t blobLength,
               const tTopographyInformation*& information, void*& handle) {
  if (blob == nullptr) return nQXMRU230::kTopographyCorrupt;
  if (sizeWord > kMaxExpandedSize) return nQXMRU230::kTopographyMalformed;
  auto* bytes = static_cast<uint8_t*>(_memNewUsingCRT(size_t{sizeWord} + 1, 0, nullptr));
  if (bytes == nullptr) return nQXMRU230::kMemoryFull;
  int32_t code = inflateExactly(blob, blobLength, bytes, sizeWord);
  tTopographyInformation* parsed = nullptr;
  if (code == 0) code = parse(bytes, sizeWord, parsed);
  if (code != 0) {
    // Only the buffer needs freeing: parse allocates after its last layout check and cannot fail
    // once it has the memory.
    _memDelete(bytes);
    return code;
  }
  information = parsed;
  handle = bytes;
  return 0;
}

}  // namespace

namespace nQXMRU230 {

const tTopographyInformation* tDecompressor::decompressTopography(const tSSVersion& version, unsigned int sizeWord,
                                                                  const unsigned char* blob, unsigned int blobLength,
                                                                  const unsigned int* terminalSetIDs,
                                                                  unsigned int terminalSetCount,
                                                                  const char* const* terminalSetNames,
                                                                  void*& expansionHandle, int32_t& status) noexcept {
  // Only an error stops the call; a positive status goes on. A stopped call uses up no injected
  // failure.
  if (status < 0) return nullptr;
  tState& s = state();
  int32_t code = 0;
  {
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (s.failures != 0) {
      --s.failures;
      code = s.failureCode;
    }
  }
  const tTopographyInformation* information = nullptr;
  void* handle = nullptr;
  // Runs outside the lock, so that threads can inflate at the same time.
  if (code == 0) code = expand(sizeWord, blob, blobLength, information, handle);
  merge(status, code);

  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // An expansion the stand-in cannot keep track of is given back.
  if (information != nullptr && qxpalu_standin::ranShort([&] { s.live.push_back(tExpansion{information, handle}); })) {
    _memDelete(const_cast<tTopographyInformation*>(information));
    _memDelete(handle);
    information = nullptr;
    handle = nullptr;
    merge(status, kMemoryFull);
  }
  // Written only now, so each failure above leaves the caller's handle alone.
  if (information != nullptr) expansionHandle = handle;
  if (!qxpalu_standin::recording()) return information;
  // A record that memory is too short to keep is lost.
  qxpalu_standin::ranShort([&] {
    // Built locally and moved into the list last, so running short of memory midway leaves no
    // partial record.
    tDecompressionRecord record;
    record.sequence = qxpalu_standin::nextEventSequence();
    record.version = version.getPacked();
    record.sizeWord = sizeWord;
    record.blobAddress = blob;
    record.information = information;
    record.handle = handle;
    record.result = status;
    // The bytes are copied because the caller may free the blob after the call; the recorded
    // address serves only for comparison.
    if (blob != nullptr) record.blob.assign(blob, blob + blobLength);
    for (unsigned int i = 0; i < terminalSetCount; ++i) {
      if (terminalSetIDs != nullptr) record.terminalSetIDs.push_back(terminalSetIDs[i]);
      if (terminalSetNames != nullptr)
        record.terminalSetNames.push_back(terminalSetNames[i] != nullptr ? terminalSetNames[i] : "(null)");
    }
    s.decompressions.push_back(std::move(record));
  });
  return information;
}

void tDecompressor::cleanupTopographyDecompression(const tTopographyInformation*& information, void*& expansionHandle,
                                                   int32_t& status) noexcept {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Copies the caller's pointers before a successful clean-up nulls them, so the recording shows
  // what was asked for.
  const tCleanupRecord asked{qxpalu_standin::nextEventSequence(), information, expansionHandle, 0};
  int32_t code = kTopographyUnknownExpansion;
  for (auto it = s.live.begin(); it != s.live.end(); ++it) {
    // Both pointers must belong to the same expansion. A repeated call with the nulled pair finds
    // nothing, because null information is never listed.
    if (it->information != information || it->handle != expansionHandle) continue;
    s.live.erase(it);
    _memDelete(const_cast<tTopographyInformation*>(information));
    _memDelete(expansionHandle);
    information = nullptr;
    expansionHandle = nullptr;
    code = 0;
    break;
  }
  merge(status, code);
  if (qxpalu_standin::recording()) {
    qxpalu_standin::ranShort([&] {
      s.cleanups.push_back(tCleanupRecord{asked.sequence, asked.information, asked.handle, status});
    });
  }
}

}  // namespace nQXMRU230

namespace qxmru_test {

// The live list is kept: without its entries, later clean-ups would be refused and their memory
// never freed. The lock is released before the route services are reset.
void reset() {
  {
    tState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    s.decompressions.clear();
    s.cleanups.clear();
    s.failures = 0;
    s.failureCode = 0;
  }
  qxmru::resetRouteServices();
}

void failDecompress(int32_t code, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Overwrites an earlier injection; times 0 cancels it.
  s.failureCode = code;
  s.failures = times;
}

std::vector<tDecompression> decompressions() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<tDecompression> result;
  for (const tDecompressionRecord& r : s.decompressions) {
    tDecompression d;
    static_cast<tDecompressionHead&>(d) = r;
    d.blob.assign(r.blob.begin(), r.blob.end());
    d.terminalSetIDs.assign(r.terminalSetIDs.begin(), r.terminalSetIDs.end());
    for (const tText& name : r.terminalSetNames) d.terminalSetNames.emplace_back(name.c_str(), name.size());
    result.push_back(std::move(d));
  }
  return result;
}

std::vector<tCleanup> cleanups() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<tCleanup> result;
  for (const tCleanupRecord& r : s.cleanups) result.push_back(tCleanup{r.sequence, r.information, r.handle, r.result});
  return result;
}

int liveExpansions() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return static_cast<int>(s.live.size());
}

}  // namespace qxmru_test
