// Configuration: triggers, multi-point acquisition, measurement settings,
// temperature, cable compensation and the older entry points. Nearly every
// export sets a few attributes in the export frame; the family driver's
// attribute callbacks validate, coerce and apply them. The table below gives
// each simple export's writes in order; every value is checked as its write
// checks it before the first write, so a refused value leaves them all.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "attributeRefusal.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "exportFrame.h"
#include "measurementSupport.h"
#include "qxdmmPAL.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "qxstd/String.h"
#include "statusMapping.h"

namespace qxdmmPAL {
namespace {

// A sample interval the exports write themselves.
constexpr ViReal64 kNoSampleInterval = 0.0;

// The legacy start-trigger attributes, which no family driver creates.
constexpr ViAttr kLegacyStartTriggerEnable = 1150012;
// These two are written by qxdmmPAL_ConfigureStartTrigger after the enable attribute, the first
// one before the second, from its two arguments of the same names.
constexpr ViAttr kLegacyStartTriggerFirst = 1150008;
constexpr ViAttr kLegacyStartTriggerSecond = 1150009;

// The variant is used in three places of tConfigurator: the constructor loads name texts for all
// but the plain one, take() chooses between mapping and naming a failure, and finish() rewords a
// missing attribute for the last two.
enum class tVariant : uint8_t {
  kPlain,                  // a failed write mapped; an argument its check refuses named as below
  kNamed,                  // a failed write recorded with its position and name text, unmapped
  kUnsupportedToFunction,  // named; a missing attribute reported as an unsupported function
  kCableCompensation,      // named; a missing attribute reported as the model's lack of cable compensation
};

// Where a write's value comes from: an argument of the attribute's type, or
// a constant.
enum class tSource : uint8_t { kInt32Argument, kReal64Argument, kStringArgument, kInt32, kReal64 };

// One attribute write: the value is the export's argument for `parameter`
// or a constant. `parameter` and `message` (its words) name the parameter in
// the error information of a refusal.
struct tWrite {
  ViAttr attribute;
  // Decides which of the following fields counts: one of the two constants, or neither when the
  // value comes from the export's arguments.
  tSource source;
  ViInt32 int32Constant;
  ViReal64 real64Constant;
  // Positions count the session as 1, so an export's first own argument has position 2 and index
  // 0. A plain constant has position 0; its index wraps to a huge number, which the bounds tests
  // against the argument count turn away.
  tParameter parameter;
  // Zero means that there is no name text; lookUp skips it.
  int32_t message;

  // The argument's place in an export's arguments, which the session
  // precedes.
  constexpr size_t argument() const { return static_cast<size_t>(parameter.position - 2); }
};

// The three argument helpers leave both constants at zero, as apply does not read them for these
// sources. The helper has to fit the type of the export's argument, because it selects the member
// of tArgument that is read.
constexpr tWrite intArgument(ViAttr attribute, tParameter parameter, int32_t message) {
  return {attribute, tSource::kInt32Argument, 0, 0.0, parameter, message};
}
constexpr tWrite realArgument(ViAttr attribute, tParameter parameter, int32_t message) {
  return {attribute, tSource::kReal64Argument, 0, 0.0, parameter, message};
}
constexpr tWrite textArgument(ViAttr attribute, tParameter parameter, int32_t message) {
  return {attribute, tSource::kStringArgument, 0, 0.0, parameter, message};
}
// The type of the value chooses the overload and with it the engine call. kNoSampleInterval is a
// ViReal64 for this reason: a plain integer zero would choose this overload and address the
// interval as an integer attribute.
constexpr tWrite constant(ViAttr attribute, ViInt32 value) { return {attribute, tSource::kInt32, value, 0.0, {}, 0}; }
constexpr tWrite constant(ViAttr attribute, ViReal64 value) { return {attribute, tSource::kReal64, 0, value, {}, 0}; }

// configure() spells out three messages by index, so a larger limit needs a change there as well.
constexpr size_t kMostWrites = 3;

// A row is run by configure() or, for the cable values, by cableCompValues(). Only the first
// writeCount entries are used, so the count has to be raised together with a write added to the
// list; a write beyond it would be left out without an error.
struct tConfigureRow {
  tVariant variant;
  tExportFrame::tRemoteCheck remoteCheck;
  size_t writeCount;
  tWrite writes[kMostWrites];
};

// Short names that keep the rows of the table readable.
constexpr auto kRemote = tExportFrame::kWithRemoteCheck;
constexpr auto kNoRemote = tExportFrame::kWithoutRemoteCheck;
constexpr auto kPlain = tVariant::kPlain;
constexpr auto kNamed = tVariant::kNamed;
constexpr auto kToFunction = tVariant::kUnsupportedToFunction;
constexpr auto kCableComp = tVariant::kCableCompensation;
namespace P = parameters;

// clang-format off
constexpr tConfigureRow kDisableSampleTrigger{kPlain, kRemote, 2, {
    constant(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, kTriggerTypeImmediate),
    constant(QXDMM_ATTR_SAMPLE_INTERVAL, kNoSampleInterval)}};
// Differs from the row above only in the trigger type. Both set the interval to zero, so an
// interval left by an earlier configuration does not stay in force.
constexpr tConfigureRow kSoftwareSampleTrigger{kPlain, kRemote, 2, {
    constant(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, kTriggerTypeSoftware),
    constant(QXDMM_ATTR_SAMPLE_INTERVAL, kNoSampleInterval)}};
// The writes run in this order, but the check of the source text comes first, ahead of the check
// of the constant type, because checkAll takes text arguments before all others.
constexpr tConfigureRow kDigitalEdgeSampleTrigger{kPlain, kRemote, 3, {
    constant(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, kTriggerTypeTerminal),
    textArgument(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, P::qxdmmPAL_ConfigureDigitalEdgeSampleTrigger["source"], kMessageSampleTrigger),
    constant(QXDMM_ATTR_SAMPLE_INTERVAL, kNoSampleInterval)}};
// The type is a constant here, yet it carries the position and a name text of its own, so a
// refusal is reported at the interval argument. That is why this entry is written out and does not
// use constant(), which leaves the position at 0.
constexpr tConfigureRow kIntervalSampleTrigger{kNamed, kRemote, 2, {
    {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, tSource::kInt32, kTriggerTypeInterval, 0.0, P::qxdmmPAL_ConfigureIntervalSampleTrigger["interval"], kMessageSampleTriggerType},
    realArgument(QXDMM_ATTR_SAMPLE_INTERVAL, P::qxdmmPAL_ConfigureIntervalSampleTrigger["interval"], kMessageSampleInterval)}};
// Only the type is written; a trigger delay set earlier keeps its value.
constexpr tConfigureRow kDisableStartTrigger{kPlain, kRemote, 1, {
    constant(QXDMM_ATTR_TRIGGER_TYPE, kTriggerTypeImmediate)}};
constexpr tConfigureRow kSoftwareStartTrigger{kPlain, kRemote, 2, {
    constant(QXDMM_ATTR_TRIGGER_TYPE, kTriggerTypeSoftware),
    realArgument(QXDMM_ATTR_TRIGGER_DELAY, P::qxdmmPAL_ConfigureSoftwareStartTrigger["delay"], kMessageTriggerDelay)}};
// With source at position 2 and delay at position 3, the two arguments are found at indexes 0 and
// 1 of the list the export passes.
constexpr tConfigureRow kDigitalEdgeStartTrigger{kPlain, kRemote, 3, {
    constant(QXDMM_ATTR_TRIGGER_TYPE, kTriggerTypeTerminal),
    textArgument(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, P::qxdmmPAL_ConfigureDigitalEdgeStartTrigger["source"], kMessageTriggerSource),
    realArgument(QXDMM_ATTR_TRIGGER_DELAY, P::qxdmmPAL_ConfigureDigitalEdgeStartTrigger["delay"], kMessageTriggerDelay)}};
// Unlike the start-trigger rows above, this one writes the integer source attribute and not a
// trigger type with a terminal name.
constexpr tConfigureRow kTrigger{kNamed, kRemote, 2, {
    intArgument(QXDMM_ATTR_TRIGGER_SOURCE, P::qxdmmPAL_ConfigureTrigger["triggerSource"], kMessageTriggerSource),
    realArgument(QXDMM_ATTR_TRIGGER_DELAY, P::qxdmmPAL_ConfigureTrigger["triggerDelay"], kMessageTriggerDelay)}};
constexpr tConfigureRow kTriggerSlope{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_TRIGGER_SLOPE, P::qxdmmPAL_ConfigureTriggerSlope["slope"], kMessageTriggerSlope)}};
constexpr tConfigureRow kSampleTriggerSlope{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, P::qxdmmPAL_ConfigureSampleTriggerSlope["slope"], kMessageSampleTriggerSlope)}};
constexpr tConfigureRow kMeasCompleteSlope{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_MEAS_DEST_SLOPE, P::qxdmmPAL_ConfigureMeasCompleteSlope["slope"], kMessageMeasCompleteSlope)}};
constexpr tConfigureRow kMeasCompleteDest{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_MEAS_COMPLETE_DEST, P::qxdmmPAL_ConfigureMeasCompleteDest["destination"], kMessageMeasCompleteDestination)}};
constexpr tConfigureRow kMultiPointAcquisition{kNamed, kRemote, 2, {
    intArgument(QXDMM_ATTR_TRIGGER_COUNT, P::qxdmmPAL_ConfigureMultiPointAcquisition["triggerCount"], kMessageTriggerCount),
    intArgument(QXDMM_ATTR_SAMPLE_COUNT, P::qxdmmPAL_ConfigureMultiPointAcquisition["sampleCount"], kMessageSampleCount)}};
