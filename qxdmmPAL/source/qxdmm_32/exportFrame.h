#pragma once
// The frame every export that works on an open session runs in:
//
//   1. lock the IVI session; a handle that names no session (0, closed, never
//      given out) fails with the lock's status, recorded for the calling
//      thread with the export's name and the handle as elaboration
//      (recordMissingSession);
//   2. let the remote-session manager take control back from a remote
//      client (unless the export skips that check);
//   3. check the pointer arguments in parameter order: a null one gives
//      0xBFFA000F, recorded for the parameter as exportParameters.h names
//      it (its position in the header as secondary error, the export's
//      "Null address for ..." text with its name as elaboration), and the
//      driver is not called. Every pointer an export reads or writes
//      through is checked this way;
//   4. fetch the family driver's table (0xBFFA1190 when the session has
//      none) and call one slot, or make the export's attribute calls; an
//      empty slot gives 0xBFFA0011 without a call;
//   5. map a non-zero status (statusMapping.h) and record it on the
//      session, unless a step above recorded it already; a message text
//      that could not be had (the lookup's -200235, from any step or slot)
//      is recorded with the message catalogue looked in and what to do as
//      elaboration; a failure of a call that ran short of memory or
//      descriptors says so first, with what to do (nameShortage of
//      setupElaboration.h);
//   6. unlock and return the status.
//
// An export that writes settings opens its frame with kWritesSettings: the
// frame opens a level of the engine's undo record before the first write
// (settingsRestorePoint.h) and, when the export fails, has the engine put
// back every change since, its callbacks' included, before it unlocks,
// whichever write was refused and why, so a refused call changes nothing.
// A level that cannot be opened (memory) refuses the call before anything is
// written. The outermost frame that writes settings holds the level; a frame
// nested into it records into it. An export that goes on past its writes (a
// measure's read, once it initiates) accepts them and those of the frames it
// is nested into (acceptSettings): what follows is not undone.
//
// A frame opened while a frame of the same thread holds the same session
// locked (an export that calls another: a read its initiate and fetch) reuses
// it: it neither locks nor checks the remote session again, shares the
// session's context (sessionContext.h: the family table, fetch cache and
// remote manager read once) and the operation mode the enclosing frame
// checked. It keeps its own status and records its own failure, as the
// export would on its own.
//
// Steps take their results under one rule: a result of 0 or below becomes
// the frame's status, a positive one (a warning) is dropped, and once the
// status is non-zero every later step is skipped.
//
//   tExportFrame frame(vi);
//   frame.checkPointer(reading, parameters::qxdmmPAL_Fetch["reading"], "Null address for Reading");
//   frame.call(&qxdmmSublibFuncs::fetchMultiPoint, maximumTime, 1, reading, &points);
//   return frame.finish();

#include <cstdint>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverCommon/sessionContext.h"
#include "exportParameters.h"
#include "qxivi/types.h"
#include "qxmsg/messageLookup.h"
#include "settingsRestorePoint.h"

namespace qxdmmPAL {

// A session handle as an export passed it on, with the export's name: a
// handle converts into it where the export makes the call, so a helper that
// takes it and opens the frame still names the export.
struct tExportSession {
  // Converting on purpose: `exportName` is the name of the function in which
  // the handle was converted.
  tExportSession(ViSession session,  // NOLINT(google-explicit-constructor)
                 const char* exportName = __builtin_FUNCTION()) noexcept
      : handle(session), exportName(exportName) {}
  operator ViSession() const noexcept { return handle; }  // NOLINT(google-explicit-constructor)

  ViSession handle;
  const char* exportName;
};

// Records `status` (the lock's, 0xBFFA1190) for a handle that names no
// session: on the thread, mapped, with "<export>, session <handle>" as
// elaboration. A record already there stays first.
void recordMissingSession(const tExportSession& caller, ViStatus status) noexcept;

// The result of an export that calls the engine without a frame: 0xBFFA1190,
// the engine's answer for a handle that names no session, is recorded as the
// frame records it.
ViStatus withSessionRecorded(const tExportSession& caller, ViStatus result) noexcept;

// The session's table (QXDMM_ATTR_SUBLIB_FUNCS): 0 and the table, or the
// failed read's status or 0xBFFA1190 for a null table, mapped and recorded.
ViStatus getSublibFuncs(ViSession session, const qxdmmSublibFuncs** table) noexcept;

// The manager's revoke when it has a server allocated, else 0; a failed read
// of its attribute gives that read's status.
ViStatus checkRemoteSessionControl(ViSession session) noexcept;

// Ends the elaboration of the session's recorded failure (`failure` when
// none is recorded) with `sentence`, cutting the elaboration before the
// sentence when both do not fit.
void endElaborationWith(ViSession vi, ViStatus failure, const char* sentence) noexcept;

class tExportFrame {
 public:
  enum tRemoteCheck { kWithRemoteCheck, kWithoutRemoteCheck };
  enum tSettings { kLeavesSettings, kWritesSettings };

