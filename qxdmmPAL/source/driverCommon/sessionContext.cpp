/*
 * Keeps a session's private address attributes at hand while nested frames run on one thread.
 * Contexts form a chain from a thread-local innermost pointer outwards, and frames of one session
 * share the slots of the outermost, so a value kept or forgotten in one is seen by the others.
 * Contexts must end in the reverse order of their construction, because each destructor puts back
 * the pointer its constructor found.
 */
#include "driverCommon/sessionContext.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxivi/engine.h"

namespace qxdmm {

namespace {

// The innermost context of this thread (of this library's copy).
thread_local tSessionContext* gInnermost = nullptr;

// The order must follow tSessionObject, whose values index this table as well as the slots.
constexpr ViAttr kAttributes[kSessionObjectCount] = {
    QXDMM_ATTR_QXGEL_PTR,           QXDMM_ATTR_CAPS_PTR,       QXDMM_ATTR_SUBLIB_FUNCS,
    QXDMM_ATTR_DATA_TRANSFER_STREAM, QXDMM_ATTR_FETCH_CACHE_PTR, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR,
};

constexpr size_t index(tSessionObject object) noexcept { return static_cast<size_t>(object); }

ViStatus readAttribute(ViSession session, tSessionObject object, ViAddr& value) noexcept {
  value = nullptr;
  ViStatus status = Ivi_GetAttributeViAddr(session, "", kAttributes[index(object)], kOptionNone, &value);
  // Drops whatever a failed read may have left; a warning (positive status) keeps its value.
  if (status < 0) value = nullptr;
  return status;
}

}  // namespace

ViAttr sessionObjectAttribute(tSessionObject object) noexcept { return kAttributes[index(object)]; }

tSessionContext::tSessionContext(ViSession session) noexcept : _session(session), _outer(gInnermost), _shared(&_own) {
  // The search runs before gInnermost points here, so it can find only enclosing frames. With
  // frames for sessions A, B and A nested, the inner A passes over B and shares the outer A's
  // slots.
  if (tSessionContext* enclosing = current(session)) _shared = enclosing->_shared;
  gInnermost = this;
}

tSessionContext::~tSessionContext() { gInnermost = _outer; }

tSessionContext* tSessionContext::current(ViSession session) noexcept {
  for (tSessionContext* context = gInnermost; context != nullptr; context = context->_outer) {
    if (context->_session == session) return context;
  }
  return nullptr;
}

ViStatus tSessionContext::read(tSessionObject object, ViAddr& value) noexcept {
  const size_t i = index(object);
  if (!_shared->loaded[i]) {
    // A failed read is remembered too: later calls get the same status and null until keep or
    // forget changes the slot.
    _shared->status[i] = readAttribute(_session, object, _shared->value[i]);
    _shared->loaded[i] = true;
  }
  value = _shared->value[i];
  return _shared->status[i];
}

void tSessionContext::keep(tSessionObject object, ViAddr value) noexcept {
  const size_t i = index(object);
  _shared->value[i] = value;
  _shared->status[i] = 0;
  _shared->loaded[i] = true;
}

void tSessionContext::forget(tSessionObject object) noexcept {
  const size_t i = index(object);
  _shared->value[i] = nullptr;
  _shared->status[i] = 0;
  _shared->loaded[i] = false;
}

ViStatus readSessionObject(ViSession session, tSessionObject object, ViAddr& value) noexcept {
  if (tSessionContext* context = tSessionContext::current(session)) return context->read(object, value);
  return readAttribute(session, object, value);
}

ViStatus setSessionObject(ViSession session, tSessionObject object, ViInt32 optionFlags, ViAddr value) noexcept {
  const ViStatus status = Ivi_SetAttributeViAddr(session, "", kAttributes[index(object)], optionFlags, value);
  // The attribute is written before the slot changes. A warning also takes the forget branch,
  // since only a plain 0 counts as success here.
  if (tSessionContext* context = tSessionContext::current(session)) {
    // A write that failed may still have changed the value: read it again.
    if (status == 0) {
      context->keep(object, value);
    } else {
      context->forget(object);
    }
  }
  return status;
}

void forgetSessionObject(ViSession session, tSessionObject object) noexcept {
  if (tSessionContext* context = tSessionContext::current(session)) context->forget(object);
}

}  // namespace qxdmm
