/*
 * Runs a driver export on an IVI session from lock to unlock and gathers the results of its steps
 * into one status. The constructor links the frame into a per-thread chain, locks the session or
 * joins a frame of the chain that already holds it, then checks remote control and opens the
 * settings level where asked. The checking steps after that act only while the status is 0, so a
 * first failure stops the rest. finish records the failure, puts the settings back and unlocks, in
 * that order; a frame destroyed without it releases its level and unlocks, but records nothing.
 */
#include "exportFrame.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "measurementSupport.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxmsai/statusString.h"
#include "qxrt/shortage.h"
#include "qxsidl/errorText.h"
#include "remote/tRemoteSessionManager.h"
#include "setupElaboration.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

constexpr char kNotPutBack[] =
    "The settings the call had changed could not all be put back: configure the session again (or reset it) "
    "before it measures.";

// The innermost export frame of this thread.
thread_local tExportFrame* gInnermostFrame = nullptr;

// The table as `context` holds it: 0 and the table, or the failed read's
// status or 0xBFFA1190 for a null table, mapped and recorded.
ViStatus readSublibFuncs(qxdmm::tSessionContext& context, const qxdmmSublibFuncs** table) noexcept {
  ViAddr value = nullptr;
  ViStatus status = context.read(qxdmm::tSessionObject::kFamilyTable, value);
  if (status >= 0 && value == nullptr) status = kInvalidSession;
  if (status < 0) {
    setIviErrorFromStatus(context.session(), status);
    *table = nullptr;
    return status;
  }
  *table = static_cast<const qxdmmSublibFuncs*>(value);
  return VI_SUCCESS;
}

ViStatus checkRemoteControl(qxdmm::tSessionContext& context) noexcept {
  ViAddr value = nullptr;
  ViStatus status = context.read(qxdmm::tSessionObject::kRemoteManager, value);
  if (status < 0) return status;
  auto* manager = static_cast<tRemoteSessionManager*>(value);
  // With no manager or no server allocated there is no remote client to take control from, which
  // counts as success.
  if (manager == nullptr || !manager->serverAllocated()) return VI_SUCCESS;
  return manager->revoke();
}

}  // namespace

void recordMissingSession(const tExportSession& caller, ViStatus status) noexcept {
  // The export's name, a separator and the handle in hexadecimal.
  char text[128];
  // A handle of 26 is written as 0x1a, and a handle of 0 as a plain 0, since the # flag adds no
  // prefix to zero.
  std::snprintf(text, sizeof text, "%s, session %#x", caller.exportName, static_cast<unsigned>(caller.handle));
  setIviErrorFromStatus(caller.handle, status, text);
}

ViStatus withSessionRecorded(const tExportSession& caller, ViStatus result) noexcept {
  if (result == kInvalidSession) recordMissingSession(caller, result);
  return result;
}

void endElaborationWith(ViSession vi, ViStatus failure, const char* sentence) noexcept {
  ViInt32 primary = 0;
  ViInt32 secondary = 0;
  char text[qxsidl::kMaximumErrorText + 1] = "";
  Ivi_GetAttributeViInt32(vi, nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary);
  Ivi_GetAttributeViInt32(vi, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary);
  Ivi_GetAttributeViString(vi, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, sizeof text, text);
  if (primary == 0) {
    primary = failure;
    secondary = 0;
  }
  // The 2 bytes are the newline and the terminator. With a 256-byte buffer and a 100-character
  // sentence, room is 154, and 154 + 1 + 100 + 1 fills the buffer exactly. The sentence must be
  // shorter than the buffer by at least 2, or the unsigned subtraction wraps.
  const size_t room = sizeof text - std::strlen(sentence) - 2;
  size_t length = std::strlen(text);
  if (length > room) length = room;
  if (length > 0) text[length++] = '\n';
  std::memcpy(text + length, sentence, std::strlen(sentence) + 1);
  Ivi_SetErrorInfo(vi, VI_TRUE, primary, secondary, text);
}

ViStatus getSublibFuncs(ViSession session, const qxdmmSublibFuncs** table) noexcept {
  qxdmm::tSessionContext context(session);
  return readSublibFuncs(context, table);
}

ViStatus checkRemoteSessionControl(ViSession session) noexcept {
  qxdmm::tSessionContext context(session);
  return checkRemoteControl(context);
}

tExportFrame::tExportFrame(tExportSession session, tRemoteCheck check, tSettings settings) noexcept
    : _session(session.handle), _context(session.handle), _previous(gInnermostFrame) {
  // The walk follows _previous, not _enclosing, because frames of other sessions may lie between
  // this one and the frame that holds the same session. A finished frame is passed over: it has
  // given up its lock.
  for (tExportFrame* frame = gInnermostFrame; frame != nullptr; frame = frame->_previous) {
    if (frame->_session == session && frame->holdsSession()) {
      _enclosing = frame;
      break;
    }
  }
  gInnermostFrame = this;
  if (_enclosing != nullptr) {
    // Kept once, by the outermost frame that writes settings.
    if (settings == kWritesSettings && running() && !keepsSettings()) take(_settings.take(_session));
    // _locked stays false here, so neither finish nor the destructor of a nested frame unlocks the
    // session under its outer frame.
    return;
  }
  // A shortage the thread notes from here on is this call's.
  if (_previous == nullptr) qxrt::clearShortageNote();
  ViStatus locked = Ivi_LockSession(_session, nullptr);
  _locked = locked >= 0;
  take(locked);
  if (!_locked) {
    recordMissingSession(session, _status);
    _recorded = true;
  }
  if (check == kWithRemoteCheck && running()) take(checkRemoteControl(_context));
  if (settings == kWritesSettings && running()) take(_settings.take(_session));
}

