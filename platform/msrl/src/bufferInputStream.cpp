/*
 * Plays back scripted replies as a buffer input stream and supplies the array writer those reads
 * fill. The class registry creates a supervisor by name, the supervisor hands out its embedded
 * stream, and a read moves the front reply from the shared queue through the caller's writer.
 * Queue, read log, available count and supervisor count sit in one process-wide state under one
 * mutex. Replies must be queued before the read that is to receive them, since a read that finds
 * none returns 0 at once without waiting out its timeout.
 */
#include "qxmsrl/bufferInputStream.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "qxmsrl/testing.h"
#include "qxpalu/fork.h"
#include "qxpalu/standin.h"
#include "qxorb/tClass.h"

QXORB_DEFINE_INTERFACE(nQXMSRL100::iBufferInputStreamPrimitiveSupervisor,
                       "nQXMSRL100::iBufferInputStreamPrimitiveSupervisor", nQXORB100::tObject)

namespace nQXMSRL100 {

namespace {

constexpr char kComponent[] = "qxmsrlu";
constexpr char kFile[] = "tBufferInputStream";

// The streams' test state. The stand-in's records live on malloc, so the
// platform allocator's failures reach only the code under test.
struct tQueuedReply {
  qxpalu_standin::tVector<uint32_t> samples;
  int32_t code = 0;
};

struct tStreamState {
  // Guards all the fields below; code that touches them takes it first.
  tPalForkMutex mutex{"buffer streams"};
  qxpalu_standin::tVector<tQueuedReply> replies;  // front first
  // The samples of the reply read last, whose storage the next script takes
  // over: a benchmark's large replies are then neither freed inside the read
  // it measures nor made anew for every read.
  qxpalu_standin::tVector<uint32_t> spare;
  qxpalu_standin::tVector<qxmsrl_test::tStreamRead> reads;
  int64_t available = -1;
  int64_t liveSupervisors = 0;
};

tStreamState& streamState() {
  // Held by pointer, so no static destructor ends it at exit and a supervisor destroyed late can
  // still take the lock.
  static tStreamState* s = qxpalu_standin::createImmortal<tStreamState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (streamState(), true);

// Holds no data of its own, so streams of different supervisors draw on the same queue.
class tSimulatedStream final : public iBufferInputStream {
 public:
  uint64_t getAvailable(nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return 0;
    tStreamState& s = streamState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    // A set count wins even when it is 0; only a negative one falls through to the sum, where
    // queued replies of 3 and 5 samples give 8.
    if (s.available >= 0) return static_cast<uint64_t>(s.available);
    uint64_t queued = 0;
    for (const auto& r : s.replies) queued += r.samples.size();
    return queued;
  }

  uint32_t read(uint32_t count, uint32_t timeout, tArrayWriter2& writer, nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return 0;
    tQueuedReply reply;
    // Tells a reply without samples, whose code must still be set, from an empty queue.
    bool scripted = false;
    {
      tStreamState& s = streamState();
      std::lock_guard<tPalForkMutex> lock(s.mutex);
      // A read that memory is too short to record is not recorded.
      qxpalu_standin::ranShort([&] { s.reads.push_back({count, timeout, writer.size()}); });
      if (!s.replies.empty()) {
        reply = std::move(s.replies.front());
        s.replies.erase(s.replies.begin());
        scripted = true;
      }
    }
    if (!scripted) return 0;
    const uint64_t before = writer.written();
    // Runs after the lock is released; the reply was moved out of the queue, so no other thread
    // can reach its samples.
    writer.writeU32s(reply.samples.data(), static_cast<uint32_t>(reply.samples.size()), status);
    if (reply.code != 0) status.setCode(reply.code, kComponent, kFile, __LINE__);
    {
      tStreamState& s = streamState();
      std::lock_guard<tPalForkMutex> lock(s.mutex);
      // Keeps the larger of the two storages. The smaller one is freed with the reply on return,
      // outside the lock.
      if (reply.samples.capacity() > s.spare.capacity()) s.spare.swap(reply.samples);
    }
    // Measured from the writer's own position, as it may hold earlier samples: going from 8 to 24
    // bytes returns 4, and a refused write returns 0.
    return static_cast<uint32_t>((writer.written() - before) / sizeof(uint32_t));
  }
};

// The supervisor of a deployed user-mode buffer-stream primitive.
class tBufferInputStreamUserModeSupervisor final : public iBufferInputStreamPrimitiveSupervisor {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(tBufferInputStreamUserModeSupervisor* object, nQXORB100::tClassID id) noexcept {
    return nQXORB100::castChain<tBufferInputStreamUserModeSupervisor, iBufferInputStreamPrimitiveSupervisor>(object,
                                                                                                           id);
  }
  void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) override { return ___CPPKRLCast(this, id); }
  const void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) const override {
    return ___CPPKRLCast(const_cast<tBufferInputStreamUserModeSupervisor*>(this), id);
  }

