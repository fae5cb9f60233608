// The translator manager stand-in. A session loads the providers on first
// need, in order, with RTLD_LOCAL (both export the same accessor), asks each
// for its registration list through the accessor, and closes them only after
// every translator they made has been destroyed.
//
// The caller's status crosses three libraries: it is only written through
// the status's own operations, which grow its detail through its own resize
// callback.

#include <dlfcn.h>

#include <cstring>
#include <iterator>
#include <new>

#include "qxdynlib/dynload.h"
#include "qxerr/Status.h"
#include "qxerr/tElaborationWriter.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxxlator/manager.h"

namespace {

constexpr char kUnit[] = "qxxlatormgr/manager";
constexpr uint32_t kSessionLine = 71;
constexpr uint32_t kUnknownLine = 128;
constexpr uint32_t kTableLine = 104;

// Providers in the order they are asked: the V22A driver carries all six
// term dictionaries.
constexpr const char* kProviders[] = {"libqxdmm25.so", "libqxdmm20.so"};
constexpr size_t kProviderCount = std::size(kProviders);

struct tManagerSession {
  void* providers[kProviderCount];
  bool tried[kProviderCount];
  tXlatorInterface** translators;  // those made and not yet destroyed
  size_t count;
  size_t capacity;
};

void fail(qxerr::Status* status, int32_t code, const char* errorConstant, uint32_t line, const char* debug,
          const char* name) {
  if (status == nullptr) return;
  tApalSourceLocation where{kUnit, line, qxrt::kComponent, errorConstant};
  if (!status->setError(code, where, nullptr)) return;
  tElaborationWriter writer(*status);
  writer.beginObject("qxxlatormgr_debug").addString("debug", debug);
  if (name != nullptr) writer.addString("xlatorName", name);
  writer.endObject();
}

const tXlatorRegistration* findIn(void* provider, const char* name) {
  auto accessor = reinterpret_cast<tXlatorRegistrationsAccessor>(dlsym(provider, kXlatorRegistrationsAccessorName));
  if (accessor == nullptr) return nullptr;
  const tXlatorRegistration* head = accessor();
  for (const tXlatorRegistration* r = head->next; r != head; r = r->next) {
    if (r->name != nullptr && std::strcmp(r->name, name) == 0) return r;
  }
  return nullptr;
}

// The registration of `name` in the first provider that has it; a provider
// that cannot be loaded is passed over.
const tXlatorRegistration* findRegistration(tManagerSession& session, const char* name) {
  for (size_t i = 0; i < kProviderCount; ++i) {
    if (!session.tried[i]) {
      session.tried[i] = true;
      qxerr::Status load;
      session.providers[i] = qxdynlib_load(kProviders[i], RTLD_NOW | RTLD_LOCAL, load);
    }
    if (session.providers[i] == nullptr) continue;
    if (const tXlatorRegistration* registration = findIn(session.providers[i], name)) return registration;
  }
  return nullptr;
}

bool reserveSlot(tManagerSession& session) {
  if (session.count < session.capacity) return true;
  size_t capacity = session.capacity == 0 ? 4 : session.capacity * 2;
  auto* table = static_cast<tXlatorInterface**>(memAllocate(capacity * sizeof(tXlatorInterface*)));
  if (table == nullptr) return false;
  if (session.count != 0) std::memcpy(table, session.translators, session.count * sizeof(tXlatorInterface*));
  memFree(session.translators);
  session.translators = table;
  session.capacity = capacity;
  return true;
}

void destroyTranslator(tXlatorInterface* translator) {
  if (translator != nullptr && translator->destroy != nullptr) translator->destroy(translator);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* qxxlatormgr_createSession(qxerr::Status* status) {
  if (status != nullptr && status->isError()) return nullptr;
  auto* session = new (std::nothrow) tManagerSession{};
  if (session == nullptr) {
    fail(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kSessionLine, "failed to allocate session", nullptr);
  }
  return session;
}

extern "C" __attribute__((visibility("default"))) void qxxlatormgr_destroySession(void* handle) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (session == nullptr) return;
  for (size_t i = 0; i < session->count; ++i) destroyTranslator(session->translators[i]);
  memFree(session->translators);
  for (size_t i = kProviderCount; i-- > 0;) {
    if (session->providers[i] != nullptr) dynlibClose(session->providers[i]);
  }
  delete session;
}

extern "C" __attribute__((visibility("default"))) tXlatorInterface* qxxlatormgr_createXlator(void* handle,
                                                                                             const char* name,
                                                                                             qxerr::Status* status,
                                                                                             uint32_t) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (status == nullptr || status->isError()) return nullptr;
  const tXlatorRegistration* registration =
      session != nullptr && name != nullptr ? findRegistration(*session, name) : nullptr;
  if (registration == nullptr) {
    fail(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnknownLine, "unknown translator",
         name != nullptr ? name : "");
    return nullptr;
  }
  if (!reserveSlot(*session)) {
    fail(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kTableLine, "failed to allocate translator table", name);
    return nullptr;
  }
  tXlatorInterface* translator = registration->create(name, registration->settings, status);
  if (translator != nullptr) session->translators[session->count++] = translator;
  return translator;
}

extern "C" __attribute__((visibility("default"))) void qxxlatormgr_destroyXlator(void* handle,
                                                                                 tXlatorInterface* translator) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (session == nullptr || translator == nullptr) return;
  for (size_t i = 0; i < session->count; ++i) {
    if (session->translators[i] != translator) continue;
    session->translators[i] = session->translators[--session->count];
    destroyTranslator(translator);
    return;
  }
}