constexpr tConfigureRow kAutoZeroMode{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_AUTO_ZERO, P::qxdmmPAL_ConfigureAutoZeroMode["mode"], kMessageAutoZeroMode)}};
constexpr tConfigureRow kPowerLineFrequency{kNamed, kRemote, 1, {
    realArgument(QXDMM_ATTR_POWERLINE_FREQ, P::qxdmmPAL_ConfigurePowerLineFrequency["frequency"], kMessagePowerLineFrequency)}};
constexpr tConfigureRow kSampleDelayMode{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_SAMPLE_DELAY_MODE, P::qxdmmPAL_ConfigureSampleDelayMode["mode"], kMessageSampleDelayMode)}};
// Where the model lacks this attribute, finish() turns the failure into an unsupported function,
// since the whole export then has nothing to do. The offset compensation, coupling and frequency
// voltage range rows work the same way.
constexpr tConfigureRow kADCCalibration{kToFunction, kRemote, 1, {
    intArgument(QXDMM_ATTR_ADC_CALIBRATION, P::qxdmmPAL_ConfigureADCCalibration["mode"], kMessageADCCalibration)}};
constexpr tConfigureRow kOffsetCompOhms{kToFunction, kRemote, 1, {
    intArgument(QXDMM_ATTR_OFFSET_COMP_OHMS, P::qxdmmPAL_ConfigureOffsetCompOhms["mode"], kMessageOffsetCompOhms)}};
constexpr tConfigureRow kCurrentSource{kNamed, kRemote, 1, {
    realArgument(QXDMM_ATTR_CURRENT_SOURCE, P::qxdmmPAL_ConfigureCurrentSource["current"], kMessageCurrentSource)}};
constexpr tConfigureRow kWaveformCoupling{kToFunction, kRemote, 1, {
    intArgument(QXDMM_ATTR_WAVEFORM_COUPLING, P::qxdmmPAL_ConfigureWaveformCoupling["coupling"], kMessageWaveformCoupling)}};
constexpr tConfigureRow kFrequencyVoltageRange{kToFunction, kRemote, 1, {
    realArgument(QXDMM_ATTR_FREQ_VOLTAGE_RANGE, P::qxdmmPAL_ConfigureFrequencyVoltageRange["range"], kMessageFrequencyVoltageRange)}};
constexpr tConfigureRow kTransducerType{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, P::qxdmmPAL_ConfigureTransducerType["type"], kMessageTransducerType)}};
constexpr tConfigureRow kThermocouple{kNamed, kRemote, 2, {
    intArgument(QXDMM_ATTR_TEMP_TC_TYPE, P::qxdmmPAL_ConfigureThermocouple["type"], kMessageThermocoupleType),
    intArgument(QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE, P::qxdmmPAL_ConfigureThermocouple["referenceJunctionType"], kMessageReferenceJunctionType)}};
constexpr tConfigureRow kFixedRefJunction{kNamed, kRemote, 1, {
    realArgument(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, P::qxdmmPAL_ConfigureFixedRefJunction["temperature"], kMessageFixedReferenceJunction)}};
constexpr tConfigureRow kRTDType{kNamed, kRemote, 2, {
    intArgument(QXDMM_ATTR_TEMP_RTD_TYPE, P::qxdmmPAL_ConfigureRTDType["type"], kMessageRTDType),
    realArgument(QXDMM_ATTR_TEMP_RTD_RES, P::qxdmmPAL_ConfigureRTDType["resistance"], kMessageRTDResistance)}};