  explicit tExportFrame(tExportSession session, tRemoteCheck check = kWithRemoteCheck,
                        tSettings settings = kLeavesSettings) noexcept;
  tExportFrame(tExportSession session, tSettings settings) noexcept
      : tExportFrame(session, kWithRemoteCheck, settings) {}
  // Unlocks when finish was not called.
  ~tExportFrame();
  tExportFrame(const tExportFrame&) = delete;
  tExportFrame& operator=(const tExportFrame&) = delete;

  ViSession session() const noexcept { return _session; }
  // The session's own objects, read once for the outermost frame.
  qxdmm::tSessionContext& context() noexcept { return _context; }
  ViStatus status() const noexcept { return _status; }
  // No step has failed yet.
  bool running() const noexcept { return _status == 0; }

  // A step's result under the frame's rule.
  void take(ViStatus result) noexcept;
  // Replaces the status (a result kept as it is, warnings included).
  void keep(ViStatus result) noexcept { _status = result; }
  // The status is already recorded; finish does not record it again.
  void markRecorded() noexcept { _recorded = true; }

  // False, with 0xBFFA000F recorded for `parameter` with `text`, for a null
  // pointer; true otherwise and when a step has failed already.
  bool checkPointer(const void* pointer, tParameter parameter, const char* text) noexcept;
  // Records `code` for `parameter` with `words` (recordParameterRefusal) as
  // the status, without mapping; nothing once a step failed.
  void failAtPosition(ViStatus code, tParameter parameter, const char* words) noexcept;

  // The driver's table, fetched once; null when a step failed.
  const qxdmmSublibFuncs* table() noexcept;

  // The session's operation mode is `expected` (0xBFFA4016 when it is
  // another, the read's status when it cannot be read), under the frame's
  // rule; checked once for a frame and the frames nested into it.
  void checkOperationMode(ViInt32 expected) noexcept;
  // The text of message `id` can be had in the session's language (the
  // lookup's status under the frame's rule when it cannot); checked once for
  // a frame and the frames nested into it, converted by no one.
  void checkMessage(int32_t id) noexcept;
  // The lookup of message `id` failed with `status`: the status, mapped and
  // recorded with the message catalogue looked in as elaboration; nothing
  // once a step failed.
  void failWithoutMessage(int32_t id, ViStatus status) noexcept;

  // One slot call with the session and `arguments`; returns the slot's
  // result (0xBFFA0011 for an empty slot, the frame's status when a step
  // failed before) and takes it under the frame's rule.
  template <class Slot, class... Args>
  ViStatus call(Slot qxdmmSublibFuncs::*slot, Args... arguments) noexcept {
    if (!running()) return _status;
    const qxdmmSublibFuncs* functions = table();
    if (functions == nullptr) return _status;
    auto function = functions->*slot;
    ViStatus result = function != nullptr ? function(_session, arguments...) : kFunctionNotSupported;
    take(result);
    return result;
  }

  // Notes that this frame made the interchange check of a read / whether
  // this frame or one it is nested into did.
  void markInterchangeChecked() noexcept { _interchangeChecked = true; }
  bool interchangeChecked() const noexcept;

  // The writes of this export and of the exports it is nested into stand
  // from here on, whatever follows.
  void acceptSettings() noexcept;

  // Maps and records a non-zero status, puts the settings back after a
  // failure, unlocks, returns the status.
  ViStatus finish() noexcept;

 private:
  // Maps and records the status with the message catalogue looked in for
  // message `id` (kMessageNotKnown: a message the frame cannot name).
  void recordWithoutMessage(int32_t id) noexcept;

  // The frame has the session locked, itself or through the frame it is
  // nested into.
  bool holdsSession() const noexcept { return !_finished && (_locked || _enclosing != nullptr); }

  // Whether this frame or one it is nested into keeps the settings.
  bool keepsSettings() const noexcept;

  // No mode checked yet.
  static constexpr ViInt32 kNoMode = -1;

  ViSession _session;
  qxdmm::tSessionContext _context;
  // The frame this one is nested into (same session, locked), else null.
  tExportFrame* _enclosing = nullptr;
  // The frame of this thread that was innermost before this one.
  tExportFrame* _previous;
  ViInt32 _checkedMode = kNoMode;
  int32_t _checkedMessages[2] = {};
  uint8_t _checkedMessageCount = 0;
  // The session's language and driver prefix, read once for the outermost
  // frame and the frames nested into it.
  tMessageSessionKey _messageKey;
  // The interchange check ran in this frame (a read's), so an initiate nested
  // into it makes none.
  bool _interchangeChecked = false;
  ViStatus _status = 0;
  const qxdmmSublibFuncs* _table = nullptr;
  // The level of the undo record the export's writes go into, while they
  // may be undone.
  tSettingsRestorePoint _settings;
  bool _locked = false;
  bool _recorded = false;
  bool _finished = false;
};

}  // namespace qxdmmPAL
