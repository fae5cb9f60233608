#include "mallocRefusal.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "childProcess.h"

// The leak sanitizer's check, present when its runtime is loaded. This unit
// is compiled without the address sanitizer (the replacements run before
// its shadow memory exists), so it asks the runtime itself.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));
extern "C" void __lsan_ignore_object(const void* block) __attribute__((weak));

namespace {

using tMalloc = void* (*)(size_t);
using tCalloc = void* (*)(size_t, size_t);
using tRealloc = void* (*)(void*, size_t);
using tFree = void (*)(void*);

struct tNext {
  tMalloc malloc = nullptr;
  tCalloc calloc = nullptr;
  tRealloc realloc = nullptr;
  tFree free = nullptr;
};
tNext gNext;
std::atomic<bool> gResolved{false};
std::atomic<bool> gResolving{false};

// Blocks handed out while the next definitions are looked up (dlsym may
// allocate); never freed.
alignas(std::max_align_t) char gBootstrap[64 * 1024];
std::atomic<size_t> gBootstrapUsed{0};

bool inBootstrap(const void* p) {
  return p >= static_cast<const void*>(gBootstrap) && p < static_cast<const void*>(gBootstrap + sizeof gBootstrap);
}

void* bootstrapAllocate(size_t size) {
  const size_t aligned = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  const size_t offset = gBootstrapUsed.fetch_add(aligned);
  if (offset + aligned > sizeof gBootstrap) return nullptr;
  return gBootstrap + offset;
}

struct tRange {
  uintptr_t low;
  uintptr_t high;
};

bool within(const tRange* ranges, size_t count, const void* caller) {
  const auto address = reinterpret_cast<uintptr_t>(caller);
  for (size_t i = 0; i < count; ++i) {
    if (address >= ranges[i].low && address < ranges[i].high) return true;
  }
  return false;
}

// The loader's code, from its ELF headers in memory (found without an
// allocation or a lock, as the loader itself allocates through these).
constexpr size_t kMaximumLoaderRanges = 4;
tRange gLoader[kMaximumLoaderRanges];
size_t gLoaderCount = 0;

void findLoader() {
  const uintptr_t base = getauxval(AT_BASE);
  if (base == 0) return;
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base);
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(base + header->e_phoff);
  for (int i = 0; i < header->e_phnum && gLoaderCount < kMaximumLoaderRanges; ++i) {
    if (segments[i].p_type != PT_LOAD || (segments[i].p_flags & PF_X) == 0) continue;
    gLoader[gLoaderCount++] = {base + segments[i].p_vaddr, base + segments[i].p_vaddr + segments[i].p_memsz};
  }
}

// The leak checker ignores the loader's own blocks when the loader asks for
// them; here the replacement asks, so the block is marked for it.
void* marked(void* block, const void* caller) {
  if (block != nullptr && __lsan_ignore_object != nullptr && within(gLoader, gLoaderCount, caller)) {
    __lsan_ignore_object(block);
  }
  return block;
}

// False while the lookup runs (the caller then takes the bootstrap blocks).
bool resolved() {
  if (gResolved.load(std::memory_order_acquire)) return true;
  if (gResolving.exchange(true)) return false;
  findLoader();
  tNext next;
  next.malloc = reinterpret_cast<tMalloc>(dlsym(RTLD_NEXT, "malloc"));
  next.calloc = reinterpret_cast<tCalloc>(dlsym(RTLD_NEXT, "calloc"));
  next.realloc = reinterpret_cast<tRealloc>(dlsym(RTLD_NEXT, "realloc"));
  next.free = reinterpret_cast<tFree>(dlsym(RTLD_NEXT, "free"));
  if (next.malloc == nullptr || next.calloc == nullptr || next.realloc == nullptr || next.free == nullptr) abort();
  gNext = next;
  gResolved.store(true, std::memory_order_release);
  return true;
}

// The code of the callers that are spared: the C library, the loader, the
// sanitizers' runtimes. Found at the first arming, outside any allocation.
constexpr size_t kMaximumRanges = 32;
tRange gSpared[kMaximumRanges];
size_t gSparedCount = 0;
std::atomic<bool> gSparedKnown{false};

