/*
 * Sends regi commands to one device's driver from a table of block layouts. Each public command
 * method packs its parameters into tArguments and calls run, which finds the code's row in
 * kCommands, checks the caller's pointers, fills the input block field by field, calls the driver
 * and decodes the output block. The constructor first asks the driver for its marshal version,
 * checks it for compatibility and keeps it; convertMode later uses it to encode the mode word, so
 * the version must be in place before a command with a mode runs.
 */
#include "qxsld/tRegiProxy.h"

#include <cstring>

#include "codes.h"
#include "qxmrl/tDriverBroker.h"
#include "qxorb/tString.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxsld/tCompatibilityHelper.h"
#include "regi/tControlBlockHolder.h"

namespace nQXSLD110 {

// The parameters of all commands in one struct. A command method sets the fields its row uses and
// the others keep their zero or null defaults. The pointers are borrowed from the caller for the
// length of the call. The command methods use designated initializers, which must follow the
// declaration order, so reordering these fields breaks their compilation.
struct tRegiProxy::tArguments {
  const char* name = nullptr;
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
  uint64_t wideB = 0;
  uint64_t wideC = 0;
  int32_t mode = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
  const uint8_t* bytes = nullptr;
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  char* text = nullptr;
  uint8_t* kinds = nullptr;
  uint64_t* values = nullptr;
  uint32_t capacity = 0;
};

namespace {

constexpr const char* kSourceFile = "includes/qxregimx_proxy/tRegiProxy";

// How a command's block is made.
enum class tBlock : uint8_t {
  // The holder stays empty and the driver call gets a null block pointer.
  kNone,
  kGrowable,
  kFixedOver,        // over a zeroed local buffer of the row's size
  kFixed,            // of the row's size, its own bytes
  kFixedOfLength,    // of the argument length's size
  kFixedOfTextSize,  // of the argument size plus the row's size
};

// What goes into an input block, in order, and what is read from an output.
enum class tField : uint8_t {
  // Must keep the value 0: the unused slots of a row's `in` array are zero-initialized, and this
  // is how they end the field list.
  kEnd,
  kName,     // text
  kA,        // U32
  kB,        // U32
  kC,        // U32
  kWideB,    // U64
  kWideC,    // U64
  kOffset,   // U32
  kLength,   // U32
  kBytes,    // length x U8
  kModeR,    // U32, the mode converted for a read
  kModeW,    // U32, the mode converted for a write
  kU32,      // output: the result
  kU64,      // output: the result
  kBuffer,   // output: length x U8 into the buffer
  kText,     // output: text into the destination
  kEntries,  // output: U32 n, n x U8 kinds, n x U64 values
};

// Layout of one command. The order of `in` is the order in which the values are written to the
// block. The sizes count for kFixedOver, kFixed and kFixedOfTextSize; makeBlock ignores them for
// the other forms. A row that lists input fields needs an input form other than kNone, because run
// writes through the block without a further null test.
struct tCommand {
  uint32_t code;
  tBlock input;
  uint32_t inputSize;
  tField in[6];
  tBlock output;
  uint32_t outputSize;
  tField out;
  // The result on an error status on entry.
  uint64_t onEntryError;
};

using B = tBlock;
using F = tField;

// One row per command code, as the kernel driver's regi interface lays the
// blocks out.
// clang-format off
constexpr tCommand kCommands[] = {
    // code      input          size input values                                              output               size output       on entry error
    {0x122BD204, B::kNone,      0,   {},                                                       B::kFixedOver,       4,   F::kU32,     0},
    {0x122BD205, B::kGrowable,  0,   {F::kName, F::kA},                                        B::kNone,            0,   F::kEnd,     0},
    {0x122BD206, B::kGrowable,  0,   {F::kName, F::kA, F::kB, F::kModeW},                      B::kNone,            0,   F::kEnd,     0},
    {0x122BD207, B::kGrowable,  0,   {F::kName, F::kA, F::kModeR},                             B::kFixedOver,       4,   F::kU32,     0xFFFFFFFF},
    {0x122BD208, B::kGrowable,  0,   {F::kName, F::kOffset, F::kLength, F::kBytes, F::kModeW}, B::kNone,            0,   F::kEnd,     0},
    {0x122BD209, B::kGrowable,  0,   {F::kName, F::kOffset, F::kLength, F::kModeR},            B::kFixedOfLength,   0,   F::kBuffer,  0},
    {0x122BD20A, B::kNone,      0,   {},                                                       B::kFixed,           4,   F::kU32,     0},
    {0x122BD20B, B::kNone,      0,   {},                                                       B::kFixed,           4,   F::kU32,     0},
    {0x122BD20C, B::kNone,      0,   {},                                                       B::kFixedOfTextSize, 16,  F::kText,    0},
    {0x122BD20D, B::kNone,      0,   {},                                                       B::kFixedOfTextSize, 16,  F::kText,    0},
    {0x122BD20E, B::kGrowable,  0,   {F::kName},                                               B::kFixed,           4,   F::kU32,     0},
    {0x122BD20F, B::kFixedOver, 104, {F::kName, F::kA, F::kModeW},                             B::kNone,            0,   F::kEnd,     0},
    {0x122BD210, B::kFixedOver, 104, {F::kName, F::kA, F::kModeR},                             B::kNone,            0,   F::kEnd,     0},
    {0x122BD211, B::kGrowable,  0,   {F::kName, F::kA},                                        B::kNone,            0,   F::kEnd,     0},
    {0x122BD212, B::kGrowable,  0,   {F::kName, F::kA, F::kB, F::kC},                          B::kNone,            0,   F::kEnd,     0},
    {0x122BD213, B::kGrowable,  0,   {F::kName, F::kA},                                        B::kNone,            0,   F::kEnd,     0},
    {0x122BD214, B::kNone,      0,   {},                                                       B::kFixed,           4,   F::kU32,     0},
    {0x122BD215, B::kNone,      0,   {},                                                       B::kFixedOfTextSize, 16,  F::kText,    0},
    {0x122BD21A, B::kGrowable,  0,   {F::kName, F::kA, F::kWideB, F::kWideC, F::kModeW},       B::kNone,            0,   F::kEnd,     0},
    {0x122BD21B, B::kGrowable,  0,   {F::kName, F::kA, F::kWideB, F::kModeR},                  B::kFixedOver,       8,   F::kU64,     0xFFFFFFFF},
    {0x122BD21C, B::kFixedOver, 112, {F::kName, F::kA, F::kWideB, F::kModeW},                  B::kNone,            0,   F::kEnd,     0},
    {0x122BD21D, B::kFixedOver, 112, {F::kName, F::kA, F::kWideB, F::kModeR},                  B::kNone,            0,   F::kEnd,     0},
    {0x122BD21E, B::kGrowable,  0,   {F::kName, F::kA},                                        B::kFixedOver,       580, F::kEntries, 0},
};
// clang-format on

// Local buffers of the fixed-over blocks.
constexpr uint32_t kInputBufferSize = 112;
constexpr uint32_t kOutputBufferSize = 580;

// Stops the build when a row's kFixedOver block is larger than the local buffer in run that backs
// it. The 112 bytes of 0x122BD21C and the 580 of 0x122BD21E fit exactly. The other forms allocate
// their own bytes and need no check.
consteval bool buffersHoldEveryRow() {
  for (const tCommand& c : kCommands) {
    if (c.input == tBlock::kFixedOver && c.inputSize > kInputBufferSize) return false;
    if (c.output == tBlock::kFixedOver && c.outputSize > kOutputBufferSize) return false;
  }
  return true;
}
static_assert(buffersHoldEveryRow());
// The count takes 4 bytes and an entry 1 byte of kind plus 8 of value: 4 + 64 * 9 = 580. Changing
// kMaxEntries therefore means changing the buffer and the 0x122BD21E row with it.
static_assert(4 + tRegiProxy::kMaxEntries * 9 == kOutputBufferSize, "21E's block holds at most 64 entries");

// Line values reported with an error code to tell the failures apart. They are fixed numbers, so
// edits that move the code do not change what is reported.
enum tSourceLine : int32_t {
  kLineBlockMemory = 60,
  kLineMarshalVersionMemory = 140,
  kLineNullBytes = 510,
  kLineNullEntries = 630,
  kLineTooManyEntries = 655,
  kLineUnknownCommand = 700,
};

// Per text command: null destination (the lines the driver interface names),
// a size below 1, a text cut to fit.
struct tTextLines {
  uint32_t code;
  int32_t nullDestination;
  int32_t invalidSize;
  int32_t truncated;
};
constexpr tTextLines kTextLines[] = {
    {0x122BD20C, 793, 796, 808},
    {0x122BD20D, 824, 827, 839},
    {0x122BD215, 855, 858, 870},
};

constexpr qxrt::tUnitStatus setCode{kSourceFile};

const tCommand* findCommand(uint32_t code) noexcept {
  for (const tCommand& c : kCommands) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// Falls back to the first row for a code that is not listed. The three kText commands are all
// listed; a new one without a row here would report the lines of 0x122BD20C.
const tTextLines& textLines(uint32_t code) noexcept {
  for (const tTextLines& lines : kTextLines) {
    if (lines.code == code) return lines;
  }
  return kTextLines[0];
}

// Caller memory the command writes or reads must be there before anything is
// sent.
bool checkCallerMemory(const tCommand& command, const tRegiProxy::tArguments& args,
                       nQXMDBG100::tStatus2& status) noexcept {
  if (command.out == tField::kText) {
    const tTextLines& lines = textLines(command.code);
    // Tested before the size, so a null destination with size 0 is reported as kSoftwareFault and
    // not as kInvalidParameter.
    if (args.text == nullptr) {
      setCode(status, qxrt::kSoftwareFault, lines.nullDestination);
      return false;
    }
    // copyText keeps one byte for the terminator and computes size - 1, and makeBlock casts the
    // size to unsigned; both rely on a size of at least 1.
    if (args.size < 1) {
      setCode(status, qxrt::kInvalidParameter, lines.invalidSize);
      return false;
    }
  }
  // Both arrays are required even when the capacity is 0.
  if (command.out == tField::kEntries && (args.kinds == nullptr || args.values == nullptr)) {
    setCode(status, qxrt::kSoftwareFault, kLineNullEntries);
    return false;
  }
  // Both flags mean that the command needs the pointer and it is null. That is an error just for a
  // nonzero length; an empty transfer may come with a null pointer.
  const bool readsBuffer = command.out == tField::kBuffer && args.buffer == nullptr;
  bool writesBytes = false;
  for (tField field : command.in) writesBytes = writesBytes || (field == tField::kBytes && args.bytes == nullptr);
  if (args.length != 0 && (readsBuffer || writesBytes)) {
    setCode(status, qxrt::kSoftwareFault, kLineNullBytes);
    return false;
  }
  return true;
}

void makeBlock(tControlBlockHolder& holder, tBlock form, uint32_t size, uint8_t* localBuffer,
               const tRegiProxy::tArguments& args, nQXMDBG100::tStatus2& status) noexcept {
  switch (form) {
    case tBlock::kNone:
      return;
    case tBlock::kGrowable:
      holder.makeGrowable(status);
      break;
    case tBlock::kFixedOver:
      holder.makeFixedOver(localBuffer, size, status);
      break;
    case tBlock::kFixed:
      holder.makeFixed(size, status);
      break;
    case tBlock::kFixedOfLength:
      holder.makeFixed(args.length, status);
      break;
    // A destination of 80 bytes gives a block of 96.
    case tBlock::kFixedOfTextSize:
      // At most 0x7FFFFFFF + 16: no wrap in 32 bits.
      holder.makeFixed(static_cast<uint32_t>(args.size) + size, status);
      break;
  }
  // kNone has returned by now, so an empty holder on a status without an error means that the
  // block could not be allocated. Setting the error here is what lets run use the block without
  // testing the pointer.
  if (status.isNotFatal() && holder.empty()) setCode(status, qxrt::kStatus2MemoryFull, kLineBlockMemory);
}

// Copies the text, always terminated, into the caller's `size` bytes.
void copyText(nQXMRL100::tDelegatingControlParameterBlock& block, const tRegiProxy::tArguments& args, uint32_t code,
              nQXMDBG100::tStatus2& status) noexcept {
  nQXORB100::tString text;
  block.readText(text, status);
  // On a failed read the destination is left as it was.
  if (status.isFatal()) return;
  // With size 5 there is room for 4 characters: a text of 8 is cut to 4, terminated at index 4 and
  // reported as kBufferTooShort, while a text of 4 fits without an error.
  const size_t room = static_cast<size_t>(args.size) - 1;
  const size_t copied = text.size() < room ? text.size() : room;
  if (copied != 0) std::memcpy(args.text, text.data(), copied);
  args.text[copied] = '\0';
  // Set after the copy, so the caller gets the shortened text along with the error.
  if (text.size() > room) setCode(status, qxrt::kBufferTooShort, textLines(code).truncated);
}

// Returns the number of entries copied. The kinds all precede the values in the block, so the two
// loops cannot be merged into one.
uint32_t copyEntries(nQXMRL100::tDelegatingControlParameterBlock& block, const tRegiProxy::tArguments& args,
                     nQXMDBG100::tStatus2& status) noexcept {
  const uint32_t count = block.readU32(status);
  if (status.isFatal()) return 0;
  // The count comes from the driver and is checked before it bounds a loop: against what the block
  // can hold and against the caller's arrays. With capacity 16 and a count of 20, nothing is
  // copied and 0 is returned.
  if (count > tRegiProxy::kMaxEntries || count > args.capacity) {
    setCode(status, qxrt::kBufferTooShort, kLineTooManyEntries);
    return 0;
  }
  for (uint32_t i = 0; i < count && status.isNotFatal(); ++i) {
    const uint8_t kind = block.readU8(status);
    if (status.isNotFatal()) args.kinds[i] = kind;
  }
  for (uint32_t i = 0; i < count && status.isNotFatal(); ++i) {
    const uint64_t value = block.readU64(status);
    if (status.isNotFatal()) args.values[i] = value;
  }
  // An error on the way gives 0, although some elements of the arrays may already be overwritten.
  return status.isNotFatal() ? count : 0;
}

}  // namespace

tRegiProxy::tRegiProxy(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) noexcept : _device(device) {
  initializeMarshalVersion(status);
}

// Pairs with the memAllocate in initializeMarshalVersion, so it must not become a delete.
tRegiProxy::~tRegiProxy() { memFree(_marshalVersion); }

void tRegiProxy::initializeMarshalVersion(nQXMDBG100::tStatus2& status) noexcept {
  // The row of this query has no mode field, so the command can run before _marshalVersion is set.
  const uint32_t version = queryMarshalVersion(status);
  _marshalVersion = static_cast<int32_t*>(memAllocate(sizeof(int32_t)));
  if (_marshalVersion == nullptr) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineMarshalVersionMemory);
    return;
  }
  *_marshalVersion = static_cast<int32_t>(version);
  // Skipped after a failed query: its result is no real version, and checking it would add a
  // misleading incompatibility error.
  if (status.isNotFatal()) checkDriverCompatibility(version, status);
}