// The three coefficients share one message, which is loaded once; the recorded position tells
// which of them was refused.
constexpr tConfigureRow kRTDCustom{kNamed, kRemote, 3, {
    realArgument(QXDMM_ATTR_TEMP_RTD_A, P::qxdmmPAL_ConfigureRTDCustom["a"], kMessageRTDCoefficients),
    realArgument(QXDMM_ATTR_TEMP_RTD_B, P::qxdmmPAL_ConfigureRTDCustom["b"], kMessageRTDCoefficients),
    realArgument(QXDMM_ATTR_TEMP_RTD_C, P::qxdmmPAL_ConfigureRTDCustom["c"], kMessageRTDCoefficients)}};
constexpr tConfigureRow kThermistorType{kNamed, kRemote, 1, {
    intArgument(QXDMM_ATTR_TEMP_THERMISTOR_TYPE, P::qxdmmPAL_ConfigureThermistorType["type"], kMessageThermistorType)}};
constexpr tConfigureRow kThermistorCustom{kNamed, kRemote, 3, {
    realArgument(QXDMM_ATTR_TEMP_THERMISTOR_A, P::qxdmmPAL_ConfigureThermistorCustom["a"], kMessageThermistorCoefficients),
    realArgument(QXDMM_ATTR_TEMP_THERMISTOR_B, P::qxdmmPAL_ConfigureThermistorCustom["b"], kMessageThermistorCoefficients),
    realArgument(QXDMM_ATTR_TEMP_THERMISTOR_C, P::qxdmmPAL_ConfigureThermistorCustom["c"], kMessageThermistorCoefficients)}};
// The cable-compensation rows are opened without the remote check, as is the measurement in
// cableCompMeasurement.
constexpr tConfigureRow kCableCompType{kCableComp, kNoRemote, 1, {
    intArgument(QXDMM_ATTR_CABLE_COMP_TYPE, P::qxdmmPAL_ConfigureCableCompType["type"], kMessageCableCompType)}};
// Run through cableCompValues(), which relies on there being exactly two real arguments here. The
// same holds for the open-cable row below.
constexpr tConfigureRow kShortCableCompValues{kCableComp, kNoRemote, 2, {
    realArgument(QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, P::qxdmmPAL_ConfigureShortCableCompValues["resistance"], kMessageShortCableCompResistance),
    realArgument(QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, P::qxdmmPAL_ConfigureShortCableCompValues["reactance"], kMessageShortCableCompReactance)}};
constexpr tConfigureRow kOpenCableCompValues{kCableComp, kNoRemote, 2, {
    realArgument(QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, P::qxdmmPAL_ConfigureOpenCableCompValues["conductance"], kMessageOpenCableCompConductance),
    realArgument(QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, P::qxdmmPAL_ConfigureOpenCableCompValues["susceptance"], kMessageOpenCableCompSusceptance)}};
// Writes the same two attributes as kMeasCompleteDest and kMeasCompleteSlope in one call. Being
// plain, it maps a failed write, but a value refused by its check is still named.
constexpr tConfigureRow kMeasurementComplete{kPlain, kRemote, 2, {
    intArgument(QXDMM_ATTR_MEAS_COMPLETE_DEST, P::qxdmmPAL_ConfigureMeasurementComplete["destination"], kMessageMeasCompleteDestination),
    intArgument(QXDMM_ATTR_MEAS_DEST_SLOPE, P::qxdmmPAL_ConfigureMeasurementComplete["slope"], kMessageMeasCompleteSlope)}};
// clang-format on

// An export's argument as the write's attribute type takes it.
struct tArgument {
  // The constructors are implicit so that an export can pass a mixed list such as {source, delay}.
  // Each sets one member and leaves the others at zero or null, so a table row that reads the
  // wrong member would see that default and not the caller's value.
  tArgument(ViInt32 value) : int32(value) {}         // NOLINT(google-explicit-constructor)
  tArgument(ViReal64 value) : real64(value) {}       // NOLINT(google-explicit-constructor)
  tArgument(ViConstString value) : string(value) {}  // NOLINT(google-explicit-constructor)
  ViInt32 int32 = 0;
  ViReal64 real64 = 0.0;
  // The caller's own pointer, not a copy; it is used only while the export runs.
  ViConstString string = nullptr;
};

// The set and the check functions have the same signatures per type, which lets apply() run a
// write or its check through the same switch.
ViStatus setInt32(ViSession vi, ViAttr attribute, ViInt32 value) {
  return Ivi_SetAttributeViInt32(vi, nullptr, attribute, kOptionNone, value);
}
ViStatus setReal64(ViSession vi, ViAttr attribute, ViReal64 value) {
  return Ivi_SetAttributeViReal64(vi, nullptr, attribute, kOptionNone, value);
}
ViStatus setString(ViSession vi, ViAttr attribute, ViConstString value) {
  return Ivi_SetAttributeViString(vi, nullptr, attribute, kOptionNone, value);
}

// The same writes' checks, which store nothing.
ViStatus checkInt32(ViSession vi, ViAttr attribute, ViInt32 value) {
  return Ivi_CheckAttributeViInt32(vi, nullptr, attribute, kOptionNone, value);
}
ViStatus checkReal64(ViSession vi, ViAttr attribute, ViReal64 value) {
  return Ivi_CheckAttributeViReal64(vi, nullptr, attribute, kOptionNone, value);
}
ViStatus checkString(ViSession vi, ViAttr attribute, ViConstString value) {
  return Ivi_CheckAttributeViString(vi, nullptr, attribute, kOptionNone, value);
}

// A configure export in the frame: the name texts first (named variants),
// then the writes; a failure ends it.
class tConfigurator {
 public:
  tConfigurator(tExportSession vi, tVariant variant, tExportFrame::tRemoteCheck check,
                std::initializer_list<int32_t> messages) noexcept
      : _frame(vi, check, tExportFrame::kWritesSettings), _variant(variant) {
    // A plain export needs no name texts unless a check refuses an argument, and takeCheck loads
    // the one text then.
    if (_variant == tVariant::kPlain) return;
    // Loading early means that a text missing from the catalogue ends the export before a setting
    // is written.
    for (int32_t id : messages) lookUp(id);
  }

  ViSession session() const noexcept { return _frame.session(); }
  bool running() const noexcept { return _frame.running(); }
  tExportFrame& frame() noexcept { return _frame; }

  // A write's result: a failure ends the export (false).
  bool take(ViStatus status, tParameter parameter, int32_t message) noexcept {
    // Only negative statuses are failures. A positive one, a warning, lets the export go on and is
    // not handed to the frame.
    if (status >= 0) return true;
    if (_variant == tVariant::kPlain) {
      // The frame maps the status here; the other branch records it as it is.
      _frame.take(status);
    } else {
      fail(status, parameter, message);
    }
    return false;
  }

  // Records `status` for `parameter` with the name text of `message`,
  // unmapped.
  void fail(ViStatus status, tParameter parameter, int32_t message) noexcept {
    // The text must have been loaded by lookUp before, since text() gives null for an id it does
    // not hold. The constructor or takeCheck sees to that.
    _frame.failAtPosition(status, parameter, text(message));
  }

