#pragma once
// A session's own objects, reached through one typed accessor per frame.
//
// Each object lives in a private address attribute of the session (they are
// observable and stay). A frame (an export of the plug-in, an entry point of
// a family driver) enters the session's context; the first access to an
// object reads its attribute, later accesses in the same frame, and in every
// frame nested into it for the same session on the same thread, take the
// value kept. Whatever replaces or removes one of the objects writes it
// through setSessionObject / forgetSessionObject, which keep the context in
// step with the attribute: on success it holds the new object, on a failed
// write it holds nothing and reads the attribute again. The context ends with
// its outermost frame; nothing is kept between frames.
//
// Each library has its own contexts (a family driver never sees the
// plug-in's). Outside a frame the accessors read the attribute every time.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"

struct qxdmmSublibFuncs;

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {
class tQXGEL;
class iStreamReader;
}  // namespace nQXDMM220

namespace qxdmmPAL {
struct tFetchCache;
class tRemoteSessionManager;
}  // namespace qxdmmPAL

namespace qxdmm {

enum class tSessionObject : uint8_t {
  kEngine,         // QXDMM_ATTR_QXGEL_PTR (family drivers)
  kCapabilities,   // QXDMM_ATTR_CAPS_PTR
  kFamilyTable,    // QXDMM_ATTR_SUBLIB_FUNCS (plug-in)
  kPipelineHead,   // QXDMM_ATTR_DATA_TRANSFER_STREAM (family drivers)
  kFetchCache,     // QXDMM_ATTR_FETCH_CACHE_PTR (plug-in)
  kRemoteManager,  // QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR (plug-in)
};
inline constexpr size_t kSessionObjectCount = 6;

// The attribute that names an object.
ViAttr sessionObjectAttribute(tSessionObject object) noexcept;

class tSessionContext {
 public:
  // Enters the session's context on this thread: the one an enclosing frame
  // holds for the same session, else a fresh one.
  explicit tSessionContext(ViSession session) noexcept;
  ~tSessionContext();
  tSessionContext(const tSessionContext&) = delete;
  tSessionContext& operator=(const tSessionContext&) = delete;

  ViSession session() const noexcept { return _session; }
  // An enclosing frame of this thread holds the same session.
  bool nested() const noexcept { return _shared != &_own; }

  // The object and the result of its attribute read (as the engine gave
  // it, warnings included; null with a failed read).
  ViStatus read(tSessionObject object, ViAddr& value) noexcept;

  // The objects, typed; null when the attribute holds none or cannot be read.
  nQXDMM220::tQXGEL* engine() noexcept { return typed<nQXDMM220::tQXGEL>(tSessionObject::kEngine); }
  const nQXDMMCAPS000::tDMMCaps* capabilities() noexcept {
    return typed<const nQXDMMCAPS000::tDMMCaps>(tSessionObject::kCapabilities);
  }
  const qxdmmSublibFuncs* familyTable() noexcept { return typed<const qxdmmSublibFuncs>(tSessionObject::kFamilyTable); }
  nQXDMM220::iStreamReader* pipelineHead() noexcept {
    return typed<nQXDMM220::iStreamReader>(tSessionObject::kPipelineHead);
  }
  qxdmmPAL::tFetchCache* fetchCache() noexcept { return typed<qxdmmPAL::tFetchCache>(tSessionObject::kFetchCache); }
  qxdmmPAL::tRemoteSessionManager* remoteManager() noexcept {
    return typed<qxdmmPAL::tRemoteSessionManager>(tSessionObject::kRemoteManager);
  }

  // Keeps `value` as what the attribute now names / reads it again.
  void keep(tSessionObject object, ViAddr value) noexcept;
  void forget(tSessionObject object) noexcept;

  // The innermost context of this thread for the session, or null.
  static tSessionContext* current(ViSession session) noexcept;

 private:
  struct tSlots {
    ViAddr value[kSessionObjectCount] = {};
    ViStatus status[kSessionObjectCount] = {};
    bool loaded[kSessionObjectCount] = {};
  };

  template <class T>
  T* typed(tSessionObject object) noexcept {
    ViAddr value = nullptr;
    return read(object, value) < 0 ? nullptr : static_cast<T*>(value);
  }

  ViSession _session;
  tSessionContext* _outer;
  tSlots* _shared;
  tSlots _own;
};

// The object as the session's context holds it, or from its attribute when
// no frame of this thread holds the session; the read's result.
ViStatus readSessionObject(ViSession session, tSessionObject object, ViAddr& value) noexcept;

// Writes the object's attribute and keeps the session's context in step;
// the write's result.
ViStatus setSessionObject(ViSession session, tSessionObject object, ViInt32 optionFlags, ViAddr value) noexcept;

// After the attribute was deleted or changed otherwise: the context reads it
// again.
void forgetSessionObject(ViSession session, tSessionObject object) noexcept;

}  // namespace qxdmm
