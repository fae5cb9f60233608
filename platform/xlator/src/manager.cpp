// The translator manager stand-in. A session loads the providers on first
// need, in order, with RTLD_LOCAL (both export the same accessor), asks each
// for its registration list through the accessor, and closes them only after
// every translator they made has been destroyed.
//
// The caller's status crosses three libraries: it is only written through
// the status's own operations, which grow its detail through its own resize
// callback. The manager's own records live on malloc, so injected allocation
// failures reach only the translators it creates.

#include <dlfcn.h>

#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "qxdynlib/dynload.h"
#include "qxerr/Status.h"
#include "qxerr/tElaborationWriter.h"
#include "qxpalu/standin.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxxlator/manager.h"

namespace {

constexpr char kUnit[] = "qxxlatormgr/manager";
constexpr uint32_t kUnknownLine = 128;

// Providers in the order they are asked: the V22A driver carries all six
// term dictionaries.
constexpr const char* kProviders[] = {"libqxdmm25.so", "libqxdmm20.so"};
constexpr size_t kProviderCount = std::size(kProviders);

struct tManagerSession {
  void* providers[kProviderCount] = {};
  bool tried[kProviderCount] = {};
  qxpalu_standin::tVector<tXlatorInterface*> translators;  // made and not yet destroyed
};

void failUnknown(qxerr::Status& status, const char* name) {
  tApalSourceLocation where{kUnit, kUnknownLine, qxrt::kComponent, qxrt::kResourceNotFoundConstant};
  if (!status.setError(qxrt::kResourceNotFound, where, nullptr)) return;
  tElaborationWriter(status)
      .beginObject("qxxlatormgr_debug")
      .addString("debug", "unknown translator")
      .addString("xlatorName", name)
      .endObject();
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

void destroyTranslator(tXlatorInterface* translator) {
  if (translator != nullptr && translator->destroy != nullptr) translator->destroy(translator);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* qxxlatormgr_createSession(qxerr::Status* status) {
  if (status != nullptr && status->isError()) return nullptr;
  return new (qxpalu_standin::tMallocAllocator<tManagerSession>().allocate(1)) tManagerSession();
}

extern "C" __attribute__((visibility("default"))) void qxxlatormgr_destroySession(void* handle) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (session == nullptr) return;
  for (tXlatorInterface* translator : session->translators) destroyTranslator(translator);
  for (size_t i = kProviderCount; i-- > 0;) {
    if (session->providers[i] != nullptr) dynlibClose(session->providers[i]);
  }
  session->~tManagerSession();
  qxpalu_standin::tMallocAllocator<tManagerSession>().deallocate(session, 1);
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
    failUnknown(*status, name != nullptr ? name : "");
    return nullptr;
  }
  tXlatorInterface* translator = registration->create(name, registration->settings, status);
  if (translator != nullptr) session->translators.push_back(translator);
  return translator;
}

extern "C" __attribute__((visibility("default"))) void qxxlatormgr_destroyXlator(void* handle,
                                                                                 tXlatorInterface* translator) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (session == nullptr || translator == nullptr) return;
  auto& made = session->translators;
  for (auto it = made.begin(); it != made.end(); ++it) {
    if (*it != translator) continue;
    made.erase(it);
    destroyTranslator(translator);
    return;
  }
}
