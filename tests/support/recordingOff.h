#pragma once
// The stand-ins' recordings off for a scope, as a host runs; back as they
// were after. For tests that count what the stand-ins keep.

#include "qxpalu/testing.h"

namespace qxtest {

class tRecordingOff {
 public:
  tRecordingOff() : _was(qxpalu_test::recording()) { qxpalu_test::setRecording(false); }
  ~tRecordingOff() { qxpalu_test::setRecording(_was); }
  tRecordingOff(const tRecordingOff&) = delete;
  tRecordingOff& operator=(const tRecordingOff&) = delete;

 private:
  bool _was;
};

}  // namespace qxtest
