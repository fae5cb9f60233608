#pragma once
// Test and tool helpers of the status and trace library. Never included by
// product code.

#include <string>
#include <vector>

#include "qxmdbg/tCheck.h"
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

struct tCapturedCheck {
  int32_t level;
  std::string check;
  std::string message;
  std::string component;
  std::string file;
  int32_t line;
};

// Collects the failed checks reported while it lives (traceCheckFailure), and
// removes the check sink when it ends.
class QXMDBG_API tCheckCapture {
 public:
  tCheckCapture();
  ~tCheckCapture();
  tCheckCapture(const tCheckCapture&) = delete;
  tCheckCapture& operator=(const tCheckCapture&) = delete;

  std::vector<tCapturedCheck> checks() const;
  void clear();

 private:
  static void sink(void* user, const tCheckRecord& record);
  struct tImpl;
  tImpl* _impl;
};

// The range nQXMDBG100::compareVersion checks against; reset restores
// kCurrentVersion and kOldestCompatibleVersion (qxmdbg/version.h).
QXMDBG_API void setVersionRange(uint32_t current, uint32_t oldestCompatible);
QXMDBG_API void resetVersionRange();

// Sink printing each line to stdout (layout in qxmdbg/tTrace.h).
QXMDBG_API void stdoutSink(void* user, const tTraceRecord& record);

}  // namespace nQXMDBG100::testing
