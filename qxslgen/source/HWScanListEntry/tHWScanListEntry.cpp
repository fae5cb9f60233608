/*
 * Turns the attributes of a scan-list entry into the words the sequencer runs, and prints the same
 * values as a readable block. Values come from the owner on each call: for V31x, image packs them
 * into register blocks that encode writes out and traceAs decodes again; for V22A, readV22A
 * collects them for both uses. The V31C entry adds one control bit to the V31A image, and the USB
 * entry prints other names for some register bits. A V22A jump address is computed by encode and
 * kept for trace, so encode has to run first.
 */
#include "HWScanListEntry/tHWScanListEntry.h"

#include <iterator>

#include "MeasurementInfo/tSharedMRZNames.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/iScanListEntry.h"
#include "qxslgen/valueTraces.h"

namespace nQXSLGEN300 {

namespace {

// ---- V31x layout

enum tBlock : uint8_t { kModeBlock = 0, kRangeBlock = 1, kControlBlock = 2 };

// One field of a register block, in the order encode reads them. Values wider
// than their field are masked.
struct tRegisterField {
  tBlock block;
  // Fields of one block must not overlap, because they are combined by OR. With shift 5 and width
  // 2, an input impedance of 2 beside a range of 3 gives (2 << 5) | 3 = 0x43 in the range block.
  uint8_t shift;
  uint8_t width;
  int32_t attribute;
};
// clang-format off
constexpr tRegisterField kRegisterFields[] = {
  {kModeBlock,    12, 2, kSLEDataTransferWidth},
  {kModeBlock,     6, 1, kSLEAZAddSub},
  {kModeBlock,     0, 6, kSLEMode},
  {kRangeBlock,    5, 2, kSLEInputZ},
  {kRangeBlock,    0, 5, kSLERange},
  {kControlBlock, 15, 1, kSLESetGain},
  {kControlBlock, 14, 1, kSLEGetGain},
  {kControlBlock, 13, 1, kSLEOhmsOffset},
  {kControlBlock, 11, 2, kSLEWindowType},
  {kControlBlock,  9, 1, kSLEQuit},
  {kControlBlock,  8, 1, kSLESync},
  {kControlBlock,  7, 1, kSLESetOffset},
  {kControlBlock,  6, 1, kSLEGetOffset},
  {kControlBlock,  5, 1, kSLEAZAccum},
  {kControlBlock,  4, 1, kSLEJump},
  {kControlBlock,  3, 1, kSLEGhost},
  {kControlBlock,  2, 1, kSLEVMC},
  {kControlBlock,  1, 1, kSLESA},
};
// clang-format on
constexpr uint32_t kCalcModeBit = 10;

// Control flags as the trace lists them, from bit 9 down to bit 0.
constexpr const char* kControlFlagNames[] = {
    "  quit = ", "  resync = ", "  setOffset = ", "  getOffset = ", "  AZAccum = ",
    "  jump = ", "  ghost = ",  "  vmc = ",       "  scanAdv = ",   "  retran = ",
};

// The inverse of the packing: bits(0x43, 5, 2) shifts down to 2 and masks with 3, giving 2. The
// width has to stay below 32, since shifting 1u by 32 is undefined.
uint32_t bits(uint32_t value, uint32_t shift, uint32_t width) { return (value >> shift) & ((1u << width) - 1u); }

// The cast keeps the bit pattern of negative values, so -1 becomes 0xFFFFFFFF and its low half
// 0xFFFF. Once the status holds an error, getI32 answers 0 and so does this.
uint32_t read(iScanListEntry& owner, int32_t id, tStatus2& status) {
  return static_cast<uint32_t>(owner.getI32(id, status));
}

uint16_t low(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFFu); }
uint16_t high(uint32_t v) { return static_cast<uint16_t>(v >> 16); }

// The 16 words: the blocks, then the counts low half first.
void writeV31x(const tV31xImage& m, uint16_t* out) {
  // The caller provides room for 16 words. A count of 0x00012345 goes out as 0x2345 followed by
  // 0x0001.
  out[0] = low(m.blocks[kModeBlock]);
  out[1] = low(m.blocks[kRangeBlock]);
  out[2] = low(m.blocks[kControlBlock]);
  out[3] = low(m.switchTicks);
  out[4] = high(m.switchTicks);
  out[5] = low(m.settleTicks);
  out[6] = high(m.settleTicks);
  out[7] = low(m.measureTicks);
  out[8] = high(m.measureTicks);
  out[9] = low(m.offset);
  out[10] = low(m.gain);
  out[11] = low(m.repeat);
  out[12] = high(m.repeat);
  out[13] = low(m.jumpPtr);
  out[14] = low(m.decimationRate);
  out[15] = high(m.decimationRate);
}

// The halves are shown low first, as V31x entries store them; V22A entries use the same display
// although their words hold the high half first.
void putCount(tTrace& stream, uint32_t value) {
  stream.put(value, 16).put(" (").put(value & 0xFFFFu, 16).put("/").put(value >> 16, 16).put(")");
}

// Made when the library loads; every fork holds its lock.
tSharedMRZNames gNamesV31A;
tSharedMRZNames gNamesV31C;
tSharedMRZNames& namesV31A() { return gNamesV31A; }
tSharedMRZNames& namesV31C() { return gNamesV31C; }

constexpr char kTraceSourceV31A[] = "source/HWScanListEntry/tHWScanListEntryV31A";
constexpr char kTraceSourceV31C[] = "source/HWScanListEntry/tHWScanListEntryV31C";
constexpr char kTraceSourceV22A[] = "source/HWScanListEntry/tHWScanListEntryV22A";
constexpr char kTraceSourceUSBV22A[] = "source/HWScanListEntry/tHWScanListEntryUSBV22A";

// ---- V22A layout

// Control word bits 0 to 6, in bit order.
struct tControlBit {
  int32_t attribute;
  const char* name;
};
// The index is the bit number: inserting a row in the middle moves the later bits, and
// kV22AJumpBit must remain the index of kSLEJump.
constexpr tControlBit kV22AControlBits[] = {
    {kSLESA, "scanAdv"},
    {kSLEWaitForStart, "waitForStart"},
    {kSLEGhost, "ghost"},
    {kSLEJump, "jump"},
    {kSLEVMC, "vmc"},
    {kSLEQuit, "terminate"},
    {kSLEUpdateFrontEnd, "updateFrontEnd"},
};
constexpr uint32_t kV22AJumpBit = 3;
constexpr uint32_t kLtcRatioBits = 5;

// Names of bits 0 to 7 of the three front-end registers.
constexpr const char* kModeGainRegNames[] = {
    "HiAmpsEn", "LoAmpsEn", "ModeA0Bit", "ModeA1Bit", "ModeA2Bit", "GainDiv10Bit", "GainMult1", "GainMult10",
};

struct tV22AValues {
  uint32_t frontEnd, modeGain, minorConfig, control, ltcRatio, switchTicks, settleTicks, repeat, jumpPtr, adcSamples;
  bool jump;
};

// Reads the owner's values in the order the encoder reads them.
tV22AValues readV22A(iScanListEntry& owner, tStatus2& status) {
  tV22AValues v{};
  v.frontEnd = read(owner, kSLEFrontEndReg, status);
  v.modeGain = read(owner, kSLEModeGainReg, status);
  v.minorConfig = read(owner, kSLEMinorConfigReg, status);
  for (uint32_t bit = 0; bit < std::size(kV22AControlBits); ++bit)
    v.control |= (read(owner, kV22AControlBits[bit].attribute, status) & 1u) << bit;
  v.ltcRatio = read(owner, kSLEltcAD2440Ratio, status);
  v.switchTicks = read(owner, kSLESwitchTimeI32, status);
  v.settleTicks = read(owner, kSLESettleTimeI32, status);
  // The counter is the repeat count itself: 0 for counts 0 and 1.
  const uint32_t repeat = read(owner, kSLERepeat, status);
  // A stored 3 gives a counter of 4 and a stored 0 stays 0, so the counter is never 1. V31x
  // entries write the attribute unchanged.
  v.repeat = repeat != 0 ? repeat + 1u : 0u;
  v.jumpPtr = read(owner, kSLEJumpPtr, status);
  v.adcSamples = read(owner, kSLEADCSamples, status);
  v.jump = bits(v.control, kV22AJumpBit, 1) != 0;
  return v;
}

}  // namespace

