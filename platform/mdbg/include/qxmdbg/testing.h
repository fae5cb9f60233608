#pragma once
// Test and tool helpers of the status and trace library. Never included by
// product code.

#include <string>
#include <vector>

#include "qxmdbg/tTrace.h"

namespace nQXMDBG100::testing {

struct tCapturedLine {
  std::string component;
  uint32_t version;
  std::string file;
  uint32_t line;
  int32_t level;
  int32_t blockType;
  std::string text;
};

// Collects the lines delivered to a stream while it lives, and restores the
// stream's previous (absent) sink when it ends.
class QXMDBG_API tTraceCapture {
 public:
  explicit tTraceCapture(tTrace& stream = tTrace::getInstance());
  ~tTraceCapture();
  tTraceCapture(const tTraceCapture&) = delete;
  tTraceCapture& operator=(const tTraceCapture&) = delete;

  std::vector<tCapturedLine> lines() const;
  void clear();

 private:
  static void sink(void* user, const tTraceRecord& record);
  struct tImpl;
  tImpl* _impl;
  tTrace& _stream;
};

// Sink printing each line to stdout (layout in qxmdbg/tTrace.h).
QXMDBG_API void stdoutSink(void* user, const tTraceRecord& record);

}  // namespace nQXMDBG100::testing