  // Being noexcept, a null result makes the new expression yield null without running the
  // constructor, so create returns null and the live count stays unchanged.
  static void* operator new(size_t size) noexcept { return std::malloc(size); }
  static void operator delete(void* p) noexcept { std::free(p); }

  tBufferInputStreamUserModeSupervisor() noexcept {
    tStreamState& s = streamState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    ++s.liveSupervisors;
  }
  ~tBufferInputStreamUserModeSupervisor() override {
    tStreamState& s = streamState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    --s.liveSupervisors;
  }

  iBufferInputStream* getBufferInputStream(nQXMDBG100::tStatus2& status) override {
    // The stream is a member of the supervisor: the pointer is valid only while the supervisor
    // lives, and the caller must not delete it.
    return status.isFatal() ? nullptr : &_stream;
  }

  static nQXORB100::tObject* create(int32_t& status) noexcept {
    if (status < 0) return nullptr;
    return new tBufferInputStreamUserModeSupervisor;
  }
  static void destroy(nQXORB100::tObject* object, int32_t& status) noexcept {
    if (status < 0) return;
    // tObject is a virtual base, from which static_cast cannot go down, so the class's own cast
    // finds the full object first.
    delete static_cast<tBufferInputStreamUserModeSupervisor*>(
        object->___CPPKRLDynamicCast(&tBufferInputStreamUserModeSupervisor::___classID));
  }

 private:
  tSimulatedStream _stream;
};

void* tBufferInputStreamUserModeSupervisor::___classID = nullptr;

// The name must match kSupervisorClassName of the user-mode settings.
nQXORB100::tClassImplementation userModeSupervisorRegistration(
    "nQXMSRL100::tBufferInputStreamUserModeSupervisor", &tBufferInputStreamUserModeSupervisor::create,
    &tBufferInputStreamUserModeSupervisor::destroy, &tBufferInputStreamUserModeSupervisor::___classID);

}  // namespace

// Writes all samples or none. With 16 bytes of which 12 are written, one sample fits exactly,
// while two need 8 bytes against the 4 left and leave the position at 12.
void tArrayWriter2::writeU32s(const uint32_t* samples, uint32_t count, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || count == 0) return;
  const uint64_t bytes = uint64_t{count} * sizeof(uint32_t);
  // _written never exceeds _size, so the subtraction cannot wrap.
  if (bytes > _size - _written) {
    status.setCode(kWritePastEnd, kComponent, "tArrayWriter2", __LINE__);
    return;
  }
  std::memcpy(_bytes + _written, samples, bytes);
  _written += bytes;
}

// Defined out of line, this destructor anchors the class's vtable in this library.
iBufferInputStream::~iBufferInputStream() = default;
iBufferInputStreamPrimitiveSupervisor::~iBufferInputStreamPrimitiveSupervisor() = default;

}  // namespace nQXMSRL100

namespace qxmsrl_test {

void scriptStreamRead(const tStreamReply& reply) {
  auto& s = nQXMSRL100::streamState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  qxpalu_standin::tVector<uint32_t> samples;
  // Takes the spare storage, leaving the spare empty; assign then allocates only if the new
  // samples exceed its capacity.
  samples.swap(s.spare);
  samples.assign(reply.samples.begin(), reply.samples.end());
  s.replies.push_back({std::move(samples), reply.code});
}

void setStreamAvailable(int64_t available) {
  auto& s = nQXMSRL100::streamState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.available = available;
}

std::vector<tStreamRead> streamReads() {
  auto& s = nQXMSRL100::streamState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return std::vector<tStreamRead>(s.reads.begin(), s.reads.end());
}

// Leaves the live supervisor count alone, since it follows objects that still exist, and keeps the
// spare storage for the next script.
void resetStreams() {
  auto& s = nQXMSRL100::streamState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.replies.clear();
  s.reads.clear();
  s.available = -1;
}

int64_t liveSupervisors() {
  auto& s = nQXMSRL100::streamState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.liveSupervisors;
}

}  // namespace qxmsrl_test