// ---- V31x

tV31xImage tHWScanListEntryV31A::image(tStatus2& status) {
  tV31xImage m{};
  // Without an owner the image is all zero, and the V31x encode then writes 16 zero words.
  if (_owner == nullptr) return m;
  iScanListEntry& e = *_owner;
  // Masking comes before the shift so that an oversized value cannot spill into a neighbouring
  // field: a range of 33 is cut to 1 instead of setting an input impedance bit.
  for (const tRegisterField& f : kRegisterFields)
    m.blocks[f.block] |= (read(e, f.attribute, status) & ((1u << f.width) - 1u)) << f.shift;
  m.switchTicks = read(e, kSLESwitchTimeI32, status);
  m.settleTicks = read(e, kSLESettleTimeI32, status);
  m.measureTicks = read(e, kSLEMeasureTimeI32, status);
  m.offset = read(e, kSLEOffset, status);
  m.gain = read(e, kSLEGain, status);
  m.repeat = read(e, kSLERepeat, status);
  m.jumpPtr = read(e, kSLEJumpPtr, status);
  m.decimationRate = read(e, kSLEDecimationRate, status);
  return m;
}

tV31xImage tHWScanListEntryV31C::image(tStatus2& status) {
  tV31xImage m = tHWScanListEntryV31A::image(status);
  // Bit 10 has no row in kRegisterFields, so it is still 0 after the V31A image and OR is enough
  // to set it.
  if (_owner != nullptr) m.blocks[kControlBlock] |= (read(*_owner, kSLECalcMode, status) & 1u) << kCalcModeBit;
  return m;
}