// Translates a mode mask into the word the driver expects. Without a known version, or with one
// other than 3, the mask goes out unchanged. For version 3 a read keeps bit 2 as 1, and a write
// maps bit 1 to 1 and bit 4 to 2. Mask 7 thus becomes 1 for a read and 3 for a write; mask 4
// becomes 0 and 2.
uint32_t tRegiProxy::convertMode(int32_t mask, bool read) const noexcept {
  if (_marshalVersion == nullptr || *_marshalVersion != 3) return static_cast<uint32_t>(mask);
  if (read) return (mask & 2) != 0 ? 1 : 0;
  return ((mask & 1) != 0 ? 1 : 0) + ((mask & 4) != 0 ? 2 : 0);
}

// Carries out one command and returns its numeric result, the entry count for kEntries, or 0 for
// commands that return nothing or deliver into caller memory. Since 0 can also be a real result,
// callers must look at the status to detect a failure.
uint64_t tRegiProxy::run(uint32_t code, const tArguments& args, nQXMDBG100::tStatus2& status) noexcept {
  const tCommand* command = findCommand(code);
  if (command == nullptr) {
    // An unknown code does not replace an error that is already there.
    if (status.isNotFatal()) setCode(status, qxrt::kSoftwareFault, kLineUnknownCommand);
    return 0;
  }
  // Applies to errors present on entry; failures further down return 0, even for the rows with
  // 0xFFFFFFFF here.
  if (status.isFatal()) return command->onEntryError;
  if (!checkCallerMemory(*command, args, status)) return 0;

  // The buffers are declared before the holders so that they are destroyed after them, as a
  // kFixedOver block refers to this memory. Zeroing them means that the part of an input block no
  // field fills goes out as zeros.
  uint8_t inputBuffer[kInputBufferSize] = {};
  uint8_t outputBuffer[kOutputBufferSize] = {};
  tControlBlockHolder input;
  tControlBlockHolder output;
  makeBlock(input, command->input, command->inputSize, inputBuffer, args, status);
  for (tField field : command->in) {
    // The status test must precede the dereference below: when the input block could not be made,
    // the holder is empty and the status is fatal.
    if (field == tField::kEnd || status.isFatal()) break;
    nQXMRL100::tDelegatingControlParameterBlock& in = *input.get();
    switch (field) {
      case tField::kName:
        in.writeText(args.name, status);
        break;
      case tField::kA:
        in.writeU32(args.a, status);
        break;
      case tField::kB:
        in.writeU32(args.b, status);
        break;
      case tField::kC:
        in.writeU32(args.c, status);
        break;
      case tField::kWideB:
        in.writeU64(args.wideB, status);
        break;
      case tField::kWideC:
        in.writeU64(args.wideC, status);
        break;
      case tField::kOffset:
        in.writeU32(args.offset, status);
        break;
      case tField::kLength:
        in.writeU32(args.length, status);
        break;
      case tField::kBytes:
        in.writeBytes(args.bytes, args.length, status);
        break;
      case tField::kModeR:
        in.writeU32(convertMode(args.mode, true), status);
        break;
      case tField::kModeW:
        in.writeU32(convertMode(args.mode, false), status);
        break;
      // The remaining values describe outputs and write nothing.
      default:
        break;
    }
  }
  makeBlock(output, command->output, command->outputSize, outputBuffer, args, status);
  // Covers the input block, its fields and the output block, so the driver is not called with a
  // half-built request.
  if (status.isFatal()) return 0;

  nQXMRL120::tDriverBroker::controlDriver(_device, code, input.get(), output.get(), status);
  // An empty output holder means that the row has no output block, which leaves nothing to decode.
  if (status.isFatal() || output.empty()) return 0;

  nQXMRL100::tDelegatingControlParameterBlock& out = *output.get();
  switch (command->out) {
    case tField::kU32:
      return out.readU32(status);
    case tField::kU64:
      return out.readU64(status);
    case tField::kBuffer:
      // The block was made with this same length, so the read asks for exactly its size.
      out.readBytes(args.buffer, args.length, status);
      return 0;
    case tField::kText:
      copyText(out, args, code, status);
      return 0;
    case tField::kEntries:
      return copyEntries(out, args, status);
    default:
      return 0;
  }
}

