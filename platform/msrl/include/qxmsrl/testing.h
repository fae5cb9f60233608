#pragma once
// Test control of the buffer-stream services. Never included by product code.
//
// Every user-mode buffer input stream answers its reads from one process-wide
// queue of scripted replies: a read takes the next reply, writes its samples
// through the caller's array writer (all of them, so a reply longer than the
// request shows what the writer does) and then sets the reply's code. Without
// a reply a read delivers nothing and sets no code. The available count is
// the one set, or the samples the queued replies hold.

#include <cstdint>
#include <vector>

#include "qxmsrl/export.h"

namespace qxmsrl_test {

struct tStreamReply {
  std::vector<uint32_t> samples;
  int32_t code = 0;
};

struct tStreamRead {
  uint32_t count;
  uint32_t timeout;
  uint64_t writerBytes;
};

QXMSRL_API void scriptStreamRead(const tStreamReply& reply);
// -1: the samples of the queued replies.
QXMSRL_API void setStreamAvailable(int64_t available);
// Every read in order.
QXMSRL_API std::vector<tStreamRead> streamReads();
// Forgets replies, reads and the available count.
QXMSRL_API void resetStreams();
// Supervisor objects alive now.
QXMSRL_API int64_t liveSupervisors();

}  // namespace qxmsrl_test