void tHWScanListEntryV31A::encode(uint16_t* output, tStatus2& status) { writeV31x(image(status), output); }

void tHWScanListEntryV31A::traceAs(tTrace& stream, const char* className, const char* file, bool calcMode) {
  // trace has no status to report into, so read errors stay in this local one and the affected
  // values show as 0.
  tStatus2 own;
  const tV31xImage m = image(own);
  const uint32_t mode = m.blocks[kModeBlock];
  const uint32_t range = m.blocks[kRangeBlock];
  const uint32_t control = m.blocks[kControlBlock];
  tMRZNameCopy names;
  (calcMode ? namesV31C() : namesV31A())
      .lookUp(_owner != nullptr ? _owner->getDMMCaps() : nullptr, static_cast<int32_t>(bits(mode, 0, 6)),
              static_cast<int32_t>(bits(range, 0, 5)), static_cast<int32_t>(bits(range, 5, 2)), names);
  auto line = [&]() -> tTrace& { return prefix(stream, file, __LINE__, kBlockContinue); };
  auto flag = [&](const char* label, uint32_t value, uint32_t bit) {
    line().put(label).put(flagText(static_cast<int32_t>(bits(value, bit, 1)))).endl();
  };

  stream.put(className).put(":").endl();
  prefix(stream, file, __LINE__, kBlockOpen).put("{").endl();
  line().put("Mode Block = ").put(mode, 16).endl();
  tDataTransferWidthTrace width(static_cast<int32_t>(bits(mode, 12, 2)));
  line().put("  ").put(width).endl();
  // No register field fills bits 7 to 11 of the mode block or bits 7 to 12 of the range block, so
  // CustomConfig, DigitizerMode, autoRange and directPath are decoded from zero bits.
  line().put("  CustomConfig = ").put(bits(mode, 8, 4)).endl();
  flag("  DigitizerMode = ", mode, 7);
  flag("  AZAddSub = ", mode, 6);
  line().put("  mode = ").put(names.mode).put("(").put(bits(mode, 0, 6)).put(")").endl();
  line().put("Range Block = ").put(range, 16).endl();
  line().put("  autoRange = ").put(bits(range, 8, 5)).endl();
  flag("  directPath = ", range, 7);
  line().put("  inputImpedance = ").put(names.third).put("(").put(bits(range, 5, 2)).put(")").endl();
  line().put("  range = ").put(names.range).put("(").put(bits(range, 0, 5)).put(")").endl();
  line().put("Control Block = ").put(control, 16).endl();
  flag("  setGain = ", control, 15);
  flag("  getGain = ", control, 14);
  flag("  ohmsOffset = ", control, 13);
  tWindowTypeTrace window(static_cast<int32_t>(bits(control, 11, 2)));
  line().put("  ").put(window).endl();
  if (calcMode)
    line()
        .put("  Calc Mode = ")
        .put(bits(control, kCalcModeBit, 1) != 0 ? "kCalcModePallel" : "kCalcModeSeries")
        .endl();
  // Name k belongs to bit 9 - k: quit is bit 9 and retran bit 0. An eleventh name would make the
  // bit number wrap below zero.
  for (uint32_t k = 0; k < std::size(kControlFlagNames); ++k) flag(kControlFlagNames[k], control, 9 - k);
  line().put("Switching time = ");
  putCount(stream, m.switchTicks);
  stream.endl();
  line().put("Settling time = ");
  putCount(stream, m.settleTicks);
  stream.endl();
  line().put("Measure time = ");
  putCount(stream, m.measureTicks);
  stream.endl();
  // Masked to the single word that is encoded: an offset of -1 shows as 0xFFFF, not as 32 set
  // bits.
  line().put("Coeff Offset = ").put(m.offset & 0xFFFFu, 16).endl();
  line().put("Coeff Gain = ").put(m.gain & 0xFFFFu, 16).endl();
  line().put("Repeat count = ");
  putCount(stream, m.repeat);
  stream.endl();
  line().put("Destination = ").put(m.jumpPtr & 0xFFFFu, 16).endl();
  line().put("Decimation rate = ");
  putCount(stream, m.decimationRate);
  stream.endl();
  prefix(stream, file, __LINE__, kBlockClose).put("} End ").put(className);
}