  bool write(const tWrite& write, std::initializer_list<tArgument> arguments) noexcept {
    // With this test the calls can be chained: after a failure the later writes do nothing and
    // return false.
    if (!running()) return false;
    return take(apply(write, arguments, setInt32, setReal64, setString), write.parameter, write.message);
  }

  // The writes' values as the writes would check them, before the first is
  // written: a refused value leaves the export's other values unwritten too.
  // The text arguments come first.
  bool checkAll(std::span<const tWrite> writes, std::initializer_list<tArgument> arguments) noexcept {
    // First pass, text arguments only; checkText answers true for every other write as long as the
    // export runs.
    for (const tWrite& w : writes) {
      if (!checkText(w, arguments)) return false;
    }
    // Second pass, for the numbers and constants. Text arguments are skipped because the first
    // pass has dealt with them. The checks go through apply() with the check functions, so they
    // see the same value as the write that follows.
    for (const tWrite& w : writes) {
      if (isText(w, arguments)) continue;
      if (!running() || !takeCheck(w, apply(w, arguments, checkInt32, checkReal64, checkString))) return false;
    }
    // Also covers a frame that had failed before the call, so the caller can write on true without
    // asking again.
    return running();
  }

  // Has to be the last call on the configurator: it rewords a missing attribute where the variant
  // asks for it and then closes the frame with the status to return.
  ViStatus finish() noexcept {
    if (_variant == tVariant::kUnsupportedToFunction && _frame.status() == kAttributeNotSupported) {
      // The failure was recorded with a parameter's name when it happened. That record is cleared
      // first, then the new code is recorded, kept as the export's status and marked, so that the
      // frame does not record it over again.
      Ivi_ClearErrorInfo(session());
      Ivi_SetErrorInfo(session(), VI_FALSE, kFunctionNotSupported, 0, "");
      _frame.keep(kFunctionNotSupported);
      _frame.markRecorded();
    }
    // The model lacks the setting, whatever the argument: no parameter is
    // blamed.
    if (_variant == tVariant::kCableCompensation && _frame.status() == kAttributeNotSupported) {
      // The status itself stays kAttributeNotSupported, so only the recorded words are replaced
      // and no new code is kept.
      Ivi_ClearErrorInfo(session());
      Ivi_SetErrorInfo(session(), VI_FALSE, kAttributeNotSupported, 0,
                       "Cable compensation is not supported by this device.");
      _frame.markRecorded();
    }
    return _frame.finish();
  }

 private:
  // Enough for qxdmmPAL_ConfigureMultiPoint, which names four parameters. A fifth text would not
  // be loaded, and text() would give null for it.
  static constexpr size_t kMostTexts = 4;
  struct tText {
    int32_t id = 0;
    qxstd::string text;
  };
  // The name text of message `id` in the session's language, once.
  void lookUp(int32_t id) noexcept {
    // A repeated id is skipped, so the three equal messages of kRTDCustom take one entry. Once the
    // export has failed nothing more is loaded, which keeps the first error.
    if (!_frame.running() || id == 0 || text(id) != nullptr || _textCount == kMostTexts) return;
    // The entry is claimed before the lookup so that the text is filled in place.
    tText& entry = _texts[_textCount++];
    entry.id = id;
    // A failed lookup ends the export; the frame records it with the
    // catalogue that lacks the text.
    _frame.take(getLocalizedMessage(_frame.session(), id, entry.text));
  }
  const char* text(int32_t id) const noexcept {
    // Only the first _textCount entries are filled. The returned pointer belongs to the entry and
    // is good for as long as the configurator lives.
    for (size_t i = 0; i < _textCount; ++i) {
      if (_texts[i].id == id) return _texts[i].text.c_str();
    }
    return nullptr;
  }

  // A write of a text argument the export was given.
  static bool isText(const tWrite& write, std::initializer_list<tArgument> arguments) noexcept {
    // The bounds test must come with the source test: callers index the argument list right after
    // a true answer.
    return write.source == tSource::kStringArgument && write.argument() < arguments.size();
  }

  // A text argument the attribute refuses (its check, as a write runs it)
  // ends the export before anything is written.
  bool checkText(const tWrite& write, std::initializer_list<tArgument> arguments) noexcept {
    // For a write that is no text argument the answer is just whether the export is still running,
    // so the loop in checkAll moves on.
    if (!running() || !isText(write, arguments)) return running();
    return takeCheck(write, checkString(session(), write.attribute, arguments.begin()[write.argument()].string));
  }

  // A check's result: an argument's refusal is recorded at its position with
  // its name text, also in a plain export; a constant's as its write's would be.
  bool takeCheck(const tWrite& write, ViStatus status) noexcept {
    // Position 0 marks a constant without a parameter, such as the trigger type of
    // kSoftwareStartTrigger. Its result goes through take(), which maps it in a plain export. The
    // constant type of kIntervalSampleTrigger has a position and so goes on to the naming below.
    if (status >= 0 || write.parameter.position == 0) return take(status, write.parameter, write.message);
    // In a plain export this is the first time the text is loaded; in the others it is normally
    // there already and the call returns at once.
    lookUp(write.message);
    // The lookup can fail and end the export itself; its error is then kept and not overwritten.
    if (running()) fail(status, write.parameter, write.message);
    return false;
  }

  using tInt32Step = ViStatus (*)(ViSession, ViAttr, ViInt32);
  using tReal64Step = ViStatus (*)(ViSession, ViAttr, ViReal64);
  using tStringStep = ViStatus (*)(ViSession, ViAttr, ViConstString);

  // One write's value through the step of its type.
  ViStatus apply(const tWrite& write, std::initializer_list<tArgument> arguments, tInt32Step int32Step,
                 tReal64Step real64Step, tStringStep stringStep) noexcept {
    // This value remains if the export passed fewer arguments than the row refers to, so a mistake
    // in the table shows up as an error and not as a skipped write.
    ViStatus status = kInternalDriverError;
    // Null for an index past the end of the list. Constants land here too, because of their
    // position 0, but their cases do not look at the pointer.
    const tArgument* value = write.argument() < arguments.size() ? arguments.begin() + write.argument() : nullptr;
    switch (write.source) {
      case tSource::kInt32:
        status = int32Step(session(), write.attribute, write.int32Constant);
        break;
      case tSource::kReal64:
        status = real64Step(session(), write.attribute, write.real64Constant);
        break;
      case tSource::kInt32Argument:
        if (value != nullptr) status = int32Step(session(), write.attribute, value->int32);
        break;
      case tSource::kReal64Argument:
        if (value != nullptr) status = real64Step(session(), write.attribute, value->real64);
        break;
      case tSource::kStringArgument:
        // The engine would take a null text for the empty one.
        if (value != nullptr) {
          // The step is not called for a null text; the failure is then reported like any other
          // refused write.
          status = value->string != nullptr ? stringStep(session(), write.attribute, value->string) : kNullPointer;
        }
        break;
    }
    return status;
  }

