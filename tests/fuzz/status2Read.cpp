// Arbitrary bytes into tStatus2::readExternal through the byte-stream reader.
// A failed read must leave the status as it was; a successful one must write
// back a stream that reads to an equal status and re-serializes byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qxstreams/tByteStreamReader.h"
#include "qxstreams/tByteStreamWriter.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/ByteBuffer.h"

namespace {

using nQXMDBG100::tStatus2;

void check(bool condition) {
  if (!condition) std::abort();
}

void write(const tStatus2& s, qxrt::ByteBuffer& buffer) {
  qxdmmPAL::tByteStreamWriter writer(buffer);
  int32_t status = 0;
  s.writeExternal(writer, status);
  check(status == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  tStatus2 before;
  before.setCode(3, "previous", "source/previous", 1);
  tStatus2 status(before);
  qxdmmPAL::tByteStreamReader reader(data, static_cast<uint32_t>(size));
  int32_t readStatus = 0;
  status.readExternal(reader, readStatus);
  if (readStatus != 0) {
    check(status.equals(before));
    return 0;
  }

  qxrt::ByteBuffer first;
  write(status, first);
  tStatus2 again;
  qxdmmPAL::tByteStreamReader rereader(first.begin, static_cast<uint32_t>(first.size()));
  int32_t rereadStatus = 0;
  again.readExternal(rereader, rereadStatus);
  check(rereadStatus == 0 && rereader.remaining() == 0 && again.equals(status));

  qxrt::ByteBuffer second;
  write(again, second);
  check(second.size() == first.size() && std::memcmp(first.begin, second.begin, first.size()) == 0);
  return 0;
}
