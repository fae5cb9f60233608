/*
 * Finds translators by name for a session and asks them for static or dynamic descriptions of a
 * status. A lookup tries the session's table, then the registration list, then the manager
 * library, which is loaded only when the first two have no match. A translator that is newly made
 * goes into the table together with the destroyer that fits its origin, so the session owns it
 * until destroySession. Translators are destroyed before the manager is let go, because exported
 * ones are released through it.
 */
#include "qxxlator/session.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "qxdynlib/dynload.h"
#include "qxhtl/allocatorReports.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxxlator/registration.h"
#include "translatorName.h"
#include "xlatorFailure.h"

namespace qxxlator {

namespace {

constexpr char kUnit[] = "qxxlator/Session";
constexpr uint32_t kCreateLine = 44;
constexpr uint32_t kNoStaticLine = 196;
constexpr uint32_t kNoKeyLine = 214;
constexpr uint32_t kNameCopyLine = 220;
constexpr uint32_t kNoDynamicLine = 229;
constexpr uint32_t kReallocLine = 246;

constexpr size_t kGrowthMinimum = 8;

// The manager writes a status through the plain record of its interface.
static_assert(std::is_standard_layout_v<qxerr::Status>);
// Size, offsets and the resize type are checked together, so a field changed in only one of the
// two records stops the build.
static_assert(sizeof(qxerr::Status) == sizeof(tXlatorStatusRecord));
static_assert(offsetof(qxerr::Status, code) == offsetof(tXlatorStatusRecord, code));
static_assert(offsetof(qxerr::Status, detailCapacity) == offsetof(tXlatorStatusRecord, detailCapacity));
static_assert(offsetof(qxerr::Status, resize) == offsetof(tXlatorStatusRecord, resize));
static_assert(offsetof(qxerr::Status, detail) == offsetof(tXlatorStatusRecord, detail));
static_assert(std::is_same_v<qxerr::Status::ResizeFn, decltype(tXlatorStatusRecord::resize)>);

// A translator reports the entries it has through its size.
bool offers(const tXlatorInterface* translator, size_t end) { return translator->size >= end; }

// Room for one more entry: max(8, 1.5 x capacity, needed).
bool reserveEntry(Session& session, qxerr::Status& status) {
  if (session.count < session.capacity) return true;
  size_t needed = session.count + 1;
  size_t grown = session.capacity + session.capacity / 2;
  // A full table of 8 needs 9 and grows to 12, the next one to 18. With a capacity of 1 the growth
  // by half adds nothing, so the needed 2 wins and is then raised to 8.
  size_t capacity = needed > grown ? needed : grown;
  if (capacity < kGrowthMinimum) capacity = kGrowthMinimum;
  // Keeps the multiplication in the allocation below from wrapping to a block that is too small.
  if (capacity > SIZE_MAX / sizeof(tXlatorTableEntry)) {
    reportAllocatorOverflow(status);
    return false;
  }
  auto* table = static_cast<tXlatorTableEntry*>(memAllocate(capacity * sizeof(tXlatorTableEntry)));
  if (table == nullptr) {
    reportAllocatorMemoryFull(status);
    return false;
  }
  // Entries hold a String, so each is move-constructed into the raw memory and its old object
  // destroyed before the old block is freed.
  for (size_t i = 0; i < session.count; ++i) {
    new (&table[i]) tXlatorTableEntry{std::move(session.translators[i].name), session.translators[i].translator,
                                      session.translators[i].destroyer};
    session.translators[i].~tXlatorTableEntry();
  }
  memFree(session.translators);
  session.translators = table;
  session.capacity = capacity;
  return true;
}

// Appends an entry; false (nothing kept) when the table or the name cannot grow.
bool appendEntry(Session& session, const char* name, tXlatorInterface* translator, DestroyXlator& destroyer,
                 qxerr::Status& status) {
  if (!reserveEntry(session, status)) return false;
  qxhtl::String copy;
  // The name is copied before the entry is built and the count raised last, so a failure here
  // leaves at most a larger table, with no half-made entry.
  if (!copy.assign(name, status)) return false;
  // The entry keeps a pointer to the destroyer, which therefore has to live as long as the entry;
  // callers pass members of the session itself.
  new (&session.translators[session.count]) tXlatorTableEntry{std::move(copy), translator, &destroyer};
  ++session.count;
  return true;
}

// Keeps a translator just made in the table; destroys it when it cannot be kept.
tXlatorInterface* keepTranslator(Session& session, const char* name, tXlatorInterface* translator,
                                 DestroyXlator& destroyer, qxerr::Status& status) {
  if (translator == nullptr) return nullptr;
  if (!appendEntry(session, name, translator, destroyer, status)) {
    // The table never took ownership, so without this the new translator would leak.
    destroyer.destroy(translator);
    return nullptr;
  }
  return translator;
}

void unloadManager(Session& session) {
  if (session.library == nullptr) return;
  // The manager's session is ended while its library is still open, because the function that ends
  // it lives there.
  if (session.destroySession != nullptr && session.managerSession != nullptr) {
    session.destroySession(session.managerSession);
  }
  // The pointers are cleared so that a later call cannot go through functions of a closed library.
  session.managerSession = nullptr;
  session.createSession = nullptr;
  session.destroySession = nullptr;
  session.createXlator = nullptr;
  session.destroyXlator = nullptr;
  dynlibClose(session.library);
  session.library = nullptr;
}

template <class Function>
void bind(Function& function, void* library, const char* name, qxerr::Status& status) {
  function = reinterpret_cast<Function>(qxdynlib_symbol(library, name, status));
}

// Loads the manager once per session; a failure is kept in loadStatus and
// handed to every later lookup of the session.
bool loadManager(Session& session, qxerr::Status& status) {
  // A set library means that loading succeeded in full, since each failure below ends in
  // unloadManager, which closes the library and clears the pointer.
  if (session.library != nullptr) return true;
  if (session.loadStatus.isError()) {
    // A failed load is not tried again in this session; the caller gets the stored failure.
    status.mergeFrom(session.loadStatus, nullptr);
    return false;
  }
  qxerr::Status load;
  // The manager stays loaded for the life of the process once it has been
  // loaded: a host that meets failures for days loads it, and runs its
  // initializers, once.
  session.library = qxdynlib_load(kXlatorManagerLibrary, RTLD_NOW | RTLD_NODELETE, load);
  // The library load and the four symbol lookups report into the same status, so the one test
  // before createSession covers them all, and no manager function is called after a failure.
  bind(session.createSession, session.library, "qxxlatormgr_createSession", load);
  bind(session.destroySession, session.library, "qxxlatormgr_destroySession", load);
  bind(session.createXlator, session.library, "qxxlatormgr_createXlator", load);
  bind(session.destroyXlator, session.library, "qxxlatormgr_destroyXlator", load);
  if (!load.isError()) session.managerSession = session.createSession(&load);
  // A null session without a reported error would otherwise pass as success, so it is turned into
  // an error here.
  if (!load.isError() && session.managerSession == nullptr) {
    beginXlatorDebug(load, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, kCreateLine)
        .addString("debug", "failed to create manager session")
        .endObject();
  }
  if (!load.isError()) return true;
  unloadManager(session);
  // The failure is kept for later lookups first, because the next line moves it out of load.
  session.loadStatus.mergeFrom(load, nullptr);
  status.mergeFromMove(load, nullptr);
  return false;
}

}  // namespace

// A local translator is destroyed through its own interface, and one without a destroy entry is
// left alone.
void DestroyLocalXlator::destroy(tXlatorInterface* translator) noexcept {
  if (translator != nullptr && translator->destroy != nullptr) translator->destroy(translator);
}

// An exported translator goes back to the manager with the same manager session that created it.
void DestroyExportedXlator::destroy(tXlatorInterface* translator) noexcept {
  if (_session.destroyXlator != nullptr) _session.destroyXlator(_session.managerSession, translator);
}

// Returns a session that the caller must release with destroySession, or null with the reason in
// the status. A status already in error gives null at once.
Session* createSession(qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  auto* session = new (std::nothrow) Session;
  // The table is raw memory: entries are constructed in it one by one as translators are added,
  // and only the first count slots hold objects.
  auto* table = static_cast<tXlatorTableEntry*>(memAllocate(kInitialXlatorTable * sizeof(tXlatorTableEntry)));
  if (session == nullptr || table == nullptr) {
    memFree(table);
    delete session;
    beginXlatorDebug(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kUnit, kCreateLine)
        .addString("debug", "failed to allocate Session memory")
        .endObject();
    return nullptr;
  }
  session->translators = table;
  session->capacity = kInitialXlatorTable;
  return session;
}

void destroySession(Session* session) noexcept {
  if (session == nullptr) return;
  for (size_t i = 0; i < session->count; ++i) {
    tXlatorTableEntry& entry = session->translators[i];
    // Each translator is released by the destroyer stored with it. This has to come before
    // unloadManager, which clears the function and the manager session that exported ones need.
    entry.destroyer->destroy(entry.translator);
    entry.~tXlatorTableEntry();
  }
  memFree(session->translators);
  session->translators = nullptr;
  session->count = 0;
  unloadManager(*session);
  delete session;
}

// The returned translator belongs to the session and must not be destroyed by the caller. A null
// name gives null without setting an error.
tXlatorInterface* findTranslator(Session& session, const char* name, qxerr::Status& status) noexcept {
  if (status.isError() || name == nullptr) return nullptr;
  for (size_t i = 0; i < session.count; ++i) {
    // A name already in the table is answered from there, so a translator is made once per session
    // and later changes to the registration list do not affect it.
    if (std::strcmp(session.translators[i].name.c_str(), name) == 0) return session.translators[i].translator;
  }

  // A registration takes precedence over the manager. If its create function returns null, the
  // lookup ends there and the manager is not asked.
  if (const tXlatorRegistration* registration = findXlatorRegistration(name)) {
    return keepTranslator(session, name, registration->create(name, registration->settings, &status),
                          session.localDestroyer, status);
  }

  if (!loadManager(session, status)) return nullptr;
  return keepTranslator(session, name, session.createXlator(session.managerSession, name, &status, 0),
                        session.exportedDestroyer, status);
}

char* sessionGetStaticDesc(Session& session, int32_t code, const char* name, int32_t language, tXlatorAllocate allocate,
                           void* user, qxerr::Status& status) noexcept {
  tXlatorInterface* translator = findTranslator(session, name, status);
  if (translator == nullptr) return nullptr;
  // The size is tested before the pointer is read, since a smaller interface may end before this
  // entry. Only the part up to getStaticDesc is required here.
  if (!offers(translator, offsetof(tXlatorInterface, getStaticDesc) + sizeof(void*)) ||
      translator->getStaticDesc == nullptr) {
    beginXlatorDebug(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, kNoStaticLine)
        .addString("debug", "xlator doesn't support getStaticDesc")
        .addString("xlatorName", name)
        .endObject();
    return nullptr;
  }
  return translator->getStaticDesc(translator, code, language, allocate, user, &status);
}

char* sessionGetDynamicDesc(Session& session, const char* statusJson, int32_t language, const char* format,
                            tXlatorAllocate allocate, void* user, qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  qxhtl::String name;
  // The translator is named by the status JSON itself; a missing name and a failed copy of it are
  // reported as different errors.
  switch (readTranslatorName(statusJson, name)) {
    case tNameRead::kAbsent:
      beginXlatorDebug(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, kNoKeyLine)
          .addString("debug", "could not find translator key in json")
          .addString("json", statusJson)
          .endObject();
      return nullptr;
    case tNameRead::kCopyFailed:
      beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit, kNameCopyLine)
          .addString("debug", "failed to allocate xlatorName")
          .endObject();
      return nullptr;
    case tNameRead::kFound:
      break;
  }
  tXlatorInterface* translator = findTranslator(session, name.c_str(), status);
  if (translator == nullptr) return nullptr;
  // Here the translator must cover the whole interface size before getDynamicDesc is read.
  if (!offers(translator, kXlatorInterfaceSize) || translator->getDynamicDesc == nullptr) {
    beginXlatorDebug(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, kNoDynamicLine)
        .addString("debug", "xlator doesn't support getDynamicDesc")
        .addString("xlatorName", name.c_str())
        .endObject();
    return nullptr;
  }
  return translator->getDynamicDesc(translator, statusJson, language, format, allocate, user, &status);
}

// Allocation callback with the behavior of realloc: a null pointer allocates, and size 0 frees and
// returns null, even when the status holds an error.
void* xlatorRealloc(void* pointer, size_t size, void*, qxerr::Status* status) noexcept {
  if (size == 0) {
    std::free(pointer);
    return nullptr;
  }
  // After an earlier error nothing is allocated, and the caller still owns the old block.
  if (status != nullptr && status->isError()) return nullptr;
  // When realloc fails, the old block stays valid and is still the caller's to free.
  void* grown = std::realloc(pointer, size);
  if (grown == nullptr && status != nullptr) {
    beginXlatorDebug(*status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kUnit, kReallocLine)
        .addString("debug", "realloc failed")
        .endObject();
  }
  return grown;
}

}  // namespace qxxlator
