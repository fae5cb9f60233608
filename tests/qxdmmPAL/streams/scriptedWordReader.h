#pragma once
// A word reader for pipeline tests: answers each read with the next scripted
// reply (words and a status code; no reply: nothing) and records what it was
// asked. It never gives more words than asked, as every reader must not. The
// record outlives the reader, which its owner destroys.

#include <cstdint>
#include <memory>
#include <vector>

#include "streams/iStreamWordReader.h"

namespace qxtest {

struct tWordReply {
  std::vector<uint32_t> words;
  int32_t code = 0;
};

struct tWordRequest {
  uint32_t count;
  uint32_t timeout;
};

struct tWordReaderLog {
  std::vector<tWordRequest> requests;
  std::vector<tWordReply> replies;  // consumed front first
  uint32_t resets = 0;
  uint32_t available = 0;
  int16_t state = 0;
  uint32_t dataID = 0xFFFFFFFF;
  uint32_t acqStatusID = 0xFFFFFFFF;
  uint32_t bufferStreamID = 0xFFFFFFFF;
  bool destroyed = false;
  // The words of the last read as delivered (the caller may change them in place).
  std::vector<uint32_t> buffer;
};

class tScriptedWordReader final : public nQXDMM220::iStreamWordReader {
 public:
  explicit tScriptedWordReader(std::shared_ptr<tWordReaderLog> log) : _log(std::move(log)) {}
  ~tScriptedWordReader() override { _log->destroyed = true; }

  void reset(nQXMDBG100::tStatus2&) override { ++_log->resets; }
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override {
    _log->requests.push_back({count, timeout});
    _log->buffer.assign(count, 0xDEADBEEF);
    *buffer = _log->buffer.data();
    if (_log->replies.empty()) return 0;
    tWordReply reply = _log->replies.front();
    _log->replies.erase(_log->replies.begin());
    const size_t n = reply.words.size() < count ? reply.words.size() : count;
    for (size_t i = 0; i < n; ++i) _log->buffer[i] = reply.words[i];
    if (reply.code != 0) status.setCode(reply.code, "test", "scriptedWordReader", 1);
    return static_cast<uint32_t>(n);
  }
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2&) override {
    if (state != nullptr) *state = _log->state;
    if (available != nullptr) *available = _log->available;
  }
  void setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2&) override { _log->dataID = id; }
  void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2&) override { _log->acqStatusID = id; }
  void setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2&) override { _log->bufferStreamID = id; }

 private:
  std::shared_ptr<tWordReaderLog> _log;
};

inline uint32_t floatWord(float f) {
  uint32_t w;
  static_assert(sizeof w == sizeof f);
  __builtin_memcpy(&w, &f, sizeof w);
  return w;
}

}  // namespace qxtest