  tExportFrame _frame;
  tVariant _variant;
  tText _texts[kMostTexts];
  // Number of filled entries at the front of _texts; lookUp is the one place that raises it.
  size_t _textCount = 0;
};

// A table row's export: every write checked, then written.
ViStatus configure(tExportSession vi, const tConfigureRow& row, std::initializer_list<tArgument> arguments = {}) {
  // Zero-filled, because a row may have fewer than three writes. For kTrigger the third id stays
  // 0, and lookUp passes over it.
  int32_t messages[kMostWrites] = {};
  for (size_t i = 0; i < row.writeCount; ++i) messages[i] = row.writes[i].message;
  tConfigurator configurator(vi, row.variant, row.remoteCheck, {messages[0], messages[1], messages[2]});
  // If a check refuses a value, the writes are skipped and finish() returns the failure that the
  // configurator holds.
  if (configurator.checkAll(std::span<const tWrite>(row.writes, row.writeCount), arguments)) {
    // The body is empty because the write is done in the condition, after the index test. The
    // first write that fails ends the loop.
    for (size_t i = 0; i < row.writeCount && configurator.write(row.writes[i], arguments); ++i) {
    }
  }
  return configurator.finish();
}

// Both cable-compensation values are normal numbers, and both pass their
// checks, before either is written.
ViStatus cableCompValues(tExportSession vi, const tConfigureRow& row, ViReal64 first, ViReal64 second) {
  // Only for rows with two writes, as both messages and both values are taken by fixed index.
  tConfigurator configurator(vi, row.variant, row.remoteCheck, {row.writes[0].message, row.writes[1].message});
  const ViReal64 values[] = {first, second};
  // The loop also ends when the first value is refused, so an unusable pair is reported at its
  // first bad value.
  for (size_t i = 0; i < 2 && configurator.running(); ++i) {
    ViInt32 type = IVI_VAL_TYPE_NORMAL;
    // Sorts the number into normal, not-a-number or infinite. This is asked separately because
    // range comparisons alone do not reliably catch a NaN, which compares false with everything.
    ViStatus status = Ivi_GetViReal64Type(values[i], &type);
    if (!configurator.take(status, row.writes[i].parameter, row.writes[i].message)) break;
    // The classification itself succeeded here, so the refusal needs a status of its own,
    // kNotANormalNumber.
    if (type != IVI_VAL_TYPE_NORMAL)
      configurator.fail(kNotANormalNumber, row.writes[i].parameter, row.writes[i].message);
  }
  // checkAll returns false if the loop above has failed the export, so nothing is written then.
  // The result of the chain is dropped because the frame holds the status.
  configurator.checkAll(std::span<const tWrite>(row.writes, row.writeCount), {first, second}) &&
      configurator.write(row.writes[0], {first, second}) && configurator.write(row.writes[1], {first, second});
  return configurator.finish();
}

bool validTime(ViInt32 maximumTime) {
  // Either the marker for an automatic limit or a number from 0 up to and including
  // kLongestMaximumTime; other negative numbers are refused.
  return maximumTime == kMaximumTimeAutomatic || (maximumTime >= 0 && maximumTime <= kLongestMaximumTime);
}

// The function written before a measure; a failure is recorded for
// `parameter`. A measure reads in the multimeter mode: another mode, and a
// function only the waveform mode measures, are refused before the write,
// as a configure refuses them. The read that follows accepts the function
// once it initiates: a read refused before that leaves it as it was.
bool setMeasureFunction(tExportFrame& frame, tParameter parameter, ViInt32 function) {
  // The mode is checked before the function, so in another mode the caller learns about the mode
  // even if the function is wrong too.
  frame.checkOperationMode(kOperationMultimeter);
  if (!frame.running()) return false;
  const ViSession vi = frame.session();
  // Check, then mode suitability, then write: the attribute is changed only when the first two
  // have passed. Each step runs only on a status that is not negative, so the first failure is the
  // one recorded.
  ViStatus status = checkInt32(vi, QXDMM_ATTR_FUNCTION, function);
  // The attribute may accept a function that the multimeter mode cannot measure; this turns such a
  // case into an invalid value.
  if (status >= 0 && !multimeterModeMeasures(vi, function)) status = kInvalidValue;
  if (status >= 0) status = setInt32(vi, QXDMM_ATTR_FUNCTION, function);
  if (status < 0) frame.failAtPosition(status, parameter, "Measurement Function");
  // The callers start their read only on true, which also covers failures recorded before this
  // function was called.
  return frame.running();
}

// A measure's read: its failure is already mapped and recorded.
void takeRead(tExportFrame& frame, ViStatus status) {
  // The nested read has already written its error information, so a failure is marked as recorded
  // and the outer frame does not replace it.
  frame.take(status);
  if (status < 0) frame.markRecorded();
}

// A result pointer of a cable-compensation measurement, and its words.
struct tResult {
  // Written by the driver's slot, not here; both pointers of a measurement are known to be
  // non-null by then.
  ViReal64* pointer;
  tParameter parameter;
  const char* text;
};

// The cable-compensation measurement: the capability record's codes of one
// kind go to slot 35 with the two result pointers.
ViStatus cableCompMeasurement(tExportSession vi, ViInt32 kind, const tResult& first, const tResult& second) {
  // kind 0 takes the short-cable codes and kind 1 the open-cable codes. The same number is also
  // handed to the slot, so the codes and the kind always agree.
  tExportFrame frame(vi, tExportFrame::kWithoutRemoteCheck);
  if (!frame.running()) {
    // A failed lock is returned as it is.
    frame.markRecorded();
    return frame.finish();
  }
  // The pointers before the record: a null one is the caller's fault
  // whatever the session holds.
  if (!frame.checkPointer(first.pointer, first.parameter, first.text) ||
      !frame.checkPointer(second.pointer, second.parameter, second.text)) {
    return frame.finish();
  }
  // Starts as null so that a read which succeeds without giving an address is caught by the second
  // test below.
  ViAddr record = nullptr;
  ViStatus status = frame.context().read(qxdmm::tSessionObject::kCapabilities, record);
  if (status < 0) {
    frame.keep(status);
    frame.markRecorded();
    return frame.finish();
  }
  // A successful read can still leave no record. This has a status of its own and, unlike the
  // failed read above, is not marked as recorded.
  if (record == nullptr) {
    frame.keep(kMissingObject);
    return frame.finish();
  }
  // The session keeps the record as an untyped address, so the cast relies on this entry holding a
  // tDMMCaps.
  const auto* caps = static_cast<const nQXDMMCAPS000::tDMMCaps*>(record);
  ViInt32 codes[3];
  const int32_t* source = kind == 0 ? caps->cableCompShortCodes : caps->cableCompOpenCodes;
  // The codes are copied into a local array, so the slot works on this copy and not on the
  // session's record.
  for (size_t i = 0; i < 3; ++i) codes[i] = source[i];
  const qxdmmSublibFuncs* table = frame.table();
  if (table == nullptr) return frame.finish();
  // A family driver may leave this slot empty; the export then answers that the function is not
  // supported.
  ViStatus result = table->doCompMeasurement != nullptr
                        ? table->doCompMeasurement(vi, codes, kind, first.pointer, second.pointer)
                        : kFunctionNotSupported;
  frame.keep(result);
  // A warning is returned without error information.
  if (result > 0) frame.markRecorded();
  return frame.finish();
}

}  // namespace
}  // namespace qxdmmPAL