uint32_t tRegiProxy::queryMarshalVersion(nQXMDBG100::tStatus2& status) noexcept {
  return static_cast<uint32_t>(run(0x122BD204, {}, status));
}

void tRegiProxy::command205(const char* name, uint32_t a, nQXMDBG100::tStatus2& status) {
  run(0x122BD205, {.name = name, .a = a}, status);
}

// Has the same layout as command205; the two differ in the code sent.
void tRegiProxy::command211(const char* name, uint32_t a, nQXMDBG100::tStatus2& status) {
  run(0x122BD211, {.name = name, .a = a}, status);
}

void tRegiProxy::command212(const char* name, uint32_t a, uint32_t b, uint32_t c, nQXMDBG100::tStatus2& status) {
  run(0x122BD212, {.name = name, .a = a, .b = b, .c = c}, status);
}

void tRegiProxy::command213(const char* name, uint32_t a, nQXMDBG100::tStatus2& status) {
  run(0x122BD213, {.name = name, .a = a}, status);
}

void tRegiProxy::command20F(const char* name, uint32_t a, int32_t mode, nQXMDBG100::tStatus2& status) {
  run(0x122BD20F, {.name = name, .a = a, .mode = mode}, status);
}

void tRegiProxy::command21C(const char* name, uint32_t a, uint64_t b, int32_t mode, nQXMDBG100::tStatus2& status) {
  run(0x122BD21C, {.name = name, .a = a, .wideB = b, .mode = mode}, status);
}

