/*
 * Runs calibration operations on a device by opening a short driver session, calling into the
 * driver and packing the results into a reply block. bindSettings has to come first, since it
 * supplies the device name the sessions open. control looks the operation up in a table and passes
 * it to the self-test, the self-calibration, the message read or the general query path. The
 * self-test leaves its text in _selfTestMessage, which a later message read delivers without a
 * session. Queries and the self-test write their reply under a separate status and merge it last,
 * which keeps an operation's own error apart from reply errors.
 */
#include "tCalibrationSupervisor.h"

#include <cstring>

#include "calibrationProtocol.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxdmmPAL.h"
#include "qxivi/engine.h"
#include "qxorb/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

QX_DEFINE_CLASS(nQXDMM220::tCalibrationSupervisor, nQXDMM220::kCalibrationSupervisorClassName,
                nQXMRL100::iPrimitiveSupervisor)

namespace nQXDMM220 {

namespace {

constexpr char kFile[] = "tCalibrationSupervisor";

constexpr qxrt::tUnitStatus setCode{kFile};

// The typed fields of the framework's blocks over any block it hands over.
class tBlockView final : public nQXMRL100::tDelegatingControlParameterBlock {
 public:
  // Only a reference is kept, so the block must outlive the view; the views made here are locals
  // within one operation.
  explicit tBlockView(nQXMRL100::iControlParameterBlock& block) noexcept : _block(block) {}

  const uint8_t* getData() const noexcept override { return _block.getData(); }
  uint32_t getSize() const noexcept override { return _block.getSize(); }
  uint32_t getCapacity() const noexcept override { return _block.getCapacity(); }
  void writeBytes(const void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) override {
    _block.writeBytes(bytes, length, status);
  }
  void readBytes(void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) override {
    _block.readBytes(bytes, length, status);
  }
  void rewind() noexcept override { _block.rewind(); }

 private:
  nQXMRL100::iControlParameterBlock& _block;
};

// What a query's export gives back, in the order its reply fields take it.
struct tQueryValues {
  // callExport fills these from index 0 and query hands them out in the same order. The date and
  // time export, for instance, fills ints[0] to ints[4], which then go to the first five I32 reply
  // fields in turn.
  int32_t ints[kMaxCalibrationReplyFields] = {};
  double real = 0.0;
  char text[kUserDefinedInfoBufferSize] = {};
};

// The area matters only to the two exports that take a calibration type. An export without a case
// here gives success and leaves the values at zero.
ViStatus callExport(tCalibrationExport which, ViSession vi, int32_t area, tQueryValues& v) {
  switch (which) {
    case tCalibrationExport::getCalDateAndTime:
      return qxdmmPAL_GetCalDateAndTime(vi, calibrationTypeOfArea(area), &v.ints[0], &v.ints[1], &v.ints[2],
                                        &v.ints[3], &v.ints[4]);
    case tCalibrationExport::getCalUserDefinedInfo:
      return qxdmmPAL_GetCalUserDefinedInfo(vi, kUserDefinedInfoBufferSize, v.text);
    case tCalibrationExport::getCalUserDefinedInfoMaxSize:
      return qxdmmPAL_GetCalUserDefinedInfoMaxSize(vi, &v.ints[0]);
    case tCalibrationExport::getLastCalTemp:
      return qxdmmPAL_GetLastCalTemp(vi, calibrationTypeOfArea(area), &v.real);
    case tCalibrationExport::getDevTemp:
      return qxdmmPAL_GetDevTemp(vi, nullptr, &v.real);
    default:
      return VI_SUCCESS;
  }
}

// A narrow text of at most `length` characters as one text field.
void writeText(tBlockView& block, const char* text, size_t length, nQXMDBG100::tStatus2& status) {
  nQXORB100::tString field;
  // When the copy fails no field is written to the block, and only the status tells the caller.
  if (!field.assign(text, length)) {
    setCode(status, qxdmmPAL::kStatus2MemoryFull, 75);
    return;
  }
  block.writeText(field.data(), status);
}

}  // namespace

// One plug-in session on the device name, closed when it goes (its result
// is not looked at). The open's result is stored by the first-error rule.
class tCalibrationSupervisor::tSession {
 public:
  tSession(const nQXORB100::tString& name, tCalibrationSession kind, nQXMDBG100::tStatus2& status) {
    // An error on entry leaves _vi at 0, so the driver is not called and close has nothing to do.
    if (status.isFatal()) return;
    // The name must fit the open's buffer whole: a cut name, or one cut by a
    // terminator inside it, could name another device.
    if (name.size() >= kCalibrationDeviceNameSize || std::memchr(name.data(), '\0', name.size()) != nullptr) {
      _refused = true;
      setCode(status, qxdmmPAL::kInternalDriverError, 93);
      return;
    }
    // The zeroed buffer supplies the terminator: a name of 99 characters fills bytes 0 to 98 and
    // leaves byte 99 zero.
    char buffer[kCalibrationDeviceNameSize] = {};
    std::memcpy(buffer, name.data(), name.size());
    const ViBoolean reset = kind == tCalibrationSession::reset ? VI_TRUE : VI_FALSE;
    ViSession vi = 0;
    setCode(status, qxdmmPAL_init(buffer, VI_FALSE, reset, &vi), 100);
    // Stored whatever the open returned, so a nonzero session is closed later even if the open
    // reported an error.
    _vi = vi;
  }
  ~tSession() { close(); }
  tSession(const tSession&) = delete;
  tSession& operator=(const tSession&) = delete;