void tHWScanListEntryV31A::trace(tTrace& stream) { traceAs(stream, "tHWScanListEntryV31A", kTraceSourceV31A, false); }

void tHWScanListEntryV31C::trace(tTrace& stream) { traceAs(stream, "tHWScanListEntryV31C", kTraceSourceV31C, true); }

// ---- V22A

void tHWScanListEntryV22A::encode(uint16_t* output, tStatus2& status) {
  if (_owner == nullptr) return;
  const tV22AValues v = readV22A(*_owner, status);
  // One test after the reads covers errors from before the call as well as from the reads, and
  // leaves the output untouched instead of half filled.
  if (failed(status)) return;
  output[0] = low(v.control);
  output[1] = high(v.switchTicks);
  output[2] = low(v.switchTicks);
  output[3] = high(v.settleTicks);
  output[4] = low(v.settleTicks);
  output[5] = low(v.ltcRatio);
  output[6] = low(v.minorConfig);
  output[7] = low(v.modeGain);
  output[8] = low(v.frontEnd);
  output[9] = low(v.adcSamples);
  output[10] = high(v.repeat);
  output[11] = low(v.repeat);
  // Without the jump flag the pointer goes out as it is, low 16 bits only, and _jumpAddress keeps
  // its earlier value.
  if (!v.jump) {
    output[12] = low(v.jumpPtr);
    return;
  }
  // Jumps are absolute word addresses: -1 is the entry itself, -2 the one before.
  const nQXDMMCAPS000::tDMMCaps* caps = _owner->getDMMCaps();
  const int64_t words = caps != nullptr ? caps->deviceInfo->wordsPerHardwareEntry : 0;
  // The cast restores the sign from 16 bits: a pointer of 0xFFFE becomes -2.
  const int64_t p = static_cast<int16_t>(low(v.jumpPtr));
  const int64_t start = _owner->getI32(kSLEhwsleAbsStartAddress, status);
  // With 13 words per entry and a start of 26, a pointer of -2 gives -26 + 13 + 26 = 13, the start
  // of the entry before; 0 gives 39, the entry after. The unsigned cast makes a negative sum wrap
  // to 16 bits in a defined way. The owner's start address must be set before this.
  _jumpAddress = static_cast<uint16_t>(static_cast<uint64_t>(p * words + words + start) & 0xFFFFu);
  output[12] = _jumpAddress;
}