// Like command20F, but the mode is converted for a read: with marshal version 3, mask 2 goes out
// as 1 here and as 0 there.
void tRegiProxy::command210(const char* name, uint32_t a, int32_t mode, nQXMDBG100::tStatus2& status) {
  run(0x122BD210, {.name = name, .a = a, .mode = mode}, status);
}

void tRegiProxy::command21D(const char* name, uint32_t a, uint64_t b, int32_t mode, nQXMDBG100::tStatus2& status) {
  run(0x122BD21D, {.name = name, .a = a, .wideB = b, .mode = mode}, status);
}

void tRegiProxy::command206(const char* name, uint32_t a, uint32_t b, int32_t mode, nQXMDBG100::tStatus2& status) {
  run(0x122BD206, {.name = name, .a = a, .b = b, .mode = mode}, status);
}

void tRegiProxy::command21A(const char* name, uint32_t a, uint64_t b, uint64_t c, int32_t mode,
                            nQXMDBG100::tStatus2& status) {
  run(0x122BD21A, {.name = name, .a = a, .wideB = b, .wideC = c, .mode = mode}, status);
}

// A negative `a` travels as its 32-bit pattern, so -1 is sent as 0xFFFFFFFF. An error status on
// entry returns 0xFFFFFFFF.
uint32_t tRegiProxy::command207(const char* name, int32_t a, int32_t mode, nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(run(0x122BD207, {.name = name, .a = static_cast<uint32_t>(a), .mode = mode}, status));
}