using namespace qxdmmPAL;

ViStatus qxdmmPAL_DisableSampleTrigger(ViSession vi) noexcept { return configure(vi, kDisableSampleTrigger); }

ViStatus qxdmmPAL_ConfigureSoftwareSampleTrigger(ViSession vi) noexcept {
  return configure(vi, kSoftwareSampleTrigger);
}

ViStatus qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(ViSession vi, ViConstString source) noexcept {
  return configure(vi, kDigitalEdgeSampleTrigger, {source});
}

ViStatus qxdmmPAL_ConfigureIntervalSampleTrigger(ViSession vi, ViReal64 interval) noexcept {
  return configure(vi, kIntervalSampleTrigger, {interval});
}

ViStatus qxdmmPAL_DisableStartTrigger(ViSession vi) noexcept { return configure(vi, kDisableStartTrigger); }

ViStatus qxdmmPAL_ConfigureSoftwareStartTrigger(ViSession vi, ViReal64 delay) noexcept {
  return configure(vi, kSoftwareStartTrigger, {delay});
}

ViStatus qxdmmPAL_ConfigureDigitalEdgeStartTrigger(ViSession vi, ViConstString source, ViReal64 delay) noexcept {
  // The list holds the arguments in parameter order without the session. This order is what the
  // positions in the table rows refer to.
  return configure(vi, kDigitalEdgeStartTrigger, {source, delay});
}

ViStatus qxdmmPAL_ConfigureTrigger(ViSession vi, ViInt32 source, ViReal64 delay) noexcept {
  return configure(vi, kTrigger, {source, delay});
}

ViStatus qxdmmPAL_ConfigureTriggerSlope(ViSession vi, ViInt32 slope) noexcept {
  return configure(vi, kTriggerSlope, {slope});
}

ViStatus qxdmmPAL_ConfigureSampleTriggerSlope(ViSession vi, ViInt32 slope) noexcept {
  return configure(vi, kSampleTriggerSlope, {slope});
}

ViStatus qxdmmPAL_ConfigureMeasCompleteSlope(ViSession vi, ViInt32 slope) noexcept {
  return configure(vi, kMeasCompleteSlope, {slope});
}

ViStatus qxdmmPAL_ConfigureMeasCompleteDest(ViSession vi, ViInt32 destination) noexcept {
  return configure(vi, kMeasCompleteDest, {destination});
}

ViStatus qxdmmPAL_ExportSignal(ViSession vi, ViInt32 signal, ViConstString terminal) noexcept {
  // Local to this export; it hides the table row of the same name.
  constexpr ViInt32 kMeasurementComplete = 1;
  constexpr ViInt32 kNoSignal = -1;
  constexpr tWrite kTerminal =
      textArgument(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, P::qxdmmPAL_ExportSignal["terminal"], kMessageOutputTerminal);
  tConfigurator configurator(vi, tVariant::kNamed, kRemote, {kTerminal.message});
  // terminal stands at position 3, so it is read from index 1. signal is in the list only to fill
  // index 0 and is not written to an attribute.
  if (signal == kMeasurementComplete) configurator.write(kTerminal, {signal, terminal});
  // The caller's terminal is not used in this case; a fixed text takes its place.
  if (signal == kNoSignal) configurator.write(kTerminal, {signal, ""});
  return configurator.finish();
}

ViStatus qxdmmPAL_ConfigureMultiPointAcquisition(ViSession vi, ViInt32 triggerCount, ViInt32 sampleCount) noexcept {
  return configure(vi, kMultiPointAcquisition, {triggerCount, sampleCount});
}

// Does not go through checkAll: each value is written in turn, because which of the later ones are
// needed depends on the earlier arguments and on the session's delay mode.
ViStatus qxdmmPAL_ConfigureMultiPoint(ViSession vi, ViInt32 triggerCount, ViInt32 sampleCount, ViInt32 sampleTrigger,
                                      ViReal64 sampleInterval) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_ConfigureMultiPoint;
  constexpr tWrite kTriggerCount =
      intArgument(QXDMM_ATTR_TRIGGER_COUNT, kParameters["triggerCount"], kMessageTriggerCount);
  constexpr tWrite kSampleCount = intArgument(QXDMM_ATTR_SAMPLE_COUNT, kParameters["sampleCount"], kMessageSampleCount);
  constexpr tWrite kSampleTrigger =
      intArgument(QXDMM_ATTR_SAMPLE_TRIGGER, kParameters["sampleTrigger"], kMessageSampleTrigger);
  constexpr tWrite kSampleInterval =
      realArgument(QXDMM_ATTR_SAMPLE_INTERVAL, kParameters["sampleInterval"], kMessageSampleInterval);
  // A named list, since several writes read from it by index; its order is that of the export's
  // parameters after the session.
  const std::initializer_list<tArgument> arguments = {triggerCount, sampleCount, sampleTrigger, sampleInterval};
  tConfigurator configurator(
      vi, tVariant::kNamed, kRemote,
      {kTriggerCount.message, kSampleCount.message, kSampleTrigger.message, kSampleInterval.message});
  // With one sample per trigger there is no gap between samples, so the sample trigger and
  // interval are left alone. Counts of 5 and 1 stop after the two counts; 5 and 10 go on, and so
  // do 0 and 1, as a trigger count of 0 is exempt from the shortcut.
  if (configurator.write(kTriggerCount, arguments) && configurator.write(kSampleCount, arguments) &&
      !(sampleCount == 1 && triggerCount != 0) && configurator.write(kSampleTrigger, arguments)) {
    ViInt32 delayMode = 0;
    // The delay mode is not an argument of this export, so it is read from the session. If the
    // read fails the export ends, and the zero in delayMode is not acted on.
    ViStatus status = Ivi_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_SAMPLE_DELAY_MODE, kOptionNone, &delayMode);
    configurator.frame().take(status);
    // The interval matters for the interval trigger or for a delay mode other than 0. Otherwise
    // sampleInterval is ignored and not even checked.
    if (configurator.running() && (sampleTrigger == kTriggerSourceInterval || delayMode != 0)) {
      configurator.write(kSampleInterval, arguments);
    }
  }
  return configurator.finish();
}