bool sparedLibrary(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  static const char* const kPrefixes[] = {"libc.so",     "ld-linux",   "libasan.so",
                                          "libubsan.so", "liblsan.so", "libtsan.so"};
  for (const char* prefix : kPrefixes) {
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

void findSparedCallers() {
  if (gSparedKnown.load()) return;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name == nullptr || !sparedLibrary(info->dlpi_name)) return 0;
        for (int i = 0; i < info->dlpi_phnum && gSparedCount < kMaximumRanges; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
          const uintptr_t low = info->dlpi_addr + segment.p_vaddr;
          gSpared[gSparedCount++] = {low, low + segment.p_memsz};
        }
        return 0;
      },
      nullptr);
  gSparedKnown.store(true);
}

bool spared(const void* caller) { return within(gSpared, gSparedCount, caller); }

enum class tMode { kOff, kCounting, kRefusing };
std::atomic<tMode> gMode{tMode::kOff};
std::atomic<uint64_t> gCounted{0};
std::atomic<uint64_t> gNth{0};
std::atomic<bool> gAndLater{false};
std::atomic<bool> gRefused{false};
// QX_REFUSAL_BACKTRACE set: a refusal prints the refused caller's stack to
// the standard error, for a person finding out what a step reached.
bool gBacktrace = false;

void printBacktrace() {
  void* frames[64];
  const int depth = backtrace(frames, 64);
  static const char kHead[] = "refused allocation at:\n";
  if (write(STDERR_FILENO, kHead, sizeof kHead - 1) < 0) return;
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
}

// True when the allocation asked for by `caller` is the one to refuse.
bool refuse(const void* caller) {
  const tMode mode = gMode.load(std::memory_order_relaxed);
  if (mode == tMode::kOff || spared(caller)) return false;
  const uint64_t number = gCounted.fetch_add(1) + 1;
  const uint64_t nth = gNth.load();
  if (mode != tMode::kRefusing || number < nth || (number > nth && !gAndLater.load())) return false;
  gRefused.store(true);
  if (gBacktrace) printBacktrace();
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
  if (!resolved()) return bootstrapAllocate(size);
  const void* caller = __builtin_return_address(0);
  if (refuse(caller)) return nullptr;
  return marked(gNext.malloc(size), caller);
}

void* calloc(size_t count, size_t size) noexcept {
  if (!resolved()) {
    // The bootstrap blocks are zero: they are never reused.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return bootstrapAllocate(count * size);
  }
  const void* caller = __builtin_return_address(0);
  if (refuse(caller)) return nullptr;
  return marked(gNext.calloc(count, size), caller);
}

void* realloc(void* block, size_t size) noexcept {
  if (!resolved() || inBootstrap(block)) {
    if (!resolved()) return bootstrapAllocate(size);
    // A bootstrap block moves to the heap; its size is not known, so as many
    // bytes as may follow it in the buffer are copied.
    void* moved = gNext.malloc(size);
    if (moved == nullptr) return nullptr;
    const size_t room = static_cast<size_t>(gBootstrap + sizeof gBootstrap - static_cast<char*>(block));
    std::memcpy(moved, block, std::min(size, room));
    return moved;
  }
  const void* caller = __builtin_return_address(0);
  if (refuse(caller)) return nullptr;
  return marked(gNext.realloc(block, size), caller);
}

void free(void* block) noexcept {
  if (block == nullptr || inBootstrap(block)) return;
  if (!resolved()) return;
  gNext.free(block);
}

}  // extern "C"

namespace qxtest::mallocRefusal {

void arm(uint64_t nth, bool andLater) {
  findSparedCallers();
  gBacktrace = std::getenv("QX_REFUSAL_BACKTRACE") != nullptr;
  if (gBacktrace) {
    // The first call loads the unwinder.
    void* frame;
    backtrace(&frame, 1);
  }
  gMode.store(tMode::kOff);
  gCounted.store(0);
  gRefused.store(false);
  gNth.store(nth);
  gAndLater.store(andLater);
  gMode.store(tMode::kRefusing);
}

void count() {
  findSparedCallers();
  gMode.store(tMode::kOff);
  gCounted.store(0);
  gRefused.store(false);
  gMode.store(tMode::kCounting);
}

void disarm() { gMode.store(tMode::kOff); }

bool refused() { return gRefused.load(); }

uint64_t counted() { return gCounted.load(); }

bool underAddressSanitizer() { return __lsan_do_recoverable_leak_check != nullptr; }

std::string leakCheck() {
  if (underAddressSanitizer() && __lsan_do_recoverable_leak_check() != 0) {
    return "leaks (see the leak sanitizer's report above)";
  }
  return "";
}

unsigned sweepParallelism() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int available = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return static_cast<unsigned>(std::clamp(available, 1, 4));
}

