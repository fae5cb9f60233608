#pragma once
// A session per test over the recording callbacks of iviRecorder.h.

#include <gtest/gtest.h>

#include <string>

#include "iviRecorder.h"

namespace ivitest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds kInt, kReal and kText with the recording callbacks installed.
  void addRecordedAttributes(ViInt32 flags = 0);

  ViInt32 getInt(ViAttr id, ViConstString channel = "");
  ViReal64 getReal(ViAttr id, ViConstString channel = "");
  std::string getText(ViAttr id, ViConstString channel = "");

  ViSession vi = 0;
  Recorder& recorder = Recorder::get();
};

}  // namespace ivitest
