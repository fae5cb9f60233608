/*
 * Collects trace lines and check records in memory for tests, and offers a sink that prints trace
 * lines. A capture registers its static sink with itself as the user pointer, and the sink appends
 * each record under the capture's own mutex. Readers get a copy of the list, so they can walk it
 * while other threads go on reporting.
 */
#include "qxmdbg/testing.h"

#include <cstdio>
#include <mutex>

namespace nQXMDBG100::testing {

struct tTraceCapture::tImpl {
  // Forks: a test's capture, per object.
  mutable std::mutex mutex;
  std::vector<tCapturedLine> lines;
};

// The storage exists before setSink publishes this object, since another thread's line may arrive
// at once.
tTraceCapture::tTraceCapture(tTrace& stream) : _impl(new tImpl), _stream(stream) { _stream.setSink(&sink, this); }

tTraceCapture::~tTraceCapture() {
  // Comes before the delete: endl calls the sink under the lock that setSink takes, so no line is
  // still being stored when the storage goes. The stream is left without a sink, whichever it had
  // before.
  _stream.setSink(nullptr, nullptr);
  delete _impl;
}

void tTraceCapture::sink(void* user, const tTraceRecord& record) {
  auto* self = static_cast<tTraceCapture*>(user);
  std::lock_guard<std::mutex> lock(self->_impl->mutex);
  self->_impl->lines.push_back(tCapturedLine{record.component, record.version, record.file, record.line, record.level,
                                             record.blockType, record.text});
}

std::vector<tCapturedLine> tTraceCapture::lines() const {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  return _impl->lines;
}

void tTraceCapture::clear() {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  _impl->lines.clear();
}

void stdoutSink(void*, const tTraceRecord& record) {
  // endl passes two empty strings for a line without prefix, so such a line prints bare.
  if (record.component[0] == '\0' && record.file[0] == '\0') {
    std::printf("%s\n", record.text);
  } else {
    std::printf("[%s %s:%u] %s\n", record.component, record.file, record.line, record.text);
  }
  std::fflush(stdout);
}

}  // namespace nQXMDBG100::testing

namespace nQXMDBG100::testing {

struct tCheckCapture::tImpl {
  // Forks: a test's capture, per object.
  mutable std::mutex mutex;
  std::vector<tCapturedCheck> checks;
};

tCheckCapture::tCheckCapture() : _impl(new tImpl) { setCheckSink(&sink, this); }

tCheckCapture::~tCheckCapture() {
  setCheckSink(nullptr, nullptr);
  delete _impl;
}

void tCheckCapture::sink(void* user, const tCheckRecord& record) {
  auto* self = static_cast<tCheckCapture*>(user);
  std::lock_guard<std::mutex> lock(self->_impl->mutex);
  self->_impl->checks.push_back(
      tCapturedCheck{record.level, record.check, record.message, record.component, record.file, record.line});
}

std::vector<tCapturedCheck> tCheckCapture::checks() const {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  return _impl->checks;
}

void tCheckCapture::clear() {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  _impl->checks.clear();
}

}  // namespace nQXMDBG100::testing