void tHWScanListEntryV22A::traceAs(tTrace& stream, const char* className, const char* file,
                                   const tRegisterNames& names) {
  tStatus2 own;
  tV22AValues v{};
  if (_owner != nullptr) v = readV22A(*_owner, own);
  auto line = [&]() -> tTrace& { return prefix(stream, file, __LINE__, kBlockContinue); };
  auto bitLine = [&](const char* name, uint32_t value, uint32_t bit) {
    line().put("    ").put(name).put(" = ").put(flagText(static_cast<int32_t>(bits(value, bit, 1)))).endl();
  };
  // bitNames must hold 8 names, as the loop does not check.
  auto registerLines = [&](const char* label, uint32_t value, const char* const* bitNames) {
    line().put(label).put(value, 16).endl();
    for (uint32_t bit = 0; bit < 8; ++bit) bitLine(bitNames[bit], value, bit);
  };
  auto countLine = [&](const char* label, uint32_t value) {
    line().put(label);
    putCount(stream, value);
    stream.endl();
  };

  stream.put(className).put(":").endl();
  prefix(stream, file, __LINE__, kBlockOpen).put("{").endl();
  registerLines("  FrontEndReg Block = ", v.frontEnd, names.frontEnd);
  registerLines("  ModeGainReg Block = ", v.modeGain, kModeGainRegNames);
  registerLines("  MinorConfigReg Block = ", v.minorConfig, names.minorConfig);
  line().put("  Control Block = ").put(v.control, 16).endl();
  for (uint32_t bit = 0; bit < std::size(kV22AControlBits); ++bit) bitLine(kV22AControlBits[bit].name, v.control, bit);
  line().put("  ltcAD2440 Block = ").put(v.ltcRatio, 16).endl();
  line().put("    ltcAD2440_OverSamplingRatioBitField = ").put(bits(v.ltcRatio, 0, kLtcRatioBits), 16).endl();
  countLine("  Switching time = ", v.switchTicks);
  countLine("  Settling time = ", v.settleTicks);
  countLine("  Repeat counter = ", v.repeat);
  // For a jump this shows the address stored by the last encode; trace does not compute it, so the
  // other values may be newer.
  line().put("  Jump ptr = ").put(v.jump ? static_cast<uint32_t>(_jumpAddress) : v.jumpPtr, 16).endl();
  line().put("  numADCSamples = ").put(v.adcSamples, 16).endl();
  prefix(stream, file, __LINE__, kBlockClose).put("} End ").put(className);
}

// clang-format off
void tHWScanListEntryV22A::trace(tTrace& stream) {
  static constexpr tRegisterNames kNames = {
    {"CoilSetPlus_A", "CoilSetPlus_B", "CoilSetMinus_A", "CoilSetMinus_B", "LV2WireEn_n", "AttenEnBit", "LkgTestBit", "IexEn"},
    {"AC_GainA_Filt", "AC_GainB_Filt", "AC_GainC_Filt", "IexProgVoltSet", "IexA0Bit", "IexA1Bit", "SigComA0", "SigComA1"},
  };
  traceAs(stream, "tHWScanListEntryV22A", kTraceSourceV22A, kNames);
}

void tHWScanListEntryUSBV22A::trace(tTrace& stream) {
  // Differs from the other V22A table in front-end bits 0 to 3 and minor-configuration bits 6 and
  // 7; the names of the mode and gain register are shared.
  static constexpr tRegisterNames kNames = {
    {"RsvdFE01_A", "RsvdFE01_B", "FourWR_Clamp_En_Bit", "TSwitchBit", "LV2WireEn_n", "AttenEnBit", "LkgTestBit", "IexEn"},
    {"AC_GainA_Filt", "AC_GainB_Filt", "AC_GainC_Filt", "IexProgVoltSet", "IexA0Bit", "IexA1Bit", "SigCom_USB_A0", "SigCom_USB_A1"},
  };
  traceAs(stream, "tHWScanListEntryUSBV22A", kTraceSourceUSBV22A, kNames);
}
// clang-format on

}  // namespace nQXSLGEN300
