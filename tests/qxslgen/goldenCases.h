#pragma once
// The two whole scan lists whose words were worked out by hand, shared by the
// golden test and the allocation-failure sweep.

#include <cstdint>
#include <vector>

#include "slgenTest.h"

namespace slgenTest {

// PXI-V31A: DC volts 10 V (0, 4, 2), auto zero once per measurement, repeat
// 1, VMC 1, 5.5 digits, 60 Hz, automatic times, full decimation; 3 triggers x
// 5 samples, no delay.
inline tMeasurementSpec goldenV31AMeasurement() {
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerMeasurement;
  return s;
}
inline tAcquisitionSpec goldenV31AAcquisition() {
  tAcquisitionSpec a;
  a.triggers = 3;
  a.samples = 5;
  a.delay = -1;  // no sample timing
  return a;
}

inline const std::vector<uint16_t>& goldenV31AWords() {
  // Row of (0, 4, 2) is 5: coefficient offset 5, gain address 5; auto zero
  // once per measurement puts the offset at scanMemoryOffsets[1] = 510 (0x1FE).
  // Switching: 0.004 s (115200 = 0x1C200) from nothing, 0.000133333 s (3840 =
  // 0xF00) between equal front ends. Automatic 10 V times at 5.5 digits:
  // settle 0.001 s (28800 = 0x7080), measure 0.0005 s (14400 = 0x3840), AZ
  // the same; the later measurement settles half (0.0005 s). Full decimation:
  // rate = measure ticks / 16 = 900 (0x384). Minimum times: 32 and 256 ticks.
  static const std::vector<uint16_t> expected = {
      // per record, AZ: mode 0 | range 4, Z 2 | ghost, setOffset, window 1 | sw 0x1C200 | st 0x7080 | mt 0x3840
      //   | offset 510 | gain 5 | repeat 0 | jump 0 | rate 900
      0x0000,
      0x0044,
      0x0888,
      0xC200,
      0x0001,
      0x7080,
      0x0000,
      0x3840,
      0x0000,
      0x01FE,
      0x0005,
      0x0000,
      0x0000,
      0x0000,
      0x0384,
      0x0000,
      // per record, Measure: vmc, getOffset, getGain | sw 0xF00 | st 0x7080 | mt 0x3840 | offset 510 | gain 5
      //   | rate 900
      0x0000,
      0x0044,
      0x4044,
      0x0F00,
      0x0000,
      0x7080,
      0x0000,
      0x3840,
      0x0000,
      0x01FE,
      0x0005,
      0x0000,
      0x0000,
      0x0000,
      0x0384,
      0x0000,
      // per sample, AZ: as the first AZ with sw 0xF00
      0x0000,
      0x0044,
      0x0888,
      0x0F00,
      0x0000,
      0x7080,
      0x0000,
      0x3840,
      0x0000,
      0x01FE,
      0x0005,
      0x0000,
      0x0000,
      0x0000,
      0x0384,
      0x0000,
      // per sample, Measure: vmc, jump, getOffset, getGain | sw 0xF00 | st 0x3840 (half) | mt 0x3840
      //   | repeat 3 | jump pointer -2 | rate 900
      0x0000,
      0x0044,
      0x4054,
      0x0F00,
      0x0000,
      0x3840,
      0x0000,
      0x3840,
      0x0000,
      0x01FE,
      0x0005,
      0x0003,
      0x0000,
      0xFFFE,
      0x0384,
      0x0000,
      // per sample, RecordLoop: ghost, jump | sw 0xF00 | st 32 | mt 256 | repeat 2 | jump pointer -5 | rate 16
      0x0000,
      0x0044,
      0x0018,
      0x0F00,
      0x0000,
      0x0020,
      0x0000,
      0x0100,
      0x0000,
      0x01FE,
      0x0005,
      0x0002,
      0x0000,
      0xFFFB,
      0x0010,
      0x0000,
      // end, Quit: ghost, quit | sw 0xF00 | st 32 | mt 256 | rate 16
      0x0000,
      0x0044,
      0x0208,
      0x0F00,
      0x0000,
      0x0020,
      0x0000,
      0x0100,
      0x0000,
      0x01FE,
      0x0005,
      0x0000,
      0x0000,
      0x0000,
      0x0010,
      0x0000,
  };
  return expected;
}

// PXI-V22A: DC volts 10 V (0, 3, 3), no auto zero, 1 x 1.
inline tMeasurementSpec goldenV22AMeasurement() {
  tMeasurementSpec s;
  s.range = 3;
  s.inputZ = 3;
  s.ltcRatio = 5;
  return s;
}

inline const std::vector<uint16_t>& goldenV22AWords() {
  // Row 30: front-end bytes 60, 56, 21 (0x3C, 0x38, 0x15). The first entry has
  // no predecessor: relay change, settle 0.005 s (144000 = 0x23280), update;
  // the others keep the front end: 10 ticks (16 after rounding), low nibble
  // of the first byte cleared (0x30). Counts are written high half first.
  static const std::vector<uint16_t> expected = {
      // Wait for Start @0: waitForStart, ghost, updateFrontEnd | sw 0x0002:0x3280 | st 16 (minimum, 10 ticks)
      //   | ltc 5 | minor 0x15 | modeGain 0x38 | frontEnd 0x3C | samples 1 | counter 0 | jump 0
      0x0046,
      0x0002,
      0x3280,
      0x0000,
      0x0010,
      0x0005,
      0x0015,
      0x0038,
      0x003C,
      0x0001,
      0x0000,
      0x0000,
      0x0000,
      // Measure @13: vmc | sw 16 | st 0.01 s = 288000 = 0x0004:0x6500 | ltc 5 | 0x15 | 0x38 | 0x30 | 1 | 0 | 0
      0x0010,
      0x0000,
      0x0010,
      0x0004,
      0x6500,
      0x0005,
      0x0015,
      0x0038,
      0x0030,
      0x0001,
      0x0000,
      0x0000,
      0x0000,
      // Quit @26: ghost, terminate | sw 16 | st 16 | ltc 5 | 0x15 | 0x38 | 0x30 | 1 | 0 | 0
      0x0024,
      0x0000,
      0x0010,
      0x0000,
      0x0010,
      0x0005,
      0x0015,
      0x0038,
      0x0030,
      0x0001,
      0x0000,
      0x0000,
      0x0000,
  };
  return expected;
}

}  // namespace slgenTest