ViStatus qxdmmPAL_ConfigureAutoZeroMode(ViSession vi, ViInt32 mode) noexcept {
  return configure(vi, kAutoZeroMode, {mode});
}

ViStatus qxdmmPAL_ConfigurePowerLineFrequency(ViSession vi, ViReal64 frequency) noexcept {
  return configure(vi, kPowerLineFrequency, {frequency});
}

ViStatus qxdmmPAL_ConfigureSampleDelayMode(ViSession vi, ViInt32 mode) noexcept {
  return configure(vi, kSampleDelayMode, {mode});
}

ViStatus qxdmmPAL_ConfigureADCCalibration(ViSession vi, ViInt32 mode) noexcept {
  return configure(vi, kADCCalibration, {mode});
}

ViStatus qxdmmPAL_ConfigureOffsetCompOhms(ViSession vi, ViInt32 mode) noexcept {
  return configure(vi, kOffsetCompOhms, {mode});
}

ViStatus qxdmmPAL_ConfigureCurrentSource(ViSession vi, ViReal64 current) noexcept {
  return configure(vi, kCurrentSource, {current});
}

ViStatus qxdmmPAL_ConfigureWaveformCoupling(ViSession vi, ViInt32 coupling) noexcept {
  return configure(vi, kWaveformCoupling, {coupling});
}

ViStatus qxdmmPAL_ConfigureFrequencyVoltageRange(ViSession vi, ViReal64 range) noexcept {
  return configure(vi, kFrequencyVoltageRange, {range});
}

ViStatus qxdmmPAL_ConfigureACBandwidth(ViSession vi, ViReal64 minimum, ViReal64 maximum) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_ConfigureACBandwidth;
  constexpr tWrite kMinimum =
      realArgument(QXDMM_ATTR_AC_MIN_FREQ, kParameters["minimumFrequency"], kMessageACMinimumFrequency);
  constexpr tWrite kMaximum =
      realArgument(QXDMM_ATTR_AC_MAX_FREQ, kParameters["maximumFrequency"], kMessageACMaximumFrequency);
  // The third text belongs to no write; it is loaded for the comparison of the two frequencies
  // below.
  tConfigurator configurator(vi, tVariant::kNamed, kRemote, {kMinimum.message, kMaximum.message, kMessageACBandOrder});
  // Equal limits are allowed. A minimum of 300 with a maximum of 20 is refused and reported at the
  // maximum.
  if (configurator.running() && minimum > maximum) {
    configurator.fail(kInvalidValue, kMaximum.parameter, kMessageACBandOrder);
  }
  const tWrite writes[] = {kMinimum, kMaximum};
  // After a refused order checkAll returns false at once, so neither limit is written.
  configurator.checkAll(writes, {minimum, maximum}) && configurator.write(kMinimum, {minimum, maximum}) &&
      configurator.write(kMaximum, {minimum, maximum});
  return configurator.finish();
}

ViStatus qxdmmPAL_ConfigureTransducerType(ViSession vi, ViInt32 type) noexcept {
  return configure(vi, kTransducerType, {type});
}

ViStatus qxdmmPAL_ConfigureThermocouple(ViSession vi, ViInt32 type, ViInt32 referenceJunctionType) noexcept {
  return configure(vi, kThermocouple, {type, referenceJunctionType});
}

ViStatus qxdmmPAL_ConfigureFixedRefJunction(ViSession vi, ViReal64 temperature) noexcept {
  return configure(vi, kFixedRefJunction, {temperature});
}

ViStatus qxdmmPAL_ConfigureRTDType(ViSession vi, ViInt32 type, ViReal64 resistance) noexcept {
  return configure(vi, kRTDType, {type, resistance});
}

ViStatus qxdmmPAL_ConfigureRTDCustom(ViSession vi, ViReal64 a, ViReal64 b, ViReal64 c) noexcept {
  return configure(vi, kRTDCustom, {a, b, c});
}

ViStatus qxdmmPAL_ConfigureThermistorType(ViSession vi, ViInt32 type) noexcept {
  return configure(vi, kThermistorType, {type});
}

ViStatus qxdmmPAL_ConfigureThermistorCustom(ViSession vi, ViReal64 a, ViReal64 b, ViReal64 c) noexcept {
  return configure(vi, kThermistorCustom, {a, b, c});
}

ViStatus qxdmmPAL_ConfigureCableCompType(ViSession vi, ViInt32 type) noexcept {
  return configure(vi, kCableCompType, {type});
}

ViStatus qxdmmPAL_ConfigureShortCableCompValues(ViSession vi, ViReal64 resistance, ViReal64 reactance) noexcept {
  return cableCompValues(vi, kShortCableCompValues, resistance, reactance);
}

ViStatus qxdmmPAL_ConfigureOpenCableCompValues(ViSession vi, ViReal64 conductance, ViReal64 susceptance) noexcept {
  return cableCompValues(vi, kOpenCableCompValues, conductance, susceptance);
}

ViStatus qxdmmPAL_PerformShortCableComp(ViSession vi, ViReal64* resistance, ViReal64* reactance) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_PerformShortCableComp;
  return cableCompMeasurement(vi, 0, {resistance, kParameters["resistance"], "Null address for Resistance"},
                              {reactance, kParameters["reactance"], "Null address for Reactance"});
}

ViStatus qxdmmPAL_PerformOpenCableComp(ViSession vi, ViReal64* conductance, ViReal64* susceptance) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_PerformOpenCableComp;
  return cableCompMeasurement(vi, 1, {conductance, kParameters["conductance"], "Null address for Conductance"},
                              {susceptance, kParameters["susceptance"], "Null address for Susceptance"});
}

ViStatus qxdmmPAL_SetAutoZero(ViSession vi, ViInt32 mode) noexcept {
  // No export frame is used here: the engine call does the work, and its status is passed through
  // nameAttributeRefusal, which gives the value to return.
  return nameAttributeRefusal(vi, nullptr, QXDMM_ATTR_AUTO_ZERO, setInt32(vi, QXDMM_ATTR_AUTO_ZERO, mode));
}

ViStatus qxdmmPAL_SetPowerlineFrequency(ViSession vi, ViReal64 frequency) noexcept {
  return nameAttributeRefusal(vi, nullptr, QXDMM_ATTR_POWERLINE_FREQ,
                              setReal64(vi, QXDMM_ATTR_POWERLINE_FREQ, frequency));
}