  // Clearing _vi lets a caller close early: the destructor then finds 0 and does not close the
  // session twice.
  void close() {
    if (_vi != 0) qxdmmPAL_close(_vi);
    _vi = 0;
  }
  ViSession vi() const { return _vi; }
  // The name was refused before any open.
  bool refused() const { return _refused; }

 private:
  ViSession _vi = 0;
  bool _refused = false;
};

tCalibrationSupervisor::~tCalibrationSupervisor() { delete _settings; }

void tCalibrationSupervisor::bindSettings(const nQXMRL100::iPrimitiveSettings* settings,
                                          nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // The cast goes by class ID, and a null result for settings of another class is refused below
  // together with null settings.
  const auto* own = settings != nullptr ? static_cast<const tCalibrationSettings*>(settings->___CPPKRLDynamicCast(
                                              &tCalibrationSettings::___classID))
                                        : nullptr;
  if (own == nullptr) return setCode(status, nQXORB100::kWrongClass, 128);
  int32_t cloned = 0;
  nQXORB100::iCloneable* clone = own->clone(cloned);
  setCode(status, cloned, 131);
  auto* copy = clone != nullptr
                   ? static_cast<tCalibrationSettings*>(clone->___CPPKRLDynamicCast(&tCalibrationSettings::___classID))
                   : nullptr;
  // The earlier settings are still held at this point, so a failed clone leaves the existing
  // binding as it was. Deleting a null clone does nothing.
  if (status.isFatal() || copy == nullptr) {
    delete clone;
    return setCode(status, nQXORB100::kWrongClass, 137);
  }
  delete _settings;
  _settings = copy;
  nQXORB100::tString name = copy->getDeviceName(status);
  if (status.isNotFatal() && !_deviceName.assign(name.data(), name.size())) {
    setCode(status, qxdmmPAL::kStatus2MemoryFull, 143);
  }
}

void tCalibrationSupervisor::updateSettings(const nQXMRL100::iPrimitiveSettings* settings,
                                            nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const auto* own = settings != nullptr ? static_cast<const tCalibrationSettings*>(settings->___CPPKRLDynamicCast(
                                              &tCalibrationSettings::___classID))
                                        : nullptr;
  if (own == nullptr || _settings == nullptr) return setCode(status, nQXORB100::kWrongClass, 153);
  *_settings = *own;
  // The assignment returns no status, so a name that could not be copied is found only by asking
  // the held copy.
  if (_settings->failed()) setCode(status, qxdmmPAL::kStatus2MemoryFull, 155);
}

void tCalibrationSupervisor::prepareReserve(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::reserve(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::commit(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::start(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::stop(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::uncommit(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::prepareUnreserve(nQXMDBG100::tStatus2&) {}
void tCalibrationSupervisor::unreserve(nQXMDBG100::tStatus2&) {}

void tCalibrationSupervisor::control(uint32_t operation, nQXMRL100::iControlParameterBlock* request,
                                     nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tCalibrationOperationRow* row = findCalibrationOperation(operation);
  if (row == nullptr) return;
  switch (row->code) {
    case kCalibrationSupervisorSelfTest:
      return selfTest(reply, status);
    case kCalibrationSupervisorSelfCalibrate:
      return selfCalibrate(status);
    case kCalibrationSupervisorGetSelfTestMessage:
      return selfTestMessage(reply, status);
    // The remaining table rows share one path, in which the row itself gives the session kind, the
    // export and the layout of the reply.
    default:
      return query(*row, request, reply, status);
  }
}

void tCalibrationSupervisor::query(const tCalibrationOperationRow& row, nQXMRL100::iControlParameterBlock* request,
                                   nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status) {
  int32_t area = 0;
  // The area is read before the session opens, so a bad request returns without touching the
  // device or the reply. A row without a request keeps area 0.
  if (row.requestSize != 0) {
    if (request == nullptr) return setCode(status, qxdmmPAL::kInternalDriverError, 188);
    tBlockView view(*request);
    area = view.readI32(status);
    if (status.isFatal()) return;
  }
  tQueryValues values;
  tSession session(_deviceName, row.session, status);
  if (status.isNotFatal()) {
    const ViStatus result = callExport(row.exportCalled, session.vi(), area, values);
    setCode(status, result, 197);
    // A failed export may already have set some outputs; the reset makes the reply zero and empty
    // instead of partly filled. A warning is not negative and keeps the values.
    if (result < 0) values = tQueryValues();
  }
  session.close();

  nQXMDBG100::tStatus2 written;
  if (reply == nullptr) {
    setCode(written, qxdmmPAL::kInternalDriverError, 204);
  } else {
    tBlockView view(*reply);
    // Counts only the I32 fields: a layout of I32, F64, I32 would take ints[0], then real, then
    // ints[1].
    size_t next = 0;
    for (uint32_t i = 0; i < row.replyFieldCount; ++i) {
      switch (row.replyFields[i]) {
        case tCalibrationField::kI32:
          view.writeI32(values.ints[next++], written);
          break;
        case tCalibrationField::kF64:
          view.writeF64(values.real, written);
          break;
        case tCalibrationField::kText:
          writeText(view, values.text, strnlen(values.text, sizeof values.text), written);
          break;
      }
    }
  }
  status.merge(written);
}

// The session kind asks the open to reset the device before the calibration. A failed open skips
// the calibration, and the session's destructor closes it on return.
void tCalibrationSupervisor::selfCalibrate(nQXMDBG100::tStatus2& status) {
  tSession session(_deviceName, tCalibrationSession::reset, status);
  if (status.isNotFatal()) setCode(status, qxdmmPAL_SelfCal(session.vi()), 227);
}

// Stops at the first character that cannot be added and keeps the flag set, so later appends add
// nothing until the next self-test clears it. Adding "abc" makes the message four characters
// longer, the carriage return included.
void tCalibrationSupervisor::appendToMessage(const char* text, size_t length) {
  for (size_t i = 0; i < length && !_messageFailed; ++i) _messageFailed = !_selfTestMessage.push_back(text[i]);
  if (!_messageFailed) _messageFailed = !_selfTestMessage.push_back('\r');
}

// The description of the session's error (session 0: the thread's), which
// qxdmmPAL_GetError sizes first; a needed size of 0 or less appends nothing.
void tCalibrationSupervisor::appendErrorDescription(ViSession vi, nQXMDBG100::tStatus2& written) {
  ViStatus described = 0;
  const ViStatus needed = qxdmmPAL_GetError(vi, &described, 0, nullptr);
  if (needed <= 0) return;
  tMemScratch<char> description(static_cast<size_t>(needed));
  if (description.data == nullptr) return setCode(written, qxdmmPAL::kStatus2MemoryFull, 242);
  // Keeps the text empty if the second call writes nothing into the buffer.
  description.data[0] = '\0';
  qxdmmPAL_GetError(vi, &described, needed, description.data);
  appendToMessage(description.data, strnlen(description.data, static_cast<size_t>(needed)));
}

void tCalibrationSupervisor::selfTest(nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status) {
  // The message and its flag outlive the operation so that selfTestMessage can read them; a new
  // run must first drop what the last one left.
  _selfTestMessage = nQXORB100::tString();
  _messageFailed = false;
  tSession session(_deviceName, tCalibrationSession::reset, status);
  ViInt16 result = 0;
  char message[kSelfTestMessageSize] = {};
  if (status.isNotFatal()) setCode(status, qxdmmPAL_self_test(session.vi(), &result, message), 254);

  int32_t first = result;
  nQXMDBG100::tStatus2 written;
  // A failed self-test carries its own text in the message buffer. An error with a secondary code
  // adds no text but may supply the first reply field, and other errors are described through the
  // driver's error lookup.
  if (status.code == kSelfTestFailed || status.code == kSelfTestFailedInternal) {
    appendToMessage(message, strnlen(message, sizeof message));
  } else if (status.code == kDriverErrorWithSecondary) {
    ViStatus primary = 0;
    ViStatus secondary = 0;
    char elaboration[kErrorElaborationSize] = {};
    Ivi_GetErrorInfo(session.vi(), &primary, &secondary, elaboration);
    // The test's own result wins when it is nonzero: result 0 with secondary 7 replies 7, while
    // result 3 with secondary 7 replies 3.
    first = result != 0 ? result : secondary;
  } else if (status.isFatal() && !session.refused()) {
    // A refused name recorded no error information to describe.
    appendErrorDescription(session.vi(), written);
  }
  if (reply == nullptr) {
    setCode(written, qxdmmPAL::kInternalDriverError, 271);
  } else {
    tBlockView view(*reply);
    view.writeI32(first, written);
    // The length counts the carriage returns, so a caller can size the block for the message read
    // from it.
    view.writeI32(static_cast<int32_t>(_selfTestMessage.size()), written);
  }
  if (_messageFailed) setCode(written, qxdmmPAL::kStatus2MemoryFull, 277);
  // The close has to wait until here, because the error lookups above use session.vi(), which
  // close sets to 0.
  session.close();
  status.merge(written);
}

void tCalibrationSupervisor::selfTestMessage(nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status) {
  // The size must exceed the overhead, so the unsigned subtraction below cannot wrap and leaves
  // room for at least one character.
  if (reply == nullptr || reply->getSize() <= kCalibrationTextOverhead) {
    return setCode(status, qxdmmPAL::kInternalDriverError, 284);
  }
  const size_t room = reply->getSize() - kCalibrationTextOverhead;
  // A longer message is cut to the room: 20 characters with room for 12 deliver the first 12, and
  // the cut itself sets no code here.
  const size_t length = _selfTestMessage.size() < room ? _selfTestMessage.size() : room;
  tBlockView view(*reply);
  writeText(view, _selfTestMessage.data(), length, status);
  // A message that ran out of memory while it was built is still delivered as far as it got, with
  // the error reported again.
  if (_messageFailed) setCode(status, qxdmmPAL::kStatus2MemoryFull, 290);
}

}  // namespace nQXDMM220