namespace {

// What a step's child and the stage send: a record head and a text.
enum class tRecord : uint8_t { kStep, kPrepareFailed, kEnd };
struct tHead {
  tRecord kind;
  bool refused;
  uint64_t nth;
  uint32_t length;
};
constexpr size_t kMaximumText = 2000;
// The stage's wait for the next record: the longest a step may take, twice.
constexpr int kRecordTimeoutMs = 2 * kChildTimeoutMs;

bool sendRecord(tPipe& pipe, tRecord kind, uint64_t nth, bool refused, const std::string& text) {
  const tHead head{kind, refused, nth, static_cast<uint32_t>(std::min(text.size(), kMaximumText))};
  return pipe.sendValue(head) && pipe.send(text.data(), head.length);
}

bool receiveRecord(tPipe& pipe, tHead& head, std::string& text, int timeoutMs) {
  if (!pipe.receiveValue(head, timeoutMs) || head.length > kMaximumText) return false;
  text.assign(head.length, '\0');
  return head.length == 0 || pipe.receive(text.data(), head.length, timeoutMs);
}

// A child's body: an exception that leaves it ends the child, which must
// never run on in the caller's code (the test framework would run further
// tests in it).
constexpr int kThrew = 4;
int guarded(const std::function<int()>& body) {
  try {
    return body();
  } catch (...) {
    static const char kText[] = "an exception left the step\n";
    if (write(STDERR_FILENO, kText, sizeof kText - 1) < 0) return kThrew;
    return kThrew;
  }
}

struct tRunning {
  uint64_t nth;
  std::unique_ptr<tPipe> report;
  std::unique_ptr<tChild> child;
  std::chrono::steady_clock::time_point started;
};

std::string endedBadly(tChild& child) {
  if (child.timedOut()) return "did not end within " + std::to_string(kChildTimeoutMs / 1000) + " s";
  if (child.signal() != 0) {
    return "ended by signal " + std::to_string(child.signal()) + " (" + strsignal(child.signal()) + ")";
  }
  if (child.exitCode() == kThrew) return "an exception left it";
  if (child.exitCode() != 0) return "exited with " + std::to_string(child.exitCode());
  return "";
}

using tOnStep = std::function<void(uint64_t nth, bool refused, const std::string& fault)>;

// Each step in a child of its own, its outcome handed on as it ends.
void runSteps(const std::function<tStepReport(uint64_t)>& step, unsigned parallel, uint64_t maxSteps, uint64_t stride,
              const tOnStep& onStep) {
  std::vector<tRunning> running;
  uint64_t next = 1;
  bool ended = false;  // a step refused nothing: no later one is started
  while (!running.empty() || (!ended && next <= maxSteps)) {
    while (!ended && next <= maxSteps && running.size() < parallel) {
      tRunning run{next, std::make_unique<tPipe>(), nullptr, std::chrono::steady_clock::now()};
      tPipe& report = *run.report;
      const uint64_t nth = next;
      run.child = std::make_unique<tChild>([&report, &step, nth] {
        report.closeRead();
        return guarded([&] {
          const tStepReport outcome = step(nth);
          return sendRecord(report, tRecord::kStep, nth, outcome.refused, outcome.fault) ? 0 : 3;
        });
      });
      run.report->closeWrite();
      if (!run.child->started()) {
        onStep(nth, true, "the child could not be started");
        ended = true;
        break;
      }
      running.push_back(std::move(run));
      next += stride;
    }
    std::vector<pollfd> ends;
    for (const tRunning& run : running) ends.push_back({run.child->endedDescriptor(), POLLIN, 0});
    if (poll(ends.data(), ends.size(), 100) < 0 && errno != EINTR) break;
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < running.size();) {
      tRunning& run = running[i];
      const bool late = now - run.started > std::chrono::milliseconds(kChildTimeoutMs);
      if (!run.child->reapIfEnded() && !late) {
        ++i;
        continue;
      }
      if (late) run.child->wait(0);
      tHead head{};
      std::string text;
      std::string fault = endedBadly(*run.child);
      const bool reported = fault.empty() && receiveRecord(*run.report, head, text, 0);
      if (fault.empty() && !reported) fault = "ended without a report";
      if (reported) fault = text;
      const bool refused = !reported || head.refused;
      if (!refused) ended = true;
      onStep(run.nth, refused, fault);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// The steps' outcomes gathered into a sweep.
class tCollector {
 public:
  void add(uint64_t nth, bool refused, const std::string& fault) {
    ++_sweep.steps;
    if (!refused) _firstUnrefused = std::min(_firstUnrefused, nth);
    if (fault.empty()) return;
    ++_sweep.faultySteps;
    auto same = std::find_if(_distinct.begin(), _distinct.end(), [&fault](const tDistinct& d) { return d.what == fault; });
    if (same != _distinct.end()) {
      ++same->count;
      same->first = std::min(same->first, nth);
    } else if (_distinct.size() < kDistinctKept) {
      _distinct.push_back({fault, 1, nth});
    }
  }
  void fault(const std::string& what) {
    ++_sweep.faultySteps;
    _sweep.faults.push_back(what);
  }
  uint64_t steps() const { return _sweep.steps; }

  tSweep finish() {
    std::sort(_distinct.begin(), _distinct.end(), [](const tDistinct& a, const tDistinct& b) { return a.first < b.first; });
    for (const tDistinct& d : _distinct) {
      _sweep.faults.push_back(std::to_string(d.count) + " steps from step " + std::to_string(d.first) + ": " + d.what);
    }
    if (_firstUnrefused == UINT64_MAX) {
      fault("no step ran to its end without a refusal");
    } else {
      _sweep.steps = _firstUnrefused;
    }
    return _sweep;
  }

 private:
  struct tDistinct {
    std::string what;
    uint64_t count;
    uint64_t first;
  };
  static constexpr size_t kDistinctKept = 40;
  tSweep _sweep;
  std::vector<tDistinct> _distinct;
  uint64_t _firstUnrefused = UINT64_MAX;
};

}  // namespace

tSweep sweepRefusals(const std::function<std::string()>& prepare, const std::function<tStepReport(uint64_t)>& step,
                     unsigned parallel, uint64_t maxSteps, uint64_t stride) {
  tCollector collector;
  tPipe fromStage;
  tChild stage([&] {
    fromStage.closeRead();
    return guarded([&] {
      const std::string failed = prepare();
      if (!failed.empty()) {
        sendRecord(fromStage, tRecord::kPrepareFailed, 0, false, failed);
        return 0;
      }
      uint64_t steps = 0;
      runSteps(step, std::max(parallel, 1u), maxSteps, std::max<uint64_t>(stride, 1),
               [&](uint64_t nth, bool refused, const std::string& fault) {
                 sendRecord(fromStage, tRecord::kStep, nth, refused, fault);
                 ++steps;
               });
      sendRecord(fromStage, tRecord::kEnd, steps, false, "");
      return 0;
    });
  });
  fromStage.closeWrite();
  for (;;) {
    tHead head{};
    std::string text;
    if (!receiveRecord(fromStage, head, text, kRecordTimeoutMs)) {
      collector.fault("the sweep's stage ended or stalled after " + std::to_string(collector.steps()) + " steps");
      break;
    }
    if (head.kind == tRecord::kEnd) break;
    if (head.kind == tRecord::kPrepareFailed) {
      collector.fault("preparing the sweep: " + text);
      break;
    }
    collector.add(head.nth, head.refused, text);
  }
  if (!stage.wait() || stage.exitCode() != 0) collector.fault("the sweep's stage " + endedBadly(stage));
  return collector.finish();
}

tSweep sweepRefusalsHere(const std::function<std::string()>& prepare, const std::function<tStepReport(uint64_t)>& step,
                         unsigned parallel, uint64_t maxSteps, uint64_t stride) {
  tCollector collector;
  const std::string failed = prepare();
  if (!failed.empty()) {
    collector.fault("preparing the sweep: " + failed);
    return collector.finish();
  }
  runSteps(step, std::max(parallel, 1u), maxSteps, std::max<uint64_t>(stride, 1),
           [&](uint64_t nth, bool refused, const std::string& fault) { collector.add(nth, refused, fault); });
  return collector.finish();
}

}  // namespace qxtest::mallocRefusal
