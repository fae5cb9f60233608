/*
 * Hands out storage sessions, keeps a list of the open ones, and lets readers share a session or a
 * writer hold it alone. getSession puts a new session in the list under gSessionsMutex, and
 * releaseSession takes it out again before freeing it. Readers and writers look their session up
 * in that list before they lock it; when that fails they hold no lock, and their operations answer
 * kInvalidSession. A session carries no device data: attribute reads go to the device table, which
 * sessions share.
 */
#include "qxmhwcf/storageSession.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "qxmhwcf/deviceStore.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"
#include "qxpalu/fork.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "table.h"

namespace nQXMS100 {

class tStorageSession {
 public:
  // Forks: one per storage session, which its opener alone uses; a child
  // opens sessions of its own.
  std::shared_mutex lock;
};

namespace {

constexpr int32_t kMemoryFull = -50352;
constexpr char kComponent[] = "qxmhwcfu";
constexpr char kFile[] = "tStorageSession";

tPalForkMutex gSessionsMutex{"storage sessions"};
// Counts successful getSession calls and is not lowered on release, so it differs from the size of
// liveSessions().
std::atomic<uint64_t> gOpened{0};

// Callers hold gSessionsMutex while they use the list; only the load-time call below goes without
// it.
qxpalu_standin::tVector<tStorageSession*>& liveSessions() {
  static auto* sessions = qxpalu_standin::createImmortal<qxpalu_standin::tVector<tStorageSession*>>();
  return *sessions;
}

// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gSessionsBuiltAtLoad = (liveSessions(), true);

// Compares the pointer's value and does not read through it, so a pointer that is not in the list
// is never dereferenced here.
bool isLive(tStorageSession* session) {
  std::lock_guard<tPalForkMutex> lock(gSessionsMutex);
  auto& live = liveSessions();
  return std::find(live.begin(), live.end(), session) != live.end();
}

}  // namespace

tURL::tURL(const wchar_t* text, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // A null text is kept as an empty string: length 0 still allocates one wchar_t for the
  // terminator.
  size_t length = text != nullptr ? std::wcslen(text) : 0;
  _text = static_cast<wchar_t*>(_memNewUsingCRT((length + 1) * sizeof(wchar_t), 0, nullptr));
  if (_text == nullptr) {
    status.setCode(kMemoryFull, kComponent, "tURL", __LINE__);
    return;
  }
  if (length != 0) std::wmemcpy(_text, text, length);
  _text[length] = L'\0';
}

tURL::~tURL() { _memDelete(_text); }

tStorageSession* tStorageSessionBuilderAndBroker::getSession(const tURL&, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  // An injected failure is taken before anything is allocated, so there is nothing to undo.
  if (int32_t code = nQXMHWCF100::detail::takeStoreFailure(static_cast<int>(qxmhwcf_test::tStoreOperation::kGetSession))) {
    status.setCode(code, kComponent, kFile, __LINE__);
    return nullptr;
  }
  void* block = _memNewUsingCRT(sizeof(tStorageSession), 0, nullptr);
  if (block == nullptr) {
    status.setCode(kMemoryFull, kComponent, kFile, __LINE__);
    return nullptr;
  }
  auto* session = new (block) tStorageSession();
  std::lock_guard<tPalForkMutex> lock(gSessionsMutex);
  // When the list cannot grow, the session is destroyed and freed again, since releaseSession
  // would refuse a session that is not listed.
  if (qxpalu_standin::ranShort([&] { liveSessions().push_back(session); })) {
    session->~tStorageSession();
    _memDelete(block);
    status.setCode(kMemoryFull, kComponent, kFile, __LINE__);
    return nullptr;
  }
  gOpened.fetch_add(1);
  return session;
}

// Works whatever the status holds, so a session can be released after an error. A pointer that is
// not in the list gets kInvalidSession and is not freed.
void tStorageSessionBuilderAndBroker::releaseSession(tStorageSession* session, nQXMDBG100::tStatus2& status) noexcept {
  if (session == nullptr) return;
  {
    std::lock_guard<tPalForkMutex> lock(gSessionsMutex);
    auto& live = liveSessions();
    auto it = std::find(live.begin(), live.end(), session);
    if (it == live.end()) {
      status.setCode(kInvalidSession, kComponent, kFile, __LINE__);
      return;
    }
    live.erase(it);
  }
  // Already out of the list, so the session is destroyed without holding gSessionsMutex.
  session->~tStorageSession();
  _memDelete(session);
}

tStorageSessionReaderWithLock::tStorageSessionReaderWithLock(tStorageSession* session,
                                                             nQXMDBG100::tStatus2& status) noexcept
    : _session(session) {
  // The constructor reports nothing in the status itself; the missing lock shows up as
  // kInvalidSession at the first operation.
  if (status.isFatal() || session == nullptr || !isLive(session)) return;
  session->lock.lock_shared();
  _locked = true;
}

tStorageSessionReaderWithLock::~tStorageSessionReaderWithLock() {
  if (_locked) _session->lock.unlock_shared();
}

tStorageSessionWriterWithLock::tStorageSessionWriterWithLock(tStorageSession* session,
                                                             nQXMDBG100::tStatus2& status) noexcept
    : _session(session) {
  if (status.isFatal() || session == nullptr || !isLive(session)) return;
  // Waits until the readers and any other writer of this session are gone. Other sessions have
  // locks of their own and are not held up.
  session->lock.lock();
  _locked = true;
}

tStorageSessionWriterWithLock::~tStorageSessionWriterWithLock() {
  if (_locked) _session->lock.unlock();
}

uint32_t tStorageSessionReaderWithLock::getAttributeU32(const tSSGUID& object, uint32_t attribute,
                                                        nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return 0;
  if (!_locked) {
    status.setCode(kInvalidSession, kComponent, kFile, __LINE__);
    return 0;
  }
  // Comes after the lock check, so a call without the lock does not use up an injected failure.
  if (int32_t code = nQXMHWCF100::detail::takeStoreFailure(
          static_cast<int>(qxmhwcf_test::tStoreOperation::kGetAttributeU32))) {
    status.setCode(code, kComponent, kFile, __LINE__);
    return 0;
  }
  if (attribute != kAttrProductNumber) {
    status.setCode(kUnknownAttribute, kComponent, kFile, __LINE__);
    return 0;
  }
  nQXMHWCF100::store::tDeviceInfo info{};
  // A null name asks findDevice for the product number and simulation mark only, without copying
  // the name.
  const int32_t found = nQXMHWCF100::store::findDevice(nQXORB100::tGUID::fromBytes(object.bytes), info, nullptr);
  if (found != 0) {
    status.setCode(found, kComponent, kFile, __LINE__);
    return 0;
  }
  return info.productNumber;
}

}  // namespace nQXMS100

namespace qxmhwcf_test {

int openSessions() {
  std::lock_guard<tPalForkMutex> lock(nQXMS100::gSessionsMutex);
  return static_cast<int>(nQXMS100::liveSessions().size());
}

uint64_t sessionsOpened() { return nQXMS100::gOpened.load(); }

}  // namespace qxmhwcf_test