// On an error status on entry the result is 0xFFFFFFFF in 64 bits, with the upper half zero, and
// not all ones.
uint64_t tRegiProxy::command21B(const char* name, int32_t a, uint64_t b, int32_t mode, nQXMDBG100::tStatus2& status) {
  return run(0x122BD21B, {.name = name, .a = static_cast<uint32_t>(a), .wideB = b, .mode = mode}, status);
}

// `kinds` and `values` must each have room for `capacity` elements. The result is the number
// filled in, at most kMaxEntries, and 0 on an error.
uint32_t tRegiProxy::command21E(const char* name, int32_t a, uint8_t* kinds, uint64_t* values, uint32_t capacity,
                                nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(run(
      0x122BD21E, {.name = name, .a = static_cast<uint32_t>(a), .kinds = kinds, .values = values, .capacity = capacity},
      status));
}

// The length is written as a U32 ahead of the bytes.
void tRegiProxy::command208(const char* name, uint32_t offset, uint32_t length, const uint8_t* bytes, int32_t mode,
                            nQXMDBG100::tStatus2& status) {
  run(0x122BD208, {.name = name, .mode = mode, .offset = offset, .length = length, .bytes = bytes}, status);
}

void tRegiProxy::command209(const char* name, uint32_t offset, uint32_t length, uint8_t* buffer, int32_t mode,
                            nQXMDBG100::tStatus2& status) {
  run(0x122BD209, {.name = name, .mode = mode, .offset = offset, .length = length, .buffer = buffer}, status);
}

uint32_t tRegiProxy::command20E(const char* name, nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(run(0x122BD20E, {.name = name}, status));
}

uint32_t tRegiProxy::command20A(nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(run(0x122BD20A, {}, status));
}

uint32_t tRegiProxy::command20B(nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(run(0x122BD20B, {}, status));
}

uint32_t tRegiProxy::command214(nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(run(0x122BD214, {}, status));
}

// `size` counts the terminator, so a text of n characters needs n + 1.
void tRegiProxy::command20C(int32_t size, char* destination, nQXMDBG100::tStatus2& status) {
  run(0x122BD20C, {.size = size, .text = destination}, status);
}

void tRegiProxy::command20D(int32_t size, char* destination, nQXMDBG100::tStatus2& status) {
  run(0x122BD20D, {.size = size, .text = destination}, status);
}

void tRegiProxy::command215(int32_t size, char* destination, nQXMDBG100::tStatus2& status) {
  run(0x122BD215, {.size = size, .text = destination}, status);
}

}  // namespace nQXSLD110
