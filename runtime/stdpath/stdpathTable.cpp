/*
 * Answers which directory belongs to a key, from one shared table that is built in layers:
 * built-in rows, the share beside the installed library, the relocation library's answers, and
 * last the shared-state directory from the environment. A later layer overwrites what an earlier
 * one set. The outcome of the build stays in _loadStatus, and instance() merges it into the status
 * of its caller, so the free functions at the end report a failed build before they look up their
 * key. A build that ran short is tried again by a later call; other outcomes are final.
 */
#include "qxrt/stdpathTable.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qxdynlib/dynload.h"
#include "qxerr/detailText.h"
#include "qxerr/tFixedStatus.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/allocatorReports.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxjson/json.h"
#include "qxrt/memory.h"
#include "qxrt/shortage.h"
#include "qxrt/stdpath.h"
#include "qxrt/unitStatus.h"

namespace {

// The default fills both the value and the current text of a row; later layers change only the
// current text.
struct tBuiltinDirectory {
  const char* key;
  const char* defaultValue;
};

// One row per key, in the order the relocation library is asked.
// clang-format off
constexpr tBuiltinDirectory kBuiltinDirectories[] = {
    {"prefixdir", "/usr"},
    {"execprefixdir", "/usr"},
    {"bindir", "/usr/bin"},
    {"sbindir", "/usr/sbin"},
    {"libdir", "/usr/lib"},
    {"lib32dir", "/usr/lib"},
    {"lib64dir", "/usr/lib64"},
    {"nativelibdir", "/usr/lib64"},
    {"multiarchlibdir", "/usr/lib/x86_64-linux-gnu"},
    {"libexecdir", "/usr/libexec"},
    {"sharedstatedir", "/var/lib"},
    {"datarootdir", "/usr/share"},
    {"datadir", "/usr/share"},
    {"sysconfdir", "/etc"},
    {"localstatedir", "/var"},
    {"runstatedir", "/var/run"},
    {"includedir", "/usr/include"},
    {"docdir", "/usr/share/doc"},
    {"initddir", "/etc/init.d"},
};
// clang-format on

constexpr char kRelocationLibrary[] = "libqxrelocations.so.0";
constexpr char kRelocationSymbol[] = "get_relocated_dir";
constexpr int kRelocationFlags = 258;  // RTLD_NOW | RTLD_GLOBAL
// This size is told to the library and includes the NUL, so an answer has at most 254 bytes.
constexpr int kRelocationBufferSize = 255;

// Both ways of asking the library report a negative answer with this unit and line, so the
// recorded place does not depend on which one ran.
constexpr char kRelocationUnit[] = "stdpath_util";
constexpr uint32_t kRelocationFailedLine = 187;
const tApalSourceLocation kRelocationFailed{kRelocationUnit, kRelocationFailedLine, qxrt::kComponent,
                                            qxrt::kResourceNotFoundConstant};

// Moves the shared-state directory, so that tests and unprivileged users
// never need "/var/lib". Read once per table, like the relocation.
constexpr const char* kSharedStateOverride = kSharedStateVariable;
// Both keys must be spelt as in kBuiltinDirectories: setCurrent() appends a row for a key it does
// not find, and the built-in row would keep its default.
constexpr char kSharedStateKey[] = "sharedstatedir";
constexpr char kDataRootKey[] = "datarootdir";
// An absolute path that fits the relocation buffer with its NUL.
constexpr size_t kMaxSharedStateOverride = 254;
const tApalSourceLocation kSharedStateOverrideRejected{"stdpath_util", 203, qxrt::kComponent,
                                                       qxrt::kResourceNotFoundConstant};
constexpr char kSharedStateOverrideRemedy[] =
    "set QXDMM_SHARED_STATE_DIR to the absolute path of a directory of your own (at most 254 bytes), or unset it "
    "to use /var/lib";

// The sizes are compared first, so memcmp never reads past the shorter text.
bool sameText(const qxhtl::String& a, const qxhtl::String& b) {
  return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The detail pointer has to move together with its capacity and its resize function; a status left
// with another's capacity would misjudge its own buffer.
void swapStatus(qxerr::Status& a, qxerr::Status& b) {
  qxerr::Status::ResizeFn resize = a.resize;
  a.resize = b.resize;
  b.resize = resize;
  int32_t code = a.code;
  a.code = b.code;
  b.code = code;
  uint32_t capacity = a.detailCapacity;
  a.detailCapacity = b.detailCapacity;
  b.detailCapacity = capacity;
  char* detail = a.detail;
  a.detail = b.detail;
  b.detail = detail;
}

// Set once the table is built for good: its load succeeded, or failed for
// a reason that another load would meet again.
std::atomic<bool> gTableSettled{false};

// What the dynamic loader's message in a failed load's detail says ran
// short, if anything.
qxrt::tShortage loaderShortage(const qxerr::Status& failed) {
  // A status without detail, or without this member, counts as no shortage, and relocate() then
  // keeps the defaults.
  const char* loader = failed.detail != nullptr ? jsonFindMember(failed.detail, "internal_error") : nullptr;
  if (loader == nullptr) return qxrt::tShortage::kNone;
  char message[512] = "";
  readDetailText(loader, "string", sizeof message - 1, true, message, sizeof message);
  return qxrt::shortageInLoaderMessage(message);
}

}  // namespace

bool stdpathEntry::initFromStatus(const qxerr::Status& from) noexcept {
  key.clear();
  value.clear();
  current.clear();
  return status.assign(from);
}

// The copy is made in a local entry and swapped in at the end, so a failure halfway leaves this
// entry as it was. Copying an entry onto itself succeeds at once.
bool stdpathEntry::copy(const stdpathEntry& from, qxerr::Status& into) noexcept {
  if (into.isError()) return false;
  if (this == &from) return true;
  stdpathEntry fresh;
  if (!fresh.key.assign(from.key, into) || !fresh.value.assign(from.value, into) ||
      !fresh.current.assign(from.current, into)) {
    return false;
  }
  // This assign has no status to report to, unlike those above, so its failure is recorded here by
  // hand.
  if (!fresh.status.assign(from.status)) {
    reportAllocatorMemoryFull(into);
    return false;
  }
  swap(fresh);
  return true;
}

// copy(), append() and grow() hand entries over through this swap, so a field added to the entry
// must be exchanged here too or it would be lost on the way.
void stdpathEntry::swap(stdpathEntry& other) noexcept {
  key.swap(other.key);
  value.swap(other.value);
  current.swap(other.current);
  swapStatus(status, other.status);
}

// The entries were made by placement new in raw memory, so their destructors are run by hand.
// Slots from _count up to _capacity hold no object and must not be destroyed.
stdpathTable::~stdpathTable() {
  for (size_t i = 0; i < _count; ++i) _entries[i].~stdpathEntry();
  memFree(_entries);
}

stdpathTable& stdpathTable::instance(qxerr::Status& status) noexcept {
  struct tLoaded {
    stdpathTable table;
    bool loadedBefore = false;
    tLoaded() noexcept { table.load(qxrt::kRuntimeProfile.stdpathDuplicates, qxrt::kRuntimeProfile.stdpathRelocation); }
  };
  // The build may take long (files, the relocation library). It runs under
  // the load lock, which a fork holds: a child never finds the build's guard
  // held for ever by a thread it does not have. Until the table is settled,
  // every caller takes that lock, and one that comes after a load that ran
  // short loads it again.
  const bool settled = gTableSettled.load(std::memory_order_acquire);
  if (!settled) dynlibLockLoads();
  static tLoaded loaded;
  // The acquire load that saw the flag set also makes the finished table visible, so this path
  // needs no lock.
  if (settled) {
    status.mergeFrom(loaded.table._loadStatus, nullptr);
    return loaded.table;
  }
  // loadedBefore is still false in the call whose static initializer has just run the load. That
  // call reports its shortage instead of loading twice in a row; the next caller tries again.
  if (loaded.loadedBefore && loaded.table.ranShort()) {
    loaded.table.reload(qxrt::kRuntimeProfile.stdpathDuplicates, qxrt::kRuntimeProfile.stdpathRelocation);
  }
  loaded.loadedBefore = true;
  // Merged while the lock is held, because another caller may reload a table that ran short as
  // soon as the lock is free.
  status.mergeFrom(loaded.table._loadStatus, nullptr);
  if (!loaded.table.ranShort()) gTableSettled.store(true, std::memory_order_release);
  dynlibUnlockLoads();
  return loaded.table;
}

// Puts the fields back to an empty table before loading. The old status has to go as well:
// append() returns at once on an error, so the new load would add no row.
void stdpathTable::reload(tStdpathDuplicates duplicates, qxrt::tStdpathRelocation relocation) noexcept {
  for (size_t i = 0; i < _count; ++i) _entries[i].~stdpathEntry();
  memFree(_entries);
  _entries = nullptr;
  _count = 0;
  _capacity = 0;
  qxerr::Status fresh;
  swapStatus(_loadStatus, fresh);
  _relocationRanShort = false;
  load(duplicates, relocation);
}

// True for failures that may pass with time. A rejected override or a negative answer from the
// relocation library is not among them, so those settle the table.
bool stdpathTable::ranShort() const noexcept { return _relocationRanShort || _loadStatus.code == qxrt::kMemoryFull; }

// The built-in rows must exist before the other steps, which change them by key. The override
// comes last so that the relocation library cannot replace a directory the user has chosen.
void stdpathTable::load(tStdpathDuplicates duplicates, qxrt::tStdpathRelocation relocation) noexcept {
  appendBuiltins(duplicates);
  applyInstalledDataRoot(duplicates);
  relocate(duplicates, relocation);
  applySharedStateOverride(duplicates);
}

// When no share is found beside the library, the data root keeps its default and no error is
// recorded.
void stdpathTable::applyInstalledDataRoot(tStdpathDuplicates duplicates) noexcept {
  if (_loadStatus.isError()) return;
  qxhtl::String share;
  if (installedShareDir(kProductDataFolder, share, _loadStatus)) {
    setCurrent(kDataRootKey, share.c_str(), duplicates, _loadStatus);
  }
}

// Answers true only while the data root still has its default and the share beside this library is
// a different directory; out then names the product folder inside that share. False with no error
// in the status means there is nothing to tell.
bool stdpathTable::skippedInstalledDataFolder(qxhtl::String& out, qxerr::Status& status) const noexcept {
  if (status.isError()) return false;
  const stdpathEntry* root = find(kDataRootKey);
  if (root == end() || !sameText(root->current, root->value)) return false;
  qxhtl::String share;
  if (!installedShareDir("", share, status) || sameText(share, root->current)) return false;
  return out.assign(share, status) && out.append("/", status) && out.append(kProductDataFolder, status);
}

void stdpathTable::appendBuiltins(tStdpathDuplicates duplicates) noexcept {
  for (const tBuiltinDirectory& builtin : kBuiltinDirectories) {
    if (!append(builtin.key, builtin.defaultValue, duplicates, _loadStatus)) return;
  }
}

void stdpathTable::relocate(tStdpathDuplicates duplicates, qxrt::tStdpathRelocation relocation) noexcept {
  if (_loadStatus.isError()) return;
  // Its own status: a missing library or symbol leaves the defaults silently.
  qxerr::Status local;
  void* library = qxdynlib_load(kRelocationLibrary, kRelocationFlags, local);
  const qxrt::tShortage shortage = library == nullptr ? loaderShortage(local) : qxrt::tShortage::kNone;
  if (shortage != qxrt::tShortage::kNone) {
    // The library may be there but could not be opened: the defaults would
    // be wrong for good, so the table fails until a load gets through.
    _relocationRanShort = true;
    if (shortage == qxrt::tShortage::kMemory) {
      reportAllocatorMemoryFull(_loadStatus);
    } else {
      // The loader's own code is kept here and need not be kMemoryFull, which is why ranShort()
      // tests the flag as well.
      _loadStatus.mergeFrom(local, nullptr);
    }
    return;
  }
  auto relocated = reinterpret_cast<tGetRelocatedDir>(qxdynlib_symbol(library, kRelocationSymbol, local));
  if (!local.isError()) {
    if (relocation == qxrt::tStdpathRelocation::kFixedStatusPerKey) {
      relocateThroughFixedStatus(relocated, duplicates);
    } else {
      relocateWithSharedBuffer(relocated, duplicates);
    }
  }
  if (library != nullptr) dynlibClose(library);
}

// A positive result stores the answer, zero leaves the row as it is, and a negative one is handed
// back for the caller to record. A failure to store the answer shows only in _loadStatus, not in
// the result.
int stdpathTable::askRelocation(tGetRelocatedDir relocated, const char* key, char* buffer,
                                tStdpathDuplicates duplicates) noexcept {
  // The buffer may still hold the previous key's answer: "/opt" written without its NUL over
  // "/usr/lib64" would read as "/opt/lib64".
  std::memset(buffer, 0, kRelocationBufferSize);
  int result = relocated(key, buffer, kRelocationBufferSize);
  if (result > 0) {
    // The library is trusted with the size, not with the terminator.
    buffer[kRelocationBufferSize - 1] = '\0';
    setCurrent(key, buffer, duplicates, _loadStatus);
  }
  return result;
}

// One buffer serves all the keys. If it cannot be allocated, the error is recorded and the loop
// ends before the first question.
void stdpathTable::relocateWithSharedBuffer(tGetRelocatedDir relocated, tStdpathDuplicates duplicates) noexcept {
  auto* buffer = static_cast<char*>(memAllocate(kRelocationBufferSize));
  if (buffer == nullptr) reportAllocatorMemoryFull(_loadStatus);
  for (const tBuiltinDirectory& builtin : kBuiltinDirectories) {
    if (buffer == nullptr || _loadStatus.isError()) break;
    if (askRelocation(relocated, builtin.key, buffer, duplicates) < 0) {
      _loadStatus.setError(qxrt::kResourceNotFound, kRelocationFailed, nullptr);
    }
  }
  memFree(buffer);
}

// Two statuses are at work: a failed allocation or a negative answer goes to the fixed one, a
// failed setCurrent() to _loadStatus. The loop stops on either, and only the fixed one has to be
// carried over at the end.
void stdpathTable::relocateThroughFixedStatus(tGetRelocatedDir relocated, tStdpathDuplicates duplicates) noexcept {
  tFixedStatus fixed = statusToFixedStatus(_loadStatus);
  for (const tBuiltinDirectory& builtin : kBuiltinDirectories) {
    if (fixed.isError() || _loadStatus.isError()) break;
    auto* buffer = static_cast<char*>(allocateWithStatus(kRelocationBufferSize, fixed));
    if (buffer == nullptr) break;
    if (askRelocation(relocated, builtin.key, buffer, duplicates) < 0) {
      qxrt::tUnitStatus{kRelocationUnit}(fixed, qxrt::kResourceNotFound, kRelocationFailedLine);
    }
    memFree(buffer);
  }
  if (fixed.isError()) fixedStatusToStatus(fixed, _loadStatus);
}

void stdpathTable::applySharedStateOverride(tStdpathDuplicates duplicates) noexcept {
  if (_loadStatus.isError()) return;
  // secure_getenv: a set-user-ID host never takes the directory from its caller.
  const char* value = secure_getenv(kSharedStateOverride);
  if (value == nullptr || value[0] == '\0') return;
  // Anything but a usable absolute path fails every caller, so that a typo
  // never falls back to the machine-wide directory.
  const size_t length = std::strlen(value);
  // A path of 254 bytes passes and one of 255 is refused; "var/lib" is refused for its missing
  // slash.
  if (value[0] != '/' || length > kMaxSharedStateOverride) {
    if (!_loadStatus.setError(qxrt::kResourceNotFound, kSharedStateOverrideRejected, nullptr)) return;
    // A value too long is named by its first bytes.
    char shown[48];
    // Forty bytes, three dots and the NUL take 44 of the 48 bytes.
    std::snprintf(shown, sizeof shown, "%.40s...", value);
    char reason[64];
    // A value that is both relative and too long gets this reason, yet is still shown shortened,
    // since that choice looks at the length alone.
    if (value[0] != '/') {
      std::snprintf(reason, sizeof reason, "not an absolute path");
    } else {
      std::snprintf(reason, sizeof reason, "%zu bytes long, longer than %zu", length, kMaxSharedStateOverride);
    }
    tElaborationWriter items = initElaborationWithTranslator(kDriverTranslator, _loadStatus);
    addSetupItems(items, kSharedStateOverride, length > kMaxSharedStateOverride ? shown : value, reason,
                  kSharedStateOverrideRemedy);
    return;
  }
  setCurrent(kSharedStateKey, value, duplicates, _loadStatus);
}

// Gives the current text, not the default. An unknown key is an error, and out is then left
// untouched.
bool stdpathTable::lookup(const char* key, qxhtl::String& out, qxerr::Status& status) const noexcept {
  if (status.isError()) return false;
  const stdpathEntry* entry = find(key);
  if (entry == end()) {
    status.mergeCode(qxrt::kOsFault);
    return false;
  }
  return out.assign(entry->current, status);
}

const stdpathEntry* stdpathTable::find(const char* key) const noexcept {
  // The cast is sound because findEntry() changes nothing; it only returns a pointer that can be
  // written through.
  return const_cast<stdpathTable*>(this)->findEntry(key);
}

// Returns the first match, or the position one past the last entry, which callers compare with to
// see that a key is absent. A null key is searched for as empty text.
stdpathEntry* stdpathTable::findEntry(const char* key) noexcept {
  if (key == nullptr) key = "";
  size_t length = std::strlen(key);
  for (size_t i = 0; i < _count; ++i) {
    const qxhtl::String& candidate = _entries[i].key;
    if (candidate.size() == length && std::memcmp(candidate.c_str(), key, length) == 0) return &_entries[i];
  }
  return _entries + _count;
}

bool stdpathTable::append(const char* key, const char* defaultValue, tStdpathDuplicates duplicates,
                          qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  // With kSkip a key already present counts as success and keeps its texts. Otherwise a second row
  // is added, which findEntry() does not reach because it stops at the first.
  if (duplicates == tStdpathDuplicates::kSkip && findEntry(key) != _entries + _count) return true;
  stdpathEntry fresh;
  if (!fresh.key.assign(key, status) || !fresh.value.assign(defaultValue, status) ||
      !fresh.current.assign(defaultValue, status)) {
    return false;
  }
  // The new entry is complete before the array grows, and _count rises last, so a failure leaves
  // the table's rows as they were.
  if (!grow(_count + 1, status)) return false;
  new (&_entries[_count]) stdpathEntry();
  _entries[_count].swap(fresh);
  ++_count;
  return true;
}

// Leaves the default alone, which skippedInstalledDataFolder() needs for its comparison. A key not
// yet in the table gets the text as both default and current.
bool stdpathTable::setCurrent(const char* key, const char* text, tStdpathDuplicates duplicates,
                              qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  stdpathEntry* entry = findEntry(key);
  if (entry == _entries + _count) return append(key, text, duplicates, status);
  return entry->current.assign(text, status);
}

bool stdpathTable::grow(size_t needed, qxerr::Status& status) noexcept {
  if (needed <= _capacity) return true;
  constexpr size_t kMax = SIZE_MAX / sizeof(stdpathEntry);
  if (needed > kMax) {
    reportAllocatorOverflow(status);
    return false;
  }
  // Grows by half, from at least 8: the 19 built-in rows take the capacity through 8, 12, 18 and
  // 27. The first test below keeps the sum from passing kMax.
  size_t capacity = 8;
  if (_capacity <= kMax - _capacity / 2 && _capacity + _capacity / 2 > capacity) capacity = _capacity + _capacity / 2;
  if (needed > capacity) capacity = needed;
  auto* fresh = static_cast<stdpathEntry*>(memAllocate(capacity * sizeof(stdpathEntry)));
  if (fresh == nullptr) {
    reportAllocatorMemoryFull(status);
    return false;
  }
  // Nothing can fail from here on, so the old array stays whole until its replacement is
  // allocated.
  for (size_t i = 0; i < _count; ++i) {
    new (&fresh[i]) stdpathEntry();
    fresh[i].swap(_entries[i]);
    _entries[i].~stdpathEntry();
  }
  memFree(_entries);
  _entries = fresh;
  _capacity = capacity;
  return true;
}

void stdpathMultiarchLibDir(qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  // If the build failed, instance() has put the error in status and lookup() returns without
  // touching out.
  stdpathTable::instance(status).lookup("multiarchlibdir", out, status);
}

void stdpathDatarootDir(qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  stdpathTable::instance(status).lookup(kDataRootKey, out, status);
}

bool stdpathSkippedInstalledDataFolder(qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  return stdpathTable::instance(status).skippedInstalledDataFolder(out, status);
}

void stdpathSharedStateDir(qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  stdpathTable::instance(status).lookup(kSharedStateKey, out, status);
}
