#pragma once
// The open-sessions document (format version 2) of one device:
//   {"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[...]}
// with one object per reported record, in table order:
//   "resourceName"         the name, or the linked name when the record has
//                          a linked session
//   "channels"             the indexes of the mask's set bits as texts,
//                          lowest first          } only without a linked
//   "usesAllChannels"      set bits == channel count } session
//   "coexistenceBehavior"  "respectAutoCloseBehavior", "allowSessionOverlapSameProcess" or ""
//   "autoCloseBehavior"    "never", "fromSameProcess", "fromAnyProcess" or ""
//   "tokens"               the four tokens
//   "priority"             signed
//   "processID"            the owner's process id, signed 32 bits
// Of the records sharing one linked session only the first is reported.

#include <cstdint>

#include "qxorb/tGUID.h"
#include "qxslid/SessionInformationManager.h"

namespace qxerr {
class Status;
}

namespace qxslid {

class iSessionInformationEncoder {
 public:
  virtual ~iSessionInformationEncoder() = default;
  virtual void encode(const SessionInformationManager::tRecords& records, char* buffer, uint64_t bufferSize,
                      uint64_t* requiredSize, qxerr::Status& status) noexcept = 0;
};

class SessionInformationJSONEncoder : public iSessionInformationEncoder {
 public:
  // Writes the document of `records` (validated records) and stores its
  // length L without the NUL in `requiredSize`. A buffer size of 0 only
  // reports L; L + 1 or more receives the text and its NUL; anything else
  // fails with 0xBFFA0056 and leaves the buffer untouched. -52000 when the
  // text cannot be built (nothing stored then).
  void encode(const SessionInformationManager::tRecords& records, char* buffer, uint64_t bufferSize,
              uint64_t* requiredSize, qxerr::Status& status) noexcept override;
};

// The open-sessions document of a device, as the export answers it: the
// table is read and encoded under its lock, which is released on return.
void getOpenSessionsInformation(const nQXORB100::tGUID& device, char* buffer, uint64_t bufferSize,
                                uint64_t* requiredSize, qxerr::Status& status) noexcept;

}  // namespace qxslid
