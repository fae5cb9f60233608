#include "base64.h"

#include <climits>

#include "qxrt/memory.h"

// libb64's C headers declare no C linkage.
extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace qxrt {

namespace {

// libb64 counts in int; longer inputs go in pieces (its state carries over).
constexpr size_t kChunk = size_t{3} << 28;

// The encoder ends a line every 72 characters and after the last block.
constexpr size_t kLineLength = 72;

size_t piece(size_t left) { return left < kChunk ? left : kChunk; }

}  // namespace

bool base64Encode(const uint8_t* bytes, size_t size, qxstd::string& out) noexcept {
  size_t groups = size / 3 + (size % 3 != 0 ? 1 : 0);
  if (groups > (SIZE_MAX / 8)) return false;
  // Four characters per three bytes, a line feed per line, the last line feed
  // and the NUL.
  size_t characters = groups * 4;
  tMemScratch<char> text(characters + characters / kLineLength + 2);
  if (text.data == nullptr) return false;

  base64_encodestate state;
  base64_init_encodestate(&state);
  char* end = text.data;
  for (size_t done = 0; done < size;) {
    size_t n = piece(size - done);
    end += base64_encode_block(reinterpret_cast<const char*>(bytes + done), static_cast<int>(n), end, &state);
    done += n;
  }
  end += base64_encode_blockend(end, &state);

  char* kept = text.data;
  for (const char* p = text.data; p != end; ++p) {
    if (*p != '\n') *kept++ = *p;
  }
  *kept = '\0';
  return out.assign(text.data, static_cast<size_t>(kept - text.data));
}

bool base64Decode(const char* text, size_t length, ByteBuffer& out) noexcept {
  // The decoder also writes the partial byte behind the last whole one.
  size_t most = length / 4 * 3 + 3;
  if (most > SIZE_MAX - out.size() || !out.reserve(out.size() + most)) return false;
  base64_decodestate state;
  base64_init_decodestate(&state);
  for (size_t done = 0; done < length;) {
    size_t n = piece(length - done);
    out.end += base64_decode_block(text + done, static_cast<int>(n), reinterpret_cast<char*>(out.end), &state);
    done += n;
  }
  return true;
}

}  // namespace qxrt