ViStatus qxdmmPAL_ConfigureStartTrigger(ViSession vi, ViInt32 first, ViInt32 second) noexcept {
  // Three writes, all or none: a refused one has the engine put the others
  // back.
  ViStatus status = Ivi_LockSession(vi, nullptr);
  // Kept apart from status, which the later steps overwrite, so that the unlock below depends on
  // the lock alone.
  const bool locked = status >= 0;
  tSettingsRestorePoint settings;
  // Taken under the lock and before the first write, so that it holds the settings as they were.
  if (status >= 0) status = settings.take(vi);
  if (status >= 0) status = Ivi_SetAttributeViBoolean(vi, nullptr, kLegacyStartTriggerEnable, kOptionNone, VI_TRUE);
  if (status >= 0) status = setInt32(vi, kLegacyStartTriggerFirst, first);
  if (status >= 0) status = setInt32(vi, kLegacyStartTriggerSecond, second);
  // This must stay inside the lock; otherwise another thread could see some of the three
  // attributes changed and the others not.
  if (status < 0) settings.putBack();
  settings.release();
  // A lock that was not obtained must not be given back.
  if (locked) Ivi_UnlockSession(vi, nullptr);
  // A warning from the last step is returned as plain success.
  if (status >= 0) return VI_SUCCESS;
  // A handle that names no session is recorded with the export's name first.
  withSessionRecorded(vi, status);
  // The error is recorded after the unlock, and the status is returned to the caller unmapped.
  setIviErrorFromStatus(vi, status);
  return status;
}

ViStatus qxdmmPAL_ConfigureMeasurementComplete(ViSession vi, ViInt32 destination, ViInt32 slope) noexcept {
  return configure(vi, kMeasurementComplete, {destination, slope});
}

ViStatus qxdmmPAL_Configure(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 resolution,
                            ViReal64 acMinimumFrequency, ViReal64 acMaximumFrequency) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_Configure;
  tExportFrame frame(vi, tExportFrame::kWritesSettings);
  // The order is checked for every function, also for those whose frequencies are not written
  // later. Equal frequencies pass; the refusal is reported at the minimum.
  if (frame.running() && acMinimumFrequency > acMaximumFrequency) {
    frame.failAtPosition(kInvalidValue, kParameters["acMinimumFrequency"],
                         "Maximum frequency has to be larger than minimum frequency.");
  }
  // Records a failed step under its parameter and tells the chain whether to go on. The engine
  // call sits in the argument, so it runs only when the chain reaches it.
  auto write = [&](ViStatus status, tParameter parameter, const char* text) {
    if (status < 0) frame.failAtPosition(status, parameter, text);
    return frame.running();
  };
  // Function, range and resolution are written one after another without a check of all
  // beforehand. The first failure stops the chain, and the values after it are not sent to the
  // engine.
  if (frame.running() &&
      write(setInt32(vi, QXDMM_ATTR_FUNCTION, function), kParameters["function"], "Measurement Function") &&
      write(setReal64(vi, QXDMM_ATTR_RANGE, range), kParameters["range"], "Range") &&
      write(setReal64(vi, QXDMM_ATTR_RESOLUTION_DIGITS, resolution), kParameters["resolution"], "Resolution") &&
      (function == kFunctionACVolts || function == kFunctionACCurrent)) {
    // Reached only for AC volts and AC current; for the other functions the two frequencies have
    // no effect beyond the order check above.
    write(setReal64(vi, QXDMM_ATTR_AC_MIN_FREQ, acMinimumFrequency), kParameters["acMinimumFrequency"],
          "AC Min Frequency") &&
        write(setReal64(vi, QXDMM_ATTR_AC_MAX_FREQ, acMaximumFrequency), kParameters["acMaximumFrequency"],
              "AC Max Frequency");
  }
  return frame.finish();
}

ViStatus qxdmmPAL_Measure(ViSession vi, ViInt32 function, ViInt32 maximumTime, ViReal64* reading) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_Measure;
  tExportFrame frame(vi, tExportFrame::kWritesSettings);
  // The time, the pointer and the function are all judged before the read, so a refused call does
  // not start a measurement.
  if (frame.running() && !validTime(maximumTime)) {
    frame.failAtPosition(kInvalidValue, kParameters["maximumTime"], "Maximum Time(ms)");
  }
  frame.checkPointer(reading, kParameters["reading"], "Null address for Reading");
  // The results of the checks above are not tested one by one: setMeasureFunction returns false if
  // the frame has failed at any point.
  if (setMeasureFunction(frame, kParameters["function"], function)) {
    // The read is the public export, run while this frame is still open; takeRead hands its status
    // over without recording it twice.
    takeRead(frame, qxdmmPAL_Read(vi, maximumTime, reading));
  }
  return frame.finish();
}

ViStatus qxdmmPAL_MeasureMultiPoint(ViSession vi, ViInt32 function, ViInt32 maximumTime, ViInt32 arraySize,
                                    ViReal64* readingArray, ViInt32* actualPoints) noexcept {
  constexpr auto& kParameters = P::qxdmmPAL_MeasureMultiPoint;
  tExportFrame frame(vi, tExportFrame::kWritesSettings);
  if (frame.running() && !validTime(maximumTime)) {
    frame.failAtPosition(kInvalidValue, kParameters["maximumTime"], "Maximum Time(ms)");
  }
  // An array size of 0 passes here and goes on to the read; -1 is refused, ahead of the two
  // pointer checks.
  if (frame.running() && arraySize < 0) frame.failAtPosition(kInvalidValue, kParameters["arraySize"], "Array Size");
  frame.checkPointer(readingArray, kParameters["readingArray"], "Null address for Reading Array");
  frame.checkPointer(actualPoints, kParameters["actualPoints"], "Null address for Actual Points");
  if (setMeasureFunction(frame, kParameters["function"], function)) {
    // The size and both pointers are passed on unchanged, and the read fills the caller's array
    // and point count itself.
    takeRead(frame, qxdmmPAL_ReadMultiPoint(vi, maximumTime, arraySize, readingArray, actualPoints));
  }
  return frame.finish();
}

ViStatus qxdmmPAL_SendSWTrigger(ViSession vi) noexcept {
  // The trigger's frame is nested into this one, which answers for a handle
  // that names no session.
  tExportFrame frame(vi);
  // Ends the call before the nested trigger, so a failure to open is reported once and by this
  // export.
  if (!frame.running()) return frame.finish();
  const ViStatus status = qxdmmPAL_SendSoftwareTrigger(vi);
  // Warnings become plain success. The nested export has dealt with the error information, so the
  // status is marked as recorded below whether it failed or not.
  frame.keep(status >= 0 ? VI_SUCCESS : status);
  frame.markRecorded();
  return frame.finish();
}