tExportFrame::~tExportFrame() {
  // The record's level is the locked session's.
  if (!_finished) _settings.release();
  if (!_finished && _locked) Ivi_UnlockSession(_session, nullptr);
  // Frames have to end in the reverse order of their construction, as locals do, or the chain
  // would point at a dead frame.
  gInnermostFrame = _previous;
}

void tExportFrame::take(ViStatus result) noexcept {
  if (_status == 0 && result < 0) _status = result;
}

bool tExportFrame::checkPointer(const void* pointer, tParameter parameter, const char* text) noexcept {
  // True after an earlier failure does not mean the pointer is usable: a caller tests running()
  // before it writes through it.
  if (!running() || pointer != nullptr) return true;
  failAtPosition(kNullPointer, parameter, text);
  return false;
}

void tExportFrame::failAtPosition(ViStatus code, tParameter parameter, const char* words) noexcept {
  if (!running()) return;
  _status = code;
  recordParameterRefusal(_session, code, parameter, words);
  _recorded = true;
}

const qxdmmSublibFuncs* tExportFrame::table() noexcept {
  if (!running()) return nullptr;
  if (_table == nullptr) {
    ViStatus status = readSublibFuncs(_context, &_table);
    if (status != 0) {
      _status = status;
      _recorded = true;
    }
  }
  return _table;
}

void tExportFrame::checkOperationMode(ViInt32 expected) noexcept {
  if (!running()) return;
  for (const tExportFrame* frame = this; frame != nullptr; frame = frame->_enclosing) {
    // An `expected` of -1 would match kNoMode and pass unchecked, so it must be a real mode.
    if (frame->_checkedMode == expected) return;
  }
  ViStatus status = checkDmmOperationMode(_session, expected);
  take(status);
  if (status >= 0) _checkedMode = expected;
}

void tExportFrame::checkMessage(int32_t id) noexcept {
  if (!running()) return;
  for (const tExportFrame* frame = this; frame != nullptr; frame = frame->_enclosing) {
    for (uint8_t i = 0; i < frame->_checkedMessageCount; ++i) {
      if (frame->_checkedMessages[i] == id) return;
    }
  }
  // The key lives in the outermost frame, so lookups by nested frames share what it has read.
  tExportFrame* outermost = this;
  while (outermost->_enclosing != nullptr) outermost = outermost->_enclosing;
  ViStatus status = checkLocalizedMessage(_session, id, outermost->_messageKey);
  if (status < 0) {
    failWithoutMessage(id, status);
    return;
  }
  // Only two ids are remembered; a third is still checked, but looked up again each time.
  if (status >= 0 && _checkedMessageCount < std::size(_checkedMessages)) _checkedMessages[_checkedMessageCount++] = id;
}

void tExportFrame::failWithoutMessage(int32_t id, ViStatus status) noexcept {
  if (!running() || status >= 0) return;
  _status = status;
  recordWithoutMessage(id);
}

void tExportFrame::recordWithoutMessage(int32_t id) noexcept {
  qxhtl::String text;
  describeMissingMessage(id, _status, text);
  setIviErrorFromStatus(_session, _status, text.empty() ? nullptr : text.c_str());
  _recorded = true;
}

bool tExportFrame::keepsSettings() const noexcept {
  for (const tExportFrame* frame = this; frame != nullptr; frame = frame->_enclosing) {
    if (frame->_settings.taken()) return true;
  }
  return false;
}

void tExportFrame::acceptSettings() noexcept {
  // The level may belong to an outer frame, so releasing only this frame's would let a later
  // failure there undo the writes.
  for (tExportFrame* frame = this; frame != nullptr; frame = frame->_enclosing) frame->_settings.release();
}

bool tExportFrame::interchangeChecked() const noexcept {
  for (const tExportFrame* frame = this; frame != nullptr; frame = frame->_enclosing) {
    if (frame->_interchangeChecked) return true;
  }
  return false;
}

ViStatus tExportFrame::finish() noexcept {
  // A lookup of a message text that failed inside the call (a family
  // driver's, a name text's) without being recorded: the catalogue lacks the
  // text, and the user learns where it was looked for.
  if (_status == nQXMSAI100::kStatusStringNotFound && !_recorded) recordWithoutMessage(kMessageNotKnown);
  if (_status != 0 && !_recorded) setIviErrorFromStatus(_session, _status);
  // This comes after the recording, so that the sentence is added to the elaboration just
  // recorded, and before the release, which gives up the level putBack needs. A positive status
  // set through keep is recorded but undoes nothing.
  if (_status < 0 && _settings.taken() && _settings.putBack() < 0) endElaborationWith(_session, _status, kNotPutBack);
  _settings.release();
  if (_status < 0 && _locked) nameShortage(_session);
  if (_locked) Ivi_UnlockSession(_session, nullptr);
  _locked = false;
  // Keeps the destructor from releasing and unlocking again, and later frames from joining this
  // one.
  _finished = true;
  return _status;
}

}  // namespace qxdmmPAL
