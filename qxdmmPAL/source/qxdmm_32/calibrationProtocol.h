#pragma once
// The protocol between the calibration manager and the calibration
// supervisor: the runtime operations on the calibration primitive, their
// request and reply blocks, and the plug-in calls behind them. The manager
// takes codes and sizes from here; the supervisor runs the table.
//
// Blocks are the driver framework's fixed-size control parameter blocks,
// written and read field by field in the order listed. A text field takes 8
// bytes of a block besides its characters.

#include <cstdint>

#include "driverCommon/qxdmmValues.h"
#include "qxivi/types.h"

namespace nQXDMM220 {

inline constexpr char kCalibrationSettingsClassName[] = "nQXDMM220::tCalibrationSettings";
inline constexpr char kCalibrationSupervisorClassName[] = "nQXDMM220::tCalibrationSupervisor";
inline constexpr char kCalibrationManagerClassName[] = "nQXDMM220::tCalibrationManager";

enum tCalibrationOperation : uint32_t {
  kCalibrationSupervisorSelfTest = 256,
  kCalibrationSupervisorSelfCalibrate = 257,
  kCalibrationSupervisorGetCalDateAndTime = 258,
  kCalibrationSupervisorGetCalUserDefinedInfo = 259,
  kCalibrationSupervisorGetCalUserDefinedInfoMaxSize = 260,
  kCalibrationSupervisorGetLastCalTemp = 261,
  kCalibrationSupervisorGetDevTemp = 262,
  kCalibrationSupervisorGetSelfTestMessage = 263,
};

enum class tCalibrationField : uint8_t { kI32, kF64, kText };

// The plug-in export an operation runs in its session.
enum class tCalibrationExport : uint8_t {
  none,
  selfTest,
  selfCal,
  getCalDateAndTime,
  getCalUserDefinedInfo,
  getCalUserDefinedInfoMaxSize,
  getLastCalTemp,
  getDevTemp,
};

inline constexpr uint32_t kMaxCalibrationReplyFields = 5;
// Bytes a text field takes in a block besides its characters.
inline constexpr uint32_t kCalibrationTextOverhead = 8;
// The reply block of the self-test message is its length plus these bytes.
inline constexpr uint32_t kSelfTestMessageReplyExtra = 16;
// The buffers of the plug-in calls: the device name (at most 99 characters
// and the terminator), the self-test message, the user-defined text (at
// most 24 characters and the terminator), the IVI error elaboration.
inline constexpr uint32_t kCalibrationDeviceNameSize = 100;
inline constexpr uint32_t kSelfTestMessageSize = 256;
inline constexpr uint32_t kUserDefinedInfoBufferSize = 25;
inline constexpr uint32_t kErrorElaborationSize = 256;
// The longest error description qxdmmPAL_GetError gives, terminator
// included.
inline constexpr uint32_t kErrorDescriptionSize = 1024;
// The longest self-test message the supervisor writes: such a description
// (its text at most kErrorDescriptionSize - 1 bytes) and one carriage
// return; the device's own message (kSelfTestMessageSize) is shorter.
inline constexpr uint32_t kMaxSelfTestMessageLength = kErrorDescriptionSize;
static_assert(kSelfTestMessageSize <= kMaxSelfTestMessageLength);

// Sessions: opened with reset, without, or none at all.
enum class tCalibrationSession : uint8_t { reset, plain, none };

struct tCalibrationOperationRow {
  tCalibrationOperation code;
  const char* name;
  uint32_t requestSize;  // 0: no request block; else one I32 field, the calibration area
  uint32_t replySize;    // 0: no reply block; the self-test message's varies (kSelfTestMessageReplyExtra)
  uint32_t replyFieldCount;
  tCalibrationField replyFields[kMaxCalibrationReplyFields];
  tCalibrationSession session;
  tCalibrationExport exportCalled;
};

// clang-format off
inline constexpr tCalibrationOperationRow kCalibrationOperations[] = {
  {kCalibrationSupervisorSelfTest, "kCalibrationSupervisorSelfTest", 0, 8, 2, {tCalibrationField::kI32, tCalibrationField::kI32}, tCalibrationSession::reset, tCalibrationExport::selfTest},
  {kCalibrationSupervisorSelfCalibrate, "kCalibrationSupervisorSelfCalibrate", 0, 0, 0, {}, tCalibrationSession::reset, tCalibrationExport::selfCal},
  {kCalibrationSupervisorGetCalDateAndTime, "kCalibrationSupervisorGetCalDateAndTime", 4, 20, 5, {tCalibrationField::kI32, tCalibrationField::kI32, tCalibrationField::kI32, tCalibrationField::kI32, tCalibrationField::kI32}, tCalibrationSession::plain, tCalibrationExport::getCalDateAndTime},
  {kCalibrationSupervisorGetCalUserDefinedInfo, "kCalibrationSupervisorGetCalUserDefinedInfo", 0, 33, 1, {tCalibrationField::kText}, tCalibrationSession::plain, tCalibrationExport::getCalUserDefinedInfo},
  {kCalibrationSupervisorGetCalUserDefinedInfoMaxSize, "kCalibrationSupervisorGetCalUserDefinedInfoMaxSize", 0, 4, 1, {tCalibrationField::kI32}, tCalibrationSession::plain, tCalibrationExport::getCalUserDefinedInfoMaxSize},
  {kCalibrationSupervisorGetLastCalTemp, "kCalibrationSupervisorGetLastCalTemp", 4, 8, 1, {tCalibrationField::kF64}, tCalibrationSession::plain, tCalibrationExport::getLastCalTemp},
  {kCalibrationSupervisorGetDevTemp, "kCalibrationSupervisorGetDevTemp", 0, 8, 1, {tCalibrationField::kF64}, tCalibrationSession::plain, tCalibrationExport::getDevTemp},
  {kCalibrationSupervisorGetSelfTestMessage, "kCalibrationSupervisorGetSelfTestMessage", 0, kSelfTestMessageReplyExtra, 1, {tCalibrationField::kText}, tCalibrationSession::none, tCalibrationExport::none},
};
// clang-format on

// The row of an operation code; null for a code outside the protocol.
constexpr const tCalibrationOperationRow* findCalibrationOperation(uint32_t code) {
  for (const tCalibrationOperationRow& row : kCalibrationOperations) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// The calibration type the plug-in is asked for: the self-calibration's for
// area 0, the external calibration's for any other area.
constexpr ViInt32 calibrationTypeOfArea(int32_t area) { return area == 0 ? kCalibrationSelf : kCalibrationExternal; }

}  // namespace nQXDMM220
